#include "printing/layouts_predeterminados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "printing/constructor_formato.h"

namespace {
const QString kCarpetaIncluida = QStringLiteral(":/reportes");
}

QStringList LayoutsIncluidos() {
  return QDir(kCarpetaIncluida).entryList({QStringLiteral("*.QR2")}, QDir::Files, QDir::Name);
}

TInstalacionLayouts InstalarLayoutsPredeterminados(const QString &carpetaReportes, const QString &carpetaDatos) {
  TInstalacionLayouts r;
  if (carpetaReportes.isEmpty() || !QDir().mkpath(carpetaReportes)) {
    r.Errores << QStringLiteral("No es posible usar la carpeta de reportes '%1'").arg(carpetaReportes);
    return r;
  }
  const QDir destino(carpetaReportes);
  for (const QString &nombre : LayoutsIncluidos()) {
    const QString ruta = destino.filePath(nombre);
    if (QFileInfo::exists(ruta)) continue;
    // Written through a temporary name, so that a copy cut short never passes for a layout.
    const QString temporal = ruta + QStringLiteral(".nuevo");
    QFile::remove(temporal);
    if (!QFile::copy(QDir(kCarpetaIncluida).filePath(nombre), temporal) ||
        // A copy out of the program is read-only; the user must be able to redesign it.
        !QFile::setPermissions(temporal, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) ||
        !QFile::rename(temporal, ruta)) {
      QFile::remove(temporal);
      r.Errores << QStringLiteral("No es posible escribir '%1'").arg(ruta);
      continue;
    }
    r.Escritos << nombre;
  }
  QStringList errores;
  for (const QString &codigo : CrearFormatosPredeterminados(carpetaReportes, carpetaDatos, &errores))
    r.Escritos << codigo + QStringLiteral(".QR2");
  r.Errores << errores;
  return r;
}
