// The return, the quote and the delivery note as the menu opens them, worked by the keyboard
// alone: the return's source choice over its window, the payment dialog, the pending quote
// reopened by F8, and the delivery note's registration dialog.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "documents/ventanas/cargar_documento.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "printing/layouts_predeterminados.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/ventanas/ayudas_prueba_test.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "sales/ventanas/modulo_ventas.h"
#include "sales/ventanas/registro_nota_entrega_venta.h"
#include "sales/ventanas/venta_form.h"
#include "support/cajas_reales.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

using tarsel_test::DatosMaestros;

class TInterfazPrueba : public TInterfazVentas {
 public:
  void Sonido(TSonidoItem) override {}
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &) override { return false; }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  void Avisar(const ETarsel &) override {}
  bool AutorizarCliente() override { return true; }
};

using tarsel_test::EnDialogo;

// Keeps a picture when TARSEL_CAPTURAS names a folder: the whole screen on a real display (a
// dialog over its window), the widget alone offscreen.
void CapturarPantalla(QWidget *w, const QString &nombre) {
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (capturas.isEmpty()) return;
  QScreen *pantalla = QGuiApplication::primaryScreen();
  if (QGuiApplication::platformName() == QLatin1String("xcb") && pantalla)
    pantalla->grabWindow(0).save(QDir(capturas).filePath(nombre));
  else
    w->grab().save(QDir(capturas).filePath(nombre));
}

using tarsel_test::Foco;
using tarsel_test::Tecla;
using tarsel_test::Teclear;

// The load dialog, by keys: the number, then Tab up to "Cargar" and Enter.
void CargarPorTeclado(TCargarDocumentoForm *f, const QString &numero) {
  QTest::keyClicks(f->EDocumento, numero);
  for (int i = 0; i < 6 && f->focusWidget() != f->AceptarBtn; ++i) QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(f->focusWidget(), f->AceptarBtn);
  QTest::keyClick(f->AceptarBtn, Qt::Key_Return);
}

using tarsel_test::MesTexto;

class MenuDocumentosVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    contexto->RutaDatos = datos.Carpeta();
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    contexto->PausaReintentoMs = 2;
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto->FuenteNombreUsuario = [] { return QStringLiteral("Ana"); };
    usuario.EntrarSinUsuarios();
    contexto->Usuario = &usuario;
    plat::IniFile::Write(datos.Control(), QStringLiteral("Cierre"), QStringLiteral("MT"), MesTexto(plat::Today()));
    AsignarDatoEmpresa("Nombre", "Comercial Los Andes C.A.");
    QDir().mkpath(QDir(dir.path()).filePath("pdf"));
    ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Errores.isEmpty());
    impresoras = std::make_unique<tarsel_test::ScopedEnv>(
        "TARSEL_IMPRESORAS", QStringLiteral("PDF=pdf:%1/doc%n.pdf").arg(QDir(dir.path()).filePath("pdf")));
    datos.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('BS','Bolívar',1,1)");
    datos.Sql("INSERT INTO TBCATEGO (Id, Nombre, \"Tipo comisión\") VALUES ('GEN','General','0')");
    datos.Sql("INSERT INTO TBVENDED (Id, Nombre) VALUES ('V1','Vendedor Uno')");
    datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\") VALUES "
              "('C1','Ferretería El Tornillo','CN','1')");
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

  // Runs the menu item as the main window does and finds the window it opened.
  void Abrir(const char *item, bool activar = true) {
    const TComandoMenu c = ComandoMenu(QString::fromLatin1(item));
    ASSERT_TRUE(c.crear && c.ejecutar) << item;
    QObject *m = c.crear(&principal);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(c.ejecutar(m));
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *x = qobject_cast<TVentaForm *>(w)) f = x;
    ASSERT_FALSE(f.isNull()) << item;
    if (activar) Activar();
  }
  void Activar() {
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  }
  // From the customer box: customer, Tab, vendor, then Tab up to the grid.
  void Encabezado() {
    f->EIDCliente->setFocus();
    Teclear("C1");
    Tecla(Qt::Key_Tab);
    Teclear("V1");
    for (int i = 0; i < 3; ++i) Tecla(Qt::Key_Tab);
    ASSERT_TRUE(f->Rejilla->isAncestorOf(Foco()) || Foco() == f->Rejilla);
  }
  // P1 x 5 and P2 x 1.
  void Lineas() {
    Teclear("P1");
    Tecla(Qt::Key_Return);
    ASSERT_EQ(f->Rejilla->Col(), 3);
    Teclear("5");
    Tecla(Qt::Key_Down);
    Teclear("P2");
    Tecla(Qt::Key_Return);
  }
  double Num(const QString &sql) const { return Col(sql).value(0, QStringLiteral("-1")).toDouble(); }
  QStringList Col(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    QStringList r;
    if (q.exec(sql))
      while (q.next()) r << q.value(0).toString();
    return r;
  }
  // The return window opened from the menu on invoice `factura`, its one line loaded and the
  // window active.
  void DevolucionDe(const QString &factura) {
    EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) { CargarPorTeclado(d, factura); });
    Abrir("mnDevolucionVenta", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f && f->Documento->Lineas.size() == 1; }, 10000));
    Activar();
  }
  QString Factura() {
    TFacturaVenta v;
    v.Interfaz = &interfaz;
    v.Gaveta = [] {};
    EXPECT_TRUE(v.AbrirTablas(datos.Carpeta()));
    v.NuevoDocumento();
    v.AsignarCliente("C1");
    v.AsignarVendedor("V1");
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(5);
    EXPECT_TRUE(v.Registrar());
    return v.Numero;
  }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  tarsel_test::ScriptedDialogs cajas;
  TInterfazPrueba interfaz;
  QWidget principal;
  QPointer<TVentaForm> f;
};

