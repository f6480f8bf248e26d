#pragma once
// What a saved sales document asks to be printed: one entry per print (the invoice, then its
// delivery note, then the cash receipt), each with the binder's kind, the print-format
// catalogue id, the title and the number to print. The windows' print container takes them in
// order; a print that fails never undoes the save.
#include <QString>

struct TImpresionVenta {
  int TipoImpresion = 1;  // the binder's print kind (1 invoice, 4 delivery note, 20 cash receipt)
  int IdFormato = 0;      // the print-format catalogue id (4419 "FACTURAV", ...)
  QString Titulo;
  QString Numero;         // the document's number ("Número recibo" for a receipt)
  QString Tipo;           // its type name ("FCN", "NET"; empty for a receipt)
  int Copias = 1;
  bool Preliminar = false;
  double Vuelto = 0;      // the change the payment gave, printed on the invoice
  // A failure of this print is not shown: the document and its first print are what counts.
  bool Secundaria = false;
};
