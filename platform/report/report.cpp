/*
 * Keeps a report definition in memory and converts it to and from JSON. Report owns bands and data
 * sets, bands own controls, and callers get plain pointers that last until the object is removed
 * or the report is cleared. Cross references between parts are names, looked up without regard to
 * case. Loading with fromJson rebuilds the definition and opens no tables; openDataSets then opens
 * them, masters first, and closeDataSets releases them. Enum values and their stored names are
 * tied together by the position of each name in the tables at the top.
 */
#include "platform/report/report.h"

#include <QJsonArray>
#include <QSizeF>

#include "platform/report/datasource.h"

namespace rpt {

// ---- Paper -----------------------------------------------------------------------------------

namespace {

// One row per PaperSize value: the row number is the enum value, name is the text stored in JSON,
// and id is the Qt size used for layout. Several names share one id, so a paper must be identified
// by its row and cannot be recovered from the id.
struct Paper {
  const char *name;
  QPageSize::PageSizeId id;
};

// In stored order. "Default" is the size most printers here start with: Letter.
const Paper kPapers[kPaperSizeCount] = {
    {"Default", QPageSize::Letter},    {"Letter", QPageSize::Letter},
    {"LetterSmall", QPageSize::Letter}, {"Tabloid", QPageSize::Tabloid},
    {"Ledger", QPageSize::Ledger},      {"Legal", QPageSize::Legal},
    {"Statement", QPageSize::Statement}, {"Executive", QPageSize::ExecutiveStandard},
    {"A3", QPageSize::A3},              {"A4", QPageSize::A4},
    {"A4Small", QPageSize::A4},         {"A5", QPageSize::A5},
    {"B4", QPageSize::B4},              {"B5", QPageSize::JisB5},
    {"Folio", QPageSize::Folio},        {"Quarto", QPageSize::Quarto},
    {"qr10X14", QPageSize::Imperial10x14}, {"qr11X17", QPageSize::Tabloid},
    {"Note", QPageSize::Note},          {"Env9", QPageSize::Envelope9},
    {"Env10", QPageSize::Comm10E},      {"Env11", QPageSize::Envelope11},
    {"Env12", QPageSize::Envelope12},   {"Env14", QPageSize::Envelope14},
    {"CSheet", QPageSize::AnsiC},       {"DSheet", QPageSize::AnsiD},
    {"ESheet", QPageSize::AnsiE},       {"Custom", QPageSize::Custom},
};

// Indexed by SysDataType, and parallel to the caption table in SysData::designCaption, so a new
// kind needs an entry at the same position in both.
const char *const kSysNames[kSysDataTypeCount] = {
    "qrsTime", "qrsDate", "qrsDateTime", "qrsPageNumber", "qrsReportTitle", "qrsDetailCount",
    "qrsDetailNo"};

// Indexed by BandType. BandTypeFromName scans up to and including BandType::Child, so Child has to
// stay the last value and the last name.
const char *const kBandNames[] = {"Title",       "PageHeader", "Detail",    "PageFooter",
                                  "Summary",     "GroupHeader", "GroupFooter", "SubDetail",
                                  "ColumnHeader", "Overlay",    "Child"};

}  // namespace

// A value outside the table gives a null string instead of reading past the end.
QString PaperSizeName(PaperSize p) {
  const int i = static_cast<int>(p);
  return i >= 0 && i < kPaperSizeCount ? QString::fromLatin1(kPapers[i].name) : QString();
}

// The match is exact, including case. When nothing matches, *p is left untouched, so the caller
// has to supply its own fallback, as Report::fromJson does with A4.
bool PaperSizeFromName(const QString &name, PaperSize *p) {
  for (int i = 0; i < kPaperSizeCount; ++i)
    if (name == QLatin1String(kPapers[i].name)) {
      *p = static_cast<PaperSize>(i);
      return true;
    }
  return false;
}

// The custom measures are millimetres and are used just for Custom or a value outside the table; a
// named paper ignores them. Each side is raised to at least 1 mm, so 0 by 150 becomes 1 by 150 and
// the page size stays valid. ExactMatch keeps Qt from snapping a custom size to a standard one
// that is merely close.
QPageSize ToPageSize(PaperSize p, double customWidth, double customLength) {
  const int i = static_cast<int>(p);
  if (p == PaperSize::Custom || i < 0 || i >= kPaperSizeCount)
    return QPageSize(QSizeF(qMax(1.0, customWidth), qMax(1.0, customLength)), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
  return QPageSize(kPapers[i].id);
}

// Goes through ToPageSize so that measuring and printing agree on the same size, including the 1
// mm minimum.
QSizeF PaperSizeMillimetres(PaperSize p, double customWidth, double customLength) {
  return ToPageSize(p, customWidth, customLength).size(QPageSize::Millimeter);
}

// Width and length describe the upright sheet, and landscape swaps them afterwards: A4 gives 210
// by 297 in portrait and 297 by 210 in landscape. The swap applies to custom sizes too, so a
// custom 300 by 200 in landscape comes out as 200 by 300.
QSizeF PageSettings::sheetMillimetres() const {
  QSizeF s = PaperSizeMillimetres(paper, width, length);
  if (orientation == Orientation::Landscape) s.transpose();
  return s;
}

// Values with no entry in kSysNames, which must include Variable, yield a null string; ControlJson
// therefore writes the variable's own name in that case.
QString SysDataTypeName(SysDataType t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < kSysDataTypeCount ? QString::fromLatin1(kSysNames[i]) : QString();
}

// Unlike the paper and band lookups, this one ignores case. On failure *t keeps its value, and
// JsonControl uses the false result to tell a program variable from a built-in kind.
bool SysDataTypeFromName(const QString &name, SysDataType *t) {
  for (int i = 0; i < kSysDataTypeCount; ++i)
    if (name.compare(QLatin1String(kSysNames[i]), Qt::CaseInsensitive) == 0) {
      *t = static_cast<SysDataType>(i);
      return true;
    }
  return false;
}

// Indexes the table directly, so t must be one of the declared BandType values.
QString BandTypeName(BandType t) { return QString::fromLatin1(kBandNames[static_cast<int>(t)]); }

// Case matters here, and *t is written only on success. A false result makes Report::fromJson
// reject the whole document.
bool BandTypeFromName(const QString &name, BandType *t) {
  for (int i = 0; i <= static_cast<int>(BandType::Child); ++i)
    if (name == QLatin1String(kBandNames[i])) {
      *t = static_cast<BandType>(i);
      return true;
    }
  return false;
}

// Builds the placeholder shown for the control: its own text followed by a caption in parentheses
// for built-in kinds. With text "Hoy " and index 1 the result is "Hoy (Fecha)".
QString SysData::designCaption() const {
  static const char *const kEngine[] = {"(Hora)", "(Fecha)", "(Fecha/Hora)", "(Número de página)",
                                        "(Título del reporte)", "(Total de registros)",
                                        "(Número de registro)"};
  const int i = static_cast<int>(data);
  if (i >= 0 && i < kSysDataTypeCount) return text + QString::fromUtf8(kEngine[i]);
  // The vocabulary is reached through the back pointers set by Band::adopt and Report::addBand. A
  // control that is in no band, or whose report has no vocabulary, falls through to the bare
  // variable name in parentheses.
  const Report *r = band() ? band()->report() : nullptr;
  if (r && r->vocabulary) return text + r->vocabulary->caption(variable);
  return text + QStringLiteral("(") + variable + QStringLiteral(")");
}

// ---- Bands and data sets ---------------------------------------------------------------------

void Band::adopt(std::unique_ptr<Control> c) {
  c->band_ = this;
  controls_.push_back(std::move(c));
}

// Destroys the control when it belongs to this band, so the caller's pointer is dead after a true
// result. A control of another band is left alone and gives false.
bool Band::remove(Control *c) {
  for (auto it = controls_.begin(); it != controls_.end(); ++it)
    if (it->get() == c) {
      // Erasing invalidates the iterator, so the loop must end here.
      controls_.erase(it);
      return true;
    }
  return false;
}

// The constructor and destructor are defined here, where datasource.h is included, so the owned
// DataSource is destroyed with its full type known.
DataSet::DataSet() = default;
DataSet::~DataSet() = default;

// Replaces and destroys any earlier source. A data set given a source this way is skipped by
// openDataSets, yet it can still serve as master for others.
void DataSet::setSource(std::unique_ptr<DataSource> s) { source_ = std::move(s); }

// Drops the source but keeps the table, index and master settings, so the data set can be opened
// again later.
void DataSet::close() { source_.reset(); }


// Opens the table named by tableName and picks its index: an explicit indexName wins, otherwise
// indexFieldNames is matched against the table's definition. If neither yields an index, none is
// set. The choice stays in a local variable, so the stored settings are not altered. Linking to a
// master is left to openDataSets.
void DataSet::open(const QString &folder) {
  auto t = std::make_unique<plat::Table>(folder, tableName);
  t->open();
  QString index = indexName;
  if (index.isEmpty() && !indexFieldNames.isEmpty()) {
    // The index whose leading fields are the ones named.
    for (const plat::IndexDef &ix : t->definition().indexes) {
      // An index with fewer fields than requested cannot match, and skipping it also keeps
      // ix.fields[i] below within range.
      if (ix.fields.size() < indexFieldNames.size()) continue;
      bool match = true;
      // The order of fields counts and extra trailing fields are allowed. A request for CLIENTE
      // accepts an index on CLIENTE, FECHA but not one on FECHA, CLIENTE. The first index that
      // fits is taken.
      for (int i = 0; i < indexFieldNames.size() && match; ++i)
        match = ix.fields[i].compare(indexFieldNames[i], Qt::CaseInsensitive) == 0;
      if (match) {
        index = ix.name;
        break;
      }
    }
  }
  if (!index.isEmpty()) t->setIndexName(index);
  // The old source is replaced as the last step, once the new table is open and its index chosen.
  source_ = std::make_unique<TableSource>(std::move(t));
}


// ---- Report ----------------------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

// Appends the band and links it back to this report, which SysData::designCaption relies on. Names
// are not checked for duplicates; a lookup returns the first match. The report keeps ownership of
// the returned band.
Band *Report::addBand(BandType type, const QString &bandName, double height) {
  auto b = std::make_unique<Band>(type);
  b->name = bandName;
  b->height = height;
  b->report_ = this;
  bands_.push_back(std::move(b));
  return bands_.back().get();
}

// Creates a closed data set owned by the report. It can be opened by openDataSets once its
// tableName is filled in.
DataSet *Report::addDataSet(const QString &dsName) {
  auto d = std::make_unique<DataSet>();
  d->name = dsName;
  dataSets_.push_back(std::move(d));
  return dataSets_.back().get();
}

// Destroys the band together with its controls, so pointers to any of them are dead after a true
// result. Other bands that mention it by name keep that text.
bool Report::removeBand(Band *b) {
  for (auto it = bands_.begin(); it != bands_.end(); ++it)
    if (it->get() == b) {
      bands_.erase(it);
      return true;
    }
  return false;
}

// An empty name returns null straight away; otherwise it would match the first unnamed band. With
// duplicate names the earliest band added wins.
Band *Report::findBand(const QString &n) const {
  if (n.isEmpty()) return nullptr;
  for (const auto &b : bands_)
    if (b->name.compare(n, Qt::CaseInsensitive) == 0) return b.get();
  return nullptr;
}

// Searches band by band, so for a name used twice the control in the earlier band is found.
Control *Report::findControl(const QString &n) const {
  if (n.isEmpty()) return nullptr;
  for (const auto &b : bands_)
    for (const auto &c : b->controls())
      if (c->name.compare(n, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

// The null result for an empty name lets openDataSets treat an empty masterSource as having no
// master.
DataSet *Report::findDataSet(const QString &n) const {
  if (n.isEmpty()) return nullptr;
  for (const auto &d : dataSets_)
    if (d->name.compare(n, Qt::CaseInsensitive) == 0) return d.get();
  return nullptr;
}

// Bands come before controls and controls before data sets, so a name shared between kinds
// resolves in that order.
Component *Report::find(const QString &n) const {
  if (Band *b = findBand(n)) return b;
  if (Control *c = findControl(n)) return c;
  return findDataSet(n);
}

// Returns borrowed pointers in band order, then in the order within each band. They must not be
// deleted, and they go stale when a control or its band is removed.
QList<Control *> Report::allControls() const {
  QList<Control *> out;
  for (const auto &b : bands_)
    for (const auto &c : b->controls()) out << c.get();
  return out;
}

// Destroys bands, controls and data sets, which ends the life of every pointer to them, and puts
// the settings back to their defaults. The vocabulary is left in place, so it carries over when
// fromJson loads another report.
void Report::clear() {
  bands_.clear();
  dataSets_.clear();
  name.clear();
  tag = 0;
  title.clear();
  page = PageSettings();
  frame = Frame();
  font = Font();
  dataSetName.clear();
  showProgress = true;
  printIfEmpty = true;
  emptyText.clear();
  printerIndex = -1;
  copies = 1;
  fromPage = toPage = 0;
  modoDOS = false;
  emulacionDOS.clear();
}

// Data set definitions stay in the report, so openDataSets can open them again.
void Report::closeDataSets() {
  // Details first: they follow their masters.
  for (auto it = dataSets_.rbegin(); it != dataSets_.rend(); ++it) (*it)->close();
}

// Opens in repeated passes, taking a data set when its master is no longer waiting. For A with
// master B, added in that order, the first pass skips A and opens B, and the second opens A and
// links it to B.
void Report::openDataSets(const QString &folder) {
  // Masters before details, whatever order they were added in.
  QList<DataSet *> pending;
  // Data sets without a table name, and those that already have a source, are left as they are, so
  // a second call does not reopen anything.
  for (const auto &d : dataSets_)
    if (!d->tableName.isEmpty() && !d->source()) pending << d.get();
  while (!pending.isEmpty()) {
    bool progress = false;
    for (int i = 0; i < pending.size(); ++i) {
      DataSet *d = pending[i];
      // Null when no master is named or the name is unknown; the data set then opens unlinked.
      DataSet *m = findDataSet(d->masterSource);
      // Wait while the master is still in the list. One that is not waiting has either been opened
      // already or will not be opened here.
      if (m && m != d && pending.contains(m)) continue;
      d->open(folder);
      // Both live as long as the report, so the link stays valid.
      if (m && m->source() && !d->masterFields.isEmpty()) d->source()->follow(m->source(), d->masterFields);
      // Stepping i back after the removal makes the loop's ++i land on the element that moved into
      // this slot; without it that one would be skipped for this pass.
      pending.removeAt(i--);
      progress = true;
    }
    if (!progress) {  // a circle of masters: open them unlinked rather than never
      // This covers the data sets that hang from the circle as well as its members: with A and B
      // mastering each other and C following A, all three are opened here. Their masterSource is
      // cleared in the definition itself, so a later toJson writes them without a master.
      for (DataSet *d : pending) {
        d->masterSource.clear();
        d->open(folder);
      }
      break;
    }
  }
}

// ---- JSON ------------------------------------------------------------------------------------

namespace {

// Opaque colours are written as #rrggbb, others as #aarrggbb so that transparency survives:
// half-transparent red, alpha 128, becomes #80ff0000.
QString ColorText(const QColor &c) { return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }
// Falls back to def for a missing key, a value that is not a string, or text Qt cannot read as a
// colour. Both forms written by ColorText are accepted.
QColor TextColor(const QJsonValue &v, const QColor &def) {
  const QColor c(v.toString());
  return v.isString() && c.isValid() ? c : def;
}

// The keys must stay the same as those read by JsonFrame. The style is stored as its number, so
// renumbering PenStyle would change the meaning of saved reports.
QJsonObject FrameJson(const Frame &f) {
  return {{"top", f.top},       {"bottom", f.bottom},         {"left", f.left},
          {"right", f.right},   {"width", f.width},           {"color", ColorText(f.color)},
          {"style", static_cast<int>(f.style)}};
}
// An empty object is valid input and gives no sides, width 1, black and style 0.
Frame JsonFrame(const QJsonObject &o) {
  Frame f;
  f.top = o["top"].toBool();
  f.bottom = o["bottom"].toBool();
  f.left = o["left"].toBool();
  f.right = o["right"].toBool();
  f.width = o["width"].toInt(1);
  f.color = TextColor(o["color"], Qt::black);
  // The number is limited to 0 to 6 before the cast, so a stored 9 becomes 6 and -2 becomes 0.
  f.style = static_cast<PenStyle>(qBound(0, o["style"].toInt(), 6));
  return f;
}

QJsonObject FontJson(const Font &f) {
  return {{"family", f.family}, {"size", f.size},          {"bold", f.bold},
          {"italic", f.italic}, {"underline", f.underline}, {"strikeOut", f.strikeOut},
          {"color", ColorText(f.color)}};
}
// Missing family and size keep the values a new Font has.
Font JsonFont(const QJsonObject &o) {
  Font f;
  f.family = o["family"].toString(f.family);
  f.size = o["size"].toDouble(f.size);
  // Sizes of 0 or less and of 1000 or more become 10. The negated form also catches NaN, for which
  // both comparisons are false.
  if (!(f.size > 0 && f.size < 1000)) f.size = 10;
  f.bold = o["bold"].toBool();
  f.italic = o["italic"].toBool();
  f.underline = o["underline"].toBool();
  f.strikeOut = o["strikeOut"].toBool();
  f.color = TextColor(o["color"], Qt::black);
  return f;
}

QJsonArray Strings(const QStringList &l) { return QJsonArray::fromStringList(l); }
// A value that is not an array gives an empty list. Elements that are not strings become empty
// strings, so the positions of the others hold.
QStringList JsonStrings(const QJsonValue &v) {
  QStringList out;
  for (const QJsonValue &x : v.toArray()) out << x.toString();
  return out;
}

// Indexed by ControlType. NewControl must recognise the same spellings, or a saved control could
// not be loaded.
const char *const kControlNames[] = {"Label",  "DBText",  "Expr",     "SysData",
                                     "Memo",   "Shape",   "Image",    "DBImage",
                                     "RichText", "DBRichText", "DBBarcode"};

// Matches the name exactly and returns null for an unknown one, which in the end makes
// Report::fromJson fail. The new object carries its type's own defaults, some of which JsonControl
// keeps for missing keys.
std::unique_ptr<Control> NewControl(const QString &type) {
  if (type == "Label") return std::make_unique<Label>();
  if (type == "DBText") return std::make_unique<DBText>();
  if (type == "Expr") return std::make_unique<Expr>();
  if (type == "SysData") return std::make_unique<SysData>();
  if (type == "Memo") return std::make_unique<Memo>();
  if (type == "Shape") return std::make_unique<Shape>();
  if (type == "Image") return std::make_unique<Image>();
  if (type == "DBImage") return std::make_unique<DBImage>();
  if (type == "RichText") return std::make_unique<RichText>();
  if (type == "DBRichText") return std::make_unique<DBRichText>();
  if (type == "DBBarcode") return std::make_unique<DBBarcode>();
  return nullptr;
}

// Writes in three layers: what every control has, then the text properties if it derives from
// TextControl, then the fields of its concrete type. JsonControl reads the same layers, so a new
// field belongs in both functions.
QJsonObject ControlJson(const Control &c) {
  QJsonObject o{{"type", kControlNames[static_cast<int>(c.type())]},
                {"name", c.name},
                {"tag", c.tag},
                {"left", c.left},
                {"top", c.top},
                {"width", c.width},
                {"height", c.height},
                {"enabled", c.enabled},
                {"frame", FrameJson(c.frame)},
                {"blockChange", c.blockChange},
                {"blockDelete", c.blockDelete},
                {"blockEdit", c.blockEdit},
                {"blockMove", c.blockMove},
                {"blockResize", c.blockResize}};
  if (auto *t = dynamic_cast<const TextControl *>(&c)) {
    o["font"] = FontJson(t->font);
    o["background"] = ColorText(t->background);
    o["transparent"] = t->transparent;
    o["alignment"] = static_cast<int>(t->alignment);
    o["autoSize"] = t->autoSize;
    o["wordWrap"] = t->wordWrap;
    if (t->growBand) o["growBand"] = true;  // written only when set: older readers see nothing new
    if (t->shrinkToFit) o["shrinkToFit"] = true;
  }
  switch (c.type()) {
    case ControlType::Label: o["caption"] = static_cast<const Label &>(c).caption; break;
    case ControlType::DBText: {
      auto &d = static_cast<const DBText &>(c);
      o["dataSet"] = d.dataSet;
      o["dataField"] = d.dataField;
      o["displayMask"] = d.displayMask;
      break;
    }
    case ControlType::Expr: {
      auto &e = static_cast<const Expr &>(c);
      o["expression"] = e.expression;
      o["master"] = e.master;
      o["mask"] = e.mask;
      o["resetAfterPrint"] = e.resetAfterPrint;
      break;
    }
    case ControlType::SysData: {
      auto &s = static_cast<const SysData &>(c);
      // Built-in kinds and variables share this key. The reader tells them apart by looking the
      // text up among the built-in names, so a variable should not carry one of those.
      o["data"] = s.data == SysDataType::Variable ? s.variable : SysDataTypeName(s.data);
      o["text"] = s.text;
      break;
    }
    case ControlType::Memo: o["lines"] = Strings(static_cast<const Memo &>(c).lines); break;
    case ControlType::Shape: {
      auto &s = static_cast<const Shape &>(c);
      o["shape"] = static_cast<int>(s.shape);
      o["penWidth"] = s.penWidth;
      o["penColor"] = ColorText(s.penColor);
      o["penStyle"] = static_cast<int>(s.penStyle);
      o["brushColor"] = ColorText(s.brushColor);
      o["brushSolid"] = s.brushSolid;
      break;
    }
    case ControlType::Image: {
      auto &i = static_cast<const Image &>(c);
      // Picture bytes are binary, and Base64 turns them into text that JSON can hold.
      o["picture"] = QString::fromLatin1(i.picture.toBase64());
      o["stretch"] = i.stretch;
      o["autoSize"] = i.autoSize;
      o["center"] = i.center;
      break;
    }
    case ControlType::DBImage: {
      auto &i = static_cast<const DBImage &>(c);
      o["dataSet"] = i.dataSet;
      o["dataField"] = i.dataField;
      o["stretch"] = i.stretch;
      o["center"] = i.center;
      break;
    }
    case ControlType::RichText: o["html"] = static_cast<const RichText &>(c).html; break;
    case ControlType::DBRichText: {
      auto &r = static_cast<const DBRichText &>(c);
      o["dataSet"] = r.dataSet;
      o["dataField"] = r.dataField;
      break;
    }
    case ControlType::DBBarcode: {
      auto &b = static_cast<const DBBarcode &>(c);
      o["dataSet"] = b.dataSet;
      o["dataField"] = b.dataField;
      o["symbology"] = b.symbology;
      o["showText"] = b.showText;
      o["color"] = ColorText(b.color);
      break;
    }
  }
  return o;
}

// Returns null just for an unknown type. Other missing or mistyped keys fall back to defaults, so
// older documents without the newer keys still load.
std::unique_ptr<Control> JsonControl(const QJsonObject &o) {
  std::unique_ptr<Control> c = NewControl(o["type"].toString());
  if (!c) return nullptr;
  c->name = o["name"].toString();
  c->tag = o["tag"].toInt();
  c->left = o["left"].toDouble();
  c->top = o["top"].toDouble();
  // The fallback is the size the constructor gave this type of control, not zero.
  c->width = o["width"].toDouble(c->width);
  c->height = o["height"].toDouble(c->height);
  c->enabled = o["enabled"].toBool(true);
  c->frame = JsonFrame(o["frame"].toObject());
  c->blockChange = o["blockChange"].toBool();
  c->blockDelete = o["blockDelete"].toBool();
  c->blockEdit = o["blockEdit"].toBool();
  c->blockMove = o["blockMove"].toBool();
  c->blockResize = o["blockResize"].toBool();
  if (auto *t = dynamic_cast<TextControl *>(c.get())) {
    t->font = JsonFont(o["font"].toObject());
    t->background = TextColor(o["background"], Qt::white);
    t->transparent = o["transparent"].toBool(true);
    t->alignment = static_cast<Alignment>(qBound(0, o["alignment"].toInt(), 2));
    t->autoSize = o["autoSize"].toBool();
    // The default for wordWrap differs by control type, so the value already set by the
    // constructor is kept when the key is absent.
    t->wordWrap = o["wordWrap"].toBool(t->wordWrap);
    t->growBand = o["growBand"].toBool();
    t->shrinkToFit = o["shrinkToFit"].toBool();
  }
  switch (c->type()) {
    case ControlType::Label: static_cast<Label &>(*c).caption = o["caption"].toString(); break;
    case ControlType::DBText: {
      auto &d = static_cast<DBText &>(*c);
      d.dataSet = o["dataSet"].toString();
      d.dataField = o["dataField"].toString();
      d.displayMask = o["displayMask"].toString();
      break;
    }
    case ControlType::Expr: {
      auto &e = static_cast<Expr &>(*c);
      e.expression = o["expression"].toString();
      e.master = o["master"].toString();
      e.mask = o["mask"].toString();
      e.resetAfterPrint = o["resetAfterPrint"].toBool();
      break;
    }
    case ControlType::SysData: {
      auto &s = static_cast<SysData &>(*c);
      // A name the engine does not know is one of the program's variables.
      const QString kind = o["data"].toString();
      // The lookup sets s.data itself when it succeeds: "QRSDATE" is accepted as the entry at
      // index 1. Other non-empty text goes to setVariable, and a missing name becomes Date.
      if (!SysDataTypeFromName(kind, &s.data)) {
        if (kind.isEmpty()) s.data = SysDataType::Date;
        else s.setVariable(kind);
      }
      s.text = o["text"].toString();
      break;
    }
    case ControlType::Memo: static_cast<Memo &>(*c).lines = JsonStrings(o["lines"]); break;
    case ControlType::Shape: {
      auto &s = static_cast<Shape &>(*c);
      // The shape and pen style numbers are limited to 0 to 5 and 0 to 6 before the casts, so
      // damaged input cannot produce an undeclared high value.
      s.shape = static_cast<ShapeType>(qBound(0, o["shape"].toInt(2), 5));
      s.penWidth = o["penWidth"].toInt(1);
      s.penColor = TextColor(o["penColor"], Qt::black);
      s.penStyle = static_cast<PenStyle>(qBound(0, o["penStyle"].toInt(), 6));
      s.brushColor = TextColor(o["brushColor"], Qt::white);
      s.brushSolid = o["brushSolid"].toBool();
      break;
    }
    case ControlType::Image: {
      auto &i = static_cast<Image &>(*c);
      i.picture = QByteArray::fromBase64(o["picture"].toString().toLatin1());
      i.stretch = o["stretch"].toBool();
      i.autoSize = o["autoSize"].toBool();
      i.center = o["center"].toBool();
      break;
    }
    case ControlType::DBImage: {
      auto &i = static_cast<DBImage &>(*c);
      i.dataSet = o["dataSet"].toString();
      i.dataField = o["dataField"].toString();
      i.stretch = o["stretch"].toBool();
      i.center = o["center"].toBool();
      break;
    }
    case ControlType::RichText: static_cast<RichText &>(*c).html = o["html"].toString(); break;
    case ControlType::DBRichText: {
      auto &r = static_cast<DBRichText &>(*c);
      r.dataSet = o["dataSet"].toString();
      r.dataField = o["dataField"].toString();
      break;
    }
    case ControlType::DBBarcode: {
      auto &b = static_cast<DBBarcode &>(*c);
      b.dataSet = o["dataSet"].toString();
      b.dataField = o["dataField"].toString();
      b.symbology = o["symbology"].toInt(20);
      b.showText = o["showText"].toBool(true);
      b.color = TextColor(o["color"], Qt::black);
      break;
    }
  }
  return c;
}

}  // namespace

// Writes the definition alone: open sources and table contents are not stored. Arrays follow the
// order of the lists in memory, so data sets, bands and controls come back in the same order.
QJsonObject Report::toJson() const {
  QJsonObject pageJson{{"paper", PaperSizeName(page.paper)},
                       {"width", page.width},
                       {"length", page.length},
                       {"orientation", page.orientation == Orientation::Landscape ? 1 : 0},
                       {"leftMargin", page.leftMargin},
                       {"topMargin", page.topMargin},
                       {"rightMargin", page.rightMargin},
                       {"bottomMargin", page.bottomMargin},
                       {"columns", page.columns},
                       {"columnSpace", page.columnSpace},
                       {"units", static_cast<int>(page.units)}};
  QJsonArray ds;
  for (const auto &d : dataSets_)
    ds.append(QJsonObject{{"name", d->name},
                          {"tag", d->tag},
                          {"tableName", d->tableName},
                          {"indexName", d->indexName},
                          {"indexFieldNames", Strings(d->indexFieldNames)},
                          {"masterSource", d->masterSource},
                          {"masterFields", Strings(d->masterFields)}});
  QJsonArray bs;
  for (const auto &b : bands_) {
    QJsonArray cs;
    // Controls are nested inside their band, so ownership is shown by position and no control
    // needs to name its band.
    for (const auto &c : b->controls()) cs.append(ControlJson(*c));
    bs.append(QJsonObject{{"type", BandTypeName(b->type)},
                          {"name", b->name},
                          {"tag", b->tag},
                          {"height", b->height},
                          {"enabled", b->enabled},
                          {"forceNewPage", b->forceNewPage},
                          {"frame", FrameJson(b->frame)},
                          {"color", ColorText(b->color)},
                          {"transparent", b->transparent},
                          {"parentBand", b->parentBand},
                          {"expression", b->expression},
                          {"footerBand", b->footerBand},
                          {"headerBand", b->headerBand},
                          {"master", b->master},
                          {"dataSet", b->dataSet},
                          {"printIfEmpty", b->printIfEmpty},
                          {"controls", cs}});
  }
  return QJsonObject{{"name", name},
                     {"tag", tag},
                     {"title", title},
                     {"page", pageJson},
                     {"frame", FrameJson(frame)},
                     {"font", FontJson(font)},
                     {"dataSet", dataSetName},
                     {"showProgress", showProgress},
                     {"printIfEmpty", printIfEmpty},
                     {"printerIndex", printerIndex},
                     {"copies", copies},
                     {"fromPage", fromPage},
                     {"toPage", toPage},
                     {"modoDOS", modoDOS},
                     {"emulacionDOS", emulacionDOS},
                     {"dataSets", ds},
                     {"bands", bs}};
}

// Replaces the current content. It is cleared before the checks, so a false result leaves an empty
// report rather than the previous one. Just the page object and the bands array are required.
bool Report::fromJson(const QJsonObject &o) {
  clear();
  if (!o["bands"].isArray() || !o["page"].isObject()) return false;
  name = o["name"].toString();
  tag = o["tag"].toInt();
  title = o["title"].toString();
  const QJsonObject p = o["page"].toObject();
  // An unknown or missing paper name becomes A4, which agrees with the 210 by 297 fallback for
  // width and length.
  if (!PaperSizeFromName(p["paper"].toString(), &page.paper)) page.paper = PaperSize::A4;
  page.width = p["width"].toDouble(210);
  page.length = p["length"].toDouble(297);
  page.orientation = p["orientation"].toInt() == 1 ? Orientation::Landscape : Orientation::Portrait;
  page.leftMargin = p["leftMargin"].toDouble();
  page.topMargin = p["topMargin"].toDouble();
  page.rightMargin = p["rightMargin"].toDouble();
  page.bottomMargin = p["bottomMargin"].toDouble();
  // Keeps the column count between 1 and 99: a stored 0 becomes 1 and 150 becomes 99.
  page.columns = qBound(1, p["columns"].toInt(1), 99);
  page.columnSpace = p["columnSpace"].toDouble();
  page.units = static_cast<Units>(qBound(0, p["units"].toInt(), 4));
  frame = JsonFrame(o["frame"].toObject());
  font = JsonFont(o["font"].toObject());
  dataSetName = o["dataSet"].toString();
  showProgress = o["showProgress"].toBool(true);
  printIfEmpty = o["printIfEmpty"].toBool(true);
  printerIndex = o["printerIndex"].toInt(-1);
  // At least one copy is asked for, and negative page limits below are raised to 0, the value
  // clear() gives them.
  copies = qMax(1, o["copies"].toInt(1));
  fromPage = qMax(0, o["fromPage"].toInt());
  toPage = qMax(0, o["toPage"].toInt());
  modoDOS = o["modoDOS"].toBool();
  emulacionDOS = o["emulacionDOS"].toString();
  for (const QJsonValue &v : o["dataSets"].toArray()) {
    const QJsonObject d = v.toObject();
    // The master is kept as a name and not looked up here, so a detail may come before its master
    // in the array.
    DataSet *x = addDataSet(d["name"].toString());
    x->tag = d["tag"].toInt();
    x->tableName = d["tableName"].toString();
    x->indexName = d["indexName"].toString();
    x->indexFieldNames = JsonStrings(d["indexFieldNames"]);
    x->masterSource = d["masterSource"].toString();
    x->masterFields = JsonStrings(d["masterFields"]);
  }
  for (const QJsonValue &v : o["bands"].toArray()) {
    const QJsonObject b = v.toObject();
    BandType t;
    if (!BandTypeFromName(b["type"].toString(), &t)) {
      // An unknown band type rejects the whole document, and clearing drops the parts already
      // loaded so no half-built report remains.
      clear();
      return false;
    }
    // The band joins the report before its fields are filled in, so x points into the report's own
    // list and is valid until a clear().
    Band *x = addBand(t, b["name"].toString(), b["height"].toDouble(20));
    x->tag = b["tag"].toInt();
    x->enabled = b["enabled"].toBool(true);
    x->forceNewPage = b["forceNewPage"].toBool();
    x->frame = JsonFrame(b["frame"].toObject());
    x->color = TextColor(b["color"], Qt::white);
    x->transparent = b["transparent"].toBool(true);
    x->parentBand = b["parentBand"].toString();
    x->expression = b["expression"].toString();
    x->footerBand = b["footerBand"].toString();
    x->headerBand = b["headerBand"].toString();
    x->master = b["master"].toString();
    x->dataSet = b["dataSet"].toString();
    x->printIfEmpty = b["printIfEmpty"].toBool(true);
    for (const QJsonValue &cv : b["controls"].toArray()) {
      std::unique_ptr<Control> c = JsonControl(cv.toObject());
      if (!c) {
        // This destroys the band behind x as well, so the function must return without touching it
        // again.
        clear();
        return false;
      }
      x->adopt(std::move(c));
    }
  }
  return true;
}

}  // namespace rpt
