/*
 * Prints business documents by steering a report through its own events. Preparar ties a layout's
 * data sets, fields and bands to this object, and must succeed before the report runs. From then
 * on IniciarRecorrido finds the first wanted row, SiguienteDocumento picks the documents that
 * follow, and the line, part and serial hooks look one row ahead to learn whether the document
 * ends. That answer lives in FinDocumento, which the subtotal and page footer hooks read to choose
 * between a page that goes on and one that closes. Bookmarks bring the tables back whenever a hook
 * has to move them.
 */
#include "printing/rep_documento.h"

#include <QCoreApplication>
#include <QVariant>

#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"

namespace {

// Gives empty text for a missing source, a field index of -1 or a source at its end, so callers
// can compare without testing first.
QString TextoDeCampo(rpt::DataSource *s, int campo) {
  return s && campo >= 0 && !s->eof() ? s->value(campo).toString() : QString();
}
// With aunAlFinal the field is read even when eof() is set. The look-ahead hooks need this,
// because stepping past the last row leaves the source at its end while the band of that row has
// yet to print.
QString TextoDeCampo(rpt::DataSource *s, int campo, bool aunAlFinal) {
  return s && campo >= 0 && (aunAlFinal || !s->eof()) ? s->value(campo).toString() : QString();
}
QVariant Valor(rpt::DataSource *s, int campo) { return s && campo >= 0 ? s->value(campo) : QVariant(); }

// Texts compare on their character codes (numbers are stored zero-padded, so they order).
bool EnRango(const QString &valor, const QString &desde, const QString &hasta) {
  // Both ends belong to the range. The padding matters: "0010" falls between "0009" and "0100",
  // while a bare "10" would sort before "9".
  return QString::compare(desde, valor, Qt::CaseSensitive) <= 0 && QString::compare(valor, hasta, Qt::CaseSensitive) <= 0;
}

// A value that holds no date comes out as an invalid QDate, which AceptaRegistro rejects when a
// date range is asked.
QDate Fecha(const QVariant &v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  return v.toDate();
}
QTime Hora(const QVariant &v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
  return v.toTime();
}

// The first character decides, and its case counts: "T" shows the part, while "t" or an empty
// field hides it.
bool MuestraParte(const QString &mostrar) { return !mostrar.isEmpty() && mostrar.at(0) == QLatin1Char('T'); }

// Values outside 0 to 31 give no bit, since shifting a 32-bit number by a negative amount or by 32
// or more is undefined. Bit(3) is 8.
quint32 Bit(int t) { return t >= 0 && t < 32 ? (1u << t) : 0u; }

// The data sets a print type reads. A null lineas means the document has no lines, and the flags
// tell Preparar which of the dependent tables to look for.
struct Tablas {
  const char *documento, *lineas;
  bool seriales, partes, serialesPartes;
};

// An unlisted type gets a null document table, which makes Preparar return false.
Tablas TablasDe(int tipo) {
  switch (tipo) {
    case 1: case 2: case 9: return {"TRVTAS_Tabla", "TRIVTAS_Tabla", true, true, true};
    case 3: return {"TRTVTAS_Tabla", "TRTIVTAS_Tabla", false, true, false};
    case 4: return {"TRTVTAS_Tabla", "TRTIVTAS_Tabla", true, true, true};
    case 5: case 6: return {"TRCMPS_Tabla", "TRICMPS_Tabla", true, false, false};
    case 7: return {"TRTCMPS_Tabla", "TRTICMPS_Tabla", false, false, false};
    case 8: return {"TRTCMPS_Tabla", "TRTICMPS_Tabla", true, false, false};
    case 10: case 12: case 14: case 16: return {"TRCXC_Tabla", nullptr, false, false, false};
    case 11: case 13: case 15: case 17: return {"TRCXP_Tabla", nullptr, false, false, false};
    case 20: return {"TRCAJDIA_Tabla", nullptr, false, false, false};
    case 100: return {"TROPINV_Tabla", "TRIOPINV_Tabla", true, false, false};
    default: return {nullptr, nullptr, false, false, false};
  }
}

// The transaction kinds a print type accepts, one bit per kind, so that one type may take several:
// type 1 accepts both FCN and FCR. Zero means that the kind is not tested, as for types 20 and
// 100.
quint32 TiposDe(int tipo) {
  switch (tipo) {
    case 1: case 9: return Bit(FCN) | Bit(FCR);
    case 2: return Bit(DEV);
    case 3: return Bit(PVT);
    case 4: return Bit(NET);
    case 5: return Bit(FCM);
    case 6: return Bit(DVC);
    case 7: return Bit(ODC);
    case 8: return Bit(NEC);
    case 10: case 13: return Bit(NDB);
    case 11: case 12: return Bit(NCR);
    case 14: case 15: return Bit(PAG);
    case 16: case 17: return Bit(CHD);
    default: return 0;
  }
}

// A null name and a data set the layout lacks both give a null source, so Preparar can treat them
// alike.
rpt::DataSource *Fuente(rpt::Report *r, const char *nombre) {
  if (!nombre) return nullptr;
  rpt::DataSet *d = r->findDataSet(QString::fromLatin1(nombre));
  return d ? d->source() : nullptr;
}

// Field names are decoded as UTF-8 because several carry accents, such as "Emisión". A missing
// source gives -1, the index the readers above take as no field.
int IndiceCampo(rpt::DataSource *s, const char *nombre) {
  return s ? s->fieldIndex(QString::fromUtf8(nombre)) : -1;
}

}  // namespace

