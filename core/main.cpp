#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  for (const QString &a : QApplication::arguments().mid(1))
    if (a.compare("NR", Qt::CaseInsensitive) == 0 || a.compare("NORUN", Qt::CaseInsensitive) == 0)
      return 0;
  QApplication::setApplicationName(QStringLiteral("Tarsel"));
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Tarsel"));
  w.setCentralWidget(new QMdiArea(&w));
  w.resize(1024, 700);
  w.show();
  return app.exec();
}
