/*
 * Checks the two ways a box is answered without a person: by its default button, and by answers
 * scripted in the environment, where the log is compared as well.
 */
#include "platform/dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/fixtures.h"

using plat::Button;

namespace {
// The default is No, so the Yes expected for 1191 can only come from the script.
plat::MessageRequest Pregunta(int numero) {
  plat::MessageRequest r;
  r.number = numero;
  r.text = QStringLiteral("¿Desea continuar?");
  r.buttons = {Button::Yes, Button::No};
  r.defaultButton = Button::No;
  return r;
}
}  // namespace

// Without a screen (offscreen platform) a box must answer its default instead of waiting for a
// person who cannot see it.
TEST(Dialogs, WithoutAScreenTheDefaultButtonAnswers) {
  tarsel_test::ScopedEnv sinBitacora("TARSEL_MENSAJES", QString());
  qunsetenv("TARSEL_MENSAJES");
  EXPECT_EQ(plat::ShowMessage(Pregunta(1127)), Button::No);
}

TEST(Dialogs, MessageLogAndScriptedAnswers) {
  QTemporaryDir dir;
  const QString log = dir.filePath("mensajes.txt");
  tarsel_test::ScopedEnv m("TARSEL_MENSAJES", log);
  tarsel_test::ScopedEnv a("TARSEL_RESPUESTAS", "1191=Si,1127=No");
  plat::MessageRequest r = Pregunta(1191);
  // The line break must reach the log as a space, since each box takes one line there.
  r.text = "uno\ndos";
  EXPECT_EQ(plat::ShowMessage(r), Button::Yes);
  EXPECT_EQ(plat::ShowMessage(Pregunta(1127)), Button::No);
  EXPECT_EQ(plat::ShowMessage(Pregunta(7)), Button::No);  // unlisted: its default
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Lines follow the order of the calls, and the unlisted question is logged too.
  EXPECT_EQ(QString::fromUtf8(f.readAll()),
            QString("1191|uno dos\n1127|¿Desea continuar?\n7|¿Desea continuar?\n"));
}
