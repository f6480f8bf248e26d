// A document loaded from another after the world moved in between: the exchange rate, the
// product's price, its promotion ("% Descuento"), its cost, the customer's price level or tax
// class, the provider's tax class. Every pair of documents that loads another is saved once, one
// thing is changed, the loading document is saved, and what it stored (line, header, cash and
// book rows) is read back with SQL against figures worked out by hand.
//
// What a loaded line keeps and what it works out again:
// - a sales line keeps the stored price in the product's currency: it is turned into today's
//   rate, except in a return, which gives back what was paid, at the sale's rate;
// - its discount is the stored one ("% Descuento" of the row), and a quantity offer begun since
//   is not given either; a template stores no discount, and its line takes the product's
//   percentage and offer of today;
// - its cost is the stored one, except in a pending document reopened (the load does not take a
//   pending row's cost back) and a template (none stored), which take the product's of today;
// - the price level of the customer does not reprice a stored line;
// - a customer who became a non-contributor pays what the stored line charged, now with the
//   tax inside the price (the stored price plus its tax); a return keeps its source's class and
//   gives back the line as it was charged;
// - a purchase line keeps its stored cost at its stored rate, and the sale prices it stored;
//   the purchase book's columns follow the provider's class when the loading document is saved.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/orden_compra.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
#include "sales/plantillas.h"
#include "sales/presupuesto_venta.h"
#include "sales/punto_venta.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;

constexpr double kCentavo = 0.005;

// What moves between the two documents.
enum class Cambio { Tasa, Precio, Promocion, Costo, Nivel, Clase };

const char *Nombre(Cambio c) {
  switch (c) {
    case Cambio::Tasa: return "rate 4 -> 5";
    case Cambio::Precio: return "price 100 -> 120";
    case Cambio::Promocion: return "promotion 0 -> 10 %";
    case Cambio::Costo: return "cost 40 -> 50";
    case Cambio::Nivel: return "customer's level 1 -> 2";
    case Cambio::Clase: return "tax class CN -> NC (provider NA -> ET)";
  }
  return "";
}

class CargaTrasCambios : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    tarsel_test::MaestrosVentas(carpeta);
    for (int i = 0; i < 3; ++i) contexto->RangoDescuento[i] = {1e9, 0};
    Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}});
    Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}});
    // P1: 100 (offer 90) + 16 %, cost 40. PU: 10 dollars + 16 %, cost 5 dollars.
    Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Precio oferta", 90},
                               {"Impuesto", 16}, {"Cantidad máxima", 1000}});
    Fila(carpeta, "TBINVENT", {{"Id", "PU"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "US"},
                               {"Descripción", "Producto PU"}, {"Precio máximo", 10}, {"Costo actual", 5},
                               {"Costo promedio", 5}, {"Impuesto", 16}, {"Cantidad máxima", 1000}});
  }

  // The world as it was before each case, with no document in it.
  void Reiniciar() {
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRTVTAS", "TRTIVTAS", "TRCAJDIA", "TRLIBROS", "TRCXC", "TRCMPS",
                          "TRICMPS", "TRTCMPS", "TRTICMPS", "TRCXP"})
      datos.Sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    datos.Sql("UPDATE TBMONEDA SET \"Factor cambio\" = 4 WHERE Id = 'US'");
    datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 100, \"% Descuento\" = 0, \"Cantidad entregada\" = 0, "
              "\"Cantidad pagada\" = 0, \"Costo actual\" = 40, \"Costo promedio\" = 40, Cantidad = 100, "
              "\"Existencia Deposito 1\" = 100 WHERE Id = 'P1'");
    datos.Sql("UPDATE TBINVENT SET Cantidad = 100, \"Existencia Deposito 1\" = 100, \"Precio máximo\" = 10, "
              "\"Costo actual\" = 5, \"Costo promedio\" = 5 WHERE Id = 'PU'");
    datos.Sql("UPDATE TBCLIENT SET \"Denominación fiscal\" = 'CN', \"Tipo de precio\" = '1' WHERE Id = 'C1'");
    datos.Sql("UPDATE TBPROVEE SET \"Denominación fiscal\" = 'NA' WHERE Id = 'PR1'");
  }
  void Cambiar(Cambio c) {
    switch (c) {
      case Cambio::Tasa: datos.Sql("UPDATE TBMONEDA SET \"Factor cambio\" = 5 WHERE Id = 'US'"); break;
      case Cambio::Precio: datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 120 WHERE Id = 'P1'"); break;
      case Cambio::Promocion: datos.Sql("UPDATE TBINVENT SET \"% Descuento\" = 10 WHERE Id = 'P1'"); break;
      case Cambio::Costo:
        datos.Sql("UPDATE TBINVENT SET \"Costo actual\" = 50, \"Costo promedio\" = 50 WHERE Id = 'P1'");
        break;
      case Cambio::Nivel: datos.Sql("UPDATE TBCLIENT SET \"Tipo de precio\" = '2' WHERE Id = 'C1'"); break;
      case Cambio::Clase:
        datos.Sql("UPDATE TBCLIENT SET \"Denominación fiscal\" = 'NC' WHERE Id = 'C1'");
        datos.Sql("UPDATE TBPROVEE SET \"Denominación fiscal\" = 'ET' WHERE Id = 'PR1'");
        break;
    }
  }
  static QString Producto(Cambio c) { return c == Cambio::Tasa ? QStringLiteral("PU") : QStringLiteral("P1"); }

  double Num(const QString &sql) const { return tarsel_test::Numero(carpeta, sql); }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  tarsel_test::TInterfazVentasPrueba interfaz;
  tarsel_test::TInterfazComprasPrueba interfazCompras;
};

// ---- Sales ------------------------------------------------------------------------------------

// The pairs of sales documents: what is saved first, and what loads it.
enum class ParVenta { PresupuestoFactura, PresupuestoCaja, NotaFactura, FacturaDevolucion, CajaDevolucion,
                      FacturaPendiente, CajaPendiente, PlantillaFactura };

