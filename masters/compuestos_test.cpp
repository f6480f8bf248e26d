// The parts editor of a composite: numbering, the checks of a part, the totals, and the edits
// kept in memory so that cancelling writes nothing and other stations keep saving meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "masters/compuestos.h"
#include "masters/ventanas/compuestos_form.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::DatosMaestros;
using tarsel_test::ScriptedDialogs;

// Each test gets a fresh object of this class, so the product rows and folder of one test are not
// seen by the next. Lines are put in through Agregar and what reached the tables is read with
// Partes, which keeps memory and storage apart in the checks.
class Compuestos : public ::testing::Test {
 protected:
  // The products differ in just what the checks look at: D alone is fractional, USD1 alone has
  // another currency and OTRO alone carries the composite flag. KIT is stored unflagged, so a
  // refusal of KIT inside KIT can't come from its flag.
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->PausaReintentoMs = 1;
    Producto("KIT", "BS", 0, 0);
    Producto("A", "BS", 10, 4);
    Producto("B", "BS", 5, 2);
    Producto("C", "BS", 7, 3);
    Producto("D", "BS", 1, 1, true);
    Producto("USD1", "US", 8, 6);
    Producto("OTRO", "BS", 50, 20, false, "T");
  }
  // The offer price is nine tenths of the maximum, so that price levels 0 and 1 give different
  // totals: A has 10 and 9, B has 5 and 4.5.
  void Producto(const QString &id, const QString &moneda, double maximo, double costo, bool fraccionado = false,
                const QString &compuesto = "F") {
    ASSERT_TRUE(datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Moneda\", "
                                             "\"Precio máximo\", \"Precio oferta\", \"Costo actual\", \"Fraccionado\", "
                                             "\"Compuesto\") VALUES (?, 'P', ?, ?, ?, ?, ?, ?, ?)"),
                           {id, "PROD " + id, moneda, maximo, maximo * 0.9, costo, fraccionado ? "T" : "F", compuesto}));
  }
  QStringList Partes(const QString &compuesto = "KIT") const {
    QSqlQuery q(plat::Database::Connection(datos_.Carpeta()));
    q.prepare("SELECT \"Linea\", \"Id producto\", \"Cantidad\" FROM \"TBPARTES\" WHERE \"Id producto compuesto\" = ? "
              "ORDER BY \"Linea\"");
    q.addBindValue(compuesto);
    q.exec();
    QStringList r;
    while (q.next()) r << QStringLiteral("%1:%2x%3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble());
    return r;
  }
  // Gives the number of the ETarsel that f raises and 0 when it raises none. A plain false from
  // Agregar also ends in 0, so refusals by return value need their own check. Other exceptions go
  // on and fail the test.
  static int Numero(const std::function<void()> &f) {
    try {
      f();
    } catch (const ETarsel &e) {
      return e.Numero();
    }
    return 0;
  }
  // Follows the order the editor class needs: number, code, quantity, then Guardar. The quantity
  // is set after the code, and an unknown code stops before Guardar. The number taken by
  // NuevaLinea is spent even when the line is refused.
  bool Agregar(TPartesCompuesto &p, const QString &codigo, double cantidad) {
    TLineaParte l = p.NuevaLinea();
    if (!p.AsignarCodigo(l, codigo)) return false;
    l.Cantidad = cantidad;
    return p.Guardar(l);
  }

  DatosMaestros datos_;
  TContextoInstalado contexto_;
};

TEST_F(Compuestos, TotalesSumanCantidadPorPrecioYBajanAlEliminar) {
  TPartesCompuesto p(datos_.Carpeta(), "KIT", "BS");
  p.Abrir();
  ASSERT_TRUE(Agregar(p, "A", 2));
  ASSERT_TRUE(Agregar(p, "B", 1));
  // 2 x 10 + 1 x 5 = 25 at the maximum price; at the offer price it is 2 x 9 + 4.5 = 22.5.
  EXPECT_DOUBLE_EQ(p.Total(0), 25);
  EXPECT_DOUBLE_EQ(p.Total(1), 2 * 9 + 4.5);
  p.Eliminar(2);
  EXPECT_DOUBLE_EQ(p.Total(0), 20);
  p.Registrar();
  EXPECT_EQ(Partes(), QStringList({"1:Ax2"}));
}

