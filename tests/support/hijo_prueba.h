#pragma once
// Another station in a test: this same test program started again to run one child test, which
// tells where it is by writing a file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>
#include <csignal>

#include "platform/data/data.h"

namespace tarsel_test {

// Starts the child test `prueba` ("Suite.Test") with `variables` added to this environment; its
// errors go to this program's.
inline void IniciarHijo(QProcess &hijo, const QString &prueba, const QList<QPair<QString, QString>> &variables) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto &[nombre, valor] : variables) env.insert(nombre, valor);
  hijo.setProcessEnvironment(env);
  hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + prueba});
}

// Waits for the child to write `aviso`, for a minute at most; false when it ended, or the minute
// passed, without writing it.
inline bool EsperarAviso(QProcess &hijo, const QString &aviso) {
  QElapsedTimer espera;
  espera.start();
  while (!QFile::exists(aviso) && !hijo.waitForFinished(10) && espera.elapsed() < 60000) {
  }
  return QFile::exists(aviso);
}

// Whether the child has ended, waiting for it up to a minute. QProcess::waitForFinished answers
// false for a child that already ended (as it may have while EsperarAviso waited), which is no
// failure.
inline bool EsperarFin(QProcess &hijo) {
  return hijo.state() == QProcess::NotRunning || hijo.waitForFinished(60000);
}

// Kills the child outright, as a power cut would, and waits until it has ended. What it held on
// the embedded database goes with it; a database server lets its session's holds go only once it
// notices the closed connection, a moment later: wait for that with EsperarHasta.
inline void MatarHijo(QProcess &hijo) {
  if (hijo.state() == QProcess::NotRunning) return;
  ::kill(static_cast<pid_t>(hijo.processId()), SIGKILL);
  hijo.waitForFinished();
}

// Whether `condicion` came to hold, asking again every 10 ms for a minute at most: a loaded
// machine makes the wait longer, never the answer false while it is only slow.
template <class Condicion>
bool EsperarHasta(Condicion condicion) {
  QElapsedTimer espera;
  espera.start();
  for (;;) {
    if (condicion()) return true;
    if (espera.elapsed() > 60000) return false;
    QThread::msleep(10);
  }
}

// Whether no other program has the data folder open any more (this one may take it whole), as
// once every station that had it is gone and, on a server, their sessions with them.
inline bool EsperarCarpetaLibre(const QString &carpeta) {
  return EsperarHasta([&] { return plat::Database::TakeExclusive(carpeta) != nullptr; });
}

}  // namespace tarsel_test
