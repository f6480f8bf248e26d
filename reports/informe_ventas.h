#pragma once
// The daily sales report ("Informe diario de Ventas"): the chosen days one by one, and for every
// day with data up to five sections — the day's sales documents (one line each or one for the
// day, optionally grouped by salesperson or user, with the cash-flow split), the sales per
// salesperson with their shares of the day and of the month, the day's payments ("PAG" in the
// receivables) likewise, the payments per salesperson, and the products billed, per product or
// per product category. A return ("DEV") subtracts; a return of a delivery note is no sale.
// It only reads.
//
// Calling order: TRepInformeVenta() -> Enlazar(report) -> per run AplicarFiltro(the window's
// value, boxes as `TRepVentas::Descripcion(1)` says) -> render the report.
#include <QHash>
#include <array>

#include "reports/repventas.h"

// Bits of the second option word.
enum : unsigned {
  kInfVentas = 0x1,
  kInfDetalleVentas = 0x2,
  kInfVentasVendedor = 0x4,
  kInfVentasUsuario = 0x8,
  kInfVentasPorVendedor = 0x10,
  kInfCobranza = 0x40,
  kInfDetalleCobranza = 0x80,
  kInfCobranzaVendedor = 0x100,
  kInfCobranzaUsuario = 0x200,
  kInfCobranzaPorVendedor = 0x400,
  kInfProductos = 0x1000,
  kInfProductosPorCategoria = 0x2000,
};

class TRepInformeVenta : public TRepVentas {
 public:
  TRepInformeVenta();

  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  void AsignarSubOpciones(unsigned opciones) override;

  using TSuma = std::array<double, 21>;  // positions 1 to 20
  // Per section (0 to 4): line, group (or salesperson, or category) and day sums.
  std::array<TSuma, 5> Fila{}, Grupo{}, SumaDia{};
  std::array<double, 3> FlujoVentas{}, FlujoCobranza{};
  double VentaDelDia = 0, VentaDelMes = 0, CobranzaDelDia = 0, CobranzaDelMes = 0;
  QHash<QString, double> VentasMesVendedor, CobranzaMesVendedor;
  QDate FechaDia;

 private:
  rpt::DataSource *Tabla(int s) const;
  QString CampoFecha(int s) const { return s == 4 ? QStringLiteral("Fecha") : QStringLiteral("Emisión"); }
  bool Aceptada(int s);
  bool DelDia(int s);
  bool Detallado(int s) const;
  bool Agrupado(int s) const;
  bool SeccionActiva(int s) const;
  bool Hay(int s) const { return s <= 1 ? hayVentas_ : s <= 3 ? hayCobranza_ : hayProductos_; }
  void NecesitaDatos(bool &mas);
  bool BuscarDia(int s);
  void Ordenar(int s);
  void AntesDeImprimirSeccion(int s, bool &imprimir);
  void AntesDeImprimirDetalle(int s, bool &imprimir);
  void DetallePorVendedor(int s, bool &imprimir);
  void DetalleProductos(bool &imprimir);
  void DespuesDeImprimirDetalle(int s, bool impreso);
  void AntesDeImprimirGrupo(int s, bool &imprimir);
  void Acumular(int s);
  void CalcularMes();
  void ImprimirValor(int s, rpt::Control &c, QString &texto);

  rpt::DataSet *cobranzaDs_ = nullptr, *lineasDs_ = nullptr, *productos_ = nullptr, *categorias_ = nullptr;
  int numeroDia_ = 0, totalDias_ = 0;
  std::array<bool, 5> iniciada_{};
  bool hayVentas_ = false, hayCobranza_ = false, hayProductos_ = false, primeraVez_ = true;
  std::array<bool, 5> grupoVisible_{};
  QString vendedorActual_, productoActual_, categoriaActual_;
};
