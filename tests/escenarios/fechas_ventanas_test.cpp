// Every date box a user types into, in its own window: a date typed as it is written stays in its
// box and is the date the window takes; a day its month lacks (31, then month 02) is refused as
// the box is left, once, the box showing what was typed and keeping the focus; F9 registers
// nothing meanwhile; the month typed again (03) makes it a date the box lets go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/cuentas.h"
#include "accounts/ventanas/cuentas_form.h"
#include "accounts/ventanas/impresion_cuentas.h"
#include "app/modulos.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "documents/ventanas/registro_nota_entrega_form.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "purchases/operaciones_inventario.h"
#include "purchases/ventanas/forma_pago_compra_form.h"
#include "purchases/ventanas/opinv_form.h"
#include "sales/control_caja.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/control_caja_form.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "sales/ventanas/punto_venta_form.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/desglose_prueba.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

// A window opened for a case: its date box, and whether it registered anything.
struct TAbierta {
  std::unique_ptr<QWidget> ventana;
  QDateEdit *caja = nullptr;
  std::function<bool()> registrado;
  // The date the window takes from the box: what F9 registers, where it registers at once.
  std::function<QDate()> tomada;
};

// A window to open for a case, and what it is.
struct TCaso {
  const char *ventana;
  std::function<TAbierta()> abrir;
};

// Runs xdotool with `argumentos` on the test's X server: keys as the keyboard sends them, through
// the server's own layout, modifiers pressed and let go as a hand does.
bool Xdotool(const QStringList &argumentos) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), argumentos);
  return p.waitForFinished(tarsel_test::kPlazoVentanaMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The X server's keyboard as a shop's with `distribucion` ("es", "us") while it lives; the
// server's own (US) again after. It is the program's once a "/" typed through it reaches a box
// as "/": the program reads the server's new keyboard a moment after it changes.
class TDistribucion {
 public:
  explicit TDistribucion(const char *distribucion) {
    if (QProcess::execute(QStringLiteral("setxkbmap"), {QLatin1String(distribucion)}) != 0) return;
    QWidget sonda;
    auto *caja = new QLineEdit(&sonda);
    if (!tarsel_test::ActivarVentana(&sonda) || !tarsel_test::EnfocarCaja(caja)) return;
    QElapsedTimer plazo;
    plazo.start();
    while (!lista_ && plazo.elapsed() < tarsel_test::kPlazoVentanaMs) {
      caja->clear();
      if (!Xdotool({QStringLiteral("type"), QStringLiteral("/")})) return;
      lista_ = QTest::qWaitFor([caja] { return !caja->text().isEmpty(); }, tarsel_test::kPlazoVentanaMs) &&
               caja->text() == QLatin1String("/");
    }
  }
  ~TDistribucion() { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); }
  bool Lista() const { return lista_; }

 private:
  bool lista_ = false;
};

// Counts the keys that write something (not a modifier alone) as they reach a box.
struct TTeclasQueEscriben : QObject {
  int n = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(e)->text().isEmpty()) ++n;
    return false;
  }
};

