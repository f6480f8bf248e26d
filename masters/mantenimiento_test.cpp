// The maintenance objects over a new installation's data folder: what a save writes, what it
// refuses, what deleting refuses, and the statistics grid. Rows are read back with SQL.
#include <gtest/gtest.h>

#include <functional>

#include "core/base/mensajes.h"
#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "support/datos_maestros.h"
#include "masters/categorias.h"
#include "masters/vendedores.h"
#include "platform/clock.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::BloqueoExterno;
using tarsel_test::DatosMaestros;

// All rights are granted by default. A test names them in the order add, modify, delete, so
// {false, true, true} takes away only the right to add.
struct Derechos {
  bool agregar = true, modificar = true, eliminar = true;
};

// GoogleTest builds a new fixture for each test, so the installed context, the data folder and the
// scripted dialogs are not shared, and a test may write or delete rows without affecting the next
// one.
class Maestros : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a data
    // folder.
    ASSERT_TRUE(datos_.Valido()) << "tarsel CREARDB NR did not make the data folder";
    contexto_->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    // The fixed time makes the modification stamp predictable: the date a save writes can be
    // compared with 2024-05-20.
    plat::SetNowForTests(QDateTime(QDate(2024, 5, 20), QTime(9, 30)));
    // A test here saves against a row held by another station; the short pause keeps its retries
    // from slowing the run.
    contexto_->PausaReintentoMs = 1;
  }
  void TearDown() override {
    // The time was set through a free function, so it would outlive the fixture; the null
    // QDateTime takes its place.
    plat::SetNowForTests(QDateTime());
  }

  // The object working on the test's folder with the given rights, its tables open.
  template <class T>
  std::unique_ptr<T> Abrir(Derechos d = {}) {
    // The folder and the control file have to be in Entorno before AbrirTablas uses them. The
    // rights lambdas copy d because the returned object outlives this call's parameter.
    auto o = std::make_unique<T>();
    o->Entorno.carpetaDatos = datos_.Carpeta();
    o->Entorno.archivoControl = datos_.Control();
    o->Entorno.puedeAgregar = [d] { return d.agregar; };
    o->Entorno.puedeModificar = [d] { return d.modificar; };
    o->Entorno.puedeEliminar = [d] { return d.eliminar; };
    o->AbrirTablas();
    o->Limpiar(true);
    return o;
  }

  // The message number of the ETarsel the call raises (0 when it raises none).
  template <class F>
  static int Mensaje(F &&llamada, QString *texto = nullptr) {
    // An ETarsel without a number gives -1, which keeps a refusal apart from a call that raised
    // nothing. Exceptions of other types pass through and fail the test, and texto keeps its old
    // value when nothing is raised.
    try {
      llamada();
    } catch (const ETarsel &e) {
      if (texto) *texto = e.Texto();
      return e.Numero() ? e.Numero() : -1;
    }
    return 0;
  }

  // Declared first, so the context is installed before the data folder and the dialogs are built
  // and is removed after them.
  TContextoInstalado contexto_;
  DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
};

