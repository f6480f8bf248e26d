// The rules of the sales payment dialog without its window: the first payment box takes what is
// uncovered, a discount moves the total and the cash, the change comes out of cash only, the
// checks of the registration, and the dates.
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

#include "sales/forma_pago_venta.h"
#include "support/partes_pago_prueba.h"

namespace {

constexpr std::uint32_t kFactura = 0x37FEF;

// A breakdown of gross `bruto` at tax rate `tasa` (percent), no discount nor freight.
TDesgloseOperacion Desglose(double bruto, double tasa = 0) {
  TDesgloseOperacion d;
  d.Formato = 1;
  d.Emision = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
  d.F1.TotalItems = bruto;
  d.F1.TotalNeto = bruto;
  d.F1.Impuesto = bruto * tasa / 100;
  d.F1.Reservado = tasa;
  d.F1.TotalOperacion = bruto + bruto * tasa / 100;
  return d;
}

// The check a registration ends with: 0 accepted, else the message number.
int Registro(TFormaPagoVenta &p) {
  try {
    p.Registrar();
    return p.Aceptado ? 0 : -1;
  } catch (const EPagoVenta &e) {
    return e.Numero();
  }
}

TEST(FormaPagoVenta, TheFirstShownPaymentBoxTakesWhatIsUncovered) {
  struct Caso {
    std::uint32_t mascara;
    double efectivo, cheque, tarjeta;
  } casos[] = {
      {kFactura, 100, 0, 0},
      {kFactura & ~0x80u, 0, 100, 0},
      {kFactura & ~0x180u, 0, 0, 100},
  };
  for (const Caso &c : casos) {
    TFormaPagoVenta p;
    p.Preparar(c.mascara, TFormaPago{}, Desglose(100));
    EXPECT_DOUBLE_EQ(p.Efectivo, c.efectivo);
    EXPECT_DOUBLE_EQ(p.Cheque, c.cheque);
    EXPECT_DOUBLE_EQ(p.Tarjeta, c.tarjeta);
  }
}

// What is left to pay is whole cents at every amount: 271,558,000,000.01 less 0.02 in cash is
// 271,557,999,999.99, and once that is on credit nothing is left, not the 0.00003 that the
// binary sum of the parts leaves (a box filled with what is left would store it).
TEST(FormaPagoVenta, WhatIsLeftToPayIsWholeCentsAtEveryAmount) {
  TFormaPagoVenta p;
  p.Preparar(kFactura, TFormaPago{}, Desglose(271558000000.01));
  p.Efectivo = 0.02;
  EXPECT_EQ(p.Restante(0), 271557999999.99);
  p.Credito = p.Restante(0);
  EXPECT_EQ(p.Restante(0), 0.0);
  EXPECT_EQ(p.Restante(p.Credito), 271557999999.99);
}

TEST(FormaPagoVenta, ADiscountOnACashOnlyPaymentLowersTheCash) {
  TFormaPagoVenta p;
  p.Preparar(kFactura & ~0x300u, TFormaPago{}, Desglose(100));
  p.AsignarDescuento(10);
  EXPECT_DOUBLE_EQ(p.Total, 90);
  EXPECT_DOUBLE_EQ(p.Efectivo, 90);
  EXPECT_DOUBLE_EQ(p.PorcDescuento, 10);
  EXPECT_EQ(Registro(p), 0);
  EXPECT_DOUBLE_EQ(p.ObtenerFormaPago({}).Efectivo, 90);
  EXPECT_DOUBLE_EQ(p.ObtenerDesglose(Desglose(100)).F1.Descuento, 10);
  // A percent works out the amount; with tax, the total carries it.
  TFormaPagoVenta q;
  q.Preparar(kFactura, TFormaPago{}, Desglose(200, 16));
  q.AsignarPorcDescuento(10);
  EXPECT_DOUBLE_EQ(q.Descuento, 20);
  EXPECT_DOUBLE_EQ(q.SubTotal, 180);
  EXPECT_DOUBLE_EQ(q.Impuesto, 28.8);
  EXPECT_DOUBLE_EQ(q.Total, 208.8);
  EXPECT_DOUBLE_EQ(q.Efectivo, 208.8);
  // 16.5 % of 98,765.00 is 16,296.225: the tax shown goes up the half cent, and so does the
  // total, which carries the unrounded tax.
  TFormaPagoVenta m;
  m.Preparar(kFactura, TFormaPago{}, Desglose(98765, 16.5));
  m.AsignarDescuento(0);
  EXPECT_DOUBLE_EQ(m.SubTotal, 98765);
  EXPECT_DOUBLE_EQ(m.Impuesto, 16296.23);
  EXPECT_DOUBLE_EQ(m.Total, 115061.23);
  // The same subtotal reached through a discount and a freight (98,765.43 − 1,000.43 + 1,000,
  // which binary arithmetic leaves a hair under 98,765): the page must still add up, subtotal
  // 98,765.00 + tax 16,296.23 = total 115,061.23.
  TFormaPagoVenta n;
  n.Preparar(kFactura, TFormaPago{}, Desglose(98765.43, 16.5));
  n.AsignarDescuento(1000.43);
  n.AsignarFlete(1000);
  EXPECT_DOUBLE_EQ(n.SubTotal, 98765);
  EXPECT_DOUBLE_EQ(n.Impuesto, 16296.23);
  EXPECT_DOUBLE_EQ(n.Total, 115061.23);
  EXPECT_DOUBLE_EQ(n.Efectivo, 115061.23);
}

// A discount or a freight typed as a percent is an amount of whole cents, as the document stores it,
// before the total is worked out from it. On a gross of 10.00 at 16 %:
//   discount 33.3333 %: 3.33 (not 3.33333), subtotal 6.67, tax 1.0672 -> 1.07, total
//     6.67 + 1.0672 = 7.7372 -> 7.74 (from the unrounded 3.33333 it would be 7.73, a cent the
//     stored discount and the page do not add up to);
//   freight 33.3333 %: 3.33, subtotal 13.33, tax 2.1328 -> 2.13, total 15.4628 -> 15.46.
TEST(FormaPagoVenta, APercentDiscountOrFreightIsWholeCentsBeforeTheTotal) {
  TFormaPagoVenta p;
  p.Preparar(kFactura, TFormaPago{}, Desglose(10, 16));
  p.AsignarPorcDescuento(33.3333);
  EXPECT_DOUBLE_EQ(p.Descuento, 3.33);
  EXPECT_DOUBLE_EQ(p.SubTotal, 6.67);
  EXPECT_DOUBLE_EQ(p.Impuesto, 1.07);
  EXPECT_DOUBLE_EQ(p.Total, 7.74);
  EXPECT_DOUBLE_EQ(p.Efectivo, 7.74);
  EXPECT_DOUBLE_EQ(p.ObtenerDesglose(Desglose(10, 16)).F1.Descuento, 3.33);
  TFormaPagoVenta f;
  f.Preparar(kFactura, TFormaPago{}, Desglose(10, 16));
  f.AsignarPorcFlete(33.3333);
  EXPECT_DOUBLE_EQ(f.Flete, 3.33);
  EXPECT_DOUBLE_EQ(f.SubTotal, 13.33);
  EXPECT_DOUBLE_EQ(f.Impuesto, 2.13);
  EXPECT_DOUBLE_EQ(f.Total, 15.46);
  EXPECT_DOUBLE_EQ(f.ObtenerDesglose(Desglose(10, 16)).F1.Flete, 3.33);
}

// A breakdown handed without the document's own way to its totals: the dialog applies its rate as
// given. 12.7 % of 10,000,000 is 1,270,000.00; a rate held to single precision (12.6999998) made
// it 1,269,999.98.
TEST(FormaPagoVenta, TheRateOfABreakdownIsAppliedAtFullPrecision) {
  TFormaPagoVenta p;
  p.Preparar(kFactura, TFormaPago{}, Desglose(10000000, 12.7));
  p.AsignarDescuento(0);
  EXPECT_DOUBLE_EQ(p.SubTotal, 10000000);
  EXPECT_DOUBLE_EQ(p.Impuesto, 1270000);
  EXPECT_DOUBLE_EQ(p.Total, 11270000);
}

// A cheque for more than the total would hand change out of the cheque: refused with its own
// message, not taken as a payment that does not add up.
TEST(FormaPagoVenta, AChequeAsTheOnlyAmountIsLeftAsItWasAndCannotGiveChange) {
  TFormaPagoVenta p;
  p.Preparar(kFactura & ~0x80u, TFormaPago{}, Desglose(100));
  p.NumeroCheque = "123";
  p.AsignarDescuento(10);
  EXPECT_DOUBLE_EQ(p.Cheque, 100);
  EXPECT_DOUBLE_EQ(p.Vuelto, 0);
  try {
    p.Registrar();
    FAIL() << "accepted";
  } catch (const EPagoVenta &e) {
    EXPECT_EQ(e.Numero(), 2561);
    EXPECT_EQ(e.Campo, TCampoPagoVenta::Cheque);
  }
  // Cash beside the cheque gives change out of the cash.
  TFormaPagoVenta q;
  q.Preparar(kFactura, TFormaPago{}, Desglose(120));
  q.Cheque = 100;
  q.NumeroCheque = "5";
  q.Efectivo = 50;
  q.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(q.Vuelto, 30);
  EXPECT_EQ(Registro(q), 0);
  EXPECT_DOUBLE_EQ(q.ObtenerFormaPago({}).Efectivo, 20);
}

TEST(FormaPagoVenta, ChangeComesOutOfCashOnly) {
  TFormaPagoVenta p;
  p.Preparar(kFactura, TFormaPago{}, Desglose(120));
  p.Efectivo = 150;
  p.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(p.Vuelto, 30);
  ASSERT_EQ(Registro(p), 0);
  const TFormaPago f = p.ObtenerFormaPago({});
  EXPECT_DOUBLE_EQ(f.Efectivo, 120);
  EXPECT_DOUBLE_EQ(f.Cambio, 30);
  // A cheque beyond the total would give change out of the cheque: refused.
  TFormaPagoVenta q;
  q.Preparar(kFactura, TFormaPago{}, Desglose(120));
  q.Efectivo = 0;
  q.Cheque = 150;
  q.NumeroCheque = "77";
  q.ActualizarVuelto();
  EXPECT_EQ(Registro(q), 2561);
  EXPECT_FALSE(q.Aceptado);
}

TEST(FormaPagoVenta, TheRegistrationChecksAndTheBoxToCorrect) {
  struct Caso {
    const char *que;
    double efectivo, cheque, tarjeta, credito;
    int dias;
    int mensaje;
    TCampoPagoVenta campo;
  } casos[] = {
      {"short", 50, 0, 0, 0, 0, 1024, TCampoPagoVenta::Efectivo},
      {"cheque without number", 0, 100, 0, 0, 0, 1025, TCampoPagoVenta::NumeroCheque},
      {"card without number", 0, 0, 100, 0, 0, 1026, TCampoPagoVenta::NumeroTarjeta},
      {"credit beyond the days", 0, 0, 0, 100, 45, 256, TCampoPagoVenta::Vence},
      {"credit within the days", 0, 0, 0, 100, 30, 0, TCampoPagoVenta::Ninguno},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    TFormaPagoVenta p;
    p.MaximosDiasDeCredito = 30;
    p.Preparar(kFactura & ~fpNumerosOpcionales, TFormaPago{}, Desglose(100));
    p.Efectivo = c.efectivo;
    p.Cheque = c.cheque;
    p.Tarjeta = c.tarjeta;
    p.Credito = c.credito;
    p.Vence = p.Emision.addDays(c.dias);
    p.ActualizarVuelto();
    try {
      p.Registrar();
      EXPECT_EQ(c.mensaje, 0);
      EXPECT_TRUE(p.Aceptado);
      EXPECT_EQ(p.ObtenerFormaPago({}).DiasCredito, c.dias);
    } catch (const EPagoVenta &e) {
      EXPECT_EQ(e.Numero(), c.mensaje);
      EXPECT_EQ(e.Campo, c.campo);
      EXPECT_FALSE(p.Aceptado);
    }
  }
  // Numbers optional by the mask (the invoice's own mask has it): a cheque without number passes.
  TFormaPagoVenta p;
  p.Preparar(kFactura & ~0x80u & ~fpNumerosOpcionales, TFormaPago{}, Desglose(100));
  EXPECT_EQ(Registro(p), 1025);
  p.Opciones |= fpNumerosOpcionales;
  EXPECT_EQ(Registro(p), 0);
}

// Each payment kind given an upper bound (a return's source amounts) is held at it; a kind
// without a bound takes anything.
TEST(FormaPagoVenta, APaymentKindAboveItsBoundIsRefusedAtItsBox) {
  struct Caso {
    const char *que;
    double efectivo, cheque, tarjeta, retencion, credito;
    int mensaje;
    TCampoPagoVenta campo;
  } casos[] = {
      {"all at their bounds", 40, 20, 20, 10, 10, 0, TCampoPagoVenta::Ninguno},
      {"cash above", 41, 19, 20, 10, 10, 2570, TCampoPagoVenta::Efectivo},
      {"cheque above", 39, 21, 20, 10, 10, 2570, TCampoPagoVenta::Cheque},
      {"card above", 40, 19, 21, 10, 10, 2570, TCampoPagoVenta::Tarjeta},
      {"retention above", 40, 20, 19, 11, 10, 2570, TCampoPagoVenta::Retencion},
      {"credit above", 40, 20, 19.99, 10, 10.01, 2571, TCampoPagoVenta::Credito},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    TFormaPagoVenta p;
    p.MaximosDiasDeCredito = 30;
    p.Preparar(kFactura, TFormaPago{}, Desglose(100));
    p.MaximoEfectivo = 40;
    p.MaximoCheque = 20;
    p.MaximoTarjeta = 20;
    p.MaximoRetencion = 10;
    p.MaximoCredito = 10;
    p.Efectivo = c.efectivo;
    p.Cheque = c.cheque;
    p.Tarjeta = c.tarjeta;
    p.Retencion = c.retencion;
    p.Credito = c.credito;
    p.ActualizarVuelto();
    try {
      p.Registrar();
      EXPECT_EQ(c.mensaje, 0);
    } catch (const EPagoVenta &e) {
      EXPECT_EQ(e.Numero(), c.mensaje);
      EXPECT_EQ(e.Campo, c.campo);
      EXPECT_FALSE(p.Aceptado);
    }
  }
  // Unbounded (the invoice's dialog): the whole total in cash passes.
  TFormaPagoVenta libre;
  libre.Preparar(kFactura, TFormaPago{}, Desglose(100));
  EXPECT_EQ(Registro(libre), 0);
}

TEST(FormaPagoVenta, DatesStayInTheWorkingMonthAndWithinTheCreditDays) {
  TFormaPagoVenta p;
  p.MaximosDiasDeCredito = 30;
  p.Preparar(kFactura, TFormaPago{}, Desglose(100));
  p.AsignarDias(10);
  EXPECT_TRUE(p.AsignarEmision(QDate(2026, 11, 25), "122026"));
  EXPECT_EQ(p.Emision, QDate(2026, 12, 25));
  EXPECT_EQ(p.Vence, QDate(2027, 1, 4));
  EXPECT_FALSE(p.AsignarEmision(QDate(2026, 12, 3), "122026"));
  EXPECT_EQ(p.Emision, QDate(2026, 12, 3));
  // A day the working month lacks, or a working month that cannot be read: the date as typed.
  EXPECT_FALSE(p.AsignarEmision(QDate(2026, 10, 31), "112026"));
  EXPECT_EQ(p.Emision, QDate(2026, 10, 31));
  EXPECT_FALSE(p.AsignarEmision(QDate(2026, 10, 5), "2026"));
  p.AsignarEmision(QDate(2026, 12, 1), "122026");
  try {
    p.AsignarVence(QDate(2027, 1, 15));
    FAIL() << "45 days accepted";
  } catch (const EPagoVenta &e) {
    EXPECT_EQ(e.Numero(), 1108);
  }
  EXPECT_EQ(p.Dias, 10);
  p.AsignarVence(QDate(2026, 12, 21));
  EXPECT_EQ(p.Dias, 20);
}

TEST(FormaPagoVenta, EnteringTheCreditTakesTheRemainderAndTheCustomersDays) {
  TFormaPagoVenta p;
  p.MaximosDiasDeCredito = 30;
  p.Preparar(kFactura, TFormaPago{}, Desglose(100));
  p.Efectivo = 40;
  EXPECT_TRUE(p.LlenarAlEntrar(TCampoPagoVenta::Credito));
  EXPECT_DOUBLE_EQ(p.Credito, 60);
  EXPECT_EQ(p.Dias, 30);
  EXPECT_FALSE(p.LlenarAlEntrar(TCampoPagoVenta::Cheque));  // nothing left
  EXPECT_EQ(Registro(p), 0);
}

}  // namespace

