/*
 * Loads the program's settings into the shared Contexto() and answers questions from them.
 * CargarConfiguracion takes the folders from the registry, then the tax and discount ranges from
 * the control file. The month functions compare the control file's "MT" with today's date, or
 * switch the context to a past month's folder, which FechaDeTrabajo then follows.
 * EjecutarFuncionDLL hands the same folders to a library, runs one of its functions and unloads
 * it.
 */
#include "core/base/configuracion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/excepciones.h"
#include "core/base/avisos.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/data/data.h"
#include "platform/inifile.h"
#include "platform/registry.h"

namespace {

const QString kConfiguracion = QStringLiteral("Configuración");
const QString kDescuento = QStringLiteral("Descuento Facturas");
const QString kCierre = QStringLiteral("Cierre");

// The running program's own folder, where the utility library must lie.
QString CarpetaEjecutable() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

QString ArchivoControlDe(const QString &carpeta) { return carpeta + QStringLiteral("/control.ini"); }

// The text of an INI value as a number written with "." as the decimal separator.
bool LeerNumero(const QString &texto, double &valor) { return TextoANumero(texto, valor); }

// "<anything>;<minimum amount>;<percent>"
bool LeerRango(QString texto, TRangoDescuento &rango) {
  // The fields are taken off `texto`, a local copy, from left to right, so the order of these
  // calls matters; the first field is dropped. `rango` is written only once both numbers have been
  // read: "A;1000;5" gives Minimo 1000 and Porcentaje 0.05.
  ExtraerToken(texto, QStringLiteral(";"), true);
  double minimo = 0, porcentaje = 0;
  if (!LeerNumero(ExtraerToken(texto, QStringLiteral(";"), true), minimo)) return false;
  if (!LeerNumero(ExtraerToken(texto, QStringLiteral(";"), true), porcentaje)) return false;
  rango.Minimo = minimo;
  rango.Porcentaje = static_cast<double>(porcentaje * 0.01L);
  return true;
}

// All or nothing: the ranges are read into a local array first, and one that cannot be read stops
// the loop and clears all three in the context, so old and new ranges never mix.
void LeerRangosDescuento() {
  TRangoDescuento leidos[3];
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i)
    ok = LeerRango(LeerIni(Contexto().ArchivoControl(), kDescuento, QStringLiteral("Rango%1").arg(i + 1)), leidos[i]);
  for (int i = 0; i < 3; ++i) Contexto().RangoDescuento[i] = ok ? leidos[i] : TRangoDescuento{};
}

// Today's month and year as the six digits MMYYYY.
QString MesActualTexto() {
  const QDate hoy = plat::Today();
  // The month has no leading zero of its own, so March 2024 is "32024", padded on the left to
  // "032024"; the readers of "MT" rely on the month being in the first two characters.
  return RellenarCeros(AlinearDerecha(QString::number(hoy.month()) + QString::number(hoy.year()), 6), 6);
}

// A whole number written in the settings; anything else is an error of the caller's reading.
int Entero(const QString &texto) {
  // "03" gives 3; empty text fails like any other that is not a number. The callers catch the
  // exception and show message 1158.
  bool ok = false;
  const int v = texto.trimmed().toInt(&ok);
  if (!ok) throw ETarsel(texto);
  return v;
}

}  // namespace

bool HayUsuarioIdentificado() {
  const TUsuario *usuario = Contexto().Usuario;
  return usuario && usuario->Conectado();
}

namespace {
// A name without a folder means the Windows folder's INI file ("Win.ini" itself, or another file
// beside it).
QString RutaIni(const QString &archivo) {
  QString ruta = archivo;
  // Done before the search for a folder, so that a path written only with backslashes is also
  // recognised as having one.
  ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (ruta.contains(QLatin1Char('/'))) return ruta;
  const QString winIni = plat::WinIniPath();
  return ruta.compare(QStringLiteral("win.ini"), Qt::CaseInsensitive) == 0
             ? winIni
             : QFileInfo(winIni).absolutePath() + QLatin1Char('/') + ruta;
}
}  // namespace

