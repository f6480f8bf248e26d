// The figures of the purchase payment dialog: what is still uncovered, the change out of cash
// only, the refusals of the registration, the credit terms and the emission date held in the
// working month; and what the document takes back from the accepted dialog.
#include "purchases/forma_pago_compra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "purchases/compras.h"
#include "support/partes_pago_prueba.h"

namespace {

constexpr std::uint32_t kFactura = 0x61DFE;    // invoice of a provider with credit days
constexpr std::uint32_t kSinCredito = 0x615FE;

// A purchase of 100 with 25 % tax: 125 to pay.
TDesgloseOperacion Desglose() {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = QDateTime(QDate(2026, 2, 10), QTime(9, 30));
  d.F1.TotalItems = 100;
  d.F1.TotalNeto = 100;
  d.F1.Impuesto = 25;
  d.F1.Reservado = 25;
  d.F1.TotalOperacion = 125;
  return d;
}

TFormaDePagoCompra Dialogo(std::uint32_t mascara, double porcRetencion = 0, int dias = 30) {
  TFormaDePagoCompra f;
  f.MaximosDiasDeCredito = dias;
  f.PorcRetencion = porcRetencion;
  f.Preparar(mascara, TFormaPago{}, Desglose());
  return f;
}

int Refusal(TFormaDePagoCompra &f, const std::function<bool(const QString &)> &recibo = {}) {
  try {
    f.Registrar(recibo);
  } catch (const EFormaPagoCompra &e) {
    return e.Numero();
  }
  return 0;
}

TEST(FormaPagoCompra, TheTaxOfAHalfCentGoesUp) {
  // 16.5 % of 98,765.00 is 16,296.225.
  TDesgloseOperacion d = Desglose();
  d.F1.TotalItems = d.F1.TotalNeto = 98764;
  d.F1.Reservado = 16.5;
  TFormaDePagoCompra f;
  f.MaximosDiasDeCredito = 30;
  f.Preparar(kFactura, TFormaPago{}, d);
  f.AsignarFlete(1);
  EXPECT_DOUBLE_EQ(f.TotalNeto, 98765);
  EXPECT_DOUBLE_EQ(f.Impuesto, 16296.23);
  EXPECT_DOUBLE_EQ(f.TotalOperacion, 115061.23);
}

// What is left to pay is whole cents at every amount: 271,558,000,000.01 less 0.02 in cash is
// 271,557,999,999.99, and once that is on credit nothing is left, not the 0.00003 that the
// binary sum of the parts leaves.
TEST(FormaPagoCompra, WhatIsLeftToPayIsWholeCentsAtEveryAmount) {
  TDesgloseOperacion d = Desglose();
  d.F1.TotalItems = d.F1.TotalNeto = 271558000000.01;
  d.F1.Impuesto = d.F1.Reservado = 0;
  d.F1.TotalOperacion = 271558000000.01;
  TFormaDePagoCompra f;
  f.MaximosDiasDeCredito = 30;
  f.Preparar(kFactura, TFormaPago{}, d);
  f.Efectivo = 0.02;
  f.Retencion = f.Cheque = f.Tarjeta = f.Credito = f.DescuentoProntoPago = 0;
  EXPECT_EQ(f.Restante(0), 271557999999.99);
  f.Credito = f.Restante(0);
  EXPECT_EQ(f.Restante(0), 0.0);
}

TEST(FormaPagoCompra, TheFirstPaymentShownTakesWhatIsLeftAfterTheRetention) {
  TFormaDePagoCompra f = Dialogo(kFactura, 0.05);
  EXPECT_DOUBLE_EQ(f.TotalOperacion, 125);
  EXPECT_DOUBLE_EQ(f.Retencion, 6.25);
  EXPECT_DOUBLE_EQ(f.Efectivo, 118.75);
  EXPECT_EQ(Refusal(f), 0);
  // A credit typed afterwards leaves the cash over the total until it is corrected.
  f.Credito = 50;
  EXPECT_DOUBLE_EQ(f.Restante(0), 0);
  EXPECT_DOUBLE_EQ(f.Restante(f.Efectivo), 68.75);
  EXPECT_EQ(Refusal(f), 1024);
  f.Efectivo = f.Restante(f.Efectivo);
  EXPECT_EQ(Refusal(f), 0);
}

struct CasoRechazo {
  const char *nombre;
  std::uint32_t mascara;
  std::function<void(TFormaDePagoCompra &)> escribir;
  int mensaje;
};

TEST(FormaPagoCompra, RegistrationRefusals) {
  const auto reciboDado = [](const QString &n) { return n == QLatin1String("ND-7"); };
  const CasoRechazo casos[] = {
      {"cash covers all", kFactura, [](TFormaDePagoCompra &) {}, 0},
      {"short by one cent", kFactura, [](TFormaDePagoCompra &f) { f.Efectivo = 124.99; }, 1024},
      {"overpaid without a change box", kFactura, [](TFormaDePagoCompra &f) { f.Efectivo = 130; }, 1024},
      {"change out of cash", kFactura | fpCompraVuelto,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 200;
         f.ActualizarVuelto();
       },
       0},
      {"change out of a cheque", kFactura | fpCompraVuelto,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Cheque = 200;
         f.NumeroCheque = "881";
         f.ActualizarVuelto();
       },
       kMensajeVueltoSoloEfectivo},
      {"change out of a credit", kFactura | fpCompraVuelto,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 10;
         f.Credito = 140;
         f.ActualizarVuelto();
       },
       kMensajeVueltoSoloEfectivo},
      {"cheque without number", kFactura & ~fpCompraNumerosOpcionales,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Cheque = 125;
         f.NumeroCheque = "  ";
       },
       1025},
      {"cheque without number, numbers optional", kFactura,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Cheque = 125;
       },
       0},
      {"card without number", (kFactura | fpCompraTarjeta) & ~fpCompraNumerosOpcionales,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Tarjeta = 125;
       },
       1026},
      {"credit 31 days on 30", kFactura,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Credito = 125;
         f.Vence = f.Emision.addDays(31);
       },
       256},
      {"credit 30 days on 30", kFactura,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Credito = 125;
         f.AsignarDias(30);
       },
       0},
      {"return receipt already booked", kFactura | fpCompraReciboDevolucion,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Credito = 125;
         f.DocumentoDevolucion = "ND-7";
       },
       1107},
      {"another return receipt", kFactura | fpCompraReciboDevolucion,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Credito = 125;
         f.DocumentoDevolucion = "ND-8";
       },
       0},
      // Kept above the total, it would give change out of the cheque: refused as such (2561, the
      // cheque's box to correct), as the sales payment does, whether the dialog shows change or not.
      {"a sole cheque keeps its amount when the total drops", kFactura,
       [](TFormaDePagoCompra &f) {
         f.Efectivo = 0;
         f.Cheque = 125;
         f.AsignarSegundoDescuento(10);
       },
       2561},
      {"a sole cash follows the total", kFactura, [](TFormaDePagoCompra &f) { f.AsignarSegundoDescuento(10); }, 0},
  };
  for (const CasoRechazo &c : casos) {
    TFormaDePagoCompra f = Dialogo(c.mascara);
    c.escribir(f);
    EXPECT_EQ(Refusal(f, reciboDado), c.mensaje) << c.nombre;
  }
}

