// The sales return on a data folder as a new installation has it, taken from invoices saved by
// the sales invoice itself (or a delivery note row), its rows read back with SQL: partial returns
// of one line and a second station returning what is gone, the credit note against a credit
// invoice, the bounds of the payment kinds, the prorated discount and the sources that write no
// fiscal-book row.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "platform/data/server.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "support/hijo_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ordenes_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::Registrar;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;

void Maestros(const QString &carpeta) {
  MaestrosVentas(carpeta);
  Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"},
                             {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
  Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Cliente Crédito"}, {"Denominación fiscal", "NC"},
                             {"Tipo de precio", "1"}, {"Días de crédito", 30}, {"Límite de crédito", 100000}});
  Fila(carpeta, "TBCLIENT", {{"Id", "RT5"}, {"Nombre", "Retenedor Cinco"}, {"R.I.F.", "J-5"},
                             {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"% Retención", 5}});
  Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Costo actual", 40},
                             {"Costo promedio", 40}, {"Impuesto", 16}, {"Cantidad", 100},
                             {"Existencia Deposito 1", 100}});
}

class DevolucionVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    Maestros(carpeta);
  }

  // An invoice of `cantidad` units of P1 saved through the invoice object; the dialog step is
  // the caller's (cash for the whole total by default).
  QString Factura(double cantidad, const QString &cliente = "CN1",
                  std::function<bool(TFormaPagoVenta &)> dialogo = nullptr) {
    TFacturaVenta f;
    f.Interfaz = &interfaz;
    f.Gaveta = [] {};
    EXPECT_TRUE(f.AbrirTablas(carpeta));
    f.NuevoDocumento();
    f.AsignarCliente(cliente);
    f.AsignarVendedor("V1");
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(cantidad);
    f.DialogoFormaPago = dialogo;
    EXPECT_EQ(Registrar(f), 0);
    return f.Numero;
  }

  std::unique_ptr<TDevolucionVenta> Devolucion(const QString &numero, TTransacciones tipo, double cantidad) {
    return tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, numero, tipo, cantidad);
  }

  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

// Two returns of one line of 5 (2, then 3): the returned quantity adds up, the line and the
// invoice end "D", the stock comes back, and each return writes a negated fiscal-book row and a
// cash-register outflow. A second station that loaded the line while 3 were left and asks for
// one more after the rest came back is refused under the counter lock.
TEST_F(DevolucionVenta, TwoPartialReturnsAndAStationThatAsksForOneMore) {
  const QString factura = Factura(5);
  ASSERT_EQ(factura, "0000000001");
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 95);

  auto primera = Devolucion(factura, FCN, 2);
  EXPECT_EQ(primera->IDCliente, "CN1");
  EXPECT_EQ(primera->IDVendedor, "V1");
  EXPECT_DOUBLE_EQ(primera->PagoOrigen.Efectivo, 580);
  ASSERT_EQ(Registrar(*primera), 0);
  EXPECT_EQ(primera->Numero, "0000000001");
  EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"),
            QStringList{"2.0/R"});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), QStringList{"R"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 97);

  // The second station loads the line while 3 are left, and waits.
  plat::Database::Release(carpeta);
  const QString cargada = QDir(carpeta).filePath("cargada"), sigue = QDir(carpeta).filePath("sigue");
  QProcess hijo;
  tarsel_test::IniciarHijo(
      hijo, "HijoDevolucion.UnaMas",
      {{"TARSEL_HIJO_DEVOLUCION", carpeta}, {"TARSEL_HIJO_CARGADA", cargada}, {"TARSEL_HIJO_SIGUE", sigue}});
  ASSERT_TRUE(tarsel_test::EsperarAviso(hijo, cargada)) << "the second station did not load the invoice";

  auto segunda = Devolucion(factura, FCN, 3);
  ASSERT_EQ(Registrar(*segunda), 0);
  EXPECT_EQ(segunda->Numero, "0000000002");
  EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"),
            QStringList{"5.0/D"});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), QStringList{"D"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
  EXPECT_EQ(Num("SELECT \"Existencia Deposito 1\" FROM TBINVENT WHERE Id = 'P1'"), 100);

  plat::Database::Release(carpeta);
  QFile(sigue).open(QIODevice::WriteOnly);
  ASSERT_TRUE(hijo.waitForFinished(120000));
  EXPECT_EQ(hijo.exitCode(), 0) << "the second station's return was not refused with 1120";
  EXPECT_EQ(Num("SELECT \"Cantidad Devuelta\" FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"), 5);
  EXPECT_EQ(Num("SELECT DVV FROM TBCONTAD"), 3);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);

  // 2 x 100 + 16 % and 3 x 100 + 16 %, negated, for a contributor.
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || \"Total con impuesto\" || '|' || "
                "\"Total sin impuesto\" || '|' || \"Tipo impuesto\" || '|' || \"Base imp. contribuyente\" || '|' || "
                "\"Impuesto contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' ORDER BY Documento"),
            (QStringList{"0000000001|DEV|-232.0|-200.0|CN|-200.0|-32.0", "0000000002|DEV|-348.0|-300.0|CN|-300.0|-48.0"}));
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo movimiento\" || '|' || \"Monto Total\" || '|' || Efectivo || '|' "
                "|| \"Sub identificador\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' ORDER BY Documento"),
            (QStringList{"0000000001|S|232.0|232.0|CN1", "0000000002|S|348.0|348.0|CN1"}));
  EXPECT_EQ(Col("SELECT \"Documento Cancelado\" || '/' || \"Tipo documento cancelado\" || '/' || "
                "IFNULL(\"Número nota crédito\", '') || '/' || Status FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' ORDER BY Documento"),
            (QStringList{"0000000001/FCN//R", "0000000001/FCN//R"}));
  EXPECT_EQ(Num("SELECT NCR FROM TBCONTAD"), 1);  // no credit: no credit note drawn
}

// The child of the test above: loads the invoice while 3 are left, waits until the rest came
// back, then asks for one more. Exit code 0 when it was refused with 1120 and nothing written.
TEST(HijoDevolucion, UnaMas) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_DEVOLUCION");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  contexto->PausaReintentoMs = 2;
  TInterfazVentasPrueba interfaz;
  TDevolucionVenta d;
  d.Interfaz = &interfaz;
  ASSERT_TRUE(d.AbrirTablas(carpeta));
  d.CargarDocumento("0000000001", FCN);
  ASSERT_EQ(d.Lineas.size(), 1);
  ASSERT_DOUBLE_EQ(d.Lineas[0].Cantidad, 3);
  d.Lineas[0].AsignarCantidad(1);
  {
    QFile f(qEnvironmentVariable("TARSEL_HIJO_CARGADA"));
    f.open(QIODevice::WriteOnly);
  }
  plat::Database::Release(carpeta);
  QElapsedTimer espera;
  espera.start();
  while (!QFile::exists(qEnvironmentVariable("TARSEL_HIJO_SIGUE")) && espera.elapsed() < 60000) QThread::msleep(5);
  EXPECT_EQ(Registrar(d), 1120);
  EXPECT_TRUE(interfaz.Avisos.isEmpty());
  EXPECT_TRUE(d.Numero.isEmpty());
}

// A credit invoice returned in part: the return draws DVV and NCR, the credit note cancels its
// share of the invoice's receivable, and only the credit row is offered, bounded by what the
// invoice still owes.
// A line sold by the fraction returned in two parts: 2.71 units, 2.06 back first, then the 0.65
// left as the return loads them (2.71 - 2.06 = 0.65; in binary floating point the difference
// reads 0.6499999999999999, a hair under the 0.65 the line keeps). The rest goes back: the line
// ends with 2.06 + 0.65 = 2.71 returned and status "D", and the stock is whole again,
// 100 - 2.71 + 2.06 + 0.65 = 100.
TEST_F(DevolucionVenta, WhatIsLeftOfAFractionalLineComesBackInFull) {
  datos.Sql("UPDATE TBINVENT SET Fraccionado = 'T' WHERE Id = 'P1'");
  const QString factura = Factura(2.71);
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 97.29, 1e-9);
  auto primera = Devolucion(factura, FCN, 2.06);
  ASSERT_EQ(Registrar(*primera), 0);
  auto resto = tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, factura, FCN, 0.65);
  ASSERT_EQ(resto->Lineas.size(), 1);
  ASSERT_EQ(Registrar(*resto), 0);
  EXPECT_NEAR(Num("SELECT \"Cantidad Devuelta\" FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"), 2.71, 1e-9);
  EXPECT_EQ(Col("SELECT Status FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"), QStringList{"D"});
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100, 1e-9);
}

