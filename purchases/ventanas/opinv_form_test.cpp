// The inventory operation window over a data folder made by `tarsel CREARDB NR`: the lines typed
// into the grid, the checks of the header and the grid, the date kept in the working month, and
// the registration that saves and prints the operation on "OPINV" to a PDF printer.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cstring>

#include "core/widgets/caja_fecha.h"
#include "core/widgets/editores_numericos.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "purchases/ventanas/modulo_compras.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "printing/layouts_predeterminados.h"
#include "purchases/operaciones_inventario.h"
#include "purchases/ventanas/opinv_form.h"
#include "support/pdf_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

using tarsel_test::ImprimirEnPdf;
using tarsel_test::SesionPrueba;
using tarsel_test::DatosMaestros;

// Each test gets its own data folder, session and PDF printer, with the window already open. The
// window is deleted in TearDown, before the members, so the document closes while its data folder
// and context are still there.
class VentanaOpInv : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    // The session must be in place before the window opens, because AbrirOperacionesInventario
    // takes the data path from the context.
    SesionPrueba(contexto, datos.Carpeta());
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    ImprimirEnPdf(QDir(dir.path()).filePath("pdf"), "opinv", impresoras);
    // P1 costs 12.5 and has 10 units, 4 in warehouse 1 and 6 in warehouse 2; the sums in the tests
    // start from these figures. F1 has no stock and is marked fractional just below.
    datos.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Costo actual\", \"Cantidad\", "
              "\"Existencia Deposito 1\", \"Existencia Deposito 2\") VALUES "
              "('P1','P','TORNILLO 3/8',12.5,10,4,6), ('F1','P','CABLE POR METRO',2,0,0,0)");
    datos.Sql("UPDATE \"TBINVENT\" SET \"Fraccionado\" = 'T' WHERE \"Id\" = 'F1'");
    auto *doc = new TOperacionesInventario;
    ASSERT_TRUE(AbrirOperacionesInventario(doc, &f));
  }
  void TearDown() override { delete f; }

  void Encabezado(const QString &motivo, const QString &autorizado) {
    // setText does not fire editingFinished, so the document receives these texts only when
    // RegistrarBtnClick copies them.
    f->EDescripcion->setText(motivo);
    f->EAutorizado->setText(autorizado);
  }
  // Types a line into row `fila` as the keyboard does: code, then quantity, then on.
  void Linea(int fila, const QString &codigo, const QString &cantidad) {
    TEditStringGrid *g = f->Rejilla;
    // Entering the empty grid makes the line of row 1; later rows come from the add button, which
    // needs a product in the current row. Call this for row 1, then 2, in order.
    if (fila == 1) f->ItemsGridEnter();
    else f->AgregarItemBtnClick();
    ASSERT_EQ(g->Row(), fila);
    g->SetCells(1, fila, codigo);
    // Moving away is what applies a cell: this move assigns the code, and the one back to column 1
    // assigns the quantity.
    ASSERT_TRUE(g->MoverA(5, fila));
    g->SetCells(5, fila, cantidad);
    ASSERT_TRUE(g->MoverA(1, fila));
  }
  QStringList Pdfs() const {
    QDir d(QDir(dir.path()).filePath("pdf"));
    QStringList r;
    for (const QString &n : d.entryList({"*.pdf"}, QDir::Files, QDir::Name)) r << d.filePath(n);
    return r;
  }
  double Num(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    // A failed query or an empty result gives -1, which none of the expected stocks or counts can
    // match.
    return q.exec(sql) && q.next() ? q.value(0).toDouble() : -1;
  }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  tarsel_test::ScriptedDialogs cajas;
  TOpInvForm *f = nullptr;
};

