/*
 * Drives the lookup window through its public fields and synthetic key presses, against a six-row
 * table created on disk for each test. Each test fills in the caller's fields, then starts a run
 * whose action executes inside the dialog's own event loop, where table position, focus and widget
 * geometry are live. What outlasts the run (result, returned key, restored index and filter,
 * emptied fields) is checked after it returns. The window and the test share one table object, so
 * the table's current record shows where a search or an arrow key landed.
 */
#include "core/widgets/busqueda.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/support/fixtures.h"

namespace {

using plat::FieldType;

class Consulta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    plat::TableDef d;
    d.name = "TBPRODUC";
    d.fields = {{"Código", FieldType::String, 10},
                {"Nombre", FieldType::String, 30},
                {"Precio", FieldType::Float, 0},
                {"Tipo", FieldType::String, 1}};
    // The primary index is the one declared without a name. The name index ignores case, so typing
    // "c" can find "Café molido".
    d.indexes = {{"", {"Código"}, plat::ixPrimary | plat::ixUnique},
                 {"Nombre_", {"Nombre"}, plat::ixCaseInsensitive}};
    plat::Database::CreateTable(dir.path(), d);
    tabla = new plat::Table(dir.path(), "TBPRODUC");
    tabla->open();
    const struct {
      const char *c, *n;
      double p;
      const char *t;
    } filas[] = {{"A100", "Azúcar", 2.5, "P"},  {"B200", "Café molido", 7.25, "P"},
                 {"C300", "Cajas", 1, "P"},     {"D400", "Instalación", 40, "S"},
                 {"E500", "Cera", 3.333, "P"},  {"F600", "Mantenimiento", 25, "S"}};
    // Both orders matter to the tests: by code the rows run A100 to F600, while by name "Cera"
    // (E500) comes before "Instalación" (D400).
    for (const auto &f : filas) {
      tabla->append();
      tabla->field("Código").setString(QString::fromUtf8(f.c));
      tabla->field("Nombre").setString(QString::fromUtf8(f.n));
      tabla->field("Precio").setFloat(f.p);
      tabla->field("Tipo").setString(f.t);
      tabla->post();
    }
    // Appending leaves the cursor on the last posted row, so it goes back to the first to give
    // every test the same start.
    tabla->first();
    form = new TInformacionForm;
  }
  void TearDown() override {
    // The window goes before the table it points to, and the database is released only once the
    // table using it is gone.
    delete form;
    delete tabla;
    plat::Database::Release(dir.path());
  }

  // The caller's protocol: table, captions and indexes, key field, columns.
  void Preparar(int botones = 2) {
    // The captions and indexes are appended, not assigned, so the lists must be empty on entry. A
    // finished run empties them, which is why tests call this again before each further run.
    form->Tabla = tabla;
    if (botones >= 1) {
      form->TitulosBusqueda << QString::fromUtf8("Código");
      form->IndicesBusqueda << "";
    }
    if (botones >= 2) {
      form->TitulosBusqueda << "Nombre";
      form->IndicesBusqueda << "Nombre_";
    }
    form->BotonInicial = 1;
    form->Clave.clear();
    form->CampoClave = 0;
    // A -1 marks an unused column, so the grid gets three columns: code, name and price.
    form->Columnas = {0, 1, 2, -1};
  }

  // Runs the dialog; `accion` acts on it once it is shown.
  bool Ejecutar(std::function<void()> accion) {
    // The run blocks in its own event loop, so the action is queued first and fires from inside
    // that loop. Because the call returns only after the loop ends, the action may capture the
    // test's locals by reference.
    QTimer::singleShot(0, [this, accion] {
      ASSERT_TRUE(form->isVisible());
      accion();
      // An action that neither chose a row nor cancelled leaves the dialog open. Rejecting it here
      // lets the run return, with a Rejected result.
      if (form->isVisible()) form->reject();
    });
    return form->Ejecutar();
  }

  QTemporaryDir dir;
  plat::Table *tabla = nullptr;
  TInformacionForm *form = nullptr;
};