// SiguienteDocumento calls this hook as it moves through the documents, which keeps the
// application responding during a long run. It may be replaced, or emptied to do nothing.
TRepDocumento::TRepDocumento(int tipoImpresion) : TipoImpresion(tipoImpresion) {
  ProcesarEventos = [] { QCoreApplication::processEvents(); };
}

TRepDocumento::~TRepDocumento() = default;

// ---- Binding --------------------------------------------------------------------------------

void TRepDocumento::EnlazarEtiquetas(const QStringList &nombres, int base) {
  // Tags run upwards from base in the order of the names, and ImprimirCampo chooses the text by
  // tag.
  int tag = base;
  for (const QString &n : nombres) {
    // The number is used up before the control is looked for, so a label the layout lacks does not
    // shift the tags of those after it.
    const int esta = tag++;
    rpt::Control *c = reporte_->findControl(n);
    if (!c) continue;
    c->tag = esta;
    // The type test makes the cast below valid, as onPrint is reached through TextControl. Other
    // controls get the tag alone.
    if (c->type() == rpt::ControlType::Label || c->type() == rpt::ControlType::Expr)
      static_cast<rpt::TextControl *>(c)->onPrint = [this](rpt::Control &x, QString &t) { ImprimirCampo(x, t); };
  }
}

// Replaces both hooks of the band, so an empty despues also removes an earlier one, and puts its
// tag back to 0. Returns null when the layout lacks the band, which lets a layout leave bands out.
rpt::Band *TRepDocumento::EnlazarBanda(const QString &nombre, std::function<void(rpt::Band &, bool &)> antes,
                                       std::function<void(rpt::Band &, bool)> despues) {
  rpt::Band *b = reporte_->findBand(nombre);
  if (!b) return nullptr;
  b->tag = 0;
  b->beforePrint = std::move(antes);
  b->afterPrint = std::move(despues);
  return b;
}

// Like EnlazarBanda, but for a band that repeats while its needData hook reports more data. It
// clears afterPrint, so a caller that wants that hook must set it after this call.
rpt::Band *TRepDocumento::EnlazarSubDetalle(const QString &nombre, std::function<void(rpt::Band &, bool &)> datos,
                                            std::function<void(rpt::Band &, bool &)> antes) {
  rpt::Band *b = reporte_->findBand(nombre);
  if (!b) return nullptr;
  b->tag = 0;
  b->needData = std::move(datos);
  b->beforePrint = std::move(antes);
  b->afterPrint = nullptr;
  return b;
}

