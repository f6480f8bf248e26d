// The purchase window over a data folder made by `tarsel CREARDB NR`, driven with the keyboard
// only: a purchase typed and registered through the payment dialog, the registration guarded
// against a second F9, the question before closing with lines, and the menu's run.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/mensajes.h"
#include "core/base/menu_comandos.h"
#include "core/base/tablas.h"
#include "core/base/cifrado_claves.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "purchases/compras.h"
#include "purchases/ventanas/auxiliares_test.h"
#include "purchases/ventanas/cambio_costo_form.h"
#include "purchases/ventanas/compra_form.h"
#include "purchases/ventanas/forma_pago_compra_form.h"
#include "purchases/ventanas/modulo_compras.h"
#include "support/cifras_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"
#include "support/ventana_activa.h"

#include <QLineEdit>
#include <functional>

namespace {

using tarsel_test::SesionPrueba;
using tarsel_test::Fila;
using tarsel_test::DatosMaestros;

// An invoice as far as the window needs one: the provider's number typed in the window is the
// document's number.
class TCompraDePrueba : public TCompras {
 public:
  TCompraDePrueba() {
    CampoFechaEstadistica = QStringLiteral("Ultima compra");
    CampoNumeroEstadistica = QStringLiteral("Número comprados");
    CampoMontoEstadistica = QStringLiteral("Monto comprado");
  }
  TTransacciones TipoDocumento() const override { return FCM; }
  bool Registrar() override {
    ++Registros;
    return TCompras::Registrar();
  }
  int Registros = 0;
  // The number cannot be given: the save fails after the payment dialog was accepted.
  bool FallarNumero = false;
  // Lines that ask for the price adjustment when their cost changes, as the invoice's do.
  bool AjustarPrecios = false;
  std::unique_ptr<TInventarioItemCompra> CrearItem() override {
    auto l = TCompras::CrearItem();
    if (AjustarPrecios) l->OpcionesItem |= oiAjustarPrecios;
    return l;
  }

 protected:
  QString NombreClase() const override { return QStringLiteral("FacturaCompra"); }
  bool AsignarNumero() override { return !FallarNumero && !Numero.isEmpty(); }
};

// Accepts, with F9, the first payment dialog that comes up; `visto` gets its figures as it
// opens; `tecleo` types in it before the F9.
void AceptarDialogoConF9(TFormaDePagoCompra *visto, const QString &captura = QString(),
                         const std::function<void(TFormaDePagoCompraForm &)> &tecleo = {}) {
  tarsel_test::EnDialogo<TFormaDePagoCompraForm>([visto, captura, tecleo](TFormaDePagoCompraForm *d) {
    if (visto) *visto = d->Calculo();
    if (!captura.isEmpty()) d->grab().save(captura);
    if (tecleo) tecleo(*d);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    if (d->isVisible()) {
      ADD_FAILURE() << "the payment dialog did not take F9";
      d->reject();
    }
  });
}

class VentanaCompra : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    const QString c = datos.Carpeta();
    SesionPrueba(contexto, c);
    usuario.EntrarSinUsuarios();
    contexto->Usuario = &usuario;
    plat::IniFile::Write(datos.Control(), "Cierre", "MT", MesTexto(plat::Today()));
    Fila(c, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(c, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(c, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}});
    struct Producto {
      const char *id;
      double costo, impuesto;
    };
    for (const Producto &p : {Producto{"P1", 5.5, 0}, Producto{"P2", 2.0, 25}})
      Fila(c, "TBINVENT",
           {{"Id", p.id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
            {"Descripción", QStringLiteral("Producto ") + p.id}, {"Impuesto", p.impuesto}, {"Cantidad máxima", 1000},
            {"Costo actual", p.costo}, {"Costo promedio", p.costo}, {"Precio máximo", 9}});
    doc = new TCompraDePrueba;
    TCompraForm *ventana = nullptr;
    ASSERT_TRUE(AbrirCompraForm(doc, &ventana));
    f = ventana;
    // Typed into only once the window system has made it the active window: a window only told
    // it is active takes no key, and loses the keyboard when the window system's word comes.
    ASSERT_TRUE(tarsel_test::EnfocarCaja(f->EIDProveedor));
  }
  void TearDown() override {
    if (f) {
      f->setAttribute(Qt::WA_DeleteOnClose, false);
      delete f.data();
    }
  }

