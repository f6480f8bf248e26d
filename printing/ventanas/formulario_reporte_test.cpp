// The report window over a stand-in report whose binder only keeps what it was handed: the boxes
// the later reports use (days, hours, grouping, product and warehouse conditions), the caption
// that follows the days and hours, and the value the binder gets.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/configuracion_impresion.h"
#include "core/widgets/impresoras.h"
#include <QFile>
#include "platform/report/layoutfile.h"
#include "platform/report/report.h"
#include "core/widgets/progreso.h"
#include "platform/report/render.h"
#include "printing/ventanas/formulario_reporte.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

constexpr int kRelacionVentas = 4375;  // "RELVTA", "Relación de Ventas"

// The binder writes through a pointer to the fixture's `recibido`, so each test reads the filter
// there after a run. The fixture has to outlive the binder; the tests keep the window, which owns
// the binder, in a local that goes first.
class EnlazadorPrueba : public TEnlazadorReporte {
 public:
  explicit EnlazadorPrueba(TFiltroReporte *destino) : destino_(destino) {}
  // Binding succeeds only if the loaded layout has the band that SetUp saved. A preview that
  // reaches the viewer therefore also proves that the right file was read.
  bool Enlazar(rpt::Report &r) override { return r.findBand(QStringLiteral("Detalle")) != nullptr; }
  void AplicarFiltro(const TFiltroReporte &f) override { *destino_ = f; }

 private:
  TFiltroReporte *destino_;
};

class FormularioReporte : public ::testing::Test {
 protected:
  // The folders must be set before the layout is saved and a window is made, because both the file
  // and its lookup depend on them. The binder factory captures this fixture, so the report is
  // registered again for each test.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.path();
    contexto->RutaReportes = dir.path();
    rpt::Report r;
    r.addBand(rpt::BandType::Detail, "Detalle", 20);
    ASSERT_TRUE(rpt::LayoutFile::save(QDir(dir.path()).filePath("RELVTA.QR2"), r));
    RegistrarReporteMenu({kRelacionVentas, QString(),
                          [] {
                            TDescripcionFiltro d;
                            d.Dia("Fechas");
                            d.Horas("chEntreLasHoras", "Entre las &Horas");
                            d.Agrupar("cbAgruparPor", {"Cliente", "Vendedor"});
                            // The check box can be used only while a grouping is chosen. The
                            // description lists two groupings, yet the tests select index 2 for
                            // "Vendedor": the window puts an entry without grouping before them,
                            // at index 0.
                            d.Marca("chInicializarPorGrupo", "Comenzar una página por cada grupo").Requiere = {"cbAgruparPor"};
                            d.Deposito("Deposito");
                            return d;
                          },
                          [this] { return std::make_unique<EnlazadorPrueba>(&recibido); }});
  }

  QTemporaryDir dir;
  TContextoInstalado contexto;
  // Fixes the clock that the expected values come from: the title's 15/03/2026, the "to" hour
  // 03:05 PM and the month's end on the 31st. As a member it is set before any window is built.
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T15:05:00"};
  // Overwritten whenever a binder gets its filter. A run that is refused leaves the values of the
  // run before.
  TFiltroReporte recibido;
};

