/*
 * The end request lives as a flag in the shared context, so code outside the event loop can see it
 * too.
 */
#include "core/base/terminacion.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/base/contexto.h"


void TerminarAplicacion() {
  Contexto().TerminacionSolicitada = true;
  // Queued, so the operation that asked unwinds before the loop quits.
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TerminacionSolicitada() { return Contexto().TerminacionSolicitada; }

void OlvidarTerminacion() { Contexto().TerminacionSolicitada = false; }
