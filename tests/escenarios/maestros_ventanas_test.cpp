// The four master windows as a user meets them: opened from the main window's menu, a record
// typed with the keyboard, saved with F9, found again with F12, deleted with F6.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/widgets/busqueda.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/widgets/editores_numericos.h"
#include "core/base/menu_comandos.h"
#include "app/ventana_principal.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "support/datos_maestros.h"
#include "masters/ventanas/modulo_maestros.h"
#include "masters/ventanas/mantenimiento_form.h"
#include "masters/ventanas/clientes_form.h"
#include "masters/ventanas/inventario_form.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "masters/ventanas/monedas_form.h"
#include "masters/ventanas/proveedores_form.h"
#include "masters/ventanas/vendedores_form.h"
#include "platform/clock.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

using tarsel_test::BloqueoExterno;
using tarsel_test::DatosMaestros;

// A user built in memory by filling the inherited fields directly, with no login step. The code
// ANA matters beyond this class: the tests expect it in the "Usuario" column of the rows they
// save. The menu text lists denied entries, so "004" switches off mnVendedores, and the default
// empty text leaves the masters available.
class UsuarioVentanas : public TUsuario {
 public:
  explicit UsuarioVentanas(int gerencia, const QString &menu = {}) {
    codigo_ = QStringLiteral("ANA");
    menu_ = menu;
    nombre_ = QStringLiteral("Ana Pérez");
    gerencia_ = quint16(gerencia);
    conectado_ = true;
  }
};

// Shared ground for the window tests: SetUp prepares data folder, clock and control file,
// AbrirMenu then creates user and main window, and Abrir and the key helpers drive whatever has
// the focus. A test can change stored data or the control file before or after AbrirMenu, but
// needs the menu before it sends a key.
class Ventanas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->RutaReportes = dir_.filePath("Reportes");
    contexto_->RutaHistoricos = dir_.filePath("Historicos");
    // The clock is fixed in March 2024 and the working month below is written as 032024, month
    // then year. The two must agree, because a master refuses to open when the working month is
    // not the current one; change one and the other has to follow.
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    plat::IniFile::Write(contexto_->ArchivoControl(), "Cierre", "MT", "032024");
    contexto_->PausaReintentoMs = 1;
    RegistrarMaestros();
  }
  // The main window goes first, while the user it works for and the fixed time are still in place.
  // The null QDateTime then withdraws the fixed time so it does not leak into later tests in the
  // same process.
  void TearDown() override {
    menu_.reset();
    plat::SetNowForTests(QDateTime());
  }

  // The main window of a user with the given management bits, shown and active.
  void AbrirMenu(int gerencia = 15, const QString &denegados = {}) {
    // The context gets a raw pointer, so usuario_ keeps ownership and has to outlive the menu. It
    // is set before TMenuF is built, so the window finds its user from the start.
    usuario_ = std::make_unique<UsuarioVentanas>(gerencia, denegados);
    contexto_->Usuario = usuario_.get();
    menu_ = std::make_unique<TMenuF>();
    menu_->show();
    // Key helpers rely on QApplication::focusWidget(), which is null while no window of the
    // program is active, so waiting for activation here is what makes the later key clicks
    // possible.
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  }

  // Runs the menu item and answers the window it opened.
  template <class F = TFormaMantenimiento>
  F *Abrir(const QString &item) {
    // Success is judged by the count of subwindows: exactly one more than before. A denied item or
    // a refused working month leaves the count as it was and gives nullptr; so does a window whose
    // class is not F, through the qobject_cast. Callers test the result for both outcomes.
    const int antes = menu_->AreaMdi()->subWindowList().size();
    menu_->EjecutarItem(item);
    QApplication::processEvents();
    const auto ventanas = menu_->AreaMdi()->subWindowList();
    if (ventanas.size() != antes + 1) return nullptr;
    return qobject_cast<F *>(ventanas.last()->widget());
  }

  // Keys go to whatever holds the focus, as from a real keyboard, and not to a named box. A wrong
  // focus jump therefore sends the next text to the wrong place, which is why the tests check
  // Foco() between steps.
  static QWidget *Foco() { return QApplication::focusWidget(); }
  static void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Foco(), k, m); }
  static void Escribir(const QString &texto) { QTest::keyClicks(Foco(), texto); }

  // F12 with the lookup window answered by typing `busqueda` and Enter.
  void BuscarConF12(const QString &busqueda) {
    // The answer is queued before F12 is pressed because the key click does not return until the
    // lookup has closed; the zero timer fires inside the lookup's own event loop. Queued
    // afterwards, it would come too late. The text is captured by value, so it does not depend on
    // the caller's variable.
    QTimer::singleShot(0, [busqueda] {
      auto *f = qobject_cast<TInformacionForm *>(Contexto().VentanaBusqueda.data());
      ASSERT_TRUE(f && f->isVisible());
      QTest::keyClicks(f->EBuscar, busqueda);
      QTest::keyClick(f->EBuscar, Qt::Key_Return);
    });
    Tecla(Qt::Key_F12);
    // The main window is active again once the lookup closes (the window manager's doing).
    menu_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  }

  // Declaration order matters, since members are destroyed in reverse: the menu goes before its
  // user, and the installed context outlasts everything that uses it. tmp_ must also stay ahead of
  // dir_, which is initialised from its path.
  TContextoInstalado contexto_;
  QTemporaryDir tmp_;
  QDir dir_{tmp_.path()};
  DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
  std::unique_ptr<UsuarioVentanas> usuario_;
  std::unique_ptr<TMenuF> menu_;
};

