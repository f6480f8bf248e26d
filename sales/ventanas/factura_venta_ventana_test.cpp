// The desk sales invoice from end to end, as the menu opens it and a person at the counter uses
// it with the keyboard alone: customer, Tab, vendor, the lines, F9, the payment dialog, F9. What
// the save wrote is read back with SQL, and what it printed from the PDF the declared printer
// received. Also the credit part and a pending invoice reopened with F8.
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/menu_comandos.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "printing/layouts_predeterminados.h"
#include "sales/factura_venta.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/ayudas_prueba_test.h"
#include "documents/ventanas/cargar_documento.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "sales/ventanas/modulo_ventas.h"
#include "sales/ventanas/punto_venta_form.h"
#include "sales/ventanas/venta_form.h"
#include "support/pdf_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"
#include "support/ventana_activa.h"

namespace {

using tarsel_test::ImprimirEnPdf;
using tarsel_test::Numero;
using tarsel_test::Columna;
using tarsel_test::SesionPrueba;
using tarsel_test::TextoPdf;
using tarsel_test::DatosMaestros;

using tarsel_test::Foco;
using tarsel_test::Tecla;
using tarsel_test::Teclear;

using tarsel_test::EnDialogo;

// The keys typed into a dialog go to its focused box, as they would once it is in front.
QWidget *FocoDe(QWidget *dialogo) { return dialogo->focusWidget() ? dialogo->focusWidget() : dialogo; }
void TeclearEn(QWidget *dialogo, const QString &texto) { QTest::keyClicks(FocoDe(dialogo), texto); }
void TeclaEn(QWidget *dialogo, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
  QTest::keyClick(FocoDe(dialogo), tecla, mod);
}

// Tab through the dialog until `caja` (or its editor) has the focus; each payment box passed on
// the way, filled on entry with what is still uncovered, is typed back to 0.
bool TabularHasta(QWidget *dialogo, QWidget *caja, const QList<QWidget *> &vaciar = {}) {
  for (int i = 0; i < 40; ++i) {
    QWidget *f = FocoDe(dialogo);
    if (f == caja || caja->isAncestorOf(f)) return true;
    for (QWidget *v : vaciar)
      if (f == v || v->isAncestorOf(f)) {
        TeclaEn(dialogo, Qt::Key_A, Qt::ControlModifier);
        TeclearEn(dialogo, "0");
      }
    TeclaEn(dialogo, Qt::Key_Tab);
  }
  return false;
}

class FacturaVentaVentana : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    usuario.EntrarSinUsuarios();
    contexto->Usuario = &usuario;
    const QDate hoy = plat::Today();
    plat::IniFile::Write(datos.Control(), "Cierre", "MT",
                         QStringLiteral("%1%2").arg(hoy.month(), 2, 10, QLatin1Char('0')).arg(hoy.year()));
    AsignarDatoEmpresa("Nombre", "Comercial Los Andes C.A.");
    ImprimirEnPdf(QDir(dir.path()).filePath("pdf"), "venta", impresoras);
    datos.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('BS','Bolívar',1,1)");
    datos.Sql("INSERT INTO TBCATEGO (Id, Nombre, \"Tipo comisión\") VALUES ('GEN','General','0')");
    datos.Sql("INSERT INTO TBVENDED (Id, Nombre) VALUES ('V1','Vendedor Uno')");
    datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"R.I.F.\", \"Denominación fiscal\", \"Tipo de precio\") VALUES "
              "('C1','Ferretería El Tornillo','J-1','CN','1')");
    datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\", \"Días de crédito\", "
              "\"Límite de crédito\") VALUES ('NC1','Cliente Crédito','NC','1',30,10000)");
    datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
              "Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES "
              "('P1','P','GEN','BS','TORNILLO 3/8',10,4,16,100,100), ('P2','P','GEN','BS','TUERCA 3/8',2.5,1,16,100,100)");
    OlvidarComandosMenu();
    RegistrarVentas();
  }
  void TearDown() override {
    delete f.data();
    OlvidarComandosMenu();
  }

  // Facturación › "Factura de Venta", as the main window runs it.
  void Abrir(const char *comando = "mnFacturaVenta", const std::function<bool()> &listo = {}) {
    const TComandoMenu c = ComandoMenu(comando);
    ASSERT_TRUE(c.Definido());
    QObject *m = c.crear(&principal);
    ASSERT_NE(qobject_cast<TVentas *>(m), nullptr);
    ASSERT_TRUE(c.ejecutar(m));
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *x = qobject_cast<TVentaForm *>(w)) f = x;
    ASSERT_TRUE(f);
    // A window may open with a dialog of its own first (the return's choice of a source).
    if (listo) {
      ASSERT_TRUE(QTest::qWaitFor(listo, 5000));
    }
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->EIDCliente->setFocus();
  }
  // Customer, Tab, vendor, Tab up to the grid.
  void Encabezado(const QString &cliente) {
    Teclear(cliente);
    Tecla(Qt::Key_Tab);
    ASSERT_TRUE(Foco() == f->lpVendedor || Foco() == f->lpVendedor->lineEdit());
    Teclear("V1");
    for (int i = 0; i < 3; ++i) Tecla(Qt::Key_Tab);
    ASSERT_TRUE(f->Rejilla->isAncestorOf(Foco()) || Foco() == f->Rejilla);
  }
  // The header, then "P1", Enter, "2+3", Down, "P2", Enter.
  void Vender(const QString &cliente) {
    ASSERT_NO_FATAL_FAILURE(Encabezado(cliente));
    Teclear("P1");
    Tecla(Qt::Key_Return);
    Teclear("2+3");
    Tecla(Qt::Key_Down);
    Teclear("P2");
    Tecla(Qt::Key_Return);
  }

  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  QStringList Pdfs() const { return tarsel_test::PdfsDe(QDir(dir.path()).filePath("pdf")); }

  DatosMaestros datos;
  QString carpeta;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  tarsel_test::ScriptedDialogs cajas;
  QWidget principal;
  QPointer<TVentaForm> f;
};

