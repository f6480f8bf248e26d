/*
 * Gives record dialogs a shared button row, keyboard shortcuts, help and rights handling.
 * CrearFilaBotones names its buttons, and AplicarDerechosBotones finds them by those names, so the
 * row must exist before rights are applied. Shortcut keys press the same buttons as the mouse, so
 * a button disabled for lack of rights ignores its key as well.
 */
#include "core/widgets/formulario.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/teclas_ventana.h"

void AplicarDerechosBotones(QWidget *form, bool registroExistente) {
  if (!form) return;
  const TUsuario *u = Contexto().Usuario;
  // An existing record needs the right to modify, a new one the right to add; without a user both
  // buttons are disabled.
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
  // Clicking leaves the focus in the box being filled, so focusWidget() still names it.
  boton->setFocusPolicy(Qt::NoFocus);
  return boton;
}

TFormulario::TFormulario(QWidget *parent) : QDialog(parent) {}

void TFormulario::MostrarAyuda() {
  // metaObject() is virtual, so a derived class with Q_OBJECT passes its own name.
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
    // Without auto-default, Enter on a focused button reaches keyPressEvent instead of being
    // handled by the button.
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
  // A frame of 800x600 in an available area of 1920x1040 at the origin lands at (560, 220).
  marco.moveCenter(pantalla->availableGeometry().center());
  move(marco.topLeft());
}

void TFormulario::BuscarDesde(QWidget *) {}

bool TFormulario::event(QEvent *e) {
  // Taking the override keeps the main window's menu from opening on the same letter; the key
  // press that follows presses the button.
  if (TTeclasDeVentana::TomarLetra(this, e, letra_)) return true;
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
      // Enter presses a focused button, otherwise it moves on like Tab; QDialog never gets it, so
      // no default button fires.
      if (auto *b = qobject_cast<QPushButton *>(focusWidget())) b->click();
      else focusNextChild();
      return;
    default: QDialog::keyPressEvent(event);
  }
}
