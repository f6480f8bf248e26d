// The purchase documents as the Compras menu runs them, driven with the keyboard only: the real
// invoice typed, paid partly on credit in its payment dialog, saved with its stock, costs, book
// row and payable and printed to a PDF printer; the delivery note registered through its own
// registration dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/widgets/caja_fecha.h"
#include "accounts/cuentas.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/numeros.h"
#include "core/base/menu_comandos.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "documents/ventanas/cargar_documento.h"
#include "documents/ventanas/registro_nota_entrega_form.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "printing/layouts_predeterminados.h"
#include "purchases/compras.h"
#include "purchases/ventanas/auxiliares_test.h"
#include "purchases/ventanas/compra_form.h"
#include "purchases/ventanas/forma_pago_compra_form.h"
#include "purchases/ventanas/modulo_compras.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "support/cajas_reales.h"
#include "support/ventana_activa.h"
#include "platform/data/server.h"
#include "support/compras_prueba.h"
#include "support/conexion_cortada.h"
#include "support/hijo_prueba.h"
#include "support/pdf_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/ventana_activa.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"

namespace {

using tarsel_test::SesionPrueba;
using tarsel_test::TextoPdf;
using tarsel_test::Fila;
using tarsel_test::DatosMaestros;

}  // namespace

// Lists of rows print as text when a check fails.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << l.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace {

QWidget *Foco() { return QApplication::focusWidget(); }
void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  if (Foco() == nullptr) {
    ADD_FAILURE() << "no widget has the keyboard";
    return;
  }
  QTest::keyClick(Foco(), k, m);
  QApplication::processEvents();
}
void Escribir(const QString &t) {
  if (Foco() == nullptr) {
    ADD_FAILURE() << "no widget has the keyboard";
    return;
  }
  QTest::keyClicks(Foco(), t);
  QApplication::processEvents();
}
// Tab until `hasta` holds (a bounded walk, so a wrong tab order fails instead of hanging).
bool TabHasta(const std::function<bool()> &hasta) {
  for (int i = 0; i < 40 && !hasta(); ++i) Tecla(Qt::Key_Tab);
  return hasta();
}
// Replaces what the focused box holds by `texto`.
void Reescribir(const QString &texto) {
  Tecla(Qt::Key_Home);
  Tecla(Qt::Key_End, Qt::ShiftModifier);
  Escribir(texto);
}

// Runs `f` on the first modal dialog of class T that comes up, once it has the keyboard; `f`
// ends by closing it, as a person's last key does.
template <class T>
void EnDialogo(std::function<void(T *)> f) {
  tarsel_test::EnDialogo<T>([f](T *d) {
    f(d);
    if (d->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      d->reject();
    }
  });
}

// The payment dialog: `credito` on credit, the rest in cash, then F9.
void PagarConCredito(double credito, const QString &captura = QString()) {
  EnDialogo<TFormaDePagoCompraForm>([credito, captura](TFormaDePagoCompraForm *d) {
    ASSERT_EQ(Foco(), d->EEfectivo);
    const double total = d->EEfectivo->ValorAlmacenado();
    Reescribir(QString::number(total - credito));
    Tecla(Qt::Key_Tab);
    // The cheque box offers what the cash leaves uncovered: emptied, the credit box gets it.
    ASSERT_EQ(Foco(), d->ECheque);
    Reescribir("0");
    ASSERT_TRUE(TabHasta([d] { return Foco() == d->ECredito; }));
    Reescribir(QString::number(credito));
    Tecla(Qt::Key_Tab);
    if (!captura.isEmpty()) d->grab().save(captura);
    Tecla(Qt::Key_F9);
  });
}

void PagarTodo() {
  EnDialogo<TFormaDePagoCompraForm>([](TFormaDePagoCompraForm *) { Tecla(Qt::Key_F9); });
}

// The load dialog: `numero` typed, then "Cargar" reached with the tab key.
void ElegirNumero(TCargarDocumentoForm *d, const QString &numero) {
  ASSERT_EQ(Foco(), d->EDocumento);
  Escribir(numero);
  ASSERT_TRUE(TabHasta([d] { return Foco() == d->AceptarBtn; }));
  Tecla(Qt::Key_Return);
}
void CargarNumero(const QString &numero) {
  EnDialogo<TCargarDocumentoForm>([numero](TCargarDocumentoForm *d) { ElegirNumero(d, numero); });
}

// Offscreen, a closed modal dialog gives the keyboard back to no one: the window takes it again,
// as the window system does.
void Activar(QWidget *v) {
  EXPECT_TRUE(tarsel_test::ActivarVentana(v));
  QApplication::processEvents();
}

// Tab until the grid has the keyboard.
bool TabHastaRejilla(TCompraForm *v) {
  return TabHasta([v] { return v->Rejilla->isAncestorOf(Foco()) || Foco() == v->Rejilla; });
}

// From the provider's box of `v`: `proveedor`, Tab to the number box, `numero`, then Tab until
// the grid has the keyboard.
void Cabecera(TCompraForm *v, const QString &proveedor, const QString &numero) {
  Escribir(proveedor);
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(Foco(), v->EDocumento);
  Escribir(numero);
  ASSERT_TRUE(TabHastaRejilla(v));
}

// A picture of the screen when TARSEL_CAPTURAS names a folder.
void Captura(QWidget *w, const QString &nombre) {
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (capturas.isEmpty()) return;
  QScreen *pantalla = QGuiApplication::primaryScreen();
  if (QGuiApplication::platformName() == QLatin1String("xcb") && pantalla)
    pantalla->grabWindow(0).save(QDir(capturas).filePath(nombre));
  else
    w->grab().save(QDir(capturas).filePath(nombre));
}

// The same for a dialog just opened: the picture waits until it is on the screen.
void CapturaExpuesta(QWidget *d, const QString &nombre) {
  if (qEnvironmentVariable("TARSEL_CAPTURAS").isEmpty()) return;
  EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
  QApplication::processEvents();
  Captura(d, nombre);
}

// A return saved with F9 from its grid; the next source's load dialog, which follows, is
// cancelled.
void GuardarDevolucion(TCompraForm *devolucion) {
  devolucion->Rejilla->setFocus();
  EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *) { Tecla(Qt::Key_Escape); });
  Tecla(Qt::Key_F9);
}

class ComprasMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    const QString c = datos.Carpeta();
    SesionPrueba(contexto, c);
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    usuario.EntrarSinUsuarios();
    contexto->Usuario = &usuario;
    plat::IniFile::Write(datos.Control(), "Cierre", "MT", MesTexto(plat::Today()));
    QDir().mkpath(QDir(dir.path()).filePath("pdf"));
    InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
    Fila(c, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(c, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(c, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Distribuidora Andina"}, {"Denominación fiscal", "NA"},
                         {"Días de crédito", 30}});
    // P1: 4 at 7.00, P2: 6 at 5.00; both bought at 10.00 with tax 25 %.
    struct Producto {
      const char *id, *descripcion;
      double cantidad, promedio;
    };
    for (const Producto &p : {Producto{"P1", "TORNILLO 3/8", 4, 7}, Producto{"P2", "ARANDELA 1/2", 6, 5}})
      Fila(c, "TBINVENT",
           {{"Id", p.id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", p.descripcion},
            {"Impuesto", 25}, {"Cantidad máxima", 1000}, {"Cantidad", p.cantidad},
            {"Existencia Deposito 1", p.cantidad}, {"Costo promedio", p.promedio}, {"Costo actual", 10}});
    OlvidarComandosMenu();
    RegistrarCompras();
  }
  void TearDown() override {
    for (const QPointer<TCompraForm> &v : ventanas)
      if (v) {
        v->setAttribute(Qt::WA_DeleteOnClose, false);
        delete v.data();
      }
    OlvidarComandosMenu();
  }

  // The menu item run as the main window runs it; the window it opened, with the keyboard.
  TCompraForm *Abrir(const char *item) {
    const TComandoMenu c = ComandoMenu(QString::fromLatin1(item));
    if (!c.Definido()) return nullptr;
    QPointer<QObject> m = c.crear(&principal);
    if (m == nullptr || !c.ejecutar(m)) return nullptr;
    // A window that closed at once has gone with its document.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m == nullptr) return nullptr;
    auto *v = qobject_cast<TCompraForm *>(m->parent());
    if (v == nullptr || !v->isVisible()) return nullptr;
    ventanas << v;
    EXPECT_TRUE(tarsel_test::ActivarVentana(v));
    v->EIDProveedor->setFocus();
    QApplication::processEvents();
    return v;
  }
  // From the first grid cell: each line's code, then its quantity; the cost stays the product's.
  static void Lineas(TCompraForm *v, const QList<std::pair<QString, QString>> &lineas) {
    for (const auto &[codigo, cantidad] : lineas) {
      ASSERT_EQ(v->Rejilla->Col(), 1);
      Escribir(codigo);
      Tecla(Qt::Key_Tab);
      ASSERT_EQ(v->Rejilla->Col(), 3);
      Escribir(cantidad);
      Tecla(Qt::Key_Tab);
      Tecla(Qt::Key_Tab);
    }
  }
  // Invoice "A-7" of PR1 typed with `lineas` in the menu's window, not yet paid; nullptr when
  // the window did not open or its grid was not reached.
  TCompraForm *FacturaA7Tecleada(const QList<std::pair<QString, QString>> &lineas) {
    TCompraForm *factura = Abrir("mnFacturaCompra");
    if (factura == nullptr) return nullptr;
    Escribir("PR1");
    Tecla(Qt::Key_Tab);
    Escribir("A-7");
    if (!TabHastaRejilla(factura)) return nullptr;
    Lineas(factura, lineas);
    return factura;
  }
  // Invoice "A-7" of PR1 typed with `lineas`, paid in cash and registered; then the return
  // window, which opens on choosing it. nullptr when either step failed.
  TCompraForm *DevolucionDeA7(const QList<std::pair<QString, QString>> &lineas) {
    if (FacturaA7Tecleada(lineas) == nullptr) return nullptr;
    PagarTodo();
    Tecla(Qt::Key_F9);
    if (Col("SELECT Documento || ',' || Status FROM TRCMPS") != QStringList{"A-7,R"}) {
      ADD_FAILURE() << "invoice A-7 not registered";
      return nullptr;
    }
    CargarNumero("A-7");
    return Abrir("mnDevolucionCompra");
  }
  QStringList Col(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    QStringList r;
    if (q.exec(sql))
      while (q.next()) r << q.value(0).toString();
    else ADD_FAILURE() << q.lastError().text().toStdString();
    return r;
  }
  double Num(const QString &sql) const { return Col(sql).value(0).toDouble(); }
  QString SiguienteOrden() const {
    plat::Table t;
    if (!AbrirTabla(t, datos.Carpeta(), "TBCONTAD", QString())) return {};
    return SiguienteContador(t, ccODC, 10);
  }
  QStringList Mensajes() const {
    QFile m(mensajes);
    if (!m.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(m.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QStringList Pdfs() const { return tarsel_test::PdfsDe(QDir(dir.path()).filePath("pdf")); }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  QWidget principal;
  QList<QPointer<TCompraForm>> ventanas;
  QString mensajes = QDir(dir.path()).filePath("mensajes.txt");
  tarsel_test::ScopedEnv avisos{"TARSEL_MENSAJES", mensajes};
  tarsel_test::ScopedEnv impresoras{"TARSEL_IMPRESORAS",
                                    QStringLiteral("PDF=pdf:%1/compra%n.pdf").arg(QDir(dir.path()).filePath("pdf"))};
};

TEST_F(ComprasMenu, AnInvoiceTypedInTheMenusWindowIsPaidPartlyOnCreditSavedAndPrinted) {
  TCompraForm *v = Abrir("mnFacturaCompra");
  ASSERT_NE(v, nullptr);
  ASSERT_NO_FATAL_FAILURE(Cabecera(v, "PR1", "A-501"));
  Lineas(v, {{"P1", "2*3"}, {"P2", "4"}});
  EXPECT_EQ(v->windowTitle(), "Factura de Compra #A-501 - [Distribuidora Andina]");
  EXPECT_EQ(v->ETotalItems->text(), "100.00");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) v->grab().save(QDir(capturas).filePath("factura_compra_ventana.png"));
  PagarConCredito(50, capturas.isEmpty() ? QString() : QDir(capturas).filePath("factura_compra_pago.png"));
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();

  EXPECT_EQ(Col("SELECT Documento || ',' || \"Tipo documento\" || ',' || Proveedor || ',' || Status FROM TRCMPS"),
            QStringList{"A-501,FCM,PR1,R"});
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRCMPS"), 125);
  EXPECT_EQ(Num("SELECT \"Crédito\" FROM TRCMPS"), 50);
  EXPECT_EQ(Num("SELECT Efectivo FROM TRCMPS"), 75);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || ':' || Cantidad FROM TRICMPS ORDER BY Orden"), (QStringList{"P1:6.0", "P2:4.0"}));
  // Stock and costs: P1 4 at 7.00 + 6 at 10.00 = 10 at 8.80; P2 6 at 5.00 + 4 at 10.00 = 10 at 7.00.
  EXPECT_EQ(Col("SELECT Id || ':' || Cantidad || ':' || \"Existencia Deposito 1\" || ':' || \"Costo promedio\" || ':' "
                "|| \"Costo actual\" FROM TBINVENT ORDER BY Id"),
            (QStringList{"P1:10.0:10.0:8.8:10.0", "P2:10.0:10.0:7.0:10.0"}));
  EXPECT_EQ(Col("SELECT Documento || ',' || \"Base imp. p. nacional\" || ',' || \"Impuesto p. nacional\" FROM TRLIBROS"),
            QStringList{"A-501,100.0,25.0"});
  EXPECT_EQ(Col("SELECT Documento || ',' || \"Tipo documento\" || ',' || Proveedor FROM TRCXP"),
            QStringList{"A-501,FCM,PR1"});
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto neto\" FROM TRCXP"), 40);
  EXPECT_DOUBLE_EQ(Num("SELECT Impuesto FROM TRCXP"), 10);

  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  const QString impresa = TextoPdf(pdfs[0]);
  for (const char *visto : {"Distribuidora Andina", "A-501", "TORNILLO 3/8", "ARANDELA 1/2", "60.00", "40.00", "125.00"})
    EXPECT_TRUE(impresa.contains(QString::fromUtf8(visto))) << visto << "\n" << impresa.toStdString();
  if (!capturas.isEmpty()) QFile::copy(pdfs[0], QDir(capturas).filePath("factura_compra_menu.pdf"));
  // The window waits for the next invoice.
  EXPECT_TRUE(v->EIDProveedor->text().isEmpty());
}

