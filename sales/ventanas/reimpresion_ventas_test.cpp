// "Re&imprimir" of the return, the quote and the delivery note, as the menu opens their windows:
// the user's last document of the window's kind printed again (one copy on the printer, or on
// screen), the document's own copies and preview choice left alone, and the button off for a
// user who has no last document of that kind.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "documents/ventanas/cargar_documento.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/report/vista/preview.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
#include "sales/presupuesto_venta.h"
#include "sales/ventanas/ayudas_prueba_test.h"
#include "sales/ventanas/modulo_ventas.h"
#include "documents/ventanas/registro_nota_entrega_form.h"
#include "sales/ventanas/venta_form.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/pdf_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::DatosMaestros;
using tarsel_test::TInterfazVentasPrueba;

using tarsel_test::EnDialogo;

// The pages on screen, once the preview window is up: how many, then the window closed.
void AlMostrarPreliminar(int &paginas) {
  auto *vigia = new QTimer;
  vigia->setInterval(5);
  QObject::connect(vigia, &QTimer::timeout, [vigia, &paginas] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      auto *p = qobject_cast<rpt::PreviewWindow *>(w);
      if (!p || !p->isVisible()) continue;
      vigia->stop();
      vigia->deleteLater();
      paginas = p->pageCount();
      p->close();
      return;
    }
  });
  vigia->start();
}

using tarsel_test::MesTexto;

// One window of the menu and what tells its kind of document apart.
struct Clase {
  const char *item;       // the menu item
  const char *clave;      // its last-document key in the user's section of "control.ini"
  const char *tipo;       // the type name stored after the number
  const char *copias;     // its copies key in [Configuración]
  std::function<bool &(TVentas &)> visualizar;  // the document's preview choice
};

const Clase kDevolucion{"mnDevolucionVenta", "Ult_DevolucionVenta", "DEV", "Copias_DevolV",
                        [](TVentas &d) -> bool & { return static_cast<TDevolucionVenta &>(d).VisualizarImpresion; }};
const Clase kPresupuesto{"mnPresupuestoVenta", "Ult_PresupuestoVenta", "PVT", "Copias_PresupV",
                         [](TVentas &d) -> bool & { return static_cast<TVentaAbierta &>(d).VisualizarImpresion; }};
const Clase kNotaEntrega{"mnNotaEntregaVentas", "Ult_NotaEntregaVenta", "NET", "Copias_NotentV",
                         [](TVentas &d) -> bool & { return static_cast<TVentaAbierta &>(d).VisualizarImpresion; }};

class ReimpresionVentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    tarsel_test::SesionPrueba(contexto, datos.Carpeta());
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    usuario.EntrarSinUsuarios();
    contexto->Usuario = &usuario;
    plat::IniFile::Write(datos.Control(), QStringLiteral("Cierre"), QStringLiteral("MT"), MesTexto(plat::Today()));
    tarsel_test::ImprimirEnPdf(QDir(dir.path()).filePath("pdf"), "doc", impresoras);
    tarsel_test::MaestrosImpresos(datos);
    datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\") VALUES "
              "('C2','Quincallería La Esquina','CN','1')");
    // Each kind numbers apart from the others, so that a number on the page names one document.
    datos.Sql("UPDATE TBCONTAD SET DVV = 41, PRS = 51, NET = 61");
    OlvidarComandosMenu();
    RegistrarVentas();
  }
  void TearDown() override {
    delete f.data();
    OlvidarComandosMenu();
  }

  // Runs the menu item as the main window does and finds the window it opened. The return's
  // window asks for its source at once: that choice is cancelled.
  void Abrir(const char *item) {
    if (QByteArray(item) == kDevolucion.item)
      EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *d) { QTest::keyClick(d, Qt::Key_Escape); });
    const TComandoMenu c = ComandoMenu(QString::fromLatin1(item));
    ASSERT_TRUE(c.crear && c.ejecutar) << item;
    QObject *m = c.crear(&principal);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(c.ejecutar(m));
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *x = qobject_cast<TVentaForm *>(w)) f = x;
    ASSERT_FALSE(f.isNull()) << item;
    if (QByteArray(item) == kDevolucion.item) {
      ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    }
    QApplication::processEvents();
  }

  template <class D>
  void Lineas(D &d, const QString &cliente) {
    d.Interfaz = &interfaz;
    d.AsignarCliente(cliente);
    d.AsignarVendedor("V1");
    TInventarioItemVenta &l = d.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(3);
  }
  QString Factura(const QString &cliente) {
    TFacturaVenta v;
    v.Interfaz = &interfaz;
    v.Gaveta = [] {};
    EXPECT_TRUE(v.AbrirTablas(datos.Carpeta()));
    v.NuevoDocumento();
    Lineas(v, cliente);
    EXPECT_EQ(tarsel_test::Registrar(v), 0);
    return v.Numero;
  }
  // A document of the kind saved by its object for `cliente` (a return: of a new invoice of
  // that customer), as the user of the session.
  QString Registrar(const Clase &c, const QString &cliente) {
    if (&c == &kDevolucion) {
      const QString factura = Factura(cliente);
      TDevolucionVenta d;
      d.Interfaz = &interfaz;
      EXPECT_TRUE(d.AbrirTablas(datos.Carpeta()));
      d.ElegirOrigen = [factura](TDevolucionVenta &, QString &n, TTransacciones &t) {
        n = factura;
        t = FCN;
        return true;
      };
      d.NuevoDocumento();
      EXPECT_EQ(d.Lineas.size(), 1);
      EXPECT_EQ(tarsel_test::Registrar(d), 0);
      return d.Numero;
    }
    std::unique_ptr<TVentas> d;
    if (&c == &kPresupuesto) d = std::make_unique<TPresupuestoVenta>();
    else d = std::make_unique<TNotaEntregaVenta>();
    d->Interfaz = &interfaz;
    EXPECT_TRUE(d->AbrirTablas(datos.Carpeta()));
    d->NuevoDocumento();
    Lineas(*d, cliente);
    EXPECT_EQ(tarsel_test::Registrar(*d), 0);
    return d->Numero;
  }

  QStringList Pdfs() const { return tarsel_test::PdfsDe(QDir(dir.path()).filePath("pdf")); }
  // The files printed since `antes`.
  QStringList Nuevos(const QStringList &antes) const {
    QStringList r = Pdfs();
    r.removeIf([&antes](const QString &p) { return antes.contains(p); });
    return r;
  }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  tarsel_test::ScriptedDialogs cajas;
  TInterfazVentasPrueba interfaz;
  QWidget principal;
  QPointer<TVentaForm> f;
};