class FechasVentanas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    tarsel_test::SesionPrueba(contexto, datos.Carpeta());
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    contexto->Usuario = &usuario;
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    plat::IniFile::Write(datos.Control(), "Cierre", "MT", "032024");
    // The till's customer buys on 30 days' credit; no display nor drawer of the machine's.
    datos.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('BS','Bolívar',1,1)");
    datos.Sql("INSERT INTO TBCATEGO (Id, Nombre, \"Tipo comisión\") VALUES ('GEN','General','0')");
    datos.Sql("INSERT INTO TBVENDED (Id, Nombre) VALUES ('V1','Vendedor Uno')");
    datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\", \"Días de crédito\", "
              "\"Límite de crédito\") VALUES ('NC1','Cliente Crédito','NC','1',30,10000)");
    datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
              "Impuesto, \"Exento de Impuesto\", Cantidad, \"Existencia Deposito 1\") VALUES "
              "('P2','P','GEN','BS','TUERCA 3/8',29.4,1,0,1,100,100)");
    plat::IniFile::Write(datos.Control(), "Descuento Facturas", "ClientePuntoVenta", "NC1");
    plat::IniFile::Write(datos.Control(), "Descuento Facturas", "VendedorPuntoVenta", "V1");
    const QString registro = QDir(dir.path()).filePath("Tarsel.ini");
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    reg = std::make_unique<tarsel_test::ScopedEnv>("TARSEL_REGISTRO", registro);
    // The till's receipt goes to a file.
    impresoras = std::make_unique<tarsel_test::ScopedEnv>(
        "TARSEL_IMPRESORAS", QStringLiteral("Ticket=pdf:%1").arg(QDir(dir.path()).filePath("ticket.pdf")));
    // The reports as the program has them, for the sales list's range of days.
    ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Errores.isEmpty());
    OlvidarComandosMenu();
    RegistrarModulos();
  }
  void TearDown() override {
    OlvidarComandosMenu();
    plat::SetNowForTests(QDateTime());
    contexto->Usuario = nullptr;
  }
  int Filas(const char *tabla) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))) && q.next() ? q.value(0).toInt() : -1;
  }

  static TDesgloseOperacion Desglose() {
    TDesgloseOperacion d;
    d.Formato = 1;
    d.Emision = QDateTime(QDate(2024, 3, 7), QTime(10, 0));
    d.F1.TotalItems = d.F1.TotalNeto = d.F1.TotalOperacion = 120;
    return d;
  }
  // The sales payment dialog of a sale with 20.00 on 30 days' credit.
  static TAbierta PagoVenta(bool vence) {
    auto *f = new TFormaDePagoForm;
    f->Reglas.MaximosDiasDeCredito = 30;
    TFormaPago pago;
    pago.Credito = 20;
    f->Preparar(0x37FEF, pago, Desglose());
    return {std::unique_ptr<QWidget>(f), vence ? f->EVence : f->EEmision, [f] { return f->Aceptado(); },
            [f, vence] {
              QTest::keyClick(f->windowHandle(), Qt::Key_F9);
              EXPECT_TRUE(f->Aceptado());
              EXPECT_EQ(f->Reglas.Emision, vence ? QDate(2024, 3, 7) : f->Reglas.Vence);
              return vence ? f->Reglas.Vence : f->Reglas.Emision;
            }};
  }
  // The purchase payment dialog of 125.00 with 25.00 on 30 days' credit.
  static TAbierta PagoCompra(bool vence) {
    auto *f = new TFormaDePagoCompraForm;
    f->MaximosDiasDeCredito = 30;
    TFormaPago pago;
    pago.Credito = 25;
    TDesgloseOperacion d = tarsel_test::DesgloseDeCien();
    d.Emision = QDateTime(QDate(2024, 3, 7), QTime(10, 0));
    f->Preparar(0x61DFE, pago, d);
    if (vence) {
      // The credit left by Tab opens its due date.
      EXPECT_TRUE(tarsel_test::EnfocarCaja(f->ECredito));
      tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
      EXPECT_TRUE(f->EVence->isEnabled());
    }
    return {std::unique_ptr<QWidget>(f), vence ? f->EVence : f->EEmision, [f] { return f->Aceptado; },
            [f, vence] {
              QTest::keyClick(f->windowHandle(), Qt::Key_F9);
              EXPECT_TRUE(f->Aceptado);
              TDesgloseOperacion d;
              f->ObtenerDesglose(d);
              const TFormaPago pago = f->ObtenerFormaPago();
              if (!vence) return d.Emision.date();
              EXPECT_EQ(d.Emision.date(), QDate(2024, 3, 7));
              return d.Emision.date().addDays(pago.DiasCredito);
            }};
  }

  // "Cuentas por Cobrar" with the customer's code typed and left: its dates come after it. Only a
  // debit note falls due: for "Vence" it is chosen in its list, as a person chooses it, and left.
  static TAbierta Cuentas(bool vence) {
    TFCuentasForm *f = nullptr;
    EXPECT_TRUE(AbrirVentanaCuentas(new TCXC, false, &f));
    if (f && tarsel_test::ActivarVentana(f)) {
      tarsel_test::TeclearSobre(f->EID, QStringLiteral("NC1"));
      tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
      if (vence) {
        EXPECT_EQ(QApplication::focusWidget(), f->cbTipoOperacion);
        QTest::keyClick(f->cbTipoOperacion, Qt::Key_Down);
        EXPECT_EQ(f->cbTipoOperacion->currentIndex(), 1);
        tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
        EXPECT_TRUE(f->EVence->isEnabled());
      }
    }
    return TAbierta{std::unique_ptr<QWidget>(f), f ? (vence ? f->EVence : f->EEmision) : nullptr, [] { return false; },
                    [f, vence] { return vence ? f->Cuenta()->Vence.date() : f->Cuenta()->Emision.date(); }};
  }

  // The till with one TUERCA, 29.40, on its payment page: 9.40 in cash and 20.00 on credit,
  // whose due date opens.
  TAbierta Caja() {
    auto *doc = new TPuntodeVenta;
    if (!EjecutarPuntoVenta(doc, nullptr)) {
      delete doc;
      return TAbierta{};
    }
    TPuntoDeVentaForm *f = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *p = qobject_cast<TPuntoDeVentaForm *>(w); p && p->Documento == doc) f = p;
    if (!f || !tarsel_test::ActivarVentana(f)) return TAbierta{};
    auto foco = [f] {
      QWidget *w = QApplication::focusWidget();
      return w && f->isAncestorOf(w) ? w : static_cast<QWidget *>(f->ItemsGrid->InplaceEditor());
    };
    QTest::keyClicks(foco(), "P2");
    QTest::keyClick(foco(), Qt::Key_Tab);
    QTest::keyClick(foco(), Qt::Key_F9);
    EXPECT_EQ(f->Paginas->currentIndex(), 1);
    f->EEfectivo->SetValue(9.4);
    f->ECredito->SetValue(20);
    f->EVence->setEnabled(true);
    return TAbierta{std::unique_ptr<QWidget>(f), f->EVence, [this] { return Filas("TRVTAS") > 0; }, {}};
  }

  // Every box a date is typed into, each in its own window, with what the window takes from it.
  std::vector<TCaso> CajasQueSeTeclean() {
    auto reporte = [](int entrada, const char *caja) {
      return [entrada, caja] {
        TFormularioReporte *f = CrearFormularioReporte(entrada);
        if (!f) return TAbierta{};
        if (auto *entre = f->Control<QRadioButton>(QStringLiteral("rbEntreLosDias"))) entre->setChecked(true);
        const QString nombre = QLatin1String(caja);
        return TAbierta{std::unique_ptr<QWidget>(f), f->Control<QDateEdit>(nombre), [] { return false; },
                        [f, nombre] {
                          QDate desde, hasta;
                          EXPECT_TRUE(f->Filtro().Fechas(QStringLiteral("Fechas"), &desde, &hasta) ||
                                      f->Filtro().Fechas(QStringLiteral("Fecha"), &desde, &hasta));
                          return nombre == QLatin1String("FechaDesde") ? desde : hasta;
                        }};
      };
    };
    return {
        {"sales payment, Emisión", [] { return PagoVenta(false); }},
        {"sales payment, Vence", [] { return PagoVenta(true); }},
        {"purchase payment, Emisión", [] { return PagoCompra(false); }},
        {"purchase payment, Vence", [] { return PagoCompra(true); }},
        {"cash register, Fecha",
         [] {
           auto *caja = new TControlCaja;
           EXPECT_TRUE(caja->AbrirTablas());
           caja->Usuario = caja->UsuarioValido("ANA");
           auto *f = new TControlCajaForm(caja);
           EXPECT_TRUE(tarsel_test::ActivarVentana(f));
           QTest::keyClick(f, Qt::Key_F3);
           return TAbierta{std::unique_ptr<QWidget>(f), f->EFecha, [] { return false; }, [f] { return f->EFecha->date(); }};
         }},
        {"inventory operation, Fecha",
         [] {
           TOpInvForm *f = nullptr;
           EXPECT_TRUE(AbrirOperacionesInventario(new TOperacionesInventario, &f));
           return TAbierta{std::unique_ptr<QWidget>(f), f ? f->EEmision : nullptr, [] { return false; },
                           [f] { return f->EEmision->date(); }};
         }},
        {"till, Vence",
         [this] {
           TAbierta a = Caja();
           auto *f = static_cast<TPuntoDeVentaForm *>(a.ventana.get());
           if (f)
             a.tomada = [this, f] {
               QTest::keyClick(f->windowHandle(), Qt::Key_F9);
               QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
               EXPECT_TRUE(q.exec(QStringLiteral("SELECT \"Emisión\", Vencimiento FROM TRVTAS")) && q.next());
               EXPECT_EQ(q.value(0).toString().left(10).toStdString(), "2024-03-07");
               const QDate vence = QDate::fromString(q.value(1).toString().left(10), Qt::ISODate);
               datos.Sql("DELETE FROM TRVTAS");
               return vence;
             };
           return a;
         }},
        {"sales list report, first day", reporte(4375, "FechaDesde")},
        {"sales list report, last day", reporte(4375, "FechaHasta")},
        {"sales book, first day", reporte(4525, "FechaDesde")},
        {"cash closing, first day", reporte(4400, "FechaDesde")},
        {"cash closing, last day", reporte(4400, "FechaHasta")},
        {"receivables, Emisión", [] { return Cuentas(false); }},
        {"receivables, Vence", [] { return Cuentas(true); }},
    };
  }

  tarsel_test::DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  std::unique_ptr<tarsel_test::ScopedEnv> reg, impresoras;
  tarsel_test::ScriptedDialogs cajas;
};

