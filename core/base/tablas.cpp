#include "core/base/tablas.h"

#include "core/base/fallas.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>
#include <optional>

#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/avisos.h"
#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"
#include "platform/characters.h"
#include "platform/clock.h"
#include "platform/data/espera.h"
#include "platform/inifile.h"

namespace {
void ProcesarMensajes() { QCoreApplication::processEvents(); }
}  // namespace

// The engine conditions behind each code (platform/data/data.h):
//   10245 TableInUse    the table is open exclusively elsewhere, or exclusive was asked
//                       while others have it open; also a database kept locked  -> 512
//   10028 IndexDamaged  an index of the table names a field the table lacks     -> 513
//   10031 NoSuchFile    the table (or the data file itself) does not exist      -> 1102
//   10035 NoSuchIndex   the index name is not an index of the table             -> 516
//   10039 BadTableName  empty or malformed table name                           -> 518
//   10043 CollationMissing the file needs a text order this program lacks       -> 519
//   10044 BadPath       the data folder is missing or the file cannot be opened -> 520
//   10056 FileDamaged   "tarsel.db" is not a database or is damaged             -> 523
//   10760 NoAccess      "tarsel.db" is there but cannot be read and written     -> 2496
//   10761 ServerUnreachable the database server cannot be reached            -> 527
//   10763 DiskFull      the disk of the data has no room left                  -> 520
//   10764 ReadOnly      the data folder can be read but not written            -> 2882
//   any other code                                                              -> 524
// The codes 10032, 12034, 12036, 10036, 10018, 10061, 10047 and 10049 keep their messages
// although this engine never raises them. There are no net files, so the old recovery of
// code 11270 (deleting the shared lock files) has no place here.
int MensajeErrorApertura(int codigo) {
  switch (codigo) {
    case 10245: return 512;
    case 10028: return 513;
    case 10032: case 12034: case 12036: return 515;
    case 10031: return 1102;
    case 10035: return 516;
    case 10036: return 517;
    case 10039: return 518;
    case 10043: return 519;
    case 10018: case 10044: case 10061: return 520;
    case 10047: return 521;
    case 10049: return 522;
    case 10056: return 523;
    case 10760: return 2496;
    case 10761: return 527;
    case 10763: return 520;
    case 10764: return 2882;
    default: return 524;
  }
}

bool AbrirTabla(plat::Table &tabla, const QString &carpeta, const QString &nombre, const QString &indice) {
  if (tabla.isOpen()) return true;
  tabla.setFolder(carpeta);
  tabla.setTableName(nombre);
  if (!indice.isEmpty()) tabla.setIndexName(indice);
  try {
    tabla.open();
    return true;
  } catch (const plat::DataError &e) {
    const int numero = MensajeErrorApertura(e.code());
    const QString argumento =
        numero == 524 ? QStringLiteral("%1 [%2] >%3 ").arg(QString::number(e.code()), e.message(), nombre) : nombre;
    AvisarMensaje(numero, {argumento});
    return false;
  }
}

