// The print-format editor driven as a user drives it: presses, drags and keys on its grids,
// list, handles and options, then what the saved files print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/widgets/impresoras.h"
#include "platform/report/datasource.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "printing/constructor_formato.h"
#include "printing/ventanas/diseno_formato.h"
#include "printing/ventanas/editor_formatos.h"
#include "printing/ventanas/impresion_documento.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "printing/ventanas/modulo_impresion.h"
#include "support/fixtures.h"
#include "support/dialogo_prueba.h"

namespace {

class Editor : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  TContextoInstalado contexto;
  std::unique_ptr<TEditorFormatosImpresion> f;

  QString Reportes() const { return dir.filePath("Reportes"); }

  void SetUp() override {
    QDir(dir.path()).mkpath("Reportes");
    QDir(dir.path()).mkpath("Datos");
    contexto->RutaReportes = Reportes();
    contexto->RutaDatos = dir.filePath("Datos");
    QFile ini(contexto->ArchivoControl());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Emulaciones DOS]\n1=IBM Proprinter\n2=Epson LX\n");
    ini.close();
    f = std::make_unique<TEditorFormatosImpresion>();
    ASSERT_TRUE(f->CargarFormato(8000));
    f->resize(1280, 860);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get(), tarsel_test::kPlazoVentanaMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get(), tarsel_test::kPlazoVentanaMs));
  }

  // The centre of a cell, scrolled into view, in the grid's viewport.
  static QPoint Centro(TRejillaFormato *g, int c, int r) {
    const QModelIndex i = g->model()->index(r - g->FixedRows(), c);
    g->scrollTo(i);
    return g->visualRect(i).center();
  }

  void Clic(TRejillaFormato *g, int c, int r) { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Centro(g, c, r)); }

  // Press, move past the drag threshold, move onto the target and release there: the events go
  // to the widget pressed, as the mouse's grab sends them.
  static void Arrastrar(QWidget *origen, QPoint desde, const std::function<QPoint()> &destinoGlobal) {
    QTest::mousePress(origen, Qt::LeftButton, {}, desde);
    QTest::mouseMove(origen, desde + QPoint(6, 6));
    const QPoint fin = origen->mapFromGlobal(destinoGlobal());
    QTest::mouseMove(origen, fin);
    QTest::mouseRelease(origen, Qt::LeftButton, {}, fin);
  }

  void ArrastrarCelda(TRejillaFormato *g, int sc, int sr, TRejillaFormato *d, int tc, int tr) {
    Arrastrar(g->viewport(), Centro(g, sc, sr), [&] { return d->viewport()->mapToGlobal(Centro(d, tc, tr)); });
  }

  QStringList Columna(TRejillaFormato *g, int c) {
    QStringList l;
    for (int r = TEditorFormatosImpresion::PrimeraFila(g); r < g->RowCount(); ++r) l << g->Cells(c, r);
    return l;
  }

  int Elegir(const QString &titulo) {
    for (int i = 0; i < f->lCampos->count(); ++i)
      if (f->lCampos->item(i)->text() == titulo) return i;
    return -1;
  }

  void ClicLista(int i) {
    f->lCampos->scrollToItem(f->lCampos->item(i));
    QTest::mouseClick(f->lCampos->viewport(), Qt::LeftButton, {}, f->lCampos->visualItemRect(f->lCampos->item(i)).center());
  }

  bool Buscar(TRejillaFormato *g, const QString &texto, int *c, int *r) {
    for (*r = TEditorFormatosImpresion::PrimeraFila(g); *r < g->RowCount(); ++*r)
      for (*c = 0; *c < g->ColCount(); ++*c)
        if (g->Cells(*c, *r) == texto) return true;
    return false;
  }
};

