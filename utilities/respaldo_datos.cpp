#include "utilities/respaldo_datos.h"

#include <dlfcn.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "backup/respaldo.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/recuperacion.h"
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
  int32_t (*listar)(Respaldo *, const char *, uint8_t, RespaldoEvento) = nullptr;
  int32_t (*recuperar)(Respaldo *, const char *, uint8_t, RespaldoEvento) = nullptr;
  void (*cerrar)(Respaldo *) = nullptr;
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
      f.listar = reinterpret_cast<decltype(f.listar)>(dlsym(h, "ListarContenidoRespaldo"));
      f.recuperar = reinterpret_cast<decltype(f.recuperar)>(dlsym(h, "RecuperarRespaldo"));
      f.cerrar = reinterpret_cast<decltype(f.cerrar)>(dlsym(h, "CerrarRespaldo"));
    }
    return f;
  }();
  if (!funciones.abrir || !funciones.agregar || !funciones.hacer || !funciones.listar || !funciones.recuperar ||
      !funciones.cerrar)
    throw ETarsel(TextoMensaje(2829), 2829);
  return funciones;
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

// A restore writes no more than a backup of a data folder holds, and knows it before writing:
// the archive's own list gives each entry's name and sizes. A data folder holds a few files; a
// database packs down to a fraction of its size, never to less than a few parts in a thousand
// (compressed zeros do, which is what an archive made to fill a disk holds). Below the size
// every data file reaches before that matters, the size is not weighed against the packed one.
constexpr int kArchivosRespaldo = 1000;
constexpr quint64 kRazonCompresion = 200;
constexpr quint64 kTamanoSinRazon = quint64(64) << 20;

struct TEntrada {
  QString nombre;
  quint64 tamano = 0, comprimido = 0;
};

// What a listing of the archive finds, entry by entry; past the count a backup holds, the first
// entry beyond it is kept to be named.
struct TListado {
  QList<TEntrada> entradas;
  QString nombreNoValido;  // an entry whose name is no UTF-8 text
  static void Llamar(void *contexto, void *, const RespaldoArchivo *archivo) {
    auto *l = static_cast<TListado *>(contexto);
    if (!archivo || l->entradas.size() > kArchivosRespaldo) return;
    const QByteArray bytes(archivo->nombre ? archivo->nombre : "");
    const QString nombre = QString::fromUtf8(bytes);
    if (nombre.toUtf8() != bytes && l->nombreNoValido.isEmpty()) l->nombreNoValido = nombre;
    // A symbolic link (its Unix type in the high half of the attributes) is no file of a data
    // folder: unpacked, it would be a plain file holding the path it points to.
    constexpr uint32_t kTipo = 0170000, kEnlace = 0120000;
    if (((archivo->atributos >> 16) & kTipo) == kEnlace && l->nombreNoValido.isEmpty()) l->nombreNoValido = nombre;
    l->entradas.append({nombre, archivo->tamano, archivo->tamanoComprimido});
  }
};

// The names a backup of a data folder holds: its database file, "control.ini" and the folder's
// other files, each a name of the folder itself. Never a path, a folder, the engines' working
// files, the file that names a schema on a server, nor the marks and leftovers of the program's
// own jobs, which a backup never takes.
bool NombreDeRespaldo(const QString &n) {
  if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(QLatin1Char('/')) ||
      n.contains(QLatin1Char('\\')) || (n.size() >= 2 && n.at(0).isLetter() && n.at(0).unicode() < 128 && n.at(1) == QLatin1Char(':')))
    return false;
  for (const QChar c : n)
    if (c.category() == QChar::Other_Control) return false;
  const QString minusculas = n.toLower();
  return !ArchivoDeTrabajo(n) && minusculas != QStringLiteral("tarsel.srv") &&
         !minusculas.startsWith(ArchivoDiarioRecuperacion()) && !minusculas.startsWith(QStringLiteral("actualizacion.marca")) &&
         !EsRestoDeRecuperacion(n) && !n.startsWith(QStringLiteral(".respaldo-")) && !n.startsWith(QStringLiteral(".instantanea-"));
}

