// The account operation window as a user meets it: a code typed, the operation chosen, the
// amounts typed into the grid of open documents, saved and printed to a declared PDF printer;
// the rows checked with SQL and the printed page with pdftotext.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QDateEdit>
#include <QKeySequence>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/base/centavos.h"
#include "support/carpeta_prueba.h"
#include "support/dialogo_prueba.h"
#include "accounts/cuentas.h"
#include "accounts/mantmult.h"
#include "accounts/ventanas/cuentas_form.h"
#include "accounts/ventanas/estado_cuenta.h"
#include "accounts/ventanas/impresion_cuentas.h"
#include "accounts/ventanas/modulo_cuentas.h"
#include "accounts/notas_cuentas.h"
#include "platform/report/render.h"
#include "platform/report/vista/preview.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "printing/enlazador_reporte.h"
#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/widgets/busqueda.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/impresoras.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/clock.h"
#include "accounts/ventanas/forma_pago_form.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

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
  // A credit invoice open in the receivables, or with `pagar` in the payables.
  void Factura(const QString &cuenta, const QString &numero, double total, double impuesto, bool pagar = false) {
    plat::Table t(carpeta, pagar ? "TRCXP" : "TRCXC");
    t.open();
    t.append();
    t.field("Documento").setString(numero);
    t.field("Tipo documento").setString(pagar ? "FCM" : "FCR");
    t.field(pagar ? "Proveedor" : "Cliente").setString(cuenta);
    t.field("Concepto").setString("Factura Crédito No. " + numero);
    t.field("Emisión").setDate(QDate(2026, 11, 1));
    t.field("Monto total").setFloat(total);
    t.field("Impuesto").setFloat(impuesto);
    t.field("Monto neto").setFloat(RestaExacta(total, impuesto));
    t.field("Saldo").setFloat(total);
    t.post();
  }
  // A customer (a provider with `pagar`) owing 50.00 on each of the invoices `numeros`.
  void CuentaConFacturas(bool pagar, const QString &codigo, std::initializer_list<const char *> numeros) {
    if (pagar) {
      plat::Table t(carpeta, "TBPROVEE");
      t.open();
      t.append();
      t.field("Id").setString(codigo);
      t.field("Nombre").setString("Distribuidora " + codigo);
      t.field("Denominación fiscal").setString("NA");
      t.field("Días de crédito").setInteger(30);
      t.post();
    } else {
      Cliente(codigo, "NC");
    }
    for (const char *numero : numeros) Factura(codigo, numero, 50, 0, pagar);
  }
  void Abrir(bool pagar = false) {
    TCuentas *c = pagar ? static_cast<TCuentas *>(new TCXP) : new TCXC;
    ASSERT_TRUE(AbrirEn(c, pagar));
    ASSERT_TRUE(tarsel_test::ActivarVentana(ventana));
    QApplication::processEvents();
  }
  QWidget *Foco() const { return QApplication::focusWidget(); }
  void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // A key with nowhere to go fails the test, never the whole program.
    if (!Foco()) {
      ADD_FAILURE() << "no box has the keyboard for the key " << QKeySequence(k).toString().toStdString();
      return;
    }
    QTest::keyClick(Foco(), k, m);
    QApplication::processEvents();
  }
  void Escribir(const QString &t) {
    if (!Foco()) {
      ADD_FAILURE() << "no box has the keyboard for \"" << t.toStdString() << "\"";
      return;
    }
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
  // Provider P001's credit note `numero` at 16 %, its description given, the net box focused.
  void NotaCreditoDeProveedor(const QString &numero) {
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
    contexto->TasaImpuesto = 0.16;
    Abrir(true);
    CuentaYOperacion("P001", 0);
    EXPECT_EQ(ventana->Cuenta()->Operacion, NCR);
    ventana->ENumero->setFocus();
    QApplication::processEvents();
    Tecla(Qt::Key_A, Qt::ControlModifier);
    Escribir(numero);
    Tecla(Qt::Key_Tab);
    ventana->EDescripcion->setEditText("Descuento acordado");
    ventana->EMonto->setFocus();
    QApplication::processEvents();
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
    QSqlQuery q(tarsel_test::Lectura(carpeta));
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

  // The payment dialog that the next save opens: `accion` runs on it once it is up (by default
  // it is accepted as it opens: the whole amount in cash).
  void AlPedirPago(std::function<void(TFormaPagoForm *)> accion = {}) {
    accionPago_ = std::move(accion);
    vigia_.disconnect();
    vigia_.setInterval(5);
    QObject::connect(&vigia_, &QTimer::timeout, [this] {
      auto *f = qobject_cast<TFormaPagoForm *>(QApplication::activeModalWidget());
      if (!f || !f->isVisible()) return;
      vigia_.stop();
      ++dialogosPago;
      // Typed only once the window system has made it the active window.
      if (!tarsel_test::ActivarVentana(f)) {
        ADD_FAILURE() << "the payment dialog was never made active";
        return f->reject();
      }
      if (accionPago_) accionPago_(f);
      else f->AceptarBtn->click();
    });
    vigia_.start();
  }

  QTemporaryDir dir;
  QString carpeta;
  TContextoInstalado contexto;
  tarsel_test::ScriptedDialogs cajas;
  int dialogosPago = 0;
  QTimer vigia_;
  std::function<void(TFormaPagoForm *)> accionPago_;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  // Gone with it when a window that holds it (a test's own main window) frees it first, as
  // when a step of that test fails before it lets the window go.
  QPointer<TFCuentasForm> ventana;
  // Opens the account window on `c`, as `ventana`.
  [[nodiscard]] bool AbrirEn(TCuentas *c, bool pagar) {
    TFCuentasForm *v = nullptr;
    const bool abierta = AbrirVentanaCuentas(c, pagar, &v);
    ventana = v;
    return abierta;
  }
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

  AlPedirPago();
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

// The code's lookup opens on the accounts by name; the one chosen with Enter fills the code box
// and leaving it loads the account.
TEST_F(VentanaCuentas, LaBusquedaDelCodigoTraeLaCuentaElegida) {
  Cliente("C007", "NC");
  Abrir();
  tarsel_test::EnDialogo<TInformacionForm>([](TInformacionForm *d) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Return);
  });
  ventana->BuscarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(ventana->EID->text(), "C007");
  // Back in the window once the lookup closed: the code box, left with Tab.
  ASSERT_TRUE(tarsel_test::ActivarVentana(ventana));
  ventana->EID->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(ventana->windowTitle().toStdString(), "Cuentas por Cobrar - Comercial C007");
}

