#include "core/base/configuracion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/registry.h"

namespace {

const QString kConfiguracion = QStringLiteral("Configuración");
const QString kDescuento = QStringLiteral("Descuento Facturas");
const QString kCierre = QStringLiteral("Cierre");

QString CarpetaPrograma() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

QString ArchivoControlDe(const QString &carpeta) { return carpeta + QStringLiteral("/control.ini"); }

// The text of an INI value as a number written with "." as the decimal separator.
bool LeerNumero(const QString &texto, double &valor) {
  bool ok = false;
  valor = texto.trimmed().toDouble(&ok);
  return ok && std::isfinite(valor);
}

// "<anything>;<minimum amount>;<percent>"
bool LeerRango(QString texto, TRangoDescuento &rango) {
  ExtraerToken(texto, QStringLiteral(";"), true);
  double minimo = 0, porcentaje = 0;
  if (!LeerNumero(ExtraerToken(texto, QStringLiteral(";"), true), minimo)) return false;
  if (!LeerNumero(ExtraerToken(texto, QStringLiteral(";"), true), porcentaje)) return false;
  rango.Minimo = minimo;
  rango.Porcentaje = static_cast<double>(porcentaje * 0.01L);
  return true;
}

void LeerRangosDescuento() {
  TRangoDescuento leidos[3];
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i)
    ok = LeerRango(LeerIni(ArchivoControl, kDescuento, QStringLiteral("Rango%1").arg(i + 1)), leidos[i]);
  for (int i = 0; i < 3; ++i) RangoDescuento[i] = ok ? leidos[i] : TRangoDescuento{};
}

// Today's month and year as the six digits MMYYYY.
QString MesActualTexto() {
  const QDate hoy = plat::Today();
  return RellenarCeros(AlinearDerecha(QString::number(hoy.month()) + QString::number(hoy.year()), 6), 6);
}

// A whole number written in the settings; anything else is an error of the caller's reading.
int Entero(const QString &texto) {
  bool ok = false;
  const int v = texto.trimmed().toInt(&ok);
  if (!ok) throw ETarsel(texto);
  return v;
}

}  // namespace

bool HayUsuarioIdentificado() { return Usuario && Usuario->Conectado(); }

namespace {
// A name without a folder means the Windows folder's INI file ("Win.ini" itself, or another file
// beside it).
QString RutaIni(const QString &archivo) {
  QString ruta = archivo;
  ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (ruta.contains(QLatin1Char('/'))) return ruta;
  const QString winIni = plat::WinIniPath();
  return ruta.compare(QStringLiteral("win.ini"), Qt::CaseInsensitive) == 0
             ? winIni
             : QFileInfo(winIni).absolutePath() + QLatin1Char('/') + ruta;
}
}  // namespace

QString LeerIni(const QString &archivo, const QString &seccion, const QString &clave) {
  return plat::IniFile::Read(RutaIni(archivo), seccion, clave, QString());
}

void EscribirIni(const QString &archivo, const QString &seccion, const QString &clave,
                 const QString &valor) {
  const QString ruta = RutaIni(archivo);
  if (!plat::IniFile::Write(ruta, seccion, clave, valor))
    throw ETarsel(TextoMensajeFmt(1102, {ruta}), 1102);
}

