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
constexpr int kTipoPorPosicion[rpt::kSysDataTypeCount] = {1, 0, 2, 5, 6, 3, 4, 7, 8, 9, 10, 11, 12};

}  // namespace

QString ClaveDatoEmpresa(rpt::SysDataType tipo) {
  switch (tipo) {
    case rpt::SysDataType::NameRegister: return QStringLiteral("Nombre");
    case rpt::SysDataType::Rif: return QStringLiteral("R.I.F.");
    case rpt::SysDataType::Nit: return QStringLiteral("N.I.T.");
    case rpt::SysDataType::Direccion: return QStringLiteral("Direccion");
    case rpt::SysDataType::Telefono: return QStringLiteral("Telefonos");
    case rpt::SysDataType::Fax: return QStringLiteral("Fax");
    default: return QString();
  }
}

rpt::CompanyValue ValoresEmpresa() {
  return [](rpt::SysDataType tipo) {
    const QString clave = ClaveDatoEmpresa(tipo);
    return clave.isEmpty() ? QString() : DatoEmpresa(clave);
  };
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

rpt::SysDataType TipoCampoSistema(int posicion) {
  if (posicion < 0 || posicion >= rpt::kSysDataTypeCount) return rpt::SysDataType::Date;
  return static_cast<rpt::SysDataType>(kTipoPorPosicion[posicion]);
}

int PosicionCampoSistema(rpt::SysDataType tipo) {
  for (int i = 0; i < rpt::kSysDataTypeCount; ++i)
    if (kTipoPorPosicion[i] == static_cast<int>(tipo)) return i;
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
  DataFieldComboBox->setCurrentIndex(PosicionCampoSistema(e.data));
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
  e.data = TipoCampoSistema(DataFieldComboBox->currentIndex());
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