TEST_F(Compuestos, LaLineaSiguienteEsLaUltimaMasUnoAunqueFaltenLasAnteriores) {
  ASSERT_TRUE(datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", "
                         "\"Cantidad\") VALUES ('KIT', 4, 'A', 1)"));
  TPartesCompuesto p(datos_.Carpeta(), "KIT", "BS");
  p.Abrir();
  EXPECT_EQ(p.NuevaLinea().Linea, 5);
  // The line numbered 5 was never kept, yet the next call gives 6: a number is used up when it is
  // handed out.
  EXPECT_EQ(p.NuevaLinea().Linea, 6);
  TPartesCompuesto vacio(datos_.Carpeta(), "OTROKIT", "BS");
  vacio.Abrir();
  EXPECT_EQ(vacio.NuevaLinea().Linea, 1);
}

TEST_F(Compuestos, ChequeosDeUnaParte) {
  TPartesCompuesto p(datos_.Carpeta(), "KIT", "BS");
  p.Abrir();
  // The first part in another currency sets the composite's currency ...
  TPartesCompuesto q(datos_.Carpeta(), "KIT", "BS");
  // q edits the same composite as p but never calls Registrar, so its change to US stays in its
  // own memory and p still works in BS.
  q.Abrir();
  ASSERT_TRUE(Agregar(q, "USD1", 1));
  EXPECT_EQ(q.Moneda(), "US");
  // ... once a line is kept, another currency is refused.
  ASSERT_TRUE(Agregar(p, "A", 1));
  EXPECT_EQ(Numero([&] { Agregar(p, "USD1", 1); }), 1197);
  EXPECT_EQ(Numero([&] { Agregar(p, "OTRO", 1); }), 1196);
  // KIT is not flagged and has no stored parts, so what is refused here is a composite that
  // contains itself.
  EXPECT_EQ(Numero([&] { Agregar(p, "KIT", 1); }), 1196);
  EXPECT_EQ(Numero([&] { Agregar(p, "B", 0); }), 1106);
  // An unknown code answers false and raises nothing, unlike the four refusals above.
  EXPECT_FALSE(Agregar(p, "NOEXISTE", 1));
  EXPECT_EQ(p.Lineas().size(), 1);
  EXPECT_EQ(p.Moneda(), "BS");
}

TEST_F(Compuestos, UnCompuestoSinMarcaPeroConPartesTampocoEsParte) {
  // C is stored with its flag off but owns a row in TBPARTES. The row alone must be enough to
  // treat it as a composite, or composites could be nested through a stale flag.
  ASSERT_TRUE(datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", "
                         "\"Cantidad\") VALUES ('C', 1, 'A', 1)"));
  TPartesCompuesto p(datos_.Carpeta(), "KIT", "BS");
  p.Abrir();
  EXPECT_EQ(Numero([&] { Agregar(p, "C", 1); }), 1196);
}

// ---- the window -----------------------------------------------------------------------------

