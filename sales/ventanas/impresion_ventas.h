#pragma once
// What an interactive sales document prints with once its save is written: the print container
// of the document binder, one per print kind (invoice, delivery note, cash receipt), kept by
// the object from one save to the next. Each print the document asks for (DatosImpresion) goes
// through it in order; a print that fails is shown by the container and never undoes the save.
class TFacturaVenta;
class TVentas;
struct TImpresionVenta;

// Plugs the print containers into `venta`'s printer seam.
void ConectarImpresionVentas(TVentas &venta);

// The reprint command of the sales windows: the last document of `venta`'s kind that this user
// saved (`datos`, what the document's DatosReimpresion gives), printed once more on its format,
// a single copy. `preliminar` shows it on screen first. The document's own copies and preview
// choice are left as they were. False when there is none to print, or the print failed (shown)
// or was cancelled.
bool ReimprimirVenta(TVentas &venta, const TImpresionVenta &datos, bool preliminar = false);
// The same for the last invoice.
bool ReimprimirFactura(TFacturaVenta &factura, bool preliminar = false);
