#include "platform/screen/message_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "platform/dialogs.h"

namespace plat {
namespace {

QMessageBox::StandardButton ToStandard(Button b) {
  switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Help: return QMessageBox::Help;
    case Button::None: break;
  }
  return QMessageBox::NoButton;
}

Button FromStandard(int b) {
  switch (b) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Abort: return Button::Abort;
    case QMessageBox::Retry: return Button::Retry;
    case QMessageBox::Ignore: return Button::Ignore;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    case QMessageBox::Help: return Button::Help;
    default: return Button::None;
  }
}

Button ShowOnScreen(const MessageRequest &r) {
  if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return r.defaultButton;
  // Without a screen nobody could answer: a batch run must not wait forever on a box. The text
  // still reaches whoever started the run.
  const QString plataforma = QGuiApplication::platformName();
  if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal")) {
    fprintf(stderr, "%s\n", qPrintable(r.text));
    return r.defaultButton;
  }
  QMessageBox box;
  QString titulo = r.caption;
  if (titulo.isEmpty()) titulo = QCoreApplication::instance()->property("TituloAplicacion").toString();
  if (titulo.isEmpty()) titulo = QStringLiteral("Tarsel");
  box.setWindowTitle(titulo);
  box.setText(r.text);
  switch (r.icon) {
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
  }
  QMessageBox::StandardButtons buttons;
  for (Button b : r.buttons) buttons |= ToStandard(b);
  box.setStandardButtons(buttons);
  box.setDefaultButton(ToStandard(r.defaultButton));
  // Spanish captions for the buttons the program uses.
  const struct { Button b; const char *t; } names[] = {
      {Button::Ok, "Aceptar"}, {Button::Cancel, "Cancelar"}, {Button::Yes, "&Sí"},
      {Button::No, "&No"},     {Button::Retry, "&Reintentar"}, {Button::Abort, "&Abortar"},
      {Button::Ignore, "&Ignorar"}, {Button::Help, "Ay&uda"}};
  for (const auto &n : names)
    if (QAbstractButton *btn = box.button(ToStandard(n.b))) btn->setText(QString::fromUtf8(n.t));
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  int result = 0;
  for (;;) {
    result = box.exec();
    if (result != QMessageBox::Help) break;  // help never closes the box
  }
  QGuiApplication::restoreOverrideCursor();
  return FromStandard(result);
}

}  // namespace

void InstallScreenMessageBoxes() { SetMessagePresenter(ShowOnScreen); }

}  // namespace plat
