// Every document format printed in text mode on the emulations a new installation writes, with
// amounts from about a million up to the largest a document keeps: on the paper the printer's
// head puts out, each figure stands on its caption's row, right after it, as the page laid the
// two out side by side; a header's rows stay apart, a wrapped address never sharing a line with
// the row below it.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cmath>
#include <iostream>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/widgets/impresoras.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "printing/constructor_formato.h"
#include "printing/modelo_formato.h"
#include "printing/ventanas/impresion_documento.h"
#include "platform/codepage.h"
#include "support/cabezal_matricial.h"
#include "support/fixtures.h"
#include "support/registro_lleno.h"

namespace {

using tarsel_test::Renglon;
using Hojas = QList<QList<Renglon>>;

// Wraps in every header's address column, at either printer's pitch.
const char *const kDireccion = "Calle 5 con Av. Bolívar, Edificio Tarsel, Piso 3, Ofic. 12, Mérida";

// One format: its catalogue id, print kind, tables and document type.
struct Formato {
  int id, tipoImpresion;
  const char *codigo, *cabecera, *lineas, *tipo;
  bool compra;
};

const Formato kFormatos[] = {
    {4419, 1, "FACTURAV", "TRVTAS", "TRIVTAS", "FCN", false},  {4565, 1, "FACTVCRD", "TRVTAS", "TRIVTAS", "FCR", false},
    {4425, 2, "DEVOLV", "TRVTAS", "TRIVTAS", "DEV", false},    {4430, 3, "PRESUPV", "TRTVTAS", "TRTIVTAS", "PVT", false},
    {4435, 4, "NOTENTV", "TRTVTAS", "TRTIVTAS", "NET", false}, {4545, 9, "FACTPV", "TRVTAS", "TRIVTAS", "FCN", false},
    {4555, 9, "FACPVCRD", "TRVTAS", "TRIVTAS", "FCR", false},  {4470, 5, "FACTURAC", "TRCMPS", "TRICMPS", "FCM", true},
    {4475, 6, "DEVOLC", "TRCMPS", "TRICMPS", "DVC", true},     {4480, 7, "ORDCMP", "TRTCMPS", "TRTICMPS", "ODC", true},
    {4485, 8, "NOTENTC", "TRTCMPS", "TRTICMPS", "NEC", true}};

class FilasModoTexto : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    ASSERT_TRUE(dir->isValid());
    contexto = new TContextoInstalado;
    (*contexto)->RutaDatos = dir->filePath("Datos");
    (*contexto)->RutaReportes = dir->filePath("Reportes");
    QDir().mkpath((*contexto)->RutaDatos);
    QDir().mkpath((*contexto)->RutaReportes);
    for (int n : {3470, 3550, 4068, 6555, 6580, 3620, 3700, 3780, 3850, 3900, 3965, 3300, 3360, 3400, 3430}) {
      plat::Table t;
      t.setFolder((*contexto)->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    QStringList errores;
    ASSERT_EQ(CrearFormatosPredeterminados((*contexto)->RutaReportes, (*contexto)->RutaDatos, &errores).size(), 11)
        << errores.join("\n").toStdString();
    QFile f((*contexto)->ArchivoControl());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Datos Empresa]\nNombre=COMERCIALIZADORA TARSEL DEL ORIENTE\nN.I.T.=0012345678\n\n") +
            tarsel_test::EmulacionesInstaladas().toUtf8());
  }
  static void TearDownTestSuite() {
    plat::Database::Release((*contexto)->RutaDatos);
    delete contexto;
    delete dir;
  }

  // Every field of a new record filled, as a document of `monto` has them: amounts at `monto`,
  // quantities 1, rates 16 %, texts short but for the address and the names.
  static void Llenar(plat::Table &t, const QMap<QString, QVariant> &fijos, double monto) {
    tarsel_test::LlenarRegistro(t, fijos, [&](plat::Field &f) {
      const QString n = f.name();
      switch (f.type()) {
        case plat::FieldType::String:
          if (n == "Status" || n == "Mostrar linea" || n.startsWith("Cargado") || n.startsWith("Carga")) break;
          if (n.startsWith("Dirección")) f.setString(QString::fromUtf8(kDireccion).left(f.size()));
          else if (n.startsWith("Nombre")) f.setString(QStringLiteral("José Gregorio Hernández").left(f.size()));
          else if (n.startsWith("Descripción")) f.setString(QStringLiteral("Tornillo de acero").left(f.size()));
          else if (n == "N.I.T.") f.setString(QStringLiteral("NIT-0012345"));
          else if (n == "R.I.F.") f.setString(QStringLiteral("J-30123456-7"));
          else f.setString(QStringLiteral("X1").left(f.size()));
          break;
        case plat::FieldType::Float:
          f.setFloat(n.startsWith("Cantidad") ? 1 : n.startsWith("%") ? 16 : n == "Factor cambio" ? 1 : monto);
          break;
        case plat::FieldType::Date: f.setDate(QDate(2026, 12, 14)); break;
        case plat::FieldType::Time: f.setTime(QTime(10, 30)); break;
        default: break;
      }
    });
  }

  // A document of `lineas` lines of the format's kind, every amount `monto` (with many lines,
  // each line's a share of it, unless `cadaLinea`).
  static void Documento(const Formato &fm, const QString &numero, double monto, int lineas = 3,
                        bool cadaLinea = false, const QString &descripcion = QString()) {
    const QString datos = (*contexto)->RutaDatos;
    plat::Table cab, lin;
    ASSERT_TRUE(AbrirTabla(cab, datos, fm.cabecera, ""));
    ASSERT_TRUE(AbrirTabla(lin, datos, fm.lineas, ""));
    const char *quien = fm.compra ? "Proveedor" : "Cliente";
    Llenar(cab, {{"Documento", numero}, {"Tipo documento", fm.tipo}, {quien, "C01"}, {"Status", ""},
                 {"Vendedor", "V01"}},
           monto);
    // Many lines share the document's amount, so that no figure passes it.
    const double porLinea = lineas <= 3 || cadaLinea ? monto : std::floor(monto / lineas * 100) / 100;
    for (int orden = 1; orden <= lineas; ++orden) {
      QMap<QString, QVariant> fijos{{"Documento", numero}, {"Tipo documento", fm.tipo}, {quien, "C01"}, {"Orden", orden},
                                    {"Status", ""}, {"Id Producto", QStringLiteral("P%1").arg(orden)}};
      if (!descripcion.isEmpty()) fijos.insert(QStringLiteral("Descripción"), descripcion);
      Llenar(lin, fijos, porLinea);
    }
  }

  // The document printed on `emulacion` in text mode through its format, and the page the engine
  // laid out for it.
  static Hojas Imprimir(const Formato &fm, const QString &numero, const QString &emulacion, rpt::RenderedReport &vista) {
    const QString formato = QDir((*contexto)->RutaReportes).filePath(QString::fromLatin1(fm.codigo) + ".QR2");
    tarsel_test::ImprimirEnModoTexto(formato, emulacion);
    const QString crudo = dir->filePath("matriz.prn");
    tarsel_test::ScopedEnv matriz("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1").arg(crudo));
    const TDocumentosImpresion clave(numero, QString::fromLatin1(fm.tipo), fm.compra ? QStringLiteral("C01") : QString());
    {
      TImpresionDocumento impresion(fm.tipoImpresion);
      impresion.Preliminar = true;
      impresion.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) { vista = rpt::Render(r); };
      EXPECT_TRUE(impresion.Imprimir(fm.id, kImprimirDocumento, clave));
    }
    QFile::remove(crudo);
    TImpresionDocumento impresion(fm.tipoImpresion);
    EXPECT_TRUE(impresion.Imprimir(fm.id, kImprimirDocumento, clave));
    QFile f(crudo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return tarsel_test::HojasImpresas(f.readAll(), tarsel_test::Emulacion(tarsel_test::EmulacionesInstaladas(), emulacion));
  }

  static QTemporaryDir *dir;
  static TContextoInstalado *contexto;
};