bool CargarConfiguracion() {
  try {
    if (!plat::Registry::KeyExists()) {
      MostrarError(QStringLiteral(
          "No se posible ubicar la ruta de acceso que contiene los datos/reportes del sistema. "
          "Tarsel no está correctamente instalado"));
      return true;
    }
    auto carpeta = [](const QString &nombre, const QString &porDefecto) {
      QString valor = plat::Registry::Value(nombre);
      return valor.isEmpty() ? CarpetaPrograma() + porDefecto : valor;
    };
    RutaDatos = carpeta(QStringLiteral("Datos"), QStringLiteral("Datos"));
    RutaOriginal = carpeta(QStringLiteral("Original"), QStringLiteral("Original"));
    RutaReportes = carpeta(QStringLiteral("Reportes"), QStringLiteral("Reportes"));
    RutaExportar = carpeta(QStringLiteral("Exportar"), QStringLiteral("Exportar"));
    RutaHistoricos = carpeta(QStringLiteral("Historicos"), QStringLiteral("Historico"));
    RutaRespaldos = carpeta(QStringLiteral("Respaldos"), QStringLiteral("Respaldos"));
    ArchivoControl = ArchivoControlDe(RutaDatos);
    TasaImpuesto = 0;

    if (!QFileInfo(RutaDatos).isDir()) return true;

    // The original also pointed the database engine's net files at the data folder here;
    // the data engine keeps its own lock state inside the data folder, so nothing is set.

    double impuesto = 0;
    if (LeerNumero(LeerIni(ArchivoControl, kConfiguracion, QStringLiteral("Impuesto")), impuesto))
      TasaImpuesto = static_cast<float>(impuesto * 0.01L);

    LeerRangosDescuento();
    return true;
  } catch (...) {
    return false;
  }
}

QString DatoEmpresa(const QString &clave) {
  const QString carpeta = ModoHistorico() ? CarpetaDatosActual : RutaDatos;
  if (carpeta.isEmpty()) return QString();
  return LeerIni(ArchivoControlDe(carpeta), SeccionDatosEmpresa, clave);
}

void AsignarDatoEmpresa(const QString &clave, const QString &valor) {
  const QString carpeta = ModoHistorico() ? CarpetaDatosActual : RutaDatos;
  EscribirIni(ArchivoControlDe(carpeta), SeccionDatosEmpresa, clave, valor);
}

bool CierreMensualFallido() {
  return LeerIni(ArchivoControl, kCierre, QStringLiteral("N7")) == QLatin1String("1");
}

bool VerificarMesDeTrabajo() {
  if (ModoHistorico()) return true;
  try {
    if (CierreMensualFallido()) {
      MostrarMensaje(1087);
      return false;
    }
    const QString mt = LeerIni(ArchivoControl, kCierre, QStringLiteral("MT"));
    if (mt == QLatin1String("99999")) {
      EscribirIni(ArchivoControl, kCierre, QStringLiteral("MT"), MesActualTexto());
      return true;
    }
    const QDate hoy = plat::Today();
    const QString mes = mt.mid(0, 2);
    if (Entero(mes) != hoy.month()) {
      MostrarError(TextoMensaje(1088) + mes);
      return false;
    }
    const QString anio = mt.mid(2, 4);
    if (Entero(anio) != hoy.year()) {
      MostrarError(TextoMensaje(1089) + anio);
      return false;
    }
    if (!HayUsuarioIdentificado()) {
      MostrarMensaje(1157);
      return false;
    }
    return true;
  } catch (...) {
    MostrarMensaje(1158);
    return false;
  }
}

int MesDeTrabajo() {
  try {
    const QString mt = LeerIni(ArchivoControl, kCierre, QStringLiteral("MT"));
    if (mt == QLatin1String("99999")) {
      EscribirIni(ArchivoControl, kCierre, QStringLiteral("MT"), MesActualTexto());
      return 0;
    }
    return Entero(mt.mid(0, 2));
  } catch (...) {
    MostrarMensaje(1158);
    return 0;
  }
}

void CambiarMesHistorico(const QString &carpeta) {
  if (carpeta.isEmpty()) {
    // Leaving a consultation that never began would lose the data folder.
    if (!ModoHistorico()) return;
    RutaDatos = CarpetaDatosActual;
    ArchivoControl = ArchivoControlDe(RutaDatos);
    CarpetaDatosActual.clear();
    return;
  }
  // Going from one closed month to another keeps the live folder to come back to.
  if (!ModoHistorico()) CarpetaDatosActual = RutaDatos;
  RutaDatos = carpeta;
  ArchivoControl = ArchivoControlDe(carpeta);
  const QString mt = LeerIni(ArchivoControl, kCierre, QStringLiteral("MT")).left(6);
  bool okMes = false, okAnio = false;
  const int mes = mt.mid(0, 2).trimmed().toInt(&okMes);
  const int anio = mt.mid(2, 4).trimmed().toInt(&okAnio);
  if (okMes && okAnio) {
    MesTrabajoHistoricoMes = mes;
    MesTrabajoHistoricoAnio = anio;
  }
}