// A credit note on what is left of a document paid in part shows and saves what is left of its
// net and tax: a note of net 0.01 and tax 0.01 paid a cent (taken as net) is left with a cent of
// tax, not another cent of net.
TEST_F(VentanaCuentas, UnaNotaSobreLoQueQuedaDeUnDocumentoTomaLoQueQuedaDeSuNetoYSuImpuesto) {
  Cliente("C006", "CN");
  Factura("C006", "F-0300", 0.02, 0.01);
  {
    // The cent already paid, net.
    plat::Table t(carpeta, "TRCXC");
    t.open();
    t.append();
    t.field("Documento").setString("0000000090");
    t.field("Tipo documento").setString("PAG");
    t.field("Cliente").setString("C006");
    t.field("Monto total").setFloat(0.01);
    t.field("Monto neto").setFloat(0.01);
    t.field("Impuesto").setFloat(0);
    t.field("Documento cancelado").setString("F-0300");
    t.field("Tipo documento cancelado").setString("FCR");
    t.field("Orden documento cancelado").setString("1");
    t.post();
    plat::Table f(carpeta, "TRCXC");
    f.open();
    ASSERT_TRUE(f.findKey({"F-0300", "FCR"}));
    f.edit();
    f.field("Saldo").setFloat(0.01);
    f.field("Monto cancelado").setFloat(0.01);
    f.post();
  }
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("NOTCREC.QR2"));
  Abrir();
  CuentaYOperacion("C006", 0);
  Cancelar(1, "0.01");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ventana->EMonto->ValorAlmacenado(), 0);
  EXPECT_EQ(ventana->EImpuesto->ValorAlmacenado(), 0.01);
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 0.01);
  Captura("cuentas_nota_resto.png");
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_TRUE(cajas.numbers().isEmpty()) << cajas.numbers().size();
  EXPECT_EQ(Valor("SELECT SUM(\"Monto neto\") FROM TRCXC WHERE \"Documento cancelado\" = 'F-0300' "
                  "AND \"Orden documento cancelado\" = '1'").toDouble(), 0.01);
  EXPECT_EQ(Valor("SELECT SUM(Impuesto) FROM TRCXC WHERE \"Documento cancelado\" = 'F-0300' "
                  "AND \"Orden documento cancelado\" = '1'").toDouble(), 0.01);
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  const QString copia = qEnvironmentVariable("CAPTURAS_CUENTAS");
  if (!copia.isEmpty()) QFile::copy(pdfs[0], QDir(copia).filePath("cuentas_nota_resto.pdf"));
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
  AlPedirPago();
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(cajas.numbers(), (QList<int>{1091, 1031}));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 0);
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 70);
  EXPECT_EQ(ventana->ItemsGrid->Cells(6, 1), FormatearMonto(70));

  ventana->Cuenta()->PasoGrabacion = nullptr;
  AlPedirPago();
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

// Credit notes 1 and 2 exist (their counter stands at 3) and no debit note: the code typed and
// left, "Número" proposes the next credit note's number, 0000000003, for the credit note the
// operation box shows, before anything else is typed; the debit note chosen, its own 0000000001.
TEST_F(VentanaCuentas, ElNumeroPropuestoEsElSiguienteLibreDesdeElPrincipio) {
  Cliente("C013", "CN");
  {
    plat::Table c(carpeta, "TBCONTAD");
    c.open();
    c.first();
    c.edit();
    c.field(QStringLiteral("NCR")).setInteger(3);
    c.post();
  }
  Abrir();
  ventana->EID->setFocus();
  QApplication::processEvents();
  Escribir("C013");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(Foco(), ventana->cbTipoOperacion);
  ASSERT_EQ(ventana->cbTipoOperacion->currentIndex(), 0);
  EXPECT_EQ(ventana->ENumero->text(), "0000000003");
  ventana->cbTipoOperacion->setCurrentIndex(1);
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(ventana->ENumero->text(), "0000000001");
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
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  ASSERT_NO_FATAL_FAILURE(NotaCreditoDeProveedor("NC-77"));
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

// A tax typed by hand is what the note keeps when the net box is only passed through on the way
// back: a provider's credit note of 100.00 at 16 % proposes 16.00 of tax; 15.00 typed over it makes
// the total 115.00, and Shift+Tab back through the percent and the net, without typing, leaves
// 100.00 + 15.00 = 115.00 as typed (worked out again from the net the tax would be 16.00 and the
// total 116.00).
TEST_F(VentanaCuentas, UnImpuestoTecleadoNoCambiaAlPasarPorElMontoSinTeclear) {
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  ASSERT_NO_FATAL_FAILURE(NotaCreditoDeProveedor("NC-78"));
  Escribir("100");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(Foco(), ventana->EPorcImpuesto);
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(Foco(), ventana->EImpuesto);
  EXPECT_EQ(ventana->EImpuesto->ValorAlmacenado(), 16);
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Escribir("15");
  Tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(Foco(), ventana->EPorcImpuesto);
  Tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(Foco(), ventana->EMonto);
  Tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_NE(Foco(), ventana->EMonto);
  EXPECT_EQ(ventana->EMonto->ValorAlmacenado(), 100);
  EXPECT_EQ(ventana->EImpuesto->ValorAlmacenado(), 15);
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 115);
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_TRUE(cajas.numbers().isEmpty()) << cajas.numbers().value(0) << " " << cajas.shown().value(0).text.toStdString();
  EXPECT_EQ(Valor("SELECT \"Monto neto\" || '|' || Impuesto || '|' || \"Monto total\" FROM TRCXP WHERE \"Documento\" = "
                  "'NC-78' AND \"Tipo documento\" = 'NCR'")
                .toString(),
            "100.0|15.0|115.0");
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

// Clicking a "Cancelado" cell from outside the grid selects its text: what is typed replaces it.
TEST_F(VentanaCuentas, EntrarAUnaCeldaDeCanceladoSeleccionaSuTexto) {
  Cliente("C010", "NC");
  Factura("C010", "F-0500", 900, 0);
  Abrir();
  CuentaYOperacion("C010", 2);
  ASSERT_TRUE(ventana->ItemsGrid->isEnabled());
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  TEditStringGrid *g = ventana->ItemsGrid;
  const QRect celda = g->visualRect(g->model()->index(0, 6));
  // The click lands on whatever shows the cell: the grid's editor when it stands over it.
  const QPoint punto = g->viewport()->mapTo(g, celda.center());
  QWidget *destino = g->childAt(punto);
  ASSERT_TRUE(destino);
  QTest::mouseClick(destino, Qt::LeftButton, {}, destino->mapFrom(g, punto));
  QApplication::processEvents();

  Escribir("500");
  EXPECT_EQ(g->Cells(6, 1), "500");
}

// The due boxes serve only the operations that fall due: receivables' debit notes and returned
// cheques, payables' credit notes and returned cheques. A payment never carries a due date.
TEST_F(VentanaCuentas, LasCajasDeVencimientoSiguenALaOperacion) {
  Cliente("C011", "NC");
  Factura("C011", "F-0600", 50, 0);
  {
    plat::Table t(carpeta, "TBPROVEE");
    t.open();
    t.append();
    t.field("Id").setString("P011");
    t.field("Nombre").setString("Proveedor");
    t.field("Días de crédito").setInteger(30);
    t.post();
  }
  struct Caso {
    bool pagar;
    int item;
    bool vence;
  };
  for (const Caso &caso : {Caso{false, 0, false}, Caso{false, 1, true}, Caso{false, 2, false}, Caso{false, 3, true},
                           Caso{true, 0, true}, Caso{true, 3, true}}) {
    SCOPED_TRACE(QStringLiteral("%1 item %2").arg(caso.pagar).arg(caso.item).toStdString());
    delete ventana;
    ventana = nullptr;
    Abrir(caso.pagar);
    CuentaYOperacion(caso.pagar ? "P011" : "C011", caso.item);
    EXPECT_EQ(ventana->EDV->isEnabled(), caso.vence);
    EXPECT_EQ(ventana->EVence->isEnabled(), caso.vence);
  }
  // Days typed for a debit note do not follow the payment chosen after it.
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  delete ventana;
  ventana = nullptr;
  Abrir();
  CuentaYOperacion("C011", 1);
  ventana->EDV->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Escribir("10");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(ventana->EVence->date(), QDate(2026, 12, 24));
  ventana->cbTipoOperacion->setFocus();
  QApplication::processEvents();
  ventana->cbTipoOperacion->setCurrentIndex(2);
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(ventana->EDV->value(), 0);
  EXPECT_EQ(ventana->EVence->date(), ventana->EEmision->date());
  Captura("cuentas_pago_sin_vencimiento.png");
  Cancelar(1, "50");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  AlPedirPago();
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_TRUE(cajas.numbers().isEmpty()) << cajas.numbers().value(0);
  EXPECT_EQ(Valor("SELECT Vence FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toString(), "2026-12-14");
}

// F9 leads to "Registrar · F9" from a text box, a spin box, an amount box and the description.
TEST_F(VentanaCuentas, F9LlevaARegistrarDesdeCualquierCaja) {
  Cliente("C012", "NC");
  Abrir();
  CuentaYOperacion("C012", 1);
  for (QWidget *caja : std::initializer_list<QWidget *>{ventana->EDV, ventana->ECopias, ventana->EMonto,
                                                         ventana->EDescripcion, ventana->ENotas}) {
    SCOPED_TRACE(caja->objectName().toStdString());
    caja->setFocus();
    QApplication::processEvents();
    Tecla(Qt::Key_F9);
    EXPECT_EQ(Foco(), ventana->RegistrarBtn) << (Foco() ? Foco()->objectName().toStdString() : "none");
  }
}

// The date boxes are left with one Tab, as the other boxes of the window.
TEST_F(VentanaCuentas, UnTabSaleDeLasCajasDeFecha) {
  Cliente("C015", "NC");
  Abrir();
  CuentaYOperacion("C015", 1);
  for (QWidget *caja : std::initializer_list<QWidget *>{ventana->EEmision, ventana->EVence}) {
    SCOPED_TRACE(caja->objectName().toStdString());
    caja->setEnabled(true);
    caja->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(caja->hasFocus());
    Tecla(Qt::Key_Tab);
    EXPECT_FALSE(caja->hasFocus());
    EXPECT_FALSE(caja->isAncestorOf(Foco()));
    if (caja == ventana->EEmision) Captura(QStringLiteral("cuentas_tab_desde_emision.png"));
  }
}

// Esc closes the account window and its frame in the main window's area: no empty frame stays.
TEST_F(VentanaCuentas, EscCierraLaVentanaYSuMarco) {
  QWidget principal;
  auto *area = new QMdiArea(&principal);
  area->setObjectName("AreaMdi");
  principal.resize(900, 700);
  principal.show();
  auto *c = new TCXC(&principal);
  ASSERT_TRUE(AbrirEn(c, false));
  ASSERT_TRUE(tarsel_test::ActivarVentana(&principal));
  QPointer<TFCuentasForm> f = ventana;
  ventana = nullptr;  // the frame frees it
  ASSERT_EQ(area->subWindowList().size(), 1);
  f->cbTipoOperacion->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_Escape);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  EXPECT_TRUE(f.isNull());
}

// What the boxes refuse as it is typed: an amount beyond what a row keeps to the cent (the box
// keeps the focus and its value), a description or notes longer than their fields; a negative
// debit note is refused at "Registrar" and nothing is written.
TEST_F(VentanaCuentas, LasCajasRechazanLoQueNingunComercioQuiereDecir) {
  Cliente("C013", "NC");
  Abrir();
  CuentaYOperacion("C013", 1);
  for (const char *tecleado : {"12345678901234567.89", "99999999999999999999", "1000000000000"}) {
    SCOPED_TRACE(tecleado);
    const auto antes = cajas.numbers().size();
    ventana->EMonto->setFocus();
    QApplication::processEvents();
    Tecla(Qt::Key_A, Qt::ControlModifier);
    Escribir(tecleado);
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{2533});
    EXPECT_EQ(Foco(), ventana->EMonto);
    EXPECT_EQ(ventana->EMonto->ValorAlmacenado(), 0);
  }
  // The refused box holds the focus until its text is mended.
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Escribir("0");
  ventana->EDescripcion->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Escribir(QString(90, QLatin1Char('x')));
  EXPECT_EQ(ventana->EDescripcion->currentText().size(), 80);
  // The notes hold their field's 100 characters, an emoji being one of them.
  const QString cienEmoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100);
  ventana->ENotas->clear();
  ventana->ENotas->insert(cienEmoji);
  ventana->ENotas->insert(QStringLiteral("a"));
  EXPECT_EQ(ventana->ENotas->text(), cienEmoji);
  ventana->ENotas->clear();

  const auto antes = cajas.numbers().size();
  ventana->EMonto->setFocus();
  QApplication::processEvents();
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Escribir("-50");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{2532});
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC").toInt(), 0);
}

