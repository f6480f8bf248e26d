/*
 * Checks, on a text box's context menu, that the translator from CargarTraduccionesQt puts Qt's
 * own texts into Spanish.
 */
#include "core/widgets/idioma.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList TextosMenu(QLineEdit &caja) {
  // The caller owns the menu Qt creates here.
  std::unique_ptr<QMenu> menu(caja.createStandardContextMenu());
  QStringList textos;
  // Drops the shortcut after the tab: "&Undo\tCtrl+Z" gives "&Undo".
  for (QAction *a : menu->actions())
    if (!a->isSeparator()) textos << a->text().section(QLatin1Char('\t'), 0, 0);
  return textos;
}

TEST(Idioma, ElMenuDeUnaCajaDeTextoHablaEspanol) {
  QTranslator *traductor = CargarTraduccionesQt(*QCoreApplication::instance());
  ASSERT_NE(traductor, nullptr) << "qtbase_es no está instalado";
  QLineEdit caja(QStringLiteral("texto"));
  const QStringList textos = TextosMenu(caja);
  // The texts are already copied, so the translator can go before the checks and leave later tests
  // untouched.
  QCoreApplication::removeTranslator(traductor);
  delete traductor;
  EXPECT_EQ(textos.value(0), QStringLiteral("&Deshacer")) << qPrintable(textos.join('|'));
  for (const char *ingles : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
    EXPECT_FALSE(textos.contains(QString::fromLatin1(ingles))) << ingles;
}

}  // namespace