// Both lines go to warehouse 2: its stock is 6 + 5 - 2 = 9 and the product's total 10 + 3 = 13.
// The amount is 3 x 12.5 = 37.50, and the second line alone prints as -2 x 12.5 = -25.00.
TEST_F(VentanaOpInv, TypedLinesAreSavedPrintedOnOpinvAndTheWindowIsCleared) {
  // Setting the index does not fire activated, so the handler is called by hand; it comes before
  // the lines are typed so that they are made with warehouse 2.
  f->cbDepositos->setCurrentIndex(1);
  f->cbDepositosClick();
  Encabezado("Conteo físico", "Gerencia");
  Linea(1, "P1", "5");
  Linea(2, "P1", "-2");
  EXPECT_EQ(f->Rejilla->Cells(0, 2), "*");
  EXPECT_EQ(f->Rejilla->Cells(2, 1), "TORNILLO 3/8");
  EXPECT_EQ(f->ETotal->text(), "37.50");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) {
    f->show();
    f->grab().save(QDir(capturas).filePath("opinv_form.png"));
  }
  // Called directly, as no real focus change takes the cursor out of the grid here; without it
  // LineasValidas would stay false and nothing would be saved.
  f->ItemsGridExit();
  ASSERT_TRUE(f->LineasValidas);
  f->RegistrarBtnClick();
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();

  EXPECT_DOUBLE_EQ(Num("SELECT \"Existencia Deposito 2\" FROM TBINVENT WHERE \"Id\" = 'P1'"), 9);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Cantidad\" FROM TBINVENT WHERE \"Id\" = 'P1'"), 13);
  EXPECT_DOUBLE_EQ(Num("SELECT COUNT(*) FROM TRIOPINV WHERE \"Depósito\" = 2"), 2);
  // The window is ready for the next operation.
  EXPECT_TRUE(f->EDescripcion->text().isEmpty());
  EXPECT_EQ(f->EEmision->date(), plat::Now().date());
  EXPECT_EQ(f->Rejilla->RowCount(), 2);
  EXPECT_TRUE(f->Rejilla->Cells(1, 1).isEmpty());
  EXPECT_TRUE(f->cbDepositos->isEnabled());

  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  // The text is read back with the pdftotext command, which must be installed where the tests run.
  QProcess p;
  p.start("pdftotext", {"-layout", pdfs[0], "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  for (const char *s : {"0000000001", "Conteo físico", "Gerencia", "TORNILLO 3/8", "37.50", "-25.00"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
  const QString capturasPdf = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturasPdf.isEmpty()) QFile::copy(pdfs[0], QDir(capturasPdf).filePath("opinv.pdf"));
}

// A save that fails shows what stopped it, once: the save's message with the failed step's own
// words. The window keeps the operation for another try.
TEST_F(VentanaOpInv, AFailedSaveShowsItsCauseOnceAndKeepsTheOperation) {
  Encabezado("Conteo", "Gerencia");
  Linea(1, "P1", "5");
  f->ItemsGridExit();
  ASSERT_TRUE(f->LineasValidas);
  // The document calls this function with the name of the step it is at; throwing at "inventario"
  // makes the save fail part of the way through.
  f->Documento->PasoGrabacion = [](const char *paso) {
    if (std::strcmp(paso, "inventario") == 0) throw ETarsel(QStringLiteral("disco lleno"));
  };
  f->RegistrarBtnClick();
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_EQ(cajas.shown()[0].number, 1091);
  EXPECT_TRUE(cajas.shown()[0].text.startsWith(TextoMensaje(1091))) << cajas.shown()[0].text.toStdString();
  EXPECT_TRUE(cajas.shown()[0].text.endsWith("disco lleno")) << cajas.shown()[0].text.toStdString();
  // No operation remains in its table and no PDF is made, while the boxes and the grid still hold
  // what was typed.
  EXPECT_EQ(datos.Cuenta("TROPINV"), 0);
  EXPECT_TRUE(Pdfs().isEmpty());
  EXPECT_EQ(f->EDescripcion->text(), "Conteo");
  EXPECT_EQ(f->Rejilla->Cells(1, 1), "P1");
}

// Three spaces count as blank because the check trims the text. The line itself is valid, so the
// header alone causes the refusal.
TEST_F(VentanaOpInv, ABlankReasonIsRefusedAndNothingIsSaved) {
  Encabezado("   ", "Gerencia");
  Linea(1, "P1", "1");
  f->ItemsGridExit();
  f->RegistrarBtnClick();
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_EQ(cajas.shown()[0].text, "Disculpe para registrar una operación es necesario completar los campos "
                                   "Descripción y Autorizado por");
  EXPECT_EQ(datos.Cuenta("TROPINV"), 0);
}

