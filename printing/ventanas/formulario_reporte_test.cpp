// The report window over a stand-in report whose binder only keeps what it was handed: the boxes
// the later reports use (days, hours, grouping, product and warehouse conditions), the caption
// that follows the days and hours, and the value the binder gets.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "platform/report/layoutfile.h"
#include "platform/report/report.h"
#include "printing/ventanas/formulario_reporte.h"
#include "support/fixtures.h"

namespace {

constexpr int kRelacionVentas = 4375;  // "RELVTA", "Relación de Ventas"

class EnlazadorPrueba : public TEnlazadorReporte {
 public:
  explicit EnlazadorPrueba(TFiltroReporte *destino) : destino_(destino) {}
  bool Enlazar(rpt::Report &r) override { return r.findBand(QStringLiteral("Detalle")) != nullptr; }
  void AplicarFiltro(const TFiltroReporte &f) override { *destino_ = f; }

 private:
  TFiltroReporte *destino_;
};

class FormularioReporte : public ::testing::Test {
 protected:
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
                            d.Marca("chInicializarPorGrupo", "Comenzar una página por cada grupo").Requiere = {"cbAgruparPor"};
                            d.Deposito("Deposito");
                            return d;
                          },
                          [this] { return std::make_unique<EnlazadorPrueba>(&recibido); }});
  }

  QTemporaryDir dir;
  TContextoInstalado contexto;
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T15:05:00"};
  TFiltroReporte recibido;
};

TEST_F(FormularioReporte, LosDiasYLasHorasVanAlTituloYAlEnlazador) {
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(kRelacionVentas));
  ASSERT_TRUE(f);
  int vistas = 0;
  f->MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &) { ++vistas; };
  EXPECT_EQ(f->windowTitle(), "Relación de Ventas del día 15/03/2026");
  // The "to" hour starts at the time of day, in twelve-hour form.
  EXPECT_EQ(f->Control<QLineEdit>("HoraHasta")->text(), "03");
  EXPECT_EQ(f->Control<QLineEdit>("MinutoHasta")->text(), "05");
  EXPECT_EQ(f->Control<QComboBox>("cbHoraHasta")->currentText(), "PM");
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
  f->Control<QComboBox>("cbHoraHasta")->setCurrentIndex(0);
  f->Control<QComboBox>("cbHoraHasta")->setCurrentIndex(1);  // "12" PM: noon
  EXPECT_EQ(f->windowTitle().toStdString(), "Relación de Ventas entre el 01/03/2026 y el 31/03/2026 entre las 07:00 y 12:00");
  f->PreviewClick();
  ASSERT_EQ(vistas, 2);
  EXPECT_TRUE(recibido.Fechas("Fechas", &desde, &hasta));
  EXPECT_EQ(desde, QDate(2026, 3, 1));
  EXPECT_EQ(hasta, QDate(2026, 3, 31));
  int h1 = 0, h2 = 0;
  EXPECT_TRUE(recibido.Horas("chEntreLasHoras", &h1, &h2));
  EXPECT_EQ(h1, 420);
  EXPECT_EQ(h2, 720);

  // An hour that cannot be read, typed without leaving the box: it is said and nothing runs.
  tarsel_test::ScriptedDialogs cajas;
  f->Control<QLineEdit>("HoraDesde")->setText("x");
  f->PreviewClick();
  EXPECT_EQ(vistas, 2);
  EXPECT_EQ(cajas.shown().size(), 1);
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
  ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
  for (const bool conEsc : {true, false}) {
    SCOPED_TRACE(conEsc ? "Esc" : "Salir");
    TFormularioReporte *f = CrearFormularioReporte(kRelacionVentas);
    ASSERT_TRUE(f);
    TFormularioReporte::Mostrar(f, &principal);
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    if (conEsc) QTest::keyClick(f, Qt::Key_Escape);
    else f->findChild<QPushButton *>(QStringLiteral("Salir"))->click();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());
  }
}

}  // namespace