const char *Nombre(ParVenta p) {
  switch (p) {
    case ParVenta::PresupuestoFactura: return "quote -> desk invoice";
    case ParVenta::PresupuestoCaja: return "quote -> till";
    case ParVenta::NotaFactura: return "delivery note -> invoice";
    case ParVenta::FacturaDevolucion: return "desk invoice -> return";
    case ParVenta::CajaDevolucion: return "till sale -> return";
    case ParVenta::FacturaPendiente: return "pending invoice reopened";
    case ParVenta::CajaPendiente: return "pending till sale reopened";
    case ParVenta::PlantillaFactura: return "template -> invoice";
  }
  return "";
}

// One cell: the loading document's one line (price, total, tax kept by the line, cost) and its
// document figures (net, total). It is paid half in cash and half on credit: the cash row holds
// the total and the two halves, the book row the total and the net (negated in a return), the
// account row (the invoice's receivable, the return's credit note) half the total, half the net
// and half the tax.
struct CeldaVenta {
  ParVenta par;
  Cambio cambio;
  double precio, total, impuestoLinea, costo, neto, totalOperacion;
};

class CargaVentas : public CargaTrasCambios {
 protected:
  template <class Documento>
  std::unique_ptr<Documento> Abrir() {
    auto v = std::make_unique<Documento>();
    v->Interfaz = &interfaz;
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    return v;
  }
  template <class Documento>
  std::unique_ptr<Documento> ConCliente() {
    auto v = Abrir<Documento>();
    v->AsignarCliente("C1");
    v->AsignarVendedor("V1");
    TInventarioItemVenta &l = v->AgregarLinea();
    l.AsignarCodigo(producto);
    l.AsignarCantidad(cantidad);
    return v;
  }
  // Half in cash and half on credit (every total here is an even number of cents), at the till
  // or through the payment dialog.
  static void Pagar(TVentas &v) {
    v.FormaPago.Efectivo = v.FormaPago.Credito = v.TotalOperacion() / 2;
  }
  static std::function<bool(TFormaPagoVenta &)> Dialogo(double total) {
    return [total](TFormaPagoVenta &p) {
      p.Efectivo = p.Credito = total / 2;
      p.AsignarDias(30);
      p.Registrar();
      return p.Aceptado;
    };
  }

  // The first document, saved; its number.
  QString Origen(ParVenta par) {
    switch (par) {
      case ParVenta::PresupuestoFactura:
      case ParVenta::PresupuestoCaja: {
        auto p = ConCliente<TPresupuestoVenta>();
        EXPECT_EQ(tarsel_test::Registrar(*p), 0);
        return p->Numero;
      }
      case ParVenta::NotaFactura: {
        auto n = ConCliente<TNotaEntregaVenta>();
        EXPECT_EQ(tarsel_test::Registrar(*n), 0);
        return n->Numero;
      }
      case ParVenta::FacturaDevolucion:
      case ParVenta::FacturaPendiente: {
        auto f = ConCliente<TFacturaVenta>();
        f->Gaveta = [] {};
        f->DialogoFormaPago = Dialogo(f->TotalOperacion());
        if (par == ParVenta::FacturaPendiente) EXPECT_TRUE(f->RegistrarPendiente());
        else EXPECT_EQ(tarsel_test::Registrar(*f), 0);
        return f->Numero;
      }
      case ParVenta::CajaDevolucion:
      case ParVenta::CajaPendiente: {
        auto v = ConCliente<TPuntodeVenta>();
        v->Gaveta = [] {};
        if (par == ParVenta::CajaDevolucion) Pagar(*v);
        if (par == ParVenta::CajaPendiente) EXPECT_TRUE(v->RegistrarPendiente());
        else EXPECT_EQ(tarsel_test::Registrar(*v), 0);
        return v->Numero;
      }
      case ParVenta::PlantillaFactura: {
        TPlantillas p;
        p.Interfaz = &interfaz;
        EXPECT_TRUE(p.AbrirTablas(carpeta));
        p.NuevaPlantilla();
        p.SetIDPlantilla("BASICA");
        p.Nombre = "Básica";
        TInventarioItemPlantilla &l = p.AgregarLinea();
        l.AsignarCodigo(producto);
        l.AsignarCantidad(cantidad);
        EXPECT_TRUE(p.Registrar());
        return QStringLiteral("BASICA");
      }
    }
    return {};
  }

  // The second document, loaded from the first and saved; its number and type.
  QPair<QString, QString> Destino(ParVenta par, const QString &origen) {
    switch (par) {
      case ParVenta::FacturaDevolucion:
      case ParVenta::CajaDevolucion: {
        auto d = tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, origen, FCR, cantidad);
        d->DialogoFormaPago = Dialogo(d->TotalOperacion());
        EXPECT_EQ(tarsel_test::Registrar(*d), 0);
        return {d->Numero, QStringLiteral("DEV")};
      }
      case ParVenta::PresupuestoCaja:
      case ParVenta::CajaPendiente: {
        auto v = Abrir<TPuntodeVenta>();
        v->Gaveta = [] {};
        EXPECT_TRUE(v->CargarDocumento(origen, par == ParVenta::PresupuestoCaja ? PVT : FCN));
        Pagar(*v);
        EXPECT_EQ(tarsel_test::Registrar(*v), 0);
        return {v->Numero, QStringLiteral("FCR")};
      }
      default: {
        auto f = Abrir<TFacturaVenta>();
        f->Gaveta = [] {};
        if (par == ParVenta::PlantillaFactura) {
          f->AsignarCliente("C1");
          f->AsignarVendedor("V1");
          EXPECT_TRUE(f->CargarPlantilla(origen));
        } else {
          const TTransacciones tipo = par == ParVenta::NotaFactura ? NET : par == ParVenta::FacturaPendiente ? FCN : PVT;
          EXPECT_TRUE(f->CargarDocumento(origen, tipo));
        }
        EXPECT_EQ(f->Lineas.size(), 1);
        f->DialogoFormaPago = Dialogo(f->TotalOperacion());
        EXPECT_EQ(tarsel_test::Registrar(*f), 0);
        return {f->Numero, QStringLiteral("FCR")};
      }
    }
  }

  QString producto;
  double cantidad = 1;
};

