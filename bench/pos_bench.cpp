// The till over a 100,000-product table, driven through its screen offscreen with a customer
// display on a pseudo-terminal and a raw receipt printer writing to a file:
// - one scanned code (its text and Enter) to the line shown with the running total and the
//   display's bytes written, against the bare keyed read of the product row;
// - a 10-line sale paid in cash, from F9 on the payment page to the screen ready for the next
//   sale (save, display, drawer, printing).
// Prints "ratio: pos_escaneo <scan / bare read>" and "pos_venta <ms>" at the end.
#include <benchmark/benchmark.h>

#include "bench/informe_tiempos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/base/configuracion_impresion.h"
#include "core/devices/dispositivos.h"
#include "core/widgets/impresoras.h"
#include "platform/report/layoutfile.h"
#include "printing/layouts_predeterminados.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/inifile.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/punto_venta_form.h"

namespace {

// Fills a temporary data folder with a small shop and a large product table, opens the till on it
// and times the work by sending key events to its widgets. main leaves the folder, the
// pseudo-terminal and the form in three function-local statics that the benchmarks read, so it
// must set them before the run. The benchmarks share one form and its open sale: Escaneo empties
// the sale before it ends, because Venta starts from an empty grid. The reporter gathers the times
// by benchmark name, and main looks them up there for the closing figures.
constexpr int kProductos = 100000;

QString &Carpeta() {
  static QString c;
  return c;
}
// Stays -1 until main opens the terminal; Drenar reads nothing while it is negative.
int &Pty() {
  static int fd = -1;
  return fd;
}
TPuntoDeVentaForm *&Forma() {
  static TPuntoDeVentaForm *f = nullptr;
  return f;
}

// Seven digits padded with zeros, so 42 gives P0000042. The table's rows and the scans both take
// their codes from here, so an i below kProductos names an existing row.
QString Codigo(int i) { return QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')); }

// Discards what the display wrote. The descriptor is non-blocking, so read fails once the terminal
// is empty and the loop ends; a blocking one would hang here. Left unread, the output would pile
// up in the terminal's limited buffer.
void Drenar() {
  char buf[4096];
  while (Pty() >= 0 && ::read(Pty(), buf, sizeof buf) > 0) {
  }
}

void CrearDatos(const QString &carpeta) {
  for (int numero : {2465, 2935, 2985, 6630, 3130, 2430, 6535, 4055, 4068, 6580, 6555, 6520, 3470, 3550, 3620, 3700,
                     3260, 4010, 3300}) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
  // One transaction spans the inserts, so the 100,000 products share a single commit instead of
  // paying for one each.
  plat::Transaction tr(carpeta);
  plat::Table moneda(carpeta, "TBMONEDA");
  moneda.open();
  moneda.append();
  moneda.field("Id").setString("BS");
  moneda.field(NombreCampoAlmacenado("Factor cambio")).setFloat(1);
  moneda.post();
  plat::Table categoria(carpeta, "TBCATEGO");
  categoria.open();
  categoria.append();
  categoria.field("Id").setString("GEN");
  categoria.field(NombreCampoAlmacenado("Tipo comisión")).setString("1");
  categoria.post();
  plat::Table contador(carpeta, "TBCONTAD");
  contador.open();
  contador.append();
  contador.post();
  plat::Table cliente(carpeta, "TBCLIENT");
  cliente.open();
  cliente.append();
  cliente.field("Id").setString("C1");
  cliente.field("Nombre").setString("Cliente Uno");
  cliente.field(NombreCampoAlmacenado(QString::fromUtf8("Denominación fiscal"))).setString("CN");
  cliente.field(NombreCampoAlmacenado("Tipo de precio")).setString("1");
  cliente.post();
  plat::Table vendedor(carpeta, "TBVENDED");
  vendedor.open();
  vendedor.append();
  vendedor.field("Id").setString("V1");
  vendedor.field("Nombre").setString("Vendedor Uno");
  vendedor.post();
  plat::Table inv(carpeta, "TBINVENT");
  inv.open();
  // Prices run from 10 to 109: product 250 costs 10 + 50 = 60. The stock of 1,000,000 is far above
  // the 200 lines that Venta sells, so running out does not come into the measurement.
  for (int i = 0; i < kProductos; ++i) {
    inv.append();
    inv.field("Id").setString(Codigo(i));
    inv.field("Tipo").setString("P");
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Categoría"))).setString("GEN");
    inv.field("Moneda").setString("BS");
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Descripción"))).setString(QStringLiteral("Producto %1").arg(i));
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Precio máximo"))).setFloat(10 + i % 100);
    inv.field(NombreCampoAlmacenado("Impuesto")).setFloat(16);
    inv.field("Existencia Deposito 1").setFloat(1000000);
    inv.field("Cantidad").setFloat(1000000);
    inv.post();
  }
  tr.commit();
  // The same C1 and V1 created above and assigned by VaciarVenta; the three places must agree.
  plat::IniFile::Write(QDir(carpeta).filePath("control.ini"), "Descuento Facturas", "ClientePuntoVenta", "C1");
  plat::IniFile::Write(QDir(carpeta).filePath("control.ini"), "Descuento Facturas", "VendedorPuntoVenta", "V1");
}

// Keys as the keyboard sends them: press and release to the focused box.
void Tecla(QWidget *w, Qt::Key k, const QString &texto = QString()) {
  QKeyEvent p(QEvent::KeyPress, k, Qt::NoModifier, texto);
  // sendEvent runs the handlers before it returns, so the work a key sets off directly falls
  // inside the caller's timing.
  QApplication::sendEvent(w, &p);
  QKeyEvent r(QEvent::KeyRelease, k, Qt::NoModifier, texto);
  QApplication::sendEvent(w, &r);
}
void Texto(QWidget *w, const QString &t) {
  // Qt's codes for digits and capital letters equal their character codes: 'P' is 0x50, which is
  // Key_P. The event's text keeps the character as given.
  for (QChar c : t) Tecla(w, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
}

// Asked again before the Enter that follows a code, since handling keys can move the focus. With
// no focused widget it falls back to the grid's cell editor.
QWidget *Foco() {
  QWidget *w = QApplication::focusWidget();
  return w ? w : Forma()->ItemsGrid->InplaceEditor();
}

// Back to an empty first row (no save).
void VaciarVenta() {
  TPuntoDeVentaForm *f = Forma();
  // The new document comes first, so that the customer and seller go into it and not into the old
  // one; the screen is refreshed last, once the document is complete.
  f->Documento->NuevoDocumento();
  f->Documento->AsignarCliente("C1");
  f->Documento->AsignarVendedor("V1");
  f->ActualizarPantalla();
}

void Escaneo(benchmark::State &state) {
  // The same seed as in LecturaDirecta, so both start with the same sequence of product codes.
  std::mt19937 r(11);
  int lineas = 0;
  for (auto _ : state) {
    Texto(Foco(), Codigo(static_cast<int>(r() % kProductos)));
    Tecla(Foco(), Qt::Key_Return);
    benchmark::DoNotOptimize(Forma()->Monto->text());
    state.PauseTiming();
    Drenar();
    // Keeps the sale at 50 lines or fewer, so that the figure does not depend on an ever longer
    // grid. The 500 iterations empty it ten times, outside the timing.
    if (++lineas == 50) {
      VaciarVenta();
      lineas = 0;
    }
    state.ResumeTiming();
  }
  if (Forma()->ItemsGrid->RowCount() < 2) state.SkipWithError("no lines");
  VaciarVenta();
}

void LecturaDirecta(benchmark::State &state) {
  // The baseline: the statement is prepared once, and an iteration pays for making the code,
  // binding it, running the query and fetching the row.
  QSqlQuery q(plat::Database::Connection(Carpeta()));
  q.prepare(QStringLiteral("SELECT * FROM \"TBINVENT\" WHERE \"Id\" = ?"));
  std::mt19937 r(11);
  for (auto _ : state) {
    q.bindValue(0, Codigo(static_cast<int>(r() % kProductos)));
    q.exec();
    if (q.next()) benchmark::DoNotOptimize(q.value(0));
  }
}

// Typing the ten codes and the first F9 happen with the clock stopped; the second F9, which
// registers the sale, is what is timed. A registered sale leaves the grid empty for the next
// iteration.
void Venta(benchmark::State &state) {
  std::mt19937 r(7);
  TPuntoDeVentaForm *f = Forma();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 10; ++i) {
      Texto(Foco(), Codigo(static_cast<int>(r() % kProductos)));
      Tecla(Foco(), Qt::Key_Return);
    }
    Tecla(Foco(), Qt::Key_F9);  // to the payment page, cash filled with the total
    Drenar();
    // Page 1 is the payment page and page 0 the sale. SkipWithError does not leave the loop by
    // itself, hence the break.
    if (f->Paginas->currentIndex() != 1) {
      state.SkipWithError("no payment page");
      break;
    }
    state.ResumeTiming();
    Tecla(Foco(), Qt::Key_F9);
    // A registered sale shows as a return to page 0 with the grid at 2 rows, its count when the
    // sale is empty.
    if (f->Paginas->currentIndex() != 0 || f->ItemsGrid->RowCount() != 2) {
      state.SkipWithError("not registered");
      break;
    }
    state.PauseTiming();
    Drenar();
    state.ResumeTiming();
  }
}

// A fixed iteration count becomes part of the benchmark's name, as in "Escaneo/iterations:500".
// main looks the times up by that name, so a changed count must be changed there too.
BENCHMARK(Escaneo)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(LecturaDirecta)->Unit(benchmark::kMicrosecond);
BENCHMARK(Venta)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char **argv) {
  // Must precede QApplication, which picks its platform plugin when it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FijarFormatoNumerico();  // the figures are read by scripts: "." whatever the machine
  VigilarCentavosDeTodasLasTablas();  // the saves measured pass the money gate, as the program's do
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  Carpeta() = QDir(dir.path()).filePath("Datos");
  QDir().mkpath(Carpeta());
  CrearDatos(Carpeta());

  // The customer display on a pseudo-terminal whose other end is drained between iterations;
  // the receipt printer a raw file.
  Pty() = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The other end cannot be opened until it is granted and unlocked, so this comes before its path
  // is handed to the display's settings.
  if (Pty() < 0 || ::grantpt(Pty()) != 0 || ::unlockpt(Pty()) != 0) return 1;
  ::fcntl(Pty(), F_SETFL, ::fcntl(Pty(), F_GETFL) | O_NONBLOCK);
  const QString esclavo = QString::fromLocal8Bit(::ptsname(Pty()));
  const QString registro = QDir(dir.path()).filePath("Tarsel.ini");
  QFile f(registro);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  // The display is set to COM1, and COM1 is mapped to the pseudo-terminal's path, so the two
  // sections must use the same port name.
  f.write(QStringLiteral("[Tarsel\\Puertos]\nCOM1=%1\n[Tarsel\\Display]\nUsaDisplay=SI\nPuerto=COM1\nBaudios=9600\n"
                         "Bit_Dato=8\nParidad=0\nBit_Parada=1\n")
              .arg(esclavo)
              .toUtf8());
  f.close();
  qputenv("TARSEL_REGISTRO", registro.toLocal8Bit());
  qputenv("TARSEL_IMPRESORAS", QStringLiteral("Ticket=raw:%1").arg(QDir(dir.path()).filePath("ticket.txt")).toLocal8Bit());

  TContextoInstalado contexto;
  contexto->RutaDatos = Carpeta();
  contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
  contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  TUsuario usuario;
  // The context holds a plain pointer to this local, which is why main clears it before returning.
  contexto->Usuario = &usuario;
  qputenv("TARSEL_MENSAJES", QDir(dir.path()).filePath("mensajes.txt").toLocal8Bit());
  InstalarLayoutsPredeterminados(contexto->RutaReportes, Carpeta());
  const QString control = QDir(Carpeta()).filePath("control.ini");
  plat::IniFile::Write(control, "Emulaciones DOS", "1", "Epson LX");
  // The section name "Epson LX" must match the emulation listed above and the one given to the
  // ticket below. Some keys have accents, hence fromUtf8.
  for (const auto &[clave, valor] : {std::pair{"ProcesoImpresión", "EPSON"}, {"TipoLetras", "3=8,10,12"},
                                     {"TamañoLetras", "17.14,12,10"}, {"TipoLetra1", "27 33 4"}, {"TipoLetra2", "27 33 1"},
                                     {"TipoLetra3", "27 33 0"}, {"ActivaNegrita", "8"}, {"InicializarImpresion", "27 64"},
                                     {"SaltoPágina", "12"}})
    plat::IniFile::Write(control, "Epson LX", QString::fromUtf8(clave), QString::fromUtf8(valor));
  {
    // The ticket in text mode on the raw printer, as a receipt printer prints it.
    const QString formato = QDir(contexto->RutaReportes).filePath("FACTPV.QR2");
    // Loads the installed ticket layout, changes its print settings and saves it over the same
    // file, so the layouts must be installed before this.
    rpt::Report r;
    ConfiguracionImpresion c;
    if (!CargarReporte(formato, r, c)) return 1;
    c.FijarModoTexto(true);
    c.FijarEmulacion("Epson LX");
    if (!rpt::LayoutFile::save(formato, r, [&] { return BloqueImpresion(c); })) return 1;
  }
  AbrirDisplay();
  auto *doc = new TPuntodeVenta;
  // An empty function stands for the drawer, so no device is driven and its share of the sale's
  // time is next to nothing.
  doc->Gaveta = [] {};
  if (!EjecutarPuntoVenta(doc, nullptr)) return 1;
  // The form is not handed back by the call that opens it, so it is looked for among the
  // application's top-level windows.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *pv = qobject_cast<TPuntoDeVentaForm *>(w)) Forma() = pv;
  if (!Forma()) return 1;
  Forma()->activateWindow();
  QApplication::processEvents();
  Drenar();

  TInformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  const double escaneo = informe.tiempos["Escaneo/iterations:500"];
  const double directo = informe.tiempos["LecturaDirecta"];
  // Both times are in microseconds, so they divide directly: 900 against 30 prints 30.00. A run
  // filtered to leave out the bare read has 0 here and prints no ratio.
  if (directo > 0) std::printf("ratio: pos_escaneo %.2f\n", escaneo / directo);
  std::printf("pos_escaneo_ms %.3f\n", escaneo / 1000.0);
  std::printf("pos_venta %.2f ms\n", informe.tiempos["Venta/iterations:20"]);
  Forma()->Documento->Lineas.Limpiar();
  // The form goes while the display, the user and the database connection it worked with are still
  // there.
  delete Forma();
  CerrarDisplay();
  contexto->Usuario = nullptr;
  plat::Database::Release(Carpeta());
  ::close(Pty());
  return 0;
}
