// The till's screen driven with the keyboard only, offscreen, with a customer display and a cash
// drawer on pseudo-terminals and a receipt printer that takes raw text: a sale of two products
// paid in cash, what the display, the drawer, the printer and the tables received; the fast
// keys of the grid; the tool bar that comes back as the cashier left it.
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

#include "core/widgets/caja_fecha.h"
#include "platform/registry.h"
#include "core/base/cifrado_claves.h"
#include "core/base/configuracion_impresion.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/numeros.h"
#include "core/base/usuario.h"
#include "core/devices/dispositivos.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/impresoras.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "printing/constructor_formato.h"
#include "printing/layouts_predeterminados.h"
#include "printing/modelo_formato.h"
#include "documents/ventanas/cargar_documento.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/dialogos_venta.h"
#include "sales/ventanas/punto_venta_form.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/cifras_prueba.h"
#include "support/fixtures.h"
#include "support/pty.h"
#include "support/ventana_activa.h"

namespace {

using tarsel_test::ScopedEnv;

class PuntoDeVentaForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    ASSERT_TRUE(display.ok() && gaveta.ok());
    contexto->RutaDatos = datos.Carpeta();
    contexto->RutaReportes = dir.filePath("Reportes");
    contexto->PausaReintentoMs = 2;
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto->Usuario = &usuario;
    datos.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('BS','Bolívar',1,1)");
    datos.Sql("INSERT INTO TBCATEGO (Id, Nombre, \"Tipo comisión\") VALUES ('GEN','General','0')");
    datos.Sql("INSERT INTO TBVENDED (Id, Nombre) VALUES ('V1','Vendedor Uno')");
    datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\") VALUES "
              "('CN1','Ferretería Uno','CN','1')");
    // 58.00 with its tax, and 29.40 untaxed: 87.40.
    datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
              "Impuesto, \"Exento de Impuesto\", Cantidad, \"Existencia Deposito 1\") VALUES "
              "('P1','P','GEN','BS','TORNILLO 3/8',50,4,16,0,100,100), ('P2','P','GEN','BS','TUERCA 3/8',29.4,1,0,1,100,100)");
    const QString control = QDir(datos.Carpeta()).filePath("control.ini");
    plat::IniFile::Write(control, "Descuento Facturas", "ClientePuntoVenta", "CN1");
    plat::IniFile::Write(control, "Descuento Facturas", "VendedorPuntoVenta", "V1");
    const QString registro = dir.filePath("Tarsel.ini");
    // The run's database server, when it has one, stays the data's.
    const QString servidor = plat::Registry::Value("Servidor");
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (!servidor.isEmpty()) f.write(("[Tarsel]\nServidor=" + servidor + "\n").toUtf8());
    f.write(QStringLiteral("[Tarsel\\Puertos]\nCOM1=%1\nLPT1=%2\n"
                           "[Tarsel\\Display]\nUsaDisplay=SI\nPuerto=COM1\nBaudios=9600\nBit_Dato=8\nParidad=0\nBit_Parada=1\n"
                           "[Tarsel\\Gaveta]\nUsaGaveta=SI\nPuerto=LPT1\nComandoApertura=27 112 0 25 250\n")
                .arg(display.devicePath(), gaveta.devicePath())
                .toUtf8());
    f.close();
    reg = std::make_unique<ScopedEnv>("TARSEL_REGISTRO", registro);
    ticket = dir.filePath("ticket.txt");
    impresoras = std::make_unique<ScopedEnv>("TARSEL_IMPRESORAS", QStringLiteral("Ticket=raw:%1").arg(ticket));
  }
  void TearDown() override {
    QList<QPointer<TPuntoDeVentaForm>> formas;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *f = qobject_cast<TPuntoDeVentaForm *>(w)) formas << f;
    for (const QPointer<TPuntoDeVentaForm> &f : formas) delete f.data();
    QApplication::processEvents();
    CerrarDisplay();
    contexto->Usuario = nullptr;
  }

  // The built-in "FACTPV" laid out again for text mode on an Epson receipt printer, as the
  // format editor does when its text-mode box is ticked.
  void ModoTextoTicket() {
    EXPECT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Errores.isEmpty());
    auto formato = CargarModeloFormato(8180, nullptr, contexto->RutaReportes);
    ASSERT_TRUE(formato && formato->Hoja());
    formato->Hoja()->ModoTexto = true;
    formato->Hoja()->Emulacion = QStringLiteral("Epson LX");
    TConstructorFormato c(formato.get(), contexto->RutaDatos);
    c.ModoTexto = true;
    c.Emulacion = QStringLiteral("Epson LX");
    ASSERT_TRUE(c.ConstruirReporte());
    ASSERT_TRUE(c.Grabar());
    const QString control = QDir(datos.Carpeta()).filePath("control.ini");
    plat::IniFile::Write(control, "Emulaciones DOS", "1", "Epson LX");
    for (const auto &[clave, valor] : {std::pair{"ProcesoImpresión", "EPSON"}, {"TipoLetras", "3=8,10,12"},
                                       {"TamañoLetras", "17.14,12,10"}, {"TipoLetra1", "27 33 4"}, {"TipoLetra2", "27 33 1"},
                                       {"TipoLetra3", "27 33 0"}, {"ActivaNegrita", "8"}, {"InicializarImpresion", "27 64"},
                                       {"SaltoPágina", "12"}})
      plat::IniFile::Write(control, "Epson LX", QString::fromUtf8(clave), QString::fromUtf8(valor));
  }

  // The till as on a screen of `pantalla` (its window maximized there), whatever the machine's.
  TPuntoDeVentaForm *Abrir(QSize pantalla = QSize(1024, 768)) {
    auto *doc = new TPuntodeVenta;
    if (!EjecutarPuntoVenta(doc, nullptr)) {
      delete doc;
      return nullptr;
    }
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *f = qobject_cast<TPuntoDeVentaForm *>(w); f && f->Documento == doc) {
        EXPECT_TRUE(tarsel_test::PantallaSupuesta(f, pantalla));
        // Typed only once the window system has made it the active window.
        EXPECT_TRUE(tarsel_test::ActivarVentana(f));
        return f;
      }
    return nullptr;
  }
  // Where the keys go: the focused box, else the grid's editor.
  QWidget *Foco(TPuntoDeVentaForm *f) const {
    QWidget *w = QApplication::focusWidget();
    return w && (w == f || f->isAncestorOf(w)) ? w : f->ItemsGrid->InplaceEditor();
  }
  void Teclas(TPuntoDeVentaForm *f, const QString &texto) { QTest::keyClicks(Foco(f), texto); }
  void Tecla(TPuntoDeVentaForm *f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Foco(f), k, m); }
  QStringList Col(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    QStringList r;
    if (q.exec(sql))
      while (q.next()) r << q.value(0).toString();
    return r;
  }

  tarsel_test::DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  tarsel_test::PtyPair display, gaveta;
  std::unique_ptr<ScopedEnv> reg, impresoras;
  QString ticket;
  tarsel_test::ScriptedDialogs dialogos;
};

TEST_F(PuntoDeVentaForm, ATwoProductSaleTypedAndPaidInCashShowsTheChangeOpensTheDrawerAndPrintsTheTicket) {
  // The till's receipt format, marked for text mode, prints as raw text on the receipt printer.
  ModoTextoTicket();
  AbrirDisplay();
  ASSERT_TRUE(DisplayAbierto());
  display.readAll(300);
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Factura #0000000001 - [Ferretería Uno]");
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Teclas(f, "P2");
  Tecla(f, Qt::Key_Return);
  EXPECT_EQ(f->ItemsGrid->Row(), 3);
  EXPECT_EQ(f->ItemsGrid->Col(), 1);
  EXPECT_EQ(f->Monto->text(), "Bs 87.40  ");
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(f->EEfectivo->ValorAlmacenado(), 87.4);
  EXPECT_EQ(Foco(f), f->EEfectivo);
  Teclas(f, "100");
  Tecla(f, Qt::Key_F9);
  for (const plat::MessageRequest &m : dialogos.shown()) ADD_FAILURE() << m.number << " " << m.text.toStdString();

  // The display: the lines as they were typed, the total, then the change and the thanks.
  const QByteArray bytes = display.readAll();
  const int total = bytes.indexOf("TOTAL          87.40");
  const int cambio = bytes.indexOf("SU CAMBIO      12.60GRACIAS POR COMPRAR ");
  // Each line: its description, then its total with tax and the running total.
  EXPECT_GE(bytes.indexOf("TORNILLO 3/8        <58.00    >    58.00"), 0) << bytes.toStdString();
  EXPECT_GE(bytes.indexOf("TUERCA 3/8          <29.40    >    87.40"), 0) << bytes.toStdString();
  EXPECT_GT(total, bytes.indexOf("TUERCA 3/8")) << bytes.toStdString();
  EXPECT_GT(cambio, total) << bytes.toStdString();
  EXPECT_EQ(gaveta.readAll(), QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7));
  // The panel keeps the change until the next key in the grid.
  EXPECT_EQ(f->TextoMonto->text(), "Vuelto");
  EXPECT_EQ(f->Monto->text(), "Bs 12.60  ");
  EXPECT_EQ(f->Paginas->currentIndex(), 0);

  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Efectivo || '|' || \"Total Operación\" FROM TRVTAS"),
            QStringList{"0000000001|FCN|87.4|87.4"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad || '|' || Total FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"P1|1.0|50.0", "P2|1.0|29.4"}));
  EXPECT_EQ(Col("SELECT Cantidad || '|' || \"Existencia Deposito 1\" FROM TBINVENT ORDER BY Id"),
            (QStringList{"99.0|99.0", "99.0|99.0"}));
  EXPECT_EQ(Col("SELECT Efectivo || '|' || \"Monto Total\" FROM TRCAJDIA"), QStringList{"87.4|87.4"});
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Total con impuesto\" FROM TRLIBROS"), QStringList{"0000000001|87.4"});

  // The ticket went to the receipt printer as text.
  QFile t(ticket);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QByteArray impreso = t.readAll();
  EXPECT_TRUE(impreso.contains("0000000001")) << impreso.toStdString();
  EXPECT_TRUE(impreso.contains("87.40")) << impreso.toStdString();
  EXPECT_TRUE(impreso.contains("TORNILLO 3/8")) << impreso.toStdString();
  EXPECT_FALSE(impreso.contains("%PDF"));

  // The next sale is ready: same customer, an empty first row; a key in the grid greets again.
  EXPECT_EQ(f->windowTitle(), "Factura #0000000002 - [Ferretería Uno]");
  EXPECT_EQ(f->ItemsGrid->Row(), 1);
  EXPECT_EQ(f->ItemsGrid->RowCount(), 2);
  display.readAll(200);
  Teclas(f, "P");
  EXPECT_EQ(f->TextoMonto->text(), "Total");
  EXPECT_TRUE(display.readAll().contains("CAJA ABIERTA        PROXIMO CLIENTE     "));
}

