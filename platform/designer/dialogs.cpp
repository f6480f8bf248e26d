/*
 * Builds the modal dialogs in which a user edits a report layout: one element, one band, the
 * frames of a selection, the data sets, and the assistant that drafts a new report. The Edit
 * functions share one path: a dialog loads its widgets from the report, exec waits for the user,
 * and after accept the dialog's values are written back inside Designer::change. Cancelling
 * returns false before the report is touched. Components refer to one another by name, so elements
 * are looked up again by name when the change runs. Enum choices travel as combo box positions,
 * which ties the text lists here to the order of the model's enums. The assistant instead fills a
 * separate report and hands it to the designer as JSON.
 */
#include "platform/designer/dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/data/data.h"
#include "platform/designer/designer.h"
#include "platform/designer/messages.h"
#include "platform/designer/readonly.h"

namespace dsg {

namespace {

// The dialog owns the box, but the caller still has to put it in a layout. Both signals end
// exec(), and the callers compare its result with QDialog::Accepted before they apply anything.
QDialogButtonBox *Buttons(QDialog *d) {
  auto *b = new QDialogButtonBox(d);
  b->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)->setObjectName("Aceptar");
  b->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName("Cancelar");
  QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return b;
}

// Spin box for positions and sizes, in whole units from 0 to 5000. A value is fitted to that range
// and rounded as it is loaded, and apply reads it back from the box: 12.6 shows as 13 and is
// stored as 13.
QDoubleSpinBox *Measure(double v) {
  auto *s = new QDoubleSpinBox;
  s->setRange(0, 5000);
  s->setDecimals(0);
  s->setValue(v);
  return s;
}

// The position in the list is the numeric value of the pen style. Callers cast currentIndex() back
// to rpt::PenStyle, so the keys must stay in the order of that enum, and a new style needs its
// text at the matching place.
QComboBox *PenStyles(rpt::PenStyle current) {
  auto *c = new QComboBox;
  for (const char *k : {"PenStyleSolid", "PenStyleDashed", "PenStyleDot", "PenStyleDashDot",
                        "PenStyleDashDotDot", "PenStyleHiddenMark", "PenStyleInsideFrame"})
    c->addItem(Message(k));
  c->setCurrentIndex(static_cast<int>(current));
  return c;
}

// Like the pen styles, these texts are matched to rpt::ShapeType by position: addShapeRows selects
// by the enum's value and ControlDialog::apply casts the index back.
QStringList ShapeTexts() {
  QStringList out;
  for (const char *k : {"ShapeCircle", "ShapeHorizontalLine", "ShapeRectangle", "ShapeLeftRightLines",
                        "ShapeTopBottomLines", "ShapeVerticalLine"})
    out << Message(k);
  return out;
}

// BandDialog converts between BandType and list position by a plain cast, so a text moved or left
// out here would make the dialog store a different type from the one it shows.
QStringList BandTypeTexts() {
  // In the model's order of band types.
  QStringList out;
  for (const char *k : {"BandTitle", "BandPageHeader", "BandDetail", "BandPageFooter", "BandSummary",
                        "BandGroupheader", "BandGroupfooter", "BandSubdetail", "BandColumnHeader",
                        "BandOverlay", "Childband"})
    out << Message(k);
  return out;
}

// A colour button that shows its colour.
class ColorButton : public QPushButton {
 public:
  ColorButton(const QString &text, QColor c) : QPushButton(text), color(c) {
    paint();
    connect(this, &QPushButton::clicked, this, [this] {
      // Cancelling the colour dialog returns an invalid colour, and then the old one stays.
      const QColor n = QColorDialog::getColor(color, this);
      if (n.isValid()) {
        color = n;
        paint();
      }
    });
  }
  // The current choice, read directly by the apply methods. Code that sets it from outside would
  // also need paint() to run, or the button would go on showing the former colour.
  QColor color;

 private:
  // The colour appears as a thick left border, so the caption stays readable on any choice. name()
  // gives the #rrggbb form, which leaves out the alpha channel.
  void paint() { setStyleSheet(QStringLiteral("QPushButton { border-left: 14px solid %1; padding: 3px 8px; }").arg(color.name())); }
};

// The frame group every element and band has.
struct FrameBox {
  QCheckBox *top, *bottom, *left, *right;
  QSpinBox *width;
  QComboBox *style;
  ColorButton *color;
  QGroupBox *box;
  // The struct only points to its widgets. Adding them to the grid makes box their parent, and box
  // itself gets an owner when the caller adds it to a dialog's layout. Destroying a FrameBox
  // therefore deletes no widget, and apply may run only while the dialog is alive.
  explicit FrameBox(const rpt::Frame &f) {
    box = new QGroupBox(QStringLiteral("Marco"));
    auto *l = new QGridLayout(box);
    top = new QCheckBox(QStringLiteral("Arriba"));
    bottom = new QCheckBox(QStringLiteral("Abajo"));
    left = new QCheckBox(QStringLiteral("Izquierda"));
    right = new QCheckBox(QStringLiteral("Derecha"));
    top->setChecked(f.top);
    bottom->setChecked(f.bottom);
    left->setChecked(f.left);
    right->setChecked(f.right);
    width = new QSpinBox;
    // A stored width outside 1 to 20 is brought to the nearest end as it is loaded, so a width of
    // 0 shows as 1 and is written back as 1.
    width->setRange(1, 20);
    width->setValue(f.width);
    style = PenStyles(f.style);
    color = new ColorButton(QStringLiteral("Color..."), f.color);
    l->addWidget(top, 0, 0);
    l->addWidget(bottom, 0, 1);
    l->addWidget(left, 0, 2);
    l->addWidget(right, 0, 3);
    l->addWidget(new QLabel(QStringLiteral("Ancho")), 1, 0);
    l->addWidget(width, 1, 1);
    l->addWidget(style, 1, 2);
    l->addWidget(color, 1, 3);
  }
  // Overwrites the whole frame, sides that were not touched included. The std::max guards against
  // currentIndex() being -1, when nothing is selected, and falls back to the first style.
  void apply(rpt::Frame &f) const {
    f.top = top->isChecked();
    f.bottom = bottom->isChecked();
    f.left = left->isChecked();
    f.right = right->isChecked();
    f.width = width->value();
    f.style = static_cast<rpt::PenStyle>(std::max(0, style->currentIndex()));
    f.color = color->color;
  }
};

// Data set and field choice of the data-aware elements.
struct FieldChoice {
  QComboBox *dataSet, *field;
  // The refill lambda keeps this and a reference to the designer. A FieldChoice must therefore
  // stay at its address while the combo boxes live, which is why ControlDialog holds it through a
  // unique_ptr, and the designer must outlive the dialog.
  FieldChoice(const Designer &d, const QString &ds, const QString &fieldName) {
    dataSet = new QComboBox;
    dataSet->setObjectName("DataSet");
    field = new QComboBox;
    field->setObjectName("DataField");
    // Editable, so a field name that the data set does not list can still be shown, typed and
    // stored.
    field->setEditable(true);
    for (const auto &x : d.report().dataSets()) dataSet->addItem(x->name);
    dataSet->setCurrentText(ds);
    // Refills the field list for the chosen data set. clear() also empties the edit text, so the
    // text is saved first and put back afterwards: switching data sets keeps the field name even
    // where the new set lacks it.
    auto fill = [&d, this] {
      const QString keep = field->currentText();
      field->clear();
      QStringList fs = d.fieldsOf(dataSet->currentText());
      fs.sort(Qt::CaseInsensitive);
      field->addItems(fs);
      field->setCurrentText(keep);
    };
    fill();
    // Set after the first fill, because that fill restores the text it found, which is still empty
    // at this point.
    field->setCurrentText(fieldName);
    QObject::connect(dataSet, &QComboBox::currentTextChanged, field, fill);
  }
};

// Property dialog for one element. The constructor creates the common rows, the rows of the
// element's kind, a font page for text elements and a frame page. Widgets of other kinds stay
// null, so apply must receive an element of the same kind as the one the dialog was built from.
// EditElement ensures this by looking up the same name.
class ControlDialog : public QDialog {
 public:
  ControlDialog(Designer &d, const rpt::Control &c, QWidget *parent) : QDialog(parent) {
    setObjectName("PropiedadesElemento");
    auto *main = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    main->addWidget(tabs);
    auto *page = new QWidget;
    form_ = new QFormLayout(page);
    tabs->addTab(page, QStringLiteral("General"));
    addPlacementRows(d, c);
    addKindRows(d, c);
    // Depends on the base class and not on the kind, so an element class derived from TextControl
    // gets this page without a case of its own. apply repeats the same cast before it reads the
    // page's widgets.
    if (auto *t = dynamic_cast<const rpt::TextControl *>(&c)) tabs->addTab(fontPage(*t), QStringLiteral("Fuente y alineación"));
    frame_ = std::make_unique<FrameBox>(c.frame);
    auto *page3 = new QWidget;
    auto *l3 = new QVBoxLayout(page3);
    l3->addWidget(frame_->box);
    l3->addStretch();
    tabs->addTab(page3, QStringLiteral("Marco"));
    main->addWidget(Buttons(this));

    // Locked elements show their values but take no changes.
    if (c.blockEdit || c.blockChange) tabs->setEnabled(false);
    if (c.blockMove) { left_->setEnabled(false); top_->setEnabled(false); }
    if (c.blockResize) { width_->setEnabled(false); height_->setEnabled(false); }
  }

