// A document paid whole in parts has its parts' net and tax equal its own: each payment or note
// that cancels part of a document takes as net the rounded share of the document's net of all
// that was cancelled of it so far, this part included, less what the earlier parts took; the tax
// is the rest. Each part taking its own rounded net leaves the cents its roundings lose: a note
// of net 0.01 and tax 0.01 paid a cent at a time would be paid net 0.02 and no tax.
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "core/base/centavos.h"
#include "core/base/numeros.h"
#include "core/base/tipos.h"
#include "support/cuentas_prueba.h"

namespace {

using tarsel_test::Registrar;

struct Doc {
  const char *tipo;
  double total, impuesto;
};

// One operation: what it cancels of each document (by its place in the case's list). A return
// books its own part (a credit note embedded in the return's save, its net and tax as the
// return worked them out), the way a sales return lowers the invoice's balance.
struct Paso {
  TTransacciones operacion;
  QList<std::pair<int, double>> partes;
  bool devolucion = false;
  double netoDevuelto = 0;
};

struct Caso {
  const char *nombre;
  bool cobrar;
  QList<Doc> docs;
  QList<Paso> pasos;
};

class PagosEnPartes : public tarsel_test::CuentasPrueba {
 protected:
  QString Numero(int caso, int doc) const { return QStringLiteral("D%1-%2").arg(caso).arg(doc); }