// Follows one object through an insert and then an update, because the last-used code kept in the
// control file may move only with the insert.
TEST_F(Maestros, UnVendedorNuevoGuardaLosValoresPorDefectoElUsuarioYLaFecha) {
  auto v = Abrir<TMntVnd>();
  // No code has been registered in a new folder, so nothing stands between the arrow and the
  // bracket.
  EXPECT_EQ(v->Titulo(), "Vendedor  [ Ultimo Código ->  ]");
  v->SetId("07");
  // Modificar() tells whether the code just loaded has a row; false here means that Registrar will
  // insert one.
  EXPECT_FALSE(v->Modificar());
  v->Nombre = "Ana";
  EXPECT_TRUE(v->Registrar());

  const QVariantMap f = datos_.Fila("TBVENDED", "07");
  ASSERT_FALSE(f.isEmpty());
  EXPECT_EQ(f["Nombre"].toString(), "Ana");
  EXPECT_EQ(f["Dirección"].toString(), "");
  // None of these was assigned, so what is read back comes from the defaults of the object. The
  // column names hold accents, hence fromUtf8 on each.
  for (const char *c : {"Comisión precio máximo", "Comisión precio oferta", "Comisión precio mayor",
                        "Comisión precio mínimo", "Comisión por cobranza", "Comisión por utilidad"})
    EXPECT_EQ(f[QString::fromUtf8(c)].toDouble(), 0.0) << c;
  EXPECT_TRUE(f["Comisión Por Precios"].toBool());
  EXPECT_EQ(f["Usuario"].toString(), "ANA");
  EXPECT_EQ(f["Estación"].toString(), "");
  // Only the date part of the stamp is compared, so the time format is left open.
  EXPECT_TRUE(f["Modificado"].toString().startsWith("2024-05-20")) << f["Modificado"].toString().toStdString();
  EXPECT_EQ(datos_.Ini("VENDEDOR", "UCOD_VEN"), "07");
  EXPECT_EQ(v->Titulo(), "Vendedor  [ Ultimo Código -> 07 ]");
  // Registering clears the fields and keeps the code.
  EXPECT_EQ(v->Id(), "07");
  EXPECT_EQ(v->Nombre, "");

  // Changing an existing salesperson does not touch the last code.
  v->SetId("01");
  // The new installation already brings salesperson 01, named DIRECTO, so this save is an update.
  EXPECT_TRUE(v->Modificar());
  EXPECT_EQ(v->Nombre, "DIRECTO");
  v->Direccion = "Av. Bolívar";
  v->Registrar();
  EXPECT_EQ(datos_.Fila("TBVENDED", "01")["Dirección"].toString(), "Av. Bolívar");
  EXPECT_EQ(datos_.Ini("VENDEDOR", "UCOD_VEN"), "07");
}

// Blank counts as missing for both the code and the name, and a refused save leaves the typed
// values and the tables as they were.
TEST_F(Maestros, LosCamposObligatoriosDanElTextoDeCadaMaestro) {
  // The two texts are compared exactly, and they differ in more than the field name: the category
  // one has a space before the colon and another at its end.
  const QString general = "Disculpe, son de uso obligatorio los campos: Código y Nombre";
  const QString categorias = "Disculpe, son de uso obligatorio los campos : Id y Nombre ";
  struct Caso {
    QString codigo, nombre;
  };
  // The cases are an empty name, a name of spaces and a code of spaces. SetId accepts the last
  // one, so it is Registrar that has to refuse it.
  for (const Caso &c : {Caso{"08", ""}, Caso{"08", "   "}, Caso{"   ", "Ana"}}) {
    auto v = Abrir<TMntVnd>();
    v->SetId(c.codigo);
    v->Nombre = c.nombre;
    QString texto;
    EXPECT_EQ(Mensaje([&] { v->Registrar(); }, &texto), 2049) << c.codigo.toStdString();
    EXPECT_EQ(texto, general);
    EXPECT_EQ(v->Nombre, c.nombre);  // nothing was cleared

    auto g = Abrir<TMntCtg>();
    g->SetId(c.codigo);
    g->Nombre = c.nombre;
    // The category master raises its text without a message number, which Mensaje reports as -1.
    EXPECT_EQ(Mensaje([&] { g->Registrar(); }, &texto), -1);
    EXPECT_EQ(texto, categorias);
  }
  // Each table starts with one row, so a count of 1 after the three refusals shows that nothing
  // was inserted.
  EXPECT_EQ(datos_.Cuenta("TBVENDED"), 1);
  EXPECT_EQ(datos_.Cuenta("TBCATEGO"), 1);
  auto v = Abrir<TMntVnd>();
  // Unlike a code of spaces, an empty code is already refused by SetId, with its own number.
  EXPECT_EQ(Mensaje([&] { v->SetId(""); }), 1096);
}

