#include "core/datafiles/actualizacion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

#include "core/base/configuracion.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/progreso.h"
#include "core/base/tablas.h"
#include "platform/data/data.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/inifile.h"

namespace {

void Informar(int numero, const QString &texto, plat::Icon icono) {
  CajaMensaje(numero, icono, {plat::Button::Ok}, plat::Button::Ok, texto);
}

QStringList LeerLineas(const QString &archivo) {
  QStringList lineas;
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return lineas;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) lineas << in.readLine();
  return lineas;
}

void GuardarLineas(const QString &archivo, const QStringList &lineas) {
  QFile f(archivo);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
  QTextStream out(&f);
  out.setEncoding(QStringConverter::Utf8);
  for (const QString &l : lineas) out << l << '\n';
}

// The data and pristine-copies folders pointed somewhere else for a while.
class CarpetasTemporales {
 public:
  CarpetasTemporales(const QString &datos, const QString &original)
      : datos_(Contexto().RutaDatos), original_(Contexto().RutaOriginal) {
    Contexto().RutaDatos = datos;
    Contexto().RutaOriginal = original;
  }
  ~CarpetasTemporales() {
    Contexto().RutaDatos = datos_;
    Contexto().RutaOriginal = original_;
  }

 private:
  QString datos_, original_;
};

bool EsFecha(plat::FieldType t) { return t == plat::FieldType::Date || t == plat::FieldType::DateTime; }
bool EsBinario(plat::FieldType t) { return t == plat::FieldType::Graphic || t == plat::FieldType::Blob; }

// Copies one old value into the new column: as it is when both columns have the same type,
// otherwise through its text (dates also as a date-time when the text does not fit).
void CopiarValor(plat::Field anterior, plat::Field nuevo) {
  if (anterior.type() == nuevo.type() ||
      (EsBinario(anterior.type()) && EsBinario(nuevo.type()))) {
    if (EsBinario(anterior.type())) nuevo.setBlob(anterior.asBlob());
    else nuevo.setValue(anterior.value());
    return;
  }
  if (EsFecha(anterior.type())) {
    try {
      nuevo.setString(anterior.asString());
    } catch (const plat::DataError &) {
      nuevo.setDateTime(anterior.asDateTime());
    }
    return;
  }
  nuevo.setString(anterior.asString());
}

// ---- The swap -----------------------------------------------------------------------------
//
// The new database is built in "dnuevo" (and "onuevo"), then takes the old one's place in one
// rename of the database file (on a database server, of the file that names the folder's schema
// there), so that a crash or a power cut at any point leaves either the
// old data in use or the new, never an empty or half-moved folder. Before anything is touched,
// a marker in the data folder names the folders of the swap; start-up (and the next upgrade)
// finish a swap whose rename happened and undo one whose rename did not. The old files are kept
// under "d_ant" and "o_ant" as second names of the same files (a copy where the file system has
// no links), so keeping them aside moves nothing.
//
// Steps, each numbered for the test seam TARSEL_CORTE_ACTUALIZACION=<n>, which ends the
// process abruptly (as a power cut would) just before step n:
//   1 the marker is written            6 the new database replaces the old (the switch)
//   2 "d_ant" gets the old data files   7 the new pristine copy replaces the old
//   3 "o_ant" the old pristine copy     8 the data folder lets go of what "d_ant" keeps
//   4 the new database enters the data folder as "tarsel.db.nuevo"
//   5 the new pristine copy enters the pristine folder likewise
//   9 "dnuevo" and "onuevo" are removed 10 the marker is removed

const char *const kMarca = "actualizacion.marca";

void Corte(int paso) {
  static const int corte = qEnvironmentVariableIntValue("TARSEL_CORTE_ACTUALIZACION");
  if (corte == paso) ::raise(SIGKILL);
}

struct TCambio {
  QString datos, original, anterior, originalAnterior, nuevo, originalNuevo;
};

QString BaseDatos(const QString &carpeta) { return QDir(carpeta).filePath(plat::Database::FolderFileName()); }
QString Entrante(const QString &carpeta) { return BaseDatos(carpeta) + QStringLiteral(".nuevo"); }
QString ArchivoMarca(const QString &datos) { return QDir(datos).filePath(QLatin1String(kMarca)); }

