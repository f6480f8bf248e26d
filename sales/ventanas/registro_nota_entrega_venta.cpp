#include "sales/ventanas/registro_nota_entrega_venta.h"

#include <QPointer>
#include <QWidget>

#include "sales/nota_entrega_venta.h"

void ConectarRegistroNotaEntrega(TNotaEntregaVenta &nota, QWidget *padre) {
  // The note may outlive the window it was shown over.
  QPointer<QWidget> ventana(padre);
  nota.DialogoRegistro = [ventana](TRegistroNotaEntrega &r) { return MostrarRegistroNotaEntrega(r, ventana.data()); };
}
