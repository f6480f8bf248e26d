#pragma once
// The invoice of the point of sale: a cash invoice (FCN), or FCR while part of it is left on
// credit, typed on the keyboard screen and paid on that screen's payment page instead of the
// invoice's payment dialog. Numbers come from the invoice counter ("FCT"), so the till and the
// desk share one sequence; it never draws a delivery-note or receipt number.
//
//   TPuntodeVenta pv(owner);
//   pv.AbrirTablas(carpeta);  pv.NuevoDocumento();  ...customer, vendor, lines...
//   pv.FormaPago.Efectivo = 100;   // what the payment page took
//   pv.Registrar();                // change, display, drawer, then the save
//
// Registrar refuses a payment that does not cover the total (ETarsel 1024, the cash reset to
// 0) and change that would come out of anything but cash (ETarsel 2561); then it keeps the
// change in VueltoImpresion, takes it off the cash, shows it on the customer display, opens the
// drawer and saves with the invoice's cash-register, fiscal-book and receivable rows.
#include <functional>

#include "sales/factura_venta.h"

class TPuntodeVenta : public TFacturaVenta {
  Q_OBJECT
 public:
  explicit TPuntodeVenta(QObject *owner = nullptr);

  // Set by the start-up when the point of sale is the only window of the run.
  bool Independiente = false;
  // The four formats the choice offers (catalogue titles), the current one first by index.
  QStringList TitulosFormatos() const;
  // The choice's answer: 1..4 a format, 0 (cancelled) keeps the one last used.
  void ElegirFormato(int eleccion);

  // The payment must cover the total once both are rounded to the cent; a pending save needs
  // no payment. ETarsel 1024 (cash set to 0) when it does not cover it.
  void Validar() override;
  bool Registrar() override;
  // The change of the sale just computed, before the save (the screen's amount panel).
  std::function<void(double vuelto)> AlCalcularVuelto;

  // The change as the customer display's first line shows it: "SU CAMBIO", blanks, the amount
  // ending in the twentieth column.
  static QString LineaCambio(double vuelto);
  static QString LineaTotal(double total);

  QList<TImpresionVenta> DatosImpresion() override;

 protected:
  // The till starts over from a quote loaded again.
  bool ConservaTecleadas() const override { return false; }
  QList<TPaso> PasosAdicionales() override;
};