class VentanaCompuestos : public Compuestos {
 protected:
  void Teclear(const QString &texto) {
    // The focused widget is asked for again at each character, because the first key can open a
    // cell editor that takes the focus from the grid.
    for (QChar c : texto) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  }
  void Tecla(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
  // Types a code, Enter (kept, on to the quantity), the quantity and Enter (next line).
  void Linea(const QString &codigo, const QString &cantidad) {
    Teclear(codigo);
    Tecla(Qt::Key_Return);
    // Pending events run before the quantity is typed, so that a queued change of cell or focus is
    // done and the digits don't land in the code cell.
    QApplication::processEvents();
    Teclear(cantidad);
    Tecla(Qt::Key_Return);
    QApplication::processEvents();
  }
  std::unique_ptr<TCompuestosForm> Abrir() {
    auto f = std::make_unique<TCompuestosForm>("KIT", "KIT DE PRUEBA", "BS");
    f->show();
    f->activateWindow();
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. The
    // window is shown and activated before this, since focusWidget gives null while no window of
    // the application is active.
    EXPECT_TRUE(f->AbrirPartes());
    f->gProductos->setFocus();
    QApplication::processEvents();
    return f;
  }
};

TEST_F(VentanaCompuestos, ConElTecladoSeSumanYSeEliminanPartes) {
  auto f = Abrir();
  EXPECT_EQ(f->windowTitle(), "Editar productos compuestos de KIT DE PRUEBA [KIT]");
  Linea("A", "2");
  Linea("B", "1");
  EXPECT_EQ(f->EPrecioMaximo->text(), "25.00");
  // Two kept lines and the empty one that waits for the next code.
  EXPECT_EQ(f->gProductos->rowCount(), 3);
  // Row 1 is B. F6 removes the line of the current row, so the total falls from 25 to 20.
  f->gProductos->setCurrentCell(1, TCompuestosForm::colCodigo);
  Tecla(Qt::Key_F6);
  EXPECT_EQ(f->EPrecioMaximo->text(), "20.00");
  f->grab().save(QStringLiteral("%1/compuestos.png").arg(qEnvironmentVariable("TARSEL_CAPTURAS", "/tmp")));
  Tecla(Qt::Key_F9);
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(Partes(), QStringList({"1:Ax2"}));
}

TEST_F(VentanaCompuestos, CancelarDejaTBPARTESComoEstaba) {
  ASSERT_TRUE(datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", "
                         "\"Cantidad\") VALUES ('KIT', 1, 'C', 3)"));
  auto f = Abrir();
  // Row 0 holds the stored line of C, so row 1 is the empty one where typing must start.
  f->gProductos->setCurrentCell(1, TCompuestosForm::colCodigo);
  Linea("A", "2");
  Linea("B", "1");
  Linea("D", "4");
  // The stored line and the three typed ones are all in memory, while the table must still hold
  // only 1:Cx3 after the window is closed.
  EXPECT_EQ(f->Partes().Lineas().size(), 4);
  f->CerrarBtn->click();
  EXPECT_EQ(f->result(), QDialog::Rejected);
  EXPECT_EQ(Partes(), QStringList({"1:Cx3"}));
}

TEST_F(VentanaCompuestos, MensajesDeLasPartesYDecimalesSoloEnFraccionados) {
  ScriptedDialogs dialogos;
  auto f = Abrir();
  Linea("A", "1.5");  // "." refused: 15
  // A is sold whole, so its editor drops the point and keeps the digits 1 and 5. D, the fractional
  // product, takes 1.5 as typed.
  EXPECT_EQ(f->Partes().Lineas().at(0).Cantidad, 15);
  Linea("D", "1.5");  // fractional part
  EXPECT_EQ(f->Partes().Lineas().at(1).Cantidad, 1.5);
  Teclear("USD1");
  Tecla(Qt::Key_Return);
  QApplication::processEvents();
  Teclear("OTRO");
  Tecla(Qt::Key_Return);
  QApplication::processEvents();
  // The order of the numbers matters: first the currency of USD1, then the composite flag of OTRO.
  // Neither code becomes a line, so the count stays at 2.
  EXPECT_EQ(dialogos.numbers(), QList<int>({1197, 1196}));
  EXPECT_EQ(f->Partes().Lineas().size(), 2);
}

