/*
 * Moves a shop's settings between control.ini and the text fields a person edits. Cargar fills the
 * fields as text, Validar checks them without changing them, and Grabar runs Validar and then
 * converts the same texts to their stored form inside one file update. Cargar has to come first:
 * it also fills the copies list that is checked and written, and the defined emulations that the
 * chosen ones are compared with.
 */
#include "utilities/propiedades.h"

#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "platform/inifile.h"

namespace {

const QString kEmpresa = QStringLiteral("Datos Empresa");
const QString kConfiguracion = QStringLiteral("Configuración");
const QString kDescuentos = QStringLiteral("Descuento Facturas");
const QString kEmulaciones = QStringLiteral("Emulaciones DOS");
const QString kProceso = QStringLiteral("ProcesoImpresión");

struct TDocumentoCopias {
  const char *clave, *titulo;
};
// The order here becomes the order of Copias: index 0 is "Copias_FacturaV" and index 3
// "Copias_NotentV". Code that picks an entry by index, as the tests do, depends on it.
const TDocumentoCopias kDocumentos[] = {
    {"Copias_FacturaV", "Facturas de venta"},       {"Copias_DevolV", "Devoluciones de venta"},
    {"Copias_PresupV", "Presupuestos"},             {"Copias_NotentV", "Notas de entrega de venta"},
    {"Copias_FacturaC", "Facturas de compra"},      {"Copias_DevolC", "Devoluciones de compra"},
    {"Copias_OrdenDeC", "Órdenes de compra"},       {"Copias_NotentC", "Notas de entrega de compra"},
    {"Copias_CXC", "Operaciones de cuentas por cobrar"}, {"Copias_CXP", "Operaciones de cuentas por pagar"},
};

[[noreturn]] void Rechazar(const QString &que, const QString &valor) {
  throw ETarsel(TextoMensajeFmt(2840, {que, valor}), 2840);
}

// A number in the program's format within [minimo, maximo].
double Numero(const QString &que, const QString &texto, double minimo, double maximo) {
  double v = 0;
  // Both limits are accepted: a rate of 0 or 100 passes, 101 does not.
  if (!TextoANumero(texto, v) || v < minimo || v > maximo) Rechazar(que, texto);
  return v;
}

QString Limpio(const QString &texto) { return texto.trimmed(); }

}  // namespace

const QStringList &TPropiedadesGenerales::ClavesEmpresa() {
  static const QStringList claves = {QStringLiteral("Nombre"),    QStringLiteral("R.I.F."),
                                     QStringLiteral("N.I.T."),    QStringLiteral("Direccion"),
                                     QStringLiteral("Telefonos"), QStringLiteral("Fax")};
  return claves;
}

void TPropiedadesGenerales::Cargar(const QString &control) {
  const plat::IniDocument ini = plat::IniFile::Load(control);
  Empresa.clear();
  for (const QString &c : ClavesEmpresa()) Empresa << ini.value(kEmpresa, c);
  Impuesto = ini.value(kConfiguracion, QStringLiteral("Impuesto"));
  for (int i = 0; i < 3; ++i) {
    // "2;500;7.5" splits into range number, minimum and percentage, and the number is skipped. An
    // absent key gives one empty part; value() answers an empty text beyond the end, so the range
    // reads as empty.
    const QStringList partes = ini.value(kDescuentos, QStringLiteral("Rango%1").arg(i + 1)).split(QLatin1Char(';'));
    Rangos[i] = {partes.value(1).trimmed(), partes.value(2).trimmed()};
  }
  Copias.clear();
  for (const TDocumentoCopias &d : kDocumentos) {
    const QString valor = ini.value(kConfiguracion, QString::fromUtf8(d.clave)).trimmed();
    Copias << TCopiasDocumento{QString::fromUtf8(d.clave), QString::fromUtf8(d.titulo),
                               valor.isEmpty() ? QStringLiteral("1") : valor};
  }
  EmulacionesDefinidas.clear();
  for (const QString &s : ini.sections())
    if (ini.contains(s, kProceso)) EmulacionesDefinidas << s;
  Emulaciones.clear();
  for (const QString &k : ini.keys(kEmulaciones)) {
    const QString nombre = ini.value(kEmulaciones, k).trimmed();
    if (!nombre.isEmpty()) Emulaciones << nombre;
  }
}