// A provider retaining 3 %: 6 x P1 + 4 x P2 at 10.00 is 100 + 25 % = 125.00 to pay, for which
// the dialog proposes 3.75 retained and 121.25 in cash. A click on the cash and 125 typed, then a
// click on "Retención" and 0 typed: the dialog shows 125.00 in cash, no retention and no credit,
// and so does the header.
TEST_F(ComprasMenu, ARetentionTypedAsZeroIsWhatTheDialogShowsAndTheHeaderKeeps) {
  Fila(datos.Carpeta(), "TBPROVEE", {{"Id", "PR3"}, {"Nombre", "Retenedora Tres"}, {"Denominación fiscal", "NA"},
                                     {"Días de crédito", 30}, {"% Retención", 3}});
  TCompraForm *v = Abrir("mnFacturaCompra");
  ASSERT_NE(v, nullptr);
  ASSERT_NO_FATAL_FAILURE(Cabecera(v, "PR3", "A-601"));
  Lineas(v, {{"P1", "6"}, {"P2", "4"}});
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  double propuesta = -1, retencion = -1, efectivo = -1, credito = -1;
  EnDialogo<TFormaDePagoCompraForm>([&](TFormaDePagoCompraForm *d) {
    ASSERT_EQ(Foco(), d->EEfectivo);
    propuesta = d->ERetencion->ValorAlmacenado();
    EXPECT_DOUBLE_EQ(d->EEfectivo->ValorAlmacenado(), 121.25);
    for (const auto &[caja, texto] : {std::pair{d->EEfectivo, "125"}, {d->ERetencion, "0"}}) {
      QTest::mouseClick(caja, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_EQ(Foco(), caja);
      Reescribir(QString::fromLatin1(texto));
      Tecla(Qt::Key_Tab);
    }
    retencion = d->ERetencion->ValorAlmacenado();
    efectivo = d->EEfectivo->ValorAlmacenado();
    credito = d->ECredito->ValorAlmacenado();
    if (!capturas.isEmpty()) d->grab().save(QDir(capturas).filePath("factura_compra_retencion_cero.png"));
    Tecla(Qt::Key_F9);
  });
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_DOUBLE_EQ(propuesta, 3.75);
  EXPECT_DOUBLE_EQ(retencion, 0);
  EXPECT_DOUBLE_EQ(efectivo, 125);
  EXPECT_DOUBLE_EQ(credito, 0);
  EXPECT_EQ(Col("SELECT Documento || ',' || \"Total Operación\" || ',' || Efectivo || ',' || Contado || ',' || "
                "\"Crédito\" || ',' || \"Retención\" FROM TRCMPS"),
            QStringList{"A-601,125.0,125.0,125.0,0.0,0.0"});
  EXPECT_EQ(QStringList({QString::number(efectivo), QString::number(credito), QString::number(retencion)}),
            QStringList({QString::number(Num("SELECT Efectivo FROM TRCMPS")),
                         QString::number(Num("SELECT \"Crédito\" FROM TRCMPS")),
                         QString::number(Num("SELECT \"Retención\" FROM TRCMPS"))}));
}

TEST_F(ComprasMenu, AnOrderSavedPendingIsReopenedRegisteredAndClosedByTheInvoiceThatLoadsIt) {
  const QString numero = SiguienteOrden();
  ASSERT_FALSE(numero.isEmpty());
  TCompraForm *orden = Abrir("mnOrdenDeCompra");
  ASSERT_NE(orden, nullptr);
  EXPECT_FALSE(orden->EDocumento->isVisible());  // the order draws its own number
  Escribir("PR1");
  ASSERT_TRUE(TabHastaRejilla(orden));
  Lineas(orden, {{"P1", "5"}});
  // The grid keeps the tab key for its cells: the button is reached by the mouse-free focus of
  // the window's own order (the button after the grid), then Enter.
  orden->PendienteBtn->setFocus();
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Col("SELECT Documento || ',' || Status FROM TRTCMPS"), QStringList{numero + ",T"});
  const QString siguiente = SiguienteOrden();
  EXPECT_NE(siguiente, numero);

  // Reopened by its short number and registered: open ("P") under the same number.
  CargarNumero(QString::number(numero.toInt()));
  Tecla(Qt::Key_F8);
  Activar(orden);
  EXPECT_EQ(orden->Rejilla->Cells(1, 1), "P1");
  PagarTodo();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Col("SELECT Documento || ',' || Status FROM TRTCMPS"), QStringList{numero + ",P"});
  EXPECT_EQ(SiguienteOrden(), siguiente);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 4);  // an order moves no stock

  // An invoice loads the open order (its first kind) and, once saved, marks it invoiced.
  TCompraForm *factura = Abrir("mnFacturaCompra");
  ASSERT_NE(factura, nullptr);
  CargarNumero(QString::number(numero.toInt()));
  Tecla(Qt::Key_F8);
  Activar(factura);
  EXPECT_EQ(factura->EIDProveedor->text(), "PR1");
  ASSERT_EQ(Foco(), factura->EDocumento);
  Escribir("A-900");
  Tecla(Qt::Key_Tab);
  PagarTodo();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Col("SELECT Documento || ',' || Status FROM TRCMPS"), QStringList{"A-900,R"});
  EXPECT_EQ(Col("SELECT Documento || ',' || Status FROM TRTCMPS"), QStringList{numero + ",F"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 9);
}

// A return starts by choosing what it returns: cancelled, no window stays; chosen, the window
// holds the invoice's lines, and after its save it asks for the next source, whose cancel closes it.
TEST_F(ComprasMenu, AReturnStartsByChoosingItsSourceAndEndsWhenNoneIsChosen) {
  EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *) { Tecla(Qt::Key_Escape); });
  EXPECT_EQ(Abrir("mnDevolucionCompra"), nullptr);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TCompraForm *>(w), nullptr);

  ASSERT_NE(FacturaA7Tecleada({{"P1", "5"}}), nullptr);
  PagarTodo();
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Col("SELECT Documento || ',' || Status FROM TRCMPS"), QStringList{"A-7,R"});

  CargarNumero("A-7");
  TCompraForm *devolucion = Abrir("mnDevolucionCompra");
  ASSERT_NE(devolucion, nullptr);
  EXPECT_EQ(devolucion->EIDProveedor->text(), "PR1");
  EXPECT_EQ(devolucion->Rejilla->Cells(1, 1), "P1");
  EXPECT_EQ(devolucion->Rejilla->Cells(3, 1), "5.00");
  // The number box shows the invoice returned, and cannot be typed in.
  EXPECT_TRUE(devolucion->EDocumento->isVisible());
  EXPECT_FALSE(devolucion->EDocumento->isEnabled());
  EXPECT_EQ(devolucion->EDocumento->text(), "A-7");
  QPointer<TCompraForm> sigue(devolucion);
  PagarTodo();
  EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *) { Tecla(Qt::Key_Escape); });
  devolucion->Rejilla->setFocus();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || ',' || Status || ',' || \"Documento cancelado\" FROM TRCMPS "
                "WHERE \"Tipo documento\" = 'DVC'"),
            QStringList{"DVC,R,A-7"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 4);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sigue.isNull() || !sigue->isVisible());
}

// A return's provider is the loaded source's: its box takes neither a click nor what is typed
// after it, so the lines, the source's number and the provider stay, and F9 registers the return.
TEST_F(ComprasMenu, AReturnsProviderIsFixedOnceItsSourceIsLoaded) {
  Fila(datos.Carpeta(), "TBPROVEE", {{"Id", "PR2"}, {"Nombre", "Ferretería Sur"}, {"Denominación fiscal", "NA"}});
  TCompraForm *devolucion = DevolucionDeA7({{"P1", "5"}});
  ASSERT_NE(devolucion, nullptr);
  ASSERT_EQ(devolucion->EIDProveedor->text(), "PR1");
  QTest::mouseClick(devolucion->EIDProveedor, Qt::LeftButton);
  QApplication::processEvents();
  if (Foco() == devolucion->EIDProveedor) Reescribir("PR2");
  Tecla(Qt::Key_Tab);
  EXPECT_FALSE(devolucion->EIDProveedor->isEnabled());
  EXPECT_FALSE(devolucion->IDBrowse->isEnabled());
  EXPECT_EQ(devolucion->EIDProveedor->text(), "PR1");
  EXPECT_EQ(devolucion->Compras->IDProveedor, "PR1");
  EXPECT_EQ(devolucion->EDocumento->text(), "A-7");
  EXPECT_EQ(devolucion->Rejilla->Cells(1, 1), "P1");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) devolucion->grab().save(QDir(capturas).filePath("devolucion_compra_proveedor_fijo.png"));
  PagarTodo();
  EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *) { Tecla(Qt::Key_Escape); });
  devolucion->Rejilla->setFocus();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Col("SELECT Proveedor || ',' || \"Documento cancelado\" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"),
            QStringList{"PR1,A-7"});
}