TEST_F(FormularioReporte, LosDiasYLasHorasVanAlTituloYAlEnlazador) {
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(kRelacionVentas));
  ASSERT_TRUE(f);
  int vistas = 0;
  // Takes the place of the preview window and only counts calls. No pages are made here, so the
  // test covers the filter handed over and not the printed output.
  f->MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &) { ++vistas; };
  EXPECT_EQ(f->windowTitle(), "Relación de Ventas del día 15/03/2026");
  // The "to" hour starts at the time of day, in twelve-hour form.
  EXPECT_EQ(f->Control<QLineEdit>("HoraHasta")->text(), "03");
  EXPECT_EQ(f->Control<QLineEdit>("MinutoHasta")->text(), "05");
  EXPECT_EQ(f->Control<QComboBox>("cbHoraHasta")->currentText(), "PM");
  // The date boxes are disabled while the day option stands at today, though they already hold the
  // first and last day of the month.
  EXPECT_FALSE(f->Control<QDateEdit>("FechaDesde")->isEnabled());
  EXPECT_EQ(f->Control<QDateEdit>("FechaHasta")->date(), QDate(2026, 3, 31));  // the month's last day

  // Today: both dates are the working date, whatever the date boxes hold.
  f->PreviewClick();
  ASSERT_EQ(vistas, 1);
  QDate desde, hasta;
  EXPECT_TRUE(recibido.Fechas("Fechas", &desde, &hasta));
  EXPECT_EQ(desde, QDate(2026, 3, 15));
  EXPECT_EQ(hasta, QDate(2026, 3, 15));
  EXPECT_FALSE(recibido.Horas("chEntreLasHoras"));

  f->Control<QRadioButton>("rbEntreLosDias")->setChecked(true);
  EXPECT_TRUE(f->Control<QDateEdit>("FechaDesde")->isEnabled());
  EXPECT_EQ(f->windowTitle(), "Relación de Ventas entre el 01/03/2026 y el 31/03/2026");
  f->Control<QCheckBox>("chEntreLasHoras")->setChecked(true);
  f->Control<QLineEdit>("HoraHasta")->setText("12");
  f->Control<QLineEdit>("MinutoHasta")->setText("00");
  // The box already stands at PM, and a combo box signals no change when its current index is set
  // again. Going through index 0 makes the next line a real change, made after both texts are in
  // place.
  f->Control<QComboBox>("cbHoraHasta")->setCurrentIndex(0);
  f->Control<QComboBox>("cbHoraHasta")->setCurrentIndex(1);  // "12" PM: noon
  // The 07:00 is the "from" hour the window starts with, since the test has not touched it. The
  // title shows hours in twenty-four-hour form.
  EXPECT_EQ(f->windowTitle().toStdString(), "Relación de Ventas entre el 01/03/2026 y el 31/03/2026 entre las 07:00 y 12:00");
  f->PreviewClick();
  ASSERT_EQ(vistas, 2);
  EXPECT_TRUE(recibido.Fechas("Fechas", &desde, &hasta));
  EXPECT_EQ(desde, QDate(2026, 3, 1));
  EXPECT_EQ(hasta, QDate(2026, 3, 31));
  int h1 = 0, h2 = 0;
  EXPECT_TRUE(recibido.Horas("chEntreLasHoras", &h1, &h2));
  // Hours reach the binder as minutes from midnight: 07:00 is 7 * 60 = 420, and 12:00 PM is 12 *
  // 60 = 720. Adding twelve to every PM hour would wrongly give 1440 for noon.
  EXPECT_EQ(h1, 420);
  EXPECT_EQ(h2, 720);

  // An hour that cannot be read, typed without leaving the box: it is said and nothing runs.
  tarsel_test::ScriptedDialogs cajas;
  f->Control<QLineEdit>("HoraDesde")->setText("x");
  f->PreviewClick();
  EXPECT_EQ(vistas, 2);
  EXPECT_EQ(cajas.shown().size(), 1);
  // A refused run must not leave the window marked as busy, or its filters would stay disabled and
  // closing would only minimise it.
  EXPECT_FALSE(f->Ocupado());
}

TEST_F(FormularioReporte, LaAgrupacionYElDepositoLleganAlEnlazador) {
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(kRelacionVentas));
  ASSERT_TRUE(f);
  f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &) {};
  auto *porGrupo = f->Control<QCheckBox>("chInicializarPorGrupo");
  EXPECT_FALSE(porGrupo->isEnabled());
  f->Control<QComboBox>("cbAgruparPor")->setCurrentIndex(2);
  EXPECT_TRUE(porGrupo->isEnabled());
  porGrupo->setChecked(true);
  // Both boxes are needed for the condition: index 2 of the first gives the operator 'D', and
  // index 3 of the second, counted from zero, gives the warehouse code "4".
  f->Control<QComboBox>("cbFiltroDep")->setCurrentIndex(2);
  f->Control<QComboBox>("cbDeposito")->setCurrentIndex(3);
  f->PreviewClick();
  EXPECT_EQ(recibido.Eleccion("cbAgruparPor"), 2);
  EXPECT_TRUE(recibido.Marca("chInicializarPorGrupo"));
  QChar op;
  QString deposito;
  EXPECT_TRUE(recibido.Condicion("Deposito", &op, &deposito));
  EXPECT_EQ(op, QChar('D'));
  EXPECT_EQ(deposito, "4");
  // "Quitar Filtros" takes the warehouse condition away and keeps the grouping.
  f->QuitarFiltrosClick();
  // Clearing the filters changes only the boxes; `recibido` follows when another run hands them to
  // the binder.
  f->PreviewClick();
  EXPECT_FALSE(recibido.Condicion("Deposito"));
  EXPECT_EQ(recibido.Eleccion("cbAgruparPor"), 2);
}

