#pragma once
// The report designer: a page editor over the report model (platform/report). The page shows the
// report's bands one under the other with rulers on the top and left; the controls sit on their
// bands. Every change to the model goes through the designer's undo stack, so undo and redo give
// back exactly the layout there was.
//
// Mouse: a click selects (Shift adds or removes), a drag on a band's free area draws a rubber
// band, a drag moves the selected controls on the grid, a drag on the small square at a selected
// control's lower right corner resizes it, a drag on a band's lower edge changes its height. A
// double click asks for the element's properties (editRequested). In an insert mode a click on a
// band places a new element there.
// Keys: arrows move the selection by the keyboard step, Shift+arrows resize it, Delete removes
// it, Ctrl+C / Ctrl+X / Ctrl+V the clipboard, Ctrl+Z / Ctrl+Y undo and redo, Esc ends an insert
// mode.
#include <QGraphicsView>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/report/report.h"

class QUndoStack;

namespace plat {
class IniDocument;
}

namespace dsg {

// Element tools; the numbers are the codes the program's element bar and menu use.
enum Tool {
  kSelect = 1,
  kBand = 2,
  kLabel = 3,
  kDataField = 4,
  kExpression = 5,
  kSysData = 6,
  kShape = 7,
  kImage = 8,
  kImageField = 9,
  kMemo = 10,
  kRichText = 11,
  kRichTextField = 12,
  kSubDetail = 13,
  kGroup = 14,
  kChild = 15,
  kChart = 16,
  kBarcodeField = 101,
  kBarcode = 102,
};

enum class AlignKind {
  Left, Right, Top, Bottom,          // to the first selected element's edge
  CenterH, CenterV,                  // centres on the first selected element's centre line
  BandCenterH, BandCenterV,          // centred in their band
  SpaceH, SpaceV,                    // equal gaps between the first and the last
  SameWidth, SameHeight,
};

struct Settings {
  int gridX = 4, gridY = 4;    // mouse moves and sizes snap to this grid
  int stepX = 1, stepY = 1;    // keyboard step
  int minWidth = 5, minHeight = 5;
  bool showBandNames = true;
  bool showFrames = false;     // the dotted outline of every element
  bool editOnInsert = true;    // an inserted element asks for its properties at once
  bool undoEnabled = true;
  bool backupOnSave = true;    // the old file is kept as ".BAK"
  QString helpFile;            // "General" / "Helpfile"
};

class Page;

class Designer : public QGraphicsView {
  Q_OBJECT
 public:
  explicit Designer(QWidget *parent = nullptr);
  ~Designer() override;

  rpt::Report &report() { return report_; }
  const rpt::Report &report() const { return report_; }
  Settings &settings() { return settings_; }

  // The data folder the data-set lists and the preview read; tables never offered (and refused
  // in a loaded layout) are named in `hiddenTables`.
  void setDefaultDatabase(const QString &folder) { folder_ = folder; }
  QString defaultDatabase() const { return folder_; }
  void setHiddenTables(const QStringList &tables) { hidden_ = tables; }
  const QStringList &hiddenTables() const { return hidden_; }

  // Settings of the sections "General", "User" and "Editor".
  void readSettings(const plat::IniDocument &ini);
  void writeSettings(plat::IniDocument &ini) const;

  // An empty report with a title, page header, detail and page footer band.
  void newReport();
  // Replaces the edited report by `json` as one step that cannot be undone (a load); the
  // modified flag is cleared.
  void setLayout(const QJsonObject &json);
  QJsonObject layout() const { return report_.toJson(); }

  bool modified() const { return modified_; }
  void setModified(bool m);
  QUndoStack *undoStack() const { return undo_; }
  void undo();
  void redo();

  // One change of the model, undoable as a whole; nothing is recorded when it changed nothing.
  // Answers whether the model changed.
  bool change(const QString &text, const std::function<void(rpt::Report &)> &fn);

  // Tools.
  void setTool(int code, bool keep = false);
  int tool() const { return tool_; }

  // Selection (controls and bands, by their component).
  QList<rpt::Component *> selection() const;
  void select(const QList<rpt::Component *> &components);
  void selectByName(const QString &name);
  void clearSelection();
  void selectAll();  // every control of the bands that hold a selected control, else all

  // Editing the selection.
  void moveSelection(double dx, double dy);
  void resizeSelection(double dw, double dh);
  void deleteSelection();
  void copy();
  void cut();
  void paste();
  bool canPaste() const;
  void align(AlignKind kind);
  bool canAlign(AlignKind kind) const;
  void bringToFront();
  void sendToBack();

  // Inserting at a point of a band (layout pixels relative to the band); answers the new
  // element's name ("" when nothing was inserted).
  QString insert(int code, rpt::Band *band, QPointF at);

  // Zoom in percent.
  void setZoom(int percent);
  int zoom() const { return zoom_; }
  void setHideBands(bool hide);
  bool hideBands() const { return hideBands_; }

  // The visible fields of a data set of the report ("" for none).
  QStringList fieldsOf(const QString &dataSet) const;
  // Where an element is on the scene (for tests and the window): scene rectangle.
  QRectF sceneRectOf(const rpt::Component *c) const;
  QPoint viewPointOf(const rpt::Component *c, QPointF offsetInElement) const;
  QString uniqueName(const QString &prefix) const;
  // Redraws every element from the model.
  void refresh();

 signals:
  void modifiedChanged(bool modified);
  void selectionChanged(int count);
  void showInfo(rpt::Component *c);  // nullptr: none
  void editRequested(rpt::Component *c);
  void toolChanged(int code);
  void zoomChanged(int percent);

 protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void drawBackground(QPainter *p, const QRectF &rect) override;

 private:
  friend class Page;
  void rebuild();
  void restore(const QJsonObject &json);
  void emitSelection();
  rpt::Band *bandAt(QPointF scenePos, QPointF *local = nullptr) const;
  rpt::Band *bandEdgeAt(QPointF scenePos) const;  // the band whose lower edge is there
  rpt::Control *controlAt(QPointF scenePos) const;
  QRectF bandRect(const rpt::Band *b) const;
  QList<rpt::Band *> orderedBands() const;
  double snapX(double v) const;
  double snapY(double v) const;
  QList<rpt::Control *> selectedControls() const;

  rpt::Report report_;
  Settings settings_;
  QString folder_;
  QStringList hidden_;
  QGraphicsScene *scene_;
  QUndoStack *undo_;
  bool modified_ = false;
  int tool_ = kSelect;
  bool keepTool_ = false;
  int zoom_ = 100;
  bool hideBands_ = false;
  QStringList selected_;  // names of the selected components

  enum class Drag { None, Move, Resize, BandHeight, Rubber };
  Drag drag_ = Drag::None;
  QPointF pressScene_;
  QPointF lastScene_;
  QJsonObject dragBefore_;
  QString dragBand_;
  QGraphicsRectItem *rubber_ = nullptr;
  bool dragged_ = false;
};

// The layout JSON of a file, read without the report model (for checks made before loading).
// Empty when the file is not a layout.
QJsonObject LayoutJsonOfFile(const QString &path);

}  // namespace dsg
