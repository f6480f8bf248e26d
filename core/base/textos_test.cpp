/*
 * Checks the text routines, mostly with tables: a local struct holds input and expected output, a
 * loop calls the routine on each row, and the input streamed into the assertion tells which row
 * failed. The cases favour edges such as empty texts, widths below the length and missing fields.
 * The tests share no state; the one for free file names works in its own temporary folder, where
 * the expected names depend on the files created so far.
 */
#include "core/base/textos.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/excepciones.h"

TEST(Textos, RellenarCeros) {
  struct Caso {
    QString texto;
    int ancho;
    QString esperado;
  };
  // Padding and replacing are separate steps. "1 2" at width 5 is first aligned with two blanks
  // and then becomes "00102"; "12 345" at width 3 gets no padding, yet its blank is the third
  // character, within the width, and turns into a zero.
  const Caso casos[] = {{"57", 10, "0000000057"},  {"", 9, "000000000"},     {"12 345", 3, "120345"},
                        {"32024", 6, "032024"},    {"032024", 6, "032024"},  {"1 2", 5, "00102"},
                        {"1234567", 3, "1234567"}, {"5", 0, "5"},            {"", 0, ""}};
  for (const auto &c : casos)
    EXPECT_EQ(RellenarCeros(c.texto, c.ancho), c.esperado) << c.texto.toStdString() << "/" << c.ancho;
}

TEST(Textos, Alinear) {
  EXPECT_EQ(AlinearDerecha("ab", 5), "   ab");
  EXPECT_EQ(AlinearDerecha("abcdef", 3), "abcdef");
  EXPECT_EQ(AlinearIzquierda("ab", 4), "ab  ");
  EXPECT_EQ(AlinearIzquierda("abcd", 4), "abcd");
  // The width counts characters: an emoji (two UTF-16 units) or a CJK ideograph is one column.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"), ideograma = QString::fromUtf8("\xF0\xA0\x80\x8B");
  EXPECT_EQ(AlinearDerecha(emoji + "a", 4), "  " + emoji + "a");
  EXPECT_EQ(AlinearIzquierda(ideograma.repeated(2), 3), ideograma.repeated(2) + " ");
  EXPECT_EQ(AlinearIzquierda(QString::fromUtf8("añó"), 4), QString::fromUtf8("añó "));
  // Emoji, blank and "1" count as three characters, so one blank is added on the left for width 4,
  // and then both blanks become zeros.
  EXPECT_EQ(RellenarCeros(emoji + " 1", 4), "0" + emoji + "01");
  EXPECT_EQ(Espacios(3), "   ");
  EXPECT_EQ(Espacios(-2), "");
  EXPECT_TRUE(EstaVacio("  \t "));
  EXPECT_FALSE(EstaVacio(" x "));
}

TEST(Textos, ExtraerToken) {
  struct Caso {
    QString fuente, separador;
    bool eliminar;
    QString token, resto;
  };
  const Caso casos[] = {
      {"a,b,c", ",", true, "a", "b,c"},
      {"abc", ",", true, "abc", ""},
      {",x", ",", true, "", "x"},
      {"a,b,c", ",", false, "a", "a,b,c"},
      {"abc", ",", false, "abc", "abc"},
      {"uno;;dos;;tres", ";;", true, "uno", "dos;;tres"},  // a separator of several characters
      {"uno;dos", ";;", true, "uno;dos", ""},
      {"", ",", true, "", ""},
      {"a,", ",", true, "a", ""},
      {"A|b", "a", true, "A|b", ""},  // compared exactly
  };
  for (const auto &c : casos) {
    // ExtraerToken changes the text it is given when eliminar is set, so each row works on a copy
    // and the original is still there for the failure message.
    QString fuente = c.fuente;
    EXPECT_EQ(ExtraerToken(fuente, c.separador, c.eliminar), c.token) << c.fuente.toStdString();
    EXPECT_EQ(fuente, c.resto) << c.fuente.toStdString();
  }
}

TEST(Textos, Catalogo) {
  EXPECT_EQ(TituloCatalogo("4,CXC,Cuentas por Cobrar de Clientes"), "Cuentas por Cobrar de Clientes");
  EXPECT_EQ(CodigoCatalogo("4,CXC,Cuentas por Cobrar de Clientes"), "CXC");
  EXPECT_EQ(TituloCatalogo("4,CXC"), "");
  EXPECT_EQ(CodigoCatalogo(""), "");
}

TEST(Textos, CatalogoReportesTieneSus65Entradas) {
  const QList<int> ids = IdsCatalogoReportes();
  EXPECT_EQ(ids.size(), 65);
  for (int id : ids) {
    EXPECT_GE(id, 4096);
    EXPECT_LE(id, 5070);
    EXPECT_FALSE(CodigoReporte(id).isEmpty()) << id;
    EXPECT_FALSE(TituloReporte(id).isEmpty()) << id;
  }
  EXPECT_EQ(CodigoReporte(4096), "LISCLI");
  EXPECT_EQ(TituloReporte(4143), "Análisis de Vencimientos de Clientes");
  // The number inside an entry is not its id: entry 4400 starts with 12.
  EXPECT_EQ(CatalogoReportes(4400), "12,CAJDIA,Relación de Caja Diario");
  EXPECT_EQ(CodigoReporte(5070), "CPBCHQ");
  EXPECT_EQ(TituloReporte(5070), "Comprobante de Depósitos Bancarios");
  // The ids have gaps. 4097 lies inside the range but has no entry, so the answer is an empty
  // text.
  EXPECT_EQ(CatalogoReportes(4097), "");
}

