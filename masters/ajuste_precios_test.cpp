// Bulk price and tax adjustment: the selection with quoted texts, the price and cost runs, the
// rounding kinds, the tax run and exempt products, and a run that fails leaving nothing changed.
#include <gtest/gtest.h>

#include <array>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "masters/ajuste_precios.h"
#include "support/datos_maestros.h"

namespace {

using tarsel_test::DatosMaestros;

// Gives each test its own product table and an installed context. Producto fills the table, Campo
// reads a stored figure back from it, and Error turns a raised ETarsel into its text so that a
// test can compare it.
class AjustePrecios : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running. The user code ANA is what the audit
  // mark writes to "Usuario", which the first test reads back.
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  }
  // Inserts a row of type P with the columns named here only; the other prices and the retail
  // units stay unset. A failed insert ends this helper but not the test that called it, so later
  // checks on that row would fail as well.
  void Producto(const QString &id, const QString &marca, double maximo, double impuesto = 0, bool exento = false,
                double costoPromedio = 0) {
    ASSERT_TRUE(datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Marca\", \"Precio máximo\", "
                                             "\"Impuesto\", \"Exento de Impuesto\", \"Costo promedio\") "
                                             "VALUES (?, 'P', ?, ?, ?, ?, ?)"),
                           {id, marca, maximo, impuesto, exento, costoPromedio}));
  }
  // A missing or null value converts to 0, so an expected 0 does not tell an unset column from a
  // stored zero.
  double Campo(const QString &id, const char *campo) const {
    return datos_.Fila("TBINVENT", id).value(QString::fromUtf8(campo)).toDouble();
  }
  // An empty answer means that nothing was raised. Only ETarsel is caught, so an exception of
  // another type escapes and fails the test.
  QString Error(const std::function<void()> &f) {
    try {
      f();
    } catch (const ETarsel &e) {
      return e.Texto();
    }
    return QString();
  }

  // Members are destroyed in reverse order, so the context goes first, while the data whose folder
  // it names still exists.
  DatosMaestros datos_;
  TContextoInstalado contexto_;
};

// Each untouched row fails one condition: A0 comes before the first code, B1 lacks the apostrophe,
// and B2 has a longer brand with quotes and an Or in it. The apostrophe in the selected brand must
// reach the filter as plain text for A1 and A2 to match.
TEST_F(AjustePrecios, MarcaConApostrofoYDesdeCodigoCambianSoloEsos) {
  Producto("A0", "O'Neil", 10);
  Producto("A1", "O'Neil", 10);
  Producto("A2", "O'Neil", 20);
  Producto("B1", "ONeil", 10);
  Producto("B2", "O'Neil' Or 'x'='x", 10);
  TSeleccionAjuste s;
  s.Marca = "O'Neil";
  s.Desde = "A1";
  TParametrosPrecios p;
  p.Porcentaje[0] = 10;
  EXPECT_EQ(TAjustePrecios(datos_.Carpeta()).AjustarPrecios(s, p), 2);
  EXPECT_DOUBLE_EQ(Campo("A1", "Precio máximo"), 11);
  EXPECT_DOUBLE_EQ(Campo("A2", "Precio máximo"), 22);
  for (const char *id : {"A0", "B1", "B2"}) EXPECT_DOUBLE_EQ(Campo(id, "Precio máximo"), 10) << id;
  // Recorrer marks a row just before posting it, so the user code shows that the mark was saved
  // along with the price.
  EXPECT_EQ(datos_.Fila("TBINVENT", "A1").value("Usuario").toString(), "ANA");
}

// 10 plus 10% is 11, and with 12% tax 12.32, which rounds to 12. What is stored is 12 / 1.12,
// about 10.714, so it is the price with tax that comes out whole.
TEST_F(AjustePrecios, RedondeoConImpuestoGuardaElPrecioSinRedondear) {
  Producto("T1", "", 10, 12);
  TParametrosPrecios p;
  p.Porcentaje[0] = 10;
  p.Redondeo = 1;
  p.ConImpuesto = true;
  TAjustePrecios(datos_.Carpeta()).AjustarPrecios({}, p);
  EXPECT_NEAR(Campo("T1", "Precio máximo"), 12 / 1.12, 1e-12);
}