// Base figures, one unit: P1 100 + 16 = 116, cost 40; PU 10 x 4 = 40 + 6.40 = 46.40, cost 5 x 4 =
// 20. After the change:
// - rate 5: PU at 10 x 5 = 50 + 8 = 58 where the stored price is turned into today's rate; the
//   stored cost 20 stays (20 / 5 = 4 dollars at 5), but a pending one is today's: 5 x 5 = 25.
//   A return gives back 40 + 6.40 = 46.40 at factor 4. A template stores 40 in bolívares and no
//   rate: 40 + 6.40, cost 5 x 5 = 25.
// - price 120: the stored 100 stands: 116.
// - promotion 10 %: the stored line had none: 116; a template's line takes it:
//   100 - 10 = 90 + 14.40 = 104.40.
// - cost 50: the stored cost 40 stands; a pending row or a template takes 50; the price 116.
// - level 2 (offer 90): the stored 100 stands: 116.
// - non-contributor: the stored 100 is a price without tax, which becomes 116 with the tax inside:
//   the total 116, its net 116 / 1.16 = 100; the line keeps no tax of its own (0). A template
//   adds the tax to its price the same way. A return gives back what its source charged, under
//   the source's class: the contributor's 100 + 16 = 116, the line keeping its 16.
const CeldaVenta kCeldasVenta[] = {
    // clang-format off
    // pair                            change              price   total  tax   cost  net  total op.
    {ParVenta::PresupuestoFactura, Cambio::Tasa,        50,    50,    8,     20,   50,  58},
    {ParVenta::PresupuestoFactura, Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoFactura, Cambio::Promocion,   100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoFactura, Cambio::Costo,       100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoFactura, Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoFactura, Cambio::Clase,       116,   116,   0,     40,   100, 116},
    {ParVenta::PresupuestoCaja,    Cambio::Tasa,        50,    50,    8,     20,   50,  58},
    {ParVenta::PresupuestoCaja,    Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoCaja,    Cambio::Promocion,   100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoCaja,    Cambio::Costo,       100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoCaja,    Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::PresupuestoCaja,    Cambio::Clase,       116,   116,   0,     40,   100, 116},
    {ParVenta::NotaFactura,        Cambio::Tasa,        50,    50,    8,     20,   50,  58},
    {ParVenta::NotaFactura,        Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::NotaFactura,        Cambio::Promocion,   100,   100,   16,    40,   100, 116},
    {ParVenta::NotaFactura,        Cambio::Costo,       100,   100,   16,    40,   100, 116},
    {ParVenta::NotaFactura,        Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::NotaFactura,        Cambio::Clase,       116,   116,   0,     40,   100, 116},
    {ParVenta::FacturaDevolucion,  Cambio::Tasa,        40,    40,    6.40,  20,   40,  46.40},
    {ParVenta::FacturaDevolucion,  Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaDevolucion,  Cambio::Promocion,   100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaDevolucion,  Cambio::Costo,       100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaDevolucion,  Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaDevolucion,  Cambio::Clase,       100,   100,   16,    40,   100, 116},
    {ParVenta::CajaDevolucion,     Cambio::Tasa,        40,    40,    6.40,  20,   40,  46.40},
    {ParVenta::CajaDevolucion,     Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::CajaDevolucion,     Cambio::Promocion,   100,   100,   16,    40,   100, 116},
    {ParVenta::CajaDevolucion,     Cambio::Costo,       100,   100,   16,    40,   100, 116},
    {ParVenta::CajaDevolucion,     Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::CajaDevolucion,     Cambio::Clase,       100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaPendiente,   Cambio::Tasa,        50,    50,    8,     25,   50,  58},
    {ParVenta::FacturaPendiente,   Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaPendiente,   Cambio::Promocion,   100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaPendiente,   Cambio::Costo,       100,   100,   16,    50,   100, 116},
    {ParVenta::FacturaPendiente,   Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::FacturaPendiente,   Cambio::Clase,       116,   116,   0,     40,   100, 116},
    {ParVenta::CajaPendiente,      Cambio::Tasa,        50,    50,    8,     25,   50,  58},
    {ParVenta::CajaPendiente,      Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::CajaPendiente,      Cambio::Promocion,   100,   100,   16,    40,   100, 116},
    {ParVenta::CajaPendiente,      Cambio::Costo,       100,   100,   16,    50,   100, 116},
    {ParVenta::CajaPendiente,      Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::CajaPendiente,      Cambio::Clase,       116,   116,   0,     40,   100, 116},
    {ParVenta::PlantillaFactura,   Cambio::Tasa,        40,    40,    6.40,  25,   40,  46.40},
    {ParVenta::PlantillaFactura,   Cambio::Precio,      100,   100,   16,    40,   100, 116},
    {ParVenta::PlantillaFactura,   Cambio::Promocion,   100,   90,    14.40, 40,   90,  104.40},
    {ParVenta::PlantillaFactura,   Cambio::Costo,       100,   100,   16,    50,   100, 116},
    {ParVenta::PlantillaFactura,   Cambio::Nivel,       100,   100,   16,    40,   100, 116},
    {ParVenta::PlantillaFactura,   Cambio::Clase,       116,   116,   0,     40,   100, 116},
    // clang-format on
};