// A scanner types each code and Enter: the display shows each line with its total once, not
// once for the line and again as the next row opens under it.
TEST_F(PuntoDeVentaForm, EachScannedLineGoesToTheDisplayOnce) {
  AbrirDisplay();
  ASSERT_TRUE(DisplayAbierto());
  display.readAll(300);
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  display.readAll(300);
  for (const char *codigo : {"P1", "P2", "P1"}) {
    Teclas(f, QString::fromLatin1(codigo));
    Tecla(f, Qt::Key_Return);
  }
  EXPECT_EQ(f->Monto->text(), "Bs 145.40  ");
  const QByteArray bytes = display.readAll();
  EXPECT_EQ(bytes.count("TORNILLO 3/8        <58.00    >    58.00"), 1) << bytes.toStdString();
  EXPECT_EQ(bytes.count("TUERCA 3/8          <29.40    >    87.40"), 1) << bytes.toStdString();
  EXPECT_EQ(bytes.count("TORNILLO 3/8        <58.00    >   145.40"), 1) << bytes.toStdString();
  EXPECT_EQ(bytes.count("\x0C"), 3) << bytes.toStdString();
}

TEST_F(PuntoDeVentaForm, AnEmptyCodeRepeatsTheProductAboveAndF4GoesUpToItsQuantity) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  TPuntodeVenta &d = *f->Documento;
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  ASSERT_EQ(f->ItemsGrid->Row(), 2);
  Tecla(f, Qt::Key_Tab);  // nothing typed: the product above again
  EXPECT_EQ(f->ItemsGrid->Row(), 3);
  ASSERT_GE(d.Lineas.size(), 2);
  EXPECT_EQ(d.Lineas[1].Codigo, "P1");
  EXPECT_EQ(f->ItemsGrid->Cells(1, 2), "P1");
  // F4 on the empty new row: the row goes and the cursor is on the quantity above.
  Tecla(f, Qt::Key_F4);
  EXPECT_EQ(f->ItemsGrid->RowCount(), 3);
  EXPECT_EQ(d.Lineas.size(), 2);
  EXPECT_EQ(f->ItemsGrid->Row(), 2);
  EXPECT_EQ(f->ItemsGrid->Col(), 3);
  Teclas(f, "3");
  Tecla(f, Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(d.Lineas[1].Cantidad, 3);
  EXPECT_EQ(f->ItemsGrid->Row(), 3);
  EXPECT_EQ(f->ItemsGrid->Col(), 1);
  // Shift and the keypad's plus: one more of the line above.
  QTest::keyClick(Foco(f), Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(d.Lineas[1].Cantidad, 4);
  EXPECT_EQ(f->ItemsGrid->Cells(3, 2), "4.00");
  EXPECT_TRUE(dialogos.numbers().isEmpty());
}

// A cashier who may not sell without stock.
class CajeroSinExistenciaCero : public TUsuario {
 public:
  CajeroSinExistenciaCero() {
    codigo_ = QStringLiteral("ANA");
    opciones_ = QStringLiteral("FC,254,CN1,V1,1");  // every right but selling without stock
    conectado_ = true;
  }
};

// A quantity above the stock is refused with the reason, as the desk invoice gives it, and the
// cursor stays on the quantity whichever key tried to leave it.
TEST_F(PuntoDeVentaForm, AQuantityAboveTheStockIsRefusedWithItsMessage) {
  CajeroSinExistenciaCero cajero;
  contexto->Usuario = &cajero;
  for (const Qt::Key salida : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}) {
    SCOPED_TRACE(QKeySequence(salida).toString().toStdString());
    const qsizetype antes = dialogos.numbers().size();
    TPuntoDeVentaForm *f = Abrir();
    ASSERT_TRUE(f);
    TPuntodeVenta &d = *f->Documento;
    Teclas(f, "P1");
    Tecla(f, Qt::Key_Tab);
    Tecla(f, Qt::Key_F4);
    ASSERT_EQ(f->ItemsGrid->Col(), 3);
    Teclas(f, "150");  // 100 in stock
    Tecla(f, salida);
    EXPECT_EQ(dialogos.numbers().mid(antes), QList<int>{1136});
    EXPECT_EQ(f->ItemsGrid->Row(), 1);
    EXPECT_EQ(f->ItemsGrid->Col(), 3);
    ASSERT_GE(d.Lineas.size(), 1);
    EXPECT_DOUBLE_EQ(d.Lineas[0].Cantidad, 1);
    // What is typed next goes into the quantity, never over the product's code.
    Teclas(f, "2");
    EXPECT_EQ(f->ItemsGrid->Col(), 3);
    EXPECT_EQ(f->ItemsGrid->Cells(1, 1), "P1");
    EXPECT_EQ(d.Lineas[0].Codigo, "P1");
    delete f;
  }
  contexto->Usuario = &usuario;
}

// A product priced at the largest price a box takes sells one; 50 of them would pass the largest
// amount a document keeps, and are refused once, in the quantity's cell.
TEST_F(PuntoDeVentaForm, APriceTimesAQuantityPastTheLargestAmountIsRefusedOnceInTheCell) {
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
            "Impuesto, \"Exento de Impuesto\", Cantidad, \"Existencia Deposito 1\") VALUES "
            "('P9','P','GEN','BS','PROPIEDAD',999999999999,1,0,1,100,100)");
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  TPuntodeVenta &d = *f->Documento;
  Teclas(f, "P9");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F4);
  ASSERT_EQ(f->ItemsGrid->Col(), 3);
  Teclas(f, "50");
  Tecla(f, Qt::Key_Tab);
  EXPECT_EQ(dialogos.numbers(), QList<int>{2533});
  EXPECT_EQ(f->ItemsGrid->Col(), 3);
  ASSERT_GE(d.Lineas.size(), 1);
  EXPECT_DOUBLE_EQ(d.Lineas[0].Cantidad, 1);
  EXPECT_DOUBLE_EQ(d.Lineas[0].Total, 999999999999.0);
  delete f;
}

// A line discount below zero typed at the till (Ctrl+F5 on the last line) is refused by its cell
// at once with message 2842: the cell shows the line's 0.00 again, the total stays 87.40
// (58.00 + 29.40), the cursor stays in "Dcto." and the sale is paid and stored with both lines.
TEST_F(PuntoDeVentaForm, ANegativeLineDiscountIsRefusedInItsCellAndTheLineStays) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Teclas(f, "P2");
  Tecla(f, Qt::Key_Return);
  ASSERT_EQ(f->ItemsGrid->Row(), 3);
  Tecla(f, Qt::Key_F5, Qt::ControlModifier);
  ASSERT_EQ(f->ItemsGrid->Row(), 2);
  ASSERT_EQ(f->ItemsGrid->Col(), 6);
  Teclas(f, "-5");
  Tecla(f, Qt::Key_Tab);
  EXPECT_EQ(dialogos.numbers(), QList<int>{2842});
  EXPECT_EQ(f->ItemsGrid->Row(), 2);
  EXPECT_EQ(f->ItemsGrid->Col(), 6);
  EXPECT_EQ(f->ItemsGrid->Cells(6, 2), "0.00");
  EXPECT_EQ(f->Monto->text(), "Bs 87.40  ");
  ASSERT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_EQ(f->Documento->Lineas[1].DescuentoManual, 0);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(f->EEfectivo->ValorAlmacenado(), 87.4);
  Tecla(f, Qt::Key_F9);
  // Told once, at the cell (this data folder has no ticket layout: 1057 after the save).
  EXPECT_EQ(dialogos.numbers().count(2842), 1);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Total || '|' || Descuento FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"P1|50.0|0.0", "P2|29.4|0.0"}));
  EXPECT_EQ(Col("SELECT \"Total Operación\" || '|' || Efectivo FROM TRVTAS"), QStringList{"87.4|87.4"});
  delete f;
}

// At the payment page "-5" typed in the cash is refused as the box is left: 2532 once, the
// focus stays there, and nothing of the rest goes to the cheque. Corrected, F9 registers. The
// page's money boxes show their largest figures whole.
TEST_F(PuntoDeVentaForm, ANegativeCashIsRefusedAsItsBoxIsLeftAndNothingGoesToTheCheque) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Teclas(f, "P2");
  Tecla(f, Qt::Key_Return);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  ASSERT_EQ(Foco(f), f->EEfectivo);
  tarsel_test::ComprobarCifrasCompletas(f->Paginas->currentWidget());
  Tecla(f, Qt::Key_A, Qt::ControlModifier);
  Teclas(f, "-5");
  Tecla(f, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(dialogos.numbers(), QList<int>{2532});
  EXPECT_EQ(Foco(f), f->EEfectivo);
  EXPECT_DOUBLE_EQ(f->EEfectivo->ValorAlmacenado(), 87.4);
  EXPECT_EQ(f->ECheque->ValorAlmacenado(), 0);
  Tecla(f, Qt::Key_A, Qt::ControlModifier);
  Teclas(f, "87.4");
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(dialogos.numbers().count(2532), 1);
  EXPECT_EQ(Col("SELECT \"Total Operación\" || '|' || Efectivo || '|' || Cheque FROM TRVTAS"), QStringList{"87.4|87.4|0.0"});
  delete f;
}

// Ctrl+Shift and the keypad's "+" add one to the line above; beyond the stock the cashier is
// told why nothing changed.
TEST_F(PuntoDeVentaForm, OneMoreAboveTheStockWithCtrlShiftPlusIsRefusedWithItsMessage) {
  CajeroSinExistenciaCero cajero;
  contexto->Usuario = &cajero;
  datos.Sql("UPDATE TBINVENT SET Cantidad = 2, \"Existencia Deposito 1\" = 2 WHERE Id = 'P1'");
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  TPuntodeVenta &d = *f->Documento;
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  const Qt::KeyboardModifiers mas = Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier;
  Tecla(f, Qt::Key_Plus, mas);
  ASSERT_GE(d.Lineas.size(), 1);
  EXPECT_DOUBLE_EQ(d.Lineas[0].Cantidad, 2);
  EXPECT_TRUE(dialogos.numbers().isEmpty());
  Tecla(f, Qt::Key_Plus, mas);
  EXPECT_EQ(dialogos.numbers(), QList<int>{1136});
  EXPECT_DOUBLE_EQ(d.Lineas[0].Cantidad, 2);
  EXPECT_EQ(f->ItemsGrid->Cells(3, 1), FormatearMonto(2));
  delete f;
  contexto->Usuario = &usuario;
}

TEST_F(PuntoDeVentaForm, TheToolBarComesBackWhereAndAsTheCashierLeftIt) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->SeccionBarra, "BarraPuntoVenta " + usuario.CodigoUsuario());
  EXPECT_EQ(f->toolBarArea(f->BarraPuntoDeVenta), Qt::TopToolBarArea);
  EXPECT_FALSE(f->EnBarra(f->PendienteBtn));
  // Dragged to the left side, "Pendiente" shown and "Caja" left out.
  f->addToolBar(Qt::LeftToolBarArea, f->BarraPuntoDeVenta);
  f->BarraPuntoDeVenta->addAction(f->PendienteBtn);
  f->BarraPuntoDeVenta->removeAction(f->MenuControlCaja);
  f->close();
  QApplication::processEvents();
  EXPECT_FALSE(datos.Ini(f->SeccionBarra, "Posicion").isEmpty());
  TPuntoDeVentaForm *g = Abrir();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->toolBarArea(g->BarraPuntoDeVenta), Qt::LeftToolBarArea);
  EXPECT_TRUE(g->EnBarra(g->PendienteBtn));
  EXPECT_FALSE(g->EnBarra(g->MenuControlCaja));
  EXPECT_EQ(g->BarraPuntoDeVenta->actions().last(), g->PendienteBtn);
  // An item the bar does not show still answers its key: Ctrl+F5 goes to the discount above.
  ASSERT_FALSE(g->EnBarra(g->DescuentoLineaBtn));
  Teclas(g, "P1");
  Tecla(g, Qt::Key_Tab);
  Tecla(g, Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(g->ItemsGrid->Row(), 1);
  EXPECT_EQ(g->ItemsGrid->Col(), 6);
}

