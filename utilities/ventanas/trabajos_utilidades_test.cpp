// The utility jobs as the library runs them, in this process: what the person sees at the end.
#include "utilities/ventanas/trabajos_utilidades.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/widgets/progreso.h"
#include "platform/dialogs.h"
#include "support/fixtures.h"
#include "utilities/prueba_utilidades_test.h"
#include "utilities/ventanas/propiedades_form.h"

namespace {

bool ProgresoALaVista() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (qobject_cast<TStatusForm *>(w) && w->isVisible()) return true;
  return false;
}

// The month close's last message is read with its progress window gone: the window would hide
// the message's last line.
TEST(TrabajosUtilidades, ElAvisoFinalDelCierreNoQuedaBajoElProgreso) {
  tarsel_test::TInstalacionUtilidades inst;
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
  TContextoInstalado contexto;
  contexto->RutaDatos = inst.Datos();
  contexto->RutaHistoricos = inst.Historicos();
  tarsel_test::ScopedEnv fecha("TARSEL_FECHA", QStringLiteral("2024-04-01T09:00:00"));
  QList<int> vistos;
  bool progresoAlFinal = true;
  plat::ScopedDialogHandler cajas([&](const plat::MessageRequest &r) {
    vistos << r.number;
    if (r.number == 2805) progresoAlFinal = ProgresoALaVista();
    return r.number == 2804 ? plat::Button::Yes : plat::Button::Ok;
  });
  EXPECT_TRUE(TrabajoCierreMes());
  EXPECT_EQ(vistos, (QList<int>{2804, 2805}));
  EXPECT_FALSE(progresoAlFinal);
}

// "Impuesto (%)" takes a rate: the letters typed among its digits are not taken.
TEST(TrabajosUtilidades, ElImpuestoDeLasPropiedadesSoloTomaUnaTasa) {
  QTemporaryDir dir;
  TPropiedadesForm f(dir.filePath(QStringLiteral("control.ini")));
  f.EImpuesto->clear();
  QTest::keyClicks(f.EImpuesto, QStringLiteral("1a2.x5"));
  EXPECT_EQ(f.EImpuesto->text(), QStringLiteral("12.5"));
}

}  // namespace
