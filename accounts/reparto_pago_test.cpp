// A payment that cancels several documents, read back from the rows its save writes: every
// document's cash, cheque, card, retention and discount add up to what the payment cancels of
// it, every column adds up to the payment, and each part is its document's exact share of the
// column rounded down or up to the cent. Change given from the cash is no document's: it comes
// off the cash. Below, the table split on its own, on points picked by hand and at random.
#include <QRandomGenerator>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

#include "accounts/cuentas.h"
#include "support/cuentas_prueba.h"

namespace {

using tarsel_test::Registrar;

long long Centimos(double x) { return std::llround(static_cast<long double>(x) * 100); }

// The payment columns in the order the rows are checked.
const char *const kColumnas[] = {"Efectivo", "Cheque", "Tarjeta", "Retención", "Dcto. Pronto Pago"};

struct CasoReparto {
  const char *nombre;
  bool proveedor;
  QList<double> documentos;  // each open document's balance, cancelled whole, in list order
  double pago[5];            // cash (change included, as the dialog hands it), cheque, card, retention, discount
  double vuelto;             // the change the cash gave back
};

void PrintTo(const CasoReparto &k, std::ostream *os) { *os << k.nombre; }

class RepartoPago : public tarsel_test::CuentasPrueba, public ::testing::WithParamInterface<CasoReparto> {};

TEST_P(RepartoPago, EveryDocumentAddsUpToWhatItCancelsAndEveryColumnToThePayment) {
  const CasoReparto &k = GetParam();
  const QString tabla = k.proveedor ? "TRCXP" : "TRCXC";
  k.proveedor ? Proveedor("A1") : Cliente("A1");
  QStringList numeros;
  for (int i = 0; i < k.documentos.size(); ++i) {
    numeros << QStringLiteral("00000001%1").arg(i, 2, 10, QLatin1Char('0'));
    Documento(tabla, "A1", numeros.last(), k.proveedor ? "FCM" : "FCR", k.documentos[i], 0, k.documentos[i]);
  }
  std::unique_ptr<TCuentas> cuenta;
  if (k.proveedor) cuenta = std::make_unique<TCXP>();
  else cuenta = std::make_unique<TCXC>();
  ASSERT_TRUE(cuenta->Ejecutar());
  cuenta->DialogoFormaPago = [&k](TCuentas &c) {
    c.FormaPago.Efectivo = k.pago[0];
    c.FormaPago.Cheque = k.pago[1];
    c.FormaPago.NumeroCheque = k.pago[1] > 0 ? "000123" : "";
    c.FormaPago.Tarjeta = k.pago[2];
    c.FormaPago.NumeroTarjeta = k.pago[2] > 0 ? "4111" : "";
    c.FormaPago.Retencion = k.pago[3];
    c.FormaPago.DescuentoProntoPago = k.pago[4];
    return true;
  };
  cuenta->AsignarID("A1");
  cuenta->AsignarTipoOperacion(PAG);
  if (k.proveedor) cuenta->AsignarNumero("PG-1");
  cuenta->CargarDocumentosAbiertos();
  ASSERT_EQ(cuenta->Documentos.size(), k.documentos.size());
  for (int i = 0; i < k.documentos.size(); ++i) ASSERT_TRUE(cuenta->AplicarCancelacion(i, k.documentos[i]));
  cuenta->SumarCancelaciones();
  cuenta->Descripcion = "Pago de facturas";
  ASSERT_EQ(Registrar(*cuenta), 0);

  // What each column must add up to: the payment, its cash less the change.
  long long columna[5], cancelado = 0;
  for (int j = 0; j < 5; ++j) columna[j] = Centimos(k.pago[j]);
  columna[0] -= Centimos(k.vuelto);
  for (double d : k.documentos) cancelado += Centimos(d);

  // The rows as the save wrote them, in the order of the documents they pay.
  QList<QList<QVariantMap>> escritos;
  escritos << Filas("SELECT * FROM " + tabla + " WHERE \"Tipo documento\" = 'PAG' ORDER BY " +
                    (k.proveedor ? "Orden" : "Documento"));
  if (!k.proveedor) escritos << Filas("SELECT * FROM TRCAJDIA WHERE \"Tipo documento\" = 'PAG' ORDER BY Documento");
  for (const QList<QVariantMap> &filas : escritos) {
    ASSERT_EQ(filas.size(), k.documentos.size());
    long long suma[5] = {};
    for (int i = 0; i < filas.size(); ++i) {
      SCOPED_TRACE(i);
      const QVariantMap &f = filas[i];
      if (f.contains("Documento cancelado")) {
        EXPECT_EQ(f["Documento cancelado"].toString(), numeros[i]);
      }
      const long long documento = Centimos(k.documentos[i]);
      EXPECT_EQ(Centimos(f.contains("Monto total") ? f["Monto total"].toDouble() : f["Monto Total"].toDouble()),
                documento);
      long long partes = 0;
      for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(kColumnas[j]);
        const double valor = f[kColumnas[j]].toDouble();
        const long long c = Centimos(valor);
        // Written to the cent, nothing below it.
        EXPECT_NEAR(valor, c / 100.0, 1e-9);
        // The exact share is documento x columna / cancelado: its floor, or its ceiling.
        const long long p = documento * columna[j];
        const long long piso = p / cancelado - (p % cancelado < 0 ? 1 : 0);
        EXPECT_TRUE(c == piso || (c == piso + 1 && p % cancelado != 0)) << c << " for " << p << "/" << cancelado;
        partes += c;
        suma[j] += c;
      }
      EXPECT_EQ(partes, documento);
      if (f.contains("Contado")) {
        // What the register counts as paid is the document less its discount.
        EXPECT_EQ(Centimos(f["Contado"].toDouble()), documento - Centimos(f["Dcto. Pronto Pago"].toDouble()));
      }
    }
    for (int j = 0; j < 5; ++j) EXPECT_EQ(suma[j], columna[j]) << kColumnas[j];
  }
  for (const QString &n : numeros)
    EXPECT_EQ(Num("SELECT Saldo FROM " + tabla + " WHERE Documento = ?", {n}), 0.0) << n.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RepartoPago,
    ::testing::Values(
        // 163.44 owed, 8.17 off for paying early; the customer retains 3 % of the 155.27 it
        // pays, 4.6581, 4.66, and pays 155.27 - 4.66 = 150.61 in cash. Rounded column by
        // column, the first invoice's parts were 69.78 + 2.16 + 3.79 = 75.73 and the third's
        // 13.97 + 0.43 + 0.75 = 15.15.
        CasoReparto{"la_factura_del_aviso", false, {75.72, 72.56, 15.16}, {150.61, 0, 0, 4.66, 8.17}, 0},
        CasoReparto{"un_documento", false, {100.00}, {60.01, 39.99, 0, 0, 0}, 0},
        // Seven documents of a few cents each, 0.10 in all, paid in every column.
        CasoReparto{"documentos_de_centimos", false, {0.01, 0.02, 0.01, 0.03, 0.01, 0.01, 0.01},
                    {0.03, 0.03, 0.02, 0.01, 0.01}, 0},
        CasoReparto{"un_centimo_en_tres_documentos", false, {33.33, 33.33, 33.34}, {99.99, 0.01, 0, 0, 0}, 0},
        // 10.01 + 20.02 + 30.03 + 0.05 = 60.11 = 17.17 + 13.13 + 11.11 + 9.99 + 8.71.
        CasoReparto{"todas_las_columnas", false, {10.01, 20.02, 30.03, 0.05}, {17.17, 13.13, 11.11, 9.99, 8.71}, 0},
        // 200 in cash for the 150.61 to pay in cash: 49.39 back.
        CasoReparto{"con_vuelto", false, {75.72, 72.56, 15.16}, {200, 0, 0, 4.66, 8.17}, 49.39},
        // 100 + 50.61 + 4.66 + 8.17 = 163.44.
        CasoReparto{"a_un_proveedor", true, {75.72, 72.56, 15.16}, {100, 50.61, 0, 4.66, 8.17}, 0},
        // 40.01 + 19.99 = 60 paid with a cheque of 20 and 50 in cash, 10 back.
        CasoReparto{"a_un_proveedor_con_vuelto", true, {40.01, 19.99}, {50, 20, 0, 0, 0}, 10}),
    [](const ::testing::TestParamInfo<CasoReparto> &i) { return std::string(i.param.nombre); });

