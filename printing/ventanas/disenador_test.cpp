#include "printing/ventanas/disenador.h"
#include "printing/campo_sistema.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/data/data.h"
#include "platform/designer/dialogs.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/vista/preview.h"
#include "printing/ventanas/repprop.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/navegador.h"

namespace {

using FT = plat::FieldType;

// Runs `f` on the first dialog that comes up over the designer window.
void Cuando(std::function<void(QWidget *)> f) {
  tarsel_test::EnDialogoQue([](QWidget *w) { return qobject_cast<TReportDesignerForm *>(w) == nullptr; }, f);
}

void Aceptar(QWidget *dialogo) {
  auto *b = dialogo->findChild<QPushButton *>("Aceptar");
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

void Cancelar(QWidget *dialogo) {
  auto *b = dialogo->findChild<QPushButton *>("Cancelar");
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

// Types a name in the save dialog and presses Enter, as a person would.
void EscribirNombre(QWidget *w, const QString &nombre) {
  auto *d = qobject_cast<QFileDialog *>(w);
  ASSERT_NE(d, nullptr);
  auto *caja = d->findChild<QLineEdit *>("fileNameEdit");
  ASSERT_NE(caja, nullptr);
  caja->clear();
  QTest::keyClicks(caja, nombre);
  QTest::keyClick(caja, Qt::Key_Return);
}

class DisenadorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    contexto_->RutaDatos = dir_.filePath("Datos");
    contexto_->RutaReportes = dir_.filePath("Reportes");
    programa_ = dir_.filePath("Programa");
    QDir().mkpath(Contexto().RutaDatos);
    QDir().mkpath(Contexto().RutaReportes);
    QDir().mkpath(programa_);
    plat::Database::CreateTable(Contexto().RutaDatos, {"VENTAS", {{"Numero", FT::String, 8}, {"Cliente", FT::String, 30}, {"Monto", FT::Float, 0}},
                                            {{"", {"Numero"}, plat::ixPrimary | plat::ixUnique}}});
    plat::Database::CreateTable(Contexto().RutaDatos, {"TBSISSEG", {{"Nombre", FT::String, 10}, {"Clave", FT::String, 10}},
                                            {{"", {"Nombre"}, plat::ixPrimary | plat::ixUnique}}});
    plat::Table t(Contexto().RutaDatos, "VENTAS");
    t.open();
    for (auto [n, c, m] : {std::tuple{"1", "Alfa", 10.5}, {"2", "Beta", 20.0}}) {
      t.append();
      t.field("Numero").setValue(QString::fromLatin1(n));
      t.field("Cliente").setValue(QString::fromLatin1(c));
      t.field("Monto").setValue(m);
      t.post();
    }
  }
  std::unique_ptr<TReportDesignerForm> Ventana() {
    auto f = std::make_unique<TReportDesignerForm>(nullptr, programa_);
    f->resize(1100, 800);
    return f;
  }
  // A layout file with the given data sets.
  QString Layout(const QString &nombre, const QJsonArray &conjuntos, const QByteArray &bloque = {}) {
    rpt::Report r;
    r.addBand(rpt::BandType::Detail, "Detalle", 20)->add<rpt::Label>("Etiqueta1")->caption = "Hola";
    QJsonObject j = r.toJson();
    j["dataSets"] = conjuntos;
    const QByteArray json = QJsonDocument(j).toJson(QJsonDocument::Compact);
    QByteArray b("TARSELRP");
    auto u16 = [&](quint16 v) { char x[2]; qToLittleEndian(v, x); b.append(x, 2); };
    u16(1);
    if (!bloque.isEmpty()) {
      u16(58);
      u16(static_cast<quint16>(bloque.size()));
      b.append(bloque);
    }
    u16(1);
    char n[4];
    qToLittleEndian<quint32>(static_cast<quint32>(json.size()), n);
    b.append(n, 4);
    b.append(json);
    u16(0);
    const QString ruta = QDir(Contexto().RutaReportes).filePath(nombre);
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return ruta;
  }
  QPoint En(TReportDesignerForm &f, const QString &componente, double x, double y) {
    return f.QRepDesigner1->viewPointOf(f.QRepDesigner1->report().find(componente), QPointF(x, y));
  }

  QTemporaryDir dir_;
  TContextoInstalado contexto_;
  QString programa_;
  tarsel_test::ScriptedDialogs cajas_;
};

TEST_F(DisenadorTest, AUserDesignsAListingSavesItAndItPrintsWhereItWasPlaced) {
  auto f = Ventana();
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get(), tarsel_test::kPlazoVentanaMs));
  QWidget *vista = f->QRepDesigner1->viewport();

  // The report's data: the sales table, as the report's main data set.
  Cuando([](QWidget *d) {
    QTest::mouseClick(d->findChild<QPushButton *>("Agregar"), Qt::LeftButton);
    auto *tabla = d->findChild<QComboBox *>("Tabla");
    EXPECT_EQ(tabla->findText("TBSISSEG"), -1);  // never offered
    tabla->setCurrentText("VENTAS");
    Aceptar(d);
  });
  f->BasesDeDatos();
  ASSERT_EQ(f->QRepDesigner1->report().dataSets().size(), 1u);
  EXPECT_EQ(f->QRepDesigner1->report().dataSetName, "VENTAS");

  // A label: the element bar's button, a click on the detail band, its caption in the dialog.
  QTest::mouseClick(f->BotonesElementos[2], Qt::LeftButton);
  Cuando([](QWidget *d) {
    auto *texto = d->findChild<QLineEdit *>("Texto");
    ASSERT_NE(texto, nullptr);
    texto->clear();
    QTest::keyClicks(texto, "Cliente:");
    Aceptar(d);
  });
  QTest::mouseClick(vista, Qt::LeftButton, {}, En(*f, "Detalle", 9, 2));
  const QString etiqueta = f->QRepDesigner1->selection().first()->name;
  // A data field beside it.
  QTest::mouseClick(f->BotonesElementos[3], Qt::LeftButton);
  Cuando([](QWidget *d) {
    auto *campo = d->findChild<QComboBox *>("DataField");
    ASSERT_NE(campo, nullptr);
    EXPECT_GE(campo->findText("Cliente"), 0);
    campo->setCurrentText("Cliente");
    Aceptar(d);
  });
  QTest::mouseClick(vista, Qt::LeftButton, {}, En(*f, "Detalle", 101, 1));
  const QString campo = f->QRepDesigner1->selection().first()->name;
  auto *dato = f->QRepDesigner1->report().findAs<rpt::DBText>(campo);
  ASSERT_NE(dato, nullptr);
  EXPECT_EQ(dato->dataField, "Cliente");
  EXPECT_EQ(dato->dataSet, "VENTAS");
  EXPECT_EQ(dato->left, 100);
  EXPECT_EQ(f->TypeLabel->text(), "Campo de datos");

  // Move it with the mouse (on the grid), size it from its corner, nudge it with the keys.
  const QPoint desde = En(*f, campo, 5, 5);
  QTest::mousePress(vista, Qt::LeftButton, {}, desde);
  QTest::mouseMove(vista, desde + QPoint(20, 0));
  QTest::mouseMove(vista, desde + QPoint(42, 1));
  QTest::mouseRelease(vista, Qt::LeftButton, {}, desde + QPoint(42, 1));
  dato = f->QRepDesigner1->report().findAs<rpt::DBText>(campo);
  EXPECT_EQ(dato->left, 144);
  EXPECT_EQ(dato->top, 0);
  const QPoint esquina = En(*f, campo, dato->width - 1, dato->height - 1);
  QTest::mousePress(vista, Qt::LeftButton, {}, esquina);
  QTest::mouseMove(vista, esquina + QPoint(60, 0));
  QTest::mouseRelease(vista, Qt::LeftButton, {}, esquina + QPoint(61, 0));
  dato = f->QRepDesigner1->report().findAs<rpt::DBText>(campo);
  EXPECT_EQ(dato->width, 124);  // right edge 144 + 64 + 61 = 269 -> 268
  QTest::keyClick(vista, Qt::Key_Down);
  EXPECT_EQ(f->QRepDesigner1->report().findControl(campo)->top, 1);
  EXPECT_EQ(f->XPosLabel->text(), "144 (38.10 mm)");

  // Undo the key and redo it.
  QTest::keyClick(vista, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f->QRepDesigner1->report().findControl(campo)->top, 0);
  QTest::keyClick(vista, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(f->QRepDesigner1->report().findControl(campo)->top, 1);

  // Copy the label and paste it onto the page footer.
  QTest::mouseClick(vista, Qt::LeftButton, {}, En(*f, etiqueta, 3, 3));
  QTest::keyClick(vista, Qt::Key_C, Qt::ControlModifier);
  QTest::mouseClick(vista, Qt::LeftButton, {}, En(*f, "PiePagina", 400, 10));
  EXPECT_EQ(f->TypeLabel->text(), "Banda");
  QTest::keyClick(vista, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(f->QRepDesigner1->report().findBand("PiePagina")->controls().size(), 1u);

  // Align the field's top with the label's: both selected, "&Alinear" / "&Arriba".
  QTest::mouseClick(vista, Qt::LeftButton, {}, En(*f, etiqueta, 3, 3));
  QTest::mouseClick(vista, Qt::LeftButton, Qt::ShiftModifier, En(*f, campo, 3, 3));
  EXPECT_EQ(f->TypeLabel->text(), "");
  ASSERT_TRUE(f->mnAlinear->isEnabled());
  QMenu *alinear = f->mnAlinear->menu();
  emit alinear->aboutToShow();
  for (QAction *a : alinear->actions())
    if (a->text() == "&Arriba") a->trigger();
  const double arriba = f->QRepDesigner1->report().findControl(etiqueta)->top;
  EXPECT_EQ(f->QRepDesigner1->report().findControl(campo)->top, arriba);

  // Save as "Ventas": the dialog gives the extension.
  Cuando([](QWidget *d) { EscribirNombre(d, "Ventas"); });
  QApplication::setActiveWindow(f.get());
  QTest::keyClick(f.get(), Qt::Key_S, Qt::ControlModifier);
  const QString archivo = QDir(Contexto().RutaReportes).filePath("Ventas.QRA");
  ASSERT_TRUE(QFile::exists(archivo));
  EXPECT_EQ(QFileInfo(f->ArchivoReporte).fileName(), "Ventas.QRA");
  EXPECT_FALSE(f->QRepDesigner1->modified());

  // It loads back equal, with its print settings block.
  rpt::Report leido;
  QByteArray bloque;
  ASSERT_TRUE(rpt::LayoutFile::load(archivo, leido, [&](const QByteArray &b) { bloque = b; }));
  EXPECT_EQ(leido.toJson(), f->QRepDesigner1->layout());
  ASSERT_EQ(bloque.size(), 304);
  EXPECT_EQ(qFromLittleEndian<qint32>(bloque.constData()), 17);

  // Preview: the engine's window opens with the report; closing it comes back.
  int paginas = -1;
  tarsel_test::EnVentana<rpt::PreviewWindow>([&](rpt::PreviewWindow *p) {
    paginas = p->pageCount();
    p->close();
  });
  f->Presentacion();
  EXPECT_EQ(paginas, 1);

  // Printed to PDF: the field's values at the field's place.
  QTemporaryDir salida;
  tarsel_test::ScopedEnv impresoras("TARSEL_IMPRESORAS", "PDF=pdf:" + salida.filePath("%t.pdf"));
  f->Imprimir();
  const QStringList pdfs = QDir(salida.path()).entryList({"*.pdf"});
  ASSERT_EQ(pdfs.size(), 1);
  QProcess p;
  p.start("pdftotext", {"-bbox", salida.filePath(pdfs.first()), "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  const rpt::Report &r = f->QRepDesigner1->report();
  const double esperado = (r.page.leftMargin * 96 / 25.4 + 144) * 72 / 96;  // points
  for (const char *palabra : {"Alfa", "Beta"}) {
    const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>%1<").arg(palabra));
    const auto m = re.match(html);
    ASSERT_TRUE(m.hasMatch()) << palabra;
    EXPECT_NEAR(m.captured(1).toDouble(), esperado, 3) << palabra;
  }
  EXPECT_TRUE(html.contains(">Cliente:<"));
}

TEST_F(DisenadorTest, HistoryKeepsTwentyWritesFiveAndCutsLongNames) {
  const QString ini = QDir(programa_).filePath("QRDESIGN.INI");
  const QString largo = QString(150, 'x');
  plat::IniFile::Write(ini, "History", "History1", "/r/uno.QRA");
  plat::IniFile::Write(ini, "History", "History2", largo);
  plat::IniFile::Write(ini, "History", "History4", "/r/cuatro.QRA");
  {
    auto f = Ventana();
    EXPECT_EQ(f->HistorialArchivos, (QStringList{"/r/uno.QRA", QString(100, 'x'), "/r/cuatro.QRA"}));
    f->PrepararMenuArchivo();
    EXPECT_EQ(f->FileHistory[0]->text(), "&1 /r/uno.QRA");
    EXPECT_FALSE(f->FileHistory[3]->isVisible());
    cajas_.reply(0, plat::Button::Ok);
    // Opening a file twice leaves it once, on top (a missing file still counts, as the loader says).
    const QString a = Layout("A.QRA", {});
    f->AbrirArchivo(a, "A");
    f->AbrirArchivo("/r/cuatro.QRA", QString());
    f->AbrirArchivo(a, "A");
    EXPECT_EQ(f->HistorialArchivos.mid(0, 2), (QStringList{a, "/r/cuatro.QRA"}));
    EXPECT_EQ(f->HistorialArchivos.count(a), 1);
    for (int i = 0; i < 25; ++i) f->AbrirArchivo(QStringLiteral("/r/n%1.QRA").arg(i), QString());
    EXPECT_EQ(f->HistorialArchivos.size(), 20);
    EXPECT_EQ(f->HistorialArchivos.first(), "/r/n24.QRA");
    f->close();
  }
  EXPECT_EQ(plat::IniFile::Read(ini, "History", "History1"), "/r/n24.QRA");
  EXPECT_EQ(plat::IniFile::Read(ini, "History", "History5"), "/r/n20.QRA");
  EXPECT_TRUE(plat::IniFile::Read(ini, "History", "History6").isEmpty());
}

TEST_F(DisenadorTest, CreatingAReportAndCancellingTheAssistantClosesTheWindow) {
  auto f = Ventana();
  f->ModoInicio = 1;
  Cuando([](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Nueva definición de reporte");
    Cancelar(d);
  });
  // A window left open fails below instead of waiting for ever. The bound leaves the assistant
  // its time to come up and take the keyboard on a loaded machine, and is only reached then.
  QTimer::singleShot(3 * tarsel_test::kPlazoVentanaMs, f.get(), [&] { f->done(99); });
  EXPECT_NE(f->exec(), 99);
  EXPECT_FALSE(f->isVisible());
}

TEST_F(DisenadorTest, TheAssistantGivesAListingThatKeepsThePrintSettingsOfTheLayoutBefore) {
  ConfiguracionImpresion configuracion;
  configuracion.FijarImpresora('R', "Epson");
  configuracion.FijarPreguntar(true);
  const QString antes = Layout("Antes.QRA", {}, BloqueImpresion(configuracion));
  auto f = Ventana();
  f->AbrirArchivo(antes, "Antes");
  EXPECT_EQ(f->ConfiguracionImpresion.Bytes, configuracion.Bytes);
  Cuando([](QWidget *d) {
    auto *a = qobject_cast<dsg::NewReportAssistant *>(d);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Tabla->findText("TBSISSEG"), -1);
    QTest::keyClicks(a->Titulo, "Ventas del mes");
    a->Tabla->setCurrentText("VENTAS");
    for (int i = 0; i < a->Campos->count(); ++i) a->Campos->item(i)->setCheckState(Qt::Checked);
    Aceptar(d);
  });
  f->Nuevo();
  EXPECT_TRUE(f->ArchivoReporte.isEmpty());
  EXPECT_TRUE(f->QRepDesigner1->modified());
  EXPECT_EQ(f->QRepDesigner1->report().title, "Ventas del mes");
  EXPECT_EQ(f->QRepDesigner1->report().findBand("Detalle")->controls().size(), 3u);
  Cuando([](QWidget *d) { EscribirNombre(d, "Nuevo.QRA"); });
  ASSERT_TRUE(f->Grabar());
  QByteArray bloque;
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath("Nuevo.QRA"), r, [&](const QByteArray &b) { bloque = b; }));
  EXPECT_EQ(bloque, BloqueImpresion(configuracion));
}

