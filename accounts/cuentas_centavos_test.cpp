// What an account operation stores of money is whole cents at every amount: the part of each
// document a payment or a credit note cancels splits as every note splits (the net first, the
// tax the rest), and a balance and what was cancelled are the old figures less and plus what
// cancels them, to the cent. Compared exactly: a double holds every cent up to the largest
// amount, and a crumb of binary arithmetic shows.
#include <QString>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "core/base/numeros.h"
#include "core/base/tipos.h"
#include "support/cuentas_prueba.h"

namespace {

using tarsel_test::Registrar;

class CuentasCentavos : public tarsel_test::CuentasPrueba {
 protected:
  // Cancels `monto` of the account's one open document with `operacion`, saved.
  void Cancelar(bool cobrar, const QString &id, TTransacciones operacion, double monto, const QString &numero) {
    std::unique_ptr<TCuentas> cuenta;
    if (cobrar) cuenta = std::make_unique<TCXC>();
    else cuenta = std::make_unique<TCXP>();
    ASSERT_TRUE(cuenta->Ejecutar());
    cuenta->DialogoFormaPago = [](TCuentas &c) {
      c.FormaPago.Efectivo = c.Total;
      return true;
    };
    cuenta->AsignarID(id);
    cuenta->AsignarTipoOperacion(operacion);
    if (!cobrar) cuenta->AsignarNumero(numero);
    cuenta->CargarDocumentosAbiertos();
    ASSERT_EQ(cuenta->Documentos.size(), 1);
    ASSERT_TRUE(cuenta->AplicarCancelacion(0, monto));
    cuenta->SumarCancelaciones();
    cuenta->Descripcion = "Abono";
    ASSERT_EQ(Registrar(*cuenta), 0);
  }
};

// A payment's or a credit note's part of a document of 112.00 with 12.00 of tax: the net is 25/28
// of it, 12.5 cents of 0.14 and 37.5 of 0.42, rounded away from zero; the tax the rest.
TEST_F(CuentasCentavos, APartOfADocumentSplitsNetFirstAsEveryNote) {
  struct Caso {
    double total, impuesto, monto, neto, impuestoParte;
  };
  const Caso casos[] = {
      {112.00, 12.00, 0.14, 0.13, 0.01},
      {112.00, 12.00, 0.42, 0.38, 0.04},
      {1120000000.00, 120000000.00, 340000000.06, 303571428.63, 36428571.43},
      // A document of the largest amount paid whole: its own net and tax.
      {999999999999.99, 107142857142.86, 999999999999.99, 892857142857.13, 107142857142.86},
      // Its net less its tax, in binary, was stored 479012345.72999996.
      {479012345.83, 0.10, 479012345.83, 479012345.73, 0.10},
  };
  int k = 0;
  // What cancels a receivable: a payment or a credit note; a payable: a payment or a debit note.
  for (const bool cobrar : {true, false})
    for (const TTransacciones operacion : {PAG, cobrar ? NCR : NDB})
      for (const Caso &c : casos) {
        ++k;
        SCOPED_TRACE(QStringLiteral("%1 %2: %3 of %4").arg(cobrar ? "cliente" : "proveedor", NombreTransaccion(operacion))
                         .arg(FormatearMonto(c.monto), FormatearMonto(c.total)).toStdString());
        const QString id = QStringLiteral("A%1").arg(k), numero = QStringLiteral("N-%1").arg(k);
        const QString movimientos = cobrar ? "TRCXC" : "TRCXP";
        Cuenta(cobrar ? "TBCLIENT" : "TBPROVEE", id, cobrar ? "CN" : "NA");
        Documento(movimientos, id, numero, cobrar ? "NDB" : "FCM", c.total, c.impuesto, c.total);
        Cancelar(cobrar, id, operacion, c.monto, QStringLiteral("PG-%1").arg(k));
        const QString parte =
            QStringLiteral("FROM %1 WHERE \"Tipo documento\" = '%2' AND \"Documento cancelado\" = '%3'")
                .arg(movimientos, NombreTransaccion(operacion), numero);
        EXPECT_EQ(Num("SELECT \"Monto neto\" " + parte), c.neto);
        EXPECT_EQ(Num("SELECT Impuesto " + parte), c.impuestoParte);
        EXPECT_EQ(Num("SELECT \"Monto total\" " + parte), c.monto);
      }
}

// A note typed by hand from its total and a rate splits as every note: its net is the total times
// 100 over 100 plus the rate, rounded half away from zero, its tax the rest. At 12 % the net is
// 25/28 of the total: 12.5 cents of 0.14, 37.5 of 0.42.
TEST(MontosOperacionCentavos, ATotalTypedByHandSplitsNetFirst) {
  struct Caso {
    double total, porc, neto, impuesto;
  };
  const Caso casos[] = {
      {0.14, 12, 0.13, 0.01},
      {0.42, 12, 0.38, 0.04},
      {340000000.06, 12, 303571428.63, 36428571.43},
      {999999999999.99, 12, 892857142857.13, 107142857142.86},
      // 115,061.23 / 1.165 = 98,765.0043.
      {115061.23, 16.5, 98765.00, 16296.23},
      {50.00, 0, 50.00, 0},
  };
  for (const Caso &c : casos) {
    const TCuentas::TMontos m = TCuentas::MontosDesdeTotal(c.total, c.porc);
    EXPECT_EQ(m.Neto, c.neto) << FormatearMonto(c.total).toStdString();
    EXPECT_EQ(m.Impuesto, c.impuesto) << FormatearMonto(c.total).toStdString();
    EXPECT_EQ(m.Total, c.total) << FormatearMonto(c.total).toStdString();
  }
}

// The balance less what cancels it and what was cancelled plus it, at amounts where binary
// arithmetic leaves a crumb: 6637564501.27 less 0.73 was stored 6637564500.5400009.
TEST_F(CuentasCentavos, ABalanceAndWhatWasCancelledAreWholeCents) {
  struct Caso {
    double total, primero, segundo, saldo, cancelado;
  };
  const Caso casos[] = {
      {6637564501.27, 0.73, 0.00, 6637564500.54, 0.73},
      {244197505.08, 0.01, 0.00, 244197505.07, 0.01},
      {53002560.83, 4237128.73, 0.00, 48765432.10, 4237128.73},
      // Cancelled in two: 4237128.73 and then 48765432.09 leave a cent.
      {53002560.83, 4237128.73, 48765432.09, 0.01, 53002560.82},
      {999999999999.99, 0.01, 999999999999.97, 0.01, 999999999999.98},
  };
  int k = 0;
  for (const bool cobrar : {true, false})
    for (const Caso &c : casos) {
      ++k;
      SCOPED_TRACE(QStringLiteral("%1: %2 of %3").arg(cobrar ? "cliente" : "proveedor")
                       .arg(FormatearMonto(c.primero), FormatearMonto(c.total)).toStdString());
      const QString id = QStringLiteral("B%1").arg(k), numero = QStringLiteral("M-%1").arg(k);
      const QString movimientos = cobrar ? "TRCXC" : "TRCXP";
      Cuenta(cobrar ? "TBCLIENT" : "TBPROVEE", id, cobrar ? "NC" : "NA");
      Documento(movimientos, id, numero, cobrar ? "NDB" : "FCM", c.total, 0, c.total);
      Cancelar(cobrar, id, PAG, c.primero, QStringLiteral("PA-%1").arg(k));
      if (c.segundo > 0) Cancelar(cobrar, id, PAG, c.segundo, QStringLiteral("PB-%1").arg(k));
      const QString fila = QStringLiteral("FROM %1 WHERE Documento = '%2'").arg(movimientos, numero);
      EXPECT_EQ(Num("SELECT Saldo " + fila), c.saldo);
      EXPECT_EQ(Num("SELECT \"Monto cancelado\" " + fila), c.cancelado);
    }
}

}  // namespace
