#include "sales/ventanas/modulo_ventas.h"

#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "sales/factura_venta.h"
#include "sales/plantillas.h"
#include "sales/ventanas/cargar_factura.h"
#include "sales/ventanas/control_caja_form.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "sales/ventanas/impresion_ventas.h"
#include "sales/ventanas/plantillas_form.h"
#include "sales/ventanas/venta_form.h"

namespace {

// The invoice's own steps in its window: the payment dialog (asked by the invoice itself once
// its document discount is applied), the load of quotes, delivery notes and pending invoices,
// the reprint, the templates menu, the prints after each save and the numbered caption.
void PrepararFactura(TVentaForm &v) {
  auto &factura = static_cast<TFacturaVenta &>(*v.Documento);
  ConectarFormaPagoVenta(&v, factura);
  ConectarImpresionVentas(factura);
  v.Cargar = [&v](TVentas &d) { return CargarFactura(&v, static_cast<TFacturaVenta &>(d)); };
  v.Reimprimir = [](TVentas &d, bool porImpresora) {
    ReimprimirFactura(static_cast<TFacturaVenta &>(d), !porImpresora);
  };
  v.Caption = [](TVentas &d) { return static_cast<TFacturaVenta &>(d).Caption(); };
  v.ConectarMenuPlantillas();
}

}  // namespace

void RegistrarVentas() {
  // The menu checks the item's right and the working month before it runs the command.
  TComandoMenu caja;
  caja.abrir = [](QWidget *principal) {
    const QString usuario = Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString();
    AbrirControlCaja(usuario, principal);
  };
  AsignarComandoMenu(QStringLiteral("mnOperacionCaja"), caja);

  TComandoMenu plantillas;
  plantillas.crear = [](QWidget *principal) -> QObject * { return new TPlantillas(principal); };
  plantillas.ejecutar = [](QObject *m) { return AbrirPlantillas(static_cast<TPlantillas *>(m)); };
  AsignarComandoMenu(QStringLiteral("mnPlantillas"), plantillas);

  AsignarComandoMenu(QStringLiteral("mnFacturaVenta"),
                     ComandoVenta(
                         QStringLiteral("mnFacturaVenta"), [] { return std::make_unique<TFacturaVenta>(); },
                         PrepararFactura));
}
