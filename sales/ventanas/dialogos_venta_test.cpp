// The small windows of the sales documents: the supervisor's authorisation (a manager only),
// the price checker (closes at the next key or by its timer), the customer dialog writing into
// the document, and the detail lines of a line.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/base/cifrado_claves.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "sales/ventanas/dialogos_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"
#include "support/usuarios_datos.h"
#include "support/carpeta_prueba.h"
#include "support/dialogo_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::DatosMaestros;

// Saves a picture of the window when TARSEL_CAPTURAS names a folder, and otherwise does nothing.
// The same name is written over, so inside a loop the last case remains.
void Captura(QWidget *w, const char *nombre) {
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) w->grab().save(QDir(capturas).filePath(QString::fromLatin1(nombre)));
}

// ---- Supervisor ------------------------------------------------------------------------------

TEST(Autorizacion, OnlyAManagerIsAcceptedAndTheLoggedInUserStays) {
  tarsel_test::DatosUsuarios usuarios;
  usuarios.Agregar({"PEDRO", "CLAVE", "Pedro", "", "", 0});
  usuarios.Agregar({"JEFE", "SECRETO", "Jefe", "", "", kGerenciaGerente});
  // This user never logs in. Its still being disconnected at the end shows that the dialog
  // validated the name on another object.
  TUsuario sesion;
  Contexto().Usuario = &sesion;
  tarsel_test::ScriptedDialogs cajas;
  TValidarAutorizadoForm f;
  f.lbMensaje->setText(QStringLiteral("Es necesario una clave autorizada"));
  f.setWindowTitle(QStringLiteral("Clave autorizada"));
  f.show();

  // The list holds the message numbers that this attempt alone should raise.
  struct Caso {
    const char *usuario, *clave;
    bool aceptado;
    QList<int> cajas;
  };
  const Caso casos[] = {
      {"PEDRO", "CLAVE", false, {1188}},  // valid, but not a manager
      {"JEFE", "MALA", false, {}},        // wrong password: the dialog just stays
      {"JEFE", "SECRETO", true, {}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.usuario);
    // The same form serves all the cases, so the result is cleared to keep one attempt from being
    // judged by another's.
    f.setResult(0);
    f.EUserName->setText(QString::fromLatin1(c.usuario));
    // setText does not emit textEdited, so the form's upper-casing does not run here and the
    // passwords are given in capitals.
    f.EPassword->setText(QString::fromLatin1(c.clave));
    Captura(&f, "validar_autorizado.png");
    // The recorder keeps adding up over the cases; the count taken here lets the check below look
    // only at the messages of this one.
    const int antes = static_cast<int>(cajas.shown().size());
    f.EntrarBtnClick();
    EXPECT_EQ(f.result() == QDialog::Accepted, c.aceptado);
    EXPECT_EQ(cajas.numbers().mid(antes), c.cajas);
  }
  EXPECT_EQ(f.Usuario, "JEFE");
  EXPECT_EQ(Contexto().Usuario, &sesion);
  EXPECT_FALSE(sesion.Conectado());
  // sesion is local, so the context must let go of it before the test returns.
  Contexto().Usuario = nullptr;
}

// ---- With a sales document -------------------------------------------------------------------

class TVentaTipoElegidoPrueba : public TVentas {
 public:
  // Can be changed between lines, so one document can play both an invoice and a return.
  TTransacciones Tipo = FCN;
  TTransacciones TipoDocumento() const override { return Tipo; }

 protected:
  bool AsignarNumero() override { return false; }
};

// Gives each test a fresh folder with one currency, one category, one vendor, two customers and
// one product, and a new document with no customer or vendor yet. A fatal failure in SetUp keeps
// the test body from running.
class DialogosVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    const QString carpeta = datos.Carpeta();
    contexto->RutaDatos = carpeta;
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
    // C1 and C2 differ in what matters to the customer dialog: C1 has a R.I.F. to show and no
    // editable data, while C2 has its fiscal data marked as editable.
    Fila(carpeta, "TBCLIENT", {{"Id", "C1"}, {"Nombre", "Cliente Uno"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}, {"R.I.F.", "J-1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C2"}, {"Nombre", "Cliente Dos"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}, {"Editar datos fiscales", "T"}});
    Fila(carpeta, "TBINVENT", {{"Id", "123"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Tornillo"}, {"Precio máximo", 50}, {"Impuesto", 16},
                               {"Cantidad", 10}, {"Existencia Deposito 1", 10}});
    venta.Interfaz = &interfaz;
    ASSERT_TRUE(venta.AbrirTablas(carpeta));
    venta.NuevoDocumento();
  }

  // Members are destroyed in reverse order, so venta goes before the interface it points to and
  // before the context and the data folder. Keep it last.
  DatosMaestros datos;
  TContextoInstalado contexto;
  tarsel_test::ScriptedDialogs cajas;
  TInterfazVentasVentanas interfaz;
  TVentaTipoElegidoPrueba venta;
};