TEST_F(Consulta, BuscaLaClaveMasCercanaMientrasSeEscribeYEnterLaDevuelve) {
  Preparar();
  form->BotonInicial = 2;
  QStringList vistas;
  EXPECT_TRUE(Ejecutar([&] {
    EXPECT_EQ(form->lbBuscarPor->text(), " Buscar por Nombre");
    // The position is noted after each letter: "c" and "ca" both stop at "Café molido", the first
    // name with that prefix, and "caj" moves on to "Cajas".
    for (const char *t : {"c", "a", "j"}) {
      QTest::keyClicks(form->EBuscar, t);
      vistas << tabla->field("Nombre").asString();
    }
    QTest::keyClick(form->EBuscar, Qt::Key_Return);
  }));
  EXPECT_EQ(vistas, (QStringList{"Café molido", "Café molido", "Cajas"}));
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->Clave, "C300");
  EXPECT_EQ(tabla->indexName(), "");  // the caller's index again
}

TEST_F(Consulta, LasColumnasLlenanLaRejillaMenos38Pixeles) {
  // Also on the window's first run, before it was ever laid out.
  for (int corrida = 0; corrida < 2; ++corrida) {
    Preparar();
    int suma = -1, ancho = -1;
    EXPECT_TRUE(Ejecutar([&] {
      suma = 0;
      for (int c = 0; c < form->Grid->columnCount(); ++c) suma += form->Grid->columnWidth(c);
      ancho = form->Grid->width();
    }));
    EXPECT_EQ(form->Grid->columnCount(), 3);
    // Each width is truncated to whole pixels: at most one pixel lost per column.
    EXPECT_LE(suma, ancho - 38) << "corrida " << corrida;
    // The lower bound allows one lost pixel for each of the three columns: in a grid 500 wide the
    // sum must lie between 459 and 462.
    EXPECT_GE(suma, ancho - 38 - 3) << "corrida " << corrida;
  }
}

TEST_F(Consulta, FlechasEnLaCajaDeBusquedaYCambioDeIndiceConF3) {
  Preparar();
  EXPECT_TRUE(Ejecutar([&] {
    // "B" lands on B200 and Down goes to C300. The three Ups then give B200, A100 and A100 again.
    QTest::keyClicks(form->EBuscar, "B");
    QTest::keyClick(form->EBuscar, Qt::Key_Down);
    EXPECT_EQ(tabla->field("Código").asString(), "C300");
    QTest::keyClick(form->EBuscar, Qt::Key_Up);
    QTest::keyClick(form->EBuscar, Qt::Key_Up);
    QTest::keyClick(form->EBuscar, Qt::Key_Up);  // not before the first
    EXPECT_EQ(tabla->field("Código").asString(), "A100");
    QTest::keyClick(form->EBuscar, Qt::Key_F3);
    EXPECT_EQ(tabla->indexName(), "Nombre_");
    EXPECT_TRUE(form->Buscar2->isChecked());
    // Setting the text sends no key events, so this also shows that the search follows the text
    // itself. Under the name index "man" finds "Mantenimiento", code F600.
    form->EBuscar->setText("man");
    EXPECT_EQ(tabla->field("Código").asString(), "F600");
    QTest::keyClick(form->EBuscar, Qt::Key_Escape);
  }));
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(tabla->indexName(), "");
}