// A 20% margin is taken on the selling price: 80 / 0.8 = 100, where adding 20% to the cost would
// give 96.
TEST_F(AjustePrecios, SobreCostoPromedioElPorcentajeEsMargenDeVenta) {
  Producto("C1", "", 0, 0, false, 80);
  TParametrosPrecios p;
  p.SobreCostos = true;
  p.Porcentaje[0] = 20;
  TAjustePrecios(datos_.Carpeta()).AjustarPrecios({}, p);
  EXPECT_NEAR(Campo("C1", "Precio máximo"), 100, 1e-9);
  EXPECT_DOUBLE_EQ(Campo("C1", "Precio empaque"), 0);  // no retail unit
}

// Covers type 0, which returns the amount as it came, halves that go up, a remainder just under
// the half (249 leaves 49, so 200) and an amount already on a step (30).
TEST_F(AjustePrecios, TiposDeRedondeo) {
  struct {
    int tipo;
    double monto, esperado;
  } casos[] = {{0, 2.5, 2.5}, {1, 2.5, 3}, {1, 2.4, 2}, {2, 15, 20}, {3, 250, 300}, {3, 249, 200},
               {4, 1500, 2000}, {2, 30, 30}};
  for (const auto &c : casos) EXPECT_DOUBLE_EQ(TAjustePrecios::RedondearPrecio(c.tipo, c.monto), c.esperado) << c.tipo << " " << c.monto;
}

// The bad figure sits in the third slot, so the check has to go past the first percentage. Over
// costs 100 is already refused; over prices 100 is still accepted, hence 101 in the second half.
TEST_F(AjustePrecios, PorcentajesFueraDeRangoSeRechazanAntesDeLeer) {
  Producto("A1", "", 10);
  TParametrosPrecios p;
  p.SobreCostos = true;
  p.Porcentaje[2] = 100;
  EXPECT_TRUE(Error([&] { TAjustePrecios(datos_.Carpeta()).AjustarPrecios({}, p); }).contains("COSTOS"));
  p.SobreCostos = false;
  p.Porcentaje[2] = 101;
  EXPECT_TRUE(Error([&] { TAjustePrecios(datos_.Carpeta()).AjustarPrecios({}, p); }).contains("PRECIOS"));
  EXPECT_DOUBLE_EQ(Campo("A1", "Precio máximo"), 10);
}

// The default percentages of 0 pass the range checks, so the error can only come from the empty
// selection. The text is compared letter by letter, with "caracteristicas" unaccented.
TEST_F(AjustePrecios, SinSeleccionSeAvisa) {
  Producto("A1", "X", 10);
  TSeleccionAjuste s;
  s.Marca = "NADA";
  EXPECT_EQ(Error([&] { TAjustePrecios(datos_.Carpeta()).AjustarPrecios(s, {}); }),
            "No existen Productos y/o Servicios a procesar con las caracteristicas seleccionadas");
}

// A1 is already posted inside the transaction when the row held by the other lock fails, so its
// price of 10 at the end proves the rollback and not just an early stop.
TEST_F(AjustePrecios, UnErrorAMitadDejaTodoComoEstaba) {
  Producto("A1", "", 10);
  Producto("A2", "", 20);
  Producto("A3", "", 30);
  tarsel_test::BloqueoExterno otro(datos_.Carpeta(), "TBINVENT", "A2");
  ASSERT_TRUE(otro.Listo());
  TParametrosPrecios p;
  p.Porcentaje[0] = 10;
  int vistos = 0;
  TAjustePrecios a(datos_.Carpeta());
  // Progress is reported before the row is edited, so the failing row is counted too. The expected
  // 2 relies on the table going through the rows in code order.
  a.Avance = [&](int n, int total) {
    vistos = n;
    EXPECT_EQ(total, 3);
  };
  // Only the presence of an error is checked, because its text ends with the message of the
  // failure underneath.
  EXPECT_FALSE(Error([&] { a.AjustarPrecios({}, p); }).isEmpty());
  EXPECT_EQ(vistos, 2);
  EXPECT_DOUBLE_EQ(Campo("A1", "Precio máximo"), 10);
  EXPECT_DOUBLE_EQ(Campo("A3", "Precio máximo"), 30);
}