TEST_F(DialogosVenta, ThePriceCheckerShowsAScannedCodeAndClosesAtTheNextKey) {
  // The form holds a bare pointer to the line, so the line is declared first and outlives it.
  auto linea = venta.CrearItem();
  TConsultorPrecioForm f(linea.get());
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // A scanner sends the code with its line end.
  f.ECodigo->setText(QStringLiteral("123\r"));
  QTest::keyClick(f.ECodigo, Qt::Key_Return);
  EXPECT_EQ(f.lbDesc->text(), "Tornillo");
  // The product costs 50 and its tax is 16 %: 50 × 0.16 = 8.00, and 58.00 in all.
  EXPECT_EQ(f.lbPrecio->text(), "50.00");
  EXPECT_EQ(f.lbIva->text(), "8.00");
  EXPECT_EQ(f.lbTotal->text(), "58.00");
  EXPECT_FALSE(f.ECodigo->isEnabled());
  EXPECT_TRUE(f.Contador->isActive());
  EXPECT_EQ(f.Contador->interval(), 4000);
  Captura(&f, "consultor_precio.png");
  // Sent to the dialog itself, since the code box is disabled by now. Any key would do: Contador
  // is active.
  QTest::keyClick(&f, Qt::Key_A);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

// The price checker shows what a sale to the document's customer charges for one unit: a
// non-contributor pays a price that holds the tax, so nothing is added to it; a serialized
// product shows its price without asking for serials.
TEST_F(DialogosVenta, ThePriceCheckerShowsWhatTheSaleChargesAndAsksNoSerials) {
  const QString carpeta = datos.Carpeta();
  Fila(carpeta, "TBCLIENT", {{"Id", "N1"}, {"Nombre", "No Contribuyente"}, {"Denominación fiscal", "NC"},
                             {"Tipo de precio", "1"}});
  Fila(carpeta, "TBINVENT", {{"Id", "P001"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Arandela"}, {"Precio máximo", 10}, {"Impuesto", 12},
                             {"Cantidad", 10}, {"Existencia Deposito 1", 10}});
  Fila(carpeta, "TBINVENT", {{"Id", "S1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Taladro"}, {"Precio máximo", 100}, {"Impuesto", 12}, {"Serial", "T"},
                             {"Cantidad", 10}, {"Existencia Deposito 1", 10}});
  // Counts the requests for serial numbers and refuses them. S1 is marked as serialized, so a
  // checker that asked for serials would show up in Pedidos.
  struct TContador : tarsel_test::TInterfazVentasPrueba {
    bool CapturarSeriales(TDatosSeriales &) override {
      ++Pedidos;
      return false;
    }
    int Pedidos = 0;
  } contador;
  struct Caso {
    const char *cliente, *codigo, *precio, *iva, *total;
  };
  // 10.00 + 12 % = 11.20 for a non-contributor; 100.00 + 12.00 for a contributor.
  for (const Caso &c : {Caso{"N1", "P001", "11.20", "0.00", "11.20"}, Caso{"N1", "S1", "112.00", "0.00", "112.00"},
                        Caso{"C1", "S1", "100.00", "12.00", "112.00"}}) {
    SCOPED_TRACE(c.codigo);
    venta.Interfaz = &contador;
    // The customer is assigned before the line is priced, because it decides whether the tax is
    // inside the price or added to it. S1 shows both: 112.00 with no tax for N1, and 100.00 plus
    // 12.00 for C1, with the same total.
    venta.AsignarCliente(c.cliente);
    auto linea = venta.CrearItem();
    TConsultorPrecioForm f(linea.get());
    f.show();
    f.ECodigo->setText(QString::fromLatin1(c.codigo));
    QTest::keyClick(f.ECodigo, Qt::Key_Return);
    EXPECT_EQ(f.lbPrecio->text(), c.precio);
    EXPECT_EQ(f.lbIva->text(), c.iva);
    EXPECT_EQ(f.lbTotal->text(), c.total);
    // The form was opened with show() and not exec(), so it is closed by hand before the next
    // case.
    f.accept();
  }
  EXPECT_EQ(contador.Pedidos, 0);
  EXPECT_TRUE(cajas.shown().isEmpty());
  // contador dies with this test body while venta lives on in the fixture, so the document is
  // given back an interface that outlasts it.
  venta.Interfaz = &interfaz;
}

TEST_F(DialogosVenta, ThePriceCheckerClosesByItselfWhenItsTimerEnds) {
  auto linea = venta.CrearItem();
  TConsultorPrecioForm f(linea.get());
  f.show();
  f.ECodigo->setText(QStringLiteral("NOHAY"));
  QTest::keyClick(f.ECodigo, Qt::Key_Return);
  // An unknown code is told and the window still closes by its timer.
  EXPECT_EQ(cajas.shown().size(), 1);
  // The query counts as made even though it failed, which is why the timer runs.
  ASSERT_TRUE(f.Contador->isActive());
  EXPECT_TRUE(f.isVisible());
  // Changing the interval of a running QTimer restarts it with the new one, so this one ends after
  // 1 ms and still fires once.
  f.Contador->setInterval(1);  // the timer's own end, without waiting four seconds
  QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 2000);
  EXPECT_FALSE(f.isVisible());
}

TEST_F(DialogosVenta, TheCustomerDialogWritesTheDocumentAsEachBoxIsLeft) {
  TInfoClienteForm f;
  f.MostrarCliente(&venta);
  f.show();
  f.activateWindow();
  // The focus checks need an active window: without one hasFocus() is false and
  // QApplication::focusWidget() does not give the box.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // A code that is not there is told and keeps the focus; the document keeps no customer.
  f.EIDCliente->setFocus();
  QTest::keyClicks(f.EIDCliente, "ZZ");
  // Enter reaches the dialog, which tries to move the focus; the check on leaving refuses "ZZ" and
  // brings it back.
  QTest::keyClick(f.EIDCliente, Qt::Key_Return);
  EXPECT_EQ(cajas.shown().size(), 1);
  EXPECT_EQ(QApplication::focusWidget(), f.EIDCliente);
  EXPECT_TRUE(venta.IDCliente.isEmpty());
  // A customer without fiscal data to edit: its boxes are disabled and the focus goes to accept.
  f.EIDCliente->setText("C1");
  // The text was put in by the program and not typed, and it is assigned all the same: the check
  // reads the box whenever it is left.
  QTest::keyClick(f.EIDCliente, Qt::Key_Return);
  EXPECT_EQ(venta.IDCliente, "C1");
  EXPECT_EQ(f.ERifCliente->text(), "J-1");
  EXPECT_FALSE(f.ENombreCliente->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), f.AceptarBtn);
  // One whose data may be edited: what is typed in the name is the document's on leaving it.
  f.EIDCliente->setFocus();
  f.EIDCliente->setText("C2");
  QTest::keyClick(f.EIDCliente, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), f.ENombreCliente);
  f.ENombreCliente->setText("Cliente Dos C.A.");
  Captura(&f, "info_cliente.png");
  // F9 gives the focus to AceptarBtn first, and that move copies the name into the document before
  // the dialog closes.
  QTest::keyClick(f.ENombreCliente, Qt::Key_F9);
  EXPECT_EQ(venta.NombreCliente, "Cliente Dos C.A.");
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(DialogosVenta, TheVendorDialogRefusesACodeNotInTheTable) {
  TInfoVendedorForm f;
  // The caption asks for the salesperson in plain words.
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Seleccione el Vendedor"));
  f.MostrarVendedor(&venta);
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.EIDVendedor->setFocus();
  QTest::keyClicks(f.EIDVendedor, "V9");
  // The table holds only V1, so the check refuses "V9", AceptarBtn does not keep the focus and
  // accept() is not reached. One message is expected, not one for each focus change.
  QTest::keyClick(f.EIDVendedor, Qt::Key_F9);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(cajas.numbers().size(), 1);
  f.EIDVendedor->setText("V1");
  Captura(&f, "info_vendedor.png");
  QTest::keyClick(f.EIDVendedor, Qt::Key_F9);
  EXPECT_EQ(venta.IDVendedor, "V1");
  // The name comes from the document after the code is assigned; the person never types it.
  EXPECT_EQ(f.ENombreVendedor->text(), "Vendedor Uno");
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(DialogosVenta, TheUsersDefaultCustomerAndVendorAreTakenWithoutADialog) {
  contexto->RondasClave = 1000;
  {
    // The block ends the table object before the user is read back from the same table.
    plat::Table t(datos.Carpeta(), QStringLiteral("TBSISSEG"));
    t.open();
    t.append();
    t.field(QStringLiteral("UserName")).setString(QStringLiteral("CAJA"));
    t.field(QStringLiteral("PASS")).setString(CifrarClave(QStringLiteral("UNO")));
    // C1 and V1 inside this text are the default customer and vendor that the checks below expect.
    t.field(QStringLiteral("Opciones")).setString(QStringLiteral("FC,255,C1,V1,1"));
    t.post();
  }
  TUsuario caja;
  ASSERT_TRUE(caja.ValidarUsuario(QStringLiteral("CAJA"), QStringLiteral("UNO")));
  contexto->Usuario = &caja;
  // Any dialog would wait for a person; none must open.
  bool dialogo = false;
  QTimer vigia;
  vigia.setSingleShot(true);
  // A watchdog: a modal dialog runs its own event loop, and there this timer fires and rejects it.
  // A mistake then fails the test instead of hanging it. With no dialog no such loop runs and
  // dialogo stays false.
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (QWidget *w = QApplication::activeModalWidget()) {
      dialogo = true;
      static_cast<QDialog *>(w)->reject();
    }
  });
  vigia.start(0);
  EXPECT_TRUE(PedirCliente(venta, true));
  EXPECT_TRUE(PedirVendedor(venta));
  EXPECT_FALSE(dialogo);
  EXPECT_EQ(venta.IDCliente, "C1");
  EXPECT_EQ(venta.IDVendedor, "V1");
  // caja is local, while the context belongs to the fixture and lives longer.
  contexto->Usuario = nullptr;
}

