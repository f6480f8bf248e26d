#include "sales/ventanas/impresion_ventas.h"

#include <map>
#include <memory>

#include "printing/ventanas/impresion_documento.h"
#include "sales/factura_venta.h"
#include "sales/ventas.h"

void ConectarImpresionVentas(TVentas &venta) {
  auto contenedores = std::make_shared<std::map<int, std::unique_ptr<TImpresionDocumento>>>();
  venta.Impresora = [contenedores](TVentas &v) {
    for (const TImpresionVenta &d : v.DatosImpresion()) {
      std::unique_ptr<TImpresionDocumento> &imp = (*contenedores)[d.TipoImpresion];
      if (!imp) imp = std::make_unique<TImpresionDocumento>(d.TipoImpresion);
      imp->Copias = d.Copias;
      imp->Preliminar = d.Preliminar;
      imp->Titulo = d.Titulo;
      imp->Vuelto = d.Vuelto;
      try {
        imp->Imprimir(d.IdFormato, kImprimirDocumento, {d.Numero, d.Tipo});
      } catch (...) {
        // The delivery note and the receipt follow the invoice; theirs is not the failure told.
        if (!d.Secundaria) throw;
      }
    }
  };
}

bool ReimprimirVenta(TVentas &venta, const TImpresionVenta &d, bool preliminar) {
  if (!venta.PermiteReimprimirDocumento()) return false;
  // A container of its own: the one the saves print through keeps the document's copies and
  // preview choice, which a reprint must not change.
  TImpresionDocumento imp(d.TipoImpresion);
  imp.Titulo = d.Titulo;
  imp.Copias = 1;
  imp.Preliminar = preliminar;
  return imp.Imprimir(d.IdFormato, kReimprimirDocumento, {d.Numero, d.Tipo});
}

bool ReimprimirFactura(TFacturaVenta &factura, bool preliminar) {
  return ReimprimirVenta(factura, factura.DatosReimpresion(), preliminar);
}
