#pragma once
// The document binder: ties a stored document's print layout ("<CODE>.QR2") to the document
// tables and decides, while the engine prints, which documents print, walks each document's
// lines, composite parts and serials, keeps the page footer on the document that ended on that
// page, and fills the serial and change labels. It only reads the tables.
//
// Print kinds (TipoImpresion): 1 sales invoice, 2 sales return, 3 quote, 4 sales delivery note,
// 5 purchase invoice, 6 purchase return, 7 purchase order, 8 purchase delivery note, 9 point-of-
// sale invoice, 10/12/14/16 customer debit note, credit note, payment, returned cheque,
// 11/13/15/17 provider credit note, debit note, payment, returned cheque, 20 cash receipt,
// 100 inventory operation.
//
// Calling order:
//   TRepDocumento b(1);
//   b.IdCatalogo = 4419;  b.UnSoloDocumento = true;
//   if (!b.Preparar(&reporte)) ...message 1057...;    // once per loaded layout
//   b.DocumentoDesde = b.DocumentoHasta = "0000000012";  b.TipoDocumento = "FCN";
//   b.AsignarOpciones(kDocRangoNumero);  b.Vuelto = 5;
//   rpt::Render(reporte) / print / preview           // the engine calls the hooks
// Most callers go through TImpresionDocumento (impresion_documento.h), which does all of this.
#include <QChar>
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>

#include "platform/report/report.h"

namespace rpt {
class DataSource;
}

// Option bits (AsignarOpciones).
enum : quint32 {
  kDocRangoNumero = 0x0001,
  kDocRangoCodigo = 0x0002,
  kDocRangoUsuario = 0x0020,
  kDocFiltroProducto = 0x0040,
  kDocFiltroDeposito = 0x0080,
  kDocRangoFecha = 0x0100,
  kDocRangoHora = 0x0200
};

class TRepDocumento {
 public:
  explicit TRepDocumento(int tipoImpresion);
  virtual ~TRepDocumento();
  TRepDocumento(const TRepDocumento &) = delete;
  TRepDocumento &operator=(const TRepDocumento &) = delete;

  // Finds the kind's data sets, bands and labels in the loaded layout and hooks the engine's
  // events. False without a report or when a data set the kind needs is missing. Call it once
  // for every newly loaded layout.
  virtual bool Preparar(rpt::Report *reporte);
  // Whether the document row at the document table's position passes the types, statuses,
  // ranges and line conditions.
  virtual bool AceptaRegistro();
  void AsignarOpciones(quint32 opciones) { Opciones = opciones; }

  // Engine hooks (set by Preparar).
  virtual void IniciarRecorrido(rpt::Report &reporte, bool &imprimir);
  virtual void SiguienteDocumento(rpt::Band &banda, bool &imprimir);
  virtual void SiguienteItem(rpt::Band &banda, bool &imprimir);
  virtual void SiguienteParte(rpt::Band &banda, bool &imprimir);
  virtual void SiguienteSerialParte(rpt::Band &banda, bool &imprimir);
  void AntesDeImprimirPiePagina(rpt::Band &banda, bool &imprimir);
  void DespuesDeImprimirPiePagina(rpt::Band &banda, bool impreso);
  void AntesDeImprimirSubTotal(rpt::Band &banda, bool &imprimir);
  void AntesDeImprimirSeriales(rpt::Band &banda, bool &imprimir);
  // After a line, part or serial band: the document ends only once its last band has printed.
  void DespuesDeImprimirBanda(rpt::Band &banda, bool impreso);
  void TextoSeriales(rpt::Band &banda, bool &mas);
  void ImprimirCampo(rpt::Control &control, QString &texto);

  // The report title the run gets: the catalogue title and the date and time filters. It names
  // the print job, so a sales invoice printed alone takes the title of its own kind's model:
  // a credit invoice on the cash model is still queued as a credit invoice.
  QString TituloDelReporte() const;
  // The key of the document row at the document table's position.
  QString ClaveActual();

