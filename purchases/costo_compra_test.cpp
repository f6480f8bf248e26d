// What a purchase does to the money, worked out by hand and read back from the rows: the
// product's stock and its average, current and previous cost when the document's discount and
// freight are spread over the lines (also in a foreign currency), the totals of an invoice with
// a line without fiscal credit, the retention, the payable of the credit part, and a partial
// return with its debit note. The payment goes through the figures of the purchase payment
// dialog as the purchase window runs them.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "masters/productos.h"
#include "purchases/auxiliares_test.h"
#include "purchases/documentos_compra_prueba_test.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "support/compras_prueba.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::SesionPrueba;

class TInterfazCosto : public tarsel_test::TInterfazComprasPrueba {
 public:
  // The price adjustment: accepted with a new máximo (document currency) when one is set.
  bool CambiarCosto(TCambioCosto &a) override {
    if (Ajustar) return Ajustar(a);
    if (NuevoMaximo <= 0) return false;
    a.PNuevos[0] = NuevoMaximo;
    return true;
  }
  double NuevoMaximo = 0;
  // What the person does in the dialog instead, when set.
  std::function<bool(TCambioCosto &)> Ajustar;
};

void PrepararDatosCosto(const QString &carpeta) {
  Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
  Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}, {"Moneda principal", false}});
  Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
  Fila(carpeta, "TBPROVEE",
       {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}, {"Días de crédito", 30}});
  Fila(carpeta, "TBPROVEE",
       {{"Id", "PR3"}, {"Nombre", "Proveedor Tres"}, {"Denominación fiscal", "NA"}, {"Días de crédito", 30},
        {"% Retención", 3}});
  auto producto = [&](const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    campos.insert("Tipo", "P");
    campos.insert("Categoría", "GEN");
    if (!campos.contains("Moneda")) campos.insert("Moneda", "BS");
    if (!campos.contains("Impuesto")) campos.insert("Impuesto", 25);
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    campos.insert("Cantidad máxima", 1000);
    Fila(carpeta, "TBINVENT", campos);
  };
  // Stock 10 at an average of 10.00, current cost 10.00, previous 9.00; tax 25 %.
  producto("P1", {{"Cantidad", 10}, {"Existencia Deposito 1", 10}, {"Costo promedio", 10}, {"Costo actual", 10},
                  {"Costo anterior", 9}, {"Precio máximo", 20}, {"Precio oferta", 18}, {"Precio mayor", 16},
                  {"Precio mínimo", 14}});
  // Stock 10 in warehouse 2 at an average and a current cost of 5.00.
  producto("P2", {{"Cantidad", 10}, {"Existencia Deposito 2", 10}, {"Costo promedio", 5}, {"Costo actual", 5},
                  {"Costo anterior", 5}, {"Precio máximo", 9}});
  // Exempt, no stock, current cost 30.00.
  producto("E1", {{"Impuesto", 0}, {"Exento de Impuesto", true}, {"Costo promedio", 30}, {"Costo actual", 30},
                  {"Precio máximo", 45}});
  // Priced in dollars (factor 4): stock 5 at 10.00 dollars, máximo 15 dollars.
  producto("U1", {{"Moneda", "US"}, {"Cantidad", 5}, {"Existencia Deposito 1", 5}, {"Costo promedio", 10},
                  {"Costo actual", 10}, {"Costo anterior", 8}, {"Precio máximo", 15}});
}

// What the person does in the payment dialog: a second discount and a freight typed, then
// `credito` of the total to pay on credit (the rest stays where the dialog put it); a tax typed as
// the provider's invoice gives it, when not 0.
struct TPagoDialogo {
  double descuento = 0, flete = 0, credito = 0;
  int dias = 0;
  double impuesto = 0, base = 0;
};

// The purchase window's registration: the dialog's figures prepared from the document, what the
// person types, "Registrar", and the document takes back what was agreed.
void PagarConDialogo(TCompras &c, TPagoDialogo p) {
  c.DialogoFormaPago = [p](TCompras &doc) {
    TFormaPago pago = doc.FormaPagoActual();
    TDesgloseOperacion desglose = doc.Desglose();
    TFormaDePagoCompra f;
    tarsel_test::AbrirFormaPagoCompra(doc, f);
    if (p.descuento != 0) f.AsignarSegundoDescuento(p.descuento);
    if (p.flete != 0) f.AsignarFlete(p.flete);
    if (p.base != 0) f.AsignarBase(p.base);
    if (p.impuesto != 0) f.AsignarImpuesto(p.impuesto);
    if (p.credito != 0) {
      f.Credito = p.credito;
      if (f.Muestra(fpCompraEfectivo)) f.Efectivo = f.Restante(f.Efectivo);
      f.AsignarDias(p.dias);
    }
    f.Registrar();
    pago = f.ObtenerFormaPago();
    f.ObtenerDesglose(desglose);
    doc.AceptarFormaPago(pago, desglose);
    return true;
  };
}

