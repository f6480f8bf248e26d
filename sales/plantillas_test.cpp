// Sales templates on a data folder as a new installation has it (`tarsel CREARDB NR`), the rows
// read back with SQL: saving replaces the lines in one transaction, a failed save or delete
// leaves the stored template whole, stored lines load at today's prices, the rights, the recent
// templates list of "control.ini", and a sales document filled from a template.
#include "sales/plantillas.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "sales/ventas.h"
#include "support/datos_maestros.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;

using tarsel_test::TFacturaContadoPrueba;

// 0 done, else the number of the ETarsel it ended with (-1 an abort).
template <class F>
int Resultado(F &&f) {
  // A callable's own return value is dropped, so a Registrar that merely answered false would
  // still count as 0. Any other exception passes through and fails the test.
  try {
    f();
    return 0;
  } catch (const ETarsel &e) {
    return e.Numero();
  } catch (const EAbort &) {
    return -1;
  }
}

// googletest builds a new fixture for each test, so the notices gathered in interfaz and the
// installed context never carry over from one test to the next.
class Plantillas : public ::testing::Test {
 protected:
  // The folder is checked first because every later step writes into it; a failed ASSERT here also
  // keeps the test body from running. The session goes in before the master rows.
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Cliente CN1"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}});
    // The three products cover different cases: P1 is taxed and has an offer price under its list
    // price, P2 is exempt, and P3 is taxed with a cost of 5 that a stored price can fall below.
    Producto("P1", {{"Precio máximo", 100}, {"Precio oferta", 90}, {"Costo actual", 40}, {"Impuesto", 16}});
    Producto("P2", {{"Precio máximo", 50}, {"Costo actual", 10}, {"Impuesto", 0}, {"Exento de Impuesto", true}});
    Producto("P3", {{"Precio máximo", 20}, {"Costo actual", 5}, {"Impuesto", 16}});
  }

  // The map is taken by value, so the fields added here stay out of the caller's copy. A field set
  // here replaces one of the same name that was passed in.
  void Producto(const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    campos.insert("Tipo", "P");
    campos.insert("Categoría", "GEN");
    campos.insert("Moneda", "BS");
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    campos.insert("Cantidad", 100);
    campos.insert("Existencia Deposito 1", 100);
    Fila(carpeta, "TBINVENT", campos);
  }

  // Each call opens its own tables, so a second object sees what the first one stored and not what
  // it held in memory. The check is an EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  std::unique_ptr<TPlantillas> Nueva() {
    auto p = std::make_unique<TPlantillas>();
    p->Interfaz = &interfaz;
    EXPECT_TRUE(p->AbrirTablas(carpeta));
    p->NuevaPlantilla();
    return p;
  }

  // The product is assigned before the quantity, and the line comes back by reference so that a
  // test can still change it, as with the typed price of 90 in the invoice test. The reference is
  // good only while p keeps that line.
  static TInventarioItemPlantilla &Linea(TPlantillas &p, const QString &codigo, double cantidad) {
    TInventarioItemPlantilla &l = p.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
    return l;
  }

  // A stored template of three lines: P1 x 2, P2 x 1, P3 x 5.
  void Guardada(const QString &codigo = "PL1", const QString &nombre = "Surtido") {
    // The object is gone when this returns, so the tests start from the stored rows alone. A
    // failed ASSERT leaves only this helper; the calling test would go on.
    auto p = Nueva();
    p->SetIDPlantilla(codigo);
    p->Nombre = nombre;
    Linea(*p, "P1", 2);
    Linea(*p, "P2", 1);
    Linea(*p, "P3", 5);
    ASSERT_TRUE(p->Registrar());
  }

  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  // Reads the rows directly, without going through TPlantillas. There is no filter on the
  // template's code, so the result is clear only in tests that store a single template.
  QStringList LineasGuardadas() const {
    return Col("SELECT Orden || '/' || \"Id Producto\" || '/' || Cantidad || '/' || Status FROM TRTIVTAS "
               "WHERE \"Tipo documento\" = 'PLT' ORDER BY Orden");
  }

  // Members are destroyed in reverse order, so the installed context goes before the data folder's
  // object. Keep datos first.
  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