TEST_F(FacturaVentaVentana, ACashSaleTypedAtTheKeyboardIsSavedBookedAndPrinted) {
  Abrir();
  EXPECT_EQ(f->windowTitle(), "Factura #0000000001 - [Sin Nombre]");
  Vender("C1");
  EXPECT_EQ(f->windowTitle(), "Factura #0000000001 - [Ferretería El Tornillo]");
  // The templates menu offers the stored templates' lookup.
  ASSERT_NE(f->Plantillas, nullptr);
  EXPECT_TRUE(f->PlantillaBtn->isEnabled());
  EXPECT_TRUE(f->Otras->isEnabled());
  EXPECT_EQ(f->MenuPlantillas->actions().last(), f->Otras);
  EXPECT_EQ(f->Rejilla->Cells(3, 1), "5.00");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("factura_venta.png"));
  // 5 x 10.00 + 1 x 2.50 = 52.50, tax 16 % 8.40, total 60.90; 100.00 in cash gives 39.10.
  double total = -1, vuelto = -1;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    total = d->ETotalOperacion->ValorAlmacenado();
    if (!TabularHasta(d, d->EEfectivo)) return d->reject();
    TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
    TeclearEn(d, "100");
    TeclaEn(d, Qt::Key_Tab);
    vuelto = d->EVuelto->ValorAlmacenado();
    if (!capturas.isEmpty()) d->grab().save(QDir(capturas).filePath("factura_venta_pago.png"));
    TeclaEn(d, Qt::Key_F9);
  });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_DOUBLE_EQ(total, 60.9);
  EXPECT_DOUBLE_EQ(vuelto, 39.1);

  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Cliente || '|' || \"Nombre Cliente\" || '|' || "
                "\"R.I.F.\" || '|' || Vendedor || '|' || Status || '|' || \"Total Items\" || '|' || Impuesto || '|' || "
                "\"Total Operación\" || '|' || Contado || '|' || Efectivo || '|' || Usuario FROM TRVTAS"),
            QStringList{"0000000001|FCN|C1|Ferretería El Tornillo|J-1|V1|R|52.5|8.4|60.9|60.9|60.9|ANA"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad || '|' || Precio || '|' || Total || '|' || Status "
                "FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"P1|5.0|10.0|50.0|R", "P2|1.0|2.5|2.5|R"}));
  EXPECT_EQ(Col("SELECT Id || '|' || CAST(Cantidad AS REAL) || '|' || CAST(\"Existencia Deposito 1\" AS REAL) FROM TBINVENT ORDER BY Id"),
            (QStringList{"P1|95.0|95.0", "P2|99.0|99.0"}));
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || \"Monto Total\" || '|' || Efectivo FROM TRCAJDIA"),
            QStringList{"0000000001|FCN|60.9|60.9"});
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo impuesto\" || '|' || \"Base imp. contribuyente\" || '|' || "
                "\"Impuesto contribuyente\" FROM TRLIBROS"),
            QStringList{"0000000001|CN|52.5|8.4"});
  EXPECT_EQ(Num("SELECT FCT FROM TBCONTAD"), 2);
  // The save does not wait for the disk to take the user's last document: it is there a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return datos.Ini("ANA", "Ult_FacturaVenta") == "0000000001,FCN"; }, tarsel_test::kPlazoVentanaMs))
      << datos.Ini("ANA", "Ult_FacturaVenta").toStdString();

  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  const QString factura = TextoPdf(pdfs[0]);
  if (!capturas.isEmpty()) QFile::copy(pdfs[0], QDir(capturas).filePath("factura_venta.pdf"));
  for (const char *s : {"Comercial Los Andes C.A.", "0000000001", "Ferretería El Tornillo", "TORNILLO 3/8", "TUERCA 3/8",
                        "50.00", "2.50", "52.50", "8.40", "60.90"})
    EXPECT_TRUE(factura.contains(QString::fromUtf8(s))) << s << "\n" << factura.toStdString();
  // The window is ready for the next invoice, with the next number.
  EXPECT_EQ(f->Documento->Lineas.size(), 0);
  EXPECT_EQ(f->windowTitle(), "Factura #0000000002 - [Sin Nombre]");
  EXPECT_TRUE(f->ReimprimirDocumentoBtn->isEnabled());
  // "Re&imprimir › Por impresora": the same invoice once more on the printer.
  f->ReimprimirDocumentoBtnClick(true);
  ASSERT_EQ(Pdfs().size(), 2);
  EXPECT_TRUE(TextoPdf(Pdfs()[1]).contains("TUERCA 3/8"));
}

