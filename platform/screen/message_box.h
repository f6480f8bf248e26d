#pragma once

// The message boxes of the program on the screen (QMessageBox with Spanish buttons), behind the
// box seam of platform/dialogs.h. The program and the test programs install it at their start.
namespace plat {

void InstallScreenMessageBoxes();

}  // namespace plat