// ---- Saving -------------------------------------------------------------------------------------

TEST_F(Plantillas, SavingAgainWithFewerLinesReplacesTheLines) {
  Guardada();
  // Total Items is 2 x 100 + 1 x 50 + 5 x 20 = 350. The tax is 16% of P1's 200 plus 16% of P3's
  // 100, 32 + 16 = 48, with nothing for the exempt P2, and the operation adds up to 398.
  EXPECT_EQ(Col("SELECT Documento || '/' || \"Nombre Cliente\" || '/' || Status || '/' || \"Total Items\" || '/' || "
                "Impuesto || '/' || \"Total Operación\" FROM TRTVTAS WHERE \"Tipo documento\" = 'PLT'"),
            QStringList{"PL1/Surtido/R/350.0/48.0/398.0"});
  EXPECT_EQ(LineasGuardadas(), (QStringList{"1/P1/2.0/R", "2/P2/1.0/R", "3/P3/5.0/R"}));

  auto p = Nueva();
  p->SetIDPlantilla("PL1");
  EXPECT_TRUE(p->Modificar());
  EXPECT_EQ(p->Nombre, "Surtido");
  ASSERT_EQ(p->Lineas.size(), 3);
  // Index 1 is the second line, P2. P3 then moves up and must be stored with Orden 2; a surviving
  // row 3 would mean that the old lines were not removed.
  p->EliminarItem(1);
  ASSERT_TRUE(p->Registrar());
  EXPECT_EQ(LineasGuardadas(), (QStringList{"1/P1/2.0/R", "2/P3/5.0/R"}));
  // One header row shows that the second save edited the stored one and did not append another.
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRTVTAS"), QStringList{"1"});
}

TEST_F(Plantillas, AFailedSaveLeavesTheStoredTemplateWhole) {
  Guardada();
  // The hook receives the name of the step being run and throws at the chosen one: the header, the
  // lines, or the commit after both are written. A name that matched no step would let the save
  // succeed, and the 1091 check would then fail.
  for (const char *paso : {"encabezado", "lineas", "confirmar"}) {
    SCOPED_TRACE(paso);
    auto p = Nueva();
    p->SetIDPlantilla("PL1");
    // Both the header and the lines are changed, so a partial write of either would show in the
    // checks below.
    p->Nombre = "Otro nombre";
    p->EliminarItem(2);
    p->PasoGrabacion = [paso](const char *actual) {
      if (QString(actual) == paso) throw ETarsel("Disco lleno");
    };
    EXPECT_EQ(Resultado([&] { p->Registrar(); }), 1091);
    EXPECT_EQ(LineasGuardadas(), (QStringList{"1/P1/2.0/R", "2/P2/1.0/R", "3/P3/5.0/R"}));
    EXPECT_EQ(Col("SELECT \"Nombre Cliente\" FROM TRTVTAS"), QStringList{"Surtido"});
  }
  // Nothing was left half-written, so nothing goes to the failure log.
  EXPECT_EQ(datos.Ini("Fallas de Transacciones", "Errores"), "");
}

TEST_F(Plantillas, NothingToSaveWritesNothing) {
  auto p = Nueva();
  EXPECT_EQ(Resultado([&] { p->Registrar(); }), 1039);  // no code
  // With a code set, the second refusal can only come from the lines: a row without a product does
  // not count as something to save.
  p->SetIDPlantilla("PL1");
  p->AgregarLinea();                                      // the only row, empty
  EXPECT_EQ(Resultado([&] { p->Registrar(); }), 1039);
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRTVTAS"), QStringList{"0"});
}

// ---- Loading ------------------------------------------------------------------------------------

