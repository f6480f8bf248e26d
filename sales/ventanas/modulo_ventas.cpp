#include "sales/ventanas/modulo_ventas.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
#include "sales/plantillas.h"
#include "sales/presupuesto_venta.h"
#include "sales/ventanas/carga_pendientes.h"
#include "sales/ventanas/cargar_factura.h"
#include "sales/ventanas/control_caja_form.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "sales/ventanas/impresion_ventas.h"
#include "sales/ventanas/origen_devolucion_form.h"
#include "sales/ventanas/plantillas_form.h"
#include "sales/ventanas/registro_nota_entrega_venta.h"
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

// The return: F8 and every new return choose its source. The first choice waits until the window
// is on screen, so that it opens over the return it fills; from then on each registration ends
// with a new return that asks for its source again. No templates and no pending saves;
// "Re&imprimir" prints the user's last return.
void PrepararDevolucion(TVentaForm &v) {
  auto &devolucion = static_cast<TDevolucionVenta &>(*v.Documento);
  devolucion.DialogoFormaPago = DialogoFormaPagoVenta(&v);
  ConectarImpresionVentas(devolucion);
  v.Reimprimir = [](TVentas &d, bool porImpresora) {
    ReimprimirVenta(d, static_cast<TDevolucionVenta &>(d).DatosReimpresion(), !porImpresora);
  };
  v.Cargar = [](TVentas &d) {
    static_cast<TDevolucionVenta &>(d).Cargar();
    return true;
  };
  v.Caption = [](TVentas &d) { return static_cast<TDevolucionVenta &>(d).Caption(); };
  v.PlantillaBtn->setVisible(false);
  QPointer<TVentaForm> ventana(&v);
  QTimer::singleShot(0, &v, [ventana] {
    if (!ventana) return;
    ConectarOrigenDevolucion(static_cast<TDevolucionVenta &>(*ventana->Documento), ventana.data());
    ventana->CargarBtnClick();
  });
}

// The quote and the delivery note: F8 reopens one of their own pending saves; the reprint and
// the templates menu as the invoice has them.
void PrepararVentaAbierta(TVentaForm &v) {
  auto &documento = static_cast<TVentaAbierta &>(*v.Documento);
  ConectarImpresionVentas(documento);
  ConectarCargaPendientes(documento, &v);
  v.Reimprimir = [](TVentas &d, bool porImpresora) {
    ReimprimirVenta(d, static_cast<TVentaAbierta &>(d).DatosReimpresion(), !porImpresora);
  };
  v.Cargar = [](TVentas &d) {
    static_cast<TVentaAbierta &>(d).Cargar();
    return true;
  };
  v.Caption = [](TVentas &d) { return static_cast<TVentaAbierta &>(d).Caption(); };
  v.ConectarMenuPlantillas();
}

void PrepararPresupuesto(TVentaForm &v) {
  static_cast<TPresupuestoVenta &>(*v.Documento).DialogoFormaPago = DialogoFormaPagoVenta(&v);
  PrepararVentaAbierta(v);
}

void PrepararNotaEntrega(TVentaForm &v) {
  ConectarRegistroNotaEntrega(static_cast<TNotaEntregaVenta &>(*v.Documento), &v);
  PrepararVentaAbierta(v);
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
  AsignarComandoMenu(QStringLiteral("mnDevolucionVenta"),
                     ComandoVenta(
                         QStringLiteral("mnDevolucionVenta"), [] { return std::make_unique<TDevolucionVenta>(); },
                         PrepararDevolucion));
  AsignarComandoMenu(QStringLiteral("mnPresupuestoVenta"),
                     ComandoVenta(
                         QStringLiteral("mnPresupuestoVenta"), [] { return std::make_unique<TPresupuestoVenta>(); },
                         PrepararPresupuesto));
  AsignarComandoMenu(QStringLiteral("mnNotaEntregaVentas"),
                     ComandoVenta(
                         QStringLiteral("mnNotaEntregaVentas"), [] { return std::make_unique<TNotaEntregaVenta>(); },
                         PrepararNotaEntrega));
}