TEST_F(CargaVentas, EveryPairAfterEachChange) {
  for (const CeldaVenta &c : kCeldasVenta) {
    SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(Nombre(c.par)), QString::fromLatin1(Nombre(c.cambio)))
                     .toStdString());
    Reiniciar();
    producto = Producto(c.cambio);
    const QString origen = Origen(c.par);
    ASSERT_FALSE(origen.isEmpty());
    Cambiar(c.cambio);
    const auto [numero, tipo] = Destino(c.par, origen);
    ASSERT_FALSE(numero.isEmpty());
    const QString fila = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = '%2'").arg(numero, tipo);
    const double signo = tipo == QLatin1String("DEV") ? -1 : 1;
    const struct {
      const char *sql;
      double esperado;
    } montos[] = {
        {"SELECT Precio FROM TRIVTAS", c.precio},
        {"SELECT Total FROM TRIVTAS", c.total},
        {"SELECT Impuesto FROM TRIVTAS", c.impuestoLinea},
        {"SELECT Costo FROM TRIVTAS", c.costo},
        {"SELECT \"Total Factura Sin Imp.\" FROM TRVTAS", c.neto},
        {"SELECT \"Total Operación\" FROM TRVTAS", c.totalOperacion},
        {"SELECT Efectivo FROM TRVTAS", c.totalOperacion / 2},
        {"SELECT \"Crédito\" FROM TRVTAS", c.totalOperacion / 2},
        {"SELECT \"Monto Total\" FROM TRCAJDIA", c.totalOperacion},
        {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA", c.neto},
        {"SELECT Efectivo FROM TRCAJDIA", c.totalOperacion / 2},
        {"SELECT \"Crédito\" FROM TRCAJDIA", c.totalOperacion / 2},
        {"SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA", c.neto / 2},
        {"SELECT \"Total con impuesto\" FROM TRLIBROS", signo * c.totalOperacion},
        {"SELECT \"Total sin impuesto\" FROM TRLIBROS", signo * c.neto},
    };
    for (const auto &m : montos)
      EXPECT_NEAR(Num(QString::fromUtf8(m.sql) + fila), m.esperado, kCentavo) << m.sql;
    // The account row: the invoice's own receivable, or the return's credit note, which leaves
    // nothing owed on the invoice it gives back in full.
    const QString cuenta = tipo == QLatin1String("DEV")
                               ? QStringLiteral(" FROM TRCXC WHERE \"Tipo documento\" = 'NCR'")
                               : QStringLiteral(" FROM TRCXC WHERE \"Tipo documento\" = 'FCR' AND Documento = '%1'").arg(numero);
    // The credit note is a part of the invoice's receivable like a payment: a customer who is no
    // longer a contributor keeps no tax on it, as on his payments.
    const bool sinImpuesto = tipo == QLatin1String("DEV") && c.cambio == Cambio::Clase;
    EXPECT_NEAR(Num("SELECT \"Monto total\"" + cuenta), c.totalOperacion / 2, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Monto neto\"" + cuenta), (sinImpuesto ? c.totalOperacion : c.neto) / 2, kCentavo);
    EXPECT_NEAR(Num("SELECT Impuesto" + cuenta), sinImpuesto ? 0 : (c.totalOperacion - c.neto) / 2, kCentavo);
    if (tipo == QLatin1String("DEV")) {
      EXPECT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0, kCentavo);
    }
  }
}

// The other way: a non-contributor's 116 (100 + 16 inside the price) loaded after the customer
// became a contributor: a quote invoiced is 100 net + 16 of tax, 116 again; an invoice returned
// gives back its 116 as it was charged, the tax inside the price (the line keeps none of its own).
TEST_F(CargaVentas, ANonContributorWhoBecameAContributorPaysWhatTheStoredLineCharged) {
  const struct {
    ParVenta par;
    double precio, impuesto;
  } casos[] = {{ParVenta::PresupuestoFactura, 100, 16}, {ParVenta::FacturaDevolucion, 116, 0}};
  for (const auto &[par, precio, impuesto] : casos) {
    SCOPED_TRACE(Nombre(par));
    Reiniciar();
    producto = QStringLiteral("P1");
    datos.Sql("UPDATE TBCLIENT SET \"Denominación fiscal\" = 'NC' WHERE Id = 'C1'");
    const QString origen = Origen(par);
    EXPECT_NEAR(Num("SELECT Precio FROM TRIVTAS UNION ALL SELECT Precio FROM TRTIVTAS"), 116, kCentavo);
    datos.Sql("UPDATE TBCLIENT SET \"Denominación fiscal\" = 'CN' WHERE Id = 'C1'");
    const auto [numero, tipo] = Destino(par, origen);
    const QString fila = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = '%2'").arg(numero, tipo);
    EXPECT_NEAR(Num("SELECT Precio FROM TRIVTAS" + fila), precio, kCentavo);
    EXPECT_NEAR(Num("SELECT Impuesto FROM TRIVTAS" + fila), impuesto, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Total Operación\" FROM TRVTAS" + fila), 116, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Monto Total\" FROM TRCAJDIA" + fila), 116, kCentavo);
  }
}

// A customer's tax class moved between the stored document and the one that loads it. An
// invoice (at the desk or the till, of a quote or a pending invoice) is a new fiscal document:
// its tax follows the customer's class on its date, on the price the customer was offered (P1's
// 100 without tax). A return gives back what its source charged, line by line, and its book row
// says the source's class. One unit of P1, 100 + 16 %:
// - exempt -> contributor: 100 + 16 = 116, the line keeps its 16; book CN 100 / 16.
// - exempt -> non-contributor: 100 + 16 % inside = 116, the line keeps none of its own; book NC
//   116 / 1.16 = 100 and 116 - 100 = 16.
// - contributor or non-contributor -> exempt: the net 100 (116 / 1.16 for the price that held the
//   tax), no tax; book EX 100 / 0.
// - a return of a contributor's 116 (100 + 16): 116 back at 100 + 16, book CN -100 / -16, whatever
//   the customer became (exempt or non-contributor); of a non-contributor's 116 (tax inside): 116
//   back, the line keeping no tax of its own, book NC -100 / -16; of an exempt sale of 100: 100
//   back without tax, book EX -100 / 0.
struct CeldaClase {
  ParVenta par;
  const char *antes, *despues;
  double precio, impuestoLinea, neto, totalOperacion;
  const char *libro;
  double base, impuesto;
};

