// "tarsel PV" on a data folder whose working month is not today's: the run says so and ends
// without leaving a window open (the program exits by itself).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/inifile.h"
#include "support/datos_maestros.h"

// Starts the real program as a child process, because its ending by itself is what is being
// checked. Settings go in through environment variables and the messages come back in a file.
TEST(PuntoDeVentaIndependiente, AnotherWorkingMonthIsToldAndTheRunEnds) {
  tarsel_test::DatosMaestros datos;
  ASSERT_TRUE(datos.Valido());
  QTemporaryDir dir;
  const QString registro = dir.filePath("Tarsel.ini");
  {
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Tarsel]\nDatos=%1\nReportes=%2\n").arg(datos.Carpeta(), dir.filePath("Reportes")).toUtf8());
  }
  // The working month is 11 of 2026, while TARSEL_FECHA below fixes the day at 14 December 2026.
  // The months differ whatever the date of the test run, and the message must name 11.
  plat::IniFile::Write(datos.Control(), "Cierre", "MT", "112026");
  const QString mensajes = dir.filePath("mensajes.txt");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_REGISTRO", registro);
  env.insert("TARSEL_WININI", dir.filePath("win.ini"));
  env.insert("TARSEL_MENSAJES", mensajes);
  env.insert("TARSEL_FECHA", "2026-12-14T10:00:00");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(QDir(tarsel_test::CarpetaBinarios()).filePath("tarsel"), {"PV"});
  ASSERT_TRUE(p.waitForStarted(20000));
  const bool termino = p.waitForFinished(60000);
  // A run that hangs is stopped after 60 seconds, and the messages are still read to help explain
  // it.
  if (!termino) p.kill();
  EXPECT_TRUE(termino) << "the run stayed open";
  QFile m(mensajes);
  ASSERT_TRUE(m.open(QIODevice::ReadOnly));
  const QString texto = QString::fromUtf8(m.readAll());
  EXPECT_TRUE(texto.contains("El mes de trabajo no coincide con el mes de la fecha actual. Mes de trabajo : 11"))
      << texto.toStdString();
}