TEST_F(DialogosVenta, TheDetailLinesOfALineOfAReturnAreReadOnly) {
  for (const TTransacciones tipo : {FCN, DEV}) {
    SCOPED_TRACE(NombreTransaccion(tipo).toStdString());
    // Set before the line is made and edited, because EditarDetalles asks the line's document for
    // its type to decide whether to lock the editor.
    venta.Tipo = tipo;
    auto linea = venta.CrearItem();
    linea->LineasDetalle = std::make_unique<QStringList>(QStringList{"Color rojo", "Talla M"});
    bool soloLectura = false;
    QString texto;
    // The editor is modal: it is looked at and answered from the event loop.
    tarsel_test::EnDialogo<TDefDetallesForm>([&](TDefDetallesForm *d) {
      soloLectura = d->Memo->isReadOnly();
      texto = d->Memo->toPlainText();
      // Text is added only on the invoice. appendPlainText is a program call and would change a
      // read-only editor too, so the return is judged by isReadOnly alone.
      if (tipo == FCN) {
        d->Memo->appendPlainText("Sin caja");
        Captura(d, "detalles.png");
      }
      QTest::keyClick(d->Memo, Qt::Key_F9);
    });
    // Blocks until the function prepared above presses F9 in the dialog, so that one has to be in
    // place first.
    EXPECT_TRUE(EditarDetalles(*linea));
    EXPECT_EQ(texto, "Color rojo\nTalla M");
    EXPECT_EQ(soloLectura, tipo == DEV);
    if (tipo == FCN) {
      // The appended paragraph comes back as a third entry, after the two that the line started
      // with.
      EXPECT_EQ(*linea->LineasDetalle, QStringList({"Color rojo", "Talla M", "Sin caja"}));
    }
  }
}

}  // namespace
