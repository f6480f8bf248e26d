#pragma once
// The report model: a banded report layout the way a reporting library shapes it. A Report owns
// named components (data sets, bands, controls on the bands), each with an integer Tag, found by
// name. The renderer (render.h) walks the model and its data into pages of primitives; the
// layout file (layoutfile.h) stores it.
//
// Geometry: band heights and control positions are layout pixels, 96 to the inch, as the
// designer places them. Page settings (paper, margins, column space) are millimetres.
//
// Usage:
//
//   rpt::Report r;
//   r.setTitle("Clientes");
//   auto *ds = r.addDataSet("TBCLIENT_Tabla");  ds->tableName = "TBCLIENT";
//   r.dataSetName = "TBCLIENT_Tabla";
//   auto *det = r.addBand(rpt::BandType::Detail, "Detalle", 20);
//   auto *f = det->add<rpt::DBText>("Nombre");  f->dataSet = "TBCLIENT_Tabla"; f->dataField = "Nombre";
//   det->beforePrint = [](rpt::Band &b, bool &print) { ... };   // run-time hooks
//
// Events (set by binders, never stored): Report::beforePrint (false: nothing is produced),
// Report::needData (the report has no data set), Band::beforePrint / afterPrint, the
// sub-detail's needData, and the text controls' onPrint.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/format.h"

namespace rpt {

class Report;
class Band;
class DataSet;
class DataSource;

// ---- Shared property types -------------------------------------------------------------------

enum class Alignment { Left, Right, Center };

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };

struct Frame {
  bool top = false, bottom = false, left = false, right = false;
  int width = 1;
  QColor color = Qt::black;
  PenStyle style = PenStyle::Solid;
  bool any() const { return top || bottom || left || right; }
  bool operator==(const Frame &) const = default;
};

struct Font {
  QString family = QStringLiteral("Arial");
  double size = 10;  // points
  bool bold = false, italic = false, underline = false, strikeOut = false;
  QColor color = Qt::black;
  bool operator==(const Font &) const = default;
};

// The engine's 28 paper sizes, in their stored order (0 to 27; 27 is the custom size).
enum class PaperSize {
  Default, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5,
  B4, B5, Folio, Quarto, qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, CSheet, DSheet,
  ESheet, Custom
};
constexpr int kPaperSizeCount = 28;
QString PaperSizeName(PaperSize p);
bool PaperSizeFromName(const QString &name, PaperSize *p);  // exact name
// The paper in millimetres (portrait); Custom answers its own width and length.
QSizeF PaperSizeMillimetres(PaperSize p, double customWidth, double customLength);
QPageSize ToPageSize(PaperSize p, double customWidth, double customLength);

enum class Orientation { Portrait, Landscape };
enum class Units { MM, Inches, Pixels, Characters, Native };

struct PageSettings {
  PaperSize paper = PaperSize::A4;
  double width = 210, length = 297;  // mm; kept in step with the paper unless it is Custom
  Orientation orientation = Orientation::Portrait;
  double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;  // mm
  int columns = 1;
  double columnSpace = 0;  // mm
  Units units = Units::MM;
  // The printed sheet in millimetres, orientation applied.
  QSizeF sheetMillimetres() const;
  bool operator==(const PageSettings &) const = default;
};

// ---- Components ------------------------------------------------------------------------------

class Component {
 public:
  virtual ~Component() = default;
  QString name;
  int tag = 0;
};

// ---- Controls --------------------------------------------------------------------------------

enum class ControlType {
  Label, DBText, Expr, SysData, Memo, Shape, Image, DBImage, RichText, DBRichText, DBBarcode
};

// The system-data kinds: the engine's own (0-6, by their stored names "qrsTime" ...) and the
// variables the program supplies by name (see Vocabulary).
enum class SysDataType { Time, Date, DateTime, PageNumber, ReportTitle, DetailCount, DetailNo, Variable };
constexpr int kSysDataTypeCount = 7;     // the engine's own kinds
QString SysDataTypeName(SysDataType t);  // "qrsTime" ...; "" for Variable
bool SysDataTypeFromName(const QString &name, SysDataType *t);  // the engine's own kinds only

enum class ShapeType { Circle, HorzLine, Rectangle, RightAndLeft, TopAndBottom, VertLine };

class Control : public Component {
 public:
  virtual ControlType type() const = 0;
  Band *band() const { return band_; }

  double left = 0, top = 0, width = 64, height = 17;  // layout pixels
  bool enabled = true;
  Frame frame;
  // Locks the designer honours.
  bool blockChange = false, blockDelete = false, blockEdit = false, blockMove = false,
       blockResize = false;

 private:
  friend class Band;
  Band *band_ = nullptr;
};

