// Stored documents printed through the default print-format layouts: fixture documents written
// into the real tables with the table helpers, printed by the print container and the binder to
// declared PDF (or raw) printers, and read back with pdftotext.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLocale>
#include <iostream>
#include <numeric>

#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/base/textos.h"
#include "core/widgets/impresoras.h"
#include "core/widgets/modo_dos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/catalogo_formatos.h"
#include "printing/constructor_formato.h"
#include "printing/ventanas/impresion_documento.h"
#include "printing/rep_documento.h"
#include "printing/layouts_predeterminados.h"
#include "support/cabezal_matricial.h"
#include "support/fixtures.h"
#include "support/registro_lleno.h"

namespace {

struct Parte {
  Parte(QString p, QString d, bool m, QStringList s) : producto(p), descripcion(d), mostrar(m), seriales(s) {}
  QString producto, descripcion;
  bool mostrar;
  QStringList seriales;
};

struct Linea {
  Linea(QString p, QString d, double c, double pr) : producto(p), descripcion(d), cantidad(c), precio(pr) {}
  QString producto, descripcion;
  double cantidad = 1, precio = 0;
  QStringList seriales;
  QList<Parte> partes;
  int deposito = 1;
};

struct Factura {
  QString numero, tipo = QStringLiteral("FCN"), cliente = QStringLiteral("C001"), status;
  QList<Linea> lineas;
  QDate emision = QDate(2026, 12, 14);
  QTime hora = QTime(10, 0);
};

QString Ejecutar(const QString &programa, const QStringList &args) {
  QProcess p;
  p.start(programa, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ImpresionDocumentos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.filePath("Datos");
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaDatos);
    QDir().mkpath(contexto->RutaReportes);
    QDir().mkpath(dir.filePath("pdf"));
    for (int n : {3470, 3550, 4068, 6555, 6580, 3620, 3700, 3780, 3850, 3900, 3965, 3300, 3360, 3400, 3430}) {
      plat::Table t;
      t.setFolder(contexto->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    QStringList errores;
    ASSERT_EQ(CrearFormatosPredeterminados(contexto->RutaReportes, contexto->RutaDatos, &errores).size(), 11)
        << errores.join("\n").toStdString();
    impresoras = std::make_unique<tarsel_test::ScopedEnv>(
        "TARSEL_IMPRESORAS", QStringLiteral("PDF=pdf:%1/doc%n.pdf").arg(dir.filePath("pdf")));
  }
  void TearDown() override { plat::Database::Release(contexto->RutaDatos); }

  // Writes a document the way the sales objects do: header, lines, serials and parts. Quotes and
  // delivery notes go to the pending sales tables, a purchase return to the purchases, its party
  // the provider.
  void Escribir(const Factura &f) {
    const QString datos = contexto->RutaDatos;
    const bool temporal = f.tipo == "PVT" || f.tipo == "NET", compra = f.tipo == "DVC";
    const char *parte = compra ? "Proveedor" : "Cliente";
    plat::Table cab, lin, ser, par, serPar;
    ASSERT_TRUE(AbrirTabla(cab, datos, compra ? "TRCMPS" : temporal ? "TRTVTAS" : "TRVTAS", ""));
    ASSERT_TRUE(AbrirTabla(lin, datos, compra ? "TRICMPS" : temporal ? "TRTIVTAS" : "TRIVTAS", ""));
    // Fields a purchase does not keep are left out.
    const auto poner = [](plat::Table &t, const char *campo, const QVariant &v) {
      if (t.fieldIndex(QString::fromUtf8(campo)) < 0) return;
      if (v.typeId() == QMetaType::QString) t.field(campo).setString(v.toString());
      else if (v.typeId() == QMetaType::QDate) t.field(campo).setDate(v.toDate());
      else if (v.typeId() == QMetaType::QTime) t.field(campo).setTime(v.toTime());
      else t.field(campo).setFloat(v.toDouble());
    };
    ASSERT_TRUE(AbrirTabla(ser, datos, "TRSERIAL", ""));
    ASSERT_TRUE(AbrirTabla(par, datos, "TRIVPART", ""));
    ASSERT_TRUE(AbrirTabla(serPar, datos, "TRSERPARTES", ""));
    double total = 0;
    int orden = 0;
    for (const Linea &l : f.lineas) {
      ++orden;
      ASSERT_TRUE(AgregarRegistro(lin));
      lin.field("Documento").setString(f.numero);
      lin.field("Tipo documento").setString(f.tipo);
      lin.field("Orden").setInteger(orden);
      lin.field(parte).setString(f.cliente);
      poner(lin, "Fecha", f.emision);
      lin.field("Id Producto").setString(l.producto);
      lin.field("Descripción").setString(l.descripcion);
      lin.field("Cantidad").setFloat(l.cantidad);
      poner(lin, compra ? "Costo" : "Precio", l.precio);
      lin.field("Total").setFloat(RedondearDosDecimales(l.cantidad * l.precio));
      lin.field("Depósito").setInteger(l.deposito);
      MarcarAuditoria(lin);
      ASSERT_TRUE(GrabarRegistro(lin));
      total += l.cantidad * l.precio;
      for (const QString &s : l.seriales) {
        ASSERT_TRUE(AgregarRegistro(ser));
        ser.field("Documento").setString(f.numero);
        ser.field("Tipo documento").setString(f.tipo);
        ser.field("Orden").setInteger(orden);
        ser.field("Serial").setString(s);
        ser.field("ID Producto").setString(l.producto);
        ASSERT_TRUE(GrabarRegistro(ser));
      }
      int linea = 0;
      for (const Parte &p : l.partes) {
        ++linea;
        ASSERT_TRUE(AgregarRegistro(par));
        par.field("Documento").setString(f.numero);
        par.field("Tipo documento").setString(f.tipo);
        par.field("Orden").setInteger(orden);
        par.field("Linea").setInteger(linea);
        par.field("Id Producto").setString(p.producto);
        par.field("Descripción").setString(p.descripcion);
        par.field("Cantidad").setFloat(1);
        par.field("Mostrar linea").setString(p.mostrar ? "T" : "F");
        ASSERT_TRUE(GrabarRegistro(par));
        for (const QString &s : p.seriales) {
          ASSERT_TRUE(AgregarRegistro(serPar));
          serPar.field("Documento").setString(f.numero);
          serPar.field("Tipo documento").setString(f.tipo);
          serPar.field("Orden").setInteger(orden);
          serPar.field("Linea").setInteger(linea);
          serPar.field("Serial").setString(s);
          ASSERT_TRUE(GrabarRegistro(serPar));
        }
      }
    }
    ASSERT_TRUE(AgregarRegistro(cab));
    cab.field("Documento").setString(f.numero);
    cab.field("Tipo documento").setString(f.tipo);
    cab.field(parte).setString(f.cliente);
    poner(cab, compra ? "Nombre Proveedor" : "Nombre Cliente", QStringLiteral("Comercial Los Andes, C.A."));
    cab.field("R.I.F.").setString("J-30123456-7");
    cab.field("Dirección").setString("Av. Bolívar 12, Mérida");
    cab.field("Emisión").setDate(f.emision);
    cab.field("Vencimiento").setDate(f.emision);
    cab.field("Hora").setTime(f.hora);
    poner(cab, "Vendedor", QStringLiteral("V01"));
    poner(cab, "Nombre Vendedor", QStringLiteral("Ana Pérez"));
    // Each amount stored to the cent, as a save stores it.
    cab.field("Total Items").setFloat(RedondearDosDecimales(total));
    cab.field("Impuesto").setFloat(RedondearDosDecimales(total * 0.16L));
    cab.field("Total Factura").setFloat(RedondearDosDecimales(total));
    cab.field("Total Operación").setFloat(RedondearDosDecimales(total * 1.16L));
    cab.field("Contado").setFloat(RedondearDosDecimales(total * 1.16L));
    cab.field("Status").setString(f.status);
    MarcarAuditoria(cab);
    ASSERT_TRUE(GrabarRegistro(cab));
  }

  static Factura Simple(const QString &numero, const QString &producto = "P001", double precio = 10) {
    Factura f;
    f.numero = numero;
    f.lineas = {{producto, "Tornillo " + producto, 2, precio}};
    return f;
  }
  static Factura Larga(const QString &numero, int lineas, double precio) {
    Factura f;
    f.numero = numero;
    for (int i = 1; i <= lineas; ++i)
      f.lineas.append({QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Artículo %1").arg(i), 1, precio});
    return f;
  }

  QStringList Pdfs() const {
    QStringList l = QDir(dir.filePath("pdf")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    for (QString &s : l) s = dir.filePath("pdf/" + s);
    return l;
  }
  // The text of one page (0: all) of a PDF.
  static QString Texto(const QString &pdf, int pagina = 0) {
    QStringList args{"-layout"};
    if (pagina > 0) args << "-f" << QString::number(pagina) << "-l" << QString::number(pagina);
    return Ejecutar("pdftotext", args << pdf << "-");
  }
  static int Paginas(const QString &pdf) {
    const QString info = Ejecutar("pdfinfo", {pdf});
    for (const QString &l : info.split('\n'))
      if (l.startsWith("Pages:")) return l.mid(6).trimmed().toInt();
    return 0;
  }
  static QString Titulo(const QString &pdf) {
    const QString info = Ejecutar("pdfinfo", {pdf});
    for (const QString &l : info.split('\n'))
      if (l.startsWith("Title:")) return l.mid(6).trimmed();
    return QString();
  }

  QTemporaryDir dir;
  TContextoInstalado contexto;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
};

TEST_F(ImpresionDocumentos, ImprimeExactamenteLaFacturaPedidaAunqueLeSiganOtras) {
  Escribir(Simple("0000000001", "P001"));
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN"}));
  // Invoices saved after the layout was loaded are seen, and still only the one asked for prints.
  Escribir(Simple("0000000002", "P002"));
  Escribir(Simple("0000000003", "P003"));
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000002", "FCN"}));
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 2);
  const QString segunda = Texto(pdfs[1]);
  EXPECT_TRUE(segunda.contains("0000000002"));
  EXPECT_TRUE(segunda.contains("Tornillo P002"));
  EXPECT_FALSE(segunda.contains("0000000003"));
  EXPECT_FALSE(segunda.contains("Tornillo P003"));
  EXPECT_FALSE(segunda.contains("Tornillo P001"));
  EXPECT_EQ(Paginas(pdfs[1]), 1);
  EXPECT_TRUE(Texto(pdfs[0]).contains("Tornillo P001"));
}

TEST_F(ImpresionDocumentos, TresCopiasSonTresImpresionesAlGrabarYUnaAlReimprimir) {
  Escribir(Simple("0000000001"));
  Escribir(Simple("0000000002"));
  TImpresionDocumento impresion(1);
  impresion.Copias = 3;
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000002", "FCN"}));
  EXPECT_EQ(Pdfs().size(), 3);
  ASSERT_TRUE(impresion.Imprimir(4419, kReimprimirDocumento, {"0000000002", "FCN"}));
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 4);
  for (const QString &p : pdfs) {
    EXPECT_TRUE(Texto(p).contains("0000000002")) << p.toStdString();
    EXPECT_EQ(Paginas(p), 1);
  }
}

TEST_F(ImpresionDocumentos, AnuladasYPendientesNoSeImprimenNiPidiendolasPorNumero) {
  for (const char *status : {"A", "T"}) {
    SCOPED_TRACE(status);
    Factura f = Simple(QStringLiteral("000000010") + (status[0] == 'A' ? "1" : "2"));
    f.status = status;
    Escribir(f);
    TImpresionDocumento impresion(1);
    impresion.Imprimir(4419, kImprimirDocumento, {f.numero, "FCN"});
    impresion.Imprimir(4419, kReimprimirDocumento, {f.numero, "FCN"});
    EXPECT_TRUE(Pdfs().isEmpty());
    // A reprint of a range that holds it skips it too.
    Escribir(Simple(f.numero.left(9) + (status[0] == 'A' ? "5" : "6")));
    impresion.UnSoloDocumento = false;
    ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {f.numero, "FCN", "", f.numero.left(9) + "9"}));
    ASSERT_EQ(Pdfs().size(), 1);
    EXPECT_FALSE(Texto(Pdfs()[0]).contains(f.numero));
    QFile::remove(Pdfs()[0]);
  }
}

TEST_F(ImpresionDocumentos, UnaFacturaDeDosPaginasCierraConSubTotalYLuegoConPiePagina) {
  Escribir(Larga("0000000007", 45, 10));
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000007", "FCN"}));
  ASSERT_EQ(Pdfs().size(), 1);
  const QString pdf = Pdfs()[0];
  ASSERT_EQ(Paginas(pdf), 2);
  const QString p1 = Texto(pdf, 1), p2 = Texto(pdf, 2);
  EXPECT_TRUE(p1.contains("Sub Total por Página"));
  // The page's subtotal is an amount: thousands and two decimals, like the totals beside it.
  QString subtotal;
  for (const QString &l : p1.split('\n'))
    if (l.contains("Sub Total por Página")) subtotal = l.section("Sub Total por Página", 1).trimmed();
  EXPECT_TRUE(QRegularExpression("^[1-9]\\d{0,2}(,\\d{3})*\\.\\d\\d$").match(subtotal).hasMatch()) << subtotal.toStdString();
  EXPECT_TRUE(subtotal.endsWith("0.00")) << subtotal.toStdString();  // whole lines of 10.00
  EXPECT_FALSE(p1.contains("Total Operación"));
  EXPECT_TRUE(p2.contains("Total Operación"));
  EXPECT_TRUE(p2.contains("522.00"));  // 45 × 10 plus tax
  EXPECT_FALSE(p2.contains("Sub Total por Página"));
  // Every line once, in order, across both pages.
  EXPECT_TRUE(p1.contains("Artículo 1 "));
  EXPECT_TRUE(p2.contains("Artículo 45"));
  EXPECT_EQ((p1 + p2).count("Artículo 30 "), 1);
  // The column titles head the continuation page too, once on each page.
  for (const QString &p : {p1, p2}) EXPECT_EQ(p.count("Id Producto"), 1) << p.toStdString();
}

TEST_F(ImpresionDocumentos, EnUnRangoCadaPieMuestraSuDocumentoYLosTotalesIReinician) {
  Escribir(Larga("0000000001", 45, 10));
  Escribir(Larga("0000000002", 45, 1));
  TImpresionDocumento impresion(1);
  impresion.UnSoloDocumento = false;
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN", "", "0000000002"}));
  ASSERT_EQ(Pdfs().size(), 1);
  const QString pdf = Pdfs()[0];
  ASSERT_EQ(Paginas(pdf), 4);
  const QString p1 = Texto(pdf, 1), p2 = Texto(pdf, 2), p3 = Texto(pdf, 3), p4 = Texto(pdf, 4);
  // The first footer is printed after the second invoice was taken up; it still shows the first.
  EXPECT_TRUE(p2.contains("522.00")) << p2.toStdString();
  EXPECT_TRUE(p2.contains("0000000001"));
  EXPECT_FALSE(p2.contains("52.20"));
  EXPECT_TRUE(p4.contains("52.20"));
  EXPECT_TRUE(p4.contains("0000000002"));
  EXPECT_TRUE(p3.contains("0000000002"));
  // Running subtotals: the second invoice's first page adds only its own lines (1.00 each).
  auto subtotal = [](const QString &t) {
    for (const QString &l : t.split('\n'))
      if (l.contains("Sub Total por Página")) return l.section("Sub Total por Página", 1).trimmed();
    return QString();
  };
  const QString s1 = subtotal(p1), s3 = subtotal(p3);
  ASSERT_FALSE(s1.isEmpty());
  ASSERT_FALSE(s3.isEmpty());
  bool ok1 = false, ok3 = false;
  const double v1 = QString(s1).remove(',').toDouble(&ok1), v3 = QString(s3).remove(',').toDouble(&ok3);
  ASSERT_TRUE(ok1 && ok3) << s1.toStdString() << " / " << s3.toStdString();
  EXPECT_GT(v1, 100);       // tens of lines at 10.00
  EXPECT_LT(v3, 50);        // the same number of lines at 1.00, counted from zero
  EXPECT_DOUBLE_EQ(v1, v3 * 10);
}

TEST_F(ImpresionDocumentos, DosSerialesDeUnaLineaSeUnenConComaYBlanco) {
  Factura f = Simple("0000000004");
  f.lineas[0].seriales = {"A1", "B2"};
  f.lineas.append({"P009", "Sin seriales", 1, 5});
  Escribir(f);
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000004", "FCN"}));
  const QString t = Texto(Pdfs()[0]);
  EXPECT_TRUE(t.contains("A1, B2")) << t.toStdString();
  EXPECT_FALSE(t.contains(", A1"));
  EXPECT_EQ(t.count("A1"), 1);
}

TEST_F(ImpresionDocumentos, LosSerialesDeUnaLineaParanTrasElQueLlegaA100Caracteres) {
  Factura f = Simple("0000000004");
  for (int i = 1; i <= 12; ++i) f.lineas[0].seriales << QStringLiteral("SN-%1").arg(i, 6, 10, QLatin1Char('0'));
  Escribir(f);
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000004", "FCN"}));
  const QString t = Texto(Pdfs()[0]);
  // Ten serials make 108 characters: all ten print whole, the eleventh and twelfth do not.
  EXPECT_TRUE(t.contains("SN-000001, SN-000002")) << t.toStdString();
  EXPECT_TRUE(t.contains("SN-000009, SN-000010")) << t.toStdString();
  EXPECT_FALSE(t.contains("SN-000011"));
}

TEST_F(ImpresionDocumentos, LasPartesSeImprimenSoloCuandoSeMuestranSusLineas) {
  Factura f = Simple("0000000005", "COMBO");
  f.lineas[0].partes = {{"M01", "Monitor oculto", false, {"SM-1"}}, {"T01", "Teclado oculto", false, {}}};
  Factura g = Simple("0000000006", "COMBO");
  g.lineas[0].partes = {{"M01", "Monitor visible", true, {"SM-2"}}, {"T01", "Teclado visible", true, {}}};
  Escribir(f);
  Escribir(g);
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000005", "FCN"}));
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000006", "FCN"}));
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 2);
  const QString oculta = Texto(pdfs[0]), visible = Texto(pdfs[1]);
  EXPECT_FALSE(oculta.contains("oculto"));
  EXPECT_FALSE(oculta.contains("SM-1"));
  EXPECT_TRUE(oculta.contains("Total Operación"));
  EXPECT_TRUE(visible.contains("Monitor visible"));
  EXPECT_TRUE(visible.contains("Teclado visible"));
  EXPECT_TRUE(visible.contains("SM-2"));
}

