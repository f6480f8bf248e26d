// The sales window at the keyboard over a 100,000-product table: a product code typed into the
// empty row of the grid and Enter, until the row shows the line with its total, against the bare
// keyed read of the product row. Prints "ratio: factura_teclado <window time / bare time>" and
// the window's time in milliseconds (one frame is 16 ms).
#include <benchmark/benchmark.h>

#include "bench/informe_tiempos.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <cstdio>
#include <random>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/widgets/rejilla_edicion.h"
#include "sales/ventanas/venta_form.h"

namespace {

constexpr int kProductos = 100000;

QString &Carpeta() {
  static QString c;
  return c;
}

QString Codigo(int i) { return QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')); }

void Fila(plat::Table &t, const QVariantMap &campos) {
  t.append();
  for (auto it = campos.begin(); it != campos.end(); ++it) t.field(NombreCampoAlmacenado(it.key())).setValue(it.value());
  t.post();
}

// The tables a sales document opens, from the schema, and the rows the window reads.
void CrearDatos(const QString &carpeta) {
  for (int numero : {2465, 2935, 2985, 6630, 3130, 2430, 6535, 4055, 4068, 6580, 6555, 6520, 3470, 3550, 3620, 3700}) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
  plat::Transaction tr(carpeta);
  plat::Table moneda(carpeta, "TBMONEDA"), categoria(carpeta, "TBCATEGO"), vendedor(carpeta, "TBVENDED"),
      cliente(carpeta, "TBCLIENT"), inv(carpeta, "TBINVENT");
  for (plat::Table *t : {&moneda, &categoria, &vendedor, &cliente, &inv}) t->open();
  Fila(moneda, {{"Id", "BS"}, {"Factor cambio", 1.0}});
  Fila(categoria, {{"Id", "GEN"}, {"Tipo comisión", "1"}});
  Fila(vendedor, {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
  Fila(cliente, {{"Id", "C1"}, {"Nombre", "Cliente Uno"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
  for (int i = 0; i < kProductos; ++i)
    Fila(inv, {{"Id", Codigo(i)}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
               {"Descripción", QStringLiteral("Producto %1").arg(i)}, {"Precio máximo", 10 + i % 100},
               {"Impuesto", 16}, {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  tr.commit();
}

// Keys as the keyboard sends them to the focused box.
void Tecla(QWidget *w, int tecla, const QString &texto = QString()) {
  QKeyEvent pulsada(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
  QApplication::sendEvent(w, &pulsada);
  QKeyEvent soltada(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
  QApplication::sendEvent(w, &soltada);
}

void Teclear(QWidget *w, const QString &texto) {
  for (QChar c : texto) Tecla(w, c.toUpper().unicode(), QString(c));
}

bool EsperarActiva(QWidget *w) {
  QElapsedTimer t;
  t.start();
  while (!w->isActiveWindow() && t.elapsed() < 5000) QApplication::processEvents();
  return w->isActiveWindow();
}

class TVentaBanco : public TVentas {
 public:
  TTransacciones TipoDocumento() const override { return FCN; }

 protected:
  bool AsignarNumero() override { return false; }
};

void CodigoYEnter(benchmark::State &state) {
  TContextoInstalado contexto;
  contexto->RutaDatos = Carpeta();
  TVentaForm f(std::make_unique<TVentaBanco>());
  if (!f.Documento->AbrirTablas(Carpeta())) {
    state.SkipWithError("tablas");
    return;
  }
  f.LlenarVendedores();
  f.Documento->NuevoDocumento();
  f.MostrarDocumento();
  f.show();
  f.activateWindow();
  if (!EsperarActiva(&f)) {
    state.SkipWithError("ventana");
    return;
  }
  f.Documento->AsignarCliente(QStringLiteral("C1"));
  f.Documento->AsignarVendedor(QStringLiteral("V1"));
  TEditStringGrid *g = f.Rejilla;
  g->setFocus();
  std::mt19937 r(11);
  for (auto _ : state) {
    state.PauseTiming();
    // An empty row at the code column, as after the previous line was removed.
    f.EliminarItemBtnClick();
    g->setFocus();
    const QString codigo = Codigo(static_cast<int>(r() % kProductos));
    state.ResumeTiming();
    Teclear(g->InplaceEditor(), codigo);
    Tecla(g->InplaceEditor(), Qt::Key_Return);
    if (g->Cells(7, 1).isEmpty()) {
      state.SkipWithError("la línea no se mostró");
      return;
    }
  }
}

void LecturaDirecta(benchmark::State &state) {
  QSqlQuery q(plat::Database::Connection(Carpeta()));
  q.prepare(QStringLiteral("SELECT * FROM \"TBINVENT\" WHERE \"Id\" = ?"));
  std::mt19937 r(11);
  for (auto _ : state) {
    q.bindValue(0, Codigo(static_cast<int>(r() % kProductos)));
    q.exec();
    if (q.next()) benchmark::DoNotOptimize(q.value(0));
  }
}

BENCHMARK(CodigoYEnter)->Unit(benchmark::kMicrosecond);
BENCHMARK(LecturaDirecta)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratios are read by scripts: "." whatever the machine
  VigilarCentavosDeTodasLasTablas();  // the saves measured pass the money gate, as the program's do
  auto tiempos = CorrerSobreDatos(argc, argv, Carpeta(), CrearDatos);
  const double ventana = tiempos["CodigoYEnter"];
  const double directo = tiempos["LecturaDirecta"];
  if (directo > 0) std::printf("ratio: factura_teclado %.2f\n", ventana / directo);
  std::printf("factura_teclado: %.3f ms\n", ventana / 1000.0);
  return 0;
}
