/*
 * Checks the help from the choice of page to the opened URL. The first tests compare contexts with
 * page names and then look for those pages and anchors in the manual beside the program. The later
 * ones open help directly or through a window's button, with Navegador recording the URLs and
 * ScriptedDialogs recording the boxes. The failure tests take away first the manual and then the
 * means of opening it, and expect one box each time.
 */
#include "core/widgets/ayuda.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include "core/widgets/formulario.h"
#include "support/fixtures.h"
#include "support/navegador.h"

namespace {

using tarsel_test::Navegador;

// A bare form with its button row, enough to click AyudaBtn; its class has no page of its own.
class VentanaConAyuda : public TFormulario {
 public:
  VentanaConAyuda() { CrearFilaBotones(); }
};

// Besides plain lookups, the cases fix the order of precedence: 1081 wins over TSeguridadForm, and
// an unknown class or a number out of range ends at the index.
TEST(Ayuda, CadaContextoTieneSuPaginaOAncla) {
  const struct {
    int contexto;
    const char *clase, *pagina;
  } casos[] = {
      {ayuda::kIndice, "", "index.html"},
      {ayuda::kSoporteTecnico, "", "soporte.html"},
      {ayuda::kAutoria, "", "autoria.html"},
      {1081, "", "usuarios.html#entrar"},
      {1157, "", "usuarios.html#tabla"},
      {1158, "", "meses.html#mes"},
      {1191, "", "arranque.html#archivos"},
      {1057, "", "impresion.html#incompleto"},
      {90044, "", "impresion.html#propiedades"},
      {ayuda::kIndice, "TSeguridadForm", "usuarios.html#definir"},
      {ayuda::kIndice, "TSelecMesConsultForm", "meses.html#anteriores"},
      {1081, "TSeguridadForm", "usuarios.html#entrar"},  // the context goes before the window
      {4321, "", "mensajes.html"},                       // a message without a page of its own
      {ayuda::kIndice, "TVentanaDesconocida", "index.html"},
      {95000, "", "index.html"},
  };
  for (const auto &c : casos)
    EXPECT_EQ(ayuda::PaginaAyuda(c.contexto, QString::fromLatin1(c.clase)),
              QString::fromLatin1(c.pagina))
        << c.contexto << " " << c.clase;
}

// The manual shipped beside the program holds every page and anchor the contexts name, and its
// pages link only to pages that exist.
TEST(Ayuda, ElManualJuntoAlProgramaTieneTodasLasPaginas) {
  const QDir carpeta(ayuda::CarpetaAyuda());
  ASSERT_TRUE(carpeta.exists()) << qPrintable(carpeta.path());
  // Gathers names through PaginaAyuda itself, so a page changed in its tables is looked for under
  // the new name. 4321 brings in the general message page.
  QStringList paginas;
  for (int contexto : {0, -1, -2, 531, 1087, 1122, 1127, 1132, 1157, 1080, 1081, 1168, 256, 1136,
                       1057, 1059, 90001, 90036, 90044, 4321})
    paginas << ayuda::PaginaAyuda(contexto);
  for (const char *clase : {"TSeguridadForm", "TLoginForm", "TSelecMesConsultForm", "TSerialesForm",
                            "TSeleccionarDepositoForm", "TSelFmtImpForm"})
    paginas << ayuda::PaginaAyuda(0, QString::fromLatin1(clase));
  for (const QString &p : paginas) {
    const QString archivo = p.section(QLatin1Char('#'), 0, 0);
    // Empty when the name has no hash sign, and then just the file is checked.
    const QString ancla = p.section(QLatin1Char('#'), 1);
    QFile f(carpeta.filePath(archivo));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(p);
    const QString html = QString::fromUtf8(f.readAll());
    if (!ancla.isEmpty()) {
      // An anchor is found when it is written as an id attribute in double quotes.
      EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(ancla))) << qPrintable(p);
    }
  }
  for (const QString &nombre : carpeta.entryList({QStringLiteral("*.html")})) {
    QFile f(carpeta.filePath(nombre));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The capture stops at a hash sign or the closing quote: a link to meses.html#mes is checked
    // as meses.html, and one to an anchor of the same page does not match. Whatever is captured is
    // looked up as a file in the manual's folder.
    static const QRegularExpression enlace(QStringLiteral("href=\"([^\"#]+)"));
    for (auto m = enlace.globalMatch(html); m.hasNext();)
      EXPECT_TRUE(carpeta.exists(m.next().captured(1))) << qPrintable(nombre);
  }
}