// The desk invoice and the till take their numbers from one counter: after a sale at either,
// the other's title shows the next number once the person is back at it (1, then 2, then 3).
TEST_F(FacturaVentaVentana, AfterASaleAtTheTillOrTheDeskTheOthersTitleShowsTheNextNumber) {
  plat::IniFile::Write(datos.Control(), "Descuento Facturas", "ClientePuntoVenta", "C1");
  plat::IniFile::Write(datos.Control(), "Descuento Facturas", "VendedorPuntoVenta", "V1");
  Abrir();
  EXPECT_EQ(f->windowTitle(), "Factura #0000000001 - [Sin Nombre]");
  auto *documento = new TPuntodeVenta;
  ASSERT_TRUE(EjecutarPuntoVenta(documento, nullptr));
  QPointer<TPuntoDeVentaForm> caja;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *x = qobject_cast<TPuntoDeVentaForm *>(w); x && x->Documento == documento) caja = x;
  ASSERT_TRUE(caja);
  struct Cerrar {
    QPointer<TPuntoDeVentaForm> &caja;
    ~Cerrar() { delete caja.data(); }
  } cerrar{caja};
  ASSERT_TRUE(tarsel_test::ActivarVentana(caja));
  EXPECT_EQ(caja->windowTitle(), "Factura #0000000001 - [Ferretería El Tornillo]");
  // A sale at the till: P1, Enter, F9 to the payment, F9 with the cash it offers.
  const auto teclaCaja = [&caja](Qt::Key k) {
    QWidget *w = QApplication::focusWidget();
    QTest::keyClick(w && caja->isAncestorOf(w) ? w : caja->ItemsGrid->InplaceEditor(), k);
  };
  QTest::keyClicks(caja->ItemsGrid->InplaceEditor(), "P1");
  teclaCaja(Qt::Key_Return);
  teclaCaja(Qt::Key_F9);
  ASSERT_EQ(caja->Paginas->currentIndex(), 1);
  teclaCaja(Qt::Key_F9);
  ASSERT_EQ(Num("SELECT FCT FROM TBCONTAD"), 2);
  EXPECT_EQ(caja->windowTitle(), "Factura #0000000002 - [Ferretería El Tornillo]");
  ASSERT_TRUE(tarsel_test::ActivarVentana(f));
  EXPECT_EQ(f->windowTitle(), "Factura #0000000002 - [Sin Nombre]");
  // A sale at the desk, paid as its dialog offers.
  f->EIDCliente->setFocus();
  Vender("C1");
  EnDialogo<TFormaDePagoForm>([](TFormaDePagoForm *d) { TeclaEn(d, Qt::Key_F9); });
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Num("SELECT FCT FROM TBCONTAD"), 3);
  EXPECT_EQ(f->windowTitle(), "Factura #0000000003 - [Sin Nombre]");
  ASSERT_TRUE(tarsel_test::ActivarVentana(caja));
  EXPECT_EQ(caja->windowTitle(), "Factura #0000000003 - [Ferretería El Tornillo]");
}

// The payment dialog's tax percent is the goods' rate when they all carry one, not the one the
// tax in whole cents works back to: 4.59 + 37.46 = 42.05 at 12 % is 5.046, 5.05, and
// 5.05 / 42.05 = 12.0095 % would show 12.01. Goods at two rates show the rate the tax is of the
// total: with 10.00 at 16 % more, 52.05 and 5.046 + 1.60 = 6.646, 6.65, 6.65 / 52.05 = 12.776 %.
TEST_F(FacturaVentaVentana, TheTaxPercentIsTheGoodsRate) {
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", "
            "\"Costo actual\", Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES "
            "('Q1','P','GEN','BS','ARANDELA',4.59,1,12,100,100), ('Q2','P','GEN','BS','BROCA',37.46,10,12,100,100)");
  const struct {
    QStringList codigos;
    double porcentaje, impuesto;
  } casos[] = {{{"Q1", "Q2"}, 12.00, 5.05}, {{"Q1", "Q2", "P1"}, 12.78, 6.65}};
  for (const auto &k : casos) {
    SCOPED_TRACE(k.codigos.join(',').toStdString());
    Abrir();
    ASSERT_NO_FATAL_FAILURE(Encabezado("C1"));
    for (int i = 0; i < k.codigos.size(); ++i) {
      if (i > 0) Tecla(Qt::Key_Down);
      Teclear(k.codigos[i]);
      Tecla(Qt::Key_Return);
    }
    double porcentaje = -1, impuesto = -1;
    EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
      porcentaje = d->EPorcImpuesto->ValorAlmacenado();
      impuesto = d->EImpuesto->ValorAlmacenado();
      d->reject();
    });
    Tecla(Qt::Key_F9);
    EXPECT_DOUBLE_EQ(porcentaje, k.porcentaje);
    EXPECT_DOUBLE_EQ(impuesto, k.impuesto);
    delete f.data();
  }
}

