// The layout builder's placement rules, measures and saved block.
#include <gtest/gtest.h>

#include <cmath>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "core/widgets/impresoras.h"
#include "printing/campo_sistema.h"
#include "platform/data/data.h"
#include "platform/report/datasource.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "printing/catalogo_formatos.h"
#include "printing/constructor_formato.h"
#include "printing/modelo_formato.h"

namespace {

// A layout saved by the builder reads back, as every print path reads it, with the default
// printer, no dialog, and the text mode and emulation chosen.
TEST(ConstructorFormatoBloque, LlevaElModoTextoYLaEmulacion) {
  QTemporaryDir reportes;
  auto f = CargarModeloFormato(8180, nullptr, reportes.path());
  struct Caso {
    bool modoTexto;
    QString emulacion, leida;
  };
  for (const Caso &k : {Caso{true, QString(45, 'E'), QString(40, 'E')}, Caso{false, QString(), QString()}}) {
    TConstructorFormato c(f.get());
    c.ModoTexto = k.modoTexto;
    c.Emulacion = k.emulacion;
    ASSERT_TRUE(c.ConstruirReporte());
    ASSERT_TRUE(c.Grabar());
    ConfiguracionImpresion leida;
    leida.FijarImpresora('R', "otra");
    leida.FijarPreguntar(true);
    rpt::Report r;
    ASSERT_TRUE(CargarReporte(reportes.filePath("FACTPV.QR2"), r, leida));
    EXPECT_EQ(leida.Impresora(), QChar('W'));
    EXPECT_TRUE(leida.NombreImpresora().isEmpty());
    EXPECT_FALSE(leida.Preguntar());
    EXPECT_EQ(leida.ModoTexto(), k.modoTexto);
    EXPECT_EQ(leida.Emulacion(), k.leida);
    EXPECT_EQ(r.modoDOS, k.modoTexto);
    // The file as stored: a tag-58 record of 304 bytes holding tag 17 and the choice 'W'.
    QFile archivo(reportes.filePath("FACTPV.QR2"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(archivo.readAll().contains(QByteArray::fromHex("3A0030011100000057")));
  }
}

TEST(ConstructorFormatoMedidas, PixelesYDecimas) {
  EXPECT_EQ(APixeles(254), 96);
  EXPECT_EQ(APixeles(246), 93);
  EXPECT_EQ(APixeles(45), 17);
  EXPECT_EQ(APixeles(1), 0);
  EXPECT_EQ(APixeles(127.0 / 96 * 1), 0);  // 0.5 pixel goes to the even neighbour
  EXPECT_EQ(APixeles(127.0 / 96 * 3), 2);  // 1.5 likewise
  EXPECT_EQ(ADecimas(96), 254);
  EXPECT_EQ(ADecimas(17), 45);
}

// Builds a format whose current elements are what the test puts in the header.
class Diseno : public ::testing::Test {
 protected:
  QTemporaryDir reportes;
  std::unique_ptr<TFormatoDesc> f = CargarModeloFormato(8000, nullptr, reportes.path());
  TConstructorFormato c{f.get()};

  TElementoDesc *Poner(TSeccionDesc *s, const QString &linea) {
    auto e = LeerElemento(linea);
    e->Propietario = s;
    const QString t = e->Titulo;
    return s->Actuales.Agregar(t, std::move(e));
  }
};

TEST_F(Diseno, ModoTextoAjustaLasAlturasDe20a23) {
  f->Encabezado->Actuales.Limpiar();
  // A size that measures 20 to 23 pixels high with the fonts installed, and one well above.
  TElementoDesc *a = Poner(f->Encabezado, "1;A;;;Mediana;Arial;10;;0;0;0;1;1;-1;-1;SI;");
  TElementoDesc *b = Poner(f->Encabezado, "1;B;;;Grande;Arial;22;;0;0;0;2;1;-1;-1;SI;");
  f->Hoja()->ModoTexto = false;
  for (int puntos = 8; puntos <= 16; ++puntos) {
    a->Tamano = puntos;
    ASSERT_TRUE(c.ConstruirReporte());
    if (a->Control->height >= 20) break;
  }
  const double normal = a->Control->height;
  ASSERT_GE(normal, 20);
  ASSERT_LE(normal, 23);
  f->Hoja()->ModoTexto = true;
  ASSERT_TRUE(c.ConstruirReporte());
  EXPECT_EQ(a->Control->height, 19);
  EXPECT_GE(b->Control->height, 24);
}

TEST_F(Diseno, UnaSeccionSinElementosConservaSuBandaYSuSeparador) {
  ASSERT_TRUE(c.ConstruirReporte());
  rpt::Band *banda = f->Encabezado->Banda;
  const double alto = banda->height;
  ASSERT_TRUE(c.Reporte().findBand("SEPINF_Encabezado"));
  EXPECT_EQ(c.Reporte().findBand("SEPINF_Encabezado")->height, APixeles(45));
  EXPECT_TRUE(banda->frame.top);
  f->Encabezado->Actuales.Limpiar();
  f->Encabezado->Separacion = 0;
  // The next layout starts from the section's height and keeps it: nothing to place.
  ASSERT_TRUE(c.ConstruirReporte());
  EXPECT_EQ(banda->height, APixeles(f->Encabezado->Alto));
  EXPECT_TRUE(c.Reporte().findBand("SEPINF_Encabezado"));
  EXPECT_NE(alto, 0);
}

TEST_F(Diseno, LasEtiquetasDanElAnchoDeSuColumna) {
  f->Encabezado->Actuales.Limpiar();
  TElementoDesc *l = Poner(f->Encabezado, "1;Etiqueta;;;Una etiqueta muy larga;Arial;10;;0;0;0;1;1;-1;-1;SI;");
  TElementoDesc *d = Poner(f->Encabezado, "2;Hora;;TRVTAS_Tabla.Hora;Hora;Arial;10;;0;0;0;1;2;-1;-1;SI;");
  ASSERT_TRUE(c.ConstruirReporte());
  // The label takes the column's width; the field's value starts after the widest in the column.
  EXPECT_EQ(l->Control->width, APixeles(530));
  EXPECT_EQ(d->Control->left, l->Control->width + 8);
  EXPECT_EQ(d->Etiqueta->left, 0);
  EXPECT_GT(d->Control->top, l->Control->top);
}

TEST_F(Diseno, LasBandasConAnchoRestanteSeConstruyenIgualCadaVez) {
  TSeccionDesc *partes = f->Bandas.Buscar("PartesItem")->Seccion.get();
  TSeccionDesc *seriales = f->Bandas.Buscar("Seriales")->Seccion.get();
  ASSERT_TRUE(c.ConstruirReporte());
  QList<double> antes;
  for (TElementoDesc *e : partes->Actuales) antes << e->Control->left << e->Control->width;
  const double resto = seriales->Actuales[1]->Control->left;
  ASSERT_TRUE(c.ConstruirReporte());
  ASSERT_TRUE(c.ConstruirReporte());
  QList<double> despues;
  for (TElementoDesc *e : partes->Actuales) despues << e->Control->left << e->Control->width;
  EXPECT_EQ(antes, despues);
  // The composite's total sits in column 4, after the three widths.
  EXPECT_EQ(partes->Actuales[2]->Control->left, APixeles(186) + APixeles(811) + APixeles(0));
  // The model keeps its -1.
  EXPECT_EQ(seriales->Anchos[1], -1);
  EXPECT_EQ(seriales->Actuales[1]->Control->left, resto);
}

// The company's name is not held to its column (51.9 mm in the sales invoice): it has the band's
// width from where it starts to the page's printable edge, and wraps there, the band growing.
TEST_F(Diseno, ElNombreDeLaEmpresaTieneElAnchoDeLaBandaYSeEnvuelveEnEl) {
  ASSERT_TRUE(c.ConstruirReporte());
  auto *empresa = dynamic_cast<rpt::SysData *>(f->Encabezado->Actuales[0]->Control);
  ASSERT_TRUE(empresa);
  EXPECT_EQ(empresa->variable, kCampoNombreEmpresa);
  EXPECT_EQ(empresa->left, 0);
  const rpt::PageSettings &hoja = c.Reporte().page;
  EXPECT_EQ(empresa->width, std::floor((hoja.sheetMillimetres().width() - hoja.leftMargin - hoja.rightMargin) * 96 / 25.4));
  EXPECT_GT(empresa->width, APixeles(519));
  EXPECT_FALSE(empresa->autoSize);
  EXPECT_TRUE(empresa->wordWrap);
  EXPECT_TRUE(empresa->growBand);
}

TEST_F(Diseno, LaAlturaDeLasLineasSoloCambiaTrasUnaFilaQueNoEmpiezaEnLaPrimeraColumna) {
  TSeccionDesc *l = f->Lineas;
  ASSERT_TRUE(c.ConstruirReporte());
  const double conColumnas = l->Banda->height;
  EXPECT_GT(conColumnas, 0);
  // Titles sit on a column-header band, which heads every page the lines run over, with a
  // line between columns where the border asks for it (not by default).
  ASSERT_TRUE(l->BandaTitulos);
  EXPECT_EQ(l->BandaTitulos, c.Reporte().findBand("TitulosItems"));
  EXPECT_EQ(l->BandaTitulos->type, rpt::BandType::ColumnHeader);
  EXPECT_EQ(l->Actuales[0]->Etiqueta->band(), l->BandaTitulos);
  // Only one column left: the band keeps the section's height.
  while (l->Actuales.Cuenta() > 1) l->Actuales.Quitar(1);
  ASSERT_TRUE(c.ConstruirReporte());
  EXPECT_EQ(l->Banda->height, APixeles(l->Alto));
  l->Bordes[4] = true;
  Poner(l, "2;Total;;TRIVTAS_Tabla.Total;Total;Arial;10;;0;0;1;2;1;280;280;SI;");
  ASSERT_TRUE(c.ConstruirReporte());
  EXPECT_TRUE(l->Actuales[1]->LineaColumna);
  EXPECT_EQ(l->Actuales[1]->LineaColumna->height, l->BandaTitulos->height - 1);
}

TEST_F(Diseno, LosEnlacesFallidosSeAvisanYLaConstruccionSigue) {
  f->ConjuntosDatos.Buscar("TRIVTAS_Tabla")->Maestro = "NOEXISTE_Tabla";
  QStringList vistos;
  c.MostrarAviso = [&](const QString &t) { vistos << t; };
  ASSERT_TRUE(c.ConstruirReporte());
  EXPECT_EQ(vistos, QStringList{"Imposible conseguir la tabla de datos NOEXISTE_Tabla"});
  EXPECT_TRUE(c.Reporte().findBand("PiePagina"));
}

}  // namespace
