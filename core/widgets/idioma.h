#pragma once

class QCoreApplication;
class QTranslator;

// Loads Qt's own Spanish texts (the system's "qtbase_es") into the application, so that the
// standard dialogs and the text boxes' context menus speak Spanish. Answers the installed
// translator (owned by the application), or nullptr when the system has none.
QTranslator *CargarTraduccionesQt(QCoreApplication &app);
