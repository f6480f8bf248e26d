#pragma once
#include <QString>

// The program's help: a small Spanish HTML manual in the folder "ayuda" beside the program,
// opened in the desktop's browser. A help context is a message number (every box's "Ayuda"), a
// window's help context, or one of the menu's own entries below.
namespace ayuda {

constexpr int kIndice = 0;           // "Ayuda de Tarsel®" and windows without a page of their own
constexpr int kSoporteTecnico = -1;  // "Soporte Técnico"
constexpr int kAutoria = -2;         // "Autoría"

// The page (and anchor) of the manual for a help context; `clase` is the class of the window
// that asks, which finds its page when the context gives none. Always an existing page name.
QString PaginaAyuda(int contexto, const QString &clase = QString());

// The folder of the manual: "ayuda" beside the program.
QString CarpetaAyuda();

// Opens the page of the context in the browser. When the manual's page is missing, or no
// browser can show it, a box tells the user why; answers whether the help was opened.
bool MostrarAyuda(int contexto, const QString &clase = QString(),
                  const QString &carpeta = CarpetaAyuda());

}  // namespace ayuda