  // Copies the widgets into the element: common values first, then those of its kind, then the
  // font page. It changes c directly, so it belongs inside Designer::change.
  void apply(rpt::Control &c) const {
    // A blank name is ignored and the old one stays, because other components and the lookups by
    // name depend on it.
    if (!name_->text().trimmed().isEmpty()) c.name = name_->text().trimmed();
    c.left = left_->value();
    c.top = top_->value();
    c.width = width_->value();
    c.height = height_->value();
    c.enabled = enabled_->isChecked();
    frame_->apply(c.frame);
    switch (c.type()) {
      case rpt::ControlType::Label: static_cast<rpt::Label &>(c).caption = caption_->text(); break;
      case rpt::ControlType::DBText: {
        auto &x = static_cast<rpt::DBText &>(c);
        x.dataSet = fields_->dataSet->currentText();
        x.dataField = fields_->field->currentText();
        x.displayMask = mask_->text();
        break;
      }
      case rpt::ControlType::Expr: {
        auto &x = static_cast<rpt::Expr &>(c);
        x.expression = expression_->text();
        x.master = master_->currentText();
        x.mask = mask_->text();
        x.resetAfterPrint = reset_->isChecked();
        break;
      }
      case rpt::ControlType::SysData: {
        auto &x = static_cast<rpt::SysData &>(c);
        x.text = caption_->text();
        // Positions below kSysDataTypeCount are the engine's kinds and equal their enum values.
        // Later positions are variables, identified by their text and not by their number.
        // addSysDataRows fills the list in exactly this order.
        const int i = std::max(0, sys_->currentIndex());
        if (i < rpt::kSysDataTypeCount) {
          x.data = static_cast<rpt::SysDataType>(i);
          // A built-in kind uses no variable, so a name left from an earlier choice is removed.
          x.variable.clear();
        } else {
          x.setVariable(sys_->itemText(i));
        }
        break;
      }
      // The reverse of the join in addKindRows. Splitting an empty text gives one empty string, so
      // a memo loaded with no lines comes back with a single blank line.
      case rpt::ControlType::Memo: static_cast<rpt::Memo &>(c).lines = memo_->toPlainText().split('\n'); break;
      case rpt::ControlType::Shape: {
        auto &x = static_cast<rpt::Shape &>(c);
        x.shape = static_cast<rpt::ShapeType>(std::max(0, shape_->currentIndex()));
        x.penWidth = penWidth_->value();
        x.penStyle = static_cast<rpt::PenStyle>(std::max(0, penStyle_->currentIndex()));
        x.penColor = penColor_->color;
        x.brushSolid = brushSolid_->isChecked();
        x.brushColor = brushColor_->color;
        break;
      }
      case rpt::ControlType::Image: {
        auto &x = static_cast<rpt::Image &>(c);
        x.picture = picture_;
        x.stretch = stretch_->isChecked();
        x.center = center_->isChecked();
        x.autoSize = autoSizeImg_->isChecked();
        break;
      }
      case rpt::ControlType::DBImage: {
        auto &x = static_cast<rpt::DBImage &>(c);
        x.dataSet = fields_->dataSet->currentText();
        x.dataField = fields_->field->currentText();
        x.stretch = stretch_->isChecked();
        x.center = center_->isChecked();
        break;
      }
      case rpt::ControlType::RichText: static_cast<rpt::RichText &>(c).html = memo_->toPlainText(); break;
      case rpt::ControlType::DBRichText: {
        auto &x = static_cast<rpt::DBRichText &>(c);
        x.dataSet = fields_->dataSet->currentText();
        x.dataField = fields_->field->currentText();
        break;
      }
      case rpt::ControlType::DBBarcode: {
        auto &x = static_cast<rpt::DBBarcode &>(c);
        x.dataSet = fields_->dataSet->currentText();
        x.dataField = fields_->field->currentText();
        // Reads the code stored as the item's data. Unlike the enum lists, the position of a
        // symbology means nothing.
        x.symbology = symbology_->currentData().toInt();
        x.showText = showText_->isChecked();
        x.color = barColor_->color;
        break;
      }
    }
    // The font must be copied before its colour is set. font_ still carries the colour it was
    // loaded with, while the user's choice is in fontColor_, so the opposite order would lose the
    // new colour.
    if (auto *t = dynamic_cast<rpt::TextControl *>(&c)) {
      t->font = font_;
      t->font.color = fontColor_->color;
      t->alignment = static_cast<rpt::Alignment>(std::max(0, alignment_->currentIndex()));
      t->transparent = transparent_->isChecked();
      t->background = background_->color;
      t->autoSize = autoSize_->isChecked();
      t->wordWrap = wordWrap_->isChecked();
    }
  }

 private:
  // The rows every element has: its name, position and size, and whether it prints.
  void addPlacementRows(Designer &d, const rpt::Control &c) {
    name_ = new QLineEdit(c.name);
    name_->setObjectName("Nombre");
    form_->addRow(QStringLiteral("Nombre"), name_);
    auto *geo = new QHBoxLayout;
    left_ = Measure(c.left);
    top_ = Measure(c.top);
    width_ = Measure(c.width);
    height_ = Measure(c.height);
    // The designer's minimum sizes replace the lower limit of 0. An element smaller than that is
    // raised when the dialog opens: with a minimum of 10, a width of 4 shows as 10 and is stored
    // as 10 on accept.
    width_->setMinimum(d.settings().minWidth);
    height_->setMinimum(d.settings().minHeight);
    for (auto [t, w] : {std::pair{"Izquierda", left_}, {"Arriba", top_}, {"Ancho", width_}, {"Alto", height_}}) {
      geo->addWidget(new QLabel(QString::fromUtf8(t)));
      geo->addWidget(w);
    }
    form_->addRow(QStringLiteral("Posición"), geo);
    enabled_ = new QCheckBox(QStringLiteral("Habilitado"));
    enabled_->setChecked(c.enabled);
    form_->addRow(QString(), enabled_);
  }