// What the grid shows highlighted on the screen is the row Enter takes, whether the row was
// reached by typing or by the arrows (the rows read the same when the whole table fits).
TEST_F(Consulta, LaFilaResaltadaEsLaQueEnterToma) {
  Preparar();
  // The rows painted in another colour than the grid's background, as the screen holds them.
  auto resaltadas = [&] {
    // Pending repaints must reach the screen before the grab, or the image would still show the
    // previous row highlighted.
    QApplication::processEvents();
    const QImage img = form->screen()->grabWindow(form->winId()).toImage();
    // The grab covers the whole window, so cell positions, which are relative to the grid's
    // viewport, are shifted into window coordinates.
    const QPoint origen = form->Grid->viewport()->mapTo(form, QPoint(0, 0));
    const QColor fondo = form->Grid->palette().color(QPalette::Base);
    QStringList r;
    for (int f = 0; f < form->Grid->rowCount(); ++f) {
      const QRect celda = form->Grid->visualRect(form->Grid->model()->index(f, 0));
      const QPoint p = origen + QPoint(celda.left() + 2, celda.center().y());
      if (img.pixelColor(p) != fondo) r << form->Grid->item(f, 0)->text();
    }
    return r;
  };
  QList<QStringList> vistas;
  QStringList actuales;
  EXPECT_TRUE(Ejecutar([&] {
    auto paso = [&](const std::function<void()> &tecla) {
      tecla();
      vistas << resaltadas();
      actuales << tabla->field(QString::fromUtf8("Código")).asString();
    };
    // The empty step records the state before any key. The later ones go to E500, D400, C300 and
    // back to D400, which Enter then takes.
    paso([] {});
    paso([&] { QTest::keyClicks(form->EBuscar, "E"); });
    paso([&] { QTest::keyClick(form->EBuscar, Qt::Key_Up); });
    paso([&] { QTest::keyClick(form->EBuscar, Qt::Key_Up); });
    paso([&] { QTest::keyClick(form->EBuscar, Qt::Key_Down); });
    QTest::keyClick(form->EBuscar, Qt::Key_Return);
  }));
  ASSERT_EQ(vistas.size(), actuales.size());
  // Comparing with a one-element list also fails when no row, or more than one, is highlighted.
  for (int i = 0; i < vistas.size(); ++i) EXPECT_EQ(vistas[i], QStringList{actuales[i]}) << "paso " << i;
  EXPECT_EQ(form->Clave, "D400");
}

TEST_F(Consulta, ClaveInicialYTablaVacia) {
  Preparar();
  // A starting key is placed in the search box and searched like typed text: "D" matches no code
  // exactly and settles on D400.
  form->Clave = "D";
  EXPECT_TRUE(Ejecutar([&] {
    EXPECT_EQ(form->EBuscar->text(), "D");
    QTest::keyClick(form->EBuscar, Qt::Key_Enter);
  }));
  EXPECT_EQ(form->Clave, "D400");
  tabla->emptyTable();
  Preparar();
  form->Clave = "x";
  // With no rows Enter still accepts the dialog, but the key passed in is replaced, so "x" does
  // not come back as if it had been chosen.
  EXPECT_TRUE(Ejecutar([&] { QTest::keyClick(form->EBuscar, Qt::Key_Return); }));
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->Clave, "");
}

TEST_F(Consulta, BotonesSinTituloYListasVaciasDespues) {
  Preparar(1);
  // The dashes are the button's caption before the first run; after a run it has been cleared
  // instead.
  EXPECT_EQ(form->Buscar2->text(), "---------------");
  EXPECT_TRUE(Ejecutar([&] {
    EXPECT_TRUE(form->Buscar1->isEnabled());
    EXPECT_FALSE(form->Buscar2->isEnabled());
    EXPECT_FALSE(form->Buscar3->isEnabled());
    EXPECT_EQ(form->Buscar1->text(), QString::fromUtf8("Código"));
    EXPECT_EQ(form->Grid->columnCount(), 3);
  }));
  EXPECT_TRUE(form->TitulosBusqueda.isEmpty());
  EXPECT_TRUE(form->IndicesBusqueda.isEmpty());
  EXPECT_EQ(form->Buscar2->text(), "");
}

TEST_F(Consulta, FiltroSoloParaLaCorrida) {
  Preparar();
  form->Filtro = "[Tipo]='S'";
  QStringList vistos;
  EXPECT_TRUE(Ejecutar([&] {
    // Walking the table during the run sees only the two rows of type S, because the filter is put
    // on the caller's own table.
    for (tabla->first(); !tabla->eof(); tabla->next()) vistos << tabla->field("Código").asString();
    form->EBuscar->setText("A");  // nearest among the filtered rows
    EXPECT_EQ(tabla->field("Código").asString(), "D400");
  }));
  EXPECT_EQ(vistos, (QStringList{"D400", "F600"}));
  EXPECT_TRUE(form->Filtro.isEmpty());
  EXPECT_FALSE(tabla->filtered());
  // A second run with no filter sees all six rows, so nothing of the first one is carried over.
  Preparar();
  EXPECT_TRUE(Ejecutar([&] { EXPECT_EQ(tabla->recordCount(), 6); }));
}

