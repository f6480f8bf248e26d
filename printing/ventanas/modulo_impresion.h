#pragma once

// The printing module: the document binder, print formats and designer extensions. It builds on the core.
// The application calls RegistrarImpresion() once, before the main window is created, to plug the
// module's commands into the menu (AsignarComandoMenu, core/base/menu_comandos.h).
void RegistrarImpresion();