TEST_F(Plantillas, StoredLinesLoadAtTodaysPricesAndTotals) {
  // The header is stored without totals, so the sums checked at the end can only come from the
  // loaded lines.
  Fila(carpeta, "TRTVTAS", {{"Documento", "PL2"}, {"Tipo documento", "PLT"}, {"Nombre Cliente", "Vieja"}, {"Status", "R"}});
  // P1 kept at 90 (above its cost of 40) with a stale total; P3 kept at 3, below its cost of 5
  // now; a product that is gone.
  for (const auto &[orden, producto, cantidad, precio, total] :
       {std::tuple{1, "P1", 4, 90.0, 1.0}, std::tuple{2, "P3", 2, 3.0, 6.0}, std::tuple{3, "NOEXISTE", 1, 1.0, 1.0}})
    Fila(carpeta, "TRTIVTAS", {{"Documento", "PL2"}, {"Tipo documento", "PLT"}, {"Orden", orden},
                               {"Id Producto", producto}, {"Descripción", "Guardada"}, {"Cantidad", cantidad},
                               {"Precio", precio}, {"Total", total}, {"Status", "R"}});
  auto p = Nueva();
  p->SetIDPlantilla("PL2");
  ASSERT_EQ(p->Lineas.size(), 3);
  EXPECT_EQ(p->Lineas[0].Precio, 90);
  // 4 x 90 = 360: the stored total of 1 is worked out again, while the price of 90 is kept because
  // it is above the cost.
  EXPECT_EQ(p->Lineas[0].Total, 360);
  EXPECT_EQ(p->Lineas[1].Precio, 20);  // "Precio máximo"
  EXPECT_EQ(p->Lineas[1].Total, 40);
  EXPECT_DOUBLE_EQ(p->Lineas[1].ImpuestoLinea, 6.4);
  EXPECT_TRUE(p->Lineas[2].Codigo.isEmpty());  // kept in its row, without a product
  EXPECT_EQ(interfaz.Avisos, QList<int>{1167});
  // 360 + 40 = 400, so the line without a product adds nothing despite its stored total of 1.
  // TotalItems is called before ImpuestoItems, which only returns the figure kept from the last
  // walk over the lines.
  EXPECT_EQ(p->TotalItems(), 400);
  EXPECT_DOUBLE_EQ(p->ImpuestoItems(), 57.6 + 6.4);
}

TEST_F(Plantillas, RightsAndTheCodeBox) {
  Guardada();
  auto p = Nueva();
  // No template is stored under this code, so a new one starts with an empty name, which is why
  // the caption ends in a comma and a space.
  p->SetIDPlantilla("NUEVA");
  EXPECT_FALSE(p->Modificar());
  EXPECT_EQ(p->Caption(), "Plantilla NUEVA, ");
  Linea(*p, "P1", 1);
  // The same code again changes nothing.
  p->SetIDPlantilla("NUEVA");
  EXPECT_EQ(p->Lineas.size(), 1);
  EXPECT_EQ(Resultado([&] { p->SetIDPlantilla("   "); }), -1);
  EXPECT_EQ(p->IDPlantilla(), "NUEVA");

  struct Caso {
    const char *codigo;
    bool agregar, modificar;
    int error;
  };
  // In each case only the right that matters is denied: OTRA is not stored, so adding is asked
  // about, and PL1 is stored, so modifying is. The error number tells which one was checked.
  for (const Caso &c : {Caso{"OTRA", false, true, 1095}, Caso{"PL1", true, false, 1097}}) {
    SCOPED_TRACE(c.codigo);
    // The lambdas refer to the loop's current case, so the rights must not be asked for again once
    // the loop has ended.
    p->PermiteAgregar = [&] { return c.agregar; };
    p->PermiteModificar = [&] { return c.modificar; };
    EXPECT_EQ(Resultado([&] { p->SetIDPlantilla(c.codigo); }), c.error);
    // A refused code must leave the template being edited untouched, its line included.
    EXPECT_EQ(p->IDPlantilla(), "NUEVA");
    EXPECT_EQ(p->Lineas.size(), 1);
  }
}