TEST_F(ImpresionDocumentos, UnFormatoSinLasPartesImprimeLasLineasSinEllas) {
  Factura f = Simple("0000000005", "COMBO");
  f.lineas[0].partes = {{"M01", "Monitor visible", true, {}}};
  Escribir(f);
  const QString archivo = QDir(contexto->RutaReportes).filePath("FACTURAV.QR2");
  rpt::Report r;
  ConfiguracionImpresion c;
  ASSERT_TRUE(CargarReporte(archivo, r, c));
  QJsonObject o = r.toJson();
  QJsonArray conjuntos;
  for (const QJsonValue v : o["dataSets"].toArray())
    if (!v.toObject()["name"].toString().startsWith("TRIVPART") && !v.toObject()["name"].toString().startsWith("TRSERPARTES"))
      conjuntos.append(v);
  ASSERT_EQ(conjuntos.size(), 3);
  o["dataSets"] = conjuntos;
  ASSERT_TRUE(r.fromJson(o));
  ASSERT_TRUE(rpt::LayoutFile::save(archivo, r, [&] { return BloqueImpresion(c); }));
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000005", "FCN"}));
  const QString t = Texto(Pdfs()[0]);
  EXPECT_TRUE(t.contains("Tornillo COMBO"));
  EXPECT_FALSE(t.contains("Monitor visible"));
}

TEST_F(ImpresionDocumentos, LaVistaPreliminarSeMuestraUnaVezYNoImprime) {
  Escribir(Simple("0000000001"));
  TImpresionDocumento impresion(1);
  impresion.Copias = 3;
  impresion.Preliminar = true;
  int vistas = 0;
  QStringList textos;
  bool ocupado = false;
  impresion.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) {
    ++vistas;
    ocupado = impresion.Imprimiendo();
    for (const rpt::Page &p : rpt::Render(r).pages)
      for (const rpt::Primitive &x : p.items)
        if (x.kind == rpt::Primitive::Kind::Text) textos << x.text;
  };
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN"}));
  EXPECT_EQ(vistas, 1);
  EXPECT_TRUE(ocupado);
  EXPECT_FALSE(impresion.Imprimiendo());
  EXPECT_TRUE(textos.contains("0000000001"));
  EXPECT_TRUE(Pdfs().isEmpty());
}

TEST_F(ImpresionDocumentos, OtroFormatoCargaSuPropioArchivoYTitulo) {
  Factura f = Simple("0000000001");
  f.tipo = "FCR";
  Escribir(f);
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCR"}));
  ASSERT_TRUE(impresion.Imprimir(4565, kImprimirDocumento, {"0000000001", "FCR"}));
  EXPECT_EQ(impresion.FormatoEnlazado(), 4565);
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 2);
  EXPECT_EQ(Titulo(pdfs[1]), "Factura de Venta a Crédito");
  EXPECT_TRUE(Texto(pdfs[1]).contains("CREDITO"));
}

// The print job is named after the invoice it carries: a credit invoice printed on a cash model
// is not queued as a cash invoice, nor a cash one on a credit model.
TEST_F(ImpresionDocumentos, ElTrabajoDeImpresionLlevaElNombreDeLaFacturaQueImprime) {
  Factura contado = Simple("0000000001");
  Factura credito = Simple("0000000002");
  credito.tipo = "FCR";
  Escribir(contado);
  Escribir(credito);
  const struct {
    int tipo, formato;
    const char *numero, *tipoDocumento, *titulo;
  } casos[] = {
      {1, 4419, "0000000001", "FCN", "Factura de Venta de Contado"},
      {1, 4419, "0000000002", "FCR", "Factura de Venta a Crédito"},
      {1, 4565, "0000000001", "FCN", "Factura de Venta de Contado"},
      {1, 4565, "0000000002", "FCR", "Factura de Venta a Crédito"},
      {9, 4545, "0000000001", "FCN", "Factura en Punto de Venta de Contado"},
      {9, 4545, "0000000002", "FCR", "Factura en Punto de Venta a Crédito"},
      {9, 4555, "0000000001", "FCN", "Factura en Punto de Venta de Contado"},
      {9, 4555, "0000000002", "FCR", "Factura en Punto de Venta a Crédito"},
  };
  int impresos = 0;
  for (const auto &c : casos) {
    TImpresionDocumento impresion(c.tipo);
    impresion.Titulo = TituloReporteImpreso();
    ASSERT_TRUE(impresion.Imprimir(c.formato, kImprimirDocumento, {c.numero, c.tipoDocumento})) << c.formato;
    const QStringList pdfs = Pdfs();
    ASSERT_EQ(pdfs.size(), ++impresos);
    const QString pdf = pdfs.last();
    EXPECT_EQ(Titulo(pdf), QString::fromUtf8(c.titulo)) << c.formato << " " << c.tipoDocumento;
    EXPECT_TRUE(Texto(pdf).contains(QString::fromLatin1(c.tipoDocumento) == "FCR" ? "CREDITO" : "CONTADO"))
        << c.formato << " " << c.tipoDocumento;
  }
}

// The catalogue's layouts have no "Vuelto"; a user may add one, as a label or an expression.
TEST_F(ImpresionDocumentos, ElVueltoSeImprimeEnLaEtiquetaQueLoLleve) {
  Escribir(Simple("0000000001"));
  const QString archivo = QDir(contexto->RutaReportes).filePath("FACTURAV.QR2");
  rpt::Report r;
  ConfiguracionImpresion c;
  ASSERT_TRUE(CargarReporte(archivo, r, c));
  rpt::Band *pie = r.findBand("PiePagina");
  ASSERT_TRUE(pie);
  auto *l = pie->add<rpt::Label>("Vuelto");
  l->caption = "(vuelto)";
  l->top = 80;
  l->left = 10;
  l->width = 120;
  ASSERT_TRUE(rpt::LayoutFile::save(archivo, r, [&] { return BloqueImpresion(c); }));
  TImpresionDocumento impresion(1);
  impresion.Vuelto = 12.5;
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN"}));
  const QString t = Texto(Pdfs()[0]);
  EXPECT_TRUE(t.contains("12.5")) << t.toStdString();
  EXPECT_FALSE(t.contains("(vuelto)"));
}