TEST_F(PuntoDeVentaForm, ASecondF9WhileTheFirstRegistersDoesNothing) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  int llamadas = 0;
  f->Documento->PasoGrabacion = [&](const char *paso) {
    if (QByteArray(paso) == "caja") {
      ++llamadas;
      f->RegistrarBtnClick();  // arrives while the first one saves
    }
  };
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(llamadas, 1);
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRVTAS"), QStringList{"1"});
}

TEST_F(PuntoDeVentaForm, ACentShortIsRefusedWithTheCashBackToZeroAndNothingWritten) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  Teclas(f, "57.99");
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(dialogos.numbers(), QList<int>{1024});
  EXPECT_EQ(f->Paginas->currentIndex(), 1);
  EXPECT_EQ(f->EEfectivo->ValorAlmacenado(), 0);
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRVTAS"), QStringList{"0"});
  // A cheque beyond the total would give its change out of the drawer: refused, the page stays.
  f->ECheque->SetValue(60);
  f->ENumeroCheque->setText("123");
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(dialogos.numbers(), (QList<int>{1024, 2561}));
  EXPECT_EQ(f->Paginas->currentIndex(), 1);
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRVTAS"), QStringList{"0"});
  f->ECheque->SetValue(0);
  // F9 works again afterwards.
  Teclas(f, "58");
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRVTAS"), QStringList{"1"});
}

// A figure no box holds (1e400) typed in the cash is dropped without a word by "ESC · Regresar"
// clicked and by Esc, as every "Cancelar" drops what its box holds: the sale is back on its
// lines, and the page comes again. The till alone (`tarsel PV`) and opened from the menu inside
// the main window's area alike: there a click on a button that takes no focus gives it to the
// window's frame first, which is no leaving of the box.
TEST_F(PuntoDeVentaForm, RegresarAndEscLeaveThePaymentPageWithoutAWordWhateverTheCashHolds) {
  OlvidarComandosMenu();
  RegistrarPuntoVenta();
  const TComandoMenu menu = ComandoMenu(QStringLiteral("mnPuntoVenta"));
  QMainWindow principal;
  auto *area = new QMdiArea(&principal);
  principal.setCentralWidget(area);
  principal.resize(1024, 768);
  int ventas = 0;
  for (const bool enArea : {false, true})
    for (const bool conEsc : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(enArea ? "from the menu" : "alone", conEsc ? "Esc" : "ESC · Regresar").toStdString());
      TPuntoDeVentaForm *f = nullptr;
      if (enArea) {
        ASSERT_TRUE(tarsel_test::ActivarVentana(&principal));
        ASSERT_TRUE(menu.ejecutar(menu.crear(&principal)));
        ASSERT_EQ(area->subWindowList().size(), 1);
        f = qobject_cast<TPuntoDeVentaForm *>(area->subWindowList().first()->widget());
      } else {
        f = Abrir();
      }
      ASSERT_TRUE(f);
      ASSERT_TRUE(tarsel_test::ActivarVentana(f));
      ASSERT_TRUE(QTest::qWaitFor([f] { return f->isAncestorOf(QApplication::focusWidget()); }, tarsel_test::kPlazoVentanaMs));
      // Typed through the window system, as the keyboard does.
      tarsel_test::TeclasDelTeclado(QStringLiteral("P1\t"));
      QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F9);
      ASSERT_EQ(f->Paginas->currentIndex(), 1);
      ASSERT_EQ(Foco(f), f->EEfectivo);
      QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A, Qt::ControlModifier);
      tarsel_test::TeclasDelTeclado(QStringLiteral("1e400"));
      ASSERT_EQ(f->EEfectivo->text(), "1e400");
      const qsizetype antes = dialogos.numbers().size();
      if (conEsc) QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
      else tarsel_test::Clic(f->RegresarBtn);
      QApplication::processEvents();
      EXPECT_EQ(dialogos.numbers().mid(antes), QList<int>{});
      EXPECT_EQ(f->Paginas->currentIndex(), 0);
      // The page comes again and takes a good figure.
      Tecla(f, Qt::Key_F9);
      ASSERT_EQ(f->Paginas->currentIndex(), 1);
      ASSERT_EQ(Foco(f), f->EEfectivo);
      Tecla(f, Qt::Key_A, Qt::ControlModifier);
      Teclas(f, "58");
      Tecla(f, Qt::Key_F9);
      EXPECT_EQ(f->Paginas->currentIndex(), 0);
      ++ventas;
      if (enArea) {
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      } else {
        delete f;
      }
    }
  OlvidarComandosMenu();
  EXPECT_EQ(Col("SELECT CAST(Efectivo * 100 AS INTEGER) FROM TRVTAS"), QStringList(ventas, "5800"));
}

// No payment box is ever blank: Tab from a cash that covers the sale goes on through "Cheque"
// (nothing left for it), which then reads 0.00 as every box without the focus does, and the box
// where the keyboard stops shows its 0.00 too, selected, to be typed over.
TEST_F(PuntoDeVentaForm, TheChequeAndTheCardPassedWithTabShowTheirZero) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  ASSERT_EQ(Foco(f), f->EEfectivo);
  Tecla(f, Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), f->ECheque);
  for (TCustomNumEdit *caja : {static_cast<TCustomNumEdit *>(f->ECheque), static_cast<TCustomNumEdit *>(f->ETarjeta)}) {
    SCOPED_TRACE(caja == f->ECheque ? "Cheque" : "Tarjeta");
    EXPECT_EQ(caja->ValorAlmacenado(), 0);
    if (caja->hasFocus()) {
      EXPECT_EQ(caja->text(), "0.00");
      EXPECT_EQ(caja->selectedText(), "0.00");
    } else {
      // Out of its editing state a box paints its figure in its format ("0.00").
      EXPECT_FALSE(caja->Editando());
    }
  }
  // What is typed there replaces the zero.
  if (f->ETarjeta->hasFocus()) {
    Teclas(f, "5");
    EXPECT_EQ(f->ETarjeta->text(), "5");
  }
  delete f;
}

TEST_F(PuntoDeVentaForm, ADiscountAndAFreightTypedAsPercentsCarryTheTaxTotalAndCashIntoTheSave) {
  // 50.00 at 16 %: a 10 % discount leaves 45.00 net, 7.20 tax, 52.20; a 2 % freight (1.00 on
  // the gross) makes it 46.00 net, 7.36 tax, 53.36. The cash follows the total each time.
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(f->ETotalItems->ValorAlmacenado(), 50);
  EXPECT_DOUBLE_EQ(f->EImpuesto->ValorAlmacenado(), 8);
  EXPECT_DOUBLE_EQ(f->ETotalOperacion->ValorAlmacenado(), 58);
  auto teclear = [&](TRxCalcEdit *caja, const QString &texto) {
    ASSERT_TRUE(tarsel_test::EnfocarCaja(caja));
    caja->selectAll();
    Teclas(f, texto);
    Tecla(f, Qt::Key_Tab);
  };
  teclear(f->EPorcSegundoDescuento, "10");
  EXPECT_DOUBLE_EQ(f->ESegundoDescuento->ValorAlmacenado(), 5);
  EXPECT_DOUBLE_EQ(f->ETotalNeto->ValorAlmacenado(), 45);
  EXPECT_DOUBLE_EQ(f->EImpuesto->ValorAlmacenado(), 7.2);
  EXPECT_DOUBLE_EQ(f->EPorcImpuesto->ValorAlmacenado(), 16);
  EXPECT_DOUBLE_EQ(f->ETotalOperacion->ValorAlmacenado(), 52.2);
  EXPECT_DOUBLE_EQ(f->EEfectivo->ValorAlmacenado(), 52.2);
  teclear(f->EPorcFlete, "2");
  EXPECT_DOUBLE_EQ(f->EFlete->ValorAlmacenado(), 1);
  EXPECT_DOUBLE_EQ(f->ETotalNeto->ValorAlmacenado(), 46);
  EXPECT_DOUBLE_EQ(f->EImpuesto->ValorAlmacenado(), 7.36);
  EXPECT_DOUBLE_EQ(f->ETotalOperacion->ValorAlmacenado(), 53.36);
  EXPECT_DOUBLE_EQ(f->EEfectivo->ValorAlmacenado(), 53.36);
  EXPECT_EQ(f->Monto->text(), "Bs 53.36  ");
  f->EEfectivo->setFocus();
  QApplication::processEvents();
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(Col("SELECT Efectivo || '|' || \"Total Operación\" FROM TRVTAS"), QStringList{"53.36|53.36"});
}

