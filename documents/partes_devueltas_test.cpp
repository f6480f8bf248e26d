// What a return takes of a figure given back in parts, by hand: the rounded share of all that has
// come back so far less what the earlier parts took, everything that is left for the part that
// completes, quantities weighed in hundredths.
#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "core/base/centavos.h"
#include "core/base/excepciones.h"
#include "documents/partes_devueltas.h"
#include "support/ordenes_prueba.h"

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

// Up to the largest amount a document holds, 999,999,999,999.99, the shares are those of whole
// cents, rounded half a cent away from nothing:
//   999,999,999,999.99 over 2 units, one back: 49,999,999,999,999.5 cents -> 500,000,000,000.00;
//     the other takes what is left, 499,999,999,999.99.
//   123,456,789,012.35 over 2 units: half is 61,728,394,506.175 -> 61,728,394,506.18.
//   999,999,999,999.99 weighed by 499,999,999,999.99 of 999,999,999,999.98: (t + 1) x (t / 2) / t
//     in cents is t / 2 + 1/2, exactly half a cent over 499,999,999,999.99 -> 500,000,000,000.00;
//     by a cent less of it, t / 2 - 1/2 - 1/t: 499,999,999,999.98, a hundred-trillionth of a cent
//     below the half.
//   999,999,999,999.99 over 3 units: 333,333,333,333.33 each.
TEST(ParteDevuelta, IsTheShareOfWholeCentsUpToTheLargestAmount) {
  const Punto puntos[] = {{999999999999.99, 0, 1, 2, 500000000000.00},
                          {999999999999.99, 1, 1, 2, 499999999999.99},
                          {123456789012.35, 0, 1, 2, 61728394506.18},
                          {123456789012.35, 1, 1, 2, 61728394506.17},
                          {999999999999.99, 0, 499999999999.99, 999999999999.98, 500000000000.00},
                          {999999999999.99, 499999999999.99, 499999999999.99, 999999999999.98, 499999999999.99},
                          {999999999999.99, 0, 499999999999.98, 999999999999.98, 499999999999.98},
                          {999999999999.99, 0, 1, 3, 333333333333.33},
                          {999999999999.99, 1, 1, 3, 333333333333.33},
                          {999999999999.99, 2, 1, 3, 333333333333.33},
                          {-999999999999.99, 0, 1, 2, -500000000000.00}};
  for (const Punto &p : puntos) {
    const double parte = ParteDevuelta(p.figura, p.antes, p.ahora, p.todo);
    EXPECT_EQ(parte, p.parte) << std::fixed << std::setprecision(2) << parte << " for " << p.figura << " " << p.antes
                              << "+" << p.ahora << "/" << p.todo;
  }
}

// A return whose goods are no part of the source's lines (a price typed again) takes the source's
// discount or freight by its goods over the source's: half of 0.03 is 0.015 -> 0.02; half of
// 123,456,789.35 is 61,728,394.675 -> 61,728,394.68; a third of 0.05 is 0.0167 -> 0.02; 999,999,999,999.99
// weighed by 499,999,999,999.99 of 999,999,999,999.98 is half a cent over 499,999,999,999.99;
// goods above the source's take all of it and no more; goods or a source of nothing, all of it.
TEST(ParteDevuelta, ByTheGoodsOfALineTypedAgainIsWholeCentsAndNeverMoreThanAll) {
  const struct {
    double figura, items, todo, parte;
  } puntos[] = {{0.03, 250, 500, 0.02},
                {123456789.35, 400000000000.00, 800000000000.00, 61728394.68},
                {0.05, 1, 3, 0.02},
                {999999999999.99, 499999999999.99, 999999999999.98, 500000000000.00},
                {0.03, 750, 500, 0.03},
                {157807.41, 999999999999.99, 130455383.40, 157807.41},
                {0.03, 0, 500, 0.03},
                {0.03, 250, 0, 0.03},
                {0, 250, 500, 0}};
  for (const auto &p : puntos) {
    const double parte = ParteDevueltaDeLosItems(p.figura, p.items, p.todo);
    EXPECT_EQ(parte, p.parte) << std::fixed << std::setprecision(2) << parte << " for " << p.figura << " by "
                              << p.items << "/" << p.todo;
  }
}