// Purchase invoices are keyed by number, type and provider: two providers may send the same
// number, and their serials are told apart by the provider too.
TEST_F(ImpresionDocumentos, UnaFacturaDeCompraSeBuscaPorNumeroTipoYProveedor) {
  const QString datos = contexto->RutaDatos;
  plat::Table cab, lin, ser;
  ASSERT_TRUE(AbrirTabla(cab, datos, "TRCMPS", ""));
  ASSERT_TRUE(AbrirTabla(lin, datos, "TRICMPS", ""));
  ASSERT_TRUE(AbrirTabla(ser, datos, "TRSERIAL", ""));
  for (const QString &prov : {QStringLiteral("PRV-A"), QStringLiteral("PRV-B"), QStringLiteral("PRV-C")}) {
    ASSERT_TRUE(AgregarRegistro(cab));
    cab.field("Documento").setString("F-0500");
    cab.field("Tipo documento").setString("FCM");
    cab.field("Proveedor").setString(prov);
    cab.field("Nombre Proveedor").setString("Distribuidora " + prov);
    cab.field("Emisión").setDate(QDate(2026, 12, 1));
    MarcarAuditoria(cab);
    ASSERT_TRUE(GrabarRegistro(cab));
    ASSERT_TRUE(AgregarRegistro(lin));
    lin.field("Documento").setString("F-0500");
    lin.field("Tipo documento").setString("FCM");
    lin.field("Proveedor").setString(prov);
    lin.field("Orden").setInteger(1);
    lin.field("Id Producto").setString("MON-24");
    lin.field("Descripción").setString("Monitor de " + prov);
    lin.field("Cantidad").setFloat(1);
    MarcarAuditoria(lin);
    ASSERT_TRUE(GrabarRegistro(lin));
    ASSERT_TRUE(AgregarRegistro(ser));
    ser.field("Documento").setString("F-0500");
    ser.field("Tipo documento").setString("FCM");
    ser.field("Proveedor").setString(prov);
    ser.field("Orden").setInteger(1);
    ser.field("Serial").setString("SER-" + prov);
    ASSERT_TRUE(GrabarRegistro(ser));
  }
  TImpresionDocumento impresion(5);
  ASSERT_TRUE(impresion.Imprimir(4470, kImprimirDocumento, {"F-0500", "FCM", "PRV-B"}));
  ASSERT_EQ(Pdfs().size(), 1);
  const QString t = Texto(Pdfs()[0]);
  EXPECT_TRUE(t.contains("Distribuidora PRV-B"));
  EXPECT_TRUE(t.contains("Monitor de PRV-B"));
  EXPECT_TRUE(t.contains("SER-PRV-B"));
  for (const char *otro : {"PRV-A", "PRV-C"}) EXPECT_FALSE(t.contains(otro)) << otro;
}

// Cash or credit on a purchase follows its own credit part: a cash return prints CONTADO, a
// purchase left on credit prints CREDITO.
TEST_F(ImpresionDocumentos, UnaCompraDiceContadoOCreditoPorSuParteACredito) {
  const struct {
    int tipoImpresion, formato;
    const char *tipo, *numero;
    double contado, credito;
    const char *dice, *noDice;
  } casos[] = {{6, 4475, "DVC", "D-0001", 2021.46, 0, "CONTADO", "CREDITO"},
               {5, 4470, "FCM", "F-0001", 0, 2021.46, "CREDITO", "CONTADO"},
               {5, 4470, "FCM", "F-0002", 2021.46, 0, "CONTADO", "CREDITO"}};
  plat::Table cab;
  ASSERT_TRUE(AbrirTabla(cab, contexto->RutaDatos, "TRCMPS", ""));
  for (const auto &c : casos) {
    ASSERT_TRUE(AgregarRegistro(cab));
    cab.field("Documento").setString(c.numero);
    cab.field("Tipo documento").setString(c.tipo);
    cab.field("Proveedor").setString("PRV-A");
    cab.field("Emisión").setDate(QDate(2026, 12, 1));
    cab.field("Total Operación").setFloat(2021.46);
    cab.field("Contado").setFloat(c.contado);
    cab.field("Crédito").setFloat(c.credito);
    MarcarAuditoria(cab);
    ASSERT_TRUE(GrabarRegistro(cab));
  }
  for (const auto &c : casos) {
    TImpresionDocumento impresion(c.tipoImpresion);
    impresion.Preliminar = true;
    rpt::RenderedReport r;
    impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
    ASSERT_TRUE(impresion.Imprimir(c.formato, kImprimirDocumento, {c.numero, c.tipo, "PRV-A"})) << c.numero;
    QStringList textos;
    for (const rpt::Page &p : r.pages)
      for (const rpt::Primitive &x : p.items) textos << x.text;
    EXPECT_TRUE(textos.contains(c.dice)) << c.numero << " " << textos.join('|').toStdString();
    EXPECT_FALSE(textos.contains(c.noDice)) << c.numero;
  }
}

// A provider payment writes one payables row per cancelled document, all with the operation's
// number; a print of that number finds them all.
TEST_F(ImpresionDocumentos, UnPagoAProveedorImprimeTodasLasFilasDeSuNumero) {
  {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, contexto->RutaDatos, "TRCXP", ""));
    const QList<QStringList> filas = {{"0000000003", "PAG", "1", "FC-OTRA"}, {"0000000004", "PAG", "1", "FC-0201"},
                                      {"0000000004", "PAG", "2", "FC-0202"}, {"0000000004", "PAG", "3", "FC-0203"},
                                      {"0000000004", "NDB", "1", "ND-77"}};
    for (const QStringList &f : filas) {
      ASSERT_TRUE(AgregarRegistro(t));
      t.field("Documento").setString(f[0]);
      t.field("Tipo documento").setString(f[1]);
      t.field("Orden").setInteger(f[2].toInt());
      t.field("Proveedor").setString("PRV-A");
      t.field("Concepto").setString(f[3]);
      t.field("Emisión").setDate(QDate(2026, 12, 14));
      MarcarAuditoria(t);
      ASSERT_TRUE(GrabarRegistro(t));
    }
  }
  rpt::Report r;
  auto *ds = r.addDataSet("TRCXP_Tabla");
  ds->tableName = "TRCXP";
  r.dataSetName = "TRCXP_Tabla";
  rpt::Band *m = r.addBand(rpt::BandType::Detail, "Maestro", 20);
  auto *x = m->add<rpt::DBText>(QString());
  x->dataSet = "TRCXP_Tabla";
  x->dataField = "Concepto";
  x->width = 200;
  ConfiguracionImpresion c;
  ASSERT_TRUE(rpt::LayoutFile::save(QDir(contexto->RutaReportes).filePath("PAGP.QR2"), r,
                                    [&] { return BloqueImpresion(c); }));
  TImpresionDocumento impresion(15);
  impresion.UnSoloDocumento = false;
  ASSERT_TRUE(impresion.Imprimir(4517, kImprimirDocumento, {"0000000004", "PAG"}));
  ASSERT_EQ(Pdfs().size(), 1);
  const QString t = Texto(Pdfs()[0]);
  for (const char *s : {"FC-0201", "FC-0202", "FC-0203"}) EXPECT_TRUE(t.contains(s)) << s;
  for (const char *s : {"FC-OTRA", "ND-77"}) EXPECT_FALSE(t.contains(s)) << s;
}

// An inventory operation: its lines' serials are stored under the type "OPI"; a warehouse
// condition keeps only operations with a line in that warehouse.
TEST_F(ImpresionDocumentos, UnaOperacionDeInventarioConSusSerialesYSuFiltroDeDeposito) {
  const QString datos = contexto->RutaDatos;
  plat::Table op, lin, ser;
  ASSERT_TRUE(AbrirTabla(op, datos, "TROPINV", ""));
  ASSERT_TRUE(AbrirTabla(lin, datos, "TRIOPINV", ""));
  ASSERT_TRUE(AbrirTabla(ser, datos, "TRSERIAL", ""));
  for (int n = 1; n <= 2; ++n) {
    const QString numero = QStringLiteral("000000000%1").arg(n);
    ASSERT_TRUE(AgregarRegistro(op));
    op.field("Documento").setString(numero);
    op.field("Descripción").setString(QStringLiteral("Ajuste %1").arg(n));
    op.field("Fecha").setDate(QDate(2026, 12, 1));
    MarcarAuditoria(op);
    ASSERT_TRUE(GrabarRegistro(op));
    ASSERT_TRUE(AgregarRegistro(lin));
    lin.field("Documento").setString(numero);
    lin.field("Orden").setInteger(1);
    lin.field("Código").setString("IMP-01");
    lin.field("Depósito").setInteger(n);  // operation n moves warehouse n
    lin.field("Descripción").setString(QStringLiteral("Impresora del ajuste %1").arg(n));
    MarcarAuditoria(lin);
    ASSERT_TRUE(GrabarRegistro(lin));
    for (const QString &s : {QStringLiteral("IM-%1A").arg(n), QStringLiteral("IM-%1B").arg(n)}) {
      ASSERT_TRUE(AgregarRegistro(ser));
      ser.field("Documento").setString(numero);
      ser.field("Tipo documento").setString("OPI");
      ser.field("Orden").setInteger(1);
      ser.field("Serial").setString(s);
      ASSERT_TRUE(GrabarRegistro(ser));
    }
  }
  rpt::Report r;
  r.addDataSet("TROPINV_Tabla")->tableName = "TROPINV";
  rpt::DataSet *l = r.addDataSet("TRIOPINV_Tabla");
  l->tableName = "TRIOPINV";
  l->masterSource = "TROPINV_Tabla";
  l->masterFields = l->indexFieldNames = QStringList{"Documento"};
  r.addDataSet("TRSERIAL_Tabla")->tableName = "TRSERIAL";
  r.dataSetName = "TROPINV_Tabla";
  auto campo = [](rpt::Band *b, const QString &ds, const QString &f) {
    auto *x = b->add<rpt::DBText>(QString());
    x->dataSet = ds;
    x->dataField = f;
    x->left = b->controls().size() * 160;
    x->width = 150;
  };
  rpt::Band *det = r.addBand(rpt::BandType::Detail, "Detalle", 20);
  campo(det, "TROPINV_Tabla", "Documento");
  campo(det, "TROPINV_Tabla", "Descripción");
  rpt::Band *items = r.addBand(rpt::BandType::SubDetail, "Items", 20);
  items->dataSet = "TRIOPINV_Tabla";
  items->master = "TROPINV_Tabla";
  campo(items, "TRIOPINV_Tabla", "Descripción");
  rpt::Band *seriales = r.addBand(rpt::BandType::SubDetail, "Seriales", 20);
  seriales->master = "Items";
  seriales->add<rpt::Label>("NumeroSeriales")->width = 300;
  ConfiguracionImpresion c;
  ASSERT_TRUE(rpt::LayoutFile::save(QDir(contexto->RutaReportes).filePath("OPINV.QR2"), r,
                                    [&] { return BloqueImpresion(c); }));

  TImpresionDocumento impresion(100);
  ASSERT_TRUE(impresion.Imprimir(4535, kImprimirDocumento, {"0000000002"}));
  ASSERT_EQ(Pdfs().size(), 1);
  QString t = Texto(Pdfs()[0]);
  EXPECT_TRUE(t.contains("Impresora del ajuste 2"));
  EXPECT_TRUE(t.contains("IM-2A, IM-2B")) << t.toStdString();
  EXPECT_FALSE(t.contains("ajuste 1"));
  QFile::remove(Pdfs()[0]);

  // The reprint with a warehouse condition.
  ASSERT_TRUE(impresion.Preparar(4535));
  TRepDocumento &b = *impresion.Binder();
  b.UnSoloDocumento = false;
  b.Deposito = 1;
  b.FiltroDeposito = QLatin1Char('I');
  b.AsignarOpciones(kDocFiltroDeposito);
  ASSERT_TRUE(EnviarReporte(*impresion.Reporte(), 1));
  ASSERT_EQ(Pdfs().size(), 1);
  t = Texto(Pdfs()[0]);
  EXPECT_TRUE(t.contains("IM-1A, IM-1B")) << t.toStdString();
  EXPECT_FALSE(t.contains("ajuste 2"));
}

