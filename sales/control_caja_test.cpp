// Cash-register deposits and withdrawals on a data folder as a new installation has it
// (`tarsel CREARDB NR`), the rows read back with SQL.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include <limits>


#include "accounts/cuentas.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "platform/clock.h"
#include "sales/control_caja.h"
#include "accounts/forma_pago.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::DatosMaestros;

// Each test starts from OPC at 7 and a clock fixed at 10:30 on 14 December 2026, with the tables
// of caja already open. The expected numbers and dates below rest on those values. pedidos
// collects the amounts the payment callback was asked for, which lets a test tell a refusal before
// the dialog from a cancel inside it.
class ControlCaja : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 1;
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto->FuenteNombreUsuario = [] { return QStringLiteral("Ana"); };
    plat::SetNowForTests(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    datos.Sql("UPDATE TBCONTAD SET OPC = 7");
    caja = std::make_unique<TControlCaja>();
    ASSERT_TRUE(caja->AbrirTablas());
    caja->Usuario = "ANA";
    caja->Fecha = QDate(2026, 12, 14);
  }
  void TearDown() override {
    // Destroys the object, and the tables it owns, while the data folder held by datos still
    // exists.
    caja.reset();
    plat::SetNowForTests(QDateTime());
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  int Opc() const { return static_cast<int>(Num("SELECT OPC FROM TBCONTAD")); }
  int Filas() const { return static_cast<int>(Num("SELECT COUNT(*) FROM TRCAJDIA")); }
  // The payment as the dialog in its cash-register layout gives it, or a cancel.
  void Pago(double efectivo, double cheque, bool aceptar = true) {
    // The amounts are captured by value because the callback runs later, inside Registrar, when
    // the parameters of Pago are gone.
    caja->PedirFormaPago = [=, this](double monto, TFormaPago &p) {
      // Recorded ahead of the cancel check, so a cancelled request is counted as well.
      pedidos << monto;
      if (!aceptar) return false;
      TCalculoFormaPago c;
      c.Modo = TModoFormaPago::Caja;
      c.Activar(monto, monto);
      c.Efectivo = efectivo;
      c.Cheque = cheque;
      c.Aceptar();
      p = c.Obtener();
      return true;
    };
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  std::unique_ptr<TControlCaja> caja;
  QList<double> pedidos;
};

// The counter holds the next number to give: starting at 7, the row is numbered 0000000007 and OPC
// moves on to 8.
TEST_F(ControlCaja, UnRetiroEnEfectivoEsUnaFilaNumeradaConOPC) {
  caja->Retiro = true;
  caja->Concepto = "Retiro de Dinero";
  caja->Monto = 50;
  Pago(50, 0);
  ASSERT_TRUE(caja->Registrar());
  EXPECT_EQ(Opc(), 8);
  ASSERT_EQ(Filas(), 1);
  QSqlQuery q(tarsel_test::Lectura(carpeta));
  ASSERT_TRUE(q.exec("SELECT * FROM TRCAJDIA"));
  ASSERT_TRUE(q.next());
  auto v = [&](const char *c) { return q.value(NombreCampoAlmacenado(c)); };
  EXPECT_EQ(v("Documento").toString(), "0000000007");
  EXPECT_EQ(v("Numero control").toString(), "0000000007");
  EXPECT_EQ(v("Tipo documento").toString(), "EGR");
  EXPECT_EQ(v("Tipo movimiento").toString(), "S");
  EXPECT_EQ(v("Sub Sistema").toString(), "CAJ");
  EXPECT_EQ(v("Status").toString(), "R");
  EXPECT_EQ(v("Concepto").toString(), "Retiro de Dinero");
  EXPECT_EQ(v("Fecha").toString(), "2026-12-14");
  // GrabarMovimiento assigns nothing named after Contado sin Impuesto, so this also covers what
  // GrabarFilaCaja works out from the row it receives.
  for (const char *c : {"Monto Total", "Monto Sin Impuesto", "Contado", "Contado sin Impuesto", "Efectivo"})
    EXPECT_DOUBLE_EQ(v(c).toDouble(), 50) << c;
  for (const char *c : {"Cheque", "Tarjeta", "Retención", "Impuesto", "Crédito"}) EXPECT_DOUBLE_EQ(v(c).toDouble(), 0) << c;
  EXPECT_EQ(v("Usuario").toString(), "ANA");
}

TEST_F(ControlCaja, CancelarElPagoNoEscribeNiNumera) {
  caja->Concepto = "Retiro de Dinero";
  caja->Monto = 50;
  Pago(50, 0, false);
  EXPECT_FALSE(caja->Registrar());
  // One request for 50 shows that the checks passed and that the false result came from the
  // cancel.
  EXPECT_EQ(pedidos, QList<double>{50});
  EXPECT_EQ(Filas(), 0);
  EXPECT_EQ(Opc(), 7);
}

TEST_F(ControlCaja, UnDepositoEnEfectivoYChequeGuardaElDesglose) {
  caja->Retiro = false;
  caja->Concepto = "Vale por Bs.";
  caja->Monto = 50;
  Pago(30, 20);
  ASSERT_TRUE(caja->Registrar());
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE \"Tipo documento\" = 'ING' AND \"Tipo movimiento\" = 'E'"), 1);
  EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCAJDIA"), 30);
  EXPECT_DOUBLE_EQ(Num("SELECT Cheque FROM TRCAJDIA"), 20);
  // Only the cheque's amount is copied into the row, not a cheque number; COALESCE lets NULL and
  // an empty text both pass.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE COALESCE(\"" + NombreCampoAlmacenado("Cheque Número") + "\", '') = ''"), 1);
}