const CeldaClase kCeldasClase[] = {
    // clang-format off
    // pair                          before after  price  line tax net  total op. book  base  tax
    {ParVenta::PresupuestoFactura, "EX", "CN", 100,   16,      100, 116,      "CN", 100,  16},
    {ParVenta::PresupuestoFactura, "EX", "NC", 116,   0,       100, 116,      "NC", 100,  16},
    {ParVenta::PresupuestoFactura, "CN", "EX", 100,   0,       100, 100,      "EX", 100,  0},
    {ParVenta::PresupuestoFactura, "NC", "EX", 100,   0,       100, 100,      "EX", 100,  0},
    {ParVenta::FacturaPendiente,   "EX", "CN", 100,   16,      100, 116,      "CN", 100,  16},
    {ParVenta::FacturaPendiente,   "EX", "NC", 116,   0,       100, 116,      "NC", 100,  16},
    {ParVenta::FacturaPendiente,   "CN", "EX", 100,   0,       100, 100,      "EX", 100,  0},
    {ParVenta::FacturaPendiente,   "NC", "EX", 100,   0,       100, 100,      "EX", 100,  0},
    {ParVenta::PresupuestoCaja,    "EX", "CN", 100,   16,      100, 116,      "CN", 100,  16},
    {ParVenta::PresupuestoCaja,    "EX", "NC", 116,   0,       100, 116,      "NC", 100,  16},
    {ParVenta::PresupuestoCaja,    "NC", "EX", 100,   0,       100, 100,      "EX", 100,  0},
    {ParVenta::FacturaDevolucion,  "EX", "CN", 100,   0,       100, 100,      "EX", -100, 0},
    {ParVenta::FacturaDevolucion,  "EX", "NC", 100,   0,       100, 100,      "EX", -100, 0},
    {ParVenta::FacturaDevolucion,  "CN", "EX", 100,   16,      100, 116,      "CN", -100, -16},
    {ParVenta::FacturaDevolucion,  "NC", "EX", 116,   0,       100, 116,      "NC", -100, -16},
    {ParVenta::FacturaDevolucion,  "CN", "NC", 100,   16,      100, 116,      "CN", -100, -16},
    {ParVenta::FacturaDevolucion,  "NC", "CN", 116,   0,       100, 116,      "NC", -100, -16},
    {ParVenta::CajaDevolucion,     "EX", "CN", 100,   0,       100, 100,      "EX", -100, 0},
    {ParVenta::CajaDevolucion,     "CN", "EX", 100,   16,      100, 116,      "CN", -100, -16},
    {ParVenta::CajaDevolucion,     "NC", "CN", 116,   0,       100, 116,      "NC", -100, -16},
    // clang-format on
};

TEST_F(CargaVentas, TaxFollowsTheClassOnAnInvoicesDateAndAReturnGivesBackWhatItsSourceCharged) {
  for (const CeldaClase &c : kCeldasClase) {
    SCOPED_TRACE(QStringLiteral("%1, %2 -> %3").arg(QString::fromLatin1(Nombre(c.par)), QString::fromLatin1(c.antes),
                                                     QString::fromLatin1(c.despues))
                     .toStdString());
    Reiniciar();
    producto = QStringLiteral("P1");
    auto clase = [&](const char *cl) {
      datos.Sql(QStringLiteral("UPDATE TBCLIENT SET \"Denominación fiscal\" = '%1' WHERE Id = 'C1'").arg(QString::fromLatin1(cl)));
    };
    clase(c.antes);
    const QString origen = Origen(c.par);
    ASSERT_FALSE(origen.isEmpty());
    clase(c.despues);
    const auto [numero, tipo] = Destino(c.par, origen);
    ASSERT_FALSE(numero.isEmpty());
    const QString fila = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = '%2'").arg(numero, tipo);
    const double signo = tipo == QLatin1String("DEV") ? -1 : 1;
    const bool contribuyente = QLatin1String(c.libro) == QLatin1String("CN");
    const QString base = contribuyente ? "\"Base imp. contribuyente\"" : "\"Base imp. no contrib.\"";
    const QString impuesto = contribuyente ? "\"Impuesto contribuyente\"" : "\"Impuesto no contrib.\"";
    const QString otraBase = contribuyente ? "\"Base imp. no contrib.\"" : "\"Base imp. contribuyente\"";
    const struct {
      QString sql;
      double esperado;
    } montos[] = {
        {"SELECT Precio FROM TRIVTAS", c.precio},
        {"SELECT Total FROM TRIVTAS", c.precio},
        {"SELECT Impuesto FROM TRIVTAS", c.impuestoLinea},
        {"SELECT \"Base imponible\" FROM TRIVTAS", c.neto},
        {"SELECT \"Impuesto fiscal\" FROM TRIVTAS", c.totalOperacion - c.neto},
        {"SELECT \"Total Factura Sin Imp.\" FROM TRVTAS", c.neto},
        {"SELECT Impuesto FROM TRVTAS", c.totalOperacion - c.precio},
        {"SELECT \"Total Operación\" FROM TRVTAS", c.totalOperacion},
        {"SELECT \"Monto Total\" FROM TRCAJDIA", c.totalOperacion},
        {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA", c.neto},
        {"SELECT \"Total con impuesto\" FROM TRLIBROS", signo * c.totalOperacion},
        {"SELECT \"Total sin impuesto\" FROM TRLIBROS", signo * c.neto},
        {"SELECT " + base + " FROM TRLIBROS", c.base},
        {"SELECT " + impuesto + " FROM TRLIBROS", c.impuesto},
        {"SELECT " + otraBase + " FROM TRLIBROS", 0},
    };
    for (const auto &m : montos) EXPECT_NEAR(Num(m.sql + fila), m.esperado, kCentavo) << m.sql.toStdString();
    EXPECT_EQ(tarsel_test::Columna(carpeta, "SELECT \"Tipo impuesto\" FROM TRLIBROS" + fila), QStringList{QString::fromLatin1(c.libro)});
  }
}

// A quantity offer (take 3, pay 2) begun after 3 x P1 were stored at 300 + 48 = 348: a stored
// line keeps what it charged, 348, also in the return that gives it back; a template stores no
// promotion, and its 3 units take today's offer: 2 x 100 = 200 + 32 = 232.
TEST_F(CargaVentas, AQuantityOfferBegunSinceIsGivenOnlyToATemplatesLine) {
  const struct {
    ParVenta par;
    double total;
  } casos[] = {{ParVenta::PresupuestoFactura, 348}, {ParVenta::FacturaDevolucion, 348},
               {ParVenta::FacturaPendiente, 348}, {ParVenta::PlantillaFactura, 232}};
  for (const auto &c : casos) {
    SCOPED_TRACE(Nombre(c.par));
    Reiniciar();
    producto = QStringLiteral("P1");
    cantidad = 3;
    const QString origen = Origen(c.par);
    datos.Sql("UPDATE TBINVENT SET \"Cantidad entregada\" = 3, \"Cantidad pagada\" = 2 WHERE Id = 'P1'");
    const auto [numero, tipo] = Destino(c.par, origen);
    const QString fila = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = '%2'").arg(numero, tipo);
    EXPECT_NEAR(Num("SELECT \"Total Operación\" FROM TRVTAS" + fila), c.total, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Monto Total\" FROM TRCAJDIA" + fila), c.total, kCentavo);
  }
}

