#include "core/base/pagos.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/base/excepciones.h"
#include "core/base/numeros.h"

// A note's net is the note times the document's net over its total, rounded half away from zero;
// its tax is what is left. On 112.00 with 12.00 of tax the net is 25/28 of the note, and a note
// of 0.14 (net 12.5 cents) or 0.42 (net 37.5 cents) falls on the half cent exactly.
TEST(DividirCredito, NetFirstToTheCentHalfAwayFromZeroTaxTheRest) {
  struct Caso {
    double credito, impuesto, total, neto, impuestoParte;
  };
  const Caso casos[] = {
      {0.14, 12.00, 112.00, 0.13, 0.01},
      {0.42, 12.00, 112.00, 0.38, 0.04},
      {-0.14, 12.00, 112.00, -0.13, -0.01},
      {-0.42, 12.00, 112.00, -0.38, -0.04},
      // 34,000,000,006 x 25/28 = 30,357,142,862.5 cents.
      {340000000.06, 12.00, 112.00, 303571428.63, 36428571.43},
      {-340000000.06, 12.00, 112.00, -303571428.63, -36428571.43},
      // Away from the half: 0.05 x 25/28 = 4.46 cents, 0.07 = 6.25.
      {0.05, 12.00, 112.00, 0.04, 0.01},
      {0.07, 12.00, 112.00, 0.06, 0.01},
      // The largest amount a save stores, as a note on that document and as the whole of a
      // document of that total (its own net and tax, to the cent); a note of 0.14 on it carries
      // 12.4999999999999 cents of net.
      {999999999999.99, 12.00, 112.00, 892857142857.13, 107142857142.86},
      {999999999999.99, 107142857142.86, 999999999999.99, 892857142857.13, 107142857142.86},
      {0.14, 107142857142.86, 999999999999.99, 0.12, 0.02},
      // A document of nothing, or without tax: all of it net.
      {100.00, 0.00, 0.00, 100.00, 0.00},
      {0.15, 0.00, 116.00, 0.15, 0.00},
  };
  for (const Caso &c : casos) {
    const TParteCredito p = DividirCredito(c.credito, c.impuesto, c.total);
    EXPECT_EQ(p.Neto, c.neto) << FormatearMonto(c.credito).toStdString() << " of " << FormatearMonto(c.total).toStdString();
    EXPECT_EQ(p.Impuesto, c.impuestoParte) << FormatearMonto(c.credito).toStdString() << " of " << FormatearMonto(c.total).toStdString();
  }
}

// A payment a document keeps: each part the cent it stands for, together what they added up to.
// 0.01 + 5.93 is held in binary just below 5.94 and 0.05 + 11.15 just above 11.20: each is its
// cent. Three parts typed as 10 / 3 add up to 10.00, and so do their cents: the first of the
// equal fractions takes the cent more. Parts at the bound stay there; a part no drawer holds is
// left for the check that refuses it.
TEST(PagoEnCentavos, EachPartItsCentTogetherTheirSum) {
  struct Caso {
    double efectivo, cheque, credito;
    double efectivoCentavos, chequeCentavos, creditoCentavos;
  };
  const Caso casos[] = {
      {0, 0, 0.01 + 5.93, 0, 0, 5.94},
      {0, 0, 0.05 + 11.15, 0, 0, 11.20},
      {0.1 + 0.2, 0, 2.97 + 2.97, 0.30, 0, 5.94},
      {10.0 / 3, 10.0 / 3, 10.0 / 3, 3.34, 3.33, 3.33},
      {kMontoMaximo, 0, kMontoMaximo, kMontoMaximo, 0, kMontoMaximo},
  };
  for (const Caso &c : casos) {
    TFormaPago p;
    p.Efectivo = c.efectivo;
    p.Cheque = c.cheque;
    p.Credito = c.credito;
    p.NumeroCheque = "000123";
    const TFormaPago r = PagoEnCentavos(p);
    EXPECT_EQ(r.Efectivo, c.efectivoCentavos) << c.efectivo;
    EXPECT_EQ(r.Cheque, c.chequeCentavos) << c.cheque;
    EXPECT_EQ(r.Credito, c.creditoCentavos) << c.credito;
    EXPECT_EQ(r.NumeroCheque, c.chequeCentavos > 0 ? p.NumeroCheque : QString());
  }
  TFormaPago infinito;
  infinito.Cheque = std::numeric_limits<double>::infinity();
  infinito.Credito = 0.01 + 5.93;
  EXPECT_EQ(PagoEnCentavos(infinito).Cheque, infinito.Cheque);
}

// A part's detail goes with the part: a cheque number left in its box after the cheque was set
// back to 0 (a figure typed there by mistake, "212.16"), or a card's number and kind with no card
// amount, is no cheque or card, and nothing of it is kept; a part of a cent keeps its own.
TEST(PagoEnCentavos, APartOfNothingKeepsNoDetail) {
  struct Caso {
    double cheque, tarjeta;
    bool numeroCheque, datosTarjeta;
  };
  const Caso casos[] = {{0, 0, false, false}, {0.004, 0, false, false}, {0.01, 0, true, false},
                        {0, 0.01, false, true},  {212.16, 0, true, false}, {0, -0.0, false, false}};
  for (const Caso &c : casos) {
    TFormaPago p;
    p.Efectivo = 212.16;
    p.Cheque = c.cheque;
    p.Tarjeta = c.tarjeta;
    p.NumeroCheque = "212.16";
    p.NumeroTarjeta = "4111111111111111";
    p.TipoTarjeta = "VISA";
    const TFormaPago r = PagoEnCentavos(p);
    SCOPED_TRACE(testing::Message() << c.cheque << " " << c.tarjeta);
    EXPECT_EQ(r.NumeroCheque, c.numeroCheque ? p.NumeroCheque : QString());
    EXPECT_EQ(r.NumeroTarjeta, c.datosTarjeta ? p.NumeroTarjeta : QString());
    EXPECT_EQ(r.TipoTarjeta, c.datosTarjeta ? p.TipoTarjeta : QString());
  }
}

// A part beyond the bound is refused quoting it and the bound with their separators, as the
// payment windows show them.
TEST(PartePago, BeyondTheBoundItIsQuotedWithItsSeparators) {
  const struct {
    double monto;
    const char *mensaje;
  } casos[] = {{1000000000000.00, "El monto 1,000,000,000,000.00 excede el máximo admitido (999,999,999,999.99)."},
               {2000000000000.5, "El monto 2,000,000,000,000.50 excede el máximo admitido (999,999,999,999.99)."}};
  for (const auto &c : casos) {
    try {
      ComprobarPartePago(QStringLiteral("Efectivo"), c.monto);
      ADD_FAILURE() << c.mensaje;
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2533);
      EXPECT_EQ(e.Texto(), QString::fromUtf8(c.mensaje));
    }
  }
  EXPECT_NO_THROW(ComprobarPartePago(QStringLiteral("Efectivo"), 999999999999.99));
}