// The menu's return opens its source choice over the window; 2 of the invoice's 5 come back.
TEST_F(MenuDocumentosVenta, AReturnOfTwoOfFiveFromTheInvoiceChosenAsItsSource) {
  const QString factura = Factura();
  bool sobreLaVentana = false;
  EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
    sobreLaVentana = f && f->isVisible();
    CapturarPantalla(d, "menu_origen_devolucion.png");
    CargarPorTeclado(d, factura);
  });
  Abrir("mnDevolucionVenta", false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f && f->Documento->Lineas.size() == 1; }, 5000));
  Activar();
  EXPECT_TRUE(sobreLaVentana);
  EXPECT_FALSE(f->PendienteBtn->isVisible());
  EXPECT_FALSE(f->PlantillaBtn->isVisible());
  EXPECT_TRUE(f->windowTitle().startsWith("Devolución #")) << f->windowTitle().toStdString();
  EXPECT_EQ(f->Rejilla->Cells(3, 1), "5.00");

  // The quantity cell of the line, 2 typed over the 5.
  f->Rejilla->InCheck = true;
  f->Rejilla->SetRow(1);
  f->Rejilla->SetCol(3);
  f->Rejilla->InCheck = false;
  f->Rejilla->setFocus();
  Teclear("2");

  double efectivo = -1;
  bool otraVez = false;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    efectivo = d->Reglas.Efectivo;
    // The registration ends with a new return that asks for its source again.
    EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *o) {
      otraVez = true;
      QTest::keyClick(o, Qt::Key_Escape);
    });
    d->RegistrarBtnClick();
    if (d->isVisible()) {
      ADD_FAILURE() << "the payment was refused";
      d->reject();
    }
  });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return otraVez; }, 5000));
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_DOUBLE_EQ(efectivo, 23.2);  // 2 x 10, 16 % tax
  EXPECT_EQ(Col("SELECT Documento FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), QStringList{"0000000001"});
  EXPECT_EQ(Num("SELECT \"Cantidad Devuelta\" FROM TRIVTAS WHERE Documento = '" + factura +
                "' AND \"Tipo documento\" <> 'DEV'"),
            2);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 97);
  EXPECT_TRUE(f->Documento->Lineas.isEmpty());
  // The new return, its source not chosen, has no customer: nor a vendor to show.
  QApplication::processEvents();
  EXPECT_TRUE(f->EIDCliente->text().isEmpty());
  EXPECT_TRUE(f->lpVendedor->currentText().isEmpty()) << f->lpVendedor->currentText().toStdString();
  EXPECT_FALSE(f->lpVendedor->isEnabled());
}