class CostoCompra : public ::testing::Test, protected tarsel_test::DocumentosCompraPrueba<TInterfazCosto> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    PrepararDatosCosto(carpeta);
  }
  std::unique_ptr<TFacturaCompra> Factura(const QString &numero, const QString &proveedor = "PR1") {
    auto f = Nuevo<TFacturaCompra>(proveedor);
    f->AsignarNumeroProveedor(numero);
    return f;
  }
  static TInventarioItemCompra &Linea(TCompras &c, const QString &codigo, double cantidad, double costo) {
    return tarsel_test::LineaCompra(c, codigo, cantidad, costo);
  }
  double Producto(const char *campo, const QString &id) const {
    return Num(QStringLiteral("SELECT \"%1\" FROM TBINVENT WHERE Id = '%2'")
                   .arg(NombreCampoAlmacenado(QString::fromUtf8(campo)), id));
  }
  double Encabezado(const char *campo, const char *tipo = "FCM") const {
    return Num(QStringLiteral("SELECT \"%1\" FROM TRCMPS WHERE \"Tipo documento\" = '%2'")
                   .arg(QString::fromUtf8(campo), QString::fromUtf8(tipo)));
  }
  double Libro(const char *campo, const char *tipo = "FCM") const {
    return Num(QStringLiteral("SELECT \"%1\" FROM TRLIBROS WHERE \"Tipo documento\" = '%2'")
                   .arg(QString::fromUtf8(campo), QString::fromUtf8(tipo)));
  }
  double Cuenta(const char *campo, const char *tipo) const {
    return Num(QStringLiteral("SELECT \"%1\" FROM TRCXP WHERE \"Tipo documento\" = '%2'")
                   .arg(QString::fromUtf8(campo), QString::fromUtf8(tipo)));
  }
};

// ---- The cost a purchase leaves on the product ------------------------------------------------

struct CasoCostoCompra {
  const char *nombre;
  const char *producto;
  double cantidad, costo;  // the line, cost in the document's currency
  double descuento, flete;  // typed in the payment dialog
  double nuevoMaximo;       // the price adjustment's new máximo (document currency); 0: none
  // Expected: the spread factor on the line row, the product's stock, average, current and
  // previous cost, its máximo, and the line's "Costo Anterior".
  double ajuste, existencia, promedio, actual, anterior, maximo, costoAnteriorLinea;
};

// Average = (stock x average + cost / factor x quantity) / (stock + quantity); current cost =
// cost x spread / factor; previous = the current cost when the line was entered.
const CasoCostoCompra kCasosCostoCompra[] = {
    // 120 of goods, discount 12 and freight 6: 114 / 120 = 0.95 of every cost.
    // (10 x 10 + 12 x 10) / 20 = 11.00; 12 x 0.95 = 11.40.
    {"DescuentoYFlete", "P1", 10, 12, 12, 6, 0, 0.95, 20, 11.0, 11.4, 10, 20, 100},
    // 5 at 48.00 in a product priced in dollars (factor 4), freight 24 on 240: 1.1.
    // (5 x 10 + 48 / 4 x 5) / 10 = 11.00 dollars; 48 x 1.1 / 4 = 13.20 dollars; the new máximo
    // 80.00 in the document's currency is 20 dollars. The line's cost then: 4 x 5 x 10 = 200.
    {"MonedaExtranjera", "U1", 5, 48, 0, 24, 80, 1.1, 10, 11.0, 13.2, 10, 20, 200},
    // No stock before: the average is the current cost, 30 x 0.9 = 27.00.
    {"SinExistenciaConDescuento", "E1", 2, 30, 6, 0, 0, 0.9, 2, 27.0, 27.0, 30, 45, 60},
};

class CostoCompraCasos : public CostoCompra, public ::testing::WithParamInterface<CasoCostoCompra> {};

TEST_P(CostoCompraCasos, TheDiscountAndFreightOfTheDialogReachTheCurrentCostButNotTheAverage) {
  const CasoCostoCompra &k = GetParam();
  interfaz.NuevoMaximo = k.nuevoMaximo;
  auto f = Factura("A-1");
  Linea(*f, k.producto, k.cantidad, k.costo);
  PagarConDialogo(*f, {k.descuento, k.flete, 0, 0});
  ASSERT_EQ(Registrar(*f), 0);
  const QString id = QString::fromUtf8(k.producto);
  EXPECT_NEAR(Num("SELECT \"Ajuste precio\" FROM TRICMPS"), k.ajuste, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Costo Anterior\" FROM TRICMPS"), k.costoAnteriorLinea, 1e-9);
  EXPECT_NEAR(Producto("Cantidad", id), k.existencia, 1e-9);
  EXPECT_NEAR(Producto("Costo promedio", id), k.promedio, 1e-9);
  EXPECT_NEAR(Producto("Costo actual", id), k.actual, 1e-9);
  EXPECT_NEAR(Producto("Costo anterior", id), k.anterior, 1e-9);
  EXPECT_NEAR(Producto("Precio máximo", id), k.maximo, 1e-9);
  // The purchase statistics take the line's own amount, before discount and freight.
  EXPECT_NEAR(Producto("Número comprados", id), k.cantidad, 1e-9);
  EXPECT_NEAR(Producto("Monto comprado", id), k.cantidad * k.costo, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Casos, CostoCompraCasos, ::testing::ValuesIn(kCasosCostoCompra),
                         [](const auto &i) { return std::string(i.param.nombre); });