  // The rows of the element's own kind, and the dialog's title that names the kind.
  void addKindRows(const Designer &d, const rpt::Control &c) {
    // Each case creates exactly the widgets that the matching case of apply reads. A new kind
    // needs both cases, otherwise apply would use a null pointer or leave the kind's values
    // unchanged.
    switch (c.type()) {
      case rpt::ControlType::Label:
        caption_ = new QLineEdit(static_cast<const rpt::Label &>(c).caption);
        caption_->setObjectName("Texto");
        form_->addRow(QStringLiteral("Texto"), caption_);
        setWindowTitle(Message("Label"));
        break;
      case rpt::ControlType::DBText: {
        const auto &x = static_cast<const rpt::DBText &>(c);
        addFieldRows(d, x.dataSet, x.dataField);
        mask_ = new QLineEdit(x.displayMask);
        mask_->setObjectName("Mascara");
        form_->addRow(QStringLiteral("Máscara"), mask_);
        setWindowTitle(Message("Datafield"));
        break;
      }
      case rpt::ControlType::Expr: addExpressionRows(d, static_cast<const rpt::Expr &>(c)); break;
      case rpt::ControlType::SysData: addSysDataRows(c, static_cast<const rpt::SysData &>(c)); break;
      case rpt::ControlType::Memo:
        memo_ = new QPlainTextEdit(static_cast<const rpt::Memo &>(c).lines.join('\n'));
        form_->addRow(QStringLiteral("Líneas"), memo_);
        setWindowTitle(Message("Memo"));
        break;
      case rpt::ControlType::Shape: addShapeRows(static_cast<const rpt::Shape &>(c)); break;
      case rpt::ControlType::Image: addImageRows(static_cast<const rpt::Image &>(c)); break;
      case rpt::ControlType::DBImage: {
        const auto &x = static_cast<const rpt::DBImage &>(c);
        addFieldRows(d, x.dataSet, x.dataField);
        addPictureFit(x.stretch, x.center);
        form_->addRow(stretch_, center_);
        setWindowTitle(Message("Image datafield"));
        break;
      }
      case rpt::ControlType::RichText:
        memo_ = new QPlainTextEdit(static_cast<const rpt::RichText &>(c).html);
        form_->addRow(QStringLiteral("Texto (HTML)"), memo_);
        setWindowTitle(Message("Richtext"));
        break;
      case rpt::ControlType::DBRichText: {
        const auto &x = static_cast<const rpt::DBRichText &>(c);
        addFieldRows(d, x.dataSet, x.dataField);
        setWindowTitle(Message("Richtext datafield"));
        break;
      }
      case rpt::ControlType::DBBarcode: addBarcodeRows(d, static_cast<const rpt::DBBarcode &>(c)); break;
    }
  }

  // The data set and field of a data-aware element.
  void addFieldRows(const Designer &d, const QString &dataSet, const QString &dataField) {
    fields_ = std::make_unique<FieldChoice>(d, dataSet, dataField);
    form_->addRow(QStringLiteral("Conjunto de datos"), fields_->dataSet);
    form_->addRow(QStringLiteral("Campo"), fields_->field);
  }

  // How a picture fills its element; the caller places the two boxes.
  void addPictureFit(bool stretch, bool center) {
    stretch_ = new QCheckBox(QStringLiteral("Estirar"));
    stretch_->setChecked(stretch);
    center_ = new QCheckBox(QStringLiteral("Centrar"));
    center_->setChecked(center);
  }

  void addExpressionRows(const Designer &d, const rpt::Expr &x) {
    expression_ = new QLineEdit(x.expression);
    expression_->setObjectName("Expresion");
    form_->addRow(Message("Expression"), expression_);
    master_ = new QComboBox;
    master_->setObjectName("Maestro");
    // The blank first entry stands for no master. After it come the sub-detail bands and then the
    // data sets, because the one master name may refer to either.
    master_->addItem(QString());
    for (const auto &b : d.report().bands())
      if (b->type == rpt::BandType::SubDetail) master_->addItem(b->name);
    for (const auto &s : d.report().dataSets()) master_->addItem(s->name);
    master_->setCurrentText(x.master);
    form_->addRow(QStringLiteral("Maestro"), master_);
    mask_ = new QLineEdit(x.mask);
    mask_->setObjectName("Mascara");
    form_->addRow(QStringLiteral("Máscara"), mask_);
    reset_ = new QCheckBox(QStringLiteral("Reiniciar después de imprimir"));
    reset_->setChecked(x.resetAfterPrint);
    form_->addRow(QString(), reset_);
    setWindowTitle(Message("Expression"));
  }

  void addSysDataRows(const rpt::Control &c, const rpt::SysData &x) {
    caption_ = new QLineEdit(x.text);
    form_->addRow(QStringLiteral("Texto"), caption_);
    sys_ = new QComboBox;
    // The engine's kinds, then the variables of the report's vocabulary.
    for (int i = 0; i < rpt::kSysDataTypeCount; ++i) sys_->addItem(rpt::SysDataTypeName(static_cast<rpt::SysDataType>(i)));
    // The vocabulary hangs on the report, which is reached through the element's band. Without a
    // band, a report or a vocabulary, the list holds just the engine's kinds.
    const rpt::Report *r = c.band() ? c.band()->report() : nullptr;
    if (r && r->vocabulary) sys_->addItems(r->vocabulary->variables());
    // Keeps a variable that the vocabulary does not offer. Without this entry findText would give
    // -1, nothing would be selected, and apply would turn the element into the first kind in the
    // list.
    if (x.data == rpt::SysDataType::Variable && sys_->findText(x.variable) < 0) sys_->addItem(x.variable);
    sys_->setCurrentIndex(x.data == rpt::SysDataType::Variable ? sys_->findText(x.variable) : static_cast<int>(x.data));
    form_->addRow(QStringLiteral("Tipo"), sys_);
    setWindowTitle(Message("Sysdata"));
  }

  void addShapeRows(const rpt::Shape &x) {
    shape_ = new QComboBox;
    shape_->setObjectName("Figura");
    shape_->addItems(ShapeTexts());
    shape_->setCurrentIndex(static_cast<int>(x.shape));
    form_->addRow(Message("Shape"), shape_);
    penWidth_ = new QSpinBox;
    penWidth_->setRange(1, 20);
    penWidth_->setValue(x.penWidth);
    form_->addRow(QStringLiteral("Ancho de línea"), penWidth_);
    penStyle_ = PenStyles(x.penStyle);
    form_->addRow(QStringLiteral("Estilo de línea"), penStyle_);
    penColor_ = new ColorButton(QStringLiteral("Color de línea..."), x.penColor);
    form_->addRow(QString(), penColor_);
    brushSolid_ = new QCheckBox(QStringLiteral("Relleno sólido"));
    brushSolid_->setChecked(x.brushSolid);
    brushColor_ = new ColorButton(QStringLiteral("Color de relleno..."), x.brushColor);
    form_->addRow(brushSolid_, brushColor_);
    setWindowTitle(Message("Shape"));
  }

