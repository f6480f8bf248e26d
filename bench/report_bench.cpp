// The report engine against bare QPainter on the same pages.
//
// A listing of 2,000 rows (page header, a detail of six fields with two masked amounts, a group
// on a field with a SUM footer, a page footer "Página N de M") rendered to PDF through the engine,
// against the same texts and lines painted straight into QPdfWriter with QPainter. Prints, after
// Google Benchmark's table:
//   pages per second of each, for 200 and 2,000 rows;
//   peak memory (VmHWM) of an engine run of 200 and of 2,000 rows, and its growth per added page;
//   ratio: report_pdf <engine time / bare time>   (target: at most 2)
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>

#include "core/base/formato_numerico.h"
#include "platform/report/datasource.h"
#include "platform/report/paint.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"

namespace {

// Lays out the same listing twice, once as a report definition rendered by the engine and once by
// hand with QPainter, and compares time and memory. Both sides take their rows from Rows and their
// band heights from these constants, so a change to one layout has to be made in the other. Time
// runs either side and leaves its mean seconds and page count in Out under keys such as
// "engine/200", from which main prints the speeds and the ratio. The memory figures come from
// separate engine runs made afterwards.
constexpr double kHeader = 40, kDetail = 16, kGroupHeader = 20, kGroupFooter = 20, kFooter = 20;
// Pixels per millimetre at 96 dots per inch: a 10 mm margin is about 37.8 pixels.
constexpr double kPx = 96.0 / 25.4;

// Keyed by side and row count, as in "bare/2000"; Time writes the entries and main reads them.
struct Results {
  std::map<std::string, double> seconds;  // per run
  std::map<std::string, int> pages;
};

Results &Out() {
  static Results r;
  return r;
}

QString &Folder() {
  static QString f;
  return f;
}

struct Row {
  QString code, description, group;
  double quantity, price, total;
};

// The rows depend on i alone, so both sides and repeated runs get the same data. Row 30 has
// quantity 1 + 2 = 3, price 10.5 + 110 / 4 = 38, total 114 and group "Grupo 001". Groups are 25
// rows long and contiguous, which the grouping on both sides relies on.
QList<Row> Rows(int n) {
  QList<Row> rows;
  for (int i = 0; i < n; ++i) {
    const double q = 1 + i % 7, p = 10.5 + (i * 37 % 1000) / 4.0;
    rows.append({QString("P%1").arg(i, 6, 10, QChar('0')), QString("Artículo de prueba número %1").arg(i),
                 QString("Grupo %1").arg(i / 25, 3, 10, QChar('0')), q, p, q * p});
  }
  return rows;
}

void Build(rpt::Report &r, const QList<Row> &rows) {
  r.title = "Listado de artículos";
  r.page.paper = rpt::PaperSize::Letter;
  r.dataSetName = "A";
  QList<QVariantList> data;
  for (const Row &x : rows) data.append({x.code, x.description, x.group, x.quantity, x.price, x.total});
  // The field names must follow the order of the values appended above, since the two lists are
  // matched by position.
  r.addDataSet("A")->setSource(std::make_unique<rpt::ListSource>(
      QStringList{"Código", "Descripción", "Grupo", "Cantidad", "Precio", "Total"}, data));
  const auto text = [](rpt::Band *b, rpt::TextControl *c, double x, double w, rpt::Alignment a) {
    (void)b;
    // Common placing for the controls. Top 1 and height 14 fit the 16-pixel detail band, and
    // BareRun's cell uses the same figures.
    c->left = x;
    c->top = 1;
    c->width = w;
    c->height = 14;
    c->alignment = a;
    c->font.size = 8;
  };
  auto *h = r.addBand(rpt::BandType::PageHeader, "H", kHeader);
  h->frame.bottom = true;
  int i = 0;
  for (const char *t : {"Código", "Descripción", "Grupo", "Cantidad", "Precio", "Total"}) {
    auto *l = h->add<rpt::Label>(QString("L%1").arg(i));
    l->caption = t;
    // Columns start 115 apart and are 110 wide, leaving a gap of 5. Column 3 starts at 10 + 345 =
    // 355 and is the first to be right-aligned, as it holds numbers.
    text(h, l, 10 + i * 115, 110, i >= 3 ? rpt::Alignment::Right : rpt::Alignment::Left);
    // Set after the call to text, which puts top at 1; the other way round the titles would move
    // to the top of the band.
    l->top = 20;
    ++i;
  }
  auto *gh = r.addBand(rpt::BandType::GroupHeader, "GH", kGroupHeader);
  gh->expression = "A.Grupo";
  // Linked by name: this must match the name of the footer band added further down.
  gh->footerBand = "GF";
  auto *ge = gh->add<rpt::DBText>("G");
  ge->dataSet = "A";
  ge->dataField = "Grupo";
  text(gh, ge, 10, 300, rpt::Alignment::Left);
  auto *d = r.addBand(rpt::BandType::Detail, "D", kDetail);
  i = 0;
  for (const char *f : {"Código", "Descripción", "Grupo", "Cantidad", "Precio", "Total"}) {
    auto *c = d->add<rpt::DBText>(QString("F%1").arg(i));
    c->dataSet = "A";
    c->dataField = f;
    // Price and total are masked, the quantity is not; BareRun makes the same distinction with
    // money and QString::number.
    if (i >= 4) c->displayMask = "#,##0.00;-#,##0.00";
    text(d, c, 10 + i * 115, 110, i >= 3 ? rpt::Alignment::Right : rpt::Alignment::Left);
    ++i;
  }
  auto *gf = r.addBand(rpt::BandType::GroupFooter, "GF", kGroupFooter);
  gf->frame.top = true;
  auto *s = gf->add<rpt::Expr>("S");
  s->expression = "SUM(A.Total)";
  s->mask = "#,##0.00;-#,##0.00";
  // Starts the sum again for the next group; otherwise the footers would show a running total.
  // BareRun does this by setting sum to 0.
  s->resetAfterPrint = true;
  text(gf, s, 10 + 5 * 115, 110, rpt::Alignment::Right);
  auto *f = r.addBand(rpt::BandType::PageFooter, "F", kFooter);
  auto *p = f->add<rpt::Expr>("P");
  p->expression = "'Página ' + PAGENUMBER + ' de ' + PAGECOUNT";
  text(f, p, 500, 200, rpt::Alignment::Right);
}

// Rendering and writing the PDF both fall inside the time. The count returned is that of the
// rendered pages, not something the sink reports.
int EngineRun(int n, const QString &file) {
  rpt::Report r;
  Build(r, Rows(n));
  const rpt::RenderedReport pages = rpt::Render(r);
  rpt::PdfSink sink(file);
  if (!rpt::SendPages(pages, sink, {})) std::fprintf(stderr, "%s\n", qPrintable(sink.errorText()));
  return static_cast<int>(pages.pages.size());
}

// The same pages without the engine: the positions worked out here, texts and lines drawn as
// they come.
int BareRun(int n, const QString &file) {
  const QList<Row> rows = Rows(n);
  // Letter comes to about 816 by 1056 pixels, the unit used for the positions below.
  const QSizeF sheet = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter) * kPx;
  const double top = 10 * kPx, bottom = sheet.height() - 10 * kPx, left = 10 * kPx;
  const double limit = bottom - kFooter;
  const QLocale num(QLocale::English);
  // English grouping with two decimals, to match the engine's mask: 1234.5 becomes 1,234.50.
  const auto money = [&](double v) { return num.toString(v, 'f', 2); };
  // One pass to count the pages, one to paint them.
  struct Item {
    int page;
    double y;
    int kind;  // 0 group header, 1 detail, 2 group footer
    int row;
    double sum;
  };
  QList<Item> items;
  int page = 1;
  double y = top + kHeader;
  // Starts a new page when the item would run into the footer. About 920 pixels are usable and a
  // full group takes 20 + 25 * 16 + 20 = 440, so page 1 holds two groups, the third group's header
  // and one of its details; the next detail would pass the limit and opens page 2.
  const auto place = [&](double h, int kind, int row, double sum) {
    if (y + h > limit) {
      ++page;
      y = top + kHeader;
    }
    items.append({page, y, kind, row, sum});
    y += h;
  };
  double sum = 0;
  for (int i = 0; i < rows.size(); ++i) {
    // The test on i comes first, so row -1 is not read. On a change the old group's footer is
    // placed with its sum before the sum is cleared for the new group.
    if (i == 0 || rows[i].group != rows[i - 1].group) {
      if (i > 0) {
        place(kGroupFooter, 2, i - 1, sum);
        sum = 0;
      }
      place(kGroupHeader, 0, i, 0);
    }
    sum += rows[i].total;
    place(kDetail, 1, i, 0);
  }
  // The loop closes a group when the next one begins, so the last group has to be closed here.
  place(kGroupFooter, 2, rows.size() - 1, sum);
  const int pages = page;