// ---- The price adjustment of a purchase at a new cost ------------------------------------------

// U2 is priced in dollars (factor 4): cost 10.00 (40.00 Bs), máximo 15, oferta 14, mayor 13,
// mínimo 12 dollars (60, 56, 52, 48 Bs), 5 in stock at an average of 10.00. Bought: 5 at 50.00 Bs.
// The dialog opens with the previous cost 4 x 5 x 10 / 5 = 40.00 Bs and the previous margins
// 50, 40, 30 and 20 %; over the new cost 50 the unchanged prices are 20, 12, 4 and -4 %. "Haga clic
// para actualizar precios con utilidad anterior" makes them 75, 70, 65 and 60 Bs, which the
// foreign boxes show as 18.75, 17.50, 16.25 and 15.00 dollars beside the cost 12.50.
// Saved: current cost 50 / 4 = 12.50 dollars, average (5 x 10 + 12.50 x 5) / 10 = 11.25,
// previous 10.00, and the four prices in dollars; the product window then shows the same margins
// over the new cost, and with its 16 % tax 18.75 + 3.00 = 21.75 for the máximo.
TEST_F(CostoCompra, ThePreviousMarginsAppliedInThePriceAdjustmentReachTheProductInItsCurrency) {
  Fila(carpeta, "TBINVENT", {{"Id", "U2"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "US"}, {"Impuesto", 16},
                             {"Descripción", "Producto U2"}, {"Cantidad máxima", 1000}, {"Cantidad", 5},
                             {"Existencia Deposito 1", 5}, {"Costo promedio", 10}, {"Costo actual", 10},
                             {"Costo anterior", 9}, {"Precio máximo", 15}, {"Precio oferta", 14},
                             {"Precio mayor", 13}, {"Precio mínimo", 12}});
  int abierto = 0;
  interfaz.Ajustar = [&](TCambioCosto &a) {
    ++abierto;
    a.Mostrar();
    EXPECT_TRUE(a.AplicarMonedaExtranjera);
    EXPECT_FLOAT_EQ(a.FactorCambio, 4);
    EXPECT_NEAR(a.PCostoViejo, 40, 1e-9);
    EXPECT_NEAR(a.CostoViejoME, 10, 1e-9);
    EXPECT_NEAR(a.PCostoNuevo, 50, 1e-9);
    EXPECT_NEAR(a.CostoNuevoME, 12.5, 1e-9);
    const double viejos[4] = {60, 56, 52, 48}, anteriores[4] = {50, 40, 30, 20}, actuales[4] = {20, 12, 4, -4};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(a.PViejos[i], viejos[i], 1e-9) << i;
      EXPECT_NEAR(a.PNuevos[i], viejos[i], 1e-9) << i;
      EXPECT_NEAR(a.MargenesAnteriores[i], anteriores[i], 1e-9) << i;
      EXPECT_NEAR(a.MargenesActuales[i], actuales[i], 1e-9) << i;
    }
    a.UsarMargenesAnteriores();
    const double nuevos[4] = {75, 70, 65, 60};
    for (int i = 0; i < 4; ++i) {
      // The margin is carried in single precision: within a millionth of a bolívar.
      EXPECT_NEAR(a.PNuevos[i], nuevos[i], 1e-5) << i;
      EXPECT_NEAR(a.PreciosME[i], nuevos[i] / 4, 1e-5) << i;
      EXPECT_NEAR(a.MargenesActuales[i], anteriores[i], 1e-5) << i;
    }
    a.Aceptar();
    return true;
  };
  auto f = Factura("A-9");
  TInventarioItemCompra &l = Linea(*f, "U2", 5, 50);
  EXPECT_EQ(abierto, 1);
  EXPECT_NEAR(l.PrecioMaximoNuevo(), 75, 1e-5);
  EXPECT_NEAR(l.Total, 250, 1e-9);
  PagarConDialogo(*f, {});
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(abierto, 1);

  EXPECT_NEAR(Producto("Costo actual", "U2"), 12.5, 1e-9);
  EXPECT_NEAR(Producto("Costo promedio", "U2"), 11.25, 1e-9);
  EXPECT_NEAR(Producto("Costo anterior", "U2"), 10, 1e-9);
  const char *const campos[4] = {"Precio máximo", "Precio oferta", "Precio mayor", "Precio mínimo"};
  const double dolares[4] = {18.75, 17.5, 16.25, 15};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Producto(campos[i], "U2"), dolares[i], 1e-6) << campos[i];
  // The line row keeps the new prices in the document's currency.
  EXPECT_NEAR(Num("SELECT \"Precio máximo nuevo\" FROM TRICMPS"), 75, 1e-5);
  EXPECT_NEAR(Num("SELECT \"Precio mínimo nuevo\" FROM TRICMPS"), 60, 1e-5);

  TMntInv p;
  p.Entorno.carpetaDatos = carpeta;
  p.Entorno.archivoControl = datos.Control();
  p.Entorno.puedeAgregar = p.Entorno.puedeModificar = p.Entorno.puedeEliminar = [] { return true; };
  p.AbrirTablas();
  p.Limpiar(true);
  p.SetId("U2");
  const double margenes[4] = {50, 40, 30, 20};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(p.Utilidad[i], margenes[i], 1e-4) << i;
  EXPECT_NEAR(p.PrecioImpuesto[TMntInv::nvMaximo], 21.75, 1e-6);
}