// A credit invoice of 5 x P1 (58.00) settled through the account, all of it returned from the
// menu and saved as its payment dialog proposes it, F9 and "Registrar" as they come:
//   - C2 paid 55.00 cash with a 3.00 prompt-payment discount: 55.00 back in cash, the 3.00
//     granted taken back (shown read-only as "Dcto. Pronto Pago", on the cash row too).
//   - R3 withholds 3 %: 50.00 x 3 % = 1.50 on the invoice (credit 56.50), paid 54.80 cash and
//     1.70 withheld (3 % of 56.50): 54.80 back in cash and 1.50 + 1.70 = 3.20 retention, in the
//     header as on the cash row.
struct CasoVentana {
  const char *nombre, *cliente;
  double abonoEfectivo, abonoRetencion, abonoDescuento;
  double efectivo, retencion, concedido;
};
class DevolucionPorVentana : public MenuDocumentosVenta, public ::testing::WithParamInterface<CasoVentana> {};

TEST_P(DevolucionPorVentana, AReturnOfAnInvoiceSettledThroughTheAccountSavesAsItsDialogProposes) {
  const CasoVentana &c = GetParam();
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\", \"Días de crédito\", "
            "\"Límite de crédito\", \"% Retención\") VALUES ('C2','Ferretería Dos','CN','1',30,100000,0), "
            "('R3','Retenedor Tres','CN','1',30,100000,3)");
  QString factura;
  {
    TFacturaVenta v;
    v.Interfaz = &interfaz;
    v.Gaveta = [] {};
    ASSERT_TRUE(v.AbrirTablas(datos.Carpeta()));
    v.NuevoDocumento();
    v.AsignarCliente(c.cliente);
    v.AsignarVendedor("V1");
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(5);
    v.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Efectivo = 0;
      p.Credito = p.Total - p.Retencion;
      p.AsignarDias(30);
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_TRUE(v.Registrar());
    factura = v.Numero;
  }
  {
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID(c.cliente);
    cxc.AsignarTipoOperacion(PAG);
    cxc.CargarDocumentosAbiertos();
    ASSERT_EQ(cxc.Documentos.size(), 1);
    ASSERT_TRUE(cxc.AplicarCancelacion(0, c.abonoEfectivo + c.abonoRetencion + c.abonoDescuento));
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Abono";
    cxc.DialogoFormaPago = [&c](TCuentas &cuenta) {
      TCalculoFormaPago d;
      d.Modo = TModoFormaPago::Completo;
      d.Activar(cuenta.Total, cuenta.Total);
      if (c.abonoDescuento > 0) d.AsignarDescuento(c.abonoDescuento);
      d.Retencion = c.abonoRetencion;
      d.Efectivo = c.abonoEfectivo;
      d.ActualizarVuelto();
      d.Aceptar();
      cuenta.FormaPago = d.Obtener();
      return true;
    };
    ASSERT_TRUE(cxc.Registrar());
  }
  ASSERT_EQ(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0);

  ASSERT_NO_FATAL_FAILURE(DevolucionDe(factura));
  f->Rejilla->setFocus();

  double efectivo = -1, retencion = -1, concedido = -1, mostrado = -1;
  bool concedidoVisible = false, otraVez = false;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    efectivo = d->Reglas.Efectivo;
    retencion = d->Reglas.Retencion;
    concedido = d->Reglas.DescuentoProntoPago;
    concedidoVisible = d->EDctoProntoPago->isVisible();
    mostrado = d->EDctoProntoPago->Value();
    CapturarPantalla(d, QStringLiteral("devolucion_liquidada_%1.png").arg(QString::fromLatin1(c.nombre)));
    EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *o) {
      otraVez = true;
      QTest::keyClick(o, Qt::Key_Escape);
    });
    d->RegistrarBtnClick();
    if (d->isVisible()) {
      ADD_FAILURE() << "the payment was refused";
      d->reject();
    }
  });
  Tecla(Qt::Key_F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return otraVez; }, 5000));
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_NEAR(efectivo, c.efectivo, 0.005);
  EXPECT_NEAR(retencion, c.retencion, 0.005);
  EXPECT_NEAR(concedido, c.concedido, 0.005);
  EXPECT_EQ(concedidoVisible, c.concedido != 0);
  if (c.concedido != 0) {
    EXPECT_NEAR(mostrado, c.concedido, 0.005);
  }
  const QString enc = " FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", caja = " FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'";
  EXPECT_NEAR(Num("SELECT \"Total Operación\"" + enc), 58, 0.005);
  EXPECT_NEAR(Num("SELECT Efectivo" + enc), c.efectivo, 0.005);
  EXPECT_NEAR(Num("SELECT \"Retención\"" + enc), c.retencion, 0.005);
  EXPECT_NEAR(Num("SELECT \"Crédito\"" + enc), 0, 0.005);
  EXPECT_NEAR(Num("SELECT Efectivo" + caja), c.efectivo, 0.005);
  EXPECT_NEAR(Num("SELECT \"Retención\"" + caja), c.retencion, 0.005);
  EXPECT_NEAR(Num("SELECT \"Dcto. Pronto Pago\"" + caja), c.concedido, 0.005);
  EXPECT_NEAR(Num("SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'"), -58, 0.005);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
}

