/*
 * Drives the serial, parts, deposit and product search windows with simulated keys and checks what
 * reaches the line or the caller's list. Since a modal window blocks the call that opens it, each
 * such test first registers its steps with CuandoAparezca and then makes the opening call. The
 * steps run while the window is up and copy what they see into local variables, which are compared
 * after it closes. Message numbers are read from ScriptedDialogs.
 */
#include "masters/ventanas/seriales.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/widgets/busqueda.h"
#include "masters/ventanas/deposito.h"
#include "masters/ventanas/detbrowse_invent.h"
#include "core/base/contexto.h"
#include "masters/ventanas/inventarioitem_ventanas.h"
#include "tests/masters/linea_prueba.h"
#include "tests/support/dialogo_prueba.h"
#include "tests/support/fixtures.h"
#include "tests/support/navegador.h"

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the global
// namespace with QString. Failures then show the text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using tarsel_test::DatosInventario;
using tarsel_test::ScriptedDialogs;
using tarsel_test::TLineaPrueba;

// Runs `pasos` on the modal window once it is up (other than `salvo`) and has the keyboard, as a
// person at the keyboard would.
void CuandoAparezca(std::function<void(QWidget *)> pasos, QWidget *salvo = nullptr) {
  // Has to be called before the code that opens the window, because that code does not return
  // until the window closes. The salvo window is skipped, which lets a step wait for a second
  // window on top of its own.
  tarsel_test::EnDialogoQue([salvo](QWidget *w) { return w != salvo; }, pasos);
}

// Focus is looked up again for each key, so the keys follow the cursor into a new cell or window
// as they would for a user.
QWidget *Foco() { return QApplication::focusWidget(); }
void Tecla(Qt::Key k) {
  QTest::keyClick(Foco(), k);
  QApplication::processEvents();
}
void Escribir(const QString &t) {
  QTest::keyClicks(Foco(), t);
  QApplication::processEvents();
}

// A serialised product on a purchase (stock in) or a sale (stock out), its serial window
// opened by the line through the windows.
class VentanaSeriales : public ::testing::Test {
 protected:
  // Sets up a purchase of 3 units of P1, with one serial of it already in stock. The tests below
  // rely on both: three serials are required, and EN-STOCK can be refused on a purchase or used on
  // a sale.
  void SetUp() override {
    d.Producto("P1", {{"Serial", "T"}, {"Cantidad", 10}, {"Existencia Deposito 1", 10}, {"Precio máximo", 4},
                      {"Descripción", "Disco duro"}});
    d.Serial("P1", "EN-STOCK");
    d.Preparar(linea);
    linea.Interfaz = &ventanas;
    linea.Movimiento = iuCargar;
    linea.AsignarCodigo("P1");
    linea.AsignarCantidad(3);
  }
  DatosInventario d;
  TLineaPrueba linea;
  TInterfazItemVentanas ventanas;
  // Numbers accumulate during a test, so a later expectation repeats the earlier ones.
  ScriptedDialogs dialogos;
};

// The first two Down keys each add a row. The third would make a fourth row with only 3 required,
// so the window checks S3 and closes by itself without F9.
TEST_F(VentanaSeriales, ElTercerSerialYAbajoCierraConOK) {
  QString titulo, producto;
  CuandoAparezca([&](QWidget *w) {
    auto *f = qobject_cast<TSerialesForm *>(w);
    ASSERT_NE(f, nullptr);
    // Title and label are copied while the form exists, as it has closed by the time they are
    // compared.
    titulo = f->windowTitle();
    producto = f->lbProducto->text();
    EXPECT_EQ(Foco(), f->Grid->InplaceEditor());
    Escribir("S1");
    Tecla(Qt::Key_Down);
    Escribir("S2");
    Tecla(Qt::Key_Down);
    Escribir("S3");
    Tecla(Qt::Key_Down);
  });
  EXPECT_TRUE(linea.CapturarSeriales(false));
  EXPECT_EQ(*linea.Seriales, (QStringList{"S1", "S2", "S3"}));
  EXPECT_EQ(titulo, "Seriales de Producto 'P1 - Disco duro'");
  EXPECT_EQ(producto, "Disco duro");
  EXPECT_TRUE(dialogos.numbers().isEmpty());
  EXPECT_TRUE(linea.SerialesCompletos());
}

