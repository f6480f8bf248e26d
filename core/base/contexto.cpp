#include "core/base/contexto.h"

#include <QLibrary>

namespace {
// The state of the program's own run, and the one a test put in its place.
TContexto *Instalado(TContexto *nuevo = nullptr, bool cambiar = false) {
  static TContexto programa;
  static TContexto *actual = &programa;
  if (cambiar) actual = nuevo ? nuevo : &programa;
  return actual;
}
}  // namespace

TContexto &Contexto() { return *Instalado(); }

const QString TContexto::ArchivoControl() const {
  return RutaDatos.isEmpty() ? QString() : RutaDatos + QStringLiteral("/control.ini");
}

void TContexto::EntrarMesHistorico(const QString &carpeta, int mes, int anio) {
  if (!ModoHistorico()) carpetaViva_ = RutaDatos;
  RutaDatos = carpeta;
  mesHistorico_ = mes;
  anioHistorico_ = anio;
}

void TContexto::SalirMesHistorico() {
  if (!ModoHistorico()) return;  // leaving a consultation that never began would lose the folder
  RutaDatos = carpetaViva_;
  carpetaViva_.clear();
}

TContextoInstalado::TContextoInstalado() : anterior_(&Contexto()) { Instalado(&propio_, true); }

TContextoInstalado::~TContextoInstalado() { Instalado(anterior_, true); }
