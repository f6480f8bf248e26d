#pragma once
// What the scenarios share: one copy, so that the test files compile together.
#include <QString>

#include "core/base/usuario.h"

// A manager signed in, with every right: the windows open for her without asking.
class UsuarioGerente : public TUsuario {
 public:
  UsuarioGerente() {
    codigo_ = QStringLiteral("ANA");
    nombre_ = QStringLiteral("Ana Pérez");
    gerencia_ = 15;
    conectado_ = true;
  }
};
