#include "utilities/respaldo_datos.h"

#include <dlfcn.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "backup/respaldo.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/clock.h"
#include "platform/data/data.h"
#include "platform/data/server.h"
#include "platform/files.h"
#include "utilities/comunes.h"

namespace {

// The backup library's functions, looked up in it by name: the utility library exports a job
// named like one of them ("RecuperarRespaldo"), and a direct call would reach the job.
struct TFuncionesRespaldo {
  Respaldo *(*abrir)(const char *, uint8_t, uint8_t, uint64_t) = nullptr;
  void (*agregar)(Respaldo *, const char *) = nullptr;
  int32_t (*hacer)(Respaldo *, uint8_t, RespaldoEvento) = nullptr;
  int32_t (*recuperar)(Respaldo *, const char *, uint8_t, RespaldoEvento) = nullptr;
};

void *AbrirBiblioteca() {
  const char *nombre = "librespaldo.so";
  if (void *h = dlopen(nombre, RTLD_NOW | RTLD_LOCAL)) return h;
  // Beside this code (the installed program's folder), or in the build's "backup" folder.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void *>(&AbrirBiblioteca), &info) || !info.dli_fname) return nullptr;
  const QDir aqui = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
  for (const QString &ruta : {aqui.filePath(QString::fromLatin1(nombre)), aqui.filePath(QStringLiteral("backup/") + QString::fromLatin1(nombre))})
    if (void *h = dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_LOCAL)) return h;
  return nullptr;
}

const TFuncionesRespaldo &FuncionesRespaldo() {
  static const TFuncionesRespaldo funciones = [] {
    TFuncionesRespaldo f;
    if (void *h = AbrirBiblioteca()) {
      f.abrir = reinterpret_cast<decltype(f.abrir)>(dlsym(h, "AbrirRespaldo"));
      f.agregar = reinterpret_cast<decltype(f.agregar)>(dlsym(h, "AgregarArchivosARespaldo"));
      f.hacer = reinterpret_cast<decltype(f.hacer)>(dlsym(h, "HacerRespaldo"));
      f.recuperar = reinterpret_cast<decltype(f.recuperar)>(dlsym(h, "RecuperarRespaldo"));
    }
    return f;
  }();
  if (!funciones.abrir || !funciones.agregar || !funciones.hacer || !funciones.recuperar)
    throw ETarsel(TextoMensaje(2829), 2829);
  return funciones;
}

QString CausaRespaldo(int32_t codigo) {
  switch (codigo) {
    case RESPALDO_NADA_QUE_HACER: return TextoMensaje(2820);
    case RESPALDO_ARCHIVO_NO_EXISTE: return TextoMensaje(2821);
    case RESPALDO_NO_ES_ZIP: return TextoMensaje(2822);
    case RESPALDO_ERROR_LECTURA: return TextoMensaje(2823);
    case RESPALDO_ERROR_ESCRITURA: return TextoMensaje(2824);
    default: return TextoMensajeFmt(2825, {int(codigo)});
  }
}

struct TEventoAvance {
  const TAvance *avance;
  int paso = 0;
  int pasos = 1;
  static void Llamar(void *contexto, void *, const RespaldoArchivo *archivo) {
    auto *e = static_cast<TEventoAvance *>(contexto);
    if (*e->avance && archivo)
      (*e->avance)(TextoMensajeFmt(2809, {QString::fromUtf8(archivo->nombre)}), ++e->paso, e->pasos);
  }
};

// Moves the files of one folder into another by rename; answers the names moved.
bool Mover(const QString &de, const QString &a, const QStringList &nombres, QStringList &movidos) {
  for (const QString &n : nombres) {
    QFile::remove(QDir(a).filePath(n));
    if (!QFile::rename(QDir(de).filePath(n), QDir(a).filePath(n))) return false;
    movidos << n;
  }
  return true;
}

void Devolver(const QString &de, const QString &a, const QStringList &nombres) {
  for (const QString &n : nombres) {
    QFile::remove(QDir(a).filePath(n));
    QFile::rename(QDir(de).filePath(n), QDir(a).filePath(n));
  }
}

// Where a restore on a server builds the archive's schema, inside the folder it unpacks into.
const QString kEsquemaNuevo = QStringLiteral("esquema");

