#include "core/base/terminacion.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
bool solicitada = false;
}

void TerminarAplicacion() {
  solicitada = true;
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TerminacionSolicitada() { return solicitada; }

void OlvidarTerminacion() { solicitada = false; }
