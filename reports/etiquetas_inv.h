#pragma once
// Inventory labels: one product's label printed as many times as asked, on one of four label
// models ("ETQ_INV1" to "ETQ_INV4"). What a label shows is the layout's business: its controls
// (the barcode among them) read the product from the data set "TBINVENT_Tabla"; the binder only
// keeps that data set on the product and repeats the band "Maestro" once per copy.
//
//   TEtiquetasInv e(4540);
//   if (!e.Enlazar(reporte)) ...              // the window says the report is incomplete
//   e.CodigoProducto = "P1"; e.Copias = 3;
//   rpt::Render(reporte);                     // three labels of P1
#include <QString>

#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

class TEtiquetasInv : public TEnlazadorReporte {
 public:
  // The label model's report-catalogue entry, 4540 to 4543.
  explicit TEtiquetasInv(int idCatalogo);

  // The catalogue entry of model 1 to 4; 0 for another.
  static int IdModelo(int modelo);
  // The window's two boxes.
  static TDescripcionFiltro Descripcion();

  // Needs the band "Maestro" and the data set "TBINVENT_Tabla"; each one missing is told
  // through Avisar.
  bool Enlazar(rpt::Report &reporte) override;
  // Takes "EID" (the product code) and "SECopias" (the copies).
  void AplicarFiltro(const TFiltroReporte &filtro) override;

  int IdCatalogo = 0;
  QString CodigoProducto;
  int Copias = 1;
  int EtiquetasImpresas = 0;

 private:
  bool Ubicar();
  rpt::DataSet *productos_ = nullptr;
  bool encontrado_ = false;
};