// Goes through both refusals in one window and then cancels, to show that nothing typed reaches
// the line's list.
TEST_F(VentanaSeriales, F9ConDosDiceQueFaltanYEscDejaLaLista) {
  *linea.Seriales = QStringList{"VIEJO"};
  CuandoAparezca([&](QWidget *w) {
    auto *f = qobject_cast<TSerialesForm *>(w);
    ASSERT_NE(f, nullptr);
    // The serials already held are there; the cursor waits on the only row.
    EXPECT_EQ(f->Columna(), QStringList{"VIEJO"});
    Tecla(Qt::Key_Down);
    Escribir("S2");
    // Two rows out of three required give message 1149 and leave the window open.
    Tecla(Qt::Key_F9);
    EXPECT_EQ(dialogos.numbers(), QList<int>{1149});
    EXPECT_TRUE(f->isVisible());
    // A serial already in stock cannot come in again.
    Tecla(Qt::Key_Down);
    Escribir("EN-STOCK");
    // The third Down asks for a fourth row, which runs the check on EN-STOCK. It fails with 1139
    // and the cursor stays on row 2.
    Tecla(Qt::Key_Down);
    EXPECT_EQ(dialogos.numbers(), (QList<int>{1149, 1139}));
    EXPECT_EQ(f->Grid->Row(), 2);
    // F6 takes it away; Esc leaves everything as it was.
    Tecla(Qt::Key_F6);
    EXPECT_EQ(f->Columna(), (QStringList{"VIEJO", "S2"}));
    Tecla(Qt::Key_Escape);
  });
  EXPECT_FALSE(linea.CapturarSeriales(true));
  // Esc leaves the list alone because the typed serials lived only in the grid.
  EXPECT_EQ(*linea.Seriales, QStringList{"VIEJO"});
}

// On a sale the rule is the reverse of a purchase: a serial that is not in stock gives 1138, and
// one in stock is accepted.
TEST_F(VentanaSeriales, VentaRechazaElSerialQueNoEstaEnExistencia) {
  linea.Movimiento = iuDescargar;
  linea.AsignarCantidad(1);
  CuandoAparezca([&](QWidget *w) {
    auto *f = qobject_cast<TSerialesForm *>(w);
    ASSERT_NE(f, nullptr);
    Escribir("NUEVO");
    Tecla(Qt::Key_F9);
    EXPECT_EQ(dialogos.numbers(), QList<int>{1138});
    EXPECT_TRUE(f->isVisible());
    // Selects the refused text so that the next serial replaces it instead of being appended.
    QTest::keyClick(Foco(), Qt::Key_A, Qt::ControlModifier);
    Escribir("EN-STOCK");
    Tecla(Qt::Key_F9);
    // If F9 did not close the window, it is rejected here, so the test fails on the expectations
    // below rather than waiting forever.
    if (f->isVisible()) f->reject();
  });
  EXPECT_TRUE(linea.CapturarSeriales(false));
  EXPECT_EQ(dialogos.numbers(), QList<int>{1138});
  EXPECT_EQ(*linea.Seriales, QStringList{"EN-STOCK"});
}

// Uses the form directly, in the order its header asks for. Each Down from a filled row raises the
// count, to 2, 3 and then 4; on F9 the blank fourth row is dropped and the count becomes 3.
TEST_F(VentanaSeriales, CuentaLibreDevuelveLaCantidad) {
  QStringList lista;
  TSerialesForm f;
  f.Seriales = &lista;
  f.CodigoProducto = "P1";
  f.TablaSeriales = d.Seriales.get();
  f.AsignarModo(0);
  f.setWindowTitle("Seriales");
  f.CargarSeriales();
  f.CantidadRequerida = 0;
  f.CantidadLibre = true;
  CuandoAparezca([&](QWidget *) {
    Escribir("A");
    Tecla(Qt::Key_Down);
    Escribir("B");
    Tecla(Qt::Key_Down);
    Escribir("C");
    Tecla(Qt::Key_Down);  // an empty row left at the end is no serial
    Tecla(Qt::Key_F9);
  });
  EXPECT_EQ(f.exec(), QDialog::Accepted);
  EXPECT_EQ(lista, (QStringList{"A", "B", "C"}));
  EXPECT_EQ(f.CantidadRequerida, 3);
}

