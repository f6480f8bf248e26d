// Every date box a user types into, in its own window: a day its month lacks (31, then month 02)
// is refused as the box is left, once, the box showing what was typed and keeping the focus; F9
// registers nothing meanwhile; the month typed again (03) makes it a date the box lets go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
#include "purchases/ventanas/opinv_form.h"
#include "sales/control_caja.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/control_caja_form.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "sales/ventanas/punto_venta_form.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

// A window opened for a case: its date box, and whether it registered anything.
struct TAbierta {
  std::unique_ptr<QWidget> ventana;
  QDateEdit *caja = nullptr;
  std::function<bool()> registrado;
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
    return {std::unique_ptr<QWidget>(f), vence ? f->EVence : f->EEmision, [f] { return f->Aceptado(); }};
  }

  tarsel_test::DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  TUsuario usuario;
  std::unique_ptr<tarsel_test::ScopedEnv> reg;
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
  struct Caso {
    const char *ventana;
    std::function<TAbierta()> abrir;
  } casos[] = {
      {"sales payment, Emisión", [] { return PagoVenta(false); }},
      {"sales payment, Vence", [] { return PagoVenta(true); }},
      {"delivery note registration, Emisión",
       [] {
         auto *f = new TRegistroNotaEntregaForm;
         f->MostrarDesglose(0x1000 | 0x40, Desglose());
         return TAbierta{std::unique_ptr<QWidget>(f), f->EEmision, [f] { return f->result() == QDialog::Accepted; }};
       }},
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
                         [this, &dialogos] { return dialogos > 0 || Filas("TRCAJDIA") > 0; }};
       }},
      {"inventory operation, Fecha",
       [this] {
         TOpInvForm *f = nullptr;
         EXPECT_TRUE(AbrirOperacionesInventario(new TOperacionesInventario, &f));
         return TAbierta{std::unique_ptr<QWidget>(f), f ? f->EEmision : nullptr,
                         [this] { return Filas("TROPINV") > 0; }};
       }},
      {"till, Vence",
       [this] {
         auto *doc = new TPuntodeVenta;
         if (!EjecutarPuntoVenta(doc, nullptr)) {
           delete doc;
           return TAbierta{};
         }
         TPuntoDeVentaForm *f = nullptr;
         for (QWidget *w : QApplication::topLevelWidgets())
           if (auto *p = qobject_cast<TPuntoDeVentaForm *>(w); p && p->Documento == doc) f = p;
         if (!f || !tarsel_test::ActivarVentana(f)) return TAbierta{};
         // One TUERCA, 29.40: 9.40 in cash and 20.00 on credit, whose due date opens.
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
         return TAbierta{std::unique_ptr<QWidget>(f), f->EVence, [this] { return Filas("TRVTAS") > 0; }};
       }},
      {"sales list report, range of days",
       [] {
         TFormularioReporte *f = CrearFormularioReporte(4375);
         if (!f) return TAbierta{};
         auto vistas = std::make_shared<int>(0);
         f->MostrarPreliminar = [vistas](rpt::Report &, const std::function<void()> &) { ++*vistas; };
         if (auto *entre = f->Control<QRadioButton>(QStringLiteral("rbEntreLosDias"))) entre->setChecked(true);
         return TAbierta{std::unique_ptr<QWidget>(f), f->Control<QDateEdit>(QStringLiteral("FechaDesde")),
                         [vistas] { return *vistas > 0; }};
       }},
  };
  const std::string mensaje = "'31/02/2024' no es una fecha válida";
  for (const Caso &c : casos) {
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

}  // namespace
