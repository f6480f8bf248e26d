#include <QHBoxLayout>
#include <QLabel>

#include "core/devices/dispositivos.h"
#include "core/widgets/rejilla_edicion.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/punto_venta_comun.h"
#include "sales/ventanas/punto_venta_form.h"

// The point of sale's amount panel (the total, or the change just given) and the customer
// display that follows every line.

using namespace punto_venta;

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
  Monto = new QLabel(QStringLiteral("Bs. 0.00"), cabecera);
  Monto->setObjectName(QStringLiteral("Monto"));
  QFont grande = negrita;
  grande.setPixelSize(28);
  Monto->setFont(grande);
  Monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Monto->setStyleSheet(QStringLiteral("QLabel { color: white; background: navy; padding: 2px 8px; }"));
  Monto->setMinimumWidth(260);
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
    ItemsGrid->SetCells(cDescuento, fila, FormatearMonto(l->DescuentoLinea()));
    ItemsGrid->SetCells(cImpuesto, fila, FormatearMonto(l->ImpuestoLinea));
    ItemsGrid->SetCells(cTotal, fila, FormatearMonto(l->Total));
  }
  ActualizarDisplay();
}

void TPuntoDeVentaForm::ActualizarDisplay() {
  if (!Documento || TextoMonto->property("Tag").toInt() == 1) return;
  const double total = Documento->TotalOperacion();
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
  TextoMonto->setProperty("Tag", 0);
  Monto->setText(Moneda(Documento ? Documento->TotalOperacion() : 0) + QStringLiteral("  "));
  Display(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
}

