#pragma once
// What an interactive account operation prints with once its save is written: the print
// container of the document binder, kept by the object from one save to the next and made
// again when another kind of operation prints.
class TCuentas;
class TFCuentasForm;

// Plugs the print container into `cuenta`'s printer seam.
void ConectarImpresion(TCuentas &cuenta);

// The menu's run of an account object: its tables, the window (in the main window's document
// area when there is one) and its printing. False when a table cannot be opened; the caller then
// frees the object. `pagar` opens the provider mode.
bool AbrirVentanaCuentas(TCuentas *cuenta, bool pagar, TFCuentasForm **ventana = nullptr);
