#pragma once
// What several of the sales windows' tests share: keys typed where the focus is, as a person
// types them, and the working month as the control file writes it.
#include <QApplication>
#include <QDate>
#include <QString>
#include <QTest>
#include <QWidget>

namespace tarsel_test {

inline QWidget *Foco() { return QApplication::focusWidget(); }
inline void Teclear(const QString &texto) { QTest::keyClicks(Foco(), texto); }
inline void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) { QTest::keyClick(Foco(), tecla, mod); }

// "MMYYYY".
inline QString MesTexto(const QDate &d) { return QStringLiteral("%1%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year()); }

}  // namespace tarsel_test