// In a return, whose codes cannot be typed, a click on row 2's code makes row 2 current: F6 then
// takes out row 2's line and row 1's stays.
TEST_F(ComprasMenu, AClickOnARowOfAReturnMakesItTheOneF6TakesOut) {
  TCompraForm *devolucion = DevolucionDeA7({{"P1", "5"}, {"P2", "3"}});
  ASSERT_NE(devolucion, nullptr);
  TEditStringGrid *g = devolucion->Rejilla;
  ASSERT_EQ(g->RowCount(), 3);
  ASSERT_EQ(g->Cells(1, 2), "P2");
  // From where the window opened (the grid's first row: the provider box is the source's and
  // takes no focus), as the mouse goes: row 1's code, then row 2's.
  ASSERT_TRUE(g->isAncestorOf(Foco()) || Foco() == g);
  for (const int fila : {1, 2}) {
    const QRect celda = g->visualRect(g->model()->index(fila - 1, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, celda.center());
    QApplication::processEvents();
    EXPECT_EQ(g->Row(), fila);
  }
  Tecla(Qt::Key_F6);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 1), "P1");
  EXPECT_EQ(g->Cells(3, 1), "5.00");
  ASSERT_EQ(devolucion->Compras->Lineas.size(), 1);
  EXPECT_EQ(devolucion->Compras->Lineas[0].Codigo, "P1");
}

// A return of an invoice paid partly on credit: its dialog proposes the source's number as the
// debit note's receipt, gives back at most what each kind of payment received, and refuses a
// receipt number the provider already has before anything is saved.
TEST_F(ComprasMenu, AReturnsDialogProposesTheReceiptCapsThePaymentsAndRefusesABookedReceipt) {
  ASSERT_NE(FacturaA7Tecleada({{"P1", "5"}}), nullptr);
  PagarConCredito(50);  // 62.50: 12.50 cash, 50.00 on credit
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Col("SELECT Documento || ',' || Efectivo || ',' || \"Crédito\" FROM TRCMPS"), QStringList{"A-7,12.5,50.0"});
  Fila(datos.Carpeta(), "TRCXP", {{"Documento", "A-7"}, {"Tipo documento", "NDB"}, {"Orden", 1}, {"Proveedor", "PR1"}});

  CargarNumero("A-7");
  TCompraForm *devolucion = Abrir("mnDevolucionCompra");
  ASSERT_NE(devolucion, nullptr);
  bool visto = false;
  EnDialogo<TFormaDePagoCompraForm>([&visto](TFormaDePagoCompraForm *d) {
    visto = true;
    EXPECT_TRUE(d->EDocumentoDevolucion->isVisible());
    EXPECT_EQ(d->EDocumentoDevolucion->text(), "A-7");
    EXPECT_DOUBLE_EQ(d->Calculo().MaximoEfectivo, 12.5);
    EXPECT_DOUBLE_EQ(d->Calculo().MaximoCredito, 50);
    ASSERT_EQ(Foco(), d->EEfectivo);
    Reescribir("12.50");
    Tecla(Qt::Key_Tab);
    // The card box on the way offers what is left: emptied, the credit box gets it.
    ASSERT_TRUE(TabHasta([d] {
      if (Foco() == d->ETarjeta && d->ETarjeta->ValorAlmacenado() != 0) Reescribir("0");
      return Foco() == d->ECredito;
    }));
    EXPECT_DOUBLE_EQ(d->ECredito->ValorAlmacenado(), 50);
    Tecla(Qt::Key_Tab);
    Tecla(Qt::Key_F9);
    // "A-7" is already a debit note of the provider: said, and the dialog stays.
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(Foco(), d->EDocumentoDevolucion);
    Reescribir("ND-8");
    Tecla(Qt::Key_F9);
  });
  GuardarDevolucion(devolucion);
  EXPECT_TRUE(visto);
  EXPECT_EQ(Mensajes(), QStringList{"1107|Documento ingresado ya existe."});
  EXPECT_EQ(Col("SELECT Efectivo || ',' || \"Crédito\" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"),
            QStringList{"12.5,50.0"});
  EXPECT_EQ(Col("SELECT Documento || ',' || COALESCE(\"Documento cancelado\", '') FROM TRCXP WHERE \"Tipo documento\" = 'NDB' "
                "ORDER BY Documento"),
            (QStringList{"A-7,", "ND-8,A-7"}));
}

// Invoice A-7 of 5 x P1 (50.00 + 25 % = 62.50) bought on credit and settled through the payables,
// all of it returned from the menu and saved as its payment dialog proposes it (F9 there):
//   - PR1 paid 60.00 cash, the provider granting 2.50: 60.00 back in cash, the 2.50 granted taken
//     back (shown read-only as "Dcto. Pronto Pago"; the header's "Contado" 62.50).
//   - PR3, on whom 3 % is withheld: 50.00 x 3 % = 1.50 on the invoice (credit 61.00), paid 59.17
//     cash and 1.83 withheld (3 % of 61.00): 59.17 back in cash and 1.50 + 1.83 = 3.33 retention.
struct CasoVentanaCompra {
  const char *nombre, *proveedor;
  double pagoEfectivo, pagoRetencion, pagoDescuento;
  double efectivo, retencion, concedido;
};
class DevolucionCompraPorVentana : public ComprasMenu, public ::testing::WithParamInterface<CasoVentanaCompra> {};

TEST_P(DevolucionCompraPorVentana, AReturnOfAPurchaseSettledThroughThePayablesSavesAsItsDialogProposes) {
  const CasoVentanaCompra &c = GetParam();
  Fila(datos.Carpeta(), "TBPROVEE", {{"Id", "PR3"}, {"Nombre", "Proveedor Tres"}, {"Denominación fiscal", "NA"},
                                     {"Días de crédito", 30}, {"% Retención", 3}});
  tarsel_test::TInterfazComprasPrueba interfaz;
  {
    TFacturaCompra f;
    f.Interfaz = &interfaz;
    ASSERT_TRUE(f.AbrirTablas(datos.Carpeta()));
    f.NuevoDocumento();
    f.AsignarProveedor(c.proveedor);
    f.AsignarNumeroProveedor("A-7");
    TInventarioItemCompra &l = f.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(5);
    l.AsignarPrecio(10);
    f.DialogoFormaPago = [](TCompras &d) {
      TFormaPago pago = d.FormaPagoActual();
      pago.Efectivo = 0;
      pago.Credito = RedondearDosDecimales(static_cast<long double>(d.TotalOperacion()) - pago.Retencion);
      pago.DiasCredito = 30;
      d.AceptarFormaPago(pago, d.Desglose());
      return true;
    };
    ASSERT_TRUE(f.Registrar()) << f.CausaFalla.toStdString();
  }
  {
    TCXP pago;
    ASSERT_TRUE(pago.Ejecutar());
    pago.AsignarID(c.proveedor);
    pago.AsignarTipoOperacion(PAG);
    pago.AsignarNumero("R-1");
    pago.CargarDocumentosAbiertos();
    ASSERT_EQ(pago.Documentos.size(), 1);
    ASSERT_TRUE(pago.AplicarCancelacion(0, c.pagoEfectivo + c.pagoRetencion + c.pagoDescuento));
    pago.SumarCancelaciones();
    pago.Descripcion = "Pago";
    pago.DialogoFormaPago = [&c](TCuentas &cuenta) {
      cuenta.FormaPago = TFormaPago();
      cuenta.FormaPago.Efectivo = c.pagoEfectivo;
      cuenta.FormaPago.Retencion = c.pagoRetencion;
      cuenta.FormaPago.DescuentoProntoPago = c.pagoDescuento;
      return true;
    };
    ASSERT_TRUE(pago.Registrar());
  }
  ASSERT_EQ(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0);

  CargarNumero("A-7");
  TCompraForm *devolucion = Abrir("mnDevolucionCompra");
  ASSERT_NE(devolucion, nullptr);
  double efectivo = -1, retencion = -1, concedido = -1, mostrado = -1;
  bool concedidoVisible = false;
  EnDialogo<TFormaDePagoCompraForm>([&](TFormaDePagoCompraForm *d) {
    efectivo = d->Calculo().Efectivo;
    retencion = d->Calculo().Retencion;
    concedido = d->Calculo().DescuentoProntoPago;
    concedidoVisible = d->EDctoProntoPago->isVisible();
    mostrado = d->EDctoProntoPago->Value();
    CapturaExpuesta(d, QStringLiteral("devolucion_compra_liquidada_%1.png").arg(c.nombre));
    Tecla(Qt::Key_F9);
  });
  GuardarDevolucion(devolucion);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().value(0).toStdString();
  EXPECT_NEAR(efectivo, c.efectivo, 0.005);
  EXPECT_NEAR(retencion, c.retencion, 0.005);
  EXPECT_NEAR(concedido, c.concedido, 0.005);
  EXPECT_EQ(concedidoVisible, c.concedido != 0);
  if (c.concedido != 0) {
    EXPECT_NEAR(mostrado, c.concedido, 0.005);
  }
  const QString dvc = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'";
  EXPECT_NEAR(Num("SELECT \"Total Operación\"" + dvc), 62.50, 0.005);
  EXPECT_NEAR(Num("SELECT Efectivo" + dvc), c.efectivo, 0.005);
  EXPECT_NEAR(Num("SELECT Contado" + dvc), c.efectivo + c.concedido, 0.005);
  EXPECT_NEAR(Num("SELECT \"Retención\"" + dvc), c.retencion, 0.005);
  EXPECT_NEAR(Num("SELECT \"Crédito\"" + dvc), 0, 0.005);
  EXPECT_NEAR(Num("SELECT \"Base imp. p. nacional\" + \"Impuesto p. nacional\" FROM TRLIBROS WHERE \"Tipo documento\" = "
                  "'DVC'"),
              -62.50, 0.005);
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 4, 0.005);
}

