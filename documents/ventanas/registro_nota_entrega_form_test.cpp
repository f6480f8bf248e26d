// "Registro de Nota de Entrega" shows a note's figures as every window does: with their thousands
// separators, whole, near the bound.
#include "documents/ventanas/registro_nota_entrega_form.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "core/base/tipos.h"
#include "core/widgets/editores_numericos.h"
#include "support/cifras_prueba.h"

namespace {

TEST(RegistroNotaEntregaVentana, ANotesFiguresShowTheirSeparatorsWhole) {
  // A sales delivery note (0x2106F): gross 862,068,965,517.23 at 16 %, its total the bound.
  const struct {
    std::uint32_t opciones;
    double bruto, impuesto, total;
    const char *bruto_, *base_, *impuesto_, *total_;
  } casos[] = {
      {0x2106F, 862068965517.23, 137931034482.76, 999999999999.99, "862,068,965,517.23", "862,068,965,517.23",
       "137,931,034,482.76", "999,999,999,999.99"},
      {0x6107E, 1234567.89, 197530.86, 1432098.75, "1,234,567.89", "1,234,567.89", "197,530.86", "1,432,098.75"},
      {0x2106F, 999.99, 160.00, 1159.99, "999.99", "999.99", "160.00", "1,159.99"},
  };
  for (const auto &c : casos) {
    TDesgloseOperacion d;
    d.Formato = 1;
    d.F1.TotalItems = c.bruto;
    d.F1.TotalNeto = c.bruto;
    d.F1.Impuesto = c.impuesto;
    d.F1.Reservado = 16;
    d.F1.TotalOperacion = c.total;
    TRegistroNotaEntregaForm f;
    f.MostrarDesglose(c.opciones, d);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.ETotalItems->ValueDisplayText(), c.bruto_);
    EXPECT_EQ(f.ETotalNeto->ValueDisplayText(), c.base_);
    EXPECT_EQ(f.EImpuesto->ValueDisplayText(), c.impuesto_);
    EXPECT_EQ(f.ETotalOperacion->ValueDisplayText(), c.total_);
    tarsel_test::ComprobarCifrasCompletas(&f);
  }
}

}  // namespace