// Returns false when the report, its document table, or a lines or serials table the type requires
// is missing. The hooks installed here capture this object, so it must outlive every run of the
// report.
bool TRepDocumento::Preparar(rpt::Report *reporte) {
  if (!reporte) return false;
  reporte_ = reporte;
  reporte->beforePrint = [this](rpt::Report &r, bool &p) { IniciarRecorrido(r, p); };

  const Tablas t = TablasDe(TipoImpresion);
  documentos_ = Fuente(reporte, t.documento);
  lineas_ = Fuente(reporte, t.lineas);
  seriales_ = t.seriales ? Fuente(reporte, "TRSERIAL_Tabla") : nullptr;
  // The parts are optional: a layout without them prints the lines alone.
  partes_ = t.partes ? Fuente(reporte, "TRIVPART_Tabla") : nullptr;
  // Serials of parts are read beneath their part, so they are left out when the parts table is
  // absent.
  serialesPartes_ = t.serialesPartes && partes_ ? Fuente(reporte, "TRSERPARTES_Tabla") : nullptr;
  if (!documentos_) return false;
  if (t.lineas && !lineas_) return false;
  if (t.seriales && !seriales_) return false;

  // Field positions are looked up once here and used for every row. An index of -1 marks a field
  // this type does not have, and reading it gives empty text.
  fNumero_ = IndiceCampo(documentos_, TipoImpresion == 20 ? "Número recibo" : "Documento");
  fTipo_ = TipoImpresion == 20 || TipoImpresion == 100 ? -1 : IndiceCampo(documentos_, "Tipo documento");
  // The other party of the document: the customer, the provider or, for type 20, the sub
  // identifier. The code range and the purchase keys use it.
  fCodigo_ = EsVenta() || EsCuentaCliente() ? IndiceCampo(documentos_, "Cliente")
             : EsCompra() || EsCuentaProveedor() ? IndiceCampo(documentos_, "Proveedor")
             : TipoImpresion == 20 ? IndiceCampo(documentos_, "Sub identificador")
                                   : -1;
  fStatus_ = EsVenta() || EsCompra() ? IndiceCampo(documentos_, "Status") : -1;
  fUsuario_ = IndiceCampo(documentos_, "Usuario");
  fFecha_ = IndiceCampo(documentos_, TipoImpresion == 20 || TipoImpresion == 100 ? "Fecha" : "Emisión");
  fHora_ = IndiceCampo(documentos_, "Hora");

  lNumero_ = IndiceCampo(lineas_, "Documento");
  lTipo_ = TipoImpresion == 100 ? -1 : IndiceCampo(lineas_, "Tipo documento");
  lOrden_ = IndiceCampo(lineas_, "Orden");
  lProveedor_ = EsCompra() ? IndiceCampo(lineas_, "Proveedor") : -1;
  lProducto_ = IndiceCampo(lineas_, TipoImpresion == 100 ? "Código" : "Id Producto");
  lDeposito_ = IndiceCampo(lineas_, "Depósito");
  pLinea_ = IndiceCampo(partes_, "Linea");
  pMostrar_ = IndiceCampo(partes_, "Mostrar linea");
  psSerial_ = IndiceCampo(serialesPartes_, "Serial");
  sNumero_ = IndiceCampo(seriales_, "Documento");
  sTipo_ = IndiceCampo(seriales_, "Tipo documento");
  sProveedor_ = IndiceCampo(seriales_, "Proveedor");
  sOrden_ = IndiceCampo(seriales_, "Orden");
  sSerial_ = IndiceCampo(seriales_, "Serial");

  // Set afresh on each call, so a narrower mask has to be assigned after Preparar.
  TiposAceptados = TiposDe(TipoImpresion);
  if (TipoImpresion == 1 || TipoImpresion == 2 || TipoImpresion == 9) EnlazarEtiquetas({QStringLiteral("Vuelto")}, 2);
  if (TipoImpresion == 3 || TipoImpresion == 4) EnlazarEtiquetas({QStringLiteral("NumeroSeriales")}, 1);

  // Cleared first so that preparing another layout cannot leave pointers to bands of the previous
  // one. A null pointer later means that the band takes no part.
  subTotal_ = seriales_banda_ = partesBanda_ = serialesPartesBanda_ = nullptr;
  if (ConLineas()) {
    EnlazarBanda(QStringLiteral("Encabezado"), [](rpt::Band &, bool &p) { p = true; });
    EnlazarBanda(QStringLiteral("Detalle"), [this](rpt::Band &b, bool &p) { SiguienteDocumento(b, p); });
    // The two hooks work as a pair: SiguienteItem sets the end of the document aside, and
    // DespuesDeImprimirBanda puts it back once the line is on paper.
    EnlazarBanda(
        QStringLiteral("Items"), [this](rpt::Band &b, bool &p) { SiguienteItem(b, p); },
        [this](rpt::Band &b, bool impreso) { DespuesDeImprimirBanda(b, impreso); });
    EnlazarHijas(QStringLiteral("Detalle"));
    if (TipoImpresion == 100) {
      // An operation's page footer numbers its pages and holds no totals: it closes every page.
      EnlazarBanda(QStringLiteral("PiePagina"), [](rpt::Band &, bool &p) { p = true; });
      // A page that goes on with an operation begun on an earlier one says which operation it
      // is and heads its columns again; the page that begins it has its own heading.
      operacionEnCurso_ = false;
      EnlazarBanda(QStringLiteral("Continuacion"), [this](rpt::Band &, bool &p) { p = operacionEnCurso_; });
      // The flag is down while the heading band looks for its place, so a page opened to make room
      // for it gets no continuation heading. Once the band has printed, the pages that follow do.
      EnlazarBanda(
          QStringLiteral("Maestro"), [this](rpt::Band &, bool &) { operacionEnCurso_ = false; },
          [this](rpt::Band &, bool impreso) { operacionEnCurso_ = impreso; });
    } else {
      // The first hook may move the document table to the row whose totals belong on the page, and
      // the second returns it. Neither can be bound without the other.
      EnlazarBanda(
          QStringLiteral("PiePagina"), [this](rpt::Band &b, bool &p) { AntesDeImprimirPiePagina(b, p); },
          [this](rpt::Band &b, bool impreso) { DespuesDeImprimirPiePagina(b, impreso); });
    }
    subTotal_ = EnlazarBanda(QStringLiteral("SubTotal"), [this](rpt::Band &b, bool &p) { AntesDeImprimirSubTotal(b, p); });
    seriales_banda_ = EnlazarSubDetalle(
        QStringLiteral("Seriales"), [this](rpt::Band &b, bool &m) { TextoSeriales(b, m); },
        [this](rpt::Band &b, bool &p) { AntesDeImprimirSeriales(b, p); });
    // EnlazarSubDetalle leaves this hook empty. Without it, the end that AntesDeImprimirSeriales
    // sets aside would not come back after the serials print.
    if (seriales_banda_)
      seriales_banda_->afterPrint = [this](rpt::Band &b, bool impreso) { DespuesDeImprimirBanda(b, impreso); };
    EnlazarEtiquetas({QStringLiteral("NumeroSeriales")}, 1);
    // The serials of a line run to about 100 characters; a label kept at its designed width
    // would cut them off in the middle of a number. They wrap within the band, which grows to
    // hold them all.
    if (auto *l = reporte->findAs<rpt::Label>(QStringLiteral("NumeroSeriales")); l && l->band()) {
      // The printable width, turned from millimetres into units of 1/96 inch. A sheet of 215.9 mm
      // with margins of 8 and 16 leaves 191.9 mm, about 725 units.
      const double ancho = (reporte->page.sheetMillimetres().width() - reporte->page.leftMargin -
                            reporte->page.rightMargin) * 96.0 / 25.4;
      l->autoSize = false;
      l->wordWrap = true;
      l->growBand = true;
      // Widens the label up to the right margin and does not shrink one designed wider. With 725
      // units and a left of 25, it becomes at least 700 wide.
      l->width = qMax(l->width, ancho - l->left);
      l->height = qMax(l->height, l->band()->height - l->top);
    }
    // For the other types both part bands stay null, so AltoBajoLaLinea reserves no room for them.
    if (TipoImpresion == 1 || TipoImpresion == 2 || TipoImpresion == 4 || TipoImpresion == 9) {
      const auto despues = [this](rpt::Band &b, bool impreso) { DespuesDeImprimirBanda(b, impreso); };
      partesBanda_ =
          EnlazarBanda(QStringLiteral("PartesItem"), [this](rpt::Band &b, bool &p) { SiguienteParte(b, p); }, despues);
      serialesPartesBanda_ = EnlazarBanda(
          QStringLiteral("SerialesPartes"), [this](rpt::Band &b, bool &p) { SiguienteSerialParte(b, p); }, despues);
    }
  } else {
    // A document without lines is one band, so the band that prints it also picks the next
    // document.
    EnlazarBanda(QStringLiteral("Maestro"), [this](rpt::Band &b, bool &p) { SiguienteDocumento(b, p); });
  }
  return true;
}

