#include "platform/report/textmode.h"

#include <QByteArrayView>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

#include "platform/codepage.h"
#include "platform/report/rawprint.h"

namespace rpt {
namespace {

// Widths are sums of fractions of an inch: compare with a margin so that twelve columns of
// 1/12 inch reach exactly one inch.
constexpr double kEps = 1e-9;

// Places on the page: tenths of a millimetre (the filter's texts), layout pixels (band frames).
constexpr double kTenthsPerInch = 254.0;
constexpr double kPixelsPerInch = 96.0;

// A line of the printer's paper, six to the inch: the one rule from a place or a height on the
// page to the printer's lines, and back. Places are in inches from the sheet's top.
struct PaperLine {
  static constexpr double kPerInch = 6.0;
  // The line a place falls on; a place half-way between two goes to the even one.
  static int At(double inches) { return RoundEven(inches * kPerInch); }
  // How many whole lines a height holds.
  static int In(double inches) { return static_cast<int>(std::floor(inches * kPerInch + kEps)); }
  // Where a line starts.
  static double Start(int line) { return line / kPerInch; }
};

int TenthsOf(double inches) { return qRound(inches * kTenthsPerInch); }

// IBM kind: characters per inch of pitches 1 to 6 when the settings give none.
constexpr int kCpiIbm[7] = {0, 10, 12, 17, 20, 5, 6};

bool MatchAt(const QByteArray &line, qsizetype pos, const QByteArray &seq) {
  return !seq.isEmpty() && QByteArrayView(line).sliced(pos).startsWith(seq);
}

// Throws nothing: a bad item leaves `ok` false and the rest is ignored by the caller.
QByteArray Seq(const plat::IniDocument &s, const QString &section, const QString &key, bool &ok) {
  QByteArray out;
  if (!DecodeSequence(s.value(section, key), out)) ok = false;
  return out;
}

bool WholeNumber(const QString &text, int &v) {
  bool ok = false;
  v = text.trimmed().toInt(&ok);
  return ok;
}

bool Number(const QString &text, double &v) {
  bool ok = false;
  v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v);
}

void ReadIbm(const plat::IniDocument &s, const QString &sec, DosEmulation &e, bool &ok) {
  e.on[1] = Seq(s, sec, QStringLiteral("Letra10cpi"), ok);
  e.on[2] = Seq(s, sec, QStringLiteral("Letra12cpi"), ok);
  e.on[3] = e.on[4] = Seq(s, sec, QStringLiteral("ActivaComprimida"), ok);
  e.off[3] = e.off[4] = Seq(s, sec, QStringLiteral("DesactivaComprimida"), ok);
  e.on[5] = e.on[6] = Seq(s, sec, QStringLiteral("ActivaExpandida"), ok);
  e.off[5] = e.off[6] = Seq(s, sec, QStringLiteral("DesactivaExpandida"), ok);
  e.on[7] = Seq(s, sec, QStringLiteral("ActivaNegrita"), ok);
  e.off[7] = Seq(s, sec, QStringLiteral("DesactivaNegrita"), ok);
  e.on[8] = Seq(s, sec, QStringLiteral("ActivaSubrayado"), ok);
  e.off[8] = Seq(s, sec, QStringLiteral("DesactivaSubrayado"), ok);
  e.on[9] = Seq(s, sec, QStringLiteral("ActivaItalica"), ok);
  e.off[9] = Seq(s, sec, QStringLiteral("DesactivaItalica"), ok);
  e.on[10] = e.initialize = Seq(s, sec, QStringLiteral("InicializarImpresion"), ok);
  e.on[11] = e.finish = Seq(s, sec, QStringLiteral("FinalizarImpresion"), ok);
  const QString feed = s.value(sec, QStringLiteral("SaltoPágina"));
  if (feed.trimmed().toUpper() != QStringLiteral("MANUAL"))
    e.on[12] = e.pageFeed = Seq(s, sec, QStringLiteral("SaltoPágina"), ok);
  e.on[13] = e.pageLength = Seq(s, sec, QStringLiteral("LargoPágina"), ok);

  e.width[0] = 0;
  for (int k = 1; k <= 6; ++k) e.width[k] = 1.0 / kCpiIbm[k];
  // Without the key (or with nothing after it) every pitch keeps its usual width.
  const QString widthList = s.value(sec, QStringLiteral("TamañoLetras"));
  if (widthList.trimmed().isEmpty()) return;
  const QStringList items = widthList.split(QLatin1Char(','));
  std::array<double, 7> w = e.width;
  // A short list leaves the pitches it does not reach at their usual widths.
  for (int k = 1; k <= 6 && k <= items.size(); ++k) {
    const QString item = items[k - 1].trimmed();
    int cpi = 0;
    if (item.isEmpty()) {
      w[k] = 0;
    } else if (WholeNumber(item, cpi)) {
      w[k] = cpi > 0 ? 1.0 / cpi : 0;
    } else {
      return;  // not a whole number: every pitch keeps its usual width
    }
  }
  e.width = w;
}

void ReadEpson(const plat::IniDocument &s, const QString &sec, DosEmulation &e, bool &ok) {
  const QString kinds = s.value(sec, QStringLiteral("TipoLetras"));
  const qsizetype equals = kinds.indexOf(QLatin1Char('='));
  int n = 0;
  if (!WholeNumber(kinds.left(equals < 0 ? kinds.size() : equals), n)) n = 0;
  const QStringList sizes = equals < 0 ? QStringList() : kinds.mid(equals + 1).split(QLatin1Char(','));
  const QStringList cpis = s.value(sec, QStringLiteral("TamañoLetras")).split(QLatin1Char(','));
  for (int i = 1; i <= n; ++i) {
    DosEmulation::Font f;
    double cpi = 0;
    // An item whose size or width is not a number is left out.
    if (i > sizes.size() || i > cpis.size() || !Number(sizes[i - 1], f.size) || !Number(cpis[i - 1], cpi) ||
        cpi <= 0)
      continue;
    f.width = 1.0 / cpi;
    f.sequence = Seq(s, sec, QStringLiteral("TipoLetra%1").arg(i), ok);
    e.fonts << f;
  }
  if (e.fonts.isEmpty()) {
    DosEmulation::Font f;
    f.size = 72;
    f.width = 1.0 / 17.0;
    f.sequence = QByteArray("\x1b\x21\x00", 3);
    e.fonts << f;
  }
  int v = 0;
  e.bold = WholeNumber(s.value(sec, QStringLiteral("ActivaNegrita")), v) ? v : 0;
  e.underline = WholeNumber(s.value(sec, QStringLiteral("ActivaSubrayado")), v) ? v : 0;
  e.italic = WholeNumber(s.value(sec, QStringLiteral("ActivaItalica")), v) ? v : 0;
  e.initialize = Seq(s, sec, QStringLiteral("InicializarImpresion"), ok);
  e.finish = Seq(s, sec, QStringLiteral("FinalizarImpresion"), ok);
  e.pageFeed = Seq(s, sec, QStringLiteral("SaltoPágina"), ok);
  e.pageLength = Seq(s, sec, QStringLiteral("LargoPágina"), ok);
}

// EPSON: a font's sequence read from the line selects that font when the byte standing for its
// mode byte is the mode byte plus any of the style values, so plain pica (mode 0) is told apart
// from the other fonts and a bold font is still that font.
bool ModeMatches(const DosEmulation &e, uchar b, uchar m) {
  const int styles[3] = {e.bold, e.underline, e.italic};
  for (int mask = 0; mask < 8; ++mask) {
    int v = m;
    for (int k = 0; k < 3; ++k)
      if (mask & (1 << k)) v += styles[k];
    if ((v & 0xFF) == b) return true;
  }
  return false;
}

int EpsonMatch(const DosEmulation &e, const QByteArray &line, qsizetype pos) {
  for (int j = 0; j < e.fonts.size(); ++j) {
    const QByteArray &s = e.fonts[j].sequence;
    if (s.isEmpty() || pos + s.size() > line.size()) continue;
    if (QByteArrayView(line).sliced(pos, s.size() - 1) != QByteArrayView(s).first(s.size() - 1)) continue;
    if (ModeMatches(e, static_cast<uchar>(line[pos + s.size() - 1]), static_cast<uchar>(s.back()))) return j;
  }
  return -1;
}

// Control characters inside a text would break the line apart on the printer.
// A text that reaches a place already written to keeps the columns it owns: a short one is
// padded with blanks, a long one overwrites what stood there instead of pushing it right.
void FitToColumns(QByteArray &text, QByteArray &line, qsizetype pos, qsizetype start, int columns) {
  if (text.size() < columns) {
    text.append(QByteArray(columns - text.size(), ' '));
  } else if (text.size() > columns) {
    const qsizetype extra = pos - (start + text.size());
    if (extra > 0) line.remove(pos, extra);
  }
}

// A text wider than its box at its pitch may run on over blanks, but not over another text
// printed past the box: that one's box holds it, so it keeps its characters and the wider text
// is cut at its first character. Without a box (frame lines) nothing limits the text.
double BoxLimit(int left, int right, double end) { return right > left ? right / kTenthsPerInch : end; }

// The text keeps only the `columns` it found free before another text: those columns' blanks
// (at `free`) make room for it, the sequences among them stay for the text after it.
void Truncate(QByteArray &text, QByteArray &line, const QList<qsizetype> &free) {
  if (text.size() > free.size()) text.truncate(free.size());
  for (qsizetype k = free.size() - 1; k >= 0; --k) line.remove(free[k], 1);
}

QByteArray PrintableOnly(QByteArray t) {
  for (char &c : t)
    if (static_cast<uchar>(c) < 32) c = ' ';
  return t;
}

// A text never prints over another, and a blank always stays between a label and an amount. An
// amount (a right-aligned text) wins over a label or a name, whose tail gives way; between two
// texts aligned alike that overlap, the one its box does not hold gives way, else the one on the
// left loses its tail. The loser's characters too close to the winner become blanks, or the new
// text is cut.
// `blankOut(from, to)` turns the characters printed from `from` to `to` into blanks.
void MakeRoom(QList<PlacedText> &placed, QByteArray &text, double &L, double wt, double box0, double box1, bool right,
             const std::function<void(double, double)> &blankOut) {
  for (qsizetype s = 0; s < placed.size() && !text.isEmpty();) {
    PlacedText &o = placed[s];
    const double fin = L + text.size() * wt;
    const double gap = std::min(wt, o.width);
    const bool overlaps = o.x1 > L + kEps && fin > o.x0 + kEps;
    // Two amounts (or two labels) side by side in their own boxes are left as they were laid out.
    if (o.x1 + gap <= L + kEps || fin + gap <= o.x0 + kEps || (!overlaps && right == o.right)) {
      ++s;
      continue;
    }
    // Half a character of leeway: texts start on the line's columns, not exactly at their box.
    const bool newOutside = L < box0 - wt / 2 || fin > box1 + wt / 2;
    const bool otherOutside = o.x0 < o.box0 - o.width / 2 || o.x1 > o.box1 + o.width / 2;
    // Two texts aligned alike whose boxes overlap and hold them: as they were laid out.
    if (right == o.right && !newOutside && !otherOutside) {
      ++s;
      continue;
    }
    bool newGivesWay = L < o.x0;
    if (right != o.right) newGivesWay = !right;
    else if (newOutside != otherOutside) newGivesWay = newOutside;
    if (newGivesWay) {
      if (L < o.x0) {
        text.truncate(std::max<qsizetype>(0, static_cast<qsizetype>(std::floor((o.x0 - wt - L) / wt + kEps))));
      } else {
        const qsizetype k = static_cast<qsizetype>(std::ceil((o.x1 + wt - L) / wt - kEps));
        text.remove(0, std::min(k, text.size()));
        L += k * wt;
      }
      ++s;
      continue;
    }
    double x0 = o.x0, x1 = o.x1;
    if (o.x0 < L)
      x1 = o.x0 + std::max(0.0, std::floor((L - o.width - o.x0) / o.width + kEps)) * o.width;
    else
      x0 = o.x0 + std::ceil((fin + o.width - o.x0) / o.width - kEps) * o.width;
    if (o.x0 < L) {
      blankOut(x1, o.x1);
      o.x1 = x1;
    } else {
      blankOut(o.x0, x0);
      o.x0 = x0;
    }
    if (o.x1 <= o.x0 + kEps)
      placed.removeAt(s);
    else
      ++s;
  }
}

// How far from a place a sum of letters' widths may end and still be taken for it: the widths
// the settings give are rounded (17.14 characters to the inch for 120/7).
constexpr double kHolgura = 0.0005;

// The blanks that lead from a line's end `x`, where letters of width `wa` stopped, to a text of
// letters `wt` placed at `l`: `last` blanks of the line's letters, `extra` of the letters
// `otras[cual]` the printer also has (none when `cual` < 0), then `own` of the text's, and where
// the text then starts, as near `l` as they reach without passing it. `alinear`: the text starts
// where a line printed in its own letters all along would start it (the first of its columns at
// or before `l`), so that after narrower letters (a long description) the figures of a row end
// where every other row's do; without it, `l` is a place found so already.
struct Blancos {
  int last = 0, extra = 0, own = 0;
  int cual = -1;
  double end = 0;
};
Blancos BlancosHasta(double x, double l, double wa, double wt, bool alinear, const QList<double> &otras = {}) {
  if (wa <= 0 || l <= x + kEps) return {0, 0, 0, -1, x};
  if (wt <= 0 || std::abs(wa - wt) < kEps) {
    const int k = static_cast<int>(std::trunc((l - x) / wa + kEps));
    return {k, 0, 0, -1, x + k * wa};
  }
  const double hueco = std::max(0.0, (alinear ? std::trunc((l + kHolgura) / wt) * wt : l) - x);
  // The most of the gap the blanks fill, with the fewest of them.
  Blancos mejor{static_cast<int>(std::trunc(hueco / wa + kEps)), 0, 0, -1, 0};
  double lleno = mejor.last * wa;
  for (qsizetype c = -1; c < otras.size(); ++c) {
    const double we = c < 0 ? 0.0 : otras[c];
    if (c >= 0 && we <= 0) continue;
    for (int e = 0; e == 0 || (c >= 0 && e * we <= hueco + kHolgura); ++e)
      for (int a = 0; e * we + a * wa <= hueco + kHolgura; ++a) {
        const int b = static_cast<int>(std::floor((hueco - e * we - a * wa + kHolgura) / wt));
        if (b < 0) continue;
        const double suma = e * we + a * wa + b * wt;
        const bool mas = suma > lleno + kHolgura;
        const bool menos = std::abs(suma - lleno) <= kHolgura && e + a + b < mejor.last + mejor.extra + mejor.own;
        if (mas || menos) {
          mejor = {a, e, b, e > 0 ? static_cast<int>(c) : -1, 0};
          lleno = suma;
        }
      }
  }
  if (mejor.cual < 0) mejor.extra = 0;
  mejor.end = x + mejor.last * wa + (mejor.cual >= 0 ? mejor.extra * otras[mejor.cual] : 0.0) + mejor.own * wt;
  return mejor;
}

// EPSON: the widths of the fonts other than `f` and `q` that the printer selects by a sequence of
// their own, and their indexes.
std::pair<QList<double>, QList<int>> OtrasLetras(const DosEmulation &e, int f, int q) {
  std::pair<QList<double>, QList<int>> out;
  for (int j = 0; j < e.fonts.size(); ++j)
    if (j != f && j != q && e.fonts[j].width > 0 && !e.fonts[j].sequence.isEmpty()) {
      out.first << e.fonts[j].width;
      out.second << j;
    }
  return out;
}

}  // namespace

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QStringList DosEmulationNames(const plat::IniDocument &settings, const QString &listSection) {
  QStringList out;
  for (const QString &k : settings.keys(listSection)) {
    const QString v = settings.value(listSection, k);
    if (!v.isEmpty()) out << v;
  }
  return out;
}

