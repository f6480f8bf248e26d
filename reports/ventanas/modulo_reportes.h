#pragma once

// The reports module: report forms and binders. It builds on every other module.
// The application calls RegistrarReportes() once, before the main window is created, to plug the
// module's commands into the menu (AsignarComandoMenu, core/base/menu_comandos.h).
void RegistrarReportes();