TEST_F(Ventanas, CadaMaestroSeAbreSeEscribeSeBuscaYSeEliminaConElTeclado) {
  AbrirMenu();
  // One row drives a whole round for one master: menu item, window title, table, code and name to
  // type, object name of the name box, and the control section and key where the last code used is
  // kept.
  struct Caso {
    const char *item, *titulo, *tabla, *codigo, *nombre, *cajaNombre, *seccion, *clave;
  };
  const Caso casos[] = {
      {"mnVendedores", "Vendedor", "TBVENDED", "07", "Ana", "ENOMBRE", "VENDEDOR", "UCOD_VEN"},
      {"mnCatPro", "Categoría", "TBCATEGO", "002", "BEBIDAS", "ENombre", "INVENTARIO", "UCOD_CTG"},
      {"mnCatCli", "Categoría de Cliente", "TBCATCLI", "02", "MAYORISTAS", "ENombre", "CLIENTE", "UCOD_CATCLI"},
      {"mnMonedas", "Moneda", "TBMONEDA", "04", "PESO", "ENombre", "MONEDA", "UCOD_MND"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.item);
    EXPECT_TRUE(menu_->ItemHabilitado(c.item));
    TFormaMantenimiento *f = Abrir(c.item);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo) + "  [ Ultimo Código ->  ]");
    EXPECT_EQ(Foco(), f->EID);
    // The name box is fetched by object name because the loop holds the windows by their common
    // base type, and the spelling differs between them: ENOMBRE for salespeople, ENombre for the
    // others.
    auto *nombre = f->findChild<QLineEdit *>(c.cajaNombre);
    ASSERT_TRUE(nombre);

    Escribir(c.codigo);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Foco(), nombre);
    Escribir(c.nombre);
    Tecla(Qt::Key_F9);
    EXPECT_EQ(datos_.Fila(c.tabla, c.codigo)["Nombre"].toString(), c.nombre);
    EXPECT_EQ(datos_.Fila(c.tabla, c.codigo)["Usuario"].toString(), "ANA");
    // Saving also records the code as the last one used. The window title shows it later between
    // the brackets, where a fresh window has an empty place.
    EXPECT_EQ(datos_.Ini(c.seccion, c.clave), c.codigo);
    EXPECT_EQ(Foco(), f->EID);
    EXPECT_EQ(nombre->text(), "");

    // Found again by its name.
    f->EID->clear();
    // Three letters are enough to find the row: "BEBIDAS" is looked up as "BEB", while "Ana" is
    // typed whole.
    BuscarConF12(QString::fromUtf8(c.nombre).left(3));
    EXPECT_EQ(f->EID->text(), c.codigo);
    EXPECT_EQ(nombre->text(), c.nombre);
    // With a record loaded, the product category title loses its accent and the customer category
    // title keeps it. The two replacements reproduce that: "Categoría" becomes "Categoria", while
    // "Categoría de Cliente" loses the accent in the first step and gets it back in the second.
    // The other titles pass through unchanged.
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo).replace("Categoría", "Categoria").replace(
                                    "Categoria de Cliente", "Categoría de Cliente") +
                                    " - " + c.nombre + " [ Ultimo Código -> " + c.codigo + " ]");
    EXPECT_TRUE(f->EliminarBtn->isEnabled());

    dialogos_.reply(2048, plat::Button::Yes);
    Tecla(Qt::Key_F6);
    EXPECT_TRUE(datos_.Fila(c.tabla, c.codigo).isEmpty());
    EXPECT_FALSE(f->EliminarBtn->isEnabled());
    EXPECT_EQ(nombre->text(), "");

    Tecla(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(menu_->AreaMdi()->subWindowList().isEmpty());
  }
  // The list of messages grows over the whole test, so four entries mean one question per master
  // and no other message during typing, saving or searching.
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{2048, 2048, 2048, 2048}));
}