bool DecodeSequence(const QString &text, QByteArray &out) {
  out.clear();
  for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int v = item.toInt(&ok);
    if (!ok || v < 0 || v > 255) return false;
    out.append(static_cast<char>(v));
  }
  return true;
}

DosEmulationStatus ReadDosEmulation(const plat::IniDocument &settings, const QString &listSection, const QString &name,
                                    DosEmulation &out) {
  out = DosEmulation();
  bool listed = false;
  for (const QString &k : settings.keys(listSection))
    if (settings.value(listSection, k) == name) {
      listed = true;
      break;
    }
  if (!listed) return DosEmulationStatus::Unknown;
  const QString kind = settings.value(name, QStringLiteral("ProcesoImpresión")).trimmed().toUpper();
  bool ok = true;
  if (kind == QStringLiteral("IBM") || kind == QStringLiteral("1")) {
    out.kind = DosEmulation::Kind::Ibm;
    ReadIbm(settings, name, out, ok);
  } else if (kind == QStringLiteral("EPSON") || kind == QStringLiteral("2")) {
    out.kind = DosEmulation::Kind::Epson;
    ReadEpson(settings, name, out, ok);
  } else {
    return DosEmulationStatus::Unknown;
  }
  return ok ? DosEmulationStatus::Ok : DosEmulationStatus::BadSequence;
}