// A breakdown that cannot pay the documents as they are cancelled is refused before anything is
// written: one that does not cover them (1024), change that the cash cannot give (2561; a cheque
// beyond what is owed is not written as less than no cash), and a card for a provider, whose rows
// have no card.
class PagoCuentas : public tarsel_test::CuentasPrueba {};

TEST_F(PagoCuentas, APaymentThatCannotPayItsDocumentsWritesNothing) {
  const struct {
    const char *nombre;
    bool proveedor;
    double efectivo, cheque, tarjeta;
    int mensaje;
  } casos[] = {
      {"corto", false, 90, 0, 0, 1024},
      {"vuelto_sin_efectivo", false, 10, 110, 0, 2561},
      {"tarjeta_a_proveedor", true, 0, 0, 100, 1024},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(k.nombre);
    const QString tabla = k.proveedor ? "TRCXP" : "TRCXC";
    const QString pre = QString(k.nombre).left(3);
    const QString cuentaId = pre.toUpper();
    k.proveedor ? Proveedor(cuentaId) : Cliente(cuentaId);
    Documento(tabla, cuentaId, pre + "-1", k.proveedor ? "FCM" : "FCR", 60, 0, 60);
    Documento(tabla, cuentaId, pre + "-2", k.proveedor ? "FCM" : "FCR", 40, 0, 40);
    std::unique_ptr<TCuentas> cuenta;
    if (k.proveedor) cuenta = std::make_unique<TCXP>();
    else cuenta = std::make_unique<TCXC>();
    ASSERT_TRUE(cuenta->Ejecutar());
    cuenta->DialogoFormaPago = [&k](TCuentas &c) {
      c.FormaPago.Efectivo = k.efectivo;
      c.FormaPago.Cheque = k.cheque;
      c.FormaPago.NumeroCheque = "1";
      c.FormaPago.Tarjeta = k.tarjeta;
      c.FormaPago.NumeroTarjeta = "2";
      return true;
    };
    const int contador = LeerContador("PAG");
    cuenta->AsignarID(cuentaId);
    cuenta->AsignarTipoOperacion(PAG);
    if (k.proveedor) cuenta->AsignarNumero("PG-" + pre);
    cuenta->CargarDocumentosAbiertos();
    ASSERT_EQ(cuenta->Documentos.size(), 2);
    ASSERT_TRUE(cuenta->AplicarCancelacion(0, 60));
    ASSERT_TRUE(cuenta->AplicarCancelacion(1, 40));
    cuenta->SumarCancelaciones();
    cuenta->Descripcion = "Pago";
    EXPECT_EQ(Registrar(*cuenta), k.mensaje);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM " + tabla + " WHERE \"Tipo documento\" = 'PAG'"), 0);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 0);
    EXPECT_EQ(Num("SELECT SUM(Saldo) FROM " + tabla + " WHERE Documento LIKE ?", {pre + "-%"}), 100);
    EXPECT_EQ(LeerContador("PAG"), contador);
  }
}

