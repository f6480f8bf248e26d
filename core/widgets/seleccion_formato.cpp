/*
 * Asks for one entry of a list in a modal dialog and answers its position. The free function
 * builds the dialog, fills it, runs it and reads the checked radio button back. Button ids are
 * list positions, so the checked id is the answer itself. The names go in before the dialog shows,
 * because showing it gives the keyboard to the checked button.
 */
#include "core/widgets/seleccion_formato.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

TSelFmtImpForm::TSelFmtImpForm(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  auto *v = new QVBoxLayout(this);
  rgFormatos = new QGroupBox(QStringLiteral("Formatos"), this);
  // The layout attaches itself to the group box, where FijarFormatos finds it through layout().
  new QVBoxLayout(rgFormatos);
  Botones = new QButtonGroup(this);
  v->addWidget(rgFormatos);
  auto *h = new QHBoxLayout;
  SeleccionarBtn = new QPushButton(QStringLiteral("Selccionar"), this);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  AyudaBtn = new QPushButton(QStringLiteral("Ayuda"), this);
  SeleccionarBtn->setDefault(true);
  h->addWidget(SeleccionarBtn);
  h->addWidget(CancelarBtn);
  h->addWidget(AyudaBtn);
  v->addLayout(h);
  connect(SeleccionarBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AyudaBtn, &QPushButton::clicked, this, [] {
    // The help file beside the program, opened by the desktop; no command line is built.
    QDesktopServices::openUrl(QUrl::fromLocalFile(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarsel.chm"))));
  });
}

// Call once per dialog: a second call would append more buttons and reuse the ids from 0.
void TSelFmtImpForm::FijarFormatos(const QStringList &nombres, int seleccion) {
  for (int i = 0; i < nombres.size(); ++i) {
    auto *b = new QRadioButton(nombres[i], rgFormatos);
    rgFormatos->layout()->addWidget(b);
    Botones->addButton(b, i);
  }
  // Without names, button(0) below would be null.
  if (nombres.isEmpty()) return;
  // With three names, 5 becomes 0 and checks the first; -1 checks nothing, and Seleccion answers
  // -1 until a button is picked.
  if (seleccion >= nombres.size()) seleccion = 0;
  if (seleccion >= 0) Botones->button(seleccion)->setChecked(true);
}

int TSelFmtImpForm::Seleccion() const { return Botones->checkedId(); }

void TSelFmtImpForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // Centred on the screen, not over the window that asks.
  if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  if (QAbstractButton *b = Botones->checkedButton()) {
    b->setFocus();
    b->setChecked(true);
  }
}

int SeleccionarFormatoImpresion(const QStringList &nombres, int seleccion, const QString &titulo) {
  // Accepting only hides the dialog, so its choice can still be read before the pointer frees it.
  std::unique_ptr<TSelFmtImpForm> d(new TSelFmtImpForm(QApplication::activeWindow()));
  d->FijarFormatos(nombres, seleccion);
  d->setWindowTitle(titulo);
  if (d->exec() != QDialog::Accepted) return -1;
  return d->Seleccion();
}
