/*
 * Turns a format model, whose sections hold elements by row and column, into an rpt::Report, saves
 * it as a layout file and renders a preview with sample text. PrepararReporte creates the report
 * and PrepararLayout its page, data sets and bands; ConstruirReporte then lays sections out
 * freely, with titles beside values, or as lines, with titles above columns. The report owns the
 * bands and controls, while the model keeps plain pointers to them so that a later build reuses
 * them. Widths in the model are tenths of a millimetre; those in the report are pixels at 96 to
 * the inch.
 */
#include "printing/constructor_formato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <cmath>

#include "core/base/excepciones.h"
#include "core/base/configuracion_impresion.h"
#include "platform/data/data.h"
#include "platform/report/datasource.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/catalogo_formatos.h"
#include "printing/modelo_formato.h"

// Converts tenths of a millimetre, 254 to the inch, to pixels at 96 to the inch. The result is
// rounded: 100 gives 37.8 and becomes 38.
int APixeles(double decimas) { return static_cast<int>(std::nearbyint(decimas / 254.0 * 96.0)); }
// The inverse only up to rounding: 38 pixels give 100.5 and become 101, not the 100 they came
// from. A size that must stay exact has to be kept in tenths.
int ADecimas(double pixeles) { return static_cast<int>(std::nearbyint(pixeles / 96.0 * 254.0)); }

namespace {

// Amounts print with thousands and two decimals.
const QString kMascaraImporte = QStringLiteral("#,##0.00;-#,##0.00");

// The height of a line of text in a font, in layout pixels.
int AltoTexto(const rpt::Font &f) {
  // 3780 dots per metre are 96 to the inch, so measuring on this image keeps the heights
  // independent of the screen's resolution. Being static, it is made once, at the first call.
  static QImage dispositivo = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    i.setDotsPerMeterX(3780);
    i.setDotsPerMeterY(3780);
    return i;
  }();
  QFont q(f.family);
  q.setPointSizeF(f.size);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  return static_cast<int>(std::ceil(QFontMetricsF(q, &dispositivo).height()));
}

int AnchoTexto(const rpt::Font &f, const QString &t) { return static_cast<int>(std::ceil(rpt::TextWidth(f, t))); }

// Character width of a dot-matrix printer by font size, in pixels; 0 where the font is measured.
double AnchoCaracter(double puntos) {
  // The size is truncated, so 8.9 counts as 8. Size 10 gives 96 / 12 = 8 pixels a character. Sizes
  // below 1 and from 15 up give 0, and ConstruirSeccion then uses measured widths.
  const int p = static_cast<int>(puntos);
  if (p >= 1 && p <= 7) return 96.0 / 20;
  if (p == 8 || p == 9) return 96.0 / 17;
  if (p == 10 || p == 11) return 96.0 / 12;
  if (p == 12) return 96.0 / 10;
  if (p == 13) return 96.0 / 8;
  if (p == 14) return 96.0 / 6;
  return 0;
}

// Codes 2 to 4 choose a broken line; any other number falls back to a solid one.
rpt::PenStyle Estilo(int estilo) {
  switch (estilo) {
    case 2: return rpt::PenStyle::Dot;
    case 3: return rpt::PenStyle::DashDot;
    case 4: return rpt::PenStyle::Dash;
    default: return rpt::PenStyle::Solid;
  }
}

// The first four borders run top, bottom, left, right. Bordes[4] is not part of the frame:
// ConstruirLineas reads it for the vertical rules between column titles.
void Marco(rpt::Band *b, const TSeccionDesc &s) {
  b->frame.top = s.Bordes[0];
  b->frame.bottom = s.Bordes[1];
  b->frame.left = s.Bordes[2];
  b->frame.right = s.Bordes[3];
  b->frame.width = s.AnchoLinea;
  b->frame.style = Estilo(s.EstiloLinea);
}

// Null for a null control and for one that is not a text control, so callers can use the result as
// a test.
rpt::TextControl *ComoTexto(rpt::Control *c) { return dynamic_cast<rpt::TextControl *>(c); }

// One line of a text printer (six to the inch), in layout pixels.
constexpr int kLineaModoTexto = 96 / 6;

// Accepts null, since an element without a title passes its empty Etiqueta. Heights outside 20 to
// 23 pixels stay as they are.
void AlturaModoTexto(rpt::Control *c) {
  if (c && c->height >= 20 && c->height <= 23) c->height = 19;
}

double Derecha(const rpt::Control *c) { return c->left + c->width; }

// Keeps a control inside `ancho` pixels: narrower first, then moved in. Its width no longer
// follows its text, or printing would widen it again.
void EncajarEnAncho(rpt::Control *c, int ancho) {
  // With ancho 700, a control at 650 of width 100 is cut to 50. One at 699 would keep 1 pixel, so
  // it gets the minimum of 3 and moves left to 697. A control that already fits returns here and
  // keeps its autoSize.
  if (!c || c->left + c->width <= ancho) return;
  c->width = std::max(3.0, ancho - c->left);
  if (c->left + c->width > ancho) c->left = std::max(0.0, ancho - c->width);
  if (auto *t = dynamic_cast<rpt::TextControl *>(c)) t->autoSize = false;
}
double Abajo(const rpt::Control *c) { return c->top + c->height; }

// A line's description runs to 100 characters: it wraps within its column, and the line grows
// to hold it, rather than be cut in the middle of a word. Only on the section's last row, where
// nothing below it would be printed over.
void EnvolverDescripciones(const TSeccionDesc &s) {
  // The controls must exist by now, so this runs after the layout pass. Elements that got no
  // control do not count when the last row is found.
  int ultima = 0;
  for (const TElementoDesc *e : s.Actuales)
    if (e->Control) ultima = qMax(ultima, e->Fila);
  for (const TElementoDesc *e : s.Actuales) {
    auto *d = dynamic_cast<rpt::DBText *>(e->Control);
    if (!d || e->Fila != ultima || d->dataField.compare(QStringLiteral("Descripción"), Qt::CaseInsensitive) != 0)
      continue;
    d->autoSize = false;
    d->wordWrap = true;
    d->growBand = true;
  }
}

// The text by which DimensionarElementoLineas measures an automatic width. For a field that is its
// name and for an expression its source, so the layout does not depend on the records.
QString TextoDe(const rpt::Control *c) {
  if (auto *l = dynamic_cast<const rpt::Label *>(c)) return l->caption;
  if (auto *s = dynamic_cast<const rpt::SysData *>(c)) return s->designCaption();
  if (auto *e = dynamic_cast<const rpt::Expr *>(c)) return e->expression;
  if (auto *d = dynamic_cast<const rpt::DBText *>(c)) return d->dataField;
  return QString();
}

// The section's width of a column (from 1), in pixels; a column past the widths counts 0.
int AnchoColumna(const TSeccionDesc &s, int columna) {
  // A width of -1 rounds to 0 here, which is why ConstruirBanda replaces such widths before it
  // lays out.
  return columna >= 1 && columna <= s.NumColumnas ? APixeles(s.Anchos[columna - 1]) : 0;
}

int IzquierdaColumna(const TSeccionDesc &s, int columna) {
  int x = 0;
  // Adds widths already rounded to pixels, so a column starts exactly where AnchoColumna ends the
  // one before; rounding the sum instead could leave a gap or an overlap of a pixel. A column past
  // the last width starts at the right end of the last one.
  for (int c = 1; c < columna && c <= s.NumColumnas; ++c) x += APixeles(s.Anchos[c - 1]);
  return x;
}

}  // namespace