// Refuses, naming the entry, what a backup of a data folder would not hold; answers the entries
// that are restored.
QHash<QString, quint64> ComprobarListado(const TListado &listado, const QString &archivo, const QString &datos) {
  const QString nombre = QFileInfo(archivo).fileName();
  if (!listado.nombreNoValido.isEmpty()) Fallo(2827, {nombre, TextoMensajeFmt(2850, {listado.nombreNoValido})});
  if (listado.entradas.size() > kArchivosRespaldo)
    Fallo(2827, {nombre, TextoMensajeFmt(2852, {kArchivosRespaldo, listado.entradas.at(kArchivosRespaldo).nombre})});
  QHash<QString, quint64> entradas;
  quint64 total = 0;
  for (const TEntrada &e : listado.entradas) {
    if (!NombreDeRespaldo(e.nombre)) Fallo(2827, {nombre, TextoMensajeFmt(2850, {e.nombre})});
    if (entradas.contains(e.nombre)) Fallo(2827, {nombre, TextoMensajeFmt(2854, {e.nombre})});
    if (e.tamano > kTamanoSinRazon && e.tamano / kRazonCompresion > e.comprimido)
      Fallo(2827, {nombre, TextoMensajeFmt(2851, {e.nombre, QString::number(e.tamano), QString::number(e.comprimido)})});
    entradas.insert(e.nombre, e.tamano);
    total += e.tamano;
  }
  if (!entradas.contains(QStringLiteral("control.ini")) || !entradas.contains(plat::Database::FileName()))
    Fallo(2827, {nombre, TextoMensaje(2828)});
  // Room for the unpacked files, and as much again for the database's check.
  const QStorageInfo disco(datos);
  if (disco.isValid() && quint64(disco.bytesAvailable()) < total + entradas.value(plat::Database::FileName()))
    Fallo(2827, {nombre, TextoMensajeFmt(2853, {datos, QString::number((total + (1 << 20) - 1) >> 20)})});
  return entradas;
}

// The restore's progress, which lets through only the entries the listing passed, at their size.
struct TEventoRecuperacion {
  TEventoAvance avance;
  const QHash<QString, quint64> *entradas;
  QString rechazada;
  static void Llamar(void *contexto, void *handle, const RespaldoArchivo *archivo) {
    auto *e = static_cast<TEventoRecuperacion *>(contexto);
    if (!archivo) return;
    const QString nombre = QString::fromUtf8(archivo->nombre ? archivo->nombre : "");
    const auto it = e->entradas->constFind(nombre);
    if (it == e->entradas->constEnd() || *it != archivo->tamano) {
      e->rechazada = nombre;
      throw std::runtime_error("entrada no listada");  // the library stops and answers 107
    }
    TEventoAvance::Llamar(&e->avance, handle, archivo);
  }
};

}  // namespace

QString CausaRespaldo(int codigo) {
  switch (codigo) {
    case RESPALDO_NIL:
    case RESPALDO_NIL_RECUPERAR: return TextoMensaje(2856);
    case RESPALDO_NADA_QUE_HACER: return TextoMensaje(2820);
    case RESPALDO_ARCHIVO_NO_EXISTE: return TextoMensaje(2821);
    case RESPALDO_NO_ES_ZIP: return TextoMensaje(2822);
    case RESPALDO_ERROR_LECTURA: return TextoMensaje(2823);
    case RESPALDO_ERROR_ESCRITURA: return TextoMensaje(2824);
    case RESPALDO_NOMBRE_RECHAZADO: return TextoMensaje(2857);
    case RESPALDO_INTERRUMPIDO: return TextoMensaje(2858);
    case RESPALDO_OCUPADO: return TextoMensaje(2859);
    case RESPALDO_ARCHIVOS_OMITIDOS: return TextoMensaje(2860);
    case RESPALDO_SIN_KIT: return TextoMensaje(2861);
    case RESPALDO_OTRO_MODO: return TextoMensaje(2862);
    case RESPALDO_VARIOS_DISCOS: return TextoMensaje(2863);
    case RESPALDO_ERROR_INTERNO: return TextoMensaje(2864);
    default: return TextoMensajeFmt(2825, {codigo});
  }
}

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
  // No backup is made that a restore would refuse.
  if (nombres.size() > kArchivosRespaldo) Fallo(2826, {archivo, TextoMensajeFmt(2866, {datos, kArchivosRespaldo})});
  for (const QString &n : nombres)
    if (!NombreDeRespaldo(n)) Fallo(2826, {archivo, TextoMensajeFmt(2867, {n})});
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