// ---- Buttons that lead to menu options --------------------------------------------------------

class UsuarioDenegado : public TUsuario {
 public:
  explicit UsuarioDenegado(int opcion) {
    codigo_ = QStringLiteral("ANA");
    menu_ = opcion > 0 ? QStringLiteral("%1").arg(opcion, 3, 10, QLatin1Char('0')) : QString();
    gerencia_ = kGerenciaTodos;
    conectado_ = true;
  }
};

// The report windows on screen, by the menu item that opens each.
QStringList ReportesAbiertos() {
  QStringList items;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *f = qobject_cast<TFormularioReporte *>(w); f && f->isVisible()) {
      const TReporteRegistrado *r = ReporteRegistrado(f->IdCatalogo());
      items << (r ? r->ItemMenu : QStringLiteral("?"));
      f->close();
      delete f;
    }
  return items;
}

// Each report button previews its report for the account on screen at once: the preview shows
// that account's documents and nobody else's, under the report's title, and no filter window
// opens (a provider's report in the provider mode).
TEST_F(VentanaCuentas, LosBotonesDeReportesMuestranLaVistaPreviaDeLaCuenta) {
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  Cliente("C005", "NC");
  Cliente("C006", "NC");
  Factura("C005", "F-0005", 500, 0);
  Factura("C006", "F-0006", 600, 0);
  Abrir();
  CuentaYOperacion("C005", 1);
  QStringList titulos, textos;
  int vistas = 0;
  ventana->MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) {
    ++vistas;
    titulos << r.title;
    for (const rpt::Page &p : rpt::Render(r).pages)
      for (const rpt::Primitive &x : p.items)
        if (x.kind == rpt::Primitive::Kind::Text) textos << x.text;
  };
  const struct {
    QPushButton *boton;
    int tipo;
  } casos[] = {{ventana->EstadoCuentaBtn, 1}, {ventana->PorCobrarPagarBtn, 3}, {ventana->VencimientosBtn, 7}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.tipo);
    vistas = 0;
    titulos.clear();
    textos.clear();
    c.boton->click();
    QApplication::processEvents();
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(titulos, QStringList{TituloCatalogo(CatalogoReportes(TMantMult::IdCatalogo(c.tipo)))});
    const QString todo = textos.join('\n');
    EXPECT_TRUE(todo.contains("F-0005")) << todo.toStdString();
    EXPECT_FALSE(todo.contains("F-0006")) << todo.toStdString();
    EXPECT_TRUE(ReportesAbiertos().isEmpty());
  }
  // The real preview window of the statement, for a person to look at.
  if (!qEnvironmentVariable("CAPTURAS_CUENTAS").isEmpty()) {
    ventana->MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &imprimir) {
      tarsel_test::EnVentana<rpt::PreviewWindow>([](rpt::PreviewWindow *v) {
        v->grab().save(QDir(qEnvironmentVariable("CAPTURAS_CUENTAS")).filePath("cuentas_vista_estado.png"));
        v->close();
      });
      rpt::PreviewReport(r, imprimir);
    };
    ventana->EstadoCuentaBtn->click();
  }
}

