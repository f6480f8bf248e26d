/*
 * Checks the name and ordinal tables, the bit sets and the two reset functions. The expected
 * ordinals are written as numbers for the transaction types, so that reordering the enumeration or
 * its name list makes a test fail instead of silently changing what stored names mean. The reset
 * tests fill the records with nonzero values first, which makes both the cleared and the kept
 * fields visible.
 */
#include "core/base/tipos.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(Tipos, TransaccionesKeepTheirStoredNamesAndOrdinals) {
  struct Caso {
    QString nombre;
    int valor;
  };
  // Case is ignored but the whole name must match: a shorter "FC", a longer "FCNX" and a leading
  // blank all give -1.
  const Caso casos[] = {{"NDB", 0},  {"fcn", 8},  {"Fcr", 9},  {"PVT", 12}, {"DEV", 14},
                        {"OPI", 15}, {"FCM", 16}, {"PLT", 20}, {"PTO", 21}, {"ING", 29},
                        {"egr", 30}, {"XYZ", -1}, {"", -1},    {"FC", -1},  {"FCNX", -1},
                        {" FCN", -1}};
  for (const auto &c : casos) EXPECT_EQ(ValorTransaccion(c.nombre), c.valor) << c.nombre.toStdString();
  EXPECT_EQ(NombreTransaccion(30), "EGR");
  EXPECT_EQ(NombreTransaccion(FCN), "FCN");
  // The 31 names occupy 0 to 30, so 31 is the first value past the end.
  EXPECT_EQ(NombreTransaccion(31), "");
  EXPECT_EQ(NombreTransaccion(-1), "");
  // Every name reads back as its own value.
  for (int v = NDB; v <= EGR; ++v) EXPECT_EQ(ValorTransaccion(NombreTransaccion(v)), v);
}

TEST(Tipos, SubSistemaYDenominacion) {
  struct Caso {
    // Function pointers let one table cover both enumerations, each row carrying the pair of
    // functions it exercises.
    int (*valor)(const QString &);
    QString (*nombre)(int);
    QString texto;
    int esperado;
  };
  const Caso casos[] = {
      {ValorSubSistema, NombreSubSistema, "VTA", VTA},  {ValorSubSistema, NombreSubSistema, "cxp", CXP},
      {ValorSubSistema, NombreSubSistema, "CAJ", CAJ},  {ValorSubSistema, NombreSubSistema, "", -1},
      {ValorSubSistema, NombreSubSistema, "VENTA", -1}, {ValorDenominacion, NombreDenominacion, "CN", CN},
      {ValorDenominacion, NombreDenominacion, "ep", EP}, {ValorDenominacion, NombreDenominacion, "", -1},
      {ValorDenominacion, NombreDenominacion, "XX", -1}};
  for (const auto &c : casos) {
    EXPECT_EQ(c.valor(c.texto), c.esperado) << c.texto.toStdString();
    // A failed search has no ordinal to turn back into a name. For the others the stored name is
    // in capitals, so "cxp" comes back as "CXP".
    if (c.esperado >= 0) {
      EXPECT_EQ(c.nombre(c.esperado), c.texto.toUpper());
    }
  }
  EXPECT_EQ(NombreSubSistema(5), "");
  EXPECT_EQ(NombreDenominacion(4), "");
}

TEST(Tipos, ConjuntosCabenEnSusBytes) {
  static_assert(sizeof(TOpcionesClienteSet) == 2);
  static_assert(sizeof(TSetOpcionesProveedor) == 1);
  static_assert(sizeof(TSetOpcionesPlantilla) == 1);
  TOpcionesClienteSet s{ocContribuyente, ocMantienePrecioVenta};
  EXPECT_TRUE(s.Contiene(ocMantienePrecioVenta));
  EXPECT_FALSE(s.Contiene(oiAplicarDescuentos));
  // Bits 0 and 9 are set, 0x001 + 0x200 = 0x201; taking out bit 0 below leaves 0x200.
  EXPECT_EQ(s.ComoBits(), 0x201);
  s.Excluir(ocContribuyente);
  EXPECT_EQ(s, TOpcionesClienteSet::DesdeBits(0x200));
}

TEST(Tipos, LimpiarFormaPagoConservaDevueltoDescuentoYCambio) {
  TFormaPago f;
  f.Efectivo = 10;
  f.Cheque = 20;
  f.Tarjeta = 30;
  f.NumeroCheque = "1";
  f.NumeroTarjeta = "2";
  f.TipoTarjeta = "VISA";
  f.Credito = 40;
  f.Reservado = 1;
  f.DiasCredito = 30;
  f.Retencion = 3;
  f.Reservado2 = 7;
  f.DocumentoDevuelto = "0000000001";
  f.DescuentoProntoPago = 2;
  f.Cambio = 5;
  LimpiarFormaPago(f);
  EXPECT_EQ(f.Efectivo + f.Cheque + f.Tarjeta + f.Credito + f.Reservado + f.Retencion, 0);
  EXPECT_EQ(f.DiasCredito, 0);
  EXPECT_EQ(f.Reservado2, 0);
  EXPECT_TRUE(f.NumeroCheque.isEmpty() && f.NumeroTarjeta.isEmpty() && f.TipoTarjeta.isEmpty());
  EXPECT_EQ(f.DocumentoDevuelto, "0000000001");
  EXPECT_EQ(f.DescuentoProntoPago, 2);
  EXPECT_EQ(f.Cambio, 5);
}

TEST(Tipos, InicializarDesgloseSoloTocaElFormatoPedido) {
  const QDateTime ahora(QDate(2024, 3, 7), QTime(10, 0));
  // The clock is fixed so that the emission date can be compared exactly.
  plat::SetNowForTests(ahora);
  struct Caso {
    int formato;
    bool f1Limpio, f2Limpio;
  };
  // The third row uses a layout number that is neither 1 nor 2, for which the date and note are
  // still reset but the totals stay.
  for (const Caso c : {Caso{1, true, false}, Caso{2, false, true}, Caso{3, false, false}}) {
    TDesgloseOperacion d;
    d.Nota = "nota";
    d.Formato = 9;
    // Each field gets its position as its value, so an untouched total is recognised by its
    // number, such as 9 for TotalOperacion.
    d.F1 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    InicializarDesglose(d, c.formato);
    EXPECT_EQ(d.Emision, ahora);
    EXPECT_TRUE(d.Nota.isEmpty());
    EXPECT_EQ(d.Formato, 9);  // the caller sets it
    if (c.f1Limpio) {
      EXPECT_EQ(d.F1.DescuentoProductos, 0);
      EXPECT_EQ(d.F1.Impuesto, 0);
      EXPECT_EQ(d.F1.TotalOperacion, 0);
    } else if (!c.f2Limpio) {
      EXPECT_EQ(d.F1.TotalOperacion, 9);
      EXPECT_EQ(d.F1.DescuentoProductos, 1);
    }
    if (c.f2Limpio) {
      EXPECT_EQ(d.F2.TotalNeto, 0);
      EXPECT_EQ(d.F2.TotalOperacion, 0);
      EXPECT_EQ(d.F1.Flete, 4);  // beyond the short layout
    }
  }
  // Replaces the fixed date so that it does not carry over into later tests.
  plat::SetNowForTests(QDateTime());
}

TEST(Tipos, ClasesNacenEnCero) {
  TDefDetalles d;
  EXPECT_EQ(d.Indicadores, 0);
  EXPECT_EQ(d.Dato, 0);
  TCuentasDebitos c;
  EXPECT_EQ(c.Dato1, 0);
  EXPECT_EQ(c.Dato2, 0);
}