// Esc and "Salir" close the filter window together with its frame in the main window's area.
TEST_F(FormularioReporte, SalirNoDejaUnMarcoVacio) {
  QWidget principal;
  auto *area = new QMdiArea(&principal);
  area->setObjectName(QStringLiteral("AreaMdi"));
  principal.resize(900, 700);
  principal.show();
  QApplication::setActiveWindow(&principal);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&principal, tarsel_test::kPlazoVentanaMs));
  for (const bool conEsc : {true, false}) {
    SCOPED_TRACE(conEsc ? "Esc" : "Salir");
    // A raw pointer, unlike in the other tests: once shown in the area the window belongs to its
    // frame and is deleted with it, so owning it here would delete it twice.
    TFormularioReporte *f = CrearFormularioReporte(kRelacionVentas);
    ASSERT_TRUE(f);
    TFormularioReporte::Mostrar(f, &principal);
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    if (conEsc) QTest::keyClick(f, Qt::Key_Escape);
    else f->findChild<QPushButton *>(QStringLiteral("Salir"))->click();
    QApplication::processEvents();
    // Qt does not deliver deferred deletions from `processEvents` at this level, so they are sent
    // explicitly. Otherwise a closed frame could still be in the area's list when it is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());
  }
}

// A report whose two grouping buttons share one menu, and whose binder reads rows behind the
// progress window while the pages are made.
constexpr int kInformeDiario = 4600;  // "INFVTA"

// Binding only installs a hook; the rows are "read" later, when the report starts making its
// pages. The hook captures the binder, which must still exist whenever the report is rendered.
class EnlazadorConFilas : public TEnlazadorReporte {
 public:
  EnlazadorConFilas(TFiltroReporte *destino, int filas, bool *visible) : destino_(destino), filas_(filas), visible_(visible) {}
  bool Enlazar(rpt::Report &r) override {
    r.beforePrint = [this](rpt::Report &, bool &) {
      // The progress callback is optional, and calling an empty `std::function` would throw.
      if (!Progreso) return;
      Progreso(QStringLiteral("Leyendo..."), 0, filas_);
      for (int i = 1; i <= filas_; ++i) Progreso(QStringLiteral("Leyendo..."), i, filas_);
      *visible_ = VentanaVisible();
      // Steps 0 of 0 end the progress, so visibility is sampled before this call. The bar must
      // keep its last state: the test afterwards still expects a maximum of 7 and no value after
      // 7.
      Progreso(QStringLiteral("Leyendo..."), 0, 0);
    };
    return true;
  }
  void AplicarFiltro(const TFiltroReporte &f) override { *destino_ = f; }

 private:
  // The binder has no pointer to the progress window, so it searches the application's top-level
  // widgets. Any visible `TStatusForm` counts, not just the one of this report.
  static bool VentanaVisible() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TStatusForm *>(w) && w->isVisible()) return true;
    return false;
  }
  TFiltroReporte *destino_;
  int filas_;
  bool *visible_;
};