// A line of 0.8 units sold by the fraction, returned as 0.7 and then 0.1: 0.7 + 0.1 = 0.8 units
// are back (in binary floating point the sum reads 0.7999999999999999, a hair under 0.8). The
// line and the invoice are fully returned, "D", and "Cantidad Devuelta" holds 0.8; nothing of it
// is offered to a third return, whose load finds no line left.
TEST_F(DevolucionVenta, AFractionalLineReturnedInPartsEndsFullyReturned) {
  datos.Sql("UPDATE TBINVENT SET Fraccionado = 'T' WHERE Id = 'P1'");
  const QString factura = Factura(0.8);
  auto primera = Devolucion(factura, FCN, 0.7);
  ASSERT_EQ(Registrar(*primera), 0);
  auto segunda = Devolucion(factura, FCN, 0.1);
  ASSERT_EQ(Registrar(*segunda), 0);
  EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"),
            QStringList{"0.8/D"});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), QStringList{"D"});
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100, 1e-9);
}

// A line whose product takes 7 % off, returned one unit at a time: 2 x 12.47 = 24.94, 7 % is
// 1.7458, 1.75 off: 23.19, tax 16 % 3.7104 -> 3.71, 26.90 paid. The units given back share the
// 1.75 the sale took, 0.875 each: the first takes 0.88 (0.875 rounded), the second what is left,
// 1.75 - 0.88 = 0.87. So 12.47 - 0.88 = 11.59 and 12.47 - 0.87 = 11.60 come back, 23.19 in
// all, never 11.60 twice (23.20, more than the line was paid). The tax too is shared: half of
// 3.71 is 1.855, 1.86 for the first and 1.85 left for the second.
TEST_F(DevolucionVenta, UnitsOfALineWithAProductDiscountGiveBackWhatTheLineWasPaid) {
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 12.47, \"% Descuento\" = 7, \"Costo actual\" = 5, "
            "\"Costo promedio\" = 5 WHERE Id = 'P1'");
  const QString factura = Factura(2);
  EXPECT_DOUBLE_EQ(Num("SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"), 23.19);
  auto primera = Devolucion(factura, FCN, 1);
  ASSERT_EQ(Registrar(*primera), 0);
  auto segunda = Devolucion(factura, FCN, 1);
  ASSERT_EQ(Registrar(*segunda), 0);
  EXPECT_EQ(Col("SELECT Descuento || '/' || Total FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV' ORDER BY Documento"),
            (QStringList{"0.88/11.59", "0.87/11.6"}));
  // Handed back: 11.59 + 1.86 and 11.60 + 1.85, 13.45 each: 26.90.
  EXPECT_EQ(Col("SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' ORDER BY Documento"),
            (QStringList{"13.45", "13.45"}));
}

TEST_F(DevolucionVenta, ACreditPartDrawsACreditNoteThatLowersTheCustomersBalance) {
  const QString factura = Factura(5, "NC1", [](TFormaPagoVenta &p) {
    p.Credito = p.Efectivo;
    p.Efectivo = 0;
    p.Registrar();
    return p.Aceptado;
  });
  ASSERT_EQ(Col("SELECT \"Tipo documento\" || '/' || Saldo FROM TRCXC"), QStringList{"FCR/580.0"});
  const double ncr = Num("SELECT NCR FROM TBCONTAD");

  auto d = Devolucion(factura, FCR, 2);
  EXPECT_EQ(d->OpcionesPago() & (fpEfectivo | fpCheque | fpTarjeta | fpCredito | fpRetencion), fpCredito);
  std::uint32_t mostradas = 0;
  d->DialogoFormaPago = [&mostradas](TFormaPagoVenta &p) {
    mostradas = p.Opciones;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(mostradas, d->OpcionesPago());
  EXPECT_DOUBLE_EQ(d->FormaPago.Credito, 232);  // a non-contributor's prices hold the tax
  const QString numeroNcr = QString("%1").arg(static_cast<int>(ncr), 10, 10, QChar('0'));
  EXPECT_EQ(Num("SELECT NCR FROM TBCONTAD"), ncr + 1);
  EXPECT_EQ(Col("SELECT Documento || '/' || \"Número nota crédito\" || '/' || \"Crédito\" FROM TRVTAS WHERE "
                "\"Tipo documento\" = 'DEV'"),
            QStringList{"0000000001/" + numeroNcr + "/232.0"});
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '/' || \"Documento cancelado\" || '/' || \"Monto total\" FROM TRCXC "
                "WHERE \"Tipo documento\" = 'NCR'"),
            QStringList{"NCR/" + factura + "/232.0"});
  EXPECT_EQ(Num("SELECT SUM(Saldo) FROM TRCXC WHERE Cliente = 'NC1'"), 348);
  EXPECT_EQ(Col("SELECT \"Tipo movimiento\" || '/' || \"Crédito\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"),
            QStringList{"S/232.0"});

  // Another payment lowered the invoice's balance to 100: the rest may not be credited beyond it.
  tarsel_test::EscribirSql(carpeta, "UPDATE TRCXC SET Saldo = 100 WHERE \"Tipo documento\" = 'FCR'");
  auto mas = Devolucion(factura, FCR, 3);
  EXPECT_DOUBLE_EQ(mas->MaximoCredito(), 100);
  EXPECT_EQ(Registrar(*mas), 2571);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 1);
  EXPECT_EQ(Num("SELECT NCR FROM TBCONTAD"), ncr + 1);
}

// A return of a cash invoice offers only the cash row, and no more cash than the invoice got.
TEST_F(DevolucionVenta, NoPaymentKindBeyondWhatTheSourceReceived) {
  const QString factura = Factura(5);
  auto d = Devolucion(factura, FCN, 5);
  EXPECT_EQ(d->OpcionesPago() & (fpEfectivo | fpCheque | fpTarjeta | fpCredito | fpRetencion), fpEfectivo);
  d->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = 600;  // the invoice received 580
    return p.Aceptado = true;
  };
  EXPECT_EQ(Registrar(*d), 2570);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  // The dialog itself holds the person at the source's amounts, at the box to correct.
  TFormaPagoVenta pago;
  d->PrepararFormaPago(pago);
  pago.Efectivo = 600;
  try {
    pago.Registrar();
    ADD_FAILURE() << "the dialog took 600 in cash";
  } catch (const EPagoVenta &e) {
    EXPECT_EQ(e.Numero(), 2570);
    EXPECT_EQ(e.Campo, TCampoPagoVenta::Efectivo);
  }
  EXPECT_EQ(Num("SELECT DVV FROM TBCONTAD"), 1);
  // A return typed by hand, with no source, has no bounds and every row.
  auto libre = std::make_unique<TDevolucionVenta>();
  ASSERT_TRUE(libre->AbrirTablas(carpeta));
  libre->NuevoDocumento();
  EXPECT_EQ(libre->OpcionesPago(), 0x21FEFu);
}

// The invoice's document discount and freight shrink with the share of its goods returned, and a
// second source replaces the first.
TEST_F(DevolucionVenta, TheSourcesDiscountAndFreightByTheShareReturned) {
  const QString factura = Factura(5, "CN1", [](TFormaPagoVenta &p) {
    p.AsignarDescuento(50);
    p.AsignarFlete(10);
    p.Registrar();
    return p.Aceptado;
  });
  auto d = Devolucion(factura, FCN, 2);
  EXPECT_DOUBLE_EQ(d->PagoOrigen.Descuento, 50);
  d->ProrratearOrigen();
  EXPECT_DOUBLE_EQ(d->SegundoDescuento, 20);
  EXPECT_DOUBLE_EQ(d->Flete, 4);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(Col("SELECT Descuento || '/' || Flete FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"),
            QStringList{"20.0/4.0"});
  // A hand-typed return after it carries nothing of that source.
  auto libre = std::make_unique<TDevolucionVenta>();
  ASSERT_TRUE(libre->AbrirTablas(carpeta));
  libre->NuevoDocumento();
  libre->ProrratearOrigen();
  EXPECT_DOUBLE_EQ(libre->SegundoDescuento, 0);
  EXPECT_DOUBLE_EQ(libre->Flete, 0);
}

