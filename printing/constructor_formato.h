#pragma once
// The layout builder: turns an open print format (modelo_formato.h) into a banded report layout
// of the report engine, previews it with sample texts, and saves it as the format's layout file
// "<code>.QR2", the file the document binder prints that kind of document with.
//
//   auto f = CargarModeloFormato(8000);
//   TConstructorFormato c(f.get(), carpetaDatos);
//   c.ModoTexto = false;                       // the editor's check box and emulation list
//   if (!c.ConstruirReporte(&error)) ...       // lays out; link problems land in Avisos
//   c.Grabar(&error);                          // writes <reports>/FACTURAV.QR2 with its block
//   rpt::Preview(c.RenderizarMuestra());       // the editor's preview: sample texts, no data
//
// Bands, data sets and labels carry the names of the catalogue ("Encabezado", "Detalle",
// "Items", "PiePagina", "SubTotal", "Seriales", "PartesItem", "SerialesPartes", "NumeroSeriales",
// "<TABLE>_Tabla"), which is how the binder finds them. Model lengths are tenths of a millimetre;
// layout sizes are pixels at 96 to the inch.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/pages.h"
#include "platform/report/report.h"
#include "printing/modelo_formato.h"

// Model length (tenths of a millimetre) to layout pixels and back, halves to the even neighbour.
int APixeles(double decimas);
int ADecimas(double pixeles);

class TConstructorFormato {
 public:
  // The format stays the caller's; the layout objects are the builder's. `carpetaDatos` is the
  // data folder the layout's tables open in (field kinds give the number masks); empty leaves
  // them closed.
  explicit TConstructorFormato(TFormatoDesc *formato, const QString &carpetaDatos = QString());
  ~TConstructorFormato();
  TConstructorFormato(const TConstructorFormato &) = delete;
  TConstructorFormato &operator=(const TConstructorFormato &) = delete;

  rpt::Report &Reporte() { return *reporte_; }
  TFormatoDesc *Formato() const { return formato_; }

  // The editor's choices written into the print-settings block, and its caption (the report's
  // title while previewing).
  bool ModoTexto = false;
  QString Emulacion;
  QString Titulo;
  // Told each problem of linking the data sets ("Imposible ..."); the build goes on. They are
  // also kept in Avisos.
  std::function<void(const QString &)> MostrarAviso;
  QStringList Avisos;

  // Lays out the whole report; false with the error's text when a step failed.
  bool ConstruirReporte(QString *error = nullptr);
  // Saves the layout to the format's ".QR2" (or `ruta`); false with the error's text.
  bool Grabar(QString *error = nullptr, const QString &ruta = QString());
  // The block the layout file carries: tag 17 and the 300-byte print settings.
  QByteArray GrabarBloqueImpresion() const;

  // The preview: lays out, detaches the data, renders one sample record per band with sample
  // texts, and gives the data back.
  rpt::RenderedReport RenderizarMuestra();

  // The steps, in the order ConstruirReporte runs them.
  void PrepararReporte();
  void PrepararLayout();
  void CrearConjuntosDatos();
  void EnlazarConjuntosDatos();
  void CrearBandas();
  void EnlazarBandas();
  void ConstruirSeccion(TSeccionDesc &s, bool esBanda);
  void ConstruirLineas(TSeccionDesc &s);
  void CrearControlElemento(TElementoDesc &e, rpt::Band *banda);
  enum TModo { mdLibre, mdLineas };
  void AplicarPropiedades(TModo modo, TElementoDesc &e, int anchoColumna, int izquierda);
  void DimensionarElemento(TElementoDesc &e, int anchoColumna, int izquierda);
  void DimensionarElementoLineas(TElementoDesc &e);
  void UbicarElemento(TElementoDesc &e, int x, int y);
  void UbicarElementoLineas(TElementoDesc &e, int x, int topeTitulo, int topeDatos);
  rpt::Band *CrearBanda(int tipo, const QString &nombre, int alto, bool nuevaPagina);
  rpt::Shape *CrearLineaVertical(rpt::Band *banda, rpt::ShapeType tipo);
  bool AbrirTablaFormato(rpt::DataSet *tabla, const QString &carpeta, const QString &nombreTabla,
                         const QString &indice);
  void DesconectarDatos();
  void ReconectarDatos();
  void SiguienteMuestra(rpt::Band *banda, bool &mas);
  void TextoMuestra(rpt::Control &c, QString &texto);
  void AntesDeImprimir(rpt::Report &r, bool &imprimir);

 private:
  void Avisar(const QString &texto);
  int AnchoBanda() const;  // pixels between the margins
  void ConstruirBanda(TSeccionDesc &s);
  TDataSetDesc *ConjuntoPorComponente(const QString &componente) const;
  // "<component>.<field>" names a floating-point field of an open table.
  bool EsCampoDeImporte(const QString &campo) const;
  bool EsSumaDeImporte(const QString &expresion) const;
  QList<rpt::Control *> ControlesElementos() const;

  TFormatoDesc *formato_;
  QString carpetaDatos_;
  std::unique_ptr<rpt::Report> reporte_;
  bool preparado_ = false;  // data sets, links and bands exist
  // Preview: the data sets detached and the sample counters.
  QString conjuntoGuardado_;
  std::vector<rpt::Band *> subDetalles_;
  int contadores_[51] = {};
};

// The default layout of one format: the catalogue with whatever definition file is in
// `carpetaReportes`, built and saved as its ".QR2" there. False with the error's text.
bool ConstruirFormatoPredeterminado(int id, const QString &carpetaReportes, const QString &carpetaDatos,
                                    QString *error = nullptr);
// The layouts a new installation needs: every format whose ".QR2" is missing from the reports
// folder is built; a layout already there is never touched. Answers the codes written; errors
// go to `errores`.
QStringList CrearFormatosPredeterminados(const QString &carpetaReportes, const QString &carpetaDatos,
                                         QStringList *errores = nullptr);