int IbmPitch(int points) {
  if (points >= 1 && points <= 7) return 4;
  if (points >= 8 && points <= 9) return 3;
  if (points >= 10 && points <= 11) return 2;
  if (points >= 12 && points <= 13) return 1;
  if (points >= 14 && points <= 15) return 6;
  return 5;
}

int EpsonFont(const QList<DosEmulation::Font> &fonts, double points) {
  if (fonts.isEmpty() || points <= fonts[0].size) return 0;
  for (int i = 0; i + 1 < fonts.size(); ++i) {
    if (points == fonts[i + 1].size) return i + 1;
    if (points > fonts[i].size && points < fonts[i + 1].size) return i;
  }
  return static_cast<int>(fonts.size()) - 1;
}

namespace {
int Points(const QFont &f) { return f.pointSizeF() > 0 ? qRound(f.pointSizeF()) : 0; }
}  // namespace

TQRDOSModeExportFilter::TQRDOSModeExportFilter(const QString &emulation, plat::IniDocument settings, QString listSection,
                                               PrinterInfo printer,
                                               QString title)
    : name_(emulation), settings_(std::move(settings)), section_(std::move(listSection)), printer_(std::move(printer)),
      title_(std::move(title)) {}

TQRDOSModeExportFilter::~TQRDOSModeExportFilter() = default;

bool TQRDOSModeExportFilter::Iniciar(int /*paperWidth*/, int paperHeight, const QFont &reportFont) {
  if (!ReadEmulation(reportFont)) return false;
  // Six lines to the inch; the page buffer holds 201 lines.
  linesPerPage_ = qBound(1, PaperLine::At(paperHeight / kTenthsPerInch), static_cast<int>(lines_.size()));
  noPageYet_ = true;
  job_ = std::make_unique<TPrintRaw>(printer_, title_);
  if (!job_->Abierto()) {
    result_ = Result::PrinterFailed;
    message_ = job_->Mensajes().value(0);
    job_.reset();
    return false;
  }
  initPending_ = true;
  return true;
}

bool TQRDOSModeExportFilter::ReadEmulation(const QFont &reportFont) {
  const QStringList keys = settings_.keys(section_);
  if (keys.isEmpty()) {
    result_ = Result::NoEmulations;
    return false;
  }
  if (name_.isEmpty()) name_ = settings_.value(section_, keys.first());
  switch (ReadDosEmulation(settings_, section_, name_, emulation_)) {
    case DosEmulationStatus::Unknown:
      result_ = Result::UnknownEmulation;
      return false;
    case DosEmulationStatus::BadSequence:
      result_ = Result::BadSequence;
      return false;
    case DosEmulationStatus::Ok:
      break;
  }
  defaultPitch_ = emulation_.kind == DosEmulation::Kind::Ibm ? IbmPitch(Points(reportFont))
                                                             : EpsonFont(emulation_.fonts, Points(reportFont));
  return true;
}

void TQRDOSModeExportFilter::NuevaPagina() {
  for (QByteArray &l : lines_) l.clear();
  for (QList<PlacedText> &t : placed_) t.clear();
  rules_.fill(false);
  noPageYet_ = false;
}

void TQRDOSModeExportFilter::EscribirTexto(const QFont &font, const QString &text, TextAlign align, int left,
                                           int right, int y) {
  if (noPageYet_ || !job_) return;
  const QByteArray t = PrintableOnly(plat::ToCodePage850(text));
  if (emulation_.kind == DosEmulation::Kind::Ibm)
    PlaceIbm(font, t, align, left, right, y);
  else if (emulation_.kind == DosEmulation::Kind::Epson)
    PlaceEpson(font, t, align, left, right, y);
}

namespace {

// One position of an IBM line as the printer's head meets it: a printed character with the pitch
// and styles in force, or bytes the line holds that are neither (kept where they stand).
struct Cell {
  char c = ' ';
  int pitch = 1;  // 1 to 6
  bool bold = false, underline = false, italic = false;
  QByteArray raw;  // not empty: unknown bytes, no width
};

// The line's characters with the state each prints in. `p` is the pitch at the line's start.
QList<Cell> IbmCells(const DosEmulation &e, const QByteArray &line, int p) {
  QList<Cell> out;
  bool bold = false, underline = false, italic = false;
  for (qsizetype pos = 0; pos < line.size();) {
    const uchar b = static_cast<uchar>(line[pos]);
    if (b >= 32) {
      out.append(Cell{line[pos], p, bold, underline, italic, {}});
      ++pos;
      continue;
    }
    bool known = true;
    if (MatchAt(line, pos, e.on[8])) { underline = true; pos += e.on[8].size(); }
    else if (MatchAt(line, pos, e.on[7])) { bold = true; pos += e.on[7].size(); }
    else if (MatchAt(line, pos, e.on[9])) { italic = true; pos += e.on[9].size(); }
    else if (MatchAt(line, pos, e.off[8])) { underline = false; pos += e.off[8].size(); }
    else if (MatchAt(line, pos, e.off[7])) { bold = false; pos += e.off[7].size(); }
    else if (MatchAt(line, pos, e.off[9])) { italic = false; pos += e.off[9].size(); }
    else known = false;
    for (int f = 1; f <= 6 && !known; ++f) {
      if (MatchAt(line, pos, e.on[f])) {
        known = true;
        p = f <= 2 ? f : ((p == 1 || p == 3 || p == 5) ? f : f + 1);
        pos += e.on[f].size();
      } else if (MatchAt(line, pos, e.off[f])) {
        known = true;
        // Compressed or expanded print ends on the pitch it was based on: 12 cpi stays 12 cpi.
        if (p >= 3 && e.off[p] == e.off[f]) p = p % 2 ? 1 : 2;
        pos += e.off[f].size();
      }
    }
    if (!known) {
      Cell raw;
      raw.raw = line.mid(pos, 1);
      out.append(raw);
      ++pos;
    }
  }
  return out;
}

// The bytes that take the head from pitch `from` (0: not known) to `to`: a compressed or
// expanded pitch is switched off before another is chosen, and its base pitch is chosen before it
// is switched on, so the head always prints what the line was laid out for.
QByteArray IbmPitchChange(const DosEmulation &e, int from, int to) {
  if (from == to) return {};
  QByteArray out;
  int base = from;
  if (from >= 3) {
    out += e.off[from];
    // An end that is also a pitch's own sequence selects that pitch (the Proprinter's DC2 ends
    // compressed print at 10 cpi, whatever it was based on), as the line is read back.
    if (e.off[from].isEmpty()) base = 0;
    else if (e.off[from] == e.on[1]) base = 1;
    else if (e.off[from] == e.on[2]) base = 2;
    else base = from % 2 ? 1 : 2;
  }
  const int want = to % 2 ? 1 : 2;
  if (base != want || to <= 2) {
    if (base != to || to >= 3) out += e.on[want];
  }
  if (to >= 3) out += e.on[to];
  return out;
}

// The line written back from its cells: each change of pitch or style where it happens, style
// switched on before the pitch and off after it, as a text is wrapped in them.
QByteArray IbmLine(const DosEmulation &e, const QList<Cell> &cells, bool lineZero) {
  QByteArray out;
  int pitch = 0;
  bool bold = false, underline = false, italic = false;
  for (const Cell &c : cells) {
    if (!c.raw.isEmpty()) {
      out += c.raw;
      continue;
    }
    // A line opens with its pitch; later a text's styles come before its pitch.
    if (pitch == 0) out += lineZero ? e.on[c.pitch] : IbmPitchChange(e, 0, c.pitch);  // line 0: its pitch alone
    if (c.underline && !underline) out += e.on[8];
    if (c.bold && !bold) out += e.on[7];
    if (c.italic && !italic) out += e.on[9];
    if (pitch != 0) out += IbmPitchChange(e, pitch, c.pitch);
    pitch = c.pitch;
    if (!c.italic && italic) out += e.off[9];
    if (!c.bold && bold) out += e.off[7];
    if (!c.underline && underline) out += e.off[8];
    bold = c.bold;
    underline = c.underline;
    italic = c.italic;
    out += c.c;
  }
  if (italic) out += e.off[9];
  if (bold) out += e.off[7];
  if (underline) out += e.off[8];
  return out;
}


}  // namespace

int TQRDOSModeExportFilter::IbmPitchOf(const QFont &font) const {
  const int t = IbmPitch(Points(font));
  // Compressed and expanded print without a sequence to select them come out at the pitch they
  // are based on: measure the text at the width the printer will really give it.
  return t >= 3 && emulation_.on[t].isEmpty() ? (t % 2 ? 1 : 2) : t;
}

