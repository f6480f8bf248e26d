#pragma once
// An installation for the utility jobs' tests: a new data folder (made by `tarsel CREARDB NR`)
// with its registry file, the working month March 2024 and rows of that month, and the jobs run
// as the menu runs them, in a process of their own.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/data/data.h"
#include "platform/data/server.h"
#include "platform/registry.h"
#include "platform/inifile.h"
#include "support/datos_maestros.h"

namespace tarsel_test {

class TInstalacionUtilidades {
 public:
  TInstalacionUtilidades() {
    for (const char *c : {"Datos", "Original", "Reportes", "Exportar", "Historico", "Respaldos"})
      QDir().mkpath(dir_.filePath(QString::fromUtf8(c)));
    plat::Database::Copy(CarpetaModelo(), Datos());
    plat::Database::Release(CarpetaModelo());
    plat::Database::Release(Datos());
    if (QFileInfo::exists(BaseDatos())) QFile::setPermissions(BaseDatos(), QFile::ReadOwner | QFile::WriteOwner);
    plat::IniFile::Write(Control(), QStringLiteral("Cierre"), QStringLiteral("MT"), QStringLiteral("032024"));
    plat::IniFile::Write(Control(), QStringLiteral("Configuración"), QStringLiteral("Impuesto"), QStringLiteral("16"));
    QFile r(Registro());
    if (r.open(QIODevice::WriteOnly))
      r.write(QStringLiteral("[Tarsel]\nDatos=%1\nOriginal=%2\nReportes=%3\nExportar=%4\nHistoricos=%5\nRespaldos=%6\n")
                  .arg(Datos(), Carpeta("Original"), Carpeta("Reportes"), Carpeta("Exportar"), Historicos(),
                       Carpeta("Respaldos"))
                  .toUtf8() +
              // The run's database server, when it has one, is the jobs' too.
              (plat::InstalledServer().valid()
                   ? (QStringLiteral("Servidor=") + plat::Registry::Value(QStringLiteral("Servidor")) + QLatin1Char('\n')).toUtf8()
                   : QByteArray()));
  }
  ~TInstalacionUtilidades() { plat::Database::Release(Datos()); }

  QString Carpeta(const char *nombre) const { return dir_.filePath(QString::fromUtf8(nombre)); }
  QString Datos() const { return Carpeta("Datos"); }
  QString Historicos() const { return Carpeta("Historico"); }
  QString Respaldos() const { return Carpeta("Respaldos"); }
  QString Control() const { return QDir(Datos()).filePath(QStringLiteral("control.ini")); }
  QString BaseDatos() const { return QDir(Datos()).filePath(plat::Database::FileName()); }
  QString Registro() const { return dir_.filePath(QStringLiteral("Tarsel.ini")); }
  QString Mensajes() const { return dir_.filePath(QStringLiteral("mensajes.txt")); }
  QString Cierre(const char *clave) const {
    return plat::IniFile::Read(Control(), QStringLiteral("Cierre"), QString::fromUtf8(clave));
  }

  // A cash-register movement of the month, as a document of it.
  bool AgregarMovimiento(const QString &documento, const QString &fecha) const {
    const bool ok = EscribirSql(Datos(),
                                QStringLiteral("INSERT INTO \"TRCAJDIA\" (\"Documento\", \"Tipo documento\", "
                                               "\"Sub identificador\", \"Fecha\") VALUES (?, 'ING', '', ?)"),
                                {documento, fecha});
    plat::Database::Release(Datos());
    return ok;
  }
  static QStringList Movimientos(const QString &carpeta) {
    QStringList documentos;
    {
      QSqlQuery q(Lectura(carpeta));
      q.exec(QStringLiteral("SELECT \"Documento\" FROM \"TRCAJDIA\" ORDER BY 1"));
      while (q.next()) documentos << q.value(0).toString();
    }
    plat::Database::Release(carpeta);
    return documentos;
  }

  struct TResultado {
    bool terminado = false;  // ended by itself (not killed)
    int codigo = -1;         // its exit code: 0 when the job answered true
  };
  // Runs a job through tarsel-utilidades-ejecutar; `entorno` adds variables ("NAME=value").
  TResultado Ejecutar(const QString &trabajo, const QStringList &entorno = {}) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARSEL_REGISTRO"), Registro());
    env.insert(QStringLiteral("TARSEL_WININI"), dir_.filePath(QStringLiteral("win.ini")));
    env.insert(QStringLiteral("TARSEL_MENSAJES"), Mensajes());
    env.insert(QStringLiteral("TARSEL_FECHA"), QStringLiteral("2024-04-01T09:00:00"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &e : entorno) env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(QDir(CarpetaBinarios()).filePath(QStringLiteral("tarsel-utilidades-ejecutar")), {trabajo});
    TResultado r;
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.terminado = p.exitStatus() == QProcess::NormalExit;
    r.codigo = p.exitCode();
    return r;
  }
  // The boxes the jobs showed: "<number>|<text>" lines.
  QString Cajas() const {
    QFile f(Mensajes());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace tarsel_test