// ---- Totals, purchase book and payable ----------------------------------------------------------

// 10 of P1 at 12.00 (120, tax 30), discount 12 and freight 6 in the dialog: base
// 120 x 0.9 + 6 = 114, tax 28.50, 142.50 to pay; 100 of it on credit for 30 days.
// The payable splits 100 by the document's ratio 28.5 / 114: 80.00 net, 20.00 tax.
TEST_F(CostoCompra, AnInvoiceWithDiscountFreightAndCreditStoresTheDialogsTotalsAndAPayableNetOfTax) {
  auto f = Factura("A-1");
  Linea(*f, "P1", 10, 12);
  PagarConDialogo(*f, {12, 6, 100, 30});
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_NEAR(Encabezado("Total Items"), 120, 1e-9);
  EXPECT_NEAR(Encabezado("Descuento"), 12, 1e-9);
  EXPECT_NEAR(Encabezado("Flete"), 6, 1e-9);
  EXPECT_NEAR(Encabezado("Total Factura"), 114, 1e-9);
  EXPECT_NEAR(Encabezado("Impuesto"), 28.5, 1e-9);
  EXPECT_NEAR(Encabezado("Total Operación"), 142.5, 1e-9);
  EXPECT_NEAR(Encabezado("Crédito"), 100, 1e-9);
  EXPECT_NEAR(Encabezado("Contado"), 42.5, 1e-9);
  EXPECT_NEAR(Encabezado("Costo"), 100, 1e-9);  // 10 x 10.00, the cost when entered
  EXPECT_NEAR(Encabezado("% Impuesto"), 25, 1e-9);
  EXPECT_NEAR(Libro("Total con impuesto"), 142.5, 1e-9);
  EXPECT_NEAR(Libro("Total sin impuesto"), 114, 1e-9);
  EXPECT_NEAR(Libro("Base imp. p. nacional"), 114, 1e-9);
  EXPECT_NEAR(Libro("Impuesto p. nacional"), 28.5, 1e-9);
  EXPECT_NEAR(Cuenta("Monto neto", "FCM"), 80, 1e-9);
  EXPECT_NEAR(Cuenta("Impuesto", "FCM"), 20, 1e-9);
  EXPECT_NEAR(Cuenta("Monto total", "FCM"), 100, 1e-9);
  // One book row, and the cash part is no cash-register movement of a sale.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 1);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 0);
}

