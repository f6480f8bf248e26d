#pragma once
// The salespeople's commissions ("Comisiones de Vendedores"): for each salesperson the sales
// commissions stored with the sales documents and the collection commissions earned on payments
// ("PAG" in the receivables) and on cash invoices, at the salesperson's "Comisión por cobranza",
// listed document by document or summarised one line per salesperson, with totals. A return
// counts as a negative sale; a return of a cash invoice as a negative collection. It only reads.
//
// Calling order: TRepComisionVendedor() -> Enlazar(report) -> per run AplicarFiltro(the window's
// value, boxes as `TRepVentas::Descripcion(6)` says) -> render the report.
#include <array>

#include "reports/repventas.h"

// Bits of the second option word.
enum : unsigned {
  kComDetalle = 0x1,
  kComVentas = 0x2,
  kComCobranza = 0x4,
  kComCobrosFCN = 0x8,
  kComCobrosPAG = 0x10,
  kComCero = 0x20,
};

class TRepComisionVendedor : public TRepVentas {
 public:
  TRepComisionVendedor();

  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  void AsignarSubOpciones(unsigned opciones) override;

  // Sales: operation amount without tax, commission, percentage, freight, amount without tax.
  // Collections: amount, commission, percentage. Sum: amount, commission.
  using TValores = std::array<double, 5>;
  TValores VentasVendedor{}, CobranzaVendedor{}, SumaVendedor{}, VentasFinal{}, CobranzaFinal{}, TotalFinal{};

 private:
  bool BuscarVendedor(int tag);
  bool CumpleVendedor();
  bool VentaCumple();
  bool CobranzaCumple(int fuente);
  bool ComunesDocumento(rpt::DataSource &s);
  void AcumularVenta();
  void AcumularCobranza(int fuente);
  bool SiguienteDelVendedor(rpt::DataSource &s, const std::function<bool()> &cumple);
  void ImprimirVenta(rpt::Control &c, QString &texto);
  void ImprimirCobranza(rpt::Control &c, QString &texto);
  void ImprimirResumen(rpt::Control &c, QString &texto);
  QString Vendedor() const;
  double PorcentajeVendedor() const;
  // The collections commission a return of a cash invoice takes back, at the rate `p`: its share
  // of the invoice's, as its amount is of the invoice's (those of the earlier returns with it).
  double ComisionCobranzaDevuelta(double p);
  // The freight the current sales header's amount is counted without: a return's is its
  // cumulative share of what its source's took off.
  double FleteDeducido();

  rpt::DataSource *vendedoresSrc_ = nullptr, *ventas_ = nullptr, *cobranza_ = nullptr;
  // The sales headers, to read a return's invoice and its earlier returns.
  std::unique_ptr<plat::Table> encabezados_;
  bool hayVentas_ = false, hayCobranza_ = false;
  std::array<bool, 3> seccionHecha_{};
  // The current document's or payment's values.
  double montoOperacionSinImpuesto_ = 0, comisionVenta_ = 0, porcentajeVenta_ = 0, flete_ = 0, montoSinImpuesto_ = 0;
  double montoCobranza_ = 0, comisionCobranza_ = 0, porcentajeCobranza_ = 0;
};
