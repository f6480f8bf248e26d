/*
 * Translates between three ways of naming a system field: its stored ordinal, its position in the
 * dialog's list, and, for company data, the variable name kept in a layout. It also supplies the
 * vocabulary through which the report engine turns those variables into captions and values.
 * Company lookups go through the one table kCamposEmpresa, whose row number plus
 * kPrimerOrdinalEmpresa is the ordinal. The position table, the list of texts and the company
 * table must therefore keep matching orders and sizes.
 */
#include "printing/campo_sistema.h"

#include "core/base/configuracion.h"

namespace {

// List position -> kind ordinal: the engine's kinds come in the designer's own order.
constexpr int kTipoPorPosicion[] = {1, 0, 2, 5, 6, 3, 4, 7, 8, 9, 10, 11, 12};

// Links the name in a layout, the key handed to the data reader and the caption. Captions hold
// accents and are decoded as UTF-8; the other two are plain ASCII.
struct CampoEmpresa {
  const char *variable, *clave, *titulo;
};

// Ordinals 7 to 12, in order.
constexpr CampoEmpresa kCamposEmpresa[] = {
    {kCampoNombreEmpresa, "Nombre", "(Nombre de la Empresa)"},
    {kCampoRifEmpresa, "R.I.F.", "(R.I.F. de la Empresa)"},
    {kCampoNitEmpresa, "N.I.T.", "(N.I.T. de la Empresa)"},
    {kCampoDireccionEmpresa, "Direccion", "(Dirección de la Empresa)"},
    {kCampoTelefonoEmpresa, "Telefonos", "(Telefonos de la Empresa)"},
    {kCampoFaxEmpresa, "Fax", "(Fax de la Empresa)"},
};
// Company ordinals start right after the engine's kinds, at 7, which gives 13 in all. A new engine
// kind would move them and change the meaning of stored ordinals.
constexpr int kPrimerOrdinalEmpresa = rpt::kSysDataTypeCount;
constexpr int kTiposCampoSistema = kPrimerOrdinalEmpresa + 6;

// Row of the variable in kCamposEmpresa, ignoring case, or -1; callers test for -1 before
// indexing.
int IndiceEmpresa(const QString &variable) {
  for (int i = 0; i < 6; ++i)
    if (variable.compare(QLatin1String(kCamposEmpresa[i].variable), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

class Vocabulario : public rpt::Vocabulary {
 public:
  explicit Vocabulario(std::function<QString(const QString &)> dato) : dato_(std::move(dato)) {}
  QStringList variables() const override {
    QStringList v;
    for (const CampoEmpresa &c : kCamposEmpresa) v << QString::fromLatin1(c.variable);
    return v;
  }
  QString caption(const QString &variable) const override {
    const int i = IndiceEmpresa(variable);
    return i < 0 ? rpt::Vocabulary::caption(variable) : QString::fromUtf8(kCamposEmpresa[i].titulo);
  }
  // An unknown variable yields an empty text without calling the reader.
  QString value(const QString &variable) const override {
    const QString clave = ClaveDatoEmpresa(variable);
    return clave.isEmpty() ? QString() : dato_(clave);
  }
  rpt::ValueFormats formats() const override {
    rpt::ValueFormats f;
    f.date = QStringLiteral("dd/MM/yyyy");
    f.time = QStringLiteral("hh:mm:ss");
    f.dateTime = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    f.yes = QStringLiteral("Verdadero");
    f.no = QStringLiteral("Falso");
    return f;
  }

 private:
  std::function<QString(const QString &)> dato_;
};

}  // namespace

QString ClaveDatoEmpresa(const QString &variable) {
  const int i = IndiceEmpresa(variable);
  return i < 0 ? QString() : QString::fromLatin1(kCamposEmpresa[i].clave);
}

std::shared_ptr<const rpt::Vocabulary> VocabularioTarsel() {
  return std::make_shared<const Vocabulario>([](const QString &clave) { return DatoEmpresa(clave); });
}

// The function must be callable: an empty one throws when the first company value is asked for.
std::shared_ptr<const rpt::Vocabulary> VocabularioTarsel(std::function<QString(const QString &)> dato) {
  return std::make_shared<const Vocabulario>(std::move(dato));
}

// For qrsNit the row is 2, so the ordinal is 9.
int OrdinalCampoSistema(const rpt::SysData &e) {
  if (e.data != rpt::SysDataType::Variable) return static_cast<int>(e.data);
  const int i = IndiceEmpresa(e.variable);
  return i < 0 ? -1 : kPrimerOrdinalEmpresa + i;
}

// Ordinal 9 picks row 2, qrsNit. Anything outside 0 to 12 becomes a date, and the variable is
// cleared so that no old company name remains.
void FijarCampoSistema(rpt::SysData &e, int ordinal) {
  if (ordinal >= kPrimerOrdinalEmpresa && ordinal < kTiposCampoSistema) {
    e.setVariable(QString::fromLatin1(kCamposEmpresa[ordinal - kPrimerOrdinalEmpresa].variable));
  } else {
    e.data = ordinal >= 0 && ordinal < kPrimerOrdinalEmpresa ? static_cast<rpt::SysDataType>(ordinal) : rpt::SysDataType::Date;
    e.variable.clear();
  }
}

// Listed by position, so the fourth text, position 3, belongs to ordinal 5 in kTipoPorPosicion.
QStringList TextosCampoSistema() {
  return {QStringLiteral("Fecha"),
          QStringLiteral("Hora"),
          QStringLiteral("Fecha/Hora"),
          QStringLiteral("Número total de registros"),
          QStringLiteral("Número de registro actual"),
          QStringLiteral("Numero de página"),
          QStringLiteral("Titulo del Reporte"),
          QStringLiteral("Nombre de la Empresa"),
          QStringLiteral("Rif de la Empresa"),
          QStringLiteral("Nit de la Empresa"),
          QStringLiteral("Dirección de la Empresa"),
          QStringLiteral("Telefono de la Empresa"),
          QStringLiteral("Fax de la Empresa")};
}

int TipoCampoSistema(int posicion) {
  if (posicion < 0 || posicion >= kTiposCampoSistema) return static_cast<int>(rpt::SysDataType::Date);
  return kTipoPorPosicion[posicion];
}

// Searches the same table backwards: ordinal 5 gives position 3. An ordinal not found, such as -1,
// selects the first entry.
int PosicionCampoSistema(int ordinal) {
  for (int i = 0; i < kTiposCampoSistema; ++i)
    if (kTipoPorPosicion[i] == ordinal) return i;
  return 0;
}
