#pragma once
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "platform/inifile.h"
#include "platform/report/printers.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"

// Text-mode printing for dot-matrix printers: a report's pages become lines of text with the
// printer's own escape sequences, sent as one raw job. What a printer understands is described
// by named emulations in the settings file: one section (named by the program, `listSection`)
// lists them, one section per emulation holds its sequences.
namespace rpt {

class TPrintRaw;

// The names listed in `listSection`, in file order (empty values left out).
QStringList DosEmulationNames(const plat::IniDocument &settings, const QString &listSection);

// One emulation as read from its section.
struct DosEmulation {
  enum class Kind { None, Ibm, Epson };
  Kind kind = Kind::None;
  // IBM kind: activate and deactivate sequences by index (1 to 13, 0 unused) and the character
  // width in inches of pitches 0 to 6.
  std::array<QByteArray, 14> on;
  std::array<QByteArray, 14> off;
  std::array<double, 7> width{};
  // EPSON kind: the fonts in ascending size and the values added to a font's mode byte.
  struct Font {
    double size = 0;
    double width = 0;
    QByteArray sequence;
  };
  QList<Font> fonts;
  int bold = 0;
  int underline = 0;
  int italic = 0;
  // Both kinds.
  QByteArray initialize;
  QByteArray finish;
  QByteArray pageFeed;   // empty: no page feed ("MANUAL")
  QByteArray pageLength;
};

// What reading an emulation found.
enum class DosEmulationStatus { Ok, Unknown, BadSequence };

// Reads the emulation listed as `name` (exact comparison) in `listSection` from `settings`.
DosEmulationStatus ReadDosEmulation(const plat::IniDocument &settings, const QString &listSection, const QString &name,
                                    DosEmulation &out);

// "1 27 33" -> the bytes 1, 27, 33. False when an item is not a byte value.
bool DecodeSequence(const QString &text, QByteArray &out);

// IBM kind: the pitch of a font of `points`; EPSON kind: the index (0-based) of the font of
// `points` among `fonts`.
int IbmPitch(int points);
int EpsonFont(const QList<DosEmulation::Font> &fonts, double points);

// Round half to even, as the printer layout has always rounded.
int RoundEven(double v);

enum class TextAlign { Left, Right, Center };

// Where a text printed on its line and the box it was laid out in, in inches, with the width of
// one of its characters: which of two texts that meet gives way depends on how each sits in its
// box.
struct PlacedText {
  double x0 = 0, x1 = 0;
  double box0 = 0, box1 = 0;
  double width = 0;
  bool right = false;
};

// The export filter: started once, then per page a new page, the page's texts and band frames
// and the page end, then finished. Positions are in tenths of a millimetre; band frames in
// 1/96 inch.
class TQRDOSModeExportFilter {
 public:
  enum class Result {
    Ok,
    NoEmulations,      // the list section empty or missing
    UnknownEmulation,  // not listed, or its section without a known kind
    BadSequence,       // a sequence item that is not a byte value
    PrinterFailed,     // the printer could not be opened or a write failed: see Message()
  };

  // `settings`: the settings file holding the emulations, listed in its section `listSection`;
  // `printer`: where the raw job goes; `title`: the job's name.
  TQRDOSModeExportFilter(const QString &emulation, plat::IniDocument settings, QString listSection, PrinterInfo printer,
                         QString title);
  ~TQRDOSModeExportFilter();
  TQRDOSModeExportFilter(const TQRDOSModeExportFilter &) = delete;
  TQRDOSModeExportFilter &operator=(const TQRDOSModeExportFilter &) = delete;

  // False when nothing can be printed (see Outcome()). The report font sets the default
  // pitch or font.
  bool Iniciar(int paperWidth, int paperHeight, const QFont &reportFont);
  // Reads the emulation alone, opening no job: enough to measure texts with CharWidth(). False
  // when it cannot be used (see Outcome()).
  bool ReadEmulation(const QFont &reportFont);
  void NuevaPagina();
  // A text box from `left` to `right` on the line at `y`: left-aligned texts start at `left`,
  // right-aligned ones end at `right`.
  void EscribirTexto(const QFont &font, const QString &text, TextAlign align, int left, int right, int y);
  // A band's frame: its top and bottom sides drawn as dashes.
  void DibujarMarco(const QRectF &band, bool top, bool bottom);
  // Sends the page. False when the job has failed (Outcome() says why).
  bool FinPagina();
  // Ends the job. False when it failed or never opened.
  bool Terminar();

  Result Outcome() const { return result_; }
  QString Message() const { return message_; }
  int LinesPerPage() const { return linesPerPage_; }
  // The printer is told neither a page length nor a page feed: the paper (a roll) has no pages,
  // and a page runs on past its length for as long as it has lines.
  bool Continuous() const { return emulation_.pageFeed.isEmpty() && emulation_.pageLength.isEmpty(); }
  const QByteArray &Line(int i) const { return lines_[i]; }
  const DosEmulation &Emulation() const { return emulation_; }
  // The width in inches of one character of `font` as the emulation prints it (0: unknown).
  double CharWidth(const QFont &font) const;

 private:
  int IbmPitchOf(const QFont &font) const;
  void PlaceIbm(const QFont &font, QByteArray text, TextAlign align, int left, int right, int y);
  void PlaceEpson(const QFont &font, QByteArray text, TextAlign align, int left, int right, int y);
  bool Send(const QByteArray &bytes);
  void Fail(const QString &message);

  QString name_;
  plat::IniDocument settings_;
  QString section_;
  PrinterInfo printer_;
  QString title_;
  DosEmulation emulation_;
  std::array<QByteArray, 201> lines_;
  std::array<bool, 201> rules_{};  // lines that hold only a frame's rule
  // Where each boxed text of a line went: a text that meets another is cut so that a blank
  // stays between them.
  std::array<QList<PlacedText>, 201> placed_;
  int linesPerPage_ = 0;
  int defaultPitch_ = 1;  // IBM: pitch; EPSON: font index
  std::unique_ptr<TPrintRaw> job_;
  bool initPending_ = false;
  bool noPageYet_ = true;
  Result result_ = Result::Ok;
  QString message_;
};

// The paper of an emulation, for laying a report out before it is printed as text
// (Render(report, &paper)): each band as tall as its lines on that printer.
class TextModePaper : public LinePaper {
 public:
  TextModePaper(const QString &emulation, plat::IniDocument settings, const QString &listSection, const Font &reportFont);
  ~TextModePaper() override;
  double BandBottom(const QRectF &band, BandType type, const QList<Primitive> &items, double sheetWidth) const override;

 private:
  std::unique_ptr<TQRDOSModeExportFilter> filter_;
  bool ok_ = false;
};

// The engine's pages printed as text: each text primitive placed with its font, alignment and
// box, then each band's frame; one raw job named by the report's title.
class TextModeSink : public PageSink {
 public:
  TextModeSink(const QString &emulation, plat::IniDocument settings, const QString &listSection, const PrinterInfo &printer);
  ~TextModeSink() override;
  bool begin(const RenderedReport &report) override;
  bool page(const RenderedReport &report, const Page &page) override;
  bool end() override;
  // The failure's text when the printer failed; empty otherwise (see outcome()).
  QString errorText() const override;
  TQRDOSModeExportFilter::Result outcome() const;

 private:
  QString emulation_;
  plat::IniDocument settings_;
  QString section_;
  PrinterInfo printer_;
  std::unique_ptr<TQRDOSModeExportFilter> filter_;
};

}  // namespace rpt