QTemporaryDir *FilasModoTexto::dir = nullptr;
TContextoInstalado *FilasModoTexto::contexto = nullptr;

// FACTURAV, DEVOLV, FACTPV, PRESUPV, NOTENTV and DEVOLC, and every other document format, at
// 1,234,567.89, 10^8, 10^9 and 999,999,999,999.99 on both shipped printers: each figure right
// after its caption on one line, as the page laid them out ("Total Operación" and its total,
// every line's discount and total, each amount of the footer).
TEST_F(FilasModoTexto, CadaCifraQuedaEnLaFilaDeSuTitulo) {
  const double montos[] = {1234567.89, 100000000.00, 1000000000.00, 999999999999.99};
  int n = 0;
  for (const Formato &fm : kFormatos)
    for (const double monto : montos)
      for (const char *emulacion : {"IBM Proprinter", "Epson LX"}) {
        const QString numero = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
        Documento(fm, numero, monto);
        const std::string caso = std::string(fm.codigo) + " " + QString::number(monto, 'f', 2).toStdString() + " " + emulacion;
        SCOPED_TRACE(caso);
        rpt::RenderedReport vista;
        const Hojas hojas = Imprimir(fm, numero, QString::fromLatin1(emulacion), vista);
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        EXPECT_GE(tarsel_test::CadaCifraJuntoASuTitulo(vista, hojas, caso), 5) << caso;
        // The wrapped address keeps lines of its own: none of its words on a line of another row.
        for (const QList<Renglon> &hoja : hojas)
          for (const Renglon &r : hoja) {
            const QStringList palabras = r.Texto().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const bool otraFila = palabras.contains("Vendedor") || palabras.contains("N.I.T.") ||
                                  palabras.contains(QString::fromLatin1(plat::ToCodePage850(QStringLiteral("Emisión"))));
            for (const char *w : {"Edificio", "Tarsel,", "Piso", "Ofic."})
              EXPECT_FALSE(otraFila && palabras.contains(QString::fromLatin1(w)))
                  << caso << ": " << r.Texto().toStdString() << "\n" << tarsel_test::Dibujo(hojas).toStdString();
          }
      }
}