// After F9 the saved code waits selected in the code box: the next code typed replaces it.
TEST_F(Ventanas, TrasF9ElCodigoSiguienteReemplazaAlGuardado) {
  AbrirMenu();
  struct Caso {
    const char *item, *tabla, *cajaNombre, *primero, *segundo;
  };
  for (const Caso &c : {Caso{"mnVendedores", "TBVENDED", "ENOMBRE", "V01", "V02"},
                        Caso{"mnMonedas", "TBMONEDA", "ENombre", "05", "06"}}) {
    SCOPED_TRACE(c.item);
    TFormaMantenimiento *f = Abrir(c.item);
    ASSERT_TRUE(f);
    for (const char *codigo : {c.primero, c.segundo}) {
      Escribir(codigo);
      Tecla(Qt::Key_Return);
      ASSERT_EQ(Foco(), f->findChild<QLineEdit *>(c.cajaNombre));
      Escribir(QStringLiteral("Nombre ") + codigo);
      Tecla(Qt::Key_F9);
      QApplication::processEvents();
      EXPECT_EQ(Foco(), f->EID);
      EXPECT_EQ(f->EID->selectedText(), codigo);
    }
    EXPECT_EQ(datos_.Fila(c.tabla, c.segundo)["Nombre"].toString(), QStringLiteral("Nombre ") + c.segundo);
    // If the saved code were not selected, the second one would be added to it, giving "V01V02" or
    // "0506". This checks that no row was stored under such a joined code.
    EXPECT_TRUE(datos_.Fila(c.tabla, QString::fromLatin1(c.primero) + c.segundo).isEmpty());
    Tecla(Qt::Key_Escape);
    QApplication::processEvents();
  }
}