// Two documents of each kind, the second for another customer: "Por impresora" prints the
// second once on the printer, whatever copies and preview the document holds, and leaves both
// as they were; the button itself shows it on screen and prints nothing.
TEST_F(ReimpresionVentas, ReprintsTheUsersLastDocumentOfTheWindowsKind) {
  for (const Clase *c : {&kDevolucion, &kPresupuesto, &kNotaEntrega}) {
    SCOPED_TRACE(c->item);
    plat::IniFile::Write(datos.Control(), QStringLiteral("Configuración"), QString::fromLatin1(c->copias), "3");
    const QString primero = Registrar(*c, "C1");
    const QString ultimo = Registrar(*c, "C2");
    ASSERT_FALSE(ultimo.isEmpty());
    ASSERT_NE(primero, ultimo);
    Abrir(c->item);
    ASSERT_TRUE(f->ReimprimirDocumentoBtn->isEnabled());
    EXPECT_EQ(f->ReimprimirDocumentoBtn->toolTip(), TextoMensajeFmt(1111, {ultimo}));
    ASSERT_EQ(f->Documento->Copias, 3);
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath(QStringLiteral("reimpresion_%1.png").arg(c->tipo)));
    c->visualizar(*f->Documento) = true;

    const QStringList antes = Pdfs();
    f->ReimprimirDocumentoBtnClick(true);
    const QStringList impresos = Nuevos(antes);
    ASSERT_EQ(impresos.size(), 1);
    const QString texto = tarsel_test::TextoPdf(impresos[0]);
    if (!capturas.isEmpty())
      QFile::copy(impresos[0], QDir(capturas).filePath(QStringLiteral("reimpresion_%1.pdf").arg(c->tipo)));
    EXPECT_TRUE(texto.contains(ultimo)) << texto.toStdString();
    // A name may wrap inside its box: compare words, not lines.
    EXPECT_TRUE(texto.simplified().contains(QString::fromUtf8("Quincallería La Esquina"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(primero)) << texto.toStdString();
    EXPECT_FALSE(texto.simplified().contains(QString::fromUtf8("Ferretería El Tornillo"))) << texto.toStdString();
    EXPECT_EQ(f->Documento->Copias, 3);
    EXPECT_TRUE(c->visualizar(*f->Documento));

    c->visualizar(*f->Documento) = false;
    int paginas = -1;
    AlMostrarPreliminar(paginas);
    f->ReimprimirDocumentoBtn->click();
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(Nuevos(antes).size() == 1);
    EXPECT_EQ(f->Documento->Copias, 3);
    EXPECT_FALSE(c->visualizar(*f->Documento));
    EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
    delete f.data();
  }
}

// The button is on only while the user of the session has a last document of the window's kind.
TEST_F(ReimpresionVentas, TheButtonIsOffForAUserWithoutALastDocumentOfTheKind) {
  struct Caso {
    const char *nombre;
    const char *usuario;  // whose section holds the key
    const char *clave;    // empty: the window's own
    const char *valor;
    bool encendido;
  };
  const Caso casos[] = {
      {"nothing saved", "", "", "", false},
      {"another user's last document", "BEA", "", "0000000007,%1", false},
      {"the user's last invoice only", "ANA", "Ult_FacturaVenta", "0000000007,FCN", false},
      {"a credit invoice under the window's key", "ANA", "", "0000000007,FCR", false},
      {"the user's own", "ANA", "", "0000000007,%1", true},
  };
  for (const Clase *c : {&kDevolucion, &kPresupuesto, &kNotaEntrega})
    for (const Caso &k : casos) {
      SCOPED_TRACE(std::string(c->item) + ": " + k.nombre);
      for (const char *u : {"ANA", "BEA"}) {
        plat::IniFile::Write(datos.Control(), u, c->clave, QString());
        plat::IniFile::Write(datos.Control(), u, "Ult_FacturaVenta", QString());
      }
      QString valor = QString::fromLatin1(k.valor);
      if (valor.contains(QLatin1String("%1"))) valor = valor.arg(QLatin1String(c->tipo));
      if (*k.usuario) plat::IniFile::Write(datos.Control(), k.usuario, *k.clave ? k.clave : c->clave, valor);
      Abrir(c->item);
      EXPECT_EQ(f->ReimprimirDocumentoBtn->isEnabled(), k.encendido);
      delete f.data();
    }
}

// A delivery note registered in the window turns the button on, and it reprints that note.
TEST_F(ReimpresionVentas, ANoteRegisteredInTheWindowIsTheOneReprinted) {
  Abrir(kNotaEntrega.item);
  EXPECT_FALSE(f->ReimprimirDocumentoBtn->isEnabled());
  TVentas &d = *f->Documento;
  d.AsignarCliente("C2");
  d.AsignarVendedor("V1");
  TInventarioItemVenta &l = d.AgregarLinea();
  l.AsignarCodigo("P1");
  l.AsignarCantidad(3);
  f->MostrarDocumento();
  EnDialogo<TRegistroNotaEntregaForm>([](TRegistroNotaEntregaForm *r) { QTest::keyClick(r, Qt::Key_F9); });
  const QStringList antes = Pdfs();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QTest::keyClick(f->focusWidget() ? f->focusWidget() : f.data(), Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  ASSERT_EQ(Nuevos(antes).size(), 1);
  ASSERT_TRUE(f->ReimprimirDocumentoBtn->isEnabled());
  const QStringList guardado = Pdfs();
  f->ReimprimirDocumentoBtnClick(true);
  const QStringList impresos = Nuevos(guardado);
  ASSERT_EQ(impresos.size(), 1);
  EXPECT_TRUE(tarsel_test::TextoPdf(impresos[0]).contains("0000000061"));
}

}  // namespace
