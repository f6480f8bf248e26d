#pragma once
#include <QList>
#include <QString>
#include <functional>

// Every message box and question of the program goes through here, so that tests and scripts
// can answer them without a person:
//  - TARSEL_MENSAJES=<file>: each box appends "<number>|<text>" to the file and is not shown;
//  - TARSEL_RESPUESTAS=<number>=Si,<number>=No,...: answers for those questions; unlisted ones
//    take their default button;
//  - in-process tests install a handler (see ScopedDialogHandler).
namespace plat {

enum class Icon { None, Error, Warning, Information, Question };

// Values follow the usual message-box results so they can be stored or compared plainly.
enum class Button { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, Help = 9 };

struct MessageRequest {
  int number = 0;         // message number (also the help topic); 0 for boxes shown by text
  QString text;
  QString caption;
  Icon icon = Icon::Error;
  QList<Button> buttons{Button::Ok};
  Button defaultButton = Button::Ok;
  int helpTopic = 0;
};

using DialogHandler = std::function<Button(const MessageRequest &)>;

// Shows the box (or hands it to the installed handler / the scripting seam) and answers the
// button pressed.
Button ShowMessage(const MessageRequest &request);

// What shows a box on the screen when no handler and no scripting seam takes it. The program
// (and every test program) sets the message box of platform/screen at its start; without one,
// the text goes to stderr and the default button answers, as in a run without a display.
using MessagePresenter = std::function<Button(const MessageRequest &)>;
void SetMessagePresenter(MessagePresenter presenter);

// Installs a handler for the lifetime of the object; the previous one comes back afterwards.
class ScopedDialogHandler {
 public:
  explicit ScopedDialogHandler(DialogHandler handler);
  ~ScopedDialogHandler();
  ScopedDialogHandler(const ScopedDialogHandler &) = delete;
  ScopedDialogHandler &operator=(const ScopedDialogHandler &) = delete;

 private:
  DialogHandler previous_;
};

}  // namespace plat