// The documents a shop prints most, with 8 and 25 lines sharing the document's amount (so over
// more than one sheet): every figure still beside its caption, the page subtotals' among them.
TEST_F(FilasModoTexto, ConMuchasLineasCadaCifraQuedaEnLaFilaDeSuTitulo) {
  const double montos[] = {1234567.89, 1000000000.00, 999999999999.99};
  int n = 1000;
  for (const Formato &fm : kFormatos) {
    if (!QStringList({"FACTURAV", "DEVOLV", "FACTPV", "PRESUPV", "NOTENTV", "DEVOLC"}).contains(QString::fromLatin1(fm.codigo)))
      continue;
    for (const int lineas : {8, 25})
      for (const double monto : montos)
        for (const char *emulacion : {"IBM Proprinter", "Epson LX"}) {
          const QString numero = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
          Documento(fm, numero, monto, lineas);
          const std::string caso = std::string(fm.codigo) + " " + std::to_string(lineas) + " lines " +
                                   QString::number(monto, 'f', 2).toStdString() + " " + emulacion;
          SCOPED_TRACE(caso);
          rpt::RenderedReport vista;
          const Hojas hojas = Imprimir(fm, numero, QString::fromLatin1(emulacion), vista);
          EXPECT_GE(tarsel_test::CadaCifraJuntoASuTitulo(vista, hojas, caso), lineas) << caso;
        }
  }
}

// Every letter document format with 25 to 31 lines of a million each, on both shipped printers:
// a document whose graphic page is one page prints on one sheet in text mode too. Its rows are
// one paper line each (18 and 19 pixels, 1.125 and 1.19 lines, take one line: a whole line is
// the least the paper moves), so 25 to 31 rows, the header and the totals fit in the 66 lines of
// a letter sheet (2794 x 6 / 254) whenever they fit its graphic page.
TEST_F(FilasModoTexto, LoQueCabeEnUnaPaginaCabeEnUnaHoja) {
  int n = 2000;
  for (const Formato &fm : kFormatos) {
    if (fm.tipoImpresion == 9) continue;  // the till's ticket, a sheet of its own length
    for (const int lineas : {25, 27, 29, 31})
      for (const char *emulacion : {"IBM Proprinter", "Epson LX"}) {
        const QString numero = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
        Documento(fm, numero, 1000000.00, lineas, true);
        const std::string caso = std::string(fm.codigo) + " " + std::to_string(lineas) + " lines " + emulacion;
        rpt::RenderedReport vista;
        const Hojas hojas = Imprimir(fm, numero, QString::fromLatin1(emulacion), vista);
        if (vista.pages.size() == 1) {
          EXPECT_EQ(hojas.size(), 1) << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        }
      }
  }
}