// The boxes take expressions: 100 paid as 33.332 in cash, 33.334 by cheque and 33.334 retained
// adds up to 100.000. Each taken to the cent alone they would be 99.99 and the payment would
// not cover the invoice; taken together the largest fraction rounds up: one of the 33.334 is
// written 33.34.
TEST_F(PagoCuentas, AmountsTypedBeyondTheCentKeepTheirTotal) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 100, 0, 100);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.DialogoFormaPago = [](TCuentas &c) {
    c.FormaPago.Efectivo = 33.332;
    c.FormaPago.Cheque = 33.334;
    c.FormaPago.NumeroCheque = "1";
    c.FormaPago.Retencion = 33.334;
    return true;
  };
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  cxc.CargarDocumentosAbiertos();
  ASSERT_TRUE(cxc.AplicarCancelacion(0, 100));
  cxc.SumarCancelaciones();
  cxc.Descripcion = "Pago";
  ASSERT_EQ(Registrar(cxc), 0);
  for (const char *tabla : {"TRCXC", "TRCAJDIA"}) {
    SCOPED_TRACE(tabla);
    const auto f = Filas(QStringLiteral("SELECT * FROM ") + tabla + " WHERE \"Tipo documento\" = 'PAG'");
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(Centimos(f[0]["Efectivo"].toDouble()), 3333);
    EXPECT_EQ(Centimos(f[0]["Cheque"].toDouble()) + Centimos(f[0]["Retención"].toDouble()), 6667);
  }
}

// ---- The table on its own ---------------------------------------------------------------------