// A return whose price was typed again is no part of the source's lines: it takes the source's
// discount and freight by its goods over the source's, in whole cents rounded half away from
// nothing. Worked by hand: half of a 0.03 discount is 0.015, 0.02; half of 123,456,789.35 is
// 61,728,394.675, 61,728,394.68. The dialog proposes those shares and the save keeps them, its
// header adding up.
TEST_F(DevolucionVenta, ARetypedPriceTakesTheExactShareOfTheDiscountAndFreight) {
  struct Caso {
    const char *producto;
    double cantidad, descuento, flete, precioDevuelto, descuentoDevuelto, fleteDevuelto;
  } casos[] = {
      {"P1", 5, 0.03, 0.03, 50, 0.02, 0.02},
      {"PG", 2, 123456789.35, 0.03, 200000000000.00, 61728394.68, 0.02},
  };
  Fila(carpeta, "TBINVENT", {{"Id", "PG"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto PG"}, {"Precio máximo", 400000000000.00}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 0}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  for (const Caso &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 x %2 at %3").arg(c.cantidad).arg(c.producto).arg(c.precioDevuelto, 0, 'f', 2).toStdString());
    TFacturaVenta f;
    f.Interfaz = &interfaz;
    f.Gaveta = [] {};
    ASSERT_TRUE(f.AbrirTablas(carpeta));
    f.NuevoDocumento();
    f.AsignarCliente("CN1");
    f.AsignarVendedor("V1");
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo(c.producto);
    l.AsignarCantidad(c.cantidad);
    f.DialogoFormaPago = [&](TFormaPagoVenta &p) {
      p.AsignarDescuento(c.descuento);
      p.AsignarFlete(c.flete);
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(Registrar(f), 0);
    ASSERT_EQ(Col(QStringLiteral("SELECT printf('%.2f/%.2f', Descuento, Flete) FROM TRVTAS WHERE Documento = '%1' "
                                 "AND \"Tipo documento\" = 'FCN'").arg(f.Numero)),
              QStringList{QString::asprintf("%.2f/%.2f", c.descuento, c.flete)});

    auto d = Devolucion(f.Numero, FCN, c.cantidad);
    d->Lineas[0].AsignarPrecio(c.precioDevuelto);
    ASSERT_DOUBLE_EQ(d->Lineas[0].Precio, c.precioDevuelto);
    double propuesto = -1, fletePropuesto = -1, total = -1;
    d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
      propuesto = p.Descuento;
      fletePropuesto = p.Flete;
      total = p.Total;
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(Registrar(*d), 0);
    EXPECT_DOUBLE_EQ(propuesto, c.descuentoDevuelto);
    EXPECT_DOUBLE_EQ(fletePropuesto, c.fleteDevuelto);
    const QString fila = QStringLiteral("FROM TRVTAS WHERE Documento = '%1' AND \"Tipo documento\" = 'DEV'").arg(d->Numero);
    EXPECT_EQ(Col("SELECT printf('%.2f/%.2f', Descuento, Flete) " + fila),
              QStringList{QString::asprintf("%.2f/%.2f", c.descuentoDevuelto, c.fleteDevuelto)});
    // Its goods less its discount plus its freight are its invoice; with the tax, what the
    // dialog said it totals.
    const double items = c.cantidad * c.precioDevuelto;
    EXPECT_DOUBLE_EQ(Num("SELECT \"Total Items\" " + fila), items);
    EXPECT_DOUBLE_EQ(Num("SELECT \"Total Factura\" " + fila),
                     RedondearDosDecimales(static_cast<long double>(items) - c.descuentoDevuelto + c.fleteDevuelto));
    EXPECT_DOUBLE_EQ(Num("SELECT \"Total Operación\" " + fila), total);
    EXPECT_DOUBLE_EQ(Num("SELECT ROUND(\"Total Factura\" + Impuesto, 2) - \"Total Operación\" " + fila), 0);
  }
}

// Products priced for the returns at prices typed again: P12 at 10.00 and PC at 100.00 with 12 %
// tax, PE at 10.00 exempt; each costs 1.00.
void ProductosDePrecio(const QString &carpeta) {
  const struct {
    const char *id;
    double precio, impuesto;
  } productos[] = {{"P12", 10, 12}, {"PC", 100, 12}, {"PE", 10, 0}};
  for (const auto &[id, precio, impuesto] : productos)
    Fila(carpeta, "TBINVENT", {{"Id", QString::fromLatin1(id)}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto %1").arg(QString::fromLatin1(id))}, {"Precio máximo", precio},
                               {"Costo actual", 1}, {"Costo promedio", 1}, {"Impuesto", impuesto}, {"Cantidad", 100},
                               {"Existencia Deposito 1", 100}});
}

// An invoice to `cliente` of `cantidad` units of `producto` at its price, with the document
// discount and freight typed in its payment dialog, paid in cash; its number.
QString VentaConDescuentoYFlete(const QString &carpeta, TInterfazVentasPrueba &interfaz, const char *producto,
                                double cantidad, double descuento, double flete, const char *cliente = "CN1") {
  return tarsel_test::FacturaConDescuentoYFlete(carpeta, interfaz, {{QString::fromLatin1(producto), cantidad}}, descuento,
                                                flete, QString::fromLatin1(cliente));
}

// A price typed above the source line's would give back more than the line was paid: a sale of
// 2 x 10.00 - 0.03 + 0.05 = 20.02, 12 % tax 2.4024, 2.40, 22.42 paid; one unit back at 10.01
// would give back 11.22 twice, 22.44. It is refused where it is typed, with 2533 naming it and
// the 10.00 the line was sold at, the line keeping its price; one set on the line without its
// box is refused at the save, with nothing written. At the source's price the two units give
// back 11.21 each: 10.00 less the first unit's 0.015 of the discount (0.02) and with its 0.025 of
// the freight (0.03), 10.01 and tax 1.20; the second what is left, 0.01 and 0.02, 11.21; 22.42.
TEST_F(DevolucionVenta, APriceAboveTheSourceLinesIsRefusedWhereItIsTypedAndAtTheSave) {
  ProductosDePrecio(carpeta);
  const QString factura = VentaConDescuentoYFlete(carpeta, interfaz, "P12", 2, 0.03, 0.05);
  ASSERT_DOUBLE_EQ(Num("SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), 22.42);
  auto d = Devolucion(factura, FCN, 1);
  TInventarioItemVenta &l = d->Lineas[0];
  int mensaje = 0;
  QString texto;
  try {
    l.AsignarPrecio(10.01);
  } catch (const ETarsel &e) {
    mensaje = e.Numero();
    texto = e.Texto();
  }
  EXPECT_EQ(mensaje, 2533);
  EXPECT_TRUE(texto.contains("10.01") && texto.contains("10.00")) << texto.toStdString();
  EXPECT_DOUBLE_EQ(l.Precio, 10);
  EXPECT_DOUBLE_EQ(l.Total, 10);

  l.Precio = 10.01;
  bool dialogo = false;
  d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
    dialogo = true;
    p.Registrar();
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(*d), 2533);
  EXPECT_FALSE(dialogo);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  EXPECT_EQ(Num("SELECT \"Cantidad Devuelta\" FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"), 0);

  l.Precio = 10;
  double total = -1;
  d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
    total = p.Total;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_DOUBLE_EQ(total, 11.21);
  auto resto = Devolucion(factura, FCN, 1);
  resto->DialogoFormaPago = d->DialogoFormaPago;
  ASSERT_EQ(Registrar(*resto), 0);
  EXPECT_DOUBLE_EQ(total, 11.21);
  EXPECT_EQ(Col("SELECT printf('%.2f/%.2f/%.2f', Descuento, Flete, \"Total Operación\") FROM TRVTAS WHERE "
                "\"Tipo documento\" = 'DEV' ORDER BY Documento"),
            (QStringList{"0.02/0.03/11.21", "0.01/0.02/11.21"}));
}

// The grid shows a price with two decimals; a figure typed in it means that figure to the cent,
// trailing zeros or not. A source line sold at a price kept with more decimals (16.5672, shown
// 16.57): 16.57 typed is the price it shows and keeps 16.5672; 16.60 (or 16.6) is above it and
// refused with 2533, the line keeping its price; 16.50 (or 16.5) is below it and taken as typed,
// the line then giving back 16.50 a unit, not 16.5672. A figure with more decimals than the grid
// shows is taken as typed (16.567 is below the source, 16.5673 above it).
TEST_F(DevolucionVenta, APriceTypedWithTrailingZerosIsThePriceToTheCent) {
  Fila(carpeta, "TBINVENT", {{"Id", "PD"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto PD"}, {"Precio máximo", 16.5672}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 0}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  const QString factura = VentaConDescuentoYFlete(carpeta, interfaz, "PD", 2, 0, 0);
  const struct {
    double tecleado;
    int mensaje;
    double precio;
  } casos[] = {{16.57, 0, 16.5672}, {16.6, 2533, 16.5672}, {16.60, 2533, 16.5672}, {16.5, 0, 16.5},
               {16.50, 0, 16.5},    {16.567, 0, 16.567},  {16.5673, 2533, 16.5672}, {17, 2533, 16.5672}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.tecleado);
    auto d = Devolucion(factura, FCN, 1);
    TInventarioItemVenta &l = d->Lineas[0];
    ASSERT_DOUBLE_EQ(l.Precio, 16.5672);
    int mensaje = 0;
    try {
      l.AsignarPrecio(c.tecleado);
    } catch (const ETarsel &e) {
      mensaje = e.Numero();
    }
    EXPECT_EQ(mensaje, c.mensaje);
    EXPECT_DOUBLE_EQ(l.Precio, c.precio);
  }
}

// Returns at prices typed again (at or below the source line's) each take the rounded share of
// the source's discount and freight that all the goods given back so far carry, and of its tax
// that all their lines' tax carries, less what the earlier returns took as they keep it. Each
// return's payment, as its dialog proposes it, saves; together they give back no more than was
// paid. Worked by hand, one unit at a time (0 as the price: the source line's, not typed):
//  3 x 100.00 - 10.00 + 1.00 = 291.00, tax 34.92 (its lines' 36.00), 325.92, back at 95.00: the
//    discount 10 x 95 / 300 = 3.1667, 3.17; 10 x 190 / 300 = 6.3333, 6.33 less 3.17 = 3.16;
//    10 x 285 / 300 = 9.50 less 6.33 = 3.17 (their own shares would be 3.17 each, 9.51); the
//    freight 0.3167, 0.32; 0.6333, 0.63 less 0.32 = 0.31; 0.95 less 0.63 = 0.32: 92.15 each. The
//    tax by the lines' 11.40 each: 34.92 x 11.40 / 36 = 11.058, 11.06; x 22.80 / 36 = 22.116,
//    22.12 less 11.06 = 11.06; x 34.20 / 36 = 33.174, 33.17 less 22.12 = 11.05: 103.21, 103.21,
//    103.20.
//  2 x 10.00 - 0.03 + 0.05 = 20.02, 2.40, 22.42, back at 9.99: 0.03 x 9.99 / 20 = 0.014985, 0.01;
//    0.03 x 19.98 / 20 = 0.02997, 0.03 less 0.01 = 0.02 (0.01 and 0.01 on their own, 0.02 of
//    0.03); the freight 0.024975, 0.02, then 0.04995, 0.05 less 0.02 = 0.03 (0.04 of 0.05 on their
//    own). Each 9.99 - 0.01 + 0.02 = 10.00 (and 9.99 - 0.02 + 0.03), tax 2.40 x 1.20 / 2.40: 11.20.
//  2 x 10.00 exempt + 0.05 = 20.05, back at 9.999, 10.00 of goods each: the freight 0.025, 0.03,
//    then all of it less 0.03 = 0.02: 10.03 and 10.02, 20.05 (0.03 each on their own: 20.06, and
//    the second return's cash would be refused, 10.02 being all that is left).
//  3 x 10.00 + 0.15 = 30.15, 12 % 3.618, 3.62 (its lines' 3.60), 33.77, back at 9.999: 0.05 of
//    freight each, 10.05; the tax 3.62 x 1.20 / 3.60 = 1.2067, 1.21; x 2.40 / 3.60 = 2.4133, 2.41
//    less 1.21 = 1.20; all of it less 2.41 = 1.21: 11.26, 11.25, 11.26, 33.77 (12 % of 10.05 on
//    their own, 1.21 three times: the third return's 11.26 would be refused, 11.25 being left).
//  The same sale back at 9.999, at its own price, at 9.999: 11.26; the line's part, 10.00 + 0.05
//    with its share of the tax, 1.20: 11.25; then 10.05 with all the tax left, 1.21: 11.26; 33.77.
TEST_F(DevolucionVenta, ReturnsAtPricesTypedAgainTakeTheCumulativeShareAndEveryProposalSaves) {
  struct Vuelta {
    double precio, descuento, flete, total;
  };
  struct Caso {
    const char *producto;
    double cantidad, descuento, flete, pagado;
    std::vector<Vuelta> vueltas;
  } casos[] = {
      {"PC", 3, 10, 1, 325.92, {{95, 3.17, 0.32, 103.21}, {95, 3.16, 0.31, 103.21}, {95, 3.17, 0.32, 103.20}}},
      {"P12", 2, 0.03, 0.05, 22.42, {{9.99, 0.01, 0.02, 11.20}, {9.99, 0.02, 0.03, 11.20}}},
      {"PE", 2, 0, 0.05, 20.05, {{9.999, 0, 0.03, 10.03}, {9.999, 0, 0.02, 10.02}}},
      {"P12", 3, 0, 0.15, 33.77, {{9.999, 0, 0.05, 11.26}, {9.999, 0, 0.05, 11.25}, {9.999, 0, 0.05, 11.26}}},
      {"P12", 3, 0, 0.15, 33.77, {{9.999, 0, 0.05, 11.26}, {0, 0, 0.05, 11.25}, {9.999, 0, 0.05, 11.26}}},
  };
  ProductosDePrecio(carpeta);
  for (const Caso &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 x %2 - %3 + %4").arg(c.cantidad).arg(c.producto).arg(c.descuento).arg(c.flete).toStdString());
    const QString factura = VentaConDescuentoYFlete(carpeta, interfaz, c.producto, c.cantidad, c.descuento, c.flete);
    ASSERT_DOUBLE_EQ(Num(QStringLiteral("SELECT \"Total Operación\" FROM TRVTAS WHERE Documento = '%1' AND "
                                        "\"Tipo documento\" = 'FCN'").arg(factura)),
                     c.pagado);
    long double devuelto = 0;
    for (size_t k = 0; k < c.vueltas.size(); ++k) {
      const Vuelta &v = c.vueltas[k];
      SCOPED_TRACE(QStringLiteral("devolución %1 a %2").arg(k + 1).arg(v.precio).toStdString());
      auto d = Devolucion(factura, FCN, 1);
      if (v.precio != 0) {
        d->Lineas[0].AsignarPrecio(v.precio);
        ASSERT_DOUBLE_EQ(d->Lineas[0].Precio, v.precio);
      }
      double descuento = -1, flete = -1, total = -1, efectivo = -1;
      d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
        descuento = p.Descuento;
        flete = p.Flete;
        total = p.Total;
        efectivo = p.Efectivo;
        p.Registrar();
        return p.Aceptado;
      };
      // A refused one ends its case; the next case plays all the same.
      const int r = Registrar(*d);
      EXPECT_EQ(r, 0);
      if (r != 0) break;
      EXPECT_DOUBLE_EQ(descuento, v.descuento);
      EXPECT_DOUBLE_EQ(flete, v.flete);
      EXPECT_DOUBLE_EQ(total, v.total);
      EXPECT_DOUBLE_EQ(efectivo, v.total);
      EXPECT_EQ(Col(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f/%.2f', Descuento, Flete, \"Total Operación\", "
                                   "Efectivo) FROM TRVTAS WHERE Documento = '%1' AND \"Tipo documento\" = 'DEV'")
                        .arg(d->Numero)),
                QStringList{QString::asprintf("%.2f/%.2f/%.2f/%.2f", v.descuento, v.flete, v.total, v.total)});
      devuelto += v.total;
    }
    EXPECT_LE(RedondearDosDecimales(devuelto), c.pagado);
  }
}

// A line of 10.00 units of P12 (12 %) with a discount typed off, given back a unit at a time,
// one of them at a price typed again (9.99): the units at the line's price take the rounded share
// of the discount and of the line's tax that they carry, counted from the line's first unit on
// among themselves; the unit typed again takes its share from the line's last unit back, its tax
// its rate on its own total when that is less. Worked by hand:
//  4 x 10.00 - 9.11 = 30.89, tax 3.7068, 3.71; the discount 9.11 / 4 = 2.2775, 2.28; x 2 / 4 =
//    4.555, 4.56 (weighed in binary 4.555 rounds to 4.55); x 3 / 4 = 6.8325, 6.83. The third,
//    typed, takes the last unit's 9.11 - 6.83 = 2.28: 9.99 - 2.28 = 7.71, tax 0.9252, 0.93 (the
//    last unit's share of 3.71, 3.71 - 2.78, is 0.93 too); the fourth the third unit's 2.27 and
//    2.78 - 1.86 = 0.92 of the tax: 7.73. 9.11 and 3.71 in all, never 9.12 nor 3.72.
//  3 x 10.00 - 0.05 = 29.95, tax 3.594, 3.59; the discount 0.0167, 0.02; 0.0333, 0.03. The
//    second, typed, takes the last unit's 0.05 - 0.03 = 0.02: 9.97, tax 1.1964, 1.20 (3.59 -
//    2.39); the third the second unit's 0.01 and 2.39 - 1.20 = 1.19: 9.99. 3.59, never 3.60.
//  2 x 10.00 - 0.05 = 19.95, tax 2.394, 2.39; the last typed: the discount 0.025, 0.03; 0.02: 9.97
//    each. The tax 1.195, 1.20; what is left, 1.19, where 12 % of 9.97 is 1.1964, 1.20.
//  To NC1, whose prices hold the tax: 3 x 11.20 - 0.05 = 33.55, its net 33.55 / 1.12 = 29.955,
//    29.96, its fiscal tax 3.59; the second typed 11.198 takes the last unit's 0.02 of the
//    discount: 11.18, its net 11.18 / 1.12 = 9.982, 9.98 (the last unit's 29.96 - 19.97 = 9.99
//    is more), its fiscal tax 1.20; the third the second unit's 0.01: 11.19, its net 19.97 - 9.99
//    = 9.98 and fiscal tax 2.39 - 1.20 = 1.19: 3.59 in all, never 3.60.
// The header's tax and fiscal tax are the line's, and each return's total its goods and tax.
TEST_F(DevolucionVenta, AUnitTypedAgainBetweenPartsTakesItsLinesDiscountAndTaxShareAsThePartsDo) {
  struct Caso {
    const char *cliente;
    double cantidad, descuento, pagado;
    std::vector<double> precios;  // 0: the line's own price, not typed
    QStringList lineas;           // Total/Descuento/Impuesto/Impuesto fiscal/Total Sin Imp. of each return's line
  } casos[] = {
      {"CN1", 4, 9.11, 34.60, {0, 0, 9.99, 0},
       {"7.72/2.28/0.93/0.93/7.72", "7.72/2.28/0.93/0.93/7.72", "7.71/2.28/0.93/0.93/7.71", "7.73/2.27/0.92/0.92/7.73"}},
      {"CN1", 3, 0.05, 33.54, {0, 9.99, 0},
       {"9.98/0.02/1.20/1.20/9.98", "9.97/0.02/1.20/1.20/9.97", "9.99/0.01/1.19/1.19/9.99"}},
      {"CN1", 2, 0.05, 22.34, {0, 9.99}, {"9.97/0.03/1.20/1.20/9.97", "9.97/0.02/1.19/1.19/9.97"}},
      {"NC1", 3, 0.05, 33.55, {0, 11.198, 0},
       {"11.18/0.02/0.00/1.20/9.99", "11.18/0.02/0.00/1.20/9.98", "11.19/0.01/0.00/1.19/9.98"}},
  };
  ProductosDePrecio(carpeta);
  for (const Caso &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1: %2 x P12 - %3").arg(c.cliente).arg(c.cantidad).arg(c.descuento).toStdString());
    TFacturaVenta f;
    f.Interfaz = &interfaz;
    f.Gaveta = [] {};
    ASSERT_TRUE(f.AbrirTablas(carpeta));
    f.NuevoDocumento();
    f.AsignarCliente(c.cliente);
    f.AsignarVendedor("V1");
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo("P12");
    l.AsignarCantidad(c.cantidad);
    l.AsignarDescuento(c.descuento);
    ASSERT_EQ(Registrar(f), 0);
    ASSERT_DOUBLE_EQ(Num(QStringLiteral("SELECT \"Total Operación\" FROM TRVTAS WHERE Documento = '%1' AND "
                                        "\"Tipo documento\" = 'FCN'").arg(f.Numero)),
                     c.pagado);
    for (double precio : c.precios) {
      auto d = Devolucion(f.Numero, FCN, 1);
      if (precio != 0) d->Lineas[0].AsignarPrecio(precio);
      ASSERT_EQ(Registrar(*d), 0) << precio;
    }
    EXPECT_EQ(Col(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f/%.2f/%.2f', Total, Descuento, Impuesto, \"Impuesto fiscal\", "
                                 "\"Total Sin Imp.\") FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV' AND \"Cargado de documento\" = '%1' "
                                 "ORDER BY Documento").arg(f.Numero)).join(' ').toStdString(),
              c.lineas.join(' ').toStdString());
    // The tax held in a non-contributor's prices has its own header figures.
    if (QLatin1String(c.cliente) != QLatin1String("CN1")) continue;
    QStringList esperados;
    for (const QString &fila : c.lineas) {
      const QStringList x = fila.split('/');
      esperados << QString::asprintf("%s/%s/%.2f", qPrintable(x[2]), qPrintable(x[3]),
                                     RedondearDosDecimales(static_cast<long double>(x[0].toDouble()) + x[2].toDouble()));
    }
    EXPECT_EQ(Col(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f', Impuesto, \"Impuesto fiscal\", \"Total Operación\") "
                                 "FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento IN (SELECT Documento FROM "
                                 "TRIVTAS WHERE \"Tipo documento\" = 'DEV' AND \"Cargado de documento\" = '%1') "
                                 "ORDER BY Documento").arg(f.Numero)).join(' '),
              esperados.join(' '));
  }
}

