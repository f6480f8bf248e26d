/*
 * Loads Qt's Spanish translation from Qt's own translations folder and installs it in the
 * application.
 */
#include "core/widgets/idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator *CargarTraduccionesQt(QCoreApplication &app) {
  auto *traductor = new QTranslator(&app);
  if (!traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // A translator that loaded nothing is deleted at once rather than left with app.
    delete traductor;
    return nullptr;
  }
  QCoreApplication::installTranslator(traductor);
  return traductor;
}