// The default is empty, so callers cannot tell a missing key from a blank one.
QString LeerIni(const QString &archivo, const QString &seccion, const QString &clave) {
  return plat::IniFile::Read(RutaIni(archivo), seccion, clave, QString());
}

void EscribirIni(const QString &archivo, const QString &seccion, const QString &clave,
                 const QString &valor) {
  const QString ruta = RutaIni(archivo);
  // A failed write throws, with the resolved path in the message, so callers that must go on need
  // their own catch.
  if (!plat::IniFile::Write(ruta, seccion, clave, valor))
    throw ETarsel(TextoMensajeFmt(1102, {ruta}), 1102);
}

// Returns false only when something throws. A missing registry key or data folder also returns
// true, with the settings after that point not read, so true does not mean that everything was
// loaded.
bool CargarConfiguracion() {
  try {
    if (!plat::Registry::KeyExists()) {
      AvisarError(QStringLiteral(
          "No se posible ubicar la ruta de acceso que contiene los datos/reportes del sistema. "
          "Tarsel no está correctamente instalado"));
      return true;
    }
    // A registry value that is absent or blank falls back to a folder beside the executable.
    auto carpeta = [](const QString &nombre, const QString &porDefecto) {
      QString valor = plat::Registry::Value(nombre);
      return valor.isEmpty() ? CarpetaEjecutable() + porDefecto : valor;
    };
    Contexto().RutaDatos = carpeta(QStringLiteral("Datos"), QStringLiteral("Datos"));
    Contexto().RutaOriginal = carpeta(QStringLiteral("Original"), QStringLiteral("Original"));
    Contexto().RutaReportes = carpeta(QStringLiteral("Reportes"), QStringLiteral("Reportes"));
    Contexto().RutaExportar = carpeta(QStringLiteral("Exportar"), QStringLiteral("Exportar"));
    Contexto().RutaHistoricos = carpeta(QStringLiteral("Historicos"), QStringLiteral("Historico"));
    Contexto().RutaRespaldos = carpeta(QStringLiteral("Respaldos"), QStringLiteral("Respaldos"));
    // Reset before the early return below, so a missing data folder or an unreadable "Impuesto"
    // leaves no tax rather than the rate of an earlier load. The file holds a percentage: 12 is
    // kept as 0.12.
    Contexto().TasaImpuesto = 0;

    if (!QFileInfo(Contexto().RutaDatos).isDir()) return true;

    // The original also pointed the database engine's net files at the data folder here;
    // the data engine keeps its own lock state inside the data folder, so nothing is set.

    double impuesto = 0;
    if (LeerNumero(LeerIni(Contexto().ArchivoControl(), kConfiguracion, QStringLiteral("Impuesto")), impuesto))
      Contexto().TasaImpuesto = static_cast<double>(impuesto * 0.01L);

    LeerRangosDescuento();
    return true;
  } catch (...) {
    return false;
  }
}

QString DatoEmpresa(const QString &clave) {
  // Reads the control file of this folder instead of Contexto().ArchivoControl(), and answers
  // empty text when there is no such folder.
  const QString carpeta = Contexto().CarpetaDatosViva();
  if (carpeta.isEmpty()) return QString();
  return LeerIni(ArchivoControlDe(carpeta), SeccionDatosEmpresa, clave);
}

void AsignarDatoEmpresa(const QString &clave, const QString &valor) {
  const QString carpeta = Contexto().CarpetaDatosViva();
  EscribirIni(ArchivoControlDe(carpeta), SeccionDatosEmpresa, clave, valor);
}

bool CierreMensualFallido() {
  // Only the exact text "1" counts, so a missing key reads as a closing that did not fail.
  return LeerIni(Contexto().ArchivoControl(), kCierre, QStringLiteral("N7")) == QLatin1String("1");
}