// The marker and the writers' lock its writing left: once the upgrade is over, neither stays in
// the data folder.
void QuitarMarca(const QString &datos) {
  QFile::remove(ArchivoMarca(datos));
  QFile::remove(ArchivoMarca(datos) + QStringLiteral(".lck"));
}
const QString kSeccionMarca = QStringLiteral("Actualización");

bool EscribirMarca(const TCambio &c) {
  return plat::IniFile::Update(ArchivoMarca(c.datos), [&](plat::IniDocument &d) {
    d.setValue(kSeccionMarca, QStringLiteral("Datos"), c.datos);
    d.setValue(kSeccionMarca, QStringLiteral("Original"), c.original);
    d.setValue(kSeccionMarca, QStringLiteral("Anterior"), c.anterior);
    d.setValue(kSeccionMarca, QStringLiteral("OriginalAnterior"), c.originalAnterior);
    d.setValue(kSeccionMarca, QStringLiteral("Nuevo"), c.nuevo);
    d.setValue(kSeccionMarca, QStringLiteral("OriginalNuevo"), c.originalNuevo);
  });
}

std::optional<TCambio> LeerMarca(const QString &datos) {
  if (datos.isEmpty() || !QFileInfo::exists(ArchivoMarca(datos))) return std::nullopt;
  const plat::IniDocument d = plat::IniFile::Load(ArchivoMarca(datos));
  TCambio c;
  c.datos = datos;
  c.original = d.value(kSeccionMarca, QStringLiteral("Original"));
  c.anterior = d.value(kSeccionMarca, QStringLiteral("Anterior"));
  c.originalAnterior = d.value(kSeccionMarca, QStringLiteral("OriginalAnterior"));
  c.nuevo = d.value(kSeccionMarca, QStringLiteral("Nuevo"));
  c.originalNuevo = d.value(kSeccionMarca, QStringLiteral("OriginalNuevo"));
  return c;
}

// Files of the folder's use rather than its data: locks and the marker stay where they are.
bool ArchivoDeUso(const QString &nombre) {
  return nombre.endsWith(QStringLiteral(".lck")) || nombre == QLatin1String(kMarca);
}

// `destino` (new) gets every data file of `origen` under the same name.
bool Apartar(const QString &origen, const QString &destino) {
  if (!QDir().mkpath(destino)) return false;
  const QFileInfoList archivos = QDir(origen).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo &a : archivos) {
    if (ArchivoDeUso(a.fileName())) continue;
    if (!plat::LinkOrCopy(a.filePath(), QDir(destino).filePath(a.fileName()))) return false;
  }
  return plat::SyncFolder(destino) && plat::SyncFolder(QFileInfo(destino).absolutePath());
}

// The new database file of `nuevo` into `carpeta` as "tarsel.db.nuevo".
bool Entrar(const QString &nuevo, const QString &carpeta) {
  if (plat::RenameDurable(BaseDatos(nuevo), Entrante(carpeta))) return true;
  if (errno != EXDEV) return false;
  return plat::CopyDurable(BaseDatos(nuevo), Entrante(carpeta)) && QFile::remove(BaseDatos(nuevo));
}

// `conSusDatos`: the folder's database is its own and goes with it (on a server the schema its
// file names). "d_ant" and "o_ant" name the data in use until the switch, so they only go as files.
void QuitarCarpeta(const QString &carpeta, bool conSusDatos) {
  if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) return;
  if (conSusDatos) {
    try {
      plat::Database::Remove(carpeta);
    } catch (const plat::DataError &e) {
      qWarning("%s", e.what());  // a schema left on the server takes nothing from the data
    }
  }
  plat::Database::Release(carpeta);
  QDir(carpeta).removeRecursively();
  plat::SyncFolder(QFileInfo(carpeta).absolutePath());
}