TEST(FormaPagoCompra, ChangeIsTheCashAboveTheTotalAndTheCashReturnedIsWhatStays) {
  TFormaDePagoCompra f = Dialogo(kFactura | fpCompraVuelto);
  f.Efectivo = 200;
  f.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(f.Vuelto, 75);
  ASSERT_EQ(Refusal(f), 0);
  const TFormaPago p = f.ObtenerFormaPago();
  EXPECT_DOUBLE_EQ(p.Efectivo, 125);
  EXPECT_DOUBLE_EQ(p.Cambio, 75);
}

// A retention of 135 on a total of 125 with no cash: the 10 over would come out of nothing.
// The refusal names the retention's box, and nothing the object hands back is negative: the
// change it shows is no more than the cash it holds.
TEST(FormaPagoCompra, ARetentionAboveTheTotalIsRefusedAtItsBoxAndNoCashGoesNegative) {
  TFormaDePagoCompra f = Dialogo(kFactura | fpCompraVuelto, 0.05);
  f.Efectivo = 0;
  f.Retencion = 135;
  f.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(f.Vuelto, 0);
  try {
    f.Registrar({});
    ADD_FAILURE() << "a retention above the total accepted";
  } catch (const EFormaPagoCompra &e) {
    EXPECT_EQ(e.Numero(), kMensajeVueltoSoloEfectivo);
    EXPECT_EQ(e.Campo, TCampoPagoCompra::Retencion);
  }
  const TFormaPago p = f.ObtenerFormaPago();
  EXPECT_DOUBLE_EQ(p.Efectivo, 0);
  EXPECT_DOUBLE_EQ(p.Cambio, 0);
  // Cash of 5 beside it: at most those 5 go back as change, and it is still refused.
  f.Efectivo = 5;
  f.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(f.Vuelto, 5);
  EXPECT_EQ(Refusal(f), kMensajeVueltoSoloEfectivo);
  EXPECT_DOUBLE_EQ(f.ObtenerFormaPago().Efectivo, 0);
}