class MenuGrupoReporte : public FormularioReporte {
 protected:
  // The base SetUp runs first because this one saves its layout in the folder prepared there. The
  // window is shown and activated since the tests send keys to the widget that has the focus.
  void SetUp() override {
    FormularioReporte::SetUp();
    rpt::Report r;
    r.addBand(rpt::BandType::Detail, "Detalle", 20);
    ASSERT_TRUE(rpt::LayoutFile::save(QDir(dir.path()).filePath("INFVTA.QR2"), r));
    RegistrarReporteMenu({kInformeDiario, QString(),
                          [] {
                            // Each item has its text, the value the binder receives and the name
                            // of its menu action. Both buttons use the same list, so choosing
                            // "Vendedor" gives 2 on either of them.
                            const QList<TOpcionCaja> items = {{"<NINGUNO>", 1, "NINGUNO1"}, {"Vendedor", 2, "Vendedor1"},
                                                              {"Usuario", 3, "Usuario1"}};
                            TDescripcionFiltro d;
                            d.Dia("Fechas");
                            d.Marca("chVentas", "Incluir relación de Ventas", true);
                            // The 1 is the Tag that ties the shared menu to this button, and the
                            // other button uses 3. The letters after the ampersands must differ
                            // too, since Alt+G and Alt+U choose the button.
                            d.MenuGrupo("rxAgruparVentas", "A&grupar Ventas por ", 1, items).Requiere = {"chVentas"};
                            // `Avanzada` places a box on the second page, so the collections
                            // button starts out hidden behind the page in sight.
                            d.Marca("chCobranza", "Incluir relación de Cobranza", true).Avanzada = true;
                            TCajaFiltro &cobranza = d.MenuGrupo("rxAgruparCobranza", "Agr&upar Cobranza por ", 3, items);
                            cobranza.Requiere = {"chCobranza"};
                            cobranza.Avanzada = true;
                            return d;
                          },
                          [this] { return std::make_unique<EnlazadorConFilas>(&recibido, 7, &visibleAlLeer); }});
    f.reset(CrearFormularioReporte(kInformeDiario));
    ASSERT_TRUE(f);
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get(), tarsel_test::kPlazoVentanaMs));
    menu = f->findChild<QMenu *>("MenuGrupo");
    ASSERT_TRUE(menu);
  }
  void TearDown() override {
    // SetUp may have stopped before the menu was found, hence the test for null. An open popup is
    // hidden while the window that owns it still exists.
    if (menu) menu->hide();
    // Destroys the window while every fixture member its binder writes to is still alive;
    // `visibleAlLeer` is declared after `f` and would otherwise go first.
    f.reset();
  }
  // Alt and a letter as the user types them, wherever the focus is.
  void Alt(Qt::Key letra) {
    // Without a focused widget the key goes to the window itself. From a focused box, a key that
    // the box does not use travels up to its parents.
    QWidget *foco = QApplication::focusWidget() ? QApplication::focusWidget() : f.get();
    QTest::keyClick(foco, letra, Qt::AltModifier);
    QApplication::processEvents();
  }
  QPushButton *Boton(const char *nombre) const { return f->Control<QPushButton>(nombre); }

  std::unique_ptr<TFormularioReporte> f;
  QMenu *menu = nullptr;
  bool visibleAlLeer = false;
};

TEST_F(MenuGrupoReporte, AltYSuLetraDespleganElMenuBajoElBotonMientrasSePuedaUsar) {
  EXPECT_EQ(Boton("rxAgruparVentas")->text(), "A&grupar Ventas por <NINGUNO>");
  EXPECT_EQ(Boton("rxAgruparCobranza")->text(), "Agr&upar Cobranza por <NINGUNO>");
  struct Caso {
    const char *que;
    Qt::Key letra;
    const char *boton;
    int tag;
  };
  // The sales button is on the page in sight, the collections one on the page behind it.
  for (const Caso &c : {Caso{"Alt+G", Qt::Key_G, "rxAgruparVentas", 1}, Caso{"Alt+U", Qt::Key_U, "rxAgruparCobranza", 3}}) {
    SCOPED_TRACE(c.que);
    // Clears the Tag left by the previous case, so the check below passes only if this letter has
    // set it.
    menu->setProperty("Tag", 0);
    Alt(c.letra);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->property("Tag").toInt(), c.tag);
    QPushButton *b = Boton(c.boton);
    // The menu's top left corner must meet the button's bottom left corner. A menu is a window of
    // its own, so its position is compared in screen coordinates.
    EXPECT_EQ(menu->pos(), b->mapToGlobal(QPoint(0, b->height())));
    // An open popup takes the keyboard, so it must be gone before the next letter is sent.
    menu->hide();
  }
  // Without its section the button is disabled: neither its letter nor the mouse drop the menu.
  f->Control<QCheckBox>("chVentas")->setChecked(false);
  ASSERT_FALSE(Boton("rxAgruparVentas")->isEnabled());
  Alt(Qt::Key_G);
  EXPECT_FALSE(menu->isVisible());
  // The menu drops on the press, without waiting for the release, so a press alone is enough to
  // test it.
  QTest::mousePress(Boton("rxAgruparVentas"), Qt::LeftButton);
  EXPECT_FALSE(menu->isVisible());
  // The mouse on the enabled one drops it with that button's Tag.
  f->Control<QCheckBox>("chVentas")->setChecked(true);
  QTest::mousePress(Boton("rxAgruparVentas"), Qt::LeftButton);
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->property("Tag").toInt(), 1);
}