// A purchase of 130,455,383.40 in cash (9 x 6,576,833.43 at 16 % and 9 x 6,845,576.20 exempt,
// freight 157,807.41) came back 1 + 0 and 6 + 7 units (7,639,092.97 and 93,826,205.23). The return
// window loads what is left, 2 + 2 units, whose share is 28,990,085.20: its payment dialog
// proposes all of it in cash, all the cash left, and F9 saves it as proposed; the three returns
// give back the purchase to the cent.
TEST_F(ComprasMenu, TheLastPartOfAHundredMillionPurchaseSavesAsItsDialogProposes) {
  const QString c = datos.Carpeta();
  for (const auto &[id, tasa] : {std::pair{"G16", 16}, {"G00", 0}})
    Fila(c, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", id},
                         {"Impuesto", tasa}, {"Cantidad máxima", 1000}, {"Cantidad", 0}, {"Existencia Deposito 1", 0},
                         {"Costo promedio", 1}, {"Costo actual", 1}});
  tarsel_test::TInterfazComprasPrueba interfaz;
  {
    TFacturaCompra f;
    f.Interfaz = &interfaz;
    ASSERT_TRUE(f.AbrirTablas(c));
    f.NuevoDocumento();
    f.AsignarProveedor("PR1");
    f.AsignarNumeroProveedor("G-1");
    for (const auto &[id, costo] : {std::pair{"G16", 6576833.43}, {"G00", 6845576.20}}) {
      TInventarioItemCompra &l = f.AgregarLinea();
      l.AsignarCodigo(id);
      l.AsignarCantidad(9);
      l.AsignarPrecio(costo);
    }
    f.Flete = 157807.41;
    tarsel_test::PagarEnEfectivo(f);
    ASSERT_TRUE(f.Registrar()) << f.CausaFalla.toStdString();
  }
  for (const auto &[gravadas, exentas] : {std::pair{1, 0}, {6, 7}}) {
    TDevolucionCompra d;
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(c));
    d.NuevoDocumento();
    d.DocumentoDeCarga = "G-1";
    d.TipoDocumentoDeCarga = FCM;
    d.IDProveedorDeCarga = "PR1";
    ASSERT_TRUE(d.CargarDocumento());
    ASSERT_EQ(d.Lineas.size(), 2);
    d.Lineas[0].AsignarCantidad(gravadas);
    d.Lineas[1].AsignarCantidad(exentas);
    tarsel_test::PagarComoSeAbre(d);
    ASSERT_TRUE(d.Registrar()) << d.CausaFalla.toStdString();
  }
  CargarNumero("G-1");
  TCompraForm *devolucion = Abrir("mnDevolucionCompra");
  ASSERT_NE(devolucion, nullptr);
  double efectivo = -1, total = -1;
  EnDialogo<TFormaDePagoCompraForm>([&](TFormaDePagoCompraForm *d) {
    efectivo = d->Calculo().Efectivo;
    total = d->Calculo().TotalOperacion;
    CapturaExpuesta(d, QStringLiteral("devolucion_compra_cien_millones.png"));
    Tecla(Qt::Key_F9);
  });
  GuardarDevolucion(devolucion);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_NEAR(total, 28990085.20, 0.005);
  EXPECT_NEAR(efectivo, 28990085.20, 0.005);
  const QString dvc = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'";
  EXPECT_EQ(Num("SELECT COUNT(*)" + dvc), 3);
  for (const char *campo : {"Total Operación", "Efectivo", "Impuesto", "Base imponible", "Flete"})
    EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\")").arg(QString::fromUtf8(campo)) + dvc),
                Num(QStringLiteral("SELECT \"%1\" FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'").arg(QString::fromUtf8(campo))),
                0.005)
        << campo;
}

INSTANTIATE_TEST_SUITE_P(Liquidaciones, DevolucionCompraPorVentana,
                         ::testing::Values(CasoVentanaCompra{"DescuentoDelProveedor", "PR1", 60, 0, 2.50, 60, 0, 2.50},
                                           CasoVentanaCompra{"RetencionDelPago", "PR3", 59.17, 1.83, 0, 59.17, 3.33, 0}),
                         [](const ::testing::TestParamInfo<CasoVentanaCompra> &i) { return std::string(i.param.nombre); });