TEST_F(FacturaVentaVentana, ACreditPartWritesAnFcrAndItsReceivableNetOfTax) {
  Abrir();
  Vender("NC1");
  // 10.00 in cash; the credit box, entered, takes the 50.90 still uncovered.
  double credito = -1;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    if (!TabularHasta(d, d->EEfectivo)) return d->reject();
    TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
    TeclearEn(d, "10");
    TeclaEn(d, Qt::Key_Tab);
    if (!TabularHasta(d, d->ECredito, {d->ECheque, d->ETarjeta, d->ERetencion})) return d->reject();
    TeclaEn(d, Qt::Key_Tab);
    credito = d->ECredito->ValorAlmacenado();
    TeclaEn(d, Qt::Key_F9);
  });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_DOUBLE_EQ(credito, 50.9);
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || \"Total Operación\" || '|' || Contado || '|' || "
                "Crédito FROM TRVTAS"),
            QStringList{"0000000001|FCR|60.9|10.0|50.9"});
  EXPECT_EQ(Col("SELECT DISTINCT \"Tipo documento\" FROM TRIVTAS"), QStringList{"FCR"});
  EXPECT_EQ(Col("SELECT \"Tipo documento\" FROM TRCAJDIA"), QStringList{"FCR"});
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || \"Tipo impuesto\" FROM TRLIBROS"), QStringList{"FCR|NC"});
  ASSERT_EQ(Num("SELECT COUNT(*) FROM TRCXC"), 1);
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Cliente FROM TRCXC"),
            QStringList{"0000000001|FCR|NC1"});
  EXPECT_NEAR(Num("SELECT \"Monto neto\" FROM TRCXC"), 50.9 / 1.16, 0.005);
  EXPECT_NEAR(Num("SELECT \"Monto total\" FROM TRCXC"), 50.9, 0.005);
  ASSERT_EQ(Pdfs().size(), 1);
  EXPECT_TRUE(TextoPdf(Pdfs()[0]).contains("Cliente Crédito"));
}

// A customer withholding 3 % whose prices hold the tax: 5 x 11.60 + 2.90 = 60.90, for which the
// dialog proposes 3 % of 60.90 = 1.827, 1.83. "Retención" typed 0 and the cash emptied, the
// credit box takes the whole 60.90 on entry. What the dialog then shows (retention 0.00, credit
// 60.90, no cash) is what the header and the cash row keep, and the receivable is the 60.90.
TEST_F(FacturaVentaVentana, ARetentionTypedAsZeroIsWhatTheDialogShowsAndTheRowsKeep) {
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\", \"Días de crédito\", "
            "\"Límite de crédito\", \"% Retención\") VALUES ('NR3','Retenedor Tres','NC','1',30,10000,3)");
  Abrir();
  Vender("NR3");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  double propuesta = -1, retencion = -1, credito = -1, efectivo = -1, total = -1;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    propuesta = d->ERetencion->ValorAlmacenado();
    if (!TabularHasta(d, d->EEfectivo)) return d->reject();
    TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
    TeclearEn(d, "0");
    TeclaEn(d, Qt::Key_Tab);
    if (!TabularHasta(d, d->ERetencion, {d->ECheque, d->ETarjeta})) return d->reject();
    TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
    TeclearEn(d, "0");
    TeclaEn(d, Qt::Key_Tab);
    if (!TabularHasta(d, d->ECredito)) return d->reject();
    TeclaEn(d, Qt::Key_Tab);
    retencion = d->ERetencion->ValorAlmacenado();
    credito = d->ECredito->ValorAlmacenado();
    efectivo = d->EEfectivo->ValorAlmacenado();
    total = d->ETotalOperacion->ValorAlmacenado();
    if (!capturas.isEmpty()) d->grab().save(QDir(capturas).filePath("factura_venta_retencion_cero.png"));
    TeclaEn(d, Qt::Key_F9);
  });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_DOUBLE_EQ(propuesta, 1.83);
  EXPECT_DOUBLE_EQ(total, 60.9);
  EXPECT_DOUBLE_EQ(retencion, 0);
  EXPECT_DOUBLE_EQ(credito, 60.9);
  EXPECT_DOUBLE_EQ(efectivo, 0);
  const QString filas = QStringLiteral("|%1|%2|%3").arg(efectivo).arg(credito).arg(retencion);
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || \"Total Operación\" || '|' || Contado || '|' || \"Crédito\" || '|' || "
                "\"Retención\" FROM TRVTAS"),
            QStringList{"FCR|60.9|0.0|60.9|0.0"});
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || \"Monto Total\" || '|' || Contado || '|' || \"Crédito\" || '|' || "
                "\"Retención\" FROM TRCAJDIA"),
            QStringList{"FCR|60.9|0.0|60.9|0.0"});
  EXPECT_EQ(QStringLiteral("|%1|%2|%3")
                .arg(Num("SELECT Contado FROM TRVTAS"))
                .arg(Num("SELECT \"Crédito\" FROM TRVTAS"))
                .arg(Num("SELECT \"Retención\" FROM TRVTAS")),
            filas);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXC"), 60.9, 0.005);
}

