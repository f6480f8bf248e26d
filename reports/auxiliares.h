// Small helpers the report files share: one copy, so that the files compile together.
#pragma once

#include <QString>

#include "platform/report/format.h"
#include "platform/report/report.h"

// A name or caption written in the source as UTF-8 (accented field names among them).
inline QString S(const char *t) { return QString::fromUtf8(t); }

// The short date the reports' conditions print.
inline const QString kCorta = QStringLiteral("dd/MM/yyyy");

// The value a numeric label prints: with its mask when it is an expression, in the general form
// otherwise.
inline QString Cifra(rpt::Control &c, double v) {
  if (auto *e = dynamic_cast<rpt::Expr *>(&c)) return rpt::FormatNumber(e->mask, v);
  return rpt::FormatGeneral(v);
}