// "Nuevo" and "Abrir" over a design not saved throw it away on "Aceptar": the question opens on
// "Cancelar", so that Enter keeps the design on show. No answer given, the box answers with the
// button it opens on.
TEST_F(DisenadorTest, TheQuestionThatWouldLoseAnUnsavedDesignOpensOnCancel) {
  auto f = Ventana();
  f->QRepDesigner1->setModified(true);
  // What a design thrown away leads to (the new report's assistant, the list of reports) is
  // counted and closed.
  int abiertos = 0;
  QTimer cerrar;
  QObject::connect(&cerrar, &QTimer::timeout, [&abiertos] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      ++abiertos;
      d->reject();
    }
  });
  cerrar.start(20);
  const qsizetype antes = cajas_.shown().size();
  f->Nuevo();
  f->Abrir();
  ASSERT_EQ(cajas_.shown().size(), antes + 2);
  for (qsizetype i = antes; i < cajas_.shown().size(); ++i)
    EXPECT_EQ(int(cajas_.shown()[i].defaultButton), int(plat::Button::Cancel)) << cajas_.shown()[i].text.toStdString();
  EXPECT_TRUE(f->QRepDesigner1->modified());
  EXPECT_EQ(abiertos, 0);
}

TEST_F(DisenadorTest, ACancelledSaveDialogSavesNothingAndKeepsTheWindowOpen) {
  auto f = Ventana();
  f->show();
  f->QRepDesigner1->insert(dsg::kLabel, f->QRepDesigner1->report().findBand("Detalle"), QPointF(8, 0));
  Cuando([](QWidget *d) { qobject_cast<QDialog *>(d)->reject(); });
  EXPECT_FALSE(f->Grabar());
  EXPECT_TRUE(f->ArchivoReporte.isEmpty());
  EXPECT_TRUE(QDir(Contexto().RutaReportes).entryList(QDir::Files).isEmpty());
  // Closing: "¿Desea grabar reporte ?" Yes, then the dialog cancelled: the window stays.
  cajas_.reply(0, plat::Button::Yes);
  Cuando([](QWidget *d) { qobject_cast<QDialog *>(d)->reject(); });
  EXPECT_FALSE(f->close());
  EXPECT_TRUE(f->isVisible());
  ASSERT_FALSE(cajas_.shown().isEmpty());
  EXPECT_EQ(cajas_.shown().last().text, QString::fromUtf8("¿Desea grabar reporte ?"));
  cajas_.reply(0, plat::Button::No);
  EXPECT_TRUE(f->close());
}