INSTANTIATE_TEST_SUITE_P(Liquidaciones, DevolucionPorVentana,
                         ::testing::Values(CasoVentana{"DescuentoProntoPago", "C2", 55, 0, 3, 55, 0, 3},
                                           CasoVentana{"RetencionDelAbono", "R3", 54.80, 1.70, 0, 54.80, 3.20, 0}),
                         [](const ::testing::TestParamInfo<CasoVentana> &i) { return std::string(i.param.nombre); });

// The invoice's title shows the number it will take; when another station takes that number
// first, the invoice is saved under the next one and the clerk is told which. Taken as the title
// said, nothing is told.
TEST_F(MenuDocumentosVenta, AnInvoiceSavedUnderAnotherNumberThanItsTitleSaysWhichItTook) {
  Abrir("mnFacturaVenta");
  for (const bool otraEstacion : {true, false}) {
    SCOPED_TRACE(otraEstacion);
    Encabezado();
    Lineas();
    const QString siguiente = otraEstacion ? "0000000001" : "0000000003";
    ASSERT_TRUE(f->windowTitle().contains("#" + siguiente)) << f->windowTitle().toStdString();
    // Another station takes number 1 meanwhile.
    if (otraEstacion) {
      ASSERT_TRUE(datos.Sql("UPDATE TBCONTAD SET FCT = FCT + 1"));
    }
    EnDialogo<TFormaDePagoForm>([](TFormaDePagoForm *d) { d->RegistrarBtnClick(); });
    const qsizetype antes = cajas.shown().size();
    Tecla(Qt::Key_F9);
    const QString tomado = otraEstacion ? "0000000002" : "0000000003";
    ASSERT_TRUE(Col("SELECT Documento FROM TRVTAS").contains(tomado))
        << Col("SELECT Documento || ' ' || \"Tipo documento\" FROM TRVTAS").join(",").toStdString() << " "
        << cajas.numbers().size();
    QList<int> nuevas;
    for (const plat::MessageRequest &m : cajas.shown().mid(antes)) nuevas << m.number;
    if (otraEstacion) {
      ASSERT_EQ(nuevas, QList<int>{1111});
      EXPECT_EQ(cajas.shown().last().text, "Ultimo documento procesado '0000000002'.");
    } else {
      EXPECT_TRUE(nuevas.isEmpty());
    }
    Activar();
  }
}