// ---- Choosing the documents -----------------------------------------------------------------

QString TRepDocumento::ClaveActual() {
  // Joins the fields that tell one document from another. Purchases include the provider, so the
  // same number and type from two providers count as two documents. The end of the table is
  // ignored here because the current row may already have been stepped past.
  const QString numero = TextoDeCampo(documentos_, fNumero_, true);
  const QString tipo = TextoDeCampo(documentos_, fTipo_, true);
  if (EsVenta() || EsCuentaCliente()) return tipo + numero;
  if (EsCompra() || EsCuentaProveedor()) return numero + tipo + TextoDeCampo(documentos_, fCodigo_, true);
  return numero;
}

// Places the document table near the first wanted row. Key values go by position, so a provider
// code is added only behind a type; without one it would land in the type's place.
// IniciarRecorrido does not look at the result and tests rows from wherever the table stands.
bool TRepDocumento::BuscarInicio() {
  QVariantList clave{DocumentoDesde};
  if (EsCompra()) {
    if (!TipoDocumento.isEmpty()) clave << TipoDocumento;
    if (!TipoDocumento.isEmpty() && !CodigoDesde.isEmpty()) clave << CodigoDesde;
  } else if (EsVenta() || EsCuentaProveedor()) {
    // Provider account rows share the number of one operation and carry their order before the
    // provider in the key: number and type find the first of them.
    if (!TipoDocumento.isEmpty()) clave << TipoDocumento;
  } else if (EsCuentaCliente()) {
    clave << TipoDocumento;
  }
  // A layout whose table has no index to search walks from the first row.
  return documentos_->locate(clave);
}

// The asked documents are all the document table shows while the run lasts: no walk, search
// or page footer can reach another document.
void TRepDocumento::AcotarDocumentos() {
  using Op = rpt::Condition::Op;
  const QStringList campos = documentos_->fieldNames();
  const auto campo = [&](int i) { return i >= 0 && i < campos.size() ? campos[i] : QString(); };
  rpt::Conditions c;
  if (fNumero_ >= 0) {
    // A single document is asked for by its exact number, and this takes precedence over a number
    // range.
    if (UnSoloDocumento) {
      c << rpt::Condition{campo(fNumero_), Op::Equal, DocumentoDesde};
    } else if (Opciones & kDocRangoNumero) {
      c << rpt::Condition{campo(fNumero_), Op::GreaterOrEqual, DocumentoDesde}
        << rpt::Condition{campo(fNumero_), Op::LessOrEqual, DocumentoHasta};
    }
  }
  if (UnSoloDocumento && fTipo_ >= 0 && !TipoDocumento.isEmpty())
    c << rpt::Condition{campo(fTipo_), Op::Equal, TipoDocumento};
  if ((Opciones & kDocRangoCodigo) && fCodigo_ >= 0)
    c << rpt::Condition{campo(fCodigo_), Op::GreaterOrEqual, CodigoDesde}
      << rpt::Condition{campo(fCodigo_), Op::LessOrEqual, CodigoHasta};
  // The upper limit is the start of the next day, exclusive: with FechaHasta on 31 January, a row
  // stamped 31 January 18:30 is kept and one of 1 February 00:00 is not.
  if ((Opciones & kDocRangoFecha) && fFecha_ >= 0)
    c << rpt::Condition{campo(fFecha_), Op::GreaterOrEqual, FechaDesde}
      << rpt::Condition{campo(fFecha_), Op::Less, FechaHasta.addDays(1)};  // a date with a time is of its day
  // A source that cannot narrow itself is walked whole; the row tests still choose.
  documentos_->setConditions(c);
}