  void addImageRows(const rpt::Image &x) {
    // A working copy of the encoded image bytes. The two buttons change only this copy, and apply
    // hands it to the element, so cancelling leaves the element's picture as it was.
    picture_ = x.picture;
    auto *load = new QPushButton(QStringLiteral("Cargar imagen..."));
    auto *clear = new QPushButton(QStringLiteral("Quitar imagen"));
    preview_ = new QLabel;
    // The size is fixed before showPicture() runs, because that method scales the picture to the
    // size of the label.
    preview_->setFixedSize(120, 90);
    preview_->setFrameShape(QFrame::Box);
    showPicture();
    connect(load, &QPushButton::clicked, this, [this] {
      const QString f = QFileDialog::getOpenFileName(this, Message("Image"), QString(),
                                                     QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.bmp)"));
      if (f.isEmpty()) return;
      QFile file(f);
      // When the file cannot be opened, the previous picture stays and is shown again.
      if (file.open(QIODevice::ReadOnly)) picture_ = file.readAll();
      showPicture();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
      picture_.clear();
      showPicture();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(preview_);
    row->addWidget(load);
    row->addWidget(clear);
    form_->addRow(Message("Image"), row);
    addPictureFit(x.stretch, x.center);
    autoSizeImg_ = new QCheckBox(QStringLiteral("Ajustar al tamaño de la imagen"));
    autoSizeImg_->setChecked(x.autoSize);
    form_->addRow(stretch_, center_);
    form_->addRow(QString(), autoSizeImg_);
    setWindowTitle(Message("Image"));
  }

  void addBarcodeRows(const Designer &d, const rpt::DBBarcode &x) {
    addFieldRows(d, x.dataSet, x.dataField);
    symbology_ = new QComboBox;
    // Pairs of the code the element stores and the text the user sees. The code becomes the item's
    // data, so the entries can be reordered freely, except that the first one also serves as the
    // fallback below.
    for (auto [n, t] : {std::pair{20, "Code 128"}, {8, "Code 39"}, {13, "EAN-13"}, {34, "UPC-A"},
                        {3, "Interleaved 2 of 5"}, {58, "QR"}})
      symbology_->addItem(QString::fromLatin1(t), n);
    // findData gives -1 for a code that is not offered, and the list then starts at its first
    // entry. An element with such a code shows Code 128, and accepting stores 20.
    symbology_->setCurrentIndex(std::max(0, symbology_->findData(x.symbology)));
    form_->addRow(QStringLiteral("Tipo de código"), symbology_);
    showText_ = new QCheckBox(QStringLiteral("Mostrar el texto"));
    showText_->setChecked(x.showText);
    form_->addRow(QString(), showText_);
    barColor_ = new ColorButton(QStringLiteral("Color..."), x.color);
    form_->addRow(QString(), barColor_);
    setWindowTitle(QStringLiteral("Código de barras"));
  }

  // The page of the elements that print text: font, colours, alignment and fitting.
  QWidget *fontPage(const rpt::TextControl &t) {
    // The working copy has to be set before showFont(), which takes the button's text from it. The
    // font dialog changes this copy, and the element receives it in apply.
    font_ = t.font;
    auto *page2 = new QWidget;
    auto *f2 = new QFormLayout(page2);
    fontButton_ = new QPushButton;
    fontButton_->setObjectName("Fuente");
    showFont();
    connect(fontButton_, &QPushButton::clicked, this, [this] { chooseFont(); });
    f2->addRow(QStringLiteral("Fuente"), fontButton_);
    fontColor_ = new ColorButton(QStringLiteral("Color del texto..."), t.font.color);
    f2->addRow(QString(), fontColor_);
    alignment_ = new QComboBox;
    alignment_->setObjectName("Alineacion");
    // The order left, right, centre follows rpt::Alignment, since the index is cast to and from
    // that enum.
    alignment_->addItems({QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Centrado")});
    alignment_->setCurrentIndex(static_cast<int>(t.alignment));
    f2->addRow(QStringLiteral("Alineación"), alignment_);
    transparent_ = new QCheckBox(QStringLiteral("Transparente"));
    transparent_->setChecked(t.transparent);
    background_ = new ColorButton(QStringLiteral("Color de fondo..."), t.background);
    f2->addRow(transparent_, background_);
    autoSize_ = new QCheckBox(QStringLiteral("Ajustar a lo ancho"));
    autoSize_->setChecked(t.autoSize);
    wordWrap_ = new QCheckBox(QStringLiteral("Dividir en líneas"));
    wordWrap_->setChecked(t.wordWrap);
    f2->addRow(autoSize_, wordWrap_);
    return page2;
  }

  // Translates font_ into a QFont for the standard dialog and copies the result back attribute by
  // attribute. The colour is not part of a QFont and stays with its own button. Cancelling leaves
  // font_ and the button's text as they were.
  void chooseFont() {
    QFont q(font_.family);
    q.setPointSizeF(font_.size);
    q.setBold(font_.bold);
    q.setItalic(font_.italic);
    q.setUnderline(font_.underline);
    q.setStrikeOut(font_.strikeOut);
    bool ok = false;
    const QFont n = QFontDialog::getFont(&ok, q, this);
    if (!ok) return;
    font_.family = n.family();
    font_.size = n.pointSizeF();
    font_.bold = n.bold();
    font_.italic = n.italic();
    font_.underline = n.underline();
    font_.strikeOut = n.strikeOut();
    showFont();
  }

  void showFont() {
    fontButton_->setText(QStringLiteral("%1, %2").arg(font_.family).arg(font_.size));
  }
  // fromData gives a null image for empty bytes and for bytes it cannot decode, and an empty
  // pixmap then clears the preview. Other pictures keep their proportions inside the 120 by 90
  // label: one of 400 by 200 is scaled by 0.3 to 120 by 60.
  void showPicture() {
    QImage img = QImage::fromData(picture_);
    preview_->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img.scaled(preview_->size(), Qt::KeepAspectRatio)));
  }

  QFormLayout *form_;
  // Pointers that start as null belong to the rows of particular kinds or to the font page. Some
  // serve two kinds: caption_ is used by labels and system data, and mask_ by data fields and
  // expressions.
  QLineEdit *name_, *caption_ = nullptr, *mask_ = nullptr, *expression_ = nullptr;
  QDoubleSpinBox *left_, *top_, *width_, *height_;
  QCheckBox *enabled_;
  QComboBox *master_ = nullptr, *sys_ = nullptr, *shape_ = nullptr, *penStyle_ = nullptr, *alignment_ = nullptr,
            *symbology_ = nullptr;
  QCheckBox *reset_ = nullptr, *brushSolid_ = nullptr, *stretch_ = nullptr, *center_ = nullptr, *autoSizeImg_ = nullptr,
            *showText_ = nullptr, *transparent_ = nullptr, *autoSize_ = nullptr, *wordWrap_ = nullptr;
  QPlainTextEdit *memo_ = nullptr;
  QSpinBox *penWidth_ = nullptr;
  ColorButton *penColor_ = nullptr, *brushColor_ = nullptr, *barColor_ = nullptr, *fontColor_ = nullptr,
              *background_ = nullptr;
  QLabel *preview_ = nullptr;
  // Encoded file contents, not decoded pixels. Filled only for Image elements.
  QByteArray picture_;
  QPushButton *fontButton_ = nullptr;
  rpt::Font font_;
  // These two own the small pointer structs, while the widgets inside belong to the dialog through
  // Qt's parent chain. frame_ is set for each element, fields_ only for those bound to a data set.
  std::unique_ptr<FieldChoice> fields_;
  std::unique_ptr<FrameBox> frame_;
};

// Property dialog for one band. A band's type can be changed here, so the rows of all types are
// created at once and those that do not fit the selected type are hidden. No pointer is null in
// apply, whatever type was chosen.
class BandDialog : public QDialog {
 public:
  BandDialog(const rpt::Report &r, const rpt::Band &b, QWidget *parent) : QDialog(parent) {
    setObjectName("PropiedadesBanda");
    setWindowTitle(Message("Band") + QStringLiteral(" ") + b.name);
    auto *main = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    main->addLayout(form);
    name_ = new QLineEdit(b.name);
    form->addRow(QStringLiteral("Nombre"), name_);
    type_ = new QComboBox;
    type_->setObjectName("Tipo");
    type_->addItems(BandTypeTexts());
    type_->setCurrentIndex(static_cast<int>(b.type));
    form->addRow(QStringLiteral("Tipo"), type_);
    height_ = Measure(b.height);
    height_->setObjectName("Alto");
    form->addRow(QStringLiteral("Alto"), height_);
    enabled_ = new QCheckBox(QStringLiteral("Habilitada"));
    enabled_->setChecked(b.enabled);
    newPage_ = new QCheckBox(QStringLiteral("Comenzar en una página nueva"));
    newPage_->setChecked(b.forceNewPage);
    form->addRow(enabled_, newPage_);
    // Builds a list of the report's other bands, with a blank entry for no link. Leaving out the
    // band itself prevents it from being its own footer, header or parent.
    auto bandList = [&](const QString &current) {
      auto *c = new QComboBox;
      c->addItem(QString());
      for (const auto &x : r.bands())
        if (x.get() != &b) c->addItem(x->name);
      c->setCurrentText(current);
      return c;
    };
    expression_ = new QLineEdit(b.expression);
    expression_->setObjectName("Expresion");
    form->addRow(QStringLiteral("Expresión del grupo"), expression_);
    footer_ = bandList(b.footerBand);
    form->addRow(QStringLiteral("Banda de pie"), footer_);
    header_ = bandList(b.headerBand);
    form->addRow(QStringLiteral("Banda de encabezado"), header_);
    parent_ = bandList(b.parentBand);
    form->addRow(QStringLiteral("Banda que sigue"), parent_);
    dataSet_ = new QComboBox;
    dataSet_->addItem(QString());
    for (const auto &d : r.dataSets()) dataSet_->addItem(d->name);
    dataSet_->setCurrentText(b.dataSet);
    form->addRow(QStringLiteral("Conjunto de datos"), dataSet_);
    master_ = new QComboBox;
    master_->addItem(QString());
    // A sub-detail band or a data set can act as master. The edited band is left out here too, so
    // it cannot depend on itself.
    for (const auto &x : r.bands())
      if (x->type == rpt::BandType::SubDetail && x.get() != &b) master_->addItem(x->name);
    for (const auto &d : r.dataSets()) master_->addItem(d->name);
    master_->setCurrentText(b.master);
    form->addRow(QStringLiteral("Maestro"), master_);
    printIfEmpty_ = new QCheckBox(QStringLiteral("Imprimir encabezado y pie sin registros"));
    printIfEmpty_->setChecked(b.printIfEmpty);
    form->addRow(QString(), printIfEmpty_);
    transparent_ = new QCheckBox(QStringLiteral("Transparente"));
    transparent_->setChecked(b.transparent);
    color_ = new ColorButton(QStringLiteral("Color..."), b.color);
    form->addRow(transparent_, color_);
    frame_ = std::make_unique<FrameBox>(b.frame);
    main->addWidget(frame_->box);
    main->addWidget(Buttons(this));
    // Shows the rows that fit the chosen type. A group header has expression, footer and master; a
    // sub-detail has footer, header, data set, master and the option to print without records; a
    // child band has just the band it follows. Other types show none of these rows.
    auto kinds = [this, form] {
      const auto t = static_cast<rpt::BandType>(type_->currentIndex());
      const bool group = t == rpt::BandType::GroupHeader, sub = t == rpt::BandType::SubDetail,
                 child = t == rpt::BandType::Child;
      form->setRowVisible(expression_, group);
      form->setRowVisible(footer_, group || sub);
      form->setRowVisible(header_, sub);
      form->setRowVisible(parent_, child);
      form->setRowVisible(dataSet_, sub);
      form->setRowVisible(master_, group || sub);
      form->setRowVisible(printIfEmpty_, sub);
    };
    connect(type_, &QComboBox::currentIndexChanged, this, kinds);
    // The type was selected before the signal was connected, so the first pass has to be made by
    // hand, after the rows it hides have been added to the form.
    kinds();
  }
  // Writes the hidden rows as well. They still hold the values loaded from the band, so changing
  // the type does not erase links or expressions that the new type does not show.
  void apply(rpt::Band &b) const {
    if (!name_->text().trimmed().isEmpty()) b.name = name_->text().trimmed();
    b.type = static_cast<rpt::BandType>(std::max(0, type_->currentIndex()));
    b.height = height_->value();
    b.enabled = enabled_->isChecked();
    b.forceNewPage = newPage_->isChecked();
    b.expression = expression_->text();
    b.footerBand = footer_->currentText();
    b.headerBand = header_->currentText();
    b.parentBand = parent_->currentText();
    b.dataSet = dataSet_->currentText();
    b.master = master_->currentText();
    b.printIfEmpty = printIfEmpty_->isChecked();
    b.transparent = transparent_->isChecked();
    b.color = color_->color;
    frame_->apply(b.frame);
  }

 private:
  QLineEdit *name_, *expression_;
  QComboBox *type_, *footer_, *header_, *parent_, *dataSet_, *master_;
  QDoubleSpinBox *height_;
  QCheckBox *enabled_, *newPage_, *printIfEmpty_, *transparent_;
  ColorButton *color_;
  std::unique_ptr<FrameBox> frame_;
};

// Renames a component everywhere the layout names it.
void Rename(rpt::Report &r, const QString &from, const QString &to) {
  // Accepting the dialog with the name unchanged ends here, as does a new name that EditElement
  // has turned back.
  if (from == to) return;
  for (const auto &b : r.bands()) {
    // Links are stored as names and not as pointers, so a link left with the old name would no
    // longer lead to the renamed component. Case is ignored here: a link written "grupo" follows
    // the band "Grupo".
    for (QString *s : {&b->parentBand, &b->footerBand, &b->headerBand, &b->master, &b->dataSet})
      if (s->compare(from, Qt::CaseInsensitive) == 0) *s = to;
    for (const auto &c : b->controls()) {
      if (auto *x = dynamic_cast<rpt::DBText *>(c.get()); x && x->dataSet == from) x->dataSet = to;
      if (auto *x = dynamic_cast<rpt::Expr *>(c.get()); x && x->master == from) x->master = to;
    }
  }
  for (const auto &d : r.dataSets())
    if (d->masterSource.compare(from, Qt::CaseInsensitive) == 0) d->masterSource = to;
  if (r.dataSetName.compare(from, Qt::CaseInsensitive) == 0) r.dataSetName = to;
}

}  // namespace

// Opens the dialog that suits the element and returns whether the layout changed. A null element,
// a cancelled dialog and a component that is neither control nor band all give false. The element
// pointer serves only to load the dialog; afterwards the name taken at the start identifies it.
bool EditElement(Designer &designer, rpt::Component *element, QWidget *parent) {
  if (!element) return false;
  const QString name = element->name;
  if (auto *c = dynamic_cast<rpt::Control *>(element)) {
    ControlDialog d(designer, *c, parent);
    if (d.exec() != QDialog::Accepted) return false;
    QString newName;
    // The change works on the report it is given, so the element is found there by its old name.
    // If it is missing, nothing is applied and newName stays empty.
    const bool changed = designer.change(QStringLiteral("Propiedades"), [&](rpt::Report &r) {
      rpt::Control *x = r.findControl(name);
      if (!x) return;
      d.apply(*x);
      if (x->name != name && r.find(x->name) != x) x->name = name;  // names stay unique
      newName = x->name;
    });
    // The element may have a new name now, so the selection is set by the name that was finally
    // kept.
    designer.selectByName(newName);
    return changed;
  }
  if (auto *b = dynamic_cast<rpt::Band *>(element)) {
    BandDialog d(designer.report(), *b, parent);
    if (d.exec() != QDialog::Accepted) return false;
    QString newName;
    const bool changed = designer.change(QStringLiteral("Propiedades"), [&](rpt::Report &r) {
      rpt::Band *x = r.findBand(name);
      if (!x) return;
      d.apply(*x);
      if (x->name != name && r.find(x->name) != x) x->name = name;
      // Must follow the uniqueness check above. If the new name was taken, x has its old name
      // again and Rename returns at once; run earlier, it would redirect links to the component
      // that already owns that name.
      Rename(r, name, x->name);
      newName = x->name;
    });
    designer.selectByName(newName);
    return changed;
  }
  return false;
}

// Gives the selected controls one common frame. The dialog starts from the frame of the first
// control, bands in the selection are passed over, and a selection without controls returns false
// with no dialog opened.
bool EditFrames(Designer &designer, QWidget *parent) {
  QStringList names;
  rpt::Frame first;
  for (rpt::Component *c : designer.selection())
    if (auto *k = dynamic_cast<rpt::Control *>(c)) {
      if (names.isEmpty()) first = k->frame;
      names << k->name;
    }
  if (names.isEmpty()) return false;
  QDialog d(parent);
  d.setObjectName("Marco");
  d.setWindowTitle(QStringLiteral("Marco"));
  auto *v = new QVBoxLayout(&d);
  FrameBox box(first);
  v->addWidget(box.box);
  v->addWidget(Buttons(&d));
  if (d.exec() != QDialog::Accepted) return false;
  return designer.change(QStringLiteral("Marco"), [&](rpt::Report &r) {
    // The full frame is copied to each control, so differences between them disappear on accept.
    // Controls locked with blockChange keep their own frame, even if it was theirs that filled the
    // dialog.
    for (const QString &n : names)
      if (rpt::Control *c = r.findControl(n); c && !c->blockChange) box.apply(c->frame);
  });
}

// ---- Data sets -------------------------------------------------------------------------------

namespace {

// Editable copy of one data set while the dialog is open. index and master hold names, and an
// empty master means that the set is not linked to another.
struct DataSetRow {
  QString name, table, index, master;
  QStringList masterFields;
};

// Edits a list of row copies and leaves the report alone until apply. The form shows one row at a
// time: show loads it, store saves it, and current_ tells which row the form belongs to. Code that
// changes the selection or reads rows_ must call store first, or the latest edits on the form are
// lost.
class DataSetDialog : public QDialog {
 public:
  DataSetDialog(Designer &d, QWidget *parent) : QDialog(parent), d_(d) {
    setObjectName("ConjuntosDeDatos");
    setWindowTitle(QStringLiteral("Conjuntos de datos del reporte"));
    for (const auto &x : d.report().dataSets())
      rows_ << DataSetRow{x->name, x->tableName, x->indexName, x->masterSource, x->masterFields};
    main_ = d.report().dataSetName;
    // The tables the user may choose from. store checks against this list, and the first entry is
    // the default for a new data set.
    tables_ = OfferedTables(d.defaultDatabase(), d.hiddenTables());

    auto *lay = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    list_ = new QListWidget;
    list_->setObjectName("Lista");
    left->addWidget(list_);
    auto *add = new QPushButton(QStringLiteral("Agregar"));
    add->setObjectName("Agregar");
    auto *del = new QPushButton(QStringLiteral("Borrar"));
    del->setObjectName("Borrar");
    auto *bl = new QHBoxLayout;
    bl->addWidget(add);
    bl->addWidget(del);
    left->addLayout(bl);
    lay->addLayout(left);

    auto *form = new QFormLayout;
    name_ = new QLineEdit;
    name_->setObjectName("Nombre");
    table_ = new QComboBox;
    table_->setObjectName("Tabla");
    table_->addItems(tables_);
    index_ = new QComboBox;
    index_->setObjectName("Indice");
    master_ = new QComboBox;
    master_->setObjectName("Maestro");
    masterFields_ = new QLineEdit;
    masterFields_->setObjectName("CamposMaestro");
    masterFields_->setPlaceholderText(QStringLiteral("campos del maestro separados por ;"));
    isMain_ = new QCheckBox(QStringLiteral("Conjunto principal del reporte"));
    isMain_->setObjectName("Principal");
    fields_ = new QListWidget;
    form->addRow(QStringLiteral("Nombre"), name_);
    form->addRow(QStringLiteral("Tabla"), table_);
    form->addRow(QStringLiteral("Índice"), index_);
    form->addRow(QStringLiteral("Maestro"), master_);
    form->addRow(QStringLiteral("Enlace"), masterFields_);
    form->addRow(QString(), isMain_);
    form->addRow(QStringLiteral("Campos"), fields_);
    lay->addLayout(form, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(lay);
    v->addWidget(Buttons(this));

    connect(add, &QPushButton::clicked, this, [this] {
      // Saves the form before the new row is shown in it, since fillList forgets the current row
      // and loads another over the widgets.
      store();
      QString base = tables_.isEmpty() ? Message("DefaultTableName") : tables_.first();
      QString n = base;
      // Looks for a free name, comparing with the rows regardless of case and with the components
      // of the report. If the base is "Clientes" and that name is taken, the loop tries
      // "Clientes2", then "Clientes3", until neither check finds it.
      for (int i = 2; std::any_of(rows_.begin(), rows_.end(), [&](const DataSetRow &r) { return r.name.compare(n, Qt::CaseInsensitive) == 0; }) || d_.report().find(n) ; ++i)
        n = base + QString::number(i);
      rows_ << DataSetRow{n, tables_.isEmpty() ? QString() : tables_.first(), QString(), QString(), {}};
      // The first data set added while there is no main one becomes the main one.
      if (main_.isEmpty()) main_ = n;
      fillList(static_cast<int>(rows_.size()) - 1);
    });
    connect(del, &QPushButton::clicked, this, [this] {
      const int i = list_->currentRow();
      if (i < 0) return;
      // Deleting the main data set leaves the report without one until another row is marked or a
      // new one is added.
      if (rows_[i].name == main_) main_.clear();
      rows_.removeAt(i);
      // The form still shows the deleted row. With no current row, store cannot write those values
      // into the row that has moved into its place.
      current_ = -1;
      // Keeps the selection at the same position, or moves it to the new last row. Deleting row 2
      // of three selects row 1, and deleting the only row gives -1, which disables the form.
      fillList(std::min(i, static_cast<int>(rows_.size()) - 1));
    });
    // The order matters: store saves the form into the row being left, still named by current_,
    // and show then moves current_ to the new row.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
      store();
      show(row);
    });
    connect(table_, &QComboBox::currentTextChanged, this, [this] { fillTable(); });
    fillList(rows_.isEmpty() ? -1 : 0);
  }

