#include "printing/campo_sistema.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/configuracion.h"

namespace {

// List position -> kind ordinal: the engine's kinds come in the designer's own order.
constexpr int kTipoPorPosicion[] = {1, 0, 2, 5, 6, 3, 4, 7, 8, 9, 10, 11, 12};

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
constexpr int kPrimerOrdinalEmpresa = rpt::kSysDataTypeCount;
constexpr int kTiposCampoSistema = kPrimerOrdinalEmpresa + 6;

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

std::shared_ptr<const rpt::Vocabulary> VocabularioTarsel(std::function<QString(const QString &)> dato) {
  return std::make_shared<const Vocabulario>(std::move(dato));
}

int OrdinalCampoSistema(const rpt::SysData &e) {
  if (e.data != rpt::SysDataType::Variable) return static_cast<int>(e.data);
  const int i = IndiceEmpresa(e.variable);
  return i < 0 ? -1 : kPrimerOrdinalEmpresa + i;
}

void FijarCampoSistema(rpt::SysData &e, int ordinal) {
  if (ordinal >= kPrimerOrdinalEmpresa && ordinal < kTiposCampoSistema) {
    e.setVariable(QString::fromLatin1(kCamposEmpresa[ordinal - kPrimerOrdinalEmpresa].variable));
  } else {
    e.data = ordinal >= 0 && ordinal < kPrimerOrdinalEmpresa ? static_cast<rpt::SysDataType>(ordinal) : rpt::SysDataType::Date;
    e.variable.clear();
  }
}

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

int PosicionCampoSistema(int ordinal) {
  for (int i = 0; i < kTiposCampoSistema; ++i)
    if (kTipoPorPosicion[i] == ordinal) return i;
  return 0;
}

TSysDataPropertyForm::TSysDataPropertyForm(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Campo del sistema"));
  TextEdit = new QLineEdit(this);
  DataFieldComboBox = new QComboBox(this);
  DataFieldComboBox->addItems(TextosCampoSistema());
  AutoSizeCheckbox = new QCheckBox(QStringLiteral("ajustar a lo ancho"), this);
  TransparentCheckBox = new QCheckBox(QStringLiteral("transparente"), this);
  AlignmentComboBox = new QComboBox(this);
  AlignmentComboBox->addItems({QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Centrado")});
  FuenteBtn = new QPushButton(QStringLiteral("&Fuente..."), this);
  ColorBtn = new QPushButton(QStringLiteral("&Color..."), this);
  AceptarBtn = new QPushButton(QStringLiteral("Aceptar"), this);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  AceptarBtn->setDefault(true);

  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Texto"), TextEdit);
  form->addRow(QStringLiteral("Tipo"), DataFieldComboBox);
  form->addRow(QStringLiteral("Alineación"), AlignmentComboBox);
  auto *checks = new QHBoxLayout;
  checks->addWidget(AutoSizeCheckbox);
  checks->addWidget(TransparentCheckBox);
  checks->addStretch();
  auto *dialogs = new QHBoxLayout;
  dialogs->addWidget(FuenteBtn);
  dialogs->addWidget(ColorBtn);
  dialogs->addStretch();
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AceptarBtn);
  buttons->addWidget(CancelarBtn);
  auto *main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addLayout(checks);
  main->addLayout(dialogs);
  main->addLayout(buttons);

  connect(AceptarBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(FuenteBtn, &QPushButton::clicked, this, [this] {
    QFont f(fuente_.family);
    f.setPointSizeF(fuente_.size);
    f.setBold(fuente_.bold);
    f.setItalic(fuente_.italic);
    f.setUnderline(fuente_.underline);
    f.setStrikeOut(fuente_.strikeOut);
    bool ok = false;
    const QFont elegida = QFontDialog::getFont(&ok, f, this);
    if (!ok) return;
    fuente_.family = elegida.family();
    fuente_.size = elegida.pointSizeF();
    fuente_.bold = elegida.bold();
    fuente_.italic = elegida.italic();
    fuente_.underline = elegida.underline();
    fuente_.strikeOut = elegida.strikeOut();
  });
  connect(ColorBtn, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(color_, this);
    if (c.isValid()) color_ = c;
  });
}

void TSysDataPropertyForm::Mostrar(const rpt::SysData &e) {
  TextEdit->setText(e.text);
  DataFieldComboBox->setCurrentIndex(PosicionCampoSistema(OrdinalCampoSistema(e)));
  DataFieldComboBox->setEnabled(!e.blockChange);
  AutoSizeCheckbox->setChecked(e.autoSize);
  TransparentCheckBox->setChecked(e.transparent);
  AlignmentComboBox->setCurrentIndex(e.alignment == rpt::Alignment::Right    ? 1
                                     : e.alignment == rpt::Alignment::Center ? 2
                                                                              : 0);
  fuente_ = e.font;
  color_ = e.background;
}

void TSysDataPropertyForm::Aplicar(rpt::SysData &e) const {
  e.text = TextEdit->text();
  FijarCampoSistema(e, TipoCampoSistema(DataFieldComboBox->currentIndex()));
  e.autoSize = AutoSizeCheckbox->isChecked();
  e.transparent = TransparentCheckBox->isChecked();
  const int a = AlignmentComboBox->currentIndex();
  e.alignment = a == 1 ? rpt::Alignment::Right : a == 2 ? rpt::Alignment::Center : rpt::Alignment::Left;
  e.font = fuente_;
  e.background = color_;
}

bool EditarCampoSistema(rpt::SysData &elemento, QWidget *owner) {
  TSysDataPropertyForm d(owner);
  d.Mostrar(elemento);
  if (d.exec() != QDialog::Accepted) return false;
  d.Aplicar(elemento);
  return true;
}
