// gtest main for every test program: widget tests need a QApplication, and the offscreen
// platform is set by CTest (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <gtest/gtest.h>

#include "core/base/formato_numerico.h"
#include "platform/screen/message_box.h"
#include "support/instalacion_servidor.h"

namespace {

// By the time the program starts its tests, GoogleTest has chosen this process's share of them.
// A test that runs this program again as another station names its one test; the share must not
// follow it there, or the other station would find its test in another share and do nothing.
class RepartoSoloParaEsteProceso : public ::testing::EmptyTestEventListener {
  void OnTestProgramStart(const ::testing::UnitTest &) override {
    qunsetenv("GTEST_TOTAL_SHARDS");
    qunsetenv("GTEST_SHARD_INDEX");
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tarsel_test::UsarServidorDeLaEjecucion();
  QApplication app(argc, argv);
  // The tests run with the number format the program sets at start-up, whatever the machine's.
  FijarFormatoNumerico();
  plat::InstallScreenMessageBoxes();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RepartoSoloParaEsteProceso);
  return RUN_ALL_TESTS();
}
