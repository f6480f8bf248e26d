/*
 * Turns each notice into a plat::MessageRequest and shows it through plat::ShowMessage. Table
 * messages use their number as help topic too and take their text from core/base/mensajes.h; a
 * free text has neither. Only the question returns the button chosen.
 */
#include "core/base/avisos.h"

#include "core/base/mensajes.h"

void AvisarMensaje(int numero, const QVariantList &argumentos) {
  plat::MessageRequest r;
  r.number = numero;
  r.helpTopic = numero;
  r.text = TextoMensajeFmt(numero, argumentos);
  r.buttons = {plat::Button::Ok, plat::Button::Help};
  plat::ShowMessage(r);
}

void AvisarError(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.buttons = {plat::Button::Ok};
  plat::ShowMessage(r);
}

void AvisarMensajeSeguidoDe(int numero, const QString &valor) {
  plat::MessageRequest r;
  r.number = numero;
  r.helpTopic = numero;
  r.text = TextoMensaje(numero) + valor;
  r.buttons = {plat::Button::Ok, plat::Button::Help};
  plat::ShowMessage(r);
}

plat::Button PreguntarMensaje(int numero, const QList<plat::Button> &botones, plat::Button defecto,
                              const QVariantList &argumentos) {
  plat::MessageRequest r;
  r.number = numero;
  r.helpTopic = numero;
  // TextoMensajeFmt is used only when there are arguments; AvisarMensaje formats in both cases.
  r.text = argumentos.isEmpty() ? TextoMensaje(numero) : TextoMensajeFmt(numero, argumentos);
  r.buttons = botones;
  r.defaultButton = defecto;
  return plat::ShowMessage(r);
}