// Tests the current document row against all the filters and leaves that table where it is. It may
// walk the lines, but sends them back to the first, so it can be called again on the same row.
bool TRepDocumento::AceptaRegistro() {
  rpt::DataSource *d = documentos_;
  if (!d || d->eof()) return false;
  if (TiposAceptados != 0) {
    const int v = ValorTransaccion(TextoDeCampo(d, fTipo_));
    if (v < 0 || v > 31 || !(TiposAceptados & Bit(v))) return false;
  }
  if (fStatus_ >= 0) {
    const QString s = TextoDeCampo(d, fStatus_);
    // The first letter of the status is what counts, and a row with an empty status passes.
    if (!s.isEmpty() && StatusExcluidos.contains(s.at(0))) return false;
  }
  if ((Opciones & kDocRangoNumero) && !EnRango(TextoDeCampo(d, fNumero_), DocumentoDesde, DocumentoHasta)) return false;
  if ((Opciones & kDocRangoCodigo) && !EnRango(TextoDeCampo(d, fCodigo_), CodigoDesde, CodigoHasta)) return false;
  // The row's user is put in capitals but the limits are not, so UsuarioDesde and UsuarioHasta
  // must arrive in capitals.
  if ((Opciones & kDocRangoUsuario) && !EnRango(TextoDeCampo(d, fUsuario_).toUpper(), UsuarioDesde, UsuarioHasta))
    return false;

  // One line that meets both filters is enough to accept the document. 'I' wants an equal value
  // and 'D' a different one; any other letter lets the line pass. With 'D' and product A, a
  // document holding A and B is accepted through its line of B. A document without lines passes
  // too, because pasa starts true.
  if (ConLineas() && lineas_ && (Opciones & (kDocFiltroProducto | kDocFiltroDeposito))) {
    bool pasa = true;
    const QString numero = TextoDeCampo(d, fNumero_), tipo = TextoDeCampo(d, fTipo_), codigo = TextoDeCampo(d, fCodigo_);
    for (; !lineas_->eof(); lineas_->next()) {
      // These three tests end the walk at the first line of another document, so a foreign line
      // cannot decide for this one.
      if (TextoDeCampo(lineas_, lNumero_) != numero) break;
      if (lTipo_ >= 0 && TextoDeCampo(lineas_, lTipo_) != tipo) break;
      if (EsCompra() && TextoDeCampo(lineas_, lProveedor_) != codigo) break;
      pasa = true;
      if (Opciones & kDocFiltroProducto) {
        const bool igual = TextoDeCampo(lineas_, lProducto_) == Producto;
        if (FiltroProducto == QLatin1Char('I')) pasa = igual;
        else if (FiltroProducto == QLatin1Char('D')) pasa = !igual;
      }
      // Tested only when the product has passed, so that both conditions hold on the same line and
      // not on two different ones.
      if (pasa && (Opciones & kDocFiltroDeposito)) {
        const bool igual = Valor(lineas_, lDeposito_).toInt() == Deposito;
        if (FiltroDeposito == QLatin1Char('I')) pasa = igual;
        else if (FiltroDeposito == QLatin1Char('D')) pasa = !igual;
      }
      if (pasa) break;
    }
    // The line bands print from the current position. Left at the line that matched, the document
    // would lose the lines before it.
    lineas_->first();
    if (!pasa) return false;
  }

  if (Opciones & kDocRangoFecha) {
    const QDate f = Fecha(Valor(d, fFecha_));
    if (!f.isValid() || f < FechaDesde || f > FechaHasta) return false;
  }
  // Both ends are included, to the millisecond: with HoraHasta at 12:00:00, a row of 12:00:00.500
  // is left out. A row without a valid time is rejected.
  if (Opciones & kDocRangoHora) {
    const QTime h = Hora(Valor(d, fHora_));
    if (!h.isValid() || h < HoraDesde || h > HoraHasta) return false;
  }
  if (TipoImpresion == 20 && TextoDeCampo(d, fNumero_).trimmed().isEmpty()) return false;
  return true;
}

// The title is the catalogue's, or that of idTitulo_ when it is set, followed by the date and time
// ranges asked. A range of one day uses the message that takes a single date.
QString TRepDocumento::TituloDelReporte() const {
  QString titulo = ::TituloReporte(idTitulo_ != 0 ? idTitulo_ : IdCatalogo);
  if (Opciones & kDocRangoFecha) {
    const QString desde = FechaDesde.toString(QStringLiteral("dd/MM/yyyy"));
    titulo += QLatin1Char(' ') + (FechaDesde == FechaHasta
                                      ? TextoMensajeFmt(389, {desde})
                                      : TextoMensajeFmt(388, {desde, FechaHasta.toString(QStringLiteral("dd/MM/yyyy"))}));
  }
  if (Opciones & kDocRangoHora)
    titulo += QLatin1Char(' ') + TextoMensajeFmt(390, {HoraDesde.toString(QStringLiteral("hh:mm:ss")),
                                                       HoraHasta.toString(QStringLiteral("hh:mm:ss"))});
  return titulo;
}

// Zero stands for no mark wherever these bookmarks are tested.
void TRepDocumento::NuevaMarca(qint64 &marca) { marca = documentos_->bookmark(); }

// A band of the document about to print may not fit: until it has printed the document goes on,
// so a page that closes before it closes with the subtotal, never with the totals.
void TRepDocumento::AplazarFin(bool imprimir) {
  // For the last line FinDocumento arrives true: it is kept in finTrasBanda_ and lowered while the
  // line finds its place. A page that closes in between gets the subtotal; one that closes after
  // the line has printed gets the totals. A band that will not print leaves the flag as it was.
  if (!imprimir) return;
  finTrasBanda_ = FinDocumento;
  FinDocumento = false;
}

void TRepDocumento::DespuesDeImprimirBanda(rpt::Band &, bool impreso) {
  // When the band did not print, finTrasBanda_ may still hold the value of an earlier band, so it
  // is not used.
  if (impreso) FinDocumento = finTrasBanda_;
}

// The bands that follow the document band (separators, column titles) print with it or not at
// all: after the last document one of them would open a page headed by another row.
void TRepDocumento::EnlazarHijas(const QString &padre, int profundidad) {
  // Stops the recursion if two bands name each other as parent. The test below for a band that
  // names itself covers the shortest such loop.
  if (profundidad > 8) return;
  for (const auto &b : reporte_->bands()) {
    if (b->type != rpt::BandType::Child || b->parentBand.compare(padre, Qt::CaseInsensitive) != 0) continue;
    if (b->name.compare(padre, Qt::CaseInsensitive) == 0) continue;
    // A hook already on the band is kept. The incoming p is respected, so this can hold a band
    // back but not force one to print.
    if (!b->beforePrint) b->beforePrint = [this](rpt::Band &, bool &p) { p = p && DocumentoActual; };
    EnlazarHijas(b->name, profundidad + 1);
  }
}