// What every text-printing control shares.
class TextControl : public Control {
 public:
  Font font;
  QColor background = Qt::white;
  bool transparent = true;
  Alignment alignment = Alignment::Left;
  bool autoSize = false;
  bool wordWrap = false;
  // With wordWrap: the band grows, while it prints, as much as the wrapped text needs beyond the
  // control's height; controls designed below it (whole rows, beside it or not) move down as much.
  bool growBand = false;
  // Without wordWrap or autoSize: a text wider than the box prints in a font made smaller, down
  // to kShrinkMinimumPoints, until it fits (narrower still, it is cut at the box as any text).
  bool shrinkToFit = false;
  static constexpr double kShrinkMinimumPoints = 6;
  // A number keeps this many layout pixels clear of its box's open side (both sides together
  // when centred), so that two columns of figures side by side never read as one figure: a
  // number wider than its box less this prints smaller. A box narrower than four times the gap
  // keeps none.
  static constexpr double kNumberGap = 4;
  // May replace the text about to print. A growing control's text is also asked for once more
  // before the band prints, to measure it.
  std::function<void(Control &, QString &text)> onPrint;
};

class Label : public TextControl {
 public:
  ControlType type() const override { return ControlType::Label; }
  QString caption;
};

class DBText : public TextControl {
 public:
  ControlType type() const override { return ControlType::DBText; }
  QString dataSet, dataField;
  QString displayMask;  // numbers only; "" prints the general form
};

class Expr : public TextControl {
 public:
  ControlType type() const override { return ControlType::Expr; }
  QString expression;
  QString master;  // the report (""), a sub-detail band, or a data set, whose records feed SUM...
  QString mask;
  bool resetAfterPrint = false;
  // Restarts SUM, COUNT, MAX, MIN and AVERAGE.
  void reset();
  // Engine state of the running values; opaque to users.
  std::shared_ptr<void> runtime;
};

class SysData : public TextControl {
 public:
  ControlType type() const override { return ControlType::SysData; }
  SysDataType data = SysDataType::Date;
  QString variable;  // the variable's name when data is Variable
  QString text;      // printed in front of the value
  void setVariable(const QString &name) {
    data = SysDataType::Variable;
    variable = name;
  }
  // The caption shown while designing: `text` followed by the kind's caption (a variable's from
  // its report's vocabulary).
  QString designCaption() const;
};

class Memo : public TextControl {
 public:
  Memo() { wordWrap = true; }
  ControlType type() const override { return ControlType::Memo; }
  QStringList lines;
};

class Shape : public Control {
 public:
  ControlType type() const override { return ControlType::Shape; }
  ShapeType shape = ShapeType::Rectangle;
  int penWidth = 1;
  QColor penColor = Qt::black;
  PenStyle penStyle = PenStyle::Solid;
  QColor brushColor = Qt::white;
  bool brushSolid = false;
};

class Image : public Control {
 public:
  ControlType type() const override { return ControlType::Image; }
  QByteArray picture;  // the file's bytes (PNG, JPEG, BMP), embedded in the layout
  bool stretch = false, autoSize = false, center = false;
};

class DBImage : public Control {
 public:
  ControlType type() const override { return ControlType::DBImage; }
  QString dataSet, dataField;
  bool stretch = false, center = false;
};

class RichText : public Control {
 public:
  ControlType type() const override { return ControlType::RichText; }
  QString html;
};

class DBRichText : public Control {
 public:
  ControlType type() const override { return ControlType::DBRichText; }
  QString dataSet, dataField;
};

class DBBarcode : public Control {
 public:
  ControlType type() const override { return ControlType::DBBarcode; }
  QString dataSet, dataField;
  int symbology = 20;  // libzint's symbology number; 20 is Code 128
  bool showText = true;
  QColor color = Qt::black;
};

// ---- Bands -----------------------------------------------------------------------------------

enum class BandType {
  Title, PageHeader, Detail, PageFooter, Summary, GroupHeader, GroupFooter, SubDetail,
  ColumnHeader, Overlay, Child
};
QString BandTypeName(BandType t);
bool BandTypeFromName(const QString &name, BandType *t);

class Band : public Component {
 public:
  explicit Band(BandType t) : type(t) {}
  BandType type;
  double height = 20;  // layout pixels; may change while printing
  bool enabled = true;
  bool forceNewPage = false;
  // Set while printing (never stored): room that must be left below the band on its page for
  // what prints with it; short of it, the band starts the next page.
  double keepRoom = 0;
  Frame frame;
  QColor color = Qt::white;
  bool transparent = true;

  // Child: the band it follows. Group header: its expression and footer band; its master is
  // the report ("") or a sub-detail band. Sub-detail: its data set, its master (the report, a
  // data set or another sub-detail), optional header and footer bands, and whether those print
  // when it has no records.
  QString parentBand;
  QString expression;
  QString footerBand;
  QString headerBand;
  QString master;
  QString dataSet;
  bool printIfEmpty = true;

  Report *report() const { return report_; }
  const std::vector<std::unique_ptr<Control>> &controls() const { return controls_; }
  template <class T> T *add(const QString &controlName) {
    auto c = std::make_unique<T>();
    c->name = controlName;
    T *p = c.get();
    adopt(std::move(c));
    return p;
  }
  // The same, placed on the band (points from the band's top left).
  template <class T> T *add(const QString &controlName, double left, double top, double width, double height) {
    T *p = add<T>(controlName);
    p->left = left;
    p->top = top;
    p->width = width;
    p->height = height;
    return p;
  }
  void adopt(std::unique_ptr<Control> c);
  bool remove(Control *c);

