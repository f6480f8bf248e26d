// The account operation window as a user meets it: a code typed, the operation chosen, the
// amounts typed into the grid of open documents, saved and printed to a declared PDF printer;
// the rows checked with SQL and the printed page with pdftotext.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "accounts/cuentas.h"
#include "accounts/ventanas/cuentas_form.h"
#include "accounts/ventanas/estado_cuenta.h"
#include "accounts/ventanas/impresion_cuentas.h"
#include "accounts/ventanas/modulo_cuentas.h"
#include "accounts/notas_cuentas.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "core/base/menu_comandos.h"
#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/impresoras.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/clock.h"
#include "support/fixtures.h"

namespace {

const int kTablas[] = {2465 /*TBCONTAD*/, 2935 /*TBCLIENT*/, 3091 /*TBPROVEE*/, 3300 /*TRCXC*/,
                       3360 /*TRCXP*/,    3260 /*TRCAJDIA*/, 4010 /*TRLIBROS*/, 3130 /*TBVENDED*/,
                       2917 /*TBSISSEG*/, 4040 /*TBCATCLI*/};

QString Ejecutar(const QString &programa, const QStringList &args) {
  QProcess p;
  p.start(programa, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class VentanaCuentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    carpeta = dir.filePath("Datos");
    contexto->RutaDatos = carpeta;
    contexto->RutaReportes = dir.filePath("Reportes");
    contexto->PausaReintentoMs = 1;
    QDir().mkpath(carpeta);
    QDir().mkpath(contexto->RutaReportes);
    QDir().mkpath(dir.filePath("pdf"));
    for (int n : kTablas) {
      plat::Table t;
      t.setFolder(carpeta);
      CrearTablaDesdeEsquema(t, n, false);
    }
    plat::Table c(carpeta, "TBCONTAD");
    c.open();
    c.append();
    for (int i = 0; i < 15; ++i) c.field(i).setInteger(1);
    c.post();
    plat::SetNowForTests(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    impresoras = std::make_unique<tarsel_test::ScopedEnv>(
        "TARSEL_IMPRESORAS", QStringLiteral("PDF=pdf:%1/%t-%n.pdf").arg(dir.filePath("pdf")));
  }
  void TearDown() override {
    delete ventana;
    plat::SetNowForTests(QDateTime());
    plat::Database::Release(carpeta);
  }

  void Cliente(const QString &id, const QString &clase) {
    plat::Table t(carpeta, "TBCLIENT");
    t.open();
    t.append();
    t.field("Id").setString(id);
    t.field("Nombre").setString("Comercial " + id);
    t.field("R.I.F.").setString("J-" + id);
    t.field("Denominación fiscal").setString(clase);
    t.field("Días de crédito").setInteger(30);
    t.post();
  }
  void Factura(const QString &cliente, const QString &numero, double total, double impuesto) {
    plat::Table t(carpeta, "TRCXC");
    t.open();
    t.append();
    t.field("Documento").setString(numero);
    t.field("Tipo documento").setString("FCR");
    t.field("Cliente").setString(cliente);
    t.field("Concepto").setString("Factura Crédito No. " + numero);
    t.field("Emisión").setDate(QDate(2026, 11, 1));
    t.field("Monto total").setFloat(total);
    t.field("Impuesto").setFloat(impuesto);
    t.field("Monto neto").setFloat(total - impuesto);
    t.field("Saldo").setFloat(total);
    t.post();
  }
  void Abrir(bool pagar = false) {
    TCuentas *c = pagar ? static_cast<TCuentas *>(new TCXP) : new TCXC;
    ASSERT_TRUE(AbrirVentanaCuentas(c, pagar, &ventana));
    QApplication::setActiveWindow(ventana);
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    QApplication::processEvents();
  }
  QWidget *Foco() const { return QApplication::focusWidget(); }
  void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(Foco(), k, m);
    QApplication::processEvents();
  }
  void Escribir(const QString &t) {
    QTest::keyClicks(Foco(), t);
    QApplication::processEvents();
  }
  // Code typed and left with Tab; the operation chosen and left with Tab.
  void CuentaYOperacion(const QString &codigo, int item) {
    ventana->EID->setFocus();
    QApplication::processEvents();
    Escribir(codigo);
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(Foco(), ventana->cbTipoOperacion);
    ventana->cbTipoOperacion->setCurrentIndex(item);
    Tecla(Qt::Key_Tab);
  }
  // The amount typed into column "Cancelado" of a row (the editor's text replaced).
  void Cancelar(int fila, const QString &monto) {
    TEditStringGrid *g = ventana->ItemsGrid;
    g->setFocus();
    QApplication::processEvents();
    g->MoverA(6, fila);
    QApplication::processEvents();
    Tecla(Qt::Key_A, Qt::ControlModifier);
    Escribir(monto);
  }
  QVariant Valor(const QString &sql) {
    QSqlQuery q(plat::Database::Connection(carpeta));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  QStringList Pdfs() const {
    QStringList l = QDir(dir.filePath("pdf")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    for (QString &s : l) s = dir.filePath("pdf/" + s);
    return l;
  }
  // Saves a picture of the window where CAPTURAS_CUENTAS says (looked at by hand).
  void Captura(const QString &nombre) {
    const QString destino = qEnvironmentVariable("CAPTURAS_CUENTAS");
    if (!destino.isEmpty()) ventana->grab().save(QDir(destino).filePath(nombre));
  }

  QTemporaryDir dir;
  QString carpeta;
  TContextoInstalado contexto;
  tarsel_test::ScriptedDialogs cajas;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  TFCuentasForm *ventana = nullptr;
};

TEST_F(VentanaCuentas, UnPagoTecleadoContraDosFacturasSeGrabaYSeImprime) {
  Cliente("C001", "NC");
  Factura("C001", "F-0001", 60, 0);
  Factura("C001", "F-0002", 40, 0);
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));  // the installed layouts, "PAGC" among them
  Abrir();
  EXPECT_EQ(ventana->windowTitle(), "Cuentas por Cobrar - ");
  CuentaYOperacion("C001", 2);
  EXPECT_EQ(ventana->windowTitle(), "Cuentas por Cobrar - Comercial C001");
  EXPECT_EQ(ventana->HStatus[2]->text(), "Saldo    : " + FormatearMonto(100));
  TEditStringGrid *g = ventana->ItemsGrid;
  ASSERT_TRUE(g->isEnabled());
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(1, 1), "F-0001");
  EXPECT_EQ(g->Cells(2, 2), "FCR");
  EXPECT_EQ(g->Cells(5, 2), FormatearMonto(40));
  EXPECT_EQ(ventana->ENumero->text(), "0000000001");