// Runs before the report prints. It clears the state of any earlier run, so the same object can
// print again, and leaves imprimir false when no document is accepted, which cancels the report.
void TRepDocumento::IniciarRecorrido(rpt::Report &reporte, bool &imprimir) {
  imprimir = false;
  RestaurarActual = VolverAlFinal = false;
  MarcaActual = MarcaAnterior = 0;
  UltimaClave.clear();
  DocumentoActual = FinDocumento = operacionEnCurso_ = false;
  if (seriales_banda_) seriales_banda_->tag = 0;
  idTitulo_ = 0;
  reporte.setTitle(TituloDelReporte());
  if (!documentos_) return;
  // Other stations may have added documents since the layout was loaded.
  documentos_->refresh();
  // Narrowing comes before first() and the search, so both already work on the reduced set of
  // rows.
  AcotarDocumentos();
  documentos_->first();
  if (UnSoloDocumento || (Opciones & kDocRangoNumero)) BuscarInicio();
  bool hallado = false;
  while (!documentos_->eof()) {
    if (AceptaRegistro()) {
      hallado = true;
      break;
    }
    documentos_->next();
  }
  if (hallado) {
    imprimir = true;
    NuevaMarca(MarcaActual);
    // The first document's key and mark are stored here, so that SiguienteDocumento recognises it
    // as already marked and does not take it for a second one.
    UltimaClave = ClaveActual();
    if (UnSoloDocumento) {
      // The table stands on the document that was found, which is the row CatalogoDelTitulo reads.
      idTitulo_ = CatalogoDelTitulo();
      reporte.setTitle(TituloDelReporte());
    }
  }
  FinDocumento = DocumentoActual = hallado;
}

// Cash and credit invoices share their layouts' data: either model prints either kind. The one
// invoice of the run names the model of its own kind.
int TRepDocumento::CatalogoDelTitulo() {
  const bool credito = TextoDeCampo(documentos_, fTipo_) == NombreTransaccion(FCR);
  const bool contado = TextoDeCampo(documentos_, fTipo_) == NombreTransaccion(FCN);
  if (!credito && !contado) return 0;
  struct Par {
    int contado, credito;
  };
  // Each pair holds the cash and the credit model of one layout. With IdCatalogo 4419 and an FCR
  // invoice the result is 4565; with 4555 and an FCN one it is 4545. Zero keeps the title of
  // IdCatalogo.
  for (const Par &p : {Par{4419, 4565}, Par{4545, 4555}})
    if (IdCatalogo == p.contado || IdCatalogo == p.credito) return credito ? p.credito : p.contado;
  return 0;
}

// Restarts the sums for a new document. Just the expressions of the subtotal band whose name
// begins with a small "i" are reset; one named otherwise goes on accumulating.
void TRepDocumento::ReiniciarTotales() {
  if (!subTotal_) return;
  for (const auto &c : subTotal_->controls())
    if (c->type() == rpt::ControlType::Expr && c->name.startsWith(QLatin1Char('i')))
      static_cast<rpt::Expr *>(c.get())->reset();
}

// Skips rejected rows and stops on the next accepted one, without stepping past it. It also keeps
// the two marks the page footer needs: the document now starting and the one before it.
void TRepDocumento::SiguienteDocumento(rpt::Band &, bool &imprimir) {
  imprimir = false;
  if (!documentos_) return;
  while (!documentos_->eof()) {
    if (AceptaRegistro()) {
      imprimir = true;
      const QString clave = ClaveActual();
      // For the first document A the key is the stored one and MarcaAnterior is 0, so nothing
      // moves. At the next document B, MarcaAnterior takes A's mark and MarcaActual takes B's.
      // From then on the marks shift for every document, even if a key repeats.
      if (MarcaAnterior != 0 || clave != UltimaClave) {
        MarcaAnterior = MarcaActual;
        NuevaMarca(MarcaActual);
      }
      UltimaClave = clave;
      // Until the new document prints, a page that closes belongs to the finished one, so it must
      // carry its totals.
      FinDocumento = true;
      break;
    }
    // A single document has no successor worth looking for, so the walk ends at once.
    if (UnSoloDocumento) {
      documentos_->last();
      break;
    }
    documentos_->next();
  }
  DocumentoActual = imprimir;
  if (imprimir) {
    ReiniciarTotales();
    // A new document's serials are searched for afresh.
    if (seriales_banda_) seriales_banda_->tag = 0;
  } else {
    // No document is left, but the last one still needs its footer: its mark moves to
    // MarcaAnterior, where AntesDeImprimirPiePagina looks for it.
    MarcaAnterior = MarcaActual;
    NuevaMarca(MarcaActual);
  }
  if (ProcesarEventos) ProcesarEventos();
}

// ---- Lines, parts, serials ------------------------------------------------------------------

void TRepDocumento::VerLineaSiguiente() {
  if (!lineas_) return;
  // Looks ahead by stepping forward and comparing Orden. A different value means another line, and
  // the table steps back. The end, or an unchanged Orden, means that this was the last line, and
  // the table is not moved back.
  const QString antes = TextoDeCampo(lineas_, lOrden_, true);
  lineas_->next();
  if (lineas_->eof() || TextoDeCampo(lineas_, lOrden_, true) == antes) {
    FinDocumento = true;
  } else {
    FinDocumento = false;
    lineas_->prior();
  }
}

void TRepDocumento::SiguienteItem(rpt::Band &banda, bool &imprimir) {
  imprimir = DocumentoActual && lineas_;
  // The height is measured before the look-ahead, because moving the lines also moves the parts
  // that follow them.
  banda.keepRoom = imprimir ? AltoBajoLaLinea() : 0;
  if (imprimir) VerLineaSiguiente();
  AplazarFin(imprimir);
}