// The model is kept by pointer, not copied. It must outlive the builder, whose destructor still
// writes to it.
TConstructorFormato::TConstructorFormato(TFormatoDesc *formato, const QString &carpetaDatos)
    : formato_(formato), carpetaDatos_(carpetaDatos) {
  if (formato_) Titulo = formato_->Nombre;
}

TConstructorFormato::~TConstructorFormato() {
  // The controls go with the report; the model must not reach for them afterwards.
  if (!formato_) return;
  auto olvidar = [](TSeccionDesc *s) {
    for (TElementoDesc *e : s->Actuales) e->Control = nullptr, e->Etiqueta = nullptr, e->LineaColumna = nullptr;
    s->Banda = s->BandaTitulos = s->BandaSeparadora = nullptr;
  };
  for (TSeccionDesc *s : formato_->Secciones) olvidar(s);
  for (TBandaDesc *b : formato_->Bandas)
    if (b->Seccion) olvidar(b->Seccion.get());
  // The data sets were added to the report too, so they go with it.
  for (TDataSetDesc *d : formato_->ConjuntosDatos) d->TablaDatos = nullptr;
}

// The warning is kept in Avisos even when no callback is set, so a caller without one can read it
// afterwards.
void TConstructorFormato::Avisar(const QString &texto) {
  Avisos << texto;
  if (MostrarAviso) MostrarAviso(texto);
}

int TConstructorFormato::AnchoBanda() const {
  // Needs the report and its page settings in place. A sheet 210 mm wide with side margins of 10
  // leaves 190 mm, or 718.1 pixels; rounding down to 718 keeps a control that ends at the limit
  // inside the margins.
  const rpt::PageSettings &p = reporte_->page;
  const double mm = p.sheetMillimetres().width() - p.leftMargin - p.rightMargin;
  return static_cast<int>(std::floor(mm * 96.0 / 25.4));
}

bool TConstructorFormato::EsCampoDeImporte(const QString &campo) const {
  const int punto = campo.indexOf(QLatin1Char('.'));
  // Expects a component and a field joined by a dot, and refuses a text with no dot or nothing
  // before it. A field whose table is not open is refused too, because only an open table tells
  // its kind. Every numeric field counts as an amount.
  if (punto <= 0) return false;
  const TDataSetDesc *d = ConjuntoPorComponente(campo.left(punto).trimmed());
  if (!d || !d->TablaDatos || !d->TablaDatos->source()) return false;
  const rpt::DataSource *s = d->TablaDatos->source();
  return s->fieldKind(s->fieldIndex(campo.mid(punto + 1).trimmed())) == rpt::FieldKind::Number;
}