// The reprint window's filters, driven on the binder of a prepared container.
class ReimpresionFiltrada : public ImpresionDocumentos {
 protected:
  QString Imprimir(const std::function<void(TRepDocumento &)> &filtros) {
    TImpresionDocumento impresion(1);
    impresion.UnSoloDocumento = false;
    if (!impresion.Preparar(4419)) return QString();
    TRepDocumento &b = *impresion.Binder();
    b.UnSoloDocumento = false;
    filtros(b);
    rpt::Report &r = *impresion.Reporte();
    EXPECT_TRUE(EnviarReporte(r, 1));
    const QStringList pdfs = Pdfs();
    if (pdfs.isEmpty()) return QString();
    const QString pdf = pdfs.last();
    titulo = Titulo(pdf);
    const QString t = Texto(pdf);
    QFile::remove(pdf);
    return t;
  }
  QString titulo;
};

TEST_F(ReimpresionFiltrada, LosFiltrosDeFechaYHoraTitulanElReporte) {
  Factura f = Simple("0000000001");
  f.emision = QDate(2026, 3, 5);
  f.hora = QTime(9, 30);
  Escribir(f);
  Factura g = Simple("0000000002", "P777");
  g.emision = QDate(2026, 3, 6);
  g.hora = QTime(15, 0);
  Escribir(g);

  QString t = Imprimir([](TRepDocumento &b) {
    b.FechaDesde = b.FechaHasta = QDate(2026, 3, 5);
    b.AsignarOpciones(kDocRangoFecha);
  });
  EXPECT_EQ(titulo, "Factura de Venta de Contado del día 05/03/2026");
  EXPECT_TRUE(t.contains("0000000001"));
  EXPECT_FALSE(t.contains("0000000002"));

  t = Imprimir([](TRepDocumento &b) {
    b.FechaDesde = QDate(2026, 3, 1);
    b.FechaHasta = QDate(2026, 3, 31);
    b.HoraDesde = QTime(14, 0);
    b.HoraHasta = QTime(16, 0);
    b.AsignarOpciones(kDocRangoFecha | kDocRangoHora);
  });
  EXPECT_EQ(titulo, "Factura de Venta de Contado entre el 01/03/2026 y el 31/03/2026 entre las 14:00:00 y 16:00:00");
  EXPECT_TRUE(t.contains("0000000002"));
  EXPECT_FALSE(t.contains("0000000001"));
}

TEST_F(ReimpresionFiltrada, ElFiltroDeProductoGuardaSoloDocumentosConUnaLineaDeEse) {
  Escribir(Simple("0000000001", "P001"));
  Factura dos = Simple("0000000002", "P002");
  Escribir(dos);
  Factura tres = Simple("0000000003", "P001");
  tres.lineas.append({"P002", "Tornillo P002 bis", 1, 3});
  Escribir(tres);
  Factura sinLineas;
  sinLineas.numero = "0000000004";
  Escribir(sinLineas);

  struct Caso {
    QChar filtro;
    QStringList salen, noSalen;
  };
  for (const Caso &c : {Caso{'I', {"0000000002", "0000000003", "0000000004"}, {"0000000001"}},
                        Caso{'D', {"0000000001", "0000000003", "0000000004"}, {"0000000002"}}}) {
    SCOPED_TRACE(c.filtro.toLatin1());
    const QString t = Imprimir([&](TRepDocumento &b) {
      b.Producto = "P002";
      b.FiltroProducto = c.filtro;
      b.AsignarOpciones(kDocFiltroProducto);
    });
    for (const QString &n : c.salen) EXPECT_TRUE(t.contains(n)) << n.toStdString();
    for (const QString &n : c.noSalen) EXPECT_FALSE(t.contains(n)) << n.toStdString();
  }
}

TEST_F(ImpresionDocumentos, CadaUnoDeLosOnceFormatosSeEnlazaConSuClase) {
  const QList<QPair<int, int>> formatos = {{4419, 1}, {4565, 1}, {4425, 2}, {4430, 3}, {4435, 4}, {4470, 5},
                                           {4475, 6}, {4480, 7}, {4485, 8}, {4545, 9}, {4555, 9}};
  for (const auto &[id, tipo] : formatos) {
    SCOPED_TRACE(id);
    TImpresionDocumento impresion(tipo);
    EXPECT_TRUE(impresion.Preparar(id));
  }
}

TEST_F(ImpresionDocumentos, UnFormatoIncompletoOAusenteMuestra1057YNoImprime) {
  Escribir(Simple("0000000001"));
  tarsel_test::ScriptedDialogs cajas;
  // A purchase kind on a sales layout: its data sets are not there.
  TImpresionDocumento compra(5);
  EXPECT_FALSE(compra.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCM"}));
  // No layout file at all; the next print tries to load it again.
  QFile::rename(QDir(contexto->RutaReportes).filePath("FACTURAV.QR2"), dir.filePath("guardado.QR2"));
  TImpresionDocumento venta(1);
  EXPECT_FALSE(venta.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN"}));
  EXPECT_EQ(cajas.numbers(), (QList<int>{1057, 1057}));
  EXPECT_TRUE(Pdfs().isEmpty());
  QFile::rename(dir.filePath("guardado.QR2"), QDir(contexto->RutaReportes).filePath("FACTURAV.QR2"));
  EXPECT_TRUE(venta.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN"}));
  EXPECT_EQ(Pdfs().size(), 1);
}

TEST_F(ImpresionDocumentos, UnaFallaAlAbrirLasTablasSeMuestra) {
  tarsel_test::ScriptedDialogs cajas;
  // The layout names a table the data folder does not have.
  const QString archivo = QDir(contexto->RutaReportes).filePath("FACTURAV.QR2");
  rpt::Report r;
  ConfiguracionImpresion c;
  ASSERT_TRUE(CargarReporte(archivo, r, c));
  r.findDataSet("TRSERIAL_Tabla")->tableName = "NOEXISTE";
  ASSERT_TRUE(rpt::LayoutFile::save(archivo, r, [&] { return BloqueImpresion(c); }));
  TImpresionDocumento impresion(1);
  EXPECT_FALSE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN"}));
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_FALSE(cajas.shown()[0].text.isEmpty());
}

// A customer payment that cancelled three documents: one row per cancelled document, numbered
// one after the other; the operation prints its range.
TEST_F(ImpresionDocumentos, UnPagoDeClienteImprimeTodasSusFilas) {
  {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, contexto->RutaDatos, "TRCXC", ""));
    const QList<QStringList> filas = {{"0000000004", "PAG", "F-OTRO"}, {"0000000005", "PAG", "F-0101"},
                                      {"0000000006", "PAG", "F-0102"}, {"0000000006", "NDB", "ND-9"},
                                      {"0000000007", "PAG", "F-0103"}, {"0000000008", "PAG", "F-OTRO2"}};
    for (const QStringList &f : filas) {
      ASSERT_TRUE(AgregarRegistro(t));
      t.field("Documento").setString(f[0]);
      t.field("Tipo documento").setString(f[1]);
      t.field("Cliente").setString("C001");
      t.field("Documento cancelado").setString(f[2]);
      t.field("Emisión").setDate(QDate(2026, 12, 14));
      t.field("Monto total").setFloat(100);
      MarcarAuditoria(t);
      ASSERT_TRUE(GrabarRegistro(t));
    }
  }
  // A receipt layout: one "Maestro" band per row.
  rpt::Report r;
  r.setTitle("Recibo de Pago de Cliente");
  auto *ds = r.addDataSet("TRCXC_Tabla");
  ds->tableName = "TRCXC";
  r.dataSetName = "TRCXC_Tabla";
  rpt::Band *m = r.addBand(rpt::BandType::Detail, "Maestro", 20);
  for (const char *campo : {"Documento", "Tipo documento", "Documento cancelado"}) {
    auto *x = m->add<rpt::DBText>(QString());
    x->dataSet = "TRCXC_Tabla";
    x->dataField = campo;
    x->left = m->controls().size() * 150;
    x->width = 140;
  }
  ConfiguracionImpresion c;
  ASSERT_TRUE(rpt::LayoutFile::save(QDir(contexto->RutaReportes).filePath("PAGC.QR2"), r,
                                    [&] { return BloqueImpresion(c); }));
  TImpresionDocumento impresion(14);
  impresion.UnSoloDocumento = false;
  ASSERT_TRUE(impresion.Imprimir(4503, kImprimirDocumento, {"0000000005", "PAG", "", "0000000007"}));
  ASSERT_EQ(Pdfs().size(), 1);
  const QString t = Texto(Pdfs()[0]);
  for (const char *s : {"F-0101", "F-0102", "F-0103"}) EXPECT_TRUE(t.contains(s)) << s;
  for (const char *s : {"F-OTRO", "ND-9"}) EXPECT_FALSE(t.contains(s)) << s;
}

TEST_F(ImpresionDocumentos, EnModoTextoUnaImpresoraCrudaRecibeBytesYNoUnPdf) {
  {
    QFile f(contexto->ArchivoControl());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Emulaciones DOS]\n1=IBM Proprinter\n\n[IBM Proprinter]\nProcesoImpresi\xC3\xB3n=IBM\n"
            "Letra12cpi=27 58\nActivaNegrita=27 69\nDesactivaNegrita=27 70\nInicializarImpresion=27 64\n"
            "SaltoP\xC3\xA1gina=12\nLargoP\xC3\xA1gina=27 67\n");
  }
  const QString archivo = QDir(contexto->RutaReportes).filePath("FACTURAV.QR2");
  rpt::Report r;
  ConfiguracionImpresion c;
  ASSERT_TRUE(CargarReporte(archivo, r, c));
  c.FijarModoTexto(true);
  c.FijarEmulacion("IBM Proprinter");
  ASSERT_TRUE(rpt::LayoutFile::save(archivo, r, [&] { return BloqueImpresion(c); }));
  const QString crudo = dir.filePath("matriz.prn");
  tarsel_test::ScopedEnv matriz("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1;PDF=pdf:%2/doc%n.pdf")
                                                          .arg(crudo, dir.filePath("pdf")));
  Escribir(Simple("0000000003", "P003"));
  TImpresionDocumento impresion(1);
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000003", "FCN"}));
  EXPECT_TRUE(Pdfs().isEmpty());
  QFile f(crudo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b\x40", 2)));  // the emulation's initialisation
  EXPECT_TRUE(bytes.contains("Factura No."));
  EXPECT_TRUE(bytes.contains("0000000003")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("Comercial Los Andes"));
  EXPECT_TRUE(bytes.contains("Tornillo P003"));
  EXPECT_FALSE(bytes.startsWith("%PDF"));
}

}  // namespace

