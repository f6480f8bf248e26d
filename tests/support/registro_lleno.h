#pragma once
// A record written with every field filled, for tests that print what a table can hold.
#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>

#include "core/base/tablas.h"
#include "platform/data/data.h"

namespace tarsel_test {

// Adds a record to `t`: the `fijos` fields as given, every other one as `llenar` sets it (a field
// it leaves alone stays empty); stamped and posted.
inline void LlenarRegistro(plat::Table &t, const QMap<QString, QVariant> &fijos,
                           const std::function<void(plat::Field &)> &llenar) {
  ASSERT_TRUE(AgregarRegistro(t));
  for (int i = 0; i < t.fieldCount(); ++i) {
    plat::Field f = t.field(i);
    if (fijos.contains(f.name())) f.setValue(fijos[f.name()]);
    else llenar(f);
  }
  MarcarAuditoria(t);
  ASSERT_TRUE(GrabarRegistro(t));
}

}  // namespace tarsel_test
