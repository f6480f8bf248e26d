#pragma once
// The station's answers without a window for goods documents (purchases, inventory operations):
// the exchange rate accepted, every question answered no, the warnings kept by number.
#include <QList>
#include <QString>
#include <array>
#include <functional>

#include "core/base/excepciones.h"
#include "purchases/compras.h"

class TFormaDePagoCompra;

namespace tarsel_test {

class TInterfazComprasPrueba : public TInterfazCompras {
 public:
  void Sonido(TSonidoItem) override {}
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &) override { return false; }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  void Avisar(const ETarsel &aviso) override { Avisos << aviso.Numero(); }
  bool CambiarCosto(TCambioCosto &) override { return false; }
  QList<int> Avisos;
};

// The registration dialog accepted as it opens, everything paid in cash.
inline void PagarEnEfectivo(TCompras &c) {
  c.DialogoFormaPago = [](TCompras &d) {
    TFormaPago pago = d.FormaPagoActual();
    const TDesgloseOperacion desglose = d.Desglose();
    pago.Efectivo = desglose.F1.TotalOperacion;
    d.AceptarFormaPago(pago, desglose);
    return true;
  };
}

// What the person types in the payment dialog beyond the credit: a second discount and a freight
// (left in turn, each working the totals out again), then cash beyond what the dialog put there.
// `sinComprobar` hands the payment over as typed, as a dialog that did not check it would;
// `aceptado` runs once the document took it (what another station does meanwhile); `recibo`, when
// given, is the return receipt number typed over the one proposed.
struct TTecleoPagoCompra {
  double Descuento = 0, Flete = 0, EfectivoDeMas = 0;
  bool SinComprobar = false;
  std::function<void()> Aceptado;
  QString Recibo;
};

// The payment dialog as the window runs it, accepted as it opens: what the document proposes.
void PagarComoSeAbre(TCompras &c);

// The purchase payment dialog's figures opened on the document as the window opens them (its
// credit days, retention, tax rate at full precision and options); answers the breakdown it
// opened on, which the caller hands back with what was agreed.
TDesgloseOperacion AbrirFormaPagoCompra(TCompras &d, TFormaDePagoCompra &f);

// The payment dialog as the window runs it: it opens on what the document proposes, the person
// types `credito` on credit at `dias` days, the cash takes the rest, then what `tecleo` says, and
// "Registrar" accepts it; the document takes what was agreed (its AceptarFormaPago may still
// refuse it).
void PagarConCredito(TCompras &c, double credito, int dias, TTecleoPagoCompra tecleo = {});

}  // namespace tarsel_test