TEST_F(DisenadorTest, ABuiltInLayoutFromTheFirstPageSavesOverItsFileWithABackup) {
  const QString qr2 = Layout("FACTURAV.QR2", {});
  const QByteArray original = [&] { QFile x(qr2); x.open(QIODevice::ReadOnly); return x.readAll(); }();
  auto f = Ventana();
  Cuando([](QWidget *w) {
    auto *s = qobject_cast<TSelectReportForm *>(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Lista->count(), 55);
    EXPECT_EQ(s->CodigosReportes.first(), "FACTURAV");
    EXPECT_EQ(s->CodigosReportes.last(), "LISCAT");
    QTest::mouseClick(s->SeleccionarBtn, Qt::LeftButton);  // nothing selected: nothing happens
    EXPECT_TRUE(s->isVisible());
    const QPoint primero = s->Lista->visualItemRect(s->Lista->item(0)).center();
    QTest::mouseClick(s->Lista->viewport(), Qt::LeftButton, {}, primero);
    if (s->isVisible()) QTest::mouseClick(s->SeleccionarBtn, Qt::LeftButton);
    if (s->isVisible()) s->reject();  // keeps a failure from hanging the run
  });
  f->Abrir();
  EXPECT_EQ(f->ArchivoReporte, Contexto().RutaReportes + "/FACTURAV.QR2");
  EXPECT_EQ(f->windowTitle(), TituloReporte(4419));
  f->QRepDesigner1->change("x", [](rpt::Report &r) { r.findBand("Detalle")->height = 40; });
  ASSERT_TRUE(f->Grabar());
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(qr2, r));
  EXPECT_EQ(r.findBand("Detalle")->height, 40);
  QFile bak(Contexto().RutaReportes + "/FACTURAV.BAK");
  ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
  EXPECT_EQ(bak.readAll(), original);
}