TEST_F(Consulta, IndiceInexistenteSeMuestraYDejaElIndiceDelLlamador) {
  tarsel_test::ScriptedDialogs dialogos;
  tabla->setIndexName("Nombre_");
  Preparar();
  form->IndicesBusqueda[0] = "NoExiste";
  // The window is run directly, without a queued action: the error stops the run, and an action
  // left in the queue would fire in some later event loop.
  EXPECT_FALSE(form->Ejecutar());
  EXPECT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(tabla->indexName(), "Nombre_");
  Preparar();
  // Field 9 is out of range, as the table has fields 0 to 3. The message count is cumulative,
  // hence 2 after this second failure.
  form->Columnas = {0, 9, -1, -1};
  EXPECT_FALSE(form->Ejecutar());
  EXPECT_EQ(dialogos.shown().size(), 2);
}

TEST_F(Consulta, TituloDeLaClavePrimariaPulsaElBotonDeIndiceVacio) {
  Preparar();
  form->BotonInicial = 2;
  EXPECT_TRUE(Ejecutar([&] {
    // The signal is emitted by hand in place of a click on the column's title.
    form->Grid->TituloPulsado(0);
    EXPECT_TRUE(form->Buscar1->isChecked());
    EXPECT_EQ(tabla->indexName(), "Nombre_");  // the primary index has no name to switch to
    form->Grid->TituloPulsado(2);  // no index begins with "Precio": nothing happens
    EXPECT_TRUE(form->Buscar1->isChecked());
  }));
}

TEST_F(Consulta, DialogoDeDetallesSinPanel) {
  Preparar();
  form->CamposDetalle.set(0).set(1).set(2);
  EXPECT_TRUE(Ejecutar([&] {
    form->EBuscar->setText("E");
    // F12 opens a second modal dialog and does not return until it closes, so the checks and the
    // closing click are queued beforehand.
    QTimer::singleShot(0, [] {
      auto *info = qobject_cast<TBrowseInfo *>(QApplication::activeModalWidget());
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->windowTitle(), "Detalles");
      // Three chosen fields give four rows: the last one has no items, as the null check on row 3
      // confirms. The price 3.333 is shown with two decimals.
      EXPECT_EQ(info->Grid->rowCount(), 4);
      EXPECT_EQ(info->Grid->item(0, 0)->text(), QString::fromUtf8("Código"));
      EXPECT_EQ(info->Grid->item(2, 1)->text(), "3.33");
      EXPECT_EQ(info->Grid->item(3, 0), nullptr);
      info->CerrarBtn->click();
    });
    QTest::keyClick(form->EBuscar, Qt::Key_F12);
    // Back in the lookup the search box is emptied and the grid keeps the focus.
    QApplication::setActiveWindow(form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    QApplication::processEvents();
    EXPECT_EQ(form->EBuscar->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), form->Grid);
  }));
  EXPECT_TRUE(form->CamposDetalle.none());
}

// A minimal pane that logs each key it is asked to show. The log belongs to the test, so it can
// still be read after the pane is destroyed.
class PanelPrueba : public TFDetBrowse {
 public:
  QStringList *mostrados;
  explicit PanelPrueba(QStringList *m) : mostrados(m) { AnchoDetalle = 200; }
  void MostrarDetalle(const QString &clave) override { *mostrados << clave; }
};

TEST_F(Consulta, PanelDeDetalleSeMuestraYSeOculta) {
  Preparar();
  QStringList mostrados;
  form->ClaseDetalle = [&] { return new PanelPrueba(&mostrados); };
  EXPECT_TRUE(Ejecutar([&] {
    QTest::keyClick(form->EBuscar, Qt::Key_F12);
    ASSERT_EQ(form->EstadoPanel(), 1);
    QScrollArea *zona = form->PanelDetalle()->ZonaDetalle;
    // The first opening adds 28 pixels to the pane's declared width of 200.
    EXPECT_EQ(zona->width(), 228);
    form->EBuscar->setText("C");
    EXPECT_EQ(mostrados.last(), "C300");
    QTest::keyClick(form->EBuscar, Qt::Key_Down);
    EXPECT_EQ(mostrados.last(), "D400");
    QTest::keyClick(form->EBuscar, Qt::Key_F12);
    EXPECT_EQ(form->EstadoPanel(), 2);
    QTest::keyClick(form->EBuscar, Qt::Key_F12);
    EXPECT_EQ(form->EstadoPanel(), 1);
    EXPECT_EQ(zona->width(), 200);  // 28 pixels narrower than when it first opened
  }));
  EXPECT_EQ(form->EstadoPanel(), 0);
  // The pane lives for one run only, and the function that makes it is dropped too, so the next
  // caller starts without a pane.
  EXPECT_EQ(form->PanelDetalle(), nullptr);
  EXPECT_FALSE(form->ClaseDetalle);
}