// A delivery note is not paid: F9 opens "Registro de Nota de Entrega" with the note's totals, its
// date, a note and the copies; Esc there registers nothing, F9 there brings the goods in and
// prints the note. The next note, kept pending in the same window, asks nothing.
TEST_F(ComprasMenu, ADeliveryNoteIsRegisteredThroughTheDeliveryNoteRegistrationDialog) {
  plat::IniFile::Write(datos.Control(), QString::fromUtf8("Configuración"), "Copias_NotentC", "2");
  TCompraForm *v = Abrir("mnNotaEntregaCompra");
  ASSERT_NE(v, nullptr);
  ASSERT_NO_FATAL_FAILURE(Cabecera(v, "PR1", "NE-301"));
  Lineas(v, {{"P1", "6"}, {"P2", "4"}});
  EXPECT_EQ(v->windowTitle(), "Nota de Entrega de Compra #NE-301 - [Distribuidora Andina]");
  EXPECT_EQ(v->ETotalItems->text(), "100.00");

  bool cancelado = false;
  EnDialogo<TRegistroNotaEntregaForm>([&cancelado](TRegistroNotaEntregaForm *) {
    cancelado = true;
    Tecla(Qt::Key_Escape);
  });
  Tecla(Qt::Key_F9);
  ASSERT_TRUE(cancelado);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRTCMPS"), QStringList{"0"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 4);
  EXPECT_EQ(v->Rejilla->Cells(1, 2), "P2");  // the note stays as typed
  EXPECT_TRUE(Pdfs().isEmpty());

  struct {
    QString titulo;
    double bruto = 0, base = 0, impuesto = 0, porcentaje = 0, total = 0;
    bool descuentoVisible = true, emisionActiva = false, emisionConFoco = false;
    QDate emision;
    int copias = 0;
  } visto;
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  EnDialogo<TRegistroNotaEntregaForm>([&visto, capturas](TRegistroNotaEntregaForm *d) {
    visto.titulo = d->windowTitle();
    visto.bruto = d->ETotalItems->isVisible() ? d->ETotalItems->ValorAlmacenado() : -1;
    visto.base = d->ETotalNeto->isVisible() ? d->ETotalNeto->ValorAlmacenado() : -1;
    visto.impuesto = d->EImpuesto->isVisible() ? d->EImpuesto->ValorAlmacenado() : -1;
    visto.porcentaje = d->EPorcImpuesto->ValorAlmacenado();
    visto.total = d->ETotalOperacion->isVisible() ? d->ETotalOperacion->ValorAlmacenado() : -1;
    visto.descuentoVisible = d->EPrimerDescuento->isVisible();
    visto.emisionActiva = d->EEmision->isEnabled();
    visto.emisionConFoco = Foco() == d->EEmision;
    visto.emision = d->EEmision->date();
    visto.copias = d->SECopias->value();
    ASSERT_TRUE(TabHasta([d] { return Foco() == d->ENota; }));
    Escribir("Caja 3 abierta");
    ASSERT_TRUE(TabHasta([d] { return Foco() == d->SECopias; }));
    Reescribir("1");
    if (!capturas.isEmpty()) d->grab().save(QDir(capturas).filePath("nota_entrega_compra_registro.png"));
    Tecla(Qt::Key_F9);
  });
  Activar(v);
  v->Rejilla->setFocus();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(visto.titulo, "Registro de Nota de Entrega");
  EXPECT_DOUBLE_EQ(visto.bruto, 100);
  EXPECT_DOUBLE_EQ(visto.base, 100);
  EXPECT_DOUBLE_EQ(visto.impuesto, 25);
  EXPECT_DOUBLE_EQ(visto.porcentaje, 25);
  EXPECT_DOUBLE_EQ(visto.total, 125);
  EXPECT_FALSE(visto.descuentoVisible);
  EXPECT_TRUE(visto.emisionActiva);
  EXPECT_TRUE(visto.emisionConFoco);
  EXPECT_EQ(visto.emision, plat::Today());
  EXPECT_EQ(visto.copias, 2);

  EXPECT_EQ(Col("SELECT Documento || ',' || \"Tipo documento\" || ',' || Proveedor || ',' || Status || ',' || Nota "
                "FROM TRTCMPS"),
            QStringList{"NE-301,NEC,PR1,P,Caja 3 abierta"});
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRTCMPS"), 125);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || ':' || Cantidad || ':' || Status FROM TRTICMPS ORDER BY Orden"),
            (QStringList{"P1:6.0:P", "P2:4.0:P"}));
  // The goods are in, at the average cost: P1 4 at 7.00 + 6 at 10.00, P2 6 at 5.00 + 4 at 10.00.
  EXPECT_EQ(Col("SELECT Id || ':' || Cantidad || ':' || \"Existencia Deposito 1\" || ':' || \"Costo promedio\" "
                "FROM TBINVENT ORDER BY Id"),
            (QStringList{"P1:10.0:10.0:8.8", "P2:10.0:10.0:7.0"}));
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);  // the one copy asked for in the dialog
  const QString impresa = TextoPdf(pdfs[0]);
  for (const char *visible : {"NE-301", "Distribuidora Andina", "TORNILLO 3/8", "ARANDELA 1/2", "125.00"})
    EXPECT_TRUE(impresa.contains(QString::fromUtf8(visible))) << visible << "\n" << impresa.toStdString();
  if (!capturas.isEmpty()) QFile::copy(pdfs[0], QDir(capturas).filePath("nota_entrega_compra.pdf"));
  EXPECT_TRUE(v->EIDProveedor->text().isEmpty());

  // Kept pending, the note is saved as it is, without its registration dialog.
  bool pregunto = false;
  QTimer guardia;
  QObject::connect(&guardia, &QTimer::timeout, [&pregunto] {
    if (auto *d = qobject_cast<TRegistroNotaEntregaForm *>(QApplication::activeModalWidget())) {
      pregunto = true;
      d->reject();
    }
  });
  guardia.start(20);
  // The next note in the same window: the cursor waits in the provider's box.
  Activar(v);
  ASSERT_EQ(Foco(), v->EIDProveedor);
  ASSERT_NO_FATAL_FAILURE(Cabecera(v, "PR1", "NE-302"));
  Lineas(v, {{"P1", "3"}});
  EXPECT_EQ(v->Rejilla->Cells(1, 1), "P1");
  v->PendienteBtn->setFocus();
  Tecla(Qt::Key_Return);
  guardia.stop();
  EXPECT_FALSE(pregunto);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Col("SELECT Documento || ',' || Status FROM TRTCMPS ORDER BY Documento"),
            (QStringList{"NE-301,P", "NE-302,T"}));
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 10);
  EXPECT_EQ(Pdfs().size(), 1);
}

// Two stations on one data folder. While this one types provider PR1's invoice "FR-103", the
// other saves its own "FR-103" first: this one's F9 is refused with 1028 and keeps nothing. The
// number box then says so once each time it is left (a click into it and Tab; a click in the
// grid), with the message box really opening and taking the focus, and keeps the focus; emptied,
// F8 opens the load dialog with nothing over it; a new number saves the invoice.
TEST_F(ComprasMenu, ANumberAnotherStationSavedFirstIsToldOnceEachTimeTheBoxIsLeft) {
  TCompraForm *v = Abrir("mnFacturaCompra");
  ASSERT_NE(v, nullptr);
  ASSERT_NO_FATAL_FAILURE(Cabecera(v, "PR1", "FR-103"));
  Lineas(v, {{"P1", "2"}});

  QProcess otra;
  const QString listo = QDir(dir.path()).filePath("fr103");
  tarsel_test::IniciarHijo(otra, "HijoCompraVentana.GuardaFR103",
                           {{"TARSEL_HIJO_FR103", datos.Carpeta()}, {"TARSEL_HIJO_LISTO", listo}});
  ASSERT_TRUE(tarsel_test::EsperarAviso(otra, listo)) << "the other station did not save";
  ASSERT_TRUE(tarsel_test::EsperarFin(otra));
  ASSERT_EQ(Col("SELECT Documento || ',' || Proveedor FROM TRCMPS"), QStringList{"FR-103,PR1"});

  tarsel_test::CajasReales cajas;
  PagarTodo();
  Tecla(Qt::Key_F9);
  EXPECT_EQ(cajas.numeros(), QList<int>{1028});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS"), 1);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRICMPS"), 1);
  Activar(v);

  struct Salida {
    const char *como;
    std::function<void()> hacer;
  } salidas[] = {
      {"a click into the box, then Tab",
       [v] {
         QTest::mouseClick(v->EDocumento, Qt::LeftButton);
         QApplication::processEvents();
         Tecla(Qt::Key_Tab);
       }},
      {"a click in the grid", [v] { QTest::mouseClick(v->Rejilla->viewport(), Qt::LeftButton, {}, QPoint(40, 30)); }},
  };
  for (const Salida &s : salidas) {
    SCOPED_TRACE(s.como);
    cajas.Olvidar();
    s.hacer();
    EXPECT_TRUE(QTest::qWaitFor([&cajas] { return !cajas.numeros().isEmpty(); }, tarsel_test::kPlazoVentanaMs));
    QApplication::processEvents();
    EXPECT_EQ(cajas.numeros(), QList<int>{1028});
    EXPECT_EQ(cajas.MaximoAbiertas(), 1);
    Activar(v);
    EXPECT_EQ(Foco(), v->EDocumento);
  }

  // Emptied, the box is not left by F8's dialog: the dialog comes alone, and the box gets the
  // focus back when it closes.
  cajas.Olvidar();
  ASSERT_EQ(Foco(), v->EDocumento);
  Reescribir("");
  Tecla(Qt::Key_Backspace);
  ASSERT_TRUE(v->EDocumento->text().isEmpty());
  bool cargaAbierta = false;
  EnDialogo<TCargarDocumentoForm>([&cargaAbierta, &cajas](TCargarDocumentoForm *d) {
    cargaAbierta = true;
    EXPECT_TRUE(cajas.numeros().isEmpty());
    d->reject();
  });
  Tecla(Qt::Key_F8);
  EXPECT_TRUE(QTest::qWaitFor([&cargaAbierta] { return cargaAbierta; }, tarsel_test::kPlazoVentanaMs));
  EXPECT_TRUE(cajas.numeros().isEmpty());
  Activar(v);
  EXPECT_EQ(Foco(), v->EDocumento);

  // A new number: the same F9 saves the invoice.
  Reescribir("FR-104");
  Tecla(Qt::Key_Tab);
  EXPECT_TRUE(cajas.numeros().isEmpty());
  PagarTodo();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.numeros().isEmpty());
  EXPECT_EQ(Col("SELECT Documento FROM TRCMPS ORDER BY Documento"), (QStringList{"FR-103", "FR-104"}));
}