TEST_F(DisenadorTest, AUserReportShowsByNameAndOpensFromTheSecondPage) {
  Layout("Ventas.QRA", {});
  Layout("Notas.txt", {});
  auto f = Ventana();
  Cuando([](QWidget *w) {
    auto *s = qobject_cast<TSelectReportForm *>(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->ListaAdicionales->count(), 1);
    EXPECT_EQ(s->ListaAdicionales->item(0)->text(), "Ventas");
    s->Paginas->setCurrentIndex(1);
    s->ListaAdicionales->setCurrentRow(0);
    QTest::mouseClick(s->SeleccionarBtn, Qt::LeftButton);
  });
  f->Abrir();
  EXPECT_EQ(f->ArchivoReporte, Contexto().RutaReportes + "/Ventas.QRA");
  EXPECT_EQ(f->windowTitle(), "Ventas");
}

TEST_F(DisenadorTest, ALayoutNamingTheUsersTableOrAWritingQueryIsRefusedAndChangesNothing) {
  auto f = Ventana();
  const QString bueno = Layout("Bueno.QRA", {});
  f->AbrirArchivo(bueno, "Bueno");
  const QJsonObject antes = f->QRepDesigner1->layout();
  const QStringList historial = f->HistorialArchivos;
  struct Caso { const char *archivo; QJsonObject conjunto; };
  const Caso casos[] = {
      {"Usuarios.QRA", QJsonObject{{"name", "U"}, {"tableName", "tbsisseg"}}},
      {"Borra.QRA", QJsonObject{{"name", "Q"}, {"tableName", "VENTAS"}, {"sql", "DELETE FROM VENTAS"}}},
      {"Claves.QRA", QJsonObject{{"name", "Q"}, {"sql", "SELECT Clave FROM TBSISSEG"}}},
  };
  for (const Caso &c : casos) {
    const int vistos = static_cast<int>(cajas_.shown().size());
    f->AbrirArchivo(Layout(c.archivo, QJsonArray{c.conjunto}), "Otro");
    EXPECT_EQ(cajas_.shown().size(), vistos + 1) << c.archivo;
    EXPECT_EQ(f->QRepDesigner1->layout(), antes) << c.archivo;
    EXPECT_EQ(f->ArchivoReporte, bueno) << c.archivo;
    EXPECT_EQ(f->HistorialArchivos, historial) << c.archivo;
    EXPECT_EQ(f->windowTitle(), "Bueno") << c.archivo;
  }
  EXPECT_TRUE(cajas_.shown().first().text.contains("tbsisseg"));
  plat::Table t(Contexto().RutaDatos, "VENTAS");
  t.open();
  EXPECT_EQ(t.recordCount(), 2);
}