namespace {
bool Reintentar(plat::Table &tabla, int mensaje, bool *sinServidor, const std::function<void()> &operacion) {
  if (sinServidor) *sinServidor = false;
  int fallas = 0;
  // A record another station holds is waited for by the engine, which hands it over the moment
  // it is let go, instead of sleeping through the pause and asking again.
  bool esperarBloqueo = false;
  for (;;) {
    int pregunta = mensaje;
    try {
      std::optional<plat::WaitForLocks> espera;
      if (esperarBloqueo) espera.emplace(tabla.folder(), Contexto().PausaReintentoMs);
      operacion();
      return true;
    } catch (const plat::DataError &e) {
      esperarBloqueo = e.code() == plat::err::RecordLocked;
      // A record another station deleted does not come back by waiting: the user is asked
      // at once.
      if (e.code() == plat::err::RecordDeleted) fallas = 40;
      // Nor does a full disk or a folder that takes no writes; within a save the fault itself goes
      // on, so that the save can say what the person must mend.
      if (e.code() == plat::err::DiskFull || e.code() == plat::err::ReadOnly) {
        if (plat::Transaction::Active(tabla.folder())) throw;
        fallas = 40;
      }
      // Nor does a server that cannot be reached, and every try waits for it: the user is asked
      // at once, in words that name the server.
      if (EsServidorPerdido(e)) {
        fallas = 40;
        pregunta = 528;
      }
    }
    if (fallas == 40) {
      // A question never waits while a transaction is open: the save gives up instead and
      // is rolled back by its guard.
      if (plat::Transaction::Active(tabla.folder())) return false;
      ProcesarMensajes();
      // Held longer than any save takes: where the server can tell whose it is, the user is told,
      // since waiting on will not help while that station keeps it.
      QVariantList argumentos;
      if (esperarBloqueo) {
        std::optional<plat::Table::Holder> quien;
        try {
          quien = tabla.currentRowHolder();
        } catch (const plat::DataError &) {
          // Not knowing whose it is, the usual question is asked.
        }
        if (quien) {
          pregunta = 2537;
          argumentos = {quien->station, quien->seconds < 0 ? QStringLiteral("?") : QString::number(quien->seconds)};
        }
      }
      if (PreguntarMensaje(pregunta, {plat::Button::Yes, plat::Button::No, plat::Button::Help}, plat::Button::Yes,
                           argumentos) == plat::Button::No) {
        if (sinServidor) *sinServidor = pregunta == 528;
        return false;
      }
      fallas = 0;
    } else {
      ++fallas;
    }
    ProcesarMensajes();
    if (!esperarBloqueo && Contexto().PausaReintentoMs > 0) QThread::msleep(Contexto().PausaReintentoMs);
  }
}
}  // namespace

bool AgregarRegistro(plat::Table &tabla, bool *sinServidor) {
  return Reintentar(tabla, 525, sinServidor, [&] { tabla.append(); });
}

bool EditarRegistro(plat::Table &tabla, bool *sinServidor) {
  return Reintentar(tabla, 526, sinServidor, [&] { tabla.edit(); });
}

bool GrabarRegistro(plat::Table &tabla, QString *error) {
  const auto estado = tabla.state();
  if (estado != plat::Table::State::Edit && estado != plat::Table::State::Insert) return false;
  try {
    tabla.post();
    if (error) error->clear();
    return true;
  } catch (const std::exception &e) {
    // An amount with a crumb of a cent under the tests is a fault of the program, not a failed
    // write: it reaches the save whole, naming what wrote it (the record stays being edited).
    if (const auto *t = dynamic_cast<const ETarsel *>(&e); t && t->Numero() == kMontoConFraccionDeCentavo) throw;
    // So does a full disk or a folder that takes no writes within a save: the save says what the
    // person must mend, which no retry of the record mends.
    if (const auto *d = dynamic_cast<const plat::DataError *>(&e);
        d && (d->code() == plat::err::DiskFull || d->code() == plat::err::ReadOnly) &&
        plat::Transaction::Active(tabla.folder()))
      throw;
    if (error) *error = QString::fromUtf8(e.what());
    // The post's failure is what the caller reports; a cancel that fails as well is only noted.
    try {
      tabla.cancel();
    } catch (const std::exception &c) {
      qWarning("No se pudo cancelar la edición de %s: %s", qPrintable(tabla.tableName()), c.what());
    }
    return false;
  }
}

