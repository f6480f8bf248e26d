/*
 * Shows the cost and price adjustment of a product and lets the user change it. The figures live
 * in Ajuste, a TCambioCosto that does the calculating; the boxes only display it. When an edited
 * box is left, its value goes to Ajuste and Refrescar rewrites every box, since one change can
 * move the others. Ejecutar must load Ajuste before the dialog is shown, because FormShow fills
 * the window from it, and the caller's object changes only on acceptance.
 */
#include "purchases/ventanas/cambio_costo_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/formato_numerico.h"
#include "core/base/numeros.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"

namespace {

// The box is set to six decimals while the display formats passed in show two, so a value can
// carry more precision than the user sees.
TRxCalcEdit *Caja(QWidget *padre, const QString &nombre, const QString &formato) {
  auto *e = new TRxCalcEdit(padre);
  e->setObjectName(nombre);
  e->SetDecimalPlaces(6);
  e->SetDisplayFormat(formato);
  e->SetValue(0);
  return e;
}

// The order is shared by the row titles, the box arrays and the price index given to Ajuste, so
// all must change together. Index 2, for example, is "Mayor": its boxes go in row 2 + 3 = 5, where
// titulos[4] puts "Nuevo Precio Mayor".
const char *const kNombres[4] = {"Maximo", "Oferta", "Mayor", "Minimo"};

}  // namespace

TCambioCostoForm::TCambioCostoForm(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Ajuste de Precios"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
  const QString montos = QStringLiteral(",0.00;-,0.00");
  const QString porcentajes = QStringLiteral(",0.00%;-,0.00%");
  auto *rejilla = new QGridLayout;
  rejilla->addWidget(new QLabel(QStringLiteral(" Ajuste de precio")), 0, 0);
  rejilla->addWidget(new QLabel(QStringLiteral(" En Bolívares")), 0, 1);
  TituloME = new QLabel(QStringLiteral(" En Moneda extranjera"));
  rejilla->addWidget(TituloME, 0, 2);
  rejilla->addWidget(new QLabel(QStringLiteral("  Incremento")), 0, 3, 1, 2);
  const char *titulos[6] = {"Costo anterior", "Nuevo Costo", "Nuevo Precio Máximo", "Nuevo Precio Oferta",
                            "Nuevo Precio Mayor", "Nuevo Precio Mínimo"};
  for (int i = 0; i < 6; ++i) rejilla->addWidget(new QLabel(QString::fromUtf8(titulos[i])), i + 1, 0);
  PanelCostoAnterior = new QLabel(QStringLiteral("Bs 0.00 "));
  PanelCostoAnterior->setObjectName(QStringLiteral("PanelCostoAnterior"));
  PanelCostoAnterior->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  rejilla->addWidget(PanelCostoAnterior, 1, 1);
  PanelCostoAnteriorME = new QLabel(QStringLiteral(" 0.00 "));
  PanelCostoAnteriorME->setObjectName(QStringLiteral("PanelCostoAnteriorME"));
  PanelCostoAnteriorME->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  rejilla->addWidget(PanelCostoAnteriorME, 1, 2);
  ENuevoCosto = Caja(this, QStringLiteral("ENuevoCosto"), montos);
  ENuevoCostoME = Caja(this, QStringLiteral("ENuevoCostoME"), montos);
  rejilla->addWidget(ENuevoCosto, 2, 1);
  rejilla->addWidget(ENuevoCostoME, 2, 2);
  rejilla->addWidget(new QLabel(QStringLiteral("Utilidad Actual")), 1, 3);
  rejilla->addWidget(new QLabel(QStringLiteral("Utilidad Anterior")), 1, 4);
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::fromLatin1(kNombres[i]);
    ENuevosPrecios[i] = Caja(this, QStringLiteral("ENuevoPrecio") + n, montos);
    ENuevosPreciosME[i] = Caja(this, QStringLiteral("ENuevoPrecio") + n + QStringLiteral("ME"), montos);
    EIncrementos[i] = Caja(this, QStringLiteral("EIncrementoPrecio") + n, porcentajes);
    EIncrementosA[i] = Caja(this, QStringLiteral("EIncrementoPrecio") + n + QStringLiteral("A"), porcentajes);
    // The previous margins are for reference: without focus they are skipped when Enter or Tab
    // moves on, and they get no AlSalir handler.
    EIncrementosA[i]->setReadOnly(true);
    EIncrementosA[i]->setFocusPolicy(Qt::NoFocus);
    rejilla->addWidget(ENuevosPrecios[i], i + 3, 1);
    rejilla->addWidget(ENuevosPreciosME[i], i + 3, 2);
    rejilla->addWidget(EIncrementos[i], i + 3, 3);
    rejilla->addWidget(EIncrementosA[i], i + 3, 4);
  }
  // The foreign-currency column is shown only for a product priced in another currency.
  PanelME1 = TituloME;
  PanelME2 = ENuevoCostoME;
  ActualizarPreciosAUtilidadAnterior =
      new QPushButton(QStringLiteral("&Haga clic para actualizar precios con utilidad anterior"));
  ActualizarPreciosAUtilidadAnterior->setFlat(true);
  NuevoBtn = new QPushButton(QStringLiteral("Ayuda"));
  CerrarBtn = new QPushButton(QStringLiteral("Cancelar"));
  RegistrarBtn = new QPushButton(QStringLiteral("F9 · Aceptar"));
  auto *botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(NuevoBtn);
  botones->addWidget(CerrarBtn);
  botones->addWidget(RegistrarBtn);
  auto *principal = new QVBoxLayout(this);
  principal->addLayout(rejilla);
  principal->addWidget(ActualizarPreciosAUtilidadAnterior);
  principal->addLayout(botones);

  AlSalir(ENuevoCosto, [this](double v) { Ajuste.AsignarCosto(v); });
  AlSalir(ENuevoCostoME, [this](double v) { Ajuste.AsignarCostoME(v); });
  for (int i = 0; i < 4; ++i) {
    AlSalir(ENuevosPrecios[i], [this, i](double v) { Ajuste.AsignarPrecio(i, v); });
    AlSalir(ENuevosPreciosME[i], [this, i](double v) { Ajuste.AsignarPrecioME(i, v); });
    AlSalir(EIncrementos[i], [this, i](double v) { Ajuste.AsignarMargen(i, v); });
  }
  connect(ActualizarPreciosAUtilidadAnterior, &QPushButton::clicked, this,
          [this] { ActualizarPreciosAUtilidadAnteriorClick(); });
  connect(RegistrarBtn, &QPushButton::clicked, this, [this] { RegistrarBtnClick(); });
  connect(CerrarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(NuevoBtn, &QPushButton::clicked, this, [this] { ayuda::MostrarAyuda(0, QStringLiteral("TCambioCostoForm")); });
  // Enter is used to walk through the boxes (see keyPressEvent), so neither of these buttons
  // should take it as a click.
  RegistrarBtn->setAutoDefault(false);
  CerrarBtn->setAutoDefault(false);
}

