/*
 * Checks which buttons AplicarDerechosBotones enables for a user's rights, given as a number, on a
 * new or a stored record.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "core/widgets/formulario.h"

namespace {

// A user whose rights are set directly, as if they had been read from the users table.
class UsuarioDePrueba : public TUsuario {
 public:
  explicit UsuarioDePrueba(int gerencia) {
    codigo_ = QStringLiteral("ANA");
    gerencia_ = quint16(gerencia);
    conectado_ = true;
  }
};

// The rows show how the bits of gerencia count: 2 saves a new record, 4 saves a stored one, 8
// deletes a stored one. With 15 on a new record every bit is set, yet eliminar stays off.
TEST(Formulario, AplicarDerechosBotones) {
  struct Caso {
    int gerencia;
    bool existente, registrar, eliminar;
  } casos[] = {
      {2, false, true, false},  {2, true, false, false}, {4, true, true, false},
      {4, false, false, false}, {8, true, false, true},  {15, false, true, false},
  };
  for (const auto &c : casos) {
    // Declared before contexto, so it is destroyed after the context that points to it.
    UsuarioDePrueba u(c.gerencia);
    TContextoInstalado contexto;
    contexto->Usuario = &u;
    QWidget form;
    auto *registrar = new QPushButton(&form);
    registrar->setObjectName(QStringLiteral("RegistrarBtn"));
    auto *eliminar = new QPushButton(&form);
    eliminar->setObjectName(QStringLiteral("EliminarBtn"));
    AplicarDerechosBotones(&form, c.existente);
    EXPECT_EQ(registrar->isEnabled(), c.registrar) << c.gerencia << c.existente;
    EXPECT_EQ(eliminar->isEnabled(), c.eliminar) << c.gerencia << c.existente;
  }
  AplicarDerechosBotones(nullptr, true);  // no form: nothing
}

}  // namespace
