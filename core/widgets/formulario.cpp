#include "core/widgets/formulario.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "core/widgets/ayuda.h"

void AplicarDerechosBotones(QWidget *form, bool registroExistente) {
  if (!form) return;
  const TUsuario *u = Contexto().Usuario;
  if (auto *registrar = form->findChild<QWidget *>(QStringLiteral("RegistrarBtn")))
    registrar->setEnabled(u && ((registroExistente && u->PuedeModificar()) ||
                                (!registroExistente && u->PuedeAgregar())));
  if (auto *eliminar = form->findChild<QWidget *>(QStringLiteral("EliminarBtn")))
    eliminar->setEnabled(u && registroExistente && u->PuedeEliminar());
}

QToolButton *CrearBotonBusqueda(QWidget *padre) {
  auto *boton = new QToolButton(padre);
  boton->setText(QStringLiteral("..."));
  boton->setToolTip(QStringLiteral("Buscar (F12)"));
  boton->setFocusPolicy(Qt::NoFocus);
  return boton;
}

TFormulario::TFormulario(QWidget *parent) : QDialog(parent) {}

void TFormulario::MostrarAyuda() {
  ayuda::MostrarAyuda(ContextoAyuda, QString::fromLatin1(metaObject()->className()));
}

QHBoxLayout *TFormulario::CrearFilaBotones() {
  auto *botones = new QHBoxLayout;
  RegistrarBtn = new QPushButton(QStringLiteral("Registrar · F9"), this);
  RegistrarBtn->setObjectName(QStringLiteral("RegistrarBtn"));
  EliminarBtn = new QPushButton(QStringLiteral("Eliminar · F6"), this);
  EliminarBtn->setObjectName(QStringLiteral("EliminarBtn"));
  CerrarBtn = new QPushButton(QStringLiteral("&Cerrar"), this);
  CerrarBtn->setObjectName(QStringLiteral("CerrarBtn"));
  AyudaBtn = new QPushButton(QStringLiteral("&Ayuda"), this);
  AyudaBtn->setObjectName(QStringLiteral("AyudaBtn"));
  botones->addStretch();
  for (QPushButton *b : {RegistrarBtn, EliminarBtn, CerrarBtn, AyudaBtn}) {
    b->setAutoDefault(false);
    botones->addWidget(b);
  }
  connect(CerrarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AyudaBtn, &QPushButton::clicked, this, [this] { MostrarAyuda(); });
  return botones;
}

void TFormulario::CentrarEnPantalla() {
  QScreen *pantalla = screen();
  if (!pantalla) return;
  QRect marco = frameGeometry();
  marco.moveCenter(pantalla->availableGeometry().center());
  move(marco.topLeft());
}

void TFormulario::BuscarDesde(QWidget *) {}

namespace {

QAbstractButton *BotonDeLetraEn(const QWidget *ventana, const QKeyEvent *k, const QAbstractButton *ultimo) {
  if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != Qt::AltModifier) return nullptr;
  if (k->key() < Qt::Key_0 || k->key() > Qt::Key_Z) return nullptr;
  QAbstractButton *despues = nullptr;
  for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>()) {
    // Not the buttons of a dialog this window owns, nor hidden or disabled ones.
    if (b->window() != ventana->window() || !b->isVisibleTo(ventana) || !b->isEnabled()) continue;
    const QKeySequence letra = QKeySequence::mnemonic(b->text());
    if (letra.isEmpty() || letra[0].key() != Qt::Key(k->key())) continue;
    if (b == ultimo) despues = b;
    else return b;
  }
  return despues;
}

}  // namespace

QAbstractButton *TFormulario::BotonDeLetra(const QKeyEvent *k) const {
  // Help shares its letter with "&Avanzar" in some windows: the window's own work goes first.
  return BotonDeLetraEn(this, k, AyudaBtn);
}

namespace {

// Catches the key press that follows a taken override on the box that has the focus, before
// the box types the letter into itself, and presses the button or gives the caption's box the
// keyboard instead.
class LetraPendiente : public QObject {
 public:
  LetraPendiente(QWidget *caja, QObject *dueno, int tecla) : QObject(caja), dueno_(dueno), tecla_(tecla) {
    caja->installEventFilter(this);
  }
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const bool mia = static_cast<QKeyEvent *>(e)->key() == tecla_;
    deleteLater();
    if (!mia || !dueno_) return false;
    if (auto *l = qobject_cast<QLabel *>(dueno_)) {
      if (QWidget *companero = l->buddy()) companero->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    QPointer<QAbstractButton> b = qobject_cast<QAbstractButton *>(dueno_);
    // As the letter of a button does anywhere: the box being left copies its value first.
    if (b && (b->focusPolicy() & Qt::TabFocus)) b->setFocus(Qt::ShortcutFocusReason);
    if (b && b->isEnabled()) b->click();
    return true;
  }

 private:
  QPointer<QObject> dueno_;
  int tecla_;
};

bool TomarLetra(QWidget *ventana, QKeyEvent *k, QObject *dueno, QPointer<QObject> &letra) {
  QWidget *caja = QApplication::focusWidget();
  if (!caja || !ventana->isAncestorOf(caja)) caja = ventana;
  // Only one letter waits at a time.
  delete letra.data();
  letra = new LetraPendiente(caja, dueno, k->key());
  k->accept();
  return true;
}

}  // namespace

bool TomarLetraDeBoton(QWidget *ventana, QEvent *e, QPointer<QObject> &letra, const QAbstractButton *ultimo) {
  if (e->type() != QEvent::ShortcutOverride) return false;
  auto *k = static_cast<QKeyEvent *>(e);
  QAbstractButton *b = BotonDeLetraEn(ventana, k, ultimo);
  if (!b) return false;
  return TomarLetra(ventana, k, b, letra);
}

bool TomarLetraDeRotulo(QWidget *ventana, QEvent *e, QPointer<QObject> &letra) {
  if (e->type() != QEvent::ShortcutOverride) return false;
  auto *k = static_cast<QKeyEvent *>(e);
  if (k->modifiers() != Qt::AltModifier || k->key() < Qt::Key_0 || k->key() > Qt::Key_Z) return false;
  const QKeySequence tecla(QKeyCombination(Qt::AltModifier, Qt::Key(k->key())));
  for (QLabel *l : ventana->findChildren<QLabel *>())
    if (l->buddy() && l->window() == ventana->window() && l->isVisible() && l->buddy()->isEnabled() &&
        QKeySequence::mnemonic(l->text()) == tecla)
      return TomarLetra(ventana, k, l, letra);
  return false;
}

bool TFormulario::event(QEvent *e) {
  // Taking the override keeps the main window's menu from opening on the same letter; the key
  // press that follows presses the button.
  if (TomarLetraDeBoton(this, e, letra_, AyudaBtn)) return true;
  return QDialog::event(e);
}

void TFormulario::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_F9:
      if (RegistrarBtn) RegistrarBtn->click();
      return;
    case Qt::Key_F6:
      if (EliminarBtn) EliminarBtn->click();
      return;
    case Qt::Key_F12: BuscarDesde(focusWidget()); return;
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto *b = qobject_cast<QPushButton *>(focusWidget())) b->click();
      else focusNextChild();
      return;
    default: QDialog::keyPressEvent(event);
  }
}