// Lines taxed at 25 % (777,777.77) and 8 % (100) and a discount of 10 typed in the dialog: the
// tax is the lines' own, 194,452.4425 x 777,867.77 / 777,877.77 = 194,449.9427, not the blended
// rate's (24.9978 %, shown as 25.00 %, would make it 194,466.94); the header, the book and
// what is paid hold that tax and its total, 972,317.71.
TEST_F(CostoCompra, TheTaxAfterADiscountTypedInTheDialogIsTheLinesOwn) {
  Fila(carpeta, "TBINVENT", {{"Id", "R8"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Impuesto", 8},
                             {"Descripción", "Producto R8"}, {"Cantidad máxima", 1000}});
  auto f = Factura("A-9");
  Linea(*f, "P1", 1, 777777.77);
  Linea(*f, "R8", 1, 100);
  PagarConDialogo(*f, {10, 0, 0, 0});
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_NEAR(Encabezado("Impuesto"), 194449.94, 1e-6);
  EXPECT_NEAR(Encabezado("Total Operación"), 972317.71, 1e-6);
  EXPECT_NEAR(Encabezado("Contado"), 972317.71, 1e-6);
  EXPECT_NEAR(Libro("Impuesto p. nacional"), 194449.94, 1e-6);
  EXPECT_NEAR(Libro("Total con impuesto"), 972317.71, 1e-6);
}

// 4 of P1 at 10.00 (40, tax 10) and 2 of the exempt E1 at 30.00 (60), discount 10 (10 %): the
// part without fiscal credit 60 x 0.9 = 54, base 100 x 0.9 - 54 = 36 at 25 % = 9, total 99. The
// header and the book keep 90 as the invoice's total, 36 as base, 54 without credit; the whole
// 99 on credit is 99 / (1 + 9 / 90) = 90 net and 9 tax.
TEST_F(CostoCompra, ALineWithoutFiscalCreditKeepsItsShareOutOfTheBaseAndTheTax) {
  auto f = Factura("A-1");
  Linea(*f, "P1", 4, 10);
  Linea(*f, "E1", 2, 30);
  PagarConDialogo(*f, {10, 0, 99, 30});
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_NEAR(Encabezado("Total Factura"), 90, 1e-9);
  EXPECT_NEAR(Encabezado("Impuesto"), 9, 1e-9);
  EXPECT_NEAR(Encabezado("Total Operación"), 99, 1e-9);
  EXPECT_NEAR(Encabezado("Sin Derecho a Crédito"), 54, 1e-9);
  EXPECT_NEAR(Encabezado("Base imponible"), 36, 1e-9);
  EXPECT_NEAR(Encabezado("Impuesto fiscal"), 9, 1e-9);
  EXPECT_NEAR(Encabezado("% Impuesto"), 10, 1e-9);
  EXPECT_NEAR(Libro("Total con impuesto"), 99, 1e-9);
  EXPECT_NEAR(Libro("Total sin impuesto"), 90, 1e-9);
  EXPECT_NEAR(Libro("Base imp. p. nacional"), 36, 1e-9);
  EXPECT_NEAR(Libro("Impuesto p. nacional"), 9, 1e-9);
  EXPECT_NEAR(Libro("Sin derecho a credito"), 54, 1e-9);
  EXPECT_NEAR(Cuenta("Monto neto", "FCM"), 90, 1e-9);
  EXPECT_NEAR(Cuenta("Impuesto", "FCM"), 9, 1e-9);
  // Both products take the spread 90 / 100: P1 (10 x 10 + 10 x 4) / 14 = 10.00 and 9.00 now.
  EXPECT_NEAR(Producto("Costo promedio", "P1"), 10, 1e-9);
  EXPECT_NEAR(Producto("Costo actual", "P1"), 9, 1e-9);
  EXPECT_NEAR(Producto("Costo actual", "E1"), 27, 1e-9);
}

// A provider retaining 3 %: the dialog's retention is 3 % of the 125 to pay, 3.75 (the document
// proposed 3 % of the 100 of goods, 3.00); the header keeps the dialog's. The rest, 121.25, on
// credit: 121.25 / 1.25 = 97.00 net and 24.25 tax.
TEST_F(CostoCompra, TheRetentionAgreedInTheDialogIsTheOneStoredAndTheCreditIsWhatIsLeft) {
  auto f = Factura("A-1", "PR3");
  Linea(*f, "P1", 10, 10);
  PagarConDialogo(*f, {0, 0, 121.25, 30});
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_NEAR(Encabezado("Retención"), 3.75, 1e-9);
  EXPECT_NEAR(Encabezado("Crédito"), 121.25, 1e-9);
  EXPECT_NEAR(Encabezado("Contado"), 0, 1e-9);
  EXPECT_NEAR(Encabezado("Total Operación"), 125, 1e-9);
  EXPECT_NEAR(Cuenta("Monto neto", "FCM"), 97, 1e-9);
  EXPECT_NEAR(Cuenta("Impuesto", "FCM"), 24.25, 1e-9);
}

// The same provider retaining 3 %, with "Retención" typed 0 in the dialog (it proposed 3.75):
// nothing is withheld, so the 125 to pay is all in cash, or all on credit (a payable of
// 125 / 1.25 = 100.00 net and 25.00 tax); the header's parts make its total.
TEST_F(CostoCompra, ARetentionTypedAsZeroIsStoredAsZero) {
  struct Caso {
    const char *numero;
    double credito, contado;
  };
  for (const Caso &c : {Caso{"A-1", 0, 125}, Caso{"A-2", 125, 0}}) {
    SCOPED_TRACE(c.numero);
    auto f = Factura(c.numero, "PR3");
    Linea(*f, "P1", 10, 10);
    double propuesta = -1;
    f->DialogoFormaPago = [&](TCompras &doc) {
      TFormaDePagoCompra d;
      TDesgloseOperacion desglose = tarsel_test::AbrirFormaPagoCompra(doc, d);
      propuesta = d.Retencion;
      d.Retencion = 0;
      d.Efectivo = 0;
      d.Credito = c.credito;
      d.Efectivo = d.Restante(0);
      if (c.credito != 0) d.AsignarDias(30);
      d.Registrar();
      d.ObtenerDesglose(desglose);
      doc.AceptarFormaPago(d.ObtenerFormaPago(), desglose);
      return true;
    };
    ASSERT_EQ(Registrar(*f), 0);
    EXPECT_NEAR(propuesta, 3.75, 1e-9);
    const QString enc = QStringLiteral(" FROM TRCMPS WHERE Documento = '%1'").arg(QString::fromUtf8(c.numero));
    EXPECT_NEAR(Num("SELECT \"Retención\"" + enc), 0, 1e-9);
    EXPECT_NEAR(Num("SELECT Contado" + enc), c.contado, 1e-9);
    EXPECT_NEAR(Num("SELECT \"Crédito\"" + enc), c.credito, 1e-9);
    EXPECT_NEAR(Num("SELECT Contado + \"Crédito\" + \"Retención\"" + enc), 125, 1e-9);
    EXPECT_NEAR(Num("SELECT \"Total Operación\"" + enc), 125, 1e-9);
  }
  EXPECT_NEAR(Cuenta("Monto neto", "FCM"), 100, 1e-9);
  EXPECT_NEAR(Cuenta("Impuesto", "FCM"), 25, 1e-9);
}

// G16 (16 %) and the exempt X00 at 100.00 each, a freight of 10 typed in the dialog. The dialog's
// rule is the one the header keeps: without fiscal credit (100 - 0) % of 100 = 100; taxable base
// round2(200 x 1 + 10 - 100) = 110, so the whole freight is taxed and none of it goes with the
// exempt goods; tax round2(110 x 16 %) = 17.60; 110 + 17.60 + 100 = 227.60 to pay. The header's
// invoice total is 110 + 100 = 210 and the book's total without tax 200 - 0 + 10 = 210. (The
// model's own tax, 210 / 200 x 16 = 16.80, prorates the freight over the exempt goods too: a
// payable split by it was 227.60 / (1 + 16.80 / 210) = 210.7407 net and 16.8593 tax.)
// The payable's net and tax are the header's, in cents: the whole 227.60 on credit is 210.00
// and 17.60; 100.00 of it is round2(17.60 x 100 / 227.60) = round2(7.7329) = 7.73 of tax and
// 100 - 7.73 = 92.27 net. A tax the provider's invoice says, 17.55 typed in the dialog, is the
// one stored: 227.55 to pay, 210.00 and 17.55 on credit. So is a base it says, 100 typed: the
// rest of the 210, 110, without fiscal credit, tax round2(100 x 16 %) = 16.00, 226.00 to pay.
TEST_F(CostoCompra, TheHeaderTheBookAndThePayableHoldTheFreightsTaxOnceInCents) {
  for (const char *id : {"G16", "X00"})
    Fila(carpeta, "TBINVENT",
         {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
          {"Impuesto", QString::fromLatin1(id) == "G16" ? 16 : 0}, {"Exento de Impuesto", QString::fromLatin1(id) == "X00"},
          {"Descripción", QStringLiteral("Producto ") + id}, {"Cantidad máxima", 1000}, {"Costo actual", 100},
          {"Costo promedio", 100}});
  struct Caso {
    const char *numero;
    double credito, impuestoTecleado, baseTecleada;  // 0: none typed
    double base, sinDerecho, impuesto, total, contado, neto, impuestoCuenta;
  };
  const Caso casos[] = {
      {"F-1", 227.60, 0, 0, 110, 100, 17.60, 227.60, 0, 210.00, 17.60},
      {"F-2", 100.00, 0, 0, 110, 100, 17.60, 227.60, 127.60, 92.27, 7.73},
      {"F-3", 227.55, 17.55, 0, 110, 100, 17.55, 227.55, 0, 210.00, 17.55},
      {"F-4", 226.00, 0, 100, 100, 110, 16.00, 226.00, 0, 210.00, 16.00},
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.numero);
    auto f = Factura(k.numero);
    Linea(*f, "G16", 1, 100);
    Linea(*f, "X00", 1, 100);
    PagarConDialogo(*f, {0, 10, k.credito, 30, k.impuestoTecleado, k.baseTecleada});
    ASSERT_EQ(Registrar(*f), 0);
    const QString enc = QStringLiteral(" FROM TRCMPS WHERE Documento = '%1'").arg(k.numero);
    const QString libro = QStringLiteral(" FROM TRLIBROS WHERE Documento = '%1'").arg(k.numero);
    const QString cuenta = QStringLiteral(" FROM TRCXP WHERE Documento = '%1'").arg(k.numero);
    const struct {
      const QString &desde;
      const char *campo;
      double valor;
    } columnas[] = {
        {enc, "Total Factura", 210},          {enc, "Impuesto", k.impuesto},
        {enc, "Impuesto fiscal", k.impuesto}, {enc, "Base imponible", k.base},
        {enc, "Sin Derecho a Crédito", k.sinDerecho}, {enc, "Total Operación", k.total},
        {enc, "Contado", k.contado},          {enc, "Crédito", k.credito},
        {libro, "Total con impuesto", k.total}, {libro, "Total sin impuesto", 210},
        {libro, "Base imp. p. nacional", k.base}, {libro, "Impuesto p. nacional", k.impuesto},
        {libro, "Sin derecho a credito", k.sinDerecho}, {cuenta, "Monto neto", k.neto},
        {cuenta, "Impuesto", k.impuestoCuenta}, {cuenta, "Monto total", k.credito},
        {cuenta, "Saldo", k.credito},
    };
    for (const auto &c : columnas)
      EXPECT_DOUBLE_EQ(Num(QStringLiteral("SELECT \"%1\"").arg(QString::fromUtf8(c.campo)) + c.desde), c.valor)
          << c.campo;
  }
}