double TQRDOSModeExportFilter::CharWidth(const QFont &font) const {
  if (emulation_.kind == DosEmulation::Kind::Ibm) return emulation_.width[IbmPitchOf(font)];
  if (emulation_.kind == DosEmulation::Kind::Epson && !emulation_.fonts.isEmpty())
    return emulation_.fonts[EpsonFont(emulation_.fonts, Points(font))].width;
  return 0;
}

void TQRDOSModeExportFilter::PlaceIbm(const QFont &font, QByteArray text, TextAlign align, int left, int right,
                                      int y) {
  const DosEmulation &e = emulation_;
  const int t = IbmPitchOf(font);
  const double wt = e.width[t];
  const int i = PaperLine::At(y / kTenthsPerInch);
  if (i < 0 || i >= static_cast<int>(lines_.size())) return;
  // An empty text prints nothing: no style or pitch codes around nothing.
  if (text.isEmpty()) return;
  double W = text.size() * wt;
  // Centred texts are placed as left-aligned ones: forms are aligned to that.
  double L = align == TextAlign::Right ? right / kTenthsPerInch - W : left / kTenthsPerInch;
  const double limit = BoxLimit(left, right, L + W);
  QByteArray &line = lines_[i];
  // The first text of line 0 sets that line's pitch; later ones are merged as on any line.
  const bool lineZero = i == 0;

  QList<Cell> cells = IbmCells(e, line, defaultPitch_);
  // Where each cell starts, in inches.
  QList<double> x;
  double X = 0;
  int endPitch = line.isEmpty() ? t : defaultPitch_;
  for (const Cell &c : cells) {
    x << X;
    if (c.raw.isEmpty()) {
      X += e.width[c.pitch];
      endPitch = c.pitch;
    }
  }
  // The other plain pitches the printer has, for blanks between two that meet no column of each other.
  QList<double> otras;
  QList<int> pitchOtras;
  for (int p = 1; p <= 4; ++p)
    if (p != t && p != endPitch && e.width[p] > 0 && (p <= 2 || !e.on[p].isEmpty())) {
      otras << e.width[p];
      pitchOtras << p;
    }
  const bool boxed = right > left;
  if (boxed) {
    // Where the text really starts: on the first column at or after its place, or past the
    // line's end in blanks of the line's last pitch (and others, to reach its own column).
    auto start = [&](double l) {
      for (qsizetype c = 0; c < cells.size(); ++c)
        if (cells[c].raw.isEmpty() && x[c] >= l - kEps) return x[c];
      return BlancosHasta(X, l, e.width[endPitch], wt, true, otras).end;
    };
    L = start(L);
    MakeRoom(placed_[i], text, L, wt, left / kTenthsPerInch, right / kTenthsPerInch, align == TextAlign::Right,
            [&](double from, double to) {
              for (qsizetype c = 0; c < cells.size(); ++c)
                if (cells[c].raw.isEmpty() && x[c] >= from - kEps && x[c] < to - kEps) {
                  cells[c].c = ' ';
                  cells[c].bold = cells[c].underline = cells[c].italic = false;
                }
            });
    if (text.isEmpty()) {
      line = IbmLine(e, cells, lineZero);
      return;
    }
    W = text.size() * wt;
  }
  // The first character at or after the text's place; past the line's end, blanks of the line's
  // last pitch lead up to it.
  qsizetype P = 0;
  while (P < cells.size() && (!cells[P].raw.isEmpty() || x[P] < L - kEps)) ++P;
  double XP = P < cells.size() ? x[P] : X;
  if (P == cells.size()) {
    const Blancos blancos = BlancosHasta(X, L, e.width[endPitch], wt, false, otras);
    for (int k = 0; k < blancos.last + blancos.extra + blancos.own; ++k) {
      Cell b;
      b.pitch = k < blancos.last ? endPitch : k < blancos.last + blancos.extra ? pitchOtras[blancos.cual] : t;
      cells.append(b);
      x << XP;
      XP += e.width[b.pitch];
    }
    P = cells.size();
  }
  // The characters the text covers make room for it. A text wider than its box runs on over
  // blanks, but not over another text printed past the box: it is cut before that one.
  qsizetype Q = P;
  while (Q < cells.size() && (!cells[Q].raw.isEmpty() || x[Q] < XP + W - kEps)) {
    if (cells[Q].raw.isEmpty() && cells[Q].c != ' ' && x[Q] >= limit - kEps) {
      text.truncate(qMax<qsizetype>(0, static_cast<qsizetype>(std::floor((x[Q] - XP) / wt + kEps))));
      break;
    }
    ++Q;
  }
  double end = XP + text.size() * wt;
  QList<Cell> inserted;
  for (const char ch : text)
    inserted.append(Cell{ch, t, font.bold(), font.underline(), font.italic(), {}});
  // What follows keeps its place: blanks of its own pitch fill what the text left over.
  if (Q < cells.size()) {
    int after = defaultPitch_;
    for (qsizetype k = Q; k < cells.size(); ++k)
      if (cells[k].raw.isEmpty()) {
        after = cells[k].pitch;
        break;
      }
    const double wa = e.width[after];
    const double gap = x[Q] - end;
    const int fill = wa > 0 && gap > kEps ? static_cast<int>(std::lround(gap / wa)) : 0;
    for (int k = 0; k < fill; ++k) {
      Cell b;
      b.pitch = after;
      inserted.append(b);
    }
  }
  cells.erase(cells.begin() + P, cells.begin() + Q);
  for (qsizetype k = 0; k < inserted.size(); ++k) cells.insert(P + k, inserted[k]);
  line = IbmLine(e, cells, lineZero);
  if (boxed && !text.isEmpty())
    placed_[i].append(PlacedText{XP, end, left / kTenthsPerInch, right / kTenthsPerInch, wt, align == TextAlign::Right});
}

