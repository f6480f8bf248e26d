/*
 * Lets a sales return ask for its source document through a modal dialog. ConectarOrigenDevolucion
 * stores the question in the return; when the return asks it, a dialog is built, configured with
 * the two kinds, run, and its choice written into the caller's number and type.
 */
#include "sales/ventanas/origen_devolucion_form.h"

#include <QPointer>
#include <QWidget>

#include "sales/devolucion_venta.h"
#include "documents/ventanas/cargar_documento.h"

void PrepararOrigenDevolucion(TCargarDocumentoForm &f, TDevolucionVenta &d) {
  f.setWindowTitle(QString::fromUtf8("Cargar Documento de Origen"));
  f.AgregarTipo(QStringLiteral("&1 Factura de Venta"), d.TablaFacturas());
  f.AgregarTipo(QStringLiteral("&2 Notas de Entrega"), d.TablaNotas());
  const QString fcn = NombreTransaccion(FCN), fcr = NombreTransaccion(FCR), net = NombreTransaccion(NET);
  // The filters go by position, in the order of the AgregarTipo calls: 0 takes either invoice
  // type, 1 the delivery notes. Indices, Columnas and TiposNumerados below use the same positions.
  f.Filtros << QStringLiteral("(([Tipo documento] = '") + fcn + QStringLiteral("') and ([Status] = 'R' )) or") +
                   QStringLiteral("(([Tipo documento] = '") + fcr + QStringLiteral("') and ([Status] = 'R' ))")
            << QStringLiteral(" ([Tipo documento] = '") + net + QStringLiteral("') and ([Status] = 'P' ) ");
  for (int k = 0; k < 2; ++k) {
    f.Indices[static_cast<size_t>(k)] = QStringLiteral("Cliente_Documento_");
    // "Documento", "Nombre Cliente", "Emisión", "Total Operación".
    f.Columnas[static_cast<size_t>(k)] = {0, 4, 10, 21};
    f.TiposNumerados.set(static_cast<size_t>(k));
  }
  // A source the filters leave out because every unit of it came back is told so.
  f.MotivoAusente = [&d](int tipo, const QString &numero) {
    d.ComprobarOrigenDevuelto(numero, tipo == 0 ? QList<TTransacciones>{FCN, FCR} : QList<TTransacciones>{NET});
  };
}

bool ElegirOrigenDevolucion(QWidget *padre, TDevolucionVenta &d, QString &numero, TTransacciones &tipo) {
  TCargarDocumentoForm f(padre);
  PrepararOrigenDevolucion(f, d);
  if (d.TablaFacturas()) d.TablaFacturas()->refresh();
  if (d.TablaNotas()) d.TablaNotas()->refresh();
  if (f.exec() != QDialog::Accepted) return false;
  // The number is written before the type is checked, so the caller may use the two only when the
  // answer is true.
  numero = f.ObtenerNumero();
  const int valor = ValorTransaccion(f.ObtenerTipo());
  if (valor < 0) return false;
  tipo = static_cast<TTransacciones>(valor);
  return true;
}

void ConectarOrigenDevolucion(TDevolucionVenta &d, QWidget *padre) {
  // If the window is gone by the time the return asks, the dialog opens without a parent.
  QPointer<QWidget> ventana(padre);
  d.ElegirOrigen = [ventana](TDevolucionVenta &dev, QString &numero, TTransacciones &tipo) {
    return ElegirOrigenDevolucion(ventana.data(), dev, numero, tipo);
  };
}
