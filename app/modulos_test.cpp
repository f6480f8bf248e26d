#include "app/modulos.h"

#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"

namespace {

// A command plugged under a name the menu does not have would never be offered: every module's
// registration must name items of the menu.
TEST(Modulos, CadaComandoRegistradoEsUnItemDelMenu) {
  TContextoInstalado contexto;
  RegistrarModulos();
  if (!contexto->Comandos) return;  // nothing plugged in yet
  for (auto it = contexto->Comandos->Comandos.cbegin(); it != contexto->Comandos->Comandos.cend(); ++it) {
    EXPECT_NE(BuscarItemMenu(it.key()), nullptr) << it.key().toStdString();
    EXPECT_TRUE(it.value().Definido()) << it.key().toStdString();
  }
}

}  // namespace
