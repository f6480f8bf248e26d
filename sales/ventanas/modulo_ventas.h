#pragma once

// The sales module: sales documents, payment, cash register, templates and the point of sale. It builds on accounts.
// The application calls RegistrarVentas() once, before the main window is created, to plug the
// module's commands into the menu (AsignarComandoMenu, core/base/menu_comandos.h).
void RegistrarVentas();
