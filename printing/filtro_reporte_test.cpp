// The filter value a report window hands its binder, built here by hand as a binder's test does.
#include <gtest/gtest.h>

#include "printing/filtro_reporte.h"

namespace {

TDescripcionFiltro Descripcion() {
  TDescripcionFiltro d;
  d.Orden("orden", "Ordenar", {"Código", "Nombre"});
  d.Rango("cuenta", "Clientes", "TBCLIENT");
  d.Marca("detalle", "Detallar", true);
  d.Marca("agrupar", "Agrupar");
  d.Marca("porCuenta", "Una página por cuenta").Requiere = {"detalle", "!agrupar"};
  d.Marca("porGrupo", "Una página por grupo").Requiere = {"agrupar", "ausente"};
  d.Fechas("fechas", "Entre los Días");
  d.Tipos("tipos", "Tipos", {{"Uno", 4}, {"Dos", 9}});
  d.Numero("corte", 15, "Días");
  return d;
}

TEST(FiltroReporte, ArrancaConLosValoresDeLaDescripcion) {
  const TFiltroReporte f(Descripcion(), QDate(2026, 3, 15));
  EXPECT_EQ(f.Eleccion("orden"), 0);
  EXPECT_FALSE(f.Rango("cuenta"));
  EXPECT_TRUE(f.Marca("detalle"));
  EXPECT_FALSE(f.Marca("agrupar"));
  QDate desde, hasta;
  EXPECT_FALSE(f.Fechas("fechas", &desde, &hasta));  // the dates are there, but not ticked
  EXPECT_EQ(desde, QDate(2026, 3, 1));
  EXPECT_EQ(hasta, QDate(2026, 3, 15));
  EXPECT_EQ(f.Tipos("tipos"), QList<int>({4, 9}));  // every type ticked
  EXPECT_EQ(f.Numero("corte"), 15);
  // A box the report does not have answers nothing.
  EXPECT_FALSE(f.Marca("otra"));
  EXPECT_FALSE(f.Habilitada("otra"));
}

// A ticked box counts only while the boxes it requires are as it requires them; a required box
// the report lacks neither helps nor hinders.
TEST(FiltroReporte, UnaMarcaCuentaSoloMientrasSusRequisitosSeCumplen) {
  struct Caso {
    bool detalle, agrupar, porCuenta, porGrupo;
  };
  const QList<Caso> casos = {
      {true, false, true, false},
      {false, false, false, false},
      {true, true, false, true},
      {false, true, false, true},
  };
  for (const Caso &c : casos) {
    TFiltroReporte f(Descripcion());
    f.FijarMarca("detalle", c.detalle);
    f.FijarMarca("agrupar", c.agrupar);
    f.FijarMarca("porCuenta", true);
    f.FijarMarca("porGrupo", true);
    SCOPED_TRACE(testing::Message() << c.detalle << c.agrupar);
    EXPECT_EQ(f.Marca("porCuenta"), c.porCuenta);
    EXPECT_EQ(f.Habilitada("porCuenta"), c.porCuenta);
    EXPECT_EQ(f.Marca("porGrupo"), c.porGrupo);
  }
}

TEST(FiltroReporte, RangosYFechasSeFijanYSeQuitan) {
  TFiltroReporte f(Descripcion());
  f.FijarRango("cuenta", "C01", "");
  QString d, h = "x";
  ASSERT_TRUE(f.Rango("cuenta", &d, &h));
  EXPECT_EQ(d, "C01");
  EXPECT_EQ(h, "");
  f.QuitarRango("cuenta");
  EXPECT_FALSE(f.Rango("cuenta"));
  f.FijarFechas("fechas", true, QDate(2026, 1, 1), QDate(2026, 1, 31));
  QDate desde;
  EXPECT_TRUE(f.Fechas("fechas", &desde));
  EXPECT_EQ(desde, QDate(2026, 1, 1));
  f.FijarTipos("tipos", {});
  EXPECT_TRUE(f.Tipos("tipos").isEmpty());
}

}  // namespace
