/*
 * Settles who answers a message box: an installed handler first, then the environment's log and
 * scripted answers, then the presenter, and last stderr with the default button. The handler and
 * the presenter are kept in function-local statics, reached by reference for both reading and
 * replacing.
 */
#include "platform/dialogs.h"

#include <QFile>
#include <cstdio>

namespace plat {
namespace {

DialogHandler &CurrentHandler() {
  static DialogHandler handler;
  return handler;
}

MessagePresenter &CurrentPresenter() {
  static MessagePresenter presenter;
  return presenter;
}

Button AnswerFromEnvironment(const MessageRequest &r) {
  const QString answers = QString::fromLocal8Bit(qgetenv("TARSEL_RESPUESTAS"));
  for (const QString &item : answers.split(',', Qt::SkipEmptyParts)) {
    const int eq = item.indexOf('=');
    // Skips an item without "=" or with nothing before it.
    if (eq <= 0) continue;
    bool ok = false;
    const int number = item.left(eq).trimmed().toInt(&ok);
    if (!ok || number != r.number) continue;
    const QString word = item.mid(eq + 1).trimmed().toLower();
    Button b = Button::None;
    if (word == "si" || word == "sí" || word == "yes") b = Button::Yes;
    else if (word == "no") b = Button::No;
    else if (word == "ok" || word == "aceptar") b = Button::Ok;
    else if (word == "cancelar" || word == "cancel") b = Button::Cancel;
    else if (word == "reintentar" || word == "retry") b = Button::Retry;
    else if (word == "abortar" || word == "abort") b = Button::Abort;
    else if (word == "ignorar" || word == "ignore") b = Button::Ignore;
    // An unknown word, or a button this box does not offer, is passed over and the search goes on:
    // with "1127=ok,1127=no", a Yes/No box answers No.
    if (r.buttons.contains(b)) return b;
  }
  return r.defaultButton;
}

}  // namespace

Button ShowMessage(const MessageRequest &request) {
  if (CurrentHandler()) return CurrentHandler()(request);
  const QByteArray log = qgetenv("TARSEL_MENSAJES");
  if (!log.isEmpty()) {
    QFile f(QString::fromLocal8Bit(log));
    if (f.open(QIODevice::Append | QIODevice::Text)) {
      QString text = request.text;
      text.replace('\n', ' ');
      // The text is filled in last, so a "%1" inside it is not taken for a place marker.
      f.write(QString("%1|%2\n").arg(request.number).arg(text).toUtf8());
    }
    // Scripted answers count only while the log variable is set.
    return AnswerFromEnvironment(request);
  }
  if (const MessagePresenter &presenter = CurrentPresenter()) return presenter(request);
  // Nobody can see a box: the text still reaches whoever started the run.
  fprintf(stderr, "%s\n", qPrintable(request.text));
  return request.defaultButton;
}

void SetMessagePresenter(MessagePresenter presenter) { CurrentPresenter() = std::move(presenter); }

ScopedDialogHandler::ScopedDialogHandler(DialogHandler handler) : previous_(CurrentHandler()) {
  CurrentHandler() = std::move(handler);
}

// Nested handlers must end in reverse order of creation, or an older one is put back too early.
ScopedDialogHandler::~ScopedDialogHandler() { CurrentHandler() = std::move(previous_); }

}  // namespace plat