TEST_F(Editor, CargaElFormatoEnSusRejillas) {
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Factura de Venta"));
  int c = 0, r = 0;
  ASSERT_TRUE(Buscar(f->gEncab, QStringLiteral("Nombre Cliente"), &c, &r));
  EXPECT_EQ(f->gEncab->Objects(c, r)->Titulo, QStringLiteral("Nombre Cliente"));
  // The lines show their titles above the columns and their widths scaled down.
  EXPECT_FALSE(f->gLineas->Cells(0, 1).isEmpty());
  EXPECT_EQ(f->gLineas->Cells(0, 1), f->gLineas->Objects(0, 3)->Rotulo);
  EXPECT_EQ(f->gEncab->columnWidth(0), TEditorFormatosImpresion::AnchoAPixeles(530));
  EXPECT_EQ(f->AltoEncabezado(), APixeles(246));
  EXPECT_FALSE(f->Modificado());
  // Entering a grid fills the field list with its section's elements.
  Clic(f->gPie, 0, 1);
  EXPECT_EQ(f->RejillaActual(), f->gPie);
  EXPECT_EQ(f->lCampos->count(), f->Formato()->Pie->Predeterminados.Cuenta());
  EXPECT_EQ(f->InsertarCampoBtn->text(), QStringLiteral("Insertar en \" Pie de Página \""));
  EXPECT_FALSE(f->BordeEntreColumnas->isEnabled());
  Clic(f->gLineas, 0, 3);
  EXPECT_TRUE(f->BordeEntreColumnas->isEnabled());
  EXPECT_EQ(f->ElementoActual(), f->gLineas->Objects(0, 3));
}

// With A, B, C in rows 1 to 3 of a column, dropping C on A gives C, A, B and an empty row 4,
// the cells below moving down; dropping on the row just above swaps the two.
TEST_F(Editor, SoltarSobreUnaCeldaOcupada) {
  // Three elements of the list in rows 1 to 3 of the last column, by insert at row 1.
  Clic(f->gEncab, 2, 1);
  QStringList abc;
  for (int i = 0; i < f->lCampos->count() && abc.size() < 3; ++i)
    if (!abc.contains(f->lCampos->item(i)->text())) abc.prepend(f->lCampos->item(i)->text());
  for (const QString &t : abc) {
    Clic(f->gEncab, 2, 1);
    ClicLista(Elegir(t));
    QTest::mouseClick(f->InsertarCampoBtn, Qt::LeftButton);
  }
  // Each insert at row 1 pushed the earlier ones down: the last one inserted is on top.
  std::reverse(abc.begin(), abc.end());
  const QStringList antes = Columna(f->gEncab, 2);
  ASSERT_EQ(antes.mid(0, 3), abc);
  const QString a = antes[0], b = antes[1], c = antes[2];
  ArrastrarCelda(f->gEncab, 2, 3, f->gEncab, 2, 1);
  QStringList esperado = antes;
  esperado[0] = c;
  esperado[1] = a;
  esperado[2] = b;
  esperado.insert(3, QString());
  esperado.removeLast();
  EXPECT_EQ(Columna(f->gEncab, 2), esperado);
  EXPECT_EQ(f->gEncab->Objects(2, 1)->Titulo, c);
  EXPECT_TRUE(f->Modificado());
  // One row up, in the same column: the two swap and nothing else moves.
  ArrastrarCelda(f->gEncab, 2, 2, f->gEncab, 2, 1);
  esperado[0] = a;
  esperado[1] = c;
  EXPECT_EQ(Columna(f->gEncab, 2), esperado);
  // Onto an empty cell: the element moves there.
  ArrastrarCelda(f->gEncab, 2, 1, f->gEncab, 1, 14);
  EXPECT_EQ(f->gEncab->Cells(1, 14), a);
  EXPECT_TRUE(f->gEncab->Cells(2, 1).isEmpty());
  // Dropped on the page outside the grids it is deleted, and the model no longer has it.
  const int cuantos = f->Formato()->Encabezado->Actuales.Cuenta();
  Arrastrar(f->gEncab->viewport(), Centro(f->gEncab, 1, 14),
            [&] { return f->Panel1->mapToGlobal(QPoint(f->Panel1->width() / 3, f->SepEncab->y() + f->SepEncab->height() / 2)); });
  EXPECT_TRUE(f->gEncab->Cells(1, 14).isEmpty());
  EXPECT_EQ(f->Formato()->Encabezado->Actuales.Cuenta(), cuantos - 1);
}

