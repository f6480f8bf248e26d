#include "purchases/ventanas/modulo_compras.h"

#include <QLineEdit>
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
  comando.ejecutar = [preparar = std::move(preparar)](QObject *m) {
    auto *documento = qobject_cast<TCompras *>(m);
    TCompraForm *ventana = nullptr;
    if (documento == nullptr || !AbrirCompraForm(documento, &ventana)) return false;
    if (preparar) {
      preparar(*ventana);
      ventana->MostrarDocumento();
      ventana->EIDProveedor->setFocus();
    }
    return true;
  };
  AsignarComandoMenu(item, comando);
}
