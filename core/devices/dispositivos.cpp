#include "core/devices/dispositivos.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "core/base/numeros.h"
#include "core/base/contexto.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/registry.h"
#include "platform/serial/serial.h"

namespace {

const QString kGaveta = QStringLiteral("Gaveta");
const QString kDisplay = QStringLiteral("Display");
constexpr int kAnchoLinea = 20;

QString ValorGaveta(const char *nombre) {
  return plat::Registry::Value(QString::fromLatin1(nombre), kGaveta);
}
QString ValorDisplay(const char *nombre) {
  return plat::Registry::Value(QString::fromLatin1(nombre), kDisplay);
}

std::optional<int> Entero(const QString &texto) {
  bool ok = false;
  const int n = texto.trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// "0" none, "1" odd, "2" even, "3" mark, "4" space, by the first character.
std::optional<plat::Parity> Paridad(const QString &texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return std::nullopt;
  switch (t.at(0).unicode()) {
    case '0': return plat::Parity::None;
    case '1': return plat::Parity::Odd;
    case '2': return plat::Parity::Even;
    case '3': return plat::Parity::Mark;
    case '4': return plat::Parity::Space;
    default: return std::nullopt;
  }
}

std::optional<plat::StopBits> BitsParada(const QString &texto) {
  const QString t = texto.trimmed();
  if (t == QLatin1String("1")) return plat::StopBits::One;
  if (t == QLatin1String("1.5")) return plat::StopBits::OneAndHalf;
  if (t == QLatin1String("2")) return plat::StopBits::Two;
  return std::nullopt;
}

// The drawer's command: decimal byte values separated by single blanks; empty is BEL. Any
// token that is not a byte value spoils the whole command (nothing must reach the drawer
// that was not meant for it).
std::optional<QByteArray> ComandoApertura(const QString &texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return QByteArray(1, '\x07');
  QByteArray comando;
  for (const QString &parte : t.split(QLatin1Char(' '))) {
    bool ok = false;
    const int n = parte.toInt(&ok, 10);
    if (!ok || parte.trimmed() != parte || n < 0 || n > 255) return std::nullopt;
    comando.append(static_cast<char>(n));
  }
  return comando;
}

// One line of the display in the device's code page, exactly 20 bytes.
QByteArray Linea(const QString &texto) {
  QByteArray b = plat::ToWindows1252(texto).left(kAnchoLinea);
  return b.leftJustified(kAnchoLinea, ' ');
}

bool TieneCentimos(double valor) {
  const double redondo = RedondearDosDecimales(valor);
  return redondo != std::trunc(redondo);
}

// A number wider than its field loses its last characters (the cents first), so that a line
// never runs past 20 characters and the display keeps its two lines.
QString IzquierdaEn(const QString &numero, int ancho) {
  return numero.left(ancho).leftJustified(ancho, QLatin1Char(' '));
}
QString DerechaEn(const QString &numero, int ancho) {
  return numero.left(ancho).rightJustified(ancho, QLatin1Char(' '));
}

QString LineaImportes(double total, double monto) {
  if (monto > 100000 && TieneCentimos(monto)) return DerechaEn(FormatearMonto(monto), kAnchoLinea);
  const QString inicio = QLatin1Char('<') + IzquierdaEn(FormatearMonto(total), 9) + QLatin1Char('>');
  if (monto <= 100000) return inicio + DerechaEn(FormatearMonto(monto), 9);
  // Three blanks and the whole amount, which above 100000 has six digits: the same 9
  // characters as above. A longer amount takes the blanks before it loses digits.
  return inicio + DerechaEn(FormatoFijo(monto, 0), 9);
}

// A value the port cannot take is reported in a plain box: it is a setup remark for whoever
// configured the workstation, not an error of the sale.
void AvisarConfiguracion(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::None;
  r.buttons = {plat::Button::Ok};
  plat::ShowMessage(r);
}

}  // namespace

void AbrirGaveta() {
  try {
    if (!plat::Registry::KeyExists(kGaveta)) return;
    if (ValorGaveta("UsaGaveta") != QLatin1String("SI")) return;
    const QString puerto = ValorGaveta("Puerto");
    const auto comando = ComandoApertura(ValorGaveta("ComandoApertura"));
    if (!comando) return;
    const QString ruta = plat::PortDevicePath(puerto);
    const bool escrito = plat::WriteToDevice(ruta, *comando + QByteArrayLiteral("\r\n"));
    if (puerto.contains(QLatin1String("LPT"), Qt::CaseInsensitive) || escrito) return;

    plat::LineSettings ajustes;
    ajustes.baudRate = Entero(ValorGaveta("Baudios"));
    ajustes.parity = Paridad(ValorGaveta("Paridad"));
    ajustes.dataBits = Entero(ValorGaveta("Bit_Dato"));
    ajustes.stopBits = BitsParada(ValorGaveta("Bit_Parada"));
    plat::WriteToSerialDevice(ruta, ajustes, *comando);
  } catch (...) {
    // The drawer simply does not open.
  }
}

void AbrirDisplay() {
  if (Contexto().Display) return;
  if (!plat::Registry::KeyExists(kDisplay)) return;
  if (ValorDisplay("UsaDisplay") != QLatin1String("SI")) return;

  auto puerto = std::make_unique<plat::SerialPort>();
  const QString nombre = ValorDisplay("Puerto");
  if (plat::ComPortNumber(nombre) == 0) {
    AvisarConfiguracion(QStringLiteral("El puerto del display \"%1\" no es válido").arg(nombre));
    return;
  }
  puerto->setDevicePath(plat::PortDevicePath(nombre));

  static const int velocidades[] = {110,   300,   600,   1200,  2400,  4800,  9600,
                                    14400, 19200, 38400, 56000, 57600, 115200};
  const QString textoBaudios = ValorDisplay("Baudios");
  const auto baudios = Entero(textoBaudios);
  if (!baudios || std::find(std::begin(velocidades), std::end(velocidades), *baudios) ==
                      std::end(velocidades) ||
      !puerto->setBaudRate(*baudios)) {
    AvisarConfiguracion(QStringLiteral("La velocidad del display \"%1\" no es válida").arg(textoBaudios));
    return;
  }
  const QString textoBits = ValorDisplay("Bit_Dato");
  const auto bits = Entero(textoBits);
  if (!bits || !puerto->setDataBits(*bits)) {
    AvisarConfiguracion(
        QStringLiteral("Los bits de datos del display \"%1\" no son válidos").arg(textoBits));
    return;
  }
  puerto->setParity(Paridad(ValorDisplay("Paridad")).value_or(plat::Parity::None));
  puerto->setStopBits(BitsParada(ValorDisplay("Bit_Parada")).value_or(plat::StopBits::One));

  if (!puerto->open()) return;
  puerto->send(QByteArrayLiteral("\x1F\x40"));
  Contexto().Display = std::move(puerto);
}

bool DisplayAbierto() { return Contexto().Display != nullptr; }

void MostrarTextoDisplay(const QString &linea1, const QString &linea2) {
  if (!Contexto().Display) return;
  Contexto().Display->send(QByteArray(1, '\x0C') + Linea(linea1) + Linea(linea2));
}

void MostrarItemDisplay(const QString &descripcion, double total, double monto) {
  MostrarTextoDisplay(descripcion.toUpper(), LineaImportes(total, monto));
}

void CerrarDisplay() {
  if (!Contexto().Display) return;
  MostrarTextoDisplay(QStringLiteral("DISCULPE..."), QStringLiteral("CAJA CERRADA"));
  Contexto().Display->close();
  Contexto().Display.reset();
}

void AbrirDisplayConSaludo() {
  AbrirDisplay();
  MostrarTextoDisplay(QStringLiteral("DISCULPE..."), QStringLiteral("CAJA CERRADA"));
}
