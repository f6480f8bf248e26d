#pragma once
// A data folder as a new installation has it, made by the program itself (`tarsel CREARDB NR`,
// once per test program, then copied for each test), the rows read back with SQL, and a second
// process that holds a record lock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

#include "platform/data/data.h"
#include "platform/data/server.h"
#include "platform/inifile.h"
#include "platform/registry.h"
#include "support/carpeta_prueba.h"

namespace tarsel_test {

inline QString CarpetaBinarios() { return QDir(qEnvironmentVariable("TARSEL_BIN_DIR", ".")).absolutePath(); }

// The pristine data folder of this test program, made once.
inline QString CarpetaModelo() {
  static QTemporaryDir dir;
  static bool hecho = false;
  if (!hecho) {
    hecho = true;
    const QString registro = dir.filePath(QStringLiteral("Tarsel.ini"));
    QFile f(registro);
    // On the run's database server when it has one, as the tests' own tables are.
    const QString servidor = plat::Registry::Value(QStringLiteral("Servidor"));
    if (f.open(QIODevice::WriteOnly))
      f.write(QStringLiteral("[Tarsel]\nDatos=%1\nOriginal=%2\n")
                .arg(dir.filePath(QStringLiteral("Datos")), dir.filePath(QStringLiteral("Original")))
                .toUtf8() +
            (servidor.isEmpty() ? QByteArray() : (QStringLiteral("Servidor=") + servidor + QLatin1Char('\n')).toUtf8()));
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARSEL_REGISTRO"), registro);
    env.insert(QStringLiteral("TARSEL_WININI"), dir.filePath(QStringLiteral("win.ini")));
    env.insert(QStringLiteral("TARSEL_MENSAJES"), dir.filePath(QStringLiteral("mensajes.txt")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QDir(CarpetaBinarios()).filePath(QStringLiteral("tarsel")), {QStringLiteral("CREARDB"), QStringLiteral("NR")});
    p.waitForFinished(120000);
  }
  return dir.filePath(QStringLiteral("Datos"));
}

// A fresh copy of the new installation's data folder for one test.
class DatosMaestros {
 public:
  DatosMaestros() {
    QDir().mkpath(Carpeta());
    if (!plat::InstalledServer().valid()) {
      QFile::copy(QDir(CarpetaModelo()).filePath(plat::Database::FileName()),
                  QDir(Carpeta()).filePath(plat::Database::FileName()));
      return;
    }
    // On a server the folder's file only names the model's schema: the server copies its tables
    // into a schema of the test's own, and drops it at the end, so that the server's files do not
    // pile up over a run.
    plat::Database::Copy(CarpetaModelo(), Carpeta());
  }
  ~DatosMaestros() {
    plat::Database::Release(Carpeta());
    if (plat::InstalledServer().valid()) plat::Database::Remove(Carpeta());
  }
  bool Valido() const { return plat::Database::TableExists(Carpeta(), QStringLiteral("TBVENDED")); }
  QString Carpeta() const { return dir_.filePath(QStringLiteral("Datos")); }
  QString Control() const { return QDir(Carpeta()).filePath(QStringLiteral("control.ini")); }
  QString Ini(const QString &seccion, const QString &clave) const {
    return plat::IniFile::Read(Control(), seccion, clave);
  }

  // The row of `tabla` whose `campo` is `valor`, column name -> value (empty when none).
  QVariantMap Fila(const QString &tabla, const QString &valor, const QString &campo = QStringLiteral("Id")) const {
    QSqlQuery q(Lectura(Carpeta()));
    q.prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(tabla, campo));
    q.addBindValue(valor);
    QVariantMap fila;
    if (q.exec() && q.next())
      for (int i = 0; i < q.record().count(); ++i) fila.insert(q.record().fieldName(i), q.value(i));
    return fila;
  }
  int Cuenta(const QString &tabla) const {
    QSqlQuery q(Lectura(Carpeta()));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(tabla));
    return q.next() ? q.value(0).toInt() : -1;
  }
  // Runs a statement of the test's own (set-up rows), with bound values.
  bool Sql(const QString &sentencia, const QVariantList &valores = {}) const {
    const bool ok = EscribirSql(Carpeta(), sentencia, valores);
    EXPECT_TRUE(ok) << sentencia.toStdString();
    return ok;
  }

 private:
  QTemporaryDir dir_;
};

// Another station editing one record: the lock lasts until the object is destroyed.
class BloqueoExterno {
 public:
  BloqueoExterno(const QString &carpeta, const QString &tabla, const QString &clave) {
    p_.start(QDir(CarpetaBinarios()).filePath(QStringLiteral("tarsel-bloqueo-prueba")), {carpeta, tabla, clave});
    p_.waitForReadyRead(20000);
    listo_ = p_.readAllStandardOutput().contains("bloqueado");
  }
  ~BloqueoExterno() {
    p_.closeWriteChannel();
    if (!p_.waitForFinished(20000)) p_.kill();
  }
  bool Listo() const { return listo_; }

 private:
  QProcess p_;
  bool listo_ = false;
};

}  // namespace tarsel_test
