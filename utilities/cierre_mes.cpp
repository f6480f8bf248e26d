#include "utilities/cierre_mes.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/configuracion.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"
#include "platform/inifile.h"
#include "utilities/comunes.h"

namespace {

const QString kCierre = QStringLiteral("Cierre");

void Corte(const char *paso) {
  static const QByteArray corte = qgetenv("TARSEL_CORTE_CIERRE");
  if (!corte.isEmpty() && corte == paso) ::raise(SIGKILL);
}

void Escribir(const QString &control, const std::function<void(plat::IniDocument &)> &cambio) {
  if (!plat::IniFile::Update(control, cambio)) throw ETarsel(TextoMensajeFmt(1102, {control}), 1102);
}

}  // namespace

TCierreMes::TCierreMes(QString datos, QString historicos)
    : datos_(std::move(datos)), historicos_(std::move(historicos)) {}

void TCierreMes::LeerMes() {
  const QString mt = plat::IniFile::Read(Control(datos_), kCierre, QStringLiteral("MT")).trimmed();
  bool bienMes = false, bienAnio = false;
  const int mes = mt.left(2).toInt(&bienMes);
  const int anio = mt.mid(2, 4).toInt(&bienAnio);
  if (mt.size() != 6 || !bienMes || !bienAnio || mes < 1 || mes > 12 || anio < 1)
    throw ETarsel(TextoMensaje(1158), 1158);
  mes_ = mes;
  anio_ = anio;
}

QString TCierreMes::NombreCarpeta() const {
  return QStringLiteral("%1-%2").arg(anio_, 4, 10, QLatin1Char('0')).arg(AbreviaturasMeses.value(mes_ - 1));
}

QString TCierreMes::CarpetaMes() const { return QDir(historicos_).filePath(NombreCarpeta()); }

QString TCierreMes::MesSiguiente() const {
  const int mes = mes_ == 12 ? 1 : mes_ + 1;
  const int anio = mes_ == 12 ? anio_ + 1 : anio_;
  return QStringLiteral("%1%2").arg(mes, 2, 10, QLatin1Char('0')).arg(anio, 4, 10, QLatin1Char('0'));
}

bool TCierreMes::Ejecutar() {
  LeerMes();
  std::unique_ptr<plat::Database::ExclusiveUse> exclusivo;
  try {
    exclusivo = plat::Database::TakeExclusive(datos_);
  } catch (const plat::DataError &e) {
    FalloDatos(2802, {datos_}, e);
  }
  if (!exclusivo) throw ETarsel(TextoMensajeFmt(2802, {datos_, TextoMensaje(2812)}), 2802);
  const QString nombreMes = NombresMeses.value(mes_ - 1) + QStringLiteral(" de ") + QString::number(anio_);
  if (ConfirmarCierre && !ConfirmarCierre(nombreMes)) return false;

  // From here on a closing that does not end leaves the modules stopped until it is run again.
  Escribir(Control(datos_), [](plat::IniDocument &d) { d.setValue(kCierre, QStringLiteral("N7"), QStringLiteral("1")); });
  try {
    Cerrar();
  } catch (const ETarsel &e) {
    throw ETarsel(TextoMensajeFmt(2803, {nombreMes, e.Texto()}), 2803);
  } catch (const std::exception &e) {
    // The server lost half-way is said in the user's words inside what the closing tells.
    const QString causa = EsServidorPerdido(e) ? TextoMensaje(527) : QString::fromUtf8(e.what());
    throw ETarsel(TextoMensajeFmt(2803, {nombreMes, causa}), 2803);
  }
  return true;
}

void TCierreMes::Cerrar() {
  Corte("inicio");
  if (historicos_.isEmpty() || !QDir().mkpath(historicos_)) throw ETarsel(TextoMensajeFmt(2806, {historicos_}), 2806);
  const QString final = CarpetaMes();
  const QString armado = QDir(historicos_).filePath(QStringLiteral(".cierre-") + NombreCarpeta());
  const QString aparte = QDir(historicos_).filePath(QStringLiteral(".anterior-") + NombreCarpeta());
  if (!BorrarCarpeta(armado)) throw ETarsel(TextoMensajeFmt(2806, {armado}), 2806);

  CopiarInstantanea(datos_, armado, [&](const QString &texto, int paso, int pasos) {
    if (paso == 1) Corte("copia");
    if (Avance) Avance(texto, paso, pasos + 1);
  });
  // The closed month's own settings: the month it holds, and no closing pending in it.
  Escribir(Control(armado), [](plat::IniDocument &d) { d.setValue(kCierre, QStringLiteral("N7"), QStringLiteral("0")); });
  QFile::remove(Control(armado) + QStringLiteral(".lck"));
  // The write keeps the old contents aside for the next one; a closed month is written no more,
  // and a stale copy saying a closing is pending (N7=1) has no place in it.
  QFile::remove(Control(armado) + QStringLiteral(".tmp"));
  Corte("verificacion");
  if (Avance) Avance(TextoMensaje(2813), 1, 1);
  VerificarCopia(armado);
  SincronizarCarpeta(armado);

  Corte("reemplazo");
  // A month closed once more (after a restore, or a closing cut short after the rename)
  // replaces its older picture.
  if (!BorrarCarpeta(aparte)) throw ETarsel(TextoMensajeFmt(2806, {aparte}), 2806);
  if (QFileInfo::exists(final)) {
    if (!QDir().rename(final, aparte)) throw ETarsel(TextoMensajeFmt(2806, {final}), 2806);
    Corte("intercambio");
  }
  if (!QDir().rename(armado, final)) throw ETarsel(TextoMensajeFmt(2806, {final}), 2806);
  SincronizarCarpeta(historicos_);
  BorrarCarpeta(aparte);

  Corte("mes");
  const QString siguiente = MesSiguiente();
  Escribir(Control(datos_), [&](plat::IniDocument &d) {
    d.setValue(kCierre, QStringLiteral("MT"), siguiente);
    d.setValue(kCierre, QStringLiteral("N7"), QStringLiteral("0"));
  });
}