bool TConstructorFormato::EsSumaDeImporte(const QString &expresion) const {
  // SUM, MAX, MIN or AVERAGE of one amount field: what the subtotal expressions are.
  static const QRegularExpression suma(QStringLiteral(R"(^\s*(?:SUM|MAX|MIN|AVERAGE)\s*\(([^()]*)\)\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
  // The pattern spans the whole expression and allows no inner parentheses. SUM(Lineas.Importe)
  // leaves Lineas.Importe to be checked, while SUM(Lineas.Importe) + 1 does not match and gets no
  // mask.
  const QRegularExpressionMatch m = suma.match(expresion);
  return m.hasMatch() && EsCampoDeImporte(m.captured(1));
}

// Ignores case, and the first match wins if a name is repeated. On null, several callers go on to
// look for a section or band of that name.
TDataSetDesc *TConstructorFormato::ConjuntoPorComponente(const QString &componente) const {
  if (componente.isEmpty()) return nullptr;
  for (TDataSetDesc *d : formato_->ConjuntosDatos)
    if (d->Componente.compare(componente, Qt::CaseInsensitive) == 0) return d;
  return nullptr;
}

// ---- The report and its page ----------------------------------------------------------------

void TConstructorFormato::PrepararReporte() {
  // The report is made only once: a second one would destroy the first while the model still
  // points to its bands and controls.
  if (reporte_) return;
  reporte_ = std::make_unique<rpt::Report>();
  reporte_->name = QStringLiteral("Reporte");
  reporte_->page.units = rpt::Units::MM;
  reporte_->setTitle(Titulo);
  // The callback holds this, so the builder must stay alive and in place as long as the report is
  // used.
  reporte_->beforePrint = [this](rpt::Report &r, bool &imprimir) { AntesDeImprimir(r, imprimir); };
  PrepararLayout();
}

// Runs on every build. The page settings are copied each time, so a changed sheet takes effect,
// while data sets and links are made only on the first pass.
void TConstructorFormato::PrepararLayout() {
  if (const TBandaDesc *h = formato_->Hoja()) {
    rpt::PageSettings &p = reporte_->page;
    // The number comes from the model and is clamped to the known papers before the cast.
    p.paper = static_cast<rpt::PaperSize>(qBound(0, h->Papel, rpt::kPaperSizeCount - 1));
    if (p.paper == rpt::PaperSize::Custom) {
      p.width = h->Ancho;
      p.length = h->Largo;
    } else {
      // A paper other than Custom takes its size from here, and the sheet's Ancho and Largo are
      // not used.
      const QSizeF mm = rpt::PaperSizeMillimetres(p.paper, p.width, p.length);
      p.width = mm.width();
      p.length = mm.height();
    }
    p.topMargin = h->MargenSuperior;
    p.leftMargin = h->MargenIzquierdo;
    p.rightMargin = h->MargenDerecho;
    p.bottomMargin = h->MargenInferior;
    // Any value other than 0 or 1 leaves the orientation as it was.
    if (h->Orientacion == 0) p.orientation = rpt::Orientation::Portrait;
    if (h->Orientacion == 1) p.orientation = rpt::Orientation::Landscape;
    reporte_->modoDOS = h->ModoTexto;
    reporte_->emulacionDOS = h->Emulacion;
  }
  if (!preparado_) {
    // The order matters: tables must exist before they are linked, the main data set must be named
    // before EnlazarBandas compares masters with it, and bands must exist before they can refer to
    // each other.
    CrearConjuntosDatos();
    EnlazarConjuntosDatos();
    if (formato_->ConjuntoPrincipal && formato_->ConjuntoPrincipal->TablaDatos)
      reporte_->dataSetName = formato_->ConjuntoPrincipal->TablaDatos->name;
    CrearBandas();
    EnlazarBandas();
    preparado_ = true;
    reporte_->tag = 1;
  } else {
    // Later passes create bands only for sections that have none and reset the heights; the links
    // stay those of the first pass.
    CrearBandas();
  }
}

// ---- Data sets ------------------------------------------------------------------------------

bool TConstructorFormato::AbrirTablaFormato(rpt::DataSet *tabla, const QString &carpeta, const QString &nombreTabla,
                                            const QString &indice) {
  // Failure shows only in the result: an exception from open is swallowed and the table closed
  // again. Without a folder nothing is opened, and the layout is then built without knowing the
  // kinds of the fields.
  if (!tabla || carpeta.isEmpty() || nombreTabla.isEmpty()) return false;
  tabla->tableName = nombreTabla;
  if (!indice.isEmpty()) tabla->indexName = indice;
  try {
    tabla->open(carpeta);
    return true;
  } catch (...) {
    tabla->close();
    return false;
  }
}

void TConstructorFormato::CrearConjuntosDatos() {
  for (TDataSetDesc *d : formato_->ConjuntosDatos) {
    // Only type 1 with a table name becomes a data set of the report; the others get no TablaDatos
    // here, which later steps test for. One that already has its table is skipped, so it is not
    // added twice.
    if (d->TablaDatos || d->Tipo != 1 || d->Tabla.isEmpty()) continue;
    d->TablaDatos = reporte_->addDataSet(d->Componente);
    d->TablaDatos->tableName = d->Tabla;
    d->TablaDatos->indexName = d->Indice;
  }
}

void TConstructorFormato::EnlazarConjuntosDatos() {
  for (TDataSetDesc *d : formato_->ConjuntosDatos) {
    if (d->Tipo != 1 || d->Maestro.isEmpty() || !d->TablaDatos) continue;
    TDataSetDesc *m = ConjuntoPorComponente(d->Maestro);
    if (!m) {
      // A missing master is only a warning: the detail stays unlinked and the rest goes on.
      Avisar(QStringLiteral("Imposible conseguir la tabla de datos ") + d->Maestro);
      continue;
    }
    if (m->Tipo != d->Tipo) {
      Avisar(QStringLiteral("Imposible conectar dos fuentes de datos de tipo distinto. ") + d->Componente +
             QStringLiteral(" y ") + m->Componente);
      continue;
    }
    d->TablaDatos->masterSource = m->Componente;
    // Field lists are separated by semicolons. Empty parts, such as the one after a trailing
    // semicolon, are dropped.
    d->TablaDatos->indexFieldNames = d->CamposDetalle.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    d->TablaDatos->masterFields = d->CamposMaestro.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  }
  // Open the tables, masters first, and tie each to its master; a table that cannot be opened
  // stays closed (its fields then get no mask).
  std::vector<TDataSetDesc *> pendientes;
  for (TDataSetDesc *d : formato_->ConjuntosDatos)
    if (d->TablaDatos && !d->TablaDatos->source()) pendientes.push_back(d);
  // Each round opens the tables whose master is no longer waiting. If a round opens none, those
  // left form a circle of masters or depend on one, so the loop stops and they stay closed instead
  // of being tried for ever.
  while (!pendientes.empty()) {
    bool avance = false;
    for (auto it = pendientes.begin(); it != pendientes.end();) {
      TDataSetDesc *d = *it;
      TDataSetDesc *m = ConjuntoPorComponente(d->TablaDatos->masterSource);
      // Waits only for a master still in the list. One that is unknown or failed to open holds
      // nobody back, and a table named as its own master does not wait for itself.
      if (m && m != d && std::find(pendientes.begin(), pendientes.end(), m) != pendientes.end()) {
        ++it;
        continue;
      }
      // The result can be ignored, because the test of source() below tells whether the table
      // opened.
      AbrirTablaFormato(d->TablaDatos, carpetaDatos_, d->Tabla, d->Indice);
      if (m && m->TablaDatos && m->TablaDatos->source() && d->TablaDatos->source()) {
        if (!d->TablaDatos->source()->follow(m->TablaDatos->source(), d->TablaDatos->masterFields))
          Avisar(QStringLiteral("Imposible conectar las tablas ") + d->Componente + QStringLiteral(" y ") +
                 m->Componente);
      }
      // The table leaves the list even if it failed to open, so it is tried once in this call.
      // Going on from what erase returns keeps the iterator valid.
      it = pendientes.erase(it);
      avance = true;
    }
    if (!avance) break;
  }
}

// ---- Bands ----------------------------------------------------------------------------------

rpt::Band *TConstructorFormato::CrearBanda(int tipo, const QString &nombre, int alto, bool nuevaPagina) {
  // The type counts from 0 here and is clamped to the known ones. A height of -1 keeps the one the
  // new band comes with.
  rpt::BandType t = static_cast<rpt::BandType>(qBound(0, tipo, int(rpt::BandType::Child)));
  rpt::Band *b = reporte_->addBand(t, nombre);
  b->forceNewPage = nuevaPagina;
  if (alto != -1) b->height = alto;
  return b;
}

void TConstructorFormato::CrearBandas() {
  auto crear = [this](TSeccionDesc *s) {
    // Section types count from 1 and band types from 0, hence the subtraction. An existing band is
    // kept with its controls; only its height goes back to the model's, and the layout pass may
    // then replace it.
    if (!s->Banda) s->Banda = CrearBanda(s->Tipo - 1, s->Nombre, APixeles(s->Alto), s->NuevaPagina);
    s->Banda->height = APixeles(s->Alto);
  };
  for (TSeccionDesc *s : formato_->Secciones) crear(s);
  for (TBandaDesc *b : formato_->Bandas)
    if (b->Seccion) crear(b->Seccion.get());
}

void TConstructorFormato::EnlazarBandas() {
  auto detalleDelReporte = [this]() -> rpt::Band * {
    for (const auto &b : reporte_->bands())
      if (b->type == rpt::BandType::Detail) return b.get();
    return nullptr;
  };
  // Here principal is true for the format's own sections and false for those held by its bands,
  // because the two groups look up their parents in different ways.
  auto enlazar = [&](TSeccionDesc *s, bool principal) {
    if (!s->Banda) return;
    if (s->Tipo == 8) {
      if (s->ConjuntoDatos && s->ConjuntoDatos->TablaDatos) s->Banda->dataSet = s->ConjuntoDatos->TablaDatos->name;
      if (s->Padre.isEmpty()) return;
      // Padre can name a data set or a section. The data set is tried first, so it wins where both
      // have the same name.
      if (TDataSetDesc *d = ConjuntoPorComponente(s->Padre); d && d->TablaDatos) {
        s->Banda->master = d->TablaDatos->name;
        if (principal && d->TablaDatos->name.compare(reporte_->dataSetName, Qt::CaseInsensitive) == 0 &&
            detalleDelReporte()) {
          // The column titles head every page the lines run over, not only the first.
          const QString nombre = QStringLiteral("Titulos") + s->Nombre;
          // Looked up by name first, so that a second band of titles is not added. The height of 1
          // is only a start: ConstruirLineas enlarges the band to hold the titles.
          rpt::Band *t = reporte_->findBand(nombre);
          if (!t) t = CrearBanda(int(rpt::BandType::ColumnHeader), nombre, 1, false);
          s->BandaTitulos = t;
        }
        return;
      }
      if (principal) {
        if (TSeccionDesc *m = formato_->Secciones.Buscar(s->Padre); m && m->Banda) {
          s->Banda->master = m->Banda->name;
          // In this case the parent's own band also carries the column titles, below what
          // ConstruirSeccion has put on it.
          s->BandaTitulos = m->Banda;
        }
        return;
      }
      if (int i = BuscarSeccionPorNombre(formato_->Secciones, s->Padre); i >= 0 && formato_->Secciones[i]->Banda) {
        s->Banda->master = formato_->Secciones[i]->Banda->name;
      } else if (int j = BuscarBandaPorSeccion(formato_->Bandas, s->Padre); j >= 0) {
        if (rpt::Band *b = formato_->Bandas[j]->Seccion->Banda) s->Banda->master = b->name;
      }
    } else if (s->Tipo == 11) {
      // A main section names its parent by Titulo and a band's section by Nombre, compared
      // exactly. If no section of the format matches, those held by its bands are searched.
      rpt::Band *padre = nullptr;
      for (TSeccionDesc *m : formato_->Secciones)
        if ((principal ? m->Titulo : m->Nombre) == s->Padre) {
          padre = m->Banda;
          break;
        }
      if (!padre)
        if (int j = BuscarBandaPorSeccion(formato_->Bandas, s->Padre); j >= 0) padre = formato_->Bandas[j]->Seccion->Banda;
      if (padre) s->Banda->parentBand = padre->name;
    }
  };
  for (TSeccionDesc *s : formato_->Secciones) enlazar(s, true);
  for (TBandaDesc *b : formato_->Bandas)
    if (b->Seccion) enlazar(b->Seccion.get(), false);
}

// ---- Controls -------------------------------------------------------------------------------

void TConstructorFormato::CrearControlElemento(TElementoDesc &e, rpt::Band *banda) {
  // An element keeps its control between builds, so a second call does nothing. Callers must test
  // e.Control afterwards, since an unknown type creates none.
  if (e.Control || !banda) return;
  const QString nombre = e.Nombre;
  auto etiqueta = [&] {
    e.Etiqueta = banda->add<rpt::Label>(QString());
  };
  switch (e.Tipo) {
    case teEtiqueta:
      e.Control = banda->add<rpt::Label>(nombre);
      break;
    case teCampo: {
      auto *d = banda->add<rpt::DBText>(nombre);
      e.Control = d;
      etiqueta();
      // Ventas.Total splits at the first dot into the component Ventas and the field Total.
      // Without a dot the whole text is the component and the field is empty.
      const int punto = e.Expresion.indexOf(QLatin1Char('.'));
      const QString componente = punto < 0 ? e.Expresion : e.Expresion.left(punto);
      const QString campo = punto < 0 ? QString() : e.Expresion.mid(punto + 1);
      TDataSetDesc *conjunto = nullptr;
      const TSeccionDesc *s = e.Propietario;
      // The section's own data set is tried first, so it wins over another with the same component
      // name.
      if (s && s->ConjuntoDatos && s->ConjuntoDatos->Componente.compare(componente, Qt::CaseInsensitive) == 0)
        conjunto = s->ConjuntoDatos;
      else
        conjunto = ConjuntoPorComponente(componente);
      if (conjunto && conjunto->TablaDatos) {
        d->dataSet = conjunto->TablaDatos->name;
        d->dataField = campo;
        if (rpt::DataSource *src = conjunto->TablaDatos->source())
          if (src->fieldKind(src->fieldIndex(campo)) == rpt::FieldKind::Number) d->displayMask = kMascaraImporte;
      }
      break;
    }
    case teExpresion: {
      auto *x = banda->add<rpt::Expr>(nombre);
      e.Control = x;
      etiqueta();
      x->expression = e.Expresion;
      // A running total of an amount prints like the amount fields beside it.
      if (EsSumaDeImporte(e.Expresion)) x->mask = kMascaraImporte;
      if (!e.Conjunto.isEmpty()) {
        // Conjunto may name a data set, a section or a band's section, tried in that order; the
        // first that has its table or band in the report becomes the master. If none does, master
        // is not set.
        if (TDataSetDesc *d = ConjuntoPorComponente(e.Conjunto); d && d->TablaDatos) {
          x->master = d->TablaDatos->name;
        } else if (TSeccionDesc *m = formato_->Secciones.Buscar(e.Conjunto); m && m->Banda) {
          x->master = m->Banda->name;
        } else if (int i = BuscarSeccionPorNombre(formato_->Secciones, e.Conjunto); i >= 0 && formato_->Secciones[i]->Banda) {
          x->master = formato_->Secciones[i]->Banda->name;
        } else if (int j = BuscarBandaPorSeccion(formato_->Bandas, e.Conjunto); j >= 0 && formato_->Bandas[j]->Seccion->Banda) {
          x->master = formato_->Bandas[j]->Seccion->Banda->name;
        }
      }
      break;
    }
    case teSistema: {
      auto *s = banda->add<rpt::SysData>(nombre);
      e.Control = s;
      etiqueta();
      bool ok = false;
      // The expression holds a number counted from 1, so 1 becomes 0. A text that is not a number
      // leaves the control as it was created.
      const int n = e.Expresion.toInt(&ok) - 1;
      if (ok) FijarCampoSistema(*s, n);  // an unknown kind prints the date
      break;
    }
    case teFigura:
      e.Control = banda->add<rpt::Shape>(nombre);
      break;
    case teImagen: {
      auto *i = banda->add<rpt::Image>(nombre);
      e.Control = i;
      i->autoSize = true;
      i->stretch = false;
      break;
    }
    default:
      // Leaves before the lines below, which would use a null e.Control.
      return;
  }
  e.Control->blockDelete = true;
  e.Control->blockChange = true;
  e.Control->blockMove = true;
}

// The font is set before the element is sized, because heights and automatic widths are measured
// with it. In line mode anchoColumna and izquierda are not used.
void TConstructorFormato::AplicarPropiedades(TModo modo, TElementoDesc &e, int anchoColumna, int izquierda) {
  if (!e.Control) return;
  rpt::Font f;
  f.family = e.Fuente.isEmpty() ? QStringLiteral("Arial") : e.Fuente;
  f.size = e.Tamano > 0 ? e.Tamano : 10;
  f.bold = e.Estilos & fsBold;
  f.italic = e.Estilos & fsItalic;
  f.underline = e.Estilos & fsUnderline;
  f.strikeOut = e.Estilos & fsStrikeOut;
  // Colours are stored as the original's integers: blue, green, red from the high byte down.
  f.color = QColor(e.Color & 0xFF, (e.Color >> 8) & 0xFF, (e.Color >> 16) & 0xFF);
  // 1 is right and 2 is centre; any other number is left.
  const rpt::Alignment al = e.Alineacion == 1   ? rpt::Alignment::Right
                            : e.Alineacion == 2 ? rpt::Alignment::Center
                                                : rpt::Alignment::Left;
  if (rpt::TextControl *t = ComoTexto(e.Control)) {
    t->font = f;
    t->alignment = al;
    t->height = AltoTexto(f);
    if (auto *l = dynamic_cast<rpt::Label *>(t)) l->caption = e.Rotulo;
  }
  if (e.Etiqueta) {
    e.Etiqueta->caption = e.Rotulo;
    e.Etiqueta->font = f;
    // In the free layout a title stands beside its value and starts at the left; in lines it
    // stands over a column and has to line up with the values.
    e.Etiqueta->alignment = modo == mdLibre ? rpt::Alignment::Left : al;
    e.Etiqueta->height = AltoTexto(f);
  }
  if (auto *i = dynamic_cast<rpt::Image *>(e.Control)) {
    QFile archivo(e.Expresion);
    QByteArray bytes;
    if (!e.Expresion.isEmpty() && archivo.open(QIODevice::ReadOnly)) bytes = archivo.readAll();
    const QImage imagen = QImage::fromData(bytes);
    // A file that is missing or is no image clears the picture and keeps the control's present
    // size. The bytes are stored as read; the decoded image serves only to check them and learn
    // the size.
    if (imagen.isNull()) {
      i->picture.clear();
    } else {
      i->picture = bytes;
      i->width = imagen.width();
      i->height = imagen.height();
    }
    i->autoSize = false;
    i->stretch = true;
  }
  if (modo == mdLibre)
    DimensionarElemento(e, anchoColumna, izquierda);
  else
    DimensionarElementoLineas(e);
}

// Sizes an element for the free layout; w and x are the width and left edge of its column in
// pixels. A model width of -1 is automatic and others are in tenths of a millimetre. No text gets
// less than 3 pixels.
void TConstructorFormato::DimensionarElemento(TElementoDesc &e, int w, int x) {
  rpt::Control *c = e.Control;
  if (!c) return;
  switch (e.Tipo) {
    case teEtiqueta: {
      auto *l = static_cast<rpt::Label *>(c);
      l->autoSize = false;
      l->width = qMax(3, e.AnchoTitulo == -1 ? w : APixeles(e.AnchoTitulo));
      e.AnchoFinal = int(l->width);
      return;
    }
    case teCampo:
    case teExpresion:
    case teSistema: {
      rpt::Label *t = e.Etiqueta;
      if (t) {
        if (e.AnchoTitulo == -1) {
          t->autoSize = true;
          t->width = AnchoTexto(t->font, t->caption);
        } else {
          t->autoSize = false;
          t->width = qMax(3, APixeles(e.AnchoTitulo));
        }
      }
      auto *v = ComoTexto(c);
      const bool empresa = e.Tipo == teSistema && static_cast<rpt::SysData *>(c)->variable == QLatin1String(kCampoNombreEmpresa);
      if (empresa) {
        // The company's name keeps its own width, whatever the widths say.
        v->autoSize = true;
        v->width = qMax(3, AnchoTexto(v->font, static_cast<rpt::SysData *>(c)->designCaption()));
      } else if (e.AnchoValor == -1) {
        v->autoSize = false;
        const double finTitulo = t ? t->left + t->width + 8 : 0;
        // An automatic value runs from 8 pixels after its title to the end of the column. In a
        // column at 100 of width 200, a title at 100 of width 50 ends at 158 with the gap, and the
        // value gets 300 - 158 = 142.
        v->width = qMax(3, static_cast<int>(std::abs(x + w - finTitulo)));
      } else {
        v->autoSize = false;
        v->width = qMax(3, APixeles(e.AnchoValor));
      }
      e.AnchoFinal = int((t ? t->width : 0) + v->width + 8);
      return;
    }
    case teImagen:
      // Stored in tenths in the model, where DimensionarElementoLineas reads a picture's height.
      e.AltoImagen = ADecimas(c->height);
      e.AnchoFinal = int(c->width);
      return;
    default:
      e.AnchoFinal = int(c->width);
  }
}

void TConstructorFormato::DimensionarElementoLineas(TElementoDesc &e) {
  rpt::Control *c = e.Control;
  if (!c) return;
  // In lines each text takes its own measured width when the model says -1, and the model's width
  // otherwise. The section's column widths play no part.
  auto medir = [](rpt::TextControl *t, int ancho, const QString &texto) {
    if (ancho == -1) {
      t->autoSize = true;
      t->width = qMax(3, AnchoTexto(t->font, texto));
    } else {
      t->autoSize = false;
      t->width = qMax(3, APixeles(ancho));
    }
  };
  switch (e.Tipo) {
    case teEtiqueta: {
      auto *l = static_cast<rpt::Label *>(c);
      medir(l, e.AnchoTitulo, l->caption);
      e.AnchoFinal = int(l->width);
      return;
    }
    case teCampo:
    case teExpresion:
    case teSistema: {
      if (e.Etiqueta) medir(e.Etiqueta, e.AnchoTitulo, e.Etiqueta->caption);
      medir(ComoTexto(c), e.AnchoValor, TextoDe(c));
      // Title and value stand one above the other, so the wider of the two decides; in the free
      // layout their widths add up instead.
      e.AnchoFinal = int(qMax(e.Etiqueta ? e.Etiqueta->width : 0.0, c->width));
      return;
    }
    case teImagen:
      // Replaces the picture's own size, which AplicarPropiedades may just have set, by the one in
      // the model.
      c->height = APixeles(e.AltoImagen);
      c->width = qMax(3, APixeles(e.AnchoTitulo));
      e.AnchoFinal = int(c->width);
      return;
    default:
      e.AnchoFinal = int(c->width);
  }
}

void TConstructorFormato::UbicarElemento(TElementoDesc &e, int x, int y) {
  if (e.Etiqueta) {
    e.Etiqueta->left = x;
    e.Etiqueta->top = y;
    // Depends on the title's width, so the element must have been sized before it is placed.
    e.Control->left = Derecha(e.Etiqueta) + 8;
    e.Control->top = y;
  } else if (e.Control) {
    e.Control->left = x;
    e.Control->top = y;
  }
}

// Title and value share the left edge but have separate tops, because the title may be on another
// band, with coordinates of its own.
void TConstructorFormato::UbicarElementoLineas(TElementoDesc &e, int x, int topeTitulo, int topeDatos) {
  if (e.Etiqueta) {
    e.Etiqueta->left = x;
    e.Etiqueta->top = topeTitulo;
  }
  if (e.Control) {
    e.Control->left = x;
    e.Control->top = topeDatos;
  }
}

// The caller still has to set left and height, which depend on the column and on the finished band
// of titles.
rpt::Shape *TConstructorFormato::CrearLineaVertical(rpt::Band *banda, rpt::ShapeType tipo) {
  auto *s = banda->add<rpt::Shape>(QString());
  s->shape = tipo;
  s->width = 1;
  s->penWidth = 1;
  s->penColor = Qt::black;
  s->top = 1;
  return s;
}

// ---- Laying out -----------------------------------------------------------------------------

void TConstructorFormato::ConstruirSeccion(TSeccionDesc &s, bool /*esBanda*/) {
  rpt::Band *banda = s.Banda;
  if (!banda) return;
  const bool modoTexto = reporte_->modoDOS;
  int t = 6;
  if (s.Separacion > 0 && s.Rol == 2) t = APixeles(s.Separacion) + 6;
  // An empty row still takes 16 pixels. Rows are held to 1 to 100 and columns to 1 to 10, which
  // keeps the indexes inside these two arrays.
  int filas[100];
  std::fill(std::begin(filas), std::end(filas), 16);
  int titulos[10] = {};
  int b = 0;
  auto columnaDe = [](const TElementoDesc *e) { return qBound(1, e->Columna, 10); };
  auto filaDe = [](const TElementoDesc *e) { return qBound(1, e->Fila, 100); };

  for (TElementoDesc *e : s.Actuales) {
    CrearControlElemento(*e, banda);
    if (!e->Control) continue;
    const int col = columnaDe(e), fila = filaDe(e);
    const int w = AnchoColumna(s, col);
    // This first sizing, with a left edge of 0, gives the title the width that UbicarElemento
    // needs. DimensionarElemento runs again once the title is in place, because an automatic value
    // width depends on where the title ends.
    AplicarPropiedades(mdLibre, *e, w, 0);
    int y = 6;
    // With 16 and 24 pixels in the first two rows, the third starts at 6 + 16 + 24 = 46. Only
    // elements already seen count, so Actuales must run from the top row down, or a tall element
    // would not push down the rows below it.
    for (int r = 1; r < fila; ++r) y += filas[r - 1];
    const int x = IzquierdaColumna(s, col);
    UbicarElemento(*e, x, t + y);
    DimensionarElemento(*e, w, x);
    if (modoTexto) {
      AlturaModoTexto(e->Control);
      AlturaModoTexto(e->Etiqueta);
    }
    b = qMax(b, int(e->Control->height) + y);
    filas[fila - 1] = qMax(filas[fila - 1], int(e->Control->height));
    if (e->Etiqueta) {
      b = qMax(b, int(e->Etiqueta->height) + y);
      filas[fila - 1] = qMax(filas[fila - 1], int(e->Etiqueta->height));
      const double cw = AnchoCaracter(e->Etiqueta->font.size);
      // In text mode a title is as wide as its characters at the printer's pitch plus 8 pixels: 10
      // characters at size 10 give 10 * 8 + 8 = 88. Otherwise its measured width counts, plus the
      // same 8.
      const int ancho = modoTexto && cw > 0 ? int(std::lround(e->Etiqueta->caption.size() * cw + 96.0 / 12))
                                            : int(e->Etiqueta->width) + 8;
      titulos[col - 1] = qMax(titulos[col - 1], ancho);
    } else if (e->Tipo != teFigura && e->Tipo != teImagen) {
      int ancho = int(e->Control->width);
      const double cw = AnchoCaracter(ComoTexto(e->Control) ? ComoTexto(e->Control)->font.size : 0);
      if (modoTexto && cw > 0) {
        // Turns the measured width into characters, by the width of a capital O, and then into the
        // printer's pixels: 70 with an O of 10 is 7 characters, or 56 pixels at size 10. A control
        // without text has cw 0 and does not get here, so the cast is not null.
        const int o = qMax(1, AnchoTexto(ComoTexto(e->Control)->font, QStringLiteral("O")));
        ancho = int(std::lround(std::lround(e->Control->width / o) * cw));
      }
      titulos[col - 1] = qMax(titulos[col - 1], ancho);
    }
  }

  const int anchoBanda = AnchoBanda();
  for (TElementoDesc *e : s.Actuales) {
    // The range test relies on the order of the enumeration: the field, expression and system
    // types, which carry a title, must lie from teCampo to teSistema.
    if (!e->Control || e->Tipo < teCampo || e->Tipo > teSistema) continue;
    const int col = columnaDe(e);
    const int x = IzquierdaColumna(s, col);
    const bool conTitulo = e->Etiqueta && !e->Etiqueta->caption.isEmpty();
    if (conTitulo) {
      e->Control->left = x + titulos[col - 1] + 8;
      // An automatic width ends where its column does: moved past the column's titles, the value
      // would otherwise print over the next column.
      const int w = AnchoColumna(s, col);
      const bool empresa = e->Tipo == teSistema && static_cast<rpt::SysData *>(e->Control)->variable ==
                                                       QLatin1String(kCampoNombreEmpresa);
      // Take a column at 0 of width 200 whose widest title measures 60, and a value whose own
      // title measures 40. The first pass gave it 200 - 48 = 152 pixels; moved to 68 + 8 = 76 it
      // would end at 228, so it is cut to 124.
      if (e->AnchoValor == -1 && w > 0 && !empresa && Derecha(e->Control) > x + w)
        e->Control->width = qMax(3.0, x + w - e->Control->left);
      if (Derecha(e->Control) > anchoBanda) e->Control->width = qMax(3.0, anchoBanda - e->Control->left);
      e->Etiqueta->width = qMax(3, titulos[col - 1]);
    } else {
      // With an empty title the value starts at the column's edge, as if it had none.
      e->Control->left = x;
    }
  }

  // Names and addresses run longer than their cell: they wrap within it, whole, and the band
  // grows to hold them, moving down what lies under them.
  for (TElementoDesc *e : s.Actuales)
    if (auto *d = dynamic_cast<rpt::DBText *>(e->Control); d && !d->autoSize && !d->wordWrap)
      for (const char *campo : {"Nombre Cliente", "Nombre Proveedor", "Nombre Vendedor", "Dirección"})
        if (d->dataField.compare(QString::fromUtf8(campo), Qt::CaseInsensitive) == 0) {
          d->wordWrap = true;
          d->growBand = true;
        }

  // The company's name is as long as the shop's, not as its column: it wraps within the band
  // (the page's printable width) rather than run past it, and the band grows to hold it. A name
  // that fits prints where it did, on its left, right or middle as aligned.
  for (TElementoDesc *e : s.Actuales) {
    auto *n = dynamic_cast<rpt::SysData *>(e->Control);
    // Only a name still sized to its text is handled. DimensionarElemento turns autoSize on again
    // at each build, so the space is worked out anew every time.
    if (!n || !n->autoSize || n->variable != QLatin1String(kCampoNombreEmpresa) || n->left >= anchoBanda) continue;
    double izquierda = n->left, derecha = anchoBanda;
    // A right-aligned name keeps its right edge, or the band's if that is nearer, and takes all
    // the room to its left.
    if (n->alignment == rpt::Alignment::Right) {
      izquierda = 0;
      derecha = qMin(double(anchoBanda), Derecha(n));
    } else if (n->alignment == rpt::Alignment::Center) {
      // A centred name keeps its middle and widens equally on both sides up to the nearer edge. In
      // a band of 700, a name at 100 of width 300 has its middle at 250 and gets the space from 0
      // to 500.
      const double medio = n->left + n->width / 2, mitad = qMin(medio, anchoBanda - medio);
      izquierda = medio - mitad;
      derecha = medio + mitad;
    }
    n->autoSize = false;
    n->left = izquierda;
    n->width = qMax(3.0, derecha - izquierda);
    n->wordWrap = true;
    n->growBand = true;
  }

  // A section without elements keeps the height set by CrearBandas and gets no frame.
  if (s.Actuales.Cuenta() > 0) {
    banda->height = b + 12;
    Marco(banda, s);
    if (s.Separacion <= 0) {
      if (s.BandaSeparadora) {
        reporte_->removeBand(s.BandaSeparadora);
        // Cleared together with the band, or the next build would use one that no longer exists.
        s.BandaSeparadora = nullptr;
      }
    } else if (s.Rol == 1) {
      if (!s.BandaSeparadora) {
        // The gap below is a child band, kept in the model and reused by later builds. The height
        // of -1 does not matter, as it is set just below.
        s.BandaSeparadora = CrearBanda(int(rpt::BandType::Child), QStringLiteral("SEPINF_") + s.Nombre, -1, false);
        s.BandaSeparadora->parentBand = banda->name;
      }
      s.BandaSeparadora->height = APixeles(s.Separacion);
    }
  }
}

// Lays out up to three rows, with the titles on BandaTitulos if there is one. Positions build up
// from the elements already placed, not from the section's column widths, so Actuales must give
// the columns of a row from left to right.
void TConstructorFormato::ConstruirLineas(TSeccionDesc &s) {
  rpt::Band *banda = s.Banda;
  if (!banda) return;
  rpt::Band *titulos = s.BandaTitulos;
  const bool modoTexto = reporte_->modoDOS;
  // The width of each column so far, gap included. The three rows share it, so an element starts
  // past the widest one met so far in each column to its left.
  int anchos[100] = {};
  // The lowest edge of the values, the lowest edge of the titles, and the first row that has
  // elements, which is 0 until one is found.
  int d = 0, u = 0, r0 = 0;
  const int anchoBanda = AnchoBanda();
  for (int fila = 1; fila <= 3; ++fila) {
    const int topeDatos = d;
    // Titles go 2 pixels below the present height of their band. That band may belong to another
    // section laid out by ConstruirSeccion, so that section has to come earlier in the format.
    const int topeTitulo = titulos ? int(titulos->height) + 2 : s.TopesTitulos[fila - 1];
    int xUltimo = 0;
    for (TElementoDesc *e : s.Actuales) {
      if (e->Fila != fila) continue;
      if (!r0) r0 = fila;
      CrearControlElemento(*e, banda);
      if (!e->Control) continue;
      // The column titles go on the band above the lines.
      if (e->Etiqueta && titulos && e->Etiqueta->band() != titulos) {
        rpt::Band *de = e->Etiqueta->band();
        rpt::Label *viejo = e->Etiqueta;
        auto *nuevo = titulos->add<rpt::Label>(QString());
        // The new label is blank until AplicarPropiedades, below, gives it its caption and font.
        // The model points to it before the old one is removed, so it does not keep a dead
        // pointer.
        e->Etiqueta = nuevo;
        de->remove(viejo);
      }
      const int col = qBound(1, e->Columna, 100);
      AplicarPropiedades(mdLineas, *e, AnchoColumna(s, col), 0);
      int x = 0;
      // With elements of 60 and 120 pixels in the first two columns, each plus a gap of 8, the
      // third column starts at 68 + 128 = 196.
      for (int c = 1; c < col; ++c) x += anchos[c - 1];
      UbicarElementoLineas(*e, x, topeTitulo, topeDatos);
      xUltimo = x;
      if (fila == r0 && titulos) {
        // Rules belong to the first row in use and stand 2 pixels left of their column; the
        // leftmost column has none. If the border is turned off, a rule from an earlier build is
        // removed.
        if (s.Bordes[4] && x > 0) {
          if (!e->LineaColumna) e->LineaColumna = CrearLineaVertical(titulos, rpt::ShapeType::VertLine);
          e->LineaColumna->left = x - 2;
        } else if (e->LineaColumna) {
          titulos->remove(e->LineaColumna);
          e->LineaColumna = nullptr;
        }
      }
      // A column that would reach past the page's printable width ends at it: its value and
      // title are narrowed (moved in when even 3 pixels do not fit), so the amounts of the last
      // column still print whole, right-aligned at the edge. The next columns start where the
      // laid-out widths say, as before.
      EncajarEnAncho(e->Control, anchoBanda);
      EncajarEnAncho(e->Etiqueta, anchoBanda);
      if (e->LineaColumna && e->LineaColumna->left > anchoBanda - 1) e->LineaColumna->left = anchoBanda - 1;
      if (modoTexto) {
        AlturaModoTexto(e->Control);
        AlturaModoTexto(e->Etiqueta);
      }
      d = qMax(d, int(Abajo(e->Control)));
      if (e->Etiqueta) u = qMax(u, int(Abajo(e->Etiqueta)));
      anchos[col - 1] = qMax(anchos[col - 1], e->AnchoFinal + 8);
    }
    // A text printer moves a whole line at a time: rows closer than that would print on one
    // line, the later over the earlier.
    if (modoTexto && d > topeDatos) d = qMax(d, topeDatos + kLineaModoTexto);
    // Only a row whose last placed element stands to the right of the left edge sets the heights
    // here; an empty row leaves them alone.
    if (xUltimo > 0) {
      banda->height = d;
      if (titulos) {
        titulos->height = u + 2;
        s.TopesTitulos[fila - 1] = topeTitulo;
        if (s.Separacion <= 0) {
          if (s.BandaSeparadora) {
            reporte_->removeBand(s.BandaSeparadora);
            s.BandaSeparadora = nullptr;
          }
        } else {
          if (!s.BandaSeparadora) {
            s.BandaSeparadora = CrearBanda(int(rpt::BandType::Child), QStringLiteral("SEPINF_") + s.Nombre, -1, false);
            // A child of the band of titles, not of the lines, so the gap comes once under the
            // titles and not after each line.
            s.BandaSeparadora->parentBand = titulos->name;
          }
          // In text mode the titles' bottom side is a row of dashes: it needs a line of its own
          // before the first product, or it prints over it.
          s.BandaSeparadora->height = modoTexto ? qMax(APixeles(s.Separacion), kLineaModoTexto) : APixeles(s.Separacion);
        }
      }
    }
  }
  EnvolverDescripciones(s);
  if (titulos) {
    Marco(titulos, s);
    // The height of the titles is final only after the three rows. The rules start at 1, so one
    // pixel less makes them end at the band's bottom edge.
    for (TElementoDesc *e : s.Actuales)
      if (e->Fila == r0 && e->LineaColumna) e->LineaColumna->height = titulos->height - 1;
  }
}

void TConstructorFormato::ConstruirBanda(TSeccionDesc &s) {
  // A -1 width takes what is left of the band's width, for this build only.
  bool eraResto[10] = {};
  int f = 0;
  for (int i = 0; i < s.NumColumnas; ++i)
    if (s.Anchos[i] != -1) f = s.Anchos[i];
  for (int i = 0; i < s.NumColumnas; ++i) {
    if (s.Anchos[i] != -1 || !s.Banda) continue;
    eraResto[i] = true;
    s.Anchos[i] = std::abs(ADecimas(AnchoBanda()) - f);
    f = s.Anchos[i];
  }
  ConstruirSeccion(s, true);
  EnvolverDescripciones(s);
  // The widths were written into s.Anchos because AnchoColumna and IzquierdaColumna read them
  // there. Putting -1 back lets the next build work them out from the page it then has.
  for (int i = 0; i < s.NumColumnas; ++i)
    if (eraResto[i]) s.Anchos[i] = -1;
}

bool TConstructorFormato::ConstruirReporte(QString *error) {
  bool ok = true;
  try {
    // On the first build this already runs PrepararLayout. Later it returns at once, and the call
    // below is what brings in changes to the page and the sections.
    PrepararReporte();
    PrepararLayout();
    reporte_->setTitle(Titulo);
    for (TSeccionDesc *s : formato_->Secciones) {
      // Types 2, 4 and 11 get the free layout and type 8 the lines; sections of other types keep
      // the bare band from CrearBandas.
      if (s->Tipo == 2 || s->Tipo == 4 || s->Tipo == 11)
        ConstruirSeccion(*s, false);
      else if (s->Tipo == 8)
        ConstruirLineas(*s);
    }
    for (TBandaDesc *b : formato_->Bandas)
      if (b->Tipo == tbBanda && b->Seccion) ConstruirBanda(*b->Seccion);
  } catch (const ETarsel &e) {
    // The failure comes back as false, with its text in error if the caller gave one. Sections
    // laid out before it stay as they are.
    ok = false;
    if (error) *error = e.Texto();
  } catch (const std::exception &e) {
    ok = false;
    if (error) *error = QString::fromUtf8(e.what());
  }
  return ok;
}

// ---- Saving ---------------------------------------------------------------------------------

QByteArray TConstructorFormato::GrabarBloqueImpresion() const {
  // What the editor offers: the default printer, no print dialog, its text mode and emulation.
  ConfiguracionImpresion c;
  c.FijarImpresora(QLatin1Char('W'), QString());
  c.FijarPreguntar(false);
  // These two are the builder's own members, not the report's page settings, so a caller sets them
  // before Grabar, as ConstruirFormatoPredeterminado does.
  c.FijarModoTexto(ModoTexto);
  c.FijarEmulacion(Emulacion);
  return BloqueImpresion(c);
}

bool TConstructorFormato::Grabar(QString *error, const QString &ruta) {
  // Without a build before it, this saves the page, data sets and bands with no elements on them.
  if (!reporte_) PrepararReporte();
  const QString destino = ruta.isEmpty() ? formato_->ArchivoReporte() : ruta;
  return rpt::LayoutFile::save(destino, *reporte_, [this] { return GrabarBloqueImpresion(); }, error);
}

// ---- Preview --------------------------------------------------------------------------------

void TConstructorFormato::AntesDeImprimir(rpt::Report &r, bool &) {
  r.setTitle(Titulo);
  // Gives the report and each subdetail one sample record. It is done at each print because
  // SiguienteMuestra uses the counters up.
  std::fill(std::begin(contadores_), std::end(contadores_), 1);
}

void TConstructorFormato::SiguienteMuestra(rpt::Band *banda, bool &mas) {
  // Slot 1 belongs to the report and those from 2 on to the subdetails. From a counter of 1, the
  // first call answers true and lowers it to 0; the second answers false.
  const int i = banda ? qBound(0, banda->tag, 50) : 1;
  mas = contadores_[i] > 0;
  if (mas) --contadores_[i];
}

void TConstructorFormato::TextoMuestra(rpt::Control &c, QString &texto) {
  switch (c.type()) {
    case rpt::ControlType::DBText: {
      auto &d = static_cast<rpt::DBText &>(c);
      // Stays as the sample when the table is closed or the field is unknown.
      texto = QStringLiteral("Xxxx");
      rpt::DataSet *ds = reporte_->findDataSet(d.dataSet);
      if (!ds || d.dataField.isEmpty() || !ds->source()) return;
      const rpt::DataSource *s = ds->source();
      const int i = s->fieldIndex(d.dataField);
      if (i < 0) return;
      switch (s->fieldKind(i)) {
        case rpt::FieldKind::Number: texto = QStringLiteral("9,999.99"); break;
        case rpt::FieldKind::Date:
        case rpt::FieldKind::DateTime: texto = QStringLiteral("XX/XX/XXXX"); break;
        case rpt::FieldKind::Time: texto = QStringLiteral("XX:XX:XXxx"); break;
        case rpt::FieldKind::Text:
          // Fills the field's whole size and two more: a field of size 10 shows 12 letters.
          if (s->fieldSize(i) > 0) texto = QString(s->fieldSize(i) + 2, QLatin1Char('X'));
          break;
        default: break;
      }
      return;
    }
    case rpt::ControlType::Expr:
      // Only a text that is still the bare expression is replaced; any other text is kept.
      if (texto == static_cast<rpt::Expr &>(c).expression) texto = QStringLiteral("Xxxx");
      return;
    case rpt::ControlType::SysData: return;
    case rpt::ControlType::Label: texto = QStringLiteral("Xxxx"); return;
    default: return;
  }
}

void TConstructorFormato::DesconectarDatos() {
  // Kept so that ReconectarDatos can put it back. While the name is empty, the needData callback
  // decides how many records there are.
  conjuntoGuardado_ = reporte_->dataSetName;
  reporte_->dataSetName.clear();
  reporte_->tag = 1;
  reporte_->needData = [this](rpt::Report &, bool &mas) { SiguienteMuestra(nullptr, mas); };
  subDetalles_.clear();
  // Numbering starts at 2 because slot 1 counts the report's own records. A band past tag 50 gets
  // neither a slot nor a callback.
  int n = 2;
  for (const auto &b : reporte_->bands())
    if (b->type == rpt::BandType::SubDetail && n <= 50) {
      b->tag = n++;
      rpt::Band *p = b.get();
      subDetalles_.push_back(p);
      p->needData = [this, p](rpt::Band &, bool &mas) { SiguienteMuestra(p, mas); };
    }
  // The elements' own printed controls show samples; their title labels print as they are.
  for (rpt::Control *c : ControlesElementos())
    if (auto *t = ComoTexto(c)) t->onPrint = [this](rpt::Control &x, QString &s) { TextoMuestra(x, s); };
}

// Lists the elements' own controls and leaves out the title labels in Etiqueta. DesconectarDatos
// and ReconectarDatos both use it, so the same controls are hooked and released.
QList<rpt::Control *> TConstructorFormato::ControlesElementos() const {
  QList<rpt::Control *> l;
  auto de = [&](const TSeccionDesc *s) {
    for (TElementoDesc *e : s->Actuales)
      if (e->Control) l << e->Control;
  };
  for (TSeccionDesc *s : formato_->Secciones) de(s);
  for (TBandaDesc *b : formato_->Bandas)
    if (b->Seccion) de(b->Seccion.get());
  return l;
}

// Must follow a DesconectarDatos, since it restores the name saved there and releases the bands
// listed there.
void TConstructorFormato::ReconectarDatos() {
  reporte_->dataSetName = conjuntoGuardado_;
  reporte_->needData = nullptr;
  for (rpt::Band *b : subDetalles_) {
    b->needData = nullptr;
    b->tag = 0;
  }
  subDetalles_.clear();
  for (rpt::Control *c : ControlesElementos())
    if (auto *t = ComoTexto(c)) t->onPrint = nullptr;
}

rpt::RenderedReport TConstructorFormato::RenderizarMuestra() {
  ConstruirReporte();
  DesconectarDatos();
  reporte_->vocabulary = VocabularioTarsel();
  rpt::RenderedReport r;
  try {
    r = rpt::Render(*reporte_);
  } catch (...) {
    // The data set must come back even when rendering fails, or a later Grabar would be handed a
    // report without it.
    ReconectarDatos();
    throw;
  }
  ReconectarDatos();
  return r;
}

// ---- Default layouts ------------------------------------------------------------------------

bool ConstruirFormatoPredeterminado(int id, const QString &carpetaReportes, const QString &carpetaDatos,
                                    QString *error) {
  try {
    auto f = CargarModeloFormato(id, nullptr, carpetaReportes);
    // As the editor would store its grids before a layout.
    OrdenarPorCeldas(*f);
    // Declared after the model, so it is destroyed first, while the pointers its destructor clears
    // are still there.
    TConstructorFormato c(f.get(), carpetaDatos);
    if (const TBandaDesc *h = f->Hoja()) {
      c.ModoTexto = h->ModoTexto;
      c.Emulacion = h->Emulacion;
    }
    // Nothing is saved after a failed build, so a half laid out report does not reach the disk.
    if (!c.ConstruirReporte(error)) return false;
    return c.Grabar(error);
  } catch (const ETarsel &e) {
    if (error) *error = e.Texto();
    return false;
  }
}

QStringList CrearFormatosPredeterminados(const QString &carpetaReportes, const QString &carpetaDatos,
                                         QStringList *errores) {
  QStringList escritos;
  for (int id : IdsFormatos()) {
    QString cabecera = CatalogoFormatos(id);
    const QString codigo = cabecera.section(QLatin1Char(';'), 0, 0);
    // A layout whose file is already there is left alone, so calling this again writes only those
    // that are absent.
    if (QFileInfo::exists(QDir(carpetaReportes).filePath(codigo + QStringLiteral(".QR2")))) continue;
    QString error;
    // One failure does not stop the others: it is noted as the code, a colon and the error text,
    // if the caller passed a list.
    if (ConstruirFormatoPredeterminado(id, carpetaReportes, carpetaDatos, &error))
      escritos << codigo;
    else if (errores)
      *errores << codigo + QStringLiteral(": ") + error;
  }
  return escritos;
}
