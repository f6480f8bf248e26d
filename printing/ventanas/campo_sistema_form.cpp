#include "printing/ventanas/campo_sistema_form.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