TEST_F(AjustePrecios, ImpuestoRespetaExentosSalvoQueSeMarqueLaCasilla) {
  Producto("G1", "", 10, 8);
  Producto("E1", "", 10, 0, true);
  TAjustePrecios a(datos_.Carpeta());
  // The answer is 2 although only G1 changes, because the count takes in the exempt row that was
  // visited and cancelled.
  EXPECT_EQ(a.AjustarImpuesto({}, 12, false), 2);
  EXPECT_DOUBLE_EQ(Campo("G1", "Impuesto"), 12);
  EXPECT_DOUBLE_EQ(Campo("E1", "Impuesto"), 0);
  EXPECT_TRUE(datos_.Fila("TBINVENT", "E1").value("Exento de Impuesto").toBool());
  // With the last argument true the exempt product gets the rate and loses its exempt flag in the
  // same post.
  a.AjustarImpuesto({}, 12, true);
  EXPECT_DOUBLE_EQ(Campo("E1", "Impuesto"), 12);
  EXPECT_FALSE(datos_.Fila("TBINVENT", "E1").value("Exento de Impuesto").toBool());
}

// A brand's products of one category within a code range, priced by percentages on their
// prices, then by margins on their last cost. Each row: code, kind, category, brand, the five
// prices (máximo, oferta, mayor, mínimo, empaque), tax %, current and average cost, retail units
// per package.
struct FilaAjuste {
  const char *id, *tipo, *categoria, *marca;
  double precios[5], impuesto, costoActual, costoPromedio, detallado;
};
// B2 and B9 carry zero prices to show that a percentage and a rounding leave 0 at 0. B9 has no
// retail units, which leads to a package price of 0 in the cost run.
const FilaAjuste kFilasAjuste[] = {
    {"B1", "P", "FER", "TRUPER", {100, 90, 80, 70, 10}, 16, 60, 55, 12},
    {"B2", "P", "FER", "TRUPER", {47, 0, 0, 0, 4.2}, 0, 30, 30, 10},
    {"B9", "P", "FER", "TRUPER", {200, 0, 0, 0, 0}, 12, 150, 150, 0},
    // Outside the selection: before "B", after "B9", another brand, another category, a service.
    {"A1", "P", "FER", "TRUPER", {100, 90, 80, 70, 10}, 16, 60, 55, 12},
    {"C1", "P", "FER", "TRUPER", {100, 90, 80, 70, 10}, 16, 60, 55, 12},
    {"B3", "P", "FER", "STANLEY", {100, 90, 80, 70, 10}, 16, 60, 55, 12},
    {"B4", "P", "PIN", "TRUPER", {100, 90, 80, 70, 10}, 16, 60, 55, 12},
    {"B5", "S", "FER", "TRUPER", {100, 90, 80, 70, 10}, 16, 60, 55, 12},
};

