#include "platform/screen/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>

namespace plat {
namespace {

HelpPresenter &CurrentHelp() {
  static HelpPresenter help;
  return help;
}

struct ButtonText {
  Button button;
  const char *text;
  QDialogButtonBox::ButtonRole role;
};

// Spanish captions and the place of each button in the row.
const ButtonText kButtons[] = {
    {Button::Ok, "Aceptar", QDialogButtonBox::AcceptRole},
    {Button::Yes, "&Sí", QDialogButtonBox::YesRole},
    {Button::No, "&No", QDialogButtonBox::NoRole},
    {Button::Retry, "&Reintentar", QDialogButtonBox::AcceptRole},
    {Button::Abort, "&Abortar", QDialogButtonBox::RejectRole},
    {Button::Ignore, "&Ignorar", QDialogButtonBox::AcceptRole},
    {Button::Cancel, "Cancelar", QDialogButtonBox::RejectRole},
    {Button::Help, "Ay&uda", QDialogButtonBox::HelpRole},
};

// The texts come with the line breaks of their origin ("\n\r", "\r\n", "\r" or "\n"); the box
// draws each as one break, never as a break and an empty line.
QString UnSoloSalto(QString texto) {
  static const QRegularExpression saltos(QStringLiteral("\n\r|\r\n|\r"));
  return texto.replace(saltos, QStringLiteral("\n"));
}

// Esc answers what the box's cancel button would: Cancel, else No, else Abort, else Ok (a box
// with only Aceptar and Ayuda is closed by Esc as by Aceptar).
Button EscapeButton(const QList<Button> &buttons) {
  for (Button b : {Button::Cancel, Button::No, Button::Abort, Button::Ok})
    if (buttons.contains(b)) return b;
  return Button::None;
}

// A plain dialog rather than QMessageBox: there every button closes the box, so "Ayuda" would
// end it, and Esc does nothing on a box without a cancel role.
class TCajaMensaje : public QDialog {
 public:
  explicit TCajaMensaje(const MessageRequest &r) : request_(r) {
    setObjectName(QStringLiteral("CajaMensaje"));
    QString titulo = r.caption;
    if (titulo.isEmpty())
      titulo = QCoreApplication::instance()->property("TituloAplicacion").toString();
    if (titulo.isEmpty()) titulo = QStringLiteral("Tarsel");
    setWindowTitle(titulo);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *fila = new QHBoxLayout;
    QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
    switch (r.icon) {
      case Icon::Error: pixmap = QStyle::SP_MessageBoxCritical; break;
      case Icon::Warning: pixmap = QStyle::SP_MessageBoxWarning; break;
      case Icon::Information: pixmap = QStyle::SP_MessageBoxInformation; break;
      case Icon::Question: pixmap = QStyle::SP_MessageBoxQuestion; break;
      case Icon::None: break;
    }
    if (pixmap != QStyle::SP_CustomBase) {
      auto *icono = new QLabel(this);
      const int lado = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
      icono->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(lado, lado));
      icono->setAlignment(Qt::AlignTop);
      fila->addWidget(icono);
    }
    auto *texto = new QLabel(UnSoloSalto(r.text), this);
    texto->setObjectName(QStringLiteral("TextoMensaje"));
    texto->setTextFormat(Qt::PlainText);
    texto->setWordWrap(true);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texto->setMinimumWidth(260);
    texto->setMaximumWidth(520);
    fila->addWidget(texto, 1);

    auto *caja = new QDialogButtonBox(this);
    caja->setCenterButtons(true);
    for (const ButtonText &b : kButtons) {
      if (!r.buttons.contains(b.button)) continue;
      QPushButton *boton = caja->addButton(QString::fromUtf8(b.text), b.role);
      boton->setProperty("boton", int(b.button));
      if (b.button == r.defaultButton) default_ = boton;
    }
    connect(caja, &QDialogButtonBox::clicked, this, [this](QAbstractButton *boton) {
      const auto b = Button(boton->property("boton").toInt());
      if (b == Button::Help) {
        MostrarAyuda();
        return;
      }
      answer_ = b;
      accept();
    });

    auto *vertical = new QVBoxLayout(this);
    vertical->addLayout(fila);
    vertical->addWidget(caja);
    vertical->setSizeConstraint(QLayout::SetFixedSize);
    escape_ = EscapeButton(r.buttons);
    answer_ = escape_ != Button::None ? escape_ : r.defaultButton;
    if (default_) {
      default_->setDefault(true);
      default_->setFocus();
    }
  }

  Button answer() const { return answer_; }

 protected:
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      if (escape_ != Button::None) {
        answer_ = escape_;
        accept();
      }
      return;
    }
    if (e->key() == Qt::Key_F1 && request_.buttons.contains(Button::Help)) {
      MostrarAyuda();
      return;
    }
    QDialog::keyPressEvent(e);
  }
  // The title bar's close button answers as Esc does, or the default button.
  void reject() override {
    answer_ = escape_ != Button::None ? escape_ : request_.defaultButton;
    QDialog::accept();
  }

 private:
  void MostrarAyuda() {
    const int tema = request_.helpTopic ? request_.helpTopic : request_.number;
    if (const HelpPresenter &help = CurrentHelp()) help(tema);
    // Back on the same box: the default button keeps the default and the keyboard focus.
    activateWindow();
    if (default_) {
      default_->setDefault(true);
      default_->setFocus();
    }
  }

  MessageRequest request_;
  QPushButton *default_ = nullptr;
  Button escape_ = Button::None;
  Button answer_ = Button::None;
};

Button ShowOnScreen(const MessageRequest &r) {
  if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return r.defaultButton;
  // Without a screen nobody could answer: a batch run must not wait forever on a box. The text
  // still reaches whoever started the run.
  const QString plataforma = QGuiApplication::platformName();
  if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal")) {
    fprintf(stderr, "%s\n", qPrintable(r.text));
    return r.defaultButton;
  }
  return RunMessageBox(r);
}

}  // namespace

Button RunMessageBox(const MessageRequest &r) {
  TCajaMensaje box(r);
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QGuiApplication::restoreOverrideCursor();
  return box.answer();
}

void SetMessageBoxHelp(HelpPresenter presenter) { CurrentHelp() = std::move(presenter); }

void InstallScreenMessageBoxes() { SetMessagePresenter(ShowOnScreen); }

}  // namespace plat