// Mode 41 contains the msBuscar flag and mode 4 does not, so the same cell changes from the
// ellipsis button to plain text. The window need not be shown for this.
TEST_F(VentanaSeriales, ModoConBusquedaTieneBotonEnLaCelda) {
  TSerialesForm f;
  f.AsignarModo(41);
  EXPECT_EQ(f.Grid->ColumnAt(0)->EditStyle, esEllipsis);
  f.AsignarModo(4);
  EXPECT_EQ(f.Grid->ColumnAt(0)->EditStyle, esSimple);
  EXPECT_EQ(f.AceptarBtn->text(), QString::fromUtf8("F9 · Aceptar"));
  EXPECT_EQ(f.EliminarBtn->text(), QString::fromUtf8("F6 · &Eliminar"));
  EXPECT_EQ(f.CancelarBtn->text(), QString::fromUtf8("ESC · Cancelar"));
}

// Covers a composite whose part needs 2 units, on a line of 1, so 2 × 1 = 2 serials are asked for.
TEST(VentanaPartes, EnterAbreLaPartesYF9Registra) {
  DatosInventario d;
  d.Producto("K", {{"Compuesto", "T"}, {"Precio máximo", 9}});
  d.Producto("A", {{"Serial", "T"}, {"Cantidad", 100}});
  d.Parte("K", 1, "A", 2, "Memoria");
  TLineaPrueba linea;
  TInterfazItemVentanas ventanas;
  d.Preparar(linea);
  linea.Interfaz = &ventanas;
  linea.Movimiento = iuCargar;
  linea.AsignarCodigo("K");
  linea.AsignarCantidad(1);
  ScriptedDialogs dialogos;
  QStringList celdas;
  QString tituloParte;
  CuandoAparezca([&](QWidget *w) {
    auto *p = qobject_cast<TSolicitarSerComp *>(w);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Seriales de partes en Producto Compuesto");
    for (int c = 0; c < 4; ++c) celdas << p->G->item(0, c)->text();
    // Enter opens a part only when the table has the focus.
    p->G->setFocus();
    // Registered before Enter is sent, because that key press blocks until the serial window
    // closes. Passing p keeps these steps from running on the parts window, which is still open
    // below.
    CuandoAparezca([&](QWidget *s) {
      tituloParte = s->windowTitle();
      Escribir("M1");
      Tecla(Qt::Key_Down);
      Escribir("M2");
      // A third row would exceed the 2 required, so this key closes the serial window and control
      // returns to the parts window.
      Tecla(Qt::Key_Down);
      // Back in the parts window.
      CuandoAparezca([](QWidget *) { Tecla(Qt::Key_F9); });
    }, p);
    Tecla(Qt::Key_Return);
  });
  EXPECT_TRUE(linea.CapturarSeriales(false));
  EXPECT_EQ(celdas, (QStringList{"A", "Memoria", "2", "2"}));
  EXPECT_EQ(tituloParte, "Seriales de Producto 'A - Memoria'");
  EXPECT_EQ(linea.PartesSeriales->at(0).Seriales, (QStringList{"M1", "M2"}));
  EXPECT_TRUE(linea.SerialesCompletos());
}

