// Stored sales documents loaded into others, each saved first through its own object and the
// loading document's save read back with SQL: a quote loaded twice, two quotes of one customer in
// one invoice, a delivery note after a quote, the lines loaded back at the amounts they were
// stored with, and a registered invoice that is no pending one.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
#include "sales/presupuesto_venta.h"
#include "sales/punto_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::Numero;
using tarsel_test::Registrar;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;

// A line to type: product, quantity and, when above 0, a manual discount.
struct TLineaPrueba {
  const char *Codigo;
  double Cantidad;
  double Descuento = 0;
};

class CargaOrigenes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}});
    // A customer who buys at the offer price.
    Fila(carpeta, "TBCLIENT", {{"Id", "CN2"}, {"Nombre", "Ferretería Dos"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "2"}});
    // All at 10 (offer 8) without tax. P3: three delivered for two paid; P4: the same and 10 % off.
    Producto("P0", 0, 0, 0);
    Producto("P2", 0, 0, 0);
    Producto("P3", 3, 2, 0);
    Producto("P4", 3, 2, 10);
  }

  void Producto(const QString &id, double entregada, double pagada, double descuento) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", 10},
                               {"Precio oferta", 8}, {"Costo actual", 4}, {"Costo promedio", 4}, {"Impuesto", 0},
                               {"Exento de Impuesto", true}, {"Cantidad", 100}, {"Existencia Deposito 1", 100},
                               {"Cantidad entregada", entregada}, {"Cantidad pagada", pagada},
                               {"% Descuento", descuento}});
  }

  template <class Documento>
  std::unique_ptr<Documento> Abrir(const QString &cliente) {
    auto v = std::make_unique<Documento>();
    v->Interfaz = &interfaz;
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor("V1");
    return v;
  }
  std::unique_ptr<TFacturaVenta> Factura(const QString &cliente = "CN1") {
    auto f = Abrir<TFacturaVenta>(cliente);
    f->Gaveta = [] {};
    return f;
  }
  std::unique_ptr<TPuntodeVenta> PuntoDeVenta(const QString &cliente = "CN1") {
    auto f = Abrir<TPuntodeVenta>(cliente);
    f->Gaveta = [] {};
    return f;
  }
  static void Teclear(TVentas &v, std::initializer_list<TLineaPrueba> lineas) {
    for (const TLineaPrueba &l : lineas) {
      TInventarioItemVenta &linea = v.AgregarLinea();
      linea.AsignarCodigo(QString::fromLatin1(l.Codigo));
      linea.AsignarCantidad(l.Cantidad);
      if (l.Descuento > 0) linea.AsignarDescuento(l.Descuento);
    }
  }
  // A quote (or a delivery note) of `cliente` saved through its own object; its number.
  template <class Documento>
  QString Guardar(const QString &cliente, std::initializer_list<TLineaPrueba> lineas) {
    auto d = Abrir<Documento>(cliente);
    Teclear(*d, lineas);
    EXPECT_EQ(Registrar(*d), 0);
    return d->Numero;
  }
  // Saves a sale paid in cash to the cent (the till takes its cash before the save).
  static int Cobrar(TFacturaVenta &v) {
    if (dynamic_cast<TPuntodeVenta *>(&v) != nullptr) v.FormaPago.Efectivo = v.TotalOperacion();
    return Registrar(v);
  }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