// Everything that happened before the switch is taken back. A new database that already entered
// goes back to its folder, to go with it.
void Deshacer(const TCambio &c) {
  for (const auto &[carpeta, nueva] : {std::pair{c.datos, c.nuevo}, std::pair{c.original, c.originalNuevo}}) {
    if (carpeta.isEmpty()) continue;
    QFile::remove(Entrante(carpeta) + QStringLiteral(".copia"));
    if (!(QFileInfo::exists(Entrante(carpeta)) && QFileInfo(nueva).isDir() && !QFileInfo::exists(BaseDatos(nueva)) &&
          plat::RenameDurable(Entrante(carpeta), BaseDatos(nueva))))
      QFile::remove(Entrante(carpeta));
    plat::SyncFolder(carpeta);
  }
  for (const QString &carpeta : {c.anterior, c.originalAnterior}) QuitarCarpeta(carpeta, false);
  for (const QString &carpeta : {c.nuevo, c.originalNuevo}) QuitarCarpeta(carpeta, true);
  QuitarMarca(c.datos);
  plat::SyncFolder(c.datos);
}

// Everything after the switch, again if need be.
bool Terminar(const TCambio &c) {
  Corte(7);
  if (!c.original.isEmpty() && QFileInfo::exists(Entrante(c.original)) &&
      !plat::RenameDurable(Entrante(c.original), BaseDatos(c.original)))
    return false;
  Corte(8);
  // As if the old folder had been moved aside whole: only the new database and "control.ini"
  // stay. Only a file that is the very one kept in "d_ant" goes.
  if (!c.anterior.isEmpty()) {
    for (const QString &nombre : QDir(c.anterior).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      if (nombre == plat::Database::FileName() || nombre == plat::Database::FolderFileName() ||
          nombre == QLatin1String("control.ini"))
        continue;
      const QString aqui = QDir(c.datos).filePath(nombre);
      if (plat::SameFile(aqui, QDir(c.anterior).filePath(nombre))) QFile::remove(aqui);
    }
    plat::SyncFolder(c.datos);
  }
  Corte(9);
  QuitarCarpeta(c.nuevo, true);
  QuitarCarpeta(c.originalNuevo, true);
  Corte(10);
  QuitarMarca(c.datos);
  return plat::SyncFolder(c.datos);
}

// A swap the marker tells of: finished when its switch happened, undone otherwise.
void Recuperar(const TCambio &c) {
  const bool cambiada = !QFileInfo::exists(BaseDatos(c.nuevo)) && !QFileInfo::exists(Entrante(c.datos));
  if (cambiada) Terminar(c);
  else Deshacer(c);
}

QString CarpetaNueva(const QString &carpeta, const QString &nombre, int n) {
  const QString padre = QFileInfo(QDir::cleanPath(carpeta)).absolutePath();
  return QDir(padre).filePath(n == 1 ? nombre : nombre + QString::number(n));
}