  QPdfWriter w(file);
  w.setResolution(600);
  w.setPageSize(QPageSize(QPageSize::Letter));
  // No margins in the writer, because left and top already include them; with both, the content
  // would be shifted twice.
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&w);
  // One unit becomes 600 / 96 = 6.25 device dots, so the drawing below can use the same pixels as
  // the report.
  p.scale(600 / 96.0, 600 / 96.0);
  rpt::Font f8;
  f8.size = 8;
  // The engine's own font conversion, so both sides draw with the same font.
  const QFont font = rpt::PaintFont(f8, &w);
  p.setFont(font);
  const auto cell = [&](double x, double yy, const QString &t, bool right) {
    p.drawText(QRectF(left + x, yy + 1, 110, 14), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, t);
  };
  const char *titles[] = {"Código", "Descripción", "Grupo", "Cantidad", "Precio", "Total"};
  int current = 0;
  const auto footer = [&](int pg) {
    p.drawText(QRectF(left + 500, bottom - kFooter + 1, 200, 14), Qt::AlignRight | Qt::AlignTop,
               QString("Página %1 de %2").arg(pg).arg(pages));
  };
  const auto header = [&] {
    for (int i = 0; i < 6; ++i) cell(10 + i * 115, top + 20, QString::fromUtf8(titles[i]), i >= 3);
    p.drawLine(QPointF(left, top + kHeader), QPointF(sheet.width() - left, top + kHeader));
  };
  for (const Item &it : items) {
    // A page's footer is painted before newPage, since the painter cannot go back to a finished
    // page. current is 0 until the first page, which therefore has no footer to close.
    if (it.page != current) {
      if (current) {
        footer(current);
        w.newPage();
      }
      current = it.page;
      header();
    }
    const Row &r = rows[it.row];
    if (it.kind == 0) {
      cell(10, it.y, r.group, false);
    } else if (it.kind == 1) {
      cell(10, it.y, r.code, false);
      cell(125, it.y, r.description, false);
      cell(240, it.y, r.group, false);
      cell(355, it.y, QString::number(r.quantity), true);
      cell(470, it.y, money(r.price), true);
      cell(585, it.y, money(r.total), true);
    } else {
      p.drawLine(QPointF(left, it.y), QPointF(sheet.width() - left, it.y));
      cell(585, it.y, money(it.sum), true);
    }
  }
  // The loop paints a footer on a change of page, which the last page does not have.
  footer(current);
  p.end();
  return pages;
}

