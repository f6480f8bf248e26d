#include "sales/ventanas/modulo_ventas.h"

#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "sales/ventanas/control_caja_form.h"

void RegistrarVentas() {
  // The menu checks the item's right and the working month before it runs the command.
  TComandoMenu caja;
  caja.abrir = [](QWidget *principal) {
    const QString usuario = Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString();
    AbrirControlCaja(usuario, principal);
  };
  AsignarComandoMenu(QStringLiteral("mnOperacionCaja"), caja);
}