// A quote saved pending by "&Pendiente", reopened by F8, then registered for good.
TEST_F(MenuDocumentosVenta, AQuoteSavedPendingReopenedAndRegistered) {
  Abrir("mnPresupuestoVenta");
  EXPECT_TRUE(f->PendienteBtn->isVisible());
  EXPECT_TRUE(f->windowTitle().startsWith("Presupuesto #")) << f->windowTitle().toStdString();
  Encabezado();
  Lineas();
  f->PendienteBtn->click();
  Activar();
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  const QStringList pendiente = Col("SELECT Documento FROM TRTVTAS WHERE Status = 'T'");
  ASSERT_EQ(pendiente.size(), 1);
  ASSERT_TRUE(pendiente[0].startsWith('*'));
  EXPECT_TRUE(f->Documento->Lineas.isEmpty());

  EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) { CargarPorTeclado(d, pendiente[0]); });
  QTest::keyClick(f->focusWidget() ? f->focusWidget() : f.data(), Qt::Key_F8);
  ASSERT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_TRUE(f->windowTitle().startsWith("* Presupuesto Temporal")) << f->windowTitle().toStdString();

  bool pago = false;
  EnDialogo<TFormaDePagoForm>([&pago](TFormaDePagoForm *d) {
    pago = true;
    d->RegistrarBtnClick();
  });
  Activar();
  QTest::keyClick(f->focusWidget() ? f->focusWidget() : f.data(), Qt::Key_F9);
  EXPECT_TRUE(pago);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_EQ(Col("SELECT Documento || ' ' || Status FROM TRTVTAS"), QStringList{"0000000001 P"});
  EXPECT_EQ(Col("SELECT Cantidad FROM TRTIVTAS ORDER BY Orden").join(' '), "5 1");
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
}

// A delivery note registered through its dialog takes the stock out.
TEST_F(MenuDocumentosVenta, ADeliveryNoteRegisteredThroughItsDialogTakesTheStock) {
  Abrir("mnNotaEntregaVentas");
  EXPECT_TRUE(f->windowTitle().startsWith("Nota de Entrega #")) << f->windowTitle().toStdString();
  Encabezado();
  Lineas();
  bool dialogo = false;
  EnDialogo<TRegistroNotaEntregaForm>([&](TRegistroNotaEntregaForm *d) {
    dialogo = true;
    CapturarPantalla(d, "menu_registro_nota_entrega.png");
    QTest::keyClick(d, Qt::Key_F9);
  });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(dialogo);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_EQ(Col("SELECT Documento || ' ' || \"Tipo documento\" || ' ' || Status FROM TRTVTAS"),
            QStringList{"0000000001 NET P"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 95);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P2'"), 99);
}

// The focus in line 1's cell `col` of grid `g`, as a click there leaves it.
void EnCelda(TEditStringGrid *g, int col) {
  g->InCheck = true;
  g->SetRow(1);
  g->SetCol(col);
  g->InCheck = false;
  g->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Foco() && (Foco() == g || g->isAncestorOf(Foco())); }, 10000));
}

// What the payment dialog opened by F9 proposes in cash; the dialog is then cancelled.
double EfectivoPropuesto() {
  double efectivo = -1;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    efectivo = d->Reglas.Efectivo;
    d->reject();
  });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(QTest::qWaitFor([&] { return efectivo >= 0 && !QApplication::activeModalWidget(); }, 10000));
  return efectivo;
}