// Inserting into a full column of a free grid drops the element of its last row.
TEST_F(Editor, InsertarEnUnaColumnaLlenaDescartaLaUltima) {
  Clic(f->gPie, 1, 1);
  ASSERT_GE(f->lCampos->count(), 16);
  for (int i = 0; i < 14; ++i) {
    Clic(f->gPie, 1, 1);
    ClicLista(i);
    QTest::mouseClick(f->InsertarCampoBtn, Qt::LeftButton);
  }
  const QStringList llena = Columna(f->gPie, 1);
  for (const QString &t : llena) ASSERT_FALSE(t.isEmpty());
  const int cuantos = f->Formato()->Pie->Actuales.Cuenta();
  TElementoDesc *ultimo = f->gPie->Objects(1, 14);
  // The last row's element is the one shown in the bar: it goes, and so does the bar's hold.
  Clic(f->gPie, 1, 14);
  EXPECT_EQ(f->ElementoActual(), ultimo);
  // The fifteenth comes from the list by dragging it onto row 1.
  const int i = 14;
  f->lCampos->scrollToItem(f->lCampos->item(i));
  Arrastrar(f->lCampos->viewport(), f->lCampos->visualItemRect(f->lCampos->item(i)).center(),
            [&] { return f->gPie->viewport()->mapToGlobal(Centro(f->gPie, 1, 1)); });
  QStringList esperado = llena;
  esperado.prepend(f->lCampos->item(i)->text());
  esperado.removeLast();
  EXPECT_EQ(Columna(f->gPie, 1), esperado);
  EXPECT_EQ(f->Formato()->Pie->Actuales.Cuenta(), cuantos);
  EXPECT_EQ(f->Formato()->Pie->Actuales.IndiceDe(ultimo), -1);
  EXPECT_EQ(f->ElementoActual(), nullptr);
  EXPECT_FALSE(f->ETextoEtiqueta->isEnabled());
  // The insert button with no entry chosen inserts nothing.
  f->lCampos->clearSelection();
  const QStringList ahora = Columna(f->gPie, 1);
  QTest::mouseClick(f->InsertarCampoBtn, Qt::LeftButton);
  EXPECT_EQ(Columna(f->gPie, 1), ahora);
}

TEST_F(Editor, LaFilaDeSeparacionDeLasLineasNoSePuedeElegir) {
  Clic(f->gLineas, 1, 2);
  EXPECT_EQ(f->gLineas->Row(), 3);
  EXPECT_EQ(f->ElementoActual(), f->gLineas->Objects(1, 3));
  // From the titles, Down skips the gap as well.
  Clic(f->gLineas, 1, 1);
  ASSERT_EQ(f->gLineas->Row(), 1);
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco);
  QTest::keyClick(foco, Qt::Key_Down);
  EXPECT_EQ(f->gLineas->Row(), 3);
  // Nothing lands in the gap or on the thin top row.
  const QStringList antes = Columna(f->gLineas, 0) + Columna(f->gLineas, 1);
  ArrastrarCelda(f->gLineas, 1, 3, f->gLineas, 0, 2);
  Arrastrar(f->gLineas->viewport(), Centro(f->gLineas, 1, 3),
            [&] { return f->gLineas->horizontalHeader()->mapToGlobal(QPoint(5, 1)); });
  EXPECT_EQ(Columna(f->gLineas, 0) + Columna(f->gLineas, 1), antes);
  EXPECT_FALSE(f->Modificado());
}

// In the lines, moving within a row shifts the columns between, and the titles follow.
TEST_F(Editor, MoverEnLasLineasCorreLasColumnas) {
  QStringList fila;
  for (int c = 0; c < 4; ++c) fila << f->gLineas->Cells(c, 3);
  ArrastrarCelda(f->gLineas, 0, 3, f->gLineas, 2, 3);
  EXPECT_EQ(f->gLineas->Cells(0, 3), fila[1]);
  EXPECT_EQ(f->gLineas->Cells(1, 3), fila[2]);
  EXPECT_EQ(f->gLineas->Cells(2, 3), fila[0]);
  EXPECT_EQ(f->gLineas->Cells(3, 3), fila[3]);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(f->gLineas->Cells(c, 1), f->gLineas->Objects(c, 3)->Rotulo);
}

