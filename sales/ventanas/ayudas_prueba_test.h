#pragma once
// What several of the sales windows' tests share: keys typed where the focus is, as a person
// types them, and the working month as the control file writes it.
#include <QApplication>
#include <QDate>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace tarsel_test {

inline QWidget *Foco() { return QApplication::focusWidget(); }
// A key with no box to take it fails the test, never the whole program.
inline void Teclear(const QString &texto) {
  if (!Foco()) {
    ADD_FAILURE() << "no box has the keyboard for \"" << texto.toStdString() << "\"";
    return;
  }
  QTest::keyClicks(Foco(), texto);
}
inline void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
  if (!Foco()) {
    ADD_FAILURE() << "no box has the keyboard for the key " << tecla;
    return;
  }
  QTest::keyClick(Foco(), tecla, mod);
}

// "MMYYYY".
inline QString MesTexto(const QDate &d) { return QStringLiteral("%1%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year()); }

}  // namespace tarsel_test