// A product's description as long as a shop writes it, which the page shows on one line of its
// column at 10 points while the printer's 12 characters to the inch would need two there: the
// purchase formats with 25 lines of it, at the largest amount a document keeps and with the
// provider's address on four lines, print on one sheet whenever the page is one page, each
// description whole on its row's one paper line.
TEST_F(FilasModoTexto, UnaDescripcionDeUnaLineaEnLaPaginaOcupaUnaLineaEnLaHoja) {
  const QString descripcion = QStringLiteral("Cemento gris Portland tipo I saco de 42.5 kg");
  const QString direccion = QString::fromUtf8(kDireccion) + QStringLiteral(", Sector Centro, frente a la plaza mayor");
  const QString datos = (*contexto)->RutaDatos;
  int n = 5000;
  for (const Formato &fm : kFormatos) {
    if (!fm.compra) continue;
    for (const char *emulacion : {"IBM Proprinter", "Epson LX"}) {
      const QString numero = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
      Documento(fm, numero, 999999999999.99, 25, true, descripcion);
      {
        plat::Table cab;
        ASSERT_TRUE(AbrirTabla(cab, datos, fm.cabecera, ""));
        ASSERT_TRUE(cab.findKey({numero, QString::fromLatin1(fm.tipo)}));
        cab.edit();
        plat::Field f = cab.field(QStringLiteral("Dirección"));
        f.setString(direccion.left(f.size()));
        cab.post();
      }
      const std::string caso = std::string(fm.codigo) + " " + emulacion;
      rpt::RenderedReport vista;
      const Hojas hojas = Imprimir(fm, numero, QString::fromLatin1(emulacion), vista);
      if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
      // The page shows each description on one line.
      int enUnaLinea = 0;
      for (const auto &pagina : vista.pages)
        for (const rpt::Primitive &pr : pagina.items)
          if (pr.kind == rpt::Primitive::Kind::Text && pr.text == descripcion)
            enUnaLinea += std::lround(pr.rect.height() / rpt::TextLineSpacing(pr.font)) <= 1;
      EXPECT_EQ(enUnaLinea, 25) << caso;
      if (vista.pages.size() != 1) continue;
      EXPECT_EQ(hojas.size(), 1) << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
      int enteras = 0;
      for (const QList<Renglon> &hoja : hojas)
        for (const Renglon &r : hoja) enteras += r.Texto().contains(descripcion);
      EXPECT_EQ(enteras, 25) << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
    }
  }
}