// Every button of the account windows (receivables and payables) is pressed by a user denied
// an option of the menu: a denied report is never previewed, through the button or through its
// letter, and an allowed one still is. The options denied are those the buttons lead to (found
// by pressing them all with nothing denied) and one they do not.
TEST_F(VentanaCuentas, LosBotonesQueLlevanAOpcionesDelMenuSiguenSusDerechos) {
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  Cliente("C014", "NC");
  int ajena = 0;
  for (const TItemMenu &item : ItemsMenu())
    if (item.tag > 0 && item.tag <= 255) ajena = item.tag;  // the last option of the menu
  // The menu items the buttons open while `opcion` is denied.
  const auto pulsarTodo = [this](bool pagar, int opcion) {
    UsuarioDenegado usuario(opcion);
    contexto->Usuario = &usuario;
    delete ventana;
    ventana = nullptr;
    Abrir(pagar);
    if (opcion == 33 || opcion == 42) Captura(QStringLiteral("cuentas_opcion_%1_denegada.png").arg(opcion));
    QStringList abiertos;
    // The report buttons preview their report: named here by the report's menu item.
    ventana->MostrarPreliminar = [&abiertos](rpt::Report &r, const std::function<void()> &) {
      for (int tipo = 1; tipo <= 8; ++tipo)
        if (r.title == TituloCatalogo(CatalogoReportes(TMantMult::IdCatalogo(tipo))))
          abiertos << ItemMenuEstadoCuenta(tipo);
    };
    for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>()) {
      // Saving and the account lookup lead to no menu option.
      if (b == ventana->RegistrarBtn || b == static_cast<QAbstractButton *>(ventana->BuscarBtn) || !b->isVisible()) continue;
      b->click();
      QApplication::processEvents();
      // The button's letter reaches it too (Alt+<letter>).
      const QString texto = b->text();
      const int amp = texto.indexOf('&');
      if (amp >= 0 && amp + 1 < texto.size()) {
        QTest::keyClick(ventana, texto.at(amp + 1).toLatin1(), Qt::AltModifier);
        QApplication::processEvents();
      }
      abiertos << ReportesAbiertos();
    }
    contexto->Usuario = nullptr;
    return abiertos;
  };
  for (bool pagar : {false, true}) {
    QList<int> opciones{0};
    for (const QString &item : pulsarTodo(pagar, 0))
      if (const TItemMenu *i = BuscarItemMenu(item); i && !opciones.contains(i->tag)) opciones << i->tag;
    ASSERT_GT(opciones.size(), 1) << "the reports of the mode lead to their options";
    if (!opciones.contains(ajena)) opciones << ajena;
    for (int opcion : opciones) {
      SCOPED_TRACE(QStringLiteral("%1 opción %2").arg(pagar ? "CxP" : "CxC").arg(opcion).toStdString());
      QStringList abiertos = pulsarTodo(pagar, opcion);
      for (const QString &item : abiertos) {
        const TItemMenu *i = BuscarItemMenu(item);
        ASSERT_TRUE(i) << item.toStdString();
        EXPECT_NE(i->tag, opcion) << item.toStdString();
      }
      abiertos.removeDuplicates();
      // The four reports of the mode, less the one denied.
      int esperados = 4;
      for (int tipo = pagar ? 2 : 1; tipo <= 8; tipo += 2)
        if (const TItemMenu *i = BuscarItemMenu(ItemMenuEstadoCuenta(tipo)); i && i->tag == opcion) --esperados;
      EXPECT_EQ(abiertos.size(), esperados) << abiertos.join(',').toStdString();
    }
  }
}

// A payment typed while another station paid the same invoice: refused with the document's
// name, nothing written, and the grid shows the open documents as they stand now.
TEST_F(VentanaCuentas, UnPagoDeUnaFacturaYaPagadaEnOtraEstacionSeRechaza) {
  Cliente("C015", "NC");
  Factura("C015", "F-0700", 132.65, 0);
  Factura("C015", "F-0701", 20, 0);
  Abrir();
  CuentaYOperacion("C015", 2);
  Cancelar(1, "132.65");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  {
    TCXC otra;
    ASSERT_TRUE(otra.Ejecutar());
    otra.AsignarID("C015");
    otra.AsignarTipoOperacion(PAG);
    otra.CargarDocumentosAbiertos();
    ASSERT_TRUE(otra.AplicarCancelacion(0, 132.65));
    otra.SumarCancelaciones();
    otra.Descripcion = "Pago";
    ASSERT_TRUE(otra.Registrar());
  }
  ASSERT_TRUE(ventana->EDescripcion->currentText().contains("F-0700"));
  AlPedirPago();
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  ASSERT_EQ(cajas.numbers().value(0), 2530);
  EXPECT_TRUE(cajas.shown().first().text.contains("F-0700"));
  // Nothing is cancelled now: the description no longer names the document that left the grid.
  EXPECT_FALSE(ventana->EDescripcion->currentText().contains("F-0700"));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 1);
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = 'F-0700'").toDouble(), 0.0);
  EXPECT_EQ(ventana->ItemsGrid->Cells(1, 1), "F-0701");
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 0);
}

}  // namespace

namespace {

// The header's balance is read with the grid: whenever the open documents are read again (the
// code box left, after a payment's dialog was cancelled, with what another station paid
// meanwhile), "Saldo" says what the grid shows. And "Registrar" with nothing typed in
// "Cancelado" names the box to fill instead of opening "Forma de Pago" on 0.00. By keys and
// clicks, the dialog's "Cancelar" clicked.
TEST_F(VentanaCuentas, LaCabeceraSeLeeConLaRejillaYNadaCanceladoNoAbreElPago) {
  Cliente("C030", "NC");
  Factura("C030", "F-1000", 100, 0);
  Factura("C030", "F-1001", 50, 0);
  Abrir();
  CuentaYOperacion("C030", 2);
  EXPECT_TRUE(ventana->HStatus[2]->text().contains("150.00")) << ventana->HStatus[2]->text().toStdString();

  // 100 of F-1000; another station pays 30 of F-1001 meanwhile; the dialog is cancelled.
  AlPedirPago([](TFormaPagoForm *f) { tarsel_test::Clic(f->CancelarBtn); });
  Cancelar(1, "100");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(ventana->ETotal->ValorAlmacenado(), 100) << ventana->ItemsGrid->Cells(6, 1).toStdString();
  {
    TCXC otra;
    ASSERT_TRUE(otra.Ejecutar());
    otra.AsignarID("C030");
    otra.AsignarTipoOperacion(PAG);
    otra.CargarDocumentosAbiertos();
    ASSERT_TRUE(otra.AplicarCancelacion(1, 30));
    otra.SumarCancelaciones();
    otra.Descripcion = "Pago";
    ASSERT_TRUE(otra.Registrar());
  }
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Foco(), ventana->RegistrarBtn);
  Tecla(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogosPago == 1 && !QApplication::activeModalWidget(); }, tarsel_test::kPlazoVentanaMs))
      << ventana->ETotal->ValorAlmacenado();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 1);
  ASSERT_TRUE(tarsel_test::ActivarVentana(ventana));
  // The code box left again reads the documents as they stand: the header with them.
  tarsel_test::Clic(ventana->EID);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Foco() == ventana->EID; }, tarsel_test::kPlazoVentanaMs));
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(ventana->ItemsGrid->Cells(5, 2), "20.00");
  EXPECT_TRUE(ventana->HStatus[2]->text().contains("120.00")) << ventana->HStatus[2]->text().toStdString();
  Captura("cabecera_con_rejilla.png");

  // Nothing cancelled now: F9 and Enter on "Registrar" say what is missing; no dialog opens (one
  // that did would be cancelled, and counted).
  AlPedirPago([](TFormaPagoForm *f) { tarsel_test::Clic(f->CancelarBtn); });
  ventana->EDescripcion->setFocus();
  QApplication::processEvents();
  Escribir("Pago");
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Foco(), ventana->RegistrarBtn);
  Tecla(Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(dialogosPago, 1);
  ASSERT_EQ(cajas.numbers(), QList<int>{2049});
  EXPECT_EQ(cajas.shown().last().text, QStringLiteral("Disculpe, son de uso obligatorio los campos: Cancelado"));
}

