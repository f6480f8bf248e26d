#include "core/base/recuperacion.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>
#include <memory>
#include <optional>

#include "core/base/avisos.h"
#include "core/base/fallas.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"
#include "platform/data/server.h"
#include "platform/files.h"

namespace {

const QString kPrefijoRecuperado = QStringLiteral(".recuperacion-");
const QString kPrefijoAnterior = QStringLiteral(".antes-de-recuperar-");

// The test seam TARSEL_CORTE_RECUPERACION=<n> ends the process abruptly (as a power cut would)
// just before the n-th write, rename or removal of a restore's switch, counted from the first.
struct TCorteRecuperacion {
  int limite = 0;
  int hechos = 0;
  void operator()() {
    if (limite > 0 && ++hechos == limite) ::raise(SIGKILL);
  }
};

QString RutaDiario(const QString &datos) { return QDir(datos).filePath(ArchivoDiarioRecuperacion()); }
// Where the journal is written before its rename: a restore cut short between the two leaves it.
QString RutaDiarioTemporal(const QString &datos) { return RutaDiario(datos) + QStringLiteral(".tmp"); }
QString ArchivoBase(const QString &carpeta) { return QDir(carpeta).filePath(plat::Database::FolderFileName()); }

QByteArray LeerArchivo(const QString &ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonArray Lista(const QStringList &nombres) {
  QJsonArray a;
  for (const QString &n : nombres) a.append(n);
  return a;
}

QStringList Nombres(const QJsonValue &v) {
  QStringList nombres;
  for (const QJsonValue &n : v.toArray()) nombres << n.toString();
  return nombres;
}

// A name the journal may carry: one entry of the data folder, never a path out of it.
bool NombrePlano(const QString &n) {
  return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") && !n.contains(QLatin1Char('/'));
}

std::optional<TCambioRecuperacion> LeerDiario(const QString &datos) {
  const QByteArray texto = LeerArchivo(RutaDiario(datos));
  const QJsonObject o = QJsonDocument::fromJson(texto).object();
  TCambioRecuperacion c;
  c.recuperado = o.value(QStringLiteral("recuperado")).toString();
  c.anterior = o.value(QStringLiteral("anterior")).toString();
  c.apartar = Nombres(o.value(QStringLiteral("apartar")));
  c.poner = Nombres(o.value(QStringLiteral("poner")));
  c.esquema = o.value(QStringLiteral("esquema")).toBool();
  if (!c.recuperado.startsWith(kPrefijoRecuperado) || !c.anterior.startsWith(kPrefijoAnterior) ||
      !NombrePlano(c.recuperado) || !NombrePlano(c.anterior))
    return std::nullopt;
  for (const QStringList *l : {&c.apartar, &c.poner})
    for (const QString &n : *l)
      if (!NombrePlano(n)) return std::nullopt;
  return c;
}

// Whole or not at all: written beside its name, forced to the disk, then renamed over it.
bool EscribirDiario(const QString &datos, const TCambioRecuperacion &c, TCorteRecuperacion &corte) {
  QJsonObject o;
  o.insert(QStringLiteral("recuperado"), c.recuperado);
  o.insert(QStringLiteral("anterior"), c.anterior);
  o.insert(QStringLiteral("apartar"), Lista(c.apartar));
  o.insert(QStringLiteral("poner"), Lista(c.poner));
  o.insert(QStringLiteral("esquema"), c.esquema);
  const QString temporal = RutaDiarioTemporal(datos);
  corte();
  {
    QFile f(temporal);
    const QByteArray texto = QJsonDocument(o).toJson();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) != texto.size() || !f.flush() ||
        ::fsync(f.handle()) != 0) {
      f.close();
      QFile::remove(temporal);
      return false;
    }
  }
  corte();
  if (!plat::RenameDurable(temporal, RutaDiario(datos))) {
    QFile::remove(temporal);
    return false;
  }
  return true;
}

// Every move the journal names that is still to do. Each is a rename: done, or still to do.
bool Aplicar(const QString &datos, const TCambioRecuperacion &c, TCorteRecuperacion &corte) {
  const QDir d(datos), recuperado(d.filePath(c.recuperado)), anterior(d.filePath(c.anterior));
  // The current files go aside first, all of them: a journal of the old database left beside
  // the backup's would be played into it.
  for (const QString &n : c.apartar) {
    if (QFileInfo::exists(anterior.filePath(n)) || !QFileInfo::exists(d.filePath(n))) continue;
    corte();
    if (!plat::RenameDurable(d.filePath(n), anterior.filePath(n))) return false;
  }
  for (const QString &n : c.poner) {
    if (!QFileInfo::exists(recuperado.filePath(n))) continue;
    corte();
    if (!plat::RenameDurable(recuperado.filePath(n), d.filePath(n))) return false;
  }
  const QString esquema = ArchivoBase(CarpetaEsquemaRecuperado(recuperado.path()));
  if (c.esquema && QFileInfo::exists(esquema)) {
    corte();
    if (!plat::RenameDurable(esquema, ArchivoBase(datos))) return false;
  }
  return plat::SyncFolder(datos);
}

bool QuitarDiario(const QString &datos, TCorteRecuperacion &corte) {
  corte();
  return QFile::remove(RutaDiario(datos)) && plat::SyncFolder(datos);
}