  Cancelar(1, "60");
  Tecla(Qt::Key_Down);  // to the next row: the first one is checked and summed
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(g->Cells(5, 1), FormatearMonto(0));
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Escribir("40");
  Captura("cuentas_pago.png");
  ventana->ENotas->setFocus();  // leaving the grid
  QApplication::processEvents();
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 100);
  EXPECT_EQ(ventana->EMonto->ValorAlmacenado(), 100);
  EXPECT_EQ(ventana->EDescripcion->currentText(), "Pago a factura(s) o nota(s) de Débito # F-0001,F-0002");
  Captura("cuentas_pago_sumado.png");

  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_TRUE(cajas.numbers().isEmpty()) << cajas.numbers().size();

  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 2);
  EXPECT_EQ(Valor("SELECT SUM(\"Saldo\") FROM TRCXC WHERE \"Tipo documento\" = 'FCR'").toDouble(), 0);
  EXPECT_EQ(Valor("SELECT SUM(\"Monto Total\") FROM TRCAJDIA").toDouble(), 100);
  // After the save: the same operation again, the new balance, no open documents left.
  EXPECT_EQ(ventana->cbTipoOperacion->currentIndex(), 2);
  EXPECT_EQ(ventana->HStatus[2]->text(), "Saldo    : " + FormatearMonto(0));
  EXPECT_TRUE(ventana->ItemsGrid->Cells(1, 1).isEmpty());
  EXPECT_EQ(ventana->ENumero->text(), "0000000003");

  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  const QString texto = Ejecutar("pdftotext", {"-layout", pdfs[0], "-"});
  for (const char *s : {"Recibo de Pago", "Comercial C001", "0000000001", "0000000002", "F-0001", "F-0002", "100.00"})
    EXPECT_TRUE(texto.contains(s)) << s << "\n" << texto.toStdString();
  const QString copia = qEnvironmentVariable("CAPTURAS_CUENTAS");
  if (!copia.isEmpty()) QFile::copy(pdfs[0], QDir(copia).filePath("cuentas_pago.pdf"));
}

TEST_F(VentanaCuentas, UnPagoSinDocumentosAbiertosAvisaYNoCambiaLaOperacion) {
  Cliente("C002", "NC");
  Abrir();
  CuentaYOperacion("C002", 2);
  EXPECT_EQ(cajas.numbers(), QList<int>{1146});
  EXPECT_EQ(ventana->Cuenta()->Operacion, NDB);
  EXPECT_FALSE(ventana->ItemsGrid->isEnabled());
}

