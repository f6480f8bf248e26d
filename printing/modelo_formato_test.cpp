// The format model: the catalogue with the user's definition file laid over it, and the file
// written back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/base/excepciones.h"
#include "platform/report/report.h"
#include "printing/catalogo_formatos.h"
#include "printing/modelo_formato.h"

namespace {

QString LeerArchivo(const QString &ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

void Escribir(const QString &ruta, const QString &texto) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(texto.toUtf8());
}

class ModeloFormato : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Ruta(const QString &nombre) const { return dir.filePath(nombre); }
  std::unique_ptr<TFormatoDesc> Cargar(int id = 8000) { return CargarModeloFormato(id, nullptr, dir.path()); }
};

TEST_F(ModeloFormato, ArbolDelCatalogo) {
  auto f = Cargar();
  EXPECT_EQ(f->Codigo, "FACTURAV");
  EXPECT_EQ(f->Nombre, "Factura de Venta");
  ASSERT_EQ(f->Secciones.Cuenta(), 3);
  EXPECT_EQ(f->Encabezado->Titulo, "Encabezado");
  EXPECT_EQ(f->Lineas->Nombre, "Items");
  EXPECT_EQ(f->Pie->Titulo, QString::fromUtf8("Totales / Pié de Página"));
  EXPECT_EQ(f->Pie->Padre, "SubTotal");
  EXPECT_EQ(f->Encabezado->AltoTitulos, 43);
  EXPECT_EQ(f->Lineas->NumColumnas, 5);
  EXPECT_EQ(f->Lineas->Anchos[4], 280);
  EXPECT_TRUE(f->Lineas->Bordes[0] && f->Lineas->Bordes[1] && !f->Lineas->Bordes[2]);
  EXPECT_EQ(f->Encabezado->Predeterminados.Cuenta(), 42);
  // No definition file: the current elements are the shown defaults, in their order.
  EXPECT_EQ(f->Encabezado->Actuales.Cuenta(), 12);
  EXPECT_EQ(f->Lineas->Actuales.Cuenta(), 6);
  EXPECT_EQ(f->Pie->Actuales.Cuenta(), 7);
  EXPECT_NE(f->Encabezado->Actuales[0], f->Encabezado->Predeterminados[0]);  // a copy

  // Data sets: the main one, one per owner, and the serials attached to nothing.
  ASSERT_EQ(f->ConjuntosDatos.Cuenta(), 5);
  EXPECT_EQ(f->ConjuntoPrincipal->Componente, "TRVTAS_Tabla");
  EXPECT_EQ(f->Lineas->ConjuntoDatos, f->ConjuntosDatos.Buscar("TRIVTAS_Tabla"));
  EXPECT_EQ(f->ConjuntosDatos.Buscar("TRIVTAS_Tabla")->CamposMaestro, "Documento;Tipo documento");
  const int partes = BuscarBandaPorSeccion(f->Bandas, "PartesItem");
  ASSERT_GE(partes, 0);
  EXPECT_EQ(f->Bandas[partes]->Seccion->ConjuntoDatos, f->ConjuntosDatos.Buscar("TRIVPART_Tabla"));
  EXPECT_EQ(f->ConjuntosDatos.Buscar("TRIVPART_Tabla")->CamposDetalle, "Documento;Tipo documento;Orden");
  for (TSeccionDesc *s : f->Secciones) EXPECT_NE(s->ConjuntoDatos, f->ConjuntosDatos.Buscar("TRSERIAL_Tabla"));

  // Bands in catalogue order, then the page.
  QStringList claves;
  for (int i = 0; i < f->Bandas.Cuenta(); ++i) claves << f->Bandas.Clave(i);
  EXPECT_EQ(claves, (QStringList{"Detalle", "Seriales", "PartesItem", "SerialesPartes", "SubTotal", "HOJA"}));
  const TBandaDesc *hoja = f->Hoja();
  EXPECT_EQ(rpt::PaperSizeName(static_cast<rpt::PaperSize>(hoja->Papel)), "Letter");
  EXPECT_EQ(hoja->MargenDerecho, 16);
  EXPECT_EQ(hoja->MargenInferior, 20);
  EXPECT_FALSE(hoja->ModoTexto);
  EXPECT_TRUE(hoja->Emulacion.isEmpty());  // the trailing comma gives an empty name
  // "1,0,..." and "0,1,1": the first two values of a group are read.
  EXPECT_EQ(f->Bandas.Buscar("SubTotal")->Seccion->Separacion, 1);
  EXPECT_EQ(CargarModeloFormato(8020, nullptr, dir.path())->Bandas.Buscar("SubTotal")->Seccion->Rol, 1);
  // The purchase footers' "No" reads as no.
  EXPECT_FALSE(Cargar(8080)->Pie->Bordes[0]);
  EXPECT_TRUE(f->Pie->Bordes[0]);
  // The point-of-sale ticket's own page.
  const TBandaDesc *ticket = Cargar(8180)->Hoja();
  EXPECT_EQ(rpt::PaperSizeName(static_cast<rpt::PaperSize>(ticket->Papel)), "Custom");
  EXPECT_EQ(ticket->Ancho, 70);
  EXPECT_EQ(ticket->Largo, 139);
}

