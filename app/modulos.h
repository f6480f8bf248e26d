#pragma once

// Plugs every module's commands into the menu, in the order the modules build on each other.
// Called once by the start-up before the main window is created.
void RegistrarModulos();