TEST_F(FacturaVentaVentana, APendingInvoiceReopenedWithF8IsRegisteredForGood) {
  Abrir();
  Vender("C1");
  // Alt+P: the button's letter presses it as a click would, a moment later.
  Tecla(Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([this] { return f->Documento->Lineas.size() == 0; }, 5000));
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_EQ(Col("SELECT Documento || '|' || Status FROM TRVTAS"), QStringList{"*000000000|T"});
  EXPECT_EQ(Col("SELECT DISTINCT Documento || '|' || Status FROM TRIVTAS"), QStringList{"*000000000|T"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  EXPECT_EQ(Num("SELECT SUM(Cantidad) FROM TBINVENT"), 200);
  EXPECT_TRUE(Pdfs().isEmpty());
  ASSERT_EQ(f->Documento->Lineas.size(), 0);

  // F8, "&3 Facturas de Venta Temporales", the number, Cargar.
  EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *d) {
    TeclaEn(d, Qt::Key_3, Qt::AltModifier);
    if (!QTest::qWaitFor([d] { return d->Tipos->checkedId() == 2 && d->focusWidget() == d->EDocumento; }, 5000))
      return d->reject();
    TeclearEn(d, "*000000000");
    if (!TabularHasta(d, d->AceptarBtn)) return d->reject();
    TeclaEn(d, Qt::Key_Return);
  });
  Tecla(Qt::Key_F8);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  ASSERT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_EQ(f->Rejilla->Cells(1, 1), "P1");
  EXPECT_EQ(f->Rejilla->Cells(3, 1), "5.00");
  EXPECT_EQ(f->windowTitle(), "* Factura Temporal *000000000 - [Ferretería El Tornillo]");

  // The window is in front again once the dialog is gone (the offscreen platform has no window
  // manager to give it back).
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == f && Foco(); }, 5000));
  EnDialogo<TFormaDePagoForm>([](TFormaDePagoForm *d) { TeclaEn(d, Qt::Key_F9); });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Status FROM TRVTAS"),
            QStringList{"0000000001|FCN|R"});
  EXPECT_EQ(Col("SELECT Documento || '|' || Cantidad || '|' || Status FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"0000000001|5.0|R", "0000000001|1.0|R"}));
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 1);
  EXPECT_EQ(Col("SELECT CAST(Cantidad AS REAL) FROM TBINVENT ORDER BY Id"), (QStringList{"95", "99"}));
  EXPECT_EQ(Pdfs().size(), 1);
}

// A pending save that failed leaves the invoice as it was; F9 then registers it for good, with
// its payment, and not as pending again.
TEST_F(FacturaVentaVentana, F9AfterAFailedPendingSaveRegistersForGood) {
  Abrir();
  Vender("C1");
  f->Documento->PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "encabezado") throw ETarsel("disco lleno");
  };
  Tecla(Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !cajas.shown().isEmpty(); }, 5000));
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 0);
  ASSERT_EQ(f->Documento->Lineas.size(), 2);
  f->Documento->PasoGrabacion = nullptr;
  bool pago = false;
  EnDialogo<TFormaDePagoForm>([&pago](TFormaDePagoForm *d) {
    pago = true;
    TeclaEn(d, Qt::Key_F9);
  });
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == f && Foco(); }, 5000));
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(pago);
  EXPECT_EQ(Col("SELECT Documento || '|' || Status FROM TRVTAS"), QStringList{"0000000001|R"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 1);
}

// A template chosen from the recent menu of a fresh invoice fills the grid from its first row:
// the empty line the grid held takes the template's first line, and F9 registers what is shown.
TEST_F(FacturaVentaVentana, ATemplateLoadedIntoAFreshInvoiceFillsItsFirstRowAndRegisters) {
  datos.Sql("INSERT INTO TRTVTAS (Documento, \"Tipo documento\", \"Nombre Cliente\", Status) VALUES "
            "('T1','PLT','Tornilleria','R')");
  datos.Sql("INSERT INTO TRTIVTAS (Documento, \"Tipo documento\", Orden, \"Id Producto\", Cantidad, Precio, Status) "
            "VALUES ('T1','PLT',1,'P1',3,10,'R'), ('T1','PLT',2,'P2',1,2.5,'R')");
  plat::IniFile::Write(datos.Control(), "Plantillas Frecuentes", "T1", "Tornilleria");
  Abrir();
  ASSERT_NO_FATAL_FAILURE(Encabezado("C1"));
  ASSERT_EQ(f->Documento->Lineas.size(), 1);  // the grid's empty line
  ASSERT_EQ(f->MenuPlantillas->actions().first()->text(), "Tornilleria");
  f->MenuPlantillas->actions().first()->trigger();
  // 3 x 10.00 + 1 x 2.50 = 32.50.
  ASSERT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_EQ(f->Rejilla->Cells(1, 1), "P1");
  EXPECT_EQ(f->Rejilla->Cells(1, 2), "P2");
  EXPECT_EQ(f->ETotalItems->text(), "32.50");
  bool pago = false;
  EnDialogo<TFormaDePagoForm>([&pago](TFormaDePagoForm *d) {
    pago = true;
    TeclaEn(d, Qt::Key_F9);
  });
  f->Rejilla->setFocus();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(pago);
  EXPECT_FALSE(cajas.numbers().contains(2068));
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad || '|' || Total FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"P1|3.0|30.0", "P2|1.0|2.5"}));
}