// The lookup run by F12: `busqueda` typed, the pane opened with F12 and read by `leer` while the
// row is under the cursor, then Enter.
template <class Panel>
void BuscarConPanel(const QString &busqueda, const std::function<void(Panel *)> &leer) {
  // As in BuscarConF12, the answer must be queued before the key is sent. This function has no
  // access to the main window, so the caller has to activate it again afterwards.
  QTimer::singleShot(0, [busqueda, leer] {
    auto *f = qobject_cast<TInformacionForm *>(Contexto().VentanaBusqueda.data());
    ASSERT_TRUE(f && f->isVisible());
    QTest::keyClicks(f->EBuscar, busqueda);
    QTest::keyClick(f->EBuscar, Qt::Key_F12);
    auto *panel = qobject_cast<Panel *>(f->PanelDetalle());
    // EXPECT and not ASSERT: an early return here would skip the Enter below, the lookup would
    // stay open and the F12 key click would never come back. A missing pane is reported and the
    // lookup is still closed.
    EXPECT_TRUE(panel);
    if (panel) leer(panel);
    QTest::keyClick(f->EBuscar, Qt::Key_Return);
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
}

TEST_F(Ventanas, UnClienteSeEscribeSeGuardaSeBuscaYSeEliminaConElTeclado) {
  AbrirMenu();
  EXPECT_TRUE(menu_->ItemHabilitado("mnClientes"));
  auto *f = Abrir<TClientesForm>("mnClientes");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Cliente  [ Ultimo Código ->  ]");
  EXPECT_EQ(Foco(), f->EID);

  Escribir("C7");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Foco(), f->ENombre);
  EXPECT_TRUE(f->rbNoContribuyente->isChecked());
  Escribir("ANA PEREZ");
  Tecla(Qt::Key_Return);
  Escribir("J-123");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Foco(), f->ENIT);
  // Five Enters walk from ENIT through the boxes in between to the category list. Adding or
  // removing a box on this page changes the count, here and in the similar walk of the provider
  // test.
  for (int i = 0; i < 5; ++i) Tecla(Qt::Key_Return);
  // The category list: Down picks its first client category.
  EXPECT_EQ(Foco(), f->cbCategoria);
  Tecla(Qt::Key_Down);
  EXPECT_EQ(f->cbCategoria->currentText(), "GENERAL");
  Tecla(Qt::Key_Return);
  // The advanced options: "&Avanzar >>" goes there and into the credit limit.
  f->AvanzarBtn->setFocus();
  EXPECT_EQ(f->AvanzarBtn->text(), "&Avanzar >>");
  Tecla(Qt::Key_Space);
  EXPECT_EQ(f->Carpeta->currentIndex(), 1);
  EXPECT_EQ(f->AvanzarBtn->text(), "<< &Regresar");
  EXPECT_EQ(Foco(), f->ELimite);
  // A limit worked out in the box is kept to the cent it shows.
  Escribir("1000/3");
  // What is stored differs from what is typed: 1000/3 ends as 333.33, compared exactly below, and
  // 30.9 days of credit ends as 30, cut and not rounded up to 31. The 0.75 retention is kept as it
  // is.
  Tecla(Qt::Key_Return);
  Escribir("30.9");
  Tecla(Qt::Key_Return);
  Escribir("0.75");
  Tecla(Qt::Key_Return);
  // F9 only goes to the register button; Enter registers.
  Tecla(Qt::Key_F9);
  EXPECT_EQ(Foco(), f->RegistrarBtn);
  // The row must still be missing at this point: in this window F9 moves the focus and nothing is
  // written until Enter presses the button.
  EXPECT_TRUE(datos_.Fila("TBCLIENT", "C7").isEmpty());
  Tecla(Qt::Key_Return);
  QVariantMap fila = datos_.Fila("TBCLIENT", "C7");
  ASSERT_FALSE(fila.isEmpty());
  EXPECT_EQ(fila["Nombre"].toString(), "ANA PEREZ");
  EXPECT_EQ(fila["R.I.F."].toString(), "J-123");
  EXPECT_EQ(fila["Categoría"].toString(), "01");
  EXPECT_EQ(fila["Límite de crédito"].toDouble(), 333.33);
  EXPECT_EQ(fila["Días de crédito"].toInt(), 30);
  EXPECT_EQ(fila["% Retención"].toDouble(), 0.75);
  EXPECT_EQ(fila["Tipo de precio"].toString(), "1");
  EXPECT_EQ(fila["Denominación fiscal"].toString(), "NC");
  EXPECT_EQ(fila["Editar datos fiscales"].toString(), "F");
  EXPECT_EQ(datos_.Ini("CLIENTE", "UCOD_CLI"), "C7");
  EXPECT_EQ(Foco(), f->EID);
  EXPECT_EQ(f->Carpeta->currentIndex(), 0);

  // Found again by its name; the pane shows the category by its name.
  datos_.Sql("INSERT INTO \"TRCXC\" (\"Documento\", \"Tipo documento\", \"Cliente\", \"Monto total\") "
             "VALUES ('0000000001', 'FCR', 'C7', 100), ('0000000002', 'PAG', 'C7', 40)");
  f->EID->clear();
  QString categoria;
  // The lambda may write to a local variable by reference because it runs before BuscarConPanel
  // returns. The text is copied out while the pane is open, and checked after the lookup has
  // closed.
  BuscarConPanel<TDetBrowse_Client>("ANA", [&](TDetBrowse_Client *p) { categoria = p->ECategoria->text(); });
  menu_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  EXPECT_EQ(categoria, "GENERAL");
  EXPECT_EQ(f->EID->text(), "C7");
  EXPECT_EQ(f->ENombre->text(), "ANA PEREZ");
  // The invoice of 100 counts as debit and the payment of 40 as credit, so the balance is 100 - 40
  // = 60.
  EXPECT_EQ(f->EDebitos->text(), "100.00");
  EXPECT_EQ(f->ECreditos->text(), "40.00");
  EXPECT_EQ(f->ESaldo->text(), "60.00");
  EXPECT_EQ(f->windowTitle(), "Cliente - ANA PEREZ [ Ultimo Código -> C7 ]");

  // With receivables it stays; without them it goes.
  dialogos_.reply(2048, plat::Button::Yes);
  Tecla(Qt::Key_F6);
  EXPECT_FALSE(datos_.Fila("TBCLIENT", "C7").isEmpty());
  datos_.Sql("DELETE FROM \"TRCXC\"");
  Tecla(Qt::Key_F6);
  EXPECT_TRUE(datos_.Fila("TBCLIENT", "C7").isEmpty());
  // The first F6 asks 2048, is answered Yes and is then stopped by 2481 because TRCXC still has
  // rows for C7. With those rows deleted, the second F6 asks 2048 again and goes through.
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{2048, 2481, 2048}));
  EXPECT_FALSE(f->EliminarBtn->isEnabled());
  Tecla(Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(menu_->AreaMdi()->subWindowList().isEmpty());
}

