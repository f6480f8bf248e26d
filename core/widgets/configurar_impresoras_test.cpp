#include "core/widgets/configurar_impresoras.h"

#include <QComboBox>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "core/widgets/impresoras.h"

namespace {

struct DosImpresoras : TSistemaImpresoras {
  QStringList Impresoras() override { return {"Oficina", "Caja"}; }
  QString Predeterminada() override { return "Caja"; }
  bool DialogoImpresion(int &, int &, bool, int &, int &) override { return false; }
};

// The set-up chooses printer, paper and orientation; it is no print dialog (nothing about
// copies or pages), and it starts on the program's default printer.
TEST(ConfigurarImpresoras, EligeImpresoraPapelYOrientacion) {
  DosImpresoras sistema;
  FijarSistemaImpresoras(&sistema);
  QPrinter impresora;
  impresora.setPageOrientation(QPageLayout::Portrait);
  TConfigurarImpresorasForm forma(impresora);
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
  EXPECT_EQ(forma.Impresora(), QStringLiteral("Oficina"));
  EXPECT_EQ(forma.Papel().id(), QPageSize::Legal);
  EXPECT_EQ(forma.Orientacion(), QPageLayout::Landscape);
  forma.Aplicar(impresora);
  EXPECT_EQ(impresora.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(impresora.pageLayout().pageSize().id(), QPageSize::Legal);
  FijarSistemaImpresoras(nullptr);
}

}  // namespace