  // Run-time hooks. beforePrint fires before the new-page and fit checks; `print` starts true.
  std::function<void(Band &, bool &print)> beforePrint;
  std::function<void(Band &, bool printed)> afterPrint;
  // Sub-detail: asked first with `more` true, then with `more` false, until it answers false.
  // When set it decides instead of the data set.
  std::function<void(Band &, bool &more)> needData;

 private:
  friend class Report;
  Report *report_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
};

// ---- Data sets -------------------------------------------------------------------------------

// A table of the data folder by name and index, optionally following a master data set.
class DataSet : public Component {
 public:
  DataSet();
  ~DataSet() override;
  QString tableName;
  QString indexName;
  QStringList indexFieldNames;  // used when indexName is empty: the index these fields lead
  QString masterSource;         // name of the master data set
  QStringList masterFields;     // the master's fields the link matches

  // Run time: the source the renderer and binders read. Open() builds one over the data folder
  // unless a source was given. Binders sort, search and narrow it through the source.
  DataSource *source() const { return source_.get(); }
  void setSource(std::unique_ptr<DataSource> s);
  // Opens the table in `folder` (and links it to its master, which must be open first).
  // Throws plat::DataError.
  void open(const QString &folder);
  void close();

 private:
  std::unique_ptr<DataSource> source_;
};

// ---- The report ------------------------------------------------------------------------------

// The program's words for the engine: the variables its system-data controls print (names as
// layouts store them), their captions while designing, and how values print. A report without
// one prints its variables empty and values in ValueFormats' defaults.
class Vocabulary {
 public:
  virtual ~Vocabulary() = default;
  virtual QStringList variables() const { return {}; }  // in the designer's order
  virtual QString caption(const QString &variable) const { return QStringLiteral("(") + variable + QStringLiteral(")"); }
  virtual QString value(const QString &variable) const = 0;  // "" for one it does not know
  virtual ValueFormats formats() const { return {}; }
};

class Report : public Component {
 public:
  Report();
  ~Report() override;
  Report(const Report &) = delete;
  Report &operator=(const Report &) = delete;

  QString title;
  void setTitle(const QString &t) { title = t; }
  PageSettings page;
  Frame frame;
  Font font;
  QString dataSetName;  // the master data set the report walks
  bool showProgress = true;
  bool printIfEmpty = true;
  // A run with no rows to print (the report's handler printed nothing, or no detail band
  // printed) still gives its first page, headings included, with this line under the headings.
  // Empty: such a run prints what its bands give, and nothing at all when the handler says so.
  QString emptyText;
  // Printer settings: index into the printer list (-1: the default printer), copies and the
  // page range (0 = from the first / to the last).
  int printerIndex = -1;
  int copies = 1;
  int fromPage = 0, toPage = 0;
  // Text mode for dot-matrix printers.
  bool modoDOS = false;
  QString emulacionDOS;

  // Components.
  Band *addBand(BandType type, const QString &bandName, double height = 20);
  DataSet *addDataSet(const QString &dsName);
  const std::vector<std::unique_ptr<Band>> &bands() const { return bands_; }
  const std::vector<std::unique_ptr<DataSet>> &dataSets() const { return dataSets_; }
  bool removeBand(Band *b);
  Component *find(const QString &componentName) const;  // bands, controls, data sets; case-insensitive
  Band *findBand(const QString &bandName) const;
  Control *findControl(const QString &controlName) const;
  DataSet *findDataSet(const QString &dsName) const;
  template <class T> T *findAs(const QString &n) const { return dynamic_cast<T *>(find(n)); }
  QList<Control *> allControls() const;
  void clear();  // every component; settings back to a new report's

  // Opens every data set with a table name in the folder, masters first. Throws plat::DataError.
  void openDataSets(const QString &folder);
  void closeDataSets();

  // Run-time hooks.
  std::function<void(Report &, bool &print)> beforePrint;
  std::function<void(Report &, bool &more)> needData;  // when there is no master data set
  // Set by the renderer while the report renders: how tall `band` prints where the page stands,
  // with the data sets where they are now (its growing texts, and on a line printer's paper the
  // lines it takes there), so that a handler can keep room for bands still to come.
  std::function<double(Band &)> bandHeight;
  std::shared_ptr<const Vocabulary> vocabulary;

  // The layout as JSON (everything but the hooks and run-time state) and back. fromJson
  // answers false, leaving the report cleared, when the object is not a layout.
  QJsonObject toJson() const;
  bool fromJson(const QJsonObject &o);

 private:
  std::vector<std::unique_ptr<Band>> bands_;
  std::vector<std::unique_ptr<DataSet>> dataSets_;
};

}  // namespace rpt