TEST_F(FechasVentanas, UnDiaQueSuMesNoTieneSeRechazaHastaCorregirloYF9NoRegistraNada) {
  // A dialog the registration would open (the cash movement's payment) is refused and counted.
  int dialogos = 0;
  QPointer<QWidget> abierta;
  QTimer rechazar;
  QObject::connect(&rechazar, &QTimer::timeout, [&dialogos, &abierta] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && d != abierta && d->isVisible()) {
      ++dialogos;
      d->reject();
    }
  });
  rechazar.start(20);
  const TCaso casos[] = {
      {"sales payment, Emisión", [] { return PagoVenta(false); }},
      {"sales payment, Vence", [] { return PagoVenta(true); }},
      {"cash register, Fecha",
       [&] {
         auto *caja = new TControlCaja;
         EXPECT_TRUE(caja->AbrirTablas());
         caja->Usuario = caja->UsuarioValido("ANA");
         auto *f = new TControlCajaForm(caja);
         abierta = f;
         EXPECT_TRUE(tarsel_test::ActivarVentana(f));
         // Money put in: 10.00, which the payment dialog would be asked for.
         QTest::keyClick(f, Qt::Key_F3);
         tarsel_test::TeclearSobre(f->EMonto, "10");
         return TAbierta{std::unique_ptr<QWidget>(f), f->EFecha,
                         [this, &dialogos] { return dialogos > 0 || Filas("TRCAJDIA") > 0; }, {}};
       }},
      {"inventory operation, Fecha",
       [this] {
         TOpInvForm *f = nullptr;
         EXPECT_TRUE(AbrirOperacionesInventario(new TOperacionesInventario, &f));
         return TAbierta{std::unique_ptr<QWidget>(f), f ? f->EEmision : nullptr,
                         [this] { return Filas("TROPINV") > 0; }, {}};
       }},
      {"till, Vence", [this] { return Caja(); }},
      {"sales list report, range of days",
       [] {
         TFormularioReporte *f = CrearFormularioReporte(4375);
         if (!f) return TAbierta{};
         auto vistas = std::make_shared<int>(0);
         f->MostrarPreliminar = [vistas](rpt::Report &, const std::function<void()> &) { ++*vistas; };
         if (auto *entre = f->Control<QRadioButton>(QStringLiteral("rbEntreLosDias"))) entre->setChecked(true);
         return TAbierta{std::unique_ptr<QWidget>(f), f->Control<QDateEdit>(QStringLiteral("FechaDesde")),
                         [vistas] { return *vistas > 0; }, {}};
       }},
  };
  const std::string mensaje = "'31/02/2024' no es una fecha válida";
  for (const TCaso &c : casos) {
    SCOPED_TRACE(c.ventana);
    const qsizetype antes = cajas.shown().size();
    auto textos = [&] {
      std::vector<std::string> t;
      for (qsizetype i = antes; i < cajas.shown().size(); ++i) t.push_back(cajas.shown()[i].text.toStdString());
      return t;
    };
    TAbierta a = c.abrir();
    ASSERT_TRUE(a.ventana && a.caja);
    abierta = a.ventana.get();
    ASSERT_TRUE(tarsel_test::ActivarVentana(a.ventana.get()));
    ASSERT_TRUE(tarsel_test::EnfocarCaja(a.caja));
    ASSERT_EQ(textos(), std::vector<std::string>{});
    // 31 over the 7th of March, then February.
    a.caja->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(a.caja, "3102");
    QTest::keyClick(a.caja, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(textos(), std::vector<std::string>{mensaje});
    EXPECT_EQ(a.caja->text().toStdString(), "31/02/2024");
    EXPECT_EQ(QApplication::focusWidget(), a.caja);
    QTest::keyClick(a.caja, Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_EQ(textos(), (std::vector<std::string>{mensaje, mensaje}));
    EXPECT_FALSE(a.registrado());
    EXPECT_EQ(a.caja->text().toStdString(), "31/02/2024");
    EXPECT_EQ(QApplication::focusWidget(), a.caja);
    // March has the 31st: the box is let go with it.
    a.caja->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(a.caja, "03");
    QTest::keyClick(a.caja, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(textos().size(), 2);
    EXPECT_EQ(a.caja->date().toString(Qt::ISODate).toStdString(), "2024-03-31");
    EXPECT_NE(QApplication::focusWidget(), a.caja);
  }
}

// A date typed as it is written, with its "/" or without, a day or a month of one digit, a digit
// taken back with Backspace, from the keypad: in every box a date is typed into, every key stays
// in the box (a "/" once took the focus to the next box, which took the rest of the date: "Vence"
// typed 20/03/2024 on a credit sale stored the day alone and the rest elsewhere), Tab leaves it,
// and the date typed is the one the window takes and registers.
TEST_F(FechasVentanas, UnaFechaSeTecleaComoSeEscribeYEsLaQueSeToma) {
  const struct {
    const char *teclas;  // \b is Backspace
    bool teclado;        // from the numeric keypad
  } tecleos[] = {{"20/03/2024", false}, {"20032024", false}, {"20/3/2024", true}, {"20/03/2023\b4", false}};
  const std::vector<TCaso> casos = CajasQueSeTeclean();
  for (const TCaso &c : casos) {
    for (const auto &t : tecleos) {
      SCOPED_TRACE(std::string(c.ventana) + ": " + t.teclas + (t.teclado ? " (keypad)" : ""));
      const qsizetype antes = cajas.shown().size();
      TAbierta a = c.abrir();
      ASSERT_TRUE(a.ventana && a.caja);
      ASSERT_TRUE(tarsel_test::ActivarVentana(a.ventana.get()));
      ASSERT_TRUE(tarsel_test::EnfocarCaja(a.caja));
      a.caja->setSelectedSection(QDateTimeEdit::DaySection);
      tarsel_test::TeclasDelTeclado(QString::fromLatin1(t.teclas), t.teclado);
      EXPECT_EQ(QApplication::focusWidget(), a.caja);
      EXPECT_EQ(a.caja->text().toStdString(), "20/03/2024");
      // The screen as the person sees it, typed and not yet left.
      if (const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS"); !capturas.isEmpty() && &t == tecleos)
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(capturas).filePath(QStringLiteral("fecha_tecleada_%1.png").arg(&c - casos.data())));
      tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
      EXPECT_NE(QApplication::focusWidget(), a.caja);
      EXPECT_EQ(a.tomada().toString(Qt::ISODate).toStdString(), "2024-03-20");
      for (qsizetype i = antes; i < cajas.shown().size(); ++i) ADD_FAILURE() << cajas.shown()[i].text.toStdString();
    }
  }
}

// The shop types on its own keyboard: on a Spanish one "/" is Shift+7, and the Shift goes down
// alone before it. In every date box a date typed there with the real keys, a day and a month of
// one digit or of two, is the one the box shows and the window takes, as on a US keyboard. A
// one-digit day once ended at the Shift and its "/" was passed over: the credit sale's "Vence"
// typed 3/4/2024 went through 04/02/0000 and was saved as the sale's own day.
TEST_F(FechasVentanas, UnaFechaTecleadaEnElTecladoDeLaTiendaEsLaQueSeToma) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "the keyboard's own keys need an X server";
  // A day of one digit that waits for a second (3) and one of two, each with a month of one digit
  // and of two: the 3rd of March, or of April in a due date, which comes after the 7th.
  const struct {
    const char *teclas;  // %1 is the month's digit
    int dia;
  } tecleos[] = {{"3/%1/2024", 3}, {"20/3/2024", 20}, {"3/0%1/2024", 3}, {"20/03/2024", 20}};
  for (const char *distribucion : {"es", "us"}) {
    TDistribucion teclado(distribucion);
    ASSERT_TRUE(teclado.Lista()) << "the keyboard " << distribucion << " does not type \"/\"";
    for (const TCaso &c : CajasQueSeTeclean()) {
      for (const auto &t : tecleos) {
        const bool vence = std::string(c.ventana).find("Vence") != std::string::npos;
        const int mes = vence && t.dia < 7 ? 4 : 3;
        const QString patron = QString::fromLatin1(t.teclas);
        const QString teclas = patron.contains(QLatin1String("%1")) ? patron.arg(mes) : patron;
        const QDate fecha(2024, mes, t.dia);
        SCOPED_TRACE(std::string(c.ventana) + ": " + teclas.toStdString() + " on " + distribucion);
        const qsizetype antes = cajas.shown().size();
        TAbierta a = c.abrir();
        ASSERT_TRUE(a.ventana && a.caja);
        ASSERT_TRUE(tarsel_test::ActivarVentana(a.ventana.get()));
        ASSERT_TRUE(tarsel_test::EnfocarCaja(a.caja));
        a.caja->setSelectedSection(QDateTimeEdit::DaySection);
        const QString esperada = fecha.toString(QStringLiteral("dd/MM/yyyy"));
        // The box has handled what was typed once as many keys that write have reached it.
        TTeclasQueEscriben llegadas;
        a.caja->installEventFilter(&llegadas);
        ASSERT_TRUE(Xdotool({QStringLiteral("type"), teclas}));
        const int cuantas = static_cast<int>(teclas.size());
        EXPECT_TRUE(QTest::qWaitFor([&llegadas, cuantas] { return llegadas.n >= cuantas; }, tarsel_test::kPlazoVentanaMs))
            << llegadas.n << " keys of " << cuantas;
        static_cast<void>(tarsel_test::EventosAtendidos());
        a.caja->removeEventFilter(&llegadas);
        EXPECT_EQ(QApplication::focusWidget(), a.caja);
        EXPECT_EQ(a.caja->text().toStdString(), esperada.toStdString());
        ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
        EXPECT_TRUE(QTest::qWaitFor([&a] { return !a.caja->hasFocus(); }, tarsel_test::kPlazoVentanaMs));
        EXPECT_EQ(a.tomada().toString(Qt::ISODate).toStdString(), fecha.toString(Qt::ISODate).toStdString());
        for (qsizetype i = antes; i < cajas.shown().size(); ++i) ADD_FAILURE() << cajas.shown()[i].text.toStdString();
      }
    }
  }
}

// "Registro de Nota de Entrega" shows the note's date, which the note keeps (sales and purchase
// alike): the box takes nothing typed, and the date handed back is the note's. A date typed there
// once went into "Nota" from its "/" on, or was shown and then saved and printed as another.
TEST_F(FechasVentanas, LaNotaDeEntregaMuestraSuFechaYNoTomaOtra) {
  for (const std::uint32_t mascara : {0x2106Fu, 0x6107Eu}) {
    SCOPED_TRACE(mascara);
    auto f = std::make_unique<TRegistroNotaEntregaForm>();
    f->MostrarDesglose(mascara, Desglose());
    ASSERT_TRUE(tarsel_test::ActivarVentana(f.get()));
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f->EEmision->hasFocus(); }, tarsel_test::kPlazoVentanaMs));
    EXPECT_TRUE(f->EEmision->isEnabled());
    EXPECT_TRUE(f->EEmision->isReadOnly());
    tarsel_test::TeclasDelTeclado(QStringLiteral("05/02/2024"));
    tarsel_test::TeclasDelTeclado(QStringLiteral("5\b3102"), true);
    EXPECT_EQ(QApplication::focusWidget(), f->EEmision);
    EXPECT_EQ(f->EEmision->text().toStdString(), "07/03/2024");
    EXPECT_EQ(f->ENota->text().toStdString(), "");
    if (const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS"); !capturas.isEmpty())
      QGuiApplication::primaryScreen()->grabWindow(0).save(
          QDir(capturas).filePath(QStringLiteral("registro_nota_entrega_%1.png").arg(mascara, 0, 16)));
    tarsel_test::TeclasDelTeclado(QStringLiteral("\t"));
    EXPECT_EQ(QApplication::focusWidget(), f->ENota);
    tarsel_test::TeclasDelTeclado(QStringLiteral("Sin fecha"));
    QTest::keyClick(f->windowHandle(), Qt::Key_F9);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    TDesgloseOperacion d = Desglose();
    f->ObtenerDesglose(d);
    EXPECT_EQ(d.Emision.date(), QDate(2024, 3, 7));
    EXPECT_EQ(d.Nota.toStdString(), "Sin fecha");
    EXPECT_TRUE(cajas.shown().isEmpty());
  }
}

