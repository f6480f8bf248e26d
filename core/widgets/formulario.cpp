#include "core/widgets/formulario.h"

#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/usuario.h"

void AplicarDerechosBotones(QWidget *form, bool registroExistente) {
  if (!form) return;
  const TUsuario *u = Contexto().Usuario;
  if (auto *registrar = form->findChild<QWidget *>(QStringLiteral("RegistrarBtn")))
    registrar->setEnabled(u && ((registroExistente && u->PuedeModificar()) ||
                                (!registroExistente && u->PuedeAgregar())));
  if (auto *eliminar = form->findChild<QWidget *>(QStringLiteral("EliminarBtn")))
    eliminar->setEnabled(u && registroExistente && u->PuedeEliminar());
}