namespace {

// The folders a restore works in, inside the data folder: gone with what they hold (on a server
// the schema built in one) unless the switch took them over.
struct TCarpetasRecuperacion {
  QString datos, recuperado, anterior;
  bool tomadas = false;
  ~TCarpetasRecuperacion() {
    if (tomadas) return;
    for (const QString &c : {recuperado, anterior})
      if (!c.isEmpty()) BorrarRestoDeRecuperacion(datos, c);
  }
};

QString NuevaCarpeta(const QString &datos, const QString &prefijo) {
  QTemporaryDir carpeta(QDir(datos).filePath(prefijo + QStringLiteral("XXXXXX")));
  if (!carpeta.isValid()) Fallo(2806, {datos});
  carpeta.setAutoRemove(false);
  return carpeta.path();
}

}  // namespace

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
  // A restore cut short is finished first, and what earlier ones left goes.
  TerminarRecuperacionPendiente(datos);

  const TFuncionesRespaldo &zip = FuncionesRespaldo();
  // What the archive holds is known, and judged, before anything of it is written.
  TListado listado;
  {
    Respaldo *h = zip.abrir(archivo.toUtf8().constData(), 0, 0, 0);
    if (!h) Fallo(2827, {nombre, CausaRespaldo(RESPALDO_ERROR_INTERNO)});
    const int32_t r = zip.listar(h, "", 0, RespaldoEvento{&TListado::Llamar, &listado});
    zip.cerrar(h);
    if (r != RESPALDO_OK) Fallo(2827, {nombre, CausaRespaldo(r)});
  }
  const QHash<QString, quint64> entradas = ComprobarListado(listado, archivo, datos);

  // Unpacked and checked beside the data, on the same disk, so that putting it in place is a
  // rename of each file.
  TCarpetasRecuperacion carpetas{datos, NuevaCarpeta(datos, QStringLiteral(".recuperacion-")), QString()};
  TEventoRecuperacion evento{{&avance, 0, 2}, &entradas, QString()};
  Respaldo *h = zip.abrir(archivo.toUtf8().constData(), 0, 0, 0);
  if (!h) Fallo(2827, {nombre, CausaRespaldo(RESPALDO_ERROR_INTERNO)});
  const int32_t r = zip.recuperar(h, carpetas.recuperado.toUtf8().constData(), 1,
                                  RespaldoEvento{&TEventoRecuperacion::Llamar, &evento});
  if (!evento.rechazada.isEmpty()) Fallo(2827, {nombre, TextoMensajeFmt(2850, {evento.rechazada})});
  if (r != RESPALDO_OK) Fallo(2827, {nombre, CausaRespaldo(r)});
  const QDir dentro(carpetas.recuperado);
  QStringList recuperados = dentro.entryList(QDir::Files | QDir::Hidden);
  for (const QString &n : recuperados)
    if (!entradas.contains(n)) Fallo(2827, {nombre, TextoMensajeFmt(2850, {n})});
  if (!recuperados.contains(QStringLiteral("control.ini")) || !recuperados.contains(plat::Database::FileName()))
    Fallo(2827, {nombre, TextoMensaje(2828)});
  // On a server the archive's database becomes a schema of its own, built whole before it takes
  // the place of the one in use: a restore cut short before that leaves the data as they were.
  if (servidor) {
    try {
      plat::Database::CopyFromFile(carpetas.recuperado, CarpetaEsquemaRecuperado(carpetas.recuperado),
                                   [&](const QString &tabla, int hechas, int total) {
                                     if (avance) avance(TextoMensajeFmt(2814, {tabla}), hechas, total);
                                   });
    } catch (const plat::DataError &e) {
      if (e.code() == plat::err::FileDamaged) Fallo(2827, {nombre, TextoMensajeFmt(2868, {plat::Database::FileName()})});
      FalloDatos(2827, {nombre}, e);
    }
  } else {
    try {
      VerificarCopia(carpetas.recuperado);
    } catch (const ETarsel &) {
      // What the engine says of the file, and the restore's own folder, mean nothing to the person.
      Fallo(2827, {nombre, TextoMensajeFmt(2868, {plat::Database::FileName()})});
    }
  }

  // The current data go aside, all of them (a leftover journal would be played into the restored
  // database), less the locks this job holds. On a server the file that names the schema is
  // replaced by the backup's, and a "tarsel.db" is none of the server's data.
  const auto esDeLaBase = [&](const QString &n) {
    return servidor && (n == plat::Database::FileName() || n == plat::Database::FolderFileName());
  };
  carpetas.anterior = NuevaCarpeta(datos, QStringLiteral(".antes-de-recuperar-"));
  TCambioRecuperacion cambio;
  cambio.recuperado = dentro.dirName();
  cambio.anterior = QFileInfo(carpetas.anterior).fileName();
  cambio.esquema = servidor;
  for (const QString &n : QDir(datos).entryList(QDir::Files | QDir::Hidden))
    if (!n.endsWith(QStringLiteral(".lck"), Qt::CaseInsensitive) && n != ArchivoDiarioRecuperacion() && !esDeLaBase(n))
      cambio.apartar << n;
  for (const QString &n : dentro.entryList(QDir::Files | QDir::Hidden))
    if (!esDeLaBase(n)) cambio.poner << n;
  plat::Database::Release(datos);
  bool pendiente = false;
  if (!CambiarPorRespaldo(datos, cambio, pendiente)) Fallo(2827, {nombre, TextoMensajeFmt(2806, {datos})});
  carpetas.tomadas = true;
  if (pendiente) Fallo(2865, {nombre, TextoMensajeFmt(2806, {datos})});
  if (avance) avance(TextoMensaje(2813), evento.avance.pasos, evento.avance.pasos);
}
