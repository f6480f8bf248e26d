/*
 * Translates between the stored names of the enumerations and their ordinals, and resets the
 * payment and totals records. The name and value functions share two helpers that work on a static
 * list, where the position of a name is its ordinal. A list must therefore keep the declared order
 * of its enumeration, or stored names would read back as other values.
 */
#include "core/base/tipos.h"

#include "platform/clock.h"

namespace {

// The bounds are tested first because QStringList::at requires a valid index, and a failed search
// hands out -1.
QString Nombre(const QStringList &nombres, int valor) {
  return valor >= 0 && valor < nombres.size() ? nombres.at(valor) : QString();
}

// Whole names are compared and blanks are not trimmed: "fcn" gives 8, " FCN" gives -1.
int Valor(const QStringList &nombres, const QString &nombre) {
  if (nombre.isEmpty()) return -1;
  for (int i = 0; i < nombres.size(); ++i)
    if (nombres.at(i).compare(nombre, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

const QStringList &NombresTransacciones() {
  static const QStringList n = {
      "NDB", "NCR", "FMN", "PAG", "CHD", "DCC", "DCP", "UKN", "FCN", "FCR", "LCM",
      "PAD", "PVT", "NET", "DEV", "OPI", "FCM", "DVC", "ODC", "NEC", "PLT", "PTO",
      "DEB", "CRD", "DEP", "CHQ", "TRF", "INI", "FIN", "ING", "EGR"};
  return n;
}

const QStringList &NombresSubSistemas() {
  static const QStringList n = {"VTA", "CMP", "CXC", "CXP", "CAJ"};
  return n;
}

const QStringList &NombresDenominaciones() {
  static const QStringList n = {"CN", "NC", "EX", "EP"};
  return n;
}

QString NombreTransaccion(int valor) { return Nombre(NombresTransacciones(), valor); }
int ValorTransaccion(const QString &nombre) { return Valor(NombresTransacciones(), nombre); }
QString NombreSubSistema(int valor) { return Nombre(NombresSubSistemas(), valor); }
int ValorSubSistema(const QString &nombre) { return Valor(NombresSubSistemas(), nombre); }
QString NombreDenominacion(int valor) { return Nombre(NombresDenominaciones(), valor); }
int ValorDenominacion(const QString &nombre) { return Valor(NombresDenominaciones(), nombre); }

void LimpiarFormaPago(TFormaPago &forma) {
  forma.Efectivo = 0;
  forma.Cheque = 0;
  forma.Tarjeta = 0;
  forma.NumeroCheque.clear();
  forma.NumeroTarjeta.clear();
  forma.TipoTarjeta.clear();
  forma.Credito = 0;
  forma.Reservado = 0;
  forma.DiasCredito = 0;
  forma.Retencion = 0;
  forma.Reservado2 = 0;
}

void InicializarDesglose(TDesgloseOperacion &desglose, int formato) {
  desglose.Emision = plat::Now();
  desglose.Nota.clear();
  if (formato == 1) {
    desglose.F1 = TDesgloseFormato1{};
  } else if (formato == 2) {
    // F2 shares its storage with F1, so clearing only these fields leaves the rest of the union as
    // it was.
    desglose.F2.TotalNeto = 0;
    desglose.F2.Impuesto = 0;
    desglose.F2.TotalOperacion = 0;
    desglose.F2.Indicador = 0;
  }
}
