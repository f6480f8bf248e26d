#pragma once
// The preview window: the rendered pages on screen, with zoom, page moves and printing from it.
// Preview() returns when the window is closed; meanwhile the rest of the program stays live (the
// window is not modal), unless it was opened from a modal dialog: it is then that dialog's modal
// window, in front of it.
#include <QWidget>
#include <functional>

#include "platform/report/pages.h"

class QComboBox;
class QLabel;
class QScrollArea;

namespace rpt {

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  // `print` runs when the user asks to print from the window (the button or Ctrl+P); without
  // it the print button is hidden.
  PreviewWindow(const RenderedReport &report, std::function<void()> print = {}, QWidget *parent = nullptr);
  ~PreviewWindow() override;

  int currentPage() const { return page_; }  // from 1
  int pageCount() const;
  void showPage(int number);                 // clamped to the pages there are
  // Zoom in percent; 0 fits the whole page, -1 fits the page's width.
  void setZoom(int percent);
  int zoom() const { return zoom_; }

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  class Sheet;
  void refresh();
  double scale() const;

  const RenderedReport &report_;
  std::function<void()> print_;
  int page_ = 1;
  int zoom_ = -1;
  Sheet *sheet_ = nullptr;
  QScrollArea *scroll_ = nullptr;
  QLabel *status_ = nullptr;
  QComboBox *zoomBox_ = nullptr;
};

// Shows the pages and returns when the window is closed. The window belongs to the call.
void Preview(const RenderedReport &report, std::function<void()> print = {});
// Renders the report and previews it.
void PreviewReport(Report &report, std::function<void()> print = {});

}  // namespace rpt