// A non-contributor's basket: 6 units out of a box of 12 at 12 + 16 % = 13.92 each (83.52), 2.25
// of a product sold in fractions at 12.50 + 16 % = 14.50 (32.625, a half cent up: 32.63) and 3 of
// a product priced at 2.40 $ with the dollar at 36.50 Bs: 87.60 + 16 % = 101.616 each (304.848:
// 304.85). 421.00 in all, the tax inside the prices. Kept pending with Ctrl+F9, loaded again with
// F8 and paid: 5 % off is 21.05 and 2 % freight 8.42, so 408.37 with no tax on top, which holds
// 408.37 / 1.16 = 352.04 net; a card of 200 and 250 in cash leave 41.63 of change and 208.37 of
// cash in the drawer.
TEST_F(PuntoDeVentaForm, ANonContributorsBasketKeptPendingThenPaidWithPercentsCardAndCash) {
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\") VALUES "
            "('NC9','Bodega Nueve','NC','1')");
  datos.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('US','Dólar',36.5,0)");
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Precio empaque\", "
            "\"Cantidad detallado\", \"Vender al Detal\", Unidad, \"Unidad detllado\", \"Costo actual\", \"Costo promedio\", "
            "Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES "
            "('DT','P','GEN','BS','CLAVOS CAJA',120,12,12,'T','CAJA','UND',60,60,16,10,10)");
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", Fraccionado, "
            "\"Costo actual\", \"Costo promedio\", Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES "
            "('FR','P','GEN','BS','CABLE METRO',12.5,'T',6,6,16,100,100), "
            "('US','P','GEN','US','BROCA IMPORTADA',2.4,'F',1.5,1.5,16,100,100)");
  plat::IniFile::Write(QDir(datos.Carpeta()).filePath("control.ini"), "Descuento Facturas", "ClientePuntoVenta", "NC9");
  ModoTextoTicket();
  AbrirDisplay();
  ASSERT_TRUE(DisplayAbierto());
  display.readAll(300);
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  for (const auto &[codigo, cantidad] : {std::pair{"DT", "6"}, {"FR", "2.25"}, {"US", "3"}}) {
    Teclas(f, QString::fromLatin1(codigo));
    Tecla(f, Qt::Key_Tab);
    Tecla(f, Qt::Key_F4);
    Teclas(f, QString::fromLatin1(cantidad));
    Tecla(f, Qt::Key_Tab);
  }
  EXPECT_EQ(f->Monto->text(), "Bs 421.00  ");
  // Each line with its tax and the running total.
  const QByteArray lineas = display.readAll();
  EXPECT_GE(lineas.indexOf("<83.52    >    83.52"), 0) << lineas.toStdString();
  EXPECT_GE(lineas.indexOf("<32.63    >   116.15"), 0) << lineas.toStdString();
  EXPECT_GE(lineas.indexOf("<304.85   >   421.00"), 0) << lineas.toStdString();
  Tecla(f, Qt::Key_F9, Qt::ControlModifier);
  ASSERT_EQ(Col("SELECT Documento || '|' || Status || '|' || \"Total Operación\" FROM TRVTAS"),
            QStringList{"*000000000|T|421.0"});
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRCAJDIA"), QStringList{"0"});
  EXPECT_EQ(Col("SELECT Cantidad FROM TBINVENT WHERE Id = 'FR'"), QStringList{"100"});

  // F8, the pending invoices, its number.
  tarsel_test::EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *c) {
    c->Tipos->buttons().at(2)->click();
    c->EDocumento->setText("*000000000");
    c->AceptarBtn->click();
  });
  Tecla(f, Qt::Key_F8);
  // The offscreen platform gives the keyboard back to no window when a dialog closes.
  ASSERT_TRUE(tarsel_test::ActivarVentana(f));
  ASSERT_EQ(f->Documento->Lineas.size(), 3);
  EXPECT_EQ(f->windowTitle(), "* Factura Temporal *000000000 - [Bodega Nueve]");
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(f->ETotalItems->ValorAlmacenado(), 421);
  EXPECT_DOUBLE_EQ(f->EImpuesto->ValorAlmacenado(), 0);
  EXPECT_DOUBLE_EQ(f->ETotalOperacion->ValorAlmacenado(), 421);
  EXPECT_TRUE(display.readAll().contains("TOTAL         421.00"));
  auto teclear = [&](TRxCalcEdit *caja, const QString &texto) {
    ASSERT_TRUE(tarsel_test::EnfocarCaja(caja));
    caja->selectAll();
    Teclas(f, texto);
    Tecla(f, Qt::Key_Tab);
  };
  teclear(f->EPorcSegundoDescuento, "5");
  teclear(f->EPorcFlete, "2");
  EXPECT_DOUBLE_EQ(f->ESegundoDescuento->ValorAlmacenado(), 21.05);
  EXPECT_DOUBLE_EQ(f->EFlete->ValorAlmacenado(), 8.42);
  EXPECT_DOUBLE_EQ(f->ETotalNeto->ValorAlmacenado(), 408.37);
  EXPECT_DOUBLE_EQ(f->EImpuesto->ValorAlmacenado(), 0);
  EXPECT_DOUBLE_EQ(f->ETotalOperacion->ValorAlmacenado(), 408.37);
  EXPECT_DOUBLE_EQ(f->EEfectivo->ValorAlmacenado(), 408.37);
  EXPECT_EQ(f->Monto->text(), "Bs 408.37  ");
  // 250 in cash; the cheque offers the 158.37 left and is left at 0; the card offers them too
  // and takes 200, then its number.
  teclear(f->EEfectivo, "250");
  EXPECT_EQ(Foco(f), f->ECheque);
  EXPECT_DOUBLE_EQ(f->ECheque->ValorAlmacenado(), 158.37);
  Teclas(f, "0");
  Tecla(f, Qt::Key_Tab);
  EXPECT_EQ(Foco(f), f->ETarjeta);
  EXPECT_DOUBLE_EQ(f->ETarjeta->ValorAlmacenado(), 158.37);
  Teclas(f, "200");
  Tecla(f, Qt::Key_Tab);
  EXPECT_EQ(Foco(f), f->ENumeroTarjeta);
  Teclas(f, "4111");
  Tecla(f, Qt::Key_F9);
  for (const plat::MessageRequest &m : dialogos.shown()) ADD_FAILURE() << m.number << " " << m.text.toStdString();
  EXPECT_TRUE(display.readAll().contains("SU CAMBIO      41.63GRACIAS POR COMPRAR "));
  EXPECT_EQ(f->TextoMonto->text(), "Vuelto");
  EXPECT_EQ(f->Monto->text(), "Bs 41.63  ");

  // Stored in whole cents: the net 408.37 / 1.16 = 352.0431 as 352.04, the tax inside the rest,
  // 56.33; each line's net likewise (32.63 / 1.16 = 28.1293, 304.85 / 1.16 = 262.8017).
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Status || '|' || Descuento || '|' || Flete || '|' || "
                "\"Total Factura\" || '|' || Impuesto || '|' || \"Total Operación\" || '|' || ROUND(\"Base imponible\", 6) "
                "|| '|' || Efectivo || '|' || Tarjeta || '|' || Costo FROM TRVTAS"),
            QStringList{"0000000001|FCN|R|21.05|8.42|408.37|0.0|408.37|352.04|208.37|200.0|207.75"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Precio || '|' || Cantidad || '|' || Total || '|' || Impuesto || '|' || "
                "ROUND(\"Total Sin Imp.\", 6) || '|' || Costo || '|' || Status FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"DT|13.92|6.0|83.52|0.0|72.0|30.0|R", "FR|14.5|2.25|32.63|0.0|28.13|13.5|R",
                         "US|101.616|3.0|304.85|0.0|262.8|164.25|R"}));
  EXPECT_EQ(Col("SELECT Efectivo || '|' || Tarjeta || '|' || Contado || '|' || \"Monto Total\" || '|' || "
                "ROUND(\"Monto Sin Impuesto\", 6) || '|' || ROUND(\"Contado sin Impuesto\", 6) FROM TRCAJDIA"),
            QStringList{"208.37|200.0|408.37|408.37|352.04|352.04"});
  EXPECT_EQ(Col("SELECT \"Tipo impuesto\" || '|' || \"Total con impuesto\" || '|' || ROUND(\"Base imp. no contrib.\", 6) || "
                "'|' || ROUND(\"Impuesto no contrib.\", 6) FROM TRLIBROS"),
            QStringList{"NC|408.37|352.04|56.33"});
  EXPECT_EQ(Col("SELECT Id || '|' || Cantidad || '|' || IFNULL(Unidades, 0) FROM TBINVENT WHERE Id IN ('DT','FR','US') "
                "ORDER BY Id"),
            (QStringList{"DT|9.0|6.0", "FR|97.75|0", "US|97.0|0"}));
}

// A product sold by "UND", the unit a product is given when none is typed: its "Und." cell shows
// it whole in the grid's bold letters. The cell's text starts one "0" in from the left edge and
// the grid line takes a pixel.
TEST_F(PuntoDeVentaForm, TheUnitCellShowsUNDWhole) {
  datos.Sql("UPDATE TBINVENT SET Unidad = 'UND'");
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Return);
  ASSERT_EQ(f->ItemsGrid->Cells(4, 1), "UND");
  const QFontMetrics m(f->ItemsGrid->font());
  EXPECT_GE(f->ItemsGrid->ColWidths(4), m.horizontalAdvance(QLatin1Char('0')) + m.horizontalAdvance("UND") + 1);
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("punto_venta_und.png"));
}

// The widest whole quantity a line takes, 999,999,999, typed on a till's smallest screen: its
// column widens to show it whole with its separators, the figures beside it stay whole and in
// view, and the description gives way.
TEST_F(PuntoDeVentaForm, TheQuantityColumnShowsTheWidestQuantityALineTakesWhole) {
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 1, Cantidad = 1000000000, \"Existencia Deposito 1\" = 1000000000 "
            "WHERE Id = 'P1'");
  TPuntoDeVentaForm *f = Abrir(QSize(800, 600));
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F4);
  ASSERT_EQ(f->ItemsGrid->Col(), 3);
  Teclas(f, "999999999");
  Tecla(f, Qt::Key_Tab);
  for (const plat::MessageRequest &m : dialogos.shown()) ADD_FAILURE() << m.number << " " << m.text.toStdString();
  EXPECT_EQ(f->ItemsGrid->TextoMostrado(3, 1), "999,999,999.00");
  EXPECT_EQ(f->ItemsGrid->TextoMostrado(8, 1), "999,999,999.00");
  QApplication::processEvents();
  tarsel_test::ComprobarCifrasDeRejilla(f->ItemsGrid);
}

}  // namespace

namespace {

TEST_F(PuntoDeVentaForm, ACreditDueDateBeyondTheCustomersDaysIsRefusedThenHeldToThem) {
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\", \"Días de crédito\", "
            "\"Límite de crédito\") VALUES ('NC1','Cliente Crédito','NC','1',30,10000)");
  plat::IniFile::Write(datos.Control(), "Descuento Facturas", "ClientePuntoVenta", "NC1");
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P2");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  ASSERT_TRUE(f->PanelCredito->isVisibleTo(f));
  const QDate emision = f->Documento->Emision.date();
  f->EEfectivo->SetValue(9.4);
  f->ECredito->SetValue(20);
  f->EVence->setEnabled(true);
  f->EVence->setDate(emision.addDays(45));
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(dialogos.numbers(), QList<int>{1108});
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRVTAS"), QStringList{"0"});
  // Leaving the box holds the date to the 30 days the customer has.
  f->EVence->setFocus();
  f->ENota->setFocus();
  EXPECT_EQ(f->EVence->date(), emision.addDays(30));
  Tecla(f, Qt::Key_F9);
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || Efectivo || '|' || Crédito FROM TRVTAS"), QStringList{"FCR|9.4|20.0"});
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" FROM TRCXC"), QStringList{"0000000001|FCR"});
}

// A customer withholding 3 % whose prices hold the tax buys one P1, 58.00; the page proposes 3 %
// of it, 1.74, and the 56.26 left in cash. The cashier clicks "Retención", types 0, clicks the
// cash and types 58: no change on the screen nor on the pole display, and the header and the
// cash row keep the 58.00 in cash and no retention, as the page showed them.
TEST_F(PuntoDeVentaForm, ARetentionTypedAsZeroGivesNoChangeAndKeepsTheCashAsTyped) {
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\", \"% Retención\") "
            "VALUES ('NR3','Retenedor Tres','NC','1',3)");
  plat::IniFile::Write(datos.Control(), "Descuento Facturas", "ClientePuntoVenta", "NR3");
  // The till's receipt format in text mode, for the receipt printer.
  ModoTextoTicket();
  AbrirDisplay();
  ASSERT_TRUE(DisplayAbierto());
  display.readAll(300);
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  EXPECT_EQ(f->Monto->text(), "Bs 58.00  ");
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  ASSERT_TRUE(f->PanelRetencion->isVisibleTo(f));
  EXPECT_DOUBLE_EQ(f->ERetencion->ValorAlmacenado(), 1.74);
  EXPECT_DOUBLE_EQ(f->EEfectivo->ValorAlmacenado(), 56.26);
  auto teclear = [&](TCustomNumEdit *caja, const QString &texto) {
    QTest::mouseClick(caja, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Foco(f), caja);
    Tecla(f, Qt::Key_A, Qt::ControlModifier);
    Teclas(f, texto);
    Tecla(f, Qt::Key_Tab);
  };
  teclear(f->ERetencion, "0");
  teclear(f->EEfectivo, "58");
  const double retencion = f->ERetencion->ValorAlmacenado(), efectivo = f->EEfectivo->ValorAlmacenado();
  EXPECT_DOUBLE_EQ(retencion, 0);
  EXPECT_DOUBLE_EQ(efectivo, 58);
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("punto_venta_retencion_cero.png"));
  Tecla(f, Qt::Key_F9);
  for (const plat::MessageRequest &m : dialogos.shown()) ADD_FAILURE() << m.number << " " << m.text.toStdString();
  const QByteArray bytes = display.readAll();
  EXPECT_TRUE(bytes.contains("SU CAMBIO       0.00GRACIAS POR COMPRAR ")) << bytes.toStdString();
  EXPECT_EQ(f->TextoMonto->text(), "Vuelto");
  EXPECT_EQ(f->Monto->text(), "Bs 0.00  ");
  const QString pantalla = QStringLiteral("%1|%1|%2").arg(efectivo).arg(retencion);
  EXPECT_EQ(Col("SELECT Efectivo || '|' || Contado || '|' || \"Retención\" FROM TRVTAS"),
            QStringList{"58.0|58.0|0.0"});
  EXPECT_EQ(Col("SELECT Efectivo || '|' || Contado || '|' || \"Retención\" FROM TRCAJDIA"),
            QStringList{"58.0|58.0|0.0"});
  EXPECT_EQ(pantalla, QStringLiteral("%1|%1|%2")
                          .arg(Col("SELECT Efectivo FROM TRVTAS").value(0).toDouble())
                          .arg(Col("SELECT \"Retención\" FROM TRVTAS").value(0).toDouble()));
}

}  // namespace