  static QWidget *Foco() { return QApplication::focusWidget(); }
  static void Tecla(Qt::Key k) {
    QTest::keyClick(Foco(), k);
    QApplication::processEvents();
  }
  static void Escribir(const QString &t) {
    QTest::keyClicks(Foco(), t);
    QApplication::processEvents();
  }
  // Provider, number, then the two lines: P1 by "2*3" and P2 by 4, all typed.
  void TeclearCompra() {
    Escribir("PR1");
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(Foco(), f->EDocumento);
    Escribir("F-77");
    Tecla(Qt::Key_Tab);
    Tecla(Qt::Key_Tab);
    ASSERT_TRUE(f->Rejilla->isAncestorOf(Foco()) || Foco() == f->Rejilla);
    ASSERT_EQ(f->Rejilla->Row(), 1);
    ASSERT_EQ(f->Rejilla->Col(), 1);
    Escribir("P1");
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(f->Rejilla->Col(), 3);
    Escribir("2*3");
    Tecla(Qt::Key_Tab);
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(f->Rejilla->Row(), 2);
    ASSERT_EQ(f->Rejilla->Col(), 1);
    Escribir("P2");
    Tecla(Qt::Key_Tab);
    Escribir("4");
  }
  QList<double> Cantidades() const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    QList<double> r;
    if (q.exec("SELECT \"Cantidad\" FROM TRICMPS ORDER BY \"Orden\""))
      while (q.next()) r << q.value(0).toDouble();
    return r;
  }
  QStringList Mensajes() const {
    QFile m(mensajes);
    if (!m.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(m.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  QString mensajes = QDir(dir.path()).filePath("mensajes.txt");
  tarsel_test::ScopedEnv registro{"TARSEL_MENSAJES", mensajes};
  TCompraDePrueba *doc = nullptr;
  QPointer<TCompraForm> f;
};

TEST_F(VentanaCompra, APurchaseTypedWithTheKeyboardIsRegisteredThroughThePaymentDialog) {
  TeclearCompra();
  EXPECT_EQ(f->windowTitle(), "Factura de Compra #F-77 - [Proveedor Uno]");
  EXPECT_EQ(f->Rejilla->Cells(3, 1), "6.00");
  EXPECT_EQ(f->Rejilla->Cells(5, 1), "33.00");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("compra_form.png"));
  TFormaDePagoCompra visto;
  AceptarDialogoConF9(&visto, capturas.isEmpty() ? QString() : QDir(capturas).filePath("forma_pago_compra.png"));
  Tecla(Qt::Key_F9);
  // P1 is exempt, P2 taxed at 25 %: the dialog taxes only P2's 8.00.
  EXPECT_DOUBLE_EQ(visto.TotalItems, 41);
  EXPECT_DOUBLE_EQ(visto.SinCreditoFiscal, 33);
  EXPECT_DOUBLE_EQ(visto.TotalNeto, 8);
  EXPECT_DOUBLE_EQ(visto.Impuesto, 2);
  EXPECT_DOUBLE_EQ(visto.TotalOperacion, 43);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(doc->Registros, 1);
  EXPECT_EQ(Cantidades(), QList<double>({6, 4}));
  const QVariantMap cabecera = datos.Fila("TRCMPS", "F-77", "Documento");
  ASSERT_FALSE(cabecera.isEmpty());
  EXPECT_EQ(cabecera.value(NombreCampoAlmacenado("Proveedor")).toString(), "PR1");
  // The window waits for the next purchase.
  EXPECT_TRUE(f->EIDProveedor->text().isEmpty());
  EXPECT_EQ(f->Rejilla->RowCount(), 2);
  EXPECT_TRUE(f->Rejilla->Cells(1, 1).isEmpty());
  EXPECT_EQ(doc->Lineas.size(), 0);
}

TEST_F(VentanaCompra, ASecondF9WhileRegisteringDoesNothing) {
  TeclearCompra();
  int pedidos = 0;
  f->PedirFormaPago = [&](TCompras &) {
    // The person presses F9 again while the first one is still being handled.
    if (++pedidos == 1) QTest::keyClick(f, Qt::Key_F9);
    return true;
  };
  Tecla(Qt::Key_F9);
  EXPECT_EQ(pedidos, 1);
  EXPECT_EQ(doc->Registros, 1);
  EXPECT_EQ(Cantidades(), QList<double>({6, 4}));
  EXPECT_FALSE(f->Registrando);
}

// A save that fails after the payment dialog was accepted keeps nothing of that dialog: the
// next F9 opens it on the purchase as it was, 41 + 2 of tax = 43 with no discount, not on the
// 5 of discount typed before (41 - 5 = 36 before its tax).
TEST_F(VentanaCompra, ASaveThatFailsKeepsNothingOfThePaymentDialog) {
  TeclearCompra();
  doc->FallarNumero = true;
  TFormaDePagoCompra visto;
  AceptarDialogoConF9(&visto, QString(), [](TFormaDePagoCompraForm &d) {
    tarsel_test::TeclearEn(d.ESegundoDescuento, "5");
    QTest::keyClick(d.ESegundoDescuento, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(d.Calculo().SegundoDescuento, 5);
  });
  Tecla(Qt::Key_F9);
  EXPECT_EQ(doc->Registros, 1);
  EXPECT_FALSE(Mensajes().isEmpty());
  EXPECT_TRUE(Cantidades().isEmpty());
  EXPECT_DOUBLE_EQ(doc->Descuento, 0);
  doc->FallarNumero = false;
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  AceptarDialogoConF9(&visto, capturas.isEmpty() ? QString() : QDir(capturas).filePath("forma_pago_tras_falla.png"));
  // The message box of the failure took the window's focus with it.
  ASSERT_TRUE(tarsel_test::ActivarVentana(f));
  f->Rejilla->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Foco() && (Foco() == f->Rejilla || f->Rejilla->isAncestorOf(Foco())); },
                              tarsel_test::kPlazoVentanaMs));
  Tecla(Qt::Key_F9);
  EXPECT_EQ(doc->Registros, 2);
  EXPECT_DOUBLE_EQ(visto.SegundoDescuento, 0);
  EXPECT_DOUBLE_EQ(visto.TotalOperacion, 43);
  EXPECT_EQ(Cantidades(), QList<double>({6, 4}));
  const QVariantMap cabecera = datos.Fila("TRCMPS", "F-77", "Documento");
  EXPECT_DOUBLE_EQ(cabecera.value(NombreCampoAlmacenado("Descuento")).toDouble(), 0);
  EXPECT_DOUBLE_EQ(cabecera.value(NombreCampoAlmacenado("Total Operación")).toDouble(), 43);
}

