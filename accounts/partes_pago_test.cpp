// A part of a payment no drawer can hold (below zero, not a number, infinite, beyond the largest
// amount) is refused by the payment object that takes it, with its message and its box, before
// anything reads it: the account dialog's split in its three layouts, and an account payment
// over several documents, which writes nothing.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

#include "accounts/forma_pago.h"
#include "support/cuentas_prueba.h"
#include "support/partes_pago_prueba.h"

namespace {

using tarsel_test::Registrar;

enum class Parte { Efectivo, Cheque, Tarjeta, Retencion, Descuento };

TEST(PartesPago, TheAccountSplitRefusesAPartNoDrawerHoldsWithItsBox) {
  struct Caso {
    TModoFormaPago modo;
    Parte parte;
    TCampoFormaPago campo;
  } casos[] = {
      {TModoFormaPago::Completo, Parte::Efectivo, TCampoFormaPago::Efectivo},
      {TModoFormaPago::Completo, Parte::Cheque, TCampoFormaPago::Cheque},
      {TModoFormaPago::Completo, Parte::Tarjeta, TCampoFormaPago::Tarjeta},
      {TModoFormaPago::Completo, Parte::Retencion, TCampoFormaPago::Retencion},
      {TModoFormaPago::Completo, Parte::Descuento, TCampoFormaPago::Descuento},
      {TModoFormaPago::Pagar, Parte::Efectivo, TCampoFormaPago::Efectivo},
      {TModoFormaPago::Pagar, Parte::Cheque, TCampoFormaPago::Cheque},
      {TModoFormaPago::Pagar, Parte::Retencion, TCampoFormaPago::Retencion},
      {TModoFormaPago::Caja, Parte::Efectivo, TCampoFormaPago::Efectivo},
      {TModoFormaPago::Caja, Parte::Cheque, TCampoFormaPago::Cheque},
      {TModoFormaPago::Caja, Parte::Tarjeta, TCampoFormaPago::Tarjeta},
  };
  for (const Caso &k : casos)
    for (const tarsel_test::TParteMala &m : tarsel_test::kPartesMalas) {
      TCalculoFormaPago c;
      c.Modo = k.modo;
      c.Activar(100, 100);
      // The bad part beside one that makes up the rest, so that the total still adds up: the
      // issue's "-5 cash with the cheque at the total + 5" is accepted by a sum alone.
      double *partes[] = {&c.Efectivo, &c.Cheque, &c.Tarjeta, &c.Retencion, &c.DescuentoProntoPago};
      c.Efectivo = 0;
      *partes[static_cast<int>(k.parte)] = m.Valor;
      double *otra = k.parte == Parte::Efectivo ? &c.Cheque : &c.Efectivo;
      if (m.Valor < 0 && std::isfinite(m.Valor) && k.parte != Parte::Descuento) *otra = 100 - m.Valor;
      if (k.parte == Parte::Efectivo || k.parte == Parte::Cheque || k.parte == Parte::Tarjeta)
        c.NumeroCheque = c.NumeroTarjeta = "123";
      int numero = 0;
      TCampoFormaPago campo = TCampoFormaPago::Ninguno;
      try {
        c.Aceptar();
      } catch (const EFormaPago &e) {
        numero = e.Numero();
        campo = e.Campo;
      }
      const std::string que = "modo " + std::to_string(static_cast<int>(k.modo)) + " parte " +
                              std::to_string(static_cast<int>(k.parte)) + " valor " + std::to_string(m.Valor);
      EXPECT_EQ(numero, m.Mensaje) << que;
      EXPECT_EQ(campo, k.campo) << que;
    }
}

TEST(PartesPago, APaymentOfWholeCentsStillAddsUpAndGivesItsChange) {
  // 100.00 owed, 80.00 cash and 30.00 cheque: 10.00 of change, out of the cash.
  TCalculoFormaPago c;
  c.Activar(100, 100);
  c.Efectivo = 80;
  c.Cheque = 30;
  c.NumeroCheque = "77";
  c.ActualizarVuelto();
  EXPECT_DOUBLE_EQ(c.Vuelto, 10);
  EXPECT_NO_THROW(c.Aceptar());
}

class PagoCuentaPartes : public tarsel_test::CuentasPrueba {};

// Three open invoices of 2.34, 0.33 and 2.33 (5.00) paid at once; what the object is handed by
// its dialog is what the table varies.
TEST_F(PagoCuentaPartes, APaymentWithAPartNoDrawerHoldsIsRefusedAndWritesNothing) {
  Cliente("C1");
  const double saldos[] = {2.34, 0.33, 2.33};
  for (int i = 0; i < 3; ++i)
    Documento("TRCXC", "C1", QStringLiteral("000000010%1").arg(i), "FCR", saldos[i], 0, saldos[i]);
  struct Caso {
    const char *nombre;
    double efectivo, cheque, descuento;
    int mensaje;
  } casos[] = {
      // -5 cash beside a cheque of 10.00: the sum is the 5.00 owed, and each document would get
      // cash of -2.34 / -0.33 / -2.33.
      {"efectivo negativo", -5, 10, 0, 2532},
      // A discount of -1 with 6.00 of cash: the sum is again 5.00.
      {"descuento negativo", 6, 0, -1, 2532},
      // Cash not a number alone: nobody typed a full cash payment.
      {"efectivo NaN", std::numeric_limits<double>::quiet_NaN(), 0, 0, 2535},
      {"cheque infinito", 0, std::numeric_limits<double>::infinity(), 0, 2535},
      {"efectivo más allá del máximo", 1e13, 0, 0, 2533},
  };
  for (const Caso &k : casos) {
    TCXC cuenta;
    ASSERT_TRUE(cuenta.Ejecutar());
    cuenta.DialogoFormaPago = [&k](TCuentas &c) {
      c.FormaPago.Efectivo = k.efectivo;
      c.FormaPago.Cheque = k.cheque;
      c.FormaPago.NumeroCheque = "000123";
      c.FormaPago.DescuentoProntoPago = k.descuento;
      return true;
    };
    cuenta.AsignarID("C1");
    cuenta.AsignarTipoOperacion(PAG);
    cuenta.CargarDocumentosAbiertos();
    ASSERT_EQ(cuenta.Documentos.size(), 3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cuenta.AplicarCancelacion(i, saldos[i]));
    cuenta.SumarCancelaciones();
    cuenta.Descripcion = "Pago de facturas";
    EXPECT_EQ(Registrar(cuenta), k.mensaje) << k.nombre;
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'"), 0) << k.nombre;
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 0) << k.nombre;
    EXPECT_DOUBLE_EQ(Num("SELECT SUM(Saldo) FROM TRCXC"), 5.00) << k.nombre;
  }
  // The same payment given right afterwards is saved: a refusal left nothing in the way.
  TCXC cuenta;
  ASSERT_TRUE(cuenta.Ejecutar());
  cuenta.DialogoFormaPago = [](TCuentas &c) {
    c.FormaPago.Efectivo = 5;
    return true;
  };
  cuenta.AsignarID("C1");
  cuenta.AsignarTipoOperacion(PAG);
  cuenta.CargarDocumentosAbiertos();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cuenta.AplicarCancelacion(i, saldos[i]));
  cuenta.SumarCancelaciones();
  cuenta.Descripcion = "Pago de facturas";
  EXPECT_EQ(Registrar(cuenta), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT SUM(Efectivo) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'"), 5.00);
}

}  // namespace