TEST_F(Plantillas, AnotherTemplatesLinesAreAppendedUnderTheCurrentCode) {
  Guardada("PL1");
  auto p = Nueva();
  p->SetIDPlantilla("MIA");
  p->Nombre = "Mía";
  Linea(*p, "P2", 3);
  QString filtro;
  // Stands in for the person's choice and keeps the filter it was given, so the test can check
  // what the lookup would have offered.
  p->Buscar = [&](plat::Table &, const QString &f) {
    filtro = f;
    return QStringLiteral("PL1");
  };
  ASSERT_TRUE(p->SeleccionarPlantilla("NOESTA"));  // not a template: the lookup chooses
  EXPECT_EQ(filtro, "([Tipo documento] = 'PLT') and ([Status] = 'R' )");
  // The template's own P2 line stays at index 0 and the three loaded ones follow, which puts P1 at
  // index 1.
  ASSERT_EQ(p->Lineas.size(), 4);
  EXPECT_EQ(p->Lineas[1].Codigo, "P1");
  EXPECT_EQ(p->IDPlantilla(), "MIA");
  EXPECT_EQ(p->Nombre, "Mía");
}

// ---- Deleting -----------------------------------------------------------------------------------

TEST_F(Plantillas, DeletingAsksAndTakesEveryRowOrNone) {
  Guardada();
  // Listed by hand, because saving a template does not add it to the recent list.
  plat::IniFile::Write(datos.Control(), TPlantillasFrecuentes::Seccion, "PL1", "Surtido");
  auto p = Nueva();
  p->SetIDPlantilla("PL1");
  QString pregunta;
  bool respuesta = false;
  // Both variables are captured by reference, so changing respuesta later changes the answer
  // without setting the callback again.
  p->ConfirmarEliminacion = [&](const QString &texto) {
    pregunta = texto;
    return respuesta;
  };
  EXPECT_FALSE(p->EliminarPlantilla());
  EXPECT_EQ(pregunta, "Favor confirmar la eliminación del registro ... ");
  EXPECT_EQ(LineasGuardadas().size(), 3);

  respuesta = true;
  // Deleting runs through the same step hook as saving. When the header step fails, the three
  // lines and the header must all still be there.
  p->PasoGrabacion = [](const char *paso) {
    if (QString(paso) == "encabezado") throw ETarsel("Disco lleno");
  };
  EXPECT_EQ(Resultado([&] { p->EliminarPlantilla(); }), 1091);
  EXPECT_EQ(LineasGuardadas().size(), 3);
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRTVTAS"), QStringList{"1"});

  // The same object is used again after the failure, so a failed delete must leave it able to
  // repeat the operation.
  p->PasoGrabacion = nullptr;
  ASSERT_TRUE(p->EliminarPlantilla());
  EXPECT_EQ(LineasGuardadas().size(), 0);
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRTVTAS"), QStringList{"0"});
  EXPECT_TRUE(TPlantillasFrecuentes::Leer(datos.Control()).isEmpty());
  EXPECT_TRUE(p->IDPlantilla().isEmpty());
}

// ---- The recent templates -------------------------------------------------------------------------

QStringList Claves(const QString &archivo) {
  // Keeps the file's order, so one comparison checks codes, names and positions together.
  QStringList r;
  for (const TPlantillaFrecuente &p : TPlantillasFrecuentes::Leer(archivo)) r << p.Codigo + "=" + p.Nombre;
  return r;
}

