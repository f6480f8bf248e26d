#pragma once
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// The progress window of long operations: a text and a bar, without buttons, above the
// program's other windows and centred on the screen. Its owner fills Label1 and the bar and
// lets pending events through after each step.
class TStatusForm : public QWidget {
  Q_OBJECT

 public:
  explicit TStatusForm(QWidget *owner = nullptr);
  QLabel *Label1;
  QProgressBar *Progreso;

 protected:
  void showEvent(QShowEvent *e) override;
};