// A return's quantity cannot pass what its source has left to return: 9 typed where 5 are left
// is refused in the cell with 2536, which says both figures, and the cell, the line and the
// payment keep 5 (5 x 10 with 16 % tax is 58.00).
TEST_F(MenuDocumentosVenta, AReturnQuantityAboveWhatIsLeftIsRefusedInItsCellAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(DevolucionDe(Factura()));
  TEditStringGrid *g = f->Rejilla;
  ASSERT_NO_FATAL_FAILURE(EnCelda(g, 3));
  const qsizetype antes = cajas.shown().size();
  Teclear("9");
  Tecla(Qt::Key_Tab);
  QApplication::processEvents();
  QList<int> nuevas;
  for (const plat::MessageRequest &m : cajas.shown().mid(antes)) nuevas << m.number;
  ASSERT_EQ(nuevas, QList<int>{2536});
  const QString texto = cajas.shown().last().text;
  EXPECT_TRUE(texto.contains("9") && texto.contains("5")) << texto.toStdString();
  EXPECT_EQ(g->Col(), 3);
  EXPECT_EQ(g->Cells(3, 1), "5.00");
  EXPECT_EQ(f->Documento->Lineas[0].Cantidad, 5);
  CapturarPantalla(f, "devolucion_cantidad_rechazada.png");

  EXPECT_DOUBLE_EQ(EfectivoPropuesto(), 58);
}

// A return's price cannot pass what its source line was sold at: 10.01 typed where the line was
// sold at 10.00 would give back more than was paid. It is refused in its cell with 2533, which
// names both prices, and the cell, the line and the payment keep 10.00 (5 x 10 with 16 % tax is
// 58.00).
TEST_F(MenuDocumentosVenta, AReturnPriceAboveTheSourceLinesIsRefusedInItsCellNamingIt) {
  ASSERT_NO_FATAL_FAILURE(DevolucionDe(Factura()));
  TEditStringGrid *g = f->Rejilla;
  ASSERT_NO_FATAL_FAILURE(EnCelda(g, 5));
  const qsizetype antes = cajas.shown().size();
  Teclear("10.01");
  Tecla(Qt::Key_Tab);
  QApplication::processEvents();
  QList<int> nuevas;
  for (const plat::MessageRequest &m : cajas.shown().mid(antes)) nuevas << m.number;
  ASSERT_EQ(nuevas, QList<int>{2533});
  EXPECT_EQ(cajas.shown().last().text, QStringLiteral("El monto 10.01 excede el máximo admitido (10.00)."));
  EXPECT_EQ(g->Col(), 5);
  EXPECT_EQ(g->Cells(5, 1), "10.00");
  EXPECT_EQ(f->Documento->Lineas[0].Precio, 10);
  CapturarPantalla(f, "devolucion_precio_rechazado.png");

  EXPECT_DOUBLE_EQ(EfectivoPropuesto(), 58);
}