void TQRDOSModeExportFilter::PlaceEpson(const QFont &font, QByteArray text, TextAlign align, int left, int right,
                                        int y) {
  const DosEmulation &e = emulation_;
  const int q = EpsonFont(e.fonts, Points(font));
  const double wq = e.fonts[q].width;
  const int i = PaperLine::At(y / kTenthsPerInch);
  if (i < 0 || i >= static_cast<int>(lines_.size())) return;
  // An empty text prints nothing: its font and style sequences around nothing would split the
  // text already standing there, leaving it bold on its first letter only.
  if (text.isEmpty()) return;
  double W = text.size() * wq;
  double L = left / kTenthsPerInch;
  if (align == TextAlign::Right) L = right / kTenthsPerInch - W;
  if (align == TextAlign::Center) L = (left + right) / 2.0 / kTenthsPerInch - W / 2;
  const double limit = BoxLimit(left, right, L + W);
  QByteArray &line = lines_[i];
  const QByteArray &seqQ = e.fonts[q].sequence;

  const bool boxed = right > left;
  if (boxed && !line.isEmpty()) {
    // The line's printed characters, each with where it starts (the font sequences skipped).
    auto walk = [&](const std::function<bool(qsizetype, double)> &onChar) {
      double x = 0;
      int f = defaultPitch_;
      for (qsizetype pos = 0; pos < line.size();) {
        if (static_cast<uchar>(line[pos]) >= 32) {
          if (onChar(pos, x)) return x;
          x += e.fonts[f].width;
          ++pos;
          continue;
        }
        const int j = EpsonMatch(e, line, pos);
        if (j < 0) {
          ++pos;
        } else {
          f = j;
          pos += e.fonts[j].sequence.size();
        }
      }
      // Past the line's end the text starts after blanks of the line's last font and its own.
      return BlancosHasta(x, L, e.fonts[f].width, e.fonts[q].sequence.isEmpty() ? e.fonts[f].width : wq, true,
                          OtrasLetras(e, f, q).first)
          .end;
    };
    L = walk([&](qsizetype, double x) { return x >= L - kEps; });
    MakeRoom(placed_[i], text, L, wq, left / kTenthsPerInch, right / kTenthsPerInch, align == TextAlign::Right,
            [&](double from, double to) {
              walk([&](qsizetype pos, double x) {
                if (x >= from - kEps && x < to - kEps) line[pos] = ' ';
                return false;
              });
            });
    if (text.isEmpty()) return;
    W = text.size() * wq;
  }
  const qsizetype length = text.size();

  int r = defaultPitch_;
  if (i == 0 && line.isEmpty()) {
    line = seqQ;
    r = q;
  }
  if (line.isEmpty()) line = seqQ;
  // The mode byte in force, so that a font sequence that switches a style off is not taken
  // for a repeat of the font.
  int mode = e.fonts[r].sequence.isEmpty() ? -1 : static_cast<uchar>(e.fonts[r].sequence.back());

  double X = 0;
  int column = 1;
  qsizetype pos = 0;
  bool fixed = false;
  qsizetype P = 0;
  int C = 0;
  int fontAtP = r;
  double XP = 0;
  bool cleared = false;
  QList<qsizetype> free;
  while (pos < line.size()) {
    const uchar b = static_cast<uchar>(line[pos]);
    bool printed = false;
    if (b >= 32) {
      if (fixed && b != ' ' && X >= limit - kEps && X < L + W - kEps) {
        Truncate(text, line, free);
        cleared = true;
        break;
      }
      if (fixed) free << pos;
      X += e.fonts[r].width;
      ++pos;
      printed = true;
    } else {
      const int j = EpsonMatch(e, line, pos);
      if (j < 0) {
        ++pos;
      } else {
        const qsizetype n = e.fonts[j].sequence.size();
        const int m = static_cast<uchar>(line[pos + n - 1]);
        if (j == r && m == mode && pos > 0) {
          line.remove(pos, n);
        } else {
          r = j;
          mode = m;
          pos += n;
        }
      }
    }
    if (!fixed && X >= L - kEps) {
      fixed = true;
      XP = X;
      P = pos;
      C = column;
      fontAtP = r;
    }
    if (fixed && X >= L + W - kEps) {
      FitToColumns(text, line, pos, P, column - C);
      break;
    }
    if (printed) ++column;
  }
  if (!fixed) {
    const double wr = e.fonts[r].width;
    const auto [otras, fuentes] = OtrasLetras(e, r, q);
    const Blancos blancos = BlancosHasta(X, L, wr, seqQ.isEmpty() ? wr : wq, false, otras);
    line.append(QByteArray(blancos.last, ' '));
    fontAtP = r;
    if (blancos.cual >= 0 && blancos.extra > 0) {
      const int j = fuentes[blancos.cual];
      line.append(e.fonts[j].sequence);
      line.append(QByteArray(blancos.extra, ' '));
      fontAtP = j;
    }
    if (blancos.own > 0) {
      line.append(seqQ);
      line.append(QByteArray(blancos.own, ' '));
      fontAtP = q;
    }
    XP = blancos.end;
    P = line.size();
  }
  const qsizetype printedChars = std::min(length, text.size());  // the blanks padding it are not its own
  if (!cleared) line.remove(P, text.size());
  if (!seqQ.isEmpty()) {
    const int plain = static_cast<uchar>(seqQ.back());
    int f = plain;
    if (font.bold()) f += e.bold;
    if (font.underline()) f += e.underline;
    if (font.italic()) f += e.italic;
    const bool styled = (f & 0xFF) != plain;
    if (fontAtP != q || styled) {
      QByteArray on = seqQ;
      on.back() = static_cast<char>(f & 0xFF);
      text.prepend(on);
    }
    // The style ends with the text: the same font again, plain.
    if (styled) text.append(seqQ);
  }
  if (line.size() < P) line.append(QByteArray(P - line.size(), ' '));
  line.insert(P, text);
  if (boxed) placed_[i].append(PlacedText{XP, XP + printedChars * wq, left / kTenthsPerInch, right / kTenthsPerInch, wq, align == TextAlign::Right});
}

void TQRDOSModeExportFilter::DibujarMarco(const QRectF &band, bool top, bool bottom) {
  if (noPageYet_ || !job_ || emulation_.kind == DosEmulation::Kind::None) return;
  const double w = emulation_.kind == DosEmulation::Kind::Ibm ? emulation_.width[defaultPitch_]
                                                              : emulation_.fonts[defaultPitch_].width;
  const int last = linesPerPage_ - 1;
  auto empty = [&](int k) { return k >= 0 && k < static_cast<int>(lines_.size()) && lines_[k].isEmpty(); };
  auto draw = [&](int k) {
    const double inches = (band.right() - band.left()) / kPixelsPerInch;
    const int dashes = (w > 0 ? RoundEven(inches / w) : 0) + 1;
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(10);
    const int x = RoundEven(band.left() / kPixelsPerInch * kTenthsPerInch);
    const int y = TenthsOf(PaperLine::Start(k));
    EscribirTexto(arial, QString(dashes, QLatin1Char('-')), TextAlign::Left, x, x, y);
    rules_[k] = true;
  };
  // A side takes its own line or a free neighbour, one that holds nothing or only rules; when
  // rows stand on both it is left out: a rule printed over a row would hide its figures.
  auto free = [&](int k) { return empty(k) || (k >= 0 && k < static_cast<int>(rules_.size()) && rules_[k]); };
  if (top) {
    const int i = PaperLine::At(band.top() / kPixelsPerInch);
    if (i == 0) {
      if (empty(1)) draw(1);
      else if (free(0)) draw(0);
    } else if (free(i)) {
      draw(i);
    } else if (i > 1 && free(i - 1)) {
      draw(i - 1);
    }
  }
  if (bottom) {
    // A bottom side below the page is drawn on its last line, so that it is printed.
    const int i = qMin(PaperLine::At(band.bottom() / kPixelsPerInch), last);
    if (free(i))
      draw(i);
    else if (i + 1 <= last && free(i + 1))
      draw(i + 1);
  }
}

bool TQRDOSModeExportFilter::Send(const QByteArray &bytes) {
  if (!job_) return false;
  if (job_->Escribir(bytes)) return true;
  Fail(job_->Mensajes().value(job_->Mensajes().size() - 1));
  return false;
}

void TQRDOSModeExportFilter::Fail(const QString &message) {
  result_ = Result::PrinterFailed;
  message_ = message;
  // A failed job is withdrawn whole: nothing half-printed stays behind.
  if (job_) job_->Cancelar();
  job_.reset();
}

bool TQRDOSModeExportFilter::FinPagina() {
  if (noPageYet_ || !job_) return result_ == Result::Ok;
  const DosEmulation &e = emulation_;
  if (initPending_) {
    QByteArray start = e.initialize + e.pageLength;
    // The page length is only followed by its count when there is a sequence to count for.
    if (!e.pageLength.isEmpty()) start.append(static_cast<char>(linesPerPage_));
    if (!Send(start)) return false;
    initPending_ = false;
  }
  const QByteArray crlf("\r\n");
  if (!e.pageFeed.isEmpty()) {
    // The reset goes once, at the job's start: sent again before a page feed it would give a
    // 9-pin printer back its own page length and make the line it stands on the top of the
    // form, so that every form not of the printer's own length would feed wrong.
    const QByteArray &end = e.pageFeed;
    int k = -1;
    for (int l = 0; l < linesPerPage_; ++l)
      if (!lines_[l].isEmpty()) k = l;
    const int stop = k >= 0 ? k + 1 : linesPerPage_ - 1;
    for (int l = 0; l < linesPerPage_; ++l) {
      if (l == stop) return Send(lines_[l] + end);
      if (!Send(lines_[l] + crlf)) return false;
    }
    return true;
  }
  int to = linesPerPage_;
  if (Continuous())
    for (int l = linesPerPage_; l < static_cast<int>(lines_.size()); ++l)
      if (!lines_[l].isEmpty()) to = l + 1;
  for (int l = 0; l < to; ++l)
    if (!Send(lines_[l] + crlf)) return false;
  return true;
}

bool TQRDOSModeExportFilter::Terminar() {
  if (!job_) return false;
  const bool ok = job_->Terminar();
  if (!ok) {
    result_ = Result::PrinterFailed;
    message_ = job_->Mensajes().value(job_->Mensajes().size() - 1);
  }
  job_.reset();
  return ok;
}

// ---- The sink over the engine's pages ------------------------------------------------------

namespace {
// Layout pixels (96 to the inch) to tenths of a millimetre.
int Tenths(double px) { return TenthsOf(px / kPixelsPerInch); }

QFont QtFont(const Font &f) {
  QFont q(f.family);
  q.setPointSizeF(f.size > 0 ? f.size : 10);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  return q;
}


// `text` broken into lines of at most `columns` characters, at blanks where it can.
QStringList Wrap(const QString &text, int columns) {
  QStringList lines;
  for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
    QString rest = paragraph;
    while (rest.size() > columns) {
      qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), columns);
      const bool atBlank = cut > 0;
      if (!atBlank) cut = columns;  // one word wider than the column: cut inside it
      lines << rest.left(cut).trimmed();
      rest = rest.mid(atBlank ? cut + 1 : cut);
    }
    lines << rest;
  }
  return lines;
}