TEST_F(MenuGrupoReporte, ElItemElegidoVaAlBotonDelMenuConSuTituloYAlEnlazador) {
  f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &) {};
  // Nothing chosen yet: 0, which the reports take as no grouping.
  f->PreviewClick();
  // 0 is not the value of any item: "<NINGUNO>" itself is 1. An untouched button can thus be told
  // apart from one where that item was picked, though both show the same text.
  EXPECT_EQ(recibido.Eleccion("rxAgruparVentas"), 0);
  Alt(Qt::Key_U);
  ASSERT_TRUE(menu->isVisible());
  // Down to "Usuario" and Enter, as on the keyboard.
  for (int i = 0; i < 3; ++i) QTest::keyClick(menu, Qt::Key_Down);
  // With nothing highlighted, the first Down lands on "<NINGUNO>", the second on "Vendedor" and
  // the third on "Usuario". Alt+U had set the Tag to 3, so the choice goes to the collections
  // button only.
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(Boton("rxAgruparCobranza")->text(), "Agr&upar Cobranza por Usuario");
  EXPECT_EQ(Boton("rxAgruparVentas")->text(), "A&grupar Ventas por <NINGUNO>");
  Alt(Qt::Key_G);
  // The menu has to be opened by Alt+G first, because an item goes to the button whose Tag the
  // menu holds. Triggering the action directly does not close the popup.
  menu->findChild<QAction *>("Vendedor1")->trigger();
  EXPECT_EQ(Boton("rxAgruparVentas")->text(), "A&grupar Ventas por Vendedor");
  f->PreviewClick();
  EXPECT_EQ(recibido.Eleccion("rxAgruparVentas"), 2);
  EXPECT_EQ(recibido.Eleccion("rxAgruparCobranza"), 3);
  // F6 keeps the groupings, and so does the next run.
  f->QuitarFiltrosClick();
  f->PreviewClick();
  EXPECT_EQ(recibido.Eleccion("rxAgruparVentas"), 2);
  EXPECT_EQ(Boton("rxAgruparCobranza")->text(), "Agr&upar Cobranza por Usuario");
}