// A product's description the printer's own letters would wrap, printed in its narrower letters
// on its row's one line, among rows of a short one: FACTURAV on both shipped printers, DEVOLC and
// NOTENTC on the Epson. Every figure of a line ends on paper where the same column's figure of
// every other line ends, whatever letters its description took.
TEST_F(FilasModoTexto, LasCifrasDeUnaFilaConLetrasMasEstrechasTerminanDondeLasDeLasDemas) {
  // The longest of these the format's page shows on one line of its column is the one used.
  const QStringList largas = {QStringLiteral("Cemento gris Portland tipo I saco de 42.5 kg"),
                              QStringLiteral("Cemento gris Portland tipo I saco"),
                              QStringLiteral("Cemento gris Portland tipo I"), QStringLiteral("Cemento gris Portland")};
  const QString datos = (*contexto)->RutaDatos;
  const struct {
    int indice;
    const char *emulacion;
  } casos[] = {{0, "IBM Proprinter"}, {0, "Epson LX"}, {8, "Epson LX"}, {10, "Epson LX"}};
  int n = 6000;
  for (const auto &c : casos) {
    const Formato &fm = kFormatos[c.indice];
    for (const double monto : {1234.56, 1234567.89}) {
      std::string caso;
      rpt::RenderedReport vista;
      Hojas hojas;
      for (const QString &larga : largas) {
        const QString numero = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
        Documento(fm, numero, monto, 6, true, larga);
        {
          // Every other line keeps a short description.
          plat::Table lin;
          ASSERT_TRUE(AbrirTabla(lin, datos, fm.lineas, ""));
          for (lin.first(); !lin.eof(); lin.next())
            if (lin.field(QStringLiteral("Documento")).asString() == numero &&
                lin.field(QStringLiteral("Orden")).asInteger() % 2 == 0) {
              lin.edit();
              lin.field(QStringLiteral("Descripción")).setString(QStringLiteral("Tornillo de acero"));
              lin.post();
            }
        }
        caso = std::string(fm.codigo) + " " + c.emulacion + " " + QString::number(monto, 'f', 2).toStdString() + " \"" +
               larga.toStdString() + "\"";
        vista = rpt::RenderedReport();
        hojas = Imprimir(fm, numero, QString::fromLatin1(c.emulacion), vista);
        bool enUnaLinea = false;
        for (const auto &pagina : vista.pages)
          for (const rpt::Primitive &pr : pagina.items)
            if (pr.kind == rpt::Primitive::Kind::Text && pr.text == larga)
              enUnaLinea = std::lround(pr.rect.height() / rpt::TextLineSpacing(pr.font)) <= 1;
        if (enUnaLinea) break;
      }
      SCOPED_TRACE(caso);
      // Each line's row: the figures after its code, where each ends on the paper, and whether its
      // description printed narrower than the short one.
      QMap<int, QList<double>> finales;
      QMap<int, bool> estrecha;
      for (const QList<Renglon> &hoja : hojas)
        for (const Renglon &r : hoja) {
          const QList<tarsel_test::Palabra> p = r.Palabras();
          for (qsizetype k = 0; k < p.size(); ++k) {
            if (!p[k].texto.startsWith(QLatin1Char('P')) || p[k].texto.size() != 2 || !p[k].texto.at(1).isDigit()) continue;
            const int orden = p[k].texto.mid(1).toInt();
            for (qsizetype j = k + 1; j < p.size(); ++j)
              if (tarsel_test::Cifra(p[j].texto)) finales[orden] << p[j].x1;
            for (const tarsel_test::Glyph &g : r.glifos)
              if (g.c == 'C') estrecha[orden] = g.cpi > 12;
          }
        }
      ASSERT_EQ(finales.size(), 6) << tarsel_test::Dibujo(hojas).toStdString();
      ASSERT_TRUE(estrecha.value(1)) << "the long description prints in the narrower letters\n"
                                     << tarsel_test::Dibujo(hojas).toStdString();
      const QList<double> &simple = finales.value(2);
      ASSERT_GE(simple.size(), 2) << tarsel_test::Dibujo(hojas).toStdString();
      for (auto f = finales.begin(); f != finales.end(); ++f) {
        ASSERT_EQ(f.value().size(), simple.size()) << "P" << f.key() << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        for (qsizetype k = 0; k < simple.size(); ++k)
          EXPECT_NEAR(f.value()[k], simple[k], 0.005)
              << "P" << f.key() << " figure " << k << "\n" << tarsel_test::Dibujo(hojas).toStdString();
      }
    }
  }
}