TEST_F(Editor, SoloElTamanoPropioHabilitaAnchoYLargo) {
  QTest::mouseClick(f->Carpetas->tabBar(), Qt::LeftButton, {}, f->Carpetas->tabBar()->tabRect(1).center());
  ASSERT_EQ(f->Carpetas->currentWidget(), f->TabOpciones);
  ASSERT_EQ(f->PaperSize->count(), 28);
  EXPECT_EQ(f->PaperSize->currentText(), QStringLiteral("Letter"));
  EXPECT_FALSE(f->seAnchoPagina->isEnabled());
  EXPECT_NEAR(f->seAnchoPagina->value(), 215.9, 0.01);
  f->PaperSize->setFocus();
  for (int i = 0; i < 30; ++i) QTest::keyClick(f->PaperSize, Qt::Key_Up);
  ASSERT_EQ(f->PaperSize->currentIndex(), 0);
  for (int i = 0; i < 28; ++i) {
    SCOPED_TRACE(f->PaperSize->currentText().toStdString());
    const bool propio = f->PaperSize->currentText() == QStringLiteral("Custom");
    EXPECT_EQ(f->seAnchoPagina->isEnabled(), propio);
    EXPECT_EQ(f->seLargoPagina->isEnabled(), propio);
    if (i < 27) QTest::keyClick(f->PaperSize, Qt::Key_Down);
  }
  EXPECT_EQ(f->PaperSize->currentIndex(), 27);
  // A custom size typed in reaches the model at the next save.
  f->seAnchoPagina->setFocus();
  f->seAnchoPagina->selectAll();
  QTest::keyClicks(f->seAnchoPagina, "80");
  QTest::keyClick(f->seAnchoPagina, Qt::Key_Tab);
  QTest::keyClick(f->gEncab, Qt::Key_F9);
  EXPECT_EQ(f->Formato()->Hoja()->Papel, 27);
  EXPECT_DOUBLE_EQ(f->Formato()->Hoja()->Ancho, 80);
}