// A refused quantity leaves the line as it was stored, no new line started, and the figure in
// its editor to be typed again.
TEST_F(VentanaCompuestos, UnaCantidadRechazadaQuedaEnEdicionSinGuardarse) {
  ScriptedDialogs dialogos;
  auto f = Abrir();
  Linea("A", "-2");
  EXPECT_EQ(dialogos.numbers(), QList<int>({1106}));
  ASSERT_EQ(f->Partes().Lineas().size(), 1);
  // The first Enter had already kept A with the default quantity 1. The refused -2 must not
  // replace it, which is why one line exists here and its quantity is 1.
  EXPECT_EQ(f->Partes().Lineas().at(0).Cantidad, 1);
  EXPECT_EQ(f->gProductos->rowCount(), 1);
  QWidget *editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  // The focus must still be in the quantity's cell editor, not in the grid or in a new row, so
  // that the next digits correct the refused figure.
  EXPECT_EQ(editor->property("Columna").toInt(), int(TCompuestosForm::colCantidad));
  EXPECT_EQ(f->gProductos->currentRow(), 0);
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(capturas + QStringLiteral("/compuesto_cantidad_rechazada.png"));
  // Typed again, the line is stored and the next one starts at its code.
  Teclear("3");
  Tecla(Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(f->Partes().Lineas().at(0).Cantidad, 3);
  EXPECT_EQ(f->gProductos->rowCount(), 2);
  EXPECT_EQ(f->gProductos->currentColumn(), int(TCompuestosForm::colCodigo));
  Tecla(Qt::Key_F9);
  EXPECT_EQ(Partes(), QStringList({"1:Ax3"}));
}

// A sale saved by another process while the editor is open with unsaved lines.
TEST_F(VentanaCompuestos, OtroProcesoGuardaUnaVentaMientrasElDialogoEstaAbierto) {
  auto f = Abrir();
  Linea("A", "2");
  Linea("B", "1");
  QProcess hijo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO_CARPETA", datos_.Carpeta());
  hijo.setProcessEnvironment(env);
  // The child is this same test program, limited to one test. A real second process is needed
  // because locks and cached data can behave differently between two connections of one process.
  hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoCompuestos.GuardarVenta",
                                                       "--gtest_also_run_disabled_tests"});
  QElapsedTimer t;
  t.start();
  // Short waits with events handled between them keep the open window alive while the child works.
  // After 30 seconds the loop gives up, so a sale blocked by the editor fails the test instead of
  // hanging it.
  while (hijo.state() != QProcess::NotRunning && t.elapsed() < 30000) {
    QApplication::processEvents();
    hijo.waitForFinished(20);
  }
  ASSERT_EQ(hijo.state(), QProcess::NotRunning);
  EXPECT_EQ(hijo.exitCode(), 0) << hijo.readAllStandardOutput().toStdString();
  // A skipped test also ends with exit code 0, so the sale's row itself is looked up.
  EXPECT_EQ(datos_.Fila("TRVTAS", "0000000099", "Documento").value("Tipo documento").toString(), "FCN");
  Tecla(Qt::Key_F9);
  EXPECT_EQ(Partes(), QStringList({"1:Ax2", "2:Bx1"}));
}

TEST(HijoCompuestos, GuardarVenta) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CARPETA");
  // In a normal run of all tests the variable is missing and the test skips itself; only the
  // parent test sets it.
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  Contexto().PausaReintentoMs = 5;
  plat::Table cab;
  ASSERT_TRUE(AbrirTabla(cab, carpeta, "TRVTAS", ""));
  plat::Transaction tx(carpeta);
  cab.append();
  cab.field("Documento").setString("0000000099");
  cab.field("Tipo documento").setString("FCN");
  cab.post();
  tx.commit();
}

}  // namespace

namespace {

// Two editors open at once: one puts B into KIT, the other KIT into B. Each check passed when
// its line was typed; the second save must see the first one and refuse, leaving no cycle.
TEST_F(Compuestos, DosEditoresNoHacenUnCicloNiUnCompuestoDentroDeOtro) {
  TPartesCompuesto kit(datos_.Carpeta(), "KIT", "BS");
  kit.Abrir();
  TPartesCompuesto b(datos_.Carpeta(), "B", "BS");
  b.Abrir();
  // Both checks pass because nothing is stored yet and neither editor can see the other's lines in
  // memory.
  ASSERT_TRUE(Agregar(kit, "B", 1));
  ASSERT_TRUE(Agregar(b, "KIT", 2));
  kit.Registrar();
  EXPECT_EQ(Numero([&] { b.Registrar(); }), 1194);
  EXPECT_EQ(Partes("KIT"), QStringList{"1:Bx1"});
  EXPECT_TRUE(Partes("B").isEmpty());

  // The other order: B is saved as a composite first, so it can no longer be KIT's part.
  TPartesCompuesto c(datos_.Carpeta(), "C", "BS");
  c.Abrir();
  TPartesCompuesto kit2(datos_.Carpeta(), "KIT", "BS");
  kit2.Abrir();
  // kit2 has read the stored line of B, so C becomes its second line. The refusal must undo the
  // whole save: the stored row 1:Bx1 has to survive it.
  ASSERT_TRUE(Agregar(kit2, "C", 3));
  ASSERT_TRUE(Agregar(c, "A", 1));
  c.Registrar();
  EXPECT_EQ(Numero([&] { kit2.Registrar(); }), 1196);
  EXPECT_EQ(Partes("KIT"), QStringList{"1:Bx1"});
}

}  // namespace