// Stops at the first check that fails and shows its message: failed closing, month, year, then
// identified user. Past-month mode skips them all.
bool VerificarMesDeTrabajo() {
  if (Contexto().ModoHistorico()) return true;
  try {
    if (CierreMensualFallido()) {
      AvisarMensaje(1087);
      return false;
    }
    const QString mt = LeerIni(Contexto().ArchivoControl(), kCierre, QStringLiteral("MT"));
    // Five digits, so it cannot be mistaken for a six-digit MMYYYY. It is replaced by the current
    // month and accepted at once, without the checks below, the one for a user included.
    if (mt == QLatin1String("99999")) {
      EscribirIni(Contexto().ArchivoControl(), kCierre, QStringLiteral("MT"), MesActualTexto());
      return true;
    }
    const QDate hoy = plat::Today();
    // "032024" splits into "03" and "2024"; the text as stored, not the number, goes into the
    // message.
    const QString mes = mt.mid(0, 2);
    if (Entero(mes) != hoy.month()) {
      AvisarMensajeSeguidoDe(1088, mes);
      return false;
    }
    const QString anio = mt.mid(2, 4);
    if (Entero(anio) != hoy.year()) {
      AvisarMensajeSeguidoDe(1089, anio);
      return false;
    }
    if (!HayUsuarioIdentificado()) {
      AvisarMensaje(1157);
      return false;
    }
    return true;
  } catch (...) {
    // Reached when "MT" is not a number or when writing it fails.
    AvisarMensaje(1158);
    return false;
  }
}

// Gives 0 when there is no month to report: on failure, after message 1158, and silently when
// "99999" was found. In that case the current month has just been written, so the next call
// returns it.
int MesDeTrabajo() {
  try {
    const QString mt = LeerIni(Contexto().ArchivoControl(), kCierre, QStringLiteral("MT"));
    if (mt == QLatin1String("99999")) {
      EscribirIni(Contexto().ArchivoControl(), kCierre, QStringLiteral("MT"), MesActualTexto());
      return 0;
    }
    return Entero(mt.mid(0, 2));
  } catch (...) {
    AvisarMensaje(1158);
    return 0;
  }
}

void CambiarMesHistorico(const QString &carpeta) {
  TContexto &contexto = Contexto();
  if (carpeta.isEmpty()) {
    contexto.SalirMesHistorico();
    return;
  }
  // The month of the folder's own "control.ini"; an unreadable one keeps the month before.
  const QString mt = LeerIni(ArchivoControlDe(carpeta), kCierre, QStringLiteral("MT")).left(6);
  bool okMes = false, okAnio = false;
  const int mes = mt.mid(0, 2).trimmed().toInt(&okMes);
  const int anio = mt.mid(2, 4).trimmed().toInt(&okAnio);
  // Month and year are taken together or not at all, so one from this folder is never joined with
  // the other from the month before. toInt is used rather than Entero, because bad text here must
  // not throw.
  const bool leido = okMes && okAnio;
  contexto.EntrarMesHistorico(carpeta, leido ? mes : contexto.MesHistorico(),
                              leido ? anio : contexto.AnioHistorico());
}

QString NombreMesHistorico(const QString &nombre) {
  // In "2024-ene" the year is characters 0 to 3, character 4 is skipped whatever it is, and "ENE"
  // is looked up. The position found indexes NombresMeses, so both lists must keep the same order.
  // An unknown abbreviation gives empty text.
  const int i = AbreviaturasMeses.indexOf(nombre.mid(5, 3).toUpper());
  if (i < 0) return QString();
  return QStringLiteral("Mes de ") + NombresMeses.at(i) + QStringLiteral(" de ") + nombre.left(4);
}

QDateTime FechaDeTrabajo() {
  const QDateTime ahora = plat::Now();
  const TContexto &contexto = Contexto();
  if (!contexto.ModoHistorico()) return ahora;
  // Today's day may not exist in the consulted month (the 31st in a month of 30 days): the
  // month's last day keeps the date inside that month.
  const QDate primero(contexto.AnioHistorico(), contexto.MesHistorico(), 1);
  // A month or year that makes no real date falls back to the present moment.
  if (!primero.isValid()) return ahora;
  // On the 31st, with April consulted, min(31, 30) gives the 30th; the time of day stays the
  // current one.
  const int dia = std::min(ahora.date().day(), primero.daysInMonth());
  return QDateTime(QDate(contexto.AnioHistorico(), contexto.MesHistorico(), dia), ahora.time());
}