TEST(Ayuda, AbreLaPaginaDelContextoEnElNavegador) {
  tarsel_test::ScriptedDialogs cajas;
  Navegador navegador;
  EXPECT_TRUE(ayuda::MostrarAyuda(1081));
  ASSERT_EQ(navegador.abiertas.size(), 1);
  const QUrl url = navegador.abiertas[0];
  // Both sides are made canonical, so links or a different spelling of the same path do not
  // matter.
  EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalFilePath(),
            QFileInfo(QDir(ayuda::CarpetaAyuda()).filePath("usuarios.html")).canonicalFilePath());
  // The anchor must arrive as the URL's fragment, not inside the file name.
  EXPECT_EQ(url.fragment(), QStringLiteral("entrar"));
  EXPECT_TRUE(cajas.shown().isEmpty());
}

// The first click uses the form's initial context and gets the index; the second one shows that
// ContextoAyuda is read when the button is clicked.
TEST(Ayuda, ElBotonAyudaDeUnaVentanaAbreSuPagina) {
  tarsel_test::ScriptedDialogs cajas;
  Navegador navegador;
  VentanaConAyuda ventana;
  ventana.AyudaBtn->click();
  ventana.ContextoAyuda = 90044;
  ventana.AyudaBtn->click();
  ASSERT_EQ(navegador.abiertas.size(), 2);
  EXPECT_TRUE(navegador.abiertas[0].toLocalFile().endsWith(QStringLiteral("/ayuda/index.html")));
  EXPECT_EQ(navegador.abiertas[1].fragment(), QStringLiteral("propiedades"));
  EXPECT_TRUE(cajas.shown().isEmpty());
}

// An empty folder stands for a lost manual: the browser must not be called, and the box has to
// name the file that was looked for.
TEST(Ayuda, SinManualUnaCajaDiceQueFalta) {
  tarsel_test::ScriptedDialogs cajas;
  Navegador navegador;
  QTemporaryDir vacia;
  EXPECT_FALSE(ayuda::MostrarAyuda(1081, QString(), vacia.path()));
  EXPECT_TRUE(navegador.abiertas.isEmpty());
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_TRUE(cajas.shown()[0].text.startsWith(QStringLiteral("No se encuentra el manual de ayuda")))
      << qPrintable(cajas.shown()[0].text);
  EXPECT_TRUE(cajas.shown()[0].text.contains(QStringLiteral("usuarios.html")));
}

TEST(Ayuda, SinNavegadorUnaCajaLoDice) {
  // No desktop and no program on the path: nothing can open the page.
  tarsel_test::ScriptedDialogs cajas;
  // No Navegador is installed in this test, so the URL goes to Qt's own desktop opening, which the
  // changed environment leaves without a program to run.
  tarsel_test::ScopedEnv ruta("PATH", QStringLiteral("/nonexistent"));
  tarsel_test::ScopedEnv escritorio("XDG_CURRENT_DESKTOP", QString());
  tarsel_test::ScopedEnv sesion("DESKTOP_SESSION", QString());
  tarsel_test::ScopedEnv kde("KDE_FULL_SESSION", QString());
  tarsel_test::ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", QString());
  tarsel_test::ScopedEnv navegador("DEFAULT_BROWSER", QString());
  // The manual itself must be in place here, or the box would speak of a missing page instead of a
  // missing browser.
  EXPECT_FALSE(ayuda::MostrarAyuda(ayuda::kIndice));
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_TRUE(cajas.shown()[0].text.startsWith(QStringLiteral("No hay un navegador disponible")))
      << qPrintable(cajas.shown()[0].text);
}

}  // namespace
