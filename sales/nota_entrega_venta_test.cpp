// The sales delivery note on a data folder as a new installation has it, its rows read back with
// SQL: the stock leaves with the note and not again with the invoice that loads it, a pending
// note moves nothing, the note's serials leave the serial stock.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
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

// Gives each test a data folder with one contributor, a plain product P1 and a serialised product
// P5. Tests build notes with Nueva and Linea, save them through the objects and check the stored
// rows with Col and Num.
class NotaEntregaVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    // Price level 1 takes "Precio máximo", so P1 is charged at 100 with its 12 % tax added on top.
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}});
    // Total and deposit stock start equal at 5, as a note must lower both by the same quantity.
    Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Costo actual", 40},
                               {"Impuesto", 12}, {"Cantidad", 5}, {"Existencia Deposito 1", 5}});
    // The single unit on hand matches the single TBSERIAL row below.
    Fila(carpeta, "TBINVENT", {{"Id", "P5"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P5"}, {"Precio máximo", 30}, {"Impuesto", 0},
                               {"Serial", "T"}, {"Cantidad", 1}, {"Existencia Deposito 1", 1}});
    Fila(carpeta, "TBSERIAL", {{"Id", "P5"}, {"Serial", "S-1"}, {"Depósito", 1}});
  }

  std::unique_ptr<TNotaEntregaVenta> Nueva() {
    auto n = std::make_unique<TNotaEntregaVenta>();
    n->Interfaz = &interfaz;
    // EXPECT_TRUE because ASSERT_TRUE can only be used in a function that returns void.
    EXPECT_TRUE(n->AbrirTablas(carpeta));
    n->NuevoDocumento();
    n->AsignarCliente("CN1");
    n->AsignarVendedor("V1");
    return n;
  }
  // Returns the document's own line, so a test can set more on it, as the serial test does with
  // Seriales.
  static TInventarioItemVenta &Linea(TVentas &v, const QString &codigo, double cantidad) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
    return l;
  }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  // Documents hold a pointer to this member; they are locals of the test bodies, so they are gone
  // before it is.
  TInterfazVentasPrueba interfaz;
};

TEST_F(NotaEntregaVenta, ANoteTakesTheStockOnceAndTheInvoiceThatLoadsItTakesNoneAgain) {
  auto n = Nueva();
  Linea(*n, "P1", 3);
  // The registration dialog shows the note's totals and takes the remark.
  n->DialogoRegistro = [](TRegistroNotaEntrega &r) {
    // 3 x 100 = 300; tax 12 % of 300 = 36; total 336.
    EXPECT_DOUBLE_EQ(r.TotalItems, 300);
    EXPECT_DOUBLE_EQ(r.SubTotal, 300);
    EXPECT_DOUBLE_EQ(r.Impuesto, 36);
    EXPECT_DOUBLE_EQ(r.TotalOperacion, 336);
    r.Nota = "Entregar en la tarde";
    return true;
  };
  // The caption shows the coming number before the save: the counter's 1 padded to ten digits.
  EXPECT_EQ(n->Caption(), "Nota de Entrega #0000000001- [Ferretería Uno]");
  // This is the support helper, not the method: 0 means saved, and the next test gets -2 from a
  // cancelled dialog.
  ASSERT_EQ(Registrar(*n), 0);
  EXPECT_EQ(n->Numero, "0000000001");
  // The counter holds the next number to give, so using 1 leaves 2.
  EXPECT_EQ(Num("SELECT NET FROM TBCONTAD"), 2);
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Status || '|' || Nota FROM TRTVTAS"),
            QStringList{"0000000001|NET|P|Entregar en la tarde"});
  // Stock 5 - 3 = 2 in both columns. The statistics take the 3 units and the 300 before tax, not
  // the 336.
  EXPECT_EQ(Col("SELECT Cantidad || '|' || \"Existencia Deposito 1\" || '|' || \"Número nota entrega venta\" || '|' || "
                "\"Monto nota entrega venta\" FROM TBINVENT WHERE Id = 'P1'"),
            QStringList{"2.0|2.0|3.0|300.0"});
  for (const char *t : {"TRCAJDIA", "TRLIBROS", "TRCXC", "TRVTAS"})
    EXPECT_EQ(Num(QString("SELECT COUNT(*) FROM ") + t), 0) << t;

  TFacturaVenta f;
  f.Interfaz = &interfaz;
  f.Gaveta = [] {};
  ASSERT_TRUE(f.AbrirTablas(carpeta));
  f.NuevoDocumento();
  ASSERT_TRUE(f.CargarDocumento("0000000001", NET));
  ASSERT_EQ(f.Lineas.size(), 1);
  ASSERT_EQ(Registrar(f), 0);
  // Still 2: a second deduction by the invoice would leave 2 - 3 = -1.
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 2);
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS"), QStringList{"F"});
  EXPECT_EQ(Col("SELECT Status FROM TRTIVTAS"), QStringList{"F"});
}

TEST_F(NotaEntregaVenta, APendingNoteMovesNothingUntilItIsRegisteredForGood) {
  auto n = Nueva();
  Linea(*n, "P1", 3);
  ASSERT_TRUE(n->RegistrarPendiente());
  const QString pendiente = n->Numero;
  EXPECT_TRUE(pendiente.startsWith('*'));
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 5);
  // The temporary number does not draw on the counter, which is why the final save below can still
  // get 0000000001.
  EXPECT_EQ(Num("SELECT NET FROM TBCONTAD"), 1);

  // A second object reads the note back from the tables, so the checks rest on what was stored and
  // not on what n holds in memory.
  auto m = std::make_unique<TNotaEntregaVenta>();
  m->Interfaz = &interfaz;
  ASSERT_TRUE(m->AbrirTablas(carpeta));
  m->CargarDocumento(pendiente, NET);
  EXPECT_EQ(m->Caption(), "* Nota de Entrega Temporal " + pendiente + " - [[Ferretería Uno]");
  bool preguntado = false;
  // The comma expression records that the dialog was called, then returns false to cancel it.
  m->DialogoRegistro = [&preguntado](TRegistroNotaEntrega &) { return preguntado = true, false; };
  EXPECT_EQ(Registrar(*m), -2);  // cancelled: nothing saved
  // Registrar skips the dialog while Pendiente is set, so reaching it shows the reopened note is
  // saved as a definitive one.
  EXPECT_TRUE(preguntado);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 5);
  // With no dialog the record is taken as prepared, and the same object can be saved after the
  // cancel.
  m->DialogoRegistro = nullptr;
  ASSERT_EQ(Registrar(*m), 0);
  EXPECT_EQ(m->Numero, "0000000001");
  // One row in the whole table: the definitive note has replaced the temporary one instead of
  // standing beside it.
  EXPECT_EQ(Col("SELECT Documento || '/' || Status FROM TRTVTAS"), QStringList{"0000000001/P"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 2);
}

TEST_F(NotaEntregaVenta, TheNotesSerialsLeaveTheSerialStock) {
  auto n = Nueva();
  // The line owns its serial list, which carries one serial for the quantity of 1.
  Linea(*n, "P5", 1).Seriales = std::make_unique<QStringList>(QStringList{"S-1"});
  ASSERT_EQ(Registrar(*n), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TBSERIAL WHERE Id = 'P5'"), 0);
  // The serial is now recorded in TRSERIAL under the note's type, with the open status "P" that
  // the note itself has.
  EXPECT_EQ(Col("SELECT Serial || '/' || \"Tipo documento\" || '/' || Status FROM TRSERIAL"), QStringList{"S-1/NET/P"});
}

}  // namespace