// A return line whose source was sold at a price with more decimals than the grid shows (12.0292,
// a customer's price level, shown 12.03): 12.03 typed in its price cell as the grid shows it is
// the price it stands at, taken without a word, the line keeping 12.0292; 12.04 is above it and
// refused naming both figures as the grid shows them.
TEST_F(MenuDocumentosVenta, AReturnPriceTypedAsTheGridShowsItKeepsTheSourcesPrice) {
  if (!tarsel_test::HayGestorDeVentanas())
    GTEST_SKIP() << "needs a window manager to give the invoice the focus back after its dialogs";
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", "
            "\"Costo actual\", Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES "
            "('P3','P','GEN','BS','ARANDELA 3/8',12.0292,4,16,100,100)");
  TFacturaVenta v;
  v.Interfaz = &interfaz;
  v.Gaveta = [] {};
  ASSERT_TRUE(v.AbrirTablas(datos.Carpeta()));
  v.NuevoDocumento();
  v.AsignarCliente("C1");
  v.AsignarVendedor("V1");
  TInventarioItemVenta &l = v.AgregarLinea();
  l.AsignarCodigo("P3");
  l.AsignarCantidad(5);
  ASSERT_DOUBLE_EQ(l.Precio, 12.0292);
  ASSERT_TRUE(v.Registrar());
  ASSERT_NO_FATAL_FAILURE(DevolucionDe(v.Numero));
  TEditStringGrid *g = f->Rejilla;
  ASSERT_DOUBLE_EQ(f->Documento->Lineas[0].Precio, 12.0292);
  EXPECT_EQ(g->Cells(5, 1), "12.03");
  const double propuesto = EfectivoPropuesto();
  // Above the source: refused, naming both figures as the grid shows them; the cell keeps the
  // keyboard.
  ASSERT_NO_FATAL_FAILURE(EnCelda(g, 5));
  const qsizetype antes = cajas.shown().size();
  Teclear("12.04");
  Tecla(Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_EQ(cajas.shown().size(), antes + 1);
  EXPECT_EQ(cajas.shown().last().number, 2533);
  EXPECT_EQ(cajas.shown().last().text, QStringLiteral("El monto 12.04 excede el máximo admitido (12.03)."));
  EXPECT_DOUBLE_EQ(f->Documento->Lineas[0].Precio, 12.0292);
  ASSERT_EQ(g->Col(), 5);
  // As the grid shows it, typed over what the cell shows: taken without a word, the line keeping
  // its stored price.
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Teclear("12.03");
  EXPECT_EQ(g->EditorText(), "12.03");
  Tecla(Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(cajas.shown().size(), antes + 1) << cajas.shown().last().text.toStdString();
  EXPECT_EQ(g->Cells(5, 1), "12.03");
  EXPECT_DOUBLE_EQ(f->Documento->Lineas[0].Precio, 12.0292);
  CapturarPantalla(f, "devolucion_precio_como_se_muestra.png");
  // The return gives back what the line was paid: 5 x 12.0292 = 60.146, 60.15 + 16 % = 69.77.
  EXPECT_DOUBLE_EQ(EfectivoPropuesto(), propuesto);
  EXPECT_DOUBLE_EQ(propuesto, 69.77);
}

// What is typed in a price cell after a price was refused there and the payment dialog was
// cancelled is what the cell takes. `rechazado` is typed in the price cell of line 1 and refused
// with box `numero` (opened for real, taking the keyboard as it does for a person); F9 and
// "Cancelar"; then 9.50 typed is 9.50 in the cell and the line, and F9 saves it as the dialog
// proposes, `total`. `despues` answers the dialog that follows the save, if any.
void PrecioTecleadoOtraVez(QPointer<TVentaForm> &f, const char *rechazado, int numero, double total,
                           const std::function<void()> &despues = {}) {
  TEditStringGrid *g = f->Rejilla;
  ASSERT_NO_FATAL_FAILURE(EnCelda(g, 5));
  const auto enLaRejilla = [&] { return Foco() && (Foco() == g || g->isAncestorOf(Foco())); };
  const QString antes = g->Cells(5, 1);
  tarsel_test::CajasReales reales;
  Teclear(QString::fromLatin1(rechazado));
  Tecla(Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reales.numeros().isEmpty() && !QApplication::activeModalWidget(); }, 10000));
  ASSERT_EQ(reales.numeros(), QList<int>{numero});
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == f && enLaRejilla(); }, 10000));
  ASSERT_EQ(g->Cells(5, 1), antes);

  bool cancelado = false;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    cancelado = true;
    d->reject();
  });
  Tecla(Qt::Key_F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cancelado && !QApplication::activeModalWidget(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == f && enLaRejilla(); }, 10000));
  ASSERT_EQ(g->Col(), 5);
  Teclear("9.50");
  EXPECT_EQ(g->EditorText(), "9.50");
  Tecla(Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(reales.numeros(), QList<int>{numero});
  EXPECT_EQ(g->Cells(5, 1), "9.50");
  EXPECT_EQ(f->Documento->Lineas[0].Precio, 9.5);
  CapturarPantalla(f, "precio_tecleado_otra_vez.png");

  double propuesto = -1;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *d) {
    propuesto = d->Reglas.Total;
    if (despues) despues();
    QTest::keyClick(d, Qt::Key_F9);
    if (d->isVisible()) {
      ADD_FAILURE() << "the proposal was refused";
      d->reject();
    }
  });
  Tecla(Qt::Key_F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return propuesto >= 0 && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_DOUBLE_EQ(propuesto, total);
  EXPECT_EQ(reales.numeros(), QList<int>{numero});
}