bool EliminarRegistro(plat::Table &tabla, QString *error) {
  try {
    tabla.deleteRecord();
    if (error) error->clear();
    return true;
  } catch (const std::exception &e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
}

QString CodigoUsuarioAuditoria() {
  const TContexto &contexto = Contexto();
  if (contexto.FuenteCodigoUsuario) return contexto.FuenteCodigoUsuario();
  return contexto.Usuario ? contexto.Usuario->CodigoUsuario() : QStringLiteral("Sin Usuario");
}

QString NombreUsuarioAuditoria() {
  const TContexto &contexto = Contexto();
  if (contexto.FuenteNombreUsuario) return contexto.FuenteNombreUsuario();
  return contexto.Usuario ? contexto.Usuario->Nombre() : QString();
}

void MarcarAuditoria(plat::Table &tabla) {
  try {
    CampoTabla(tabla, "Usuario").setString(CodigoUsuarioAuditoria());
    CampoTabla(tabla, "Estación").clear();
    const std::optional<QDateTime> &momento = Contexto().MomentoGrabacion;
    CampoTabla(tabla, "Modificado").setDateTime(momento ? *momento : plat::Now());
  } catch (const std::exception &e) {
    // The stamp is not worth losing the save for: the text is shown and the save goes on.
    AvisarError(QString::fromUtf8(e.what()));
  }
}

QString SiguienteContador(plat::Table &tabla, int campo, int ancho) {
  plat::Field f = tabla.field(campo);
  const QString texto = RellenarCeros(f.isNull() ? QString() : QString::number(f.asInteger()), ancho);
  const auto estado = tabla.state();
  if (estado == plat::Table::State::Edit || estado == plat::Table::State::Insert)
    f.setInteger(f.asInteger() + 1);
  return texto;
}

namespace {
// The program's date format and the time of day, the date alone at midnight.
QString FechaHora(const QDateTime &t) {
  if (t.time() == QTime(0, 0)) return t.date().toString(QStringLiteral("dd/MM/yyyy"));
  return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}
}  // namespace

namespace {

// Adds `entrada` to the failure log.
void AnotarFalla(const QString &entrada) {
  const QString seccion = QStringLiteral("Fallas de Transacciones");
  const bool ok = plat::IniFile::Update(Contexto().ArchivoControl(), [&](plat::IniDocument &ini) {
    bool esNumero = false;
    int n = ini.value(seccion, QStringLiteral("Próximo")).trimmed().toInt(&esNumero);
    if (!esNumero) n = 1;
    ini.setValue(seccion, QStringLiteral("Próximo"), QString::number(n + 1));
    ini.setValue(seccion, QStringLiteral("Errores"), QStringLiteral("SI"));
    if (!entrada.isEmpty()) ini.setValue(seccion, QStringLiteral("Error_%1").arg(n), entrada);
  });
  if (!ok) throw ETarsel(QStringLiteral("No es posible escribir el archivo %1").arg(Contexto().ArchivoControl()));
}

}  // namespace

void RegistrarFallaTransaccion(int tipo, const QString &numero, const QString &nombreTipo, const QDateTime &emision,
                               const QString &proveedor) {
  const QString usuario = NombreUsuarioAuditoria();
  AnotarFalla(tipo == 1   ? QStringList{nombreTipo, numero, FechaHora(emision), usuario}.join(',')
              : tipo == 2 ? QStringList{nombreTipo, numero, proveedor, FechaHora(emision), usuario}.join(',')
                          : QString());
}

double MontoAGrabar(const QString &tabla, const QString &campo, double monto) {
  if (EnCentavosEnteros(monto)) return monto;
  const QString texto = TextoMensajeFmt(kMontoConFraccionDeCentavo, {tabla, campo, QString::number(monto, 'g', 17)});
  // What is no amount at all has no cent to round to.
  if (qEnvironmentVariableIntValue("TARSEL_CENTAVOS_ESTRICTOS") != 0 || !std::isfinite(monto))
    throw ETarsel(texto, kMontoConFraccionDeCentavo);
  const double redondeado = DesdeCentavos(EnCentavos(monto));
  // The record is saved: the note is for whoever mends the program, never among the transactions
  // a shop is told to enter again (1156, "Reorganizar Documentos").
  if (!Contexto().RutaDatos.isEmpty())
    AnotarError(Contexto().RutaDatos, TextoMensajeFmt(kMontoRedondeado, {texto, QString::number(redondeado, 'f', 2)}));
  return redondeado;
}

void VigilarCentavos(plat::Table &tabla) {
  tabla.setNumberCheck(ColumnasDeDinero(tabla.tableName()), [&tabla](const QString &campo, double monto) {
    return MontoAGrabar(tabla.tableName(), campo, monto);
  });
}

void VigilarCentavosDeTodasLasTablas() {
  plat::Table::SetNumberCheckOfEveryTable([](const QString &tabla) { return ColumnasDeDinero(tabla); }, MontoAGrabar);
}

void AvisarFallasTransacciones() {
  const QString errores = plat::IniFile::Read(Contexto().ArchivoControl(), QStringLiteral("Fallas de Transacciones"),
                                              QStringLiteral("Errores"), QStringLiteral("NO"));
  if (errores.compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0) AvisarMensaje(1156);
}

plat::Field CampoTabla(plat::Table &tabla, const char *nombre) {
  // Every row a save writes names its fields here: the stored name, when it is the catalogue's,
  // is found without building a string.
  if (tabla.isOpen()) {
    const int p = tabla.fieldIndexUtf8(nombre);
    if (p >= 0) return tabla.field(p);
  }
  return tabla.field(NombreCampoAlmacenado(QString::fromUtf8(nombre)));
}

double RealCampo(plat::Table &tabla, const char *nombre) { return CampoTabla(tabla, nombre).asFloat(); }

QString TextoCampo(plat::Table &tabla, const char *nombre) { return CampoTabla(tabla, nombre).asString(); }

bool EditarClavePrimaria(plat::Table *tabla, const QVariantList &clave) {
  if (tabla == nullptr || !tabla->isOpen()) return false;
  // A table kept on another index keeps it: found on the primary key, then edited there.
  if (!tabla->indexName().isEmpty()) return BuscarClavePrimaria(tabla, clave) && EditarRegistro(*tabla);
  bool encontrado = false;
  if (!Reintentar(*tabla, 526, nullptr, [&] { encontrado = tabla->editKey(clave); })) return false;
  return encontrado;
}

namespace {

// `buscar` on the primary index, the table's own index put back afterwards, also when it throws.
template <class Buscar>
bool EnClavePrimaria(plat::Table *tabla, Buscar buscar) {
  if (tabla == nullptr || !tabla->isOpen()) return false;
  const QString indice = tabla->indexName();
  if (indice.isEmpty()) return buscar();
  tabla->setIndexName(QString());
  bool encontrado = false;
  try {
    encontrado = buscar();
  } catch (...) {
    tabla->setIndexName(indice);
    throw;
  }
  tabla->setIndexName(indice);
  return encontrado;
}

}  // namespace

bool BuscarClavePrimaria(plat::Table *tabla, const QVariantList &clave, bool releer) {
  return EnClavePrimaria(tabla, [&] {
    // The look-up reads the row as it is now; only a key not found leaves the cursor where it was,
    // and that row is what is read again.
    const bool encontrado = tabla->findKey(clave);
    if (!encontrado && releer) tabla->refresh();
    return encontrado;
  });
}

bool BuscarEnClavePrimaria(plat::Table *tabla, const QVariantList &clave, bool conLaLectura) {
  return EnClavePrimaria(tabla, [&] { return conLaLectura ? tabla->findKeyAsOfLastRead(clave) : tabla->findKey(clave); });
}

void ComprobarLargo(plat::Table &tabla, const QString &campo, const QString &texto) {
  const plat::Field f = tabla.field(campo);
  if (f.type() != plat::FieldType::String || f.size() <= 0) return;
  const int largo = plat::CharacterCount(texto);
  if (largo > f.size()) throw TextoDemasiadoLargo(f.name(), f.size(), largo);
}

int TamanoCampo(const plat::Table *tabla, const QString &campo) {
  if (tabla == nullptr || !tabla->isOpen()) return 0;
  const int i = tabla->fieldIndex(campo);
  if (i < 0) return 0;
  const plat::FieldDef &f = tabla->definition().fields.at(i);
  return f.type == plat::FieldType::String ? std::max(0, f.size) : 0;
}

ETarsel TextoDemasiadoLargo(const QString &campo, int tamano, int largo) {
  return ETarsel(TextoMensajeFmt(2534, {campo, tamano, largo}), 2534);
}
