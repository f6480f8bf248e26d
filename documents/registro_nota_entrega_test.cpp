// The rules of "Registro de Nota de Entrega", which sales and purchase delivery notes register
// through: the totals each option mask shows, and what goes back to the document.
#include <gtest/gtest.h>

#include "documents/registro_nota_entrega.h"
#include "support/fixtures.h"

namespace {

TDesgloseOperacion Desglose(double bruto, double descuento, double flete, double sinCredito, float tasa, double total) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Emision = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
  d.Nota = "nota";
  d.F1.TotalItems = bruto;
  d.F1.Descuento = descuento;
  d.F1.Flete = flete;
  d.F1.MontoSinCreditoFiscal = sinCredito;
  d.F1.Reservado = tasa;
  d.F1.TotalOperacion = total;
  return d;
}

// A document that says how its totals come out is taken at its word: lines at 25 % and 8 % of
// 777,777.77 and 100 have a tax of 194,452.4425, not 25.00 % (the blended rate shown) of the base.
TEST(RegistroNotaEntrega, TheTaxIsTheDocumentsOwnWhenItSaysHowItComesOut) {
  TDesgloseOperacion d = Desglose(777877.77, 0, 0, 0, 25, 972330.21);
  d.Totales = [](double descuento, double flete) {
    TDesgloseFormato1 t{};
    t.TotalItems = 777877.77;
    t.Descuento = descuento;
    t.Flete = flete;
    t.TotalNeto = 777877.77 - descuento + flete;
    t.Impuesto = 194452.4425 * t.TotalNeto / 777877.77;
    t.TotalOperacion = t.TotalNeto + t.Impuesto;
    return t;
  };
  TRegistroNotaEntrega r;
  r.MostrarDesglose(0x0002F, d);
  EXPECT_DOUBLE_EQ(r.SubTotal, 777877.77);
  EXPECT_DOUBLE_EQ(r.Impuesto, 194452.44);
  EXPECT_DOUBLE_EQ(r.TotalOperacion, 972330.21);
}

TEST(RegistroNotaEntrega, TheTotalsTheMaskShows) {
  struct {
    std::uint32_t mascara;
    double bruto, descuento, flete, sinCredito, total;
    double esperadoBase, esperadoImpuesto, esperadoTotal;
  } casos[] = {
      // A sales note of gross 100 at 12 %: base 100, tax 12, the note's own total.
      {0x2106F, 100, 0, 0, 0, 112, 100, 12, 112},
      // A purchase note with a discount of 10 and a freight of 5: base 95.
      {0x6107E, 100, 10, 5, 0, 106.4, 95, 11.4, 106.4},
      // Without 0x40 the total is the one worked out (base + tax + without credit).
      {0x0002F, 100, 0, 0, 20, 0, 80, 9.6, 109.6},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.mascara);
    TRegistroNotaEntrega r;
    r.MostrarDesglose(c.mascara, Desglose(c.bruto, c.descuento, c.flete, c.sinCredito, 12, c.total));
    EXPECT_DOUBLE_EQ(r.SubTotal, c.esperadoBase);
    EXPECT_DOUBLE_EQ(r.Impuesto, c.esperadoImpuesto);
    EXPECT_DOUBLE_EQ(r.TotalOperacion, c.esperadoTotal);
    EXPECT_DOUBLE_EQ(r.PorcImpuesto, 12);
  }
  // 16.5 % of a base of 98,765.00 is 16,296.225: the half cent goes up.
  {
    TRegistroNotaEntrega r;
    r.MostrarDesglose(0x0002F, Desglose(98765.43, 1000.43, 1000, 0, 16.5, 0));
    EXPECT_DOUBLE_EQ(r.SubTotal, 98765);
    EXPECT_DOUBLE_EQ(r.Impuesto, 16296.23);
    EXPECT_DOUBLE_EQ(r.TotalOperacion, 115061.23);
  }
  // Gross hidden, no subtotal row: nothing of them is shown.
  TRegistroNotaEntrega r;
  r.MostrarDesglose(0x1000, Desglose(100, 0, 0, 0, 12, 112));
  EXPECT_DOUBLE_EQ(r.TotalItems, 0);
  EXPECT_DOUBLE_EQ(r.SubTotal, 0);
  EXPECT_FALSE(r.MuestraTotal());
}

TEST(RegistroNotaEntrega, WhatIsHandedBack) {
  TRegistroNotaEntrega r;
  r.MostrarDesglose(0x2106F, Desglose(100, 7, 3, 0, 12, 112));
  r.Emision = QDate(2026, 12, 10);
  r.Nota = QString(120, 'x');
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.F1.DescuentoProductos = 99;
  r.ObtenerDesglose(d);
  EXPECT_EQ(d.Emision.date(), QDate(2026, 12, 10));
  EXPECT_EQ(d.Nota, QString(100, 'x'));
  // The note box holds 100 characters, not 100 UTF-16 units: 100 emoji are handed back whole, and
  // a longer note loses whole characters only.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  r.Nota = emoji.repeated(100);
  r.ObtenerDesglose(d);
  EXPECT_EQ(d.Nota, emoji.repeated(100));
  r.Nota = "a" + emoji.repeated(100);
  r.ObtenerDesglose(d);
  EXPECT_EQ(d.Nota, "a" + emoji.repeated(99));
  EXPECT_DOUBLE_EQ(d.F1.TotalItems, 100);
  EXPECT_DOUBLE_EQ(d.F1.Descuento, 7);  // handed back as given
  EXPECT_DOUBLE_EQ(d.F1.Flete, 3);
  EXPECT_DOUBLE_EQ(d.F1.TotalNeto, 96);
  EXPECT_DOUBLE_EQ(d.F1.TotalOperacion, 112);
  EXPECT_DOUBLE_EQ(d.F1.DescuentoProductos, 99);  // not written
  // Without the editable bit the box keeps today's date, not the breakdown's.
  tarsel_test::ScopedEnv hoy("TARSEL_FECHA", "2027-01-05");
  TRegistroNotaEntrega fija;
  fija.MostrarDesglose(0x2006F, Desglose(100, 0, 0, 0, 12, 112));
  EXPECT_FALSE(fija.EmisionEditable());
  EXPECT_EQ(fija.Emision, QDate(2027, 1, 5));
}

}  // namespace