TEST_F(Ventanas, UnProveedorSeEscribeSeGuardaSeBuscaYSeEliminaConElTeclado) {
  AbrirMenu();
  EXPECT_TRUE(menu_->ItemHabilitado("mnProveedores"));
  auto *f = Abrir<TProveedorForm>("mnProveedores");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Proveedor  [ Ultimo Código ->  ]");
  Escribir("P7");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Foco(), f->ENOMBRE);
  EXPECT_TRUE(f->rbNacional->isChecked());
  Escribir("DISTRIBUIDORA");
  Tecla(Qt::Key_Return);
  Escribir("LUIS");
  for (int i = 0; i < 7; ++i) Tecla(Qt::Key_Return);
  EXPECT_EQ(Foco(), f->ELimite);
  Escribir("2000");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Foco(), f->EDC);
  Escribir("30.9");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Foco(), f->ERetencion);
  Escribir("0,75");  // the decimal comma types a point
  Tecla(Qt::Key_Return);
  EXPECT_EQ(f->EDC->ValorAlmacenado(), 30.0);
  // Unlike the customer window, F9 writes the record at once here, so the row is read straight
  // afterwards with no Enter in between.
  Tecla(Qt::Key_F9);
  QVariantMap fila = datos_.Fila("TBPROVEE", "P7");
  ASSERT_FALSE(fila.isEmpty());
  EXPECT_EQ(fila["Nombre"].toString(), "DISTRIBUIDORA");
  EXPECT_EQ(fila["Contacto"].toString(), "LUIS");
  EXPECT_EQ(fila["Días de crédito"].toInt(), 30);
  EXPECT_EQ(fila["% Retención"].toDouble(), 0.75);
  EXPECT_EQ(fila["Límite de crédito"].toDouble(), 2000.0);
  EXPECT_EQ(fila["Denominación fiscal"].toString(), "NA");
  EXPECT_EQ(datos_.Ini("PROVEEDOR", "UCOD_PRO"), "P7");

  datos_.Sql("INSERT INTO \"TRCXP\" (\"Documento\", \"Tipo documento\", \"Orden\", \"Proveedor\", \"Monto total\") "
             "VALUES ('0000000001', 'FCM', 1, 'P7', 300), ('0000000002', 'PAG', 1, 'P7', 120), "
             "('0000000003', 'NDB', 1, 'P7', 30)");
  f->EID->clear();
  QString contacto;
  BuscarConPanel<TDetBrowse_Provee>("DIS", [&](TDetBrowse_Provee *p) { contacto = p->EContacto->text(); });
  menu_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  EXPECT_EQ(contacto, "LUIS");
  EXPECT_EQ(f->EID->text(), "P7");
  EXPECT_EQ(f->ERetencion->ValorAlmacenado(), 0.75);
  // For a provider the purchase of 300 is the credit, while the payment of 120 and the NDB of 30
  // add up to a debit of 150. The balance is still debits less credits: 150 - 300 = -150.
  EXPECT_EQ(f->EDebitos->text(), "150.00");
  EXPECT_EQ(f->ECreditos->text(), "300.00");
  EXPECT_EQ(f->ESaldo->text(), "-150.00");

  // "Extranjero" is stored at once when clicked and saved with F9.
  f->rbExtranjero->click();
  Tecla(Qt::Key_F9);
  EXPECT_EQ(datos_.Fila("TBPROVEE", "P7")["Denominación fiscal"].toString(), "ET");

  // The save has ended work on the record, so Enter on its code brings P7 back before F6 is tried.
  f->EID->setFocus();
  Tecla(Qt::Key_Return);
  dialogos_.reply(2048, plat::Button::Yes);
  Tecla(Qt::Key_F6);
  EXPECT_FALSE(datos_.Fila("TBPROVEE", "P7").isEmpty());
  datos_.Sql("DELETE FROM \"TRCXP\"");
  Tecla(Qt::Key_F6);
  EXPECT_TRUE(datos_.Fila("TBPROVEE", "P7").isEmpty());
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{2048, 2482, 2048}));
}