// A folder holding nothing but what an upgrade puts in "dnuevo" or "onuevo".
bool Propia(const QString &candidata) {
  static const QStringList propios{QStringLiteral("tarsel.db"),       QStringLiteral("tarsel.db-wal"),
                                   QStringLiteral("tarsel.db-shm"),   QStringLiteral("tarsel.db-journal"),
                                   QStringLiteral("tarsel.lck"),      QStringLiteral("tarsel.srv"),
                                   QStringLiteral("control.ini"),
                                   QStringLiteral("control.ini.lck"), QStringLiteral("control.ini.tmp")};
  if (!QFileInfo(candidata).isDir()) return false;
  for (const QFileInfo &a : QDir(candidata).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (!a.isFile() || !propios.contains(a.fileName())) return false;
  return true;
}

bool HayNuevas(const QString &carpeta, const QString &nombre) {
  for (int n = 1; n <= 999; ++n)
    if (Propia(CarpetaNueva(carpeta, nombre, n))) return true;
  return false;
}

// Folders "dnuevo", "dnuevo2", ... left by upgrades that were cut short before their swap:
// removed when they hold nothing but what an upgrade puts there.
void LimpiarNuevas(const QString &carpeta, const QString &nombre) {
  for (int n = 1; n <= 999; ++n) {
    const QString candidata = CarpetaNueva(carpeta, nombre, n);
    if (Propia(candidata)) QuitarCarpeta(candidata, true);
  }
}

// The folders' presence locks, for the whole of a swap or a replacement.
struct TUsoExclusivo {
  std::unique_ptr<plat::Database::ExclusiveUse> datos, original;
};

// Puts the new database files in place of the old ones, keeping the old ones aside. Either the
// switch happens or every folder is left as it was (the text of what failed goes to `error`).
bool CambiarCarpetas(const QString &nuevoDatos, const QString &nuevoOriginal, QString &error) {
  for (const QString &c : {Contexto().RutaDatos, Contexto().RutaOriginal, nuevoDatos, nuevoOriginal}) {
    if (!plat::Database::Release(c)) {
      error = QStringLiteral("La carpeta [") + c + QStringLiteral("] aún está en uso. Proceso abortado");
      return false;
    }
    // A journal left beside a database file would be applied to the file that replaces it.
    if (QFileInfo::exists(BaseDatos(c) + QStringLiteral("-wal"))) {
      error = QStringLiteral("La carpeta [") + c + QStringLiteral("] tiene cambios sin guardar. Proceso abortado");
      return false;
    }
  }
  TCambio c;
  c.datos = Contexto().RutaDatos;
  c.original = Contexto().RutaOriginal;
  c.nuevo = nuevoDatos;
  c.originalNuevo = nuevoOriginal;
  c.anterior = NombreCarpetaLibre(Contexto().RutaDatos, QStringLiteral("d_ant"));
  const bool hayOriginal = QFileInfo::exists(BaseDatos(Contexto().RutaOriginal));
  if (hayOriginal) c.originalAnterior = NombreCarpetaLibre(Contexto().RutaOriginal, QStringLiteral("o_ant"));
  auto fallo = [&](const QString &que) {
    error = que + QStringLiteral(" (") + QString::fromLocal8Bit(strerror(errno)) + QStringLiteral("). Proceso abortado");
    Deshacer(c);
    return false;
  };
  Corte(1);
  if (!EscribirMarca(c)) return fallo(QStringLiteral("No es posible escribir el archivo [") + ArchivoMarca(c.datos) + QLatin1Char(']'));
  Corte(2);
  if (!Apartar(c.datos, c.anterior))
    return fallo(QStringLiteral("No es posible copiar los archivos de [") + c.datos + QStringLiteral("] a [") + c.anterior + QLatin1Char(']'));
  Corte(3);
  if (hayOriginal && !Apartar(c.original, c.originalAnterior))
    return fallo(QStringLiteral("No es posible copiar los archivos de [") + c.original + QStringLiteral("] a [") +
                 c.originalAnterior + QLatin1Char(']'));
  Corte(4);
  if (!Entrar(c.nuevo, c.datos))
    return fallo(QStringLiteral("No es posible mover los archivos de [") + c.nuevo + QStringLiteral("] a [") + c.datos + QLatin1Char(']'));
  Corte(5);
  if (!Entrar(c.originalNuevo, c.original))
    return fallo(QStringLiteral("No es posible mover los archivos de [") + c.originalNuevo + QStringLiteral("] a [") +
                 c.original + QLatin1Char(']'));
  Corte(6);
  if (!plat::RenameDurable(Entrante(c.datos), BaseDatos(c.datos)))
    return fallo(QStringLiteral("No es posible reemplazar el archivo [") + BaseDatos(c.datos) + QLatin1Char(']'));
  // From here on the new data are in use; what is left is tidying, finished by the next start
  // should it be cut short.
  Terminar(c);
  return true;
}

// Copies the rows of one table into its new folder. Fatal problems (the old rows could not all
// be carried over) go to `fatal`; the rest are warnings.
void ActualizarTabla(const TDefinicionTabla &def, const QString &nuevoDatos, const QStringList &instrucciones,
                     TStatusForm &ventana, QStringList &advertencias, QStringList &fatales) {
  const QString nombre = def.Nombre;
  ventana.Label1->setText(QStringLiteral("Actualizando ") + def.Descripcion + QStringLiteral(" [") + nombre +
                          QStringLiteral(".DB]"));
  ventana.Progreso->setValue(0);
  QCoreApplication::processEvents();

  plat::Table anterior;
  anterior.setExclusive(true);
  // A table the old folder never had holds nothing to lose: a warning is enough. One that is
  // there and cannot be read would be left behind, so the upgrade must not go on.
  const bool existia = plat::Database::TableExists(Contexto().RutaDatos, nombre);
  if (!existia || !AbrirTabla(anterior, Contexto().RutaDatos, nombre, QString())) {
    const QString texto = QStringLiteral("No es posible abrir la tabla [") + QDir(Contexto().RutaDatos).filePath(nombre) + QLatin1Char(']');
    advertencias << texto;
    if (existia) fatales << texto;
    return;
  }
  plat::Table nueva;
  nueva.setExclusive(true);
  if (!AbrirTabla(nueva, nuevoDatos, nombre, QString())) {
    const QString texto = QStringLiteral("No es posible abrir la tabla [") + QDir(nuevoDatos).filePath(nombre) + QLatin1Char(']');
    advertencias << texto;
    fatales << texto;
    return;
  }

  QStringList columnasNuevas, columnasAnteriores;
  for (int i = 0; i < nueva.fieldCount(); ++i) columnasNuevas << nueva.field(i).name();
  for (int i = 0; i < anterior.fieldCount(); ++i) columnasAnteriores << anterior.field(i).name();
  const QList<TPlanCampo> plan =
      PlanCampos(nombre, columnasNuevas, columnasAnteriores, instrucciones, Contexto().RutaDatos, advertencias);

  QString aborto;
  try {
    plat::Transaction transaccion(nuevoDatos);
    nueva.emptyTable();
    anterior.first();
    ventana.Progreso->setMaximum(anterior.recordCount());
    while (!anterior.eof() && aborto.isEmpty()) {
      if (!AgregarRegistro(nueva)) {
        aborto = QStringLiteral("No es posible agregar un registro en tabla [") + nombre + QStringLiteral("]. Proceso abortado");
        break;
      }
      for (int i = 0; i < plan.size(); ++i) {
        const TPlanCampo &p = plan[i];
        if (p.Clase == TPlanCampo::F) {
          plat::Field viejo = anterior.field(p.CampoAnterior);
          if (viejo.isNull()) continue;
          try {
            CopiarValor(viejo, nueva.field(i));
          } catch (const plat::DataError &) {
            advertencias << QStringLiteral("Error al actualizar el campo ") + nombre + QLatin1Char('.') + p.CampoAnterior +
                                QLatin1Char(']');
          }
        } else if (p.Clase == TPlanCampo::V) {
          try {
            if (EsBinario(nueva.field(i).type())) nueva.field(i).clear();
            else nueva.field(i).setString(p.Valor);
          } catch (const plat::DataError &) {
            advertencias << QStringLiteral("Error al actualizar el campo ") + nombre + QLatin1Char('.') + columnasNuevas[i] +
                                QLatin1Char(']');
          }
        }
      }
      if (!GrabarRegistro(nueva)) {
        aborto = QStringLiteral("No es posible guardar un registro en tabla [") + nombre + QStringLiteral("]. Proceso abortado");
        break;
      }
      anterior.next();
      ventana.Progreso->setValue(ventana.Progreso->value() + 1);
      QCoreApplication::processEvents();
    }
    if (aborto.isEmpty()) transaccion.commit();
  } catch (const ETarsel &e) {
    // An old amount the gate on money columns refuses (under the tests): named, the upgrade stops.
    if (e.Numero() != kMontoConFraccionDeCentavo) throw;
    aborto = e.Texto() + QStringLiteral(" Proceso abortado");
  } catch (const plat::DataError &e) {
    if (aborto.isEmpty())
      aborto = QStringLiteral("No es posible guardar un registro en tabla [") + nombre + QStringLiteral("]. Proceso abortado");
  }
  if (!aborto.isEmpty()) {
    advertencias << aborto;
    fatales << aborto;
  }
  anterior.close();
  nueva.flush();
  nueva.close();
}

}  // namespace

