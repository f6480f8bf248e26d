#include "purchases/ventanas/modulo_compras.h"

#include <QWidget>

#include "core/base/menu_comandos.h"
#include "documents/ventanas/registro_nota_entrega_form.h"
#include "purchases/compras.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/operaciones_inventario.h"
#include "purchases/orden_compra.h"
#include "purchases/ventanas/cargar_compra.h"
#include "purchases/ventanas/compra_form.h"
#include "purchases/ventanas/forma_pago_compra_form.h"
#include "purchases/ventanas/impresion_compras.h"
#include "purchases/ventanas/opinv_form.h"

namespace {

// What the window asks of each purchase document: the document's own payment dialog, or the
// delivery note's registration dialog (shown by its Registrar, so the window asks none of its
// own), number, caption, loading and printing.
void PrepararDocumentoCompra(TCompraForm &v) {
  TCompras *doc = v.Compras;
  TCompraForm *ventana = &v;
  v.PedirFormaPago = nullptr;
  doc->DialogoFormaPago = [ventana](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    TDesgloseOperacion desglose = c.Desglose();
    int copias = c.Copias;
    bool preliminar = c.VisualizarImpresion;
    std::function<void(TFormaDePagoCompraForm &)> ajustar;
    // A return gives back at most what its source received, each kind of payment on its own; the
    // return of a delivery note, never paid, moves no money.
    if (auto *d = qobject_cast<TDevolucionCompra *>(&c))
      ajustar = [d](TFormaDePagoCompraForm &f) {
        f.FijarMaximoEfectivo(d->MaximoEfectivo());
        f.FijarMaximoCheque(d->MaximoCheque());
        f.FijarMaximoCredito(d->MaximoCredito());
        f.FijarMaximoRetencion(d->MaximoRetencion());
        if (d->ProponePartes()) {
          const TFigurasDocumento parte = d->ParteDeDescuentoYFlete();
          f.FijarDesgloseDevuelto(parte.Descuento, parte.Flete);
        }
        f.FijarSinCobro(d->SinCobro());
        f.FijarPartesPropuestas(d->ProponePartes());
        f.FijarRetencionDeTotal(d->RetencionDeTotal());
        f.IDProveedor = d->IDProveedor;
        f.ReciboExiste = [d](const QString &numero) { return d->NotaDebitoExiste(numero); };
      };
    if (!MostrarFormaPagoCompra(static_cast<std::uint32_t>(c.OpcionesFormaPago()), c.MaximosDiasDeCredito,
                                c.PorcRetencion, c.PorcImpuestoDesglose(), copias, preliminar, pago, desglose, ventana,
                                ajustar))
      return false;
    c.AceptarFormaPago(pago, desglose);
    c.Copias = copias;
    c.VisualizarImpresion = preliminar;
    return true;
  };
  if (auto *nota = qobject_cast<TNotaEntregaCompra *>(doc))
    nota->DialogoRegistro = [ventana](TRegistroNotaEntrega &r) { return MostrarRegistroNotaEntrega(r, ventana); };
  if (v.NumeroEditable)
    v.NumeroEntrada = [](TCompras &c, const QString &texto) { c.AsignarNumeroProveedor(texto); };
  v.Titulo = [doc](const TCompras &) { return doc->Caption(); };
  v.Reimprimir = [](TCompras &c, bool porPantalla) {
    const bool preliminar = c.VisualizarImpresion;
    c.VisualizarImpresion = porPantalla;
    c.Reimprimir();
    c.VisualizarImpresion = preliminar;
  };
  v.Cargar = [ventana](TCompras &c) { return CargarCompra(ventana, c); };
  // A return is made from one source: it starts by choosing it, and without one it ends.
  if (doc->TipoDocumento() == DVC)
    v.Iniciar = [ventana](TCompras &c) {
      ventana->CargarBtnClick();
      return c.DocumentoCargado;
    };
  ConectarImpresion(*doc);
}

}  // namespace

void RegistrarCompras() {
  // The operation object is owned by the main window until its window takes it; the menu's
  // rights and working-month check run before.
  TComandoMenu opinv;
  opinv.crear = [](QWidget *principal) -> QObject * { return new TOperacionesInventario(principal); };
  opinv.ejecutar = [](QObject *m) { return AbrirOperacionesInventario(static_cast<TOperacionesInventario *>(m)); };
  AsignarComandoMenu(QStringLiteral("mnOperInv"), opinv);

  RegistrarDocumentoCompra(
      QStringLiteral("mnFacturaCompra"), [](QObject *p) -> TCompras * { return new TFacturaCompra(p); },
      PrepararDocumentoCompra);
  RegistrarDocumentoCompra(
      QStringLiteral("mnDevolucionCompra"), [](QObject *p) -> TCompras * { return new TDevolucionCompra(p); },
      PrepararDocumentoCompra);
  RegistrarDocumentoCompra(
      QStringLiteral("mnOrdenDeCompra"), [](QObject *p) -> TCompras * { return new TOrdenDeCompra(p); },
      PrepararDocumentoCompra);
  RegistrarDocumentoCompra(
      QStringLiteral("mnNotaEntregaCompra"), [](QObject *p) -> TCompras * { return new TNotaEntregaCompra(p); },
      PrepararDocumentoCompra);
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