// The help of the designer and of its chooser opens the manual's page on the designer.
TEST_F(DisenadorTest, HelpOpensTheDesignersPageOfTheManual) {
  tarsel_test::Navegador navegador;
  TSelectReportForm elegir;
  QTest::mouseClick(elegir.AyudaBtn, Qt::LeftButton);
  auto f = Ventana();
  QAction *ayuda = nullptr;
  for (QMenu *m : f->findChildren<QMenu *>())
    if (m->title() == "&Ayuda")
      for (QAction *a : m->actions())
        if (a->text() == "&Ayuda") ayuda = a;
  ASSERT_NE(ayuda, nullptr);
  ayuda->trigger();
  ASSERT_EQ(navegador.abiertas.size(), 2);
  for (const QUrl &u : navegador.abiertas) {
    EXPECT_EQ(QFileInfo(u.toLocalFile()).fileName(), "impresion.html");
    EXPECT_EQ(u.fragment(), "disenador");
  }
  EXPECT_TRUE(cajas_.shown().isEmpty());
}

TEST(Disenador, ZoomSteps) {
  struct { int desde, mas, menos; } casos[] = {{100, 200, 50}, {150, 300, 75}, {300, 300, 150}, {25, 50, 12}, {21, 42, 10}, {20, 40, 20}, {200, 300, 100}};
  for (auto c : casos) {
    EXPECT_EQ(ZoomIncrementado(c.desde), c.mas) << c.desde;
    EXPECT_EQ(ZoomDecrementado(c.desde), c.menos) << c.desde;
  }
}