// A total that keeps its unrounded tax (100 + 25.856) is paid in full with 125.86: no change
// of 0.004 is owed, and the payment is accepted with the cash whole.
TEST(FormaPagoCompra, ACashPaymentOfTheTotalToTheCentOwesNoChange) {
  TDesgloseOperacion d = Desglose();
  d.F1.Impuesto = 25.856;
  d.F1.Reservado = 25.856;
  d.F1.TotalOperacion = 125.856;
  TFormaDePagoCompra f;
  f.MaximosDiasDeCredito = 30;
  f.Preparar(kFactura | fpCompraVuelto, TFormaPago{}, d);
  f.Efectivo = 125.86;
  f.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(f.Vuelto, 0);
  ASSERT_EQ(Refusal(f), 0);
  EXPECT_DOUBLE_EQ(f.ObtenerFormaPago().Efectivo, 125.86);
}

TEST(FormaPagoCompra, TheDiscountAndTheFreightRecomputeBaseTaxAndTotal) {
  TFormaDePagoCompra f = Dialogo(kFactura);
  f.AsignarSegundoDescuento(10);
  EXPECT_DOUBLE_EQ(f.PorcSegundoDescuento, 10);
  EXPECT_DOUBLE_EQ(f.TotalNeto, 90);
  EXPECT_DOUBLE_EQ(f.Impuesto, 22.5);
  EXPECT_DOUBLE_EQ(f.TotalOperacion, 112.5);
  EXPECT_DOUBLE_EQ(f.Efectivo, 112.5);
  f.AsignarPorcFlete(5);
  EXPECT_DOUBLE_EQ(f.Flete, 5);
  EXPECT_DOUBLE_EQ(f.TotalOperacion, 118.75);
  f.AsignarPorcSegundoDescuento(100);
  EXPECT_DOUBLE_EQ(f.SegundoDescuento, 0);
  EXPECT_DOUBLE_EQ(f.PorcSegundoDescuento, 0);
  // A base under the limit leaves the rest without tax credit.
  EXPECT_EQ(f.AsignarBase(200), TFormaDePagoCompra::TBase::SobreLimite);
  EXPECT_EQ(f.AsignarBase(80), TFormaDePagoCompra::TBase::Aceptada);
  EXPECT_DOUBLE_EQ(f.SinCreditoFiscal, 25);
  EXPECT_DOUBLE_EQ(f.TotalOperacion, 125);
  TDesgloseOperacion d = Desglose();
  f.ObtenerDesglose(d);
  EXPECT_DOUBLE_EQ(d.F1.Flete, 5);
  EXPECT_DOUBLE_EQ(d.F1.TotalNeto, 80);
  EXPECT_DOUBLE_EQ(d.F1.MontoSinCreditoFiscal, 25);
  EXPECT_DOUBLE_EQ(d.F1.TotalOperacion, 125);
}

TEST(FormaPagoCompra, CreditTermsStayWithinTheProvidersDays) {
  TFormaDePagoCompra f = Dialogo(kFactura);
  f.Efectivo = 0;
  ASSERT_TRUE(f.EntrarCredito());
  EXPECT_DOUBLE_EQ(f.Credito, 125);
  EXPECT_EQ(f.Dias, 30);
  EXPECT_EQ(f.Vence, QDate(2026, 3, 12));
  try {
    f.SalirVence(f.Emision.addDays(31), false);
    ADD_FAILURE() << "31 days on 30 accepted";
  } catch (const EFormaPagoCompra &e) {
    EXPECT_EQ(e.Numero(), 1108);
    EXPECT_EQ(e.Campo, TCampoPagoCompra::Vence);
  }
  EXPECT_EQ(Refusal(f), 256);
  f.AceptarVence(f.Emision.addDays(40));  // the calendar caps it
  EXPECT_EQ(f.Dias, 30);
  f.SalirVence(f.Emision.addDays(12), false);
  EXPECT_EQ(f.Dias, 12);
  EXPECT_EQ(Refusal(f), 0);
  EXPECT_EQ(f.ObtenerFormaPago().DiasCredito, 12);
  f.SalirVence(f.Emision.addDays(-3), false);
  EXPECT_EQ(f.Vence, f.Emision);
  EXPECT_EQ(f.Dias, 0);
}