TEST_F(VentanaCompra, ANewCostTypedOpensThePriceAdjustment) {
  doc->AjustarPrecios = true;
  Escribir("PR1");
  Tecla(Qt::Key_Tab);
  Escribir("F-78");
  Tecla(Qt::Key_Tab);
  Tecla(Qt::Key_Tab);
  Escribir("P1");
  Tecla(Qt::Key_Tab);
  Escribir("2");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(f->Rejilla->Col(), 4);
  Escribir("7");
  QString abierto;
  tarsel_test::EnDialogo<TCambioCostoForm>([&abierto](TCambioCostoForm *d) {
    abierto = d->metaObject()->className();
    d->RegistrarBtnClick();
  });
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(abierto, "TCambioCostoForm");
  ASSERT_EQ(doc->Lineas.size(), 2);
  EXPECT_DOUBLE_EQ(doc->Lineas[0].Precio, 7);
  EXPECT_EQ(f->Rejilla->Cells(5, 1), "14.00");
}

TEST_F(VentanaCompra, ClosingWithLinesAsksAndNoKeepsTheLines) {
  TeclearCompra();
  {
    tarsel_test::ScopedEnv no("TARSEL_RESPUESTAS", "1144=No");
    EXPECT_FALSE(f->close());
  }
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Rejilla->Cells(1, 1), "P1");
  EXPECT_EQ(doc->Lineas.size(), 2);
  EXPECT_EQ(Mensajes().value(0).section('|', 0, 0), "1144");
  {
    tarsel_test::ScopedEnv si("TARSEL_RESPUESTAS", "1144=Si");
    EXPECT_TRUE(f->close());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(f);
  EXPECT_EQ(datos.Cuenta("TRCMPS"), 0);
}

TEST_F(VentanaCompra, AnEmptyWindowClosesWithoutAsking) {
  EXPECT_TRUE(f->close());
  EXPECT_TRUE(Mensajes().isEmpty());
}

TEST_F(VentanaCompra, AnUnknownProviderKeepsTheCursorInItsBox) {
  Escribir("NADIE");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(Mensajes().value(0).section('|', 0, 0), "1035");
  EXPECT_EQ(Foco(), f->EIDProveedor);
  EXPECT_TRUE(doc->IDProveedor.isEmpty());
}

TEST_F(VentanaCompra, TheWindowIsNeverSmallerThan560By350) {
  f->resize(300, 200);
  EXPECT_GE(f->width(), 560);
  EXPECT_GE(f->height(), 350);
}

