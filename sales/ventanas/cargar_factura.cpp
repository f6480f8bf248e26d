/*
 * Lets the user pick a document in the load dialog and loads it into the invoice. The dialog gets
 * two kinds from the temporary headers table, when that table is open, and one from the invoice's
 * own table; a kind's filter, columns, detail fields and index all sit at the same position k. The
 * chosen number and type go to CargarDocumento, whose ETarsel errors are shown here and become a
 * false result.
 */
#include "sales/ventanas/cargar_factura.h"

#include "core/widgets/cajas.h"
#include "sales/factura_venta.h"
#include "documents/ventanas/cargar_documento.h"

namespace {

// The lookup's grid columns and detail fields, by the fields' places in the table.
void Campos(TCargarDocumentoForm &f, int k, plat::Table &t) {
  int c = 0;
  for (const char *n : {"Documento", "Nombre Cliente", "Emisión", "Total Operación"})
    f.Columnas[k][c++] = t.fieldIndex(QString::fromUtf8(n));
  for (const char *n : {"Documento", "Cliente", "Nombre Cliente", "R.I.F.", "N.I.T.", "Emisión", "Total Items", "Flete",
                        "Descuento", "Total Factura", "Impuesto", "Total Operación"}) {
    const int i = t.fieldIndex(QString::fromUtf8(n));
    // A negative place, or one past the end of the set, is skipped: the detail then goes without
    // that field.
    if (i >= 0 && i < static_cast<int>(f.CamposDetalle[k].size())) f.CamposDetalle[k].set(static_cast<size_t>(i));
  }
  f.Indices[k] = QStringLiteral("Cliente_Documento_");
}

}  // namespace

bool CargarFactura(QWidget *padre, TFacturaVenta &factura) {
  plat::Table *temporales = factura.EncabezadosTemporales();
  plat::Table *facturas = factura.TablaTransa;
  if (facturas == nullptr) return false;
  TCargarDocumentoForm f(padre);
  int k = 0;
  // Without open temporary headers the dialog offers the invoices alone, and k stays 0 so that
  // they take the first position instead of the third.
  if (temporales != nullptr && temporales->isOpen()) {
    temporales->refresh();
    for (const auto &[texto, tipo] : {std::pair{"&1 Presupuestos de Venta", PVT}, {"&2 Notas de Entregas", NET}}) {
      f.AgregarTipo(QString::fromUtf8(texto), temporales);
      f.Filtros << QStringLiteral(" ([Tipo documento] = '") + NombreTransaccion(tipo) +
                       QStringLiteral("') and ([Status] = 'P' )");
      f.TiposNumerados.set(static_cast<size_t>(k));
      Campos(f, k++, *temporales);
    }
  }
  facturas->refresh();
  f.AgregarTipo(QStringLiteral("&3 Facturas de Venta Temporales"), facturas);
  // Both invoice types, FCN and FCR, are taken at status 'T', while the quotes and notes above are
  // taken at 'P'.
  f.Filtros << QStringLiteral("(([Tipo documento] = '") + NombreTransaccion(FCN) + QStringLiteral("') and ([Status] = 'T' ) or") +
                   QStringLiteral(" ([Tipo documento] = '") + NombreTransaccion(FCR) + QStringLiteral("') and ([Status] = 'T' ) )");
  Campos(f, k, *facturas);
  // Estado is etCargando only while the dialog is up. It goes to etInactivo before the cancel
  // check, so giving up does not leave the invoice in the loading state.
  factura.Estado = etCargando;
  const bool elegido = f.exec() == QDialog::Accepted;
  factura.Estado = etInactivo;
  if (!elegido) return false;
  const int tipo = ValorTransaccion(f.ObtenerTipo());
  if (tipo < 0) return false;
  try {
    return factura.CargarDocumento(f.ObtenerNumero(), static_cast<TTransacciones>(tipo));
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return false;
  }
}