TEST_F(ControlCaja, SinDescripcionOMontoNoSePideElPago) {
  Pago(50, 0);
  struct Caso {
    QString concepto;
    double monto;
    TControlCaja::TCampo campo;
  };
  // Each case breaks a single rule, so CampoFaltante can point to one field only. The same object
  // serves all three, which also shows that the field is set afresh on every call: Descripcion
  // from the first case must give way to Monto in the second.
  for (const Caso &k : {Caso{"", 50, TControlCaja::TCampo::Descripcion}, Caso{"Vale", 0, TControlCaja::TCampo::Monto},
                        Caso{"Vale", -5, TControlCaja::TCampo::Monto}}) {
    caja->Concepto = k.concepto;
    caja->Monto = k.monto;
    try {
      caja->Registrar();
      ADD_FAILURE() << "accepted";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 257);
    }
    EXPECT_EQ(caja->CampoFaltante, k.campo);
  }
  EXPECT_TRUE(pedidos.isEmpty());
  EXPECT_EQ(Filas(), 0);
  EXPECT_EQ(Opc(), 7);
}

// The failure is raised at "confirmar", a step name that PasosGrabacion does not list, so it comes
// from the inherited saving. The exception thrown here carries only a text, yet the caller must
// receive 1091. Both the row count and OPC have to be as they were before the attempt.
TEST_F(ControlCaja, UnaFallaAlEscribirLaFilaNoDejaNadaYSeAvisa) {
  caja->Concepto = "Retiro de Dinero";
  caja->Monto = 50;
  Pago(50, 0);
  caja->PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "confirmar") throw ETarsel(QStringLiteral("disco lleno"));
  };
  try {
    caja->Registrar();
    ADD_FAILURE() << "saved";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1091);
  }
  EXPECT_EQ(Filas(), 0);
  EXPECT_EQ(Opc(), 7);
  // The failure must also leave its trace in the control file, under its own section heading.
  QFile control(datos.Control());
  ASSERT_TRUE(control.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(control.readAll()).contains("[Fallas de Transacciones]"));
  // The next movement gets the number the failed one did not keep.
  caja->PasoGrabacion = nullptr;
  // Same object and same typed fields: Registrar clears Numero and the split itself, so a retry
  // needs no preparation by the caller.
  ASSERT_TRUE(caja->Registrar());
  // The stored text 0000000007 is read as a number here, hence the plain 7.
  EXPECT_EQ(Num("SELECT Documento FROM TRCAJDIA"), 7);
}