// ---- Purchases --------------------------------------------------------------------------------

enum class ParCompra { OrdenFactura, NotaFactura, FacturaDevolucion, FacturaPendiente, OrdenPendiente, NotaPendiente };

const char *Nombre(ParCompra p) {
  switch (p) {
    case ParCompra::OrdenFactura: return "purchase order -> purchase invoice";
    case ParCompra::NotaFactura: return "delivery note -> purchase invoice";
    case ParCompra::FacturaDevolucion: return "purchase invoice -> purchase return";
    case ParCompra::FacturaPendiente: return "pending purchase invoice reopened";
    case ParCompra::OrdenPendiente: return "pending purchase order reopened";
    case ParCompra::NotaPendiente: return "pending purchase delivery note reopened";
  }
  return "";
}

// What a purchase puts on credit, the rest in cash: 10 of 46.40 or of 23.20, so that the
// payable's share of the header's tax is no whole number of cents before it is rounded.
constexpr double kCredito = 10;

// One cell: the loading document's line (cost, total, the sale price it sets) and its total; the
// book's base goes to the national or the import columns by the provider's class. A document
// that brings the goods in sets the product's current and previous cost (in the product's
// currency) to the line's; 0 where the loading document leaves the product's costs alone.
struct CeldaCompra {
  ParCompra par;
  Cambio cambio;
  double costo, total, precioNuevo, totalOperacion;
  bool importacion;
  double costoProducto;
};

class CargaCompras : public CargaTrasCambios {
 protected:
  void SetUp() override {
    CargaTrasCambios::SetUp();
    // A provider who gives credit: the payment dialog shows its credit row.
    datos.Sql("UPDATE TBPROVEE SET \"Días de crédito\" = 30 WHERE Id = 'PR1'");
  }
  template <class Documento>
  std::unique_ptr<Documento> Abrir(const QString &proveedor) {
    auto c = std::make_unique<Documento>();
    c->Interfaz = &interfazCompras;
    EXPECT_TRUE(c->AbrirTablas(carpeta));
    c->NuevoDocumento();
    if (!proveedor.isEmpty()) c->AsignarProveedor(proveedor);
    return c;
  }
  // The payment dialog as the window runs it: kCredito on credit at 30 days, the rest in cash.
  static void PagarConCredito(TCompras &c, tarsel_test::TTecleoPagoCompra tecleo = {}) {
    tarsel_test::PagarConCredito(c, kCredito, 30, std::move(tecleo));
  }
  // A discount of 5 and a freight of 3 typed in a dialog whose F9 is refused: handed over with
  // the cash one cent over, or accepted while another station takes a number the save needs.
  static tarsel_test::TTecleoPagoCompra Abandonado(std::function<void()> otraEstacion, bool devolucion = false) {
    tarsel_test::TTecleoPagoCompra t;
    t.Descuento = 5;
    // A return's freight is at most its share of its source's, none here.
    t.Flete = devolucion ? 0 : 3;
    if (otraEstacion) {
      t.Aceptado = std::move(otraEstacion);
    } else {
      t.EfectivoDeMas = 0.01;
      t.SinComprobar = true;
    }
    return t;
  }
  // The save: 0, or the number of what refused it.
  static int Registrar(TCompras &c, bool pendiente = false) {
    try {
      return (pendiente ? c.RegistrarPendiente() : c.Registrar()) ? 0 : -2;
    } catch (const ETarsel &e) {
      return e.Numero();
    }
  }
  // The first document: one unit at the product's cost in today's currency, priced as it stands.
  QPair<QString, TTransacciones> Origen(ParCompra par) {
    std::unique_ptr<TCompras> c;
    TTransacciones tipo = FCM;
    if (par == ParCompra::OrdenFactura || par == ParCompra::OrdenPendiente) {
      c = Abrir<TOrdenDeCompra>("PR1");
      tipo = ODC;
    } else if (par == ParCompra::NotaFactura || par == ParCompra::NotaPendiente) {
      c = Abrir<TNotaEntregaCompra>("PR1");
      c->AsignarNumeroProveedor("N-1");
      tipo = NEC;
    } else {
      c = Abrir<TFacturaCompra>("PR1");
      c->AsignarNumeroProveedor("F-1");
    }
    TInventarioItemCompra &l = c->AgregarLinea();
    l.AsignarCodigo(producto);
    l.AsignarCantidad(1);
    PagarConCredito(*c);
    const bool pendiente =
        par == ParCompra::FacturaPendiente || par == ParCompra::OrdenPendiente || par == ParCompra::NotaPendiente;
    EXPECT_EQ(Registrar(*c, pendiente), 0);
    return {c->Numero, tipo};
  }
  // The second document, loaded and saved; its number, type and header table. Its first F9 is
  // refused and what it typed is abandoned: the dialog hands over a discount of 5, a freight of 3
  // (none on a return, whose source had none) and a cash one cent over (1024). Then the dialog accepts that discount and freight and the
  // save is refused under the lock, because another station took a number meanwhile: the
  // provider's number of a purchase invoice of an order or a delivery note (1028), which takes the
  // next one, or a return's debit note number (1107), for which the person types another. The
  // same F9 again saves what the document holds, as if nothing had been tried before.
  struct TDestino {
    QString numero, tipo, encabezados, lineas;
  };
  TDestino Destino(ParCompra par, const QString &numero, TTransacciones tipo) {
    std::unique_ptr<TCompras> c;
    TDestino d{QString(), QStringLiteral("FCM"), QStringLiteral("TRCMPS"), QStringLiteral("TRICMPS")};
    if (par == ParCompra::FacturaDevolucion) {
      c = Abrir<TDevolucionCompra>(QString());
      d.tipo = QStringLiteral("DVC");
    } else if (par == ParCompra::OrdenPendiente) {
      c = Abrir<TOrdenDeCompra>(QString());
      d = {QString(), QStringLiteral("ODC"), QStringLiteral("TRTCMPS"), QStringLiteral("TRTICMPS")};
    } else if (par == ParCompra::NotaPendiente) {
      c = Abrir<TNotaEntregaCompra>(QString());
      d = {QString(), QStringLiteral("NEC"), QStringLiteral("TRTCMPS"), QStringLiteral("TRTICMPS")};
    } else {
      c = Abrir<TFacturaCompra>(QString());
    }
    c->DocumentoDeCarga = numero;
    c->TipoDocumentoDeCarga = tipo;
    c->IDProveedorDeCarga = QStringLiteral("PR1");
    EXPECT_TRUE(c->CargarDocumento());
    EXPECT_EQ(c->Lineas.size(), 1);
    const bool nuevoNumero = par == ParCompra::OrdenFactura || par == ParCompra::NotaFactura;
    if (nuevoNumero) c->AsignarNumeroProveedor("F-2");
    const bool devolucion = par == ParCompra::FacturaDevolucion;
    if (par != ParCompra::NotaPendiente) {
      PagarConCredito(*c, Abandonado({}, devolucion));
      EXPECT_EQ(Registrar(*c), 1024);
    }
    if (nuevoNumero) {
      PagarConCredito(*c, Abandonado([this] {
                        Fila(carpeta, "TRCMPS", {{"Documento", "F-2"}, {"Tipo documento", "FCM"},
                                                 {"Proveedor", "PR1"}, {"Status", "R"}});
                      }));
      EXPECT_EQ(Registrar(*c), 1028);
      c->AsignarNumeroProveedor("F-3");
    }
    if (par == ParCompra::FacturaDevolucion) {
      PagarConCredito(*c, Abandonado(
                              [this] {
                                Fila(carpeta, "TRCXP", {{"Documento", "F-1"}, {"Tipo documento", "NDB"},
                                                        {"Proveedor", "PR1"}, {"Orden", 1}});
                              },
                              devolucion));
      EXPECT_EQ(Registrar(*c), 1107);
    }
    tarsel_test::TTecleoPagoCompra tecleo;
    if (par == ParCompra::FacturaDevolucion) tecleo.Recibo = QStringLiteral("D-1");
    PagarConCredito(*c, tecleo);
    EXPECT_EQ(Registrar(*c), 0);
    d.numero = c->Numero;
    return d;
  }