namespace {
QString TextoCarpetaEnUso(const QString &carpeta) {
  return QStringLiteral("No es posible actualizar los datos: otro programa tiene abierta la carpeta [") + carpeta +
         QStringLiteral("]. Cierre Tarsel en todas las estaciones e intente de nuevo.");
}

// Takes the folder for this process alone, or shows why it cannot.
std::unique_ptr<plat::Database::ExclusiveUse> TomarCarpeta(const QString &carpeta) {
  try {
    auto uso = plat::Database::TakeExclusive(carpeta);
    if (!uso) MostrarError(TextoCarpetaEnUso(carpeta));
    return uso;
  } catch (const plat::DataError &e) {
    MostrarMensajeFmt(MensajeErrorApertura(e.code()), {carpeta});
    return nullptr;
  }
}
}  // namespace

void RecuperarActualizacionInterrumpida() {
  if (Contexto().RutaDatos.isEmpty() || !QFileInfo(Contexto().RutaDatos).isDir()) return;
  const auto marca = LeerMarca(Contexto().RutaDatos);
  const bool restos = HayNuevas(Contexto().RutaDatos, QStringLiteral("dnuevo")) ||
                      (!Contexto().RutaOriginal.isEmpty() && HayNuevas(Contexto().RutaOriginal, QStringLiteral("onuevo")));
  if (!marca && !restos) return;  // the usual start: the folder is not even locked
  // Another program has the folder open (it did this itself when it started), or an upgrade is
  // running: nothing is touched.
  std::unique_ptr<plat::Database::ExclusiveUse> datos, original;
  try {
    datos = plat::Database::TakeExclusive(Contexto().RutaDatos);
    const bool hayOriginal = !Contexto().RutaOriginal.isEmpty() && QFileInfo(Contexto().RutaOriginal).isDir();
    if (hayOriginal) original = plat::Database::TakeExclusive(Contexto().RutaOriginal);
    if (!datos || (hayOriginal && !original)) return;
  } catch (const plat::DataError &) {
    return;
  }
  if (marca && !marca->nuevo.isEmpty()) Recuperar(*marca);
  LimpiarNuevas(Contexto().RutaDatos, QStringLiteral("dnuevo"));
  if (!Contexto().RutaOriginal.isEmpty()) LimpiarNuevas(Contexto().RutaOriginal, QStringLiteral("onuevo"));
}

