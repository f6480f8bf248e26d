// gtest main for every test program: widget tests need a QApplication, and the offscreen
// platform is set by CTest (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "platform/screen/application.h"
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

// A test that fails may stop before it closes what it opened: a window left on the screen would
// take the focus, the keys and the clicks of the tests after it (and a box left over an object
// the test has freed would crash them). Whatever the failed test left shown is hidden, which also
// ends a dialog's own loop; its owner, if any, still frees it.
class SinVentanasTrasUnFallo : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo &prueba) override {
    if (!prueba.result()->Failed()) return;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->hide();
    QApplication::processEvents();
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tarsel_test::UsarServidorDeLaEjecucion();
  // The program's own kind of application, so that the tests of its window guard run on it; no
  // guard is set but by those tests and what they drive.
  plat::Application app(argc, argv);
  // The tests run with the number format the program sets at start-up, whatever the machine's.
  FijarFormatoNumerico();
  // And with its gate on every money column, strict: a crumb of a cent fails the write that makes
  // it, in every test program however it is run (CTest, a long run by hand, a child station),
  // unless a test asks for a shop's run.
  if (qEnvironmentVariableIsEmpty("TARSEL_CENTAVOS_ESTRICTOS")) qputenv("TARSEL_CENTAVOS_ESTRICTOS", "1");
  VigilarCentavosDeTodasLasTablas();
  // No box a test did not script is put on a screen: on a real desktop nobody would answer it
  // and the test would wait for ever. Its text is written where the run's output goes, and it
  // takes its default button, on every platform alike.
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RepartoSoloParaEsteProceso);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SinVentanasTrasUnFallo);
  return RUN_ALL_TESTS();
}