TEST_F(Plantillas, TheEleventhChosenGoesOnTopAndTheOldestLeaves) {
  QString texto = "[Cierre]\nMT=122026\n\n[Plantillas Frecuentes]\n";
  QStringList esperado;
  // Fills the section to kMaximo with T10 on top and T1, the oldest, at the bottom. Adding T11
  // must then leave T11, T10 and so on down to T2.
  for (int i = 10; i >= 1; --i) {
    texto += QString("T%1=Plantilla %1\n").arg(i);
    esperado << QString("T%1=Plantilla %1").arg(i);
  }
  texto += "\n[Otra]\nClave=1\n";
  QFile f(datos.Control());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(texto.toUtf8());
  f.close();

  ASSERT_TRUE(TPlantillasFrecuentes::Elegida(datos.Control(), "T11", "Plantilla 11"));
  esperado.prepend("T11=Plantilla 11");
  esperado.removeLast();
  EXPECT_EQ(Claves(datos.Control()), esperado);
  // The section keeps its place among the others.
  EXPECT_EQ(plat::IniFile::Load(datos.Control()).sections(), (QStringList{"Cierre", "Plantillas Frecuentes", "Otra"}));

  // One already listed, in any letter case, changes nothing.
  EXPECT_FALSE(TPlantillasFrecuentes::Elegida(datos.Control(), "t5", "Otra cosa"));
  // T5 keeps its stored name too: the different one passed with "t5" is not taken.
  EXPECT_EQ(Claves(datos.Control()), esperado);
}

TEST_F(Plantillas, ARegisteredTemplateKeepsItsPlaceUnderItsNewName) {
  Guardada("PL1");
  Guardada("PL2", "Segunda");
  plat::IniFile::Write(datos.Control(), TPlantillasFrecuentes::Seccion, "PL1", "Surtido");
  // OTRA is written after PL1, so a renamed entry that was added again at the end would change the
  // order.
  plat::IniFile::Write(datos.Control(), TPlantillasFrecuentes::Seccion, "OTRA", "Otra");
  auto p = Nueva();
  p->SetIDPlantilla("PL1");
  p->Nombre = "Surtido nuevo";
  ASSERT_TRUE(p->Registrar());
  p->SetIDPlantilla("PL2");  // not listed: registering does not add it
  ASSERT_TRUE(p->Registrar());
  EXPECT_EQ(Claves(datos.Control()), (QStringList{"PL1=Surtido nuevo", "OTRA=Otra"}));
}

// ---- A sales document from a template ---------------------------------------------------------------

TEST_F(Plantillas, AnInvoiceFilledFromATemplateIsSavedWithItsLines) {
  Fila(carpeta, "TRTVTAS", {{"Documento", "PL3"}, {"Tipo documento", "PLT"}, {"Status", "R"}});
  Fila(carpeta, "TRTIVTAS", {{"Documento", "PL3"}, {"Tipo documento", "PLT"}, {"Orden", 1}, {"Id Producto", "P3"},
                             {"Cantidad", 2}, {"Precio", 3.0}, {"Status", "R"}});
  {
    // P1 at its offer price and P2 at its list price, saved by the template window's object.
    auto p = Nueva();
    // Loading PL3 brings its stored P3 line in first, so P1 and P2 become the second and third
    // lines.
    p->SetIDPlantilla("PL3");
    Linea(*p, "P1", 3).AsignarPrecio(90);
    Linea(*p, "P2", 4);
    ASSERT_TRUE(p->Registrar());
  }
  // The template's object and its tables went with the block above, so the invoice works only from
  // what was stored.
  TFacturaContadoPrueba v;
  v.Interfaz = &interfaz;
  ASSERT_TRUE(v.AbrirTablas(carpeta));
  v.NuevoDocumento();
  v.AsignarCliente("CN1");
  v.AsignarVendedor("V1");
  ASSERT_TRUE(v.CargarPlantilla("PL3"));
  // The stock check is cleared line by line after loading, since the lines do not exist before.
  // Only that bit changes.
  for (int i = 0; i < v.Lineas.size(); ++i) v.Lineas[i].OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
  ASSERT_TRUE(v.Registrar());
  // The line stored below cost was saved at "Precio máximo" by the template and loads at it.
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || Cantidad || '/' || Precio || '/' || Total FROM TRIVTAS "
                "WHERE \"Tipo documento\" = 'FCN' ORDER BY Orden"),
            (QStringList{"P3/2.0/20.0/40.0", "P1/3.0/90.0/270.0", "P2/4.0/50.0/200.0"}));
}

}  // namespace