// The purchase invoice, the purchase return and the received delivery note, as a new installation
// writes them and laid out again for text mode (as the format editor does when its text-mode box
// is ticked), for a provider whose name and address fill their fields: with 25 to 32 lines of a
// million and more, as long as its graphic page is one page, each prints on one sheet, and 25
// lines always do. Their name and address wrap at the printer's ten characters to the inch on
// more lines than on the page, unless their boxes reach into the empty cells beside them.
TEST_F(FilasModoTexto, LaCompraQueCabeEnUnaPaginaCabeEnUnaHoja) {
  const struct {
    int indice, modelo;
  } casos[] = {{7, 8080}, {8, 8140}, {10, 8120}};
  const QString datos = (*contexto)->RutaDatos;
  int n = 3000;
  for (const auto &caso : casos) {
    const Formato &fm = kFormatos[caso.indice];
    ASSERT_TRUE(QByteArray("FACTURAC DEVOLC NOTENTC").contains(fm.codigo));
    // The suite's other tests print the layout as installed: it is put back whatever happens here.
    const QString archivo = QDir((*contexto)->RutaReportes).filePath(QString::fromLatin1(fm.codigo) + ".QR2");
    QFile instalado(archivo);
    ASSERT_TRUE(instalado.open(QIODevice::ReadOnly));
    const QByteArray bytes = instalado.readAll();
    const auto reponer = [archivo, bytes] {
      QFile f(archivo);
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    };
    const std::shared_ptr<void> devolver(nullptr, [reponer](void *) { reponer(); });
    int enUnaPagina = 0;
    for (const bool reconstruido : {false, true})
      for (const char *emulacion : {"IBM Proprinter", "Epson LX"}) {
        reponer();
        if (reconstruido) {
          auto formato = CargarModeloFormato(caso.modelo, nullptr, (*contexto)->RutaReportes);
          ASSERT_TRUE(formato && formato->Hoja());
          formato->Hoja()->ModoTexto = true;
          formato->Hoja()->Emulacion = QString::fromLatin1(emulacion);
          TConstructorFormato c(formato.get(), datos);
          c.ModoTexto = true;
          c.Emulacion = QString::fromLatin1(emulacion);
          ASSERT_TRUE(c.ConstruirReporte());
          ASSERT_TRUE(c.Grabar());
        }
        for (const int lineas : {25, 27, 28, 30, 32})
          for (const double monto : {1000000.00, 999999999999.99}) {
            const QString numero = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
            Documento(fm, numero, monto, lineas, true);
            {
              plat::Table cab;
              ASSERT_TRUE(AbrirTabla(cab, datos, fm.cabecera, ""));
              ASSERT_TRUE(cab.findKey({numero, QString::fromLatin1(fm.tipo)}));
              cab.edit();
              const auto llenar = [&cab](const char *campo, const QString &texto) {
                plat::Field f = cab.field(QString::fromUtf8(campo));
                f.setString(texto.left(f.size()));
              };
              llenar("Nombre Proveedor", QStringLiteral("Distribuidora de Tornillos y Herrajes del Centro C.A."));
              llenar("Dirección", QString::fromUtf8(kDireccion) + QStringLiteral(", Sector Centro, frente a la plaza mayor"));
              cab.post();
            }
            const std::string nombre = std::string(fm.codigo) + " " + std::to_string(lineas) + " lines " +
                                       QString::number(monto, 'f', 2).toStdString() + " " + emulacion +
                                       (reconstruido ? " laid out for text mode" : " as installed");
            rpt::RenderedReport vista;
            const Hojas hojas = Imprimir(fm, numero, QString::fromLatin1(emulacion), vista);
            if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << nombre << "\n" << tarsel_test::Dibujo(hojas).toStdString();
            if (lineas == 25) {
              EXPECT_EQ(vista.pages.size(), 1) << nombre;
            }
            if (vista.pages.size() != 1) continue;
            ++enUnaPagina;
            EXPECT_EQ(hojas.size(), 1) << nombre << "\n" << tarsel_test::Dibujo(hojas).toStdString();
          }
      }
    // Each page holds 28 lines and more on both printers, so the cases near the page's edge are
    // among them.
    EXPECT_GE(enUnaPagina, 24) << fm.codigo;
  }
}

}  // namespace