// "Libro de Ventas" names its range in its caption from the dates its boxes show: while the first
// box shows 31/02/2024 nothing reads the stand-in it holds (the 29th), and the caption says the
// 29th only once it is typed.
TEST_F(FechasVentanas, ElLibroDeVentasNoLeeUnDiaQueSuMesNoTiene) {
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4525));
  ASSERT_TRUE(f);
  f->Control<QRadioButton>(QStringLiteral("rbEntreLosDias"))->setChecked(true);
  auto *desde = f->Control<TCajaFecha>(QStringLiteral("FechaDesde"));
  ASSERT_TRUE(desde);
  ASSERT_TRUE(tarsel_test::EnfocarCaja(desde));
  desde->setSelectedSection(QDateTimeEdit::DaySection);
  std::vector<std::string> titulos;
  QObject::connect(f.get(), &QWidget::windowTitleChanged, [&titulos](const QString &t) { titulos.push_back(t.toStdString()); });
  tarsel_test::TeclasDelTeclado(QStringLiteral("31/02/2024"));
  EXPECT_EQ(desde->text().toStdString(), "31/02/2024");
  if (const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS"); !capturas.isEmpty())
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(capturas).filePath(QStringLiteral("libro_ventas_31_02.png")));
  for (const std::string &t : titulos) EXPECT_EQ(t.find("29/02/2024"), std::string::npos) << t;
  EXPECT_EQ(f->windowTitle().toStdString().find("29/02/2024"), std::string::npos) << f->windowTitle().toStdString();
  desde->setSelectedSection(QDateTimeEdit::DaySection);
  tarsel_test::TeclasDelTeclado(QStringLiteral("29"));
  EXPECT_NE(f->windowTitle().toStdString().find("entre el 29/02/2024 y el 31/03/2024"), std::string::npos)
      << f->windowTitle().toStdString();
  EXPECT_TRUE(cajas.shown().isEmpty());
}

}  // namespace