namespace {

// One station of the race below: its editor holds `parte` in `compuesto` (checked when typed),
// then waits for the start file and saves. Exit code: 0 saved, else the refusal's number.
TEST(HijoCompuestos, GuardarPartes) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CARPETA");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  contexto->PausaReintentoMs = 5;
  TPartesCompuesto p(carpeta, qEnvironmentVariable("TARSEL_HIJO_COMPUESTO"), "BS");
  p.Abrir();
  TLineaParte l = p.NuevaLinea();
  ASSERT_TRUE(p.AsignarCodigo(l, qEnvironmentVariable("TARSEL_HIJO_PARTE")));
  l.Cantidad = 1;
  ASSERT_TRUE(p.Guardar(l));
  const QString salida = qEnvironmentVariable("TARSEL_HIJO_SALIDA");
  // An empty file that tells the parent this editor has passed the typing check. The temporary
  // QFile closes at the end of the statement, and only the file's existence matters.
  QFile(salida + ".listo").open(QIODevice::WriteOnly);
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(salida + ".ya") && t.elapsed() < 20000) QThread::msleep(2);
  int codigo = 0;
  try {
    p.Registrar();
  } catch (const ETarsel &e) {
    // A refusal without a number is written as 1, so that 0 in the result file means saved and
    // nothing else. The process's own exit code only tells whether the assertions held.
    codigo = e.Numero() ? e.Numero() : 1;
  }
  QFile f(salida);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::number(codigo));
}

// Two stations at once, one putting B into KIT and the other KIT into B: one of them is refused
// and no cycle is stored.
TEST_F(Compuestos, DosEstacionesALaVezNoHacenUnCiclo) {
  QTemporaryDir dir;
  QList<QProcess *> hijos;
  // Each pair is composite and part. They mirror each other, so storing both would close the
  // cycle.
  const QStringList pares[] = {{"KIT", "B"}, {"B", "KIT"}};
  for (int i = 0; i < 2; ++i) {
    auto *h = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_HIJO_CARPETA", datos_.Carpeta());
    env.insert("TARSEL_HIJO_COMPUESTO", pares[i][0]);
    env.insert("TARSEL_HIJO_PARTE", pares[i][1]);
    env.insert("TARSEL_HIJO_SALIDA", dir.filePath(QString::number(i)));
    h->setProcessEnvironment(env);
    h->start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=HijoCompuestos.GuardarPartes", "--gtest_also_run_disabled_tests"});
    hijos << h;
  }
  QElapsedTimer t;
  t.start();
  // Both children must have passed the check at typing time before either may save. Otherwise the
  // second could be refused while typing, and the race in Registrar would not be tried.
  while (!(QFile::exists(dir.filePath("0.listo")) && QFile::exists(dir.filePath("1.listo"))) && t.elapsed() < 30000)
    QThread::msleep(5);
  QFile(dir.filePath("0.ya")).open(QIODevice::WriteOnly);
  QFile(dir.filePath("1.ya")).open(QIODevice::WriteOnly);
  QList<int> codigos;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(hijos[i]->waitForFinished(30000));
    EXPECT_EQ(hijos[i]->exitCode(), 0) << hijos[i]->readAllStandardOutput().toStdString();
    QFile f(dir.filePath(QString::number(i)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    codigos << f.readAll().toInt();
    delete hijos[i];
  }
  // Which station wins is not fixed. Sorting puts the winner's 0 first, so {1194, 0} and {0, 1194}
  // are checked alike.
  std::sort(codigos.begin(), codigos.end());
  EXPECT_EQ(codigos.first(), 0);
  EXPECT_NE(codigos.last(), 0);  // 1194 or 1196, by which one saved first
  EXPECT_TRUE(Partes("KIT").isEmpty() || Partes("B").isEmpty());
}

}  // namespace