  QString producto;
};

// Base figures, one unit: P1 at its cost 40 + 16 % = 46.40, its sale price 100; PU at 5 x 4 = 20 +
// 3.20 = 23.20, its sale price 10 x 4 = 40. The stored cost and prices stand after every change:
// the rate (20 at factor 4), the product's price (the line sets 100 again), its cost (40); a
// pending order or delivery note reopened keeps its stored line as the others do, and so its
// rate: a purchase that brings PU in sets its cost to 20 / 4 = 5 dollars, and the previous cost
// to what the stored line was loaded with (P1's 40 also after the product's cost moved to 50).
// An invoice of a delivery note moves nothing again, a return leaves the costs, an order has no
// stock. A provider
// become foreign moves the book's base to the import columns; an order or a delivery note writes
// no book. A purchase line has no promotion and a provider no price level.
const CeldaCompra kCeldasCompra[] = {
    // clang-format off
    // pair                            change           cost total new price total op. import  product cost
    {ParCompra::OrdenFactura,      Cambio::Tasa,    20,  20,   40,       23.20,    false, 5},
    {ParCompra::OrdenFactura,      Cambio::Precio,  40,  40,   100,      46.40,    false, 40},
    {ParCompra::OrdenFactura,      Cambio::Costo,   40,  40,   100,      46.40,    false, 40},
    {ParCompra::OrdenFactura,      Cambio::Clase,   40,  40,   100,      46.40,    true,  40},
    {ParCompra::NotaFactura,       Cambio::Tasa,    20,  20,   40,       23.20,    false, 0},
    {ParCompra::NotaFactura,       Cambio::Precio,  40,  40,   100,      46.40,    false, 0},
    {ParCompra::NotaFactura,       Cambio::Costo,   40,  40,   100,      46.40,    false, 0},
    {ParCompra::NotaFactura,       Cambio::Clase,   40,  40,   100,      46.40,    true,  0},
    {ParCompra::FacturaDevolucion, Cambio::Tasa,    20,  20,   40,       23.20,    false, 0},
    {ParCompra::FacturaDevolucion, Cambio::Precio,  40,  40,   100,      46.40,    false, 0},
    {ParCompra::FacturaDevolucion, Cambio::Costo,   40,  40,   100,      46.40,    false, 0},
    {ParCompra::FacturaDevolucion, Cambio::Clase,   40,  40,   100,      46.40,    true,  0},
    {ParCompra::FacturaPendiente,  Cambio::Tasa,    20,  20,   40,       23.20,    false, 5},
    {ParCompra::FacturaPendiente,  Cambio::Precio,  40,  40,   100,      46.40,    false, 40},
    {ParCompra::FacturaPendiente,  Cambio::Costo,   40,  40,   100,      46.40,    false, 40},
    {ParCompra::FacturaPendiente,  Cambio::Clase,   40,  40,   100,      46.40,    true,  40},
    {ParCompra::OrdenPendiente,    Cambio::Tasa,    20,  20,   40,       23.20,    false, 0},
    {ParCompra::OrdenPendiente,    Cambio::Precio,  40,  40,   100,      46.40,    false, 0},
    {ParCompra::OrdenPendiente,    Cambio::Costo,   40,  40,   100,      46.40,    false, 0},
    {ParCompra::OrdenPendiente,    Cambio::Clase,   40,  40,   100,      46.40,    false, 0},
    {ParCompra::NotaPendiente,     Cambio::Tasa,    20,  20,   40,       23.20,    false, 5},
    {ParCompra::NotaPendiente,     Cambio::Precio,  40,  40,   100,      46.40,    false, 40},
    {ParCompra::NotaPendiente,     Cambio::Costo,   40,  40,   100,      46.40,    false, 40},
    {ParCompra::NotaPendiente,     Cambio::Clase,   40,  40,   100,      46.40,    false, 40},
    // clang-format on
};