void TPropiedadesGenerales::Validar() const {
  // The size is settled first because the loop below and Grabar pair Empresa with ClavesEmpresa by
  // index.
  if (Empresa.size() != ClavesEmpresa().size()) Rechazar(QStringLiteral("Datos de la empresa"), QString());
  if (Limpio(Empresa.value(0)).isEmpty()) Rechazar(QStringLiteral("Nombre"), Empresa.value(0));
  // A line break would carry the rest of the value onto a new line of the file, where
  // "A\n[Cierre]" could read as another section. The 120 characters are counted before trimming.
  for (int i = 0; i < Empresa.size(); ++i)
    if (Empresa.at(i).contains(QLatin1Char('\n')) || Empresa.at(i).contains(QLatin1Char('\r')) || Empresa.at(i).size() > 120)
      Rechazar(ClavesEmpresa().at(i), Empresa.at(i));
  Numero(QStringLiteral("Impuesto"), Impuesto, 0, 100);
  // The ranges are read in order and one that is missing zeroes them all: all three or none.
  int dados = 0;
  // A range counts as given when either of its texts is filled, so a single half-filled range
  // makes dados 1 and is refused.
  for (const TRangoTexto &r : Rangos) dados += !(Limpio(r.minimo).isEmpty() && Limpio(r.porcentaje).isEmpty());
  if (dados != 0 && dados != 3) Rechazar(QStringLiteral("Rangos de descuento"), QString::number(dados));
  for (int i = 0; dados == 3 && i < 3; ++i) {
    const QString que = QStringLiteral("Rango %1").arg(i + 1);
    Numero(que, Rangos[i].minimo, 0, 1e12);
    Numero(que, Rangos[i].porcentaje, 0, 100);
  }
  for (const TCopiasDocumento &c : Copias) {
    bool ok = false;
    // Only whole numbers convert: "2.5" leaves ok false, while " 3 " passes once trimmed.
    const int n = Limpio(c.valor).toInt(&ok);
    if (!ok || n < 1 || n > 99) Rechazar(c.titulo, c.valor);
  }
  for (const QString &e : Emulaciones)
    if (!EmulacionesDefinidas.contains(e)) Rechazar(QStringLiteral("Emulaciones"), e);
}

void TPropiedadesGenerales::Grabar(const QString &control) const {
  Validar();
  const bool ok = plat::IniFile::Update(control, [this](plat::IniDocument &d) {
    for (int i = 0; i < ClavesEmpresa().size(); ++i) d.setValue(kEmpresa, ClavesEmpresa().at(i), Limpio(Empresa.at(i)));
    double impuesto = 0;
    TextoANumero(Impuesto, impuesto);
    d.setValue(kConfiguracion, QStringLiteral("Impuesto"), QString::number(impuesto, 'g', 10));
    for (int i = 0; i < 3; ++i) {
      const QString clave = QStringLiteral("Rango%1").arg(i + 1);
      double minimo = 0, porcentaje = 0;
      // "100" and "5" in the first slot are stored as "1;100;5", the layout Cargar splits. The 15
      // digits keep a minimum of up to 1e12 out of exponent form; with 10, 1000000000000 would be
      // written "1e+12".
      if (TextoANumero(Rangos[i].minimo, minimo) && TextoANumero(Rangos[i].porcentaje, porcentaje))
        d.setValue(kDescuentos, clave, QStringLiteral("%1;%2;%3").arg(i + 1).arg(QString::number(minimo, 'g', 15),
                                                                               QString::number(porcentaje, 'g', 10)));
      else
        d.setValue(kDescuentos, clave, QString());
    }
    for (const TCopiasDocumento &c : Copias) d.setValue(kConfiguracion, c.clave, QString::number(Limpio(c.valor).toInt()));
    // Keys are numbered again from 1, so the old section goes first; otherwise going from three
    // emulations to two would leave the old key 3 behind.
    d.removeSection(kEmulaciones);
    for (int i = 0; i < Emulaciones.size(); ++i) d.setValue(kEmulaciones, QString::number(i + 1), Emulaciones.at(i));
  });
  if (!ok) throw ETarsel(TextoMensajeFmt(1102, {control}), 1102);
}
