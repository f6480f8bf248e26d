// The sales quote on a data folder as a new installation has it, its rows read back with SQL:
// a quote moves no stock and writes no cash or book row, an invoice that loads it uses it up, the
// volume discount on the quote's total, and the pending quote reopened by one station at a time.
#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "sales/factura_venta.h"
#include "sales/presupuesto_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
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

class PresupuestoVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}});
    for (auto [id, existencia] : {std::pair{"P1", 100}, std::pair{"P0", 0}})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", 100},
                                 {"Costo actual", 40}, {"Impuesto", 0}, {"Exento de Impuesto", true},
                                 {"Cantidad", existencia}, {"Existencia Deposito 1", existencia}});
  }

  std::unique_ptr<TPresupuestoVenta> Nuevo() {
    auto p = std::make_unique<TPresupuestoVenta>();
    p->Interfaz = &interfaz;
    EXPECT_TRUE(p->AbrirTablas(carpeta));
    p->NuevoDocumento();
    p->AsignarCliente("CN1");
    p->AsignarVendedor("V1");
    return p;
  }
  static void Linea(TVentas &v, const QString &codigo, double cantidad) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
  }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

TEST_F(PresupuestoVenta, AQuoteMovesNoStockAndTheInvoiceThatLoadsItUsesItUp) {
  auto p = Nuevo();
  Linea(*p, "P1", 3);
  Linea(*p, "P0", 5);  // nothing on hand: a quote asks nothing about stock
  ASSERT_EQ(p->Lineas.size(), 2);
  EXPECT_DOUBLE_EQ(p->Lineas[1].Cantidad, 5);
  EXPECT_TRUE(interfaz.Avisos.isEmpty());
  EXPECT_EQ(p->Caption(), "Presupuesto #0000000001- [Ferretería Uno]");
  ASSERT_EQ(Registrar(*p), 0);
  EXPECT_EQ(p->Numero, "0000000001");
  EXPECT_EQ(Num("SELECT PRS FROM TBCONTAD"), 2);
  EXPECT_EQ(Col("SELECT Documento || '/' || \"Tipo documento\" || '/' || Status FROM TRTVTAS"),
            QStringList{"0000000001/PVT/P"});
  EXPECT_EQ(Col("SELECT Status FROM TRTIVTAS ORDER BY Orden"), (QStringList{"P", "P"}));
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P0'"), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
  for (const char *t : {"TRCAJDIA", "TRLIBROS", "TRCXC", "TRVTAS"})
    EXPECT_EQ(Num(QString("SELECT COUNT(*) FROM ") + t), 0) << t;
  p.reset();
  EXPECT_EQ(datos.Ini("ANA", "Ult_PresupuestoVenta"), "0000000001,PVT");

  // A second quote, loaded into an invoice: used up with the invoice's save.
  auto q = Nuevo();
  Linea(*q, "P1", 2);
  ASSERT_EQ(Registrar(*q), 0);
  ASSERT_EQ(q->Numero, "0000000002");
  TFacturaVenta f;
  f.Interfaz = &interfaz;
  f.Gaveta = [] {};
  ASSERT_TRUE(f.AbrirTablas(carpeta));
  f.NuevoDocumento();
  ASSERT_TRUE(f.CargarDocumento("0000000002", PVT));
  ASSERT_EQ(f.Lineas.size(), 1);
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS WHERE Documento = '0000000002'"), QStringList{"P"});
  ASSERT_EQ(Registrar(f), 0);
  EXPECT_EQ(Col("SELECT Documento || '/' || Status FROM TRTVTAS ORDER BY Documento"),
            (QStringList{"0000000001/P", "0000000002/F"}));
  EXPECT_EQ(Col("SELECT Status FROM TRTIVTAS WHERE Documento = '0000000002'"), QStringList{"F"});
  EXPECT_EQ(Col("SELECT \"Cargado de documento\" || '/' || \"Cargado de tipo documento\" FROM TRIVTAS"),
            QStringList{"0000000002/PVT"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 98);
}

// Ranges (1000, 5 %), (5000, 10 %), (above, 15 %) on the quote's total, freight included; the
// second discount set on the quote is kept.
TEST_F(PresupuestoVenta, TheVolumeDiscountOnTheQuotesTotal) {
  contexto->RangoDescuento[0] = {1000, 0.05};
  contexto->RangoDescuento[1] = {5000, 0.10};
  contexto->RangoDescuento[2] = {0, 0.15};
  struct {
    double flete, descuentoPrevio, esperado;
  } casos[] = {{0, 0, 45}, {200, 0, 110}, {0, 30, 30}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.flete);
    auto p = Nuevo();
    Linea(*p, "P1", 9);
    p->Flete = c.flete;
    p->SegundoDescuento = c.descuentoPrevio;
    p->SetItemsChanged(true);
    TFormaPagoVenta pago;
    p->PrepararFormaPago(pago);
    EXPECT_DOUBLE_EQ(p->SegundoDescuento, c.esperado);
    EXPECT_DOUBLE_EQ(pago.Descuento, c.esperado);
    EXPECT_FALSE(pago.Muestra(fpNotaEntrega));
    EXPECT_FALSE(pago.Muestra(fpReciboCaja));
  }
}

