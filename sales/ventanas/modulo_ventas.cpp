#include "sales/ventanas/modulo_ventas.h"

#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "sales/plantillas.h"
#include "sales/ventanas/control_caja_form.h"
#include "sales/ventanas/plantillas_form.h"

void RegistrarVentas() {
  // The menu checks the item's right and the working month before it runs the command.
  TComandoMenu caja;
  caja.abrir = [](QWidget *principal) {
    const QString usuario = Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString();
    AbrirControlCaja(usuario, principal);
  };
  AsignarComandoMenu(QStringLiteral("mnOperacionCaja"), caja);

  TComandoMenu plantillas;
  plantillas.crear = [](QWidget *principal) -> QObject * { return new TPlantillas(principal); };
  plantillas.ejecutar = [](QObject *m) { return AbrirPlantillas(static_cast<TPlantillas *>(m)); };
  AsignarComandoMenu(QStringLiteral("mnPlantillas"), plantillas);
}
