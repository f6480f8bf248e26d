#pragma once
// The print container every document object owns (sales, purchases, inventory operations,
// account operations): the loaded layout of the document's print format, its print settings and
// the binder, reused from one print to the next.
//
//   TImpresionDocumento impresion(1);                  // print kind, as TRepDocumento's
//   impresion.Copias = 3;  impresion.Preliminar = false;
//   impresion.Titulo = "Reporte impreso :" + fecha;    // the binder puts the catalogue title
//   impresion.Vuelto = cambio;                         // sales documents
//   impresion.Imprimir(4419, kImprimirDocumento, {numero, "FCN"});
//
// Imprimir loads "<reports>/<CODE>.QR2" of the report-catalogue id the first time (and again
// after a load that failed, or when another format is asked for), binds it, lets
// SeleccionarImpresora choose the printer (and, when the layout asks, show the print dialog),
// then previews, or prints: a document just saved as many times as Copias, a reprint of the last
// one once. A layout saved in text mode prints as raw text on a printer that takes raw data.
// Every failure is shown (1057 for a layout that lacks a component, 1061 for a printer or
// table failure); Imprimir then answers false.
#include <QString>
#include <functional>
#include <memory>

#include "core/widgets/impresoras.h"
#include "platform/report/report.h"
#include "printing/rep_documento.h"

// What is printed: the document on screen just saved (each copy a print of its own) or the
// last saved document printed again (once, with the progress window).
enum TModoImpresionDocumento { kImprimirDocumento = 1, kReimprimirDocumento = 2 };

// The documents of one print: numbers Desde..Hasta (Hasta empty: Desde alone) of type Tipo (its
// name, NombreTransaccion), and for purchase documents their provider.
struct TDocumentosImpresion {
  TDocumentosImpresion(QString desde = {}, QString tipo = {}, QString proveedor = {}, QString hasta = {})
      : Desde(std::move(desde)), Tipo(std::move(tipo)), Proveedor(std::move(proveedor)), Hasta(std::move(hasta)) {}
  QString Desde;
  QString Tipo;
  QString Proveedor;
  QString Hasta;
};

class TImpresionDocumento {
 public:
  explicit TImpresionDocumento(int tipoImpresion, TClaseRepDocumento clase = {});
  ~TImpresionDocumento();
  TImpresionDocumento(const TImpresionDocumento &) = delete;
  TImpresionDocumento &operator=(const TImpresionDocumento &) = delete;

  // Loads and binds the layout of catalogue id `idFormato` unless it is bound already. False,
  // with the reason shown, when printing cannot go on.
  bool Preparar(int idFormato);
  // Prints or previews the documents. False after a failure (shown) or when the print dialog
  // was cancelled. A document that does not qualify (annulled, pending, of another type) prints
  // nothing and is no failure.
  bool Imprimir(int idFormato, TModoImpresionDocumento modo, const TDocumentosImpresion &documentos);

  // Settings of the document object.
  int Copias = 1;
  bool Preliminar = false;
  QString Titulo;
  double Vuelto = 0;
  // One document (sales, purchases, inventory): the first row after it that fails ends the
  // report. Account operations that cancelled several documents print a range without it.
  bool UnSoloDocumento = true;

  // While a print runs the document object must not close.
  bool Imprimiendo() const { return imprimiendo_; }
  int TipoImpresion() const { return tipo_; }
  TRepDocumento *Binder() const { return binder_.get(); }
  rpt::Report *Reporte() const { return reporte_.get(); }
  ConfiguracionImpresion &Configuracion() { return configuracion_; }
  int FormatoEnlazado() const { return formato_; }

  // How a preview is shown: the preview window by default, whose print button goes through the
  // printer choice again. Tests put a function of their own here.
  std::function<void(rpt::Report &, const std::function<void()> &imprimir)> MostrarPreliminar;

 private:
  void Reconstruir();

  int tipo_;
  TClaseRepDocumento clase_;
  std::unique_ptr<rpt::Report> reporte_;
  std::unique_ptr<TRepDocumento> binder_;
  ConfiguracionImpresion configuracion_;
  int formato_ = 0;
  bool cargado_ = false, enlazado_ = false, imprimiendo_ = false;
};

// Default title of sales and purchase prints: "Reporte impreso :" and the day's date.
QString TituloReporteImpreso();
