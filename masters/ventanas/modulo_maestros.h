#pragma once

// The masters module: master data and the document line item. It builds on the core.
// The application calls RegistrarMaestros() once, before the main window is created, to plug the
// module's commands into the menu (AsignarComandoMenu, core/base/menu_comandos.h).
void RegistrarMaestros();