// An exempt purchase of 100 (two of E1 at 50.00): base 0, tax 0, 100 without fiscal credit, 100
// to pay. Its breakdown, as the document gives it, taken as it stands: 100 stored, not twice it.
// A breakdown that counts the 100 both as taxable base and as without fiscal credit does not add
// up to the document's 100 and is refused with 1024 before anything is written; the same
// registration with the document's own breakdown then saves it once.
TEST_F(CostoCompra, ABreakdownThatIsNotTheDocumentsOwnIsRefusedAndNothingIsWritten) {
  const double existencia = Producto("Cantidad", "E1");
  auto f = Factura("E-1");
  Linea(*f, "E1", 2, 50);
  bool otro = true;
  f->DialogoFormaPago = [&otro](TCompras &doc) {
    TFormaPago pago = doc.FormaPagoActual();
    TDesgloseOperacion desglose = doc.Desglose();
    if (otro) {
      desglose.F1.TotalNeto = 100;
      desglose.F1.TotalOperacion = 200;
    }
    pago.Efectivo = desglose.F1.TotalOperacion;
    doc.AceptarFormaPago(pago, desglose);
    return true;
  };
  EXPECT_EQ(Registrar(*f), 1024);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRICMPS"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  EXPECT_DOUBLE_EQ(Producto("Cantidad", "E1"), existencia);
  otro = false;
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS"), 1);
  EXPECT_DOUBLE_EQ(Encabezado("Total Factura"), 100);
  EXPECT_DOUBLE_EQ(Encabezado("Base imponible"), 0);
  EXPECT_DOUBLE_EQ(Encabezado("Sin Derecho a Crédito"), 100);
  EXPECT_DOUBLE_EQ(Encabezado("Impuesto"), 0);
  EXPECT_DOUBLE_EQ(Encabezado("Total Operación"), 100);
  EXPECT_DOUBLE_EQ(Encabezado("Contado"), 100);
  EXPECT_DOUBLE_EQ(Libro("Total con impuesto"), 100);
  EXPECT_DOUBLE_EQ(Producto("Cantidad", "E1"), existencia + 2);
}