// To NC1, whose prices hold the tax, 4.64 units of a 17.99 product at 12 % (20.1488 with its
// tax): 93.49 of goods, 4.23 off and 15.12 of freight, 104.38, its net 93.20 (11.18 held in its
// prices). Given back 1.54 units at 20.14 typed, then 1.55 and 1.55 at its price: the first's
// invoice 34.64 less its share of the tax held, 3.70, is 30.94; the first part at its price, its
// units' share from the line's first unit on, books 31.12, and the last no more than what is
// left, 93.20 - 30.94 - 31.12 = 31.14: the three 93.20, never 93.21, in the header and the book
// alike.
TEST_F(DevolucionVenta, PartsAfterAPriceTypedAgainBookNoMoreNetThanTheSourceLeft) {
  Fila(carpeta, "TBINVENT", {{"Id", "P18"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P18"}, {"Precio máximo", 17.99}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 12}, {"Fraccionado", "T"}, {"Cantidad", 100},
                             {"Existencia Deposito 1", 100}});
  const QString factura = VentaConDescuentoYFlete(carpeta, interfaz, "P18", 4.64, 4.23, 15.12, "NC1");
  ASSERT_EQ(Col(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f/%.2f/%.2f', \"Total Items\", Descuento, Flete, \"Total Factura\", \"Total Factura Sin Imp.\") FROM TRVTAS "
                               "WHERE Documento = '%1' AND \"Tipo documento\" = 'FCN'").arg(factura)).join(' ').toStdString(),
            "93.49/4.23/15.12/104.38/93.20");
  for (const auto &[cantidad, precio] : {std::pair{1.54, 20.14}, {1.55, 0.0}, {1.55, 0.0}}) {
    auto d = Devolucion(factura, FCN, cantidad);
    if (precio != 0) d->Lineas[0].AsignarPrecio(precio);
    ASSERT_EQ(Registrar(*d), 0) << cantidad;
  }
  EXPECT_EQ(Col("SELECT printf('%.2f', \"Total Factura Sin Imp.\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' "
                "ORDER BY Documento").join(' ').toStdString(),
            "30.94 31.12 31.14");
  EXPECT_EQ(Col("SELECT printf('%.2f/%.2f', SUM(\"Total sin impuesto\"), SUM(\"Base imp. no contrib.\")) FROM TRLIBROS "
                "WHERE \"Tipo documento\" = 'DEV'"),
            QStringList{"-93.20/-93.20"});
}

