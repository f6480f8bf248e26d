/*
 * Finds the manual page for a help request and opens it in the desktop's browser. PaginaAyuda
 * turns a context and a window class into a page name, with an optional anchor, by searching two
 * fixed tables and falling back to a general page. MostrarAyuda splits that name into file and
 * anchor, checks that the file exists and hands a local URL to Qt. Either failure ends in a
 * warning box and a false result.
 */
#include "core/widgets/ayuda.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/dialogs.h"

namespace ayuda {
namespace {

// Ties a context number to its page; an anchor may follow the file name after a hash sign.
struct Tema {
  int contexto;
  const char *pagina;
};

// Message numbers and window contexts that have a page of their own; other messages go to the
// page that explains the boxes in general.
constexpr Tema kTemas[] = {
    {kIndice, "index.html"},
    {kSoporteTecnico, "soporte.html"},
    {kAutoria, "autoria.html"},
    // Start-up, folders, the working month, data files and the system's properties.
    {531, "arranque.html#carpetas"},
    {1087, "meses.html#mes"},
    {1088, "meses.html#mes"},
    {1089, "meses.html#mes"},
    {1122, "arranque.html"},
    {1127, "arranque.html#archivos"},
    {1132, "arranque.html#propiedades"},
    {1158, "meses.html#mes"},
    {1160, "arranque.html#archivos"},
    {1161, "arranque.html#archivos"},
    {1166, "arranque.html#archivos"},
    {1189, "arranque.html#propiedades"},
    {1191, "arranque.html#archivos"},
    // Users, login and rights.
    {1080, "usuarios.html#definir"},
    {1081, "usuarios.html#entrar"},
    {1082, "usuarios.html#entrar"},
    {1157, "usuarios.html#tabla"},
    {1168, "usuarios.html#definir"},
    // Stock-moving lines, serials and warehouses.
    {256, "maestros.html#lineas"},
    {1099, "maestros.html#lineas"},
    {1106, "maestros.html#lineas"},
    {1136, "maestros.html#existencia"},
    // Printing and the report designer.
    {1057, "impresion.html#incompleto"},
    {1059, "impresion.html#impresoras"},
    {1061, "impresion.html#impresoras"},
    {90001, "impresion.html#disenador"},
    {90036, "impresion.html#disenador"},
    {90044, "impresion.html#propiedades"},
};

// Ties a window class, compared by its exact name, to a page. It is consulted when the context is
// kIndice.
struct Ventana {
  const char *clase;
  const char *pagina;
};

constexpr Ventana kVentanas[] = {
    {"TSeguridadForm", "usuarios.html#definir"},
    {"TLoginForm", "usuarios.html#entrar"},
    {"TSelecMesConsultForm", "meses.html#anteriores"},
    {"TSerialesForm", "maestros.html#seriales"},
    {"TSolicitarSerComp", "maestros.html#seriales"},
    {"TSeleccionarDepositoForm", "maestros.html#depositos"},
    {"TSelFmtImpForm", "impresion.html#formatos"},
    {"TMenuF", "index.html"},
};

void Avisar(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::Warning;
  plat::ShowMessage(r);
}

}  // namespace

QString PaginaAyuda(int contexto, const QString &clase) {
  // The windows go first because kTemas also has an entry for kIndice, which would otherwise
  // answer for them. With TSeguridadForm, kIndice gives usuarios.html#definir, while 1081 skips
  // this search and gives usuarios.html#entrar.
  if (contexto == kIndice && !clase.isEmpty())
    for (const Ventana &v : kVentanas)
      if (clase == QLatin1String(v.clase)) return QString::fromLatin1(v.pagina);
  for (const Tema &t : kTemas)
    if (t.contexto == contexto) return QString::fromLatin1(t.pagina);
  // Positive numbers below 90000 without an entry, such as 4321, get the general message page;
  // 95000 or an unlisted negative number gets the index.
  if (contexto > 0 && contexto < 90000) return QStringLiteral("mensajes.html");
  return QStringLiteral("index.html");
}

QString CarpetaAyuda() {
  // Taken from the program's own folder, so the directory it was started from does not matter.
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ayuda"));
}

bool MostrarAyuda(int contexto, const QString &clase, const QString &carpeta) {
  const QString pagina = PaginaAyuda(contexto, clase);
  // The anchor is no part of the file's name on disk: "usuarios.html#entrar" is checked as
  // "usuarios.html".
  const int almohadilla = pagina.indexOf(QLatin1Char('#'));
  const QString archivo =
      QDir(carpeta).filePath(almohadilla < 0 ? pagina : pagina.left(almohadilla));
  if (!QFileInfo(archivo).isFile()) {
    Avisar(QStringLiteral("No se encuentra el manual de ayuda (\"%1\"). Tarsel no está "
                          "correctamente instalado.")
               .arg(QDir::toNativeSeparators(archivo)));
    return false;
  }
  // The path is made absolute because a relative one would give a URL without a full location.
  QUrl url = QUrl::fromLocalFile(QFileInfo(archivo).absoluteFilePath());
  // Set apart from the path, since fromLocalFile would take a hash sign as part of the file name.
  if (almohadilla >= 0) url.setFragment(pagina.mid(almohadilla + 1));
  if (!QDesktopServices::openUrl(url)) {
    Avisar(QStringLiteral("No hay un navegador disponible para mostrar la ayuda. El manual está "
                          "en \"%1\"; puede abrirlo con cualquier navegador.")
               .arg(QDir::toNativeSeparators(archivo)));
    return false;
  }
  return true;
}

}  // namespace ayuda