// A save that fails after a discount of 10 and a freight of 5 were taken in the payment leaves
// the quote as before it: the next payment starts from 1 x 100.00 untaxed with neither, and the
// quote is stored at 100.00.
TEST_F(PresupuestoVenta, AFailedSaveKeepsNothingOfItsPayment) {
  auto p = Nuevo();
  Linea(*p, "P1", 1);
  p->DialogoFormaPago = [](TFormaPagoVenta &pago) {
    pago.AsignarDescuento(10);
    pago.AsignarFlete(5);
    pago.Registrar();
    return true;
  };
  p->PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "encabezado") throw ETarsel("disco lleno");
  };
  EXPECT_THROW(p->Registrar(), ETarsel);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRTVTAS"), 0);
  EXPECT_EQ(p->SegundoDescuento, 0);
  EXPECT_EQ(p->Flete, 0);
  EXPECT_EQ(p->FormaPago.Efectivo, 0);
  EXPECT_DOUBLE_EQ(p->TotalOperacion(), 100);
  p->PasoGrabacion = nullptr;
  double descuento = -1, total = -1;
  p->DialogoFormaPago = [&](TFormaPagoVenta &pago) {
    descuento = pago.Descuento;
    total = pago.Total;
    pago.Registrar();
    return true;
  };
  ASSERT_TRUE(p->Registrar());
  EXPECT_EQ(descuento, 0);
  EXPECT_EQ(total, 100);
  EXPECT_EQ(Col("SELECT \"Total Operación\" || '|' || Descuento || '|' || Flete || '|' || Efectivo FROM TRTVTAS"),
            QStringList{"100.0|0.0|0.0|100.0"});
}

TEST_F(PresupuestoVenta, APendingQuoteIsReopenedByOneStationAndRegisteredForGood) {
  auto p = Nuevo();
  Linea(*p, "P1", 2);
  ASSERT_TRUE(p->RegistrarPendiente());
  const QString pendiente = p->Numero;
  EXPECT_TRUE(pendiente.startsWith('*'));
  EXPECT_EQ(pendiente.size(), 10);
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS"), QStringList{"T"});

  auto q = std::make_unique<TPresupuestoVenta>();
  q->Interfaz = &interfaz;
  ASSERT_TRUE(q->AbrirTablas(carpeta));
  q->NuevoDocumento();
  q->ElegirDocumento = [pendiente](TVentaAbierta &, QString &n, TTransacciones &t) {
    n = pendiente;
    t = PVT;
    return true;
  };
  q->Cargar();
  EXPECT_TRUE(q->Reabierto);
  EXPECT_EQ(q->IDCliente, "CN1");
  ASSERT_EQ(q->Lineas.size(), 1);
  EXPECT_EQ(q->Caption(), "* Presupuesto Temporal " + pendiente + " - [[Ferretería Uno]");

  // Another station cannot reopen it while it is open here (it does not try again).
  tarsel_test::ScriptedDialogs dialogos;
  dialogos.reply(526, plat::Button::No);
  auto otra = std::make_unique<TPresupuestoVenta>();
  ASSERT_TRUE(otra->AbrirTablas(carpeta));
  try {
    otra->CargarDocumento(pendiente, PVT);
    ADD_FAILURE() << "reopened twice";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1037);
  }

  ASSERT_EQ(Registrar(*q), 0);
  EXPECT_EQ(q->Numero, "0000000001");
  EXPECT_EQ(Col("SELECT Documento || '/' || Status FROM TRTVTAS"), QStringList{"0000000001/P"});
  EXPECT_EQ(Col("SELECT Documento || '/' || Status FROM TRTIVTAS"), QStringList{"0000000001/P"});
}

}  // namespace
