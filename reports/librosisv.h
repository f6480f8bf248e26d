#pragma once
// The tax books: the sales book and the purchases book, read from the fiscal-book table TRLIBROS
// for a month or a range of days and optionally a range of customer or provider codes, with the
// totals of the amounts with tax, the taxable bases and the taxes. It only reads.
//
// Calling order: TLibrosISV(kind) -> Enlazar(report) -> per run AplicarFiltro(the window's value,
// boxes as `Descripcion(kind)` says) -> render the report.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

enum : unsigned { kLibroRangoCliente = 0x01, kLibroRangoProveedor = 0x02, kLibroRangoFecha = 0x04 };

class TLibrosISV : public TEnlazadorReporte {
 public:
  // Kind 1 the sales book, 2 the purchases book.
  explicit TLibrosISV(int tipo);

  static TDescripcionFiltro Descripcion(int tipo);
  // 4525 or 4530; 0 for another kind.
  static int IdCatalogo(int tipo);

  // False for an unknown kind; a layout without "TRLIBROS_Tabla" binds but prints nothing.
  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  void AsignarOpciones(unsigned opciones) { Opciones = opciones; }

  unsigned Opciones = 0;
  QDate FechaInicial, FechaFinal;
  QString ClienteDesde, ClienteHasta, ProveedorDesde, ProveedorHasta;
  QStringList Condiciones;
  // The totals of the last run, in the order of the total labels (tags 101 upward).
  QList<double> Totales;

 private:
  bool CumpleFiltros();
  void AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir);
  void AntesDeImprimirMaestro(rpt::Band &banda, bool &imprimir);
  void MostrarCondiciones();
  QStringList CamposTotales() const;

  int tipo_;
  // The totals in whole cents, from which Totales is read.
  QList<long long> centavos_;
  rpt::Report *reporte_ = nullptr;
  rpt::DataSet *libros_ = nullptr;
  rpt::Band *condiciones_ = nullptr;
  rpt::Memo *campoCondiciones_ = nullptr;
  double margenCondiciones_ = 0;
};