namespace {

// In the main window's document area the till's own keys win over the main window's short
// cuts: Ctrl+F1 is the price checker, not the main window's "Acerca de...".
TEST_F(PuntoDeVentaForm, InTheDocumentAreaTheTillsKeysWinOverTheMainWindowsShortCuts) {
  OlvidarComandosMenu();
  RegistrarPuntoVenta();
  const TComandoMenu c = ComandoMenu(QStringLiteral("mnPuntoVenta"));
  QMainWindow principal;
  auto *area = new QMdiArea(&principal);
  principal.setCentralWidget(area);
  int acercaDe = 0;
  auto *acerca = new QAction(QStringLiteral("Acerca de..."), &principal);
  acerca->setShortcut(QKeySequence(QStringLiteral("Ctrl+F1")));
  principal.addAction(acerca);
  QObject::connect(acerca, &QAction::triggered, [&] { ++acercaDe; });
  principal.show();
  principal.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
  ASSERT_TRUE(c.ejecutar(c.crear(&principal)));
  ASSERT_EQ(area->subWindowList().size(), 1);
  auto *f = qobject_cast<TPuntoDeVentaForm *>(area->subWindowList().first()->widget());
  ASSERT_TRUE(f);
  QString abierta;
  QTimer::singleShot(0, [&] {
    if (QWidget *m = QApplication::activeModalWidget()) {
      abierta = QString::fromLatin1(m->metaObject()->className());
      m->close();
    }
  });
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco && f->isAncestorOf(foco));
  QTest::keyClick(foco, Qt::Key_F1, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(acercaDe, 0);
  EXPECT_EQ(abierta, "TConsultorPrecioForm");
  area->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  OlvidarComandosMenu();
}

TEST_F(PuntoDeVentaForm, TheMenuOpensTheTillInTheDocumentArea) {
  AbrirDisplay();
  display.readAll(300);
  OlvidarComandosMenu();
  RegistrarPuntoVenta();
  const TComandoMenu c = ComandoMenu(QStringLiteral("mnPuntoVenta"));
  ASSERT_TRUE(c.Definido());
  ASSERT_TRUE(BuscarItemMenu(QStringLiteral("mnPuntoVenta"))->verificaMes);
  QMainWindow principal;
  auto *area = new QMdiArea(&principal);
  principal.setCentralWidget(area);
  principal.show();
  // A window system without a window manager (Xvfb) activates only what is asked to be.
  principal.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
  // Every way the till's window closes: Esc in the grid, the frame's close, the document area
  // closing its windows. Nothing the closing sets off (the focus leaving the grid, the frame
  // going) says the till is open after it says it is closed.
  enum Cierre { Esc, Marco, Area };
  for (const Cierre cierre : {Esc, Marco, Area}) {
    SCOPED_TRACE(cierre);
    QObject *modulo = c.crear(&principal);
    ASSERT_TRUE(modulo);
    ASSERT_TRUE(c.ejecutar(modulo));
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow *marco = area->subWindowList().first();
    auto *f = qobject_cast<TPuntoDeVentaForm *>(marco->widget());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Documento.data(), modulo);
    EXPECT_EQ(f->Documento->IDCliente, "CN1");
    area->setActiveSubWindow(marco);
    (void)QTest::qWaitFor([&] { return f->ItemsGrid->isAncestorOf(QApplication::focusWidget()); }, 10000);
    ASSERT_TRUE(f->ItemsGrid->isAncestorOf(QApplication::focusWidget()));
    display.readAll(200);
    QPointer<QObject> documento = modulo;
    switch (cierre) {
      case Esc: QTest::keyClick(f->ItemsGrid->InplaceEditor(), Qt::Key_Escape); break;
      case Marco: marco->close(); break;
      case Area: area->closeAllSubWindows(); break;
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(documento.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    // The closing words, however long the display port takes; then a moment more for anything
    // after them, which must not come.
    const QByteArray cerrando("DISCULPE...         CAJA CERRADA        ");
    QByteArray mostrado;
    (void)QTest::qWaitFor([&] { return (mostrado += display.readAll(0)).contains(cerrando); }, 10000);
    QTest::qWait(100);
    mostrado += display.readAll(200);
    const qsizetype cerrada = mostrado.lastIndexOf("DISCULPE...         CAJA CERRADA        ");
    EXPECT_GE(cerrada, 0) << mostrado.toStdString();
    // The closing words are the last the display got.
    EXPECT_TRUE(mostrado.endsWith("DISCULPE...         CAJA CERRADA        ")) << mostrado.toStdString();
  }
  OlvidarComandosMenu();
}

}  // namespace

namespace {

TEST_F(PuntoDeVentaForm, EscWithLinesAsksAndNoKeepsTheSale) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  QPointer<TPuntoDeVentaForm> forma = f;
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  dialogos.reply(1144, plat::Button::No);
  Tecla(f, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(dialogos.numbers(), QList<int>{1144});
  ASSERT_FALSE(forma.isNull());
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->ItemsGrid->Cells(1, 1), "P1");
  // "Yes" closes the till.
  dialogos.reply(1144, plat::Button::Yes);
  Tecla(f, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(forma.isNull());
}

// Closing that arrives while the sale registers (the save lets the window's events through: the
// frame's close button, the window manager's) neither asks nor closes: the till stays with its
// sale, which is saved.
TEST_F(PuntoDeVentaForm, ClosingWhileTheSaleRegistersNeitherAsksNorCloses) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  QPointer<TPuntoDeVentaForm> forma = f;
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  dialogos.reply(1144, plat::Button::Yes);
  bool cerrada = true;
  f->Documento->PasoGrabacion = [&](const char *paso) {
    if (QByteArray(paso) == "caja") cerrada = f->close();
  };
  Tecla(f, Qt::Key_F9);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(cerrada);
  EXPECT_FALSE(dialogos.numbers().contains(1144));
  ASSERT_FALSE(forma.isNull());
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRVTAS"), QStringList{"1"});
}

}  // namespace

namespace {

TEST_F(PuntoDeVentaForm, AloneTheTillIsTheRunsWindowAndClosingItEndsTheLoop) {
  bool vista = false;
  QTimer::singleShot(0, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *f = qobject_cast<TPuntoDeVentaForm *>(w); f && f->isVisible()) {
        vista = f->Documento && f->Documento->Independiente && f->parentWidget() == nullptr;
        f->close();
      }
  });
  // Ends a loop the till failed to end; gone with the test. Its clock runs from before the till
  // is built, which a loaded machine can take seconds over, so it is only reached by a fault.
  QTimer guardia;
  guardia.setSingleShot(true);
  QObject::connect(&guardia, &QTimer::timeout, [] { QApplication::exit(7); });
  guardia.start(3 * tarsel_test::kPlazoVentanaMs);
  EXPECT_EQ(EjecutarPuntoVentaIndependiente(), 0);
  EXPECT_TRUE(vista);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<TPuntoDeVentaForm *>(w));
}

}  // namespace

namespace {

TEST_F(PuntoDeVentaForm, CtrlF9KeepsTheSalePendingWithoutDrawerAndStartsTheNext) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9, Qt::ControlModifier);
  EXPECT_EQ(Col("SELECT Documento || '|' || Status FROM TRVTAS"), QStringList{"*000000000|T"});
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRCAJDIA"), QStringList{"0"});
  EXPECT_TRUE(gaveta.readAll(200).isEmpty());
  EXPECT_EQ(f->ItemsGrid->RowCount(), 2);
  EXPECT_EQ(f->Paginas->currentIndex(), 0);
  EXPECT_EQ(f->TextoMonto->text(), "Total");
}

}  // namespace

// ---- The sales dialogs from the till's keys --------------------------------------------------

namespace {

// Answers the modal windows as they come, with keys only: each step is offered the window on top
// and says whether it was the one it waited for; any other window is closed and counted. A fresh timer per look, so that a window opened
// from inside a step (a supervisor's key asked while the customer's box is left) is answered too.
class Guion {
 public:
  using Paso = std::function<bool(QWidget *)>;
  explicit Guion(QList<Paso> pasos) : pasos_(std::move(pasos)) { Mirar(); }
  ~Guion() { *vivo_ = false; }
  // Every step taken and no other window shown.
  bool Completo() const { return pasos_.isEmpty() && Inesperadas.isEmpty(); }
  QStringList Vistas;       // the windows that were answered, by class
  QStringList Inesperadas;  // windows no step waited for, closed at once

 private:
  void Mirar() {
    auto vivo = vivo_;
    QTimer::singleShot(5, [this, vivo] {
      if (!*vivo) return;
      Mirar();
      QWidget *m = QApplication::activeModalWidget();
      if (m == nullptr) return;
      // Keys go to a window only once it is the active one (offscreen, a window under a closed
      // one is not made active again by itself).
      if (!m->isActiveWindow()) {
        m->activateWindow();
        return;
      }
      const QString clase = QString::fromLatin1(m->metaObject()->className());
      // The step is taken off first: a window it opens is the next step's.
      const Paso paso = pasos_.isEmpty() ? Paso() : pasos_.takeFirst();
      if (paso && paso(m)) {
        Vistas << clase;
        return;
      }
      if (paso) pasos_.prepend(paso);
      // Left open it would wait for a person for ever.
      Inesperadas << clase;
      if (auto *d = qobject_cast<QDialog *>(m)) d->reject();
    });
  }
  QList<Paso> pasos_;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

// A step for dialog T: the keys are typed into the widget that has its focus.
template <class T>
Guion::Paso En(std::function<void(T *)> hacer) {
  return [hacer](QWidget *w) {
    auto *d = qobject_cast<T *>(w);
    if (d == nullptr) return false;
    hacer(d);
    return true;
  };
}

void Escribir(QWidget *d, const QString &texto) {
  QWidget *w = d->focusWidget() ? d->focusWidget() : d;
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, texto);
}

void Responder(QWidget *d, Qt::Key k) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, k); }