// The menu item runs the document given: the object made with the main window as owner, then
// the window in its document area, which takes the object over.
TEST_F(VentanaCompra, AMenuItemOpensThePurchaseWindowForItsDocument) {
  OlvidarComandosMenu();
  RegistrarDocumentoCompra(
      QStringLiteral("mnFacturaCompra"),
      [](QObject *owner) -> TCompras * {
        auto *c = new TCompraDePrueba;
        c->setParent(owner);
        return c;
      },
      [](TCompraForm &v) { v.Titulo = [](const TCompras &) { return QStringLiteral("Compra de prueba"); }; });
  const TComandoMenu c = ComandoMenu("mnFacturaCompra");
  ASSERT_TRUE(c.Definido());
  QWidget principal;
  auto *area = new QMdiArea(&principal);
  QObject *m = c.crear(&principal);
  ASSERT_NE(qobject_cast<TCompras *>(m), nullptr);
  ASSERT_TRUE(c.ejecutar(m));
  auto *ventana = qobject_cast<TCompraForm *>(m->parent());
  ASSERT_NE(ventana, nullptr);
  EXPECT_EQ(area->subWindowList().size(), 1);
  EXPECT_EQ(ventana->windowTitle(), "Compra de prueba");
  // The rights and the working month are checked by the menu before the command runs.
  const TItemMenu *item = BuscarItemMenu("mnFacturaCompra");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->verificaMes);
  EXPECT_EQ(item->tag, 25);
  OlvidarComandosMenu();
}

TEST_F(VentanaCompra, AnotherWorkingMonthOrADeniedItemOpensNoWindow) {
  plat::IniFile::Write(datos.Control(), "Cierre", "MT", MesTexto(plat::Today().addMonths(-1)));
  TCompraForm *v = nullptr;
  auto documento = std::make_unique<TCompraDePrueba>();
  EXPECT_FALSE(AbrirDocumentoCompra("mnFacturaCompra", documento.get(), {}, &v));
  EXPECT_EQ(v, nullptr);
  EXPECT_TRUE(Mensajes().value(0).section('|', 1).startsWith(TextoMensaje(1088))) << Mensajes().value(0).toStdString();

  plat::IniFile::Write(datos.Control(), "Cierre", "MT", MesTexto(plat::Today()));
  contexto->RondasClave = 1000;
  {
    plat::Table t(datos.Carpeta(), QStringLiteral("TBSISSEG"));
    t.open();
    t.append();
    t.field(QStringLiteral("UserName")).setString(QStringLiteral("LUIS"));
    t.field(QStringLiteral("PASS")).setString(CifrarClave(QStringLiteral("UNO")));
    t.field(QStringLiteral("Menu")).setString(QStringLiteral("025"));  // "Recepción de Facturas de Compra"
    t.post();
  }
  TUsuario luis;
  ASSERT_TRUE(luis.ValidarUsuario(QStringLiteral("LUIS"), QStringLiteral("UNO")));
  contexto->Usuario = &luis;
  EXPECT_FALSE(AbrirDocumentoCompra("mnFacturaCompra", documento.get(), {}, &v));
  EXPECT_EQ(v, nullptr);
  // An item the user may use opens, and the window takes the document.
  ASSERT_TRUE(AbrirDocumentoCompra("mnOrdenDeCompra", documento.release(), {}, &v));
  ASSERT_NE(v, nullptr);
  delete v;
  contexto->Usuario = &usuario;
}

}  // namespace

namespace {

// A purchase of 86,419,752.30 and 799,999,999,999.99 with its 25 % (999,999,999,999.99, the
// largest amount a line takes), typed: every cost and sub-total shows whole in its cell with its
// thousands separators, and the total of the lines, 800,086,419,752.29, whole in its box;
// measured in the grid's and the box's own fonts.
TEST_F(VentanaCompra, LargeAmountsShowWholeInTheGridAndTheTotal) {
  datos.Sql("UPDATE TBINVENT SET \"Costo actual\" = 86419752.30, \"Costo promedio\" = 86419752.30 WHERE Id = 'P1'");
  datos.Sql("UPDATE TBINVENT SET \"Costo actual\" = 799999999999.99, \"Costo promedio\" = 799999999999.99 WHERE Id = 'P2'");
  Escribir("PR1");
  Tecla(Qt::Key_Tab);
  Escribir("F-78");
  Tecla(Qt::Key_Tab);
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(f->Rejilla->Col(), 1);
  Escribir("P1");
  Tecla(Qt::Key_Tab);
  Escribir("1");
  Tecla(Qt::Key_Tab);
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(f->Rejilla->Row(), 2);
  Escribir("P2");
  Tecla(Qt::Key_Tab);
  Escribir("1");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(Mensajes(), QStringList());
  EXPECT_EQ(f->Rejilla->TextoMostrado(4, 1), "86,419,752.30");
  EXPECT_EQ(f->Rejilla->TextoMostrado(5, 2), "799,999,999,999.99");
  tarsel_test::ComprobarCifrasDeRejilla(f->Rejilla);
  tarsel_test::ComprobarCajaDeCifra(f->ETotalItems, QStringLiteral("800,086,419,752.29"));
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) {
    f->move(0, 0);
    QTest::qWait(300);
    QProcess::execute("import", {"-window", "root", QDir(capturas).filePath("compra_cifras_grandes.png")});
  }
}

}  // namespace
