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

}  // namespace

QString CrearRespaldoDatos(const QString &datos, const QString &respaldos, const TAvance &avance) {
  // An archive of the folder would hold only the name of the data's place on the server.
  if (plat::InstalledServer().valid()) Fallo(2841, {datos});
  if (respaldos.isEmpty() || !QDir().mkpath(respaldos)) Fallo(2806, {respaldos});
  QTemporaryDir instantanea(QDir(respaldos).filePath(QStringLiteral(".instantanea-XXXXXX")));
  if (!instantanea.isValid()) Fallo(2806, {respaldos});
  CopiarInstantanea(datos, instantanea.path(), avance);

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

QStringList RespaldosDisponibles(const QString &respaldos) {
  QStringList archivos;
  if (respaldos.isEmpty()) return archivos;
  const QFileInfoList lista = QDir(respaldos).entryInfoList({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")},
                                                             QDir::Files, QDir::Time);
  for (const QFileInfo &f : lista) archivos << f.absoluteFilePath();
  return archivos;
}

void RecuperarRespaldoDatos(const QString &archivo, const QString &datos, const TAvance &avance) {
  if (plat::InstalledServer().valid()) Fallo(2841, {datos});
  std::unique_ptr<plat::Database::ExclusiveUse> exclusivo;
  try {
    exclusivo = plat::Database::TakeExclusive(datos);
  } catch (const plat::DataError &e) {
    Fallo(2802, {datos, e.message()});
  }
  if (!exclusivo) Fallo(2802, {datos, TextoMensaje(2812)});
  const QString nombre = QFileInfo(archivo).fileName();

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
  if (!QFileInfo(QDir(recuperado.path()).filePath(QStringLiteral("control.ini"))).isFile())
    Fallo(2827, {nombre, TextoMensaje(2828)});
  try {
    VerificarCopia(recuperado.path());
  } catch (const ETarsel &e) {
    Fallo(2827, {nombre, e.Texto()});
  }

  // The current data go aside first, all of them (a leftover journal would be played into the
  // restored database), less the locks this job holds.
  QTemporaryDir aparte(QDir(datos).filePath(QStringLiteral(".antes-de-recuperar-XXXXXX")));
  if (!aparte.isValid()) Fallo(2806, {datos});
  QStringList actuales;
  for (const QString &n : QDir(datos).entryList(QDir::Files | QDir::Hidden))
    if (!n.endsWith(QStringLiteral(".lck"), Qt::CaseInsensitive)) actuales << n;
  const QStringList nuevos = QDir(recuperado.path()).entryList(QDir::Files | QDir::Hidden);
  plat::Database::Release(datos);
  QStringList apartados, puestos;
  if (!Mover(datos, aparte.path(), actuales, apartados) || !Mover(recuperado.path(), datos, nuevos, puestos)) {
    for (const QString &n : puestos) QFile::remove(QDir(datos).filePath(n));
    Devolver(aparte.path(), datos, apartados);
    SincronizarCarpeta(datos);
    Fallo(2827, {nombre, TextoMensajeFmt(2806, {datos})});
  }
  SincronizarCarpeta(datos);
  if (avance) avance(TextoMensaje(2813), evento.pasos, evento.pasos);
}
