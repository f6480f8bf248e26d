#pragma once
#include <QDate>
#include <QDateTime>

// The program's one clock. Nothing else asks the system for the time, so that scripts and
// tests can fix "today" with TARSEL_FECHA=yyyy-mm-dd[Thh:mm:ss].
namespace plat {

QDateTime Now();
QDate Today();

// In-process override for tests; an invalid value goes back to the environment/system clock.
void SetNowForTests(const QDateTime &when);

}  // namespace plat