TEST(FormaPagoCompra, WithoutCreditRegistrationPutsTheDueDateOnTheEmission) {
  TFormaDePagoCompra f = Dialogo(kSinCredito);
  EXPECT_FALSE(f.Muestra(fpCompraCredito));
  f.Vence = f.Emision.addDays(9);
  ASSERT_EQ(Refusal(f), 0);
  EXPECT_EQ(f.Vence, f.Emision);
  EXPECT_EQ(f.ObtenerFormaPago().DiasCredito, 0);
}

TEST(FormaPagoCompra, TheEmissionDateIsHeldInTheWorkingMonth) {
  struct CasoFecha {
    QDate escrita, queda;
    bool movida;
  };
  for (const CasoFecha &c : {CasoFecha{QDate(2026, 5, 14), QDate(2026, 2, 14), true},
                             CasoFecha{QDate(2026, 2, 3), QDate(2026, 2, 3), false},
                             CasoFecha{QDate(2025, 3, 31), QDate(2026, 2, 28), true}}) {
    TFormaDePagoCompra f = Dialogo(kFactura);
    f.AsignarDias(5);
    EXPECT_EQ(f.AsignarEmision(c.escrita, "022026"), c.movida) << c.escrita.toString().toStdString();
    EXPECT_EQ(f.Emision, c.queda);
    EXPECT_EQ(f.Vence, c.queda.addDays(5));
    TDesgloseOperacion d = Desglose();
    f.ObtenerDesglose(d);
    EXPECT_EQ(d.Emision.date(), c.queda);
  }
}

// A percent typed gives an amount at rest, in whole cents: 3.333 % of 100 is 3.33 of discount and
// 0.125 % of it 0.13 of freight (a half cent goes up); the percent stays as typed.
TEST(FormaPagoCompra, ADiscountOrFreightFromAPercentIsWholeCents) {
  TFormaDePagoCompra f = Dialogo(kFactura);
  f.AsignarPorcSegundoDescuento(3.333);
  EXPECT_DOUBLE_EQ(f.SegundoDescuento, 3.33);
  EXPECT_DOUBLE_EQ(f.PorcSegundoDescuento, 3.333);
  f.AsignarPorcFlete(0.125);
  EXPECT_DOUBLE_EQ(f.Flete, 0.13);
  EXPECT_DOUBLE_EQ(f.PorcFlete, 0.125);
  // 100 - 3.33 + 0.13 = 96.80 at 25 %: 24.20, 121.00.
  EXPECT_DOUBLE_EQ(f.TotalNeto, 96.8);
  EXPECT_DOUBLE_EQ(f.TotalOperacion, 121);
}

class TCompraSinTablas : public TCompras {
 public:
  TTransacciones TipoDocumento() const override { return FCM; }

 protected:
  bool AsignarNumero() override { return true; }
};

TEST(FormaPagoCompra, TheMaskFollowsTheProvidersCreditDaysAndRetention) {
  struct CasoMascara {
    int dias;
    bool retencion;
    std::uint32_t mascara;
  };
  for (const CasoMascara &c : {CasoMascara{30, true, 0x61DFE}, CasoMascara{0, true, 0x615FE},
                               CasoMascara{0, false, 0x611FE}, CasoMascara{30, false, 0x619FE}}) {
    TCompraSinTablas compra;
    compra.MaximosDiasDeCredito = c.dias;
    compra.AplicarRetencion = c.retencion;
    EXPECT_EQ(MascaraFormaPagoCompra(compra), c.mascara) << c.dias << " " << c.retencion;
  }
}

