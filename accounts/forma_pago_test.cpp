// The payment split's arithmetic and acceptance checks in each of the three layouts.
#include <gtest/gtest.h>

#include "accounts/forma_pago.h"

#include <limits>

namespace {

TCalculoFormaPago Abierto(TModoFormaPago modo, double monto, double retencion = 0) {
  TCalculoFormaPago c;
  c.Modo = modo;
  c.PorcRetencion = retencion;
  c.Activar(monto, monto);
  c.ActualizarVuelto();
  return c;
}

TCampoFormaPago Rechazo(const TCalculoFormaPago &c, QString *texto = nullptr) {
  try {
    c.Aceptar();
  } catch (const EFormaPago &e) {
    if (texto) *texto = e.Texto();
    return e.Campo;
  }
  return TCampoFormaPago::Ninguno;
}

TEST(FormaPago, UnaRetencionDeCincoPorCientoDejaNoventaYCincoEnEfectivo) {
  const TCalculoFormaPago c = Abierto(TModoFormaPago::Completo, 100, 0.05);
  EXPECT_DOUBLE_EQ(c.Retencion, 5);
  EXPECT_DOUBLE_EQ(c.Efectivo, 95);
  EXPECT_DOUBLE_EQ(c.Total, 100);
  EXPECT_EQ(Rechazo(c), TCampoFormaPago::Ninguno);
  const TFormaPago p = c.Obtener();
  EXPECT_DOUBLE_EQ(p.Efectivo, 95);
  EXPECT_DOUBLE_EQ(p.Retencion, 5);
}

TEST(FormaPago, LaRetencionSeRedondeaAlCentimo) {
  const TCalculoFormaPago c = Abierto(TModoFormaPago::Completo, 33.33, 0.0075);
  EXPECT_DOUBLE_EQ(c.Retencion, 0.25);
  EXPECT_DOUBLE_EQ(c.Efectivo, 33.08);
}

TEST(FormaPago, ElDescuentoProntoPagoBajaElTotalYElEfectivo) {
  TCalculoFormaPago c = Abierto(TModoFormaPago::Completo, 200);
  c.AsignarPorcentajeDescuento(10);
  EXPECT_DOUBLE_EQ(c.DescuentoProntoPago, 20);
  EXPECT_DOUBLE_EQ(c.Total, 180);
  EXPECT_DOUBLE_EQ(c.Efectivo, 180);
  c.AsignarDescuento(50);
  EXPECT_DOUBLE_EQ(c.PorcDescuento, 25);
  EXPECT_DOUBLE_EQ(c.Efectivo, 150);
  c.AsignarDescuento(200);  // the whole gross is no discount
  EXPECT_DOUBLE_EQ(c.DescuentoProntoPago, 0);
  EXPECT_DOUBLE_EQ(c.Efectivo, 200);
  EXPECT_DOUBLE_EQ(c.Obtener().DescuentoProntoPago, 0);
}

TEST(FormaPago, ElVueltoEsLoQueSobraDelEfectivo) {
  TCalculoFormaPago c = Abierto(TModoFormaPago::Completo, 120);
  c.Efectivo = 150;
  c.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(c.Vuelto, 30);
  EXPECT_EQ(Rechazo(c), TCampoFormaPago::Ninguno);
  c.Efectivo = 120;
  c.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(c.Vuelto, 0);
}

// Change comes out of the cash alone: a retention, a cheque or a card that pays beyond what is
// owed is refused at "Aceptar" with 2561 and the box of the part that goes over, in the
// customer's and the provider's layouts; cash beyond it gives the change.
TEST(FormaPago, UnVueltoQueNoSaleDelEfectivoSeRechazaEnLaParteQueSobra) {
  struct Caso {
    TModoFormaPago modo;
    double efectivo, cheque, tarjeta, retencion;
    TCampoFormaPago campo;
  } casos[] = {{TModoFormaPago::Completo, 0, 0, 0, 150, TCampoFormaPago::Retencion},
               {TModoFormaPago::Completo, 100, 0, 0, 50, TCampoFormaPago::Ninguno},
               {TModoFormaPago::Pagar, 0, 0, 0, 100.01, TCampoFormaPago::Retencion},
               {TModoFormaPago::Completo, 0, 120, 0, 0, TCampoFormaPago::Cheque},
               {TModoFormaPago::Completo, 0, 0, 120, 0, TCampoFormaPago::Tarjeta},
               {TModoFormaPago::Completo, 60, 0, 0, 50, TCampoFormaPago::Ninguno},
               {TModoFormaPago::Pagar, 100, 0, 0, 0.01, TCampoFormaPago::Ninguno}};
  for (const Caso &k : casos) {
    SCOPED_TRACE(testing::Message() << k.efectivo << " " << k.cheque << " " << k.tarjeta << " " << k.retencion);
    TCalculoFormaPago c = Abierto(k.modo, 100);
    c.Efectivo = k.efectivo;
    c.Cheque = k.cheque;
    c.Tarjeta = k.tarjeta;
    c.Retencion = k.retencion;
    c.NumeroCheque = QStringLiteral("123");
    c.NumeroTarjeta = QStringLiteral("456");
    c.ActualizarVuelto();
    int numero = 0;
    TCampoFormaPago campo = TCampoFormaPago::Ninguno;
    try {
      c.Aceptar();
    } catch (const EFormaPago &e) {
      numero = e.Numero();
      campo = e.Campo;
    }
    EXPECT_EQ(campo, k.campo);
    EXPECT_EQ(numero, k.campo == TCampoFormaPago::Ninguno ? 0 : 2561);
  }
}

TEST(FormaPago, UnDesgloseQueNoCuadraSeRechaza) {
  TCalculoFormaPago c = Abierto(TModoFormaPago::Caja, 50);
  c.Efectivo = 30;
  c.Cheque = 10;
  QString texto;
  EXPECT_EQ(Rechazo(c, &texto), TCampoFormaPago::Efectivo);
  EXPECT_EQ(texto, QStringLiteral("Desglose de pago no cuadra"));
  // Cash 30 and cheque 20 cover it; recalculating keeps what was typed.
  c.Cheque = 20;
  c.Recalcular();
  EXPECT_DOUBLE_EQ(c.Efectivo, 30);
  EXPECT_EQ(Rechazo(c), TCampoFormaPago::Ninguno);
}

TEST(FormaPago, NumerosDeChequeYTarjetaPorDisposicion) {
  struct Caso {
    TModoFormaPago modo;
    double cheque, tarjeta;
    TCampoFormaPago esperado;
    const char *texto;
  };
  const Caso casos[] = {
      {TModoFormaPago::Completo, 20, 0, TCampoFormaPago::NumeroCheque, "Se requiere número de cheque"},
      {TModoFormaPago::Pagar, 20, 0, TCampoFormaPago::NumeroCheque, "Se requiere número de cheque"},
      {TModoFormaPago::Caja, 20, 0, TCampoFormaPago::Ninguno, ""},
      {TModoFormaPago::Completo, 0, 20, TCampoFormaPago::NumeroTarjeta, "Se requiere número de tarjeta"},
      {TModoFormaPago::Caja, 0, 20, TCampoFormaPago::Ninguno, ""},
  };
  for (const Caso &k : casos) {
    TCalculoFormaPago c = Abierto(k.modo, 50);
    c.Efectivo = 30;
    c.Cheque = k.cheque;
    c.Tarjeta = k.tarjeta;
    c.ActualizarVuelto();
    QString texto;
    EXPECT_EQ(Rechazo(c, &texto), k.esperado) << static_cast<int>(k.modo);
    EXPECT_EQ(texto, QString::fromUtf8(k.texto));
    c.NumeroCheque = "123";
    c.NumeroTarjeta = "4111";
    EXPECT_EQ(Rechazo(c), TCampoFormaPago::Ninguno);
  }
}

// Lo que falta por pagar es de céntimos enteros a cualquier monto: 271.558.000.000,01 menos 0,02
// en efectivo deja 271.557.999.999,99, y con eso en cheque no falta nada, no los 0,00003 que deja
// la suma binaria de las partes.
TEST(FormaPago, LoQueFaltaEsDeCentimosEnterosACualquierMonto) {
  TCalculoFormaPago c = Abierto(TModoFormaPago::Completo, 271558000000.01);
  c.Efectivo = 0.02;
  EXPECT_EQ(c.Restante(0), 271557999999.99);
  c.Cheque = c.Restante(0);
  EXPECT_EQ(c.Restante(0), 0.0);
}

TEST(FormaPago, LaTarjetaNoCuentaEnElPagoAProveedores) {
  TCalculoFormaPago c = Abierto(TModoFormaPago::Pagar, 100, 0.05);
  EXPECT_DOUBLE_EQ(c.Efectivo, 95);
  c.Tarjeta = 40;
  EXPECT_DOUBLE_EQ(c.Restante(0), 0);
  c.NumeroTarjeta = "4111";
  const TFormaPago p = c.Obtener();
  EXPECT_DOUBLE_EQ(p.Tarjeta, 0);
  EXPECT_TRUE(p.NumeroTarjeta.isEmpty());
}

TEST(FormaPago, EnCajaNoHayRetencionNiVuelto) {
  TCalculoFormaPago c;
  c.Modo = TModoFormaPago::Caja;
  c.PorcRetencion = 0.05;
  c.Activar(50, 50);
  EXPECT_DOUBLE_EQ(c.Retencion, 0);
  EXPECT_DOUBLE_EQ(c.Efectivo, 50);
  c.Efectivo = 70;
  c.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(c.Vuelto, 0);
  EXPECT_EQ(Rechazo(c), TCampoFormaPago::Efectivo);
}

// A prompt-payment discount that is no amount is refused with its own message, and the split
// stays as it was: 20 off 200 leaves 180 in cash.
TEST(FormaPago, UnDescuentoQueNoEsUnMontoSeRechazaConSuMensaje) {
  const struct {
    double descuento;
    int mensaje;
  } casos[] = {{-5, 2532}, {std::numeric_limits<double>::quiet_NaN(), 2535},
               {std::numeric_limits<double>::infinity(), 2535}, {1e13, 2533}};
  for (const auto &k : casos) {
    SCOPED_TRACE(k.descuento);
    TCalculoFormaPago c = Abierto(TModoFormaPago::Completo, 200);
    c.AsignarDescuento(20);
    int numero = 0;
    try {
      c.AsignarDescuento(k.descuento);
    } catch (const ETarsel &e) {
      numero = e.Numero();
    }
    EXPECT_EQ(numero, k.mensaje);
    EXPECT_DOUBLE_EQ(c.DescuentoProntoPago, 20);
    EXPECT_DOUBLE_EQ(c.Efectivo, 180);
  }
}

}  // namespace