  void apply(rpt::Report &r) {
    // The row on screen may have edits that exist only in the widgets, so it is saved before rows_
    // is read.
    store();
    // Data sets no longer listed go; the others are updated or added.
    QList<QString> keep;
    for (const DataSetRow &row : rows_) keep << row.name;
    // Works on the JSON form of the report: the list of data sets and the name of the main one are
    // replaced, the remaining keys pass through as toJson wrote them, and the result is loaded
    // back into the same report.
    QJsonObject all = r.toJson();
    QJsonArray ds;
    for (const DataSetRow &row : rows_) {
      QJsonArray mf;
      for (const QString &f : row.masterFields) mf.append(f);
      ds.append(QJsonObject{{"name", row.name}, {"tag", 0}, {"tableName", row.table}, {"indexName", row.index},
                            {"indexFieldNames", QJsonArray()}, {"masterSource", row.master}, {"masterFields", mf}});
    }
    all["dataSets"] = ds;
    all["dataSet"] = main_;
    r.fromJson(all);
  }

 private:
  void fillList(int select) {
    current_ = -1;
    // clear and setCurrentRow would emit currentRowChanged and run store and show in the middle of
    // the rebuild. With the signals blocked, show is called once at the end instead.
    QSignalBlocker b(list_);
    list_->clear();
    for (const DataSetRow &r : rows_) list_->addItem(r.name);
    list_->setCurrentRow(select);
    show(select);
  }
  // Makes a row current and loads it into the form. With -1 or another row outside the list, the
  // inputs are disabled and their contents left alone; store's range check then ignores them.
  void show(int row) {
    current_ = row;
    const bool on = row >= 0 && row < rows_.size();
    for (QWidget *w : std::initializer_list<QWidget *>{name_, table_, index_, master_, masterFields_, isMain_})
      w->setEnabled(on);
    if (!on) return;
    const DataSetRow &r = rows_[row];
    name_->setText(r.name);
    {
      // Without the blocker a different table would trigger fillTable through the signal and again
      // below, while an equal one would trigger nothing. The explicit call runs exactly once in
      // both cases.
      QSignalBlocker b(table_);
      table_->setCurrentText(r.table);
    }
    fillTable();
    // Must come after fillTable, which rebuilds the items of this list. An index name that the
    // table does not have falls back to the first entry.
    index_->setCurrentIndex(std::max(0, index_->findData(r.index)));
    master_->clear();
    master_->addItem(QString());
    // The other rows are the possible masters. The row itself is left out, so a data set cannot be
    // linked to itself.
    for (const DataSetRow &o : rows_)
      if (o.name != r.name) master_->addItem(o.name);
    master_->setCurrentText(r.master);
    masterFields_->setText(r.masterFields.join(';'));
    isMain_->setChecked(r.name == main_);
  }
  // Reads the definition of the selected table to offer its indexes and list its fields. Both
  // lists are emptied first, so when no table is chosen or the definition cannot be read they stay
  // empty instead of showing the previous table.
  void fillTable() {
    index_->clear();
    fields_->clear();
    const QString t = table_->currentText();
    if (t.isEmpty()) return;
    try {
      const plat::TableDef def = plat::Database::Definition(d_.defaultDatabase(), t);
      // The visible text adds the fields, while the item's data keeps the bare name that store
      // reads. An index "Nombre" on Apellido and Inicial shows as "Nombre (Apellido;Inicial)". An
      // unnamed index is shown as the primary one and stored with an empty name.
      for (const plat::IndexDef &ix : def.indexes)
        index_->addItem(ix.name.isEmpty() ? Message("PRIMARY INDEX") : ix.name + QStringLiteral(" (") + ix.fields.join(';') + ')', ix.name);
      if (index_->count() == 0) index_->addItem(Message("None"), QString());
      for (const plat::FieldDef &f : def.fields) fields_->addItem(f.name);
    } catch (const std::exception &e) {
      ShowDataFailure(e);
    }
  }
  // Writes the form back into the current row and does nothing when there is none. A blank name
  // keeps the old one.
  void store() {
    if (current_ < 0 || current_ >= rows_.size()) return;
    DataSetRow &r = rows_[current_];
    const QString old = r.name;
    const QString n = name_->text().trimmed();
    if (!n.isEmpty()) r.name = n;
    // Only tables of the folder that are offered may be named.
    if (tables_.contains(table_->currentText())) r.table = table_->currentText();
    r.index = index_->currentData().toString();
    // The name may just have been changed to that of the chosen master. Such a link would point to
    // the row itself, so it is dropped.
    r.master = master_->currentText() == r.name ? QString() : master_->currentText();
    r.masterFields.clear();
    // Empty parts are skipped and blanks trimmed, so "Codigo; Serie;" gives the two fields
    // "Codigo" and "Serie".
    for (const QString &f : masterFields_->text().split(';', Qt::SkipEmptyParts)) r.masterFields << f.trimmed();
    // Keeping one name instead of a flag per row means there is at most one main data set: marking
    // a row replaces the former one. Clearing the mark has to compare with the old name, because
    // main_ does not yet know about a rename made in this same call.
    if (isMain_->isChecked()) main_ = r.name;
    else if (main_ == old) main_.clear();
    if (old != r.name && list_->item(current_)) list_->item(current_)->setText(r.name);
  }