  const int TipoImpresion;
  int IdCatalogo = 0;
  quint32 Opciones = 0;
  bool UnSoloDocumento = false;
  QString TipoDocumento;
  QString DocumentoDesde, DocumentoHasta;
  QString CodigoDesde, CodigoHasta;
  QString UsuarioDesde, UsuarioHasta;
  QDate FechaDesde, FechaHasta;
  QTime HoraDesde, HoraHasta;
  QString Producto;
  QChar FiltroProducto = QLatin1Char(' ');
  int Deposito = 1;
  QChar FiltroDeposito = QLatin1Char(' ');
  double Vuelto = 0;
  QString StatusExcluidos = QStringLiteral("AT");
  quint32 TiposAceptados = 0;  // bit n: TTransacciones ordinal n; 0: types not tested

  // Run state.
  QString TextoSerial;
  bool DocumentoActual = false, FinDocumento = false;
  QString UltimaClave;
  qint64 MarcaActual = 0, MarcaAnterior = 0;
  bool RestaurarActual = false, VolverAlFinal = false;

  bool EsVenta() const { return (TipoImpresion >= 1 && TipoImpresion <= 4) || TipoImpresion == 9; }
  bool EsCompra() const { return TipoImpresion >= 5 && TipoImpresion <= 8; }
  bool EsCuentaCliente() const { return TipoImpresion >= 10 && TipoImpresion <= 17 && TipoImpresion % 2 == 0; }
  bool EsCuentaProveedor() const { return TipoImpresion >= 10 && TipoImpresion <= 17 && TipoImpresion % 2 == 1; }
  bool ConLineas() const { return EsVenta() || EsCompra() || TipoImpresion == 100; }

  // Let pending window events through after each document; tests may switch it off.
  std::function<void()> ProcesarEventos;

 protected:
  rpt::DataSource *Documentos() const { return documentos_; }
  rpt::DataSource *Lineas() const { return lineas_; }

 private:
  void EnlazarEtiquetas(const QStringList &nombres, int base);
  rpt::Band *EnlazarBanda(const QString &nombre, std::function<void(rpt::Band &, bool &)> antes,
                          std::function<void(rpt::Band &, bool)> despues = {});
  rpt::Band *EnlazarSubDetalle(const QString &nombre, std::function<void(rpt::Band &, bool &)> datos,
                               std::function<void(rpt::Band &, bool &)> antes);
  bool BuscarInicio();
  int CatalogoDelTitulo();
  void AcotarDocumentos();
  bool LineaDelDocumento();
  bool SerialDeLaLinea();
  void VerLineaSiguiente();
  void VerParteSiguiente();
  double AltoBajoLaLinea();
  void NuevaMarca(qint64 &marca);
  void AplazarFin(bool imprimir);
  void EnlazarHijas(const QString &padre, int profundidad = 0);
  void ReiniciarTotales();

  rpt::Report *reporte_ = nullptr;
  rpt::DataSource *documentos_ = nullptr, *lineas_ = nullptr, *seriales_ = nullptr, *partes_ = nullptr,
                  *serialesPartes_ = nullptr;
  rpt::Band *subTotal_ = nullptr, *seriales_banda_ = nullptr, *partesBanda_ = nullptr, *serialesPartesBanda_ = nullptr;
  // Where the lines, parts and part serials stood when the page footer took the document table
  // back to the previous document.
  qint64 marcaLineas_ = 0, marcaPartes_ = 0, marcaSerialesPartes_ = 0;
  // What FinDocumento becomes once the band about to print has printed.
  bool finTrasBanda_ = false;
  // An inventory operation's heading has printed and its lines go on.
  bool operacionEnCurso_ = false;
  // The catalogue entry whose title the run takes (0: IdCatalogo's).
  int idTitulo_ = 0;
  // Field positions (-1: the kind has none).
  int fNumero_ = -1, fTipo_ = -1, fCodigo_ = -1, fStatus_ = -1, fUsuario_ = -1, fFecha_ = -1, fHora_ = -1;
  int lNumero_ = -1, lTipo_ = -1, lOrden_ = -1, lProveedor_ = -1, lProducto_ = -1, lDeposito_ = -1;
  int pLinea_ = -1, pMostrar_ = -1, psSerial_ = -1;
  int sNumero_ = -1, sTipo_ = -1, sProveedor_ = -1, sOrden_ = -1, sSerial_ = -1;
};

// How a document object makes its binder: a descendant may take the base's place.
using TClaseRepDocumento = std::function<std::unique_ptr<TRepDocumento>(int tipoImpresion)>;