TEST_F(ModeloFormato, GrabarSinCambiosEscribeLaDefinicionDelCatalogo) {
  auto f = Cargar();
  GrabarModeloFormato(*f);
  const QStringList lineas = LeerArchivo(Ruta("FACTURAV.DDR")).split('\n');
  ASSERT_GE(lineas.size(), 4);
  EXPECT_EQ(lineas[0], "[Encabezado]");
  EXPECT_EQ(lineas[1], "OPCION=246;43;SI,NO,NO,NO,NO,1,1;45,1;3,530,525,899");
  EXPECT_EQ(lineas[2], CatalogoFormatos(8351).prepend("1="));  // the company name
  EXPECT_EQ(lineas[3], CatalogoFormatos(8351 + 2).prepend("2="));
  EXPECT_EQ(lineas[14], "");
  EXPECT_EQ(lineas[15], "[Lineas]");
  EXPECT_EQ(lineas[16], "OPCION=42;43;SI,SI,NO,NO,NO,1,1;45,3;5,251,881,140,280,280");
  EXPECT_EQ(lineas[17], CatalogoFormatos(8395 + 6).prepend("1="));  // "Id Producto"
  EXPECT_EQ(lineas[24], QString::fromUtf8("[Totales / Pié de Página]"));
  EXPECT_EQ(lineas[25], "OPCION=230;43;SI,NO,NO,NO,NO,1,1;45,2;3,677,640,702");
  EXPECT_EQ(lineas[lineas.size() - 3], "[OPCIONES]");
  EXPECT_EQ(lineas[lineas.size() - 2], "HOJA=2;Letter,0,0;8,8,16,20;0;NO,");
  EXPECT_EQ(lineas.last(), "");
  EXPECT_FALSE(QFile::exists(Ruta("FACTURAV.DDK")));

  // Read back, it gives the same model and the same file.
  auto otra = Cargar();
  EXPECT_EQ(TextoDefinicion(*otra), TextoDefinicion(*f));
}

TEST_F(ModeloFormato, ElDDKGuardaLaDefinicionMasAntigua) {
  auto f = Cargar();
  GrabarModeloFormato(*f);
  const QString primera = LeerArchivo(Ruta("FACTURAV.DDR"));
  f->Encabezado->Alto = 300;
  GrabarModeloFormato(*f);
  EXPECT_EQ(LeerArchivo(Ruta("FACTURAV.DDK")), primera);
  f->Encabezado->Alto = 310;
  GrabarModeloFormato(*f);
  EXPECT_EQ(LeerArchivo(Ruta("FACTURAV.DDK")), primera);
  EXPECT_TRUE(LeerArchivo(Ruta("FACTURAV.DDR")).contains("OPCION=310;"));
  EXPECT_EQ(Cargar()->Encabezado->Alto, 310);
}

TEST_F(ModeloFormato, LosElementosDeLaDefinicion) {
  const QString linea = CatalogoFormatos(8351 + 5);  // "Emisión", not shown by default
  struct Caso {
    QString seccion;
    QStringList titulos;
  };
  const QString a = "1=" + linea, b = "2=" + CatalogoFormatos(8351 + 6), c = "3=" + CatalogoFormatos(8351 + 7);
  const QList<Caso> casos = {
      // Keys are tried from 1 to the number of lines, the OPCION line included.
      {"[Encabezado]\nOPCION=246;43;SI,NO,NO,NO,NO,1,1;45,1;3,519,525,910\n" + a + "\n" + c + "\n",
       {QString::fromUtf8("Emisión"), QString::fromUtf8("Código de Cliente")}},
      {"[Encabezado]\nOPCION=246;43;SI,NO,NO,NO,NO,1,1;45,1;3,519,525,910\n5=" + linea + "\n", {}},
      // A section with only its options has no elements, not the defaults.
      {"[Encabezado]\nOPCION=246;43;SI,NO,NO,NO,NO,1,1;45,1;3,519,525,910\n", {}},
      // An unreadable line is skipped and the others load.
      {"[Encabezado]\n1=x;y\n2=2;Malo;;TRVTAS_Tabla.Hora;Hora;Arial;diez;;0;0;0;1;1;-1;-1;SI;\n" + c + "\n",
       {QString::fromUtf8("Código de Cliente")}},
      // Two elements of one caption are both kept.
      {"[Encabezado]\n" + a + "\n2=" + linea + "\n", {QString::fromUtf8("Emisión"), QString::fromUtf8("Emisión")}},
  };
  for (const Caso &k : casos) {
    Escribir(Ruta("FACTURAV.DDR"), k.seccion);
    auto f = Cargar();
    QStringList titulos;
    for (TElementoDesc *e : f->Encabezado->Actuales) titulos << e->Titulo;
    EXPECT_EQ(titulos, k.titulos) << qPrintable(k.seccion);
    EXPECT_EQ(f->Lineas->Actuales.Cuenta(), 6);  // no section in the file: the shown defaults
  }
}