// What prints under the line about to print: its serials, the parts it shows and their serials.
// The line keeps room for them on its page, so that they never begin a page alone, cut off
// from the product they belong to.
double TRepDocumento::AltoBajoLaLinea() {
  // Moves the serials and parts to measure them and puts them back. A serials band of 15, two
  // shown parts of 20 and three part serials of 15 reserve 15 + 40 + 45 = 100.
  double alto = 0;
  if (seriales_banda_ && seriales_banda_->enabled && seriales_) {
    const qint64 marca = seriales_->bookmark();
    // Operation lines have no type field bound, so their serials are searched under the fixed type
    // "OPI".
    const QString tipo = TipoImpresion == 100 ? QStringLiteral("OPI") : TextoDeCampo(lineas_, lTipo_, true);
    const QString proveedor = EsCompra() ? TextoDeCampo(documentos_, fCodigo_, true) : QString();
    if (seriales_->locate({TextoDeCampo(lineas_, lNumero_, true), tipo, proveedor, Valor(lineas_, lOrden_)}) && SerialDeLaLinea())
      alto += seriales_banda_->height;
    // TextoSeriales goes on from where the previous line's serials stopped, so that position has
    // to survive the measuring.
    if (marca != 0) seriales_->gotoBookmark(marca);
  }
  if (!partesBanda_ || !partesBanda_->enabled || !partes_ || partes_->eof()) return alto;
  const qint64 marca = partes_->bookmark();
  const qint64 marcaSeriales = serialesPartes_ ? serialesPartes_->bookmark() : 0;
  // Each part as tall as it prints with its own texts: a description that wraps takes its lines.
  const auto medir = [this](rpt::Band &b) { return reporte_ && reporte_->bandHeight ? reporte_->bandHeight(b) : b.height; };
  for (; !partes_->eof(); partes_->next()) {
    if (!MuestraParte(TextoDeCampo(partes_, pMostrar_))) continue;
    alto += medir(*partesBanda_);
    if (serialesPartesBanda_ && serialesPartesBanda_->enabled && serialesPartes_)
      for (serialesPartes_->first(); !serialesPartes_->eof(); serialesPartes_->next())
        alto += medir(*serialesPartesBanda_);
  }
  // The parts return before their serials; in the opposite order, moving the parts could displace
  // the serials just restored.
  if (marca != 0) partes_->gotoBookmark(marca);
  if (serialesPartes_ && marcaSeriales != 0) serialesPartes_->gotoBookmark(marcaSeriales);
  return alto;
}

// The same look-ahead as for the lines, on the part's Linea field. Another part under this line
// means that the document goes on, whatever the lines say.
void TRepDocumento::VerParteSiguiente() {
  const QString antes = TextoDeCampo(partes_, pLinea_, true);
  partes_->next();
  if (!partes_->eof() && TextoDeCampo(partes_, pLinea_, true) != antes) {
    FinDocumento = false;
    partes_->prior();
    return;
  }
  // The last part of the line: whether the document goes on depends on the lines. Moving the
  // lines moves the parts that follow them, so the parts come back to where they were.
  const qint64 marca = partes_->bookmark();
  VerLineaSiguiente();
  if (marca != 0) partes_->gotoBookmark(marca);
}

void TRepDocumento::SiguienteParte(rpt::Band &, bool &imprimir) {
  imprimir = false;
  if (!partes_ || !DocumentoActual || partes_->eof()) return;
  // Read before the look-ahead, which may move the parts. A hidden part still looks ahead, so
  // FinDocumento is right even when the last part does not print.
  imprimir = MuestraParte(TextoDeCampo(partes_, pMostrar_));
  VerParteSiguiente();
  AplazarFin(imprimir);
}

// Prints one serial of a shown part. The look-ahead climbs a level at a time: another serial, else
// another part, else another line. An exception on the way drops this band and lets the print go
// on.
void TRepDocumento::SiguienteSerialParte(rpt::Band &, bool &imprimir) {
  imprimir = false;
  try {
    if (!partes_ || !serialesPartes_ || !DocumentoActual || serialesPartes_->eof()) return;
    if (!MuestraParte(TextoDeCampo(partes_, pMostrar_))) return;
    imprimir = true;
    const QString antes = TextoDeCampo(serialesPartes_, psSerial_, true);
    serialesPartes_->next();
    if (!serialesPartes_->eof() && TextoDeCampo(serialesPartes_, psSerial_, true) != antes) {
      FinDocumento = false;
      serialesPartes_->prior();
    } else {
      // Looking ahead among the parts can move their serials, so the position reached is kept and
      // restored.
      const qint64 marca = serialesPartes_->bookmark();
      VerParteSiguiente();
      if (marca != 0) serialesPartes_->gotoBookmark(marca);
    }
  } catch (...) {
    imprimir = false;
  }
  AplazarFin(imprimir);
}

// True when the current serial belongs to the current line by number, type, provider and order.
// Outside purchases the provider must be empty. The line is read even at its end, since the
// look-ahead may have left it there.
bool TRepDocumento::SerialDeLaLinea() {
  if (!seriales_ || seriales_->eof()) return false;
  const QString tipo = TipoImpresion == 100 ? QStringLiteral("OPI") : TextoDeCampo(lineas_, lTipo_, true);
  const QString proveedor = EsCompra() ? TextoDeCampo(documentos_, fCodigo_, true) : QString();
  return TextoDeCampo(seriales_, sNumero_) == TextoDeCampo(lineas_, lNumero_, true) && TextoDeCampo(seriales_, sTipo_) == tipo &&
         TextoDeCampo(seriales_, sProveedor_) == proveedor && TextoDeCampo(seriales_, sOrden_) == TextoDeCampo(lineas_, lOrden_, true);
}