// F9 writes the definition and the layout; the layout loads, carries what a sales invoice's
// binder looks for, and its print-settings block says "W", the text mode and the emulation.
TEST_F(Editor, F9GrabaDefinicionYReporte) {
  struct Caso {
    bool modoTexto;
    int emulacion;  // entry of the list, -1 none
    QString leida;
  };
  for (const Caso &k : {Caso{true, 1, "Epson LX"}, Caso{false, -1, ""}}) {
    QTest::mouseClick(f->Carpetas->tabBar(), Qt::LeftButton, {}, f->Carpetas->tabBar()->tabRect(1).center());
    if (f->chImprimirModoDOS->isChecked() != k.modoTexto) QTest::mouseClick(f->chImprimirModoDOS, Qt::LeftButton);
    EXPECT_EQ(f->cbTipoEmulacion->isEnabled(), k.modoTexto);
    ASSERT_EQ(f->cbTipoEmulacion->count(), 2);
    f->cbTipoEmulacion->setCurrentIndex(k.emulacion);
    QTest::keyClick(f->chImprimirModoDOS, Qt::Key_F9);
    EXPECT_FALSE(f->Modificado());
    ASSERT_TRUE(QFile::exists(QDir(Reportes()).filePath("FACTURAV.DDR")));
    const QString qr2 = QDir(Reportes()).filePath("FACTURAV.QR2");
    ASSERT_TRUE(QFile::exists(qr2));
    ConfiguracionImpresion leida;
    leida.FijarImpresora('R', "Otra");
    leida.FijarPreguntar(true);
    rpt::Report r;
    ASSERT_TRUE(CargarReporte(qr2, r, leida));
    EXPECT_EQ(leida.Impresora(), QChar('W'));
    EXPECT_TRUE(leida.NombreImpresora().isEmpty());
    EXPECT_FALSE(leida.Preguntar());
    EXPECT_EQ(leida.ModoTexto(), k.modoTexto);
    EXPECT_EQ(leida.Emulacion(), k.leida);
    EXPECT_EQ(r.modoDOS, k.modoTexto);
    for (const char *n : {"TRVTAS_Tabla", "TRIVTAS_Tabla", "TRSERIAL_Tabla"}) EXPECT_TRUE(r.findDataSet(n)) << n;
    for (const char *n : {"Encabezado", "Detalle", "Items", "PiePagina", "SubTotal", "Seriales", "PartesItem",
                          "SerialesPartes"})
      EXPECT_TRUE(r.findBand(n)) << n;
    EXPECT_TRUE(r.find("NumeroSeriales"));
    // The sales invoice's print path takes the layout the editor wrote.
    for (int n : {3470, 3550, 4068, 6555, 6580}) {
      plat::Table t;
      t.setFolder(contexto->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    {
      TImpresionDocumento impresion(1);
      EXPECT_TRUE(impresion.Preparar(4419));
    }
    plat::Database::Release(contexto->RutaDatos);
    QFile archivo(qr2);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(archivo.readAll().contains(QByteArray::fromHex("3A0030011100000057")));
    QFile ddr(QDir(Reportes()).filePath("FACTURAV.DDR"));
    ASSERT_TRUE(ddr.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ddr.readAll())
                    .contains(QStringLiteral("HOJA=2;Letter,215,279;8,8,16,20;0;%1,%2")
                                  .arg(k.modoTexto ? "SI" : "NO", k.leida)));
  }
}

// The border menu and the line styles reach the section, the dashed one included.
TEST_F(Editor, MenuDeBordes) {
  Clic(f->gLineas, 0, 3);
  TSeccionDesc *s = f->Formato()->Lineas;
  const bool entre = s->Bordes[4];
  f->BordeEntreColumnas->trigger();
  EXPECT_EQ(s->Bordes[4], !entre);
  f->TiposLinea[3]->trigger();
  EXPECT_EQ(s->EstiloLinea, 4);
  EXPECT_TRUE(f->TiposLinea[3]->isChecked());
  EXPECT_FALSE(f->TiposLinea[0]->isChecked());
  f->TamanosLinea[2]->trigger();
  EXPECT_EQ(s->AnchoLinea, 3);
  EXPECT_TRUE(f->Modificado());
}

TEST_F(Editor, LasManijasRespetanSusLimites) {
  const int alto = f->AltoEncabezado(), sep = f->SeparacionEncabezado();
  auto tirar = [](QLabel *m, int dy) {
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(m, QPoint(5, 5 + dy));
    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(5, 5 + dy));
  };
  tirar(f->iUp1, 5);
  EXPECT_EQ(f->AltoEncabezado(), alto + 5);
  EXPECT_EQ(f->SeparacionEncabezado(), sep - 5);
  tirar(f->iUp1, 500);  // the gap would go below one pixel
  EXPECT_EQ(f->AltoEncabezado(), alto + 5);
  tirar(f->iDown3, -4);
  const int pie = f->AltoPie();
  tirar(f->iDown3, 1000);
  EXPECT_EQ(f->AltoPie(), pie);
  QTest::keyClick(f->gEncab, Qt::Key_F9);
  EXPECT_EQ(f->Formato()->Encabezado->Alto, ADecimas(alto + 5));
  EXPECT_EQ(f->Formato()->Encabezado->Separacion, ADecimas(sep - 5));
}