// Both runs use the same rows and the same selection. The second computes from the costs, so its
// results do not depend on the prices the first one left.
TEST_F(AjustePrecios, UnaMarcaDeUnaCategoriaEnUnRangoDeCodigosPorPreciosYPorCostos) {
  for (const FilaAjuste &f : kFilasAjuste)
    ASSERT_TRUE(datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Categoría\", \"Marca\", "
                                             "\"Precio máximo\", \"Precio oferta\", \"Precio mayor\", \"Precio mínimo\", "
                                             "\"Precio empaque\", \"Impuesto\", \"Costo actual\", \"Costo promedio\", "
                                             "\"Cantidad detallado\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {f.id, f.tipo, f.categoria, f.marca, f.precios[0], f.precios[1], f.precios[2],
                            f.precios[3], f.precios[4], f.impuesto, f.costoActual, f.costoPromedio, f.detallado}));
  TSeleccionAjuste s;
  s.Tipo = 1;
  s.Categoria = "FER";
  s.Marca = "TRUPER";
  // "B" sorts before "B1", so it lets in the codes that start with B, and B9 shows that the upper
  // bound is included.
  s.Desde = "B";
  s.Hasta = "B9";
  const char *const campos[5] = {"Precio máximo", "Precio oferta", "Precio mayor", "Precio mínimo", "Precio empaque"};
  // A row without an entry in esperados must still hold its original prices, so each call also
  // checks the five rows outside the selection.
  auto comprobar = [&](const char *paso, const QMap<QString, std::array<double, 5>> &esperados) {
    for (const FilaAjuste &f : kFilasAjuste)
      for (int n = 0; n < 5; ++n) {
        const double esperado = esperados.contains(f.id) ? esperados[f.id][n] : f.precios[n];
        EXPECT_NEAR(Campo(f.id, campos[n]), esperado, 1e-9) << paso << " " << f.id << " " << campos[n];
      }
  };

  // +10 %, +5 %, -10 %, 0 % and +20 %, rounded to tens with the tax included, the price kept
  // without it. B1 (16 %): 110 x 1.16 = 127.60 -> 130; 94.50 x 1.16 = 109.62 -> 110;
  // 72 x 1.16 = 83.52 -> 80; 70 x 1.16 = 81.20 -> 80; 12 x 1.16 = 13.92 -> 10, each / 1.16.
  // B2 (no tax): 51.70 -> 50; 4.20 x 1.2 = 5.04 -> 10 (5 and over goes up); 0 stays 0.
  // B9 (12 %): 220 x 1.12 = 246.40 -> 250, / 1.12.
  TParametrosPrecios p;
  const double porcentajes[5] = {10, 5, -10, 0, 20};
  std::copy(std::begin(porcentajes), std::end(porcentajes), p.Porcentaje);
  p.Redondeo = 2;
  p.ConImpuesto = true;
  EXPECT_EQ(TAjustePrecios(datos_.Carpeta()).AjustarPrecios(s, p), 3);
  comprobar("precios", {{"B1", {130 / 1.16, 110 / 1.16, 80 / 1.16, 80 / 1.16, 10 / 1.16}},
                        {"B2", {50, 0, 0, 0, 10}},
                        {"B9", {250 / 1.12, 0, 0, 0, 0}}});

  // Margins of 40, 35, 30, 25 and 50 % of the selling price over the last cost, no rounding:
  // price = cost / (1 - margin). B1 (60, 12 a package): 100, 92.3077, 85.7143, 80 and 5 / 0.5 = 10;
  // B2 (30, 10 a package): 50, 46.1538, 42.8571, 40 and 3 / 0.5 = 6; B9 (150, no retail unit):
  // 250, 230.7692, 214.2857, 200 and 0.
  TParametrosPrecios c;
  const double margenes[5] = {40, 35, 30, 25, 50};
  std::copy(std::begin(margenes), std::end(margenes), c.Porcentaje);
  c.SobreCostos = true;
  // B1 has a current cost of 60 and an average of 55, so reading the wrong one would show: 55 /
  // 0.6 is 91.67 instead of 100.
  c.CostoPromedio = false;
  EXPECT_EQ(TAjustePrecios(datos_.Carpeta()).AjustarPrecios(s, c), 3);
  comprobar("costos", {{"B1", {100, 60 / 0.65, 60 / 0.7, 80, 10}},
                       {"B2", {50, 30 / 0.65, 30 / 0.7, 40, 6}},
                       {"B9", {250, 150 / 0.65, 150 / 0.7, 200, 0}}});
}

