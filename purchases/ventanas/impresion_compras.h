#pragma once
// The print container of a purchase document: once connected, the document prints itself after
// each save ("FACTURAC", "DEVOLC", "ORDCMP", "NOTENTC" by its kind, its copies from
// "control.ini") and TCompras::Reimprimir prints the user's last document again.
class TCompras;

void ConectarImpresion(TCompras &compra);