// The lines a text prints on paper. A wrapped text breaks where its box ends at the printer's
// own character width; unless its band grew for it, only the lines its box holds print.
QStringList TextLines(const Primitive &p, double charWidth, int left, int right) {
  if (!p.wordWrap || charWidth <= 0) return p.text.split(QLatin1Char('\n'));
  const int columns = std::max(1, static_cast<int>(std::floor((right - left) / kTenthsPerInch / charWidth + kEps)));
  QStringList lines = Wrap(p.text, columns);
  if (!p.grows) {
    const int fit = std::max(1, PaperLine::In(p.rect.height() / kPixelsPerInch));
    if (lines.size() > fit) lines = lines.mid(0, fit);
  }
  return lines;
}

TextAlign Align(Alignment a) {
  switch (a) {
    case Alignment::Right:
      return TextAlign::Right;
    case Alignment::Center:
      return TextAlign::Center;
    case Alignment::Left:
      break;
  }
  return TextAlign::Left;
}
}  // namespace

TextModeSink::TextModeSink(const QString &emulation, plat::IniDocument settings, const QString &listSection,
                           const PrinterInfo &printer)
    : emulation_(emulation), settings_(std::move(settings)), section_(listSection), printer_(printer) {}

TextModeSink::~TextModeSink() = default;

bool TextModeSink::begin(const RenderedReport &report) {
  filter_ = std::make_unique<TQRDOSModeExportFilter>(emulation_, settings_, section_, printer_, report.title);
  return filter_->Iniciar(Tenths(report.sheet.width()), Tenths(report.sheet.height()), QtFont(report.font));
}

namespace {
// Where a band belongs on paper: its page's head, repeated on every sheet a page takes; its
// foot, which stays at the bottom of each; the body, which flows from sheet to sheet; or an
// overlay, which stays where the engine put it on the first.
enum class Zone { Head, Body, Foot, Fixed };

Zone ZoneOf(BandType t) {
  switch (t) {
    case BandType::PageHeader:
    case BandType::ColumnHeader:
      return Zone::Head;
    case BandType::PageFooter:
      return Zone::Foot;
    case BandType::Overlay:
      return Zone::Fixed;
    default:
      return Zone::Body;
  }
}


// One line of text as the page prints it: its box across the line, and its paper line.
struct Piece {
  QFont font;
  QString text;
  TextAlign align = TextAlign::Left;
  int left = 0, right = 0;
  int line = 0;
  int source = 0;  // which of its band's texts it is a line of
  int part = 0;    // which line of that text (0: its first)
};

// Where a text asks to start and end on its paper line, in inches: the engine's box measured at
// the printer's width for its letters. The printer starts it on the first column it reaches at or
// before that place, stepping by the letters of what stands left of it; so a text whose place is
// a blank of its left neighbour's width or more past that neighbour's end is printed past a blank.
struct Extent {
  double x0 = 0, x1 = 0, width = 0;
};

Extent ExtentOf(const Piece &e, const TQRDOSModeExportFilter &filter) {
  const double w = filter.CharWidth(e.font);
  const double W = e.text.size() * w;
  double L = e.left / kTenthsPerInch;
  if (e.align == TextAlign::Right) L = e.right / kTenthsPerInch - W;
  // IBM printers place a centred text as a left-aligned one.
  if (e.align == TextAlign::Center && filter.Emulation().kind == DosEmulation::Kind::Epson)
    L = (e.left + e.right) / 2.0 / kTenthsPerInch - W / 2;
  return {L, L + W, w};
}

// The room two texts side by side keep between their places: a blank of the wider letter, one
// more where their letters differ, as their columns need not line up, and the tenth of a
// millimetre a moved text's place is rounded up to.
double Gap(const Extent &a, const Extent &b) {
  const double width = std::max(a.width, b.width);
  return width + (std::abs(a.width - b.width) > kEps ? std::min(a.width, b.width) : 0.0) + 1.0 / kTenthsPerInch;
}

// The text moved so that it asks to start at `x0`: its box moves with it, so that it keeps the
// same place in it.
void MoveTo(Piece &e, const Extent &x, double x0) {
  if (std::abs(x0 - x.x0) < kEps) return;
  const int step = static_cast<int>(std::ceil((x0 - x.x0) * kTenthsPerInch - kEps));
  e.left += step;
  e.right += step;
}

// The texts of one paper line, left to right, spaced so that a blank stays between each two:
// the texts move sideways, never off their line. A text that meets an amount (a right-aligned
// text, which keeps its column's figures in line) makes room by moving left, together with what
// stands left of it; otherwise the one on the right moves right, together with what follows. Each
// keeps within `lo`-`hi` (inches). Answers the neighbours, left and right, that could not be
// kept apart: -1 when all could.
int Space(QList<Piece *> &line, QList<Extent> &x, double lo, double hi) {
  const qsizetype n = line.size();
  // How far text k can go left (or right) with its neighbours that way giving room.
  auto roomLeft = [&](qsizetype k) {
    double pos = lo;
    for (qsizetype j = 0; j < k; ++j) pos += (x[j].x1 - x[j].x0) + Gap(x[j], x[j + 1]);
    return x[k].x0 - pos;
  };
  auto roomRight = [&](qsizetype k) {
    double pos = hi;
    for (qsizetype j = n - 1; j > k; --j) pos -= (x[j].x1 - x[j].x0) + Gap(x[j - 1], x[j]);
    return pos - x[k].x1;
  };
  auto toLeft = [&](qsizetype k, double d) {
    for (qsizetype j = k; j >= 0 && d > kEps; --j) {
      x[j].x0 -= d;
      x[j].x1 -= d;
      d = j > 0 ? x[j - 1].x1 + Gap(x[j - 1], x[j]) - x[j].x0 : 0;
    }
  };
  auto toRight = [&](qsizetype k, double d) {
    for (qsizetype j = k; j < n && d > kEps; ++j) {
      x[j].x0 += d;
      x[j].x1 += d;
      d = j + 1 < n ? x[j].x1 + Gap(x[j], x[j + 1]) - x[j + 1].x0 : 0;
    }
  };
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const double missing = x[i].x1 + Gap(x[i], x[i + 1]) - x[i + 1].x0;
    if (missing <= kEps) continue;
    const bool leftFirst = line[i + 1]->align == TextAlign::Right;
    double left = std::max(0.0, roomLeft(i)), right = std::max(0.0, roomRight(i + 1));
    if (left + right + kEps < missing) return static_cast<int>(i);
    const double first = std::min(missing, leftFirst ? left : right);
    if (leftFirst) {
      toLeft(i, first);
      toRight(i + 1, x[i].x1 + Gap(x[i], x[i + 1]) - x[i + 1].x0);
    } else {
      toRight(i + 1, first);
      toLeft(i, x[i].x1 + Gap(x[i], x[i + 1]) - x[i + 1].x0);
    }
  }
  return -1;
}

// A band's texts on paper. The rows the engine laid out stay apart: a text that wraps onto more
// lines than its row takes pushes the rows below it down, so that no line of one row prints on
// a line of another. A caption and its figure are one row: when the texts of a line would touch
// (a figure wider at the printer's pitch than its box), the gap between them shrinks, never the
// row; what still cannot stay on its line goes down, from where the row meets, to a line below
// the band's other rows, a figure taking its caption along. The texts end in the order they print, left to right on each line, so that each is
// placed past the last as the columns above were worked out. `lo`-`hi`: the band's width, in
// inches, as far as a text may move sideways; when that is not room enough, the paper's width
// (`paper`), margins included.
void Separate(QList<Piece> &texts, const TQRDOSModeExportFilter &filter, double lo, double hi, double paper) {
  // Rows by the paper line of their first line.
  QMap<int, QList<qsizetype>> rows;
  for (qsizetype i = 0; i < texts.size(); ++i) rows[texts[i].line - texts[i].part] << i;
  int down = 0, taken = std::numeric_limits<int>::min();
  for (auto f = rows.begin(); f != rows.end(); ++f) {
    const int start = std::max(f.key() + down, taken + 1);
    down = start - f.key();
    for (qsizetype i : f.value()) {
      texts[i].line += down;
      taken = std::max(taken, texts[i].line);
    }
  }
  std::map<int, QList<qsizetype>> byLine;
  for (qsizetype i = 0; i < texts.size(); ++i)
    if (!texts[i].text.trimmed().isEmpty()) byLine[texts[i].line] << i;
  int last = taken;
  for (auto l = byLine.begin(); l != byLine.end(); ++l) {
    QList<qsizetype> indexes = l->second;
    for (;;) {
      QList<Extent> x;
      for (qsizetype i : indexes) x << ExtentOf(texts[i], filter);
      QList<qsizetype> order(indexes.size());
      std::iota(order.begin(), order.end(), 0);
      // In the order of their boxes, as the page reads: a figure that runs left past a short
      // neighbour's start still prints after it.
      auto centre = [&](qsizetype k) { return texts[indexes[k]].left + texts[indexes[k]].right; };
      std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return centre(a) < centre(b); });
      QList<Piece *> line;
      QList<Extent> xs, before;
      double a = lo, b = hi;
      for (qsizetype k : order) {
        line << &texts[indexes[k]];
        xs << x[k];
        a = std::min(a, x[k].x0);
        b = std::max(b, x[k].x1);
      }
      before = xs;
      int clash = Space(line, xs, a, b);
      if (clash >= 0) {
        // The margins too, before anything leaves its line.
        xs = before;
        clash = Space(line, xs, std::min(a, 0.0), std::max(b, paper));
      }
      if (clash < 0) {
        for (qsizetype k = 0; k < line.size(); ++k) MoveTo(*line[k], before[k], xs[k].x0);
        break;
      }
      // What follows the meeting point goes down, each where it was, to a line of its own below
      // the rest, so the row still reads from its start; a figure takes its caption along.
      const bool withCaption =
          line[clash]->align != TextAlign::Right && line[clash + 1]->align == TextAlign::Right;
      const qsizetype from = withCaption ? clash : clash + 1;
      // The whole line would go down as it is: it stays, and the printer cuts what runs over.
      if (from == 0) break;
      ++last;
      for (qsizetype k = from; k < line.size(); ++k) {
        const qsizetype i = line[k] - texts.data();
        texts[i].line = last;
        indexes.removeOne(i);
        byLine[last] << i;
      }
    }
  }
  QList<double> x0(texts.size());
  for (qsizetype i = 0; i < texts.size(); ++i) x0[i] = ExtentOf(texts[i], filter).x0;
  QList<qsizetype> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    return texts[a].line < texts[b].line || (texts[a].line == texts[b].line && x0[a] < x0[b]);
  });
  QList<Piece> sorted;
  for (qsizetype i : order) sorted << texts[i];
  texts = sorted;
}