namespace {

// Where the page's printable width ends, in page pixels.
double BordeDerecho(const rpt::RenderedReport &r) {
  return r.sheet.width() - r.page.rightMargin * rpt::RenderedReport::kPixelsPerMm;
}

// Every primitive (or, given band names, every one printed inside those bands) ends inside the
// printable width.
void DentroDeLaPagina(const rpt::RenderedReport &r, const std::string &que, const QStringList &bandas = {}) {
  ASSERT_FALSE(r.pages.isEmpty()) << que;
  const double borde = BordeDerecho(r);
  int vistos = 0;
  for (const rpt::Page &pagina : r.pages)
    for (const rpt::Primitive &p : pagina.items) {
      if (!bandas.isEmpty()) {
        bool dentro = false;
        for (const rpt::BandMark &b : pagina.bands)
          dentro |= bandas.contains(b.name) && b.rect.top() <= p.rect.center().y() && p.rect.center().y() <= b.rect.bottom();
        if (!dentro) continue;
      }
      ++vistos;
      EXPECT_LE(p.rect.right(), borde + 0.5) << que << ": " << p.name.toStdString() << " \"" << p.text.toStdString()
                                             << "\" ends at " << p.rect.right() << ", the page at " << borde;
    }
  EXPECT_GT(vistos, 0) << que;
}

// The sample page of every format, with its tables open as the editor has them, in both modes:
// every column of the lines (titles, values, column lines) stays inside the printable width.
TEST_F(ImpresionDocumentos, LaMuestraDeCadaFormatoCabeEnElAnchoDeLaPagina) {
  for (int id : IdsFormatos())
    for (bool modoTexto : {false, true}) {
      auto f = CargarModeloFormato(id, nullptr, contexto->RutaReportes);
      OrdenarPorCeldas(*f);
      f->Hoja()->ModoTexto = modoTexto;
      TConstructorFormato c(f.get(), contexto->RutaDatos);
      const rpt::RenderedReport r = c.RenderizarMuestra();
      QStringList lineas;
      for (const TSeccionDesc *s : f->Secciones)
        if (s->Tipo == 8 && s->Banda && s->BandaTitulos) lineas << s->Banda->name << s->BandaTitulos->name;
      ASSERT_EQ(lineas.size(), 2) << f->Nombre.toStdString();
      DentroDeLaPagina(r, f->Nombre.toStdString() + (modoTexto ? " (texto)" : ""), lineas);
    }
}

// A real invoice through its default layout, as the preview shows it: nothing past the edge.
// The purchase invoice's last column reached 7 pixels past it.
TEST_F(ImpresionDocumentos, UnaFacturaRealCabeEnElAnchoDeLaPagina) {
  Factura f = Simple("0000000001");
  f.lineas = {{"P001", QString("Tornillo de acero inoxidable con arandela y tuerca"), 1234, 98765.43}};
  Escribir(f);
  TImpresionDocumento impresion(1);
  impresion.Preliminar = true;
  rpt::RenderedReport r;
  impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
  ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {"0000000001", "FCN"}));
  DentroDeLaPagina(r, "FACTURAV");

  const QString datos = contexto->RutaDatos;
  plat::Table cab, lin;
  ASSERT_TRUE(AbrirTabla(cab, datos, "TRCMPS", ""));
  ASSERT_TRUE(AbrirTabla(lin, datos, "TRICMPS", ""));
  ASSERT_TRUE(AgregarRegistro(cab));
  cab.field("Documento").setString("F-0501");
  cab.field("Tipo documento").setString("FCM");
  cab.field("Proveedor").setString("PRV-A");
  cab.field("Nombre Proveedor").setString("Distribuidora Andina");
  cab.field("Emisión").setDate(QDate(2026, 12, 1));
  MarcarAuditoria(cab);
  ASSERT_TRUE(GrabarRegistro(cab));
  ASSERT_TRUE(AgregarRegistro(lin));
  lin.field("Documento").setString("F-0501");
  lin.field("Tipo documento").setString("FCM");
  lin.field("Proveedor").setString("PRV-A");
  lin.field("Orden").setInteger(1);
  lin.field("Id Producto").setString("MON-24");
  lin.field("Descripción").setString("Monitor de 24 pulgadas");
  lin.field("Cantidad").setFloat(1234);
  lin.field("Costo").setFloat(98765.43);
  lin.field("Total").setFloat(121876540.62);  // 1234 x 98,765.43, to the cent
  MarcarAuditoria(lin);
  ASSERT_TRUE(GrabarRegistro(lin));
  TImpresionDocumento compra(5);
  compra.Preliminar = true;
  rpt::RenderedReport rc;
  compra.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { rc = rpt::Render(reporte); };
  ASSERT_TRUE(compra.Imprimir(4470, kImprimirDocumento, {"F-0501", "FCM", "PRV-A"}));
  DentroDeLaPagina(rc, "FACTURAC");
}

}  // namespace

namespace {

// ---- Page breaks over generated invoices --------------------------------------------------------

// An invoice of `lineas` lines whose last lines carry serials (a long list on the very last) and
// a composite part with its own serials.
Factura Generada(const QString &numero, int lineas, const QString &cliente) {
  Factura f;
  f.numero = numero;
  f.cliente = cliente;
  for (int i = 1; i <= lineas; ++i) {
    Linea l(QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Artículo %1").arg(i), 1, 10);
    if (i >= lineas - 1) {
      const int cuantos = i == lineas ? 24 : 3;
      for (int s = 1; s <= cuantos; ++s) l.seriales << QStringLiteral("SN%1-%2-%3").arg(numero.right(4)).arg(i).arg(s, 4, 10, QLatin1Char('0'));
    }
    if (i == lineas - 2) {
      l.partes.append(Parte("PT1", "Parte uno", true, {QStringLiteral("PS%1-A").arg(numero.right(4)), QStringLiteral("PS%1-B").arg(numero.right(4))}));
      l.partes.append(Parte("PT2", "Parte dos", true, {}));
    }
    f.lineas.append(l);
  }
  return f;
}

// The height a wrapped text needs in its box, measured as the engine lays out (96 dots to the inch).
double AltoEnvuelto(const rpt::Primitive &x) {
  QImage dispositivo(1, 1, QImage::Format_RGB32);
  dispositivo.setDotsPerMeterX(3780);
  dispositivo.setDotsPerMeterY(3780);
  QFont f(x.font.family);
  f.setPointSizeF(x.font.size);
  f.setBold(x.font.bold);
  f.setItalic(x.font.italic);
  const QFontMetricsF m(f, &dispositivo);
  return m.boundingRect(QRectF(0, 0, x.rect.width(), 1e7), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, x.text).height();
}

QString Volcado(const rpt::RenderedReport &r) {
  QString out;
  for (const rpt::Page &p : r.pages) {
    out += QStringLiteral("-- página %1\n").arg(p.number);
    for (const rpt::BandMark &b : p.bands)
      out += QStringLiteral("  %1 %2..%3\n").arg(b.name).arg(b.rect.top(), 0, 'f', 1).arg(b.rect.bottom(), 0, 'f', 1);
  }
  return out;
}

TEST_F(ImpresionDocumentos, TablaDeSaltosDePagina) {
  // Invoices of 14 to 44 lines, each followed in the table by another customer's invoice.
  QList<Factura> facturas;
  for (int n = 14; n <= 44; ++n) {
    facturas << Generada(QStringLiteral("00000002%1").arg(n, 2, 10, QLatin1Char('0')), n, "C001");
    if (n % 5 == 0) facturas << Generada(QStringLiteral("00000006%1").arg(n, 2, 10, QLatin1Char('0')), 14, "C999");
  }
  for (const Factura &f : facturas) Escribir(f);
  const struct {
    int tipo, formato;
  } formatos[] = {{1, 4419}, {9, 4545}};
  for (const auto &fm : formatos)
    for (const Factura &f : facturas) {
      if (f.cliente != "C001") continue;
      const std::string caso = std::to_string(fm.formato) + " " + f.numero.toStdString() + " (" +
                               std::to_string(f.lineas.size()) + " líneas)";
      TImpresionDocumento impresion(fm.tipo);
      impresion.Preliminar = true;
      rpt::RenderedReport r;
      impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
      ASSERT_TRUE(impresion.Imprimir(fm.formato, kImprimirDocumento, {f.numero, "FCN"})) << caso;
      ASSERT_FALSE(r.pages.isEmpty()) << caso;
      const int n = r.pages.size();
      int items = 0;
      for (int i = 0; i < n; ++i) {
        const rpt::Page &p = r.pages[i];
        QStringList bandas;
        for (const rpt::BandMark &b : p.bands) bandas << b.name;
        // Exactly the asked document: no text of any other invoice on any page.
        for (const rpt::Primitive &x : p.items)
          for (const Factura &otra : facturas) {
            if (otra.numero == f.numero) continue;
            EXPECT_FALSE(x.text.contains(otra.numero) || x.text.contains("SN" + otra.numero.right(4)))
                << caso << " page " << i + 1 << ": " << x.name.toStdString() << " " << x.text.toStdString() << "\n"
                << Volcado(r).toStdString();
          }
        // The totals close the last page only; every other page ends with its subtotal.
        EXPECT_EQ(bandas.contains("PiePagina"), i == n - 1) << caso << " page " << i + 1 << "\n" << Volcado(r).toStdString();
        EXPECT_EQ(bandas.contains("SubTotal"), i < n - 1) << caso << " page " << i + 1 << "\n" << Volcado(r).toStdString();
        items += bandas.count("Items");
        // No band drawn over another.
        QList<rpt::BandMark> orden = p.bands;
        std::sort(orden.begin(), orden.end(), [](const auto &a, const auto &b) { return a.rect.top() < b.rect.top(); });
        for (int k = 1; k < orden.size(); ++k)
          EXPECT_GE(orden[k].rect.top(), orden[k - 1].rect.bottom() - 0.01)
              << caso << " page " << i + 1 << ": " << orden[k].name.toStdString() << " over "
              << orden[k - 1].name.toStdString() << "\n" << Volcado(r).toStdString();
        // The serials stay inside their band.
        for (const rpt::Primitive &x : p.items) {
          if (x.name.compare("NumeroSeriales", Qt::CaseInsensitive) != 0 || x.text.isEmpty()) continue;
          bool dentro = false;
          for (const rpt::BandMark &b : p.bands)
            dentro |= b.rect.top() <= x.rect.top() + 0.01 && x.rect.bottom() <= b.rect.bottom() + 0.01 &&
                      b.rect.contains(QPointF(b.rect.left() + 1, x.rect.center().y()));
          EXPECT_TRUE(dentro) << caso << " serials " << x.text.toStdString();
          // ...and their box is as tall as the wrapped text: nothing is drawn below it.
          EXPECT_LE(AltoEnvuelto(x), x.rect.height() + 0.5) << caso << " serials " << x.text.toStdString();
        }
      }
      EXPECT_EQ(items, f.lineas.size()) << caso << "\n" << Volcado(r).toStdString();
    }
}

}  // namespace

namespace {

// ---- The longest texts the tables allow, through the eleven default layouts ---------------------

// The smallest a number may print to fit its box and still be read on paper.
constexpr double kMenorLegible = 5;

const QRegularExpression &PatronNumero() {
  static const QRegularExpression r(QStringLiteral("^-?[0-9][0-9.,]*$"));
  return r;
}

// A printed date (the emission and due dates of a header).
const QRegularExpression &Fecha() {
  static const QRegularExpression r(QStringLiteral("^[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}$"));
  return r;
}

// A code-like text of `n` characters: a capital, then digits.
QString Codigo(QChar inicial, int n) {
  QString t(inicial);
  for (int i = 1; i < n; ++i) t += QChar(u'0' + (i % 10));
  return t;
}

// A name-like text of up to `n` characters: words.
QString Nombre(int n) {
  QString t;
  const QStringList palabras{"Distribuidora", "Comercial", "Internacional", "de", "Repuestos", "y", "Servicios",
                             "Integrales", "del", "Occidente", "Venezolano", "C.A."};
  for (int i = 0; t.size() < n; ++i) t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + palabras[i % palabras.size()];
  return t.left(n).trimmed();
}

bool EsTextoLibre(const QString &campo) {
  for (const char *p : {"Nombre", "Dirección", "Descripción", "Nota", "Marca", "Unidad", "Documento Cancelado", "Teléfono",
                        "Fax", "Ubicación", "Referencia", "Usuario", "Tipo documento cancelado"})
    if (campo.startsWith(QString::fromUtf8(p))) return true;
  return false;
}

class TextosLargos : public ImpresionDocumentos {
 protected:
  // Every field of a new record at the longest the table allows, but for the given ones.
  void Llenar(plat::Table &t, const QMap<QString, QVariant> &fijos) {
    tarsel_test::LlenarRegistro(t, fijos, [&](plat::Field &f) {
      const QString n = f.name();
      switch (f.type()) {
        case plat::FieldType::String:
          if (n == "Status" || n == "Mostrar linea" || n.startsWith("Cargado")) break;
          if (EsTextoLibre(n)) {
            f.setString(Nombre(f.size()));
          } else {
            const QString c = Codigo(n.isEmpty() ? QChar('X') : n[0].toUpper(), f.size());
            f.setString(c);
            codigos << c;
          }
          break;
        case plat::FieldType::Float:
          // The widest the objects take: quantities to 999,999,999.999, amounts to 999,999,999,999.99.
          f.setFloat(n.startsWith("Cantidad") ? 999999999.999
                     : n.startsWith("%")      ? 99.99
                     : n == "Factor cambio"   ? 1
                                              : 999999999999.99);
          break;
        case plat::FieldType::Date: f.setDate(QDate(2026, 12, 28)); break;
        case plat::FieldType::Time: f.setTime(QTime(23, 58)); break;
        default: break;
      }
    });
  }
  // A document of two lines, each with serials and a composite part, in the kind's tables.
  void Documento(const char *cabecera, const char *lineas, const QString &numero, const QString &tipo, bool compra) {
    const QString datos = contexto->RutaDatos;
    const QString quien = compra ? QStringLiteral("Proveedor") : QStringLiteral("Cliente");
    const QString codigo = Codigo('C', 10);
    plat::Table cab, lin, ser, par, serPar;
    ASSERT_TRUE(AbrirTabla(cab, datos, cabecera, ""));
    ASSERT_TRUE(AbrirTabla(lin, datos, lineas, ""));
    ASSERT_TRUE(AbrirTabla(ser, datos, "TRSERIAL", ""));
    ASSERT_TRUE(AbrirTabla(par, datos, "TRIVPART", ""));
    ASSERT_TRUE(AbrirTabla(serPar, datos, "TRSERPARTES", ""));
    Llenar(cab, {{"Documento", numero}, {"Tipo documento", tipo}, {quien, codigo}, {"Status", ""}});
    for (int orden = 1; orden <= 2; ++orden) {
      Llenar(lin, {{"Documento", numero}, {"Tipo documento", tipo}, {quien, codigo}, {"Orden", orden}, {"Status", ""}});
      for (int s = 1; s <= 4; ++s)
        Llenar(ser, {{"Documento", numero}, {"Tipo documento", tipo}, {"Proveedor", compra ? codigo : QString()},
                     {"Orden", orden}, {"Serial", Codigo('S', 29) + QString::number(s)}, {"Status", ""}});
      if (compra) continue;
      Llenar(par, {{"Documento", numero}, {"Tipo documento", tipo}, {"Orden", orden}, {"Linea", 1}, {"Mostrar linea", "T"}});
      Llenar(serPar, {{"Documento", numero}, {"Tipo documento", tipo}, {"Orden", orden}, {"Linea", 1},
                      {"Serial", Codigo('Q', 29) + QString::number(orden)}});
    }
  }
  QStringList codigos;
};

TEST_F(TextosLargos, NingunImporteCantidadOCodigoSeCortaNiSaleDelPapel) {
  const struct {
    int formato, tipoImpresion;
    const char *cabecera, *lineas, *tipo;
    bool compra;
  } formatos[] = {{4419, 1, "TRVTAS", "TRIVTAS", "FCN", false},   {4565, 1, "TRVTAS", "TRIVTAS", "FCR", false},
                  {4425, 2, "TRVTAS", "TRIVTAS", "DEV", false},   {4430, 3, "TRTVTAS", "TRTIVTAS", "PVT", false},
                  {4435, 4, "TRTVTAS", "TRTIVTAS", "NET", false}, {4545, 9, "TRVTAS", "TRIVTAS", "FCN", false},
                  {4555, 9, "TRVTAS", "TRIVTAS", "FCR", false},   {4470, 5, "TRCMPS", "TRICMPS", "FCM", true},
                  {4475, 6, "TRCMPS", "TRICMPS", "DVC", true},    {4480, 7, "TRTCMPS", "TRTICMPS", "ODC", true},
                  {4485, 8, "TRTCMPS", "TRTICMPS", "NEC", true}};
  int n = 0;
  for (const auto &fm : formatos) {
    const QString numero = Codigo('D', 10).left(8) + QStringLiteral("%1").arg(n++, 2, 10, QLatin1Char('0'));
    Documento(fm.cabecera, fm.lineas, numero, fm.tipo, fm.compra);
    // Every header prints the document's own number and its dates whole.
    codigos << numero;
    TImpresionDocumento impresion(fm.tipoImpresion);
    impresion.Preliminar = true;
    rpt::RenderedReport r;
    impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
    const TDocumentosImpresion clave(numero, fm.tipo, fm.compra ? Codigo('C', 10) : QString());
    ASSERT_TRUE(impresion.Imprimir(fm.formato, kImprimirDocumento, clave)) << fm.formato;
    ASSERT_FALSE(r.pages.isEmpty()) << fm.formato;
    const double px = rpt::RenderedReport::kPixelsPerMm;
    const QRectF papel(r.page.leftMargin * px, r.page.topMargin * px,
                       r.sheet.width() - (r.page.leftMargin + r.page.rightMargin) * px,
                       r.sheet.height() - (r.page.topMargin + r.page.bottomMargin) * px);
    int vistos = 0;
    for (const rpt::Page &p : r.pages)
      for (const rpt::Primitive &x : p.items) {
        if (x.kind != rpt::Primitive::Kind::Text || x.text.trimmed().isEmpty()) continue;
        const std::string donde = std::to_string(fm.formato) + " page " + std::to_string(p.number) + " " +
                                  x.name.toStdString() + " \"" + x.text.toStdString() + "\"";
        EXPECT_GE(x.rect.left(), papel.left() - 0.5) << donde << " starts off the paper at " << x.rect.left();
        EXPECT_LE(x.rect.right(), papel.right() + 0.5) << donde << " ends off the paper at " << x.rect.right()
                                                       << ", the paper at " << papel.right();
        QStringList piezas;
        if (PatronNumero().match(x.text.trimmed()).hasMatch() ||
            (Fecha().match(x.text.trimmed()).hasMatch()) || codigos.contains(x.text.trimmed()))
          piezas << x.text.trimmed();
        if (x.wordWrap)
          for (const QString &w : x.text.split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts))
            if (codigos.contains(w) || w.startsWith(Codigo('S', 29)) || w.startsWith(Codigo('Q', 29))) piezas << w;
        for (const QString &t : piezas) {
          ++vistos;
          // Measured as the engine lays the page out, in the font it chose for the box.
          EXPECT_LE(rpt::TextWidth(x.font, t), x.rect.width() + 0.5)
              << donde << ": \"" << t.toStdString() << "\" needs " << rpt::TextWidth(x.font, t) << " in a box of "
              << x.rect.width() << " at " << x.font.size << " points";
          if (!x.wordWrap) {
            EXPECT_GE(x.font.size, kMenorLegible) << donde;
          }
        }
      }
    EXPECT_GT(vistos, 10) << fm.formato;
    // A line's or a part's long description wraps in its column rather than being cut.
    int descripciones = 0;
    for (const rpt::Page &p : r.pages)
      for (const rpt::Primitive &x : p.items) {
        if (x.text != Nombre(100)) continue;
        for (const rpt::BandMark &b : p.bands)
          if ((b.name == "Items" || b.name == "PartesItem") && b.rect.contains(x.rect.center())) {
            ++descripciones;
            EXPECT_TRUE(x.wordWrap) << fm.formato << " " << b.name.toStdString();
            EXPECT_GT(x.rect.height(), 2 * x.font.size * 96.0 / 72.0) << fm.formato << " " << b.name.toStdString();
          }
      }
    EXPECT_GE(descripciones, 2) << fm.formato;
    // The names and addresses print whole, wrapped in their box where they are longer than it.
    int nombres = 0;
    for (const rpt::Page &p : r.pages)
      for (const rpt::Primitive &x : p.items) {
        if (x.text != Nombre(50) && x.text != Nombre(100)) continue;
        ++nombres;
        if (x.wordWrap) {
          EXPECT_LE(AltoEnvuelto(x), x.rect.height() + 0.5) << fm.formato << " " << x.name.toStdString() << " is cut";
        } else {
          EXPECT_LE(rpt::TextWidth(x.font, x.text), x.rect.width() + 0.5) << fm.formato << " " << x.name.toStdString();
        }
      }
    EXPECT_GE(nombres, fm.tipoImpresion == 9 ? 0 : 2) << fm.formato;  // the ticket names none
    // No text printed over another.
    for (const rpt::Page &p : r.pages)
      for (int i = 0; i < p.items.size(); ++i)
        for (int j = i + 1; j < p.items.size(); ++j) {
          const rpt::Primitive &a = p.items[i], &b = p.items[j];
          if (a.kind != rpt::Primitive::Kind::Text || b.kind != rpt::Primitive::Kind::Text || a.text.trimmed().isEmpty() ||
              b.text.trimmed().isEmpty())
            continue;
          const QRectF comun = a.rect.intersected(b.rect);
          EXPECT_FALSE(comun.width() > 0.5 && comun.height() > 0.5)
              << fm.formato << " page " << p.number << ": \"" << a.text.toStdString() << "\" and \""
              << b.text.toStdString() << "\" overlap";
        }
  }
}

}  // namespace