TEST_F(ModeloFormato, OpcionesYHojaDeLaDefinicion) {
  Escribir(Ruta("FACTPV.DDR"),
           QString::fromUtf8("[Lineas]\nOPCION=50;40;NO,SI,SI,NO,SI,4,2;12,3;12,1,2,3,4,5,6,7,8,9,10,11,12\n\n"
                             "[OPCIONES]\nHOJA=2;A4,10.7,20.9;5.5,6,7,8;1;SI,Epson FX\n"));
  auto f = Cargar(8180);
  const TSeccionDesc *l = f->Lineas;
  EXPECT_EQ(l->Alto, 50);
  EXPECT_EQ(l->AltoTitulos, 40);
  EXPECT_FALSE(l->Bordes[0]);
  EXPECT_TRUE(l->Bordes[4]);
  EXPECT_EQ(l->EstiloLinea, 4);
  EXPECT_EQ(l->AnchoLinea, 2);
  EXPECT_EQ(l->Separacion, 12);
  EXPECT_EQ(l->NumColumnas, 10);  // the model holds ten widths; the rest are ignored
  EXPECT_EQ(l->Anchos[9], 10);
  const TBandaDesc *h = f->Hoja();
  EXPECT_EQ(rpt::PaperSizeName(static_cast<rpt::PaperSize>(h->Papel)), "A4");
  EXPECT_DOUBLE_EQ(h->MargenIzquierdo, 5.5);
  EXPECT_EQ(h->Orientacion, 1);
  EXPECT_TRUE(h->ModoTexto);
  EXPECT_EQ(h->Emulacion, "Epson FX");
  // Fractions are written cut to whole millimetres.
  EXPECT_TRUE(TextoDefinicion(*f).contains("HOJA=2;A4,10,20;5,6,7,8;1;SI,Epson FX\n"));
}

TEST_F(ModeloFormato, UnNumeroMalformadoNoAbreElFormato) {
  for (const char *texto : {"[Encabezado]\nOPCION=alto;43;SI,NO,NO,NO,NO,1,1;45,1;0\n",
                            "[OPCIONES]\nHOJA=2;Letter,x,0;8,8,16,20;0;NO,\n"}) {
    Escribir(Ruta("FACTURAV.DDR"), QString::fromUtf8(texto));
    EXPECT_THROW(Cargar(), ETarsel) << texto;
  }
}

TEST(ModeloFormatoTextos, Ayudantes) {
  for (const char *si : {"T", "SI", "si", "S", "s", "Si"}) EXPECT_TRUE(EsSi(si)) << si;
  for (const char *no : {"t", "NO", "No", "", "Y", "SIS"}) EXPECT_FALSE(EsSi(no)) << no;
  EXPECT_EQ(TextoAEstilos("fsItalic,fsNada,fsBold"), fsBold | fsItalic);
  EXPECT_EQ(EstilosATexto(fsStrikeOut | fsBold | fsUnderline), "fsBold,fsUnderline,fsStrikeOut");
  EXPECT_EQ(EnteroOCero(""), 0);
  EXPECT_EQ(EnteroOCero("255"), 255);
  EXPECT_EQ(ReemplazarTexto("a/b/c", "/", ";"), "a;b;c");
  // An element line whose kind is not a number gives nothing.
  EXPECT_FALSE(LeerElemento("x;Titulo;;;;Arial;10;;0;0;0;1;1;-1;-1;SI;"));
  // Colours may be empty; a missing description is empty.
  auto e = LeerElemento("1;Etiqueta;;;Texto;Arial;9;fsBold;;;2;1;1;100;-1;SI");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Color, 0);
  EXPECT_EQ(e->Alineacion, 2);
  EXPECT_EQ(TextoElemento(*e), "1;Etiqueta;;;Texto;Arial;9;fsBold;0;0;2;1;1;100;-1;SI;");
}

