#pragma once
// A data folder with the tables the account operations touch (the counter row at 1), the rows
// a test puts in it, and the reads it checks them with.
#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "support/carpeta_prueba.h"

namespace tarsel_test {

class CuentasPrueba : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    carpeta = dir.filePath("Datos");
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 1;
    QDir().mkpath(carpeta);
    // TBCONTAD, TBCLIENT, TBPROVEE, TRCXC, TRCXP, TRCAJDIA, TRLIBROS, TBVENDED.
    for (int n : {2465, 2935, 3091, 3300, 3360, 3260, 4010, 3130}) {
      plat::Table t;
      t.setFolder(carpeta);
      CrearTablaDesdeEsquema(t, n, false);
    }
    plat::Table c(carpeta, "TBCONTAD");
    c.open();
    c.append();
    for (int i = 0; i < 15; ++i) c.field(i).setInteger(1);
    c.post();
  }
  void TearDown() override { plat::Database::Release(carpeta); }

  // A customer (TBCLIENT) or provider (TBPROVEE) of 30 days' credit.
  void Cuenta(const QString &tabla, const QString &id, const QString &clase, double retencion = 0) {
    plat::Table t(carpeta, tabla);
    t.open();
    t.append();
    t.field("Id").setString(id);
    t.field("Nombre").setString("Cuenta " + id);
    t.field("Denominación fiscal").setString(clase);
    t.field("Días de crédito").setInteger(30);
    t.field("% Retención").setFloat(retencion);
    t.post();
  }
  QSqlQuery Sql(const QString &sentencia, const QVariantList &valores = {}) {
    bool ok = false;
    QSqlQuery q = ConsultaSql(carpeta, sentencia, valores, &ok);
    EXPECT_TRUE(ok) << sentencia.toStdString();
    return q;
  }
  QVariant Valor(const QString &sentencia, const QVariantList &valores = {}) {
    QSqlQuery q = Sql(sentencia, valores);
    return q.next() ? q.value(0) : QVariant();
  }
  double Num(const QString &sentencia, const QVariantList &valores = {}) { return Valor(sentencia, valores).toDouble(); }
  // column -> values of every row, in the order of the statement.
  QList<QVariantMap> Filas(const QString &sentencia, const QVariantList &valores = {}) {
    QSqlQuery q = Sql(sentencia, valores);
    QList<QVariantMap> r;
    while (q.next()) {
      QVariantMap f;
      for (int i = 0; i < q.record().count(); ++i) f.insert(q.record().fieldName(i), q.value(i));
      r << f;
    }
    return r;
  }
  void Contador(const char *campo, int valor) {
    Sql(QStringLiteral("UPDATE TBCONTAD SET \"%1\" = ?").arg(campo), {valor});
  }
  int LeerContador(const char *campo) { return Valor(QStringLiteral("SELECT \"%1\" FROM TBCONTAD").arg(campo)).toInt(); }

  void Cliente(const QString &id, const QString &clase = "NC", int dias = 30) {
    plat::Table t(carpeta, "TBCLIENT");
    t.open();
    t.append();
    t.field("Id").setString(id);
    t.field("Nombre").setString("Cliente " + id);
    t.field("R.I.F.").setString("J-" + id);
    t.field("Denominación fiscal").setString(clase);
    t.field("Días de crédito").setInteger(dias);
    t.post();
  }
  void Proveedor(const QString &id, const QString &clase = "NA", int dias = 30) {
    plat::Table t(carpeta, "TBPROVEE");
    t.open();
    t.append();
    t.field("Id").setString(id);
    t.field("Nombre").setString("Proveedor " + id);
    t.field("Denominación fiscal").setString(clase);
    t.field("Días de crédito").setInteger(dias);
    t.post();
  }
  // An open document of an account: an invoice row with its balance. `antiguo`: as data an older
  // program left, past this program's gate on money columns (an amount not in whole cents).
  void Documento(const QString &tabla, const QString &cuenta, const QString &numero, const QString &tipo,
                 double total, double impuesto, double saldo, bool antiguo = false) {
    plat::Table t(carpeta, tabla);
    t.open();
    if (antiguo)
      t.setNumberCheck({"Monto total", "Impuesto", "Monto neto", "Saldo"}, [](const QString &, double x) { return x; });
    t.append();
    t.field("Documento").setString(numero);
    t.field("Tipo documento").setString(tipo);
    t.field(tabla == "TRCXC" ? "Cliente" : "Proveedor").setString(cuenta);
    if (tabla == "TRCXP") t.field("Orden").setInteger(1);
    t.field("Concepto").setString("Factura " + numero);
    t.field("Emisión").setDate(QDate(2026, 11, 1));
    t.field("Monto total").setFloat(total);
    t.field("Impuesto").setFloat(impuesto);
    t.field("Monto neto").setFloat(RestaExacta(total, impuesto));
    t.field("Saldo").setFloat(saldo);
    t.post();
  }

  QTemporaryDir dir;
  QString carpeta;
  TContextoInstalado contexto;
};

// What TCuentas::Registrar ends with: 0 saved, -1 the payment was not given, else the number of
// the ETarsel it raised.
inline int Registrar(TCuentas &c) {
  try {
    return c.Registrar() ? 0 : -1;
  } catch (const ETarsel &e) {
    return e.Numero();
  }
}

}  // namespace tarsel_test