// Follows the cash-register rows written by an account payment, through TCXC and not through caja.
// The customer withholds 5 % and owes one invoice of 100, so the payment splits into 5 of
// retention and 95 in cash, and both tables must show that same split.
TEST_F(ControlCaja, UnCobroConRetencionLlegaALaCajaComoSeDesgloso) {
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"" + NombreCampoAlmacenado("Días de crédito") + "\", \"" +
            NombreCampoAlmacenado("% Retención") + "\") VALUES ('C1', 'Cliente Uno', 30, 5)");
  datos.Sql("INSERT INTO TRCXC (Documento, \"" + NombreCampoAlmacenado("Tipo documento") + "\", Cliente, \"" +
            NombreCampoAlmacenado("Monto total") + "\", Saldo) VALUES ('0000000001', 'FCR', 'C1', 100, 100)");
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  cxc.CargarDocumentosAbiertos();
  ASSERT_EQ(cxc.Documentos.size(), 1);
  ASSERT_TRUE(cxc.AplicarCancelacion(0, 100));
  cxc.SumarCancelaciones();
  cxc.Descripcion = "Pago";
  // Only the percentage is handed over before Activar; no amount is typed, so the 95 and the 5 are
  // the calculation's own proposal.
  cxc.DialogoFormaPago = [](TCuentas &c) {
    TCalculoFormaPago f;
    f.PorcRetencion = c.PorcRetencion;
    f.Activar(c.Total, c.Total);
    f.Aceptar();
    c.FormaPago = f.Obtener();
    return true;
  };
  ASSERT_TRUE(cxc.Registrar());
  EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCXC WHERE \"" + NombreCampoAlmacenado("Tipo documento") + "\" = 'PAG'"), 95);
  EXPECT_DOUBLE_EQ(Num("SELECT \"" + NombreCampoAlmacenado("Retención") + "\" FROM TRCXC WHERE \"" +
                       NombreCampoAlmacenado("Tipo documento") + "\" = 'PAG'"),
                   5);
  // What the cash closing sums per kind.
  EXPECT_DOUBLE_EQ(Num("SELECT SUM(Efectivo) FROM TRCAJDIA"), 95);
  EXPECT_DOUBLE_EQ(Num("SELECT SUM(\"" + NombreCampoAlmacenado("Retención") + "\") FROM TRCAJDIA"), 5);
  EXPECT_DOUBLE_EQ(Num("SELECT SUM(Cheque) + SUM(Tarjeta) FROM TRCAJDIA"), 0);
  // Contado covers the retention as well as the cash: 95 + 5 = 100.
  EXPECT_DOUBLE_EQ(Num("SELECT SUM(Contado) FROM TRCAJDIA"), 100);
}

}  // namespace

namespace {

// What the row could not keep as typed is refused before the payment is even asked.
TEST_F(ControlCaja, UnMontoOConceptoQueLaFilaNoGuardaSeRechazaSinPedirElPago) {
  struct Caso {
    double monto;
    QString concepto;
    int numero;
  };
  // All three get past Registrar's own tests, since 1e20 and infinity are greater than zero and
  // the long concept is not empty. They are stopped by ComprobarValores, with a different message
  // for each: 2533 for the finite amount that is too large, 2535 for infinity and 2534 for the
  // concept of 101 characters.
  for (const Caso &k : {Caso{1e20, "Vale", 2533}, Caso{std::numeric_limits<double>::infinity(), "Vale", 2535},
                        Caso{50, QString(101, QLatin1Char('c')), 2534}}) {
    caja->Concepto = k.concepto;
    caja->Monto = k.monto;
    // The callback would accept the amount, so a check that let the case through would show up in
    // pedidos.
    Pago(k.monto, 0);
    pedidos.clear();
    // Stays 0 when Registrar does not throw, so a movement accepted by mistake fails the
    // comparison with the expected message number.
    int numero = 0;
    try {
      caja->Registrar();
    } catch (const ETarsel &e) {
      numero = e.Numero();
    }
    EXPECT_EQ(numero, k.numero) << k.monto;
    EXPECT_TRUE(pedidos.isEmpty()) << k.monto;
    EXPECT_EQ(Filas(), 0);
    EXPECT_EQ(Opc(), 7);
  }
}

}  // namespace