TEST(Textos, BuscarPrefijo) {
  const QStringList impresoras = {"Epson LX-300", "HP LaserJet 1020"};
  struct Caso {
    QStringList lista;
    QString texto;
    int esperado;
  };
  // The item must begin with the text, not the reverse, so the longer "HP LaserJet 1020 PCL" finds
  // nothing. Both "ab" and "abc" begin with "ab", and the lower index wins.
  const Caso casos[] = {{impresoras, "HP LaserJet 1020", 1},
                        {impresoras, "HP", 1},
                        {impresoras, "", 0},
                        {impresoras, "hp", -1},  // case-sensitive
                        {impresoras, "HP LaserJet 1020 PCL", -1},
                        {{}, "", -1},
                        {{"ab", "abc"}, "ab", 0}};
  for (const auto &c : casos) EXPECT_EQ(BuscarPrefijo(c.lista, c.texto), c.esperado) << c.texto.toStdString();
}

TEST(Textos, AgregarRango) {
  struct Caso {
    QString desde, hasta, esperado;
  };
  const Caso casos[] = {{"01", "05", "Cliente Desde 01 Hasta 05"},
                        {"01", "", "Cliente Desde 01"},
                        {"", "05", "Cliente Hasta 05"}};
  for (const auto &c : casos) {
    // The list starts with one item so that the comparison shows the description being appended
    // after what was already there.
    QStringList lista{"previo"};
    AgregarRango(c.desde, c.hasta, lista, "Cliente");
    EXPECT_EQ(lista, QStringList({"previo", c.esperado}));
  }
  QStringList vacia;
  AgregarRango("", "", vacia, "Fecha");
  EXPECT_TRUE(vacia.isEmpty());
}

namespace {
// Q_OBJECT gives this class its own meta-object; without it the name found at run time would be
// that of QObject. The macro in a source file is also why the moc output is included at the end.
class TFacturaVentaPrueba : public QObject {
  Q_OBJECT
};
}  // namespace

TEST(Textos, NombreClaseSinT) {
  TFacturaVentaPrueba f;
  EXPECT_EQ(NombreClaseSinT(&f), "FacturaVentaPrueba");
  EXPECT_EQ(NombreClaseSinT(static_cast<const QObject *>(nullptr)), "");
  EXPECT_EQ(NombreClaseSinT(QStringLiteral("TFacturaVenta")), "FacturaVenta");
  EXPECT_EQ(NombreClaseSinT(QStringLiteral("ventas::TNotaEntregaVenta")), "NotaEntregaVenta");
}

TEST(Textos, CodificarTextoDejaElValor) {
  EXPECT_EQ(CodificarTexto("clave", "PEDRO"), "clave");
  EXPECT_EQ(CodificarTexto("", "1234567"), "");
}

TEST(Textos, NombreArchivoLibre) {
  QTemporaryDir dir;
  const QString ruta = dir.path() + "/Foto";
  auto tocar = [](const QString &p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  EXPECT_EQ(NombreArchivoLibre(ruta, "Foto"), dir.path() + "/Foto");
  tocar(dir.path() + "/Foto");
  EXPECT_EQ(NombreArchivoLibre(ruta, "Foto"), dir.path() + "/Foto2");
  tocar(dir.path() + "/Foto2");
  EXPECT_EQ(NombreArchivoLibre(ruta, "Foto"), dir.path() + "/Foto3");
  // A path written with the old separator names the same folder.
  EXPECT_EQ(NombreArchivoLibre(dir.path() + "\\Foto", "Foto"), dir.path() + "/Foto3");
  // Foto and Foto2 exist already, so after this loop all 999 candidates are taken and the next
  // call has to raise.
  for (int n = 3; n <= 999; ++n) tocar(dir.path() + "/Foto" + QString::number(n));
  EXPECT_THROW(NombreArchivoLibre(ruta, "Foto"), ETarsel);
}

TEST(Textos, ClaseGrafico) {
  struct Caso {
    QString nombre;
    TClaseGrafico clase;
  };
  const Caso casos[] = {{"TJPEGImage", cgJPEG},       {"tjpegimage", cgJPEG}, {"TBitmap", cgBitmap},
                        {"TIcon", cgIcono},           {"TMETAFILE", cgMetaarchivo},
                        {"TPngImage", cgBitmap},      {"", cgBitmap}};
  for (const auto &c : casos) EXPECT_EQ(ClaseGrafico(c.nombre), c.clase) << c.nombre.toStdString();
  // Each kind must survive the round trip through its stored name.
  for (auto c : {cgBitmap, cgJPEG, cgIcono, cgMetaarchivo}) EXPECT_EQ(ClaseGrafico(NombreClaseGrafico(c)), c);
}

#include "textos_test.moc"
