#include "platform/report/textmode.h"

#include <QByteArrayView>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>

#include "platform/codepage.h"
#include "platform/report/rawprint.h"

namespace rpt {
namespace {

// Widths are sums of fractions of an inch: compare with a margin so that twelve columns of
// 1/12 inch reach exactly one inch.
constexpr double kEps = 1e-9;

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
  const QString salto = s.value(sec, QStringLiteral("SaltoPágina"));
  if (salto.trimmed().toUpper() != QStringLiteral("MANUAL"))
    e.on[12] = e.pageFeed = Seq(s, sec, QStringLiteral("SaltoPágina"), ok);
  e.on[13] = e.pageLength = Seq(s, sec, QStringLiteral("LargoPágina"), ok);

  e.width[0] = 0;
  for (int k = 1; k <= 6; ++k) e.width[k] = 1.0 / kCpiIbm[k];
  // Without the key (or with nothing after it) every pitch keeps its usual width.
  const QString lista = s.value(sec, QStringLiteral("TamañoLetras"));
  if (lista.trimmed().isEmpty()) return;
  const QStringList items = lista.split(QLatin1Char(','));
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
  const QString tipos = s.value(sec, QStringLiteral("TipoLetras"));
  const qsizetype igual = tipos.indexOf(QLatin1Char('='));
  int n = 0;
  if (!WholeNumber(tipos.left(igual < 0 ? tipos.size() : igual), n)) n = 0;
  const QStringList sizes = igual < 0 ? QStringList() : tipos.mid(igual + 1).split(QLatin1Char(','));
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
double BoxLimit(int left, int right, double end) { return right > left ? right / 254.0 : end; }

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
// `blanquear(desde, hasta)` turns the characters printed from `desde` to `hasta` into blanks.
void Apartar(QList<TramoTexto> &tramos, QByteArray &text, double &L, double wt, double box0, double box1, bool right,
             const std::function<void(double, double)> &blanquear) {
  for (qsizetype s = 0; s < tramos.size() && !text.isEmpty();) {
    TramoTexto &o = tramos[s];
    const double fin = L + text.size() * wt;
    const double blanco = std::min(wt, o.width);
    const bool solapa = o.x1 > L + kEps && fin > o.x0 + kEps;
    // Two amounts (or two labels) side by side in their own boxes are left as they were laid out.
    if (o.x1 + blanco <= L + kEps || fin + blanco <= o.x0 + kEps || (!solapa && right == o.right)) {
      ++s;
      continue;
    }
    // Half a character of leeway: texts start on the line's columns, not exactly at their box.
    const bool fueraNuevo = L < box0 - wt / 2 || fin > box1 + wt / 2;
    const bool fueraOtro = o.x0 < o.box0 - o.width / 2 || o.x1 > o.box1 + o.width / 2;
    // Two texts aligned alike whose boxes overlap and hold them: as they were laid out.
    if (right == o.right && !fueraNuevo && !fueraOtro) {
      ++s;
      continue;
    }
    bool cedeNuevo = L < o.x0;
    if (right != o.right) cedeNuevo = !right;
    else if (fueraNuevo != fueraOtro) cedeNuevo = fueraNuevo;
    if (cedeNuevo) {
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
      blanquear(x1, o.x1);
      o.x1 = x1;
    } else {
      blanquear(o.x0, x0);
      o.x0 = x0;
    }
    if (o.x1 <= o.x0 + kEps)
      tramos.removeAt(s);
    else
      ++s;
  }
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
  if (!LeerEmulacion(reportFont)) return false;
  // Six lines to the inch; the page buffer holds 201 lines.
  linesPerPage_ = qBound(1, RoundEven(paperHeight * 6.0 / 254.0), static_cast<int>(lines_.size()));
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

bool TQRDOSModeExportFilter::LeerEmulacion(const QFont &reportFont) {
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
  for (QList<TramoTexto> &t : tramos_) t.clear();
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
  const int i = RoundEven(y * 6.0 / 254.0);
  if (i < 0 || i >= static_cast<int>(lines_.size())) return;
  // An empty text prints nothing: no style or pitch codes around nothing.
  if (text.isEmpty()) return;
  double W = text.size() * wt;
  // Centred texts are placed as left-aligned ones: forms are aligned to that.
  double L = align == TextAlign::Right ? right / 254.0 - W : left / 254.0;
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
  const bool boxed = right > left;
  if (boxed) {
    // Where the text really starts: on the first column at or after its place, or past the
    // line's end in blanks of the line's last pitch.
    auto inicio = [&](double l) {
      for (qsizetype c = 0; c < cells.size(); ++c)
        if (cells[c].raw.isEmpty() && x[c] >= l - kEps) return x[c];
      const double wp = e.width[endPitch];
      return X + (wp > 0 ? std::max(0.0, std::trunc((l - X) / wp + kEps)) * wp : 0.0);
    };
    L = inicio(L);
    Apartar(tramos_[i], text, L, wt, left / 254.0, right / 254.0, align == TextAlign::Right,
            [&](double desde, double hasta) {
              for (qsizetype c = 0; c < cells.size(); ++c)
                if (cells[c].raw.isEmpty() && x[c] >= desde - kEps && x[c] < hasta - kEps) {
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
    const double wp = e.width[endPitch];
    const int blanks = wp > 0 ? static_cast<int>(std::trunc((L - X) / wp + kEps)) : 0;
    for (int k = 0; k < blanks; ++k) {
      Cell b;
      b.pitch = endPitch;
      cells.append(b);
      x << XP;
      XP += wp;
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
    tramos_[i].append(TramoTexto{XP, end, left / 254.0, right / 254.0, wt, align == TextAlign::Right});
}

void TQRDOSModeExportFilter::PlaceEpson(const QFont &font, QByteArray text, TextAlign align, int left, int right,
                                        int y) {
  const DosEmulation &e = emulation_;
  const int q = EpsonFont(e.fonts, Points(font));
  const double wq = e.fonts[q].width;
  const int i = RoundEven(y * 6.0 / 254.0);
  if (i < 0 || i >= static_cast<int>(lines_.size())) return;
  // An empty text prints nothing: its font and style sequences around nothing would split the
  // text already standing there, leaving it bold on its first letter only.
  if (text.isEmpty()) return;
  double W = text.size() * wq;
  double L = left / 254.0;
  if (align == TextAlign::Right) L = right / 254.0 - W;
  if (align == TextAlign::Center) L = (left + right) / 2.0 / 254.0 - W / 2;
  const double limit = BoxLimit(left, right, L + W);
  QByteArray &line = lines_[i];
  const QByteArray &seqQ = e.fonts[q].sequence;

  const bool boxed = right > left;
  if (boxed && !line.isEmpty()) {
    // The line's printed characters, each with where it starts (the font sequences skipped).
    auto recorrer = [&](const std::function<bool(qsizetype, double)> &caracter) {
      double x = 0;
      int f = defaultPitch_;
      for (qsizetype pos = 0; pos < line.size();) {
        if (static_cast<uchar>(line[pos]) >= 32) {
          if (caracter(pos, x)) return x;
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
      // Past the line's end the text starts after blanks of the line's last font.
      const double wf = e.fonts[f].width;
      return x + (wf > 0 ? std::max(0.0, std::trunc((L - x) / wf + kEps)) * wf : 0.0);
    };
    L = recorrer([&](qsizetype, double x) { return x >= L - kEps; });
    Apartar(tramos_[i], text, L, wq, left / 254.0, right / 254.0, align == TextAlign::Right,
            [&](double desde, double hasta) {
              recorrer([&](qsizetype pos, double x) {
                if (x >= desde - kEps && x < hasta - kEps) line[pos] = ' ';
                return false;
              });
            });
    if (text.isEmpty()) return;
    W = text.size() * wq;
  }
  const qsizetype largo = text.size();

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
    const int blanks = wr > 0 ? static_cast<int>(std::trunc((L - X) / wr + kEps)) : 0;
    if (blanks > 0) line.append(QByteArray(blanks, ' '));
    XP = X + std::max(0, blanks) * wr;
    P = line.size();
    fontAtP = r;
  }
  const qsizetype impresos = std::min(largo, text.size());  // the blanks padding it are not its own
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
  if (boxed) tramos_[i].append(TramoTexto{XP, XP + impresos * wq, left / 254.0, right / 254.0, wq, align == TextAlign::Right});
}

void TQRDOSModeExportFilter::DibujarMarco(const QRectF &band, bool top, bool bottom) {
  if (noPageYet_ || !job_ || emulation_.kind == DosEmulation::Kind::None) return;
  const double w = emulation_.kind == DosEmulation::Kind::Ibm ? emulation_.width[defaultPitch_]
                                                              : emulation_.fonts[defaultPitch_].width;
  const int last = linesPerPage_ - 1;
  auto empty = [&](int k) { return k >= 0 && k < static_cast<int>(lines_.size()) && lines_[k].isEmpty(); };
  auto draw = [&](int k) {
    const double inches = (band.right() - band.left()) / 96.0;
    const int dashes = (w > 0 ? RoundEven(inches / w) : 0) + 1;
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(10);
    const int x = RoundEven(band.left() * 254.0 / 96.0);
    const int y = RoundEven(k * 254.0 / 6.0);
    EscribirTexto(arial, QString(dashes, QLatin1Char('-')), TextAlign::Left, x, x, y);
    rules_[k] = true;
  };
  // A side takes its own line or a free neighbour, one that holds nothing or only rules; when
  // rows stand on both it is left out: a rule printed over a row would hide its figures.
  auto free = [&](int k) { return empty(k) || (k >= 0 && k < static_cast<int>(rules_.size()) && rules_[k]); };
  if (top) {
    const int i = RoundEven(band.top() / 96.0 * 6.0);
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
    const int i = qMin(RoundEven(band.bottom() / 96.0 * 6.0), last);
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
  int hasta = linesPerPage_;
  if (Continuous())
    for (int l = linesPerPage_; l < static_cast<int>(lines_.size()); ++l)
      if (!lines_[l].isEmpty()) hasta = l + 1;
  for (int l = 0; l < hasta; ++l)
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
int Tenths(double px) { return qRound(px * 254.0 / 96.0); }

QFont QtFont(const Font &f) {
  QFont q(f.family);
  q.setPointSizeF(f.size > 0 ? f.size : 10);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  return q;
}

// One line on paper in layout pixels: six lines to the inch.
constexpr double kPixelesPorLinea = 96.0 / 6.0;

// `texto` broken into lines of at most `columnas` characters, at blanks where it can.
QStringList Envolver(const QString &texto, int columnas) {
  QStringList lineas;
  for (const QString &parrafo : texto.split(QLatin1Char('\n'))) {
    QString resto = parrafo;
    while (resto.size() > columnas) {
      qsizetype corte = resto.lastIndexOf(QLatin1Char(' '), columnas);
      const bool enBlanco = corte > 0;
      if (!enBlanco) corte = columnas;  // one word wider than the column: cut inside it
      lineas << resto.left(corte).trimmed();
      resto = resto.mid(enBlanco ? corte + 1 : corte);
    }
    lineas << resto;
  }
  return lineas;
}

// The lines a text prints on paper. A wrapped text breaks where its box ends at the printer's
// own character width; unless its band grew for it, only the lines its box holds print.
QStringList LineasDeTexto(const Primitive &p, double anchoLetra, int left, int right) {
  if (!p.wordWrap || anchoLetra <= 0) return p.text.split(QLatin1Char('\n'));
  const int columnas = std::max(1, static_cast<int>(std::floor((right - left) / 254.0 / anchoLetra + kEps)));
  QStringList lineas = Envolver(p.text, columnas);
  if (!p.grows) {
    const int caben = std::max(1, static_cast<int>(std::floor(p.rect.height() / kPixelesPorLinea + kEps)));
    if (lineas.size() > caben) lineas = lineas.mid(0, caben);
  }
  return lineas;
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
enum class Zona { Cabeza, Cuerpo, Pie, Fija };

Zona ZonaDe(BandType t) {
  switch (t) {
    case BandType::PageHeader:
    case BandType::ColumnHeader:
      return Zona::Cabeza;
    case BandType::PageFooter:
      return Zona::Pie;
    case BandType::Overlay:
      return Zona::Fija;
    default:
      return Zona::Cuerpo;
  }
}

// The paper line a position in tenths of a millimetre falls on.
int LineaDe(int tenths) { return RoundEven(tenths * 6.0 / 254.0); }

// One line of text as the page prints it: where the engine put it, and its paper line.
struct Escritura {
  QFont font;
  QString texto;
  TextAlign align = TextAlign::Left;
  int left = 0, right = 0, y = 0;
  int linea = 0;
  int fuente = 0;  // which of its band's texts it is a line of
  int parte = 0;   // which line of that text (0: its first)
};

// Where a text asks to start and end on its paper line, in inches: the engine's box measured at
// the printer's width for its letters. The printer starts it on the first column it reaches at or
// before that place, stepping by the letters of what stands left of it; so a text whose place is
// a blank of its left neighbour's width or more past that neighbour's end is printed past a blank.
struct Extension {
  double x0 = 0, x1 = 0, ancho = 0;
};

Extension ExtensionDe(const Escritura &e, const TQRDOSModeExportFilter &filtro) {
  const double w = filtro.CharWidth(e.font);
  const double W = e.texto.size() * w;
  double L = e.left / 254.0;
  if (e.align == TextAlign::Right) L = e.right / 254.0 - W;
  // IBM printers place a centred text as a left-aligned one.
  if (e.align == TextAlign::Center && filtro.Emulation().kind == DosEmulation::Kind::Epson)
    L = (e.left + e.right) / 2.0 / 254.0 - W / 2;
  return {L, L + W, w};
}

// The room two texts side by side keep between their places: a blank of the wider letter, one
// more where their letters differ, as their columns need not line up, and the tenth of a
// millimetre a moved text's place is rounded up to.
double Blanco(const Extension &a, const Extension &b) {
  const double ancho = std::max(a.ancho, b.ancho);
  return ancho + (std::abs(a.ancho - b.ancho) > kEps ? std::min(a.ancho, b.ancho) : 0.0) + 1.0 / 254.0;
}

// The text moved so that it asks to start at `x0`: its box moves with it, so that it keeps the
// same place in it.
void MoverA(Escritura &e, const Extension &x, double x0) {
  if (std::abs(x0 - x.x0) < kEps) return;
  const int paso = static_cast<int>(std::ceil((x0 - x.x0) * 254.0 - kEps));
  e.left += paso;
  e.right += paso;
}

// The texts of one paper line, left to right, spaced so that a blank stays between each two:
// the texts move sideways, never off their line. A text that meets an amount (a right-aligned
// text, which keeps its column's figures in line) makes room by moving left, together with what
// stands left of it; otherwise the one on the right moves right, together with what follows. Each
// keeps within `lo`-`hi` (inches). Answers the neighbours, left and right, that could not be
// kept apart: -1 when all could.
int Espaciar(QList<Escritura *> &linea, QList<Extension> &x, double lo, double hi) {
  const qsizetype n = linea.size();
  // How far text k can go left (or right) with its neighbours that way giving room.
  auto holguraIzq = [&](qsizetype k) {
    double pos = lo;
    for (qsizetype j = 0; j < k; ++j) pos += (x[j].x1 - x[j].x0) + Blanco(x[j], x[j + 1]);
    return x[k].x0 - pos;
  };
  auto holguraDer = [&](qsizetype k) {
    double pos = hi;
    for (qsizetype j = n - 1; j > k; --j) pos -= (x[j].x1 - x[j].x0) + Blanco(x[j - 1], x[j]);
    return pos - x[k].x1;
  };
  auto aIzq = [&](qsizetype k, double d) {
    for (qsizetype j = k; j >= 0 && d > kEps; --j) {
      x[j].x0 -= d;
      x[j].x1 -= d;
      d = j > 0 ? x[j - 1].x1 + Blanco(x[j - 1], x[j]) - x[j].x0 : 0;
    }
  };
  auto aDer = [&](qsizetype k, double d) {
    for (qsizetype j = k; j < n && d > kEps; ++j) {
      x[j].x0 += d;
      x[j].x1 += d;
      d = j + 1 < n ? x[j].x1 + Blanco(x[j], x[j + 1]) - x[j + 1].x0 : 0;
    }
  };
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const double falta = x[i].x1 + Blanco(x[i], x[i + 1]) - x[i + 1].x0;
    if (falta <= kEps) continue;
    const bool izquierdaPrimero = linea[i + 1]->align == TextAlign::Right;
    double izq = std::max(0.0, holguraIzq(i)), der = std::max(0.0, holguraDer(i + 1));
    if (izq + der + kEps < falta) return static_cast<int>(i);
    const double primero = std::min(falta, izquierdaPrimero ? izq : der);
    if (izquierdaPrimero) {
      aIzq(i, primero);
      aDer(i + 1, x[i].x1 + Blanco(x[i], x[i + 1]) - x[i + 1].x0);
    } else {
      aDer(i + 1, primero);
      aIzq(i, x[i].x1 + Blanco(x[i], x[i + 1]) - x[i + 1].x0);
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
// (`papel`), margins included.
void Separar(QList<Escritura> &textos, const TQRDOSModeExportFilter &filtro, double lo, double hi, double papel) {
  // Rows by the paper line of their first line.
  QMap<int, QList<qsizetype>> filas;
  for (qsizetype i = 0; i < textos.size(); ++i) filas[textos[i].linea - textos[i].parte] << i;
  int baja = 0, ocupada = std::numeric_limits<int>::min();
  for (auto f = filas.begin(); f != filas.end(); ++f) {
    const int inicio = std::max(f.key() + baja, ocupada + 1);
    baja = inicio - f.key();
    for (qsizetype i : f.value()) {
      textos[i].linea += baja;
      ocupada = std::max(ocupada, textos[i].linea);
    }
  }
  std::map<int, QList<qsizetype>> porLinea;
  for (qsizetype i = 0; i < textos.size(); ++i)
    if (!textos[i].texto.trimmed().isEmpty()) porLinea[textos[i].linea] << i;
  int ultima = ocupada;
  for (auto l = porLinea.begin(); l != porLinea.end(); ++l) {
    QList<qsizetype> indices = l->second;
    for (;;) {
      QList<Extension> x;
      for (qsizetype i : indices) x << ExtensionDe(textos[i], filtro);
      QList<qsizetype> orden(indices.size());
      std::iota(orden.begin(), orden.end(), 0);
      // In the order of their boxes, as the page reads: a figure that runs left past a short
      // neighbour's start still prints after it.
      auto centro = [&](qsizetype k) { return textos[indices[k]].left + textos[indices[k]].right; };
      std::stable_sort(orden.begin(), orden.end(), [&](qsizetype a, qsizetype b) { return centro(a) < centro(b); });
      QList<Escritura *> linea;
      QList<Extension> xs, antes;
      double a = lo, b = hi;
      for (qsizetype k : orden) {
        linea << &textos[indices[k]];
        xs << x[k];
        a = std::min(a, x[k].x0);
        b = std::max(b, x[k].x1);
      }
      antes = xs;
      int choque = Espaciar(linea, xs, a, b);
      if (choque >= 0) {
        // The margins too, before anything leaves its line.
        xs = antes;
        choque = Espaciar(linea, xs, std::min(a, 0.0), std::max(b, papel));
      }
      if (choque < 0) {
        for (qsizetype k = 0; k < linea.size(); ++k) MoverA(*linea[k], antes[k], xs[k].x0);
        break;
      }
      // What follows the meeting point goes down, each where it was, to a line of its own below
      // the rest, so the row still reads from its start; a figure takes its caption along.
      const bool conTitulo =
          linea[choque]->align != TextAlign::Right && linea[choque + 1]->align == TextAlign::Right;
      const qsizetype desde = conTitulo ? choque : choque + 1;
      // The whole line would go down as it is: it stays, and the printer cuts what runs over.
      if (desde == 0) break;
      ++ultima;
      for (qsizetype k = desde; k < linea.size(); ++k) {
        const qsizetype i = linea[k] - textos.data();
        textos[i].linea = ultima;
        indices.removeOne(i);
        porLinea[ultima] << i;
      }
    }
  }
  for (Escritura &e : textos) e.y = qRound(e.linea * 254.0 / 6.0);
  QList<double> x0(textos.size());
  for (qsizetype i = 0; i < textos.size(); ++i) x0[i] = ExtensionDe(textos[i], filtro).x0;
  QList<qsizetype> orden(textos.size());
  std::iota(orden.begin(), orden.end(), 0);
  std::stable_sort(orden.begin(), orden.end(), [&](qsizetype a, qsizetype b) {
    return textos[a].linea < textos[b].linea || (textos[a].linea == textos[b].linea && x0[a] < x0[b]);
  });
  QList<Escritura> ordenados;
  for (qsizetype i : orden) ordenados << textos[i];
  textos = ordenados;
}

// The lines a text prints on paper, moved down by `d`, appended to `out`.
void Lineas(const Primitive &p, double d, const TQRDOSModeExportFilter &filtro, QList<Escritura> &out) {
  const QFont font = QtFont(p.font);
  const int left = Tenths(p.rect.left()), right = Tenths(p.rect.right());
  const QStringList partes = LineasDeTexto(p, filtro.CharWidth(font), left, right);
  const int primera = LineaDe(Tenths(p.rect.top() + d));
  const int fuente = out.isEmpty() ? 0 : out.last().fuente + 1;
  for (int i = 0; i < partes.size(); ++i)
    out.append({font, partes[i], Align(p.alignment), left, right,
                i == 0 ? Tenths(p.rect.top() + d) : qRound((primera + i) * 254.0 / 6.0), primera + i, fuente, i});
}

// A band's texts as they print on paper, the band moved down by `d` (its texts in `out`), and
// where the band must end there: below its last text's line, so that the next band's first line
// falls below it.
double TextosEnPapel(const QList<const Primitive *> &textos, const QRectF &banda, double anchoHoja, double d,
                     const TQRDOSModeExportFilter &filtro, QList<Escritura> &out) {
  for (const Primitive *p : textos) Lineas(*p, d, filtro, out);
  Separar(out, filtro, banda.left() / 96.0, banda.right() / 96.0, anchoHoja / 96.0);
  double abajo = banda.bottom() + d;
  for (const Escritura &e : out) abajo = std::max(abajo, (e.linea + 0.5) * kPixelesPorLinea + 1);
  return abajo;
}

// A band as it prints on paper: its texts, its frame's box and the lines it takes.
struct Plan {
  Zona zona = Zona::Cuerpo;
  QList<Escritura> textos;
  QRectF marco;
  int primera = 0, ultima = 0;
};

// The lines `desde` to `hasta` of a band moved down by `dl` lines onto a sheet, with the sides of
// its frame that this part carries.
struct Trozo {
  qsizetype banda;
  int dl, desde, hasta;
  bool arriba, abajo;
};
}  // namespace

bool TextModeSink::page(const RenderedReport &report, const Page &page) {
  if (!filter_) return false;
  // The printer moves the paper a whole line at a time, six to the inch, while the engine laid
  // the bands out by the height of its fonts: a text that wraps takes more lines on paper than
  // its band grew on screen. Each band that needs it grows here by whole lines, and every band
  // below it moves down as much, so that no line of one band prints on a line of another.
  const QList<BandMark> &bands = page.bands;
  QList<qsizetype> orden(bands.size());
  std::iota(orden.begin(), orden.end(), 0);
  std::stable_sort(orden.begin(), orden.end(), [&](qsizetype a, qsizetype b) {
    return bands[a].rect.top() < bands[b].rect.top() ||
           (bands[a].rect.top() == bands[b].rect.top() && bands[a].rect.left() < bands[b].rect.left());
  });
  // A child band belongs where the band it hangs from does.
  QList<Plan> planes(bands.size());
  for (qsizetype n = 0; n < orden.size(); ++n) {
    const BandMark &b = bands[orden[n]];
    Zona z = ZonaDe(b.type);
    if (b.type == BandType::Child && n > 0) z = planes[orden[n - 1]].zona;
    planes[orden[n]].zona = z;
  }
  auto banda = [&](const Primitive &p) -> qsizetype {
    for (qsizetype k : orden) {
      const QRectF &r = bands[k].rect;
      if (p.rect.top() >= r.top() - 0.5 && p.rect.top() < r.bottom() && p.rect.left() >= r.left() - 0.5 &&
          p.rect.left() <= r.right() + 0.5)
        return k;
    }
    return -1;
  };
  // A roll of paper has no page to keep: its foot follows what grew above it, and the page runs
  // on as long as its lines.
  const bool continuo = filter_->Continuous();
  struct Crecida {
    double bottom;  // where the band ended as laid out
    double extra;   // how much lower it ends on paper
  };
  QList<Crecida> crecidas;
  // Everything that starts below a band that grew moves down with it; page footers stay at the
  // bottom where they belong.
  auto desplazamiento = [&](double top, Zona zona) {
    double d = 0;
    if (zona == Zona::Pie && !continuo) return d;
    for (const Crecida &c : crecidas)
      if (c.bottom <= top + 0.5) d += c.extra;
    return d;
  };
  QList<QList<const Primitive *>> textos(bands.size() + 1);
  for (const Primitive &p : page.items)
    if (p.kind == Primitive::Kind::Text) {
      const qsizetype k = banda(p);
      textos[k < 0 ? bands.size() : k] << &p;
    }
  for (qsizetype k : orden) {
    const BandMark &b = bands[k];
    Plan &plan = planes[k];
    const double d = desplazamiento(b.rect.top(), plan.zona);
    const double abajo = TextosEnPapel(textos[k], b.rect, report.sheet.width(), d, *filter_, plan.textos);
    int ultimaTexto = -1;
    for (const Escritura &e : plan.textos) ultimaTexto = std::max(ultimaTexto, e.linea);
    plan.marco = QRectF(b.rect.left(), b.rect.top() + d, b.rect.width(), abajo - b.rect.top() - d);
    plan.primera = LineaDe(Tenths(plan.marco.top()));
    plan.ultima = std::max({plan.primera, ultimaTexto, LineaDe(Tenths(plan.marco.bottom())) - 1});
    if (abajo > b.rect.bottom() + d + 0.01) crecidas.append({b.rect.bottom(), abajo - b.rect.bottom() - d});
  }
  QList<Escritura> sueltos;
  for (const Primitive *p : textos[bands.size()]) Lineas(*p, desplazamiento(p->rect.top(), Zona::Cuerpo), *filter_, sueltos);

  // The first line the body may not reach: the page footer's, else the bottom margin's.
  const int porPagina = filter_->LinesPerPage();
  int tope = porPagina;
  bool conPie = false;
  for (qsizetype k = 0; k < bands.size(); ++k)
    if (planes[k].zona == Zona::Pie) {
      tope = std::min(tope, planes[k].primera);
      conPie = true;
    }
  if (!conPie) {
    const double fondo = report.sheet.height() - report.page.bottomMargin * RenderedReport::kPixelsPerMm;
    tope = std::min(tope, static_cast<int>(std::floor(fondo / kPixelesPorLinea + kEps)));
  }
  // Pages break anew only where bands moved down past that line; the engine's own breaks hold
  // everywhere else, line for line.
  bool desborda = false;
  if (!continuo && !crecidas.isEmpty())
    for (qsizetype k = 0; k < bands.size(); ++k)
      desborda = desborda || (planes[k].zona == Zona::Cuerpo && planes[k].ultima >= tope);

  QList<QList<Trozo>> hojas(1);
  if (!desborda) {
    for (qsizetype k : orden) hojas[0].append(Trozo{k, 0, planes[k].primera, planes[k].ultima, true, true});
  } else {
    // The body of every further sheet starts below the repeated head, or at the top margin.
    int inicio = -1;
    for (qsizetype k = 0; k < bands.size(); ++k)
      if (planes[k].zona == Zona::Cabeza) inicio = std::max(inicio, planes[k].ultima + 1);
    if (inicio < 0) inicio = LineaDe(Tenths(report.page.topMargin * RenderedReport::kPixelsPerMm));
    inicio = std::clamp(inicio, 0, std::max(0, tope - 1));
    for (qsizetype k : orden)
      if (planes[k].zona != Zona::Cuerpo) hojas[0].append(Trozo{k, 0, planes[k].primera, planes[k].ultima, true, true});
    bool conCuerpo = false;
    auto nuevaHoja = [&] {
      hojas.append(QList<Trozo>());
      for (qsizetype k : orden)
        if (planes[k].zona == Zona::Cabeza || planes[k].zona == Zona::Pie)
          hojas.last().append(Trozo{k, 0, planes[k].primera, planes[k].ultima, true, true});
      conCuerpo = false;
    };
    int dl = 0;
    for (qsizetype k : orden) {
      const Plan &b = planes[k];
      if (b.zona != Zona::Cuerpo) continue;
      int desde = b.primera;
      for (;;) {
        if (b.ultima + dl < tope) {
          hojas.last().append(Trozo{k, dl, desde, b.ultima, desde == b.primera, true});
          conCuerpo = true;
          break;
        }
        const int hasta = tope - 1 - dl;
        // A band that fits on a fresh sheet goes there whole; only one taller than a sheet's
        // body is cut, at a line, so that none of its lines is lost.
        if (b.ultima - desde + 1 <= tope - inicio || hasta < desde) {
          if (!conCuerpo && hasta < desde && hojas.size() > 1) {
            // Not even one line fits below the head: print on, rather than loop for ever.
            hojas.last().append(Trozo{k, dl, desde, b.ultima, desde == b.primera, true});
            break;
          }
          nuevaHoja();
          dl = inicio - desde;
          continue;
        }
        hojas.last().append(Trozo{k, dl, desde, hasta, desde == b.primera, false});
        desde = hasta + 1;
        nuevaHoja();
        dl = inicio - desde;
      }
    }
  }

  for (qsizetype h = 0; h < hojas.size(); ++h) {
    filter_->NuevaPagina();
    auto poner = [&](const Escritura &e, int dl) {
      filter_->EscribirTexto(e.font, e.texto, e.align, e.left, e.right,
                             dl == 0 ? e.y : qRound((e.linea + dl) * 254.0 / 6.0));
    };
    for (const Trozo &t : hojas[h])
      for (const Escritura &e : planes[t.banda].textos)
        if (e.linea >= t.desde && e.linea <= t.hasta) poner(e, t.dl);
    if (h == 0)
      for (const Escritura &e : sueltos) poner(e, 0);
    // Frames after the texts, so that a side goes to a free line next to the band's own texts.
    QList<Trozo> marcos = hojas[h];
    std::stable_sort(marcos.begin(), marcos.end(), [](const Trozo &a, const Trozo &b) { return a.banda < b.banda; });
    for (const Trozo &t : marcos) {
      const Frame &f = bands[t.banda].frame;
      const bool arriba = f.top && t.arriba, abajo = f.bottom && t.abajo;
      if (arriba || abajo)
        filter_->DibujarMarco(planes[t.banda].marco.translated(0, t.dl * kPixelesPorLinea), arriba, abajo);
    }
    if (!filter_->FinPagina()) return false;
  }
  return true;
}

TextModePaper::TextModePaper(const QString &emulation, plat::IniDocument settings, const QString &listSection,
                             const Font &reportFont)
    : filter_(std::make_unique<TQRDOSModeExportFilter>(emulation, std::move(settings), listSection, PrinterInfo(),
                                                       QString())) {
  ok_ = filter_->LeerEmulacion(QtFont(reportFont));
}

TextModePaper::~TextModePaper() = default;

double TextModePaper::BandBottom(const QRectF &band, const QList<Primitive> &items, double sheetWidth) const {
  if (!ok_) return band.bottom();
  QList<const Primitive *> textos;
  for (const Primitive &p : items)
    if (p.kind == Primitive::Kind::Text) textos << &p;
  QList<Escritura> escritas;
  return TextosEnPapel(textos, band, sheetWidth, 0, *filter_, escritas);
}

bool TextModeSink::end() { return filter_ && filter_->Terminar() && filter_->Outcome() == TQRDOSModeExportFilter::Result::Ok; }

QString TextModeSink::errorText() const { return filter_ ? filter_->Message() : QString(); }

TQRDOSModeExportFilter::Result TextModeSink::outcome() const {
  return filter_ ? filter_->Outcome() : TQRDOSModeExportFilter::Result::Ok;
}

}  // namespace rpt
