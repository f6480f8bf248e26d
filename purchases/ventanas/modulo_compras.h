#pragma once
#include <QString>
#include <functional>

class QObject;
class TCompraForm;
class TCompras;

// The purchases module: purchase documents and inventory operations. It builds on accounts (not sales).
// The application calls RegistrarCompras() once, before the main window is created, to plug the
// module's commands into the menu (AsignarComandoMenu, core/base/menu_comandos.h).
void RegistrarCompras();

// Plugs a purchase document into its menu item ("mnFacturaCompra", "mnDevolucionCompra",
// "mnOrdenDeCompra", "mnNotaEntregaCompra"): the menu checks the item's right and the working
// month, `crear` makes the document with the main window as owner, and the purchase window opens
// on it and takes it over; `preparar`, when given, sets the window's document-specific functions
// (number box, caption, payment, loading, reprint) before it shows the document.
void RegistrarDocumentoCompra(const QString &item, std::function<TCompras *(QObject *principal)> crear,
                              std::function<void(TCompraForm &)> preparar = {});