TEST_F(DisenadorTest, TheElementBarGoesByTheScreensHeight) {
  auto f = Ventana();
  f->ElegirUbicacionBarra(600);
  EXPECT_TRUE(f->BarraArriba());
  EXPECT_EQ(f->BotonesElementos[3]->pos(), QPoint(29 * 3 + 8, 6));
  f->ElegirUbicacionBarra(768);
  EXPECT_FALSE(f->BarraArriba());
  EXPECT_EQ(f->BotonesElementos[3]->pos(), QPoint(6, 28 * 3 + 8));
  EXPECT_TRUE(BarraElementosArriba(603, 16));
  EXPECT_FALSE(BarraElementosArriba(604, 16));
}

TEST_F(DisenadorTest, ThePropertyPanelFollowsTheSelection) {
  auto f = Ventana();
  f->show();
  EXPECT_EQ(f->TypeLabel->text(), "Report");
  dsg::Designer &d = *f->QRepDesigner1;
  const QString s = d.insert(dsg::kSysData, d.report().findBand("Detalle"), QPointF(0, 0));
  EXPECT_EQ(f->TypeLabel->text(), "");
  EXPECT_TRUE(f->AllComboBox->isVisibleTo(f.get()));
  EXPECT_EQ(f->AllComboBox->count(), 13);
  f->AllComboBox->setCurrentIndex(8);
  emit f->AllComboBox->activated(8);
  EXPECT_EQ(d.report().findAs<rpt::SysData>(s)->variable, kCampoRifEmpresa);
  const QString l = d.insert(dsg::kLabel, d.report().findBand("Detalle"), QPointF(100, 0));
  EXPECT_EQ(f->TypeLabel->text(), "Etiqueta");
  f->AllEdit->clear();
  QTest::keyClicks(f->AllEdit, "Total");
  EXPECT_EQ(d.report().findAs<rpt::Label>(l)->caption, "Total");
  d.selectByName("Detalle");
  EXPECT_EQ(f->TypeLabel->text(), "Banda");
  EXPECT_EQ(f->AllComboBox->currentText(), "Detalle");
  d.clearSelection();
  EXPECT_EQ(f->TypeLabel->text(), "Report");
  EXPECT_FALSE(f->SeparadorPos->isVisible());
}

}  // namespace