// A line discount below zero is refused by its cell at once: message 2842, the cell and the
// total as they were, the cursor still in "Dcto."; the line is never dropped, and F9 registers
// both lines. On the last row the key is Tab, on the first Down.
TEST_F(FacturaVentaVentana, ANegativeLineDiscountIsRefusedInItsCellAndTheLineStays) {
  Abrir();
  Vender("C1");
  ASSERT_EQ(f->Rejilla->Row(), 2);
  struct Caso {
    int fila;
    Qt::Key tecla;
  };
  for (const Caso &c : {Caso{2, Qt::Key_Tab}, Caso{1, Qt::Key_Down}}) {
    SCOPED_TRACE(c.fila);
    const qsizetype antes = cajas.numbers().size();
    if (f->Rejilla->Row() != c.fila) Tecla(Qt::Key_Up);
    ASSERT_EQ(f->Rejilla->Row(), c.fila);
    while (f->Rejilla->Col() < 6) Tecla(Qt::Key_Tab);
    ASSERT_EQ(f->Rejilla->Col(), 6);
    Teclear("-5");
    Tecla(c.tecla);
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{2842});
    EXPECT_EQ(f->Rejilla->Row(), c.fila);
    EXPECT_EQ(f->Rejilla->Col(), 6);
    EXPECT_EQ(f->Rejilla->Cells(6, c.fila), "0.00");
    EXPECT_EQ(f->Rejilla->Cells(7, c.fila), c.fila == 1 ? "50.00" : "2.50");
    // 5 x 10.00 + 1 x 2.50.
    EXPECT_EQ(f->ETotalItems->text(), "52.50");
    EXPECT_EQ(f->Documento->Lineas[c.fila - 1].DescuentoManual, 0);
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath(QStringLiteral("descuento_rechazado_%1.png").arg(c.fila)));
  }
  EnDialogo<TFormaDePagoForm>([](TFormaDePagoForm *d) {
    TeclaEn(d, Qt::Key_F9);
    if (d->isVisible()) d->reject();
  });
  Tecla(Qt::Key_F9);
  EXPECT_EQ(cajas.numbers(), (QList<int>{2842, 2842}));
  // 52.50 + 16 % 8.40 = 60.90.
  EXPECT_EQ(Col("SELECT \"Total Items\" || '|' || \"Total Operación\" || '|' || Efectivo FROM TRVTAS"),
            QStringList{"52.5|60.9|60.9"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Total || '|' || Descuento FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"P1|50.0|0.0", "P2|2.5|0.0"}));
}

// The same at the desk's other documents: the quote, the delivery note and the return typed by
// hand (its choice of a source cancelled). Each is registered with both lines, as typed.
TEST_F(FacturaVentaVentana, TheDesksOtherDocumentsRefuseANegativeLineDiscountInItsCell) {
  struct Caso {
    const char *comando, *tipo, *lineas;
  };
  for (const Caso &c : {Caso{"mnPresupuestoVenta", "PVT", "TRTIVTAS"}, Caso{"mnNotaEntregaVentas", "NET", "TRTIVTAS"},
                        Caso{"mnDevolucionVenta", "DEV", "TRIVTAS"}}) {
    SCOPED_TRACE(c.comando);
    delete f.data();
    const qsizetype antes = cajas.numbers().size();
    const bool conOrigen = QByteArray(c.tipo) == "DEV";
    bool sinOrigen = false;
    if (conOrigen)
      EnDialogo<TCargarDocumentoForm>([&sinOrigen](TCargarDocumentoForm *d) {
        sinOrigen = true;
        d->reject();
      });
    ASSERT_NO_FATAL_FAILURE(Abrir(c.comando, [&] { return !conOrigen || sinOrigen; }));
    Vender("C1");
    while (f->Rejilla->Col() < 6) Tecla(Qt::Key_Tab);
    Teclear("-5");
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{2842});
    EXPECT_EQ(f->Rejilla->Row(), 2);
    EXPECT_EQ(f->Rejilla->Col(), 6);
    EXPECT_EQ(f->Rejilla->Cells(6, 2), "0.00");
    EXPECT_EQ(f->ETotalItems->text(), "52.50");
    EnDialogo<QDialog>([conOrigen](QDialog *d) {
      TeclaEn(d, Qt::Key_F9);
      if (d->isVisible()) d->reject();
      // The next return starts with its choice of a source again.
      if (conOrigen) EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *o) { o->reject(); });
    });
    Tecla(Qt::Key_F9);
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{2842});
    EXPECT_EQ(Col(QStringLiteral("SELECT \"Id Producto\" || '|' || Total FROM %1 WHERE \"Tipo documento\" = '%2' "
                                 "ORDER BY Orden")
                      .arg(c.lineas, c.tipo)),
              (QStringList{"P1|50.0", "P2|2.5"}));
  }
}