namespace {

// The point-of-sale invoice in text mode for amounts of ten thousand millions and of hundreds of
// thousands of millions: the company's name bold from its first letter to its last, every
// caption whole, and every amount whole with a blank before it, never touching its label.
TEST_F(ImpresionDocumentos, FacturaPuntoDeVentaEnModoTextoConMontosGrandes) {
  {
    QFile f(contexto->ArchivoControl());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Datos Empresa]\nNombre=COMERCIALIZADORA TARSEL DEL ORIENTE\n\n") +
            tarsel_test::EmulacionesInstaladas().toUtf8());
  }
  const QString archivo = QDir(contexto->RutaReportes).filePath("FACTPV.QR2");
  rpt::Report r;
  ConfiguracionImpresion c;
  ASSERT_TRUE(CargarReporte(archivo, r, c));
  c.FijarModoTexto(true);
  c.FijarEmulacion("IBM Proprinter");
  ASSERT_TRUE(rpt::LayoutFile::save(archivo, r, [&] { return BloqueImpresion(c); }));
  const QString crudo = dir.filePath("matriz.prn");
  tarsel_test::ScopedEnv matriz("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1").arg(crudo));
  // Two units at the price, 16 % tax.
  const struct {
    const char *numero;
    double precio;
    QStringList montos;
  } casos[] = {
      // 2 x 12,345,678,901.23 and its tax.
      {"0000000003", 12345678901.23, {"24,691,357,802.46", "3,950,617,248.39", "28,641,975,050.85"}},
      // 2 x 400,000,000,000: 800,000,000,000; tax 128,000,000,000; 928,000,000,000 in all.
      {"0000000004", 400000000000.00, {"800,000,000,000.00", "128,000,000,000.00", "928,000,000,000.00"}},
  };
  for (const auto &caso : casos) {
    SCOPED_TRACE(caso.numero);
    QFile::remove(crudo);
    Escribir(Simple(caso.numero, "P003", caso.precio));
    TImpresionDocumento impresion(1);
    ASSERT_TRUE(impresion.Imprimir(4545, kImprimirDocumento, {caso.numero, "FCN"}));
    QFile f(crudo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A word holding an amount's decimals is that amount alone.
    static const QRegularExpression conMonto(QStringLiteral("[0-9]\\.[0-9]{2}"));
    static const QRegularExpression monto(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$"));
    QString papel;
    QStringList palabras;
    bool empresa = false;
    for (const QList<tarsel_test::Renglon> &hoja : tarsel_test::HojasImpresas(
             bytes, tarsel_test::Emulacion(tarsel_test::EmulacionesInstaladas(), QStringLiteral("IBM Proprinter"))))
      for (const tarsel_test::Renglon &l : hoja) {
        const QString t = l.Texto();
        papel += t + QLatin1Char('\n');
        palabras << t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &w : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
          if (w.contains(conMonto)) {
            EXPECT_TRUE(monto.match(w).hasMatch()) << "an amount touching a text: " << t.toStdString();
          }
        const qsizetype i = l.bytes.indexOf("COMERCIALIZADORA TARSEL DEL ORIENTE");
        if (i < 0) continue;
        empresa = true;
        const qsizetype on = l.bytes.lastIndexOf("\x1b" "E", i);
        EXPECT_GE(on, 0);
        EXPECT_LT(l.bytes.lastIndexOf("\x1b" "F", i), on);
      }
    EXPECT_TRUE(empresa) << papel.toStdString();
    for (const QString &s : caso.montos) EXPECT_TRUE(palabras.contains(s)) << s.toStdString() << "\n" << papel.toStdString();
    // The captions in the printer's code page 850 ("ó" is 0xA2).
    for (const char *s : {"Descuento", "Impuesto", "Operaci\xa2n", "Contado"})
      EXPECT_TRUE(palabras.contains(QString::fromLatin1(s))) << s << "\n" << papel.toStdString();
    if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << papel.toStdString();
  }
}

// An inventory operation of many lines, every field at the longest its table allows, through the
// installed OPINV layout: every page numbered; every page after the first says which operation
// it continues and heads its columns; descriptions print whole; quantities fit their column.
TEST_F(TextosLargos, UnaOperacionDeInventarioLargaSeLeeEnCadaPagina) {
  ASSERT_TRUE(QFile::copy(":/reportes/OPINV.QR2", QDir(contexto->RutaReportes).filePath("OPINV.QR2")));
  const QString datos = contexto->RutaDatos;
  const QString numero = Codigo('D', 10);
  plat::Table op, lin;
  ASSERT_TRUE(AbrirTabla(op, datos, "TROPINV", ""));
  ASSERT_TRUE(AbrirTabla(lin, datos, "TRIOPINV", ""));
  Llenar(op, {{"Documento", numero}, {"Status", ""}});
  const int lineas = 40;
  for (int orden = 1; orden <= lineas; ++orden)
    Llenar(lin, {{"Documento", numero}, {"Orden", orden}, {"Depósito", 99}});
  TImpresionDocumento impresion(100);
  impresion.Preliminar = true;
  rpt::RenderedReport r;
  impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
  ASSERT_TRUE(impresion.Imprimir(4535, kImprimirDocumento, {numero}));
  ASSERT_GE(r.pages.size(), 2);
  int descripciones = 0, cantidades = 0;
  for (const rpt::Page &p : r.pages) {
    const std::string pagina = "page " + std::to_string(p.number);
    QStringList textos;
    QMap<QString, QList<rpt::Primitive>> porNombre;
    for (const rpt::Primitive &x : p.items)
      if (x.kind == rpt::Primitive::Kind::Text) {
        textos << x.text;
        porNombre[x.name] << x;
      }
    EXPECT_TRUE(textos.contains(QStringLiteral("Página %1 de %2").arg(p.number).arg(r.pages.size())))
        << pagina << ": " << textos.join(" | ").toStdString();
    EXPECT_EQ(textos.count(numero), 1) << pagina;
    for (const char *titulo : {"Código", "Descripción", "Cantidad", "Costo actual", "Sub-total"})
      EXPECT_EQ(textos.count(QString::fromUtf8(titulo)), 1) << pagina << " heads " << titulo;
    const double pie = r.sheet.height() - r.page.bottomMargin * rpt::RenderedReport::kPixelsPerMm;
    for (const rpt::Primitive &x : p.items)
      EXPECT_LE(x.rect.bottom(), pie + 0.5) << pagina << ": " << x.name.toStdString() << " past the foot of the page";
    for (const rpt::Primitive &x : porNombre["Descripcion"]) {
      ++descripciones;
      EXPECT_EQ(x.text, Nombre(80));
      EXPECT_TRUE(x.wordWrap) << pagina;
      EXPECT_LE(AltoEnvuelto(x), x.rect.height() + 0.5) << pagina << ": the description is cut";
    }
    const QList<rpt::Primitive> depositos = porNombre["Deposito"];
    for (const rpt::Primitive &x : porNombre["Cantidad"]) {
      ++cantidades;
      EXPECT_LE(rpt::TextWidth(x.font, x.text), x.rect.width() + 0.5) << pagina << " \"" << x.text.toStdString() << "\"";
      for (const rpt::Primitive &d : depositos)
        EXPECT_FALSE(x.rect.intersects(d.rect) && x.rect.intersected(d.rect).width() > 0.5) << pagina;
    }
  }
  EXPECT_EQ(descripciones, lineas);
  EXPECT_EQ(cantidades, lineas);
}

}  // namespace

