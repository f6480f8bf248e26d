// The data engine on a database server against the embedded database, through a sales invoice
// of 10 lines (counter, header, lines, stock) saved by the sales document object:
//  - pg_documento: one station saving on a PostgreSQL server of its own (a throw-away cluster
//    this program starts, reached through its Unix socket) against the same on SQLite;
//  - estaciones: 8 processes saving invoices at the same time on one data folder, each engine,
//    in saves per second of all of them together.
// Prints "ratio: pg_documento <server / embedded>", "estaciones: pg <saves/s>" and
// "estaciones: sqlite <saves/s>" at the end, then "numeros: <engine> sin huecos" when every
// invoice saved is numbered from 1 without a gap and has its lines (else what is wrong, and the
// program ends with 1). Without the server programs only the SQLite lines
// are measured and the server's are left out.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/informe_tiempos.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/test_server.h"
#include "sales/ventas.h"

namespace {

constexpr int kProductos = 200;
constexpr int kLineas = 10;
constexpr int kEstaciones = 8;
constexpr int kFacturasPorEstacion = 40;

class TFacturaBanco : public TVentas {
 public:
  TTransacciones TipoDocumento() const override { return FCN; }

 protected:
  bool AsignarNumero() override {
    Numero = TomarNumero(ccFCT);
    return true;
  }
};

QString Codigo(int i) { return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')); }

// The engine is the installation's: a file naming the server, or one naming none.
struct Motor {
  QString registro;
  QString carpeta;
};

Motor &Sqlite() {
  static Motor m;
  return m;
}
Motor &Servidor() {
  static Motor m;
  return m;
}

void Usar(const Motor &m) { qputenv("TARSEL_REGISTRO", m.registro.toLocal8Bit()); }

void EscribirRegistro(const QString &archivo, const QString &servidor) {
  QFile f(archivo);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write("[Tarsel]\n");
  if (!servidor.isEmpty()) f.write(QStringLiteral("Servidor=%1\n").arg(servidor).toUtf8());
}

void Campo(plat::Table &t, const char *nombre, const QVariant &valor) {
  t.field(NombreCampoAlmacenado(QString::fromUtf8(nombre))).setValue(valor);
}

// The tables a sales invoice opens, from the schema, with a currency, a category, a customer, a
// seller and the products.
void CrearDatos(const QString &carpeta) {
  QDir().mkpath(carpeta);
  for (int numero : {2465, 2935, 2985, 6630, 3130, 2430, 6535, 4055, 4068, 6580, 6555, 6520, 3470, 3550, 3620, 3700,
                     3260, 4010, 3300}) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
  plat::Transaction tr(carpeta);
  auto fila = [&](const char *tabla, const std::map<const char *, QVariant> &campos) {
    plat::Table t(carpeta, QString::fromLatin1(tabla));
    t.open();
    t.append();
    for (const auto &[n, v] : campos) Campo(t, n, v);
    t.post();
  };
  fila("TBMONEDA", {{"Id", "BS"}, {"Factor cambio", 1.0}});
  fila("TBCATEGO", {{"Id", "GEN"}, {"Tipo comisión", "1"}});
  fila("TBCLIENT", {{"Id", "C1"}, {"Nombre", "Cliente Uno"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
  fila("TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
  {
    plat::Table c(carpeta, "TBCONTAD");
    c.open();
    c.append();
    for (int i = 0; i < 15; ++i) c.field(i).setInteger(1);
    c.post();
  }
  plat::Table inv(carpeta, "TBINVENT");
  inv.open();
  for (int i = 0; i < kProductos; ++i) {
    inv.append();
    Campo(inv, "Id", Codigo(i));
    Campo(inv, "Tipo", "P");
    Campo(inv, "Categoría", "GEN");
    Campo(inv, "Moneda", "BS");
    Campo(inv, "Descripción", QStringLiteral("Producto %1").arg(i));
    Campo(inv, "Precio máximo", 10 + i % 100);
    Campo(inv, "Impuesto", 16);
    Campo(inv, "Cantidad", 10000000);
    Campo(inv, "Existencia Deposito 1", 10000000);
    inv.post();
  }
  tr.commit();
  plat::Database::Release(carpeta);
}

// One invoice of 10 lines from the n-th stretch of products.
void LlenarFactura(TVentas &v, int n) {
  v.NuevoDocumento();
  v.AsignarCliente("C1");
  v.AsignarVendedor("V1");
  for (int i = 0; i < kLineas; ++i) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(Codigo((n * kLineas + i) % kProductos));
    l.OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
    l.AsignarCantidad(1);
  }
}

// Saved, or refused (the save raises what it would show).
bool Grabada(TVentas &v) {
  try {
    return v.Registrar();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

bool GrabarFactura(TVentas &v, int n) {
  LlenarFactura(v, n);
  return Grabada(v);
}

void Documento(benchmark::State &state, Motor *m) {
  if (m->carpeta.isEmpty()) {
    state.SkipWithError("sin servidor");
    return;
  }
  Usar(*m);
  TContextoInstalado contexto;
  contexto->RutaDatos = m->carpeta;
  contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  TFacturaBanco venta;
  if (!venta.AbrirTablas(m->carpeta)) {
    state.SkipWithError("tablas");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LlenarFactura(venta, n++);
    state.ResumeTiming();
    if (!Grabada(venta)) state.SkipWithError("no grabada");
  }
}

// 8 processes saving invoices together: the wall time from the start signal to the last one's
// end; items are the saves of all of them.
void Estaciones(benchmark::State &state, Motor *m) {
  if (m->carpeta.isEmpty()) {
    state.SkipWithError("sin servidor");
    return;
  }
  Usar(*m);
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir senales;
    const QString salida = senales.filePath("salida");
    std::vector<std::unique_ptr<QProcess>> hijos;
    for (int i = 0; i < kEstaciones; ++i) {
      auto p = std::make_unique<QProcess>();
      p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      p->start(QCoreApplication::applicationFilePath(),
               {"--estacion", m->carpeta, senales.filePath(QStringLiteral("listo%1").arg(i)), salida});
      hijos.push_back(std::move(p));
    }
    for (int i = 0; i < kEstaciones; ++i)
      while (!QFile::exists(senales.filePath(QStringLiteral("listo%1").arg(i))) &&
             hijos[i]->state() != QProcess::NotRunning)
        QThread::msleep(1);
    state.ResumeTiming();
    QFile(salida).open(QIODevice::WriteOnly);
    bool bien = true;
    for (auto &h : hijos) bien = h->waitForFinished(600000) && h->exitCode() == 0 && bien;
    state.PauseTiming();
    if (!bien) state.SkipWithError("una estación falló");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEstaciones * kFacturasPorEstacion);
}

// A station of the benchmark above: opens its tables, says so, waits for the start and saves.
int Estacion(const QString &carpeta, const QString &listo, const QString &salida) {
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  TFacturaBanco venta;
  if (!venta.AbrirTablas(carpeta)) return 1;
  QFile(listo).open(QIODevice::WriteOnly);
  while (!QFile::exists(salida)) QThread::msleep(1);
  for (int i = 0; i < kFacturasPorEstacion; ++i)
    if (!GrabarFactura(venta, i)) return 2;
  return 0;
}

// What the saves left, counted after the runs: invoices numbered from 1 without a gap, each with
// its 10 lines. Empty when it holds; else what is wrong.
std::string Huecos(const QString &carpeta) {
  plat::Table cab(carpeta, "TRVTAS"), lin(carpeta, "TRIVTAS");
  cab.open();
  lin.open();
  std::map<QString, int> lineas;
  for (lin.first(); !lin.eof(); lin.next()) ++lineas[TextoCampo(lin, "Documento")];
  QStringList numeros;
  for (cab.first(); !cab.eof(); cab.next()) numeros << TextoCampo(cab, "Documento");
  numeros.sort();
  std::string mal;
  for (int i = 0; i < numeros.size() && mal.empty(); ++i) {
    if (numeros[i] != RellenarCeros(QString::number(i + 1), 10))
      mal = "falta " + RellenarCeros(QString::number(i + 1), 10).toStdString();
    else if (lineas[numeros[i]] != kLineas)
      mal = numeros[i].toStdString() + " con " + std::to_string(lineas[numeros[i]]) + " líneas";
  }
  if (mal.empty() && int(lineas.size()) != numeros.size()) mal = "líneas sin encabezado";
  cab.close();
  lin.close();
  return mal;
}

BENCHMARK_CAPTURE(Documento, sqlite, &Sqlite())->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(Documento, pg, &Servidor())->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(Estaciones, sqlite, &Sqlite())->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(Estaciones, pg, &Servidor())->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  FijarFormatoNumerico();  // the figures are read by scripts: "." whatever the machine
  VigilarCentavosDeTodasLasTablas();  // the saves measured pass the money gate, as the program's do
  if (argc == 5 && std::string(argv[1]) == "--estacion")
    return Estacion(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
  benchmark::Initialize(&argc, argv);

  QTemporaryDir dir;
  Sqlite().registro = dir.filePath("sqlite.ini");
  EscribirRegistro(Sqlite().registro, QString());
  Sqlite().carpeta = dir.filePath("sqlite");
  Usar(Sqlite());
  CrearDatos(Sqlite().carpeta);

  plat::TestServer servidor;
  if (servidor.start()) {
    Servidor().registro = dir.filePath("pg.ini");
    EscribirRegistro(Servidor().registro, servidor.url());
    Servidor().carpeta = dir.filePath("pg");
    Usar(Servidor());
    CrearDatos(Servidor().carpeta);
  } else {
    std::fprintf(stderr, "sin servidor: %s\n", qPrintable(servidor.error()));
  }

  TInformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  benchmark::Shutdown();
  // Real time per iteration of the first run whose name starts so, in milliseconds.
  auto tiempo = [&](const std::string &inicio) {
    for (const auto &[nombre, ms] : informe.tiempos)
      if (nombre.rfind(inicio, 0) == 0) return ms;
    return 0.0;
  };
  const bool conServidor = !Servidor().carpeta.isEmpty();
  const double sq = tiempo("Documento/sqlite"), pg = tiempo("Documento/pg");
  if (conServidor && sq > 0 && pg > 0) std::printf("ratio: pg_documento %.2f\n", pg / sq);
  for (const char *motor : {"pg", "sqlite"}) {
    const double ms = tiempo(std::string("Estaciones/") + motor);
    if (ms > 0 && (conServidor || std::string(motor) == "sqlite"))
      std::printf("estaciones: %s %.1f\n", motor, kEstaciones * kFacturasPorEstacion / (ms / 1000.0));
  }
  // The figures stand only for saves that kept the numbering whole.
  int rotas = 0;
  for (const Motor *m : {&Servidor(), &Sqlite()}) {
    if (m->carpeta.isEmpty()) continue;
    Usar(*m);
    const std::string mal = Huecos(m->carpeta);
    std::printf("numeros: %s %s\n", m == &Sqlite() ? "sqlite" : "pg", mal.empty() ? "sin huecos" : mal.c_str());
    rotas += mal.empty() ? 0 : 1;
  }
  plat::Database::Release(Sqlite().carpeta);
  if (!Servidor().carpeta.isEmpty()) plat::Database::Release(Servidor().carpeta);
  return rotas ? 1 : 0;
}
