/*
 * Shows a rendered report one page at a time, in a window that blocks its caller inside a local
 * event loop until it is closed. The toolbar, the zoom box and the keys change only the page
 * number or the zoom, then call refresh(), which resizes and repaints the sheet and rewrites the
 * status line. The sheet keeps no state: it reads page, zoom and report from the window each time
 * it paints. The report is held by reference, so it must outlive the window.
 */
#include "platform/report/vista/preview.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/report/paint.h"
#include "platform/report/render.h"

namespace rpt {

// The current page on a grey desk, with a shadow, at the window's zoom.
class PreviewWindow::Sheet : public QWidget {
 public:
  explicit Sheet(PreviewWindow *w) : QWidget(nullptr), w_(w) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
  }
  static constexpr int kDesk = 16;
  QSize sizeFor(double s) const {
    // Rounds up so that a fractional edge is not cut: a sheet 800.5 wide at scale 1 needs 801,
    // plus 16 of desk on both sides, 833.
    const QSizeF sheet = w_->report_.sheet * s;
    return QSize(qCeil(sheet.width()) + 2 * kDesk, qCeil(sheet.height()) + 2 * kDesk);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const double s = w_->scale();
    const QSizeF size = w_->report_.sheet * s;
    // Centres the sheet when the widget is wider, never closer to the edge than the desk: 1000
    // wide with a sheet of 800 starts at 100.
    const double x = qMax<double>(kDesk, (width() - size.width()) / 2);
    const QRectF sheet(x, kDesk, size.width(), size.height());
    p.fillRect(sheet.translated(4, 4), QColor(0x50, 0x50, 0x50));
    p.fillRect(sheet, Qt::white);
    // With an empty report page_ is still 1, so without this test pages[0] would be read out of
    // range.
    if (w_->page_ >= 1 && w_->page_ <= w_->report_.pages.size())
      PaintPage(p, w_->report_.pages[w_->page_ - 1], s, sheet.topLeft());
  }

 private:
  PreviewWindow *w_;
};

PreviewWindow::PreviewWindow(const RenderedReport &report, std::function<void()> print, QWidget *parent)
    : QWidget(parent, Qt::Window), report_(report), print_(std::move(print)) {
  setWindowTitle(QStringLiteral("Vista preliminar - %1").arg(report.title));
  auto *bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  const auto button = [&](const QString &text, QStyle::StandardPixmap icon, const QKeySequence &key, auto slot) {
    QAction *a = bar->addAction(style()->standardIcon(icon), text);
    a->setShortcut(key);
    a->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QAction *printAction = button(QStringLiteral("Imprimir..."), QStyle::SP_DialogSaveButton, QKeySequence::Print, [this] {
    if (print_) print_();
  });
  // Asks print_, since the parameter has already been moved from. Hiding the action also turns off
  // its shortcut.
  printAction->setVisible(bool(print_));
  bar->addSeparator();
  button(QStringLiteral("Primera"), QStyle::SP_MediaSkipBackward, QKeySequence(Qt::Key_Home), [this] { showPage(1); });
  button(QStringLiteral("Anterior"), QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp),
         [this] { showPage(page_ - 1); });
  button(QStringLiteral("Siguiente"), QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown),
         [this] { showPage(page_ + 1); });
  button(QStringLiteral("Última"), QStyle::SP_MediaSkipForward, QKeySequence(Qt::Key_End),
         [this] { showPage(pageCount()); });
  bar->addSeparator();
  zoomBox_ = new QComboBox(bar);
  zoomBox_->addItem(QStringLiteral("Página completa"), 0);
  zoomBox_->addItem(QStringLiteral("Ancho de página"), -1);
  for (int z : {50, 75, 100, 150, 200}) zoomBox_->addItem(QStringLiteral("%1 %").arg(z), z);
  // Must match the initial zoom_ of -1, the page width.
  zoomBox_->setCurrentIndex(1);
  // activated comes only from the user's choice, so the setCurrentIndex in setZoom() does not call
  // back here.
  connect(zoomBox_, &QComboBox::activated, this, [this](int i) { setZoom(zoomBox_->itemData(i).toInt()); });
  bar->addWidget(zoomBox_);
  bar->addSeparator();
  button(QStringLiteral("Cerrar"), QStyle::SP_DialogCloseButton, QKeySequence(Qt::Key_Escape), [this] { close(); });

  sheet_ = new Sheet(this);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(sheet_);
  scroll_->setAlignment(Qt::AlignHCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->installEventFilter(this);  // the fitting zooms follow the scroll area's own size
  status_ = new QLabel(this);
  status_->setContentsMargins(6, 2, 6, 2);

  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(bar);
  lay->addWidget(scroll_, 1);
  lay->addWidget(status_);

  // Without a screen the fallback gives a window of 1000 by 691.
  const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  resize(qMin(avail.width(), 1000), avail.height() * 9 / 10);
  refresh();
}

PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::pageCount() const { return static_cast<int>(report_.pages.size()); }

void PreviewWindow::showPage(int number) {
  // The buttons pass page_ - 1 and page_ + 1 unchecked and rely on this: with 3 pages, 4 becomes 3
  // and 0 becomes 1. The inner qMax keeps the range valid for an empty report, which stays on page
  // 1.
  page_ = qBound(1, number, qMax(1, pageCount()));
  scroll_->verticalScrollBar()->setValue(0);
  refresh();
}

void PreviewWindow::setZoom(int percent) {
  zoom_ = percent;
  // A percent with no entry, such as 125 from the plus key, gives -1 and leaves the box as it was.
  const int i = zoomBox_->findData(percent);
  if (i >= 0) zoomBox_->setCurrentIndex(i);
  refresh();
}

double PreviewWindow::scale() const {
  const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // The viewport less the desk, and less a scroll bar that may yet appear.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Measured from the scroll area, not its viewport, whose size changes as scroll bars come and go
  // and would make the fit swing back and forth. With a bar of 16 the margin is 32 + 16 + 8 = 56.
  const QSize view = scroll_->size() - QSize(2 * Sheet::kDesk + bar + 8, 2 * Sheet::kDesk + bar + 8);
  const QSizeF sheet = report_.sheet;
  if (sheet.isEmpty()) return 1;
  // The smaller ratio makes both sides fit; the floor keeps the scale positive when the window is
  // smaller than the margins.
  if (zoom_ == 0) return qMax(0.05, qMin(view.width() / sheet.width(), view.height() / sheet.height()));
  if (zoom_ < 0) return qMax(0.05, view.width() / sheet.width());
  // At 150 percent the scale is 1.5 on a 96 dpi screen and 1.875 at 120 dpi.
  return zoom_ / 100.0 * dpi / 96.0;
}

void PreviewWindow::refresh() {
  // A fitting zoom never needs to scroll sideways.
  scroll_->setHorizontalScrollBarPolicy(zoom_ <= 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // At least as wide as the viewport, so the desk fills it and paintEvent() has room to centre the
  // sheet.
  sheet_->resize(sheet_->sizeFor(scale()).expandedTo(QSize(scroll_->viewport()->width(), 0)));
  // Moving to another page usually leaves the size equal, and resize() alone would then repaint
  // nothing.
  sheet_->update();
  status_->setText(pageCount() ? QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount())
                               : QStringLiteral("El reporte no tiene páginas"));
}

void PreviewWindow::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  refresh();
}

bool PreviewWindow::eventFilter(QObject *o, QEvent *e) {
  if (o == scroll_ && e->type() == QEvent::Resize) refresh();
  return QWidget::eventFilter(o, e);
}

void PreviewWindow::keyPressEvent(QKeyEvent *e) {
  // From a fitting zoom the steps start at 100, so the first plus gives 125 and the first minus
  // 75, within 25 to 400.
  if (e->key() == Qt::Key_Plus) setZoom(qMin(400, (zoom_ > 0 ? zoom_ : 100) + 25));
  else if (e->key() == Qt::Key_Minus) setZoom(qMax(25, (zoom_ > 0 ? zoom_ : 100) - 25));
  else QWidget::keyPressEvent(e);
}

void PreviewWindow::closeEvent(QCloseEvent *e) {
  QWidget::closeEvent(e);
  emit closed();
}

void Preview(const RenderedReport &report, std::function<void()> print) {
  // Opened from a modal dialog (the format editor, the designer), a window of its own would sit
  // behind it with every key and click blocked: it becomes that dialog's own modal window, in
  // front, closed by its button, Esc or its frame. Otherwise the program stays live meanwhile.
  QWidget *modal = QApplication::activeModalWidget();
  // Becomes null if the parent dialog destroys the window first, so the delete at the end cannot
  // free it twice.
  QPointer<PreviewWindow> w = new PreviewWindow(report, std::move(print), modal);
  if (modal) {
    w->setWindowFlag(Qt::Window, true);
    // Modality has to be set before show() to take effect.
    w->setWindowModality(Qt::WindowModal);
  }
  // Closing only hides the window; this function owns it and deletes it after the loop ends.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QEventLoop loop;
  QObject::connect(w, &PreviewWindow::closed, &loop, &QEventLoop::quit);
  w->show();
  w->raise();
  w->activateWindow();
  loop.exec();
  delete w.data();
}

}  // namespace rpt

namespace rpt {

void PreviewReport(Report &report, std::function<void()> print) {
  // This local outlives the window that refers to it because Preview() does not return until the
  // window is gone.
  const RenderedReport pages = Render(report);
  Preview(pages, std::move(print));
}

}  // namespace rpt