// Takes away one right at a time and leaves the other two, so each refusal can come only from the
// missing right.
TEST_F(Maestros, LosDerechosDelUsuarioDecidenQueSePuedeRegistrar) {
  // Without the right to add: a new code is refused when loaded and again when registered.
  auto sinAgregar = Abrir<TMntVnd>({false, true, true});
  EXPECT_EQ(Mensaje([&] { sinAgregar->SetId("09"); }), 1095);
  // The refusal does not undo the load: the object keeps code 09 as a new one, which is why
  // Registrar has to check the right again.
  EXPECT_EQ(sinAgregar->Id(), "09");
  EXPECT_FALSE(sinAgregar->Modificar());
  sinAgregar->Nombre = "Luis";
  EXPECT_EQ(Mensaje([&] { sinAgregar->Registrar(); }), 1095);
  EXPECT_TRUE(datos_.Fila("TBVENDED", "09").isEmpty());

  // Without the right to modify: an existing record loads but is not saved.
  auto sinModificar = Abrir<TMntVnd>({true, false, true});
  sinModificar->SetId("01");
  sinModificar->Nombre = "OTRO";
  EXPECT_EQ(Mensaje([&] { sinModificar->Registrar(); }), 1097);
  EXPECT_EQ(datos_.Fila("TBVENDED", "01")["Nombre"].toString(), "DIRECTO");

  // Without the right to delete.
  auto sinEliminar = Abrir<TMntVnd>({true, true, false});
  sinEliminar->SetId("01");
  EXPECT_EQ(Mensaje([&] { sinEliminar->Eliminar(); }), 2466);
  EXPECT_FALSE(datos_.Fila("TBVENDED", "01").isEmpty());
}

// Checks the layout and the sums of the grid: a heading column, one column per period in date
// order, and a total column at the end.
TEST_F(Maestros, LasEstadisticasMuestranCadaPeriodoYSuTotal) {
  const QString insertar =
      "INSERT INTO \"EVENDED\" (\"Período\", \"Vendedor\", \"Monto en ventas\", \"Monto en cobranzas\", "
      "\"Monto comisiones ventas\", \"Monto comisiones cobranza\") VALUES (?, ?, ?, ?, ?, ?)";
  // February goes in before January on purpose; the grid must order the periods itself. The period
  // text is month then year, so 022024 is shown as 02-2024.
  datos_.Sql(insertar, {"022024", "01", 2000.25, 0, 20, 0});
  datos_.Sql(insertar, {"012024", "01", 1500.5, 300, 15.5, 3});
  datos_.Sql(insertar, {"012024", "02", 99999, 1, 1, 1});  // another salesperson
  auto v = Abrir<TMntVnd>();
  v->SetId("01");
  const TEstadisticas e = v->Estadisticas();
  ASSERT_TRUE(e.visible);
  // Two periods plus the heading and the total give 4 columns; four amounts plus the heading give
  // 5 rows.
  EXPECT_EQ(e.columnas, 4);
  EXPECT_EQ(e.filas, 5);
  // Each inner list is a column, not a row, to match Celda(column, row). The total adds both
  // periods: 1500.50 + 2000.25 = 3,500.75 in sales and 15.50 + 20.00 = 35.50 in sales commissions.
  const QStringList esperado[] = {
      {"Período ->", "Monto en ventas", "Monto en cobranzas", "Monto comisiones ventas", "Monto comisiones cobranza"},
      {"01-2024", "1,500.50", "300.00", "15.50", "3.00"},
      {"02-2024", "2,000.25", "0.00", "20.00", "0.00"},
      {"Total", "3,500.75", "300.00", "35.50", "3.00"},
  };
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 5; ++r) EXPECT_EQ(e.Celda(c, r), esperado[c][r]) << c << "," << r;

  // A code without rows hides the grid; twelve periods give fourteen columns.
  v->SetId("07");
  EXPECT_FALSE(v->Estadisticas().visible);
  // The month is padded to two digits, giving 012023 to 122023. With 1 sold in each, the total in
  // column 13, the last of the 14, is 12.00.
  for (int mes = 1; mes <= 12; ++mes)
    datos_.Sql(insertar, {QStringLiteral("%1%2").arg(mes, 2, 10, QLatin1Char('0')).arg(2023), "07", 1, 0, 0, 0});
  const TEstadisticas doce = v->Estadisticas();
  EXPECT_EQ(doce.columnas, 14);
  EXPECT_EQ(doce.Celda(13, 0), "Total");
  EXPECT_EQ(doce.Celda(13, 1), "12.00");
}

