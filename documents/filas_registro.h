#pragma once
// The two rows a goods document (and an account operation or a cash movement) leaves outside its
// own tables: the fiscal book's ("TRLIBROS") and the cash register's ("TRCAJDIA"). Each has one
// writer; a document fills the row's values and the writer lays them into the table's columns,
// so the books read every row the same way whoever wrote it.
//
// Both add the row to a table of the save and post it: false when the table refuses (the step,
// and with it the save, fails).
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>
#include <optional>

#include "core/base/tipos.h"
#include "platform/data/data.h"

// A fiscal-book row. The amounts go in as given (a document that takes a sale back gives them
// negated); a zero is always a plain zero, never "-0". The base and the tax go in the columns of
// the fiscal class: "CN" contributor, "NC"/"EX" non-contributor, "NA" national and "ET" import
// purchases; a row without a class fills none of them.
struct TFilaLibroFiscal {
  QString Documento;
  TTransacciones Tipo = UKN;
  TSubSistema SubSistema = VTA;
  std::optional<QString> SubIdentificador;
  QDate Fecha;
  std::optional<QTime> Hora;
  QString Id, Nombre, Rif, Nit;
  double TotalConImpuesto = 0, TotalSinImpuesto = 0;
  std::optional<QString> ClaseFiscal;  // "Tipo impuesto"
  double Base = 0, Impuesto = 0;
  std::optional<double> SinDerechoACredito;
};
bool GrabarFilaLibroFiscal(plat::Table &libro, const TFilaLibroFiscal &fila);

// The notes entered by hand on a source that lower what it owes and were booked ("Afecta libro
// impuesto": a sale's credit notes, a purchase's debit notes): what their rows took off the
// source's standing in the book, summed as positive amounts. A note whose class has no base and
// tax columns booked its total only; `EnColumnas` holds those that booked them too.
struct TNotasEnLibro {
  double Total = 0, Impuesto = 0;
  double TotalEnColumnas = 0, ImpuestoEnColumnas = 0;
  TNotasEnLibro &operator+=(const TNotasEnLibro &o);
};
// The rows of `tipo` on the receivables or payables (TRCXC, TRCXP) whose key on
// "TipoDocumentoCancelado_" starts with `prefijo` (the source's type and number[, provider]) and
// that were booked. A return's own note is never booked, so it is not among them.
TNotasEnLibro NotasEnLibro(plat::Table *cuentas, const QVariantList &prefijo, TTransacciones tipo);
// What the book row of an earlier return of the source, the current row of `libro`, took off its
// own figures (its header's `total`, `sinImpuesto`, `base` and `impuesto`) for the booked notes;
// its totals were booked with `signoTotales`, its base and tax negated.
TNotasEnLibro NotasTomadasPorFila(plat::Table &libro, int signoTotales, double total, double sinImpuesto, double base,
                                  double impuesto);
// A return's book row reverses its share of what the source still stands at in the book: its own
// figures (in `fila`, the base and the tax negated, the totals with `signoTotales`) less its share
// of the booked notes, which the notes already took off. Its share of each figure is the rounded
// share, by the returns' totals, of all that has come back with it (`antes` + `ahora` of `todo`)
// less what the earlier returns took (`tomado`): a note entered between two returns goes with
// the later ones, and once all is back the source, its notes and its returns net to nothing.
// The net is the total's share less the tax's.
void DescontarNotasEnLibro(TFilaLibroFiscal &fila, int signoTotales, const TNotasEnLibro &notas,
                           const TNotasEnLibro &tomado, long double antes, long double ahora, long double todo);

// A cash-register row. "Contado sin Impuesto" and "Crédito sin Impuesto" are the cash and credit
// parts without their share of tax (tax / net + 1; a row without a net part takes none out).
struct TFilaCaja {
  QString Documento;
  TTransacciones Tipo = UKN;
  TSubSistema SubSistema = VTA;
  QString SubIdentificador;
  QString Movimiento;  // "E" money in, "S" money out
  QDate Fecha;
  QTime Hora;
  double SinImpuesto = 0, Impuesto = 0, Total = 0;
  long double Contado = 0;
  QString Vendedor;
  // Cash, cheque, card, credit, retention and the cheque's and card's numbers.
  TFormaPago Pago;
  std::optional<QString> Recibo, Concepto;
  std::optional<double> DescuentoProntoPago;
  // A movement of the register itself carries its control number, status and cashier.
  std::optional<QString> NumeroControl, Status, Usuario;
};
bool GrabarFilaCaja(plat::Table &caja, const TFilaCaja &fila);