// A debit note chosen before the payment leaves the open documents to the payment.
TEST_F(VentanaCuentas, UnaNotaDeDebitoElegidaAntesNoQuitaLosDocumentosAlPago) {
  Cliente("C006", "NC");
  Factura("C006", "F-0300", 80, 0);
  Abrir();
  CuentaYOperacion("C006", 1);
  EXPECT_EQ(ventana->Cuenta()->Operacion, NDB);
  ventana->cbTipoOperacion->setFocus();
  QApplication::processEvents();
  ventana->cbTipoOperacion->setCurrentIndex(2);
  Tecla(Qt::Key_Tab);
  EXPECT_TRUE(cajas.numbers().isEmpty());
  EXPECT_EQ(ventana->Cuenta()->Operacion, PAG);
  EXPECT_TRUE(ventana->ItemsGrid->isEnabled());
  EXPECT_EQ(ventana->ItemsGrid->Cells(1, 1), "F-0300");
}

// What a typed amount does to its row when the grid is left.
TEST_F(VentanaCuentas, LoTecleadoEnLaRejillaSeCompruebaAlSalir) {
  struct Caso {
    const char *tecleado;
    QList<int> mensajes;
    QString celda;
  } casos[] = {
      {"150", {1165}, "150"},
      {"abc", {}, "0.00"},
      {"25", {}, FormatearMonto(25)},
  };
  Cliente("C003", "NC");
  Factura("C003", "F-0100", 100, 0);
  Abrir();
  CuentaYOperacion("C003", 2);
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tecleado);
    const int antes = cajas.numbers().size();
    Cancelar(1, QString::fromLatin1(c.tecleado));
    ventana->ENotas->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cajas.numbers().mid(antes), c.mensajes);
    EXPECT_EQ(ventana->ItemsGrid->Cells(6, 1), c.celda);
  }
}

// A tax-registered customer's credit note of 58 on an invoice of 116 with tax 16.
TEST_F(VentanaCuentas, UnaNotaDeCreditoDeUnContribuyenteSeparaElImpuesto) {
  Cliente("C004", "CN");
  Factura("C004", "F-0200", 116, 16);
  Abrir();
  CuentaYOperacion("C004", 0);
  Cancelar(1, "58");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ventana->EMonto->ValorAlmacenado(), 50);
  EXPECT_EQ(ventana->EImpuesto->ValorAlmacenado(), 8);
  EXPECT_EQ(ventana->EPorcImpuesto->ValorAlmacenado(), 16);
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 58);
  EXPECT_TRUE(ventana->chAfectaLibroISV->isChecked());
}

// A save that fails half-way is taken back by the object; the window shows why, keeps what was
// typed and lets the user try again.
TEST_F(VentanaCuentas, UnaGrabacionFallidaMuestra1091Y1031YConservaLoTecleado) {
  Cliente("C007", "NC");
  Factura("C007", "F-0400", 70, 0);
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  Abrir();
  CuentaYOperacion("C007", 2);
  Cancelar(1, "70");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  ventana->Cuenta()->PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "estadisticas") throw plat::DataError(plat::err::Other, "disco lleno");
  };
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(cajas.numbers(), (QList<int>{1091, 1031}));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 0);
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 70);
  EXPECT_EQ(ventana->ItemsGrid->Cells(6, 1), FormatearMonto(70));

  ventana->Cuenta()->PasoGrabacion = nullptr;
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(cajas.numbers(), (QList<int>{1091, 1031}));
  EXPECT_EQ(Valor("SELECT Documento FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toString(), "0000000001");
}

// F9 anywhere in the window leads to "Registrar · F9".
TEST_F(VentanaCuentas, F9LlevaARegistrar) {
  Cliente("C008", "NC");
  Abrir();
  CuentaYOperacion("C008", 1);
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_F9);
  EXPECT_EQ(Foco(), ventana->RegistrarBtn) << (Foco() ? Foco()->objectName().toStdString() : "none");
}

TEST_F(VentanaCuentas, UnCodigoVacioMuestra1030) {
  Abrir();
  ventana->EID->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(cajas.numbers(), QList<int>{1030});
  EXPECT_EQ(Foco(), ventana->EID);
}

// Every caption that marks a letter leads to its box: none shows a bare "&" ("No. Copia&s").
TEST_F(VentanaCuentas, LasLetrasDeLasEtiquetasLlevanASuCaja) {
  Abrir();
  for (QLabel *l : ventana->findChildren<QLabel *>()) {
    if (l->text().contains('&')) {
      EXPECT_TRUE(l->buddy()) << l->text().toStdString();
    }
  }
}