QString NombreMesHistorico(const QString &nombre) {
  const int i = AbreviaturasMeses.indexOf(nombre.mid(5, 3).toUpper());
  if (i < 0) return QString();
  return QStringLiteral("Mes de ") + NombresMeses.at(i) + QStringLiteral(" de ") + nombre.left(4);
}

QDateTime FechaDeTrabajo() {
  const QDateTime ahora = plat::Now();
  if (!ModoHistorico()) return ahora;
  // Today's day may not exist in the consulted month (the 31st in a month of 30 days): the
  // month's last day keeps the date inside that month.
  const QDate primero(MesTrabajoHistoricoAnio, MesTrabajoHistoricoMes, 1);
  if (!primero.isValid()) return ahora;
  const int dia = std::min(ahora.date().day(), primero.daysInMonth());
  return QDateTime(QDate(MesTrabajoHistoricoAnio, MesTrabajoHistoricoMes, dia), ahora.time());
}

namespace {

QHash<QString, std::shared_ptr<QLibrary>> &Cargadas() {
  static QHash<QString, std::shared_ptr<QLibrary>> cargadas;
  return cargadas;
}

// Only a plain library name is accepted, so the library always comes from the program's folder.
bool NombreSeguro(const QString &biblioteca) {
  return !biblioteca.isEmpty() && !biblioteca.contains(QLatin1Char('/')) &&
         !biblioteca.contains(QLatin1Char('\\')) && biblioteca != QLatin1String("..") &&
         biblioteca != QLatin1String(".");
}

}  // namespace

bool EjecutarFuncionDLL(const QString &funcion, const QString &biblioteca) {
  const QString clave = biblioteca.toLower();
  std::shared_ptr<QLibrary> lib = Cargadas().value(clave);
  if (!lib) {
    if (NombreSeguro(biblioteca)) {
      lib = std::make_shared<QLibrary>(CarpetaPrograma() + biblioteca);
      if (!lib->load()) lib.reset();
    }
    if (!lib) {
      MostrarError(QStringLiteral("No es posible ubicar el archivo '") + biblioteca +
                   QStringLiteral("'. Proceso cancelado"));
      return false;
    }
    Cargadas().insert(clave, lib);
  }

  using ConfigVarsFn = bool (*)(const char *, const char *, const char *, const char *,
                                const char *, const char *, const char *);
  using TrabajoFn = bool (*)();
  bool resultado = false;
  if (auto configVars = reinterpret_cast<ConfigVarsFn>(lib->resolve("ConfigVars"))) {
    const QByteArray datos = RutaDatos.toUtf8(), original = RutaOriginal.toUtf8(),
                     reportes = RutaReportes.toUtf8(), exportar = RutaExportar.toUtf8(),
                     historicos = RutaHistoricos.toUtf8(), respaldos = RutaRespaldos.toUtf8(),
                     control = ArchivoControl.toUtf8();
    if (configVars(datos.constData(), original.constData(), reportes.constData(),
                   exportar.constData(), historicos.constData(), respaldos.constData(),
                   control.constData())) {
      if (auto trabajo = reinterpret_cast<TrabajoFn>(lib->resolve(funcion.toUtf8().constData())))
        resultado = trabajo();
    }
  }
  LiberarDLL(biblioteca);
  return resultado;
}

void LiberarDLL(const QString &biblioteca) {
  const std::shared_ptr<QLibrary> lib = Cargadas().take(biblioteca.toLower());
  if (lib) lib->unload();
}