// Where a wrapped text that needs more lines at the printer's pitch than its box shows on the page
// takes the printer's narrower letters (see PieceLines).
enum class Narrower { Never, IfTheyHoldIt, Always };

Narrower NarrowerIn(BandType t) {
  if (ZoneOf(t) == Zone::Head) return Narrower::Always;
  if (t == BandType::Detail || t == BandType::SubDetail) return Narrower::IfTheyHoldIt;
  return Narrower::Never;
}

// The lines a text prints on paper, the first on the paper line `first`, appended to `out`. The
// printer's letters are wider than the page's. A page's head prints on every sheet the page
// takes: there a wrapped text (a provider's address) that would take more lines than its box
// shows on the page prints in the printer's narrower letters, the widest that keep it within
// those lines (the narrowest when none does), so that it takes no more room on paper than on
// the page. A row's text (a product's description) takes them only where they keep it within
// its lines on the page: a line more on every row would put a document the page holds on two
// sheets; a text longer than that wraps in its own letters.
void PieceLines(const Primitive &p, int first, const TQRDOSModeExportFilter &filter, QList<Piece> &out,
                Narrower narrower = Narrower::Never) {
  QFont font = QtFont(p.font);
  const int left = Tenths(p.rect.left()), right = Tenths(p.rect.right());
  double width = filter.CharWidth(font);
  QStringList parts = TextLines(p, width, left, right);
  if (narrower != Narrower::Never && p.wordWrap && width > 0 && parts.size() > 1) {
    const double spacing = TextLineSpacing(p.font);
    // The last line needs no leading below it: a box of n lines is a little under n spacings.
    const int shown = spacing > 0 ? std::max(1, static_cast<int>(std::lround(p.rect.height() / spacing))) : 1;
    QFont f = font;
    double w = width;
    QStringList lines = parts;
    for (int points = Points(font) - 1; points >= 1 && lines.size() > shown; --points) {
      QFont n = font;
      n.setPointSizeF(points);
      const double wn = filter.CharWidth(n);
      if (wn <= 0 || wn >= w - kEps) continue;
      f = n;
      w = wn;
      lines = TextLines(p, w, left, right);
    }
    if (narrower == Narrower::Always || lines.size() <= shown) {
      font = f;
      width = w;
      parts = lines;
    }
  }
  const int source = out.isEmpty() ? 0 : out.last().source + 1;
  for (int i = 0; i < parts.size(); ++i)
    out.append({font, parts[i], Align(p.alignment), left, right, first + i, source, i});
}

// A band's texts as they print on paper, the band starting on the paper line `first` (its texts
// in `out`), and how many lines the band takes there. The paper moves a whole line at a time: a
// band takes the whole lines its height holds (a row of 18 or 19 pixels, a line and a fraction,
// takes one), and more when its texts need them; a band without texts, a spacer, takes its
// height rounded to whole lines (14 pixels, most of one, take one). Each text stands on the
// band's line its place in the band falls on, wherever on the sheet the band begins. So rows
// follow one another line after line, never leaving the fractions they add up to as empty lines
// between them.
int TextsOnPaper(const QList<const Primitive *> &texts, const QRectF &band, BandType type, int first,
                 double sheetWidth, const TQRDOSModeExportFilter &filter, QList<Piece> &out) {
  for (const Primitive *p : texts)
    PieceLines(*p, first + PaperLine::At((p->rect.top() - band.top()) / kPixelsPerInch), filter, out,
               NarrowerIn(type));
  Separate(out, filter, band.left() / kPixelsPerInch, band.right() / kPixelsPerInch, sheetWidth / kPixelsPerInch);
  int lines = texts.isEmpty() ? PaperLine::At(band.height() / kPixelsPerInch)
                               : PaperLine::In(band.height() / kPixelsPerInch);
  for (const Piece &e : out) lines = std::max(lines, e.line - first + 1);
  return lines;
}

// Layout pixels of a number of paper lines.
double PixelsOf(int lines) { return PaperLine::Start(lines) * kPixelsPerInch; }

// A band as it prints on paper: its texts, its frame's box and the lines it takes.
struct Plan {
  Zone zone = Zone::Body;
  QList<Piece> texts;
  QRectF frameBox;
  int first = 0, last = 0;
};

// The lines `from` to `to` of a band moved down by `dl` lines onto a sheet, with the sides of
// its frame that this part carries.
struct Slice {
  qsizetype band;
  int dl, from, to;
  bool top, bottom;
};

// A page's bands as they print on paper: their plans, in order from the top of the page, the
// texts outside every band, and whether any band grew.
struct PaperPage {
  QList<qsizetype> order;
  QList<Plan> plans;
  QList<Piece> loose;
  bool grew = false;
};

