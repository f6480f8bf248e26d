/*
 * Shows the start-up picture with the version text below it. The constructor records the window in
 * Contexto().Presentacion and in the application's "Tag" property, and closing or destroying it
 * clears both. SplashActivo reads the first of them. The application object must exist beforehand,
 * since the pixmap, the version and the screen depend on it.
 */
#include "app/splash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "core/base/contexto.h"

namespace {

QPixmap DibujarPortada() {
  // A pixmap that cannot be loaded is null; the cover is then painted here, at 420 by 220.
  const QPixmap archivo(QStringLiteral(":/imagenes/splash.png"));
  if (!archivo.isNull()) return archivo;
  QPixmap p(420, 220);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fondo(0, 0, 0, p.height());
  fondo.setColorAt(0, QColor(16, 58, 110));
  fondo.setColorAt(1, QColor(6, 24, 52));
  g.fillRect(p.rect(), fondo);
  g.setPen(QColor(255, 255, 255));
  QFont titulo(QStringLiteral("Sans"), 40, QFont::Bold);
  g.setFont(titulo);
  g.drawText(QRect(0, 40, p.width(), 80), Qt::AlignCenter, QStringLiteral("Tarsel®"));
  QFont lema(QStringLiteral("Sans"), 11);
  g.setFont(lema);
  g.setPen(QColor(200, 220, 245));
  g.drawText(QRect(0, 120, p.width(), 30), Qt::AlignCenter, QStringLiteral("Sistema Administrativo"));
  g.setPen(QPen(QColor(240, 180, 40), 3));
  g.drawLine(110, 160, 310, 160);
  return p;
}

}  // namespace

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashForm"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_StyledBackground);
  auto *capa = new QVBoxLayout(this);
  capa->setContentsMargins(2, 2, 2, 2);
  capa->setSpacing(0);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(DibujarPortada());
  capa->addWidget(Image1);
  Version = new QLabel(QStringLiteral("Versión ") + QCoreApplication::applicationVersion(), this);
  Version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Version->setContentsMargins(6, 2, 6, 2);
  capa->addWidget(Version);
  setStyleSheet(QStringLiteral("#SplashForm { background: #0b2a52; border: 1px solid #031226; } "
                               "QLabel { color: #dfe8f5; }"));
  // The size must be settled before centring, because the move uses half of it: on a 1920 by 1080
  // area at the origin, a 424 by 250 window goes to 959 - 211 = 748 and 539 - 124 = 415.
  adjustSize();
  if (QScreen *pantalla = QGuiApplication::primaryScreen()) {
    const QRect r = pantalla->availableGeometry();
    move(r.center() - rect().center());
  }
  Contexto().Presentacion = this;
  qApp->setProperty("Tag", QVariant::fromValue<QObject *>(this));
}

TSplashForm::~TSplashForm() {
  // Closing does not delete the window, so closeEvent may already have cleared the record. The
  // comparison also keeps this window from wiping the record of another splash.
  if (Contexto().Presentacion == this) {
    Contexto().Presentacion = nullptr;
    qApp->setProperty("Tag", QVariant());
  }
}

void TSplashForm::closeEvent(QCloseEvent *event) {
  if (Contexto().Presentacion == this) {
    Contexto().Presentacion = nullptr;
    qApp->setProperty("Tag", QVariant());
  }
  QWidget::closeEvent(event);
}

// The cast relies on Presentacion holding a TSplashForm, as the constructor sets it; a null
// pointer stays null.
TSplashForm *SplashActivo() { return static_cast<TSplashForm *>(Contexto().Presentacion.data()); }