// Loading the quote already in the sale again replaces its lines: what is saved is the quote
// once. The desk invoice keeps the lines typed by hand; the till starts over from the quote.
TEST_F(CargaOrigenes, TheSameQuoteLoadedTwiceIsInTheSaleOnce) {
  struct Caso {
    const char *nombre;
    bool tienda;
    QStringList filas;  // product|quantity of the sale's rows
    double existenciaP0;
  } casos[] = {
      {"invoice", false, {"P0|2.0", "P2|1.0"}, 98},
      {"point of sale", true, {"P0|2.0"}, 98},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    datos.Sql("DELETE FROM TRVTAS");
    datos.Sql("DELETE FROM TRIVTAS");
    datos.Sql("UPDATE TBINVENT SET Cantidad = 100, \"Existencia Deposito 1\" = 100");
    const QString presupuesto = Guardar<TPresupuestoVenta>("CN1", {{"P0", 2}});
    std::unique_ptr<TFacturaVenta> v = c.tienda ? PuntoDeVenta() : Factura();
    ASSERT_TRUE(v->CargarDocumento(presupuesto, PVT));
    Teclear(*v, {{"P2", 1}});
    ASSERT_TRUE(v->CargarDocumento(presupuesto, PVT));
    ASSERT_EQ(Cobrar(*v), 0);
    EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad FROM TRIVTAS ORDER BY \"Id Producto\""), c.filas);
    EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P0'"), c.existenciaP0);
    EXPECT_EQ(Col(QStringLiteral("SELECT Status FROM TRTVTAS WHERE Documento = '%1' AND \"Tipo documento\" = 'PVT'")
                      .arg(presupuesto)),
              QStringList{"F"});
  }
}

// Two quotes of one customer in one invoice: the invoice uses both up.
TEST_F(CargaOrigenes, TwoQuotesOfOneCustomerInOneInvoiceAreBothInvoiced) {
  const QString a = Guardar<TPresupuestoVenta>("CN1", {{"P0", 1}});
  const QString b = Guardar<TPresupuestoVenta>("CN1", {{"P2", 2}});
  auto v = Factura();
  ASSERT_TRUE(v->CargarDocumento(a, PVT));
  ASSERT_TRUE(v->CargarDocumento(b, PVT));
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad || '|' || \"Cargado de documento\" FROM TRIVTAS "
                "ORDER BY \"Id Producto\""),
            (QStringList{"P0|1.0|" + a, "P2|2.0|" + b}));
  EXPECT_EQ(Col("SELECT Documento || '|' || Status FROM TRTVTAS WHERE \"Tipo documento\" = 'PVT' ORDER BY Documento"),
            (QStringList{a + "|F", b + "|F"}));
  EXPECT_EQ(Col("SELECT DISTINCT Status FROM TRTIVTAS WHERE \"Tipo documento\" = 'PVT'"), QStringList{"F"});
  EXPECT_EQ(Col("SELECT Nota FROM TRVTAS"), QStringList{"Cancela Documento(s): PVT-" + a + ", PVT-" + b});
}

// Five quotes, the most an invoice loads, are all named in the note the invoice writes: 22 for
// "Cancela Documento(s): ", 14 for each "PVT-" and its number and 2 for each ", " make exactly the
// header's 100 characters of "Nota".
TEST_F(CargaOrigenes, FiveQuotesInOneInvoiceAreAllNamedInItsNote) {
  QStringList nombrados;
  auto v = Factura();
  for (int i = 0; i < 5; ++i) {
    const QString p = Guardar<TPresupuestoVenta>("CN1", {{i % 2 ? "P2" : "P0", 1}});
    ASSERT_TRUE(v->CargarDocumento(p, PVT));
    nombrados << "PVT-" + p;
  }
  ASSERT_EQ(Registrar(*v), 0);
  const QString nota = "Cancela Documento(s): " + nombrados.join(", ");
  EXPECT_EQ(nota.size(), 100);
  EXPECT_EQ(Col("SELECT Nota FROM TRVTAS"), QStringList{nota});
}