// Takes its own wall-clock mean as well as the library's, so that main has plain seconds by key
// after the table is printed.
void Time(benchmark::State &state, const char *name, int (*run)(int, const QString &)) {
  const int n = static_cast<int>(state.range(0));
  const QString file = Folder() + QString("/%1-%2.pdf").arg(name).arg(n);
  double total = 0;
  int pages = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    pages = run(n, file);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const std::string key = std::string(name) + "/" + std::to_string(n);
  Out().seconds[key] = total / double(state.iterations());
  Out().pages[key] = pages;
  state.counters["pages"] = pages;
}

void EnginePdf(benchmark::State &s) { Time(s, "engine", EngineRun); }
void BarePdf(benchmark::State &s) { Time(s, "bare", BareRun); }

BENCHMARK(EnginePdf)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BarePdf)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak resident memory since the last reset, in kB.
long PeakKb() {
  QFile f("/proc/self/status");
  // The line reads like "VmHWM:   51234 kB": the label is cut, the spaces trimmed and the first
  // word converted. Gives -1 where the file or the line is missing.
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}
void ResetPeak() {
  // On Linux, writing 5 here lowers the recorded peak to the memory in use now. Without it, the
  // small run would report the peak left by the earlier benchmarks.
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace

int main(int argc, char **argv) {
  // A platform already chosen in the environment is respected.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratios are read by scripts: "." whatever the machine
  QTemporaryDir dir;
  Folder() = dir.path();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto &o = Out();
  for (int n : {200, 2000}) {
    const std::string e = "engine/" + std::to_string(n), b = "bare/" + std::to_string(n);
    // count is tested before [], which would insert a zero for a benchmark left out by a filter.
    if (o.seconds.count(e) && o.seconds[e] > 0 && o.seconds.count(b) && o.seconds[b] > 0)
      std::printf("pages per second, %d rows: engine %.1f, bare %.1f (%d pages)\n", n, o.pages[e] / o.seconds[e],
                  o.pages[b] / o.seconds[b], o.pages[e]);
  }
  // Memory: one engine run of each size after resetting the peak. What matters is the growth
  // per added page between the two sizes, which must stay near the first run's per-page cost.
  long peak[2] = {0, 0};
  int pages[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    ResetPeak();
    pages[k] = EngineRun(k == 0 ? 200 : 2000, dir.filePath("memoria.pdf"));
    peak[k] = PeakKb();
    std::printf("peak memory, %d rows: %ld kB (%d pages)\n", k == 0 ? 200 : 2000, peak[k], pages[k]);
  }
  // Guards the division. Peaks of 60,000 and 69,000 kB over 4 and 40 pages would give 9,000 / 36 =
  // 250 kB per added page.
  if (pages[1] > pages[0])
    std::printf("memory growth: %.1f kB per added page\n", double(peak[1] - peak[0]) / (pages[1] - pages[0]));
  if (o.seconds.count("engine/2000") && o.seconds.count("bare/2000") && o.seconds["bare/2000"] > 0)
    std::printf("ratio: report_pdf %.2f\n", o.seconds["engine/2000"] / o.seconds["bare/2000"]);
  return 0;
}