// A write that fails leaves the saved design as it was and reports the failure.
TEST_F(ModeloFormato, UnaEscrituraFallidaNoPierdeElDiseno) {
  auto f = Cargar();
  GrabarModeloFormato(*f);
  const QString antes = LeerArchivo(Ruta("FACTURAV.DDR"));
  // Make the folder refuse new files: by its permissions, or for a superuser by its attribute.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const auto admite = [&] {
    QFile p(dir.filePath("prueba"));
    const bool si = p.open(QIODevice::WriteOnly);
    if (si) p.remove();
    return si;
  };
  if (admite()) QProcess::execute("chattr", {"+i", dir.path()});
  if (admite()) GTEST_SKIP() << "the folder cannot be made read-only here";
  f->Encabezado->Alto = 999;
  EXPECT_THROW(GrabarModeloFormato(*f), ETarsel);
  QProcess::execute("chattr", {"-i", dir.path()});
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(LeerArchivo(Ruta("FACTURAV.DDR")), antes);
  EXPECT_FALSE(QFile::exists(Ruta("FACTURAV.DDK")));
}

// Whatever the editor lets the user type into an element's text comes back equal after a save
// and a reopen, and the fields after it keep their place.
TEST_F(ModeloFormato, LosTextosDeUnElementoVuelvenIgualesDelArchivo) {
  const QStringList textos{
      QStringLiteral("Factura; Control"),
      QStringLiteral("\"Entre comillas\""),
      QStringLiteral("\"abierta"),
      QStringLiteral("línea 1\nlínea 2\r\nfin"),
      QStringLiteral("C:\\Logos;viejos\\logo.bmp"),
      QStringLiteral("\\n no es un salto; \\\" tampoco"),
      QStringLiteral(" con espacios "),
      QStringLiteral(";"),
      QStringLiteral("\""),
  };
  for (const QString &t : textos) {
    auto f = Cargar();
    TElementoDesc *e = f->Encabezado->Actuales[2];
    e->Titulo = t.left(40);
    e->Rotulo = t;
    e->Expresion = t;
    e->Fuente = t;
    e->Descripcion = t;
    e->Columna = 3;
    e->Fila = 2;
    const QString nombre = e->Nombre;
    GrabarModeloFormato(*f);

    auto g = Cargar();
    ASSERT_EQ(g->Encabezado->Actuales.Cuenta(), f->Encabezado->Actuales.Cuenta()) << qPrintable(t);
    const TElementoDesc *r = g->Encabezado->Actuales[2];
    EXPECT_EQ(r->Titulo, t.left(40));
    EXPECT_EQ(r->Rotulo, t);
    EXPECT_EQ(r->Expresion, t);
    EXPECT_EQ(r->Fuente, t);
    EXPECT_EQ(r->Descripcion, t);
    EXPECT_EQ(r->Nombre, nombre) << qPrintable(t);
    EXPECT_EQ(r->Columna, 3) << qPrintable(t);
    EXPECT_EQ(r->Fila, 2) << qPrintable(t);
    EXPECT_TRUE(r->Visible) << qPrintable(t);
    for (int i = 0; i < g->Encabezado->Actuales.Cuenta(); ++i)
      EXPECT_EQ(TextoElemento(*g->Encabezado->Actuales[i]), TextoElemento(*f->Encabezado->Actuales[i])) << qPrintable(t);
  }
}

// Files written before quoting existed carry every field bare: picture paths with backslashes,
// labels with quotes inside, still read as they were written.
TEST(ModeloFormatoTextos, LasLineasSinComillasSeLeenComoAntes) {
  auto e = LeerElemento("6;Logo;Imagen1;C:\\Logos\\\"x\\logo.bmp;;Arial;9;;0;0;0;1;1;100;-1;SI;dice \"hola\"");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Expresion, "C:\\Logos\\\"x\\logo.bmp");
  EXPECT_EQ(e->Descripcion, "dice \"hola\"");
  EXPECT_EQ(e->AnchoTitulo, 100);
  auto a = LeerElemento("1;\"Abierta;Nombre;;Texto;Arial;9;;0;0;0;1;1;-1;-1;SI;");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Titulo, "\"Abierta");
  EXPECT_EQ(a->Nombre, "Nombre");
  EXPECT_EQ(a->Rotulo, "Texto");
}

}  // namespace