void QuitarRestos(const QString &datos, TCorteRecuperacion &corte) {
  for (const QFileInfo &f : QDir(datos).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
    if (EsRestoDeRecuperacion(f.fileName())) {
      corte();
      BorrarRestoDeRecuperacion(datos, f.absoluteFilePath());
    }
}

bool HayAlgoDeRecuperacion(const QString &datos) {
  if (QFileInfo::exists(RutaDiario(datos)) || QFileInfo::exists(RutaDiarioTemporal(datos))) return true;
  for (const QString &n : QDir(datos).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
    if (EsRestoDeRecuperacion(n)) return true;
  return false;
}

}  // namespace

QString ArchivoDiarioRecuperacion() { return QStringLiteral("recuperacion.marca"); }

QString CarpetaEsquemaRecuperado(const QString &recuperado) { return QDir(recuperado).filePath(QStringLiteral("esquema")); }

bool EsRestoDeRecuperacion(const QString &nombre) {
  return nombre.startsWith(kPrefijoRecuperado) || nombre.startsWith(kPrefijoAnterior);
}

bool BorrarRestoDeRecuperacion(const QString &datos, const QString &carpeta) {
  const QString nombre = QFileInfo(carpeta).fileName();
  if (const auto c = LeerDiario(datos); c && (nombre == c->recuperado || nombre == c->anterior)) return false;
  if (QFileInfo::exists(RutaDiario(datos))) return false;  // a journal this program cannot read: nothing goes
  // The current files a swap of an earlier kind left aside, when the folder lacks them since.
  if (nombre.startsWith(kPrefijoAnterior)) {
    for (const QString &n : {plat::Database::FileName(), plat::Database::FolderFileName(), QStringLiteral("control.ini")})
      if (QFileInfo::exists(QDir(carpeta).filePath(n)) && !QFileInfo::exists(QDir(datos).filePath(n)) &&
          (n != plat::Database::FileName() || !plat::InstalledServer().valid()))
        return false;
  }
  // On a server such a folder may name a schema: a half-built one, or the one a restore replaced.
  // The one the data folder names is never dropped, whatever folder names it too.
  if (plat::InstalledServer().valid()) {
    const QByteArray enUso = LeerArchivo(ArchivoBase(datos));
    for (const QString &c : {carpeta, CarpetaEsquemaRecuperado(carpeta)}) {
      if (!QFileInfo::exists(ArchivoBase(c)) || LeerArchivo(ArchivoBase(c)) == enUso) continue;
      try {
        plat::Database::Remove(c);
      } catch (const plat::DataError &e) {
        qWarning("%s", e.what());  // a schema left on the server takes nothing from the data
      }
    }
  }
  plat::Database::Release(carpeta);
  const bool quitada = QDir(carpeta).removeRecursively();
  plat::SyncFolder(datos);
  return quitada;
}

bool CambiarPorRespaldo(const QString &datos, const TCambioRecuperacion &cambio, bool &pendiente) {
  TCorteRecuperacion corte{qEnvironmentVariableIntValue("TARSEL_CORTE_RECUPERACION")};
  pendiente = false;
  const QString anterior = QDir(datos).filePath(cambio.anterior);
  // The name of the schema in use until now stays beside the current files, so that the schema
  // is dropped once the backup's has replaced it.
  if (cambio.esquema && QFileInfo::exists(ArchivoBase(datos))) {
    corte();
    if (!plat::LinkOrCopy(ArchivoBase(datos), ArchivoBase(anterior)) || !plat::SyncFolder(anterior)) return false;
  }
  if (!EscribirDiario(datos, cambio, corte)) return false;
  // From here on the backup's data are the folder's.
  pendiente = true;
  if (!Aplicar(datos, cambio, corte) || !QuitarDiario(datos, corte)) return true;
  pendiente = false;
  // What is left is tidying, done by the next start or restore should it be cut short.
  for (const QString &carpeta : {cambio.anterior, cambio.recuperado}) {
    corte();
    BorrarRestoDeRecuperacion(datos, QDir(datos).filePath(carpeta));
  }
  return true;
}

bool TerminarRecuperacionPendiente(const QString &datos) {
  TCorteRecuperacion sinCorte;
  bool terminada = false;
  if (const auto c = LeerDiario(datos)) terminada = Aplicar(datos, *c, sinCorte) && QuitarDiario(datos, sinCorte);
  if (!QFileInfo::exists(RutaDiario(datos))) QuitarRestos(datos, sinCorte);
  QFile::remove(RutaDiarioTemporal(datos));
  return terminada;
}

bool TerminarRecuperacionInterrumpida(const QString &datos) {
  if (datos.isEmpty() || !QFileInfo(datos).isDir() || !HayAlgoDeRecuperacion(datos)) return false;
  // Another program has the folder open, or a restore is running: nothing is touched. A server
  // notices a dead restore's session a moment after it died; a switch still to finish waits for
  // that moment.
  const bool diario = QFileInfo::exists(RutaDiario(datos));
  std::unique_ptr<plat::Database::ExclusiveUse> uso;
  QElapsedTimer espera;
  espera.start();
  for (;;) {
    try {
      uso = plat::Database::TakeExclusive(datos);
    } catch (const plat::DataError &) {
      uso.reset();
      break;
    }
    if (uso || !diario || espera.elapsed() > 10000) break;
    QThread::msleep(50);
  }
  if (uso) return TerminarRecuperacionPendiente(datos);
  // Leftovers alone can wait for a later start. A switch still to do cannot: until it is finished
  // the folder does not hold the data the restore said it would, and the person must know it.
  if (diario) {
    const QString texto = TextoMensajeFmt(2869, {datos});
    AnotarError(datos, texto);
    AvisarMensaje(2869, {datos});
  }
  return false;
}
