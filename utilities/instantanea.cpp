#include "utilities/instantanea.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"

namespace {

void Fallo(int numero, const QVariantList &argumentos) {
  throw ETarsel(TextoMensajeFmt(numero, argumentos), numero);
}

sqlite3 *Manejador(const QSqlDatabase &db) {
  const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3 *const *>(h.constData());
}

void SincronizarArchivo(const QString &ruta) {
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fallo(2806, {ruta});
  const bool bien = ::fsync(fd) == 0;
  ::close(fd);
  if (!bien) Fallo(2806, {ruta});
}

void CopiarBaseDatos(const QString &datos, const QString &destino) {
  const QString archivo = QDir(destino).filePath(plat::Database::FileName());
  QFile::remove(archivo);
  sqlite3 *origen = nullptr;
  try {
    origen = Manejador(plat::Database::Connection(datos));
  } catch (const plat::DataError &e) {
    Fallo(2807, {datos, e.message()});
  }
  if (!origen) Fallo(2807, {datos, QStringLiteral("QSQLITE")});
  sqlite3 *copia = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(archivo).constData(), &copia,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const QString porque = QString::fromUtf8(sqlite3_errmsg(copia));
    sqlite3_close(copia);
    Fallo(2806, {archivo + QStringLiteral(": ") + porque});
  }
  sqlite3_backup *respaldo = sqlite3_backup_init(copia, "main", origen, "main");
  int rc = SQLITE_ERROR;
  if (respaldo) {
    // Another station's save in between makes the backup start over, so the copy is always
    // one committed state.
    do {
      rc = sqlite3_backup_step(respaldo, -1);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(respaldo);
  }
  const QString porque = QString::fromUtf8(sqlite3_errmsg(copia));
  const bool cerrada = sqlite3_close(copia) == SQLITE_OK;
  plat::Database::Release(datos);
  if (rc != SQLITE_DONE || !cerrada) {
    QFile::remove(archivo);
    Fallo(2807, {datos, porque});
  }
  SincronizarArchivo(archivo);
}

void CopiarArchivo(const QString &origen, const QString &destino) {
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
         n == QStringLiteral("control.ini.tmp");
}

void CopiarInstantanea(const QString &datos, const QString &destino, const TAvance &avance) {
  if (!QDir().mkpath(destino)) Fallo(2806, {destino});
  const QFileInfoList archivos = QDir(datos).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  const int pasos = int(archivos.size()) + 1;
  if (avance) avance(TextoMensaje(2808), 0, pasos);
  CopiarBaseDatos(datos, destino);
  int paso = 1;
  for (const QFileInfo &f : archivos) {
    const QString nombre = f.fileName();
    if (avance) avance(TextoMensajeFmt(2809, {nombre}), paso, pasos);
    ++paso;
    if (nombre == plat::Database::FileName() || ArchivoDeTrabajo(nombre)) continue;
    CopiarArchivo(f.absoluteFilePath(), QDir(destino).filePath(nombre));
  }
  SincronizarCarpeta(destino);
  if (avance) avance(TextoMensaje(2808), pasos, pasos);
}

void VerificarCopia(const QString &carpeta) {
  const QString archivo = QDir(carpeta).filePath(plat::Database::FileName());
  if (!QFileInfo(archivo).isFile()) Fallo(2810, {carpeta, TextoMensaje(2811)});
  QString resultado;
  int tablas = 0;
  try {
    resultado = plat::Database::IntegrityCheck(carpeta);
    tablas = int(plat::Database::TableNames(carpeta).size());
  } catch (const plat::DataError &e) {
    resultado = e.message();
  }
  plat::Database::Release(carpeta);
  for (const QString &n : {plat::Database::FileName() + QStringLiteral("-wal"),
                           plat::Database::FileName() + QStringLiteral("-shm"), QStringLiteral("tarsel.lck")})
    QFile::remove(QDir(carpeta).filePath(n));
  if (resultado != QLatin1String("ok")) Fallo(2810, {carpeta, resultado});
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