// A row held by another station makes the save fail, and the typed values must survive so that the
// user can try again without loading the record a second time.
TEST_F(Maestros, UnGuardadoFallidoNoEscribeNadaYConservaLoEscrito) {
  auto v = Abrir<TMntVnd>();
  v->SetId("01");
  v->Nombre = "NUEVO NOMBRE";
  v->CCobranza = 2.5;
  {
    // Holds row 01 until the end of this block, so the failed save happens inside it and the
    // successful one after it.
    BloqueoExterno otro(datos_.Carpeta(), "TBVENDED", "01");
    ASSERT_TRUE(otro.Listo());
    // The answer is scripted before the save because the dialog comes up during it. Answering No
    // ends the attempt with 1037, and the list checked below shows that the question was asked
    // just once.
    dialogos_.reply(526, plat::Button::No);
    EXPECT_EQ(Mensaje([&] { v->Registrar(); }), 1037);
    EXPECT_EQ(dialogos_.numbers(), QList<int>{526});
  }
  EXPECT_EQ(datos_.Fila("TBVENDED", "01")["Nombre"].toString(), "DIRECTO");
  EXPECT_EQ(v->Nombre, "NUEVO NOMBRE");
  EXPECT_EQ(v->CCobranza, 2.5);
  // Once the other station lets go, the same object saves what was typed, and nothing else.
  EXPECT_TRUE(v->Registrar());
  const QVariantMap f = datos_.Fila("TBVENDED", "01");
  EXPECT_EQ(f["Nombre"].toString(), "NUEVO NOMBRE");
  EXPECT_EQ(f["Comisión por cobranza"].toDouble(), 2.5);
  // This value was loaded by SetId and never typed, so it shows that the late save wrote back what
  // the record already had.
  EXPECT_TRUE(f["Comisión Por Precios"].toBool());
}

// The object decides at SetId that code 20 is new; the row inserted behind its back makes that
// decision stale. The save must end in a refusal instead of turning into an update of the other
// station's row.
TEST_F(Maestros, UnCodigoQueOtraEstacionAgregoNoSeSobrescribe) {
  auto v = Abrir<TMntVnd>();
  v->SetId("20");
  v->Nombre = "MIO";
  datos_.Sql("INSERT INTO \"TBVENDED\" (\"Id\", \"Nombre\") VALUES ('20', 'DE OTRA ESTACION')");
  EXPECT_EQ(Mensaje([&] { v->Registrar(); }), 1031);
  EXPECT_EQ(datos_.Fila("TBVENDED", "20")["Nombre"].toString(), "DE OTRA ESTACION");
  // The last code stays empty because a failed insert must not count as a code used.
  EXPECT_EQ(datos_.Ini("VENDEDOR", "UCOD_VEN"), "");
  EXPECT_EQ(v->Nombre, "MIO");
}

