/*
 * Keeps one print layout loaded and bound between prints, and sends documents through it. Imprimir
 * first calls Preparar, which loads again only for another format or after a failed load, then
 * sets the binder's document range, has the printer chosen, and previews or prints. The report,
 * the binder and the print settings are shared by these steps. The binder is handed a raw pointer
 * to the report, so it is dropped before the report is replaced or its data sets are closed for
 * good.
 */
#include "printing/ventanas/impresion_documento.h"

#include <QApplication>
#include <QDir>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/textos.h"
#include "platform/clock.h"
#include "platform/data/data.h"
#include "platform/report/vista/preview.h"
#include "printing/campo_sistema.h"

TImpresionDocumento::TImpresionDocumento(int tipoImpresion, TClaseRepDocumento clase)
    : tipo_(tipoImpresion), clase_(std::move(clase)) {
  // Without a factory the plain TRepDocumento is used. The factory runs later, in Preparar, and
  // once more after each Reconstruir.
  if (!clase_) clase_ = [](int t) { return std::make_unique<TRepDocumento>(t); };
  MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &imprimir) { rpt::PreviewReport(r, imprimir); };
  Reconstruir();
}

TImpresionDocumento::~TImpresionDocumento() {
  binder_.reset();
  if (reporte_) reporte_->closeDataSets();
}

// Both flags go back to false, so the next Preparar loads and binds from scratch; formato_ and
// configuracion_ keep their values.
void TImpresionDocumento::Reconstruir() {
  binder_.reset();
  if (reporte_) reporte_->closeDataSets();
  reporte_ = std::make_unique<rpt::Report>();
  cargado_ = enlazado_ = false;
}

bool TImpresionDocumento::Preparar(int idFormato) {
  if (idFormato == formato_ && cargado_ && enlazado_) return true;
  try {
    // Only a loaded layout of another format is thrown away; after a failed load the same report
    // object is filled again.
    if (idFormato != formato_ && cargado_) Reconstruir();
    if (!cargado_) {
      reporte_->closeDataSets();
      const QString archivo =
          QDir(Contexto().RutaReportes).filePath(CodigoReporte(idFormato) + QStringLiteral(".QR2"));
      cargado_ = CargarReporte(archivo, *reporte_, configuracion_);
      if (cargado_) reporte_->openDataSets(Contexto().RutaDatos);
      // The company fields print the company's data of control.ini.
      reporte_->vocabulary = VocabularioTarsel();
      enlazado_ = false;
    }
    reporte_->showProgress = false;
    if (!binder_) binder_ = clase_(tipo_);
    binder_->IdCatalogo = idFormato;
    binder_->UnSoloDocumento = UnSoloDocumento;
    // Stored before the binding result is known, so formato_ alone does not tell that the layout
    // is usable: the flags do.
    formato_ = idFormato;
    // A layout that could not be read has none of the data sets: the same message, and the
    // next print tries to read it again.
    enlazado_ = cargado_ && binder_->Preparar(reporte_.get());
    if (!enlazado_) {
      MostrarMensaje(1057);
      return false;
    }
    return true;
  } catch (const std::exception &e) {
    cargado_ = enlazado_ = false;
    MostrarFalla(e);
  }
  return false;
}

bool TImpresionDocumento::Imprimir(int idFormato, TModoImpresionDocumento modo,
                                   const TDocumentosImpresion &documentos) {
  // A call made while a print runs is refused without a message, so the binder keeps the range of
  // the running print.
  if (imprimiendo_) return false;
  // The wait cursor, if any, would hide the print dialog's own.
  const bool cursor = QApplication::overrideCursor() != nullptr;
  if (cursor) QApplication::setOverrideCursor(Qt::ArrowCursor);
  // The destructor runs on every way out, so the arrow cursor is popped once even when Preparar
  // fails.
  struct Restaurar {
    bool cursor;
    ~Restaurar() {
      if (cursor) QApplication::restoreOverrideCursor();
    }
  } restaurar{cursor};

  if (!Preparar(idFormato)) return false;
  imprimiendo_ = true;
  rpt::Report &r = *reporte_;
  bool impreso = false;
  try {
    TRepDocumento &b = *binder_;
    b.UnSoloDocumento = UnSoloDocumento;
    b.DocumentoDesde = documentos.Desde;
    b.DocumentoHasta = documentos.Hasta.isEmpty() ? documentos.Desde : documentos.Hasta;
    b.TipoDocumento = documentos.Tipo;
    quint32 opciones = kDocRangoNumero;
    if (!documentos.Proveedor.isEmpty()) {
      b.CodigoDesde = b.CodigoHasta = documentos.Proveedor;
      opciones |= kDocRangoCodigo;
    } else {
      // The binder outlives the print and would otherwise still hold the provider of the previous
      // one.
      b.CodigoDesde.clear();
      b.CodigoHasta.clear();
    }
    b.AsignarOpciones(opciones);
    r.showProgress = modo == kReimprimirDocumento;
    r.setTitle(Titulo);
    b.Vuelto = Vuelto;
    // A local copy, so nothing done to it during the printer choice changes the Copias setting.
    int copias = Copias;
    if (SeleccionarImpresora(r, configuracion_, kImprimirSoloSiPregunta, copias)) {
      if (Preliminar) {
        MostrarPreliminar(r, [this, &r] {
          int n = 1;
          ImprimirReporte(r, configuracion_, kImprimirSoloSiPregunta, n, false);
        });
        // A preview counts as printed, whether or not its print button is used.
        impreso = true;
      } else if (modo == kImprimirDocumento) {
        impreso = copias >= 1;
        // Copias = 3 sends three separate prints of one copy; the first that fails stops the loop
        // and makes the result false. With 0 nothing is sent and the result is false.
        for (int i = 0; i < copias && impreso; ++i) impreso = EnviarReporte(r, 1);
      } else {
        impreso = EnviarReporte(r, 1);
      }
    }
  } catch (const std::exception &e) {
    MostrarFallaImpresion(e);
    impreso = false;
  }
  r.showProgress = false;
  imprimiendo_ = false;
  return impreso;
}

QString TituloReporteImpreso() {
  return QStringLiteral("Reporte impreso :") + plat::Now().date().toString(QStringLiteral("dd/MM/yyyy"));
}