// A return's discount below its share of the source's, or its freight above its share, would give
// back more than its units were paid: it is refused at its box naming the share, the figures
// staying as proposed, and at the save when it reaches the return without its box, nothing
// written. 3 x 10.00 at 12 % with 0.30 off and 0.15 of freight; one unit back takes 0.30 x 10 / 30
// = 0.10 of the discount and 0.05 of the freight: a discount of 0, 0.09 or 0.3 % (0.03) is
// refused with 2574 naming 0.10, a freight of 0.06 or 1 % (0.10) with 2575 naming 0.05; a
// discount of 0.11 and a freight of 0.04 give back less and are taken.
TEST_F(DevolucionVenta, ADiscountBelowItsShareOrAFreightAboveItIsRefusedAtItsBoxAndAtTheSave) {
  ProductosDePrecio(carpeta);
  const QString factura = VentaConDescuentoYFlete(carpeta, interfaz, "P12", 3, 0.30, 0.15);
  using TCaja = TFormaPagoVenta::TCajaDesglose;
  const struct {
    TCaja caja;
    double valor;
    int mensaje;
  } casos[] = {{TCaja::Descuento, 0, 2574},     {TCaja::Descuento, 0.09, 2574}, {TCaja::PorcDescuento, 0.3, 2574},
               {TCaja::Flete, 0.06, 2575},      {TCaja::PorcFlete, 1, 2575},    {TCaja::Descuento, 0.11, 0},
               {TCaja::Flete, 0.04, 0}};
  for (const auto &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 en %2").arg(c.valor).arg(static_cast<int>(c.caja)).toStdString());
    auto d = Devolucion(factura, FCN, 1);
    d->ProrratearOrigen();
    TFormaPagoVenta pago;
    d->PrepararFormaPago(pago);
    ASSERT_DOUBLE_EQ(pago.Descuento, 0.10);
    ASSERT_DOUBLE_EQ(pago.Flete, 0.05);
    int mensaje = 0;
    QString texto;
    TCampoPagoVenta campo = TCampoPagoVenta::Ninguno;
    try {
      pago.SalirDeCaja(c.caja, c.valor, true);
    } catch (const EPagoVenta &e) {
      mensaje = e.Numero();
      texto = e.Texto();
      campo = e.Campo;
    }
    EXPECT_EQ(mensaje, c.mensaje);
    if (c.mensaje == 0) continue;
    const bool descuento = c.mensaje == 2574;
    EXPECT_EQ(campo, descuento ? TCampoPagoVenta::Descuento : TCampoPagoVenta::Flete);
    EXPECT_TRUE(texto.contains(MontoConMiles(descuento ? 0.10 : 0.05))) << texto.toStdString();
    EXPECT_DOUBLE_EQ(pago.Descuento, 0.10);
    EXPECT_DOUBLE_EQ(pago.Flete, 0.05);
    // Set without its box, it is refused at the save.
    d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
      if (descuento) p.Descuento = c.caja == TCaja::Descuento ? c.valor : 0.03;
      else p.Flete = c.caja == TCaja::Flete ? c.valor : 0.10;
      p.Aceptado = true;
      return true;
    };
    EXPECT_EQ(Registrar(*d), c.mensaje);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  }
}