TEST_F(VentanaOpInv, WithoutAProductLineTheCursorGoesBackToTheFirstCode) {
  Encabezado("Conteo", "Gerencia");
  f->ItemsGridEnter();
  // The blank code cell may be left, so the cursor reaches the quantity without a product. The
  // exit check then removes that line and records row 1 and the code column, where the
  // registration sends the cursor without a message.
  f->Rejilla->MoverA(5, 1);
  f->ItemsGridExit();
  EXPECT_FALSE(f->LineasValidas);
  f->RegistrarBtnClick();
  EXPECT_EQ(f->Rejilla->Row(), 1);
  EXPECT_EQ(f->Rejilla->Col(), 1);
  EXPECT_EQ(datos.Cuenta("TROPINV"), 0);
  EXPECT_TRUE(cajas.shown().isEmpty());
}

TEST_F(VentanaOpInv, DecimalsOnlyForFractionalProducts) {
  Linea(1, "P1", "1");
  Linea(2, "F1", "1");
  struct Caso {
    int fila;
    QChar tecla;
    bool acepta;
  };
  // P1 refuses both separators but takes a digit; F1, marked fractional, takes the point. The
  // cursor has to be on the row first, because the rule looks at the product of the current row.
  for (const Caso &c : {Caso{1, '.', false}, Caso{1, ',', false}, Caso{1, '5', true}, Caso{2, '.', true}}) {
    f->Rejilla->MoverA(5, c.fila);
    EXPECT_EQ(f->Rejilla->CanEditAcceptKey(c.tecla), c.acepta) << c.fila << " " << c.tecla.toLatin1();
  }
}

TEST_F(VentanaOpInv, TheDateIsKeptInTheWorkingMonth) {
  plat::IniFile::Write(Contexto().ArchivoControl(), "Cierre", "MT", "022026");
  struct Caso {
    QDate escrita, queda;
    bool movida;
  };
  // With February 2026 as the working month, 14 May keeps its day and moves, 3 February stays, and
  // 31 March 2025 becomes the 28th, the last day of that month. The document must receive the same
  // date as the box.
  for (const Caso &c : {Caso{QDate(2026, 5, 14), QDate(2026, 2, 14), true},
                        Caso{QDate(2026, 2, 3), QDate(2026, 2, 3), false},
                        Caso{QDate(2025, 3, 31), QDate(2026, 2, 28), true}}) {
    f->EEmision->setDate(c.escrita);
    EXPECT_EQ(f->EEmisionExit(), c.movida) << c.escrita.toString().toStdString();
    EXPECT_EQ(f->EEmision->date(), c.queda);
    EXPECT_EQ(f->Documento->Fecha.date(), c.queda);
  }
}

// The menu item runs the operation: the object made with the main window as owner, then its
// window, which takes it over.
TEST_F(VentanaOpInv, TheMenuItemOpensTheWindow) {
  // The menu commands are shared by the whole program, so they are cleared before registering and
  // again at the end, to keep this test apart from the others.
  OlvidarComandosMenu();
  RegistrarCompras();
  const TComandoMenu c = ComandoMenu("mnOperInv");
  ASSERT_TRUE(c.Definido());
  QWidget principal;
  QObject *m = c.crear(&principal);
  ASSERT_NE(qobject_cast<TOperacionesInventario *>(m), nullptr);
  ASSERT_TRUE(c.ejecutar(m));
  // Running the command gives the document a new parent, so its window is found through it;
  // deleting that window also frees the document.
  auto *ventana = qobject_cast<TOpInvForm *>(m->parent());
  ASSERT_NE(ventana, nullptr);
  EXPECT_EQ(ventana->windowTitle(), "Operaciones de Inventario");
  EXPECT_GE(ventana->minimumWidth(), 602);
  EXPECT_GE(ventana->minimumHeight(), 345);
  delete ventana;
  OlvidarComandosMenu();
}

}  // namespace