// A delivery note loaded while a quote is the sale's source leaves only the note's lines: the
// quote's and those typed by hand go. Without a quote before it, typed lines stay beside it.
TEST_F(CargaOrigenes, ADeliveryNoteAfterAQuoteDropsTheLinesTypedByHand) {
  struct Caso {
    const char *nombre;
    bool presupuesto;
    QStringList filas;
  } casos[] = {
      {"after a quote", true, {"P3|1.0"}},
      {"alone", false, {"P2|1.0", "P3|1.0"}},
  };
  const QString nota = Guardar<TNotaEntregaVenta>("CN1", {{"P3", 1}});
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    auto v = Factura();
    if (c.presupuesto) {
      ASSERT_TRUE(v->CargarDocumento(Guardar<TPresupuestoVenta>("CN1", {{"P0", 1}}), PVT));
    }
    Teclear(*v, {{"P2", 1}});
    ASSERT_TRUE(v->CargarDocumento(nota, NET));
    QStringList lineas;
    for (int i = 0; i < v->Lineas.size(); ++i)
      lineas << v->Lineas[i].Codigo + QLatin1Char('|') + QString::number(v->Lineas[i].Cantidad, 'f', 1);
    lineas.sort();
    EXPECT_EQ(lineas, c.filas);
  }
  // Saved, the sale holds the note's line alone.
  auto v = Factura();
  ASSERT_TRUE(v->CargarDocumento(Guardar<TPresupuestoVenta>("CN1", {{"P0", 1}}), PVT));
  Teclear(*v, {{"P2", 1}});
  ASSERT_TRUE(v->CargarDocumento(nota, NET));
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"),
            QStringList{"P3|1.0"});
}

// Every stored line comes back at the price, discount and promotion it was saved with:
//  P3 x 7 at 10, three for two: 2 groups paid as 2 + 1 unit = 50 (20 off by quantity);
//  P4 x 7 the same, less 10 % of 50 = 45;
//  P0 x 5 at the offer price 8 with 5 off by hand = 35.
TEST_F(CargaOrigenes, AStoredLineLoadedBackKeepsItsDiscounts) {
  struct Caso {
    const char *nombre;
    std::function<void()> preparar;  // saves the source and loads it into `venta`
    double total;                    // what the loading document stores for its lines
  };
  std::unique_ptr<TVentas> venta;
  auto factura = [&](const QString &cliente) {
    auto f = Factura(cliente);
    TFacturaVenta *p = f.get();
    venta = std::move(f);
    return p;
  };
  auto devolucion = [&](const QString &numero, TTransacciones tipo) {
    auto d = std::make_unique<TDevolucionVenta>();
    d->Interfaz = &interfaz;
    EXPECT_TRUE(d->AbrirTablas(carpeta));
    d->ElegirOrigen = [numero, tipo](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = numero;
      t = tipo;
      return true;
    };
    d->NuevoDocumento();
    venta = std::move(d);
  };
  auto facturado = [&](const QString &cliente, std::initializer_list<TLineaPrueba> lineas) {
    auto f = Factura(cliente);
    Teclear(*f, lineas);
    EXPECT_EQ(Registrar(*f), 0);
    return f->Numero;
  };
  const Caso casos[] = {
      {"quote into an invoice",
       [&] {
         const QString q = Guardar<TPresupuestoVenta>("CN1", {{"P3", 7}, {"P4", 7}});
         ASSERT_TRUE(factura("CN1")->CargarDocumento(q, PVT));
       },
       95},
      {"delivery note into an invoice",
       [&] {
         const QString n = Guardar<TNotaEntregaVenta>("CN2", {{"P0", 5, 5}});
         ASSERT_TRUE(factura("CN2")->CargarDocumento(n, NET));
       },
       35},
      {"quote into the point of sale",
       [&] {
         const QString q = Guardar<TPresupuestoVenta>("CN1", {{"P4", 7}});
         auto p = PuntoDeVenta();
         ASSERT_TRUE(p->CargarDocumento(q, PVT));
         venta = std::move(p);
       },
       45},
      {"invoice into a return", [&] { devolucion(facturado("CN1", {{"P3", 7}, {"P4", 7}}), FCN); }, 95},
      {"offer price with a manual discount into a return",
       [&] { devolucion(facturado("CN2", {{"P0", 5, 5}}), FCN); }, 35},
      {"pending invoice reopened",
       [&] {
         auto f = Factura("CN2");
         Teclear(*f, {{"P3", 7}, {"P0", 5, 5}});
         ASSERT_TRUE(f->RegistrarPendiente());
         const QString pendiente = f->Numero;
         f.reset();
         ASSERT_TRUE(factura("CN1")->CargarDocumento(pendiente, FCN));
       },
       // P3 at the offer price 8 for CN2: 2 groups x 2 x 8 + 8 = 40; P0 35.
       75},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRTVTAS", "TRTIVTAS", "TRCAJDIA", "TRLIBROS"})
      datos.Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    venta.reset();
    c.preparar();
    ASSERT_TRUE(venta);
    EXPECT_NEAR(venta->TotalItems(), c.total, 1e-9);
    const int r = dynamic_cast<TFacturaVenta *>(venta.get()) != nullptr ? Cobrar(*static_cast<TFacturaVenta *>(venta.get()))
                                                                       : Registrar(*venta);
    ASSERT_EQ(r, 0);
    const QString tipo = NombreTransaccion(venta->TipoDocumento());
    EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(Total) FROM TRIVTAS WHERE Documento = '%1' AND \"Tipo documento\" = '%2'")
                        .arg(venta->Numero, tipo)),
                c.total, 1e-9);
    EXPECT_NEAR(Num(QStringLiteral("SELECT \"Total Operación\" FROM TRVTAS WHERE Documento = '%1' AND "
                                   "\"Tipo documento\" = '%2'")
                        .arg(venta->Numero, tipo)),
                c.total, 1e-9);
  }
}