// A save the database refuses half-way says so in the engine's own words after the program's
// message, writes nothing, and keeps what was typed.
TEST_F(Maestros, UnGuardadoQueLaBaseRechazaDiceSusPalabrasYNoEscribeNada) {
  // The trigger aborts every update of the table, so the failure comes from the database itself
  // and not from a check made by the object.
  datos_.Sql("CREATE TRIGGER rechazo BEFORE UPDATE ON \"TBVENDED\" BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  auto v = Abrir<TMntVnd>();
  v->SetId("01");
  v->Nombre = "NUEVO NOMBRE";
  QString texto;
  EXPECT_EQ(Mensaje([&] { v->Registrar(); }, &texto), 1031);
  EXPECT_TRUE(texto.startsWith(TextoMensaje(1031) + ": ")) << texto.toStdString();
  // The 2 stands for the colon and the space; a longer text means that something from the engine
  // follows them.
  EXPECT_GT(texto.size(), TextoMensaje(1031).size() + 2);
  EXPECT_EQ(datos_.Fila("TBVENDED", "01")["Nombre"].toString(), "DIRECTO");
  EXPECT_EQ(v->Nombre, "NUEVO NOMBRE");
}

// Every master refuses a text that does not fit its field, counted in characters, and stores
// one that fits whole: the tables they open refuse instead of cutting.
TEST_F(Maestros, CadaMaestroRechazaElTextoQueNoCabeYGuardaEnteroElQueCabe) {
  // Four bytes of UTF-8 become two UTF-16 units in a QString, so size() is twice the number of
  // characters. A name of 40 of these has size 80 and must still fit, which fails if the limit is
  // measured with size().
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // escribir receives the base type and casts it down without a check, so it is valid only with
  // the object made by abrir in the same entry.
  struct Caso {
    const char *tabla, *columna;
    int tamano;
    std::function<std::unique_ptr<TMantenimiento>()> abrir;
    std::function<void(TMantenimiento &, const QString &nombre, const QString &texto)> escribir;
  };
  // One text column per master with its limit. For the categories the column under test is the
  // name itself, so their writer ignores the nombre argument.
  const Caso casos[] = {
      {"TBVENDED", "Dirección", 100, [this] { return std::unique_ptr<TMantenimiento>(Abrir<TMntVnd>()); },
       [](TMantenimiento &m, const QString &n, const QString &t) {
         auto &v = static_cast<TMntVnd &>(m);
         v.Nombre = n;
         v.Direccion = t;
       }},
      {"TBCATEGO", "Nombre", 40, [this] { return std::unique_ptr<TMantenimiento>(Abrir<TMntCtg>()); },
       [](TMantenimiento &m, const QString &, const QString &t) { static_cast<TMntCtg &>(m).Nombre = t; }},
      {"TBCATCLI", "Notas", 100, [this] { return std::unique_ptr<TMantenimiento>(Abrir<TMntCtC>()); },
       [](TMantenimiento &m, const QString &n, const QString &t) {
         auto &c = static_cast<TMntCtC &>(m);
         c.Nombre = n;
         c.Notas = t;
       }},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tabla);
    auto m = c.abrir();
    m->SetId("T1");
    // One character over the limit, for example 41 in a column of 40; the message must report both
    // numbers.
    c.escribir(*m, "UNO", emoji.repeated(c.tamano + 1));
    QString texto;
    EXPECT_EQ(Mensaje([&] { m->Registrar(); }, &texto), 2534);
    EXPECT_EQ(texto, QStringLiteral("El campo \"%1\" admite %2 caracteres como máximo; el texto tiene %3.")
                         .arg(QString::fromUtf8(c.columna)).arg(c.tamano).arg(c.tamano + 1));
    EXPECT_TRUE(datos_.Fila(c.tabla, "T1").isEmpty());
    // The same object is used again without another SetId, so this also shows that a refusal for
    // length leaves it ready to save.
    c.escribir(*m, "UNO", emoji.repeated(c.tamano));
    ASSERT_EQ(Mensaje([&] { m->Registrar(); }), 0);
    EXPECT_EQ(datos_.Fila(c.tabla, "T1")[QString::fromUtf8(c.columna)].toString(), emoji.repeated(c.tamano));
  }
}