namespace {

// The purchase invoice, the purchase return and the received delivery note as a new installation
// writes them, for a provider whose name (50 characters) and address (100) fill their fields,
// with 25 lines of a million and more, up to the largest amount a document keeps: as long as the
// graphic page holds them, so does one sheet on either printer, no row left alone on a second;
// every line prints, and the name and address whole, the address on no more lines than its box
// shows on the page (a word wider than its box breaks inside itself there too).
TEST_F(FilasModoTexto, ElProveedorMasLargoCabeEnUnaHoja) {
  const QString nombre = QStringLiteral("Distribuidora Nacional de Tornillos y Herrajes C.A");
  const QStringList direcciones = {
      QStringLiteral("Calle 5 con Av. Bolivar, Edificio Tarsel, Piso 3, Ofic. 12, Merida, Sector Centro, frente a la plaza"),
      QStringLiteral("Urbanizacion Industrial Castillito, Prolongacion Avenida Intercomunal, Galpones Metalmecanicos 112-B"),
      QStringLiteral("Carretera Nacional Panamericana Kilometro 1234 Sector Industrial Montalban Parcela Numero 56789 Sur."),
      QStringLiteral("Centro Comercial Intercontinental Metropolitano, Urbanizacion Agroindustrial, Circunvalacion Sur 12B"),
      QStringLiteral("Metropolitana Internacional Agroindustrial Administrativo Intercomunal Residencial Galpon 1234567890"),
      QString(100, QLatin1Char('W'))};
  const QString datos = (*contexto)->RutaDatos;
  int n = 4000;
  for (const int indice : {7, 8, 10}) {
    const Formato &fm = kFormatos[indice];
    ASSERT_TRUE(QByteArray("FACTURAC DEVOLC NOTENTC").contains(fm.codigo));
    for (const QString &direccion : direcciones)
      for (const char *emulacion : {"IBM Proprinter", "Epson LX"})
        for (const int cuantas : {25, 28, 30})
          for (const double monto : {1000000.00, 999999999999.99}) {
        ASSERT_EQ(nombre.size(), 50);
        ASSERT_EQ(direccion.size(), 100);
        const QString numero = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
        Documento(fm, numero, monto, cuantas, true);
        {
          plat::Table cab;
          ASSERT_TRUE(AbrirTabla(cab, datos, fm.cabecera, ""));
          ASSERT_TRUE(cab.findKey({numero, QString::fromLatin1(fm.tipo)}));
          cab.edit();
          cab.field(QStringLiteral("Nombre Proveedor")).setString(nombre);
          cab.field(QStringLiteral("Dirección")).setString(direccion);
          cab.post();
        }
        const std::string caso = std::string(fm.codigo) + " " + direccion.left(12).toStdString() + " " + emulacion + " " +
                                 std::to_string(cuantas) + " lines " + QString::number(monto, 'f', 2).toStdString();
        rpt::RenderedReport vista;
        const Hojas hojas = Imprimir(fm, numero, QString::fromLatin1(emulacion), vista);
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        if (cuantas == 25) {
          EXPECT_EQ(vista.pages.size(), 1) << caso;
        }
        if (vista.pages.size() != 1) continue;
        EXPECT_EQ(hojas.size(), 1) << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        // The address within the lines its box shows on the page.
        int enLaPagina = 0;
        for (const rpt::Primitive &pr : vista.pages.value(0).items)
          if (pr.kind == rpt::Primitive::Kind::Text && pr.text == direccion)
            enLaPagina = std::max(1, int(std::lround(pr.rect.height() / rpt::TextLineSpacing(pr.font))));
        EXPECT_GE(enLaPagina, 1) << caso;
        const QStringList suyas = direccion.split(QLatin1Char(' '));
        const auto deLaDireccion = [&](const QString &palabra) {
          return suyas.contains(palabra) || (palabra.count(QLatin1Char('W')) == palabra.size() && palabra.size() > 3);
        };
        int renglones = 0;
        for (const Renglon &r : hojas.value(0)) {
          const QStringList enElRenglon = r.Texto().split(QLatin1Char(' '), Qt::SkipEmptyParts);
          if (std::any_of(enElRenglon.begin(), enElRenglon.end(), deLaDireccion)) ++renglones;
          else if (renglones > 0) break;
        }
        EXPECT_GE(renglones, 1) << caso;
        EXPECT_LE(renglones, enLaPagina) << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
        if (!capturas.isEmpty() && cuantas == 25 && QByteArray(emulacion).startsWith("IBM")) {
          rpt::PdfSink pdf(QDir(capturas).filePath(
              QStringLiteral("%1-%2-%3.pdf").arg(QString::fromLatin1(fm.codigo), direccion.left(6), QString::number(monto, 'f', 0))));
          EXPECT_TRUE(rpt::SendPages(vista, pdf, {}));
        }
        // Every line once, and the name and the address whole: their words in their order among
        // the words the sheet reads (a word longer than its box, all of its letters).
        QStringList palabras;
        for (const QList<Renglon> &hoja : hojas)
          for (const Renglon &r : hoja) palabras << r.Texto().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int orden = 1; orden <= cuantas; ++orden)
          EXPECT_EQ(palabras.count(QStringLiteral("P%1").arg(orden)), 1) << caso << " P" << orden;
        for (const QString &texto : {nombre, direccion}) {
          if (!texto.contains(QLatin1Char(' '))) {
            EXPECT_EQ(palabras.join(QString()).count(texto.at(0)), texto.size()) << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
            continue;
          }
          qsizetype k = 0;
          for (const QString &palabra : texto.split(QLatin1Char(' '))) {
            while (k < palabras.size() && palabras[k] != palabra) ++k;
            EXPECT_LT(k, palabras.size()) << caso << ": \"" << palabra.toStdString() << "\" of " << texto.toStdString() << "\n"
                                          << tarsel_test::Dibujo(hojas).toStdString();
            ++k;
          }
        }
      }
  }
}

}  // namespace
