// A purchase return from an invoice already paid to the provider through the payables, in full or
// in part: the debit note lowers what the invoice still owes, and what that cannot take comes back
// from the provider in the money the invoice was paid with, never more than it was paid. Worked
// out by hand on 10 x P1 at 10.00 + 25 % = 125.00, all on credit; 4 units come back, 40.00 + 10.00
// tax = 50.00.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "accounts/cuentas.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::Numero;
using tarsel_test::SesionPrueba;

constexpr double kCentavo = 0.005;

int Registrar(TCompras &c) {
  try {
    return c.Registrar() ? 0 : -2;
  } catch (const ETarsel &e) {
    return e.Numero();
  }
}

// The payment dialog as the window runs it: the document's proposal taken as it opens.
bool DialogoComoSeAbre(TCompras &c) {
  TDesgloseOperacion desglose = c.Desglose();
  TFormaDePagoCompra f;
  f.SinCobro = c.SinCobro();
  f.Preparar(static_cast<std::uint32_t>(c.OpcionesFormaPago()), c.FormaPagoActual(), desglose);
  f.Registrar();
  f.ObtenerDesglose(desglose);
  AplicarFormaPagoCompra(c, f.ObtenerFormaPago(), desglose);
  return true;
}

class DevolucionCompraPagada : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"},
                               {"Días de crédito", 30}});
    Fila(carpeta, "TBINVENT",
         {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Producto P1"},
          {"Impuesto", 25}, {"Cantidad máxima", 1000}, {"Cantidad", 10}, {"Existencia Deposito 1", 10},
          {"Costo promedio", 10}, {"Costo actual", 10}});
  }
  template <class T>
  std::unique_ptr<T> Nuevo(const QString &proveedor) {
    auto c = std::make_unique<T>();
    c->Interfaz = &interfaz;
    EXPECT_TRUE(c->AbrirTablas(carpeta));
    c->NuevoDocumento();
    if (!proveedor.isEmpty()) c->AsignarProveedor(proveedor);
    return c;
  }
  // Invoice A-1: 10 x P1 at 10.00 + 25 % = 125.00, all on credit.
  void Factura() {
    auto f = Nuevo<TFacturaCompra>("PR1");
    f->AsignarNumeroProveedor("A-1");
    TInventarioItemCompra &l = f->AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(10);
    l.AsignarPrecio(10);
    f->DialogoFormaPago = [](TCompras &d) {
      TFormaPago pago = d.FormaPagoActual();
      pago.Efectivo = 0;
      pago.Credito = 125;
      pago.DiasCredito = 30;
      d.AceptarFormaPago(pago, d.Desglose());
      return true;
    };
    ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
  }
  // A payment of A-1 through the payables: `efectivo` in cash and `cheque` by cheque.
  void Pago(double efectivo, double cheque) {
    TCXP pago;
    ASSERT_TRUE(pago.Ejecutar());
    pago.AsignarID("PR1");
    pago.AsignarTipoOperacion(PAG);
    pago.AsignarNumero("R-1");
    pago.CargarDocumentosAbiertos();
    ASSERT_EQ(pago.Documentos.size(), 1);
    ASSERT_TRUE(pago.AplicarCancelacion(0, efectivo + cheque));
    pago.SumarCancelaciones();
    pago.Descripcion = "Pago";
    pago.DialogoFormaPago = [efectivo, cheque](TCuentas &c) {
      c.FormaPago = TFormaPago();
      c.FormaPago.Efectivo = efectivo;
      c.FormaPago.Cheque = cheque;
      c.FormaPago.NumeroCheque = "000123";
      return true;
    };
    ASSERT_TRUE(pago.Registrar());
  }
  // A return of `cantidad` units of A-1.
  std::unique_ptr<TDevolucionCompra> Devolucion(double cantidad) {
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = "A-1";
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = "PR1";
    EXPECT_TRUE(d->CargarDocumento());
    EXPECT_EQ(d->Lineas.size(), 1);
    if (!d->Lineas.isEmpty()) d->Lineas[0].AsignarCantidad(cantidad);
    d->DialogoFormaPago = DialogoComoSeAbre;
    return d;
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  tarsel_test::TInterfazComprasPrueba interfaz;
};

// The invoice of 125.00 paid through the payables, then 50.00 returned:
//   - 125.00 paid in cash: nothing is owed, the provider gives back 50.00 in cash, no debit note.
//   - 100.00 paid in cash, 25.00 owed: a debit note of 25.00 (tax 10 x 25 / 50 = 5.00, net 20.00)
//     takes the payable to 0, and 50 - 25 = 25.00 come back in cash.
//   - 125.00 paid by cheque: 50.00 come back by cheque.
// The purchase book's row holds the return's whole, its base and tax negated: -40.00, -10.00.
struct CasoCompra {
  const char *nombre;
  double pagoEfectivo, pagoCheque;
  double efectivo, cheque, credito, netoNota, impuestoNota;
};
void PrintTo(const CasoCompra &c, std::ostream *os) { *os << c.nombre; }

