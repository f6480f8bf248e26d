/*
 * Offers a sales document's own pending saves in the load dialog and plugs that choice into the
 * document as its ElegirDocumento callback. Each call builds a fresh dialog, has
 * PrepararCargaPendientes give it one kind filtered to the document's type and status 'T', and
 * hands back the chosen number and type.
 */
#include "sales/ventanas/carga_pendientes.h"

#include <QPointer>
#include <QWidget>

#include "sales/presupuesto_venta.h"
#include "documents/ventanas/cargar_documento.h"

void PrepararCargaPendientes(TCargarDocumentoForm &f, TVentaAbierta &d) {
  const bool presupuesto = d.TipoDocumento() == PVT;
  f.AgregarTipo(d.TituloPendientes(), d.TablaPendientes());
  f.Filtros << QStringLiteral("([Tipo documento] = '") + NombreTransaccion(d.TipoDocumento()) +
                   QStringLiteral("') and ([Status] = 'T')");
  f.Indices[0] = QStringLiteral("Cliente_Documento_");
  // "Documento", "Nombre Cliente", "Emisión" and the quote's "Total Factura Sin Imp." or the
  // note's "Total Operación".
  f.Columnas[0] = {0, 4, 10, presupuesto ? 19 : 21};
  TCamposDetalle campos;
  // The two tables place their fields differently: 2, 16 and 19 are taken for a PVT, and 3, 20 and
  // 21 instead for the other type.
  const std::initializer_list<int> quote = {0, 2, 4, 5, 6, 10, 14, 15, 16, 17, 18, 19};
  const std::initializer_list<int> nota = {0, 3, 4, 5, 6, 10, 14, 15, 17, 18, 20, 21};
  for (int c : presupuesto ? quote : nota) campos.set(static_cast<size_t>(c));
  f.CamposDetalle[0] = campos;
}

void ConectarCargaPendientes(TVentaAbierta &documento, QWidget *padre) {
  // The QPointer turns null if the window is destroyed before the callback runs; the dialog then
  // opens without a parent instead of using a dangling pointer.
  QPointer<QWidget> ventana(padre);
  documento.ElegirDocumento = [ventana](TVentaAbierta &d, QString &numero, TTransacciones &tipo) {
    TCargarDocumentoForm f(ventana.data());
    PrepararCargaPendientes(f, d);
    if (f.exec() != QDialog::Accepted) return false;
    const int valor = ValorTransaccion(f.ObtenerTipo());
    // numero and tipo are written only past this check, so a cancelled or unrecognised choice
    // leaves the caller's values as they were.
    if (valor < 0) return false;
    numero = f.ObtenerNumero();
    tipo = static_cast<TTransacciones>(valor);
    return true;
  };
}