QByteArray Contenido(const QString &ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The leftovers of restores cut short.
void QuitarRestos(const QString &datos) {
  for (const QFileInfo &f : QDir(datos).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
    if (EsRestoDeRecuperacion(f.fileName())) BorrarRestoDeRecuperacion(datos, f.absoluteFilePath());
}

}  // namespace

QString CrearRespaldoDatos(const QString &datos, const QString &respaldos, const TAvance &avance) {
  if (respaldos.isEmpty() || !QDir().mkpath(respaldos)) Fallo(2806, {respaldos});
  QTemporaryDir instantanea(QDir(respaldos).filePath(QStringLiteral(".instantanea-XXXXXX")));
  if (!instantanea.isValid()) Fallo(2806, {respaldos});
  // The database goes in the archive as a file of its own whichever engine holds it, so that a
  // backup is restored on either (a shop moving to a server starts from its last backup).
  CopiarInstantanea(datos, instantanea.path(), avance, true);
  const QString base = QStringLiteral("Respaldo-") + plat::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString archivo = QDir(respaldos).filePath(base + QStringLiteral(".zip"));
  for (int n = 2; QFileInfo::exists(archivo); ++n)
    archivo = QDir(respaldos).filePath(QStringLiteral("%1-%2.zip").arg(base).arg(n));

  const QStringList nombres = QDir(instantanea.path()).entryList(QDir::Files);
  TEventoAvance evento{&avance, 0, int(nombres.size())};
  const TFuncionesRespaldo &zip = FuncionesRespaldo();
  Respaldo *h = zip.abrir(archivo.toUtf8().constData(), 0, 0, 0);
  if (!h) Fallo(2826, {archivo, CausaRespaldo(RESPALDO_ERROR_INTERNO)});
  zip.agregar(h, QDir(instantanea.path()).filePath(QStringLiteral("*")).toUtf8().constData());
  const int32_t r = zip.hacer(h, 1, RespaldoEvento{&TEventoAvance::Llamar, &evento});
  if (r != RESPALDO_OK) {
    QFile::remove(archivo);
    Fallo(2826, {archivo, CausaRespaldo(r)});
  }
  return archivo;
}

bool EsRestoDeRecuperacion(const QString &nombre) {
  return nombre.startsWith(QStringLiteral(".recuperacion-")) || nombre.startsWith(QStringLiteral(".antes-de-recuperar-"));
}

bool BorrarRestoDeRecuperacion(const QString &datos, const QString &carpeta) {
  // On a server such a folder may name a schema: a half-built one, or the one a restore replaced.
  // The one the data folder names is never dropped, whatever folder names it too.
  if (plat::InstalledServer().valid()) {
    const QString enUso = Contenido(QDir(datos).filePath(plat::Database::FolderFileName()));
    for (const QString &c : {carpeta, QDir(carpeta).filePath(kEsquemaNuevo)}) {
      const QString nombre = QDir(c).filePath(plat::Database::FolderFileName());
      if (!QFileInfo::exists(nombre) || Contenido(nombre) == enUso) continue;
      try {
        plat::Database::Remove(c);
      } catch (const plat::DataError &e) {
        qWarning("%s", e.what());  // a schema left on the server takes nothing from the data
      }
    }
  }
  // The current data a swap cut short put aside are kept for whoever sorts the folder out.
  if (QFileInfo(carpeta).fileName().startsWith(QStringLiteral(".antes-de-recuperar-"))) {
    QFile::remove(QDir(carpeta).filePath(plat::Database::FolderFileName()));
    return QDir().rmdir(carpeta);
  }
  return BorrarCarpeta(carpeta);
}

QStringList RespaldosDisponibles(const QString &respaldos) {
  QStringList archivos;
  if (respaldos.isEmpty()) return archivos;
  const QFileInfoList lista = QDir(respaldos).entryInfoList({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")},
                                                             QDir::Files, QDir::Time);
  for (const QFileInfo &f : lista) archivos << f.absoluteFilePath();
  return archivos;
}

void RecuperarRespaldoDatos(const QString &archivo, const QString &datos, const TAvance &avance) {
  std::unique_ptr<plat::Database::ExclusiveUse> exclusivo;
  try {
    exclusivo = plat::Database::TakeExclusive(datos);
  } catch (const plat::DataError &e) {
    FalloDatos(2802, {datos}, e);
  }
  if (!exclusivo) Fallo(2802, {datos, TextoMensaje(2812)});
  const QString nombre = QFileInfo(archivo).fileName();
  const bool servidor = plat::InstalledServer().valid();
  QuitarRestos(datos);

  // Unpacked and checked beside the data, on the same disk, so that putting it in place is a
  // rename of each file.
  QTemporaryDir recuperado(QDir(datos).filePath(QStringLiteral(".recuperacion-XXXXXX")));
  if (!recuperado.isValid()) Fallo(2806, {datos});
  TEventoAvance evento{&avance, 0, 2};
  const TFuncionesRespaldo &zip = FuncionesRespaldo();
  Respaldo *h = zip.abrir(archivo.toUtf8().constData(), 0, 0, 0);
  if (!h) Fallo(2827, {nombre, CausaRespaldo(RESPALDO_ERROR_INTERNO)});
  const int32_t r = zip.recuperar(h, recuperado.path().toUtf8().constData(), 1,
                                      RespaldoEvento{&TEventoAvance::Llamar, &evento});
  if (r != RESPALDO_OK) Fallo(2827, {nombre, CausaRespaldo(r)});
  const QDir dentro(recuperado.path());
  if (!QFileInfo(dentro.filePath(QStringLiteral("control.ini"))).isFile() ||
      !QFileInfo(dentro.filePath(plat::Database::FileName())).isFile())
    Fallo(2827, {nombre, TextoMensaje(2828)});
  // On a server the archive's database becomes a schema of its own, built whole before it takes
  // the place of the one in use: a restore cut short before that leaves the data as they were.
  const QString esquema = dentro.filePath(kEsquemaNuevo);
  if (servidor) {
    try {
      plat::Database::CopyFromFile(recuperado.path(), esquema, [&](const QString &tabla, int hechas, int total) {
        if (avance) avance(TextoMensajeFmt(2814, {tabla}), hechas, total);
      });
    } catch (const plat::DataError &e) {
      FalloDatos(2827, {nombre}, e);
    }
  } else {
    try {
      VerificarCopia(recuperado.path());
    } catch (const ETarsel &e) {
      Fallo(2827, {nombre, e.Texto()});
    }
  }

  // The current data go aside first, all of them (a leftover journal would be played into the
  // restored database), less the locks this job holds. On a server the file that names the
  // schema stays until the new one replaces it, and a "tarsel.db" is none of the server's data.
  const auto esDeLaBase = [&](const QString &n) {
    return servidor && (n == plat::Database::FileName() || n == plat::Database::FolderFileName());
  };
  QTemporaryDir aparte(QDir(datos).filePath(QStringLiteral(".antes-de-recuperar-XXXXXX")));
  if (!aparte.isValid()) Fallo(2806, {datos});
  QStringList actuales, nuevos;
  for (const QString &n : QDir(datos).entryList(QDir::Files | QDir::Hidden))
    if (!n.endsWith(QStringLiteral(".lck"), Qt::CaseInsensitive) && !esDeLaBase(n)) actuales << n;
  for (const QString &n : dentro.entryList(QDir::Files | QDir::Hidden))
    if (!esDeLaBase(n)) nuevos << n;
  const QString nombreBase = QDir(datos).filePath(plat::Database::FolderFileName());
  // The schema in use until now, dropped once the new one has replaced it.
  const bool habiaEsquema = servidor && QFileInfo::exists(nombreBase) &&
                            plat::LinkOrCopy(nombreBase, QDir(aparte.path()).filePath(plat::Database::FolderFileName()));
  plat::Database::Release(datos);
  QStringList apartados, puestos;
  if (!Mover(datos, aparte.path(), actuales, apartados) || !Mover(recuperado.path(), datos, nuevos, puestos) ||
      (servidor && !plat::RenameDurable(QDir(esquema).filePath(plat::Database::FolderFileName()), nombreBase))) {
    for (const QString &n : puestos) QFile::remove(QDir(datos).filePath(n));
    Devolver(aparte.path(), datos, apartados);
    SincronizarCarpeta(datos);
    QFile::remove(QDir(aparte.path()).filePath(plat::Database::FolderFileName()));
    BorrarRestoDeRecuperacion(datos, recuperado.path());
    Fallo(2827, {nombre, TextoMensajeFmt(2806, {datos})});
  }
  SincronizarCarpeta(datos);
  if (habiaEsquema) {
    try {
      plat::Database::Remove(aparte.path());
    } catch (const plat::DataError &e) {
      qWarning("%s", e.what());  // a schema left on the server takes nothing from the data
    }
  }
  if (avance) avance(TextoMensaje(2813), evento.pasos, evento.pasos);
}