namespace {

// Invoices of 10 to 40 lines whose last line is a composite product with a part shown with its
// own serial (another part is not shown) and, on the letter format, a serial of its own (on the
// ticket the four would not fit one page): wherever the page breaks, the part and the serials
// never begin a page without the line they belong to above them.
TEST_F(ImpresionDocumentos, LasPartesDeUnCompuestoSeImprimenConSuLinea) {
  const struct {
    int tipo, formato;
    const char *serie;
    bool serialDeLaLinea;
  } formatos[] = {{9, 4545, "00000007", false}, {1, 4419, "00000008", true}};
  for (const auto &fm : formatos)
    for (int n = 10; n <= 40; ++n) {
      Factura f = Larga(QString::fromLatin1(fm.serie) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), n, 10);
      Linea &kit = f.lineas.last();
      kit.producto = "KIT";
      kit.descripcion = "Combo de oficina";
      if (fm.serialDeLaLinea) kit.seriales << QStringLiteral("SNK-%1").arg(n);
      kit.partes.append(Parte("PT1", "Parte uno", true, {QStringLiteral("PSK-%1").arg(n)}));
      kit.partes.append(Parte("PT2", "Parte dos", false, {}));
      Escribir(f);
      const std::string caso = std::to_string(fm.formato) + " " + f.numero.toStdString();
      TImpresionDocumento impresion(fm.tipo);
      impresion.Preliminar = true;
      rpt::RenderedReport r;
      impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
      ASSERT_TRUE(impresion.Imprimir(fm.formato, kImprimirDocumento, {f.numero, "FCN"})) << caso;
      int partes = 0;
      for (const rpt::Page &p : r.pages) {
        bool linea = false;
        for (const rpt::BandMark &b : p.bands) {
          if (b.name == "Items") linea = true;
          if (b.name == "PartesItem" || b.name == "SerialesPartes" || b.name == "Seriales") {
            EXPECT_TRUE(linea) << caso << " page " << p.number << ": " << b.name.toStdString() << " without its line\n"
                               << Volcado(r).toStdString();
            partes += b.name == "PartesItem";
          }
        }
      }
      EXPECT_EQ(partes, 1) << caso;
    }
}

}  // namespace

namespace {

// The text printed inside a band (its own primitives, by where they stand).
QStringList TextosEnBanda(const rpt::Page &p, const rpt::BandMark &b) {
  QStringList l;
  for (const rpt::Primitive &x : p.items)
    if (x.kind == rpt::Primitive::Kind::Text && !x.text.isEmpty() && b.rect.contains(x.rect.center())) l << x.text;
  return l;
}

// A 20-line invoice with a kit at every place, the last one included: wherever the page breaks,
// every part and part serial prints on the page of the kit's line, below it, and the totals come
// after the last of them. A part's serial prints with its caption. The kits are as large as a
// page of the format holds with their line: on the ticket three parts, or two and a serial.
TEST_F(ImpresionDocumentos, LasPartesDeUnCompuestoQuedanEnLaPaginaDeSuLinea) {
  const struct {
    int tipo, formato, partes;
    bool serial;
  } casos[] = {{9, 4545, 3, false}, {9, 4545, 2, true}, {9, 4555, 3, false},
               {1, 4419, 3, true},  {1, 4419, 5, true}};
  constexpr int kLineas = 20;
  int numero = 0;
  for (const auto &fm : casos)
    for (int kit = 1; kit <= kLineas; ++kit) {
      const int partes = fm.partes;
      Factura f = Larga(QStringLiteral("0000009%1").arg(++numero, 3, 10, QLatin1Char('0')), kLineas, 10);
      Linea &l = f.lineas[kit - 1];
      l.producto = "KIT";
      l.descripcion = "Combo de oficina";
      for (int p = 1; p <= partes; ++p)
        l.partes.append(Parte(QStringLiteral("PT%1").arg(p), QStringLiteral("Pieza %1").arg(p), true,
                              p == 2 && fm.serial ? QStringList{QStringLiteral("PS-%1").arg(p)} : QStringList{}));
      Escribir(f);
      const std::string caso = std::to_string(fm.formato) + " " + std::to_string(partes) + " parts, kit on line " +
                               std::to_string(kit);
      TImpresionDocumento impresion(fm.tipo);
      impresion.Preliminar = true;
      rpt::RenderedReport r;
      impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
      ASSERT_TRUE(impresion.Imprimir(fm.formato, kImprimirDocumento, {f.numero, "FCN"})) << caso;
      ASSERT_FALSE(r.pages.isEmpty()) << caso;
      int impresas = 0, seriales = 0, paginaKit = -1;
      double finPartes = -1;
      for (int i = 0; i < r.pages.size(); ++i) {
        const rpt::Page &p = r.pages[i];
        double linea = -1;
        for (const rpt::BandMark &b : p.bands) {
          const QStringList textos = TextosEnBanda(p, b);
          if (b.name == "Items" && textos.contains("Combo de oficina")) {
            linea = b.rect.bottom();
            paginaKit = i;
          }
          if (b.name != "PartesItem" && b.name != "SerialesPartes") continue;
          EXPECT_EQ(i, paginaKit) << caso << ": " << b.name.toStdString() << " on page " << i + 1
                                  << " away from its line\n" << Volcado(r).toStdString();
          EXPECT_GE(b.rect.top(), linea - 0.01) << caso << ": " << b.name.toStdString() << " above its line";
          finPartes = b.rect.bottom();
          if (b.name == "PartesItem") {
            ++impresas;
          } else {
            ++seriales;
            EXPECT_TRUE(textos.contains("PS-2")) << caso << ": " << textos.join('|').toStdString();
            EXPECT_TRUE(textos.filter(QRegularExpression("^Serial\\b")).size() == 1)
                << caso << ": the part's serial without its caption: " << textos.join('|').toStdString();
          }
        }
        if (i == r.pages.size() - 1 && kit == kLineas) {
          for (const rpt::BandMark &b : p.bands) {
            if (b.name != "PiePagina") continue;
            EXPECT_GE(b.rect.top(), finPartes - 0.01) << caso << ": the totals above the last part\n"
                                                      << Volcado(r).toStdString();
          }
        }
      }
      EXPECT_EQ(impresas, partes) << caso << "\n" << Volcado(r).toStdString();
      EXPECT_EQ(seriales, fm.serial ? 1 : 0) << caso;
      if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF") && (kit == 5 || kit == kLineas)) {
        TImpresionDocumento papel(fm.tipo);
        ASSERT_TRUE(papel.Imprimir(fm.formato, kImprimirDocumento, {f.numero, "FCN"}));
        QFile::copy(Pdfs().last(), QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF"))
                                       .filePath(QStringLiteral("kit_%1_%2_%3.pdf").arg(fm.formato).arg(partes).arg(kit)));
      }
    }
}

}  // namespace

namespace {

// The documents of every kind on a dot-matrix printer, with the emulations a new installation
// writes: each sheet as the head prints it.
class DocumentosEnHojas : public ImpresionDocumentos {
 protected:
  void SetUp() override {
    ImpresionDocumentos::SetUp();
    ASSERT_TRUE(InstalarEmulacionesPredeterminadas(contexto->ArchivoControl()));
  }

  // The document `numero` printed in text mode through the format `formato` of print kind
  // `tipo` on the shipped emulation `emulacion`: its sheets, each a list of printed lines.
  QList<QStringList> Hojas(int tipo, int formato, const QString &numero, const QString &tipoDoc,
                           const QString &emulacion) {
    QList<QStringList> hojas;
    for (const QList<tarsel_test::Renglon> &h : Impresas(tipo, formato, numero, tipoDoc, emulacion)) {
      QStringList l;
      for (const tarsel_test::Renglon &r : h) l << r.Texto();
      hojas << l;
    }
    return hojas;
  }