namespace {

// A part no drawer holds is refused with its message and its box, even where the parts still add
// up to the total (-5 of cash beside a cheque of 105 pays 100 by the sum alone).
TEST(FormaPagoVenta, APartNoDrawerHoldsIsRefusedWithItsBox) {
  for (TCampoPagoVenta campo : {TCampoPagoVenta::Efectivo, TCampoPagoVenta::Cheque, TCampoPagoVenta::Tarjeta,
                                TCampoPagoVenta::Retencion, TCampoPagoVenta::Credito})
    for (const tarsel_test::TParteMala &m : tarsel_test::kPartesMalas) {
      TFormaPagoVenta p;
      p.MaximosDiasDeCredito = 30;
      p.Preparar(kFactura, TFormaPago{}, Desglose(100));
      p.Efectivo = 0;
      p.NumeroCheque = p.NumeroTarjeta = "123";
      double *partes[] = {nullptr, &p.Efectivo, &p.Cheque, nullptr, &p.Tarjeta, nullptr, &p.Retencion, &p.Credito};
      *partes[static_cast<int>(campo)] = m.Valor;
      double *otra = campo == TCampoPagoVenta::Efectivo ? &p.Cheque : &p.Efectivo;
      if (m.Valor < 0 && std::isfinite(m.Valor)) *otra = 100 - m.Valor;
      int numero = 0;
      TCampoPagoVenta donde = TCampoPagoVenta::Ninguno;
      try {
        p.Registrar();
      } catch (const EPagoVenta &e) {
        numero = e.Numero();
        donde = e.Campo;
      }
      EXPECT_EQ(numero, m.Mensaje) << static_cast<int>(campo) << " " << m.Valor;
      EXPECT_EQ(donde, campo) << static_cast<int>(campo) << " " << m.Valor;
      EXPECT_FALSE(p.Aceptado);
    }
}

// The sale's discount and freight are refused as the purchase's are: below zero, beyond the
// largest amount or no number, with the payment's message, and the figures stay (100.00 with a
// freight of 5.00: 105.00).
TEST(FormaPagoVenta, ADiscountOrFreightThatIsNoAmountIsRefusedAndTheFiguresStay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *nombre;
    std::function<void(TFormaPagoVenta &)> asignar;
    int mensaje;
  } casos[] = {
      {"Flete -5", [](TFormaPagoVenta &p) { p.AsignarFlete(-5); }, 2532},
      {"Flete 1e12", [](TFormaPagoVenta &p) { p.AsignarFlete(1e12); }, 2533},
      {"% Flete -5", [](TFormaPagoVenta &p) { p.AsignarPorcFlete(-5); }, 2532},
      {"% Flete 1e12", [](TFormaPagoVenta &p) { p.AsignarPorcFlete(1e12); }, 2533},
      {"Descuento -5", [](TFormaPagoVenta &p) { p.AsignarDescuento(-5); }, 2532},
      {"Descuento NaN", [nan](TFormaPagoVenta &p) { p.AsignarDescuento(nan); }, 2535},
      {"% Descuento -5", [](TFormaPagoVenta &p) { p.AsignarPorcDescuento(-5); }, 2532},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nombre);
    TFormaPagoVenta p;
    p.Preparar(kFactura, TFormaPago{}, Desglose(100));
    p.AsignarFlete(5);
    ASSERT_DOUBLE_EQ(p.Total, 105);
    int mensaje = 0;
    try {
      c.asignar(p);
    } catch (const ETarsel &e) {
      mensaje = e.Numero();
    }
    EXPECT_EQ(mensaje, c.mensaje);
    EXPECT_DOUBLE_EQ(p.Flete, 5);
    EXPECT_DOUBLE_EQ(p.Descuento, 0);
    EXPECT_DOUBLE_EQ(p.Total, 105);
  }
}

}  // namespace