// A customer who withholds 5 % pays an invoice of 100 through the payment dialog: it opens with
// retention 5 and cash 95, and what it gives reaches the account and the cash register as split.
TEST_F(VentanaCuentas, UnCobroConRetencionPasaPorElDialogoDePago) {
  Cliente("C020", "NC");
  Factura("C020", "F-0900", 100, 0);
  {
    plat::Table t(carpeta, "TBCLIENT");
    t.open();
    ASSERT_TRUE(t.findKey({"C020"}));
    t.edit();
    t.field("% Retención").setFloat(5);
    t.post();
  }
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  Abrir();
  CuentaYOperacion("C020", 2);
  Cancelar(1, "100");
  ventana->ENotas->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(ventana->ETotal->ValorAlmacenado(), 100);
  double retencion = -1, efectivo = -1;
  bool tarjetaVisible = false;
  AlPedirPago([&](TFormaPagoForm *f) {
    retencion = f->ERetencion->ValorAlmacenado();
    efectivo = f->EEfectivo->ValorAlmacenado();
    tarjetaVisible = f->ETarjeta->isVisibleTo(f);
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) f->grab().save(capturas + QStringLiteral("/forma_pago_cobro.png"));
    f->AceptarBtn->click();
  });
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(dialogosPago, 1);
  EXPECT_EQ(retencion, 5);
  EXPECT_EQ(efectivo, 95);
  EXPECT_TRUE(tarjetaVisible);
  EXPECT_TRUE(cajas.numbers().isEmpty());
  const QString pag = " FROM TRCXC WHERE \"Tipo documento\" = 'PAG'";
  EXPECT_EQ(Valor("SELECT \"Efectivo\"" + pag).toDouble(), 95);
  EXPECT_EQ(Valor("SELECT \"Retención\"" + pag).toDouble(), 5);
  // The cash closing's figures, summed per kind.
  EXPECT_EQ(Valor("SELECT SUM(\"Efectivo\") FROM TRCAJDIA").toDouble(), 95);
  EXPECT_EQ(Valor("SELECT SUM(\"Retención\") FROM TRCAJDIA").toDouble(), 5);
  EXPECT_EQ(Valor("SELECT SUM(\"Cheque\") + SUM(\"Tarjeta\") FROM TRCAJDIA").toDouble(), 0);
  EXPECT_EQ(Valor("SELECT SUM(\"Contado\") FROM TRCAJDIA").toDouble(), 100);
}

// A customer's cheque needs its number; once given, the cash rows keep the split and the number.
// Cancelling the dialog writes nothing.
TEST_F(VentanaCuentas, UnChequeDeClienteSinNumeroSeRechazaYCancelarNoGraba) {
  Cliente("C021", "NC");
  Factura("C021", "F-0901", 100, 0);
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  Abrir();
  CuentaYOperacion("C021", 2);
  Cancelar(1, "100");
  ventana->ENotas->setFocus();
  QApplication::processEvents();

  AlPedirPago([](TFormaPagoForm *f) { f->CancelarBtn->click(); });
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(dialogosPago, 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 0);
  EXPECT_EQ(Valor("SELECT PAG FROM TBCONTAD").toInt(), 1);

  QStringList refusals;
  AlPedirPago([&](TFormaPagoForm *f) {
    tarsel_test::TeclearSobre(f->EEfectivo, "80");
    f->ECheque->setFocus();  // leaving the cash fills the cheque with what is left
    QApplication::processEvents();
    f->AceptarBtn->setFocus();
    QApplication::processEvents();
    f->AceptarBtn->click();
    QApplication::processEvents();
    for (const auto &r : cajas.shown()) refusals << r.text;
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f->ENumeroCheque);
    QTest::keyClicks(f->ENumeroCheque, "000123");
    f->AceptarBtn->click();
  });
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(refusals, QStringList{"Se requiere número de cheque"});
  EXPECT_EQ(Valor("SELECT SUM(\"Efectivo\") FROM TRCAJDIA").toDouble(), 80);
  EXPECT_EQ(Valor("SELECT SUM(\"Cheque\") FROM TRCAJDIA").toDouble(), 20);
  EXPECT_EQ(Valor("SELECT \"Cheque Número\" FROM TRCAJDIA").toString(), "000123");
}

// A payment over three documents: the description the program writes names the numbers that fit
// "Concepto" (80 characters), and the save takes it. Each number is 10 characters; "Pago a
// factura(s) o nota(s) de Débito # " is 40 and "... de Crédito # " 41, so the three numbers (32
// with their commas) make 72 and 73.
TEST_F(VentanaCuentas, UnPagoDeTresDocumentosEscribeUnConceptoQueCabe) {
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  for (const bool pagar : {false, true}) {
    const qsizetype antes = cajas.numbers().size();
    SCOPED_TRACE(pagar ? "por pagar" : "por cobrar");
    const QString codigo = pagar ? "P010" : "C010";
    const char *tabla = pagar ? "TRCXP" : "TRCXC";
    CuentaConFacturas(pagar, codigo, {"0000000001", "0000000003", "0000000004"});
    Abrir(pagar);
    CuentaYOperacion(codigo, 2);
    if (pagar) {
      ventana->ENumero->setFocus();
      QApplication::processEvents();
      Tecla(Qt::Key_A, Qt::ControlModifier);
      Escribir("R-1");
      Tecla(Qt::Key_Tab);
    }
    TEditStringGrid *g = ventana->ItemsGrid;
    ASSERT_EQ(g->RowCount(), 4);
    Cancelar(1, "10");
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_A, Qt::ControlModifier);
    Escribir("20");
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_A, Qt::ControlModifier);
    Escribir("30");
    QTest::mouseClick(ventana->ENotas, Qt::LeftButton);  // leaving the grid with a click
    QApplication::processEvents();
    const QString concepto = pagar ? "Pago a factura(s) o nota(s) de Crédito # 0000000001,0000000003,0000000004"
                                   : "Pago a factura(s) o nota(s) de Débito # 0000000001,0000000003,0000000004";
    EXPECT_EQ(ventana->EDescripcion->currentText(), concepto);
    EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 60);  // 10 + 20 + 30

    AlPedirPago();
    QTest::mouseClick(ventana->RegistrarBtn, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
    EXPECT_EQ(dialogosPago, pagar ? 2 : 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Tipo documento\" = 'PAG' AND \"Concepto\" = '%2'")
                        .arg(tabla, concepto))
                  .toInt(),
              3);
    delete ventana;
    ventana = nullptr;
  }
}

