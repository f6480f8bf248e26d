#pragma once
// The sales delivery note registers through "Registro de Nota de Entrega"
// (documents/ventanas/registro_nota_entrega_form.h), shown over the note's window.
#include "documents/ventanas/registro_nota_entrega_form.h"

class QWidget;
class TNotaEntregaVenta;

// The note's DialogoRegistro: the registration dialog over `padre`.
void ConectarRegistroNotaEntrega(TNotaEntregaVenta &nota, QWidget *padre);
