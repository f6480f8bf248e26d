#pragma once
// The fiscal book ("TRLIBROS") of a test folder that holds one document, its notes and its
// returns, checked column by column.
#include <QString>
#include <gtest/gtest.h>

#include "support/carpeta_prueba.h"

namespace tarsel_test {

// After a return whose book row `fila` (a condition on TRLIBROS) was just written: none of
// `columnas` (the names, quoted) of its row adds to the book, and the document stands at no less than nothing in any.
template <class Columnas>
void ColumnasTrasDevolucion(const QString &carpeta, const QString &fila, const Columnas &columnas) {
  constexpr double kMedioCentimo = 0.005;
  for (const char *columna : columnas) {
    EXPECT_LE(Numero(carpeta, QString("SELECT COALESCE(") + columna + ", 0) FROM TRLIBROS WHERE " + fila), kMedioCentimo)
        << "la fila de la devolución suma al libro en " << columna;
    EXPECT_GE(Numero(carpeta, QString("SELECT COALESCE(SUM(") + columna + "), 0) FROM TRLIBROS"), -kMedioCentimo)
        << "el documento queda bajo nada en " << columna;
  }
}

// Once all of the document is back: nothing of it stands in any of `columnas`.
template <class Columnas>
void NadaQuedaEnLibro(const QString &carpeta, const Columnas &columnas) {
  for (const char *columna : columnas)
    EXPECT_NEAR(Numero(carpeta, QString("SELECT COALESCE(SUM(") + columna + "), 0) FROM TRLIBROS"), 0, 0.005) << columna;
}

}  // namespace tarsel_test
