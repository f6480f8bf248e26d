// A return from a credit invoice the customer has already paid, in full or in part, through an
// account payment: what the invoice still owes is lowered first, and what that cannot take comes
// back in the money the invoice was paid with, never more than it was paid. Worked out by hand on
// P1 at 100.00 + 16 % = 116.00 a unit; the invoice is two units, 232.00, all on credit.
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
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

constexpr double kCentavo = 0.005;

struct Monto {
  const char *sql;
  double esperado;
};

class DevolucionPagada : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN2"}, {"Nombre", "Ferretería Dos"}, {"R.I.F.", "J-2"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}});
    Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Costo actual", 40},
                               {"Costo promedio", 40}, {"Impuesto", 16}, {"Cantidad", 100},
                               {"Existencia Deposito 1", 100}});
  }

  // Two units of P1 on credit: 232.00, at the desk or at the till.
  QString FacturaCredito(bool caja) {
    if (caja) {
      TPuntodeVenta v;
      v.Interfaz = &interfaz;
      v.Gaveta = [] {};
      EXPECT_TRUE(v.AbrirTablas(carpeta));
      v.NuevoDocumento();
      v.AsignarCliente("CN2");
      v.AsignarVendedor("V1");
      TInventarioItemVenta &l = v.AgregarLinea();
      l.AsignarCodigo("P1");
      l.AsignarCantidad(2);
      v.FormaPago.Credito = 232;
      v.FormaPago.DiasCredito = 30;
      EXPECT_EQ(Registrar(v), 0);
      return v.Numero;
    }
    TFacturaVenta f;
    f.Interfaz = &interfaz;
    f.Gaveta = [] {};
    EXPECT_TRUE(f.AbrirTablas(carpeta));
    f.NuevoDocumento();
    f.AsignarCliente("CN2");
    f.AsignarVendedor("V1");
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(2);
    f.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Efectivo = 0;
      p.Credito = 232;
      p.AsignarDias(30);
      p.Registrar();
      return p.Aceptado;
    };
    EXPECT_EQ(Registrar(f), 0);
    return f.Numero;
  }

  // An account payment of the invoice: `efectivo` in cash, `cheque` by cheque and a prompt-payment
  // discount of `descuento`.
  void Abono(double efectivo, double cheque, double descuento = 0) {
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID("CN2");
    cxc.AsignarTipoOperacion(PAG);
    cxc.CargarDocumentosAbiertos();
    ASSERT_EQ(cxc.Documentos.size(), 1);
    ASSERT_TRUE(cxc.AplicarCancelacion(0, efectivo + cheque + descuento));
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Abono";
    cxc.DialogoFormaPago = [efectivo, cheque, descuento](TCuentas &c) {
      TCalculoFormaPago d;
      d.Modo = TModoFormaPago::Completo;
      d.Activar(c.Total, c.Total);
      if (descuento > 0) d.AsignarDescuento(descuento);
      d.Efectivo = efectivo;
      d.Cheque = cheque;
      d.NumeroCheque = "000123";
      d.ActualizarVuelto();
      d.Aceptar();
      c.FormaPago = d.Obtener();
      return true;
    };
    bool guardado = false;
    try {
      guardado = cxc.Registrar();
    } catch (const ETarsel &e) {
      ADD_FAILURE() << e.Numero() << " " << e.Texto().toStdString();
    }
    ASSERT_TRUE(guardado);
  }

  std::unique_ptr<TDevolucionVenta> Devolucion(const QString &numero, double cantidad) {
    return tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, numero, FCR, cantidad);
  }

  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  void Comprobar(const QString &devolucion, std::initializer_list<Monto> montos) const {
    for (const Monto &m : montos) {
      const QString sql = QString::fromUtf8(m.sql).arg(devolucion);
      EXPECT_NEAR(Num(sql), m.esperado, kCentavo) << sql.toStdString();
    }
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

// ---- Paid in full, in part, by cheque; at the desk and at the till ---------------------------

// The invoice of 232.00 is paid through the account, then one unit, 116.00 (100.00 + 16.00 tax),
// comes back:
//   - 232.00 paid in cash: nothing is owed, so all 116.00 come back in cash (the cash closing's
//     outflow), no credit note; without tax 116 / 1.16 = 100.00.
//   - 184.00 paid in cash, 48.00 still owed: 48.00 on a credit note (its tax 16 x 48 / 116 =
//     6.62, net 41.38) takes the invoice to 0, and 116 - 48 = 68.00 come back in cash; without
//     tax 68 / 1.16 = 58.62 and 48 / 1.16 = 41.38.
//   - 232.00 paid by cheque: 116.00 come back by cheque, nothing in cash.
// The book row is the return's whole: -116.00, -100.00, -16.00.
struct CasoPagada {
  const char *nombre;
  bool caja;
  double abonoEfectivo, abonoCheque;
  std::uint32_t filas;
  double efectivo, cheque, credito, netoNota, impuestoNota;
};
void PrintTo(const CasoPagada &c, std::ostream *os) { *os << c.nombre; }

class DevolucionDeFacturaPagada : public DevolucionPagada, public ::testing::WithParamInterface<CasoPagada> {};

TEST_P(DevolucionDeFacturaPagada, GivesBackWhatTheBalanceCannotTakeInTheMoneyThatPaidIt) {
  const CasoPagada &c = GetParam();
  const QString factura = FacturaCredito(c.caja);
  ASSERT_EQ(Col("SELECT \"Tipo documento\" FROM TRVTAS"), QStringList{"FCR"});
  Abono(c.abonoEfectivo, c.abonoCheque);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 232 - c.abonoEfectivo - c.abonoCheque,
              kCentavo);

  auto d = Devolucion(factura, 1);
  EXPECT_EQ(d->OpcionesPago() & (fpEfectivo | fpCheque | fpTarjeta | fpRetencion | fpCredito), c.filas);
  double propuestoEfectivo = -1, propuestoCheque = -1, propuestoCredito = -1;
  d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
    propuestoEfectivo = p.Efectivo;
    propuestoCheque = p.Cheque;
    propuestoCredito = p.Credito;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_NEAR(propuestoEfectivo, c.efectivo, kCentavo);
  EXPECT_NEAR(propuestoCheque, c.cheque, kCentavo);
  EXPECT_NEAR(propuestoCredito, c.credito, kCentavo);
  const double contado = c.efectivo + c.cheque;
  Comprobar(d->Numero,
            {{"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 116},
             {"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.efectivo},
             {"SELECT Cheque FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.cheque},
             {"SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", contado},
             {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.credito},
             {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 116},
             {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.efectivo},
             {"SELECT Cheque FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.cheque},
             {"SELECT Contado FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", contado},
             {"SELECT \"Crédito\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.credito},
             {"SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              contado == 116 ? 100 : 58.62},
             {"SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              c.credito == 0 ? 0 : 41.38},
             {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", -116},
             {"SELECT \"Base imp. contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              -100},
             {"SELECT \"Impuesto contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              -16},
             {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 0},
             {"SELECT COALESCE(SUM(\"Monto total\"), 0) FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", c.credito},
             {"SELECT COALESCE(SUM(\"Monto neto\"), 0) FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", c.netoNota},
             {"SELECT COALESCE(SUM(Impuesto), 0) FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", c.impuestoNota},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 99}});
  EXPECT_EQ(d->NumeroNotaCredito.isEmpty(), c.credito == 0);
  EXPECT_EQ(Col("SELECT \"Tipo movimiento\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"), QStringList{"S"});
}

INSTANTIATE_TEST_SUITE_P(
    Abonos, DevolucionDeFacturaPagada,
    ::testing::Values(CasoPagada{"EnteraEnEfectivo", false, 232, 0, fpEfectivo, 116, 0, 0, 0, 0},
                      CasoPagada{"EnteraEnEfectivoEnCaja", true, 232, 0, fpEfectivo, 116, 0, 0, 0, 0},
                      CasoPagada{"EnParte", false, 184, 0, fpEfectivo | fpCredito, 68, 0, 48, 41.38, 6.62},
                      CasoPagada{"EnParteEnCaja", true, 184, 0, fpEfectivo | fpCredito, 68, 0, 48, 41.38, 6.62},
                      CasoPagada{"ConCheque", false, 0, 232, fpCheque, 0, 116, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CasoPagada> &i) { return std::string(i.param.nombre); });

// Paid 184.00 in cash with 48.00 still owed, the invoice comes back one unit at a time: the first
// takes the 48.00 owed on a credit note and 68.00 in cash; the second finds nothing owed and
// 184 - 68 = 116.00 of the cash not yet given back, and takes it. All told 184.00 in cash and a
// 48.00 credit note: what was paid and what was owed, to the cent.
TEST_F(DevolucionPagada, ReturnedInTurnItGivesBackWhatWasPaidAndOwedAndNoMore) {
  const QString factura = FacturaCredito(false);
  Abono(184, 0);
  for (const auto &[efectivo, credito] : {std::pair{68.0, 48.0}, {116.0, 0.0}}) {
    auto d = Devolucion(factura, 1);
    ASSERT_EQ(Registrar(*d), 0);
    Comprobar(d->Numero, {{"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", efectivo},
                          {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
                           credito}});
  }
  Comprobar({}, {{"SELECT SUM(Efectivo) FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 184},
                 {"SELECT SUM(\"Crédito\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 48},
                 {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 0}});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'"), QStringList{"D"});
}

// The account payment took 220.00 in cash and a prompt-payment discount of 12.00: the customer
// paid 220.00 for the 232.00 of goods. One unit (116.00) comes back in cash; both (232.00) would
// give back more than was paid: the dialog opens with the 232.00 on the cash and refuses it
// (2570, quoting the 220.00 paid), and nothing is written.
TEST_F(DevolucionPagada, NeverGivesBackMoreThanWasPaid) {
  const QString factura = FacturaCredito(false);
  Abono(220, 0, 12);
  ASSERT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0, kCentavo);
  {
    auto d = Devolucion(factura, 2);
    QString mensaje;
    d->DialogoFormaPago = [&mensaje](TFormaPagoVenta &p) {
      try {
        p.Registrar();
      } catch (const EPagoVenta &e) {
        mensaje = e.Texto();
        throw;
      }
      return p.Aceptado;
    };
    EXPECT_EQ(Registrar(*d), 2570);
    EXPECT_TRUE(mensaje.contains(FormatearMonto(220))) << mensaje.toStdString();
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  }
  auto d = Devolucion(factura, 1);
  ASSERT_EQ(Registrar(*d), 0);
  Comprobar(d->Numero, {{"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 116}});
}

// ---- A payment of nothing -------------------------------------------------------------------

// 116.00 to pay with no payment box left, or with every box at 0, is refused (1024): a payment of
// nothing covers no total. Only a document that moves no money (a delivery note's return) goes
// through without one.
TEST(PagoDeNada, NeverCoversATotal) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.F1.TotalItems = 100;
  d.F1.TotalNeto = 100;
  d.F1.Impuesto = 16;
  d.F1.TotalOperacion = 116;
  TFormaPago vacio;
  LimpiarFormaPago(vacio);
  for (const std::uint32_t filas : {0u, static_cast<std::uint32_t>(fpEfectivo | fpCredito)}) {
    TFormaPagoVenta p;
    p.Preparar(fpTotal | filas, vacio, d);
    p.Efectivo = p.Credito = 0;
    try {
      p.Registrar();
      ADD_FAILURE() << "accepted a payment of nothing, rows " << filas;
    } catch (const EPagoVenta &e) {
      EXPECT_EQ(e.Numero(), 1024);
    }
    EXPECT_FALSE(p.Aceptado);
  }
  TFormaPagoVenta sinCobro;
  sinCobro.SinCobro = true;
  sinCobro.Preparar(fpTotal, vacio, d);
  sinCobro.Registrar();
  EXPECT_TRUE(sinCobro.Aceptado);
}

// A return whose dialog hands back a payment of nothing is refused with nothing written, and the
// same return registered again as the dialog proposes it is saved.
TEST_F(DevolucionPagada, AReturnPaidWithNothingIsRefusedAndTheSameReturnThenSaves) {
  const QString factura = FacturaCredito(false);
  Abono(232, 0);
  auto d = Devolucion(factura, 1);
  d->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = p.Cheque = p.Tarjeta = p.Retencion = p.Credito = 0;
    p.Registrar();
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(*d), 1024);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"), 0);
  d->DialogoFormaPago = nullptr;
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_NEAR(Num("SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 116, kCentavo);
}

}  // namespace
