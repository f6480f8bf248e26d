#pragma once
// A report of the system: its binder and what its window asks.
//
// A report is one binder (a class derived from `TEnlazadorReporte`), one layout file under
// resources/reportes/ (installed into the reports folder as "<CODE>.QR2") and one line that
// registers it:
//
//   RegistrarReporte({4105, "mnRepEstCtaClientes", [] { return MiDescripcion(); },
//                     [] { return std::make_unique<TMiEnlazador>(); }});
//
// The report window (printing/formulario_reporte.h) loads the layout once, calls `Enlazar`,
// builds its boxes from the description and, before every preview or print, hands the binder
// the boxes' values through `AplicarFiltro`. Nothing here needs a window: a test loads the
// layout, binds, applies a filter value it built and renders the pages.
#include <QString>
#include <functional>
#include <memory>

#include "core/base/excepciones.h"
#include "printing/filtro_reporte.h"

namespace rpt {
class Report;
}

class TEnlazadorReporte {
 public:
  TEnlazadorReporte() = default;
  virtual ~TEnlazadorReporte();
  TEnlazadorReporte(const TEnlazadorReporte &) = delete;
  TEnlazadorReporte &operator=(const TEnlazadorReporte &) = delete;

  // Finds the layout's bands, controls and data sets and hooks their print events. False when
  // a component the binder needs is missing (the window says the report is incomplete).
  virtual bool Enlazar(rpt::Report &reporte) = 0;
  // Takes the filter of the next run. Called before every preview or print.
  virtual void AplicarFiltro(const TFiltroReporte &filtro) = 0;

  // Told when something goes wrong while the pages are made and the report goes on (the
  // window shows it); without it nobody is told.
  std::function<void(const ETarsel &)> Avisar;
  // Told while a long step of a run reads its rows: first with its text, 0 and the rows it will
  // read, then after each row with the rows read so far, and at its end with 0 rows (the window
  // shows its progress window meanwhile); without it nobody is told.
  std::function<void(const QString &texto, int paso, int pasos)> Progreso;
};

// A figure a report takes from a record into a row: whole cents, as the row prints it. Every
// sum a report prints adds figures taken so, and so is the sum of the rows printed over it:
// three rows of 5.005 print 5.01 each and 15.03 under them, where the unrounded figures would
// add up to 15.015 and print 15.02. Amounts, quantities (kept to the hundredth) and costs alike;
// a percentage is never added, but worked out again from its row's sums.
double CifraDeFila(long double cifra);

struct TReporteRegistrado {
  int Id = 0;            // its report-catalogue entry: caption and layout file "<CODE>.QR2"
  QString ItemMenu;      // the menu item that opens its window; empty for none
  std::function<TDescripcionFiltro()> Descripcion;
  std::function<std::unique_ptr<TEnlazadorReporte>()> Enlazador;
};

// Adds a report (or replaces the one of the same catalogue entry).
void RegistrarReporte(const TReporteRegistrado &reporte);
// The report of a catalogue entry; nullptr when none is registered.
const TReporteRegistrado *ReporteRegistrado(int id);
