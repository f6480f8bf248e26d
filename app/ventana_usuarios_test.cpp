/*
 * Drives the users window through its public boxes and buttons, then checks what reached the users
 * table and which message numbers were shown. The fixture puts a manager in the shared context and
 * creates the customer and salesperson tables before a test body runs, so a window built there
 * finds them. Rows are seeded through the fixture's data object or by saving from a window, and
 * read back with plain SQL instead of the window's own table. Exclusive holding is checked by
 * starting this same executable as a second process, synchronised through its standard input and
 * output.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>
#include <QCoreApplication>
#include <QListWidget>
#include <QProcess>
#include <QSqlQuery>
#include <QPushButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <iostream>

#include "core/base/cifrado_claves.h"
#include "app/ventana_usuarios.h"
#include "core/base/usuario.h"
#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/widgets/busqueda.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "support/fixtures.h"
#include "support/usuarios_datos.h"

namespace {

using tarsel_test::DatosUsuarios;

// Becomes a logged-in user by writing the inherited fields directly, so a test needs neither a
// login nor a stored row for him.
class Gerente : public TUsuario {
 public:
  // The default code JEFE matters to the test that saves the connected user: it must equal the
  // user name of the row seeded there.
  explicit Gerente(int gerencia = 15, const QString &codigo = QStringLiteral("JEFE")) {
    codigo_ = codigo;
    nombre_ = QStringLiteral("Jefe");
    gerencia_ = quint16(gerencia);
    conectado_ = true;
  }
};

// One row of the users table as stored, with the password column in its stored form. The defaults
// are also what a failed read gives back.
struct Fila {
  QString pass, nombre, menu, opciones, impresoA;
  int gerencia = 0;
};

// The window holds the table exclusively, so the tests read the rows straight from the file.
Fila Leer(const QString &usuario) {
  QSqlQuery q(plat::Database::Connection(Contexto().RutaDatos));
  // The quotes are needed for a column name with a space, such as "Impreso a". The indexes 0 to 5
  // used below follow the order of this list, so a new column belongs at the end or the indexes
  // must move with it.
  q.prepare(QStringLiteral("SELECT \"PASS\", \"Nombre\", \"Menu\", \"Opciones\", \"Impreso a\", "
                           "\"Gerencia\" FROM \"TBSISSEG\" WHERE \"UserName\" = ?"));
  q.addBindValue(usuario);
  Fila f;
  // A missing row and a failed query both give empty strings and a gerencia of 0, so a test that
  // expects empty values cannot tell them from a row that is not there. Filas() tells whether rows
  // exist.
  if (!q.exec() || !q.next()) return f;
  f.pass = q.value(0).toString();
  f.nombre = q.value(1).toString();
  f.menu = q.value(2).toString();
  f.opciones = q.value(3).toString();
  f.impresoA = q.value(4).toString();
  f.gerencia = q.value(5).toInt();
  return f;
}

// Answers -1 when the count cannot be read, so an expected 0 means a readable, empty table and not
// a failed query.
int Filas() {
  QSqlQuery q(plat::Database::Connection(Contexto().RutaDatos));
  q.exec(QStringLiteral("SELECT COUNT(*) FROM \"TBSISSEG\""));
  return q.next() ? q.value(0).toInt() : -1;
}

// Denies one right as a user would, by selecting it and pressing the button. One right moves per
// call, so the order of the calls becomes the order of the denied list.
void Denegar(TSeguridadForm &f, int numero) {
  for (int i = 0; i < f.SrcList->count(); ++i) {
    // Sets the selection of each row, clearing the others too; a selection left from before would
    // otherwise move along with this right.
    f.SrcList->item(i)->setSelected(f.SrcList->item(i)->data(Qt::UserRole).toInt() == numero);
  }
  f.IncluirBtn->click();
}

// The option numbers of the denied list from top to bottom. Comparing them with a list therefore
// checks their order as well as their presence.
QList<int> Denegados(const TSeguridadForm &f) {
  QList<int> out;
  for (int i = 0; i < f.DstList->count(); ++i) out << f.DstList->item(i)->data(Qt::UserRole).toInt();
  return out;
}

// The members are built before SetUp runs and destroyed after TearDown, so the context never
// points at a destroyed gerente_ in between. Windows are locals of the test bodies and are gone
// before the pointer is cleared.
class SeguridadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Contexto().Usuario = &gerente_;
    plat::Database::CreateTable(Contexto().RutaDatos, tarsel_test::DefinicionDesdeEsquema(2935));  // TBCLIENT
    plat::Database::CreateTable(Contexto().RutaDatos, tarsel_test::DefinicionDesdeEsquema(3130));  // TBVENDED
  }
  void TearDown() override { Contexto().Usuario = nullptr; }
  // Types a user's data into the window.
  void Escribir(TSeguridadForm &f, const QString &usuario, const QString &nombre,
                const QString &clave, const QString &confirmacion) {
    // Setting the text by code does not leave the box, so ElegirUsuario is called by hand. It must
    // come before the other boxes are filled, because loading or preparing a user sets them anew.
    f.EUserName->setText(usuario);
    f.ElegirUsuario();
    f.ENombre->setText(nombre);
    f.EPassword->setText(clave);
    f.EClaveConfirmada->setText(confirmacion);
  }
  DatosUsuarios datos_;
  Gerente gerente_;
  tarsel_test::ScriptedDialogs dialogos_;
};

TEST_F(SeguridadTest, SoloUnGerentePuedeAbrirla) {
  // This user may add and modify but lacks the managerial right. He is declared before the window
  // so that he outlives it.
  Gerente empleado(kGerenciaAgregar | kGerenciaModificar);
  Contexto().Usuario = &empleado;
  TSeguridadForm f;
  EXPECT_TRUE(f.ErrorAlIniciar);
  // A refused start leaves no users table behind, so callers must look at ErrorAlIniciar before
  // they use the pointer.
  EXPECT_EQ(f.TablaUsuarios(), nullptr);
}

// displayText gives the characters drawn, not the text held. The mask character normally comes
// from the widget style and is often a bullet, so the exact asterisks are a property of the
// window.
TEST_F(SeguridadTest, ClavesSeMuestranConAsteriscos) {
  TSeguridadForm f;
  for (QLineEdit *caja : {f.EPassword, f.EClaveConfirmada}) {
    caja->setText(QStringLiteral("ABCD"));
    EXPECT_EQ(caja->displayText(), QStringLiteral("****")) << caja->objectName().toStdString();
  }
}

// With an empty table the first user gets the four management boxes checked and locked, so the
// system cannot start out without a manager. The lock ends once a row exists, as the second user
// shows.
TEST_F(SeguridadTest, ElPrimerUsuarioEsGerenteCompleto) {
  TSeguridadForm f;
  ASSERT_FALSE(f.ErrorAlIniciar);
  f.setUsarMenu(nullptr);
  // Typed in lower case and read back below as "ANA": user names are stored in upper case.
  Escribir(f, QStringLiteral("ana"), QStringLiteral("Ana Pérez"), QStringLiteral("CLAVE"),
           QStringLiteral("CLAVE"));
  EXPECT_TRUE(f.EsNuevo());
  for (QCheckBox *c : {f.CuentaGerencial, f.PermitirAgregar, f.PermitirModificar, f.PermitirEliminar}) {
    EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(c->isEnabled());
  }
  f.RegistrarBtnClick();
  const Fila fila = Leer(QStringLiteral("ANA"));
  EXPECT_EQ(fila.gerencia, 31);
  EXPECT_EQ(fila.nombre, QStringLiteral("Ana Pérez"));
  // The stored value must verify against the password and yet not contain it, which rules out
  // plain text in the column.
  EXPECT_TRUE(VerificarClave(QStringLiteral("CLAVE"), fila.pass));
  EXPECT_FALSE(fila.pass.contains(QStringLiteral("CLAVE")));
  EXPECT_EQ(fila.opciones, QStringLiteral("FC,208,,,1"));  // discount, freight, every price
  EXPECT_EQ(fila.impresoA, QStringLiteral("D"));
  EXPECT_TRUE(dialogos_.shown().isEmpty());
  // the second user starts without rights, and its boxes can be changed
  Escribir(f, QStringLiteral("LUIS"), QString(), QString(), QString());
  EXPECT_FALSE(f.CuentaGerencial->isChecked());
  EXPECT_TRUE(f.CuentaGerencial->isEnabled());
}

// Each denied right is stored as three digits padded with zeros, in the order of the denied list.
// Denying 17 and then 100 gives "017" + "100" = "017100"; the other way round gives "100017".
TEST_F(SeguridadTest, MenuEnElOrdenDeLaListaDeDenegados) {
  struct Caso {
    QList<int> orden;
    const char *menu;
  } casos[] = {{{17, 100}, "017100"}, {{100, 17}, "100017"}, {{}, ""}, {{48, 93}, "048093"}};
  int n = 0;
  for (const auto &c : casos) {
    // Rows of earlier cases stay in the table, so each case takes a name of its own, U1 to U4, and
    // is saved as a new user.
    const QString usuario = QStringLiteral("U%1").arg(++n);
    TSeguridadForm f;
    f.setUsarMenu(nullptr);
    Escribir(f, usuario, QStringLiteral("Ana"), QStringLiteral("X"), QStringLiteral("X"));
    for (int numero : c.orden) Denegar(f, numero);
    f.RegistrarBtnClick();
    EXPECT_EQ(Leer(usuario).menu, QString::fromLatin1(c.menu));
  }
}

TEST_F(SeguridadTest, TodosLosDerechosCabenEnMenu) {
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  Escribir(f, QStringLiteral("ANA"), QStringLiteral("Ana"), QStringLiteral("X"), QStringLiteral("X"));
  f.IncluirTodosBtn->click();
  EXPECT_EQ(f.SrcList->count(), 0);
  f.RegistrarBtnClick();
  const QString menu = Leer(QStringLiteral("ANA")).menu;
  // Three digits per right, so the length shows that none was dropped or cut by the width of the
  // column.
  EXPECT_EQ(menu.size(), DerechosMenu().size() * 3);
  EXPECT_EQ(menu, f.TextoMenu());
}

// An empty name or password gives message 257, and two passwords that differ give 1168. In each
// case the save stops before a row is appended.
TEST_F(SeguridadTest, CamposObligatoriosYClaveQueNoCoincide) {
  struct Caso {
    const char *usuario, *nombre, *clave, *confirmacion;
    int mensaje;
  } casos[] = {
      {"ANA", "", "X", "X", 257},
      {"ANA", "Ana", "", "", 257},
      {"ANA", "Ana", "UNO", "DOS", 1168},
  };
  for (const auto &c : casos) {
    // A fresh recorder for each case, so numbers() holds the messages of that case alone and can
    // be compared with a single number.
    tarsel_test::ScriptedDialogs d;
    TSeguridadForm f;
    f.setUsarMenu(nullptr);
    Escribir(f, QString::fromLatin1(c.usuario), QString::fromLatin1(c.nombre),
             QString::fromLatin1(c.clave), QString::fromLatin1(c.confirmacion));
    f.RegistrarBtnClick();
    EXPECT_EQ(d.numbers(), QList<int>{c.mensaje}) << c.nombre << c.clave;
    EXPECT_EQ(Filas(), 0);
  }
}

// The window never shows a stored password, so empty boxes on a stored user must mean "keep it",
// not "set it to empty". The inner block closes the first window, which frees the table for the
// second.
TEST_F(SeguridadTest, UsuarioGuardadoNoMuestraSuClaveYLaConservaVacia) {
  {
    TSeguridadForm f;
    f.setUsarMenu(nullptr);
    Escribir(f, QStringLiteral("ANA"), QStringLiteral("Ana"), QStringLiteral("VIEJA"), QStringLiteral("VIEJA"));
    Denegar(f, 17);
    f.RegistrarBtnClick();
    Escribir(f, QStringLiteral("LUIS"), QStringLiteral("Luis"), QStringLiteral("L"), QStringLiteral("L"));
    Denegar(f, 3);
    Denegar(f, 100);
    f.RegistrarBtnClick();
  }
  // Kept to compare the stored text itself: hashing the same password again could give a different
  // digest, which verifying alone would not reveal.
  const QString hashAntes = Leer(QStringLiteral("ANA")).pass;
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  // LUIS is loaded first so that his rights 3 and 100 are in the denied list. Loading ANA must
  // replace them with 17, not add to them.
  f.EUserName->setText(QStringLiteral("LUIS"));
  f.ElegirUsuario();
  f.EUserName->setText(QStringLiteral("ana"));
  f.ElegirUsuario();
  EXPECT_FALSE(f.EsNuevo());
  EXPECT_EQ(Denegados(f), QList<int>{17});  // only the second user's denials
  EXPECT_TRUE(f.EPassword->text().isEmpty());
  EXPECT_TRUE(f.EClaveConfirmada->text().isEmpty());
  // Saved with both password boxes still empty: the name changes and the digest stays exactly as
  // it was.
  f.ENombre->setText(QStringLiteral("Ana María"));
  f.RegistrarBtnClick();
  EXPECT_EQ(Leer(QStringLiteral("ANA")).pass, hashAntes);
  EXPECT_EQ(Leer(QStringLiteral("ANA")).nombre, QStringLiteral("Ana María"));
  EXPECT_TRUE(dialogos_.shown().isEmpty());
  // a new password replaces the digest
  f.EPassword->setText(QStringLiteral("NUEVA"));
  f.EClaveConfirmada->setText(QStringLiteral("NUEVA"));
  f.RegistrarBtnClick();
  EXPECT_TRUE(VerificarClave(QStringLiteral("NUEVA"), Leer(QStringLiteral("ANA")).pass));
}

// After a failed save the typed data must still be in the boxes, so that the user can correct it
// without typing it again, and the stored row must be untouched.
TEST_F(SeguridadTest, GrabacionFallidaDejaLaVentanaComoEstaba) {
  // The values are the user name, password, full name, denied rights, invoicing options and
  // management number, in that order.
  datos_.Agregar({QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("Ana"), QString(), QString(), 2});
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  f.EUserName->setText(QStringLiteral("ANA"));
  f.ElegirUsuario();
  // A second "ANA" cannot be appended: the save fails on the key.
  f.NuevoUsuario();
  f.ENombre->setText(QStringLiteral("Otra Ana"));
  f.EPassword->setText(QStringLiteral("NUEVA"));
  f.EClaveConfirmada->setText(QStringLiteral("NUEVA"));
  f.RegistrarBtnClick();
  // Looks for the number among the messages instead of comparing the whole list, so another
  // message shown beside it does not break the test.
  EXPECT_TRUE(dialogos_.numbers().contains(1031));
  EXPECT_EQ(Filas(), 1);
  EXPECT_EQ(Leer(QStringLiteral("ANA")).nombre, QStringLiteral("Ana"));
  EXPECT_EQ(f.ENombre->text(), QStringLiteral("Otra Ana"));
  EXPECT_EQ(f.EPassword->text(), QStringLiteral("NUEVA"));
  EXPECT_EQ(f.EClaveConfirmada->text(), QStringLiteral("NUEVA"));
}

// The three users are loaded in one window on purpose, since the result for RARO depends on what
// CON left on the page. In "FC,41,,,4" the second part holds the option bits, the empty ones are
// the customer and salesperson codes, and the last is the checked button of Depositos.
TEST_F(SeguridadTest, OpcionesDeFacturacion) {
  datos_.Agregar({QStringLiteral("SINOPC"), QStringLiteral("A"), QStringLiteral("Sin opciones"),
                  QString(), QString(), 2});
  datos_.Agregar({QStringLiteral("RARO"), QStringLiteral("A"), QStringLiteral("Raro"), QString(),
                  QStringLiteral("XX,1,2"), 2});
  datos_.Agregar({QStringLiteral("CON"), QStringLiteral("A"), QStringLiteral("Con"), QString(),
                  QStringLiteral("FC,41,,,4"), 2});
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  f.EUserName->setText(QStringLiteral("CON"));
  f.ElegirUsuario();
  EXPECT_TRUE(f.ExistenciaCero->isChecked());
  EXPECT_TRUE(f.CambiarPrecios->isChecked());
  EXPECT_FALSE(f.CambiarDescuento->isChecked());
  EXPECT_EQ(f.RangoPrecios->checkedId(), kOpcPrecioMayor);
  EXPECT_EQ(f.Depositos->checkedId(), 4);
  // Building the text again from the boxes must give what was loaded, or opening and saving a user
  // would change his options.
  EXPECT_EQ(f.TextoOpciones(), QStringLiteral("FC,41,,,4"));
  // options that do not begin with "FC" leave the page as it was
  f.EUserName->setText(QStringLiteral("RARO"));
  f.ElegirUsuario();
  EXPECT_EQ(f.TextoOpciones(), QStringLiteral("FC,41,,,4"));
  // no options: the defaults, discount and freight allowed
  f.EUserName->setText(QStringLiteral("SINOPC"));
  f.ElegirUsuario();
  EXPECT_FALSE(f.ExistenciaCero->isChecked());
  EXPECT_TRUE(f.CambiarDescuento->isChecked());
  EXPECT_TRUE(f.CambiarFlete->isChecked());
  EXPECT_EQ(f.RangoPrecios->checkedId(), kOpcPrecioMaximo);
}

// When the codes cannot be looked up, their boxes are disabled and saving must carry the stored
// codes through unchanged. Clearing or rejecting them would lose data in an edit that only touched
// the name.
TEST_F(SeguridadTest, SinTablaDeClientesSeConservanLosCodigosGuardados) {
  datos_.Agregar({QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("Ana"), QString(),
                  QStringLiteral("FC,80,01,V1,2"), 2});
  // Dropped before the window is built, which then has to start without it. The salesperson table
  // is still there, yet both code boxes end up disabled.
  plat::Database::DropTable(Contexto().RutaDatos, QStringLiteral("TBCLIENT"));
  {
    TSeguridadForm f;
    f.setUsarMenu(nullptr);
    ASSERT_FALSE(f.ECliente->isEnabled());
    ASSERT_FALSE(f.EVendedor->isEnabled());
    f.EUserName->setText(QStringLiteral("ANA"));
    f.ElegirUsuario();
    f.ENombre->setText(QStringLiteral("Ana María"));
    f.RegistrarBtnClick();
  }
  EXPECT_EQ(Leer(QStringLiteral("ANA")).nombre, QStringLiteral("Ana María"));
  // Customer 01 and salesperson V1 were never added to a table, so this also shows that the save
  // did not check them.
  EXPECT_EQ(Leer(QStringLiteral("ANA")).opciones, QStringLiteral("FC,80,01,V1,2"));
}

// Loading a user shows the name that belongs to his customer code. A code with no customer, 99
// here, stops the save with 1034 and the stored options keep 01.
TEST_F(SeguridadTest, ClienteDelPuntoDeVenta) {
  {
    plat::Table c(Contexto().RutaDatos, QStringLiteral("TBCLIENT"));
    c.open();
    c.append();
    c.field(QStringLiteral("Id")).setString(QStringLiteral("01"));
    c.field(QStringLiteral("Nombre")).setString(QStringLiteral("Cliente Uno"));
    c.post();
  }
  datos_.Agregar({QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("Ana"), QString(),
                  QStringLiteral("FC,208,01,,1"), 2});
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  f.EUserName->setText(QStringLiteral("ANA"));
  f.ElegirUsuario();
  EXPECT_EQ(f.NombreCliente->text(), QStringLiteral("Cliente Uno"));
  f.ECliente->setText(QStringLiteral("99"));
  f.RegistrarBtnClick();
  EXPECT_EQ(dialogos_.numbers(), QList<int>{1034});
  EXPECT_EQ(Leer(QStringLiteral("ANA")).opciones, QStringLiteral("FC,208,01,,1"));
}

// Runs the real lookup window from the button and checks that its detail panel follows the
// customer found before the choice is taken.
TEST_F(SeguridadTest, ElClienteDelPuntoDeVentaSeBuscaConSuPanel) {
  plat::Database::CreateTable(Contexto().RutaDatos, tarsel_test::DefinicionDesdeEsquema(4040));  // TBCATCLI
  {
    plat::Table c(Contexto().RutaDatos, QStringLiteral("TBCLIENT"));
    c.open();
    c.append();
    c.field(QStringLiteral("Id")).setString(QStringLiteral("07"));
    c.field(QStringLiteral("Nombre")).setString(QStringLiteral("Cliente Siete"));
    c.field(QStringLiteral("R.I.F.")).setString(QStringLiteral("J-777"));
    c.post();
  }
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  f.show();
  QString rif;
  // Queued before the click because the lookup holds control until it closes; the zero timer fires
  // inside its event loop. Queued after the click, this code would run too late to answer it.
  QTimer::singleShot(0, [&rif] {
    auto *v = qobject_cast<TInformacionForm *>(Contexto().VentanaBusqueda.data());
    ASSERT_TRUE(v && v->isVisible());
    QTest::keyClicks(v->EBuscar, QStringLiteral("Cli"));
    QTest::keyClick(v->EBuscar, Qt::Key_F12);
    // Read before Return is sent, since Return takes the choice and ends the lookup.
    if (auto *panel = qobject_cast<TDetBrowse_Client *>(v->PanelDetalle())) rif = panel->ERIF->text();
    QTest::keyClick(v->EBuscar, Qt::Key_Return);
  });
  f.BuscarClienteBtn->click();
  EXPECT_EQ(rif, QStringLiteral("J-777"));
  EXPECT_EQ(f.ECliente->text(), QStringLiteral("07"));
  EXPECT_EQ(f.NombreCliente->text(), QStringLiteral("Cliente Siete"));
}

TEST_F(SeguridadTest, BuscarUsuarioLoCarga) {
  datos_.Agregar({QStringLiteral("LUIS"), QStringLiteral("A"), QStringLiteral("Luis"),
                  QStringLiteral("003"), QString(), 2});
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  // Stands in for the lookup and answers a code at once, so no window opens. The button must then
  // load the user by itself: this test never calls ElegirUsuario.
  f.BuscarUsuario = [](plat::Table *) { return QStringLiteral("LUIS"); };
  f.BuscarUsuarioBtn->click();
  EXPECT_EQ(f.EUserName->text(), QStringLiteral("LUIS"));
  EXPECT_EQ(f.ENombre->text(), QStringLiteral("Luis"));
  // The stored "003" comes back as the number 3, the reverse of the padding done when saving.
  EXPECT_EQ(Denegados(f), QList<int>{3});
  EXPECT_FALSE(f.EsNuevo());
}

// Deleting asks question 2048 first; No keeps the row and Ok removes it. Afterwards the window is
// ready for a new user, so a later save cannot write the deleted one back from the boxes.
TEST_F(SeguridadTest, Eliminar) {
  datos_.Agregar({QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("Ana"), QString(), QString(), 2});
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  f.EliminarBtnClick();  // nothing loaded: nothing deleted, nothing asked
  EXPECT_EQ(Filas(), 1);
  EXPECT_TRUE(dialogos_.shown().isEmpty());
  f.EUserName->setText(QStringLiteral("ANA"));
  f.ElegirUsuario();
  dialogos_.reply(2048, plat::Button::No);
  f.EliminarBtnClick();
  EXPECT_EQ(Filas(), 1);
  dialogos_.reply(2048, plat::Button::Ok);
  f.EliminarBtnClick();
  EXPECT_EQ(Filas(), 0);
  EXPECT_TRUE(f.EUserName->text().isEmpty());
  EXPECT_TRUE(f.EsNuevo());
}

// Saving the connected user's own row must also refresh the object in the context, so the new
// limits apply in this session without another login.
TEST_F(SeguridadTest, GuardarAlUsuarioConectadoRecargaSusDerechos) {
  datos_.Agregar({QStringLiteral("JEFE"), QStringLiteral("J"), QStringLiteral("Jefe"), QString(), QString(), 15});
  // The session password is the same as the one seeded in the row.
  gerente_.FijarClaveSesion(QStringLiteral("J"));
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  f.EUserName->setText(QStringLiteral("JEFE"));
  f.ElegirUsuario();
  Denegar(f, 59);
  f.PermitirEliminar->setChecked(false);
  f.RegistrarBtnClick();
  // Both checks read the live user object and not the table, as the row alone would not show that
  // the session was reloaded.
  EXPECT_TRUE(gerente_.OpcionesDenegadas().test(59));
  EXPECT_FALSE(gerente_.PuedeEliminar());
}

// While open, the window gives the connected user the table it holds. Its destructor must take it
// back, or he would keep a pointer to a destroyed table.
TEST_F(SeguridadTest, LaVentanaPrestaSuTablaYLaRecupera) {
  {
    TSeguridadForm f;
    EXPECT_EQ(gerente_.TablaUsuarios(), f.TablaUsuarios());
  }
  EXPECT_EQ(gerente_.TablaUsuarios(), nullptr);
}

// Holds the users table of $TARSEL_RETENER exclusively until its standard input closes; run by
// the test below as a second process.
TEST(Retener, TablaUsuarios) {
  const QString carpeta = qEnvironmentVariable("TARSEL_RETENER");
  // In an ordinary run the variable is not set and this test skips itself; it does its work only
  // as a child process.
  if (carpeta.isEmpty()) GTEST_SKIP();
  plat::Table t(carpeta, QStringLiteral("TBSISSEG"));
  // Held as another station's users window holds it, or (TARSEL_RETENER_COMPARTIDA) only open,
  // as its "Relación de Compras" keeps it.
  t.setExclusiveOfOthers(!qEnvironmentVariableIsSet("TARSEL_RETENER_COMPARTIDA"));
  // If the table is held elsewhere, opening fails and so does this test, giving the process a
  // non-zero exit code. LasVentanasDeEstaEstacionNoSonOtroUsuario relies on that code.
  t.open();
  // endl flushes, which matters on a pipe: the parent waits for this word before it goes on, and
  // buffered text would not reach it.
  std::cout << "listo" << std::endl;
  std::string linea;
  // Blocks until the parent closes the write channel, so the parent decides how long the table is
  // held.
  std::getline(std::cin, linea);
}

// Another station with the users table open, in its users window or only in a report that lists
// users ("Relación de Compras"): another user, 1080. This station's own windows with it open are
// not: the window opens, and while it is open another station cannot open the table.
TEST_F(SeguridadTest, OtroProcesoLaTieneAbierta) {
  for (const bool compartida : {false, true}) {
    SCOPED_TRACE(compartida ? "open in another station's report" : "in another station's users window");
    QProcess otro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARSEL_RETENER"), Contexto().RutaDatos);
    if (compartida) env.insert(QStringLiteral("TARSEL_RETENER_COMPARTIDA"), QStringLiteral("1"));
    otro.setProcessEnvironment(env);
    // Starts this same executable with a filter, so that the child runs the holder test and
    // nothing else.
    otro.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Retener.*")});
    ASSERT_TRUE(otro.waitForStarted());
    QByteArray salida;
    while (!salida.contains("listo") && otro.waitForReadyRead(10000)) salida += otro.readAllStandardOutput();
    // Without this word the child may not have the table yet, and the window below could open
    // before it.
    ASSERT_TRUE(salida.contains("listo"));
    // The recorder is shared by both passes, so the second starts with the 1080 of the first
    // already in it. Counting from here compares just the messages of this pass.
    const int antes = int(dialogos_.numbers().size());
    {
      TSeguridadForm f;
      EXPECT_TRUE(f.ErrorAlIniciar);
      ASSERT_EQ(dialogos_.numbers().mid(antes), QList<int>{1080});
      EXPECT_TRUE(dialogos_.shown()[antes].text.endsWith(QStringLiteral("\nImposible entrar")));
    }
    otro.closeWriteChannel();
    // The table is released when the child ends, so the second window has to wait for that or it
    // could still be refused.
    EXPECT_TRUE(otro.waitForFinished(10000));
    TSeguridadForm f;  // free again
    EXPECT_FALSE(f.ErrorAlIniciar);
  }
}

TEST_F(SeguridadTest, LasVentanasDeEstaEstacionNoSonOtroUsuario) {
  // "Relación de Compras" of this station has the users table open, as its report lists them.
  plat::Table relacion;
  // Opened in this process without exclusive use, and kept open during the whole life of the
  // window below.
  ASSERT_TRUE(AbrirTabla(relacion, Contexto().RutaDatos, QStringLiteral("TBSISSEG"), QString()));
  {
    TSeguridadForm f;
    EXPECT_FALSE(f.ErrorAlIniciar);
    EXPECT_TRUE(dialogos_.numbers().isEmpty());
    // Another station's users window cannot have the table meanwhile.
    QProcess otro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARSEL_RETENER"), Contexto().RutaDatos);
    otro.setProcessEnvironment(env);
    // Passes the child's error output on to this process, so its own messages can be read when the
    // check fails.
    otro.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    otro.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Retener.*")});
    ASSERT_TRUE(otro.waitForStarted());
    // Closed at once, so a child that did get the table would reach end of input and exit with 0.
    // The non-zero code expected below can then tell a refusal from a success, and neither case
    // waits for input.
    otro.closeWriteChannel();
    EXPECT_TRUE(otro.waitForFinished(20000));
    EXPECT_NE(otro.exitCode(), 0) << "another station had the users table while this one's window was open";
  }
  // Closing the window releases its own hold without closing the other table of this station.
  EXPECT_TRUE(relacion.isOpen());
}

// The lookup buttons take no focus, so the keyboard goes from a code box to the next field. If one
// did take it, the space typed next would press the button and open a lookup.
TEST_F(SeguridadTest, EnterYTabSaltanLosBotonesDeBusqueda) {
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  int busquedas = 0;
  // Counts the calls and answers an empty code, which means nothing was chosen.
  f.BuscarUsuario = [&](plat::Table *) { ++busquedas; return QString(); };
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.activateWindow();
  // focusWidget() gives null while the application has no active window, so the focus checks need
  // the window active and not merely visible.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.EUserName->setFocus();
  QTest::keyClicks(f.EUserName, "ANA");
  QTest::keyClick(f.EUserName, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), f.ENombre);
  // a space typed next goes into the name, and no lookup opened
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(f.ENombre->text(), QStringLiteral(" "));
  EXPECT_EQ(busquedas, 0);
  f.EUserName->setFocus();
  QTest::keyClick(f.EUserName, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), f.ENombre);
  // The buttons of the invoicing page are skipped too.
  f.Paginas->setCurrentIndex(1);
  // The page is changed first because a box on a hidden page cannot receive the focus.
  f.ECliente->setFocus();
  QTest::keyClick(f.ECliente, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), f.BuscarClienteBtn);
  for (QToolButton *b : {f.BuscarUsuarioBtn, f.BuscarClienteBtn, f.BuscarVendedorBtn})
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  // F12 and the mouse still open the lookup.
  f.Paginas->setCurrentIndex(0);
  f.EUserName->setFocus();
  QTest::keyClick(f.EUserName, Qt::Key_F12);
  // The counter goes from 0 to 1 with F12 and to 2 with the mouse, so each opens the lookup
  // exactly once.
  EXPECT_EQ(busquedas, 1);
  QTest::mouseClick(f.BuscarUsuarioBtn, Qt::LeftButton);
  EXPECT_EQ(busquedas, 2);
  EXPECT_TRUE(dialogos_.shown().isEmpty());
}

// The widths are compared after the window is exposed, because the layout gives the lists their
// final size only when it is shown.
TEST_F(SeguridadTest, LasListasDeDerechosMuestranSusTextosEnteros) {
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Half the rights on each side, so that both lists hold long captions.
  for (int i = 0; i < f.SrcList->count(); i += 2) f.SrcList->item(i)->setSelected(true);
  // Moves the selected rows to the denied side; the second argument would move the whole list.
  f.MoverDerechos(true, false);
  for (QListWidget *l : {f.SrcList, f.DstList}) {
    int ancho = 0;
    for (int i = 0; i < l->count(); ++i)
      ancho = qMax(ancho, l->fontMetrics().horizontalAdvance(l->item(i)->text()));
    // The viewport is the area left for the rows, without frame or scroll bar, so it is the width
    // that the longest caption must fit in.
    EXPECT_GE(l->viewport()->width(), ancho) << l->objectName().toStdString();
    EXPECT_FALSE(l->horizontalScrollBar()->isVisible()) << l->objectName().toStdString();
  }
}

// The hint depends on whether the record is a stored one, so it must follow each load and also the
// save that turns a new user into a stored one.
TEST_F(SeguridadTest, LasClavesVaciasDicenQueSeConservaLaActual) {
  datos_.Agregar({QStringLiteral("ANA"), QStringLiteral("A"), QStringLiteral("Ana"), QString(), QString(), 2});
  TSeguridadForm f;
  f.setUsarMenu(nullptr);
  // A new user must give a password: nothing is said.
  f.EUserName->setText(QStringLiteral("LUIS"));
  f.ElegirUsuario();
  for (QLineEdit *c : {f.EPassword, f.EClaveConfirmada}) EXPECT_TRUE(c->placeholderText().isEmpty());
  // A stored user keeps his password when the boxes are left empty, and the boxes say so.
  f.EUserName->setText(QStringLiteral("ANA"));
  f.ElegirUsuario();
  ASSERT_FALSE(f.EsNuevo());
  for (QLineEdit *c : {f.EPassword, f.EClaveConfirmada}) {
    EXPECT_TRUE(c->text().isEmpty());
    EXPECT_TRUE(c->placeholderText().contains(QStringLiteral("conserva la clave actual")))
        << c->objectName().toStdString();
  }
  // Once a new user is saved, he too is a stored one.
  f.EUserName->setText(QStringLiteral("PEPE"));
  f.ElegirUsuario();
  f.ENombre->setText(QStringLiteral("Pepe"));
  f.EPassword->setText(QStringLiteral("P"));
  f.EClaveConfirmada->setText(QStringLiteral("P"));
  f.RegistrarBtnClick();
  // Checked without loading PEPE again: the save itself has to refresh the hint.
  EXPECT_FALSE(f.EPassword->placeholderText().isEmpty());
}

}  // namespace
