// The price adjustment dialog driven offscreen: what it shows, a new cost typed, the previous
// margins applied again, and a price below the new cost refused while the dialog stays open.
#include "purchases/ventanas/cambio_costo_form.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/widgets/editores_numericos.h"
#include "platform/dialogs.h"
#include "support/dialogo_prueba.h"
#include "support/ventana_activa.h"

namespace {

// Types `texto` into the box and leaves it, as the person does.
void Teclear(TCambioCostoForm &f, TRxCalcEdit *caja, const QString &texto) {
  // Typing alone changes nothing in Ajuste: the value is handed over when the box loses the focus,
  // so the focus goes to RegistrarBtn without clicking it.
  tarsel_test::TeclearSobre(caja, texto);
  f.RegistrarBtn->setFocus();
  QApplication::processEvents();
}

TEST(CambioCostoForm, MarginsNewCostPreviousMarginsAndAPriceBelowCost) {
  // The handler answers the messages and keeps their numbers, so a refusal can be checked without
  // a message box waiting for a person.
  QList<int> mensajes;
  plat::ScopedDialogHandler respuestas([&](const plat::MessageRequest &r) {
    mensajes << r.number;
    return plat::Button::Ok;
  });
  TCambioCostoForm f;
  f.Ajuste.PCostoViejo = 40;
  f.Ajuste.PViejos = {60, 0, 0, 0};
  f.Ajuste.PCostoNuevo = 40;
  f.Ajuste.PNuevos = {60, 0, 0, 0};
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.windowTitle(), "Ajuste de Precios");
  EXPECT_FALSE(f.ENuevoCostoME->isVisible());
  // The price of 60 over a cost of 40 is a margin of 20 / 40, that is 50 %.
  EXPECT_NEAR(f.EIncrementosA[0]->ValorAlmacenado(), 50.00, 1e-9);
  EXPECT_EQ(f.PanelCostoAnterior->text(), "40.00 ");
  Teclear(f, f.ENuevoCosto, "50");
  EXPECT_EQ(f.Ajuste.PCostoNuevo, 50);
  // Only the cost changed: 60 over 50 leaves 10 / 50, a margin of 20 %.
  EXPECT_NEAR(f.EIncrementos[0]->ValorAlmacenado(), 20.00, 1e-9);
  f.ActualizarPreciosAUtilidadAnterior->click();
  // The former 50 % margin on the new cost gives 50 * 1.5 = 75.
  EXPECT_DOUBLE_EQ(f.ENuevosPrecios[0]->ValorAlmacenado(), 75.00);
  // One cent below the cost of 50 is enough for message 1100, and the result stays 0 because the
  // dialog was not accepted.
  Teclear(f, f.ENuevosPrecios[3], "49.99");
  EXPECT_EQ(f.Ajuste.PNuevos[3], 49.99);
  f.RegistrarBtn->click();
  EXPECT_EQ(mensajes, QList<int>{1100});
  EXPECT_EQ(f.result(), 0);
  EXPECT_TRUE(f.isVisible());
  // A price of 0 is not held against the cost, so the same dialog is now accepted.
  Teclear(f, f.ENuevosPrecios[3], "0");
  f.RegistrarBtn->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(CambioCostoForm, TheForeignCurrencyColumn) {
  TCambioCostoForm f;
  // With a factor of 4 the price of 60 shows as 60 / 4 = 15, and a cost of 12.5 typed there
  // becomes 12.5 * 4 = 50.
  f.Ajuste.FactorCambio = 4;
  f.Ajuste.AplicarMonedaExtranjera = true;
  f.Ajuste.PCostoViejo = 40;
  f.Ajuste.PCostoNuevo = 40;
  f.Ajuste.PNuevos = {60, 0, 0, 0};
  f.show();
  QApplication::processEvents();
  EXPECT_TRUE(f.ENuevoCostoME->isVisible());
  EXPECT_EQ(f.TituloME->text(), " Moneda extranjera");
  EXPECT_EQ(f.ENuevosPreciosME[0]->ValorAlmacenado(), 15);
  Teclear(f, f.ENuevoCostoME, "12.5");
  EXPECT_EQ(f.Ajuste.PCostoNuevo, 50);
  EXPECT_EQ(f.ENuevoCosto->ValorAlmacenado(), 50);
}

TEST(CambioCostoForm, ExecutedForALineOnlyAnAcceptedDialogGivesItsValuesBack) {
  for (const bool aceptar : {true, false}) {
    TCambioCosto a;
    a.PCostoViejo = 40;
    a.PViejos = {60, 0, 0, 0};
    a.PCostoNuevo = 50;
    a.PNuevos = {60, 0, 0, 0};
    // The clicks are arranged before Ejecutar, which does not return until the dialog closes.
    tarsel_test::EnDialogo<TCambioCostoForm>([aceptar](TCambioCostoForm *f) {
      f->ActualizarPreciosAUtilidadAnterior->click();
      if (aceptar) f->RegistrarBtn->click();
      else f->CerrarBtn->click();
    });
    EXPECT_EQ(TCambioCostoForm::Ejecutar(a), aceptar);
    // Accepted, the 50 % margin on the cost of 50 gives 75; closed, the line keeps its 60.
    EXPECT_DOUBLE_EQ(a.PNuevos[0], aceptar ? 75.0 : 60.0);
  }
}

}  // namespace