  Designer &d_;
  QList<DataSetRow> rows_;
  // Name of the report's main data set, empty when there is none.
  QString main_;
  QStringList tables_;
  // Row whose values the form holds, or -1 when it holds none. It can differ from the list's
  // selection for a moment, between the selection changing and show running.
  int current_ = -1;
  QListWidget *list_, *fields_;
  QLineEdit *name_, *masterFields_;
  QComboBox *table_, *index_, *master_;
  QCheckBox *isMain_;
};

}  // namespace

// The dialog works on copies, so returning early on cancel discards the edits. The report passed
// in by the change receives the rows through apply.
bool EditDataSets(Designer &designer, QWidget *parent) {
  DataSetDialog d(designer, parent);
  if (d.exec() != QDialog::Accepted) return false;
  return designer.change(QStringLiteral("Conjuntos de datos"), [&](rpt::Report &r) { d.apply(r); });
}

// ---- New-report assistant --------------------------------------------------------------------

NewReportAssistant::NewReportAssistant(const QString &folder, const QStringList &hidden, QWidget *parent)
    : QDialog(parent), folder_(folder) {
  // The constructor only lays out the questions. The answers stay in the widgets until Construir
  // reads them, so the dialog must still exist when that is called.
  setObjectName("AsistenteReporte");
  setWindowTitle(QStringLiteral("Nueva definición de reporte"));
  auto *v = new QVBoxLayout(this);
  auto *intro = new QLabel(QStringLiteral(
      "Escriba el título, elija la tabla y los campos que el listado muestra, en el orden en que se marcan; "
      "puede agrupar los registros por un campo."));
  intro->setWordWrap(true);
  v->addWidget(intro);
  auto *form = new QFormLayout;
  Titulo = new QLineEdit;
  Titulo->setObjectName("Titulo");
  Tabla = new QComboBox;
  Tabla->setObjectName("Tabla");
  Tabla->addItems(OfferedTables(folder, hidden));
  Campos = new QListWidget;
  Campos->setObjectName("Campos");
  Agrupar = new QComboBox;
  Agrupar->setObjectName("Agrupar");
  Apaisado = new QCheckBox(QStringLiteral("Página horizontal"));
  form->addRow(QStringLiteral("Título"), Titulo);
  form->addRow(QStringLiteral("Tabla"), Tabla);
  form->addRow(QStringLiteral("Campos"), Campos);
  form->addRow(QStringLiteral("Agrupar por"), Agrupar);
  form->addRow(QString(), Apaisado);
  v->addLayout(form);
  auto *all = new QPushButton(QStringLiteral("Marcar todos"));
  connect(all, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < Campos->count(); ++i) Campos->item(i)->setCheckState(Qt::Checked);
  });
  form->addRow(QString(), all);
  v->addWidget(Buttons(this));
  connect(Tabla, &QComboBox::currentTextChanged, this, [this] { CambioTabla(); });
  // The first table was selected before the signal was connected, so its fields have to be loaded
  // by hand.
  CambioTabla();
  resize(460, 520);
}