// Checks an answer: the table's shape, each cell the floor or the ceiling of its exact share,
// each row and each column adding up to its own.
void ComprobarTabla(const QList<qint64> &filas, const QList<qint64> &columnas, const QList<QList<qint64>> &t) {
  qint64 total = 0;
  for (qint64 f : filas) total += f;
  ASSERT_EQ(t.size(), filas.size());
  QList<qint64> suma(columnas.size(), 0);
  for (int i = 0; i < filas.size(); ++i) {
    ASSERT_EQ(t[i].size(), columnas.size());
    qint64 fila = 0;
    for (int j = 0; j < columnas.size(); ++j) {
      const __int128 p = static_cast<__int128>(filas[i]) * columnas[j];
      const qint64 piso = static_cast<qint64>(p / total - (p % total < 0 ? 1 : 0));
      const bool exacta = p % total == 0;
      EXPECT_TRUE(t[i][j] == piso || (!exacta && t[i][j] == piso + 1)) << i << "," << j << ": " << t[i][j];
      fila += t[i][j];
      suma[j] += t[i][j];
    }
    EXPECT_EQ(fila, filas[i]) << "row " << i;
  }
  for (int j = 0; j < columnas.size(); ++j) EXPECT_EQ(suma[j], columnas[j]) << "column " << j;
}

TEST(RepartirTablaEnCentimos, HandPickedTables) {
  const struct {
    QList<qint64> filas, columnas;
    QList<QList<qint64>> unica;  // the one answer there is, when there is only one
  } casos[] = {
      // One row is the payment itself; one column is the rows themselves.
      {{1000}, {600, 400, 0}, {{600, 400, 0}}},
      {{3, 5, 2}, {10}, {{3}, {5}, {2}}},
      // Shares that are whole cents, a column below zero included: 250 x 1/2, -50 x 1/2.
      {{100, 100}, {250, -50}, {{125, -25}, {125, -25}}},
      // One cent over three rows: whichever row takes it, that row gives one of the other
      // column's cents back.
      {{3333, 3333, 3334}, {9999, 1}, {}},
      // The three invoices: every row is short of two cents after the floors, every column too.
      {{7572, 7256, 1516}, {15061, 466, 817}, {}},
      // Handing out cents by the largest fractions alone leaves the first row and the last
      // column a cent short with no fraction between them (4 x 7 / 14 is 2 exactly): the cent
      // has to come through another row.
      {{4, 5, 5}, {5, 2, 7}, {}},
      // Twelve rows of a cent each over five columns of 1, 2, 3, 4 and 2 cents.
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 2}, {}},
      // Amounts near the largest there is: the products pass 2^63.
      {{99999999999999, 1}, {50000000000000, 49999999999999, 1}, {}},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(::testing::PrintToString(k.filas));
    const QList<QList<qint64>> t = RepartirTablaEnCentimos(k.filas, k.columnas);
    ComprobarTabla(k.filas, k.columnas, t);
    if (!k.unica.isEmpty()) {
      EXPECT_EQ(t, k.unica);
    }
  }
  // Rows and columns that do not add up to the same total have no answer.
  EXPECT_TRUE(RepartirTablaEnCentimos({100}, {99}).isEmpty());
  EXPECT_TRUE(RepartirTablaEnCentimos({60, 40}, {60, 40, 1}).isEmpty());
}

// Random tables of up to nine rows and five columns, some of a few cents, some columns zero or
// below zero. The seed is printed; TARSEL_SEMILLA replays it.
TEST(RepartirTablaEnCentimos, RandomTablesAlwaysAddUp) {
  const quint32 semilla = qEnvironmentVariableIsSet("TARSEL_SEMILLA")
                              ? quint32(qEnvironmentVariableIntValue("TARSEL_SEMILLA"))
                              : QRandomGenerator::global()->generate();
  std::cout << "semilla " << semilla << std::endl;
  RecordProperty("semilla", static_cast<int>(semilla));
  QRandomGenerator azar(semilla);
  for (int vuelta = 0; vuelta < 3000; ++vuelta) {
    const int n = 1 + azar.bounded(9), m = 1 + azar.bounded(5);
    const qint64 tope = azar.bounded(2) ? 5 : 1000000;
    QList<qint64> filas;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) total += filas.emplace_back(1 + azar.bounded(tope));
    // Columns: random cuts of the total, one of them sometimes pushed below zero.
    QList<qint64> columnas(m, 0);
    qint64 resto = total;
    for (int j = 0; j + 1 < m; ++j) {
      if (azar.bounded(4) == 0) continue;
      columnas[j] = azar.bounded(resto + 1);
      resto -= columnas[j];
    }
    columnas[m - 1] = resto;
    if (m > 1 && azar.bounded(5) == 0) {
      const qint64 d = 1 + azar.bounded(tope);
      columnas[0] -= d;
      columnas[m - 1] += d;
    }
    SCOPED_TRACE(vuelta);
    ComprobarTabla(filas, columnas, RepartirTablaEnCentimos(filas, columnas));
    if (HasFailure()) break;
  }
}

}  // namespace