  void Operar(const Caso &c, int caso, int paso, const QString &id) {
    const Paso &p = c.pasos[paso];
    std::unique_ptr<TCuentas> cuenta;
    if (c.cobrar) cuenta = std::make_unique<TCXC>();
    else cuenta = std::make_unique<TCXP>();
    ASSERT_TRUE(cuenta->Ejecutar());
    cuenta->DialogoFormaPago = [](TCuentas &x) {
      x.FormaPago.Efectivo = x.Total;
      return true;
    };
    if (p.devolucion) {
      // As a sales return hands its credit note over: its own split, one document.
      auto *cxc = static_cast<TCXC *>(cuenta.get());
      cxc->Incrustado = true;
      cxc->AsignarID(id);
      cxc->AsignarTipoOperacion(NCR);
      cxc->NumeroRecibo = QStringLiteral("%1").arg(900 + paso, 10, 10, QLatin1Char('0'));
      cxc->Descripcion = "Devolución";
      const auto [d, monto] = p.partes.first();
      TCuentasDebitos e;
      e.NumeroDocumento = Numero(caso, d);
      e.TipoDocumento = static_cast<TTransacciones>(ValorTransaccion(c.docs[d].tipo));
      e.MontoAplicado = monto;
      e.MontoSinImpuesto = p.netoDevuelto;
      e.ImpuestoAplicado = RestaExacta(monto, p.netoDevuelto);
      cxc->AsignarMonto(e.MontoSinImpuesto);
      cxc->AsignarImpuesto(e.ImpuestoAplicado);
      cxc->Documentos.Agregar(e);
      ASSERT_NO_THROW(cxc->Grabar());
      return;
    }
    cuenta->AsignarID(id);
    cuenta->AsignarTipoOperacion(p.operacion);
    if (!c.cobrar) cuenta->AsignarNumero(QStringLiteral("P%1-%2").arg(caso).arg(paso));
    cuenta->CargarDocumentosAbiertos();
    for (const auto &[d, monto] : p.partes) {
      int i = 0;
      while (i < cuenta->Documentos.size() && cuenta->Documentos[i].NumeroDocumento != Numero(caso, d)) ++i;
      ASSERT_LT(i, cuenta->Documentos.size()) << "paso " << paso;
      ASSERT_TRUE(cuenta->AplicarCancelacion(i, monto)) << "paso " << paso;
    }
    cuenta->SumarCancelaciones();
    cuenta->Descripcion = "Abono";
    ASSERT_EQ(Registrar(*cuenta), 0) << "paso " << paso;
  }
};

TEST_F(PagosEnPartes, ADocumentPaidWholeInPartsHasItsPartsNetAndTaxEqualItsOwn) {
  const QList<Caso> casos = {
      {"a note of net 0.01 and tax 0.01 paid a cent at a time", true, {{"NDB", 0.02, 0.01}},
       {{PAG, {{0, 0.01}}}, {PAG, {{0, 0.01}}}}},
      {"the same, a credit note and then a payment", true, {{"NDB", 0.02, 0.01}},
       {{NCR, {{0, 0.01}}}, {PAG, {{0, 0.01}}}}},
      {"a provider's note paid a cent at a time, a payment and a debit note", false, {{"FCM", 0.02, 0.01}},
       {{PAG, {{0, 0.01}}}, {NDB, {{0, 0.01}}}}},
      {"an invoice with 160,000,000.00 of tax paid in four parts", true, {{"FCR", 1160000000.00, 160000000.00}},
       {{PAG, {{0, 333333333.33}}},
        {PAG, {{0, 333333333.33}}},
        {PAG, {{0, 333333333.33}}},
        {PAG, {{0, 160000000.01}}}}},
      {"a purchase with 160,000,000.00 of tax paid in four parts", false, {{"FCM", 1160000000.00, 160000000.00}},
       {{PAG, {{0, 333333333.33}}},
        {NDB, {{0, 333333333.33}}},
        {PAG, {{0, 333333333.33}}},
        {PAG, {{0, 160000000.01}}}}},
      // Three equal parts of 3.00 with 0.31 of tax: each rounded alone is net 2.90 and tax 0.10.
      {"three equal parts of a document whose tax does not split evenly", true, {{"FCR", 9.00, 0.31}},
       {{PAG, {{0, 3.00}}}, {NCR, {{0, 3.00}}}, {PAG, {{0, 3.00}}}}},
      {"payments over two documents at once", true, {{"FCR", 1.12, 0.12}, {"NDB", 0.35, 0.05}},
       {{PAG, {{0, 0.14}, {1, 0.07}}}, {PAG, {{0, 0.42}, {1, 0.07}}}, {NCR, {{0, 0.56}, {1, 0.21}}}}},
      {"payments and debit notes over three of a provider's documents", false,
       {{"FCM", 33.33, 3.57}, {"FCM", 0.03, 0.01}, {"NCR", 7.77, 0.83}},
       {{PAG, {{0, 11.11}, {1, 0.01}, {2, 2.59}}},
        {NDB, {{0, 11.11}, {1, 0.01}, {2, 2.59}}},
        {PAG, {{0, 11.11}, {1, 0.01}, {2, 2.59}}}}},
      {"the largest amount paid in three", true, {{"FCR", 999999999999.99, 107142857142.86}},
       {{PAG, {{0, 333333333333.33}}}, {PAG, {{0, 333333333333.33}}}, {PAG, {{0, 333333333333.33}}}}},
      {"the largest amount a provider is paid in three", false, {{"FCM", 999999999999.99, 107142857142.86}},
       {{PAG, {{0, 333333333333.33}}}, {NDB, {{0, 333333333333.33}}}, {PAG, {{0, 333333333333.33}}}}},
      // The exempt half of an invoice of 200.00 net and 16.00 of tax returned first (100.00, no
      // tax): a cent paid next is no net the document still holds, and the rest pays the rest.
      {"after a return of what bore no tax", true, {{"FCR", 216.00, 16.00}},
       {{NCR, {{0, 100.00}}, true, 100.00}, {PAG, {{0, 0.01}}}, {PAG, {{0, 115.99}}}}},
  };
  for (int k = 0; k < casos.size(); ++k) {
    const Caso &c = casos[k];
    SCOPED_TRACE(c.nombre);
    const QString id = QStringLiteral("A%1").arg(k);
    const QString movimientos = c.cobrar ? "TRCXC" : "TRCXP";
    Cuenta(c.cobrar ? "TBCLIENT" : "TBPROVEE", id, c.cobrar ? "CN" : "NA");
    for (int d = 0; d < c.docs.size(); ++d)
      Documento(movimientos, id, Numero(k, d), c.docs[d].tipo, c.docs[d].total, c.docs[d].impuesto, c.docs[d].total);
    for (int p = 0; p < c.pasos.size(); ++p) {
      Operar(c, k, p, id);
      if (HasFatalFailure()) return;
    }
    for (int d = 0; d < c.docs.size(); ++d) {
      SCOPED_TRACE(Numero(k, d).toStdString());
      const QString cuenta = c.cobrar ? "Cliente" : "Proveedor";
      ASSERT_EQ(Num(QStringLiteral("SELECT Saldo FROM %1 WHERE Documento = ? AND \"Tipo documento\" = ?").arg(movimientos),
                    {Numero(k, d), c.docs[d].tipo}),
                0.0);
      long long neto = 0, impuesto = 0;
      for (const QVariantMap &f :
           Filas(QStringLiteral("SELECT \"Monto neto\", Impuesto, \"Monto total\" FROM %1 WHERE \"Documento cancelado\" = ? "
                                "AND \"Tipo documento cancelado\" = ? AND \"Orden documento cancelado\" = '1' AND %2 = ?")
                     .arg(movimientos, cuenta),
                 {Numero(k, d), c.docs[d].tipo, id})) {
        const long long n = EnCentavos(f["Monto neto"].toDouble()), i = EnCentavos(f["Impuesto"].toDouble());
        // Every part is whole cents, none below nothing, and makes its amount.
        EXPECT_EQ(f["Monto neto"].toDouble(), DesdeCentavos(n));
        EXPECT_EQ(f["Impuesto"].toDouble(), DesdeCentavos(i));
        EXPECT_GE(n, 0);
        EXPECT_GE(i, 0);
        EXPECT_EQ(n + i, EnCentavos(f["Monto total"].toDouble()));
        neto += n;
        impuesto += i;
      }
      const long long total = EnCentavos(c.docs[d].total), suImpuesto = EnCentavos(c.docs[d].impuesto);
      auto monto = [](long long centavos) { return FormatearMonto(DesdeCentavos(centavos)).toStdString(); };
      EXPECT_EQ(monto(neto), monto(total - suImpuesto)) << "net";
      EXPECT_EQ(monto(impuesto), monto(suImpuesto)) << "tax";
    }
  }
}

}  // namespace
