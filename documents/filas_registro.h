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
#include <utility>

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

// A document's columns in the fiscal book, in whole cents and in the document's own sign (what a
// sale or a purchase still stands at is positive): its totals with and without tax, its taxable
// base and tax (in its class's columns) and what bears no right to credit (a purchase's exempt).
struct TColumnasLibro {
  double Total = 0, SinImpuesto = 0, Base = 0, Impuesto = 0, SinDerecho = 0;
  TColumnasLibro &operator+=(const TColumnasLibro &o);
  TColumnasLibro &operator-=(const TColumnasLibro &o);
};
// The columns of the current row of `libro`, as stored.
TColumnasLibro ColumnasDeFila(plat::Table &libro);

// The parts a note of `total` entered on a document that stands at `documento` books, column by
// column: its net first, the note's share of what stands net (all of it when the note is all that
// stands), its tax the rest; the net goes to the base and to the exempt in their shares of what
// stands net, so that what stands exempt stays exempt and the parts add up to the note.
TColumnasLibro PartesDeNota(const TColumnasLibro &documento, double total);
// The same for a note whose net is already `neto` (its share of the document's parts, as it
// stores them): that net goes to the base and the exempt as above, and its tax, the rest, to the
// tax column in its share of what stands as tax.
TColumnasLibro PartesDeNota(const TColumnasLibro &documento, double total, double neto);
// The parts a return whose own figures are `propias` takes of a document that stands at `enLibro`
// with `porDevolver` still to come back: of each column its share, by what it takes of that
// column of what was still to come back; the totals are their parts summed (base, exempt and the
// rest of the net; then the tax and the rest of the total). None is of the other sign than what
// stands nor beyond it, and the return that completes the document takes what stands.
TColumnasLibro PartesDeDevolucion(const TColumnasLibro &enLibro, const TColumnasLibro &propias,
                                  const TColumnasLibro &porDevolver);

// Where a document is read in the book: its own row, the notes entered on it by hand that were
// booked (on the receivables or the payables) and its returns' rows.
struct TFuenteLibro {
  plat::Table *Libro = nullptr;
  QString Numero;
  TTransacciones Tipo = UKN;
  // A purchase's provider: its rows, its notes' and its returns' carry it. Empty for a sale.
  QString Proveedor;
  // The header table of its returns, of type `TipoDevolucion`; the one of `Excluida` (the return
  // being saved) is not yet among them.
  plat::Table *Devoluciones = nullptr;
  TTransacciones TipoDevolucion = DEV;
  QString Excluida;
  // The account rows cancelling it (TRCXC or TRCXP) and the kind of note entered on them by hand.
  plat::Table *Cuentas = nullptr;
  TTransacciones Nota = NCR;
};
struct TDocumentoEnLibro {
  bool Hallado = false;  // its own row is in the book
  bool ConNotas = false;  // booked notes were entered on it
  TColumnasLibro EnLibro;  // what it stands at
  TColumnasLibro PorDevolver;  // of its own figures, what its returns have not taken
};
TDocumentoEnLibro DocumentoEnLibro(const TFuenteLibro &fuente);
// A return's book row `fila`, its own figures negated, made its share of each column of what its
// source (read from `fuente`) still stands at, once booked notes were entered on the source;
// without them, as it is.
void FilaDevolucionEnLibro(TFilaLibroFiscal &fila, const TFuenteLibro &fuente);

// A cash-register row. "Contado sin Impuesto" and "Crédito sin Impuesto" are the cash and credit
// parts without their share of the row's own tax (part / (1 + tax / net); a row without a net part
// takes none out).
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
  // A return's cash and credit without tax, worked out over its source's returns
  // (SinImpuestoDevuelto), in place of those its row alone gives.
  std::optional<double> ContadoSinImpuesto, CreditoSinImpuesto;
  // A movement of the register itself carries its control number, status and cashier.
  std::optional<QString> NumeroControl, Status, Usuario;
};
bool GrabarFilaCaja(plat::Table &caja, const TFilaCaja &fila);
// The cash and credit without tax of `fila`, its credit taken as `credito` (a return's with what
// it took back of what was granted, as the cash closing prints its credit): each its share of the
// row's net by the row's own tax, in whole cents; when cash and credit are the whole row, the
// credit's is what the cash's leaves of the net.
std::pair<double, double> SinImpuestoDeFila(const TFilaCaja &fila, double credito);