// The breakdown of the exempt purchase handed straight to the document, as an object's caller may:
// the document's own figures, 100 in all.
TEST_F(CostoCompra, TheDocumentsOwnBreakdownOfAnExemptPurchaseIsItsTotal) {
  auto f = Factura("E-2");
  Linea(*f, "E1", 2, 50);
  const TDesgloseOperacion d = f->Desglose();
  EXPECT_DOUBLE_EQ(d.F1.TotalNeto, 0);
  EXPECT_DOUBLE_EQ(d.F1.MontoSinCreditoFiscal, 100);
  EXPECT_DOUBLE_EQ(d.F1.TotalOperacion, 100);
  TFormaPago pago = f->FormaPagoActual();
  pago.Efectivo = 100;
  f->AceptarFormaPago(pago, d);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_DOUBLE_EQ(Encabezado("Total Factura"), 100);
  EXPECT_DOUBLE_EQ(Encabezado("Total Operación"), 100);
  EXPECT_DOUBLE_EQ(Libro("Total con impuesto"), 100);
}

// ---- A partial return ---------------------------------------------------------------------------

// An invoice of 10 of P2 at 7.00 into warehouse 2 (70, tax 17.50, all 87.50 on credit): stock
// 20, average (10 x 5 + 7 x 10) / 20 = 6.00, current 7.00, previous 5.00. Returning 5 of it takes
// them out of warehouse 2 at the cost they have: average, current and previous cost stay 6.00,
// 7.00 and 5.00. The 43.75 on credit is a debit note of 35.00 net and 8.75 tax, and what the
// invoice still owes is 87.50 - 43.75 = 43.75.
TEST_F(CostoCompra, APartialReturnTakesTheGoodsOutOfTheirWarehouseAtTheirCostAndBooksItsDebitNote) {
  {
    auto f = Factura("A-1");
    f->Deposito = 2;
    Linea(*f, "P2", 10, 7);
    PagarConDialogo(*f, {0, 0, 87.5, 30});
    ASSERT_EQ(Registrar(*f), 0);
  }
  ASSERT_NEAR(Producto("Cantidad", "P2"), 20, 1e-9);
  ASSERT_NEAR(Producto("Existencia Deposito 2", "P2"), 20, 1e-9);
  ASSERT_NEAR(Producto("Costo promedio", "P2"), 6, 1e-9);
  auto d = Nuevo<TDevolucionCompra>(QString());
  d->DocumentoDeCarga = "A-1";
  d->TipoDocumentoDeCarga = FCM;
  d->IDProveedorDeCarga = "PR1";
  ASSERT_TRUE(d->CargarDocumento());
  ASSERT_EQ(d->Lineas.size(), 1);
  d->Lineas[0].AsignarCantidad(5);
  PagarConDialogo(*d, {0, 0, 43.75, 0});
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_NEAR(Producto("Cantidad", "P2"), 15, 1e-9);
  EXPECT_NEAR(Producto("Existencia Deposito 2", "P2"), 15, 1e-9);
  EXPECT_NEAR(Producto("Existencia Deposito 1", "P2"), 0, 1e-9);
  EXPECT_NEAR(Producto("Número devuelto en compra", "P2"), 5, 1e-9);
  EXPECT_NEAR(Producto("Monto devuelto en compra", "P2"), 35, 1e-9);
  EXPECT_NEAR(Producto("Costo actual", "P2"), 7, 1e-9);
  EXPECT_NEAR(Producto("Costo anterior", "P2"), 5, 1e-9);
  EXPECT_NEAR(Producto("Costo promedio", "P2"), 6, 1e-9);
  EXPECT_NEAR(Encabezado("Total Operación", "DVC"), 43.75, 1e-9);
  EXPECT_NEAR(Libro("Total con impuesto", "DVC"), -43.75, 1e-9);
  EXPECT_NEAR(Libro("Total sin impuesto", "DVC"), -35, 1e-9);
  EXPECT_NEAR(Libro("Base imp. p. nacional", "DVC"), -35, 1e-9);
  EXPECT_NEAR(Libro("Impuesto p. nacional", "DVC"), -8.75, 1e-9);
  EXPECT_NEAR(Cuenta("Monto neto", "NDB"), 35, 1e-9);
  EXPECT_NEAR(Cuenta("Impuesto", "NDB"), 8.75, 1e-9);
  EXPECT_NEAR(Cuenta("Saldo", "FCM"), 43.75, 1e-9);
  // The debit note is booked once, by the return's own row.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS WHERE \"Tipo documento\" <> 'FCM'"), 1);
}