// The opening stock has no line: the window names the product through its label and shows its
// whole caption.
TEST(VentanaSerialesIniciales, MuestraElProductoYElTituloEntero) {
  QStringList seriales;
  TDatosSeriales datos;
  datos.Seriales = &seriales;
  datos.CodigoProducto = "M1";
  datos.CantidadRequerida = 2;
  datos.Titulo = QString::fromUtf8("Seriales de Producto 'M1 - MARTILLO DE UÑA 16 OZ CON MANGO DE FIBRA'");
  datos.DescripcionProducto = QString::fromUtf8("MARTILLO DE UÑA 16 OZ CON MANGO DE FIBRA");
  QString etiqueta;
  // Both widths start at 0, so the final comparison also fails if the steps never ran.
  int ancho = 0, necesario = 0;
  CuandoAparezca([&](QWidget *w) {
    auto *f = qobject_cast<TSerialesForm *>(w);
    ASSERT_NE(f, nullptr);
    etiqueta = f->lbProducto->text();
    ancho = f->width();
    // Measured with the window's own font, as an estimate of the room the caption needs.
    necesario = f->fontMetrics().horizontalAdvance(datos.Titulo);
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    // A picture is saved only when the environment variable names a folder; the short wait lets
    // the window paint first.
    if (!capturas.isEmpty()) {
      QTest::qWait(150);
      f->grab().save(capturas + QStringLiteral("/seriales_iniciales.png"));
    }
    f->reject();
  });
  TInterfazItemVentanas ventanas;
  // False is expected because the steps reject the window.
  EXPECT_FALSE(ventanas.CapturarSeriales(datos));
  EXPECT_EQ(etiqueta, datos.DescripcionProducto);
  EXPECT_GT(ancho, necesario);
}

// "&Ayuda" of the composite's parts window opens the manual.
TEST(VentanaPartes, AyudaAbreElManual) {
  ScriptedDialogs dialogos;
  tarsel_test::Navegador navegador;
  TSolicitarSerComp p;
  // click() emits the signal even though the window was never shown.
  p.AyudaBtn->click();
  EXPECT_EQ(navegador.abiertas.size(), 1);
  EXPECT_TRUE(dialogos.shown().isEmpty());
}

// Deposit 1 holds 3 units and 5 are asked for, so setting the quantity opens the selector. Key 2
// picks deposit 2, whose 7 units are enough.
TEST(SelectorDeposito, LaLineaCortaDeExistenciaLoOfreceYSeEligeConElTeclado) {
  DatosInventario d;
  d.Producto("P1", {{"Cantidad", 10}, {"Existencia Deposito 1", 3}, {"Existencia Deposito 2", 7}, {"Precio máximo", 2}});
  TLineaPrueba linea;
  TInterfazItemVentanas ventanas;
  d.Preparar(linea);
  linea.Interfaz = &ventanas;
  linea.AsignarCodigo("P1");
  QStringList elementos;
  int preseleccionado = 0;
  CuandoAparezca([&](QWidget *w) {
    auto *f = qobject_cast<TSeleccionarDepositoForm *>(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Seleccionar Depósito"));
    elementos = f->Elementos();
    // Read before any key is pressed, so it is the window's own initial choice.
    preseleccionado = f->DepositoSeleccionado();
    Tecla(Qt::Key_2);
    Tecla(Qt::Key_Return);
  });
  linea.AsignarCantidad(5);
  EXPECT_EQ(preseleccionado, 1);
  ASSERT_EQ(elementos.size(), 5);
  EXPECT_EQ(elementos[0], "&1    <no definido>  ,Existencia: 3.00");
  EXPECT_EQ(elementos[1], "&2    <no definido>  ,Existencia: 7.00");
  EXPECT_EQ(linea.Deposito, 2);
  EXPECT_EQ(linea.Cantidad, 5);
}

TEST(SelectorDeposito, EscDejaElDepositoYFlechasEligen) {
  DatosInventario d;
  d.Producto("P1", {{"Cantidad", 10}, {"Existencia Deposito 1", 3}, {"Existencia Deposito 3", 7}});
  TLineaPrueba linea;
  TInterfazItemVentanas ventanas;
  d.Preparar(linea);
  linea.Interfaz = &ventanas;
  linea.AsignarCodigo("P1");
  CuandoAparezca([](QWidget *) { Tecla(Qt::Key_Escape); });
  // Cancelling the selector makes the quantity change throw, and the line stays on deposit 1.
  EXPECT_THROW(linea.AsignarCantidad(5), ETarsel);
  EXPECT_EQ(linea.Deposito, 1);
  CuandoAparezca([](QWidget *) {
    // Two Down keys go from deposit 1 to deposit 3, which holds 7.
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Return);
  });
  linea.AsignarCantidad(5);
  EXPECT_EQ(linea.Deposito, 3);
}

