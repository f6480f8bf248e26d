#pragma once
// What an interactive sales document prints with once its save is written: the print container
// of the document binder, one per print kind (invoice, delivery note, cash receipt), kept by
// the object from one save to the next. Each print the document asks for (DatosImpresion) goes
// through it in order; a print that fails is shown by the container and never undoes the save.
class TFacturaVenta;
class TVentas;

// Plugs the print containers into `venta`'s printer seam.
void ConectarImpresionVentas(TVentas &venta);

// The reprint command: the last invoice this user saved, printed once more on the chosen format.
// `preliminar` shows it on screen first. False when there is none to print, or the print failed
// (shown) or was cancelled.
bool ReimprimirFactura(TFacturaVenta &factura, bool preliminar = false);