namespace {

QHash<QString, std::shared_ptr<QLibrary>> &Cargadas() { return Contexto().Bibliotecas; }

// Only a plain library name is accepted, so the library always comes from the program's folder.
bool NombreSeguro(const QString &biblioteca) {
  return !biblioteca.isEmpty() && !biblioteca.contains(QLatin1Char('/')) &&
         !biblioteca.contains(QLatin1Char('\\')) && biblioteca != QLatin1String("..") &&
         biblioteca != QLatin1String(".");
}

}  // namespace

// False covers several outcomes: a library that cannot be loaded, which is the only one announced
// here, "ConfigVars" absent or returning false, `funcion` not found, or the job itself returning
// false.
bool EjecutarFuncionDLL(const QString &funcion, const QString &biblioteca) {
  // Lower case, as in LiberarDLL, so that one library spelled in two ways shares one entry and can
  // be found again for unloading.
  const QString clave = biblioteca.toLower();
  std::shared_ptr<QLibrary> lib = Cargadas().value(clave);
  if (!lib) {
    if (NombreSeguro(biblioteca)) {
      lib = std::make_shared<QLibrary>(CarpetaEjecutable() + biblioteca);
      if (!lib->load()) lib.reset();
    }
    if (!lib) {
      AvisarError(QStringLiteral("No es posible ubicar el archivo '") + biblioteca +
                   QStringLiteral("'. Proceso cancelado"));
      return false;
    }
    Cargadas().insert(clave, lib);
  }

  using ConfigVarsFn = bool (*)(const char *, const char *, const char *, const char *,
                                const char *, const char *, const char *);
  using TrabajoFn = bool (*)();
  bool resultado = false;
  // resolve gives an untyped address and the cast checks nothing, so the library's "ConfigVars"
  // must take these seven texts in exactly this order. It runs before the job, which is not
  // started if it returns false.
  if (auto configVars = reinterpret_cast<ConfigVarsFn>(lib->resolve("ConfigVars"))) {
    // Named variables keep the UTF-8 bytes alive while the library holds pointers to them; they
    // last until the end of this block, and so through the job as well.
    const QByteArray datos = Contexto().RutaDatos.toUtf8(), original = Contexto().RutaOriginal.toUtf8(),
                     reportes = Contexto().RutaReportes.toUtf8(), exportar = Contexto().RutaExportar.toUtf8(),
                     historicos = Contexto().RutaHistoricos.toUtf8(), respaldos = Contexto().RutaRespaldos.toUtf8(),
                     control = Contexto().ArchivoControl().toUtf8();
    if (configVars(datos.constData(), original.constData(), reportes.constData(),
                   exportar.constData(), historicos.constData(), respaldos.constData(),
                   control.constData())) {
      // The jobs that need the data folder to themselves (closing the month, restoring) see
      // this program as one more station while its idle connection holds the folder.
      plat::Database::Release(Contexto().RutaDatos);
      if (auto trabajo = reinterpret_cast<TrabajoFn>(lib->resolve(funcion.toUtf8().constData())))
        resultado = trabajo();
    }
  }
  // Must come after the job has returned, since unloading can make the resolved addresses invalid.
  // The next call loads the library again.
  LiberarDLL(biblioteca);
  return resultado;
}

void LiberarDLL(const QString &biblioteca) {
  // The entry leaves the table before the unload, so no later call finds an unloaded library
  // there. A name that was not loaded does nothing.
  const std::shared_ptr<QLibrary> lib = Cargadas().take(biblioteca.toLower());
  if (lib) lib->unload();
}

QString CarpetaPrograma() {
  // An assigned folder wins over the executable's own. It does not change where libraries or the
  // default data folders are looked for, as those use CarpetaEjecutable.
  const QString asignada = Contexto().CarpetaPrograma;
  return asignada.isEmpty() ? QCoreApplication::applicationDirPath() : asignada;
}

void AsignarCarpetaPrograma(const QString &carpeta) { Contexto().CarpetaPrograma = carpeta; }

QString ArchivoInstruccionesPredeterminado() {
  return QDir(CarpetaPrograma()).filePath(QStringLiteral("actinfo.txt"));
}