// Fills TextoSerial with the next group of serials, which ImprimirCampo puts in the label. The
// band's tag is 1 once the line's serials have been located and 0 when a search is due or has
// failed.
void TRepDocumento::TextoSeriales(rpt::Band &banda, bool &mas) {
  if (!seriales_ || !lineas_) {
    mas = false;
    return;
  }
  // Lines of one document are walked in order, as their serials are stored, so a later line
  // goes on from where the last one stopped; a search is made when that is not its serial.
  if (banda.tag == 0 || (mas && !SerialDeLaLinea())) {
    const QString tipo = TipoImpresion == 100 ? QStringLiteral("OPI") : TextoDeCampo(lineas_, lTipo_, true);
    const QString proveedor = EsCompra() ? TextoDeCampo(documentos_, fCodigo_, true) : QString();
    const bool hallado = seriales_->locate({TextoDeCampo(lineas_, lNumero_, true), tipo, proveedor, Valor(lineas_, lOrden_)});
    mas = hallado;
    banda.tag = hallado ? 1 : 0;
  }
  if (!mas) return;
  TextoSerial.clear();
  if (!SerialDeLaLinea()) {
    mas = false;
    banda.tag = 0;
    return;
  }
  // Whole serials only: the text stops after the one that reaches 100 characters.
  do {
    // The count includes the separators. Serials of 18 characters add 20 each, so the fifth
    // reaches 100 and ends the group; the rest wait for another call. The leading separator is
    // removed after the loop.
    TextoSerial += QStringLiteral(", ") + TextoDeCampo(seriales_, sSerial_);
    seriales_->next();
  } while (SerialDeLaLinea() && TextoSerial.size() < 100);
  TextoSerial.remove(0, 2);
  mas = true;
}

void TRepDocumento::AntesDeImprimirSeriales(rpt::Band &banda, bool &imprimir) {
  imprimir = DocumentoActual && banda.tag == 1;
  AplazarFin(imprimir);
}

// ---- The page footer ------------------------------------------------------------------------

void TRepDocumento::AntesDeImprimirSubTotal(rpt::Band &, bool &imprimir) { imprimir = !FinDocumento; }

// Prints the footer when the document has ended, and first moves the table to the document the
// page belongs to, which may be the one before the current row.
void TRepDocumento::AntesDeImprimirPiePagina(rpt::Band &, bool &imprimir) {
  imprimir = FinDocumento;
  if (!imprimir || !documentos_) return;
  // Moving the document table sends its lines back to the first, so the positions of lines, parts
  // and part serials are kept for the hook that runs afterwards.
  marcaLineas_ = lineas_ ? lineas_->bookmark() : 0;
  marcaPartes_ = partes_ ? partes_->bookmark() : 0;
  marcaSerialesPartes_ = serialesPartes_ ? serialesPartes_->bookmark() : 0;
  qint64 destino = 0;
  if (MarcaAnterior != 0) {
    // With the table at its end while a document is still printing, the page is that document's
    // own and nothing is moved.
    if (!(documentos_->eof() && DocumentoActual)) {
      RestaurarActual = true;
      destino = MarcaAnterior;
    }
  } else {
    // No earlier document exists, so the footer is the first one's. If the table had already
    // reached its end it goes back there afterwards; otherwise it returns to MarcaActual.
    VolverAlFinal = documentos_->eof();
    RestaurarActual = !VolverAlFinal;
    destino = MarcaActual;
  }
  // Going to the row the table is already on would only send its lines back to their first.
  if (destino != 0 && destino == documentos_->bookmark()) {
    RestaurarActual = false;
  } else if (destino != 0) {
    documentos_->gotoBookmark(destino);
  }
  // The totals are now placed. The next page starts as unfinished until a hook finds the end of
  // its document.
  FinDocumento = false;
}

// Undoes the move made for the footer. The document goes back first, then lines, parts and part
// serials, because moving an outer table resets the ones that depend on it.
void TRepDocumento::DespuesDeImprimirPiePagina(rpt::Band &, bool) {
  if (!documentos_) return;
  if (RestaurarActual) {
    RestaurarActual = false;
    if (MarcaActual != 0) documentos_->gotoBookmark(MarcaActual);
    // The document that goes on continues from the line, part and serial it had reached.
    if (lineas_ && marcaLineas_ != 0) lineas_->gotoBookmark(marcaLineas_);
    if (partes_ && marcaPartes_ != 0) partes_->gotoBookmark(marcaPartes_);
    if (serialesPartes_ && marcaSerialesPartes_ != 0) serialesPartes_->gotoBookmark(marcaSerialesPartes_);
  } else if (VolverAlFinal) {
    VolverAlFinal = false;
    documentos_->last();
  }
}

// ---- Labels ---------------------------------------------------------------------------------

void TRepDocumento::ImprimirCampo(rpt::Control &control, QString &texto) {
  // Tag 1 shows the group of serials and tag 2 the value of Vuelto; with other tags the text stays
  // as it came.
  if (control.tag == 1) {
    texto = TextoSerial;
  } else if (control.tag == 2) {
    // The control may be a plain label, which carries no mask here. The cast then gives null and
    // the general number format is used.
    const auto *e = dynamic_cast<const rpt::Expr *>(&control);
    texto = e && !e->mask.isEmpty() ? rpt::FormatNumber(e->mask, Vuelto) : rpt::FormatGeneral(Vuelto);
  }
}