// A number already used is a box that refuses to be left, whatever the click: a click on a grid
// cell (the grid takes it through its viewport), on the code of the first line or on a button of
// the window says 1028 once each and keeps the focus in the number, the grid's cell and the
// button untouched; F9 then says it once more and opens no payment dialog.
TEST_F(ComprasMenu, AUsedNumberIsNotLeftByAClickAnywhereNorByF9) {
  TCompraForm *primera = Abrir("mnFacturaCompra");
  ASSERT_NE(primera, nullptr);
  Escribir("PR1");
  Tecla(Qt::Key_Tab);
  Escribir("FR-103");
  ASSERT_TRUE(TabHastaRejilla(primera));
  Lineas(primera, {{"P1", "2"}});
  PagarTodo();
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Col("SELECT Documento FROM TRCMPS"), QStringList{"FR-103"});

  // The next invoice typed with its line, then its number changed to the one just saved.
  TCompraForm *v = Abrir("mnFacturaCompra");
  ASSERT_NE(v, nullptr);
  ASSERT_NO_FATAL_FAILURE(Cabecera(v, "PR1", "FR-104"));
  Lineas(v, {{"P2", "3"}});
  tarsel_test::Clic(v->EDocumento);
  ASSERT_EQ(Foco(), v->EDocumento);
  Reescribir("FR-103");
  ASSERT_EQ(v->EDocumento->text(), "FR-103");
  tarsel_test::CajasReales cajas;
  int dialogos = 0;
  QTimer guardia;
  QObject::connect(&guardia, &QTimer::timeout, [&dialogos] {
    if (auto *d = qobject_cast<TFormaDePagoCompraForm *>(QApplication::activeModalWidget())) {
      ++dialogos;
      d->reject();
    }
  });
  guardia.start(20);
  // A cell of the grid by its row (1 the first line) and column (1 the code, 3 the quantity).
  auto celda = [v](int fila, int columna) {
    return v->Rejilla->visualRect(v->Rejilla->model()->index(fila - 1, columna)).center();
  };
  const int columna = v->Rejilla->Col(), fila = v->Rejilla->Row();
  const struct {
    const char *como;
    std::function<void()> hacer;
  } salidas[] = {
      {"Tab", [] { Tecla(Qt::Key_Tab); }},
      {"a click on a grid cell", [v, celda] { tarsel_test::Clic(v->Rejilla->viewport(), celda(1, 3)); }},
      {"a click on the first code", [v, celda] { tarsel_test::Clic(v->Rejilla->viewport(), celda(1, 1)); }},
      {"a click on a button", [v] { tarsel_test::Clic(v->PendienteBtn); }},
      {"a slow click on a grid cell", [v, celda] { tarsel_test::ClicLento(v->Rejilla->viewport(), celda(1, 3)); }},
      {"a slow click on the first code", [v, celda] { tarsel_test::ClicLento(v->Rejilla->viewport(), celda(1, 1)); }},
      {"F9", [] { Tecla(Qt::Key_F9); }},
  };
  for (const auto &s : salidas) {
    SCOPED_TRACE(s.como);
    ASSERT_EQ(Foco(), v->EDocumento);
    cajas.Olvidar();
    s.hacer();
    // The message is answered from its own loop; the window gets the keyboard back after it.
    EXPECT_TRUE(QTest::qWaitFor([&cajas] { return !cajas.numeros().isEmpty(); }, 5000));
    Activar(v);
    EXPECT_TRUE(QTest::qWaitFor([v] { return Foco() == v->EDocumento; }, 5000));
    EXPECT_EQ(cajas.numeros(), QList<int>{1028});
    EXPECT_EQ(cajas.MaximoAbiertas(), 1);
    EXPECT_EQ(Foco(), v->EDocumento);
    EXPECT_EQ(v->EDocumento->text(), "FR-103");
    EXPECT_EQ(v->Rejilla->Cells(3, 1).toDouble(), 3);
    EXPECT_EQ(v->Rejilla->Col(), columna);
    EXPECT_EQ(v->Rejilla->Row(), fila);
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS"), 1);
  }
  guardia.stop();
}

// Types `texto` into row `fila`'s "Cant." cell of `v` and leaves it with Tab.
void CantidadEnCelda(TCompraForm *v, int fila, const QString &texto) {
  TEditStringGrid *g = v->Rejilla;
  g->InCheck = true;
  g->SetRow(fila);
  g->SetCol(3);
  g->InCheck = false;
  g->setFocus();
  QApplication::processEvents();
  Escribir(texto);
  Tecla(Qt::Key_Tab);
}

