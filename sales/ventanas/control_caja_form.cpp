/*
 * Runs the modal cash-register window over a movement object that the window owns. F2, F3 or their
 * buttons choose a withdrawal or a deposit and enable the boxes; registering copies the boxes into
 * the movement object, which asks for the payment split through the PedirFormaPago callback, and
 * the outcome decides whether the entry closes or stays open for correction. AbrirControlCaja
 * checks the user's right and opens the tables beforehand, and done() closes them at the end.
 */
#include "sales/ventanas/control_caja_form.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/base/usuario.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/largo_caja.h"
#include "platform/clock.h"
#include "sales/control_caja.h"
#include "accounts/ventanas/forma_pago_form.h"

TControlCajaForm::TControlCajaForm(TControlCaja *caja, QWidget *parent) : QDialog(parent), caja_(caja) {
  setObjectName(QStringLiteral("ControlCaja"));
  setWindowTitle(QStringLiteral("Control de Caja"));
  setModal(true);
  // Qt's parent link makes the window the owner: the movement object is deleted with it, so it
  // must come from the heap and not be deleted by the caller.
  caja_->setParent(this);
  auto boton = [this](const QString &texto, const char *nombre) {
    auto *b = new QPushButton(texto, this);
    b->setObjectName(QLatin1String(nombre));
    b->setAutoDefault(false);
    return b;
  };
  RetiroDineroBtn = boton(QStringLiteral("F2 · Retiro \nde dinero"), "RetiroDineroBtn");
  IngresoDineroBtn = boton(QStringLiteral("F3 · Ingreso \nde Dinero"), "IngresoDineroBtn");
  for (QPushButton *b : {RetiroDineroBtn, IngresoDineroBtn}) {
    b->setCheckable(true);
    // NoFocus keeps these two out of the Tab order and lets a click on them leave the keyboard
    // where it was.
    b->setFocusPolicy(Qt::NoFocus);
  }
  RetiroDineroBtn->setGeometry(8, 8, 130, 48);
  IngresoDineroBtn->setGeometry(144, 8, 130, 48);

  Grupo = new QGroupBox(QStringLiteral("Registro de operaciones de Caja"), this);
  Grupo->setGeometry(8, 64, 424, 132);
  EDescripcion = new QComboBox(Grupo);
  EDescripcion->setObjectName(QStringLiteral("EDescripcion"));
  EDescripcion->setEditable(true);
  EDescripcion->addItems({QStringLiteral("Retiro de Dinero"), QStringLiteral("Pago de Factura #"),
                          QStringLiteral("Vale por Bs."), QStringLiteral("Ingreso por Venta"),
                          QStringLiteral("Ingreso por Cobro")});
  EDescripcion->setGeometry(100, 24, 310, 24);
  // The box holds no more than the row's "Concepto".
  if (caja_->ttCajDia && caja_->ttCajDia->isOpen())
    if (const int n = caja_->ttCajDia->field(QStringLiteral("Concepto")).size(); n > 0) LimitarCaracteres(EDescripcion->lineEdit(), n);
  EFecha = new TCajaFecha(Grupo);
  EFecha->setObjectName(QStringLiteral("EFecha"));
  EFecha->setDate(plat::Now().date());
  EFecha->setGeometry(100, 58, 120, 24);
  EMonto = new TRxCalcEdit(Grupo);
  EMonto->setObjectName(QStringLiteral("EMonto"));
  EMonto->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
  EMonto->setGeometry(100, 92, 140, 24);
  ECopias = new QSpinBox(Grupo);
  ECopias->setObjectName(QStringLiteral("ECopias"));
  ECopias->hide();
  const std::pair<QString, QWidget *> etiquetas[] = {
      {QStringLiteral("&Descripción"), EDescripcion}, {QStringLiteral("&Fecha"), EFecha}, {QStringLiteral("&Monto"), EMonto}};
  for (const auto &[texto, caja] : etiquetas) {
    auto *l = new QLabel(texto, Grupo);
    l->setGeometry(12, caja->y() + 4, 86, 18);
    // The letter marked with & works through the buddy: Alt+M, for one, puts the keyboard in the
    // amount box.
    l->setBuddy(caja);
  }
  RegistrarBtn = boton(QStringLiteral("F9 · &Registrar"), "RegistrarBtn");
  AyudaBtn = boton(QStringLiteral("&Ayuda"), "AyudaBtn");
  CerrarBtn = boton(QStringLiteral("&Cerrar"), "CerrarBtn");
  RegistrarBtn->setGeometry(112, 204, 110, 28);
  AyudaBtn->setGeometry(228, 204, 98, 28);
  CerrarBtn->setGeometry(332, 204, 98, 28);
  setFixedSize(440, 240);

  connect(RetiroDineroBtn, &QPushButton::clicked, this, [this] { ElegirMovimiento(RetiroDineroBtn); });
  connect(IngresoDineroBtn, &QPushButton::clicked, this, [this] { ElegirMovimiento(IngresoDineroBtn); });
  connect(RegistrarBtn, &QPushButton::clicked, this, &TControlCajaForm::Registrar);
  connect(AyudaBtn, &QPushButton::clicked, this, [this] { ayuda::MostrarAyuda(ayuda::kIndice, QStringLiteral("TControlCaja")); });
  connect(CerrarBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The window starts with the entry closed, so a movement has to be chosen before anything can be
  // typed or registered.
  HabilitarRegistro(false);
}

TControlCajaForm::~TControlCajaForm() = default;

// Opens or closes the entry as a whole. Closing also raises both movement buttons, so none stays
// chosen over disabled boxes; what was typed is kept. setChecked emits no clicked signal, so
// ElegirMovimiento is not called back from here.
void TControlCajaForm::HabilitarRegistro(bool valor) {
  for (QWidget *w : std::initializer_list<QWidget *>{EDescripcion, EFecha, EMonto, ECopias, RegistrarBtn}) w->setEnabled(valor);
  if (!valor) {
    RetiroDineroBtn->setChecked(false);
    IngresoDineroBtn->setChecked(false);
  }
}

// Expects the button's checked state to have changed already, by the click itself or by toggle()
// in keyPressEvent. A raised button means the same movement was chosen twice in a row, which
// closes the entry.
void TControlCajaForm::ElegirMovimiento(QPushButton *boton) {
  if (!boton->isEnabled()) return;
  if (!boton->isChecked()) {
    HabilitarRegistro(false);
    return;
  }
  // One movement at a time: the other button is raised.
  (boton == RetiroDineroBtn ? IngresoDineroBtn : RetiroDineroBtn)->setChecked(false);
  HabilitarRegistro(true);
  boton->setChecked(true);
  // Proposes a concept from the list: index 0, "Retiro de Dinero", for a withdrawal and index 2,
  // "Vale por Bs.", for a deposit.
  EDescripcion->setCurrentIndex(boton == RetiroDineroBtn ? 0 : 2);
  EDescripcion->setFocus();
}

// Copies the boxes into the movement object and lets it number and write the movement. The entry
// closes after a success, after a cancelled payment split and after an error that belongs to no
// box; an error tied to a box, or an EAbort, leaves it open with its values.
void TControlCajaForm::Registrar() {
  // F9 calls this directly whatever the button's state, so a closed entry has to be turned away
  // here.
  if (!RegistrarBtn->isEnabled()) return;
  // A day its month lacks is refused as leaving the box refuses it: nothing is registered.
  if (!EFecha->DejarPara(RegistrarBtn)) return;
  TControlCaja &c = *caja_;
  try {
    // Called for its exception alone: an EAbort stops here, before any field of the movement
    // object has changed.
    EMonto->Value();
  } catch (const EAbort &) {
    return;
  }
  c.Retiro = RetiroDineroBtn->isChecked();
  c.Concepto = EDescripcion->currentText();
  c.Fecha = EFecha->date();
  c.Monto = EMonto->ValorAlmacenado();
  // Runs inside c.Registrar(). The amount goes in as both gross and total before the dialog is
  // shown, and pago is filled only when the split was accepted; false tells the movement object
  // that the user gave up.
  c.PedirFormaPago = [this](double monto, TFormaPago &pago) {
    TFormaPagoForm f(this);
    f.ModoCaja();
    f.MontoBruto = f.MontoTotal = monto;
    f.exec();
    if (!f.Aceptado) return false;
    pago = f.ObtenerFormaPago();
    return true;
  };
  try {
    c.Registrar();
  } catch (const ETarsel &e) {
    if (e.Numero() == 257) {
      (c.CampoFaltante == TControlCaja::TCampo::Monto ? static_cast<QWidget *>(EMonto) : EDescripcion)->setFocus();
      MostrarExcepcion(e);
      return;
    }
    // A concept or amount the row would not keep: corrected in its box, the movement stays.
    if (e.Numero() == 2534 || e.Numero() == 2533 || e.Numero() == 2535) {
      (e.Numero() == 2534 ? static_cast<QWidget *>(EDescripcion) : EMonto)->setFocus();
      MostrarExcepcion(e);
      return;
    }
    // Nothing of the movement was written and its number was not used: the user is told.
    MostrarExcepcion(e);
  } catch (const EAbort &) {
    // Given up at 528, told already: the movement stays as typed, to be registered again.
    return;
  }
  HabilitarRegistro(false);
}

void TControlCajaForm::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3: {
      QPushButton *b = e->key() == Qt::Key_F2 ? RetiroDineroBtn : IngresoDineroBtn;
      if (b->isEnabled()) {
        // toggle() changes the checked state without emitting clicked, so ElegirMovimiento has to
        // be called by hand for the key to act like the mouse.
        b->toggle();
        ElegirMovimiento(b);
      }
      e->accept();
      return;
    }
    case Qt::Key_F9:
      Registrar();
      e->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter walks through the entry: on a button it presses it, from a box it moves to the next
      // one. It does not reach QDialog's own handling, which could press a default button.
      if (auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget())) b->click();
      else focusNextChild();
      e->accept();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// QDialog brings accept, reject and the window's close button through here, so the tables are
// closed whichever way the user leaves.
void TControlCajaForm::done(int r) {
  // The tables close with the window.
  for (plat::Table *t : {caja_->ttContad, caja_->ttCajDia, caja_->ttUsr})
    if (t && t->isOpen()) t->close();
  QDialog::done(r);
}

// True means the window was shown, not that a movement was registered. A user without the right
// gets false, just as a table that does not open does.
bool AbrirControlCaja(const QString &usuario, QWidget *parent) {
  // Every way in (the menu, the till's F10) answers to the same right.
  if (!OpcionPermitida(QStringLiteral("mnOperacionCaja"))) return false;
  auto *caja = new TControlCaja;
  // No window owns the object yet at this point, so a failure has to delete it here.
  if (!caja->AbrirTablas()) {
    delete caja;
    return false;
  }
  caja->Usuario = caja->UsuarioValido(usuario);
  TControlCajaForm f(caja, parent ? parent : qApp->activeWindow());
  f.exec();
  return true;
}