  // The same document as the printer puts it on its continuous forms.
  // An account operation of several rows prints the range `numero` to `hasta`.
  tarsel_test::Hojas Impresas(int tipo, int formato, const QString &numero, const QString &tipoDoc,
                              const QString &emulacion, const QString &hasta = QString()) {
    const QString codigo = CodigoCatalogo(CatalogoReportes(formato));
    const QString archivo = QDir(contexto->RutaReportes).filePath(codigo + ".QR2");
    rpt::Report r;
    ConfiguracionImpresion c;
    EXPECT_TRUE(CargarReporte(archivo, r, c));
    c.FijarModoTexto(true);
    c.FijarEmulacion(emulacion);
    EXPECT_TRUE(rpt::LayoutFile::save(archivo, r, [&] { return BloqueImpresion(c); }));
    const QString crudo = dir.filePath("matriz.prn");
    QFile::remove(crudo);
    tarsel_test::ScopedEnv matriz("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1").arg(crudo));
    TImpresionDocumento impresion(tipo);
    impresion.UnSoloDocumento = hasta.isEmpty();
    EXPECT_TRUE(impresion.Imprimir(formato, kImprimirDocumento,
                                   {numero, tipoDoc, tipoDoc == "DVC" ? QStringLiteral("C001") : QString(), hasta}));
    QFile f(crudo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return tarsel_test::HojasImpresas(f.readAll(), tarsel_test::Emulacion(tarsel_test::EmulacionesInstaladas(), emulacion));
  }
};

// An amount as the layouts print it: thousands separated by commas, two decimals.
QString Monto(double v) { return QLocale(QLocale::English).toString(v, 'f', 2); }

// The sheets of one printed document, read back: which of its lines (by code "L001".."L025")
// each sheet holds, where they and the totals stand, and what its subtotal says.
struct HojaLeida {
  QList<int> lineas;      // line numbers on the sheet, in order
  int ultimaFila = -1;    // the paper line of its last document line
  QString subtotal;       // the amount beside "Sub Total por Página" (empty: none)
  int filaTotales = -1;   // the paper line of "Total Operación" (-1: none)
  QStringList texto;
};

QList<HojaLeida> LeerHojas(const QList<QStringList> &hojas) {
  static const QRegularExpression codigo(QStringLiteral("\\bL0(\\d\\d)\\b"));
  QList<HojaLeida> out;
  for (const QStringList &h : hojas) {
    HojaLeida l;
    l.texto = h;
    for (int f = 0; f < h.size(); ++f) {
      const QString &t = h[f];
      for (auto it = codigo.globalMatch(t); it.hasNext();) {
        l.lineas << it.next().captured(1).toInt();
        l.ultimaFila = f;
      }
      // The printer's code page: "á" is 0xA0, "ó" 0xA2.
      if (t.contains(QString::fromLatin1("Sub Total por P\xa0gina"))) l.subtotal = t.split(' ', Qt::SkipEmptyParts).last();
      if (t.contains(QString::fromLatin1("Total Operaci\xa2n"))) l.filaTotales = f;
    }
    out << l;
  }
  return out;
}

QString Dibujo(const QList<HojaLeida> &hojas) {
  QString out;
  for (const HojaLeida &h : hojas) {
    out += QStringLiteral("---- hoja\n");
    for (const QString &l : h.texto)
      if (!l.trimmed().isEmpty()) out += QLatin1Char('|') + l + QLatin1Char('\n');
  }
  return out;
}

// Every kind of document with 3, 8 and 25 lines (a third of them with a description that wraps)
// at amounts up to the largest a document keeps, on both shipped emulations: each line prints
// once; every sheet holds lines; each sheet but the last ends with the subtotal of the lines
// printed so far (the lines of this sheet and the ones before, as the page's running total
// restarts only at the next document); the last sheet has the totals below its last line; 3 and 8
// lines print on one sheet, as the graphic page does.
TEST_F(DocumentosEnHojas, CadaHojaSumaSusLineasYLosTotalesSiguenALaUltima) {
  const struct {
    int tipo, formato;
    const char *tipoDoc;
    bool ticket;  // the till's narrow form: 8 lines with wrapped descriptions do not fit its sheet
  } formatos[] = {{1, 4419, "FCN", false}, {2, 4425, "DEV", false}, {9, 4545, "FCN", true},
                  {3, 4430, "PVT", false}, {4, 4435, "NET", false}, {6, 4475, "DVC", false}};
  const struct {
    int lineas;
    double precio;  // of line 1; line i costs i - 1 more
  } tamanos[] = {
      {3, 333333333333.33},  // 999,999,999,999.99 less 3.00 (0 + 1 + 2) in all
      {8, 1000000000.00},
      {25, 1234567.89},
  };
  int n = 0;
  for (const auto &fm : formatos)
    for (const auto &tm : tamanos)
      for (const char *em : {"IBM Proprinter", "Epson LX"}) {
        Factura f = Larga(QStringLiteral("00000%1").arg(++n, 5, 10, QLatin1Char('0')), tm.lineas, 0);
        f.tipo = fm.tipoDoc;
        for (int i = 0; i < tm.lineas; ++i) {
          f.lineas[i].precio = tm.precio + i;
          if (i % 3 == 1) f.lineas[i].descripcion += QStringLiteral(" tornillo de acero galvanizado con tuerca y arandela");
        }
        Escribir(f);
        const std::string caso = std::to_string(fm.formato) + " " + std::to_string(tm.lineas) + " lines " + em;
        const QList<HojaLeida> hojas = LeerHojas(Hojas(fm.tipo, fm.formato, f.numero, f.tipo, em));
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << "==== " << caso << "\n" << Dibujo(hojas).toStdString();
        ASSERT_FALSE(hojas.isEmpty()) << caso;
        if (tm.lineas <= 8 && !(fm.ticket && tm.lineas == 8)) {
          EXPECT_EQ(hojas.size(), 1) << caso << ": a short document on more than one sheet\n" << Dibujo(hojas).toStdString();
        }
        QList<int> todas;
        double sumado = 0;
        for (int k = 0; k < hojas.size(); ++k) {
          const HojaLeida &h = hojas[k];
          const bool ultima = k == hojas.size() - 1;
          EXPECT_FALSE(h.lineas.isEmpty()) << caso << ": sheet " << k + 1 << " holds no line\n" << Dibujo(hojas).toStdString();
          todas << h.lineas;
          for (int l : h.lineas) sumado += tm.precio + (l - 1);
          if (ultima) {
            EXPECT_TRUE(h.subtotal.isEmpty()) << caso;
            EXPECT_GT(h.filaTotales, h.ultimaFila) << caso << ": the totals not below the last line\n"
                                                  << Dibujo(hojas).toStdString();
          } else {
            EXPECT_EQ(h.subtotal, Monto(sumado)) << caso << ": sheet " << k + 1 << "\n" << Dibujo(hojas).toStdString();
            EXPECT_EQ(h.filaTotales, -1) << caso << ": totals on sheet " << k + 1;
          }
        }
        QList<int> esperadas(tm.lineas);
        std::iota(esperadas.begin(), esperadas.end(), 1);
        EXPECT_EQ(todas, esperadas) << caso << "\n" << Dibujo(hojas).toStdString();
      }
}

// A 3-part kit at the places where a sheet breaks, on both shipped emulations: the till's cash
// and credit forms (20 lines) with parts whose descriptions fit their 17 characters, and the
// letter invoice (45 lines) with parts whose descriptions wrap to three lines each: the parts
// print on the sheet of the kit's line, below it, the kit moving whole to the next sheet when it
// does not fit under the lines before it. On the till's sheet, parts that wrap make a kit taller
// than the sheet: its parts then follow it in order (docs/impresion.md says so).
TEST_F(DocumentosEnHojas, LasPartesDeUnCompuestoQuedanEnLaHojaDeSuLinea) {
  const QString larga = QStringLiteral(" de repuesto para la oficina con tornillos, tuercas y arandelas");
  const struct {
    int tipo, formato, lineas;
    QList<int> kits;
    bool largas, enteras;
  } casos[] = {
      {9, 4545, 20, {3, 4, 20}, false, true},
      {9, 4555, 20, {3, 4, 20}, false, true},
      {9, 4545, 20, {3, 4, 20}, true, false},
      {1, 4419, 45, {24, 25, 26}, true, true},
  };
  int n = 0;
  for (const auto &c : casos)
    for (int kit : c.kits)
      for (const char *em : {"IBM Proprinter", "Epson LX"}) {
        Factura f = Larga(QStringLiteral("00007%1").arg(++n, 5, 10, QLatin1Char('0')), c.lineas, 10);
        Linea &l = f.lineas[kit - 1];
        l.producto = "KIT";
        l.descripcion = "Combo de oficina";
        for (int p = 1; p <= 3; ++p)
          l.partes.append(Parte(QStringLiteral("PT%1").arg(p), QStringLiteral("Pieza %1").arg(p) + (c.largas ? larga : QString()),
                                true, {}));
        if (c.formato == 4555) f.tipo = "FCR";
        Escribir(f);
        const std::string caso = std::to_string(c.formato) + (c.largas ? " wrapped" : " short") + " kit on line " +
                                 std::to_string(kit) + " " + em;
        const QList<QStringList> hojas = Hojas(c.tipo, c.formato, f.numero, f.tipo, em);
        int hojaKit = -1, filaKit = -1, partes = 0;
        for (int k = 0; k < hojas.size(); ++k)
          for (int fila = 0; fila < hojas[k].size(); ++fila) {
            const QString &t = hojas[k][fila];
            if (t.contains(QRegularExpression("\\bKIT\\b"))) {
              hojaKit = k;
              filaKit = fila;
            }
            if (!t.contains(QRegularExpression("\\bPieza [123]\\b"))) continue;
            ++partes;
            EXPECT_TRUE(k > hojaKit || fila > filaKit) << caso << ": a part above its line";
            if (c.enteras) {
              EXPECT_EQ(k, hojaKit) << caso << ": a part away from its line\n" << Dibujo(LeerHojas(hojas)).toStdString();
            }
          }
        EXPECT_EQ(partes, 3) << caso << "\n" << Dibujo(LeerHojas(hojas)).toStdString();
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << "==== " << caso << "\n" << Dibujo(LeerHojas(hojas)).toStdString();
      }
}

// A 40-line letter invoice and a 40-line till ticket, each over several sheets, on the forms of
// their own length loaded at their top: every sheet starts at its form's top, on both shipped
// printers. The letter page is 279.4 mm, 2794 x 6 / 254 = 66 lines; the ticket 139 mm,
// 1390 x 6 / 254 = 32.83, 33 lines; so sheet k starts on the form's line 66 k (33 k). A reset
// between the sheets would give the printer back its own page length (66) and make the line it
// stands on the top of the form.
TEST_F(DocumentosEnHojas, CadaHojaEmpiezaEnElTopeDeSuFormulario) {
  const struct {
    int tipo, formato, largo;
  } formatos[] = {{1, 4419, 66}, {9, 4545, 33}};
  int n = 0;
  for (const auto &fm : formatos)
    for (const char *em : {"Epson LX", "IBM Proprinter"}) {
      Factura f = Larga(QStringLiteral("00008%1").arg(++n, 5, 10, QLatin1Char('0')), 40, 1234.56);
      // A third of the descriptions wrap, and the letter invoice too takes more than a sheet.
      for (int i = 1; i < 40; i += 3) f.lineas[i].descripcion += QStringLiteral(" tornillo de acero galvanizado con tuerca y arandela");
      Escribir(f);
      const std::string caso = std::to_string(fm.formato) + " " + em;
      const tarsel_test::Hojas hojas = Impresas(fm.tipo, fm.formato, f.numero, f.tipo, em);
      if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) {
        std::cout << "==== " << caso << "\n";
        for (const QList<tarsel_test::Renglon> &h : hojas)
          std::cout << "---- hoja desde la línea " << h.first().papel << " del papel\n";
      }
      ASSERT_GE(hojas.size(), 2) << caso;
      for (qsizetype k = 0; k < hojas.size(); ++k) {
        ASSERT_FALSE(hojas[k].isEmpty()) << caso;
        EXPECT_EQ(hojas[k].first().papel, fm.largo * k) << caso << ": sheet " << k + 1 << "\n"
                                                        << tarsel_test::Dibujo(hojas).toStdString();
      }
    }
}

// A customer payment that cancelled 20 documents, printed in text mode with the shipped receipt
// on both shipped printers: its rows (18 pixels each, 1.125 lines) stand on the paper one line
// after another; before, every eighth row left an empty line above it, the eighths it added up.
TEST_F(DocumentosEnHojas, LasFilasDeUnReciboDePagoVanUnaTrasOtra) {
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Errores.isEmpty());
  {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, contexto->RutaDatos, "TRCXC", ""));
    for (int k = 1; k <= 20; ++k) {
      ASSERT_TRUE(AgregarRegistro(t));
      t.field("Documento").setString(QStringLiteral("%1").arg(100 + k, 10, 10, QLatin1Char('0')));
      t.field("Tipo documento").setString("PAG");
      t.field("Cliente").setString("C001");
      t.field("Documento cancelado").setString(QStringLiteral("F-%1").arg(k, 4, 10, QLatin1Char('0')));
      t.field("Emisión").setDate(QDate(2026, 12, 14));
      t.field("Monto total").setFloat(100);
      MarcarAuditoria(t);
      ASSERT_TRUE(GrabarRegistro(t));
    }
  }
  static const QRegularExpression fila(QStringLiteral("\\bF-00(\\d\\d)\\b"));
  for (const char *em : {"IBM Proprinter", "Epson LX"}) {
    const tarsel_test::Hojas hojas = Impresas(14, 4503, "0000000101", "PAG", em, "0000000120");
    if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << em << "\n" << tarsel_test::Dibujo(hojas).toStdString();
    QList<int> filas, lineas;
    for (const QList<tarsel_test::Renglon> &h : hojas)
      for (const tarsel_test::Renglon &r : h)
        if (const auto m = fila.match(r.Texto()); m.hasMatch()) {
          filas << m.captured(1).toInt();
          lineas << r.papel;
        }
    QList<int> esperadas(20);
    std::iota(esperadas.begin(), esperadas.end(), 1);
    ASSERT_EQ(filas, esperadas) << em << "\n" << tarsel_test::Dibujo(hojas).toStdString();
    for (qsizetype k = 1; k < lineas.size(); ++k)
      EXPECT_EQ(lineas[k], lineas[k - 1] + 1) << em << ": row " << k + 1 << "\n" << tarsel_test::Dibujo(hojas).toStdString();
  }
}

}  // namespace