// A document printed through the saved layout shows the customer's name where it was moved.
TEST_F(Editor, ElNombreDelClienteSeImprimeDondeSeMovio) {
  const QString nombre = QStringLiteral("Panadería La Espiga, C.A.");
  auto imprimir = [&](rpt::RenderedReport *salida) {
    rpt::Report r;
    ConfiguracionImpresion conf;
    EXPECT_TRUE(CargarReporte(QDir(Reportes()).filePath("FACTURAV.QR2"), r, conf));
    for (const auto &d : r.dataSets()) {
      if (d->name == QLatin1String("TRVTAS_Tabla"))
        d->setSource(std::make_unique<rpt::ListSource>(
            QStringList{"Documento", "Tipo documento", "Cliente", "Nombre Cliente", "Emisión", "Total"},
            QList<QVariantList>{{"0000000123", "FCN", "C001", nombre, QDate(2026, 12, 14), 1160.0}}));
      else if (d->name == QLatin1String("TRIVTAS_Tabla"))
        d->setSource(std::make_unique<rpt::ListSource>(
            QStringList{"Documento", "Tipo documento", "Orden", "Descripción", "Cantidad", "Precio", "Total"},
            QList<QVariantList>{{"0000000123", "FCN", 1, "Pan canilla", 10.0, 100.0, 1000.0}}));
      else
        d->setSource(std::make_unique<rpt::ListSource>(QStringList{"Documento"}, QList<QVariantList>{}));
    }
    *salida = rpt::Render(r);
  };
  auto lugar = [&](const rpt::RenderedReport &p) {
    for (const rpt::Primitive &x : p.pages.value(0).items)
      if (x.kind == rpt::Primitive::Kind::Text && x.text == nombre) return x.rect;
    return QRectF();
  };
  QTest::keyClick(f->gEncab, Qt::Key_F9);
  rpt::RenderedReport antes, despues;
  imprimir(&antes);
  const QRectF a = lugar(antes);
  ASSERT_FALSE(a.isNull());
  // The name goes to the first free cell of the third column, higher up than it was.
  int c = 0, r = 0;
  ASSERT_TRUE(Buscar(f->gEncab, QStringLiteral("Nombre Cliente"), &c, &r));
  ASSERT_LT(c, 2);
  int destino = 1;
  while (!f->gEncab->Cells(2, destino).isEmpty()) ++destino;
  ASSERT_LT(destino, r);
  ArrastrarCelda(f->gEncab, c, r, f->gEncab, 2, destino);
  ASSERT_EQ(f->gEncab->Cells(2, destino), QStringLiteral("Nombre Cliente"));
  QTest::keyClick(f->gEncab, Qt::Key_F9);
  imprimir(&despues);
  const QRectF d = lugar(despues);
  ASSERT_FALSE(d.isNull());
  const double margen = 8 * rpt::RenderedReport::kPixelsPerMm;
  EXPECT_GE(d.left(), margen + APixeles(519) + APixeles(525));
  EXPECT_LT(a.left(), margen + APixeles(519) + APixeles(525));
  EXPECT_LT(d.top(), a.top());
  if (const QByteArray pdf = qgetenv("TARSEL_PDF_EDITOR"); !pdf.isEmpty()) {
    rpt::PdfSink s(QString::fromLocal8Bit(pdf));
    EXPECT_TRUE(rpt::SendPages(despues, s, {}));
  }
}

// Closing a changed format asks; Yes saves both files, No leaves the folder as it was.
TEST_F(Editor, CerrarConCambiosPregunta) {
  struct Caso {
    plat::Button respuesta;
    bool graba;
  };
  for (const Caso &k : {Caso{plat::Button::No, false}, Caso{plat::Button::Yes, true}}) {
    if (!f) {
      f = std::make_unique<TEditorFormatosImpresion>();
      ASSERT_TRUE(f->CargarFormato(8000));
      f->resize(1280, 860);
      f->show();
    }
    Clic(f->gEncab, 0, 1);
    QTest::mouseClick(f->EliminarCampoBtn, Qt::LeftButton);
    ASSERT_TRUE(f->Modificado());
    tarsel_test::ScriptedDialogs cajas;
    cajas.reply(0, k.respuesta);
    f->close();
    ASSERT_EQ(cajas.shown().size(), 1);
    EXPECT_EQ(cajas.shown()[0].text, QStringLiteral("El formato ha cambiado. ¿Desea grabar los cambios efectuados?"));
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(QFile::exists(QDir(Reportes()).filePath("FACTURAV.DDR")), k.graba);
    EXPECT_EQ(QFile::exists(QDir(Reportes()).filePath("FACTURAV.QR2")), k.graba);
    f.reset();
  }
}