// Only a pending invoice is reopened: a registered one is not found as one, and its rows stay.
TEST_F(CargaOrigenes, ARegisteredInvoiceIsNeverReopenedAsPending) {
  auto f = Factura();
  Teclear(*f, {{"P0", 1}});
  ASSERT_EQ(Registrar(*f), 0);
  for (bool tienda : {false, true}) {
    SCOPED_TRACE(tienda);
    std::unique_ptr<TFacturaVenta> v = tienda ? PuntoDeVenta() : Factura();
    try {
      v->CargarDocumento(f->Numero, FCN);
      FAIL() << "reopened";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 1027);
    }
    EXPECT_FALSE(v->Reabierto);
    EXPECT_TRUE(v->Lineas.isEmpty());
  }
  EXPECT_EQ(Col("SELECT Documento || '|' || Status FROM TRVTAS"), QStringList{f->Numero + "|R"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRIVTAS"), 1);
}

// A registered quote or delivery note is no pending one either: its own load does not reopen it.
TEST_F(CargaOrigenes, ARegisteredQuoteOrNoteIsNeverReopenedAsPending) {
  const QString presupuesto = Guardar<TPresupuestoVenta>("CN1", {{"P0", 1}});
  const QString nota = Guardar<TNotaEntregaVenta>("CN1", {{"P2", 1}});
  auto recargar = [](TVentaAbierta &d, const QString &numero, TTransacciones tipo) {
    try {
      d.CargarDocumento(numero, tipo);
    } catch (const ETarsel &e) {
      return e.Numero();
    }
    return 0;
  };
  auto p = Abrir<TPresupuestoVenta>("CN1");
  EXPECT_EQ(recargar(*p, presupuesto, PVT), 1027);
  EXPECT_FALSE(p->Reabierto);
  auto n = Abrir<TNotaEntregaVenta>("CN1");
  EXPECT_EQ(recargar(*n, nota, NET), 1027);
  EXPECT_FALSE(n->Reabierto);
  EXPECT_TRUE(p->Lineas.isEmpty() && n->Lineas.isEmpty());
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || Status FROM TRTVTAS ORDER BY \"Tipo documento\""),
            (QStringList{"NET|P", "PVT|P"}));
}

}  // namespace
