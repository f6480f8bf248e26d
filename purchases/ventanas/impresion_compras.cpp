/*
 * Gives a purchase document a printing callback that fills a print object from each request and
 * sends it to print.
 */
#include "purchases/ventanas/impresion_compras.h"

#include <memory>

#include "printing/ventanas/impresion_documento.h"
#include "purchases/compras.h"

void ConectarImpresion(TCompras &compra) {
  // Shared ownership keeps the callback copyable, as std::function requires, and lets its copies
  // reuse one print object, rebuilt below when the type changes.
  auto contenedor = std::make_shared<std::unique_ptr<TImpresionDocumento>>();
  compra.Impresora = [contenedor](const TImpresionCompra &d) {
    std::unique_ptr<TImpresionDocumento> &imp = *contenedor;
    if (!imp || imp->TipoImpresion() != d.TipoImpresion) imp = std::make_unique<TImpresionDocumento>(d.TipoImpresion);
    imp->Copias = d.Copias;
    imp->Preliminar = d.Preliminar;
    imp->Titulo = d.Titulo;
    // Provider numbers are the provider's own: another provider may use the same one.
    return imp->Imprimir(d.IdFormato, d.Reimpresion ? kReimprimirDocumento : kImprimirDocumento,
                         {d.Documento, d.TipoDocumento, d.Proveedor});
  };
}