// "10" typed in a document's "Cancelado" is one figure with the totals however the cell is left
// (Enter, Tab, a click elsewhere in the window or in the grid) and whatever click comes next; the
// save takes it. A tax-registered customer: 10 of an invoice of 116 with tax 16 is tax
// round2(16 / 116 x 10) = round2(1.3793) = 1.38 and net 10 - 1.38 = 8.62.
TEST_F(VentanaCuentas, LoTecleadoEnCanceladoQuedaEnLaCeldaYEnLosTotalesComoSeaQueSeSalga) {
  Cliente("C011", "CN");
  Factura("C011", "F-0501", 116, 16);
  Factura("C011", "F-0502", 116, 16);
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  enum Salida { Enter, Tab, ClicFuera, ClicOtraCelda };
  const char *nombres[] = {"Enter", "Tab", "clic fuera", "clic en otra celda"};
  for (const int fila : {1, 2}) {
    for (const Salida salida : {Enter, Tab, ClicFuera, ClicOtraCelda}) {
      SCOPED_TRACE(QStringLiteral("fila %1, %2").arg(fila).arg(QLatin1String(nombres[salida])).toStdString());
      const qsizetype antes = cajas.numbers().size();
      const int pagos = dialogosPago;
      delete ventana;
      ventana = nullptr;
      Abrir();
      CuentaYOperacion("C011", 2);
      TEditStringGrid *g = ventana->ItemsGrid;
      ASSERT_EQ(g->RowCount(), 3);
      Cancelar(fila, "10");
      switch (salida) {
        case Enter: Tecla(Qt::Key_Return); break;
        case Tab: Tecla(Qt::Key_Tab); break;
        case ClicFuera: QTest::mouseClick(ventana->ENotas, Qt::LeftButton); break;
        case ClicOtraCelda: {
          const QRect r = g->visualRect(g->model()->index(3 - fila - 1, 6));
          QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
          break;
        }
      }
      QApplication::processEvents();
      // The next click, out of the grid.
      QTest::mouseClick(ventana->ENotas, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_EQ(g->Cells(6, fila), FormatearMonto(10));
      EXPECT_EQ(g->Cells(6, 3 - fila), FormatearMonto(0));
      EXPECT_DOUBLE_EQ(ventana->EMonto->ValorAlmacenado(), 8.62);
      EXPECT_DOUBLE_EQ(ventana->EImpuesto->ValorAlmacenado(), 1.38);
      EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 10);
      AlPedirPago();
      QTest::mouseClick(ventana->RegistrarBtn, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
      EXPECT_EQ(dialogosPago, pagos + 1);
    }
  }
  // Four payments of 10 on each invoice: 116 - 40 = 76 left on both.
  EXPECT_EQ(Valor("SELECT SUM(\"Saldo\") FROM TRCXC WHERE \"Tipo documento\" = 'FCR'").toDouble(), 152);
  // Passing through the account's code reads its open documents again, with nothing cancelled on
  // them: the totals follow the cells.
  delete ventana;
  ventana = nullptr;
  Abrir();
  CuentaYOperacion("C011", 2);
  Cancelar(1, "10");
  QTest::mouseClick(ventana->EID, Qt::LeftButton);
  QApplication::processEvents();
  QTest::mouseClick(ventana->ENotas, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(ventana->ItemsGrid->Cells(6, 1), FormatearMonto(0));
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 0);
}

// 5,000,000 typed in "Cancelado" reads, once the grid is left by Enter, Tab or a click out of it,
// "5,000,000.00", as every figure of the grid reads: the cell the grid stays on shows it so.
TEST_F(VentanaCuentas, LoTecleadoEnCanceladoSeLeeConSusSeparadoresAlSalir) {
  Cliente("C012", "CN");
  Factura("C012", "F-0601", 11600000, 1600000);
  enum Salida { Enter, Tab, ClicFuera };
  for (const Salida salida : {Enter, Tab, ClicFuera}) {
    SCOPED_TRACE(static_cast<int>(salida));
    delete ventana;
    ventana = nullptr;
    Abrir();
    CuentaYOperacion("C012", 2);
    TEditStringGrid *g = ventana->ItemsGrid;
    Cancelar(1, "5000000");
    switch (salida) {
      case Enter: Tecla(Qt::Key_Return); break;
      case Tab: Tecla(Qt::Key_Tab); break;
      case ClicFuera: QTest::mouseClick(ventana->ENotas, Qt::LeftButton); break;
    }
    QApplication::processEvents();
    ASSERT_FALSE(g->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(g->Cells(6, 1), FormatearMonto(5000000));
    // What the cell shows: the grid's editor where it stands on it, else the cell's own text.
    const QLineEdit *editor = g->InplaceEditor();
    const bool enEditor = editor && editor->isVisible() && g->Col() == 6 && g->Row() == 1;
    EXPECT_EQ(enEditor ? editor->text() : g->TextoMostrado(6, 1), QStringLiteral("5,000,000.00"));
  }
}

// A picture of the whole screen where TARSEL_CAPTURAS says, on a real display (looked at by hand).
void PantallaEntera(const QString &nombre) {
  const QString destino = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (destino.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  QApplication::processEvents();
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QDir(destino).filePath(nombre)});
}

// The close button of a frame in the document area, where the style draws it on the title bar.
QPoint BotonCerrar(QMdiSubWindow *marco) {
  QStyleOptionTitleBar o;
  o.initFrom(marco);
  o.subControls = QStyle::SC_All;
  o.titleBarFlags = marco->windowFlags();
  o.titleBarState = int(marco->windowState());
  o.text = marco->windowTitle();
  const int alto = marco->style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, marco);
  o.rect = QRect(0, 0, marco->width(), alto);
  return marco->style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarCloseButton, marco).center();
}