bool ActualizarArchivosDatos(const QString &archivoInstrucciones) {
  if (!QFileInfo(archivoInstrucciones).isFile()) {
    Informar(0, QStringLiteral("Archivo desconocido [") + archivoInstrucciones + QLatin1Char(']'), plat::Icon::None);
    return false;
  }
  if (Contexto().RutaDatos.isEmpty() || Contexto().RutaOriginal.isEmpty()) return false;  // never against an unknown folder

  const QStorageInfo disco(Contexto().RutaDatos);
  if (disco.isValid() && !disco.isReadOnly()) {
    const double libre = double(disco.bytesAvailable());
    const double requerido = 2.0 * double(TamanoCarpeta(Contexto().RutaDatos) + TamanoCarpeta(Contexto().RutaOriginal));
    if (requerido >= libre) {
      MostrarMensajeFmt(1166, {disco.rootPath(), libre / 1024.0, requerido / 1024.0});
      return false;
    }
  }

  // Nobody else may have the data open while they are replaced: a program left running would
  // go on writing to the old file.
  if (!QFileInfo(Contexto().RutaDatos).isDir()) {
    MostrarMensajeFmt(MensajeErrorApertura(plat::err::BadPath), {Contexto().RutaDatos});
    return false;
  }
  TUsoExclusivo uso;
  uso.datos = TomarCarpeta(Contexto().RutaDatos);
  if (!uso.datos) return false;
  // An earlier swap cut short is finished or undone first, and what earlier runs left half-made
  // goes.
  if (const auto marca = LeerMarca(Contexto().RutaDatos)) Recuperar(*marca);
  // Data that cannot be read stop the upgrade: every table would count as new, and the new
  // empty ones would take the data's place.
  try {
    plat::Database::TableNames(Contexto().RutaDatos);
    const QString estado = plat::Database::IntegrityCheck(Contexto().RutaDatos);
    if (estado != QLatin1String("ok")) throw plat::DataError(plat::err::FileDamaged, estado);
  } catch (const plat::DataError &e) {
    const int numero = MensajeErrorApertura(e.code());
    MostrarMensajeFmt(numero, {numero == 524 ? QStringLiteral("%1 [%2] >%3 ").arg(QString::number(e.code()), e.message(),
                                                                                  BaseDatos(Contexto().RutaDatos))
                                             : BaseDatos(Contexto().RutaDatos)});
    return false;
  }
  if (!QDir().mkpath(Contexto().RutaOriginal)) {
    MostrarMensajeFmt(MensajeErrorApertura(plat::err::BadPath), {Contexto().RutaOriginal});
    return false;
  }
  uso.original = TomarCarpeta(Contexto().RutaOriginal);
  if (!uso.original) return false;
  LimpiarNuevas(Contexto().RutaDatos, QStringLiteral("dnuevo"));
  LimpiarNuevas(Contexto().RutaOriginal, QStringLiteral("onuevo"));

  const QStringList instrucciones = LeerLineas(archivoInstrucciones);
  const QString archivoAdvertencias = QDir(CarpetaPrograma()).filePath(QStringLiteral("erract.txt"));
  plat::Database::Release(Contexto().RutaDatos);
  plat::Database::Release(Contexto().RutaOriginal);

  QStringList advertencias, fatales;
  QString nuevoDatos, nuevoOriginal;
  try {
    nuevoDatos = NombreCarpetaLibre(Contexto().RutaDatos, QStringLiteral("dnuevo"));
    nuevoOriginal = NombreCarpetaLibre(Contexto().RutaOriginal, QStringLiteral("onuevo"));
  } catch (const ETarsel &e) {
    MostrarError(e.Texto());
    return false;
  }
  QDir().mkpath(nuevoDatos);
  QDir().mkpath(nuevoOriginal);

  bool creada;
  {
    CarpetasTemporales temporales(nuevoDatos, nuevoOriginal);
    creada = CrearTablasLista(1);
  }
  if (!creada) {
    QuitarCarpeta(nuevoDatos, true);
    QuitarCarpeta(nuevoOriginal, true);
    return false;
  }

  auto ventana = std::make_unique<TStatusForm>();
  ventana->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (int numero : ListaCreacion(1)) {
    const auto def = DefinicionTabla(numero);
    if (def) ActualizarTabla(*def, nuevoDatos, instrucciones, *ventana, advertencias, fatales);
  }
  ventana->Label1->setText(QStringLiteral("Copiando Archivos nuevos al directorio de datos "));
  QCoreApplication::processEvents();
  // "control.ini" stays where it is: only the database file changes places.

  QString error;
  bool cambiadas = false;
  if (fatales.isEmpty()) {
    try {
      cambiadas = CambiarCarpetas(nuevoDatos, nuevoOriginal, error);
    } catch (const ETarsel &e) {
      error = e.Texto();
    }
    if (!cambiadas) advertencias << error;
  } else {
    error = fatales.first();
    if (!error.endsWith(QStringLiteral("Proceso abortado"))) error += QStringLiteral(". Proceso abortado");
  }
  if (!cambiadas) {
    // The old folders stay in use; the half-made new ones go.
    QuitarCarpeta(nuevoDatos, true);
    QuitarCarpeta(nuevoOriginal, true);
  }

  ventana.reset();
  QApplication::restoreOverrideCursor();
  if (!cambiadas) {
    MostrarError(error);
  } else if (advertencias.isEmpty()) {
    Informar(1160, TextoMensaje(1160), plat::Icon::Information);
  } else {
    Informar(1161, FormatearMensaje(TextoMensaje(1161), {archivoAdvertencias}), plat::Icon::Information);
  }
  QCoreApplication::processEvents();
  if (!advertencias.isEmpty()) GuardarLineas(archivoAdvertencias, advertencias);
  return cambiadas;
}
