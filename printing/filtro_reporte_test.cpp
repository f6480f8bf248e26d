// The filter value a report window hands its binder, built here by hand as a binder's test does.
#include <gtest/gtest.h>

#include "core/base/excepciones.h"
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

namespace {

// The hour boxes: what leaving them leaves in them, and the minutes of the day they stand for.
TEST(FiltroReporte, LasHorasSeNormalizanYSeCuentanDesdeMedianoche) {
  const QList<QPair<QString, QString>> horas = {{"25", "12"}, {"15", "03"}, {"7", "07"}, {"12", "12"},
                                                {"00", "00"}, {"xx", "12"}, {"-3", "12"}};
  for (const auto &[escrita, queda] : horas) EXPECT_EQ(NormalizarHora(escrita), queda) << escrita.toStdString();
  bool valida = true;
  NormalizarHora("x", &valida);
  EXPECT_FALSE(valida);
  const QList<QPair<QString, QString>> minutos = {{"75", "59"}, {"5", "05"}, {"", "00"}, {"ab", "00"}};
  for (const auto &[escrito, queda] : minutos) EXPECT_EQ(NormalizarMinutos(escrito), queda) << escrito.toStdString();
  EXPECT_EQ(MinutosDelDia("12", "00", false), 0);     // "12" AM is midnight
  EXPECT_EQ(MinutosDelDia("12", "00", true), 720);    // "12" PM noon
  EXPECT_EQ(MinutosDelDia("11", "59", false), 719);   // 12 AM to 11:59 AM is the whole morning
  EXPECT_EQ(MinutosDelDia("11", "59", true), 1439);
  EXPECT_EQ(MinutosDelDia("03", "00", true), 900);    // "15" reads "03" PM and still means 15:00
  EXPECT_EQ(MinutosDelDia("07", "00", false), 420);
  EXPECT_EQ(MinutosDelDia("11", "00", true), 1380);
  EXPECT_EQ(MinutosDelDia("09", "30", false), 570);
  EXPECT_EQ(MinutosDelDia("9x", "30", false), -1);
  EXPECT_EQ(OperadorFiltro(0), QChar(' '));
  EXPECT_EQ(OperadorFiltro(1), QChar('I'));
  EXPECT_EQ(OperadorFiltro(2), QChar('D'));
}

// The grouping counts as ticked while a group is chosen: the page-per-group box requires it.
TEST(FiltroReporte, LaPaginaPorGrupoRequiereUnGrupoElegido) {
  TDescripcionFiltro d;
  d.Dia("dias");
  d.Agrupar("cbAgruparPor", {"Cliente", "Vendedor"});
  d.Marca("chInicializarPorGrupo", "Comenzar una página por cada grupo").Requiere = {"cbAgruparPor"};
  d.Producto("producto");
  TFiltroReporte f(d, QDate(2026, 3, 15));
  QDate desde, hasta;
  EXPECT_TRUE(f.Fechas("dias", &desde, &hasta));  // today, always counted
  EXPECT_EQ(desde, QDate(2026, 3, 15));
  EXPECT_EQ(hasta, QDate(2026, 3, 15));
  f.FijarMarca("chInicializarPorGrupo", true);
  EXPECT_FALSE(f.Marca("chInicializarPorGrupo"));
  f.FijarEleccion("cbAgruparPor", 2);
  EXPECT_TRUE(f.Marca("chInicializarPorGrupo"));
  EXPECT_FALSE(f.Condicion("producto"));
  f.FijarCondicion("producto", OperadorFiltro(2), "P-1");
  QChar op;
  QString codigo;
  EXPECT_TRUE(f.Condicion("producto", &op, &codigo));
  EXPECT_EQ(op, QChar('D'));
  EXPECT_EQ(codigo, "P-1");
  f.FijarCondicion("producto", OperadorFiltro(0), "P-1");
  EXPECT_FALSE(f.Condicion("producto"));
}

}  // namespace

namespace {

// The working month's bounds follow the calendar: centuries are leap years only every 400 years.
TEST(FiltroReporte, ElMesTerminaSegunElCalendario) {
  const QList<QPair<QDate, QDate>> casos = {{QDate(2100, 2, 10), QDate(2100, 2, 28)},
                                            {QDate(1900, 2, 1), QDate(1900, 2, 28)},
                                            {QDate(2000, 2, 29), QDate(2000, 2, 29)},
                                            {QDate(2024, 2, 3), QDate(2024, 2, 29)},
                                            {QDate(2026, 4, 30), QDate(2026, 4, 30)},
                                            {QDate(2026, 12, 5), QDate(2026, 12, 31)}};
  for (const auto &[dia, ultimo] : casos) {
    QDate p, u;
    LimitesDelMes(dia, p, u);
    EXPECT_EQ(p, QDate(dia.year(), dia.month(), 1)) << dia.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(u, ultimo) << dia.toString(Qt::ISODate).toStdString();
  }
  // A month box starts on the working month's bounds, a day box on the working day.
  TDescripcionFiltro d;
  d.Mes("mes");
  d.Dia("dia");
  const TFiltroReporte f(d, QDate(2100, 2, 10));
  QDate desde, hasta;
  EXPECT_TRUE(f.Fechas("mes", &desde, &hasta));
  EXPECT_EQ(desde, QDate(2100, 2, 1));
  EXPECT_EQ(hasta, QDate(2100, 2, 28));
  EXPECT_TRUE(f.Fechas("dia", &desde, &hasta));
  EXPECT_EQ(desde, QDate(2100, 2, 10));
  EXPECT_EQ(hasta, QDate(2100, 2, 10));
  EXPECT_EQ(NombreMes(2), "febrero");
}

}  // namespace

namespace {

// A period that ends before it starts is refused before anything runs ("Valor incorrecto"); one
// day, a whole month and a range not ticked pass.
TEST(FiltroReporte, UnPeriodoQueTerminaAntesDeEmpezarSeRechaza) {
  const struct {
    bool activas;
    QDate desde, hasta;
    bool valido;
  } casos[] = {{true, QDate(2024, 3, 31), QDate(2024, 3, 1), false},
               {true, QDate(2024, 3, 2), QDate(2024, 3, 1), false},
               {true, QDate(2024, 3, 1), QDate(2024, 3, 1), true},
               {true, QDate(2024, 3, 1), QDate(2024, 3, 31), true},
               {false, QDate(2024, 3, 31), QDate(2024, 3, 1), true}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.desde.toString().toStdString() + " " + c.hasta.toString().toStdString());
    TFiltroReporte f(Descripcion());
    f.FijarFechas("fechas", c.activas, c.desde, c.hasta);
    if (c.valido) {
      EXPECT_NO_THROW(f.Validar());
      continue;
    }
    try {
      f.Validar();
      ADD_FAILURE() << "accepted";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 256);
    }
  }
}

}  // namespace