class DevolucionDeCompraPagada : public DevolucionCompraPagada, public ::testing::WithParamInterface<CasoCompra> {};

TEST_P(DevolucionDeCompraPagada, TakesBackWhatThePayableCannotInTheMoneyThatPaidIt) {
  const CasoCompra &c = GetParam();
  Factura();
  Pago(c.pagoEfectivo, c.pagoCheque);
  auto d = Devolucion(4);
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  const QString w = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'";
  const struct {
    QString sql;
    double esperado;
  } montos[] = {
      {"SELECT \"Total Operación\"" + w, 50},
      {"SELECT Efectivo" + w, c.efectivo},
      {"SELECT Cheque" + w, c.cheque},
      {"SELECT Contado" + w, c.efectivo + c.cheque},
      {"SELECT \"Crédito\"" + w, c.credito},
      {"SELECT \"Base imp. p. nacional\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC'", -40},
      {"SELECT \"Impuesto p. nacional\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC'", -10},
      {"SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'", 0},
      {"SELECT COALESCE(SUM(\"Monto total\"), 0) FROM TRCXP WHERE \"Tipo documento\" = 'NDB'", c.credito},
      {"SELECT COALESCE(SUM(\"Monto neto\"), 0) FROM TRCXP WHERE \"Tipo documento\" = 'NDB'", c.netoNota},
      {"SELECT COALESCE(SUM(Impuesto), 0) FROM TRCXP WHERE \"Tipo documento\" = 'NDB'", c.impuestoNota},
      {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 16},
  };
  for (const auto &m : montos) EXPECT_NEAR(Num(m.sql), m.esperado, kCentavo) << m.sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pagos, DevolucionDeCompraPagada,
                         ::testing::Values(CasoCompra{"EnteraEnEfectivo", 125, 0, 50, 0, 0, 0, 0},
                                           CasoCompra{"EnParte", 100, 0, 25, 0, 25, 20, 5},
                                           CasoCompra{"ConCheque", 0, 125, 0, 50, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<CasoCompra> &i) { return std::string(i.param.nombre); });

// Paid 100.00 in cash with 25.00 owed, the invoice comes back in two parts: 4 units (50.00) take
// the 25.00 owed on a debit note and 25.00 in cash; the other 6 (75.00) find nothing owed and
// 100 - 25 = 75.00 of the cash not yet taken back. All told 100.00 in cash and 25.00 on the debit
// note. A cash part typed above what is left is refused (2570), and nothing is written.
TEST_F(DevolucionCompraPagada, ReturnedInPartsItTakesBackWhatWasPaidAndOwedAndNoMore) {
  Factura();
  Pago(100, 0);
  auto primera = Devolucion(4);
  ASSERT_EQ(Registrar(*primera), 0) << primera->CausaFalla.toStdString();
  auto segunda = Devolucion(6);
  segunda->DialogoFormaPago = [](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    pago.Efectivo = 75.01;
    c.AceptarFormaPago(pago, c.Desglose());
    return true;
  };
  EXPECT_EQ(Registrar(*segunda), 2570);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 1);
  segunda->DialogoFormaPago = DialogoComoSeAbre;
  ASSERT_EQ(Registrar(*segunda), 0) << segunda->CausaFalla.toStdString();
  EXPECT_NEAR(Num("SELECT SUM(Efectivo) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 100, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Crédito\") FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 25, kCentavo);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0, kCentavo);
}

// The purchase dialog refuses a payment of nothing as the sales one does (1024); only a document
// that moves no money goes through without a payment row.
TEST(PagoCompraDeNada, NeverCoversATotal) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.F1.TotalItems = 40;
  d.F1.TotalNeto = 40;
  d.F1.Impuesto = 10;
  d.F1.TotalOperacion = 50;
  for (const std::uint32_t filas : {0u, static_cast<std::uint32_t>(fpEfectivo | fpCredito)}) {
    TFormaDePagoCompra f;
    f.Preparar(fpTotalPagar | filas, TFormaPago(), d);
    f.Efectivo = f.Credito = 0;
    try {
      f.Registrar();
      ADD_FAILURE() << "accepted a payment of nothing, rows " << filas;
    } catch (const EFormaPagoCompra &e) {
      EXPECT_EQ(e.Numero(), 1024);
    }
  }
  TFormaDePagoCompra sinCobro;
  sinCobro.SinCobro = true;
  sinCobro.Preparar(fpTotalPagar, TFormaPago(), d);
  EXPECT_NO_THROW(sinCobro.Registrar());
}

}  // namespace