// After a payment that settles every open document the window stands on "Pago" with nothing to
// cancel, and the code box may have been emptied since: closing it then, by the frame's close
// button, by Esc from the operation, or by Esc from the emptied code, closes it and says nothing
// ("No existen documentos a cancelar" and "Disculpe el Id ingresado no existe" are about choosing
// an operation or an account, which closing is not). Both kinds of account.
TEST_F(VentanaCuentas, CerrarTrasSaldarTodoCierraSinMensajes) {
  if (!tarsel_test::HayGestorDeVentanas())
    GTEST_SKIP() << "needs a window manager to give the window the focus back after the payment dialog";
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  enum Cierre { Boton, EscOperacion, EscCodigoVacio };
  const char *nombres[] = {"botón cerrar", "Esc", "código vacío y Esc"};
  int n = 0;
  for (const bool pagar : {false, true}) {
    for (const Cierre cierre : {Boton, EscOperacion, EscCodigoVacio}) {
      SCOPED_TRACE(std::string(pagar ? "por pagar, " : "por cobrar, ") + nombres[cierre]);
      const QString codigo = QStringLiteral("%1%2").arg(pagar ? "P" : "C").arg(100 + n);
      const QString documento = QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0'));
      ++n;
      const qsizetype antes = cajas.numbers().size();
      if (pagar) {
        plat::Table t(carpeta, "TBPROVEE");
        t.open();
        t.append();
        t.field("Id").setString(codigo);
        t.field("Nombre").setString("Distribuidora " + codigo);
        t.field("Denominación fiscal").setString("NA");
        t.field("Días de crédito").setInteger(30);
        t.post();
      } else {
        Cliente(codigo, "NC");
      }
      {
        plat::Table t(carpeta, pagar ? "TRCXP" : "TRCXC");
        t.open();
        t.append();
        t.field("Documento").setString(documento);
        t.field("Tipo documento").setString(pagar ? "FCM" : "FCR");
        t.field(pagar ? "Proveedor" : "Cliente").setString(codigo);
        t.field("Concepto").setString("Factura Crédito No. " + documento);
        t.field("Emisión").setDate(QDate(2026, 11, 1));
        t.field("Monto total").setFloat(50);
        t.field("Impuesto").setFloat(0);
        t.field("Monto neto").setFloat(50);
        t.field("Saldo").setFloat(50);
        t.post();
      }
      QWidget principal;
      auto *area = new QMdiArea(&principal);
      principal.resize(900, 700);
      area->resize(900, 700);
      principal.show();
      TCuentas *c = pagar ? static_cast<TCuentas *>(new TCXP(&principal)) : new TCXC(&principal);
      ASSERT_TRUE(AbrirEn(c, pagar));
      ASSERT_TRUE(tarsel_test::ActivarVentana(ventana));
      QPointer<TFCuentasForm> f = ventana;
      auto *marco = qobject_cast<QMdiSubWindow *>(ventana->parentWidget());
      ASSERT_NE(marco, nullptr);
      CuentaYOperacion(codigo, 2);
      if (pagar) {
        ASSERT_TRUE(tarsel_test::EnfocarCaja(ventana->ENumero));
        Tecla(Qt::Key_A, Qt::ControlModifier);
        Escribir("R-" + QString::number(n));
        Tecla(Qt::Key_Tab);
      }
      Cancelar(1, "50");
      QTest::mouseClick(ventana->ENotas, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_EQ(ventana->ETotal->ValorAlmacenado(), 50);
      const int pagos = dialogosPago;
      AlPedirPago();
      QTest::mouseClick(ventana->RegistrarBtn, Qt::LeftButton);
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialogosPago == pagos + 1 && !QApplication::activeModalWidget(); }, 20000));
      QApplication::processEvents();
      ASSERT_EQ(cajas.numbers().mid(antes), QList<int>{});
      ASSERT_EQ(Valor(QStringLiteral("SELECT Saldo FROM %1 WHERE Documento = '%2'").arg(pagar ? "TRCXP" : "TRCXC", documento))
                    .toDouble(),
                0.0);
      // Saved, the window stands on the operation, "Pago", with no document left to cancel.
      ASSERT_TRUE(QTest::qWaitFor([&] { return Foco() == ventana->cbTipoOperacion; }, 10000));
      ASSERT_EQ(ventana->cbTipoOperacion->currentIndex(), 2);
      ASSERT_TRUE(ventana->ItemsGrid->Cells(1, 1).isEmpty());
      ventana = nullptr;  // the frame frees it
      PantallaEntera(QStringLiteral("cerrar_%1_antes.png").arg(n));
      switch (cierre) {
        case Boton: {
          // The frame answers a click on the title-bar control it last saw the pointer come
          // over; the window system reports the pointer's moves late, or not at all when it does
          // not move (the last case left it on the same spot): the frame is told the pointer is
          // over its button, then the click comes through the window system as a person's does.
          const QPoint boton = BotonCerrar(marco);
          QMouseEvent encima(QEvent::MouseMove, boton, marco->mapToGlobal(boton), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
          QApplication::sendEvent(marco, &encima);
          QTest::mouseClick(marco, Qt::LeftButton, {}, boton);
          break;
        }
        case EscOperacion:
          Tecla(Qt::Key_Escape);
          break;
        case EscCodigoVacio:
          ASSERT_TRUE(tarsel_test::EnfocarCaja(f->EID));
          ASSERT_EQ(cajas.numbers().mid(antes), QList<int>{});
          Tecla(Qt::Key_A, Qt::ControlModifier);
          Tecla(Qt::Key_Delete);
          ASSERT_TRUE(f->EID->text().isEmpty());
          Tecla(Qt::Key_Escape);
          break;
      }
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return f.isNull();
          },
          10000));
      EXPECT_TRUE(area->subWindowList().isEmpty());
      EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
      PantallaEntera(QStringLiteral("cerrar_%1_despues.png").arg(n));
      if (f) {
        const QString capturas = qEnvironmentVariable("CAPTURAS_CUENTAS");
        if (!capturas.isEmpty()) principal.grab().save(QDir(capturas).filePath(QStringLiteral("cerrar_%1.png").arg(n)));
        delete f.data();
      }
    }
  }
}