// The same returns of one sale in every order give back the same in every column: their headers,
// their lines, their cash rows and their book rows, summed. A part at the price as loaded counts
// what the earlier returns stored, as one at a price typed again does, and the units loaded so
// far of its line; a part typed again takes its share of the line's discount from the other end.
//   3 x 33.33 = 99.99 to a contributor, discount 1.00, freight 0.50: 99.49, the line's tax 16.00,
//   the invoice's 15.92, 115.41. Back a unit at a time, two as loaded (66.66 of goods, 10.67 of
//   the line's tax) and one typed at 30.00 (tax 4.80): goods 96.66, discount 1.00 x 96.66 / 99.99
//   = 0.967, 0.97; freight 0.483, 0.48; invoice 96.17; tax 15.92 x 15.47 / 16.00 = 15.393, 15.39:
//   111.56 in every order, never 111.57.
//   7 x 10.345 = 72.42 at 12 % with discount 0.10 and freight 0.05, given back 3 and 3 as loaded
//   and 1 typed at 10.00; 3 x 11.20 (tax in the price) to a non-contributor, discount 0.05 and
//   freight 0.03, one unit typed at 11.00: the same in every order. 3 x 10.345 less 7 % (31.04,
//   2.17 off: 0.72, 0.73, 0.72 a unit), one unit typed at 9.00 whose 0.72 of the discount is
//   the line's last unit's, whichever part comes first.
//   7 x 12.47 at 8 % less 7 % (87.29, 6.11 off: 81.18, its tax 6.49) with discount 6.11, the
//   invoice's tax 6.01; back 1 as loaded (11.60, tax 0.93 of 6.49) and 2 at 12.34, 2 at 11.98 and
//   2 at 12.27, which take 5.24 of the line's discount from its last unit back: 67.94, and their
//   tax 8 % of all typed again so far less what the earlier stored, 5.4352, 5.44 in every order
//   (each rounded apart, 1.83 + 1.78 + 1.82 or 1.84 + 1.78 + 1.82 by the order). The line's tax
//   6.37; goods 79.54, discount 6.11 x 79.54 / 81.18 = 5.987, 5.99; invoice 73.55; tax 6.01 x 6.37
//   / 6.49 = 5.899, 5.90: 79.45.
//   5 x 28,142,032,270.94 to a non-contributor (its price with the tax), 3,744,592,884.99 off, one unit typed four cents lower and two one cent
//   lower: prices that far up are told from the line's own to the cent, and the part as loaded
//   takes its share from the line's first unit, whichever part comes first.
//   1.64 x 18.31 = 30.03 at 12 % less 0.73: 29.30, its factor 29.30 / 30.03 = 0.97569. Back 1.31
//   as loaded (23.99, 0.58 or 0.59 of the discount by the order) and 0.33 at 17.87 (5.90, 0.15 or
//   0.14): every line keeps the sale's factor, the one typed again too, so the lines weigh in the
//   reports 29.89 x 0.97569 = 29.16 in every order; each return's own (5.75 or 5.76 over 5.90)
//   would weigh them 29.16 or 29.17 by the order.
//   1.97 x 28.448 (25.40 and its 12 %) to a non-contributor: 56.04, its base 50.036, 50.04, its
//   fiscal tax 6.00. Back 0.40 at 28.32 (11.33), 0.39 at 28.20 (11.00) and 0.39 at 28.41 (11.08),
//   each typed again: the bases of all so far 10.12, 19.94 and 29.83, the fiscal tax 1.21, 2.39
//   and 3.58. The last one's own units (from 0.79 to 1.18) hold 3.59 - 2.41 = 1.18 of the line's
//   6.00, a cent less than its 11.08 - 9.89 = 1.19; all three's (from 0.79 on) hold 6.00 - 2.41 =
//   3.59: 3.58 in every order, never 3.57 as when each part was held to its own units' share. So
//   with the base: 0.39 at 27.17 (10.60, base 9.46) and 0.39 at 28.43 (11.09) come to 21.69, base
//   19.37, fiscal tax 2.32, whose units' base is 50.04 - 30.23 = 19.81; the second alone, held to
//   its units' 40.13 - 30.23 = 9.90 of the base, would book 19.36 and 2.33.
//   3 x 10.00 at 12 % less 0.30 with 0.15 of freight: 29.85, tax 3.58 (its lines' 3.60), 33.43.
//   One unit back with 1.00 typed as its discount and no freight (it waives 0.90 and 0.05): 9.00,
//   tax 1.20 x 9.00 / 10.00 = 1.08, 10.08; two as proposed take their shares as though it had
//   not come: 0.20 off and 0.10 of freight, 19.90, tax 3.58 x 2.40 / 3.60 = 2.387, 2.39, 22.29;
//   32.37 in both orders. Taking "all so far less what the earlier took" after it, they would
//   take back what it waived: nothing off and 0.15 of freight, 20.15, tax 2.50, 32.73. So with
//   three parts, one typing a larger discount and one a smaller freight at a price typed again.
//   4 x 6.69 = 26.76 at 8 % (the line's tax 2.14) less 0.65 with 0.21 of freight: 26.32, tax 2.11.
//   Back 2 and 1 as proposed (0.49 off and 0.16 of freight between them) and 1 with 1.83 typed
//   off and no freight: of its fair 6.69 x 26.32 / 26.76 = 6.58 it charges 4.86, and it waives
//   2.11 x 0.54 / 2.14 x (1 - 4.86 / 6.58) = 0.139, 0.14 of the tax. The tax of all so far is the
//   share of the lines' tax they gave back less what was waived: all four, 2.11 - 0.14 = 1.97 in
//   every order; its own tax worked out on its lines, 0.53 x 4.86 / 6.69 = 0.39 after the others
//   (their 1.59 then brings 1.98), gave the cent back by the order.
//   3 x 10.00 at 12 % with 0.20 of freight: 30.20, tax 3.62. The units' shares of the freight are
//   0.07, 0.06 and 0.07 in turn; one unit back with 0.06 typed as its freight waives its cent
//   whether 0.06 is what its turn proposed or not: the two others take 0.07 and 0.06 as though it
//   had not come, 0.19 in every order, never 0.20. Tax 3.62 (it waives 0.0008 of it), 33.81.
//   The same less 0.30 (29.90, tax 3.59), one unit back with 0.50 typed off and its freight as
//   proposed: it waives its discount, not its freight, whose shares the three take in turn, 0.20
//   in every order (the others as though it had not come, 0.19 by the order). Discount 0.50 +
//   0.10 + 0.10; its units' 1.20 of the lines' 3.60 tax, of their fair 9.9667 it charged 10.00 -
//   0.50 + 0.0667: it waives 3.59 x 1.20 / 3.60 x 0.4 / 9.9667 = 0.048, 0.05: 3.54, 33.04.
//   7 x 10.345 = 72.42 with 6.07 of freight, three units back one at a time, one typing 0.10 of
//   freight: the units' goods are 10.35, 10.34 and 10.35 by their turn, and the two that take
//   their share of the freight are measured by their units' exact goods, 2 x 72.42 / 7 = 20.69,
//   whatever cents their turns gave them: 6.07 x 2 / 7 = 1.734, 1.73 in every order. Measured by
//   their goods as the turns round them, 20.69 or 20.70, they took 1.73 or 1.74 by the order.
TEST_F(DevolucionVenta, TheSameReturnsInAnyOrderGiveBackTheSameInEveryColumn) {
  ProductosDePrecio(carpeta);
  Fila(carpeta, "TBINVENT", {{"Id", "P33"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P33"}, {"Precio máximo", 33.33}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 16}, {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  Fila(carpeta, "TBINVENT", {{"Id", "T"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto T"}, {"Precio máximo", 10.345}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 12}, {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  Fila(carpeta, "TBINVENT", {{"Id", "T7"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto T7"}, {"Precio máximo", 10.345}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 12}, {"% Descuento", 7}, {"Cantidad", 1000},
                             {"Existencia Deposito 1", 1000}});
  Fila(carpeta, "TBINVENT", {{"Id", "P8"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P8"}, {"Precio máximo", 12.47}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 8}, {"% Descuento", 7}, {"Cantidad", 1000},
                            {"Existencia Deposito 1", 1000}});
  Fila(carpeta, "TBINVENT", {{"Id", "F12"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto F12"}, {"Precio máximo", 18.31}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 12}, {"Fraccionado", "T"}, {"Cantidad", 1000},
                             {"Existencia Deposito 1", 1000}});
  Fila(carpeta, "TBINVENT", {{"Id", "PG"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto PG"}, {"Precio máximo", 28142032270.94 / 1.08}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 8}, {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  Fila(carpeta, "TBINVENT", {{"Id", "F25"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto F25"}, {"Precio máximo", 25.40}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 12}, {"Fraccionado", "T"}, {"Cantidad", 1000},
                             {"Existencia Deposito 1", 1000}});
  Fila(carpeta, "TBINVENT", {{"Id", "S8"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto S8"}, {"Precio máximo", 6.69}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 8}, {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  struct Parte {
    double cantidad, precio;  // precio 0: as loaded
    // Typed in its dialog; below 0: as proposed.
    double descuento = -1, flete = -1;
  };
  const struct Caso {
    const char *cliente, *producto;
    double cantidad, descuento, flete;
    std::vector<Parte> partes;
    // The headers' goods/discount/freight/invoice/tax/total summed, by hand (empty: not worked out).
    const char *encabezados;
  } casos[] = {
      {"CN1", "P33", 3, 1.00, 0.50, {{1, 0}, {1, 30.00}, {1, 0}}, "96.66/0.97/0.48/96.17/15.39/111.56"},
      {"CN1", "T", 7, 0.10, 0.05, {{3, 0}, {1, 10.00}, {3, 0}}, ""},
      {"NC1", "P12", 3, 0.05, 0.03, {{1, 0}, {1, 11.00}, {1, 0}}, ""},
      {"CN1", "T7", 3, 0.10, 0.05, {{1, 0}, {1, 9.00}, {1, 0}}, ""},
      {"NC1", "PG", 5, 3744592884.99, 0, {{1, 28142032270.90}, {2, 0}, {2, 28142032270.89}}, ""},
      {"CN1", "P8", 7, 6.11, 0.00, {{1, 0}, {2, 12.34}, {2, 11.98}, {2, 12.27}}, "79.54/5.99/0.00/73.55/5.90/79.45"},
      {"CN1", "F12", 1.64, 0.73, 0, {{1.31, 0}, {0.33, 17.87}}, "29.89/0.73/0.00/29.16/3.51/32.67"},
      {"NC1", "F25", 1.97, 0, 0, {{0.40, 28.32}, {0.39, 28.20}, {0.39, 28.41}}, "33.41/0.00/0.00/33.41/0.00/33.41"},
      {"NC1", "F25", 1.97, 0, 0, {{0.39, 27.17}, {0.39, 28.43}}, "21.69/0.00/0.00/21.69/0.00/21.69"},
      {"CN1", "P12", 3, 0.30, 0.15, {{1, 0, 1.00, 0}, {2, 0}}, "30.00/1.20/0.10/28.90/3.47/32.37"},
      {"CN1", "P12", 3, 0.30, 0.15, {{1, 0, 0.50, -1}, {1, 9.50, -1, 0.01}, {1, 0}}, ""},
      {"CN1", "S8", 4, 0.65, 0.21, {{2, 0}, {1, 0}, {1, 0, 1.83, 0}}, "26.76/2.32/0.16/24.60/1.97/26.57"},
      {"CN1", "P12", 3, 0, 0.20, {{1, 0, -1, 0.06}, {1, 0}, {1, 0}}, "30.00/0.00/0.19/30.19/3.62/33.81"},
      {"CN1", "P12", 3, 0.30, 0.20, {{1, 0, 0.50, -1}, {1, 0}, {1, 0}}, "30.00/0.70/0.20/29.50/3.54/33.04"},
      {"CN1", "T", 7, 0, 6.07, {{1, 0, -1, 0.10}, {1, 0}, {1, 0}}, ""},
      {"RT5", "P12", 3, 0.30, 0.15, {{1, 0}, {1, 0}, {1, 0}}, "30.00/0.30/0.15/29.85/3.58/33.43"},
      {"RT5", "P12", 3, 0.30, 0.15, {{1, 0, 0.50, -1}, {1, 9.50, -1, 0.01}, {1, 0}}, ""},
  };
  const auto sumaDe = [&](const char *tabla, const QStringList &expresiones, const QString &donde) {
    QStringList s;
    for (const QString &e : expresiones) s << QStringLiteral("printf('%.2f', COALESCE(SUM(%1), 0))").arg(e);
    return Col(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(s.join(QStringLiteral(" || '/' || ")), QString::fromLatin1(tabla), donde))
        .join(' ')
        .toStdString();
  };
  const auto suma = [&](const char *tabla, const QStringList &campos, const QString &donde) {
    QStringList s;
    for (const QString &c : campos) s << QLatin1Char('"') + c + QLatin1Char('"');
    return sumaDe(tabla, s, donde);
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 x %2 a %3").arg(c.cantidad).arg(c.producto, c.cliente).toStdString());
    std::string primero;
    for (const std::vector<int> &orden : tarsel_test::TodosLosOrdenes(c.partes.size())) {
      SCOPED_TRACE(tarsel_test::NombreDeOrden(orden));
      const QString factura = VentaConDescuentoYFlete(carpeta, interfaz, c.producto, c.cantidad, c.descuento, c.flete, c.cliente);
      QStringList devoluciones;
      for (int i : orden) {
        const Parte &p = c.partes[static_cast<size_t>(i)];
        auto d = Devolucion(factura, FCN, p.cantidad);
        if (p.precio != 0) d->Lineas[0].AsignarPrecio(p.precio);
        if (p.descuento >= 0 || p.flete >= 0)
          d->DialogoFormaPago = [&p](TFormaPagoVenta &f) {
            if (p.descuento >= 0) f.AsignarDescuento(p.descuento);
            if (p.flete >= 0) f.AsignarFlete(p.flete);
            f.Registrar();
            return f.Aceptado;
          };
        ASSERT_EQ(Registrar(*d), 0) << p.cantidad << " " << p.precio;
        devoluciones << "'" + d->Numero + "'";
      }
      const QString dev = QStringLiteral("\"Tipo documento\" = 'DEV' AND Documento IN (%1)").arg(devoluciones.join(','));
      const std::string encabezados =
          suma("TRVTAS", {"Total Items", "Descuento", "Flete", "Total Factura", "Impuesto", "Total Operación"}, dev);
      if (*c.encabezados != '\0') {
        EXPECT_EQ(encabezados, c.encabezados);
      }
      const std::string todo =
          encabezados + " " +
          suma("TRVTAS", {"Total Factura Sin Imp.", "Base imponible", "Impuesto fiscal", "Efectivo", "Retención"}, dev) + " " +
          suma("TRIVTAS", {"Total", "Descuento", "Impuesto", "Total Sin Imp.", "Base imponible", "Impuesto fiscal"}, dev) +
          // The lines as the reports weigh them (net and tax after the document's discount and
          // freight), and their factors each in cents, as every money column is kept.
          " " +
          sumaDe("TRIVTAS",
                 {"\"Total Sin Imp.\" * \"Ajuste precio\"", "(\"Total\" - \"Total Sin Imp.\") * \"Ajuste impuesto\"",
                  "ROUND(\"Ajuste precio\", 2)", "ROUND(\"Ajuste impuesto\", 2)"},
                 dev) +
          " " + suma("TRCAJDIA", {"Monto Total", "Monto Sin Impuesto", "Impuesto", "Contado sin Impuesto", "Efectivo", "Retención"}, dev) + " " +
          suma("TRLIBROS", {"Total con impuesto", "Total sin impuesto", "Base imp. contribuyente", "Impuesto contribuyente",
                            "Base imp. no contrib.", "Impuesto no contrib."}, dev);
      if (primero.empty()) primero = todo;
      else EXPECT_EQ(todo, primero);
    }
  }
}

// A retention typed on a return below its share is given back, in money, within what the source
// received; the returns after it take their own share of the source's retention first and give
// back what the earlier one left of it with the rest, in the share of what each way still holds,
// so the last one can still be saved and all of them give back what was paid and withheld.
// 3 x 10.00 at 12 % less 0.30 with 0.15 of freight to a customer who withholds 5 %: 33.43, 1.67
// withheld (1.6715) and 31.76 in cash. One unit at a time: 11.14, 11.15 and 11.14, the
// retention's shares 1.67 x 11.14 / 33.43 = 0.557, 0.56, then 1.67 x 22.29 / 33.43 = 1.113, 1.11
// less 0.56 = 0.55, then 0.56. The first typed 0 (all 11.14 in cash) leaves 20.62 in cash and its
// 0.56 of retention: the second 0.55, and of its other 10.60, 10.60 x 0.56 / 21.18 = 0.280, 0.28
// of retention and 10.32 in cash: 0.83 and 10.32; the last 0.56 and all that is left, 0.28 and
// 10.30: 0.84 and 10.30; 31.76 and 1.67 in all. Typed 0 on the last
// one instead, after two as proposed (0.56 and 10.58, 0.55 and 10.60), its 11.14 in cash is more
// than the 10.58 the source still holds: refused naming it, nothing written.
TEST_F(DevolucionVenta, ARetentionTypedBelowItsShareIsGivenBackByTheReturnsAfterIt) {
  ProductosDePrecio(carpeta);
  for (const bool ultima : {false, true}) {
    SCOPED_TRACE(ultima ? "typed on the last" : "typed on the first");
    const QString factura = VentaConDescuentoYFlete(carpeta, interfaz, "P12", 3, 0.30, 0.15, "RT5");
    const QString origen = QStringLiteral(" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN' AND Documento = '%1'").arg(factura);
    ASSERT_EQ(Col("SELECT printf('%.2f/%.2f/%.2f', \"Total Operación\", \"Retención\", Efectivo)" + origen).join(' ').toStdString(),
              "33.43/1.67/31.76");
    QStringList devoluciones;
    QStringList propuestas;
    for (int k = 0; k < 3; ++k) {
      const bool tecleada = k == (ultima ? 2 : 0);
      auto d = Devolucion(factura, FCN, 1);
      d->DialogoFormaPago = [&](TFormaPagoVenta &f) {
        propuestas << QStringLiteral("%1/%2/%3").arg(f.Total, 0, 'f', 2).arg(f.Retencion, 0, 'f', 2).arg(f.Efectivo, 0, 'f', 2);
        if (tecleada) {
          f.AsignarRetencion(0);
          f.Efectivo = f.Restante(f.Efectivo);
        }
        f.Registrar();
        return f.Aceptado;
      };
      const int r = Registrar(*d);
      if (ultima && tecleada) {
        EXPECT_EQ(r, 2570);
        continue;
      }
      ASSERT_EQ(r, 0) << k;
      devoluciones << "'" + d->Numero + "'";
    }
    const QString dev = QStringLiteral(" WHERE \"Tipo documento\" = 'DEV' AND Documento IN (%1)").arg(devoluciones.join(','));
    if (ultima) {
      EXPECT_EQ(propuestas.join(' ').toStdString(), "11.14/0.56/10.58 11.15/0.55/10.60 11.14/0.56/10.58");
      EXPECT_EQ(Col("SELECT printf('%.2f/%.2f', SUM(\"Retención\"), SUM(Efectivo)) FROM TRVTAS" + dev).join(' ').toStdString(),
                "1.11/21.18");
      EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND \"Documento Cancelado\" = '" + factura + "'"), 2);
      continue;
    }
    EXPECT_EQ(propuestas.join(' ').toStdString(), "11.14/0.56/10.58 11.15/0.83/10.32 11.14/0.84/10.30");
    for (const char *tabla : {"TRVTAS", "TRCAJDIA"})
      EXPECT_EQ(Col(QStringLiteral("SELECT printf('%.2f/%.2f', SUM(\"Retención\"), SUM(Efectivo)) FROM %1").arg(QString::fromLatin1(tabla)) + dev)
                    .join(' ')
                    .toStdString(),
                "1.67/31.76")
          << tabla;
  }
}

// A delivery note's return puts the stock back but writes no fiscal-book row; choosing it after
// an invoice drops the invoice's lines and customer.
TEST_F(DevolucionVenta, ADeliveryNoteSourceWritesNoFiscalBookRow) {
  const QString factura = Factura(1);
  Fila(carpeta, "TRTVTAS", {{"Documento", "0000000007"}, {"Tipo documento", "NET"}, {"Cliente", "NC1"},
                            {"Nombre Cliente", "Cliente Crédito"}, {"Vendedor", "V1"}, {"Total Items", 232.0},
                            {"Status", "P"}});
  Fila(carpeta, "TRTIVTAS", {{"Documento", "0000000007"}, {"Tipo documento", "NET"}, {"Orden", 1}, {"Id Producto", "P1"},
                             {"Precio", 116}, {"Cantidad", 2}, {"Cantidad Devuelta", 0}, {"Total", 232.0},
                             {"Factor cambio", 1}, {"Status", "P"}, {"Depósito", 1}});
  auto d = Devolucion(factura, FCN, 1);
  d->CargarDocumento("0000000007", NET);
  EXPECT_EQ(d->IDCliente, "NC1");
  ASSERT_EQ(d->Lineas.size(), 1);
  EXPECT_DOUBLE_EQ(d->Lineas[0].Cantidad, 2);
  ASSERT_EQ(d->DocumentosOrigen.size(), 1);
  EXPECT_EQ(d->DocumentosOrigen[0].Tipo, NET);
  const double antes = Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'");
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), antes + 2);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'"), 0);
  EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRTIVTAS WHERE Documento = '0000000007'"),
            QStringList{"2.0/D"});
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS WHERE Documento = '0000000007'"), QStringList{"D"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"), 1);
}