TEST_F(MenuGrupoReporte, LaBarraDeProgresoAvanzaFilaPorFilaMientrasSeHaceElReporte) {
  // The progress window is made when the layout is bound. Loading before the preview lets the spy
  // be attached before the first row is read.
  ASSERT_TRUE(f->CargarReporte());
  auto *ventana = f->findChild<TStatusForm *>("StatusForm");
  ASSERT_TRUE(ventana);
  QSignalSpy pasos(ventana->Progreso, &QProgressBar::valueChanged);
  // Rendering is what fires the binder's hook; a viewer that did nothing would leave the bar
  // still.
  f->MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &) { rpt::Render(r); };
  f->PreviewClick();
  QList<int> valores;
  for (const QList<QVariant> &p : pasos) valores << p.at(0).toInt();
  // Seven rows give the steps 1 to 7 in order, one change each. The opening call at step 0 must
  // add no entry.
  EXPECT_EQ(valores, QList<int>({1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ventana->Progreso->maximum(), 7);
  EXPECT_EQ(ventana->Label1->text(), "Leyendo...");
  // In sight while the rows are read, gone when the pages are done.
  EXPECT_TRUE(visibleAlLeer);
  EXPECT_FALSE(ventana->isVisible());
}

// Two printers, a laser and a dot-matrix one that takes raw data; the dialog picks the second.
class ImpresorasConMatriz : public TSistemaImpresoras {
 public:
  QStringList Impresoras() override { return {QStringLiteral("Laser"), QStringLiteral("Matriz")}; }
  // The default is the laser at index 0 while the dialog answers index 1, so output from the
  // matrix printer shows that the dialog's choice was followed.
  QString Predeterminada() override { return QStringLiteral("Laser"); }
  bool DialogoImpresion(int &indice, int &copias, bool, int &, int &) override {
    indice = 1;
    copias = 1;
    ++dialogos;
    return true;
  }
  int dialogos = 0;
};

// F8 goes the way of the preview's print button: a report marked for text mode prints as text on
// a raw printer, with the emulation's bytes and the report's text.
TEST_F(FormularioReporte, F8ImprimeEnModoTextoEnUnaImpresoraDeDatosCrudos) {
  QFile c(Contexto().ArchivoControl());
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  // The emulation's start codes are decimal: 27 is the escape byte 0x1b and 64 is "@", the two
  // bytes expected at the start of the printed file. Accented letters are written as UTF-8 bytes.
  c.write("[Emulaciones DOS]\n1=IBM Proprinter\n\n[IBM Proprinter]\nProcesoImpresi\xC3\xB3n=IBM\n"
          "InicializarImpresion=27 64\nSalto\x50\xC3\xA1gina=12\n");
  c.close();
  // The printer names must match those that `ImpresorasConMatriz` lists. One `arg` call fills both
  // `%1` with the folder and leaves `%t` in place, as it is no numbered marker.
  tarsel_test::ScopedEnv impresoras("TARSEL_IMPRESORAS",
                                    QStringLiteral("Laser=pdf:%1/%t.pdf;Matriz=raw:%1/matriz.prn").arg(dir.path()));
  ImpresorasConMatriz sistema;
  FijarSistemaImpresoras(&sistema);
  rpt::Report r;
  auto *banda = r.addBand(rpt::BandType::Detail, "Detalle", 20);
  banda->add<rpt::Label>(QStringLiteral("Texto"))->caption = QStringLiteral("LISTADO DE PRUEBA");
  ConfiguracionImpresion conf;
  conf.FijarModoTexto(true);
  conf.FijarEmulacion(QStringLiteral("IBM Proprinter"));
  // Replaces the layout saved by SetUp with one that carries a print-settings record. Text mode
  // thus comes from the file, as the test never touches the window's own box.
  ASSERT_TRUE(rpt::LayoutFile::save(QDir(dir.path()).filePath("RELVTA.QR2"), r, [&] { return BloqueImpresion(conf); }));
  // Registers the same entry again before the window is created, because a window takes its
  // description at construction and never changes it.
  RegistrarReporteMenu({kRelacionVentas, QString(),
                        [] {
                          TDescripcionFiltro d;
                          d.ModoTexto("Imprimir en Modo MS-DOS (solo texto)");
                          return d;
                        },
                        [this] { return std::make_unique<EnlazadorPrueba>(&recibido); }});
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(kRelacionVentas));
  ASSERT_TRUE(f);
  tarsel_test::ScriptedDialogs cajas;
  // The key is sent to the window instead of calling `PrintClick`, so the keyboard route is
  // covered as well.
  QTest::keyClick(f.get(), Qt::Key_F8);
  // The program holds a pointer to the local `sistema`, which must be withdrawn before the test
  // returns.
  FijarSistemaImpresoras(nullptr);
  EXPECT_EQ(sistema.dialogos, 1);
  EXPECT_TRUE(cajas.shown().empty());
  QFile prn(QDir(dir.path()).filePath("matriz.prn"));
  ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
  const QByteArray bytes = prn.readAll();
  EXPECT_TRUE(bytes.startsWith("\x1b@"));
  EXPECT_TRUE(bytes.contains("LISTADO DE PRUEBA"));
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("Relación de Ventas del día 15_03_2026.pdf")));
}

}  // namespace
