#pragma once
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace tarsel_test {

// Takes the URLs the program hands to the desktop, instead of a browser, for the lifetime of
// the object.
class Navegador : public QObject {
  Q_OBJECT
 public:
  explicit Navegador(const QString &esquema = QStringLiteral("file")) : esquema_(esquema) {
    QDesktopServices::setUrlHandler(esquema_, this, "Abrir");
  }
  ~Navegador() override { QDesktopServices::unsetUrlHandler(esquema_); }
  QList<QUrl> abiertas;

 public slots:
  void Abrir(const QUrl &url) { abiertas << url; }

 private:
  QString esquema_;
};

}  // namespace tarsel_test