TEST_F(Ventanas, ElMesDeTrabajoYLosDerechosDelMenuDecidenSiSeAbren) {
  AbrirMenu(15, "004");  // "Vendedores" denied
  EXPECT_FALSE(menu_->ItemHabilitado("mnVendedores"));
  EXPECT_EQ(Abrir("mnVendedores"), nullptr);
  EXPECT_TRUE(menu_->AreaMdi()->subWindowList().isEmpty());
  // A working month that is not today's stops every master at the gate, with its message.
  plat::IniFile::Write(contexto_->ArchivoControl(), "Cierre", "MT", "022024");
  // The control file was changed after the main window had opened, so a refusal here shows that
  // the month is read when the item runs and not just once at start.
  EXPECT_EQ(Abrir("mnMonedas"), nullptr);
  EXPECT_TRUE(menu_->AreaMdi()->subWindowList().isEmpty());
  EXPECT_FALSE(dialogos_.numbers().isEmpty());
}

TEST_F(Ventanas, UnGuardadoFallidoDejaLaVentanaComoSeEscribio) {
  AbrirMenu();
  auto *f = Abrir<TVendedorForm>("mnVendedores");
  ASSERT_TRUE(f);
  Escribir("01");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(f->ENOMBRE->text(), "DIRECTO");
  f->ENOMBRE->selectAll();
  Escribir("JUAN");
  Tecla(Qt::Key_Tab);
  Escribir("Calle 5");
  {
    // A second holder locks salesperson 01 for the length of this block. Leaving the block
    // releases the lock, which is what lets the later F9 succeed.
    BloqueoExterno otro(datos_.Carpeta(), "TBVENDED", "01");
    ASSERT_TRUE(otro.Listo());
    dialogos_.reply(526, plat::Button::No);
    Tecla(Qt::Key_F9);
  }
  // Answering No to 526 gives up on the locked row, and 1037 follows. The screen must keep the
  // typed values while the table still has DIRECTO, so nothing has to be typed again for the
  // retry.
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{526, 1037}));
  EXPECT_EQ(f->ENOMBRE->text(), "JUAN");
  EXPECT_EQ(f->EDIRECCION->text(), "Calle 5");
  EXPECT_EQ(datos_.Fila("TBVENDED", "01")["Nombre"].toString(), "DIRECTO");
  // The retry saves what is on screen.
  Tecla(Qt::Key_F9);
  EXPECT_EQ(datos_.Fila("TBVENDED", "01")["Nombre"].toString(), "JUAN");
  EXPECT_EQ(datos_.Fila("TBVENDED", "01")["Dirección"].toString(), "Calle 5");
}