// Invoice A-7 of 5 x P1 (62.50, cash), 1 returned from the menu: the load dialog that follows the
// save opens over an empty window whose title names the next return and no provider; 4 are left.
// Loaded again, 5 typed in "Cant." is refused there, naming the 4.00 left, and the cell keeps 4:
// F9 then offers the 50.00 (4 x 12.50) the provider still has of the cash, and saves.
TEST_F(ComprasMenu, AReturnQuantityAboveWhatIsLeftIsRefusedInItsCellNamingWhatIsLeft) {
  TCompraForm *v = DevolucionDeA7({{"P1", "5"}});
  ASSERT_NE(v, nullptr);
  QPointer<TCompraForm> devolucion(v);
  CantidadEnCelda(v, 1, "1");
  ASSERT_EQ(v->Rejilla->Cells(3, 1), "1.00");
  PagarTodo();
  v->Rejilla->setFocus();
  QString titulo, codigo, cantidad, proveedor, numero;
  EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
    titulo = devolucion ? devolucion->windowTitle() : QString();
    codigo = devolucion ? devolucion->Rejilla->Cells(1, 1) : QString();
    cantidad = devolucion ? devolucion->Rejilla->Cells(3, 1) : QString();
    proveedor = devolucion ? devolucion->EIDProveedor->text() : QString();
    numero = devolucion ? devolucion->EDocumento->text() : QString();
    Captura(d, "devolucion_compra_siguiente.png");
    ASSERT_NO_FATAL_FAILURE(ElegirNumero(d, "A-7"));
  });
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Num("SELECT SUM(Cantidad) FROM TRICMPS WHERE \"Tipo documento\" = 'DVC'"), 1);
  const QString primera = Col("SELECT Documento FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'").value(0);
  ASSERT_EQ(primera.size(), 10);
  EXPECT_EQ(titulo, QStringLiteral("Devolución de Compra #") + RellenarCeros(QString::number(primera.toLongLong() + 1), 10) +
                        QStringLiteral("- [Sin Nombre]"));
  EXPECT_EQ(codigo, "");
  EXPECT_EQ(cantidad, "");
  EXPECT_EQ(proveedor, "");
  EXPECT_EQ(numero, "");

  ASSERT_TRUE(devolucion);
  ASSERT_TRUE(QTest::qWaitFor([&] { return devolucion->Compras->Lineas.size() == 1; }, 5000));
  Activar(v);
  ASSERT_EQ(v->Rejilla->Cells(3, 1), "4.00");
  CantidadEnCelda(v, 1, "5");
  EXPECT_EQ(Mensajes(), QStringList{"2536|La cantidad 5 excede la máxima admitida (4.00)."});
  EXPECT_EQ(v->Rejilla->Col(), 3);
  EXPECT_EQ(v->Rejilla->Cells(3, 1), "4.00");
  EXPECT_EQ(v->Compras->Lineas[0].Cantidad, 4);
  Captura(v, "devolucion_compra_cantidad_rechazada.png");
  v->Rejilla->setFocus();
  double efectivo = -1;
  EnDialogo<TFormaDePagoCompraForm>([&](TFormaDePagoCompraForm *d) {
    efectivo = d->Calculo().Efectivo;
    Tecla(Qt::Key_F9);
  });
  EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *) { Tecla(Qt::Key_Escape); });
  Tecla(Qt::Key_F9);
  EXPECT_DOUBLE_EQ(efectivo, 50);
  EXPECT_EQ(Mensajes().size(), 1) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRICMPS WHERE \"Tipo documento\" = 'DVC'"), 2);
  EXPECT_EQ(Num("SELECT Cantidad FROM TRICMPS WHERE \"Tipo documento\" = 'DVC' AND Documento <> '" + primera + "'"), 4);
  EXPECT_EQ(Col("SELECT Status FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"D"});
}

// Invoice A-7 returned whole from the menu: the load dialog that follows, given A-7 again, says
// that nothing of it is left (2572, naming it), not that it does not exist, and stays open.
TEST_F(ComprasMenu, APurchaseReturnedWholeIsToldThatNothingOfItIsLeft) {
  TCompraForm *v = DevolucionDeA7({{"P1", "5"}});
  ASSERT_NE(v, nullptr);
  PagarTodo();
  v->Rejilla->setFocus();
  bool abierto = false;
  EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
    ASSERT_NO_FATAL_FAILURE(ElegirNumero(d, "A-7"));
    abierto = d->isVisible();
    Captura(d, "devolucion_compra_origen_devuelto.png");
    Tecla(Qt::Key_Escape);
  });
  Tecla(Qt::Key_F9);
  EXPECT_EQ(Col("SELECT Status FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"D"});
  EXPECT_EQ(Mensajes(), QStringList{"2572|El documento A-7 ya fue devuelto por completo: no le queda nada por devolver."});
  EXPECT_TRUE(abierto);
}

// Invoice A-7 (62.50) paid 12.50 cash and 50.00 on credit, returned whole: its payment dialog
// takes 62.50 typed as cash and refuses it at F9 naming the cash and the 12.50 paid so (2570),
// back in the cash box; 12.50 cash and 50.00 on credit are then saved.
TEST_F(ComprasMenu, AReturnsPaymentAboveWhatItsSourceHasLeftOfAPartIsRefusedNamingIt) {
  ASSERT_NE(FacturaA7Tecleada({{"P1", "5"}}), nullptr);
  PagarConCredito(50);
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Col("SELECT Efectivo || ',' || \"Crédito\" FROM TRCMPS"), QStringList{"12.5,50.0"});
  CargarNumero("A-7");
  TCompraForm *devolucion = Abrir("mnDevolucionCompra");
  ASSERT_NE(devolucion, nullptr);
  QStringList dichos;
  bool abierto = false, enEfectivo = false;
  double efectivoCaja = -1;
  EnDialogo<TFormaDePagoCompraForm>([&](TFormaDePagoCompraForm *d) {
    ASSERT_EQ(Foco(), d->EEfectivo);
    Reescribir("62.50");
    ASSERT_TRUE(TabHasta([d] { return Foco() == d->ECredito; }));
    Reescribir("0");
    Tecla(Qt::Key_Tab);
    Tecla(Qt::Key_F9);
    dichos = Mensajes();
    abierto = d->isVisible();
    enEfectivo = Foco() == d->EEfectivo;
    efectivoCaja = d->EEfectivo->ValorAlmacenado();
    Captura(d, "devolucion_compra_parte_rechazada.png");
    ASSERT_TRUE(abierto);
    Reescribir("12.50");
    ASSERT_TRUE(TabHasta([d] { return Foco() == d->ECredito; }));
    Reescribir("50");
    Tecla(Qt::Key_Tab);
    Tecla(Qt::Key_F9);
  });
  GuardarDevolucion(devolucion);
  EXPECT_EQ(dichos, QStringList{"2570|La devolución no puede reintegrar en efectivo más de 12.50, lo que aún queda por "
                                "reintegrar de esa forma de pago del documento de origen."});
  EXPECT_TRUE(abierto);
  EXPECT_TRUE(enEfectivo);
  EXPECT_DOUBLE_EQ(efectivoCaja, 62.5);
  EXPECT_EQ(Mensajes().size(), 1) << Mensajes().join("\n").toStdString();
  EXPECT_EQ(Col("SELECT Efectivo || ',' || \"Crédito\" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"),
            QStringList{"12.5,50.0"});
}

// The database server lost between the load dialog and the load of a return's source: the
// window says so in the user's words (527), not with the engine's error, and the return does not
// start; chosen again, the source loads.
TEST_F(ComprasMenu, AServerLostWhileAReturnLoadsItsSourceIsToldWith527) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "only on a database server";
  ASSERT_NE(FacturaA7Tecleada({{"P1", "5"}}), nullptr);
  PagarTodo();
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Col("SELECT Documento || ',' || Status FROM TRCMPS"), QStringList{"A-7,R"});
  bool cortada = false;
  EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
    ASSERT_NO_FATAL_FAILURE(ElegirNumero(d, "A-7"));
    cortada = tarsel_test::CortarConexion(datos.Carpeta());
  });
  EXPECT_EQ(Abrir("mnDevolucionCompra"), nullptr);
  EXPECT_TRUE(cortada);
  EXPECT_EQ(Mensajes(), QStringList{"527|No es posible comunicarse con el servidor de datos."});
  CargarNumero("A-7");
  TCompraForm *devolucion = Abrir("mnDevolucionCompra");
  ASSERT_NE(devolucion, nullptr);
  EXPECT_EQ(devolucion->Rejilla->Cells(1, 1), "P1");
  EXPECT_EQ(devolucion->Rejilla->Cells(3, 1), "5.00");
}

// The other station of the test above: provider PR1's invoice "FR-103", one P1, paid in cash.
TEST(HijoCompraVentana, GuardaFR103) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_FR103");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  SesionPrueba(contexto, carpeta);
  TUsuario usuario;
  usuario.EntrarSinUsuarios();
  contexto->Usuario = &usuario;
  tarsel_test::TInterfazComprasPrueba interfaz;
  TFacturaCompra f;
  f.Interfaz = &interfaz;
  ASSERT_TRUE(f.AbrirTablas(carpeta));
  f.NuevoDocumento();
  f.AsignarProveedor("PR1");
  f.AsignarNumeroProveedor("FR-103");
  TInventarioItemCompra &l = f.AgregarLinea();
  l.AsignarCodigo("P1");
  l.AsignarCantidad(1);
  tarsel_test::PagarEnEfectivo(f);
  ASSERT_TRUE(f.Registrar());
  QFile aviso(qEnvironmentVariable("TARSEL_HIJO_LISTO"));
  aviso.open(QIODevice::WriteOnly);
}

}  // namespace