// Runs the same check over three masters: deletion is refused while another table names the code,
// and works once those rows are gone.
TEST_F(Maestros, NoSeEliminaLoQueOtrasFilasUsan) {
  // One user for each master: a sale for salesperson 01, a product for category 001 and a client
  // for client category 01.
  datos_.Sql("INSERT INTO \"TRVTAS\" (\"Vendedor\") VALUES ('01')");
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Categoría\", \"Moneda\") VALUES ('P1', '001', '02')");
  datos_.Sql("INSERT INTO \"TBCLIENT\" (\"Id\", \"Categoría\") VALUES ('C1', '01')");
  struct Caso {
    std::function<std::unique_ptr<TMantenimiento>()> abrir;
    QString tabla, codigo;
    int mensaje;
  };
  const Caso casos[] = {
      {[this] { return Abrir<TMntVnd>(); }, "TBVENDED", "01", 2462},
      {[this] { return Abrir<TMntCtg>(); }, "TBCATEGO", "001", 2463},
      {[this] { return Abrir<TMntCtC>(); }, "TBCATCLI", "01", 2464},
  };
  for (const Caso &c : casos) {
    auto o = c.abrir();
    o->SetId(c.codigo);
    QString texto;
    EXPECT_EQ(Mensaje([&] { o->Eliminar(); }, &texto), c.mensaje) << c.tabla.toStdString();
    // The text must quote the code, so the user can tell which record is in use.
    EXPECT_TRUE(texto.contains("'" + c.codigo + "'")) << texto.toStdString();
    EXPECT_FALSE(datos_.Fila(c.tabla, c.codigo).isEmpty());
  }
  // Nothing uses them any more: they go, once.
  datos_.Sql("DELETE FROM \"TRVTAS\"");
  datos_.Sql("DELETE FROM \"TBINVENT\"");
  datos_.Sql("DELETE FROM \"TBCLIENT\"");
  for (const Caso &c : casos) {
    auto o = c.abrir();
    o->SetId(c.codigo);
    // The first call deletes and returns true. The object then treats the code as new, so a second
    // call finds nothing to delete and returns false without raising a message.
    EXPECT_TRUE(o->Eliminar()) << c.tabla.toStdString();
    EXPECT_FALSE(o->Modificar());
    EXPECT_TRUE(datos_.Fila(c.tabla, c.codigo).isEmpty());
    EXPECT_FALSE(o->Eliminar());
  }
}

// Checks the fields particular to categories, then that two masters sharing one section of the
// control file keep separate last codes.
TEST_F(Maestros, CategoriaGuardaSuTipoDeComisionYSusPorcentajes) {
  auto g = Abrir<TMntCtg>();
  g->SetId("002");
  // The commission type is a character, not a number; a new category starts with '0', and the
  // column gives back the same digit as text.
  EXPECT_EQ(g->TipoComision, QLatin1Char('0'));
  g->Nombre = "BEBIDAS";
  g->TipoComision = QLatin1Char('2');
  g->CPrecioMaximo = 4;
  g->CUtilidad = 7.5;
  g->Registrar();
  const QVariantMap f = datos_.Fila("TBCATEGO", "002");
  EXPECT_EQ(f["Tipo comisión"].toString(), "2");
  EXPECT_EQ(f["% Comisión precio máximo"].toDouble(), 4.0);
  EXPECT_EQ(f["Comisión por utilidad"].toDouble(), 7.5);
  EXPECT_EQ(f["Usuario"].toString(), "ANA");
  EXPECT_EQ(datos_.Ini("INVENTARIO", "UCOD_CTG"), "002");
  EXPECT_EQ(g->Titulo(), "Categoría  [ Ultimo Código -> 002 ]");

  // The client categories keep their last code beside the customers' without touching it.
  plat::IniFile::Write(datos_.Control(), "CLIENTE", "UCOD_CLI", "C9");
  auto c = Abrir<TMntCtC>();
  c->SetId("02");
  c->Nombre = "MAYORISTAS";
  c->Registrar();
  EXPECT_EQ(datos_.Fila("TBCATCLI", "02")["Nombre"].toString(), "MAYORISTAS");
  EXPECT_EQ(datos_.Ini("CLIENTE", "UCOD_CATCLI"), "02");
  EXPECT_EQ(datos_.Ini("CLIENTE", "UCOD_CLI"), "C9");
}

}  // namespace
