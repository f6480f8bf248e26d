#include "core/widgets/cajas.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

TEST(Cajas, MostrarMensajeFmtMuestraElNumeroYElTextoFormateado) {
  tarsel_test::ScriptedDialogs dialogos;
  MostrarMensajeFmt(1102, {"TBCLIENT"});
  MostrarMensajeFmt(1057, {"ignorado"});
  ASSERT_EQ(dialogos.shown().size(), 2);
  const auto &r = dialogos.shown().at(0);
  EXPECT_EQ(r.number, 1102);
  EXPECT_EQ(r.helpTopic, 1102);
  EXPECT_EQ(r.text, "Error al tratar de abrir el archivo TBCLIENT.");
  EXPECT_EQ(r.icon, plat::Icon::Error);
  EXPECT_EQ(r.buttons, QList<plat::Button>({plat::Button::Ok, plat::Button::Help}));
  EXPECT_EQ(dialogos.shown().at(1).text, "Reporte Incompleto. Falta algún componente");
}

// A window shows what a service raised: the number and its help when there is one, else the text.
TEST(Cajas, MostrarExcepcionMuestraNumeroYTexto) {
  tarsel_test::ScriptedDialogs dialogos;
  MostrarExcepcion(ETarsel(TextoMensajeFmt(1102, {"control.ini"}), 1102));
  MostrarExcepcion(ETarsel(QStringLiteral("Error al convertir unidades detalladas")));
  ASSERT_EQ(dialogos.shown().size(), 2);
  EXPECT_EQ(dialogos.shown()[0].number, 1102);
  EXPECT_EQ(dialogos.shown()[0].helpTopic, 1102);
  EXPECT_EQ(dialogos.shown()[0].text, TextoMensajeFmt(1102, {"control.ini"}));
  EXPECT_TRUE(dialogos.shown()[0].buttons.contains(plat::Button::Help));
  EXPECT_EQ(dialogos.shown()[1].number, 0);
  EXPECT_EQ(dialogos.shown()[1].text, QStringLiteral("Error al convertir unidades detalladas"));
  EXPECT_EQ(dialogos.shown()[1].icon, plat::Icon::Error);
}