// A price whose price with tax is a round half (stored as the half divided by the tax factor, as
// a rounding with the tax included leaves it) goes up when only rounded: 12.50 with tax -> 13
// units, 25 -> 30 tens, 2 250 -> 2 300 hundreds, 1 500 -> 2 000 thousands.
TEST_F(AjustePrecios, UnaMitadConElImpuestoIncluidoSube) {
  struct Caso {
    const char *id;
    double conImpuesto, impuesto;
    int redondeo;
    double esperado;  // with tax
  } casos[] = {{"H1", 12.5, 12, 1, 13},    {"H2", 12.5, 16, 1, 13},  {"H3", 25, 12, 2, 30},
               {"H4", 2250, 16, 3, 2300}, {"H5", 1500, 12, 4, 2000}, {"H6", 0.5, 8, 1, 1}};
  for (const Caso &k : casos) {
    // The stored price is the half without its tax, such as 12.5 / 1.12 = 11.1607..., which has no
    // exact double. The run must get back to 12.5 from it and round to 13.
    Producto(k.id, "MITAD", double(SinImpuesto(k.conImpuesto, k.impuesto)), k.impuesto);
    TSeleccionAjuste s;
    // Equal bounds limit the run to this one product, so the rows of earlier cases are not rounded
    // again with another step.
    s.Desde = s.Hasta = k.id;
    TParametrosPrecios p;
    // The percentages stay at 0, so the rounding alone moves the price.
    p.Redondeo = k.redondeo;
    p.ConImpuesto = true;
    TAjustePrecios(datos_.Carpeta()).AjustarPrecios(s, p);
    EXPECT_NEAR(Campo(k.id, "Precio máximo"), k.esperado / (1 + k.impuesto / 100), 1e-9) << k.id;
  }
}

}  // namespace

// ---- the window -------------------------------------------------------------------------------

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "core/widgets/editores_numericos.h"
#include "masters/ventanas/ajustar_precios_form.h"
#include "support/fixtures.h"

namespace {

// Runs the adjustment through the window with keys only, once with a match and once without.
// ScriptedDialogs records the messages, so no box waits for an answer.
TEST_F(AjustePrecios, VentanaConElTeclado) {
  Producto("A1", "O'Neil", 10);
  Producto("A2", "OTRA", 10);
  tarsel_test::ScriptedDialogs dialogos;
  TAjustarPreciosForm f;
  ASSERT_TRUE(f.AbrirTablas());
  f.show();
  // Focus and key presses depend on an active window, so the test waits for it before typing.
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.EMarca->setFocus();
  QTest::keyClicks(f.EMarca, "O'Neil");
  QTest::keyClick(f.EMarca, Qt::Key_Return);  // on to "Desde el Código:"
  EXPECT_EQ(QApplication::focusWidget(), f.ECodigoDesde);
  QTest::keyClicks(f.ECodigoDesde, "A1");
  QTest::keyClick(f.ECodigoDesde, Qt::Key_Return);
  f.EPrecioMaximo->setFocus();
  QTest::keyClicks(f.EPrecioMaximo, "10");
  QTest::keyClick(f.EPrecioMaximo, Qt::Key_Return);
  // Saves a picture to the folder in TARSEL_CAPTURAS, or to /tmp when it is unset. The result of
  // the save is not checked, so a failed write does not fail the test.
  f.grab().save(QStringLiteral("%1/ajustar_precios.png").arg(qEnvironmentVariable("TARSEL_CAPTURAS", "/tmp")));
  QTest::keyClick(f.EPrecioMaximo, Qt::Key_F9);
  // Stops here unless exactly one message was shown, since the next line reads the first one.
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown().at(0).text, QString::fromUtf8("Se termino con Exito la Petición. Registros Procesados : 1"));
  EXPECT_DOUBLE_EQ(Campo("A1", "Precio máximo"), 11);
  EXPECT_DOUBLE_EQ(Campo("A2", "Precio máximo"), 10);
  // The second half needs this reset: "NADA" is typed into the box as it stands and would
  // otherwise be added to the old brand.
  EXPECT_TRUE(f.EMarca->text().isEmpty());  // reset after a run
  // Nothing selected.
  QTest::keyClicks(f.EMarca, "NADA");
  QTest::keyClick(f.EMarca, Qt::Key_F9);
  EXPECT_EQ(dialogos.shown().last().text,
            "No existen Productos y/o Servicios a procesar con las caracteristicas seleccionadas");
}

}  // namespace