// A return: 10.01 is above the 10.00 its source line was sold at (2533); at 9.50 it saves, 5 x
// 9.50 = 47.50 + 16 % = 55.10, its line stored at 9.50.
TEST_F(MenuDocumentosVenta, AReturnPriceTypedAgainAfterARefusalAndACancelledPaymentIsTaken) {
  if (!tarsel_test::HayGestorDeVentanas())
    GTEST_SKIP() << "needs a window manager to give the invoice the focus back after its dialogs";
  ASSERT_NO_FATAL_FAILURE(DevolucionDe(Factura()));
  // The registration ends with a new return that asks for its source again.
  ASSERT_NO_FATAL_FAILURE(PrecioTecleadoOtraVez(f, "10.01", 2533, 55.1, [] {
    EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *o) { QTest::keyClick(o, Qt::Key_Escape); });
  }));
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 55.1);
  EXPECT_EQ(Num("SELECT Precio FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'"), 9.5);
}

// An invoice: 3.00 is below P1's cost of 4.00 (1105); at 9.50 it saves, 5 x 9.50 = 47.50 + 16 %
// = 55.10, its line stored at 9.50.
TEST_F(MenuDocumentosVenta, AnInvoicePriceTypedAgainAfterARefusalAndACancelledPaymentIsTaken) {
  if (!tarsel_test::HayGestorDeVentanas())
    GTEST_SKIP() << "needs a window manager to give the invoice the focus back after its dialogs";
  Abrir("mnFacturaVenta");
  ASSERT_NO_FATAL_FAILURE(Encabezado());
  Teclear("P1");
  Tecla(Qt::Key_Return);
  Teclear("5");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(f->Documento->Lineas[0].Cantidad, 5);
  ASSERT_NO_FATAL_FAILURE(PrecioTecleadoOtraVez(f, "3", 1105, 55.1));
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), 55.1);
  EXPECT_EQ(Num("SELECT Precio FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'"), 9.5);
}

// An invoice whose every unit came back has nothing left to return: the source choice says so
// (2572, naming it) instead of "Documento no Existe", and stays open for another number.
TEST_F(MenuDocumentosVenta, AnInvoiceReturnedWholeIsToldThatNothingIsLeftToReturn) {
  const QString factura = Factura();
  {
    TDevolucionVenta d;
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(datos.Carpeta()));
    d.ElegirOrigen = [&](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = factura;
      t = FCN;
      return true;
    };
    d.NuevoDocumento();
    ASSERT_EQ(d.Lineas.size(), 1);
    ASSERT_TRUE(d.Registrar());
  }
  ASSERT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), QStringList{"D"});
  QList<int> nuevas;
  bool abierto = false;
  EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
    const qsizetype antes = cajas.shown().size();
    CargarPorTeclado(d, factura);
    QApplication::processEvents();
    for (const plat::MessageRequest &m : cajas.shown().mid(antes)) nuevas << m.number;
    abierto = d->isVisible();
    CapturarPantalla(d, "devolucion_origen_devuelto.png");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  Abrir("mnDevolucionVenta", false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !nuevas.isEmpty() && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_EQ(nuevas, QList<int>{2572});
  EXPECT_TRUE(cajas.shown().last().text.contains(factura)) << cajas.shown().last().text.toStdString();
  EXPECT_TRUE(abierto);
  EXPECT_TRUE(f->Documento->Lineas.isEmpty() || f->Documento->Lineas[0].Codigo.isEmpty());
}

}  // namespace