// A missing source is refused; one whose lines do not add up to its header is not loaded.
TEST_F(DevolucionVenta, SourcesThatCannotBeLoaded) {
  auto d = std::make_unique<TDevolucionVenta>();
  d->Interfaz = &interfaz;
  ASSERT_TRUE(d->AbrirTablas(carpeta));
  d->NuevoDocumento();
  EXPECT_THROW(
      try { d->CargarDocumento("0000000099", FCN); } catch (const ETarsel &e) {
        EXPECT_EQ(e.Numero(), 1027);
        throw;
      },
      ETarsel);
  Fila(carpeta, "TRVTAS", {{"Documento", "0000000050"}, {"Tipo documento", "FCN"}, {"Cliente", "CN1"},
                           {"Total Items", 999.0}, {"Status", "R"}});
  Fila(carpeta, "TRIVTAS", {{"Documento", "0000000050"}, {"Tipo documento", "FCN"}, {"Orden", 1}, {"Id Producto", "P1"},
                            {"Precio", 100}, {"Cantidad", 1}, {"Total", 100.0}, {"Factor cambio", 1}, {"Status", "R"}});
  EXPECT_THROW(
      try { d->CargarDocumento("0000000050", FCN); } catch (const ETarsel &e) {
        EXPECT_EQ(e.Numero(), 1153);
        throw;
      },
      ETarsel);
  EXPECT_TRUE(d->Lineas.isEmpty());
  EXPECT_FALSE(d->OrigenCargado);
}

}  // namespace

