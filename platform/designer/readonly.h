#pragma once
// Report data read through a read-only connection. A layout is a file a user may have received
// from anyone: its data sets name tables, so the data they read must never be able to write to
// the data folder. The preview and printing of the designer read through these sources.
#include <QString>
#include <QStringList>
#include <exception>

namespace rpt {
class Report;
}

namespace dsg {

// The tables of the folder that may feed a report: all but `hidden` (compared without case).
QStringList OfferedTables(const QString &folder, const QStringList &hidden);
// Tells the designer's user that the data could not be read (the lists then stay empty).
void ShowDataFailure(const std::exception &error);

// Gives every data set of the report with a table a source over a read-only connection to the
// folder's database, masters linked. Throws std::runtime_error naming the data set whose table
// or fields are not in the folder.
void OpenReadOnly(rpt::Report &report, const QString &folder);

// True when `sql` is one statement that only reads, and reads none of the `hidden` tables; false
// with `why` otherwise (also when it does not compile against the folder's database).
bool QueryIsReadOnly(const QString &folder, const QString &sql, const QStringList &hidden,
                     QString *why = nullptr);

}  // namespace dsg
