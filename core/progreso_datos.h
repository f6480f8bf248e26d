#pragma once
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// The progress window that creation and upgrade of the data files show: a text and a bar.
// TODO(TStatusForm): becomes the shared progress window once it exists.
class TVentanaProgreso : public QWidget {
 public:
  explicit TVentanaProgreso(QWidget *parent = nullptr);
  QLabel *Label1 = nullptr;
  QProgressBar *Progreso = nullptr;
};
