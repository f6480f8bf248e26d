// Bulk price and tax adjustment: the selection with quoted texts, the price and cost runs, the
// rounding kinds, the tax run and exempt products, and a run that fails leaving nothing changed.
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "masters/ajuste_precios.h"
#include "support/datos_maestros.h"

namespace {

using tarsel_test::DatosMaestros;

class AjustePrecios : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  }
  void Producto(const QString &id, const QString &marca, double maximo, double impuesto = 0, bool exento = false,
                double costoPromedio = 0) {
    ASSERT_TRUE(datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Marca\", \"Precio máximo\", "
                                             "\"Impuesto\", \"Exento de Impuesto\", \"Costo promedio\") "
                                             "VALUES (?, 'P', ?, ?, ?, ?, ?)"),
                           {id, marca, maximo, impuesto, exento, costoPromedio}));
  }
  double Campo(const QString &id, const char *campo) const {
    return datos_.Fila("TBINVENT", id).value(QString::fromUtf8(campo)).toDouble();
  }
  QString Error(const std::function<void()> &f) {
    try {
      f();
    } catch (const ETarsel &e) {
      return e.Texto();
    }
    return QString();
  }

  DatosMaestros datos_;
  TContextoInstalado contexto_;
};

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
  EXPECT_EQ(datos_.Fila("TBINVENT", "A1").value("Usuario").toString(), "ANA");
}

TEST_F(AjustePrecios, RedondeoConImpuestoGuardaElPrecioSinRedondear) {
  Producto("T1", "", 10, 12);
  TParametrosPrecios p;
  p.Porcentaje[0] = 10;
  p.Redondeo = 1;
  p.ConImpuesto = true;
  TAjustePrecios(datos_.Carpeta()).AjustarPrecios({}, p);
  EXPECT_NEAR(Campo("T1", "Precio máximo"), 12 / 1.12, 1e-12);
}

TEST_F(AjustePrecios, SobreCostoPromedioElPorcentajeEsMargenDeVenta) {
  Producto("C1", "", 0, 0, false, 80);
  TParametrosPrecios p;
  p.SobreCostos = true;
  p.Porcentaje[0] = 20;
  TAjustePrecios(datos_.Carpeta()).AjustarPrecios({}, p);
  EXPECT_NEAR(Campo("C1", "Precio máximo"), 100, 1e-9);
  EXPECT_DOUBLE_EQ(Campo("C1", "Precio empaque"), 0);  // no retail unit
}

TEST_F(AjustePrecios, TiposDeRedondeo) {
  struct {
    int tipo;
    double monto, esperado;
  } casos[] = {{0, 2.5, 2.5}, {1, 2.5, 3}, {1, 2.4, 2}, {2, 15, 20}, {3, 250, 300}, {3, 249, 200},
               {4, 1500, 2000}, {2, 30, 30}};
  for (const auto &c : casos) EXPECT_DOUBLE_EQ(TAjustePrecios::RedondearPrecio(c.tipo, c.monto), c.esperado) << c.tipo << " " << c.monto;
}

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

TEST_F(AjustePrecios, SinSeleccionSeAvisa) {
  Producto("A1", "X", 10);
  TSeleccionAjuste s;
  s.Marca = "NADA";
  EXPECT_EQ(Error([&] { TAjustePrecios(datos_.Carpeta()).AjustarPrecios(s, {}); }),
            "No existen Productos y/o Servicios a procesar con las caracteristicas seleccionadas");
}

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
  a.Avance = [&](int n, int total) {
    vistos = n;
    EXPECT_EQ(total, 3);
  };
  EXPECT_FALSE(Error([&] { a.AjustarPrecios({}, p); }).isEmpty());
  EXPECT_EQ(vistos, 2);
  EXPECT_DOUBLE_EQ(Campo("A1", "Precio máximo"), 10);
  EXPECT_DOUBLE_EQ(Campo("A3", "Precio máximo"), 30);
}

TEST_F(AjustePrecios, ImpuestoRespetaExentosSalvoQueSeMarqueLaCasilla) {
  Producto("G1", "", 10, 8);
  Producto("E1", "", 10, 0, true);
  TAjustePrecios a(datos_.Carpeta());
  EXPECT_EQ(a.AjustarImpuesto({}, 12, false), 2);
  EXPECT_DOUBLE_EQ(Campo("G1", "Impuesto"), 12);
  EXPECT_DOUBLE_EQ(Campo("E1", "Impuesto"), 0);
  EXPECT_TRUE(datos_.Fila("TBINVENT", "E1").value("Exento de Impuesto").toBool());
  a.AjustarImpuesto({}, 12, true);
  EXPECT_DOUBLE_EQ(Campo("E1", "Impuesto"), 12);
  EXPECT_FALSE(datos_.Fila("TBINVENT", "E1").value("Exento de Impuesto").toBool());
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

TEST_F(AjustePrecios, VentanaConElTeclado) {
  Producto("A1", "O'Neil", 10);
  Producto("A2", "OTRA", 10);
  tarsel_test::ScriptedDialogs dialogos;
  TAjustarPreciosForm f;
  ASSERT_TRUE(f.AbrirTablas());
  f.show();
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
  f.grab().save(QStringLiteral("%1/ajustar_precios.png").arg(qEnvironmentVariable("TARSEL_CAPTURAS", "/tmp")));
  QTest::keyClick(f.EPrecioMaximo, Qt::Key_F9);
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown().at(0).text, QString::fromUtf8("Se termino con Exito la Petición. Registros Procesados : 1"));
  EXPECT_DOUBLE_EQ(Campo("A1", "Precio máximo"), 11);
  EXPECT_DOUBLE_EQ(Campo("A2", "Precio máximo"), 10);
  EXPECT_TRUE(f.EMarca->text().isEmpty());  // reset after a run
  // Nothing selected.
  QTest::keyClicks(f.EMarca, "NADA");
  QTest::keyClick(f.EMarca, Qt::Key_F9);
  EXPECT_EQ(dialogos.shown().last().text,
            "No existen Productos y/o Servicios a procesar con las caracteristicas seleccionadas");
}

}  // namespace