TEST_F(Ventanas, ElVendedorPagadoPorUtilidadPoneEnCeroLosPreciosYLosDerechosMandan) {
  // All four low management bits except the one for modifying. Code 08 is new, so this user can
  // fill it in and save it; the existing 01 at the end opens locked.
  AbrirMenu(15 & ~kGerenciaModificar);
  auto *f = Abrir<TVendedorForm>("mnVendedores");
  ASSERT_TRUE(f);
  Escribir("08");
  Tecla(Qt::Key_Return);
  EXPECT_TRUE(f->rbPorPrecio->isChecked());
  EXPECT_TRUE(f->gbPorPrecio->isEnabled());
  EXPECT_FALSE(f->gbPorUtilidad->isEnabled());
  Escribir("Luis");
  Tecla(Qt::Key_Return);
  Tecla(Qt::Key_Return);
  Escribir("3,5");  // the decimal comma types a point
  Tecla(Qt::Key_Return);
  EXPECT_EQ(f->EPrecioMaximo->ValorAlmacenado(), 3.5);
  // With its calculator open, a box keeps Enter and Esc for it; the window stays.
  f->EPrecioOferta->setFocus();
  f->EPrecioOferta->AbrirCalculadora();
  // The first Escape has to be used up by the open calculator. If it reached the window, the
  // window would close and the count of subwindows below would be 0 instead of 1.
  Tecla(Qt::Key_Escape);
  EXPECT_FALSE(f->EPrecioOferta->CalculadoraAbierta());
  EXPECT_EQ(menu_->AreaMdi()->subWindowList().size(), 1);
  f->EPrecioMaximo->setFocus();
  f->rbPorUtilidad->click();
  // The box held 3.5 and has the focus when the choice changes, so the reset to zero has to win
  // even over the box being edited. The stored row must show the same 0.
  EXPECT_EQ(f->EPrecioMaximo->ValorAlmacenado(), 0.0);
  EXPECT_FALSE(f->gbPorPrecio->isEnabled());
  EXPECT_TRUE(f->gbPorUtilidad->isEnabled());
  f->EUtilidad->setFocus();
  Escribir("4");
  Tecla(Qt::Key_F9);
  const QVariantMap v = datos_.Fila("TBVENDED", "08");
  EXPECT_FALSE(v["Comisión Por Precios"].toBool());
  EXPECT_EQ(v["Comisión precio máximo"].toDouble(), 0.0);
  EXPECT_EQ(v["Comisión por utilidad"].toDouble(), 4.0);

  // This user may add but not modify: an existing salesperson shows read-only.
  f->EID->setFocus();
  f->EID->setText("01");
  Tecla(Qt::Key_Return);
  EXPECT_FALSE(f->ENOMBRE->isEnabled());
  EXPECT_FALSE(f->RegistrarBtn->isEnabled());
  // Deleting depends on a different right from modifying, so the button stays enabled although the
  // fields are locked.
  EXPECT_TRUE(f->EliminarBtn->isEnabled());
}

TEST_F(Ventanas, LaMonedaPrincipalNoSeEditaNiSeEliminaYOtraPuedeTomarSuLugar) {
  // A recognisable user and an old date are planted before the window opens. If switching the main
  // currency stamped the old one as edited, they would turn into ANA and the fixed test date, and
  // the checks near the end would notice.
  datos_.Sql("UPDATE \"TBMONEDA\" SET \"Usuario\" = 'LUIS', \"Modificado\" = '2020-01-02T03:04:05' "
             "WHERE \"Id\" = '01'");
  AbrirMenu();
  auto *f = Abrir<TMonedasForm>("mnMonedas");
  ASSERT_TRUE(f);
  Escribir("01");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(f->ENombre->text(), "BOLIVAR");
  EXPECT_FALSE(f->EFactorCambio->isEnabled());
  EXPECT_FALSE(f->chAvisarCaducidad->isEnabled());
  EXPECT_FALSE(f->chAvisarCaducidad->isChecked());
  EXPECT_FALSE(f->EliminarBtn->isEnabled());
  // With the button disabled the key must do nothing at all: the row stays, and no question is
  // shown either, since the message list at the end holds nothing but 1125.
  Tecla(Qt::Key_F6);
  EXPECT_FALSE(datos_.Fila("TBMONEDA", "01").isEmpty());

  // "DOLAR AMERICANO" warns daily; made the local currency after the question.
  f->EID->setFocus();
  f->EID->selectAll();
  Escribir("02");
  Tecla(Qt::Key_Return);
  EXPECT_TRUE(f->EFactorCambio->isEnabled());
  EXPECT_TRUE(f->chAvisarCaducidad->isChecked());
  EXPECT_TRUE(f->rbCaducaDiariamente->isChecked());
  dialogos_.reply(1125, plat::Button::Yes);
  f->PredeterminarBtn->click();
  // The flag moves as a pair, set on 02 and cleared on 01, so there are not two main currencies.
  // It is written by the button itself, with no F9.
  EXPECT_TRUE(datos_.Fila("TBMONEDA", "02")["Moneda principal"].toBool());
  EXPECT_FALSE(datos_.Fila("TBMONEDA", "01")["Moneda principal"].toBool());
  // The old local currency keeps who changed it last and when: losing the flag is no edit.
  EXPECT_EQ(datos_.Fila("TBMONEDA", "01")["Usuario"].toString(), "LUIS");
  EXPECT_EQ(datos_.Fila("TBMONEDA", "01")["Modificado"].toString(), "2020-01-02T03:04:05");
  EXPECT_EQ(dialogos_.numbers(), QList<int>{1125});
  // A picture for a person to look at, where TARSEL_CAPTURAS says.
  if (const QString carpeta = qEnvironmentVariable("TARSEL_CAPTURAS"); !carpeta.isEmpty()) {
    // The short wait lets the window repaint before it is grabbed. The result of save is not
    // checked, so a folder that cannot be written does not fail the test.
    QTest::qWait(100);
    menu_->grab().save(carpeta + QStringLiteral("/moneda_predeterminada.png"));
  }
}