// Rebuilds the list of columns and the list of grouping fields for the chosen table. Marks made
// for the previous table are lost. The blank first entry means no grouping, and it remains the
// only entry when there is no table or its definition cannot be read.
void NewReportAssistant::CambioTabla() {
  Campos->clear();
  Agrupar->clear();
  Agrupar->addItem(QString());
  if (Tabla->currentText().isEmpty()) return;
  try {
    for (const plat::FieldDef &f : plat::Database::Definition(folder_, Tabla->currentText()).fields) {
      // Pictures and binary data cannot be printed by the text columns the assistant creates, nor
      // used for grouping.
      if (f.type == plat::FieldType::Graphic || f.type == plat::FieldType::Blob) continue;
      auto *it = new QListWidgetItem(f.name, Campos);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Unchecked);
      // Stores the expected width in characters for Construir: the declared size of a string, 40
      // for a memo and 12 for the other types.
      it->setData(Qt::UserRole, f.type == plat::FieldType::String ? f.size : (f.type == plat::FieldType::Memo ? 40 : 12));
      // Marks numeric fields, whose columns Construir aligns to the right.
      it->setData(Qt::UserRole + 1, f.type == plat::FieldType::Float || f.type == plat::FieldType::Integer ||
                                        f.type == plat::FieldType::SmallInt || f.type == plat::FieldType::AutoInc);
      Agrupar->addItem(f.name);
    }
  } catch (const std::exception &e) {
    ShowDataFailure(e);
  }
}