TEST(SelectorDeposito, NombresDeControlIniYSoloNombres) {
  QTemporaryDir dir;
  QFile ini(dir.filePath("control.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[DefDep]\n1=Principal\n3=Tienda\n");
  ini.close();
  TContextoInstalado contexto;
  // The data folder must point at the temporary control.ini before the form reads the deposit
  // names.
  contexto->RutaDatos = dir.path();
  TSeleccionarDepositoForm f;
  // Element 0 of the list is not shown: deposit 1 takes the 1 and deposit 2 the 3.5. Deposits
  // without a name in the file read "<no definido>".
  f.LlenarConExistencias({0, 1, 3.5, 0, 0, 0}, 5);
  const QStringList con = f.Elementos();
  f.LlenarDepositos();
  const QStringList sin = f.Elementos();
  // There is no deposit 9 among the five listed, and the selection afterwards is 1.
  f.PreseleccionarDeposito(9);
  EXPECT_EQ(con[0], "&1    Principal  ,Existencia: 1.00");
  EXPECT_EQ(con[1], "&2    <no definido>  ,Existencia: 3.50");
  EXPECT_EQ(sin, (QStringList{"&1    Principal", "&2    <no definido>", "&3    Tienda", "&4    <no definido>",
                              "&5    <no definido>"}));
  EXPECT_EQ(f.DepositoSeleccionado(), 1);
}

}  // namespace

namespace {

// Of the three serials in the table, two belong to P1 and are offered. Enter takes the first,
// EN-STOCK; the form then checks it as if typed, and with 1 required the window closes without F9.
TEST_F(VentanaSeriales, F12BuscaEntreLosSerialesDelProductoEnExistencia) {
  d.Serial("P1", "OTRO");
  d.Serial("P9", "AJENO");
  linea.Movimiento = iuDescargar;
  linea.AsignarCantidad(1);
  // Starts at a value no record count can have, so steps that never ran are noticed.
  int filas = -1;
  CuandoAparezca([&](QWidget *w) {
    auto *f = qobject_cast<TSerialesForm *>(w);
    ASSERT_NE(f, nullptr);
    CuandoAparezca([&, f](QWidget *b) {
      if (b == f) return;
      auto *info = qobject_cast<TInformacionForm *>(b);
      ASSERT_NE(info, nullptr);
      filas = info->Tabla->recordCount();
      Tecla(Qt::Key_Return);
    });
    Tecla(Qt::Key_F12);
  });
  EXPECT_TRUE(linea.CapturarSeriales(false));
  EXPECT_EQ(filas, 2);  // only the product's serials are offered
  EXPECT_EQ(*linea.Seriales, QStringList{"EN-STOCK"});
  EXPECT_TRUE(dialogos.numbers().isEmpty());
  // The restriction goes with the lookup.
  EXPECT_EQ(d.Seriales->recordCount(), 3);
}

// Typing "tecl" finds the product described as Teclado. F12 shows its detail panel, where 100 plus
// 16.5 % tax reads 116.50, while the line receives the price before tax.
TEST(BusquedaProducto, ConElTecladoYSuPanel) {
  DatosInventario d;
  d.Producto("P1", {{"Descripción", "Disco duro"}, {"Precio máximo", 5}});
  d.Producto("P2", {{"Descripción", "Teclado"}, {"Precio máximo", 100}, {"Impuesto", 16.5}});
  TLineaPrueba linea;
  TInterfazItemVentanas ventanas;
  d.Preparar(linea);
  linea.Interfaz = &ventanas;
  QString conImpuesto;
  CuandoAparezca([&](QWidget *w) {
    auto *info = qobject_cast<TInformacionForm *>(w);
    ASSERT_NE(info, nullptr);
    Escribir("tecl");
    Tecla(Qt::Key_F12);
    auto *panel = qobject_cast<TDetBrowse_Invent *>(info->PanelDetalle());
    ASSERT_NE(panel, nullptr);
    conImpuesto = panel->ConImpuesto[0]->text();
    Tecla(Qt::Key_Return);
  });
  EXPECT_TRUE(linea.BuscarProducto("", ""));
  EXPECT_EQ(linea.Codigo, "P2");
  EXPECT_EQ(conImpuesto, "116.50");
  EXPECT_EQ(linea.Precio, 100);
}

}  // namespace
