#pragma once
// The listings of the master tables: customers, providers, salespersons, product categories and
// customer categories. One binder for the five: it finds the kind's table in the layout, narrows
// it to the code range (and, for customers, the category range), orders it by code or by name,
// groups customers by category when asked and prints each record as a line or as a card.
//
// Calling order: TRepListados(kind) -> Enlazar(report) -> per run AplicarFiltro(the window's value,
// boxes as `Descripcion(kind)` says) -> render the report.
#include <QString>
#include <QStringList>

#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

// Option bits (Opciones).
enum : unsigned {
  kListadoPorCodigo = 0x01, kListadoPorNombre = 0x02, kListadoRangoCodigo = 0x04, kListadoRangoCategoria = 0x08,
  kListadoFicha = 0x10, kListadoAgrupar = 0x20, kListadoPaginaPorGrupo = 0x40
};

class TRepListados : public TEnlazadorReporte {
 public:
  // Kinds 1 customers, 2 providers, 3 salespersons, 4 product categories, 5 customer categories.
  explicit TRepListados(int tipo);

  static TDescripcionFiltro Descripcion(int tipo);
  // The report-catalogue entry of a kind (4096, 4160, 4355, 4350, 4155); 0 for another kind.
  static int IdCatalogo(int tipo);
  // The kind's master table ("TBCLIENT"...), empty for another kind.
  static QString TablaMaestra(int tipo);

  // False without the kind's table in the layout.
  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  void AsignarOpciones(unsigned opciones);

  int Tipo() const { return tipo_; }
  unsigned Opciones = 0;
  QString CodigoDesde, CodigoHasta, CatClienteDesde, CatClienteHasta;
  // The lines of the conditions control, and how many records the last run printed.
  QStringList Condiciones;
  int Registros = 0;

 private:
  bool CumpleFiltros();
  void AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir);
  void AntesDeImprimirMaestro(rpt::Band &banda, bool &imprimir);
  void AntesDeImprimirGrupo(rpt::Band &banda, bool &imprimir);
  void MostrarCondiciones();

  int tipo_;
  rpt::Report *reporte_ = nullptr;
  rpt::DataSet *principal_ = nullptr, *categorias_ = nullptr;
  rpt::Band *maestro_ = nullptr, *encabezado_ = nullptr, *ficha_ = nullptr, *grupo_ = nullptr,
            *condiciones_ = nullptr;
  rpt::Memo *campoCondiciones_ = nullptr;
  double margenCondiciones_ = 0;
  int fCodigo_ = 0, fCategoria_ = -1;
};
