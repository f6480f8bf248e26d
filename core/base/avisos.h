#pragma once
#include <QList>
#include <QString>
#include <QVariantList>

#include "platform/dialogs.h"

// The few notices that happen below every window: the start-up and working-month checks and
// the data engine's "retry?" when a record stays locked. They go straight through the platform's
// message seam, which a batch run or a test answers with the default button. Everything else an
// object has to say travels as ETarsel to the window that called it.
void AvisarMensaje(int numero, const QVariantList &argumentos = {});
void AvisarError(const QString &texto);
// Message `numero` with `valor` written after its text (1088 and the working month), with its
// number and its help, as every message of the table is shown.
void AvisarMensajeSeguidoDe(int numero, const QString &valor);
plat::Button PreguntarMensaje(int numero, const QList<plat::Button> &botones, plat::Button defecto,
                              const QVariantList &argumentos = {});