// Replaces the contents of r with a listing laid out from the answers: title, column headings, an
// optional group, detail, page footer and summary. The dialog's state is only read, so calling it
// again gives the same layout.
void NewReportAssistant::Construir(rpt::Report &r) const {
  r.clear();
  r.page.paper = rpt::PaperSize::Letter;
  r.page.width = 215.9;
  r.page.length = 279.4;
  r.page.orientation = Apaisado->isChecked() ? rpt::Orientation::Landscape : rpt::Orientation::Portrait;
  r.title = Titulo->text();
  const QString table = Tabla->currentText();
  const QString ds = table.isEmpty() ? QString() : table;
  if (!ds.isEmpty()) {
    r.addDataSet(ds)->tableName = table;
    r.dataSetName = ds;
  }
  // Printable width in units of 1/96 inch, converted from millimetres. It is computed after the
  // paper and orientation are set, since it depends on them. For an upright Letter sheet with side
  // margins of 10 mm: (215.9 - 20) * 96 / 25.4, about 740.
  const double width = (r.page.sheetMillimetres().width() - r.page.leftMargin - r.page.rightMargin) * 96.0 / 25.4;

  rpt::Font titleFont;
  titleFont.size = 14;
  titleFont.bold = true;
  rpt::Font headFont;
  headFont.bold = true;

  auto *title = r.addBand(rpt::BandType::Title, QStringLiteral("Titulo"), 44);
  auto *company = title->add<rpt::SysData>(QStringLiteral("Empresa"));
  // The first of the program's variables heads the page (the program lists its company first).
  if (r.vocabulary && !r.vocabulary->variables().isEmpty()) company->setVariable(r.vocabulary->variables().first());
  else company->data = rpt::SysDataType::ReportTitle;
  company->left = 0;
  company->top = 0;
  company->width = width / 2;
  auto *date = title->add<rpt::SysData>(QStringLiteral("Fecha"));
  date->data = rpt::SysDataType::Date;
  date->alignment = rpt::Alignment::Right;
  // Placed so that the box of 160 units ends exactly at the right margin. The page number in the
  // footer uses the same calculation with 240.
  date->left = width - 160;
  date->width = 160;
  auto *t = title->add<rpt::SysData>(QStringLiteral("TituloReporte"));
  t->data = rpt::SysDataType::ReportTitle;
  t->font = titleFont;
  t->alignment = rpt::Alignment::Center;
  t->left = 0;
  t->top = 18;
  t->width = width;
  t->height = 24;

  // Columns in the order checked, as wide as their fields, scaled to the page when too wide.
  struct Col { QString field; double w; bool number; };
  QList<Col> cols;
  for (int i = 0; i < Campos->count(); ++i) {
    const QListWidgetItem *it = Campos->item(i);
    if (it->checkState() != Qt::Checked) continue;
    // The wider of the field's contents and its heading, limited to 6 to 40 characters. At 7 units
    // per character plus 8, a string of 30 gives 218 units, and one of 200 is cut to 40
    // characters, or 288 units.
    const int chars = std::clamp(std::max<int>(it->data(Qt::UserRole).toInt(), static_cast<int>(it->text().size())), 6, 40);
    cols << Col{it->text(), chars * 7.0 + 8, it->data(Qt::UserRole + 1).toBool()};
  }
  double total = 0;
  for (const Col &c : cols) total += c.w;
  // Columns are only ever shrunk. With a total of 1000 on a width of 740 the factor is 0.74, while
  // a narrower set keeps its natural widths and leaves the rest of the line free.
  const double scale = total > width ? width / total : 1.0;

  auto *head = r.addBand(rpt::BandType::ColumnHeader, QStringLiteral("EncabezadoColumnas"), 22);
  head->frame.bottom = true;
  const QString group = Agrupar->currentText();
  if (!group.isEmpty()) {
    auto *g = r.addBand(rpt::BandType::GroupHeader, QStringLiteral("Grupo"), 22);
    // The group is identified by the data set and field together, as in "Clientes.Ciudad".
    g->expression = ds + '.' + group;
    auto *gl = g->add<rpt::DBText>(QStringLiteral("CampoGrupo"));
    gl->dataSet = ds;
    gl->dataField = group;
    gl->font = headFont;
    gl->top = 3;
    gl->width = width / 2;
    auto *gf = r.addBand(rpt::BandType::GroupFooter, QStringLiteral("PieGrupo"), 12);
    // Header and footer are linked by name, so the footer band must have been created first.
    g->footerBand = gf->name;
    // Grouping needs records with equal values next to each other, hence an index on the same
    // field.
    if (auto *ix = r.findDataSet(ds)) ix->indexFieldNames = {group};
  }
  auto *detail = r.addBand(rpt::BandType::Detail, QStringLiteral("Detalle"), 18);
  // Heading and field of a column share x and width, so they line up across the two bands. The
  // running number keeps the generated names apart: Titulo1 and Campo1, Titulo2 and Campo2, and so
  // on.
  double x = 0;
  int n = 1;
  for (const Col &c : cols) {
    // Rounding down keeps the sum of the columns within the page. A column of 218 at a scale of
    // 0.74 takes 161 units; its boxes are 157 wide, and the other 4 separate it from the next
    // column.
    const double w = std::floor(c.w * scale);
    auto *l = head->add<rpt::Label>(QStringLiteral("Titulo") + QString::number(n));
    l->caption = c.field;
    l->font = headFont;
    l->left = x;
    l->top = 3;
    l->width = w - 4;
    auto *f = detail->add<rpt::DBText>(QStringLiteral("Campo") + QString::number(n));
    f->dataSet = ds;
    f->dataField = c.field;
    f->left = x;
    f->top = 1;
    f->width = w - 4;
    if (c.number) {
      l->alignment = f->alignment = rpt::Alignment::Right;
    }
    x += w;
    ++n;
  }
  auto *foot = r.addBand(rpt::BandType::PageFooter, QStringLiteral("PiePagina"), 22);
  foot->frame.top = true;
  auto *page = foot->add<rpt::SysData>(QStringLiteral("Pagina"));
  page->data = rpt::SysDataType::PageNumber;
  page->text = QStringLiteral("Página ");
  page->alignment = rpt::Alignment::Right;
  page->left = width - 240;
  page->top = 4;
  page->width = 240;
  auto *summary = r.addBand(rpt::BandType::Summary, QStringLiteral("Sumatoria"), 22);
  auto *count = summary->add<rpt::Expr>(QStringLiteral("Total"));
  // The expression joins the text and the count itself, so the line needs no label of its own.
  count->expression = QStringLiteral("'Registros: ' + COUNT");
  count->top = 4;
  count->width = 200;
}

// Builds the layout in a separate report and gives the designer its JSON form, so cancelling
// leaves the open design as it was. Returns true once the new layout has been set.
bool RunNewReportAssistant(Designer &designer, QWidget *parent) {
  NewReportAssistant a(designer.defaultDatabase(), designer.hiddenTables(), parent);
  if (a.exec() != QDialog::Accepted) return false;
  rpt::Report built;
  a.Construir(built);
  designer.setLayout(built.toJson());
  // Set after the layout, so the new report counts as modified whatever setLayout does to that
  // flag.
  designer.setModified(true);
  return true;
}

}  // namespace dsg