class PuntoDeVentaDialogos : public PuntoDeVentaForm {
 protected:
  void SetUp() override {
    PuntoDeVentaForm::SetUp();
    datos.Sql("INSERT INTO TBVENDED (Id, Nombre) VALUES ('V2','Vendedor Dos')");
    datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\") VALUES "
              "('CN2','Bodega Dos','CN','1'), ('CK','Cliente Con Clave','CN','1')");
    plat::Table t(datos.Carpeta(), QStringLiteral("TBCLIENT"));
    t.open();
    ASSERT_TRUE(t.findKey({QStringLiteral("CK")}));
    t.edit();
    t.field(QStringLiteral("Requiere Clave")).setBoolean(true);
    t.post();
  }
  void SinPredeterminados() {
    const QString control = QDir(datos.Carpeta()).filePath("control.ini");
    plat::IniFile::Write(control, "Descuento Facturas", "ClientePuntoVenta", "");
    plat::IniFile::Write(control, "Descuento Facturas", "VendedorPuntoVenta", "");
  }
};

TEST_F(PuntoDeVentaDialogos, WithoutDefaultsTheStartAsksTheCustomerThenTheVendorInTheirDialogs) {
  SinPredeterminados();
  bool enCodigo = false;
  Guion guion({En<TInfoClienteForm>([&](TInfoClienteForm *d) {
                 enCodigo = d->focusWidget() == d->EIDCliente;
                 Escribir(d, "CN2");
                 Responder(d, Qt::Key_F9);
               }),
               En<TInfoVendedorForm>([](TInfoVendedorForm *d) {
                 Escribir(d, "V2");
                 Responder(d, Qt::Key_F9);
               })});
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  EXPECT_TRUE(guion.Completo());
  EXPECT_TRUE(enCodigo);
  EXPECT_EQ(f->windowTitle(), "Factura #0000000001 - [Bodega Dos]");
  EXPECT_EQ(f->Documento->IDVendedor, "V2");
  EXPECT_TRUE(dialogos.numbers().isEmpty());
}

TEST_F(PuntoDeVentaDialogos, ACustomerDialogLeftWithEscStartsNoSale) {
  SinPredeterminados();
  Guion guion({En<TInfoClienteForm>([](TInfoClienteForm *d) { Responder(d, Qt::Key_Escape); })});
  EXPECT_EQ(Abrir(), nullptr);
  EXPECT_TRUE(guion.Completo());
}

TEST_F(PuntoDeVentaDialogos, F3AndCtrlF2ChangeTheCustomerAndTheVendorThroughTheirDialogs) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  {
    bool enCodigo = false;
    Guion guion({En<TInfoClienteForm>([&](TInfoClienteForm *d) {
      enCodigo = d->focusWidget() == d->EIDCliente;
      Escribir(d, "CN2");
      Responder(d, Qt::Key_F9);
    })});
    Tecla(f, Qt::Key_F3);
    EXPECT_TRUE(guion.Completo());
    EXPECT_TRUE(enCodigo);
  }
  EXPECT_EQ(f->windowTitle(), "Factura #0000000001 - [Bodega Dos]");
  {
    Guion guion({En<TInfoVendedorForm>([](TInfoVendedorForm *d) {
      Escribir(d, "V2");
      Responder(d, Qt::Key_F9);
    })});
    Tecla(f, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(guion.Completo());
  }
  EXPECT_EQ(f->Documento->IDVendedor, "V2");
  // The line typed before stays, and the cashier goes on typing.
  EXPECT_EQ(f->Documento->Lineas[0].Codigo, "P1");
  Teclas(f, "P2");
  Tecla(f, Qt::Key_Tab);
  EXPECT_EQ(f->Documento->Lineas[1].Codigo, "P2");
  EXPECT_TRUE(dialogos.numbers().isEmpty());
}

TEST_F(PuntoDeVentaDialogos, ACustomerWhoNeedsAKeyIsTakenWhenAManagerGivesIt) {
  contexto->RondasClave = 1000;
  {
    plat::Table t(datos.Carpeta(), QStringLiteral("TBSISSEG"));
    t.open();
    for (const auto &[nombre, clave, gerencia] :
         {std::tuple{"PEDRO", "CLAVE", 0}, std::tuple{"JEFE", "SECRETO", int(kGerenciaGerente)}}) {
      t.append();
      t.field(QStringLiteral("UserName")).setString(QString::fromLatin1(nombre));
      t.field(QStringLiteral("PASS")).setString(CifrarClave(QString::fromLatin1(clave)));
      t.field(QStringLiteral("Gerencia")).setInteger(gerencia);
      t.post();
    }
  }
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  struct Caso {
    const char *usuario, *clave, *cliente;
    QList<int> cajas;
  };
  // Not a manager: told, and cancelled; a manager: the customer is the sale's.
  const Caso casos[] = {{"PEDRO", "CLAVE", "CN1", {1188, 1187}}, {"JEFE", "SECRETO", "CK", {}}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.usuario);
    const int antes = static_cast<int>(dialogos.numbers().size());
    QString mensaje, titulo;
    const bool gerente = QByteArray(c.usuario) == "JEFE";
    Guion guion({En<TInfoClienteForm>([](TInfoClienteForm *d) {
                   Escribir(d, "CK");
                   Responder(d, Qt::Key_F9);
                 }),
                 En<TValidarAutorizadoForm>([&](TValidarAutorizadoForm *d) {
                   mensaje = d->lbMensaje->text();
                   titulo = d->windowTitle();
                   Escribir(d, QString::fromLatin1(c.usuario));
                   Responder(d, Qt::Key_Return);
                   Escribir(d, QString::fromLatin1(c.clave));
                   Responder(d, Qt::Key_Return);
                   Responder(d, Qt::Key_Return);  // on "Aceptar"
                   if (!gerente) Responder(d, Qt::Key_Escape);
                 }),
                 // The customer dialog again: accepted when the key was given, left otherwise.
                 En<TInfoClienteForm>([&](TInfoClienteForm *d) {
                   if (gerente) Responder(d, Qt::Key_F9);
                   else Responder(d, Qt::Key_Escape);
                 })});
    Tecla(f, Qt::Key_F3);
    EXPECT_EQ(mensaje, "Es necesario una clave autorizada para realizar cualquier transacción sobre este cliente");
    EXPECT_EQ(titulo, "Clave autorizada");
    EXPECT_EQ(f->Documento->IDCliente, c.cliente);
    EXPECT_EQ(dialogos.numbers().mid(antes), c.cajas);
    EXPECT_FALSE(usuario.Conectado());
    EXPECT_EQ(contexto->Usuario, &usuario);
  }
}

TEST_F(PuntoDeVentaDialogos, F2EditsTheDetailLinesOfTheCurrentLine) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_Up);
  ASSERT_EQ(f->ItemsGrid->Row(), 1);
  Guion guion({En<TDefDetallesForm>([](TDefDetallesForm *d) {
    QTest::keyClicks(d->Memo, "Color rojo");
    QTest::keyClick(d->Memo, Qt::Key_Return);
    QTest::keyClicks(d->Memo, "Talla M");
    QTest::keyClick(d->Memo, Qt::Key_F9);
  })});
  Tecla(f, Qt::Key_F2);
  EXPECT_TRUE(guion.Completo());
  const TInventarioItemVenta &l = f->Documento->Lineas[0];
  ASSERT_TRUE(l.LineasDetalle);
  EXPECT_EQ(*l.LineasDetalle, QStringList({"Color rojo", "Talla M"}));
}

TEST_F(PuntoDeVentaDialogos, CtrlF1ShowsAPriceOnALineOfItsOwn) {
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  QString total, descripcion;
  Guion guion({En<TConsultorPrecioForm>([&](TConsultorPrecioForm *c) {
    QTest::keyClicks(c->ECodigo, "P2");
    QTest::keyClick(c->ECodigo, Qt::Key_Return);
    descripcion = c->lbDesc->text();
    total = c->lbTotal->text();
    QTest::keyClick(c, Qt::Key_Space);  // any key closes it
  })});
  Tecla(f, Qt::Key_F1, Qt::ControlModifier);
  EXPECT_TRUE(guion.Completo());
  EXPECT_EQ(descripcion, "TUERCA 3/8");
  EXPECT_EQ(total, "29.40");
  // The sale keeps its one product and its empty row to type on.
  EXPECT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_EQ(f->Documento->Lineas[0].Codigo, "P1");
  EXPECT_TRUE(f->Documento->Lineas[1].Codigo.isEmpty());
  EXPECT_EQ(f->Monto->text(), "Bs 58.00  ");
}

}  // namespace

// ---- The ticket ------------------------------------------------------------------------------