TEST(FormaPagoCompra, TheDocumentTakesThePaymentTheTotalsAndTheDueDaysOnlyWithCredit) {
  TCompraSinTablas compra;
  compra.Emision = QDateTime(QDate(2026, 2, 10), QTime(9, 30));
  // The purchase the dialog shows: one line of 100 at 25 %.
  TInventarioItemCompra &l = compra.AgregarLinea();
  l.Codigo = "P1";
  l.Impuesto = 25;
  l.Cantidad = 1;
  l.Precio = 100;
  l.Recalcular();
  TFormaDePagoCompra f = Dialogo(kFactura);
  f.AsignarPorcFlete(4);
  f.Efectivo = 0;
  f.Credito = 50;
  f.Efectivo = f.Restante(0);
  f.AsignarDias(20);
  f.Nota = "Entrega parcial";
  ASSERT_EQ(Refusal(f), 0);
  TDesgloseOperacion d = Desglose();
  f.ObtenerDesglose(d);
  AplicarFormaPagoCompra(compra, f.ObtenerFormaPago(), d);
  EXPECT_DOUBLE_EQ(compra.Flete, 4);
  EXPECT_DOUBLE_EQ(compra.Credito, 50);
  EXPECT_DOUBLE_EQ(compra.Efectivo, 80);
  EXPECT_EQ(compra.DiasDeVencimiento(), 20);
  EXPECT_EQ(compra.Vence.date(), QDate(2026, 3, 2));
  EXPECT_DOUBLE_EQ(compra.TotalBaseImponibleRegistrada, 104);
  EXPECT_DOUBLE_EQ(compra.TotalImpuestoRegistrado, 26);
  EXPECT_DOUBLE_EQ(compra.TotalOperacionRegistrado, 130);
  EXPECT_EQ(compra.Nota, "Entrega parcial");

  // The same terms without credit: no due days.
  TFormaPago sinCredito = f.ObtenerFormaPago();
  sinCredito.Efectivo = 130;
  sinCredito.Credito = 0;
  AplicarFormaPagoCompra(compra, sinCredito, d);
  EXPECT_EQ(compra.DiasDeVencimiento(), 0);
}

}  // namespace

