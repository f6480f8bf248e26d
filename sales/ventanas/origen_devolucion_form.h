#pragma once
// The choice of a sales return's source: the load dialog with two kinds, "&1 Factura de Venta"
// (registered cash and credit invoices) and "&2 Notas de Entrega" (open delivery notes).
//
//   ConectarOrigenDevolucion(devolucion, ventana);   // before devolucion.NuevoDocumento()
#include <QString>

#include "core/base/tipos.h"

class QWidget;
class TCargarDocumentoForm;
class TDevolucionVenta;

// Configures `f` with the return's two kinds, their filters and lookups.
void PrepararOrigenDevolucion(TCargarDocumentoForm &f, TDevolucionVenta &devolucion);
// Runs the choice modally: true with the number and type chosen.
bool ElegirOrigenDevolucion(QWidget *padre, TDevolucionVenta &devolucion, QString &numero, TTransacciones &tipo);
// Plugs the choice into the return, so that every new return starts with it.
void ConectarOrigenDevolucion(TDevolucionVenta &devolucion, QWidget *padre);
