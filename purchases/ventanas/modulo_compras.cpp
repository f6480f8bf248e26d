#include "purchases/ventanas/modulo_compras.h"

#include <QWidget>

#include "core/base/menu_comandos.h"
#include "purchases/compras.h"
#include "purchases/operaciones_inventario.h"
#include "purchases/ventanas/compra_form.h"
#include "purchases/ventanas/opinv_form.h"

void RegistrarCompras() {
  // The operation object is owned by the main window until its window takes it; the menu's
  // rights and working-month check run before.
  TComandoMenu opinv;
  opinv.crear = [](QWidget *principal) -> QObject * { return new TOperacionesInventario(principal); };
  opinv.ejecutar = [](QObject *m) { return AbrirOperacionesInventario(static_cast<TOperacionesInventario *>(m)); };
  AsignarComandoMenu(QStringLiteral("mnOperInv"), opinv);
}

void RegistrarDocumentoCompra(const QString &item, std::function<TCompras *(QObject *principal)> crear,
                              std::function<void(TCompraForm &)> preparar) {
  TComandoMenu comando;
  comando.crear = [crear = std::move(crear)](QWidget *principal) -> QObject * { return crear(principal); };
  comando.ejecutar = [item, preparar = std::move(preparar)](QObject *m) {
    auto *documento = qobject_cast<TCompras *>(m);
    // Refused, the document goes back to the menu, which frees it.
    return documento != nullptr && AbrirDocumentoCompra(item, documento, preparar);
  };
  AsignarComandoMenu(item, comando);
}