// Returns at prices typed again one after another: each takes the rounded share that the goods
// given back so far carry, less what the earlier ones took as they keep it. A discount of 10.00 on
// 300.00 of goods back at 95.00 a time: 3.1667, 3.17; 6.3333, 6.33 less 3.17 = 3.16; 9.50 less
// 6.33 = 3.17. 0.03 on 20.00 back at 9.99 twice: 0.02997, 0.03 less 0.01 = 0.02. All the goods
// back: 0.05 less 0.03 = 0.02. After a part at the source's price (100.00, 3.33): 6.50 less 3.33
// = 3.17. Never less than nothing when the earlier ones took more; never more than they left,
// even for goods beyond the source's; goods of nothing take what they left.
TEST(ParteDevuelta, ByTheGoodsOfLinesTypedAgainIsTheCumulativeShareLessWhatWasTaken) {
  const struct {
    double figura, items, todo, antes, tomado, parte;
  } puntos[] = {{10, 95, 300, 0, 0, 3.17},        {10, 95, 300, 95, 3.17, 3.16},  {10, 95, 300, 190, 6.33, 3.17},
                {0.03, 9.99, 20, 9.99, 0.01, 0.02}, {0.05, 10, 20, 10, 0.03, 0.02}, {10, 95, 300, 100, 3.33, 3.17},
                {0.03, 1, 20, 1, 0.03, 0},        {0.05, 30, 20, 10, 0.03, 0.02}, {0.05, 0, 20, 10, 0.03, 0.02}};
  for (const auto &p : puntos) {
    const double parte = ParteDevueltaDeLosItems(p.figura, p.items, p.todo, p.antes, p.tomado);
    EXPECT_EQ(parte, p.parte) << std::fixed << std::setprecision(2) << parte << " for " << p.figura << " by "
                              << p.antes << "+" << p.items << "/" << p.todo << " less " << p.tomado;
  }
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

// An exempt good holds no tax in its price, however it comes back: 3 sold for 130.51 (136.67
// less 6.16 off, net 130.51) beside a taxed one (116, net 100), the document holding 16.00 of tax
// in its prices. The taxed one and an exempt unit come back, then a unit, then the last: the exempt
// parts are 45.56 - 2.05 = 43.51, 91.11 - 45.56 less 4.11 - 2.05 = 43.49, and 43.51, each its
// own net; the first return takes the 16.00, the others nothing (not -0.01: the net's own
// rounding, 43.50 and 43.51, would have the first take a cent of tax the good never held, and
// the second give it back).
TEST(ParteDevuelta, AnExemptGoodsPartsHoldNoTaxInTheirPrices) {
  TLineaDevuelta gravada, exenta;
  gravada.Cantidad = 1;
  gravada.Figuras.Total = 116;
  gravada.Figuras.SinImpuesto = 100;
  exenta.Cantidad = 3;
  exenta.Figuras.Total = exenta.Figuras.SinImpuesto = 130.51;
  exenta.Figuras.Descuento = 6.16;
  const double totales[] = {43.51, 43.49, 43.51}, incluidos[] = {16, 0, 0};
  for (int i = 0; i < 3; ++i) {
    gravada.Devuelta = i == 0 ? 0 : 1;
    exenta.Devuelta = i;
    TDocumentoDevuelto d;
    d.Encabezado.Incluido = 16;
    d.AgregarLinea(gravada);
    d.AgregarLinea(exenta);
    const TFigurasDevueltas parte = exenta.Parte(1);
    EXPECT_DOUBLE_EQ(parte.Total, totales[i]) << i;
    EXPECT_DOUBLE_EQ(parte.SinImpuesto, totales[i]) << i;
    TFigurasDevueltas ahora = parte;
    if (i == 0) ahora += gravada.Parte(1);
    EXPECT_DOUBLE_EQ(d.Parte(ahora).Incluido, incluidos[i]) << i;
  }
}

// ---- What a return gives back of how its source was settled ----------------------------------

// A source returned in parts, each part proposed, taken and added to what earlier returns took:
//   - RetencionPropiaAcumulada: 139.77 (credit 133.75, retention 6.02) in three parts of 46.59:
//     its own retention 6.02 / 3 = 2.0067 is 2.01, then 4.01 less 2.01 = 2.00, then what is left,
//     2.01; credit 44.58, 44.59, 44.58 = 133.75, never a cent over what is owed (2.01 three times
//     would leave the last one 44.59 on credit for 44.58 owed).
//   - DescuentoYDinero: 232.00 paid 212.00 cash, 10.00 cheque and a 10.00 discount, in two parts
//     of 116.00: the first 116 x 222 / 232 = 111.00 in money (cash first: 111.00) and 5.00 taken
//     back; the second what is left: 101.00 cash, 10.00 cheque, 5.00 taken back.
//   - RetencionDeLosAbonos: 232.00 (own retention 6.00, credit 226.00) paid 219.22 cash and 6.78
//     withheld, owing nothing, in two parts: own 3.00 each, the rest 113.00 over 219.22 and 6.78:
//     109.61 cash and 3.39 withheld (6.39 retention), then what is left.
//   - SaldoPrimero: 348.00 with 58.00 granted by hand (owes 290.00), a unit (116.00) at a time:
//     116 and 116 on credit, then 58 on credit and 58 taken back.
struct CasoLiquidacion {
  const char *nombre;
  TLiquidacionOrigen origen;
  std::vector<double> totales;
  std::vector<TPagoPorTipo> esperado;
};
void PrintTo(const CasoLiquidacion &c, std::ostream *os) { *os << c.nombre; }

class Liquidacion : public ::testing::TestWithParam<CasoLiquidacion> {};

TEST_P(Liquidacion, EachReturnTakesItsShareAndTheLastWhatIsLeft) {
  const CasoLiquidacion &c = GetParam();
  TLiquidacionOrigen o = c.origen;
  for (size_t i = 0; i < c.totales.size(); ++i) {
    SCOPED_TRACE(i);
    const TPagoPorTipo p = ProponerDevolucion(o, c.totales[i]), &e = c.esperado[i];
    EXPECT_DOUBLE_EQ(p.Efectivo, e.Efectivo);
    EXPECT_DOUBLE_EQ(p.Cheque, e.Cheque);
    EXPECT_DOUBLE_EQ(p.Tarjeta, e.Tarjeta);
    EXPECT_DOUBLE_EQ(p.Retencion, e.Retencion);
    EXPECT_DOUBLE_EQ(p.Credito, e.Credito);
    EXPECT_DOUBLE_EQ(p.Concedido, e.Concedido);
    // What it proposes is within every bound, and the bounds reach its total.
    const TPagoPorTipo t = TopesDevolucion(o, c.totales[i]);
    EXPECT_NO_THROW(ComprobarTopesDevolucion(p, t));
    EXPECT_GE(t.Efectivo + t.Cheque + t.Tarjeta + t.Retencion + t.Credito + t.Concedido, c.totales[i] - 0.001);
    o.TotalDevuelto += c.totales[i];
    o.Devuelto.Efectivo += p.Efectivo;
    o.Devuelto.Cheque += p.Cheque;
    o.Devuelto.Tarjeta += p.Tarjeta;
    o.Devuelto.Retencion += p.Retencion;
    o.Devuelto.Credito += p.Credito;
    o.Devuelto.Concedido += p.Concedido;
    o.Saldo -= p.Credito;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Partes, Liquidacion,
    ::testing::Values(
        CasoLiquidacion{"RetencionPropiaAcumulada", {139.77, 6.02, {}, 133.75, 0, {}}, {46.59, 46.59, 46.59},
                        {{0, 0, 0, 2.01, 44.58, 0}, {0, 0, 0, 2.00, 44.59, 0}, {0, 0, 0, 2.01, 44.58, 0}}},
        CasoLiquidacion{"DescuentoYDinero", {232, 0, {212, 10, 0, 0, 0, 10}, 0, 0, {}}, {116, 116},
                        {{111, 0, 0, 0, 0, 5}, {101, 10, 0, 0, 0, 5}}},
        CasoLiquidacion{"RetencionDeLosAbonos", {232, 6, {219.22, 0, 0, 6.78, 0, 0}, 0, 0, {}}, {116, 116},
                        {{109.61, 0, 0, 6.39, 0, 0}, {109.61, 0, 0, 6.39, 0, 0}}},
        CasoLiquidacion{"SaldoPrimero", {348, 0, {0, 0, 0, 0, 0, 58}, 290, 0, {}}, {116, 116, 116},
                        {{0, 0, 0, 0, 116, 0}, {0, 0, 0, 0, 116, 0}, {0, 0, 0, 0, 58, 58}}}),
    [](const ::testing::TestParamInfo<CasoLiquidacion> &i) { return std::string(i.param.nombre); });

// The same returns of a source in every order take the same of each way it was settled: beyond
// their share of its own retention and their credit, each takes of the money, the retention its
// account payments withheld and what was granted the rounded share of all the returns so far took
// beyond those, less what the earlier ones took (their share of what each way still held would
// round each apart by its turn, a cent one order gives and another takes). By hand:
//   - 148.80 (its own retention 7.44, owing nothing) paid 127.58 cash, 6.71 withheld and 7.07
//     granted (141.36), back in four parts of 95.28, 12.65, 12.53 and 26.77 (147.23): their own
//     retention 147.23 x 7.44 / 148.80 = 7.3615, 7.36; the other 139.87 as 126.2352 cash, 6.6393
//     withheld and 6.9955 granted, the cents left to the largest fractions, 126.23, 6.64, 7.00.
//     What each way still held gave 6.99 granted and 126.24 cash in some orders.
//   - 580.00 (owing 145.00) paid 100.00 cash, 333.98 by cheque and 1.02 granted (435.00), back
//     116.00 and 232.00: 145.00 on credit and 203.00 over 435.00, 202.524 in money (cash first:
//     100.00 and 102.52 by cheque) and 0.476, 0.48 granted. Two units first gave 0.20 and then 116
//     x 0.82 / 348 = 0.273, 0.27: 0.47.
TEST(Liquidacion, TheSameReturnsInAnyOrderTakeTheSameOfEachWay) {
  const struct {
    TLiquidacionOrigen origen;
    std::vector<double> totales;
    TPagoPorTipo esperado;
  } casos[] = {
      {{148.80, 7.44, {127.58, 0, 0, 6.71, 0, 7.07}, 0, 0, {}}, {95.28, 12.65, 12.53, 26.77}, {126.23, 0, 0, 14.00, 0, 7.00}},
      {{580, 0, {100, 333.98, 0, 0, 0, 1.02}, 145, 0, {}}, {116, 232}, {100, 102.52, 0, 0, 145, 0.48}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.origen.Total);
    for (const std::vector<int> &orden : tarsel_test::TodosLosOrdenes(c.totales.size())) {
      SCOPED_TRACE(tarsel_test::NombreDeOrden(orden));
      TLiquidacionOrigen o = c.origen;
      TPagoPorTipo suma;
      for (int i : orden) {
        const double total = c.totales[static_cast<size_t>(i)];
        const TPagoPorTipo p = ProponerDevolucion(o, total);
        EXPECT_NO_THROW(ComprobarTopesDevolucion(p, TopesDevolucion(o, total)));
        o.TotalDevuelto = SumaExacta(o.TotalDevuelto, total);
        for (auto [devuelto, sumado, parte] : {std::tuple{&o.Devuelto.Efectivo, &suma.Efectivo, p.Efectivo},
                                               {&o.Devuelto.Cheque, &suma.Cheque, p.Cheque},
                                               {&o.Devuelto.Tarjeta, &suma.Tarjeta, p.Tarjeta},
                                               {&o.Devuelto.Retencion, &suma.Retencion, p.Retencion},
                                               {&o.Devuelto.Credito, &suma.Credito, p.Credito},
                                               {&o.Devuelto.Concedido, &suma.Concedido, p.Concedido}}) {
          *devuelto = SumaExacta(*devuelto, parte);
          *sumado = SumaExacta(*sumado, parte);
        }
        o.Saldo = SumaExacta(o.Saldo, -p.Credito);
      }
      const auto texto = [](const TPagoPorTipo &p) {
        return QStringLiteral("%1/%2/%3/%4/%5/%6")
            .arg(p.Efectivo, 0, 'f', 2)
            .arg(p.Cheque, 0, 'f', 2)
            .arg(p.Tarjeta, 0, 'f', 2)
            .arg(p.Retencion, 0, 'f', 2)
            .arg(p.Credito, 0, 'f', 2)
            .arg(p.Concedido, 0, 'f', 2)
            .toStdString();
      };
      EXPECT_EQ(texto(suma), texto(c.esperado));
    }
  }
}

// A part beyond its bound is refused naming the part and its bound: money as what is left to pay
// back of it, what was granted as what is left to take back of it (it was never paid); credit
// beyond what is owed, saying what is owed. A bound below 0 is none.
TEST(Liquidacion, APartBeyondItsBoundIsRefusedByName) {
  const TPagoPorTipo topes{112, 0, 0, 0, 0, 4};
  const struct {
    TPagoPorTipo partes;
    int numero;
    TParteDevolucion parte;
    const char *dice;
  } casos[] = {
      {{112.01, 0, 0, 0, 0, 3.99}, 2570, TParteDevolucion::Efectivo, "reintegrar en efectivo más de 112.00"},
      {{108, 0, 0, 0, 0, 8}, 2573, TParteDevolucion::Concedido, "revertir en dcto. pronto pago más de 4.00"},
      {{112, 0, 0, 0, 4, 0}, 2571, TParteDevolucion::Credito, "no puede exceder 0.00"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.numero);
    try {
      ComprobarTopesDevolucion(c.partes, topes);
      ADD_FAILURE() << "accepted";
    } catch (const ETopeDevolucion &e) {
      EXPECT_EQ(e.Numero(), c.numero);
      EXPECT_EQ(e.Parte, c.parte);
      EXPECT_TRUE(e.Texto().contains(QString::fromUtf8(c.dice))) << e.Texto().toStdString();
      EXPECT_FALSE(e.Texto().contains(QString::fromUtf8("recibido"))) << e.Texto().toStdString();
    }
  }
  EXPECT_NO_THROW(ComprobarTopesDevolucion({112, 0, 0, 0, 0, 4}, topes));
  EXPECT_NO_THROW(ComprobarTopesDevolucion({500, 7, 0, 3, 0, 0}, {-1, -1, 0, -1, 0, 0}));
}

// A return's cash and credit without tax are its row's own, less their share of its own tax,
// whatever the order of the returns; only the return with which the returns give back all the
// source's money of a kind takes what nets them with the source in that column. An invoice of two
// P1 at 16 % (232.00: net 200.00, tax 32.00) and two exempt PX (100.00): 332.00, net 300.00, paid
// 99.00 in cash and 233.00 on credit, holds 99 x 300 / 332 = 89.46 in cash without tax and
// 300 - 89.46 = 210.54 on credit. A gives back a P1 on credit (116.00, net 100.00): 0.00 / 100.00;
// C the other P1 alike; B the two PX, 99.00 in cash and 1.00 on credit, its own 99.00 / 1.00, but
// its cash is all the invoice's: 89.46 - 0.00 = 89.46 in cash. Given back whole, the last one
// completes the credit: after A and C, 210.54 - 200.00 = 10.54; after B and A, 210.54 - 1.00 -
// 100.00 = 109.54. (As one row, A after B took 108.33 - 1.00 = 107.33 on credit and -7.33 in cash,
// where its row holds no cash.)
TEST(SinImpuestoDevuelto, IsEachReturnsOwnButTheOneThatGivesBackAllOfAKind) {
  const auto fila = [](double total, double neto, double contado, double credito) {
    TCajaPorTipo f;
    f.Total = total;
    f.SinImpuesto = neto;
    f.Impuesto = RestaExacta(total, neto);
    f.Contado = contado;
    f.Credito = credito;
    return f;
  };
  TCajaPorTipo origen = fila(332, 300, 99, 233);
  origen.ContadoSinImpuesto = 89.46;
  origen.CreditoSinImpuesto = 210.54;
  const TCajaPorTipo a = fila(116, 100, 0, 116), b = fila(100, 100, 99, 1);
  const struct {
    const char *orden;
    std::vector<std::pair<TCajaPorTipo, std::pair<double, double>>> devoluciones;
  } casos[] = {
      {"A, B", {{a, {0, 100}}, {b, {89.46, 1}}}},
      {"B, A", {{b, {89.46, 1}}, {a, {0, 100}}}},
      {"A, C, B", {{a, {0, 100}}, {a, {0, 100}}, {b, {89.46, 10.54}}}},
      {"B, A, C", {{b, {89.46, 1}}, {a, {0, 100}}, {a, {0, 109.54}}}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.orden);
    TCajaPorTipo antes;
    for (const auto &[devolucion, esperado] : c.devoluciones) {
      TCajaPorTipo guardada = devolucion;
      std::tie(guardada.ContadoSinImpuesto, guardada.CreditoSinImpuesto) = SinImpuestoDevuelto(origen, antes, devolucion);
      EXPECT_EQ(std::make_pair(guardada.ContadoSinImpuesto, guardada.CreditoSinImpuesto), esperado);
      antes += guardada;
    }
  }
}

}  // namespace
