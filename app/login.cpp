/*
 * Puts the login window on the screen and hands the typed name and password to a TUsuario, which
 * decides whether they are right. IniciarSesion sets the order: open the users table, attach the
 * user object, then run the dialog between ComenzarLogin and TerminarLogin. The table belongs to
 * the dialog and is lent to the user object for the check, so the destructor has to take it back.
 * A refused attempt leaves the dialog open; an accepted one, or a requested end of the run, closes
 * it.
 */
#include "app/login.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/largo_caja.h"
#include "core/base/tablas.h"
#include "core/base/terminacion.h"
#include "core/base/usuario.h"
#include "platform/data/data.h"

TLoginForm::TLoginForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LoginForm"));
  setWindowTitle(QStringLiteral("Bienvenido..."));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  ttUsuarios = new plat::Table(this);
  ttUsuarios->setObjectName(QStringLiteral("ttUsuarios"));

  auto *titulo = new QLabel(QStringLiteral("Bienvenido..."), this);
  titulo->setObjectName(QStringLiteral("Titulo"));
  QFont ft = titulo->font();
  ft.setPointSize(ft.pointSize() + 5);
  ft.setBold(true);
  titulo->setFont(ft);
  titulo->setStyleSheet(QStringLiteral("color: white;"));
  auto *indicacion =
      new QLabel(QStringLiteral("Introduzca su Nombre de Usuario y Contraseña"), this);
  indicacion->setStyleSheet(QStringLiteral("color: #e8eef4;"));

  EUserName = new QLineEdit(this);
  EUserName->setObjectName(QStringLiteral("EUserName"));
  LimitarCaracteres(EUserName, 15);
  EPassword = new QLineEdit(this);
  EPassword->setObjectName(QStringLiteral("EPassword"));
  LimitarCaracteres(EPassword, 15);
  EPassword->setEchoMode(QLineEdit::Password);
  // The same "*" on every platform, whatever bullet the style would draw.
  EPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  // Passwords are typed in capitals, whatever the keyboard says.
  connect(EPassword, &QLineEdit::textEdited, this, [this](const QString &t) {
    // setText emits textChanged but not textEdited, so replacing the text here does not call this
    // handler again. It does move the cursor to the end, hence the saved position: typing "b"
    // between "A" and "C" leaves the cursor at 2, setText puts it at 3, and the last line returns
    // it to 2.
    const QString mayus = t.toUpper();
    if (mayus == t) return;
    const int pos = EPassword->cursorPosition();
    EPassword->setText(mayus);
    EPassword->setCursorPosition(pos);
  });

  EntrarBtn = new QPushButton(QStringLiteral("Entrar"), this);
  EntrarBtn->setObjectName(QStringLiteral("EntrarBtn"));
  // Enter is handled in keyPressEvent, which moves through the fields, so neither button is left
  // as a candidate for the dialog's default button.
  EntrarBtn->setAutoDefault(false);
  SalirBtn = new QPushButton(QStringLiteral("Salir"), this);
  SalirBtn->setObjectName(QStringLiteral("SalirBtn"));
  SalirBtn->setAutoDefault(false);
  connect(EntrarBtn, &QPushButton::clicked, this, &TLoginForm::EntrarBtnClick);
  connect(SalirBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto *etiquetaNombre = new QLabel(QStringLiteral("Nombre de Usuario"), this);
  auto *etiquetaClave = new QLabel(QStringLiteral("Contraseña"), this);
  for (QLabel *l : {etiquetaNombre, etiquetaClave}) l->setStyleSheet(QStringLiteral("color: white;"));
  auto *campos = new QFormLayout;
  campos->addRow(etiquetaNombre, EUserName);
  campos->addRow(etiquetaClave, EPassword);
  auto *botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(EntrarBtn);
  botones->addWidget(SalirBtn);
  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(22, 16, 22, 16);
  raiz->addWidget(titulo);
  raiz->addWidget(indicacion);
  raiz->addSpacing(8);
  raiz->addLayout(campos);
  raiz->addSpacing(6);
  raiz->addLayout(botones);
  resize(420, 210);
}

TLoginForm::~TLoginForm() {
  // Runs before QObject deletes ttUsuarios as a child, so the user object gives the table back
  // while it still exists. Usuario is null when IniciarSesion stopped at a table that did not
  // open.
  if (Usuario) Usuario->DevolverTabla(ttUsuarios);
}

bool TLoginForm::AbrirTabla() {
  // The "::" is needed: inside the class the plain name would find this member, not the free
  // function.
  return ::AbrirTabla(*ttUsuarios, Contexto().RutaDatos, QStringLiteral("TBSISSEG"), QString());
}

void TLoginForm::ColocarBajoPresentacion() {
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QLatin1String("SplashForm") || !w->isVisible()) continue;
    const QRect marco = w->frameGeometry();
    resize(marco.width(), height());
    // QRect::bottom() is the last row inside the rectangle, so one is added: a splash 200 high at
    // y 100 has its bottom at 299 and the login starts at 300. With no visible splash, position
    // and size stay as they were.
    move(marco.left(), marco.bottom() + 1);
    return;
  }
}

void TLoginForm::EntrarBtnClick() {
  if (!ttUsuarios->isOpen()) {
    accept();
    return;
  }
  const QString nombre = EUserName->text();
  const QString clave = EPassword->text();
  if (!nombre.isEmpty() && !clave.isEmpty()) {
    Usuario->PrestarTabla(ttUsuarios);
    try {
      Usuario->AsignarCredenciales(nombre, clave);
    } catch (const ETarsel &e) {
      // Neither accept() nor reject() is called on this path, so the window stays open for another
      // attempt.
      EUserName->setFocus();
      MostrarMensaje(e.Numero());
      return;
    }
    // Too many wrong passwords: the run ends.
    if (TerminacionSolicitada()) reject();
    else accept();
    return;
  }
  if (!ttUsuarios->isEmpty()) MostrarMensaje(257);
}

void TLoginForm::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter steps through the widgets in the order they were created: from the name to the
      // password, then to Entrar, where a third Enter presses it.
      if (focusWidget() == EntrarBtn || focusWidget() == SalirBtn) {
        static_cast<QPushButton *>(focusWidget())->click();
      } else {
        focusNextChild();
      }
      event->accept();
      return;
    case Qt::Key_Escape:
      reject();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TLoginForm::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0x3A, 0x55, 0x70));
  g.setColorAt(1, QColor(0x22, 0x33, 0x44));
  p.fillRect(rect(), g);
  p.setPen(QColor(0x14, 0x20, 0x2c));
  // An outline is drawn one pixel past the rectangle's width and height; without the -1 the right
  // and bottom edges would fall outside the window.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool IniciarSesion(TUsuario &usuario) {
  TLoginForm login;
  if (!login.AbrirTabla()) return true;  // nobody logged in; the modules stop at their gate
  login.Usuario = &usuario;
  login.ColocarBajoPresentacion();
  if (login.ttUsuarios->isEmpty()) {
    usuario.EntrarSinUsuarios();
    return true;
  }
  usuario.ComenzarLogin();
  const bool aceptado = login.exec() == QDialog::Accepted && !TerminacionSolicitada();
  // Called for both outcomes, and while the dialog and its table are still alive.
  usuario.TerminarLogin(aceptado);
  return aceptado;
}