// A window left open while a credit note on the same station (as a return's credit part writes
// it) took 30 of an invoice of 100: the payment of the 100 it still shows is refused, and the
// message says that the document changed since it was loaded, whoever changed it, with its
// balance now (100 - 30 = 70).
TEST_F(VentanaCuentas, UnPagoDeUnSaldoQueCambioDesdeQueSeCargoSeRechazaDiciendolo) {
  Cliente("C030", "NC");
  Factura("C030", "F-0800", 100, 0);
  Abrir();
  CuentaYOperacion("C030", 2);
  Cancelar(1, "100");
  QTest::mouseClick(ventana->ENotas, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(ventana->ETotal->ValorAlmacenado(), 100);
  {
    TCXC nota;
    ASSERT_TRUE(nota.Ejecutar());
    nota.AsignarID("C030");
    nota.AsignarTipoOperacion(NCR);
    nota.CargarDocumentosAbiertos();
    ASSERT_TRUE(nota.AplicarCancelacion(0, 30));
    nota.SumarCancelaciones();
    nota.Descripcion = "Devolución de Factura No. 0000000001";
    ASSERT_TRUE(nota.Registrar());
  }
  AlPedirPago();
  QTest::mouseClick(ventana->RegistrarBtn, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(cajas.numbers().value(0), 2530);
  const QString texto = cajas.shown().first().text;
  EXPECT_EQ(texto.toStdString(), ("El documento F-0800 cambió desde que se cargó: su saldo es ahora " + FormatearMonto(70) +
                                   ". No se grabó nada; revise los montos a cancelar.")
                                      .toStdString());
  EXPECT_FALSE(texto.contains(QStringLiteral("estación")));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 0);
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = 'F-0800'").toDouble(), 70.0);
  // The header and the grid show the account as it stands now.
  EXPECT_EQ(ventana->HStatus[2]->text(), "Saldo    : " + FormatearMonto(70));
  EXPECT_EQ(ventana->ItemsGrid->Cells(5, 1), FormatearMonto(70));
}

// Two payments one after the other in the same window, each accepted as its dialog opens: both
// carry the salesperson the dialog offers, the first by name ("ANA", code 02).
TEST_F(VentanaCuentas, UnSegundoPagoEnLaMismaVentanaLlevaSuVendedor) {
  if (!tarsel_test::HayGestorDeVentanas())
    GTEST_SKIP() << "needs a window manager to give the window the focus back after the first payment's dialog";
  {
    plat::Table t(carpeta, "TBVENDED");
    t.open();
    for (const auto &[id, nombre] : {std::pair{"01", "DIRECTO"}, std::pair{"02", "ANA"}}) {
      t.append();
      t.field("Id").setString(id);
      t.field("Nombre").setString(nombre);
      t.post();
    }
  }
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  Cliente("C040", "NC");
  Factura("C040", "F-0401", 50, 0);
  Factura("C040", "F-0402", 30, 0);
  Abrir();
  CuentaYOperacion("C040", 2);
  for (const auto &[monto, pagos] : {std::pair{"50", 1}, std::pair{"30", 2}}) {
    SCOPED_TRACE(monto);
    Cancelar(1, monto);
    QTest::mouseClick(ventana->ENotas, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(ventana->ETotal->ValorAlmacenado(), QString(monto).toDouble());
    QString ofrecido;
    AlPedirPago([&](TFormaPagoForm *f) {
      ofrecido = f->cbVendedor->currentText();
      f->AceptarBtn->click();
    });
    QTest::mouseClick(ventana->RegistrarBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogosPago == pagos && !QApplication::activeModalWidget(); }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(ofrecido, "ANA");
    ASSERT_EQ(cajas.numbers(), QList<int>{});
  }
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG' AND \"Vendedor\" = '02'").toInt(), 2);
}

// A contributor's payment shows the rate its documents' goods carry, not the one its rounded
// tax share works back to: 10.00 of an invoice of 20.40 (18.21 + 2.19 at 12 %) carries
// 2.19 x 10.00 / 20.40 = 1.07 of tax on 8.93, 11.98 %; 50.00 of one of 112.00 (100.00 + 12.00)
// carries 5.36 on 44.64, 12.01 %: both 12 %. Goods at 12 % and exempt ones paid together have
// no one rate: 112.00 and 50.00 paid whole carry 12.00 on 150.00, 8 %.
TEST_F(VentanaCuentas, ElPorcentajeDeImpuestoDeUnPagoEsElDeLasMercancias) {
  struct Documento {
    const char *numero;
    double total, impuesto;
    const char *pagado;
  };
  const struct Caso {
    std::vector<Documento> documentos;
    double neto, impuesto, porcentaje;
  } casos[] = {
      {{{"F-0501", 20.40, 2.19, "10"}}, 8.93, 1.07, 12},
      {{{"F-0502", 112, 12, "50"}}, 44.64, 5.36, 12},
      {{{"F-0503", 112, 12, "112"}, {"F-0504", 50, 0, "50"}}, 150, 12, 8},
  };
  int n = 0;
  for (const Caso &c : casos) {
    const QString codigo = QStringLiteral("C05%1").arg(n++);
    SCOPED_TRACE(codigo.toStdString());
    Cliente(codigo, "CN");
    for (const Documento &d : c.documentos) Factura(codigo, d.numero, d.total, d.impuesto);
    Abrir();
    CuentaYOperacion(codigo, 2);
    Cancelar(1, c.documentos[0].pagado);
    for (size_t i = 1; i < c.documentos.size(); ++i) {
      // To the next row: the one left is checked and summed.
      Tecla(Qt::Key_Down);
      Tecla(Qt::Key_A, Qt::ControlModifier);
      Escribir(c.documentos[i].pagado);
    }
    QTest::mouseClick(ventana->ENotas, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_NEAR(ventana->EMonto->ValorAlmacenado(), c.neto, 1e-9);
    EXPECT_NEAR(ventana->EImpuesto->ValorAlmacenado(), c.impuesto, 1e-9);
    EXPECT_NEAR(ventana->EPorcImpuesto->ValorAlmacenado(), c.porcentaje, 1e-9);
    Captura(QStringLiteral("cuentas_porcentaje_%1.png").arg(codigo));
    delete ventana;
    ventana = nullptr;
  }
}

// A cent paid of a document of 0.03 whose tax is 0.02 is all tax (its net share, 0.01 / 0.03 x
// 0.01 = 0.0033, rounds to nothing, and the tax is the rest): the window shows net 0.00, tax 0.01
// and total 0.01, and the payment is saved as it shows, with no message.
TEST_F(VentanaCuentas, UnCentimoQueEsTodoImpuestoSeGraba) {
  Cliente("C0C", "CN");
  Factura("C0C", "F-0601", 0.03, 0.02);
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  Abrir();
  CuentaYOperacion("C0C", 2);
  Cancelar(1, "0.01");
  QTest::mouseClick(ventana->ENotas, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(ventana->EMonto->ValorAlmacenado(), 0);
  EXPECT_EQ(ventana->EImpuesto->ValorAlmacenado(), 0.01);
  EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 0.01);
  EXPECT_EQ(ventana->EDescripcion->currentText(), "Pago a factura(s) o nota(s) de Débito # F-0601");
  Captura("cuentas_centimo.png");
  AlPedirPago();
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_TRUE(cajas.numbers().isEmpty()) << cajas.numbers().value(0);
  EXPECT_EQ(Valor("SELECT \"Monto neto\" || '/' || Impuesto || '/' || \"Monto total\" FROM TRCXC "
                  "WHERE \"Tipo documento\" = 'PAG'").toString(),
            "0.0/0.01/0.01");
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = 'F-0601'").toDouble(), 0.02);
  EXPECT_EQ(Valor("SELECT \"Monto Total\" FROM TRCAJDIA").toDouble(), 0.01);
  EXPECT_EQ(ventana->HStatus[2]->text(), "Saldo    : " + FormatearMonto(0.02));
  Captura("cuentas_centimo_grabado.png");
  // The receipt printed says what was paid.
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  const QString texto = Ejecutar("pdftotext", {"-layout", pdfs[0], "-"});
  for (const char *s : {"Recibo de Pago", "F-0601", "0.01"}) EXPECT_TRUE(texto.contains(s)) << s << "\n" << texto.toStdString();
  const QString copia = qEnvironmentVariable("CAPTURAS_CUENTAS");
  if (!copia.isEmpty()) QFile::copy(pdfs[0], QDir(copia).filePath("cuentas_centimo.pdf"));
}

// A credit note (receivables) or a debit note (payables) over four documents: the description
// the program writes names at least the first number. "Nota de Crédito a factura(s) o nota(s) de
// Débito # " and "Nota de Débito a factura(s) o nota(s) de Crédito # " are 51 characters; with
// one number (10) and " y 3 más" (8) that is 69, with two numbers and their comma (21) and
// " y 2 más" it is 80, with three (32) and " y 1 más" 91: "Concepto" holds 80, so two numbers.
TEST_F(VentanaCuentas, UnaNotaSobreVariosDocumentosNombraAlMenosUnNumero) {
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  for (const bool pagar : {false, true}) {
    SCOPED_TRACE(pagar ? "por pagar" : "por cobrar");
    const qsizetype antes = cajas.numbers().size();
    const QString codigo = pagar ? "P040" : "C040";
    const char *tabla = pagar ? "TRCXP" : "TRCXC";
    CuentaConFacturas(pagar, codigo, {"0000000011", "0000000012", "0000000013", "0000000014"});
    Abrir(pagar);
    // Receivables: item 0, the credit note; payables: item 1, the debit note.
    CuentaYOperacion(codigo, pagar ? 1 : 0);
    if (pagar) {
      ASSERT_TRUE(tarsel_test::EnfocarCaja(ventana->ENumero));
      Tecla(Qt::Key_A, Qt::ControlModifier);
      Escribir("N-1");
      Tecla(Qt::Key_Tab);
    }
    TEditStringGrid *g = ventana->ItemsGrid;
    ASSERT_EQ(g->RowCount(), 5);
    Cancelar(1, "10");
    for (const char *monto : {"20", "30", "40"}) {
      Tecla(Qt::Key_Down);
      Tecla(Qt::Key_A, Qt::ControlModifier);
      Escribir(monto);
    }
    QTest::mouseClick(ventana->ENotas, Qt::LeftButton);  // leaving the grid
    QApplication::processEvents();
    const QString concepto = pagar ? "Nota de Débito a factura(s) o nota(s) de Crédito # 0000000011,0000000012 y 2 más"
                                   : "Nota de Crédito a factura(s) o nota(s) de Débito # 0000000011,0000000012 y 2 más";
    EXPECT_EQ(ventana->EDescripcion->currentText().toStdString(), concepto.toStdString());
    EXPECT_EQ(ventana->ETotal->ValorAlmacenado(), 100);  // 10 + 20 + 30 + 40
    QTest::mouseClick(ventana->RegistrarBtn, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Tipo documento\" = '%2' AND \"Concepto\" = '%3'")
                        .arg(tabla, pagar ? "NDB" : "NCR", concepto))
                  .toInt(),
              4);
    delete ventana;
    ventana = nullptr;
  }
}

}  // namespace