// Leaving a discount or freight box of "Forma de Pago", by Tab, Enter or a click on the cash,
// recomputes the cash before the cash box is entered. An invoice of 26.99 without tax:
// 5 % discount = 1.3495 (1.35), 2 % freight = 0.5398 (0.54): 26.99 - 1.3495 + 0.5398 = 26.1803,
// so 26.18 to pay and 26.18 in cash; freight alone: 26.99 + 0.5398 = 27.5298, so 27.53.
TEST_F(FacturaVentaVentana, LeavingTheFreightBoxRecomputesTheCashBeforeAnythingReadsIt) {
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
            "Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES ('P3','P','GEN','BS','LLAVE 10',26.99,10,0,100,100)");
  Abrir();
  enum class Salida { Tab, Enter, Clic };
  struct Caso {
    const char *descuento;
    Salida salida;
    double total;
  };
  const Caso casos[] = {{"5", Salida::Tab, 26.18}, {"", Salida::Enter, 27.53}, {"5", Salida::Clic, 26.18}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.total);
    f->EIDCliente->setFocus();
    ASSERT_NO_FATAL_FAILURE(Encabezado("C1"));
    Teclear("P3");
    Tecla(Qt::Key_Return);
    double total = -1, efectivo = -1;
    EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
      if (*c.descuento) {
        if (!TabularHasta(d, d->EPorcSegundoDescuento)) return d->reject();
        TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
        TeclearEn(d, c.descuento);
      }
      if (!TabularHasta(d, d->EPorcFlete)) return d->reject();
      TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
      TeclearEn(d, "2");
      if (c.salida == Salida::Tab) TeclaEn(d, Qt::Key_Tab);
      else if (c.salida == Salida::Enter) TeclaEn(d, Qt::Key_Return);
      else QTest::mouseClick(d->EEfectivo, Qt::LeftButton);
      total = d->ETotalOperacion->ValorAlmacenado();
      efectivo = d->EEfectivo->ValorAlmacenado();
      const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
      if (!capturas.isEmpty())
        d->grab().save(QDir(capturas).filePath(QStringLiteral("flete_%1.png").arg(static_cast<int>(c.salida))));
      TeclaEn(d, Qt::Key_F9);
      if (d->isVisible()) d->reject();
    });
    Tecla(Qt::Key_F9);
    EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
    EXPECT_DOUBLE_EQ(total, c.total);
    EXPECT_DOUBLE_EQ(efectivo, c.total);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == f && Foco(); }, 5000));
  }
  // The cash is the total to the cent (the header keeps the total's own figures beside it).
  EXPECT_EQ(Col("SELECT ROUND(\"Total Operación\", 2) || '|' || Efectivo FROM TRVTAS ORDER BY Documento"),
            (QStringList{"26.18|26.18", "27.53|27.53", "26.18|26.18"}));
}

// A line whose amount fits but whose amount plus its tax does not is refused when its price is
// typed, as the line's own amount is: 900,000,000,000 + 16 % = 1,044,000,000,000.00, beyond
// 999,999,999,999.99. The line keeps its price and F9 registers it as it is.
TEST_F(FacturaVentaVentana, ALineAtTheCeilingPlusItsTaxIsRefusedWhenItsPriceIsTyped) {
  Abrir();
  Vender("C1");
  // Row 2 holds 1 x 2.50.
  while (f->Rejilla->Col() < 5) Tecla(Qt::Key_Tab);
  ASSERT_EQ(f->Rejilla->Col(), 5);
  Teclear("900000000000");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(cajas.numbers(), QList<int>{2533});
  EXPECT_EQ(f->Rejilla->Col(), 5);
  EXPECT_EQ(f->Documento->Lineas[1].Precio, 2.5);
  EXPECT_EQ(f->ETotalItems->text(), "52.50");
}

// A save refused for its amounts (two lines of 600,000,000,000 each fit; with 16 % tax the
// invoice is 1,392,000,000,000.00, beyond what a document keeps) leaves the invoice as before
// F9: with the second line gone, "Pendiente" keeps what is left (600,000,000,000 + 96,000,000,000
// = 696,000,000,000), not the refused payment.
TEST_F(FacturaVentaVentana, ARefusedSaveKeepsNothingOfItsPaymentForPendiente) {
  Abrir();
  Vender("C1");
  f->Rejilla->MoverA(3, 1);
  QApplication::processEvents();
  Teclear("1");
  Tecla(Qt::Key_Tab);
  for (int fila : {1, 2}) {
    f->Rejilla->MoverA(5, fila);
    QApplication::processEvents();
    Teclear("600000000000");
    Tecla(Qt::Key_Tab);
  }
  ASSERT_TRUE(cajas.numbers().isEmpty());
  ASSERT_EQ(f->ETotalItems->text(), "1200000000000.00");
  EnDialogo<TFormaDePagoForm>([](TFormaDePagoForm *d) {
    TeclaEn(d, Qt::Key_F9);
    if (d->isVisible()) d->reject();
  });
  Tecla(Qt::Key_F9);
  ASSERT_EQ(cajas.numbers(), QList<int>{2533});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 0);
  EXPECT_EQ(f->Documento->FormaPago.Efectivo, 0);
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == f && Foco(); }, 5000));
  f->Rejilla->MoverA(1, 2);
  QApplication::processEvents();
  Tecla(Qt::Key_F6);
  ASSERT_EQ(f->Documento->Lineas.size(), 1);
  Tecla(Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([this] { return f->Documento->Lineas.size() == 0 || cajas.shown().size() > 1; }, 5000));
  EXPECT_EQ(cajas.numbers(), QList<int>{2533});
  EXPECT_EQ(Col("SELECT Status || '|' || \"Total Operación\" || '|' || Efectivo || '|' || Contado FROM TRVTAS"),
            QStringList{"T|696000000000.0|0.0|0.0"});
}

