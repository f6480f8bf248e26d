// gtest main for every test program: widget tests need a QApplication, and the offscreen
// platform is set by CTest (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <gtest/gtest.h>

#include "core/base/formato_numerico.h"
#include "platform/screen/message_box.h"

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The tests run with the number format the program sets at start-up, whatever the machine's.
  FijarFormatoNumerico();
  plat::InstallScreenMessageBoxes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
