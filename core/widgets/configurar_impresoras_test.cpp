#include "core/widgets/configurar_impresoras.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "core/widgets/impresoras.h"
#include "platform/report/printers.h"
#include "tests/support/fixtures.h"

namespace {

struct DosImpresoras : TSistemaImpresoras {
  QStringList Impresoras() override { return {"Oficina", "Caja"}; }
  QString Predeterminada() override { return "Caja"; }
  bool DialogoImpresion(int &, int &, bool, int &, int &) override { return false; }
};

// The set-up chooses printer, paper and orientation; it is no print dialog (nothing about
// copies or pages), and with no printer chosen yet it starts on the default printer.
TEST(ConfigurarImpresoras, EligeImpresoraPapelYOrientacion) {
  DosImpresoras sistema;
  FijarSistemaImpresoras(&sistema);
  TConfigurarImpresorasForm forma(TImpresoraActual{});
  EXPECT_EQ(forma.windowTitle(), QStringLiteral("Configurar Impresoras"));
  EXPECT_TRUE(forma.findChildren<QSpinBox *>().isEmpty());
  EXPECT_EQ(forma.Impresora(), QStringLiteral("Caja"));
  EXPECT_EQ(forma.cbImpresora->count(), 2);
  EXPECT_GT(forma.cbPapel->count(), 1);
  EXPECT_TRUE(forma.rbVertical->isChecked());

  forma.cbImpresora->setCurrentIndex(0);
  const int legal = forma.cbPapel->findText(QPageSize(QPageSize::Legal).name());
  ASSERT_GE(legal, 0);
  forma.cbPapel->setCurrentIndex(legal);
  forma.rbHorizontal->setChecked(true);
  const TImpresoraActual eleccion = forma.Eleccion();
  EXPECT_EQ(eleccion.Nombre, QStringLiteral("Oficina"));
  EXPECT_EQ(eleccion.Papel.value<QPageSize>().id(), QPageSize::Legal);
  EXPECT_TRUE(eleccion.Horizontal);
  FijarSistemaImpresoras(nullptr);
}

struct UsuarioSinImpresoraPropia : TUsuario {
  UsuarioSinImpresoraPropia() { modoImpresion_ = 'D'; }
};

// Two PDF printers, "A" the default. What the set-up chooses is where the program prints for the
// rest of the run.
class ImpresoraDelPrograma : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    reporte.title = "Factura 0000000001";
    reporte.addBand(rpt::BandType::Detail, "Detalle", 20)->add<rpt::Label>("Etiqueta")->caption = "Factura";
    contexto->Usuario = &usuario;
  }

  // Runs the set-up as the menu does, `accion` working the dialog once it is up.
  bool Configurar(const std::function<void(TConfigurarImpresorasForm *)> &accion) {
    bool visto = false;
    QTimer::singleShot(0, [&] {
      auto *forma = qobject_cast<TConfigurarImpresorasForm *>(QApplication::activeModalWidget());
      ASSERT_NE(forma, nullptr);
      visto = true;
      accion(forma);
    });
    const bool aceptado = ConfigurarImpresora();
    EXPECT_TRUE(visto);
    return aceptado;
  }
  // Prints the report as a document does: its printer from its settings, no dialog.
  bool Imprimir(QChar eleccion, const QString &nombre) {
    ConfiguracionImpresion c;
    c.FijarImpresora(eleccion, nombre);
    int copias = 1;
    return ImprimirReporte(reporte, c, kImprimirSoloSiPregunta, copias, false);
  }
  QStringList Pdfs() { return QDir(dir.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name); }

  QTemporaryDir dir;
  tarsel_test::ScopedEnv impresoras{"TARSEL_IMPRESORAS",
                                    "A=pdf:" + dir.filePath("a-%n.pdf") + ";B=pdf:" + dir.filePath("b-%n.pdf")};
  rpt::Report reporte;
  UsuarioSinImpresoraPropia usuario;
  tarsel_test::ScriptedDialogs mensajes;
  TContextoInstalado contexto;
};

TEST_F(ImpresoraDelPrograma, ChoosingBPrintsOnBWhileALayoutNamingAKeepsA) {
  ASSERT_TRUE(Configurar([](TConfigurarImpresorasForm *f) {
    EXPECT_EQ(f->Impresora(), "A");
    f->cbImpresora->setCurrentIndex(f->cbImpresora->findText("B"));
    f->cbPapel->setCurrentIndex(f->cbPapel->findText(QPageSize(QPageSize::Legal).name()));
    f->rbHorizontal->setChecked(true);
    f->accept();
  }));
  EXPECT_TRUE(Imprimir('W', QString()));
  EXPECT_EQ(Pdfs(), QStringList{"b-1.pdf"});
  EXPECT_TRUE(Imprimir('R', "A"));
  EXPECT_EQ(Pdfs(), (QStringList{"a-1.pdf", "b-1.pdf"}));
  // A layout naming a printer that is gone prints where the program prints.
  EXPECT_TRUE(Imprimir('R', "Canon"));
  EXPECT_EQ(Pdfs(), (QStringList{"a-1.pdf", "b-1.pdf", "b-2.pdf"}));
  EXPECT_TRUE(mensajes.shown().isEmpty());

  // The set-up opens again on what was chosen; cancelling it changes nothing.
  EXPECT_FALSE(Configurar([](TConfigurarImpresorasForm *f) {
    EXPECT_EQ(f->Impresora(), "B");
    EXPECT_EQ(f->Papel().id(), QPageSize::Legal);
    EXPECT_TRUE(f->rbHorizontal->isChecked());
    f->cbImpresora->setCurrentIndex(f->cbImpresora->findText("A"));
    f->reject();
  }));
  EXPECT_EQ(Contexto().ImpresoraActual.Nombre, "B");
  EXPECT_EQ(SistemaImpresoras().Actual(), "B");
}

// The print dialog, when the settings ask for it, starts on the program's printer.
TEST_F(ImpresoraDelPrograma, ThePrintDialogStartsOnTheProgramsPrinter) {
  Contexto().ImpresoraActual.Nombre = "B";
  QString inicial;
  QTimer::singleShot(0, [&] {
    QWidget *d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    inicial = d->findChild<QComboBox *>()->currentText();
    static_cast<QDialog *>(d)->accept();
  });
  int copias = 1;
  EXPECT_TRUE(ImprimirReporte(reporte, ConfiguracionImpresion(), kImprimirRangoPaginas, copias, false));
  EXPECT_EQ(inicial, "B");
  EXPECT_EQ(Pdfs(), QStringList{"b-1.pdf"});
}

}  // namespace
