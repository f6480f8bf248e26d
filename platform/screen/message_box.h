#pragma once
#include <functional>

#include "platform/dialogs.h"

// The message boxes of the program on the screen (Spanish buttons), behind the box seam of
// platform/dialogs.h. The program and the test programs install it at their start.
namespace plat {

void InstallScreenMessageBoxes();

// What "Ayuda" on a box shows for the box's help topic. The box stays open meanwhile and keeps
// its default button; without a help presenter the button does nothing.
using HelpPresenter = std::function<void(int topic)>;
void SetMessageBoxHelp(HelpPresenter presenter);

// Builds the box and runs it modally, whatever the platform: what InstallScreenMessageBoxes
// shows when a screen exists. Tests drive it offscreen.
Button RunMessageBox(const MessageRequest &request);

}  // namespace plat
