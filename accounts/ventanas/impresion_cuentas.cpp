/*
 * Opens the window of an account object and gives the account a printing closure, which turns each
 * print request into a document range for a container it reuses.
 */
#include "accounts/ventanas/impresion_cuentas.h"

#include <QLineEdit>
#include <memory>

#include "accounts/cuentas.h"
#include "accounts/ventanas/cuentas_form.h"
#include "core/widgets/ventana_mdi.h"
#include "printing/ventanas/impresion_documento.h"

void ConectarImpresion(TCuentas &cuenta) {
  // A unique_ptr captured directly would make the closure move-only; behind the shared_ptr its
  // copies share one container.
  auto contenedor = std::make_shared<std::unique_ptr<TImpresionDocumento>>();
  const bool proveedor = qobject_cast<TCXP *>(&cuenta) != nullptr;
  TCuentas *c = &cuenta;
  cuenta.Impresora = [contenedor, proveedor, c](const TImpresionCuenta &d) {
    std::unique_ptr<TImpresionDocumento> &imp = *contenedor;
    if (!imp || imp->TipoImpresion() != d.TipoImpresion) imp = std::make_unique<TImpresionDocumento>(d.TipoImpresion);
    imp->Copias = d.Copias;
    imp->Titulo = d.Titulo;
    imp->UnSoloDocumento = d.UnSoloDocumento;
    // Provider numbers are the provider's own: another provider may use the same one.
    imp->Imprimir(d.IdFormato, kImprimirDocumento,
                  {d.DocumentoDesde, d.TipoDocumento, proveedor ? c->Codigo : QString(), d.DocumentoHasta});
  };
}

bool AbrirVentanaCuentas(TCuentas *cuenta, bool pagar, TFCuentasForm **ventana) {
  // Taken before the form is built, because the window takes the account over and parent() may
  // then no longer be the main window.
  auto *principal = qobject_cast<QWidget *>(cuenta->parent());
  if (!cuenta->Ejecutar()) return false;
  ConectarImpresion(*cuenta);
  auto *forma = new TFCuentasForm(cuenta);
  if (pagar) forma->ModoCuentasPorPagar();
  MostrarEnAreaMdi(principal, forma);
  forma->EID->setFocus();
  if (ventana) *ventana = forma;
  return true;
}