// The code box emptied refuses to be left (1096) in the customer, provider and product windows
// alike, whatever the way out: Tab, a click on another page's tab (a tab bar takes no focus, so
// only the click says it), on a box of the page or on "F9 · Registrar" each say it once, keep the
// focus in the code and leave the page and the record as they were.
TEST_F(Ventanas, UnCodigoVacioNoSeDejaNiConUnClicEnOtraPestana) {
  AbrirMenu();
  // The page control and the name box have different member names in each form, so each entry
  // brings functions to reach them. The static_cast relies on the menu item opening exactly that
  // form; item and cast must be changed together.
  struct Ventana {
    const char *item;
    std::function<QTabWidget *(TFormaMantenimiento *)> paginas;
    std::function<QWidget *(TFormaMantenimiento *)> caja;
  } ventanas[] = {
      {"mnClientes", [](TFormaMantenimiento *f) { return static_cast<TClientesForm *>(f)->Carpeta; },
       [](TFormaMantenimiento *f) { return static_cast<TClientesForm *>(f)->ENombre; }},
      {"mnProveedores", [](TFormaMantenimiento *f) { return static_cast<TProveedorForm *>(f)->Paginas; },
       [](TFormaMantenimiento *f) { return static_cast<TProveedorForm *>(f)->ENOMBRE; }},
      {"mnInvProdTer", [](TFormaMantenimiento *f) { return static_cast<TInventarioForm *>(f)->Carpeta; },
       [](TFormaMantenimiento *f) { return static_cast<TInventarioForm *>(f)->EDESCRIPCION; }},
  };
  // The values index nombres for the trace text, so both lists must keep the same order.
  enum Salida { Tab, Pestana, Caja, Registrar };
  const char *nombres[] = {"Tab", "otra pestaña", "una caja", "Registrar"};
  for (const Ventana &v : ventanas) {
    for (const Salida salida : {Tab, Pestana, Caja, Registrar}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(v.item), QString::fromUtf8(nombres[salida])).toStdString());
      auto *f = Abrir(QLatin1String(v.item));
      ASSERT_TRUE(f);
      QTabWidget *paginas = v.paginas(f);
      ASSERT_GE(paginas->count(), 2);
      ASSERT_TRUE(tarsel_test::EnfocarCaja(f->EID));
      Escribir("Z9");
      Tecla(Qt::Key_Return);
      ASSERT_NE(Foco(), f->EID);
      // Back into the code, emptied.
      tarsel_test::Clic(f->EID);
      ASSERT_EQ(Foco(), f->EID);
      Tecla(Qt::Key_A, Qt::ControlModifier);
      Tecla(Qt::Key_Backspace);
      ASSERT_TRUE(f->EID->text().isEmpty());
      const int pagina = paginas->currentIndex();
      // Messages pile up over the twelve rounds, three windows by four ways out. Remembering the
      // count lets the check below look at this round alone, where a second 1096 would fail as
      // surely as none.
      const qsizetype antes = dialogos_.numbers().size();
      switch (salida) {
        case Tab: Tecla(Qt::Key_Tab); break;
        case Pestana: {
          QTabBar *barra = paginas->tabBar();
          // Clicks a tab other than the current one: tab 1 from page 0, and tab 0 from any other
          // page. At least two pages are required above for this to work.
          tarsel_test::Clic(barra, barra->tabRect(pagina == 0 ? 1 : 0).center());
          break;
        }
        case Caja: tarsel_test::Clic(v.caja(f)); break;
        case Registrar: tarsel_test::Clic(f->RegistrarBtn); break;
      }
      QApplication::processEvents();
      EXPECT_EQ(dialogos_.numbers().mid(antes), QList<int>{1096});
      EXPECT_EQ(Foco(), f->EID);
      EXPECT_EQ(paginas->currentIndex(), pagina);
      EXPECT_TRUE(f->EID->text().isEmpty());
      // Closes the subwindow around the form, and the events are processed so that it is gone
      // before the next Abrir counts. If it vanished during that count, the new window would go
      // unnoticed and Abrir would give nullptr.
      f->parentWidget()->close();
      QApplication::processEvents();
    }
  }
}

}  // namespace