// A pane wider than the window does not squeeze the grid: the window grows so that the grid
// keeps room for forty characters of its own font beside the whole pane, and the next run
// starts as wide as this one did.
TEST_F(Consulta, UnPanelAnchoNoApretaLaRejilla) {
  Preparar();
  QStringList mostrados;
  int anchoInicial = 0;
  form->ClaseDetalle = [&] {
    auto *p = new PanelPrueba(&mostrados);
    // The width is read when the pane is made, before the window grows to fit it. With a window
    // 600 wide, the zone is 628 at the first showing and 600 at the second.
    p->AnchoDetalle = form->width();
    return p;
  };
  EXPECT_TRUE(Ejecutar([&] {
    anchoInicial = form->width();
    const int minimo = 40 * form->Grid->fontMetrics().averageCharWidth();
    for (int vez = 0; vez < 2; ++vez) {
      SCOPED_TRACE(vez);
      QTest::keyClick(form->EBuscar, Qt::Key_F12);  // shows the pane (the second time, again)
      QApplication::processEvents();
      ASSERT_EQ(form->EstadoPanel(), 1);
      QScrollArea *zona = form->PanelDetalle()->ZonaDetalle;
      EXPECT_EQ(zona->width(), anchoInicial + (vez == 0 ? 28 : 0));
      EXPECT_GE(form->Grid->width(), minimo);
      EXPECT_FALSE(form->Grid->geometry().intersects(zona->geometry()));
      EXPECT_TRUE(form->rect().contains(form->Splinter->geometry()));
      QTest::keyClick(form->EBuscar, Qt::Key_F12);  // hides it
      QApplication::processEvents();
    }
  }));
  EXPECT_EQ(form->width(), anchoInicial);
}

TEST_F(Consulta, LasTeclasDelDialogoLleganAntesQueLosControlesDelPanel) {
  Preparar();
  QStringList mostrados;
  QLineEdit *control = nullptr;
  form->ClaseDetalle = [&] {
    auto *p = new PanelPrueba(&mostrados);
    control = new QLineEdit;
    p->ZonaDetalle->setWidget(control);
    return p;
  };
  EXPECT_TRUE(Ejecutar([&] {
    form->EBuscar->setText("D");
    QTest::keyClick(form->EBuscar, Qt::Key_F12);
    ASSERT_NE(control, nullptr);
    // The keys go straight to the control inside the pane, not to the search box. F12 must still
    // hide the pane and Return must still choose the row.
    QTest::keyClick(control, Qt::Key_F12);  // hides the pane
    EXPECT_EQ(form->EstadoPanel(), 2);
    QTest::keyClick(control, Qt::Key_Return);
  }));
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->Clave, "D400");
}

TEST_F(Consulta, ElPieMuestraElNombreEntero) {
  Preparar();
  EXPECT_TRUE(Ejecutar([&] {
    const QString texto = QString::fromUtf8("Software Administrativo Tarsel®");
    // Every label of the footer that shows is whole, and none is drawn over another.
    QList<QLabel *> visibles;
    // A widget counts as visible only while its window is shown, so the labels are gathered during
    // the run.
    for (QLabel *l : form->Detalles->findChildren<QLabel *>())
      if (l->isVisible()) visibles << l;
    ASSERT_EQ(visibles.size(), 1);
    QLabel *l = visibles.first();
    EXPECT_EQ(l->text(), texto);
    // The text's advance width and the font's height are compared with the label's inner area; a
    // smaller area would cut the text off.
    EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(texto));
    EXPECT_GE(l->contentsRect().height(), l->fontMetrics().height());
    EXPECT_TRUE(form->Detalles->rect().contains(l->geometry()));
    EXPECT_FALSE(l->geometry().intersects(form->InfoBtn->geometry()));
  }));
}

}  // namespace