namespace {

// The server gone under the station (another session ends this one's, as a server that stops
// does) while a new return loads its source: said in the words of 527 "No es posible
// comunicarse con el servidor de datos.", never as the engine's own error and code (10761).
// Once the server answers again, the next return loads.
TEST_F(DevolucionVenta, UnServidorPerdidoAlCargarUnaDevolucionSeDiceCon527) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "only on a database server";
  const QString factura = Factura(5);
  TDevolucionVenta d;
  d.Interfaz = &interfaz;
  ASSERT_TRUE(d.AbrirTablas(carpeta));
  d.ElegirOrigen = [&](TDevolucionVenta &, QString &n, TTransacciones &t) {
    n = factura;
    t = FCN;
    return true;
  };
  QSqlQuery propia(plat::Database::Connection(carpeta));
  ASSERT_TRUE(propia.exec("SELECT pg_backend_pid()") && propia.next());
  const QString pid = propia.value(0).toString();
  propia.finish();
  {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec("SELECT pg_terminate_backend(" + pid + ")"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return q.exec("SELECT 1 FROM pg_stat_activity WHERE pid = " + pid) && !q.next(); },
                                10000));
    q.finish();
    otra.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
  int mensaje = 0;
  try {
    d.NuevoDocumento();
  } catch (const ETarsel &e) {
    mensaje = e.Numero();
  } catch (const std::exception &e) {
    ADD_FAILURE() << "the engine's own error reached the window: " << e.what();
  }
  EXPECT_EQ(mensaje, 527);
  d.NuevoDocumento();
  EXPECT_EQ(d.Lineas.size(), 1);
}

}  // namespace
