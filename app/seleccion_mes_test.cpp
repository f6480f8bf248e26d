/*
 * Tests the past-month dialog against a temporary history folder. The dialog reads that folder in
 * its constructor, so the entries have to be created before the form. Messages are caught by
 * ScriptedDialogs and compared by their text. Buttons can be clicked without showing the form;
 * where the modal loop itself is under test, a timer presses them from inside it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/base/configuracion.h"
#include "app/seleccion_mes.h"
#include "support/fixtures.h"

namespace {

// Points the shared RutaHistoricos at a temporary folder and puts the old value back afterwards,
// since the context outlives the test.
class SelMesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    antes_ = Contexto().RutaHistoricos;
    Contexto().RutaHistoricos = dir_.path();
  }
  void TearDown() override { Contexto().RutaHistoricos = antes_; }
  void Carpeta(const char *n) { QDir().mkpath(QDir(dir_.path()).filePath(QString::fromLatin1(n))); }
  void Archivo(const char *n) {
    QFile f(QDir(dir_.path()).filePath(QString::fromLatin1(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QTemporaryDir dir_;
  QString antes_;
  tarsel_test::ScriptedDialogs dialogos_;
};

// Three of the five entries count as months. Small letters and an underscore are accepted, as in
// "2023_dic", while "otros" and the unknown month in "2024-XXX" are left out.
TEST_F(SelMesTest, ListaLosMesesReconocidosPorSuNombre) {
  Carpeta("2024-FEB");
  Carpeta("2023_dic");
  Carpeta("otros");
  Carpeta("2024-XXX");
  Archivo("2022-MAR");  // a file named like a month is listed too
  TSelecMesConsultForm f;
  QStringList textos;
  for (int i = 0; i < f.Lista->count(); ++i) textos << f.Lista->item(i)->text();
  // The directory gives no fixed order, so the texts are compared through a sorted copy. The loop
  // below uses the unsorted list, because it checks that each path matches the text in its own
  // row.
  QStringList ordenados = textos;
  ordenados.sort();
  EXPECT_EQ(ordenados, (QStringList{QStringLiteral("Mes de Diciembre de 2023"),
                                    QStringLiteral("Mes de Febrero de 2024"),
                                    QStringLiteral("Mes de Marzo de 2022")}));
  ASSERT_EQ(f.Rutas.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const QString nombre = QFileInfo(f.Rutas[i]).fileName();
    EXPECT_EQ(NombreMesHistorico(nombre), textos[i]);
    EXPECT_EQ(QFileInfo(f.Rutas[i]).absolutePath(), QDir(dir_.path()).absolutePath());
  }
}

TEST_F(SelMesTest, SinMesesAvisaYNoDevuelveNada) {
  Carpeta("otros");
  // Returns without any typing queued, because exec() gives up before opening a window when the
  // list is empty.
  EXPECT_TRUE(SeleccionarMesHistorico().isEmpty());
  ASSERT_EQ(dialogos_.shown().size(), 1);
  EXPECT_EQ(dialogos_.shown()[0].text,
            QStringLiteral("No es posible ubicar los archivos historicos en la ruta ") + dir_.path());
}

TEST_F(SelMesTest, SeleccionarPideUnaFila) {
  Carpeta("2024-FEB");
  TSelecMesConsultForm f;
  f.Lista->clearSelection();
  // Leaves no current row, so the click finds row -1, shows the message and keeps the form
  // unanswered.
  f.Lista->setCurrentRow(-1);
  f.SeleccionarBtn->click();
  EXPECT_EQ(dialogos_.shown().size(), 1);
  EXPECT_EQ(dialogos_.shown()[0].text,
            QStringLiteral("Seleccione una de las opciones o presione ESC para salir"));
  EXPECT_TRUE(f.RutaSeleccionada.isEmpty());
  f.Lista->setCurrentRow(0);
  f.SeleccionarBtn->click();
  // accept() records its result even though the form was never run with exec().
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(QFileInfo(f.RutaSeleccionada).fileName(), QStringLiteral("2024-FEB"));
}

TEST_F(SelMesTest, ElegirDevuelveLaCarpeta) {
  Carpeta("2024-FEB");
  // Queued before the call that blocks; it fires inside the dialog's loop, when the dialog is the
  // active modal widget.
  QTimer::singleShot(0, [] {
    auto *f = qobject_cast<TSelecMesConsultForm *>(QApplication::activeModalWidget());
    ASSERT_TRUE(f);
    f->Lista->setCurrentRow(0);
    f->SeleccionarBtn->click();
  });
  EXPECT_EQ(QFileInfo(SeleccionarMesHistorico()).fileName(), QStringLiteral("2024-FEB"));
}

TEST_F(SelMesTest, DialogoDeTamanoFijoConSoloElBotonDelSistema) {
  Carpeta("2024-ENE");
  TSelecMesConsultForm f;
  f.show();
  f.adjustSize();
  // The layout's fixed-size constraint sets minimum and maximum alike once the form has been laid
  // out, which is why it is shown and adjusted first.
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_EQ(f.size(), f.minimumSize());
  const Qt::WindowFlags flags = f.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);  // only the hints asked for
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
  f.hide();
}

}  // namespace
