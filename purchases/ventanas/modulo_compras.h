#pragma once

// The purchases module: purchase documents and inventory operations. It builds on accounts (not sales).
// The application calls RegistrarCompras() once, before the main window is created, to plug the
// module's commands into the menu (AsignarComandoMenu, core/base/menu_comandos.h).
void RegistrarCompras();
