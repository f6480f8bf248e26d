#pragma once
#include <QWidget>

class QLabel;

// The start-up window: borderless, centred on the screen, a picture and the version text. While
// it exists it is recorded as the application's tag (SplashActivo), so that the login window
// can place itself right under it.
class TSplashForm : public QWidget {
 public:
  explicit TSplashForm(QWidget *parent = nullptr);
  ~TSplashForm() override;

  QLabel *Image1 = nullptr;
  QLabel *Version = nullptr;

 protected:
  void closeEvent(QCloseEvent *event) override;
};

// The splash window while it is up, else nullptr.
TSplashForm *SplashActivo();