PaperPage PlanPage(const RenderedReport &report, const Page &page, const TQRDOSModeExportFilter &filter) {
  // The printer moves the paper a whole line at a time, six to the inch, while the engine laid
  // the bands out by the height of its fonts: a text that wraps takes more lines on paper than
  // its band grew on screen. Each band that needs it grows here by whole lines, and every band
  // below it moves down as much, so that no line of one band prints on a line of another.
  const QList<BandMark> &bands = page.bands;
  QList<qsizetype> order(bands.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    return bands[a].rect.top() < bands[b].rect.top() ||
           (bands[a].rect.top() == bands[b].rect.top() && bands[a].rect.left() < bands[b].rect.left());
  });
  // A child band belongs where the band it hangs from does.
  QList<Plan> plans(bands.size());
  for (qsizetype n = 0; n < order.size(); ++n) {
    const BandMark &b = bands[order[n]];
    Zone z = ZoneOf(b.type);
    if (b.type == BandType::Child && n > 0) z = plans[order[n - 1]].zone;
    plans[order[n]].zone = z;
  }
  auto band = [&](const Primitive &p) -> qsizetype {
    for (qsizetype k : order) {
      const QRectF &r = bands[k].rect;
      if (p.rect.top() >= r.top() - 0.5 && p.rect.top() < r.bottom() && p.rect.left() >= r.left() - 0.5 &&
          p.rect.left() <= r.right() + 0.5)
        return k;
    }
    return -1;
  };
  // A roll of paper has no page to keep: its foot follows what grew above it, and the page runs
  // on as long as its lines.
  const bool continuous = filter.Continuous();
  struct Growth {
    double bottom;  // where the band ended as laid out
    double extra;   // how much lower it ends on paper
  };
  QList<Growth> growths;
  // Everything that starts below a band that grew moves down with it; page footers stay at the
  // bottom where they belong.
  auto shift = [&](double top, Zone zone) {
    double d = 0;
    if (zone == Zone::Foot && !continuous) return d;
    for (const Growth &c : growths)
      if (c.bottom <= top + 0.5) d += c.extra;
    return d;
  };
  QList<QList<const Primitive *>> texts(bands.size() + 1);
  for (const Primitive &p : page.items)
    if (p.kind == Primitive::Kind::Text) {
      const qsizetype k = band(p);
      texts[k < 0 ? bands.size() : k] << &p;
    }
  for (qsizetype n = 0; n < order.size(); ++n) {
    const qsizetype k = order[n];
    const BandMark &b = bands[k];
    Plan &plan = plans[k];
    const double d = shift(b.rect.top(), plan.zone);
    // A band laid out right below another starts on the line after that one's last, so that
    // bands follow one another on paper as they do on the page; the others (the page's first,
    // its footers, what the page left room above) start on the line their place falls on.
    plan.first = PaperLine::At((b.rect.top() + d) / kPixelsPerInch);
    if (plan.zone != Zone::Foot && plan.zone != Zone::Fixed) {
      bool below = false;
      int next = 0;
      for (qsizetype m = 0; m < n; ++m) {
        const BandMark &a = bands[order[m]];
        const Plan &above = plans[order[m]];
        if (above.zone == Zone::Foot || above.zone == Zone::Fixed || std::abs(a.rect.bottom() - b.rect.top()) > 0.5 ||
            a.rect.right() <= b.rect.left() || b.rect.right() <= a.rect.left())
          continue;
        next = below ? std::max(next, above.last + 1) : above.last + 1;
        below = true;
      }
      if (below) plan.first = next;
    }
    const int lines = TextsOnPaper(texts[k], b.rect, b.type, plan.first, report.sheet.width(), filter, plan.texts);
    plan.last = plan.first + lines - 1;
    plan.frameBox = QRectF(b.rect.left(), PixelsOf(plan.first), b.rect.width(), PixelsOf(lines));
    if (PixelsOf(lines) > b.rect.height() + 0.01) growths.append({b.rect.bottom(), PixelsOf(lines) - b.rect.height()});
  }
  QList<Piece> loose;
  for (const Primitive *p : texts[bands.size()])
    PieceLines(*p, PaperLine::At((p->rect.top() + shift(p->rect.top(), Zone::Body)) / kPixelsPerInch), filter, loose);
  return PaperPage{order, plans, loose, !growths.isEmpty()};
}

// The sheets a page takes on paper, each the slices of bands it prints. `perPage` is the lines a
// sheet holds; a continuous roll is one sheet however long.
QList<QList<Slice>> SheetsOf(const RenderedReport &report, const PaperPage &paper, int perPage, bool continuous) {
  const QList<qsizetype> &order = paper.order;
  const QList<Plan> &plans = paper.plans;
  // The first line the body may not reach: the page footer's, else the bottom margin's.
  int limit = perPage;
  bool withFoot = false;
  for (qsizetype k = 0; k < plans.size(); ++k)
    if (plans[k].zone == Zone::Foot) {
      limit = std::min(limit, plans[k].first);
      withFoot = true;
    }
  if (!withFoot) {
    const double marginLine = report.sheet.height() - report.page.bottomMargin * RenderedReport::kPixelsPerMm;
    limit = std::min(limit, PaperLine::In(marginLine / kPixelsPerInch));
  }
  // Pages break anew only where bands moved down past that line; the engine's own breaks hold
  // everywhere else, line for line.
  bool overflows = false;
  if (!continuous && paper.grew)
    for (qsizetype k = 0; k < plans.size(); ++k)
      overflows = overflows || (plans[k].zone == Zone::Body && plans[k].last >= limit);

  QList<QList<Slice>> sheets(1);
  if (!overflows) {
    for (qsizetype k : order) sheets[0].append(Slice{k, 0, plans[k].first, plans[k].last, true, true});
  } else {
    // The body of every further sheet starts below the repeated head, or at the top margin.
    int start = -1;
    for (qsizetype k = 0; k < plans.size(); ++k)
      if (plans[k].zone == Zone::Head) start = std::max(start, plans[k].last + 1);
    if (start < 0) start = PaperLine::At(report.page.topMargin * RenderedReport::kPixelsPerMm / kPixelsPerInch);
    start = std::clamp(start, 0, std::max(0, limit - 1));
    for (qsizetype k : order)
      if (plans[k].zone != Zone::Body) sheets[0].append(Slice{k, 0, plans[k].first, plans[k].last, true, true});
    bool withBody = false;
    auto newSheet = [&] {
      sheets.append(QList<Slice>());
      for (qsizetype k : order)
        if (plans[k].zone == Zone::Head || plans[k].zone == Zone::Foot)
          sheets.last().append(Slice{k, 0, plans[k].first, plans[k].last, true, true});
      withBody = false;
    };
    int dl = 0;
    for (qsizetype k : order) {
      const Plan &b = plans[k];
      if (b.zone != Zone::Body) continue;
      int from = b.first;
      for (;;) {
        if (b.last + dl < limit) {
          sheets.last().append(Slice{k, dl, from, b.last, from == b.first, true});
          withBody = true;
          break;
        }
        const int to = limit - 1 - dl;
        // A band that fits on a fresh sheet goes there whole; only one taller than a sheet's
        // body is cut, at a line, so that none of its lines is lost.
        if (b.last - from + 1 <= limit - start || to < from) {
          if (!withBody && to < from && sheets.size() > 1) {
            // Not even one line fits below the head: print on, rather than loop for ever.
            sheets.last().append(Slice{k, dl, from, b.last, from == b.first, true});
            break;
          }
          newSheet();
          dl = start - from;
          continue;
        }
        sheets.last().append(Slice{k, dl, from, to, from == b.first, false});
        from = to + 1;
        newSheet();
        dl = start - from;
      }
    }
  }
  return sheets;
}
}  // namespace

bool TextModeSink::page(const RenderedReport &report, const Page &page) {
  if (!filter_) return false;
  const PaperPage paper = PlanPage(report, page, *filter_);
  const QList<QList<Slice>> sheets = SheetsOf(report, paper, filter_->LinesPerPage(), filter_->Continuous());
  const QList<BandMark> &bands = page.bands;
  const QList<Plan> &plans = paper.plans;
  for (qsizetype h = 0; h < sheets.size(); ++h) {
    filter_->NuevaPagina();
    auto put = [&](const Piece &e, int dl) {
      filter_->EscribirTexto(e.font, e.text, e.align, e.left, e.right,
                             TenthsOf(PaperLine::Start(e.line + dl)));
    };
    for (const Slice &t : sheets[h])
      for (const Piece &e : plans[t.band].texts)
        if (e.line >= t.from && e.line <= t.to) put(e, t.dl);
    if (h == 0)
      for (const Piece &e : paper.loose) put(e, 0);
    // Frames after the texts, so that a side goes to a free line next to the band's own texts.
    QList<Slice> frames = sheets[h];
    std::stable_sort(frames.begin(), frames.end(), [](const Slice &a, const Slice &b) { return a.band < b.band; });
    for (const Slice &t : frames) {
      const Frame &f = bands[t.band].frame;
      const bool top = f.top && t.top, bottom = f.bottom && t.bottom;
      if (top || bottom)
        filter_->DibujarMarco(plans[t.band].frameBox.translated(0, PaperLine::Start(t.dl) * kPixelsPerInch), top, bottom);
    }
    if (!filter_->FinPagina()) return false;
  }
  return true;
}


TextModePaper::TextModePaper(const QString &emulation, plat::IniDocument settings, const QString &listSection,
                             const Font &reportFont)
    : filter_(std::make_unique<TQRDOSModeExportFilter>(emulation, std::move(settings), listSection, PrinterInfo(),
                                                       QString())) {
  ok_ = filter_->ReadEmulation(QtFont(reportFont));
}

TextModePaper::~TextModePaper() = default;

double TextModePaper::BandBottom(const QRectF &band, BandType type, const QList<Primitive> &items,
                                 double sheetWidth) const {
  if (!ok_) return band.bottom();
  QList<const Primitive *> texts;
  for (const Primitive &p : items)
    if (p.kind == Primitive::Kind::Text) texts << &p;
  QList<Piece> pieces;
  return band.top() + PixelsOf(TextsOnPaper(texts, band, type, 0, sheetWidth, *filter_, pieces));
}

bool TextModeSink::end() { return filter_ && filter_->Terminar() && filter_->Outcome() == TQRDOSModeExportFilter::Result::Ok; }

QString TextModeSink::errorText() const { return filter_ ? filter_->Message() : QString(); }

TQRDOSModeExportFilter::Result TextModeSink::outcome() const {
  return filter_ ? filter_->Outcome() : TQRDOSModeExportFilter::Result::Ok;
}

}  // namespace rpt
