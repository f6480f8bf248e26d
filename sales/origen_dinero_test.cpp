// The money an invoice charges for lines it took from stored documents, worked out by hand and
// read back with SQL: a quote with a line discount whose quantity is lowered in the invoice, a
// delivery note partly returned and then invoiced, two quotes of one customer with a document
// discount, an invoice that mixes delivery-note lines with typed ones and sends the typed ones
// with a note of its own, a pending invoice with a typed discount reopened and registered, a quote
// invoiced after the dollar rose, a delivery note invoiced in two goes, and a template invoiced to
// customers of other price levels and tax modes.
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/montos_prueba_test.h"
#include "sales/nota_entrega_venta.h"
#include "sales/plantillas.h"
#include "sales/presupuesto_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::kCentavo;
using tarsel_test::MaestrosVentas;
using tarsel_test::Numero;
using tarsel_test::Registrar;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;

// One amount read back with a query built as the test runs, and the value worked out by hand.
struct MontoConsulta {
  QString sql;
  double esperado;
};

class OrigenDinero : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    // A contributor; a contributor with 5 % off; a non-contributor (its prices hold the tax).
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN5"}, {"Nombre", "Ferretería Cinco"}, {"R.I.F.", "J-5"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"% Descuento", 5}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Consumidor"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "1"}});
    // P1 at 100 + 16 %, cost 40; P2 at 50 + 8 %, cost 20. 100 of each on hand.
    Producto("P1", 100, 16, 40);
    Producto("P2", 50, 8, 20);
  }

  void Producto(const QString &id, double precio, double impuesto, double costo) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                               {"Costo actual", costo}, {"Costo promedio", costo}, {"Impuesto", impuesto},
                               {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  }

  template <class Documento>
  std::unique_ptr<Documento> Abrir(const QString &cliente) {
    auto v = std::make_unique<Documento>();
    v->Interfaz = &interfaz;
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    if (!cliente.isEmpty()) v->AsignarCliente(cliente);
    v->AsignarVendedor("V1");
    return v;
  }
  std::unique_ptr<TFacturaVenta> Factura(const QString &cliente = QString()) {
    auto f = Abrir<TFacturaVenta>(cliente);
    f->Gaveta = [] {};
    return f;
  }
  static void Linea(TVentas &v, const char *codigo, double cantidad, double descuento = 0) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(QString::fromLatin1(codigo));
    l.AsignarCantidad(cantidad);
    if (descuento > 0) l.AsignarDescuento(descuento);
  }
  // A quote or delivery note of `cliente` saved through its own object; its number.
  template <class Documento>
  QString Guardar(const QString &cliente, const std::function<void(TVentas &)> &lineas) {
    auto d = Abrir<Documento>(cliente);
    lineas(*d);
    EXPECT_EQ(Registrar(*d), 0);
    return d->Numero;
  }

  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  void Comprobar(const QList<MontoConsulta> &montos) const {
    for (const MontoConsulta &m : montos) EXPECT_NEAR(Num(m.sql), m.esperado, kCentavo) << m.sql.toStdString();
  }
  // The amounts of saved invoice `numero` in its header, cash-register and fiscal-book rows.
  QList<MontoConsulta> Importes(const QString &numero, double items, double descuento, double neto, double impuesto,
                                double total) const {
    const QString w = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = 'FCN'").arg(numero);
    return {{"SELECT \"Total Items\" FROM TRVTAS" + w, items},
            {"SELECT Descuento FROM TRVTAS" + w, descuento},
            {"SELECT \"Total Factura\" FROM TRVTAS" + w, neto},
            {"SELECT Impuesto FROM TRVTAS" + w, impuesto},
            {"SELECT \"Total Operación\" FROM TRVTAS" + w, total},
            {"SELECT Efectivo FROM TRVTAS" + w, total},
            {"SELECT \"Monto Total\" FROM TRCAJDIA" + w, total},
            {"SELECT \"Total con impuesto\" FROM TRLIBROS" + w, total}};
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

// A quote of 10 x P1 less a typed 5 % of the line is invoiced for fewer units. Every volume
// range gives 5 %. The invoice keeps the line's 5 % for the units it takes and adds its own 5 %
// document discount:
//   contributor, 10 x 100 - 50 = 950 (quote: 950 - 47.50 + 144.40 = 1,046.90);
//     6 units: 600 - 30 = 570, tax 91.20; discount 28.50; net 541.50;
//              tax 541.50 / 570 x 91.20 = 86.64; total 628.14; cost 6 x 40 = 240;
//     10 units: 950, tax 152; discount 47.50; net 902.50; tax 144.40; total 1,046.90; cost 400.
//   non-contributor, 10 x 116 - 58 = 1,102 (quote: 1,102 - 55.10 = 1,046.90, tax held);
//     6 units: 696 - 34.80 = 661.20 (570 + 91.20 held); discount 33.06; total 628.14, of which
//              net 628.14 / 661.20 x 570 = 541.50 and tax 86.64.
// The quote's line is used up whatever part of it was invoiced.
TEST_F(OrigenDinero, AQuoteWithADiscountInvoicedForFewerUnits) {
  for (int i = 0; i < 3; ++i) contexto->RangoDescuento[i] = {1e9, 0.05};
  struct Caso {
    const char *cliente;
    double descuentoTecleado, itemsPresupuesto, descuentoPresupuesto;
    double cantidad, linea, impuestoLinea, descuentoLinea, descuento, neto, impuesto, impuestoFiscal, total, costo,
        existencia;
  } casos[] = {
      {"CN1", 50, 950, 47.50, 6, 570, 91.20, 30, 28.50, 541.50, 86.64, 86.64, 628.14, 240, 94},
      {"CN1", 50, 950, 47.50, 10, 950, 152, 50, 47.50, 902.50, 144.40, 144.40, 1046.90, 400, 90},
      {"NC1", 58, 1102, 55.10, 6, 661.20, 0, 34.80, 33.06, 541.50, 0, 86.64, 628.14, 240, 94},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(QString::fromLatin1(c.cliente)).arg(c.cantidad).toStdString());
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRTVTAS", "TRTIVTAS", "TRCAJDIA", "TRLIBROS"})
      datos.Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    datos.Sql("UPDATE TBINVENT SET Cantidad = 100, \"Existencia Deposito 1\" = 100");
    const double tecleado = c.descuentoTecleado;
    const QString presupuesto =
        Guardar<TPresupuestoVenta>(QString::fromLatin1(c.cliente), [tecleado](TVentas &v) { Linea(v, "P1", 10, tecleado); });
    Comprobar({{"SELECT \"Total Items\" FROM TRTVTAS", c.itemsPresupuesto},
               {"SELECT Descuento FROM TRTVTAS", c.descuentoPresupuesto},
               {"SELECT \"Total Operación\" FROM TRTVTAS", 1046.90}});

    auto f = Factura();
    ASSERT_TRUE(f->CargarDocumento(presupuesto, PVT));
    ASSERT_EQ(f->Lineas.size(), 1);
    EXPECT_NEAR(f->Lineas[0].Total, c.itemsPresupuesto, 1e-9);
    f->Lineas[0].AsignarCantidad(c.cantidad);
    EXPECT_NEAR(f->Lineas[0].Cantidad, c.cantidad, 1e-9);
    EXPECT_NEAR(f->TotalItems(), c.linea, 1e-9);
    ASSERT_EQ(Registrar(*f), 0);
    Comprobar(Importes(f->Numero, c.linea, c.descuento, c.total - c.impuesto, c.impuesto, c.total));
    const bool contribuyente = c.cliente[0] == 'C';
    Comprobar({{"SELECT Total FROM TRIVTAS", c.linea},
               {"SELECT Descuento FROM TRIVTAS", c.descuentoLinea},
               {"SELECT Impuesto FROM TRIVTAS", c.impuestoLinea},
               {"SELECT \"Ajuste precio\" FROM TRIVTAS", 0.95},
               {"SELECT Costo FROM TRIVTAS", c.costo},
               {"SELECT Costo FROM TRVTAS", c.costo},
               {"SELECT \"Descuento items\" FROM TRVTAS", c.descuentoLinea},
               {"SELECT \"Total Factura Sin Imp.\" FROM TRVTAS", c.neto},
               {contribuyente ? "SELECT \"Base imp. contribuyente\" FROM TRLIBROS"
                              : "SELECT \"Base imp. no contrib.\" FROM TRLIBROS",
                c.neto},
               {contribuyente ? "SELECT \"Impuesto contribuyente\" FROM TRLIBROS"
                              : "SELECT \"Impuesto no contrib.\" FROM TRLIBROS",
                c.impuestoFiscal},
               {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA", c.neto},
               {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", c.existencia}});
    EXPECT_EQ(Col("SELECT Status FROM TRTVTAS UNION ALL SELECT Status FROM TRTIVTAS"), (QStringList{"F", "F"}));
  }
}

// A delivery note of 10 x P1 at 100 (1,000 + 160) takes 10 from stock. 4 come back with a return
// from the note (the note's line stays open with 4 returned); the invoice that loads the note
// takes the 6 left and moves no stock: 90 + 4 = 94 stays.
//   without a discount: 6 x 100 = 600, tax 96, total 696;
//   with 50 typed on the note's line (5 %): the return took back 20, the invoice's 6 units carry
//   the other 30: 570, tax 91.20, total 661.20.
TEST_F(OrigenDinero, ADeliveryNotePartlyReturnedIsInvoicedForWhatIsLeft) {
  struct Caso {
    const char *nombre;
    double descuentoNota, devuelto, linea, impuesto, total;
  } casos[] = {
      {"without a discount", 0, 400, 600, 96, 696},
      {"with a typed discount", 50, 380, 570, 91.20, 661.20},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRTVTAS", "TRTIVTAS", "TRCAJDIA", "TRLIBROS"})
      datos.Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    datos.Sql("UPDATE TBINVENT SET Cantidad = 100, \"Existencia Deposito 1\" = 100");
    const double descuentoNota = c.descuentoNota;
    const QString nota =
        Guardar<TNotaEntregaVenta>("CN1", [descuentoNota](TVentas &v) { Linea(v, "P1", 10, descuentoNota); });
    EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 90);

    auto d = std::make_unique<TDevolucionVenta>();
    d->Interfaz = &interfaz;
    ASSERT_TRUE(d->AbrirTablas(carpeta));
    d->ElegirOrigen = [nota](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = nota;
      t = NET;
      return true;
    };
    d->NuevoDocumento();
    ASSERT_EQ(d->Lineas.size(), 1);
    d->Lineas[0].AsignarCantidad(4);
    ASSERT_EQ(Registrar(*d), 0);
    Comprobar({{"SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", c.devuelto},
               {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 94}});
    EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRTIVTAS"), QStringList{"4.0/P"});
    EXPECT_EQ(Col("SELECT Status FROM TRTVTAS"), QStringList{"P"});

    auto f = Factura();
    ASSERT_TRUE(f->CargarDocumento(nota, NET));
    ASSERT_EQ(f->Lineas.size(), 1);
    EXPECT_NEAR(f->Lineas[0].Cantidad, 6, 1e-9);
    ASSERT_EQ(Registrar(*f), 0);
    Comprobar(Importes(f->Numero, c.linea, 0, c.linea, c.impuesto, c.total));
    Comprobar({{"SELECT Cantidad FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'", 6},
               {"SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'", c.linea},
               {"SELECT Impuesto FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'", c.impuesto},
               {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 94}});
    EXPECT_EQ(Col("SELECT \"Cargado de documento\" || '/' || \"Cargado de tipo documento\" FROM TRIVTAS "
                  "WHERE \"Tipo documento\" = 'FCN'"),
              QStringList{nota + "/NET"});
    EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRTIVTAS"), QStringList{"4.0/F"});
    EXPECT_EQ(Col("SELECT Status FROM TRTVTAS"), QStringList{"F"});
  }
}

// A delivery note's line is invoiced as it was delivered: the 10 units cannot be lowered to 6, so
// the invoice charges 1,000 + 160 = 1,160 and the note is used up.
TEST_F(OrigenDinero, ADeliveryNotesQuantityCannotBeLoweredInTheInvoice) {
  const QString nota = Guardar<TNotaEntregaVenta>("CN1", [](TVentas &v) { Linea(v, "P1", 10); });
  auto f = Factura();
  ASSERT_TRUE(f->CargarDocumento(nota, NET));
  ASSERT_EQ(f->Lineas.size(), 1);
  try {
    f->Lineas[0].AsignarCantidad(6);
  } catch (const std::exception &) {
    // Refused: the quantity stays as delivered.
  }
  EXPECT_NEAR(f->Lineas[0].Cantidad, 10, 1e-9);
  ASSERT_EQ(Registrar(*f), 0);
  Comprobar(Importes(f->Numero, 1000, 0, 1000, 160, 1160));
  Comprobar({{"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 90}});
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS UNION ALL SELECT Status FROM TRTIVTAS"), (QStringList{"F", "F"}));
}

// Two quotes of one customer with 5 % off of its own: 2 x P1 = 200 (tax 32) and 3 x P2 = 150
// (tax 12). Items 350; discount 17.50; net 332.50; tax 332.50 / 350 x 44 = 41.80; total 374.30;
// the fiscal tax the same 41.80 on a base of 332.50. Both quotes are used up.
TEST_F(OrigenDinero, TwoQuotesOfOneCustomerWithItsDiscount) {
  const QString a = Guardar<TPresupuestoVenta>("CN5", [](TVentas &v) { Linea(v, "P1", 2); });
  const QString b = Guardar<TPresupuestoVenta>("CN5", [](TVentas &v) { Linea(v, "P2", 3); });
  auto f = Factura();
  ASSERT_TRUE(f->CargarDocumento(a, PVT));
  ASSERT_TRUE(f->CargarDocumento(b, PVT));
  EXPECT_EQ(f->IDCliente, "CN5");
  ASSERT_EQ(Registrar(*f), 0);
  Comprobar(Importes(f->Numero, 350, 17.50, 332.50, 41.80, 374.30));
  Comprobar({{"SELECT \"Base imp. contribuyente\" FROM TRLIBROS", 332.50},
             {"SELECT \"Impuesto contribuyente\" FROM TRLIBROS", 41.80},
             {"SELECT SUM(Total) FROM TRIVTAS", 350},
             {"SELECT SUM(Impuesto) FROM TRIVTAS", 44},
             {"SELECT MIN(\"Ajuste precio\") FROM TRIVTAS", 0.95},
             {"SELECT MAX(\"Ajuste precio\") FROM TRIVTAS", 0.95},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 98},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P2'", 97}});
  EXPECT_EQ(Col("SELECT DISTINCT Status FROM TRTVTAS UNION SELECT DISTINCT Status FROM TRTIVTAS"), QStringList{"F"});
}

// A delivery note's 2 x P1 (200, tax 32) and 3 x P2 typed (150, tax 12) for the customer with
// 5 % off, with 35 of freight: items 350; discount 17.50; net 350 - 17.50 + 35 = 367.50; tax
// 367.50 / 350 x 44 = 46.20; total 413.70. The note sent with the invoice holds the typed line
// only, with its share 150 / 350 of the discount (7.50) and of the freight (15), tax 12 and a
// total of 162. Only P2 leaves the stock; the first note is used up.
TEST_F(OrigenDinero, AnInvoiceOfANotesLinesAndTypedOnesSendsANoteOfTheTypedOnes) {
  const QString nota = Guardar<TNotaEntregaVenta>("CN5", [](TVentas &v) { Linea(v, "P1", 2); });
  auto f = Factura();
  ASSERT_TRUE(f->CargarDocumento(nota, NET));
  Linea(*f, "P2", 3);
  EXPECT_TRUE(f->PermiteGenerarNotaEntrega());
  f->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.AsignarFlete(35);
    p.ImprimirNotaEntrega = true;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*f), 0);
  ASSERT_FALSE(f->NumeroNota.isEmpty());
  Comprobar(Importes(f->Numero, 350, 17.50, 367.50, 46.20, 413.70));
  const QString w = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = 'NET'").arg(f->NumeroNota);
  Comprobar({{"SELECT Flete FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'", 35},
             {"SELECT \"Total Items\" FROM TRTVTAS" + w, 150},
             {"SELECT Descuento FROM TRTVTAS" + w, 7.50},
             {"SELECT Flete FROM TRTVTAS" + w, 15},
             {"SELECT Impuesto FROM TRTVTAS" + w, 12},
             {"SELECT \"Total Operación\" FROM TRTVTAS" + w, 162},
             {"SELECT \"Ajuste precio\" FROM TRTIVTAS" + w, 1.05},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 98},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P2'", 97}});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || Orden || '/' || Total FROM TRTIVTAS" + w), QStringList{"P2/1/150.0"});
  EXPECT_EQ(Col(QStringLiteral("SELECT Status FROM TRTVTAS WHERE Documento = '%1' UNION ALL "
                               "SELECT Status FROM TRTIVTAS WHERE Documento = '%1'")
                    .arg(nota)),
            (QStringList{"F", "F"}));
}

// The note an invoice sends holds half its goods (a delivery note's 1 x P1 at 100 and 2 x P2
// typed, 100): its share of the discount and of the freight is half of each, half a cent going
// away from zero. Freight 0.03 sends 0.015, 0.02; a discount 0.09 sends 0.045, 0.05; 10.01 sends
// 5.005, 5.01; freight 199,999,999,999.99 sends 99,999,999,999.995, 100,000,000,000.00. Worked
// out by a binary product, each of these lands below the half and loses its cent.
TEST_F(OrigenDinero, TheNoteAnInvoiceSendsTakesItsShareOfDiscountAndFreightToTheHalfCent) {
  const struct {
    double descuento, flete;
    const char *nota;  // the note's discount/freight
  } casos[] = {
      {0, 0.03, "0.00/0.02"},
      {0.09, 0.03, "0.05/0.02"},
      {10.01, 10.01, "5.01/5.01"},
      {0, 199999999999.99, "0.00/100000000000.00"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.descuento).arg(c.flete).toStdString());
    const QString nota = Guardar<TNotaEntregaVenta>("CN1", [](TVentas &v) { Linea(v, "P1", 1); });
    auto f = Factura();
    ASSERT_TRUE(f->CargarDocumento(nota, NET));
    Linea(*f, "P2", 2);
    ASSERT_TRUE(f->PermiteGenerarNotaEntrega());
    f->DialogoFormaPago = [c](TFormaPagoVenta &p) {
      p.AsignarDescuento(c.descuento);
      p.AsignarFlete(c.flete);
      p.ImprimirNotaEntrega = true;
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(Registrar(*f), 0);
    ASSERT_FALSE(f->NumeroNota.isEmpty());
    EXPECT_EQ(Col(QStringLiteral("SELECT printf('%.2f/%.2f', Descuento, Flete) FROM TRTVTAS WHERE Documento = '%1' "
                                 "AND \"Tipo documento\" = 'NET'")
                      .arg(f->NumeroNota))
                  .join(' ')
                  .toStdString(),
              c.nota);
  }
}

// The note an invoice sends totals its goods and their tax to the cent: a typed line of 0.10 at
// 16 % (tax 0.016, 0.02) is a note of 0.10 + 0.02 = 0.12 (0.12000000000000001 added in binary).
TEST_F(OrigenDinero, TheNoteAnInvoiceSendsTotalsItsGoodsAndTaxInWholeCents) {
  Producto("P3", 0.10, 16, 0.05);
  const QString nota = Guardar<TNotaEntregaVenta>("CN1", [](TVentas &v) { Linea(v, "P1", 1); });
  auto f = Factura();
  ASSERT_TRUE(f->CargarDocumento(nota, NET));
  Linea(*f, "P3", 1);
  ASSERT_TRUE(f->PermiteGenerarNotaEntrega());
  f->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.ImprimirNotaEntrega = true;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
  ASSERT_FALSE(f->NumeroNota.isEmpty());
  const QString w = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = 'NET'").arg(f->NumeroNota);
  EXPECT_EQ(Num("SELECT \"Total Factura\" FROM TRTVTAS" + w), 0.1);
  EXPECT_EQ(Num("SELECT Impuesto FROM TRTVTAS" + w), 0.02);
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRTVTAS" + w), 0.12);
}

// A pending invoice with a discount typed on its line, reopened and registered: what it charges
// is what it showed when it was put aside.
//   contributor: 3 x P1 at 100 less 18 = 282, tax 45.12, total 327.12;
//   non-contributor: 3 x 116 (tax held) less 18 = 330, its tax inside 330 - 330 / 1.16 = 45.52,
//   net 284.48, total 330.
TEST_F(OrigenDinero, APendingInvoiceWithATypedDiscountChargesWhatItShowed) {
  struct Caso {
    const char *cliente;
    double linea, neto, impuestoFiscal, total;
  } casos[] = {
      {"CN1", 282, 282, 45.12, 327.12},
      {"NC1", 330, 284.48, 45.52, 330},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.cliente);
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS"})
      datos.Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    QString pendiente;
    {
      auto f = Factura(QString::fromLatin1(c.cliente));
      Linea(*f, "P1", 3, 18);
      EXPECT_NEAR(f->TotalOperacion(), c.total, kCentavo);
      ASSERT_TRUE(f->RegistrarPendiente());
      pendiente = f->Numero;
    }
    const QString wp = QStringLiteral(" WHERE Documento = '%1'").arg(pendiente);
    Comprobar({{"SELECT \"Total Items\" FROM TRVTAS" + wp, c.linea},
               {"SELECT \"Total Operación\" FROM TRVTAS" + wp, c.total},
               {"SELECT Descuento FROM TRIVTAS" + wp, 18}});

    auto f = Factura();
    ASSERT_TRUE(f->CargarDocumento(pendiente, FCN));
    EXPECT_EQ(f->IDCliente, QString::fromLatin1(c.cliente));
    ASSERT_EQ(f->Lineas.size(), 1);
    EXPECT_NEAR(f->Lineas[0].Total, c.linea, 1e-9);
    EXPECT_NEAR(f->TotalOperacion(), c.total, kCentavo);
    ASSERT_EQ(Registrar(*f), 0);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 1);
    const QString wr = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = 'FCN'").arg(f->Numero);
    Comprobar({{"SELECT \"Total Items\" FROM TRVTAS" + wr, c.linea},
               {"SELECT \"Descuento items\" FROM TRVTAS" + wr, 18},
               {"SELECT \"Total Factura Sin Imp.\" FROM TRVTAS" + wr, c.neto},
               {"SELECT \"Total Operación\" FROM TRVTAS" + wr, c.total},
               {"SELECT Efectivo FROM TRVTAS" + wr, c.total},
               {"SELECT Total FROM TRIVTAS" + wr, c.linea},
               {"SELECT Descuento FROM TRIVTAS" + wr, 18},
               {"SELECT Costo FROM TRIVTAS" + wr, 120},
               {"SELECT \"Monto Total\" FROM TRCAJDIA" + wr, c.total},
               {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA" + wr, c.neto},
               {"SELECT \"Total con impuesto\" FROM TRLIBROS" + wr, c.total},
               {"SELECT \"Total sin impuesto\" FROM TRLIBROS" + wr, c.neto}});
    const char *base = c.cliente[0] == 'C' ? "Base imp. contribuyente" : "Base imp. no contrib.";
    const char *fiscal = c.cliente[0] == 'C' ? "Impuesto contribuyente" : "Impuesto no contrib.";
    Comprobar({{QStringLiteral("SELECT \"%1\" FROM TRLIBROS").arg(QString::fromUtf8(base)) + wr, c.neto},
               {QStringLiteral("SELECT \"%1\" FROM TRLIBROS").arg(QString::fromUtf8(fiscal)) + wr, c.impuestoFiscal}});
  }
}

// A quote of CN5 (5 % off of its own) made while the dollar is at 10, with a discount typed on a
// line, the volume discount of the quote and 30 of freight, invoiced once the dollar is at 12.
// Every range gives 2 %. The quote:
//   P1 4 x 100 less 40 typed = 360, tax 57.60; PU 3 x (5 x 10) = 150, tax 24; items 510;
//   its discount 2 % of 510 = 10.20 (the quote does not use the customer's own), freight 30;
//   net 510 - 10.20 + 30 = 529.80, tax 16 % = 84.77 (84.768), total 614.57.
// The invoice takes the lines, not the quote's discount or freight:
//   P1 keeps its 40 typed: 360, tax 57.60; PU at today's rate 5 x 12 = 60: 180, tax 28.80;
//   items 540; the customer's own 5 % = 27; its own freight typed 20;
//   net 540 - 27 + 20 = 533, tax 16 % = 85.28, total 618.28; adjustment 533 / 540;
//   the cash row's net 533, the book's base 533 and tax 85.28. PU's cost is the one the quote
//   recorded in bolívares, 3 x 2 x 10 = 60: the stored cost is taken back at the line's rate.
TEST_F(OrigenDinero, AQuoteInvoicedAfterTheDollarRoseTakesTodaysPriceAndTheInvoicesOwnDiscountAndFreight) {
  for (int i = 0; i < 3; ++i) contexto->RangoDescuento[i] = {1e9, 0.02};
  Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 10.0}, {"Moneda principal", false}});
  Fila(carpeta, "TBINVENT", {{"Id", "PU"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "US"},
                             {"Descripción", "Producto en dólares"}, {"Precio máximo", 5}, {"Costo actual", 2},
                             {"Costo promedio", 2}, {"Impuesto", 16}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  auto q = Abrir<TPresupuestoVenta>("CN5");
  Linea(*q, "P1", 4, 40);
  Linea(*q, "PU", 3);
  EXPECT_NEAR(q->Lineas[1].Precio, 50, 1e-9);
  q->DialogoFormaPago = [](TFormaPagoVenta &p) {
    EXPECT_NEAR(p.Descuento, 10.20, 1e-9);
    p.AsignarFlete(30);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*q), 0);
  const QString presupuesto = q->Numero;
  Comprobar({{"SELECT \"Total Items\" FROM TRTVTAS", 510},
             {"SELECT Descuento FROM TRTVTAS", 10.20},
             {"SELECT Flete FROM TRTVTAS", 30},
             {"SELECT \"Total Factura\" FROM TRTVTAS", 529.80},
             {"SELECT Impuesto FROM TRTVTAS", 84.77},
             {"SELECT \"Total Operación\" FROM TRTVTAS", 614.57}});

  datos.Sql("UPDATE TBMONEDA SET \"Factor cambio\" = 12 WHERE Id = 'US'");
  auto f = Factura();
  ASSERT_TRUE(f->CargarDocumento(presupuesto, PVT));
  ASSERT_EQ(f->Lineas.size(), 2);
  EXPECT_NEAR(f->Lineas[0].Total, 360, 1e-9);
  EXPECT_NEAR(f->Lineas[1].Precio, 60, 1e-9);
  EXPECT_NEAR(f->Lineas[1].Total, 180, 1e-9);
  EXPECT_NEAR(f->TotalItems(), 540, 1e-9);
  f->DialogoFormaPago = [](TFormaPagoVenta &p) {
    EXPECT_NEAR(p.Descuento, 27, 1e-9);
    EXPECT_NEAR(p.Flete, 0, 1e-9);
    p.AsignarFlete(20);
    EXPECT_NEAR(p.Total, 618.28, 1e-9);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*f), 0);
  Comprobar(Importes(f->Numero, 540, 27, 533, 85.28, 618.28));
  const QString w = QStringLiteral(" WHERE \"Tipo documento\" = 'FCN' AND \"Id Producto\" = '%1'");
  Comprobar({{"SELECT Flete FROM TRVTAS", 20},
             {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA", 533},
             {"SELECT Impuesto FROM TRCAJDIA", 85.28},
             {"SELECT \"Base imp. contribuyente\" FROM TRLIBROS", 533},
             {"SELECT \"Impuesto contribuyente\" FROM TRLIBROS", 85.28},
             {"SELECT Precio FROM TRIVTAS" + w.arg("P1"), 100},
             {"SELECT Descuento FROM TRIVTAS" + w.arg("P1"), 40},
             {"SELECT Total FROM TRIVTAS" + w.arg("P1"), 360},
             {"SELECT Precio FROM TRIVTAS" + w.arg("PU"), 60},
             {"SELECT Total FROM TRIVTAS" + w.arg("PU"), 180},
             {"SELECT Impuesto FROM TRIVTAS" + w.arg("PU"), 28.80},
             {"SELECT \"Factor cambio\" FROM TRIVTAS" + w.arg("PU"), 12},
             {"SELECT Costo FROM TRIVTAS" + w.arg("PU"), 60},
             {"SELECT \"Ajuste precio\" * 540 FROM TRIVTAS" + w.arg("PU"), 533},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'PU'", 97}});
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS UNION ALL SELECT Status FROM TRTIVTAS"), (QStringList{"F", "F", "F"}));
}

// A delivery note of 2 x P1 (200, tax 32) and 3 x P2 (150, tax 12) to CN1 is invoiced in two
// goes: the first invoice drops P2 and charges 200 + 32 = 232; the note stays open with P2 alone,
// which the second invoice loads and charges 150 + 12 = 162. The note took the stock; neither
// invoice takes it again. The note is used up by the second.
TEST_F(OrigenDinero, PartOfADeliveryNoteInvoicedThenTheRest) {
  const QString nota = Guardar<TNotaEntregaVenta>("CN1", [](TVentas &v) {
    Linea(v, "P1", 2);
    Linea(v, "P2", 3);
  });
  auto f = Factura();
  ASSERT_TRUE(f->CargarDocumento(nota, NET));
  ASSERT_EQ(f->Lineas.size(), 2);
  f->EliminarItem(1);
  ASSERT_EQ(f->Lineas.size(), 1);
  ASSERT_EQ(Registrar(*f), 0);
  const QString primera = f->Numero;
  Comprobar(Importes(primera, 200, 0, 200, 32, 232));
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS"), QStringList{"P"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || Status FROM TRTIVTAS ORDER BY Orden"), (QStringList{"P1/F", "P2/P"}));

  auto g = Factura();
  ASSERT_TRUE(g->CargarDocumento(nota, NET));
  ASSERT_EQ(g->Lineas.size(), 1);
  EXPECT_EQ(g->Lineas[0].Codigo, "P2");
  ASSERT_EQ(Registrar(*g), 0);
  Comprobar(Importes(g->Numero, 150, 0, 150, 12, 162));
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS UNION ALL SELECT Status FROM TRTIVTAS"), (QStringList{"F", "F", "F"}));
  Comprobar({{"SELECT SUM(\"Monto Total\") FROM TRCAJDIA", 394},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 98},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P2'", 97}});
}

// A template saved at its own prices, invoiced to a contributor at "Precio máximo", a contributor
// at "Precio mayor" and a non-contributor at "Precio mayor" (its prices hold the tax). The
// template's price stands whatever the customer's level; the product's own 10 % still applies at
// the "Precio máximo" level. No document discount.
//   PT 2 x 100 (its máximo; mayor would be 80) and 1 x 90 typed; P4 3 x 12.35; PD 1 x 200 less 10 %.
//   contributor: 200 + 90 + 37.05 + 180 = 507.05, tax 16 % = 81.13 (81.128), total 588.18;
//   non-contributor: 2 x 116 = 232, 104.40, 3 x 14.326 = 42.98 (42.978), 232 - 23.20 = 208.80;
//     588.18 with the tax inside: net 588.18 / 1.16 = 507.05, tax 81.13.
TEST_F(OrigenDinero, ATemplateInvoicedAtItsOwnPricesToCustomersOfOtherLevels) {
  for (int i = 0; i < 3; ++i) contexto->RangoDescuento[i] = {1e9, 0};
  Fila(carpeta, "TBCLIENT", {{"Id", "CM3"}, {"Nombre", "Mayorista"}, {"R.I.F.", "J-3"}, {"Denominación fiscal", "CN"},
                             {"Tipo de precio", "3"}});
  Fila(carpeta, "TBCLIENT", {{"Id", "NM3"}, {"Nombre", "Consumidor Mayor"}, {"Denominación fiscal", "NC"},
                             {"Tipo de precio", "3"}});
  Fila(carpeta, "TBINVENT", {{"Id", "PT"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto PT"}, {"Precio máximo", 100}, {"Precio oferta", 90},
                             {"Precio mayor", 80}, {"Precio mínimo", 70}, {"Costo actual", 40}, {"Costo promedio", 40},
                             {"Impuesto", 16}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  Producto("P4", 12.35, 16, 5);
  Producto("PD", 200, 16, 50);
  datos.Sql("UPDATE TBINVENT SET \"% Descuento\" = 10 WHERE Id = 'PD'");
  {
    TPlantillas p;
    p.Interfaz = &interfaz;
    ASSERT_TRUE(p.AbrirTablas(carpeta));
    p.NuevaPlantilla();
    p.SetIDPlantilla("SURTIDO");
    p.Nombre = "Surtido";
    const auto linea = [&p](const char *codigo, double cantidad) -> TInventarioItemPlantilla & {
      TInventarioItemPlantilla &l = p.AgregarLinea();
      l.AsignarCodigo(QString::fromLatin1(codigo));
      l.AsignarCantidad(cantidad);
      return l;
    };
    linea("PT", 2);
    linea("PT", 1).AsignarPrecio(90);
    linea("P4", 3);
    linea("PD", 1);
    ASSERT_TRUE(p.Registrar());
  }
  struct Caso {
    const char *cliente;
    QStringList lineas;  // product/price/total
    double items, neto, impuesto, total;
  } casos[] = {
      {"CN1", {"PT/100.0/200.0", "PT/90.0/90.0", "P4/12.35/37.05", "PD/200.0/180.0"}, 507.05, 507.05, 81.13, 588.18},
      {"CM3", {"PT/100.0/200.0", "PT/90.0/90.0", "P4/12.35/37.05", "PD/200.0/180.0"}, 507.05, 507.05, 81.13, 588.18},
      {"NM3", {"PT/116.0/232.0", "PT/104.4/104.4", "P4/14.326/42.98", "PD/232.0/208.8"}, 588.18, 507.05, 81.13, 588.18},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.cliente);
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS"})
      datos.Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    auto f = Factura(QString::fromLatin1(c.cliente));
    ASSERT_TRUE(f->CargarPlantilla("SURTIDO"));
    ASSERT_EQ(f->Lineas.size(), 4);
    ASSERT_EQ(Registrar(*f), 0);
    EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || ROUND(Precio, 4) || '/' || Total FROM TRIVTAS ORDER BY Orden"),
              c.lineas);
    const bool contribuyente = c.cliente[0] == 'C';
    Comprobar({{"SELECT \"Total Items\" FROM TRVTAS", c.items},
               {"SELECT \"Total Factura Sin Imp.\" FROM TRVTAS", c.neto},
               {"SELECT \"Total Operación\" FROM TRVTAS", c.total},
               {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA", c.neto},
               {"SELECT Impuesto FROM TRCAJDIA", c.impuesto},
               {"SELECT \"Monto Total\" FROM TRCAJDIA", c.total},
               {contribuyente ? "SELECT \"Base imp. contribuyente\" FROM TRLIBROS"
                              : "SELECT \"Base imp. no contrib.\" FROM TRLIBROS",
                c.neto},
               {contribuyente ? "SELECT \"Impuesto contribuyente\" FROM TRLIBROS"
                              : "SELECT \"Impuesto no contrib.\" FROM TRLIBROS",
                c.impuesto}});
  }
}

}  // namespace
