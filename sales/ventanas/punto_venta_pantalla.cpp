#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "core/devices/dispositivos.h"
#include "core/widgets/rejilla_edicion.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/punto_venta_comun.h"
#include "sales/ventanas/punto_venta_form.h"

// The point of sale's amount panel (the total, or the change just given) and the customer
// display that follows every line.

using namespace punto_venta;

namespace {

// The amount panel: the total in large white letters on navy, which shrink as far as the box
// needs to show the whole figure and its two blanks (a till's screen of 800 pixels, a total near
// the bound), never below a size the cashier still reads; the box asks the layout for the room
// its large letters want. It paints itself, so that what it measures is what it paints.
class TPanelMonto : public QLabel {
 public:
  static constexpr int kLetraMayor = 28, kLetraMenor = 12;
  // Blank pixels either side of the text.
  static constexpr int kRelleno = 8;
  TPanelMonto(const QString &texto, QWidget *padre) : QLabel(texto, padre) {}
  QSize sizeHint() const override { return Medida(kLetraMayor); }
  QSize minimumSizeHint() const override { return Medida(kLetraMenor); }

 protected:
  void resizeEvent(QResizeEvent *e) override {
    QLabel::resizeEvent(e);
    Ajustar();
  }
  void paintEvent(QPaintEvent *) override {
    // The text may have changed since the last size: the letters follow it before they paint.
    Ajustar();
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 128));
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect().adjusted(kRelleno, 0, -kRelleno, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextIncludeTrailingSpaces,
               text());
  }

 private:
  QFont Letra(int pixeles) const {
    QFont f = font();
    f.setPixelSize(pixeles);
    return f;
  }
  int Ancho(int pixeles) const { return QFontMetrics(Letra(pixeles)).horizontalAdvance(text()) + 2 * kRelleno; }
  QSize Medida(int pixeles) const {
    return QSize(std::max(Ancho(pixeles), 4 * kRelleno), QFontMetrics(Letra(kLetraMayor)).height() + 4);
  }
  void Ajustar() {
    int p = kLetraMayor;
    while (p > kLetraMenor && Ancho(p) > width()) --p;
    if (font().pixelSize() != p) setFont(Letra(p));
  }
};

}  // namespace

QWidget *TPuntoDeVentaForm::CrearCabecera(QWidget *padre) {
  auto *cabecera = new QWidget(padre);
  cabecera->setObjectName(QStringLiteral("ItemsStatusBar"));
  auto *h = new QHBoxLayout(cabecera);
  h->setContentsMargins(4, 2, 8, 2);
  Mensajes = new QLabel(cabecera);
  Mensajes->setObjectName(QStringLiteral("Mensajes"));
  QFont negrita = Mensajes->font();
  negrita.setBold(true);
  Mensajes->setFont(negrita);
  lbHora = new QLabel(cabecera);
  lbHora->setObjectName(QStringLiteral("lbHora"));
  lbHora->setFont(negrita);
  lbHora->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TextoMonto = new QLabel(QStringLiteral("Total"), cabecera);
  TextoMonto->setObjectName(QStringLiteral("TextoMonto"));
  TextoMonto->setFont(negrita);
  // Before its sale (while the start asks for the customer) the panel reads as with one.
  Monto = new TPanelMonto(Moneda(0) + QStringLiteral("  "), cabecera);
  Monto->setObjectName(QStringLiteral("Monto"));
  QFont grande = negrita;
  grande.setPixelSize(28);
  Monto->setFont(grande);
  Monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The hint line gives its room to the amount; a long hint goes on to a following line (the
  // header grows as tall as it needs) rather than be cut before the clock.
  Mensajes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Mensajes->setWordWrap(true);
  h->addWidget(Mensajes, 1);
  h->addWidget(lbHora);
  h->addSpacing(10);
  h->addWidget(TextoMonto);
  h->addWidget(Monto);
  return cabecera;
}

void TPuntoDeVentaForm::ActualizarFilaActual() {
  const int fila = ItemsGrid->Row();
  if (TInventarioItemVenta *l = LineaDeFila(fila); l && !l->Codigo.isEmpty()) {
    ItemsGrid->SetCells(cDescuento, fila, Cifra(l->DescuentoLinea()));
    ItemsGrid->SetCells(cImpuesto, fila, Cifra(l->ImpuestoLinea));
    ItemsGrid->SetCells(cTotal, fila, Cifra(l->Total));
  }
  ActualizarDisplay();
}

void TPuntoDeVentaForm::ActualizarDisplay() {
  if (!Documento || vueltoEnPanel_) return;
  MostrarTotal(Documento->TotalOperacion());
}

void TPuntoDeVentaForm::MostrarTotal(double total) {
  if (!Documento || vueltoEnPanel_) return;
  Monto->setText(Moneda(total) + QStringLiteral("  "));
  int fila = ItemsGrid->Row();
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l != nullptr && l->Codigo.isEmpty()) {
    if (fila == 1) {
      Display(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
      return;
    }
    l = LineaDeFila(--fila);
  } else if (l == nullptr && fila > 1) {
    l = LineaDeFila(--fila);
  }
  if (l != nullptr && !l->Codigo.isEmpty())
    DisplayItem(l->Descripcion, l->TotalConImpuesto(), total);
}

void TPuntoDeVentaForm::RestaurarPanel() {
  TextoMonto->setText(QStringLiteral("Total"));
  vueltoEnPanel_ = false;
  Monto->setText(Moneda(Documento ? Documento->TotalOperacion() : 0) + QStringLiteral("  "));
  Display(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
}

