#pragma once
// The invoice's load command: the load dialog with its three kinds (open quotes, open delivery
// notes, the invoice's own pending documents) and, on OK, the chosen document loaded into the
// invoice. What stops a load (1027, 1037, 1102, 1153) is shown here.
class QWidget;
class TFacturaVenta;

// True when a document was loaded.
bool CargarFactura(QWidget *padre, TFacturaVenta &factura);
