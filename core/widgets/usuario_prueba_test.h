#pragma once
// A user of the widgets' tests: the print mode and the printer of their own that a test needs.
#include <QChar>
#include <QString>

#include "core/base/usuario.h"

namespace tarsel_test {

struct UsuarioPrueba : TUsuario {
  UsuarioPrueba(QChar modo, const QString &impresora) {
    modoImpresion_ = modo;
    impresora_ = impresora;
  }
};

}  // namespace tarsel_test
