/*
 * Builds the modal windows through which a sales document gets its customer, vendor,
 * authorisation, detail lines and prices, and the functions that decide when to open them. The
 * customer and vendor forms keep a pointer to the document and write into it as boxes are left, so
 * their callers read the result from the document and not from the button pressed. The other
 * editors hand their value back after the dialog is accepted. Control follows the focus: leaving a
 * code box runs its check, and the key handler then looks at which widget has the focus to learn
 * whether the check passed. A form has to be given its document before its handlers do any work.
 */
#include "sales/ventanas/dialogos_venta.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/usuario.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/largo_caja.h"
#include "masters/ventanas/detbrowse_cuentas.h"

namespace {

// A maximo of zero or less sets no limit, as for the vendor's name box, which the program fills by
// itself. The box belongs to padre through Qt's parent link, so nobody deletes it by hand.
QLineEdit *Caja(const char *nombre, int maximo, QWidget *padre) {
  auto *c = new QLineEdit(padre);
  c->setObjectName(QString::fromLatin1(nombre));
  if (maximo > 0) LimitarCaracteres(c, maximo);
  return c;
}

// The button takes no focus, so clicking it does not count as leaving the code box. Otherwise a
// half-typed code would be checked, and perhaps refused, before the lookup opened.
QToolButton *BotonBuscar(QWidget *padre) {
  auto *b = new QToolButton(padre);
  b->setText(QStringLiteral("..."));
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both have to be tested.
bool EsEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

bool TInterfazVentasVentanas::AutorizarCliente() {
  QString usuario;
  // PedirAutorizacion needs a place for the manager's name. It is dropped here, because the
  // document asks for a yes or no.
  return PedirAutorizacion(TextoMensaje(1186), QStringLiteral("Clave autorizada"), usuario);
}

// ---- Customer and vendor ---------------------------------------------------------------------

TDialogoVenta::TDialogoVenta(QWidget *parent) : QDialog(parent) {
  // Both buttons are made before a derived form adds its boxes, so they come first in the tab
  // chain. Enter on the last enabled box therefore wraps round to AceptarBtn.
  AceptarBtn = new QPushButton(QStringLiteral("F9 · Aceptar"), this);
  AceptarBtn->setObjectName(QStringLiteral("AceptarBtn"));
  // With autoDefault on, QDialog would let Enter press the button. Here Enter has to move the
  // focus, which is what gets the boxes committed.
  AceptarBtn->setAutoDefault(false);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  CancelarBtn->setObjectName(QStringLiteral("CancelarBtn"));
  CancelarBtn->setAutoDefault(false);
  connect(AceptarBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDialogoVenta::keyPressEvent(QKeyEvent *e) {
  if (EsEnter(e)) {
    // Returning without calling QDialog keeps Enter from pressing a default button. The move
    // itself makes the box being left run its check.
    focusNextChild();
    return;
  }
  // Taking the focus commits the box being left; a box that refused keeps it and the dialog
  // stays open.
  if (e->key() == Qt::Key_Escape) {
    // The code boxes' exit handlers return at once when CancelarBtn has the focus, so a wrong code
    // does not stop a cancel. The customer's data boxes have no such test, and their text reaches
    // the document on this way out too.
    CancelarBtn->setFocus();
    if (CancelarBtn->hasFocus()) reject();
    return;
  }
  if (e->key() == Qt::Key_F9) {
    AceptarBtn->setFocus();
    // Example: with "V9" typed and no such vendor, the check refuses, the focus goes back to the
    // box, hasFocus() is false and the dialog stays open.
    if (AceptarBtn->hasFocus()) accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The setter is judged by whether it throws: a normal return accepts the box. The text is looked
// at only after a failure, so an empty box that the document accepts passes like any other. A box
// holding only blanks counts as empty.
void TDialogoVenta::Asignar(QLineEdit *caja, const std::function<void()> &asignar) {
  try {
    asignar();
  } catch (const ETarsel &e) {
    // An empty box only keeps the focus.
    if (caja->text().trimmed().isEmpty()) throw EAbort();
    throw ETarsel(e.Texto());
  }
}

TInfoClienteForm::TInfoClienteForm(QWidget *parent) : TDialogoVenta(parent) {
  setObjectName(QStringLiteral("InfoClienteForm"));
  setWindowTitle(QStringLiteral("Información del Cliente"));
  auto *forma = new QFormLayout;
  // The order in which the boxes are made is the order Enter follows: code, name, R.I.F., N.I.T.,
  // address, telephone. Making them in another order changes the keyboard path even if the layout
  // stays the same.
  EIDCliente = Caja("EIDCliente", 10, this);
  BuscarBtn = BotonBuscar(this);
  auto *codigo = new QHBoxLayout;
  codigo->addWidget(EIDCliente);
  codigo->addWidget(BuscarBtn);
  codigo->addStretch(1);
  forma->addRow(QStringLiteral("Cliente"), codigo);
  ENombreCliente = Caja("ENombreCliente", 60, this);
  ERifCliente = Caja("ERifCliente", 20, this);
  ENitCliente = Caja("ENitCliente", 20, this);
  EDireccionCliente = Caja("EDireccionCliente", 120, this);
  ETelefonoCliente = Caja("ETelefonoCliente", 40, this);
  forma->addRow(QStringLiteral("Nombre"), ENombreCliente);
  forma->addRow(QStringLiteral("R.I.F."), ERifCliente);
  forma->addRow(QStringLiteral("N.I.T."), ENitCliente);
  forma->addRow(QStringLiteral("Dirección"), EDireccionCliente);
  forma->addRow(QStringLiteral("Telefonos"), ETelefonoCliente);
  auto *botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(AceptarBtn);
  botones->addWidget(CancelarBtn);
  auto *raiz = new QVBoxLayout(this);
  raiz->addLayout(forma);
  raiz->addLayout(botones);
  setMinimumWidth(420);
  // The five data boxes need the filter to save their text on leaving, the code box to catch F12.
  for (QLineEdit *c : {EIDCliente, ENombreCliente, ERifCliente, ENitCliente, EDireccionCliente, ETelefonoCliente})
    c->installEventFilter(this);
  connect(EIDCliente, &QLineEdit::textEdited, this, [this] { modificado_ = true; });
  // The code can be refused, so its leaving goes through TSalidaCaja. The data boxes are free text
  // and are copied without a check in eventFilter.
  TSalidaCaja::Vigilar(EIDCliente, [this](QWidget *) { EIDClienteExit(); });
  connect(BuscarBtn, &QToolButton::clicked, this, [this] { IDClienteBrowseClick(); });
}

// The form keeps the pointer and does not own the document, which has to outlive it. documento_ is
// set first because Datos reads through it.
void TInfoClienteForm::MostrarCliente(TVentas *documento) {
  documento_ = documento;
  EIDCliente->setText(documento->IDCliente);
  Datos();
  // A document that already has a customer opens with the data boxes in the state that customer's
  // options ask for, before any code is typed.
  HabilitarDatos(documento->OpcionesCliente.Contiene(ocPedirDatosFiscales));
  modificado_ = false;
}

// The boxes are filled from the document and not from what was typed, so after a code is accepted
// they show what the document took from the customer.
void TInfoClienteForm::Datos() {
  ENombreCliente->setText(documento_->NombreCliente);
  ERifCliente->setText(documento_->RifCliente);
  ENitCliente->setText(documento_->NitCliente);
  ETelefonoCliente->setText(documento_->TelefonoCliente);
  EDireccionCliente->setText(documento_->DireccionCliente);
}

// A disabled box cannot take the focus, so the person cannot enter it and eventFilter has no
// edited text to copy from it.
void TInfoClienteForm::HabilitarDatos(bool si) {
  for (QLineEdit *c : {ENombreCliente, ERifCliente, ENitCliente, EDireccionCliente, ETelefonoCliente})
    c->setEnabled(si);
}

void TInfoClienteForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // The code box gets the focus first so that focusNextChild starts from a known place. From there
  // it reaches the name box, or AceptarBtn when the data boxes are disabled.
  EIDCliente->setFocus();
  if (!IniciarEnCodigo) focusNextChild();
}

void TInfoClienteForm::IDClienteBrowseClick() {
  // The focus has to be in the code box before the lookup, because the chosen code reaches the
  // document only when the box is left. A cancelled lookup leaves the text and the focus there.
  EIDCliente->setFocus();
  QString codigo;
  if (documento_ == nullptr || !BuscarCliente(*documento_, codigo)) return;
  EIDCliente->setText(codigo);
  modificado_ = true;
  // The name box still has the state set for the previous customer, so this choice is provisional.
  // Leaving the code box runs EIDClienteExit, which assigns the chosen code and places the focus
  // by the new customer's options.
  if (ENombreCliente->isEnabled()) ENombreCliente->setFocus();
  else AceptarBtn->setFocus();
}

void TInfoClienteForm::EIDClienteExit() {
  if (documento_ == nullptr || CancelarBtn->hasFocus()) return;
  // When the document refuses the code, the exception leaves this method here. The data boxes,
  // their enabled state and the focus are then not changed below.
  Asignar(EIDCliente, [this] { documento_->AsignarCliente(EIDCliente->text()); });
  modificado_ = false;
  Datos();
  // The options are read after the assignment because they are the new customer's. The boxes are
  // enabled before the focus moves, since Qt gives no focus to a disabled widget. An F9 pressed in
  // the code box thus ends in the name box when the data may be edited, and the dialog stays open
  // for it.
  const bool fiscales = documento_->OpcionesCliente.Contiene(ocPedirDatosFiscales);
  HabilitarDatos(fiscales);
  if (fiscales) ENombreCliente->setFocus();
  else AceptarBtn->setFocus();
}

bool TInfoClienteForm::eventFilter(QObject *o, QEvent *e) {
  // The code box is left out because its own check writes it. The event is not consumed after the
  // copy, so the box still handles its loss of focus as usual.
  if (o != EIDCliente && TSalidaCaja::Sale(static_cast<QWidget *>(o), e) && documento_) {
    if (auto *c = qobject_cast<QLineEdit *>(o)) {
      const QString t = c->text();
      if (c == ENombreCliente) documento_->NombreCliente = t;
      else if (c == ERifCliente) documento_->RifCliente = t;
      else if (c == ENitCliente) documento_->NitCliente = t;
      else if (c == ETelefonoCliente) documento_->TelefonoCliente = t;
      else if (c == EDireccionCliente) documento_->DireccionCliente = t;
    }
  }
  // The key is taken before the line edit sees it, and returning true ends its journey there.
  if (e->type() == QEvent::KeyPress && o == EIDCliente && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F12) {
    IDClienteBrowseClick();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

TInfoVendedorForm::TInfoVendedorForm(QWidget *parent) : TDialogoVenta(parent) {
  setObjectName(QStringLiteral("InfoVendedorForm"));
  setWindowTitle(QStringLiteral("Seleccione el Vendedor"));
  // CustomizeWindowHint turns off the default title bar controls and only the title is asked for
  // again, so the window is left through its buttons or keys.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto *forma = new QFormLayout;
  EIDVendedor = Caja("EIDVendedor", 10, this);
  BuscarBtn = BotonBuscar(this);
  auto *codigo = new QHBoxLayout;
  codigo->addWidget(EIDVendedor);
  codigo->addWidget(BuscarBtn);
  codigo->addStretch(1);
  forma->addRow(QStringLiteral("Vendedor"), codigo);
  // Being disabled, the name is skipped by Enter, which goes from the code straight to AceptarBtn.
  ENombreVendedor = Caja("ENombreVendedor", 0, this);
  ENombreVendedor->setReadOnly(true);
  ENombreVendedor->setEnabled(false);
  forma->addRow(QStringLiteral("Nombre"), ENombreVendedor);
  auto *botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(AceptarBtn);
  botones->addWidget(CancelarBtn);
  auto *raiz = new QVBoxLayout(this);
  raiz->addLayout(forma);
  raiz->addLayout(botones);
  setMinimumWidth(360);
  EIDVendedor->installEventFilter(this);
  TSalidaCaja::Vigilar(EIDVendedor, [this](QWidget *) { EIDVendedorExit(); });
  // The buttons were made first: without this the dialog would open on "F9 · Aceptar".
  EIDVendedor->setFocus();
  connect(EIDVendedor, &QLineEdit::textEdited, this, [this] { modificado_ = true; });
  connect(BuscarBtn, &QToolButton::clicked, this, [this] { IDVendedorBrowseClick(); });
}

void TInfoVendedorForm::MostrarVendedor(TVentas *documento) {
  documento_ = documento;
  EIDVendedor->setText(documento->IDVendedor);
  ENombreVendedor->setText(documento->NombreVendedor());
}

void TInfoVendedorForm::IDVendedorBrowseClick() {
  EIDVendedor->setFocus();
  // Without a vendor table there is nothing to search. The code can still be typed, and the
  // document checks it on leaving.
  if (documento_ == nullptr || documento_->TablaVendedor == nullptr) return;
  const QString clave = BuscarPorNombreOCodigo(documento_->TablaVendedor);
  // An empty key means nothing was chosen, so the code already in the box is kept.
  if (clave.isEmpty()) return;
  EIDVendedor->setText(clave);
  modificado_ = true;
  // This move is what assigns the vendor: leaving the box runs EIDVendedorExit. A refused code
  // brings the focus back.
  AceptarBtn->setFocus();
}

// Unlike the customer's check, this one does not move the focus, as there are no further boxes to
// fill. The name is read after the assignment; if that throws, the old name stays on view.
void TInfoVendedorForm::EIDVendedorExit() {
  if (documento_ == nullptr || CancelarBtn->hasFocus()) return;
  Asignar(EIDVendedor, [this] { documento_->AsignarVendedor(EIDVendedor->text()); });
  ENombreVendedor->setText(documento_->NombreVendedor());
}

bool TInfoVendedorForm::eventFilter(QObject *o, QEvent *e) {
  if (o == EIDVendedor && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F12) {
    IDVendedorBrowseClick();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// ---- Supervisor ------------------------------------------------------------------------------

TValidarAutorizadoForm::TValidarAutorizadoForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ValidarAutorizadoForm"));
  lbMensaje = new QLabel(this);
  lbMensaje->setWordWrap(true);
  lbMensaje->setObjectName(QStringLiteral("lbMensaje"));
  EUserName = Caja("EUserName", 15, this);
  EPassword = Caja("EPassword", 15, this);
  EPassword->setEchoMode(QLineEdit::Password);
  EPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  // The password is typed in upper case, as the users window stores it.
  connect(EPassword, &QLineEdit::textEdited, this, [this](const QString &t) {
    // setText puts the cursor at the end, so its place is saved and restored. Typing "x" between
    // "A" and "B" gives "AxB" with the cursor at 2; without this it would jump to 3. setText does
    // not emit textEdited, so the handler does not call itself.
    const int c = EPassword->cursorPosition();
    EPassword->setText(t.toUpper());
    EPassword->setCursorPosition(c);
  });
  EntrarBtn = new QPushButton(QStringLiteral("Aceptar"), this);
  EntrarBtn->setObjectName(QStringLiteral("EntrarBtn"));
  EntrarBtn->setAutoDefault(false);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  CancelarBtn->setAutoDefault(false);
  auto *forma = new QFormLayout;
  forma->addRow(QStringLiteral("Nombre de Usuario autorizado"), EUserName);
  forma->addRow(QStringLiteral("Contraseña"), EPassword);
  auto *botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(EntrarBtn);
  botones->addWidget(CancelarBtn);
  auto *raiz = new QVBoxLayout(this);
  raiz->addWidget(lbMensaje);
  raiz->addLayout(forma);
  raiz->addLayout(botones);
  setMinimumWidth(380);
  // The button is not tied to accept(): the dialog is accepted only after both checks in
  // EntrarBtnClick have passed.
  connect(EntrarBtn, &QPushButton::clicked, this, [this] { EntrarBtnClick(); });
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TValidarAutorizadoForm::EntrarBtnClick() {
  // A user object of its own: the run's user is not touched.
  TUsuario u;
  // Blanks round the name are ignored, but the password is passed exactly as it stands. On failure
  // the dialog stays open for another try.
  if (!u.ValidarUsuario(EUserName->text().trimmed(), EPassword->text())) {
    EUserName->setFocus();
    return;
  }
  // The level is asked of the object that has just validated the name, so this test has to come
  // second. A valid user who is no manager gets message 1188 and may try another name.
  if (!u.EsGerente()) {
    MostrarMensaje(1188);
    EUserName->setFocus();
    return;
  }
  // Set before accept() ends exec(), because PedirAutorizacion reads it straight afterwards.
  Usuario = EUserName->text().trimmed();
  accept();
}

// Enter leads from the name to the password and then to EntrarBtn, where the next Enter presses
// it. On CancelarBtn it only moves on. Esc is left to QDialog, which rejects.
void TValidarAutorizadoForm::keyPressEvent(QKeyEvent *e) {
  if (EsEnter(e)) {
    if (focusWidget() == EntrarBtn) EntrarBtnClick();
    else focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool PedirAutorizacion(const QString &mensaje, const QString &titulo, QString &usuario) {
  TValidarAutorizadoForm f(QApplication::activeWindow());
  f.lbMensaje->setText(mensaje);
  f.setWindowTitle(titulo);
  // On a cancel usuario keeps whatever the caller had in it.
  if (f.exec() != QDialog::Accepted) return false;
  usuario = f.Usuario;
  return true;
}

// ---- Detail lines ----------------------------------------------------------------------------

TDefDetallesForm::TDefDetallesForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DefDetallesForm"));
  // An empty holder that MostrarLineas fills. Until that call Memo is null, and SoloLectura and
  // Lineas allow for it.
  area_ = new QWidget(this);
  area_->setObjectName(QStringLiteral("Area"));
  AceptarBtn = new QPushButton(QStringLiteral("Aceptar · F9"), this);
  AceptarBtn->setAutoDefault(false);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  CancelarBtn->setAutoDefault(false);
  auto *botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(AceptarBtn);
  botones->addWidget(CancelarBtn);
  auto *raiz = new QVBoxLayout(this);
  raiz->addWidget(area_, 1);
  raiz->addLayout(botones);
  connect(AceptarBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// To be called once per dialog: area_ can hold a single layout, and a second call would point Memo
// at another editor.
void TDefDetallesForm::MostrarLineas(const QStringList &lineas) {
  Memo = new QPlainTextEdit(area_);
  Memo->setObjectName(QStringLiteral("Memo"));
  // Tab would otherwise be typed into the text, and the keyboard could not reach the buttons with
  // it.
  Memo->setTabChangesFocus(true);
  auto *l = new QVBoxLayout(area_);
  l->setContentsMargins(8, 8, 8, 8);
  l->addWidget(Memo);
  Memo->setMinimumSize(473, 225);
  Memo->setPlainText(lineas.join(QLatin1Char('\n')));
  Memo->setFocus();
  setGeometry(71, 62, 500, 317);
}

void TDefDetallesForm::SoloLectura(bool si) {
  if (Memo) Memo->setReadOnly(si);
}

QStringList TDefDetallesForm::Lineas() const {
  if (Memo == nullptr) return {};
  const QString t = Memo->toPlainText();
  // Splitting an empty text would give a list with one empty line, so that case returns an empty
  // list. Otherwise this undoes the join in MostrarLineas: "a\nb" gives two lines, and "a\n" gives
  // "a" and an empty one.
  return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// Enter is not handled here because it belongs to the editor, where it starts a new line. F9 is
// the key that accepts while typing.
void TDefDetallesForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F9) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Returning without the base call leaves the event accepted, so the release of F9 ends here, as
// its press does.
void TDefDetallesForm::keyReleaseEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F9) return;
  QDialog::keyReleaseEvent(e);
}

// ---- Price checker ---------------------------------------------------------------------------

TConsultorPrecioForm::TConsultorPrecioForm(TInventarioItem *linea, QWidget *parent) : QDialog(parent), linea_(linea) {
  setObjectName(QStringLiteral("ConsultorPrecioForm"));
  setWindowTitle(QStringLiteral("Consultor de Precios"));
  ECodigo = Caja("ECodigo", 15, this);
  BuscarBtn = BotonBuscar(this);
  auto valor = [this](const char *nombre, bool derecha) {
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setMinimumWidth(200);
    if (derecha) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  lbDesc = valor("lbDesc", false);
  lbDesc->setWordWrap(true);
  lbPrecio = valor("lbPrecio", true);
  lbIva = valor("lbIva", true);
  lbTotal = valor("lbTotal", true);
  SalirBtn = new QPushButton(QStringLiteral("Salir · ESC"), this);
  SalirBtn->setObjectName(QStringLiteral("SalirBtn"));
  SalirBtn->setAutoDefault(false);
  auto *codigo = new QHBoxLayout;
  codigo->addWidget(ECodigo);
  codigo->addWidget(BuscarBtn);
  auto *forma = new QFormLayout;
  forma->addRow(QStringLiteral("Ingrese Código"), codigo);
  forma->addRow(QStringLiteral("NOMBRE"), lbDesc);
  forma->addRow(QStringLiteral("PRECIO"), lbPrecio);
  forma->addRow(QStringLiteral("I.V.A."), lbIva);
  forma->addRow(QStringLiteral("TOTAL"), lbTotal);
  auto *botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(SalirBtn);
  auto *raiz = new QVBoxLayout(this);
  raiz->addLayout(forma);
  raiz->addLayout(botones);
  Contador = new QTimer(this);
  Contador->setObjectName(QStringLiteral("Contador"));
  // The timer fires once and is started only by ECodigoExit, so the window waits without limit for
  // a code. Its being active also tells keyPressEvent that a query has been made.
  Contador->setSingleShot(true);
  Contador->setInterval(4000);
  connect(Contador, &QTimer::timeout, this, &QDialog::accept);
  connect(SalirBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(BuscarBtn, &QToolButton::clicked, this, [this] {
    if (linea_ && linea_->BuscarProducto(ECodigo->text(), QString())) {
      ECodigo->setText(linea_->Codigo);
      SalirBtn->setFocus();
    }
  });
  ECodigo->installEventFilter(this);
  ECodigo->setFocus();
}

void TConsultorPrecioForm::ECodigoExit() {
  // A disabled box means this window has already made its query, so a second call does nothing.
  if (!ECodigo->isEnabled()) return;
  // A scanner ends the code with a line end.
  QString codigo;
  // Characters below 32 are control characters and are dropped wherever they stand: "123\r"
  // becomes "123". A text made only of them ends up empty and is treated as no code.
  for (QChar c : ECodigo->text())
    if (c.unicode() >= 32) codigo += c;
  ECodigo->setText(codigo);
  if (codigo.isEmpty()) {
    ECodigo->setFocus();
    return;
  }
  try {
    // The product comes with one unit: setting the quantity again would ask for its serials.
    linea_->AsignarCodigo(codigo);
    // The tax the sale adds to the price: none where the customer's price already holds it.
    lbDesc->setText(linea_->Descripcion);
    // The labels are filled only once the code has been accepted. A product at 50 with 16 % tax
    // added shows 50.00, 8.00 and 58.00.
    lbPrecio->setText(MontoConMiles(linea_->Precio));
    lbIva->setText(MontoConMiles(linea_->ImpuestoLinea));
    lbTotal->setText(MontoConMiles(linea_->TotalConImpuesto()));
  } catch (const ETarsel &e) {
    MostrarError(e.Texto());
  } catch (const EAbort &) {
    MostrarError(QStringLiteral("Operation aborted"));
  }
  // Reached after an error as well, so an unknown code also ends the query and the window closes
  // by itself. The 4000 ms count from the start() below.
  ECodigo->setEnabled(false);
  SalirBtn->setFocus();
  Contador->start();
}

bool TConsultorPrecioForm::eventFilter(QObject *o, QEvent *e) {
  if (o == ECodigo && e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    // The key has to be consumed. If Enter went on to the dialog, keyPressEvent would find
    // Contador active and close the window before the price could be read.
    if (EsEnter(k) || k->key() == Qt::Key_Tab) {
      ECodigoExit();
      return true;
    }
    if (k->key() == Qt::Key_F12) {
      BuscarBtn->click();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TConsultorPrecioForm::keyPressEvent(QKeyEvent *e) {
  // Once a price is shown any key closes the window; Esc closes it at any time.
  if (Contador->isActive() || e->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void ConsultarPrecio(TInventarioItem &linea, QWidget *parent) {
  TConsultorPrecioForm f(&linea, parent ? parent : QApplication::activeWindow());
  // The result is ignored: the timer, the button and the keys all end in accept(), and the caller
  // gets nothing back from the window.
  f.exec();
}

// ---- What the document asks ------------------------------------------------------------------

bool PedirCliente(TVentas &documento, bool iniciarEnCodigo, QWidget *parent) {
  const QString defecto = Contexto().Usuario ? Contexto().Usuario->ClientePorDefecto().trimmed() : QString();
  // A document that already has a customer gets the dialog, so that it can be changed. Without
  // one, a default such as "C1" is assigned with no window, and a missing or blank default opens
  // the dialog.
  bool dialogo = !documento.IDCliente.isEmpty() || defecto.isEmpty();
  if (!dialogo) {
    try {
      documento.AsignarCliente(defecto);
    } catch (const ETarsel &) {
      dialogo = true;  // the person picks another one
    } catch (const EAbort &) {
      dialogo = true;
    }
  }
  if (dialogo) {
    TInfoClienteForm f(parent);
    f.IniciarEnCodigo = iniciarEnCodigo;
    f.MostrarCliente(&documento);
    f.exec();
  }
  // The answer comes from the document and not from exec(), because the form writes as its boxes
  // are left. Cancelling on a document that already had a customer therefore still gives true.
  return !documento.IDCliente.isEmpty();
}

bool PedirVendedor(TVentas &documento, QWidget *parent) {
  const QString defecto = Contexto().Usuario ? Contexto().Usuario->VendedorPorDefecto().trimmed() : QString();
  // The same choice as for the customer: the default is tried silently only on a document with no
  // vendor, and a refusal of it falls back to the dialog.
  bool dialogo = !documento.IDVendedor.isEmpty() || defecto.isEmpty();
  if (!dialogo) {
    try {
      documento.AsignarVendedor(defecto);
    } catch (const ETarsel &) {
      dialogo = true;
    } catch (const EAbort &) {
      dialogo = true;
    }
  }
  if (dialogo) {
    TInfoVendedorForm f(parent);
    f.MostrarVendedor(&documento);
    f.exec();
  }
  return !documento.IDVendedor.isEmpty();
}

bool BuscarCliente(TVentas &documento, QString &codigo) {
  if (documento.TablaCliente == nullptr) return false;
  TInformacionForm *f = VentanaInformacion();
  f->Tabla = documento.TablaCliente;
  f->CampoClave = 0;
  f->Columnas = {0, 1, -1, -1};
  f->TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Código")};
  f->IndicesBusqueda = {QStringLiteral("Nombre_"), QString()};
  f->BotonInicial = 1;
  // The window is neither made nor freed here, so its settings are given again for this search.
  // Clave and Filtro are cleared so that nothing left in them can pass for this search's choice or
  // narrow it.
  f->Clave.clear();
  TCamposDetalle campos;
  // Fields 7 to 11 of the customer table are left out of the detail.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16}) campos.set(size_t(i));
  f->CamposDetalle = campos;
  f->Filtro.clear();
  f->ClaseDetalle = [] { return static_cast<TFDetBrowse *>(new TDetBrowse_Client); };
  // Three things are needed: the search ran, it was accepted and it left a key. Otherwise codigo
  // is not touched.
  if (!f->Ejecutar() || f->result() != QDialog::Accepted || f->Clave.isEmpty()) return false;
  codigo = f->Clave;
  return true;
}

bool EditarDetalles(TInventarioItemVenta &linea, QWidget *parent) {
  // A line with no list whose details are not marked as loaded gets an empty one before the window
  // opens, and keeps it even on a cancel. When they are marked as loaded the list may stay null,
  // which the code below allows for.
  if (!linea.LineasDetalle && !linea.DetallesCargados) linea.LineasDetalle = std::make_unique<QStringList>();
  TDefDetallesForm f(parent ? parent : QApplication::activeWindow());
  f.MostrarLineas(linea.LineasDetalle ? *linea.LineasDetalle : QStringList());
  // Has to follow MostrarLineas, which creates the editor that this call locks.
  f.SoloLectura(linea.Venta() && linea.Venta()->TipoVenta() == DEV);
  if (f.exec() == QDialog::Accepted) {
    if (!linea.LineasDetalle) linea.LineasDetalle = std::make_unique<QStringList>();
    *linea.LineasDetalle = f.Lineas();
  }
  // True whether the lines were accepted or cancelled; it does not tell the caller that anything
  // changed.
  return true;
}

QStringList ListaUnidades(const TInventarioItemVenta &linea) {
  // With units "CJ" and "UN" the list is "1-CJ" and "2-UN".
  if (!linea.TieneUnidadDetallado) return {};
  return {QStringLiteral("1-") + linea.Unidad, QStringLiteral("2-") + linea.UnidadDetallado};
}

QStringList ListaPrecios(TInventarioItemVenta &linea) {
  // Both masks allow up to six decimals but keep a different minimum: 12.5 reads "12.5" with the
  // first and "12.50" with the second.
  const QString edicion = QStringLiteral("#,##0.0#####");
  const QString lista = QStringLiteral("#,##0.00####");
  if (linea.VentaAlDetal) return {FormatFloat(edicion, linea.PrecioEmpaqueDocumento())};
  QStringList r{FormatFloat(lista, linea.PrecioMaximoDocumento())};
  TUsuario *u = Contexto().Usuario;
  // With no user in the context every level is allowed.
  const auto permite = [u](int nivel) { return u == nullptr || u->PermitePrecio(nivel); };
  // The levels are nested, so each needs the ones before it: a user allowed 2 and 4 but not 3 gets
  // the maximum and the offer price only. The maximum is listed without asking, and the order is
  // always maximum, offer, wholesale, minimum.
  if (permite(2)) {
    r << FormatFloat(lista, linea.PrecioOfertaDocumento());
    if (permite(3)) {
      r << FormatFloat(lista, linea.PrecioMayorDocumento());
      if (permite(4)) r << FormatFloat(lista, linea.PrecioMinimoDocumento());
    }
  }
  return r;
}
