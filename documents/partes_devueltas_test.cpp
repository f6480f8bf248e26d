// What a return takes of a figure given back in parts, by hand: the rounded share of all that has
// come back so far less what the earlier parts took, everything that is left for the part that
// completes, quantities weighed in hundredths.
#include <gtest/gtest.h>

#include "documents/partes_devueltas.h"

namespace {

struct Punto {
  double figura, antes, ahora, todo, parte;
};

// 18.42 for 7 units: 3 -> 18.42 x 3/7 = 7.894 -> 7.89; 3 more -> 15.789 -> 15.79 less 7.89 = 7.90;
// the last 1 -> 18.42 - 15.79 = 2.63 (7.90 + 7.90 + 2.63 = 18.43 had each part rounded alone).
// 10.00 over 3: 3.33, 6.67 - 3.33 = 3.34, 10 - 6.67 = 3.33. 8.00 over 0.8 units returned as 0.7 and
// 0.1: 7.00, then all that is left, 1.00 (0.7 + 0.1 is 0.7999999999999999 in binary). A part
// beyond what is left (4 more of 3 units, 2 back already) takes only what is left of 5: 5 - 3.33
// = 1.67; nothing of nothing.
TEST(ParteDevuelta, IsTheShareOfAllReturnedSoFarLessWhatEarlierPartsTook) {
  const Punto puntos[] = {{18.42, 0, 3, 7, 7.89}, {18.42, 3, 3, 7, 7.90}, {18.42, 6, 1, 7, 2.63},
                          {10, 0, 1, 3, 3.33},    {10, 1, 1, 3, 3.34},    {10, 2, 1, 3, 3.33},
                          {8, 0, 0.7, 0.8, 7},     {8, 0.7, 0.1, 0.8, 1},  {5, 2, 4, 3, 1.67},
                          {5, 0, 1, 0, 0}};
  for (const Punto &p : puntos)
    EXPECT_DOUBLE_EQ(ParteDevuelta(p.figura, p.antes, p.ahora, p.todo), p.parte)
        << p.figura << " " << p.antes << "+" << p.ahora << "/" << p.todo;
}

// 3 x 100 at 16 %, discount 10, freight 5, tax 47.20: the line (300, tax 48) comes back a unit at a
// time; the document's discount goes with the goods (3.33, 3.34, 3.33), its freight too (1.67,
// 1.66, 1.67), its tax with the line's tax (15.73, 15.74, 15.73), each as the line's own parts
// (100, tax 16) are taken.
TEST(ParteDevuelta, ADocumentsFiguresFollowItsLinesParts) {
  TLineaDevuelta linea;
  linea.Cantidad = 3;
  linea.Figuras.Total = linea.Figuras.SinImpuesto = linea.Figuras.Base = 300;
  linea.Figuras.Impuesto = linea.Figuras.Fiscal = 48;
  const double descuentos[] = {3.33, 3.34, 3.33}, fletes[] = {1.67, 1.66, 1.67}, impuestos[] = {15.73, 15.74, 15.73};
  for (int i = 0; i < 3; ++i) {
    linea.Devuelta = i;
    TDocumentoDevuelto d;
    d.Encabezado.Descuento = 10;
    d.Encabezado.Flete = 5;
    d.Encabezado.Impuesto = d.Encabezado.Fiscal = 47.20;
    d.AgregarLinea(linea);
    const TFigurasDevueltas ahora = linea.Parte(1);
    EXPECT_DOUBLE_EQ(ahora.Total, 100);
    EXPECT_DOUBLE_EQ(ahora.Impuesto, 16);
    const TFigurasDocumento p = d.Parte(ahora);
    EXPECT_DOUBLE_EQ(p.Descuento, descuentos[i]) << i;
    EXPECT_DOUBLE_EQ(p.Flete, fletes[i]) << i;
    EXPECT_DOUBLE_EQ(p.Impuesto, impuestos[i]) << i;
    EXPECT_DOUBLE_EQ(p.Fiscal, impuestos[i]) << i;
    EXPECT_DOUBLE_EQ(p.Incluido, 0);
    EXPECT_DOUBLE_EQ(p.FueraDeBase, 0);
  }
}

}  // namespace
