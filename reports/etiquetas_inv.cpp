/*
 * Binds a label layout so that the band "Maestro" prints one product's record again and again
 * until the asked copies are out. Enlazar hangs three handlers: the report's beforePrint restarts
 * the count and looks the product up, needData compares the count with Copias, and the band's
 * beforePrint raises it. AplicarFiltro has to set the code and the copies before the render, since
 * the handlers read both then.
 */
#include "reports/etiquetas_inv.h"

#include "platform/report/datasource.h"

TEtiquetasInv::TEtiquetasInv(int idCatalogo) : IdCatalogo(idCatalogo) {}

int TEtiquetasInv::IdModelo(int modelo) { return modelo >= 1 && modelo <= 4 ? 4539 + modelo : 0; }

TDescripcionFiltro TEtiquetasInv::Descripcion() {
  TDescripcionFiltro d;
  TCajaFiltro &n = d.Numero(QStringLiteral("SECopias"), 1, QString());
  n.Titulo = QStringLiteral("Número de Copias");
  n.Minimo = 1;
  n.Maximo = 999;
  return d;
}

bool TEtiquetasInv::Enlazar(rpt::Report &reporte) {
  rpt::Band *maestro = reporte.findBand(QStringLiteral("Maestro"));
  if (!maestro && Avisar)
    Avisar(ETarsel(QStringLiteral("No es posible conseguir la Banda \"Maestro\" en el Formato actual")));
  productos_ = reporte.findDataSet(QStringLiteral("TBINVENT_Tabla"));
  if (!productos_) {
    if (Avisar) Avisar(ETarsel(QStringLiteral("No es posible conseguir la Tabla \"TBINVENT_Tabla\" en el Formato actual")));
    return false;
  }
  // Tested after the data set, so that a layout lacking both gets both messages in one call.
  if (!maestro) return false;
  // The labels repeat on one record: the report asks the binder for each one instead of walking
  // the products.
  reporte.dataSetName.clear();
  reporte.beforePrint = [this](rpt::Report &, bool &imprimir) {
    EtiquetasImpresas = 0;
    if (rpt::DataSource *s = productos_->source()) s->refresh();
    imprimir = encontrado_ = Ubicar();
  };
  // With Copias at 3 the answer is true at counts 0, 1 and 2 and false at 3; a product that was
  // not found prints no label.
  reporte.needData = [this](rpt::Report &, bool &mas) { mas = encontrado_ && EtiquetasImpresas < Copias; };
  maestro->beforePrint = [this](rpt::Band &, bool &imprimir) {
    ++EtiquetasImpresas;
    imprimir = Ubicar();
  };
  return true;
}

void TEtiquetasInv::AplicarFiltro(const TFiltroReporte &f) {
  Copias = f.Numero(QStringLiteral("SECopias"));
  QString codigo;
  f.Condicion(QStringLiteral("EID"), nullptr, &codigo);
  CodigoProducto = codigo;
}

bool TEtiquetasInv::Ubicar() {
  rpt::DataSource *s = productos_ ? productos_->source() : nullptr;
  if (!s || CodigoProducto.isEmpty()) return false;
  if (s->order() != QStringList{QStringLiteral("Id")}) s->setOrder({QStringLiteral("Id")});
  return s->locate({CodigoProducto});
}
