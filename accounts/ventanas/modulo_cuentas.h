#pragma once

// The accounts module: receivables and payables. It builds on masters and printing.
// The application calls RegistrarCuentas() once, before the main window is created, to plug the
// module's commands into the menu (AsignarComandoMenu, core/base/menu_comandos.h).
void RegistrarCuentas();
