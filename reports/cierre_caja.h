#pragma once
// The cash closing ("Relación de Caja Diario"): day by day, what the cash register recorded in
// TRCAJDIA — sales ("VTA"), collections ("CXC") and the register's own deposits and withdrawals
// ("CAJ") — each optionally grouped by salesperson or by user, and each day closed by its cash
// summary. A return ("DEV") and a withdrawal ("EGR") count with the sign -1. It only reads.
//
// Calling order: TRepCierreCajaDiaria() -> Enlazar(report) -> per run AplicarFiltro(the window's
// value, boxes as `Descripcion()` says) -> render the report.
#include <array>

#include "reports/repventas.h"

// Bits of the second option word.
enum : unsigned {
  kCajVentas = 0x1,
  kCajDetalleVentas = 0x2,
  kCajVentasVendedor = 0x4,
  kCajVentasUsuario = 0x8,
  kCajCobranza = 0x10,
  kCajDetalleCobranza = 0x20,
  kCajCobranzaVendedor = 0x40,
  kCajCobranzaUsuario = 0x80,
  kCajMovimientos = 0x100,
  kCajDetalleMovimientos = 0x200,
};

class TRepCierreCajaDiaria : public TRepVentas {
 public:
  TRepCierreCajaDiaria();

  static TDescripcionFiltro Descripcion();
  static int IdCatalogo() { return 4400; }

  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  void AsignarSubOpciones(unsigned opciones) override;

  using TSuma = std::array<double, 21>;  // positions 1 to 20
  // Per section (0 sales, 1 collections, 2 cash movements): row, group and day sums.
  std::array<TSuma, 3> SumaLinea{}, SumaGrupo{}, SumaDia{};
  int NumeroEgresos = 0, NumeroIngresos = 0;
  QDate FechaDia;

 private:
  static QString SubSistema(int seccion);
  bool Aceptada(int seccion);
  bool LineasDocumento();
  void NecesitaDatos(bool &mas);
  void AntesDeImprimirSeccion(int seccion, bool &imprimir);
  void AntesDeImprimirDetalle(int seccion, bool &imprimir);
  void DespuesDeImprimirDetalle(int seccion, bool impreso);
  void AntesDeImprimirGrupo(int seccion, bool &imprimir);
  void Acumular(int seccion);
  bool Detallado(int seccion) const;
  bool Agrupado(int seccion) const;
  bool SeccionActiva(int seccion) const;
  bool Hay(int seccion) const { return hay_[seccion]; }
  void OrdenarPara(int seccion);
  void ImprimirValor(int seccion, rpt::Control &c, QString &texto);
  double Resumen(int tag) const;

  rpt::DataSource *caja_ = nullptr;
  int numeroDia_ = 0, totalDias_ = 0;
  std::array<bool, 4> iniciada_{};
  std::array<bool, 3> hay_{};
  std::array<bool, 2> grupoVisible_{};
  int seccionActual_ = 0;
};
