#pragma once
// The reprint of stored documents: ten kinds (sales invoices, returns, quotes and delivery
// notes, purchase invoices, returns, orders and delivery notes, point-of-sale invoices,
// inventory operations), each printed again through its own print format by the document
// binder the documents print themselves with, so a document comes out as it was first printed.
//
// This is the report frame's binder for them: it hands the frame's boxes (document numbers,
// customer or provider, user, product, warehouse, dates and hours) to a `TRepDocumento` of the
// kind. Annulled and pending documents never print. The tables are only read.
//
// Calling order: TRepReimpresion(kind) -> Enlazar(the kind's loaded format) -> per run
// AplicarFiltro(the window's value, boxes as `Descripcion(kind)` says) -> render the report.
#include <QList>
#include <QString>
#include <memory>

#include "printing/enlazador_reporte.h"
#include "printing/rep_documento.h"

class TRepReimpresion : public TEnlazadorReporte {
 public:
  // Kinds: 1-9 as the document binder's print kinds (sales 1-4, purchases 5-8, point of sale 9),
  // 100 inventory operations.
  explicit TRepReimpresion(int tipo);
  ~TRepReimpresion() override;

  static const QList<int> &Tipos();
  // The print format's catalogue entry (4419 for sales invoices...); 0 for another kind.
  static int IdFormato(int tipo);
  // The menu item that opens the kind's window.
  static QString ItemMenu(int tipo);
  static QString TablaDocumentos(int tipo);
  // TBCLIENT or TBPROVEE; empty for inventory operations.
  static QString TablaMaestra(int tipo);
  // Whether the kind's numbers are drawn by the program (zero-padded to 10 digits) rather than
  // typed from the provider's own papers.
  static bool NumerosRellenos(int tipo);
  // The filter the number lookup shows the documents with (only the kind's types, neither
  // annulled nor, but for returns, pending); empty for inventory operations.
  static QString FiltroBusqueda(int tipo);
  static TDescripcionFiltro Descripcion(int tipo);

  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;

  int Tipo() const { return tipo_; }
  TRepDocumento &Documento() { return *documento_; }

 private:
  int tipo_;
  std::unique_ptr<TRepDocumento> documento_;
};