namespace {

class TicketPuntoVenta : public PuntoDeVentaForm {
 protected:
  // Sells P1, P2 and P2 again for 200 in cash on the keyboard; the ticket prints as the sale is
  // saved.
  void Vender(TPuntoDeVentaForm *f) {
    Teclas(f, "P1");
    Tecla(f, Qt::Key_Tab);
    Teclas(f, "P2");
    Tecla(f, Qt::Key_Tab);
    Tecla(f, Qt::Key_Tab);  // the product above again
    Tecla(f, Qt::Key_F9);
    Teclas(f, "200");
    Tecla(f, Qt::Key_F9);
  }
};

TEST_F(TicketPuntoVenta, OnTheReceiptPrinterTheDashedLinesHaveTheirRowsToThemselves) {
  ModoTextoTicket();
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Vender(f);
  QFile t(ticket);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QList<QByteArray> filas = t.readAll().split('\n');
  int rayas = 0;
  QStringList conTexto;
  for (const QByteArray &fila : filas) {
    if (!fila.contains("-----")) continue;
    ++rayas;
    // The printer's own sequences (ESC ! n) hold no letter or digit.
    for (char c : fila)
      if (std::isalnum(static_cast<unsigned char>(c))) {
        conTexto << QString::fromLatin1(fila);
        break;
      }
  }
  EXPECT_GE(rayas, 2);
  EXPECT_TRUE(conTexto.isEmpty()) << conTexto.join('\n').toStdString();
  // Each product prints its two rows whole: quantity and amount, then code and description.
  auto cuantas = [&](std::initializer_list<const char *> partes) {
    int n = 0;
    for (const QByteArray &fila : filas) {
      bool todas = true;
      for (const char *p : partes) todas = todas && fila.contains(p);
      n += todas;
    }
    return n;
  };
  EXPECT_EQ(cuantas({"1.00", "50.00"}), 1);
  EXPECT_EQ(cuantas({"P1", "TORNILLO 3/8"}), 1);
  EXPECT_EQ(cuantas({"1.00", "29.40"}), 2);
  EXPECT_EQ(cuantas({"P2", "TUERCA 3/8"}), 2);
  EXPECT_EQ(cuantas({"Total Operaci", "116.80"}), 1);
}

// What a ticket's line prints: its characters without the printer's own sequences (ESC @,
// ESC ! n, line ends and the page feed).
QStringList LineasImpresas(const QByteArray &ticket) {
  QStringList out;
  for (const QByteArray &l : ticket.split('\n')) {
    QString s;
    for (qsizetype i = 0; i < l.size(); ++i) {
      if (l[i] == '\x1b') {
        i += l.mid(i + 1, 1) == "!" ? 2 : 1;
        continue;
      }
      if (static_cast<uchar>(l[i]) >= 32) s += QLatin1Char(l[i]);
    }
    out << s;
  }
  return out;
}

// How wide a ticket's line prints, in inches, on the test's Epson receipt printer: ESC ! n picks
// 17.14 characters to the inch with bit 2 of n, 12 with bit 0, else 10.
double AnchoImpreso(const QByteArray &linea) {
  double cpi = 10, ancho = 0;
  for (qsizetype i = 0; i < linea.size(); ++i) {
    if (linea[i] == '\x1b') {
      if (linea.mid(i + 1, 1) == "!" && i + 2 < linea.size()) {
        const int n = static_cast<uchar>(linea[i + 2]);
        cpi = n & 4 ? 17.14 : n & 1 ? 12 : 10;
        i += 2;
      } else {
        ++i;
      }
    } else if (static_cast<uchar>(linea[i]) >= 32) {
      ancho += 1 / cpi;
    }
  }
  return ancho;
}

TEST_F(TicketPuntoVenta, ALongDescriptionPrintsOnLinesOfItsOwnBetweenTheRowsAndTheAmountsStayWhole) {
  const QString larga = QStringLiteral("PERNO HEXAGONAL GALVANIZADO CON ROSCA FINA DE 1/2 X 3 PULGAD");
  ASSERT_EQ(larga.size(), 60);
  datos.Sql(QStringLiteral("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", "
                           "\"Costo actual\", Impuesto, \"Exento de Impuesto\", Cantidad, \"Existencia Deposito 1\") "
                           "VALUES ('P3','P','GEN','BS',?,100,4,0,1,100,100)"),
            {larga});
  ModoTextoTicket();
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  for (const char *codigo : {"P1", "P3", "P2"}) {
    Teclas(f, codigo);
    Tecla(f, Qt::Key_Tab);
  }
  Tecla(f, Qt::Key_F9);
  Teclas(f, "200");
  Tecla(f, Qt::Key_F9);
  for (const plat::MessageRequest &m : dialogos.shown()) ADD_FAILURE() << m.number << " " << m.text.toStdString();
  QFile t(ticket);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QByteArray crudo = t.readAll();
  const QStringList lineas = LineasImpresas(crudo);
  const QString todo = lineas.join('\n');
  // Words that belong to one product only: its code, its description and its amount.
  const QList<QStringList> propias = {{"P1", "TORNILLO", "50.00"},
                                      QStringList{"P3", "100.00"} + larga.split(' ').filter(QRegularExpression("^[A-Z]{3,}$")),
                                      {"P2", "TUERCA", "29.40"}};
  QList<int> primera(3, -1), ultima(3, -1);
  QStringList descripcion;
  int totales = -1;
  for (int n = 0; n < lineas.size(); ++n) {
    QSet<int> de;
    for (const QString &w : lineas[n].split(' ', Qt::SkipEmptyParts))
      for (int k = 0; k < 3; ++k)
        if (propias[k].contains(w)) de << k;
    EXPECT_LE(de.size(), 1) << "line " << n << " holds two products: " << lineas[n].toStdString() << "\n" << todo.toStdString();
    for (int k : de) {
      if (primera[k] < 0) primera[k] = n;
      ultima[k] = n;
    }
    if (de.contains(1)) descripcion << lineas[n].simplified();
    if (lineas[n].contains("Total Operaci")) totales = n;
  }
  // The products in their order, one after the other; the totals after the last one.
  EXPECT_GT(primera[1], ultima[0]) << todo.toStdString();
  EXPECT_GT(primera[2], ultima[1]) << todo.toStdString();
  EXPECT_GT(totales, ultima[2]) << todo.toStdString();
  // The whole description, over more than one line, each of them its own.
  EXPECT_TRUE(descripcion.join(' ').contains(larga)) << descripcion.join('|').toStdString();
  EXPECT_GT(ultima[1] - primera[1], 1);
  // No line runs past the ticket's width (the dashed rules), where the printer would go on with
  // it over the next one.
  double regla = 0;
  for (const QByteArray &l : crudo.split('\n'))
    if (l.contains("-----")) regla = std::max(regla, AnchoImpreso(l));
  ASSERT_GT(regla, 0);
  for (const QByteArray &l : crudo.split('\n'))
    EXPECT_LE(AnchoImpreso(l), regla + 0.01) << l.toStdString();
  // Every amount whole, ending at the same column.
  QList<qsizetype> finales;
  for (const char *monto : {"50.00", "100.00", "29.40"}) {
    const auto l = std::find_if(lineas.begin(), lineas.end(), [&](const QString &s) {
      return s.split(' ', Qt::SkipEmptyParts).contains(QLatin1String(monto));
    });
    ASSERT_NE(l, lineas.end()) << monto << "\n" << todo.toStdString();
    finales << l->indexOf(QLatin1String(monto)) + qsizetype(strlen(monto));
  }
  EXPECT_EQ(finales[0], finales[1]) << todo.toStdString();
  EXPECT_EQ(finales[1], finales[2]) << todo.toStdString();
  EXPECT_TRUE(todo.contains("187.40")) << todo.toStdString();
}

}  // namespace

namespace {

// A cashier whose rights record denies the given options ("019" is "Operaciones de Caja").
class TUsuarioConDenegadas : public TUsuario {
 public:
  explicit TUsuarioConDenegadas(const QString &menu) { menu_ = menu; }
};

TEST_F(PuntoDeVentaForm, F10OpensNoCashOperationsForACashierDeniedThem) {
  TUsuarioConDenegadas cajero(QStringLiteral("019"));
  contexto->Usuario = &cajero;
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->MenuControlCaja->isEnabled());
  QString abierta;
  QTimer::singleShot(0, [&] {
    if (QWidget *w = QApplication::activeModalWidget()) {
      abierta = QString::fromLatin1(w->metaObject()->className());
      w->close();
    }
  });
  Tecla(f, Qt::Key_F10);
  f->MenuControlCaja->trigger();
  QApplication::processEvents();
  EXPECT_EQ(abierta, QString());
  contexto->Usuario = &usuario;
}

TEST_F(PuntoDeVentaForm, AloneTheTillDoesNotRunForACashierDeniedThePointOfSale) {
  TUsuarioConDenegadas cajero(QStringLiteral("016"));
  contexto->Usuario = &cajero;
  bool vista = false;
  QTimer::singleShot(0, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *f = qobject_cast<TPuntoDeVentaForm *>(w); f && f->isVisible()) {
        vista = true;
        f->close();
      }
  });
  EXPECT_EQ(EjecutarPuntoVentaIndependiente(), 0);
  EXPECT_FALSE(vista);
  EXPECT_EQ(dialogos.numbers(), QList<int>{1137});
  contexto->Usuario = &usuario;
}

}  // namespace

namespace {

// A sale near the bound on a till's screen, 800 x 600 and 1024 x 768: 862,068,965,500.00 with its
// 16 % (137,931,034,480.00) and 19.99 untaxed make 999,999,999,999.99. Every price, discount, tax and
// sub-total shows whole in the grid's bold letters with its thousands separators, in view without
// scrolling (the description gives way), and the panel's total whole in its box, its letters made
// smaller where the box is narrow; measured in their own fonts.
TEST_F(PuntoDeVentaForm, LargeAmountsShowWholeInTheGridAndThePanelOnATillsScreen) {
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 862068965500 WHERE Id = 'P1'");
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 19.99 WHERE Id = 'P2'");
  for (const QSize pantalla : {QSize(800, 600), QSize(1024, 768)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(pantalla.width()).arg(pantalla.height()).toStdString());
    TPuntoDeVentaForm *f = Abrir(pantalla);
    ASSERT_TRUE(f);
    Teclas(f, "P1");
    Tecla(f, Qt::Key_Tab);
    Teclas(f, "P2");
    Tecla(f, Qt::Key_Return);
    ASSERT_EQ(f->ItemsGrid->Row(), 3);
    EXPECT_EQ(f->ItemsGrid->TextoMostrado(5, 1), "862,068,965,500.00");
    EXPECT_EQ(f->ItemsGrid->TextoMostrado(7, 1), "137,931,034,480.00");
    EXPECT_EQ(f->ItemsGrid->TextoMostrado(8, 1), "862,068,965,500.00");
    EXPECT_EQ(f->ItemsGrid->TextoMostrado(8, 2), "19.99");
    QApplication::processEvents();
    tarsel_test::ComprobarCifrasDeRejilla(f->ItemsGrid);
    EXPECT_EQ(f->Monto->text(), "Bs 999,999,999,999.99  ");
    // Painted, once the layout has given the panel its room: the letters the panel shows it in.
    (void)QTest::qWaitFor(
        [&] {
          f->Monto->repaint();
          return QFontMetrics(f->Monto->font()).horizontalAdvance(f->Monto->text()) + 16 <= f->Monto->width() &&
                 f->Monto->mapTo(f, QPoint(f->Monto->width(), 0)).x() <= f->width();
        },
        10000);
    // The panel's style sheet pads it 8 pixels either side; it stands inside the window.
    EXPECT_LE(QFontMetrics(f->Monto->font()).horizontalAdvance(f->Monto->text()) + 16, f->Monto->width());
    EXPECT_GE(f->Monto->font().pixelSize(), 12);
    EXPECT_LE(f->Monto->mapTo(f, QPoint(f->Monto->width(), 0)).x(), f->width());
    // A wider figure (a change handed back from a payment beyond the total): the letters shrink
    // to show it whole, where the box is narrow.
    f->Monto->setText(QStringLiteral("Bs 1,000,001,432,098.74  "));
    f->Monto->repaint();
    EXPECT_LE(QFontMetrics(f->Monto->font()).horizontalAdvance(f->Monto->text()) + 16, f->Monto->width());
    EXPECT_GE(f->Monto->font().pixelSize(), 12);
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty())
      f->grab().save(QDir(capturas).filePath(
          QStringLiteral("punto_venta_cifras_%1x%2.png").arg(pantalla.width()).arg(pantalla.height())));
    // The next screen's sale in a till of its own.
    delete f;
    QApplication::processEvents();
  }
}

}  // namespace

