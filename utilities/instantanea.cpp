/*
 * Copies a data folder to another one and checks such a copy. CopiarInstantanea has the database
 * layer copy the database first, then takes the remaining files one by one, leaving out those
 * ArchivoDeTrabajo recognises, and syncs the folder last so that its new entries reach the disk
 * too. VerificarCopia is a separate step for the caller to run on the finished folder. Failures
 * leave as exceptions raised through Fallo and FalloDatos.
 */
#include "utilities/instantanea.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/recuperacion.h"
#include "platform/data/data.h"
#include "utilities/comunes.h"

namespace {

void SincronizarArchivo(const QString &ruta) {
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fallo(2806, {ruta});
  // The result is kept so that the descriptor is closed before Fallo throws.
  const bool bien = ::fsync(fd) == 0;
  ::close(fd);
  if (!bien) Fallo(2806, {ruta});
}

void CopiarBaseDatos(const QString &datos, const QString &destino, const TAvance &avance, bool enArchivo) {
  try {
    if (enArchivo)
      plat::Database::CopyToFile(datos, destino, [&](const QString &tabla, int hechas, int total) {
        if (avance && !tabla.isEmpty()) avance(TextoMensajeFmt(2814, {tabla}), hechas, total);
      });
    else
      plat::Database::Copy(datos, destino);
  } catch (const plat::DataError &e) {
    // Both folders are released on this path too, since FalloDatos does not return.
    plat::Database::Release(datos);
    plat::Database::Release(destino);
    FalloDatos(2807, {datos}, e);
  }
  plat::Database::Release(datos);
  plat::Database::Release(destino);
  // The embedded database's copy is a file of its own, made durable with the folder.
  const QString archivo = QDir(destino).filePath(plat::Database::FileName());
  if (QFileInfo::exists(archivo)) SincronizarArchivo(archivo);
}

void CopiarArchivo(const QString &origen, const QString &destino) {
  // QFile::copy refuses to overwrite, so an earlier file of that name has to go first.
  QFile::remove(destino);
  if (!QFile::copy(origen, destino)) Fallo(2806, {destino});
  SincronizarArchivo(destino);
}

}  // namespace

bool ArchivoDeTrabajo(const QString &nombre) {
  const QString n = nombre.toLower();
  const QString db = plat::Database::FileName();
  return n == db + QStringLiteral("-wal") || n == db + QStringLiteral("-shm") ||
         n == db + QStringLiteral("-journal") || n.endsWith(QStringLiteral(".lck")) ||
         (n.startsWith(QStringLiteral("control.ini.")) && n.endsWith(QStringLiteral(".tmp"))) ||
         n.startsWith(ArchivoDiarioRecuperacion()) ||
         n == QStringLiteral("actualizacion.marca");
}

void CopiarInstantanea(const QString &datos, const QString &destino, const TAvance &avance, bool enArchivo) {
  if (!QDir().mkpath(destino)) Fallo(2806, {destino});
  const QFileInfoList archivos = QDir(datos).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  // One step per listed file plus one for the database: with three files the steps run from 0 to 3
  // of 4, then 4 of 4. A file skipped below still uses up its step.
  const int pasos = int(archivos.size()) + 1;
  if (avance) avance(TextoMensaje(2808), 0, pasos);
  CopiarBaseDatos(datos, destino, avance, enArchivo);
  int paso = 1;
  for (const QFileInfo &f : archivos) {
    const QString nombre = f.fileName();
    if (avance) avance(TextoMensajeFmt(2809, {nombre}), paso, pasos);
    ++paso;
    // CopiarBaseDatos has already put the database in place, and a plain copy of its file would
    // replace that one.
    if (nombre == plat::Database::FileName() || nombre == plat::Database::FolderFileName() || ArchivoDeTrabajo(nombre))
      continue;
    CopiarArchivo(f.absoluteFilePath(), QDir(destino).filePath(nombre));
  }
  SincronizarCarpeta(destino);
  if (avance) avance(TextoMensaje(2808), pasos, pasos);
}

void VerificarCopia(const QString &carpeta) {
  if (!plat::Database::Exists(carpeta)) Fallo(2810, {carpeta, TextoMensaje(2811)});
  QString resultado;
  int tablas = 0;
  try {
    resultado = plat::Database::IntegrityCheck(carpeta);
    tablas = int(plat::Database::TableNames(carpeta).size());
  } catch (const plat::DataError &e) {
    if (EsServidorPerdido(e)) {
      plat::Database::Release(carpeta);
      throw ServidorPerdido();
    }
    // The engine's error stands in for the check's answer, so it is reported as 2810 below, after
    // the clean-up.
    resultado = e.message();
  }
  plat::Database::Release(carpeta);
  for (const QString &n : {plat::Database::FileName() + QStringLiteral("-wal"),
                           plat::Database::FileName() + QStringLiteral("-shm"), QStringLiteral("tarsel.lck")})
    QFile::remove(QDir(carpeta).filePath(n));
  if (resultado != QLatin1String("ok")) Fallo(2810, {carpeta, resultado});
  // A database that passes the check but holds no tables is still refused.
  if (tablas == 0) Fallo(2810, {carpeta, TextoMensaje(2811)});
}

bool BorrarCarpeta(const QString &carpeta) {
  QDir d(carpeta);
  if (!d.exists()) return true;
  return d.removeRecursively();
}

void SincronizarCarpeta(const QString &carpeta) {
  const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