// The property bar edits the element of the selected cell; a picture turns the text controls off.
TEST_F(Editor, LaBarraEditaElElementoElegido) {
  int c = 0, r = 0;
  ASSERT_TRUE(Buscar(f->gEncab, QStringLiteral("Nombre Cliente"), &c, &r));
  Clic(f->gEncab, c, r);
  TElementoDesc *e = f->ElementoActual();
  ASSERT_EQ(e, f->gEncab->Objects(c, r));
  const bool negrita = e->Estilos & fsBold;
  QTest::mouseClick(f->BoldBtn, Qt::LeftButton);
  EXPECT_EQ(bool(e->Estilos & fsBold), !negrita);
  QTest::mouseClick(f->RightJustify, Qt::LeftButton);
  EXPECT_EQ(e->Alineacion, 1);
  QTest::mouseClick(f->CenterJustify, Qt::LeftButton);
  EXPECT_EQ(e->Alineacion, 2);
  f->ETextoEtiqueta->selectAll();
  QTest::keyClicks(f->ETextoEtiqueta, "Cliente:");
  EXPECT_EQ(e->Rotulo, QStringLiteral("Cliente:"));
  EXPECT_TRUE(f->Modificado());
  // The logo, inserted with the button, takes no text but its picture.
  Clic(f->gEncab, 1, 1);
  const int logo = Elegir(QStringLiteral("(LOGO)"));
  ASSERT_GE(logo, 0);
  ClicLista(logo);
  QTest::mouseClick(f->InsertarCampoBtn, Qt::LeftButton);
  Clic(f->gEncab, 1, 1);
  ASSERT_EQ(f->ElementoActual()->Tipo, teImagen);
  EXPECT_FALSE(f->ETextoEtiqueta->isEnabled());
  EXPECT_FALSE(f->cbTipoLetra->isEnabled());
  EXPECT_TRUE(f->LogoBtn->isEnabled());
  // A typed title in the lines' title row becomes the column element's title.
  Clic(f->gLineas, 1, 1);
  TElementoDesc *l = f->gLineas->Objects(1, 3);
  ASSERT_EQ(f->ElementoActual(), l);
  QWidget *editor = QApplication::focusWidget();
  ASSERT_TRUE(editor);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "Articulo");
  EXPECT_EQ(l->Rotulo, QStringLiteral("Articulo"));
  EXPECT_EQ(f->gLineas->Cells(1, 1), QStringLiteral("Articulo"));
}

// "Asistente de Reportes..." asks for the format in the chooser and opens that one; cancelling
// opens nothing, and a definition file that does not parse is reported instead of opened.
TEST(ModuloImpresion, ElAsistenteAbreElFormatoElegido) {
  QTemporaryDir dir;
  TContextoInstalado contexto;
  contexto->RutaReportes = dir.path();
  contexto->RutaDatos = dir.path();
  OlvidarComandosMenu();
  RegistrarImpresion();
  const TComandoMenu comando = ComandoMenu(QStringLiteral("mnRepAsistenteReportes"));
  ASSERT_TRUE(comando.Definido());
  struct Caso {
    int bajar;          // Down presses in the chooser; -1 cancels it
    QString abierto;    // the editor's caption, empty when none opens
  };
  for (const Caso &k : {Caso{1, "Factura de Venta (Modelo a Crédito)"}, Caso{-1, ""}}) {
    QString visto;
    tarsel_test::EnDialogo<TDisenoFormato>([&](TDisenoFormato *d) {
      if (k.bajar < 0) {
        QTest::keyClick(d->Lista, Qt::Key_Escape);
        return;
      }
      for (int i = 0; i < k.bajar; ++i) QTest::keyClick(d->Lista, Qt::Key_Down);
      tarsel_test::EnDialogo<TEditorFormatosImpresion>([&](TEditorFormatosImpresion *e) {
        visto = e->windowTitle();
        e->close();
      });
      QTest::keyClick(d->Lista, Qt::Key_F9);
    });
    comando.abrir(nullptr);
    EXPECT_EQ(visto, k.abierto);
  }
  {
    QFile ddr(QDir(dir.path()).filePath("FACTURAV.DDR"));
    ASSERT_TRUE(ddr.open(QIODevice::WriteOnly));
    ddr.write("[Encabezado]\nOPCION=alto;43;SI,NO,NO,NO,NO,1,1;45,1;0\n");
  }
  tarsel_test::ScriptedDialogs cajas;
  tarsel_test::EnDialogo<TDisenoFormato>([](TDisenoFormato *d) {
    QTest::keyClick(d->Lista, Qt::Key_F9);
  });
  comando.abrir(nullptr);
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_FALSE(cajas.shown()[0].text.isEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  OlvidarComandosMenu();
}

}  // namespace