namespace {

// A part no drawer holds is refused with its message and its box, also where the parts add up
// to the 125 owed by the sum alone (-5 of cash beside a cheque of 130).
TEST(FormaPagoCompra, APartNoDrawerHoldsIsRefusedWithItsBox) {
  for (TCampoPagoCompra campo : {TCampoPagoCompra::Efectivo, TCampoPagoCompra::Cheque, TCampoPagoCompra::Tarjeta,
                                 TCampoPagoCompra::Retencion, TCampoPagoCompra::Credito})
    for (const tarsel_test::TParteMala &m : tarsel_test::kPartesMalas) {
      TFormaDePagoCompra f = Dialogo(kFactura, 0.75);
      f.Efectivo = f.Cheque = f.Tarjeta = f.Retencion = f.Credito = 0;
      f.NumeroCheque = f.NumeroTarjeta = "123";
      double *parte = campo == TCampoPagoCompra::Efectivo    ? &f.Efectivo
                      : campo == TCampoPagoCompra::Cheque    ? &f.Cheque
                      : campo == TCampoPagoCompra::Tarjeta   ? &f.Tarjeta
                      : campo == TCampoPagoCompra::Retencion ? &f.Retencion
                                                             : &f.Credito;
      *parte = m.Valor;
      double *otra = campo == TCampoPagoCompra::Efectivo ? &f.Cheque : &f.Efectivo;
      if (m.Valor < 0 && std::isfinite(m.Valor)) *otra = 125 - m.Valor;
      int numero = 0;
      TCampoPagoCompra donde = TCampoPagoCompra::Ninguno;
      try {
        f.Registrar({});
      } catch (const EFormaPagoCompra &e) {
        numero = e.Numero();
        donde = e.Campo;
      }
      EXPECT_EQ(numero, m.Mensaje) << static_cast<int>(campo) << " " << m.Valor;
      EXPECT_EQ(donde, campo) << static_cast<int>(campo) << " " << m.Valor;
    }
}

// A return's parts bounded by what its source has left of each (cash 60, cheque 30, card 20,
// retention 5, credit 10; 125 to pay): a part above its bound is refused naming it and its bound,
// with its box, before the sum is looked at (the sum still makes 125); at their bounds the payment
// is accepted. A part without a bound takes anything.
TEST(FormaPagoCompra, AReturnsPartAboveItsBoundIsRefusedNamingThePartAndItsBound) {
  const struct {
    const char *que;
    double efectivo, cheque, tarjeta, retencion, credito;
    int mensaje;
    TCampoPagoCompra campo;
    const char *dice;
  } casos[] = {
      {"all at their bounds", 60, 30, 20, 5, 10, 0, TCampoPagoCompra::Ninguno, ""},
      {"cash above", 61, 29, 20, 5, 10, 2570, TCampoPagoCompra::Efectivo, "en efectivo más de 60.00"},
      {"cheque above", 59, 31, 20, 5, 10, 2570, TCampoPagoCompra::Cheque, "en cheque más de 30.00"},
      {"card above", 60, 29, 21, 5, 10, 2570, TCampoPagoCompra::Tarjeta, "en tarjeta más de 20.00"},
      {"retention above", 60, 30, 19.99, 5.01, 10, 2570, TCampoPagoCompra::Retencion, "en retención más de 5.00"},
      {"credit above", 60, 30, 19, 5, 11, 2571, TCampoPagoCompra::Credito, "no puede exceder 10.00"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.que);
    TFormaDePagoCompra f = Dialogo(kFactura | fpCompraTarjeta, 0.04);
    f.MaximoEfectivo = 60;
    f.MaximoCheque = 30;
    f.MaximoTarjeta = 20;
    f.MaximoRetencion = 5;
    f.MaximoCredito = 10;
    f.Efectivo = c.efectivo;
    f.Cheque = c.cheque;
    f.Tarjeta = c.tarjeta;
    f.Retencion = c.retencion;
    f.Credito = c.credito;
    f.NumeroCheque = f.NumeroTarjeta = "123";
    f.ActualizarVuelto();
    int numero = 0;
    QString texto;
    TCampoPagoCompra donde = TCampoPagoCompra::Ninguno;
    try {
      f.Registrar({});
    } catch (const EFormaPagoCompra &e) {
      numero = e.Numero();
      texto = e.Texto();
      donde = e.Campo;
    }
    EXPECT_EQ(numero, c.mensaje) << texto.toStdString();
    EXPECT_EQ(donde, c.campo);
    EXPECT_TRUE(texto.contains(QString::fromUtf8(c.dice))) << texto.toStdString();
  }
  TFormaDePagoCompra libre = Dialogo(kFactura);
  libre.Efectivo = 125;
  libre.Cheque = libre.Credito = 0;
  EXPECT_EQ(Refusal(libre), 0);
}

// A discount or a freight is an amount like every payment part: below zero, beyond the largest
// amount or no number at all, the object refuses it with the payment's own message and keeps
// the figures it had (a freight of 5.00 on the 100.00 purchase: 131.25 to pay); nor does it
// register one however it got there.
TEST(FormaPagoCompra, ADiscountOrFreightThatIsNoAmountIsRefusedAndNeverStored) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char *nombre;
    std::function<void(TFormaDePagoCompra &)> asignar;
    int mensaje;
  } casos[] = {
      {"Flete -5", [](TFormaDePagoCompra &f) { f.AsignarFlete(-5); }, 2532},
      {"Flete -0.01", [](TFormaDePagoCompra &f) { f.AsignarFlete(-0.01); }, 2532},
      {"Flete 1e12", [](TFormaDePagoCompra &f) { f.AsignarFlete(1e12); }, 2533},
      {"Flete NaN", [nan](TFormaDePagoCompra &f) { f.AsignarFlete(nan); }, 2535},
      {"% Flete -5", [](TFormaDePagoCompra &f) { f.AsignarPorcFlete(-5); }, 2532},
      {"% Flete 1e12", [](TFormaDePagoCompra &f) { f.AsignarPorcFlete(1e12); }, 2533},
      {"Descuento -5", [](TFormaDePagoCompra &f) { f.AsignarSegundoDescuento(-5); }, 2532},
      {"Descuento inf", [inf](TFormaDePagoCompra &f) { f.AsignarSegundoDescuento(inf); }, 2535},
      {"% Descuento -5", [](TFormaDePagoCompra &f) { f.AsignarPorcSegundoDescuento(-5); }, 2532},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nombre);
    TFormaDePagoCompra f = Dialogo(kFactura);
    f.AsignarFlete(5);
    ASSERT_DOUBLE_EQ(f.TotalOperacion, 131.25);
    int mensaje = 0;
    try {
      c.asignar(f);
    } catch (const ETarsel &e) {
      mensaje = e.Numero();
    }
    EXPECT_EQ(mensaje, c.mensaje);
    EXPECT_DOUBLE_EQ(f.Flete, 5);
    EXPECT_DOUBLE_EQ(f.SegundoDescuento, 0);
    EXPECT_DOUBLE_EQ(f.TotalOperacion, 131.25);
    EXPECT_EQ(Refusal(f), 0);
  }
  // Put there by hand, past the setters, it is not registered.
  for (const double malo : {-5.0, 1e12, nan}) {
    SCOPED_TRACE(malo);
    TFormaDePagoCompra flete = Dialogo(kFactura), descuento = Dialogo(kFactura);
    flete.Flete = malo;
    descuento.SegundoDescuento = malo;
    EXPECT_NE(Refusal(flete), 0);
    EXPECT_NE(Refusal(descuento), 0);
  }
}

}  // namespace