// The payable of kCredito: the header's tax in the credit's share, in cents, and the rest of the
// credit net. Both products carry 16 %: 10 x 6.40 / 46.40 = 10 x 3.20 / 23.20 = 1.3793 -> 1.38,
// and 10 - 1.38 = 8.62 (the tax ratio's net, 10 / 1.16 = 8.6207, is no whole number of cents).
constexpr double kCreditoNeto = 8.62, kCreditoImpuesto = 1.38;

TEST_F(CargaCompras, EveryPairAfterEachChange) {
  for (const CeldaCompra &c : kCeldasCompra) {
    SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(Nombre(c.par)), QString::fromLatin1(Nombre(c.cambio)))
                     .toStdString());
    Reiniciar();
    producto = Producto(c.cambio);
    const auto [origen, tipoOrigen] = Origen(c.par);
    ASSERT_FALSE(origen.isEmpty());
    Cambiar(c.cambio);
    const TDestino d = Destino(c.par, origen, tipoOrigen);
    ASSERT_FALSE(d.numero.isEmpty());
    const QString fila =
        QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = '%2' AND Proveedor = 'PR1'").arg(d.numero, d.tipo);
    const QString libro = QStringLiteral(" WHERE Documento = '%1' AND \"Tipo documento\" = '%2'").arg(d.numero, d.tipo);
    // A delivery note is not paid; the others pay kCredito on credit and the rest in cash.
    const bool nota = d.tipo == QLatin1String("NEC");
    const double credito = nota ? 0 : kCredito;
    const struct {
      QString sql;
      double esperado;
    } montos[] = {
        {"SELECT Costo FROM " + d.lineas, c.costo},
        {"SELECT Total FROM " + d.lineas, c.total},
        {"SELECT \"Precio máximo nuevo\" FROM " + d.lineas, c.precioNuevo},
        {"SELECT \"Total Operación\" FROM " + d.encabezados, c.totalOperacion},
        {"SELECT Impuesto FROM " + d.encabezados, c.totalOperacion - c.total},
        {"SELECT Descuento FROM " + d.encabezados, 0},
        {"SELECT Flete FROM " + d.encabezados, 0},
        {"SELECT \"Crédito\" FROM " + d.encabezados, credito},
        {"SELECT Efectivo FROM " + d.encabezados, nota ? 0 : c.totalOperacion - kCredito},
        {"SELECT \"Ajuste precio\" FROM " + d.lineas, 1},
    };
    for (const auto &m : montos) EXPECT_NEAR(Num(m.sql + fila), m.esperado, kCentavo) << m.sql.toStdString();
    if (c.costoProducto != 0) {
      const QString p = QStringLiteral(" FROM TBINVENT WHERE Id = '%1'").arg(producto);
      EXPECT_NEAR(Num("SELECT \"Costo actual\"" + p), c.costoProducto, kCentavo);
      EXPECT_NEAR(Num("SELECT \"Costo anterior\"" + p), c.costoProducto, kCentavo);
    }
    // The book: a return's row carries its totals and bases negated; an order or a delivery note
    // writes none.
    if (d.tipo == QLatin1String("FCM") || d.tipo == QLatin1String("DVC")) {
      const double signo = d.tipo == QLatin1String("DVC") ? -1 : 1;
      const QString propia = c.importacion ? "\"Base imp. p. importación\"" : "\"Base imp. p. nacional\"";
      const QString otra = c.importacion ? "\"Base imp. p. nacional\"" : "\"Base imp. p. importación\"";
      EXPECT_NEAR(Num("SELECT \"Total con impuesto\" FROM TRLIBROS" + libro), signo * c.totalOperacion, kCentavo);
      EXPECT_NEAR(Num("SELECT " + propia + " FROM TRLIBROS" + libro), signo * c.total, kCentavo);
      EXPECT_NEAR(Num("SELECT " + otra + " FROM TRLIBROS" + libro), 0, kCentavo);
    } else {
      EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS" + libro), 0);
    }
    // The payable: an invoice's own credit, owed in full; a return's debit note, which cancels
    // the credit of the invoice it gives back in full; an order or a delivery note books none.
    if (d.tipo == QLatin1String("FCM")) {
      const QString cxp = QStringLiteral(" FROM TRCXP WHERE Documento = '%1' AND \"Tipo documento\" = 'FCM'").arg(d.numero);
      EXPECT_NEAR(Num("SELECT \"Monto total\"" + cxp), kCredito, kCentavo);
      EXPECT_NEAR(Num("SELECT \"Monto neto\"" + cxp), kCreditoNeto, kCentavo);
      EXPECT_NEAR(Num("SELECT Impuesto" + cxp), kCreditoImpuesto, kCentavo);
      EXPECT_NEAR(Num("SELECT Saldo" + cxp), kCredito, kCentavo);
      EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXP"), 1);
    } else if (d.tipo == QLatin1String("DVC")) {
      const QString ndb = QStringLiteral(" FROM TRCXP WHERE \"Tipo documento\" = 'NDB' AND Documento = 'D-1'");
      EXPECT_EQ(Num("SELECT COUNT(*)" + ndb + " AND \"Documento cancelado\" = 'F-1'"), 1);
      EXPECT_NEAR(Num("SELECT \"Monto total\"" + ndb), kCredito, kCentavo);
      EXPECT_NEAR(Num("SELECT \"Monto neto\"" + ndb), kCreditoNeto, kCentavo);
      EXPECT_NEAR(Num("SELECT Impuesto" + ndb), kCreditoImpuesto, kCentavo);
      EXPECT_NEAR(Num("SELECT Saldo" + ndb), 0, kCentavo);
      EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0, kCentavo);
      EXPECT_NEAR(Num("SELECT \"Monto cancelado\" FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), kCredito, kCentavo);
    } else {
      EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXP"), 0);
    }
  }
}

}  // namespace