// The retention a return gives back is the source's share of what it paid: the retention over its
// total to pay, as the dialog retained it. 10 of P1 at 10.00 is 100 + 25 of tax, 125 to pay; the
// retention at 3 %, 75 % and 100 % of it is 3.75, 93.75 and 125, the rest in cash. Returning 4 of
// them is 40 + 10, 50 to pay, of which the source's share retained is 50 x 3.75 / 125 = 1.50,
// 50 x 93.75 / 125 = 37.50 and 50 x 125 / 125 = 50: the rest, 48.50, 12.50 and 0, comes back in
// cash. (Over the invoice's amount before tax, 125 / 100, the 100 % provider's return would
// retain 62.50 of 50 and could not be registered at all.)
TEST_F(CostoCompra, AReturnGivesBackTheRetentionInTheShareTheSourceRetainedOfWhatItPaid) {
  struct Caso {
    const char *proveedor;
    double porcentaje, retencionFactura, contadoFactura, retencionDevolucion, contadoDevolucion;
  };
  const Caso casos[] = {
      {"R03", 3, 3.75, 121.25, 1.5, 48.5},
      {"R75", 75, 93.75, 31.25, 37.5, 12.5},
      {"R100", 100, 125, 0, 50, 0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.proveedor);
    Fila(carpeta, "TBPROVEE", {{"Id", c.proveedor}, {"Nombre", c.proveedor}, {"Denominación fiscal", "NA"},
                               {"% Retención", c.porcentaje}});
    const QString numero = QStringLiteral("F-") + c.proveedor;
    {
      auto f = Factura(numero, c.proveedor);
      Linea(*f, "P1", 10, 10);
      PagarConDialogo(*f, {0, 0, 0, 0});
      ASSERT_EQ(Registrar(*f), 0);
    }
    const QString factura = QStringLiteral(" FROM TRCMPS WHERE Documento = '%1'").arg(numero);
    EXPECT_NEAR(Num("SELECT \"Retención\"" + factura), c.retencionFactura, 1e-9);
    EXPECT_NEAR(Num("SELECT Contado" + factura), c.contadoFactura, 1e-9);
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = numero;
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = c.proveedor;
    ASSERT_TRUE(d->CargarDocumento());
    ASSERT_EQ(d->Lineas.size(), 1);
    d->Lineas[0].AsignarCantidad(4);
    PagarConDialogo(*d, {0, 0, 0, 0});
    ASSERT_EQ(Registrar(*d), 0);
    const QString devolucion =
        QStringLiteral(" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND \"Documento cancelado\" = '%1'").arg(numero);
    EXPECT_NEAR(Num("SELECT \"Total Operación\"" + devolucion), 50, 1e-9);
    EXPECT_NEAR(Num("SELECT \"Retención\"" + devolucion), c.retencionDevolucion, 1e-9);
    EXPECT_NEAR(Num("SELECT Contado" + devolucion), c.contadoDevolucion, 1e-9);
  }
}

}  // namespace