TEST_F(VentanaCuentas, EnCuentasPorPagarElNumeroSeTecleaYLosTextosCambian) {
  Abrir(true);
  EXPECT_EQ(ventana->windowTitle(), "Cuentas por Pagar - ");
  EXPECT_EQ(ventana->ENumero->text(), "#");
  EXPECT_FALSE(ventana->ENumero->isReadOnly());
  EXPECT_EQ(ventana->cbTipoOperacion->itemText(0), "Nota de crédito ( + )");
  EXPECT_EQ(ventana->CobrosPagosBtn->text(), "Pagos &Mes");
  EXPECT_EQ(ventana->chAfectaLibroISV->text(), "Afecta Libro de Compras");
}

// A provider's credit note: its number typed (the provider's own), net typed, tax from the rate,
// saved and printed with the provider's layout.
TEST_F(VentanaCuentas, UnaNotaDeCreditoDeProveedorLlevaSuNumeroYSeImprime) {
  {
    plat::Table t(carpeta, "TBPROVEE");
    t.open();
    t.append();
    t.field("Id").setString("P001");
    t.field("Nombre").setString("Distribuidora Andina");
    t.field("Denominación fiscal").setString("NA");
    t.field("Días de crédito").setInteger(30);
    t.post();
  }
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  contexto->TasaImpuesto = 0.16f;
  Abrir(true);
  CuentaYOperacion("P001", 0);
  EXPECT_EQ(ventana->Cuenta()->Operacion, NCR);
  ventana->ENumero->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Escribir("NC-77");
  Tecla(Qt::Key_Tab);
  ventana->EDescripcion->setEditText("Descuento acordado");
  ventana->EMonto->setFocus();
  QApplication::processEvents();
  Escribir("100");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ventana->EImpuesto->ValorAlmacenado(), 16);
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 116);
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_TRUE(cajas.numbers().isEmpty()) << cajas.numbers().size();
  EXPECT_EQ(Valor("SELECT \"Monto total\" FROM TRCXP WHERE \"Documento\" = 'NC-77' AND \"Tipo documento\" = 'NCR'")
                .toDouble(),
            116);
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  const QString texto = Ejecutar("pdftotext", {"-layout", pdfs[0], "-"});
  for (const char *s : {"NC-77", "Distribuidora Andina", "Descuento acordado", "116.00"})
    EXPECT_TRUE(texto.contains(s)) << s << "\n" << texto.toStdString();
}

// A report button opens that report's window for the account on screen (a provider's for the
// provider mode).
TEST_F(VentanaCuentas, ElBotonDeEstadoDeCuentaAbreElReporteDeLaCuenta) {
  Cliente("C005", "NC");
  Abrir();
  CuentaYOperacion("C005", 1);
  ventana->EstadoCuentaBtn->click();
  QApplication::processEvents();
  TFormularioReporte *f = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *e = qobject_cast<TFormularioReporte *>(w); e && e->isVisible()) f = e;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->IdCatalogo(), 4105);
  ASSERT_TRUE(f->Control<QLineEdit>("IDMasterDesde"));
  EXPECT_EQ(f->Control<QLineEdit>("IDMasterDesde")->text(), "C005");
  EXPECT_EQ(f->Control<QLineEdit>("IDMasterHasta")->text(), "C005");
  f->close();
  delete f;
}

// The menu's two commands make their object with the main window as owner and open the window
// in the main window's document area, each in its own mode.
TEST_F(VentanaCuentas, LosComandosDelMenuAbrenLaVentanaEnSuModo) {
  RegistrarCuentas();
  QWidget principal;
  auto *area = new QMdiArea(&principal);
  principal.resize(800, 600);
  principal.show();
  for (const char *item : {"mnCXC", "mnCXP"}) {
    SCOPED_TRACE(item);
    const TComandoMenu c = ComandoMenu(QString::fromLatin1(item));
    ASSERT_TRUE(c.crear && c.ejecutar);
    QObject *modulo = c.crear(&principal);
    ASSERT_TRUE(c.ejecutar(modulo));
    QApplication::processEvents();
    auto *f = qobject_cast<TFCuentasForm *>(area->subWindowList().last()->widget());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ModoCuentasPorCobrar(), QLatin1String(item) == QLatin1String("mnCXC"));
    EXPECT_EQ(f->Cuenta(), modulo);
  }
  area->closeAllSubWindows();
  QApplication::processEvents();
  EXPECT_TRUE(area->subWindowList().isEmpty());
  OlvidarComandosMenu();
}

}  // namespace
