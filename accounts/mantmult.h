#pragma once
// The account-report binder: ties a stored account-report layout (statements, open items,
// collections, payments, due-date analyses) to the customer or provider account tables, and
// decides while the engine prints which accounts and movements appear and what each amount
// label shows. It reads the tables through the layout's own data sets and changes nothing.
//
// Calling order: TMantMult(kind) -> Enlazar(report) -> per run AplicarFiltro(the window's value,
// boxes as `Descripcion(kind)` says) -> render the report. The option words below are what the
// filter value turns into; the account window sets them itself, keeping the defaults.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

namespace rpt {
class DataSource;
}

// Option bits (Opciones).
enum : unsigned {
  kOrdenCodigo = 0x0001, kOrdenNombre = 0x0002, kRangoCuenta = 0x0004, kRangoCategoria = 0x0008,
  kRangoVendedor = 0x0010, kRangoUsuario = 0x0020, kRangoFecha = 0x0040, kDetallado = 0x0400,
  kPaginaPorCuenta = 0x0800, kAgruparCategoria = 0x1000, kPaginaPorCategoria = 0x2000
};
// Second option word (SubOpciones).
enum : unsigned { kVencidos = 0x0001, kPorVencer = 0x0002, kSoloAbiertos = 0x0004, kSoloVencidos = 0x0008 };

// A set of TTransacciones values, one bit per value.
using TConjuntoTransacciones = quint32;
constexpr TConjuntoTransacciones BitTransaccion(int t) { return t >= 0 && t < 32 ? (1u << t) : 0u; }

class TMantMult : public TEnlazadorReporte {
 public:
  explicit TMantMult(int tipo);
  ~TMantMult() override;

  // The filter boxes of kind 1 to 8 (empty for another kind).
  static TDescripcionFiltro Descripcion(int tipo);
  // The report-catalogue entry of a kind (4105, 4170, 4120, 4190, 4130, 4200, 4143, 4215).
  static int IdCatalogo(int tipo);

  bool Enlazar(rpt::Report &reporte) override { return Preparar(&reporte); }
  // Ranges, dates, shown types, cut-offs and both option words from the boxes' values.
  void AplicarFiltro(const TFiltroReporte &filtro) override;

  // Binds to the loaded layout. False when there is no report or the kind's master or account
  // data set is missing; a data set with fewer fields than read raises ETarsel.
  virtual bool Preparar(rpt::Report *reporte);
  virtual void SiguienteRegistro(rpt::Band &banda, bool &imprimir);  // "GrupoCat"
  virtual void HayDatos(rpt::Band &banda, bool &imprimir);           // "PieGrupoCat"
  virtual void AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir);

  void AsignarOpciones(unsigned opciones);
  void AsignarSubOpciones(unsigned subOpciones);
  void AsignarCortes(int corte1, int corte2, int corte3);

  int Tipo() const { return tipo_; }
  bool EsCliente() const { return tipo_ % 2 == 1; }
  bool EsVencimiento() const { return tipo_ == 7 || tipo_ == 8; }

  TConjuntoTransacciones TiposDebito = 0;
  TConjuntoTransacciones TiposMostrados = 0;
  unsigned Opciones = 0, SubOpciones = 0;
  QString CuentaDesde, CuentaHasta, CategoriaDesde, CategoriaHasta, VendedorDesde, VendedorHasta,
      UsuarioDesde, UsuarioHasta;
  QDate FechaDesde, FechaHasta;
  QDateTime FechaTrabajo;
  std::array<int, 3> Cortes{{15, 30, 45}};
  // The lines of the conditions control of the last run.
  QStringList Condiciones;

  // Totals: [0] account, [1] category, [2] final; debits, credits, balance.
  struct TTotales {
    double Debitos = 0, Creditos = 0, Saldo = 0;
    std::array<double, 4> Bandas{{0, 0, 0, 0}};
  };
  const TTotales &Totales(int nivel) const { return totales_[nivel]; }

 protected:
  bool CumpleFiltros();
  bool CumpleRangosCuenta();
  bool TieneMovimientoValido();
  void AcumularMontos();
  void LimpiarTotalesCuenta();
  void ArmarCondiciones();
  void AntesDeImprimirMaestro(rpt::Band &banda, bool &imprimir);
  void AntesDeImprimirResumen(rpt::Band &banda, bool &imprimir);
  void AntesDeImprimirDetalle(rpt::Band &banda, bool &imprimir);
  void ImprimirMonto(rpt::Control &control, QString &texto);
  void ImprimirTituloCorte(rpt::Control &control, QString &texto);
  void EnlazarEtiquetas(const QStringList &nombres, int base, bool titulo = false);

 private:
  int Dias(bool *valido);
  int Banda(int dias) const;
  bool EsDebito(int tipo) const { return (TiposDebito & BitTransaccion(tipo)) != 0; }
  int TipoMovimiento();
  double ValorMonto(int tag);

  int tipo_;
  rpt::Report *reporte_ = nullptr;
  rpt::Band *maestro_ = nullptr, *resumen_ = nullptr, *tituloDetalle_ = nullptr, *detalle_ = nullptr,
            *totalDetalle_ = nullptr, *grupo_ = nullptr, *pieGrupo_ = nullptr, *condiciones_ = nullptr;
  rpt::Memo *campoCondiciones_ = nullptr;
  double margenCondiciones_ = 0;
  rpt::DataSet *dsMaestro_ = nullptr, *dsCuentas_ = nullptr;
  // Field positions.
  int fCodigo_ = 0, fCategoria_ = -1, fVendedor_ = -1, fUsuario_ = -1, fTipo_ = 1, fEmision_ = 0,
      fMonto_ = 0, fSaldo_ = 0, fVence_ = 0;
  std::array<TTotales, 3> totales_{};
  std::array<double, 4> bandasMovimiento_{{0, 0, 0, 0}};
  bool masDatos_ = false;
  bool primerMovimiento_ = false;
};