namespace {

// Whether `l` shows the whole of its text in the room it was given: on one line its width, or
// wrapped the height its lines take.
::testing::AssertionResult TextoEntero(const QLabel *l) {
  const QRect r = l->contentsRect();
  const QFontMetrics m(l->font());
  const int ancho = m.horizontalAdvance(l->text());
  const int alto = l->wordWrap() ? l->heightForWidth(l->width()) - (l->height() - r.height()) : m.height();
  if (l->isVisible() && ancho > 0 && (l->wordWrap() || ancho <= r.width()) && alto <= r.height())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << l->objectName().toStdString() << " \"" << l->text().toStdString() << "\" needs "
                                       << ancho << " x " << alto << " and has " << r.width() << " x " << r.height();
}

// On a till's screen, 800 x 600 and 1024 x 768, with the widest total in the panel: the hint of the
// keys (the longest, that of the code column), the clock and the panel's caption each show whole,
// side by side without covering one another, inside the window.
TEST_F(PuntoDeVentaForm, TheHintOfTheKeysAndTheClockShowWholeOnATillsScreen) {
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 862068965500 WHERE Id = 'P1'");
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 19.99 WHERE Id = 'P2'");
  for (const QSize pantalla : {QSize(800, 600), QSize(1024, 768)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(pantalla.width()).arg(pantalla.height()).toStdString());
    TPuntoDeVentaForm *f = Abrir(pantalla);
    ASSERT_TRUE(f);
    Teclas(f, "P1");
    Tecla(f, Qt::Key_Tab);
    Teclas(f, "P2");
    Tecla(f, Qt::Key_Return);
    ASSERT_EQ(f->ItemsGrid->Row(), 3);
    ASSERT_EQ(f->Mensajes->text(), "Utilice F-12 Para buscar por Descripción o F-11 para buscar por Referencia.");
    // The header grows to the wrapped hint only once its layouts have run, a pass or more after
    // the text changed, as long as a loaded machine takes.
    static_cast<void>(QTest::qWaitFor(
        [f] { return TextoEntero(f->Mensajes) && TextoEntero(f->lbHora) && TextoEntero(f->TextoMonto); },
        tarsel_test::kPlazoVentanaMs));
    EXPECT_TRUE(TextoEntero(f->Mensajes));
    EXPECT_TRUE(TextoEntero(f->lbHora));
    EXPECT_TRUE(TextoEntero(f->TextoMonto));
    const auto caja = [f](const QWidget *w) { return QRect(w->mapTo(f, QPoint(0, 0)), w->size()); };
    EXPECT_LE(caja(f->Mensajes).right(), caja(f->lbHora).left());
    EXPECT_LE(caja(f->lbHora).right(), caja(f->TextoMonto).left());
    EXPECT_LE(caja(f->TextoMonto).right(), caja(f->Monto).left());
    EXPECT_LE(caja(f->Monto).right(), f->width());
    // The grid stays below the header.
    EXPECT_LE(caja(f->Mensajes).bottom(), caja(f->ItemsGrid).top());
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty())
      f->grab().save(QDir(capturas).filePath(
          QStringLiteral("punto_venta_mensajes_%1x%2.png").arg(pantalla.width()).arg(pantalla.height())));
    delete f;
    QApplication::processEvents();
  }
}

// A figure the payment page proposes is shown as every figure is, whole with its separators and
// selected, so that what is typed replaces it: on a total of 666,668,049,382.70 (one untaxed P2 at
// that price) the cash proposes 666,668,049,382.70, and with 0.70 typed there the cheque proposes
// the rest, 666,668,049,382.00. It once showed the stored double, 666668049382.699951, until Tab.
TEST_F(PuntoDeVentaForm, AProposedFigureShowsWholeWithItsSeparators) {
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 666668049382.70 WHERE Id = 'P2'");
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  Teclas(f, "P2");
  Tecla(f, Qt::Key_Tab);
  Tecla(f, Qt::Key_F9);
  ASSERT_EQ(f->Paginas->currentIndex(), 1);
  ASSERT_TRUE(QTest::qWaitFor([f] { return QApplication::focusWidget() == f->EEfectivo; }, tarsel_test::kPlazoVentanaMs));
  EXPECT_EQ(f->EEfectivo->text().toStdString(), "666,668,049,382.70");
  EXPECT_EQ(f->EEfectivo->selectedText().toStdString(), "666,668,049,382.70");
  Teclas(f, "0.70");
  Tecla(f, Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([f] { return QApplication::focusWidget() == f->ECheque; }, tarsel_test::kPlazoVentanaMs));
  EXPECT_EQ(f->ECheque->text().toStdString(), "666,668,049,382.00");
  EXPECT_EQ(f->ECheque->selectedText().toStdString(), "666,668,049,382.00");
  EXPECT_EQ(f->EEfectivo->ValorAlmacenado(), 0.7);
  delete f;
}

// On a till's screen, 800 x 600 and 1024 x 768, every key the tool bar holds shows on it, whole:
// none is put away behind the bar's "»", where "F10 · Caja" went at 800 x 600. The till alone
// fills the screen; opened from the menu it fills the document area of a main window that does.
TEST_F(PuntoDeVentaForm, EveryKeyOfTheToolBarShowsOnATillsScreen) {
  OlvidarComandosMenu();
  RegistrarPuntoVenta();
  const TComandoMenu comando = ComandoMenu(QStringLiteral("mnPuntoVenta"));
  ASSERT_TRUE(comando.Definido());
  for (const bool delMenu : {false, true}) {
    for (const QSize pantalla : {QSize(800, 600), QSize(1024, 768)}) {
      SCOPED_TRACE(QStringLiteral("%1x%2%3").arg(pantalla.width()).arg(pantalla.height()).arg(delMenu ? " from the menu" : "").toStdString());
      QMainWindow principal;
      auto *area = new QMdiArea(&principal);
      principal.setCentralWidget(area);
      TPuntoDeVentaForm *f = nullptr;
      if (delMenu) {
        ASSERT_TRUE(tarsel_test::PantallaSupuesta(&principal, pantalla));
        ASSERT_TRUE(tarsel_test::ActivarVentana(&principal));
        QObject *modulo = comando.crear(&principal);
        ASSERT_TRUE(modulo && comando.ejecutar(modulo));
        ASSERT_EQ(area->subWindowList().size(), 1);
        f = qobject_cast<TPuntoDeVentaForm *>(area->subWindowList().first()->widget());
      } else {
        f = Abrir(pantalla);
      }
      ASSERT_TRUE(f);
      // Maximized on that screen a window has it less the frame its window manager puts round it.
      QWidget *ventana = delMenu ? static_cast<QWidget *>(&principal) : f;
      const QSize marco = ventana->frameGeometry().size() - ventana->size();
      ASSERT_TRUE(tarsel_test::PantallaSupuesta(ventana, pantalla - marco));
      QToolBar *barra = f->BarraPuntoDeVenta;
      const QList<QAction *> acciones = barra->actions();
      ASSERT_TRUE(acciones.contains(f->MenuControlCaja));
      auto entera = [barra](QAction *a) {
        QWidget *b = barra->widgetForAction(a);
        return b && b->isVisible() && b->parentWidget() == barra && b->geometry().right() < barra->width() &&
               QFontMetrics(b->font()).boundingRect(QRect(), Qt::AlignCenter, a->iconText()).width() <= b->width();
      };
      // Each key at the size its text asks: the bar asks no more room than it has.
      auto cabe = [barra] { return barra->sizeHint().width() <= barra->width(); };
      // The bar lays its keys out a pass or more after the window takes its size.
      static_cast<void>(QTest::qWaitFor(
          [&] { return cabe() && std::all_of(acciones.begin(), acciones.end(), entera); }, tarsel_test::kPlazoVentanaMs));
      EXPECT_TRUE(cabe()) << barra->sizeHint().width() << " asked, " << barra->width() << " had";
      for (QAction *a : acciones) EXPECT_TRUE(entera(a)) << a->iconText().toStdString();
      if (const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS"); !capturas.isEmpty())
        (delMenu ? principal.grab() : f->grab())
            .save(QDir(capturas).filePath(QStringLiteral("punto_venta_barra_%1x%2%3.png")
                                              .arg(pantalla.width())
                                              .arg(pantalla.height())
                                              .arg(delMenu ? "_menu" : "")));
      if (delMenu) area->closeAllSubWindows();
      else delete f;
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  OlvidarComandosMenu();
}

// The amount panel shows its figure in one form, empty or with lines: "Bs 0.00" while the till
// waits for its sale (the start asks for the customer) and before the first line, as "Bs 58.00"
// after one P1 (50.00 with 16 %).
TEST_F(PuntoDeVentaForm, TheAmountPanelShowsOneFormEmptyOrWithLines) {
  {
    TPuntoDeVentaForm sinVenta;
    EXPECT_EQ(sinVenta.Monto->text().trimmed().toStdString(), "Bs 0.00");
  }
  TPuntoDeVentaForm *f = Abrir();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Monto->text().trimmed().toStdString(), "Bs 0.00");
  Teclas(f, "P1");
  Tecla(f, Qt::Key_Tab);
  EXPECT_EQ(f->Monto->text().trimmed().toStdString(), "Bs 58.00");
  delete f;
}

// The payment page on a till's screen: the tax rate and the discount and freight rates read as
// percents (16 % tax on P1), and each "No." stands right before its number's box, on its row.
TEST_F(PuntoDeVentaForm, ThePaymentPageShowsItsPercentsAsPercentsAndEachNumberBesideItsCaption) {
  for (const QSize pantalla : {QSize(800, 600), QSize(1024, 768)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(pantalla.width()).arg(pantalla.height()).toStdString());
    TPuntoDeVentaForm *f = Abrir(pantalla);
    ASSERT_TRUE(f);
    Teclas(f, "P1");
    Tecla(f, Qt::Key_Tab);
    Tecla(f, Qt::Key_F9);
    ASSERT_EQ(f->Paginas->currentIndex(), 1);
    EXPECT_EQ(f->EPorcImpuesto->ValueDisplayText(), "16.00 %");
    EXPECT_EQ(f->EPorcPrimerDescuento->ValueDisplayText(), "0.00 %");
    EXPECT_EQ(f->EPorcSegundoDescuento->ValueDisplayText(), "0.00 %");
    EXPECT_EQ(f->EPorcFlete->ValueDisplayText(), "0.00 %");
    const auto caja = [f](const QWidget *w) { return QRect(w->mapTo(f, QPoint(0, 0)), w->size()); };
    const auto rotuloDe = [&](const QLineEdit *numero) {
      const QLabel *rotulo = nullptr;
      for (const QLabel *l : f->findChildren<QLabel *>())
        if (l->text() == "No." && l->isVisible() && caja(l).center().y() >= caja(numero).top() &&
            caja(l).center().y() <= caja(numero).bottom() && caja(l).right() <= caja(numero).left())
          if (!rotulo || caja(l).right() > caja(rotulo).right()) rotulo = l;
      return rotulo;
    };
    const auto hueco = [&](const QLineEdit *numero, const QLabel *rotulo) {
      return caja(numero).left() - caja(rotulo).left() - QFontMetrics(rotulo->font()).horizontalAdvance("No.");
    };
    // The page is laid out a pass or more after it is shown, as long as a loaded machine takes.
    static_cast<void>(QTest::qWaitFor(
        [&] {
          for (const QLineEdit *numero : {f->ENumeroCheque, f->ENumeroTarjeta})
            if (const QLabel *rotulo = rotuloDe(numero); !rotulo || hueco(numero, rotulo) > 16) return false;
          return true;
        },
        tarsel_test::kPlazoVentanaMs));
    for (QLineEdit *numero : {f->ENumeroCheque, f->ENumeroTarjeta}) {
      const QLabel *rotulo = rotuloDe(numero);
      ASSERT_TRUE(rotulo) << numero->objectName().toStdString();
      EXPECT_LE(hueco(numero, rotulo), 16) << "\"No.\" at " << caja(rotulo).left() << ", its box at " << caja(numero).left();
    }
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty())
      f->grab().save(QDir(capturas).filePath(
          QStringLiteral("punto_venta_pago_%1x%2.png").arg(pantalla.width()).arg(pantalla.height())));
    delete f;
    QApplication::processEvents();
  }
}

}  // namespace