// A save that failed after a 10 % discount taken in "Forma de Pago" leaves the invoice as before
// F9: the next dialog offers no discount and the whole 60.90 (52.50 + 16 % 8.40), accepted as
// shown, and the invoice is stored at that.
TEST_F(FacturaVentaVentana, AFailedSaveLeavesTheNextPaymentDialogAsBeforeF9) {
  Abrir();
  Vender("C1");
  f->Documento->PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "encabezado") throw ETarsel("disco lleno");
  };
  EnDialogo<TFormaDePagoForm>([](TFormaDePagoForm *d) {
    if (!TabularHasta(d, d->EPorcSegundoDescuento)) return d->reject();
    TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
    TeclearEn(d, "10");
    TeclaEn(d, Qt::Key_Tab);
    TeclaEn(d, Qt::Key_F9);
    if (d->isVisible()) d->reject();
  });
  Tecla(Qt::Key_F9);
  ASSERT_FALSE(cajas.shown().isEmpty());
  ASSERT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 0);
  const qsizetype antes = cajas.shown().size();
  f->Documento->PasoGrabacion = nullptr;
  double descuento = -1, total = -1, efectivo = -1;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    descuento = d->ESegundoDescuento->ValorAlmacenado();
    total = d->ETotalOperacion->ValorAlmacenado();
    efectivo = d->EEfectivo->ValorAlmacenado();
    TeclaEn(d, Qt::Key_F9);
    if (d->isVisible()) d->reject();
  });
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == f && Foco(); }, 5000));
  Tecla(Qt::Key_F9);
  EXPECT_EQ(cajas.shown().size(), antes) << cajas.shown().last().text.toStdString();
  EXPECT_EQ(descuento, 0);
  EXPECT_DOUBLE_EQ(total, 60.9);
  EXPECT_DOUBLE_EQ(efectivo, 60.9);
  EXPECT_EQ(Col("SELECT \"Total Operación\" || '|' || Descuento || '|' || Efectivo FROM TRVTAS"),
            QStringList{"60.9|0.0|60.9"});
}

// What the person typed beside a percent box is what the header keeps when the percent box is only
// passed through with Tab. A gross of 123,456,789.00 without tax: a freight of 1,000,000.00 is
// 0.8100000073...% of it, shown in its box as 0.81, which taken back as typed would give
// 123,456,789 x 0.0081 = 999,999.9909, 999,999.99; a discount of 4,000,000.00 is 3.2400000295...%,
// 3.24 would give 3,999,999.9636, 3,999,999.96. Typed, Tab, Tab, F9: the amount stays to the cent
// and the total and the cash follow it (123,456,789 + 1,000,000 = 124,456,789.00; less 4,000,000,
// 119,456,789.00).
TEST_F(FacturaVentaVentana, APercentBoxPassedThroughWithTabLeavesTheTypedAmountAsTyped) {
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
            "Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES ('P9','P','GEN','BS','TORNO',123456789,1000,0,10,10)");
  Abrir();
  struct Caso {
    const char *caja;
    const char *tecleado;
    const char *fila;  // total, discount, freight, cash as the header keeps them
  };
  const Caso casos[] = {{"EFlete", "1000000", "124456789.0|0.0|1000000.0|124456789.0"},
                        {"ESegundoDescuento", "4000000", "119456789.0|4000000.0|0.0|119456789.0"}};
  QStringList esperado;
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.caja);
    f->EIDCliente->setFocus();
    ASSERT_NO_FATAL_FAILURE(Encabezado("C1"));
    Teclear("P9");
    Tecla(Qt::Key_Return);
    EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
      QWidget *caja = d->findChild<QWidget *>(QString::fromUtf8(c.caja));
      if (!caja || !TabularHasta(d, caja)) return d->reject();
      TeclaEn(d, Qt::Key_A, Qt::ControlModifier);
      TeclearEn(d, c.tecleado);
      TeclaEn(d, Qt::Key_Tab);
      TeclaEn(d, Qt::Key_Tab);
      TeclaEn(d, Qt::Key_F9);
      if (d->isVisible()) d->reject();
    });
    Tecla(Qt::Key_F9);
    EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
    esperado << QString::fromUtf8(c.fila);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == f && Foco(); }, 5000));
  }
  EXPECT_EQ(Col("SELECT \"Total Operación\" || '|' || Descuento || '|' || Flete || '|' || Efectivo FROM TRVTAS "
                "ORDER BY Documento")
                .join(" ; "),
            esperado.join(" ; "));
}

}  // namespace
