/*
 * Tests the format chooser, the progress window and the choice of a printer for a report. The
 * chooser runs modally, so each test first schedules, through AlMostrarse, the action that will
 * work the dialog, then makes the blocking call and checks what it returned. The printer tests
 * replace the system's printers with ImpresorasPrueba, whose fields script the dialog's answer and
 * record whether it was asked. They then look at the printer index, copies and pages left in the
 * caller's variables, or at the message boxes shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/widgets/seleccion_formato.h"
#include "core/widgets/impresoras.h"
#include "core/widgets/progreso.h"
#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "core/widgets/usuario_prueba_test.h"
#include "tests/support/dialogo_prueba.h"
#include "tests/support/fixtures.h"

namespace {

using tarsel_test::UsuarioPrueba;

// Runs `accion` on the modal dialog once it is up.
void AlMostrarse(std::function<void(QWidget *)> accion) {
  // The predicate accepts whichever dialog comes up. Call this before the code that opens the
  // dialog, since that code does not return until the dialog closes.
  tarsel_test::EnDialogoQue([](QWidget *) { return true; }, accion);
}

TEST(SeleccionFormato, CasosDelDialogo) {
  struct C {
    QStringList nombres;
    int seleccion;
    bool aceptar;
    // The index returned, where -1 means no format: cancelled, nothing to choose from, or accepted
    // with nothing selected.
    int esperado;
  } casos[] = {
      {{"Carta", "Media carta", "Ticket"}, 1, true, 1},
      {{"Carta", "Media carta", "Ticket"}, 5, true, 0},  // past the last: the first
      {{"Carta", "Media carta", "Ticket"}, -1, true, -1},
      {{}, 0, true, -1},
      {{"Carta", "Media carta", "Ticket"}, 2, false, -1},
  };
  for (const C &c : casos) {
    QString titulo;
    AlMostrarse([&](QWidget *w) {
      auto *d = qobject_cast<TSelFmtImpForm *>(w);
      ASSERT_NE(d, nullptr);
      // Copied out while the dialog exists. The check after the call also fails if this action
      // never ran, because titulo would still be empty.
      titulo = d->windowTitle();
      if (c.aceptar) d->SeleccionarBtn->click(); else d->CancelarBtn->click();
    });
    EXPECT_EQ(SeleccionarFormatoImpresion(c.nombres, c.seleccion, QString::fromUtf8("Selección de Formato de Impresión")),
              c.esperado);
    EXPECT_EQ(titulo, QString::fromUtf8("Selección de Formato de Impresión"));
  }
}

TEST(SeleccionFormato, SoloConElTeclado) {
  // The focus starts on the chosen format; arrows move the choice, Enter takes it, Esc cancels.
  struct C {
    int seleccion;
    QList<Qt::Key> teclas;
    int esperado;
  } casos[] = {
      {0, {Qt::Key_Return}, 0},
      {0, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 2},
      {2, {Qt::Key_Up, Qt::Key_Return}, 1},
      {1, {Qt::Key_Down, Qt::Key_Escape}, -1},
  };
  for (const C &c : casos) {
    AlMostrarse([&](QWidget *w) {
      auto *d = qobject_cast<TSelFmtImpForm *>(w);
      ASSERT_NE(d, nullptr);
      // Keyboard focus needs an active window, so without this the focus check below could fail
      // for reasons unrelated to the dialog.
      QApplication::setActiveWindow(d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(d));
      // The button ids in the group are the format indexes.
      EXPECT_EQ(QApplication::focusWidget(), d->Botones->button(c.seleccion));
      // The focused widget is looked up again for each key because an arrow moves the focus: from
      // 0, two Downs reach button 2, and Return then answers 2.
      for (Qt::Key k : c.teclas) QTest::keyClick(QApplication::focusWidget(), k);
    });
    EXPECT_EQ(SeleccionarFormatoImpresion({"Carta", "Media carta", "Ticket"}, c.seleccion, "Formatos"), c.esperado);
  }
}

TEST(SeleccionFormato, CentradoEnLaPantalla) {
  // Centred on the screen, not over the window that asks.
  QWidget ventana;
  // A small window in the corner, its centre near (100, 60), so a dialog centred over it would
  // land far from the middle of the screen.
  ventana.setGeometry(0, 0, 200, 120);
  ventana.show();
  QApplication::setActiveWindow(&ventana);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  QPoint centro, pantalla;
  AlMostrarse([&](QWidget *w) {
    centro = w->frameGeometry().center();
    pantalla = w->screen()->availableGeometry().center();
    static_cast<QDialog *>(w)->reject();
  });
  SeleccionarFormatoImpresion({"Carta"}, 0, "Formatos");
  // Allows a pixel of rounding on each axis.
  EXPECT_LE((centro - pantalla).manhattanLength(), 2) << centro.x() << "," << centro.y();
}

TEST(StatusForm, Medidas) {
  TStatusForm f;
  f.Label1->setText(QString::fromUtf8("Creando tablas..."));
  f.Progreso->setMaximum(46);
  f.Progreso->setValue(10);
  f.show();
  EXPECT_EQ(f.size(), QSize(359, 90));
  EXPECT_TRUE(f.Label1->wordWrap());
  EXPECT_EQ(f.Progreso->minimum(), 0);
}

// A printer list and print dialog of the test's own.
struct ImpresorasPrueba : TSistemaImpresoras {
  // The order matters. "Epson" is a prefix of entries 1 and 2, and the default is entry 2, so an
  // answer of 1 can only come from taking the first match, not the default.
  QStringList lista{"HP LaserJet", "Epson LX-300", "Epson FX"};
  QString predeterminada = "Epson FX";
  bool dialogoMostrado = false;
  bool cancelar = false;
  bool falla = false;
  // Differ from the values the tests pass in, so a changed result shows that the dialog's answer
  // was used.
  int eleccion = 1, copiasElegidas = 3;
  bool rangoPedido = false;
  QStringList Impresoras() override { return lista; }
  QString Predeterminada() override { return predeterminada; }
  bool DialogoImpresion(int &indice, int &copias, bool rango, int &desde, int &hasta) override {
    // Recorded before the failure and cancel exits, so a test can tell the dialog was reached even
    // then.
    dialogoMostrado = true;
    rangoPedido = rango;
    if (falla) throw ETarsel("sin papel");
    if (cancelar) return false;
    indice = eleccion;
    copias = copiasElegidas;
    // Pages 2 to 3 when a range was asked for, otherwise 0 for both.
    desde = rango ? 2 : 0;
    hasta = rango ? 3 : 0;
    return true;
  }
};

// A null eleccion leaves the printer setting as constructed, while the asking flag is set either
// way.
ConfiguracionImpresion Config(QChar eleccion = QChar(), const QString &nombre = QString(), bool preguntar = false) {
  ConfiguracionImpresion c;
  if (!eleccion.isNull()) c.FijarImpresora(eleccion, nombre);
  c.FijarPreguntar(preguntar);
  return c;
}

// A run state of its own, with a printer list of its own.
struct ConSistema {
  TContextoInstalado contexto;
  ImpresorasPrueba imp;
  ConSistema() { FijarSistemaImpresoras(&imp); }
};

TEST(SeleccionarImpresora, EleccionDeImpresora) {
  struct C {
    QChar modo;
    QString impresoraUsuario;
    QChar eleccion;
    QString nombre;
    // The expected index in ImpresorasPrueba's list, with -1 standing for the default printer.
    int esperado;
  } casos[] = {
      {'D', "", 'R', "Epson", 1},           // the first whose name begins with it
      {'D', "", 'R', "Canon", -1},          // no longer installed: the default printer
      {'D', "", 'W', "Epson", -1},
      {'I', "HP", 'R', "Epson", 0},         // the user's own printer wins
      {'I', "", 'R', "Epson", 0},           // an empty name matches the first printer
      {'I', "Canon", 'W', "", -1},
  };
  for (const C &c : casos) {
    ConSistema s;
    UsuarioPrueba u(c.modo, c.impresoraUsuario);
    Contexto().Usuario = &u;
    rpt::Report r;
    // An index outside the list, so a call that left it untouched would fail the check.
    r.printerIndex = 99;
    int copias = 2;
    EXPECT_TRUE(SeleccionarImpresora(r, Config(c.eleccion, c.nombre), kImprimirSoloSiPregunta, copias));
    EXPECT_EQ(r.printerIndex, c.esperado) << c.nombre.toStdString();
    EXPECT_EQ(copias, 2);  // a document that does not ask keeps its copies
    EXPECT_FALSE(s.imp.dialogoMostrado);
  }
}

TEST(SeleccionarImpresora, DialogoDeLosReportes) {
  ConSistema s;
  rpt::Report r;
  int copias = 1;
  EXPECT_TRUE(SeleccionarImpresora(r, Config(), kImprimirRangoPaginas, copias));
  EXPECT_TRUE(s.imp.dialogoMostrado);
  // This flag alone brings up the dialog but does not ask for a page range.
  EXPECT_FALSE(s.imp.rangoPedido);
  EXPECT_EQ(r.printerIndex, 1);
  EXPECT_EQ(copias, 3);
  EXPECT_EQ(r.fromPage, 0);
  s.imp.cancelar = true;
  EXPECT_FALSE(SeleccionarImpresora(r, Config(), kImprimirRangoPaginas, copias));
  // Settings that ask: the dialog even for a document, with the page range when both bits are set.
  s.imp.cancelar = false;
  // With 3 and settings that ask, the range is requested, and the scripted pages 2 and 3 must
  // reach the report.
  EXPECT_TRUE(SeleccionarImpresora(r, Config('W', "", true), 3, copias));
  EXPECT_TRUE(s.imp.rangoPedido);
  EXPECT_EQ(r.fromPage, 2);
  EXPECT_EQ(r.toPage, 3);
}

TEST(SeleccionarImpresora, FallasQueSeMuestran) {
  ConSistema s;
  tarsel_test::ScriptedDialogs d;
  rpt::Report r;
  int copias = 1;
  s.imp.falla = true;
  EXPECT_FALSE(SeleccionarImpresora(r, Config(), 2, copias));
  // One failure gives two boxes: a plain "Error", then 1061 with the exception's text between the
  // brackets.
  ASSERT_EQ(d.shown().size(), 2);
  EXPECT_EQ(d.shown()[0].text, "Error");
  EXPECT_EQ(d.shown()[1].number, 1061);
  EXPECT_EQ(d.shown()[1].text, "Ha ocurrido un error en la impresora. [ sin papel ]");
  // With no printers the call is refused with a message. The recorder still holds the earlier
  // boxes, hence last() below.
  s.imp.lista.clear();
  EXPECT_FALSE(SeleccionarImpresora(r, Config(), 1, copias));
  EXPECT_EQ(d.shown().last().text, QString::fromUtf8("No hay impresoras definidas en Windows. No es posible mostrar el reporte."));
}

TEST(SeleccionarImpresora, Dispositivo) {
  ConSistema s;
  EXPECT_EQ(DispositivoImpresora("Epson LX-300"), "Epson LX-300");
  // Unlike the lookup from the settings, where "Epson" finds entry 1 by prefix, a partial name is
  // not matched here.
  EXPECT_EQ(DispositivoImpresora("Epson"), "Epson FX");  // exact names only; else the default
}

}  // namespace