// The dialog edits a copy. Cancelling returns false with the caller's ajuste untouched; accepting
// copies the whole object back.
bool TCambioCostoForm::Ejecutar(TCambioCosto &ajuste, QWidget *padre) {
  TCambioCostoForm f(padre);
  f.Ajuste = ajuste;
  if (f.exec() != QDialog::Accepted) return false;
  ajuste = f.Ajuste;
  return true;
}

// Applies a box's value on leaving it, and only if the user typed in it. Qt emits textEdited for
// typing but not for text set by code, so the values Refrescar writes do not raise the mark.
// Without it, merely passing through a box would assign its value again and recalculate the rest.
void TCambioCostoForm::AlSalir(TRxCalcEdit *caja, std::function<void(double)> accion) {
  caja->setProperty("marca", 0);
  connect(caja, &QLineEdit::textEdited, caja, [caja] { caja->setProperty("marca", 1); });
  connect(caja, &TCustomNumEdit::Salida, this, [this, caja, accion] {
    if (caja->property("marca").toInt() != 1) return;
    // Lowered before accion runs, so one edit is applied once even if the box is left again.
    caja->setProperty("marca", 0);
    accion(caja->ValorAlmacenado());
    Refrescar();
  });
}

// Rewrites all the boxes from Ajuste, including the one just edited, so that the window shows what
// the calculation kept and not what was typed.
void TCambioCostoForm::Refrescar() {
  ENuevoCosto->SetValue(Ajuste.PCostoNuevo);
  ENuevoCostoME->SetValue(Ajuste.CostoNuevoME);
  for (int i = 0; i < 4; ++i) {
    ENuevosPrecios[i]->SetValue(Ajuste.PNuevos[i]);
    ENuevosPreciosME[i]->SetValue(Ajuste.PreciosME[i]);
    EIncrementos[i]->SetValue(Ajuste.MargenesActuales[i]);
    EIncrementosA[i]->SetValue(Ajuste.MargenesAnteriores[i]);
  }
}

void TCambioCostoForm::FormShow() {
  const bool me = Ajuste.AplicarMonedaExtranjera;
  TituloME->setVisible(me);
  PanelCostoAnteriorME->setVisible(me);
  ENuevoCostoME->setVisible(me);
  for (TRxCalcEdit *e : ENuevosPreciosME) e->setVisible(me);
  if (me) TituloME->setText(QStringLiteral(" Moneda extranjera"));
  // Has to run before the labels and boxes are filled, so that they show the figures as Mostrar
  // leaves them.
  Ajuste.Mostrar();
  if (me) PanelCostoAnteriorME->setText(MontoConMiles(Ajuste.CostoViejoME) + QLatin1Char(' '));
  PanelCostoAnterior->setText(MontoConMiles(Ajuste.PCostoViejo) + QLatin1Char(' '));
  Refrescar();
}

// The window is filled here and not in the constructor because Ejecutar assigns Ajuste after
// construction and before exec. Filling it ahead of the base call has the figures ready on
// display.
void TCambioCostoForm::showEvent(QShowEvent *e) {
  FormShow();
  QDialog::showEvent(e);
}

void TCambioCostoForm::ActualizarPreciosAUtilidadAnteriorClick() {
  Ajuste.UsarMargenesAnteriores();
  // This change does not come through a box, so no AlSalir handler redraws the window.
  Refrescar();
}

void TCambioCostoForm::RegistrarBtnClick() {
  try {
    Ajuste.Aceptar();
  } catch (const EPrecioBajoCosto &e) {
    // Indice says which price was refused, in the order of kNombres. The focus goes to that box
    // and the dialog stays open for a correction; at() throws if the index falls outside the
    // array.
    ENuevosPrecios.at(static_cast<size_t>(e.Indice))->setFocus();
    MostrarExcepcion(e);
    return;
  }
  accept();
}

void TCambioCostoForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F9) {
    // Moving the focus makes the box being edited lose it, which is when its pending value is
    // handed to Ajuste.
    RegistrarBtn->setFocus();
    return;
  }
  // Returning here keeps Enter from QDialog, which would otherwise use it to press a default
  // button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  // Other keys keep their usual dialog meaning, such as Escape to cancel.
  QDialog::keyPressEvent(e);
}
