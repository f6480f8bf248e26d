/*
 * Turns catalogue lines and the saved .DDR text into one tree of sections, bands and data sets,
 * and turns that tree back into INI text. Each parser works on its own copy of a line and takes
 * fields off the front, so the order of the reads is the file format, and the writers must emit
 * the same order. CargarModeloFormato starts from a header line whose id lists lead to further
 * catalogue lines. Each section first gets its default elements and then the ones to show, from
 * the definition if it has the section, otherwise from the visible defaults. Parents own their
 * children through unique_ptr, while the links back up and to data sets are plain pointers into
 * the same tree.
 */
#include "printing/modelo_formato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/textos.h"
#include "platform/inifile.h"
#include "platform/report/report.h"
#include "printing/catalogo_formatos.h"

namespace {

// The conversion error of a malformed number.
[[noreturn]] void ErrorConversion(const QString &texto) {
  throw ETarsel(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
}

// Surrounding blanks are accepted, but an empty field is not a number and raises the error,
// quoting the text untrimmed.
int Entero(const QString &texto) {
  bool ok = false;
  const int v = texto.trimmed().toInt(&ok);
  if (!ok) ErrorConversion(texto);
  return v;
}

double Real(const QString &texto) {
  bool ok = false;
  const double v = texto.trimmed().toDouble(&ok);
  if (!ok) throw ETarsel(QStringLiteral("'%1' no es un valor numérico válido").arg(texto));
  return v;
}

// Shortens `linea` as it returns the field, so each call depends on the ones before it: dropping
// or swapping a call shifts the meaning of the fields after it.
QString TomarCampo(QString &linea, const QString &sep = QStringLiteral(";")) { return ExtraerToken(linea, sep, true); }

// An element's text fields may hold anything the editor accepts. A field with the separator,
// a quote or a line break is written between double quotes, with backslash escapes inside
// (\\ \" \n \r), so the INI line stays one line and the field comes back whole. Files
// written before carry every field bare, picture paths with their backslashes; a field counts as
// quoted only when it opens with a quote and a closing quote ends it, so those still read.
QString CampoElemento(QString &linea) {
  // `linea` is changed only once a proper closing quote is found, so on giving up, the bare read
  // below still sees the whole field. For example, "a;b";7 with its quotes yields a;b and leaves
  // 7, while "a"b;7 is read bare, quotes included.
  if (linea.startsWith(QLatin1Char('"'))) {
    QString t;
    for (int i = 1; i < linea.size(); ++i) {
      const QChar c = linea.at(i);
      // The escaped character is consumed here, so an escaped quote cannot end the field. A
      // backslash that is the very last character has nothing to escape and is kept as text.
      if (c == QLatin1Char('\\') && i + 1 < linea.size()) {
        const QChar n = linea.at(++i);
        t += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
      } else if (c == QLatin1Char('"')) {
        // A closing quote at the end of the line belongs to the last field, so nothing is left to
        // read.
        if (i + 1 == linea.size()) {
          linea.clear();
          return t;
        }
        // Removes the field and its separator together: with the quote at i, the next field starts
        // at i + 2.
        if (linea.at(i + 1) == QLatin1Char(';')) {
          linea.remove(0, i + 2);
          return t;
        }
        break;  // not a quoted field after all: read it bare
      } else {
        t += c;
      }
    }
  }
  return TomarCampo(linea);
}

// A backslash alone does not cause quoting, so a picture path is written bare with single
// backslashes; once another character forces quotes, backslashes are doubled so that CampoElemento
// can undo them. `ultimo` marks the field that ends the line, where outer blanks also need
// protecting.
QString TextoCampoElemento(const QString &t, bool ultimo) {
  const bool comillas = t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) ||
                        t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')) ||
                        (ultimo && t != t.trimmed());  // the INI reader trims the line's end
  if (!comillas) return t;
  QString q = QStringLiteral("\"");
  for (const QChar c : t) {
    // Escapes one character at a time, so the backslashes added for quotes and line breaks are not
    // themselves doubled: a"b becomes "a\"b".
    if (c == QLatin1Char('\\')) q += QStringLiteral("\\\\");
    else if (c == QLatin1Char('"')) q += QStringLiteral("\\\"");
    else if (c == QLatin1Char('\n')) q += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r')) q += QStringLiteral("\\r");
    else q += c;
  }
  return q + QLatin1Char('"');
}

// Lengths of the model's fixed text fields: a longer text is cut.
QString Cortar(const QString &t, int n) { return t.left(n); }

// Fills Actuales from the definition or from the defaults, never from both. Predeterminados and
// Titulo must be set before the call, as the caption is also the INI section name.
void LeerElementosDefinicion(TSeccionDesc &s, const plat::IniDocument &def) {
  const QStringList claves = def.keys(s.Titulo);
  // Any key counts, OPCION included. A section saved with no elements therefore comes back empty
  // instead of regaining its defaults.
  if (!claves.isEmpty()) {
    // Keys are tried from 1 up to the number of lines of the section, whatever they are.
    for (int k = 1; k <= claves.size(); ++k) {
      const QString valor = def.value(s.Titulo, QString::number(k));
      // With OPCION and two elements there are three keys, so 1, 2 and 3 are tried and the missing
      // 3 is passed over here.
      if (valor.isEmpty()) continue;
      std::unique_ptr<TElementoDesc> e;
      try {
        e = LeerElemento(valor);
      } catch (const ETarsel &) {
        e.reset();  // an unreadable line is skipped; the others load
      }
      if (!e) continue;
      e->Propietario = &s;
      // The caption is copied first because argument evaluation order is unspecified: `e` could
      // already be moved from when its caption is read.
      const QString titulo = e->Titulo;
      s.Actuales.Agregar(titulo, std::move(e));
    }
    return;
  }
  // No saved section: the visible defaults are copied, not moved, so Predeterminados stays
  // complete and changes to the layout do not reach it.
  for (TElementoDesc *d : s.Predeterminados)
    if (d->Visible) {
      auto c = d->Copia();
      c->Propietario = &s;
      const QString titulo = c->Titulo;
      s.Actuales.Agregar(titulo, std::move(c));
    }
}

// height ; title-row height ; five flags, style, width ; gap, role ; widths group
void AplicarOpcion(TSeccionDesc &s, QString v) {
  // Overwrites what the catalogue line gave. A malformed number raises out of the whole load
  // rather than leaving a half-applied section in use.
  s.Alto = Entero(TomarCampo(v));
  s.AltoTitulos = Entero(TomarCampo(v));
  for (bool &b : s.Bordes) b = EsSi(TomarCampo(v, QStringLiteral(",")));
  s.EstiloLinea = Entero(TomarCampo(v, QStringLiteral(",")));
  // The width closes the comma group, so it is read up to the semicolon; Rol below ends its group
  // the same way.
  s.AnchoLinea = Entero(TomarCampo(v));
  s.Separacion = Entero(TomarCampo(v, QStringLiteral(",")));
  s.Rol = Entero(TomarCampo(v));
  const int n = Entero(TomarCampo(v, QStringLiteral(",")));
  // Anchos has ten places, so the stored count is clamped before it drives the loop: 12 reads ten
  // widths, -1 reads none.
  s.NumColumnas = qBound(0, n, 10);
  for (int i = 0; i < s.NumColumnas; ++i) s.Anchos[i] = Entero(TomarCampo(v, QStringLiteral(",")));
}

// `linea` starts at the section's own kind. The steps at the end depend on order: defaults first,
// then the elements to show, then OPCION, which overrides the heights, borders, spacing and widths
// set from the catalogue.
std::unique_ptr<TSeccionDesc> LeerSeccion(QString linea, const plat::IniDocument &def, int origen) {
  auto s = std::make_unique<TSeccionDesc>();
  s->Origen = origen;
  s->Tipo = Entero(TomarCampo(linea));
  s->Titulo = Cortar(TomarCampo(linea), 60);
  s->Nombre = Cortar(TomarCampo(linea), 60);
  s->Padre = Cortar(TomarCampo(linea), 60);
  s->Alto = Entero(TomarCampo(linea));
  // The catalogue line carries no title-row height, so this default holds until a saved OPCION
  // gives one.
  s->AltoTitulos = 43;
  QString bordes = TomarCampo(linea);
  for (bool &b : s->Bordes) b = EsSi(TomarCampo(bordes, QStringLiteral(",")));
  s->EstiloLinea = Entero(TomarCampo(bordes, QStringLiteral(",")));
  s->AnchoLinea = Entero(TomarCampo(bordes, QStringLiteral(",")));
  // Each comma group is first cut out as a string of its own, so surplus values in it, such as
  // widths past the tenth, cannot spill into the next field.
  QString separacion = TomarCampo(linea);
  s->Separacion = Entero(TomarCampo(separacion, QStringLiteral(",")));
  s->Rol = Entero(TomarCampo(separacion, QStringLiteral(",")));
  QString anchos = TomarCampo(linea);
  const int n = Entero(TomarCampo(anchos, QStringLiteral(",")));
  s->NumColumnas = qBound(0, n, 10);
  for (int i = 0; i < s->NumColumnas; ++i) s->Anchos[i] = Entero(TomarCampo(anchos, QStringLiteral(",")));
  s->NuevaPagina = EsSi(TomarCampo(linea));
  s->Texto = Cortar(TomarCampo(linea), 100);
  QString elementos = TomarCampo(linea);
  // The defaults are a run of consecutive catalogue ids, given as count and first id: "3,500"
  // loads 500, 501 and 502.
  const int cuenta = Entero(TomarCampo(elementos, QStringLiteral(",")));
  const int primero = Entero(TomarCampo(elementos, QStringLiteral(",")));
  for (int id = primero; id < primero + cuenta; ++id) {
    // Unlike a bad line in the user's definition, a bad number in a catalogue element is not
    // caught here and stops the load.
    auto e = LeerElemento(CatalogoFormatos(id));
    if (!e) continue;  // a line whose kind is not a number is skipped
    e->Propietario = s.get();
    const QString titulo = e->Titulo;
    s->Predeterminados.Agregar(titulo, std::move(e));
  }
  LeerElementosDefinicion(*s, def);
  const QString opcion = def.value(s->Titulo, QStringLiteral("OPCION"));
  if (!opcion.isEmpty()) AplicarOpcion(*s, opcion);
  return s;
}

// The first field chooses the shape of the rest: a section for tbBanda, page settings for tbHoja.
// Any other kind comes back with just its kind and format set, and an empty key.
std::unique_ptr<TBandaDesc> LeerBandaOHoja(QString linea, const plat::IniDocument &def, TFormatoDesc *f) {
  auto b = std::make_unique<TBandaDesc>();
  b->Formato = f;
  b->Tipo = Entero(TomarCampo(linea));
  if (b->Tipo == tbBanda) {
    // The band's kind is already off the line, so what remains starts with the section's own kind,
    // as LeerSeccion expects.
    b->Seccion = LeerSeccion(linea, def, 3);
    // The address stays valid after `b` is returned and stored, because moving a unique_ptr does
    // not move the object. This link is how FormatoDueno reaches the format for a section inside a
    // band.
    b->Seccion->BandaDesc = b.get();
    b->Clave = Cortar(b->Seccion->Nombre, 40);
  } else if (b->Tipo == tbHoja) {
    b->Clave = Cortar(TomarCampo(linea), 40);
    QString guardado = def.value(QStringLiteral("OPCIONES"), b->Clave);
    if (!guardado.isEmpty()) {
      // The saved value has the kind but no key, since the key is the INI name. Dropping the kind
      // lines it up with the rest of the catalogue line, which it then replaces entirely.
      TomarCampo(guardado);  // the "2"
      linea = guardado;
    }
    QString papel = TomarCampo(linea);
    rpt::PaperSize tamano = rpt::PaperSize::Default;
    // A paper name the report engine does not know becomes 0 and is not an error.
    b->Papel = rpt::PaperSizeFromName(TomarCampo(papel, QStringLiteral(",")), &tamano) ? int(tamano) : 0;
    b->Ancho = Real(TomarCampo(papel, QStringLiteral(",")));
    b->Largo = Real(TomarCampo(papel, QStringLiteral(",")));
    QString margenes = TomarCampo(linea);
    b->MargenIzquierdo = Real(TomarCampo(margenes, QStringLiteral(",")));
    b->MargenSuperior = Real(TomarCampo(margenes, QStringLiteral(",")));
    b->MargenDerecho = Real(TomarCampo(margenes, QStringLiteral(",")));
    b->MargenInferior = Real(TomarCampo(margenes, QStringLiteral(",")));
    b->Orientacion = Entero(TomarCampo(linea));
    QString texto = TomarCampo(linea);
    b->ModoTexto = EsSi(TomarCampo(texto, QStringLiteral(",")));
    b->Emulacion = Cortar(TomarCampo(texto, QStringLiteral(",")), 60);
  }
  return b;
}

// An empty folder means the installation's reports folder, taken from the current context.
QString CarpetaReportes(const QString &carpeta) { return carpeta.isEmpty() ? Contexto().RutaReportes : carpeta; }

QString Ruta(const TFormatoDesc &f, const char *extension) {
  return QDir(f.Carpeta).filePath(f.Codigo + QLatin1String(extension));
}

// The fraction is dropped, not rounded: 215.9 is written as 215.
QString Numero(double v) { return QString::number(static_cast<long long>(v)); }  // whole millimetres

}  // namespace

// ---- Elements ------------------------------------------------------------------------------

TElementoDesc::~TElementoDesc() { LiberarControles(); }

// Each pointer is dereferenced to find its band, so the controls must still exist: release or
// destroy an element before its layout goes away. A control that is on no band is merely
// forgotten. Calling this twice is harmless, as the pointers end up null.
void TElementoDesc::LiberarControles() {
  for (rpt::Control *c : {static_cast<rpt::Control *>(Control), static_cast<rpt::Control *>(Etiqueta),
                          static_cast<rpt::Control *>(LineaColumna)})
    if (c && c->band()) c->band()->remove(c);
  Control = nullptr;
  Etiqueta = nullptr;
  LineaColumna = nullptr;
}

// Fields are copied by hand, so a new one must be added here or copies lose it. The owner is
// copied too; the caller sets it again when the copy goes to another section.
std::unique_ptr<TElementoDesc> TElementoDesc::Copia() const {
  auto c = std::make_unique<TElementoDesc>();
  c->Tipo = Tipo;
  c->Origen = Origen;
  c->Titulo = Titulo;
  c->Nombre = Nombre;
  c->Expresion = Expresion;
  c->Conjunto = Conjunto;
  c->Rotulo = Rotulo;
  c->Fuente = Fuente;
  c->Tamano = Tamano;
  c->Estilos = Estilos;
  c->Color = Color;
  c->Color2 = Color2;
  c->Alineacion = Alineacion;
  c->Columna = Columna;
  c->Fila = Fila;
  c->AnchoTitulo = AnchoTitulo;
  c->AnchoValor = AnchoValor;
  c->AltoImagen = AltoImagen;
  c->Visible = Visible;
  c->Descripcion = Descripcion;
  c->AnchoFinal = AnchoFinal;
  c->Propietario = Propietario;
  return c;
}

// The kind is not checked against the known ones; any integer is accepted. Reading order must
// match TextoElemento field for field.
std::unique_ptr<TElementoDesc> LeerElemento(const QString &texto) {
  QString linea = texto;
  bool ok = false;
  const int tipo = CampoElemento(linea).trimmed().toInt(&ok);
  if (!ok) return nullptr;
  auto e = std::make_unique<TElementoDesc>();
  e->Tipo = tipo;
  e->Origen = 1;
  e->Titulo = Cortar(CampoElemento(linea), 40);
  e->Nombre = Cortar(CampoElemento(linea), 60);
  e->Expresion = Cortar(CampoElemento(linea), 255);
  // Only expressions carry this field, so their lines have 18 fields and the others 17. Reading it
  // for another kind would put the printed text in Conjunto and shift the rest.
  if (tipo == teExpresion) e->Conjunto = Cortar(CampoElemento(linea), 50);
  e->Rotulo = Cortar(CampoElemento(linea), 100);
  e->Fuente = Cortar(CampoElemento(linea), 60);
  e->Tamano = Entero(CampoElemento(linea));
  e->Estilos = TextoAEstilos(CampoElemento(linea));
  // Colours may be left empty and then count as 0; an empty size, position or width raises the
  // conversion error.
  e->Color = EnteroOCero(CampoElemento(linea));
  e->Color2 = EnteroOCero(CampoElemento(linea));
  e->Alineacion = Entero(CampoElemento(linea));
  e->Columna = Entero(CampoElemento(linea));
  e->Fila = Entero(CampoElemento(linea));
  e->AnchoTitulo = Entero(CampoElemento(linea));
  e->AnchoValor = Entero(CampoElemento(linea));
  e->Visible = EsSi(CampoElemento(linea));
  e->Descripcion = Cortar(CampoElemento(linea), 100);
  return e;
}

// Inverse of LeerElemento. Only free text goes through the quoting, since numbers, style names and
// SI/NO cannot contain a semicolon. AltoImagen and AnchoFinal are left out, being layout results.
QString TextoElemento(const TElementoDesc &e) {
  const auto q = [](const QString &t) { return TextoCampoElemento(t, false); };
  QStringList f{QString::number(e.Tipo), q(e.Titulo), q(e.Nombre), q(e.Expresion)};
  if (e.Tipo == teExpresion) f << q(e.Conjunto);
  f << q(e.Rotulo) << q(e.Fuente) << QString::number(e.Tamano) << EstilosATexto(e.Estilos) << QString::number(e.Color)
    << QString::number(e.Color2) << QString::number(e.Alineacion) << QString::number(e.Columna)
    << QString::number(e.Fila) << QString::number(e.AnchoTitulo) << QString::number(e.AnchoValor)
    << SiNoATexto(e.Visible) << TextoCampoElemento(e.Descripcion, true);
  return f.join(QLatin1Char(';'));
}

// ---- Text helpers --------------------------------------------------------------------------

bool EsSi(const QString &texto) {
  if (texto == QLatin1String("T")) return true;
  const QString m = texto.toUpper();
  return m == QLatin1String("SI") || m == QLatin1String("S");
}

QString SiNoATexto(bool si) { return si ? QStringLiteral("SI") : QStringLiteral("NO"); }

// Names combine as bits: "fsBold,fsUnderline" gives 1 | 4 = 5. Unknown names are ignored, and
// matching is case-sensitive.
TEstilos TextoAEstilos(const QString &texto) {
  TEstilos e = 0;
  for (const QString &n : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString t = n.trimmed();
    if (t == QLatin1String("fsBold")) e |= fsBold;
    else if (t == QLatin1String("fsItalic")) e |= fsItalic;
    else if (t == QLatin1String("fsUnderline")) e |= fsUnderline;
    else if (t == QLatin1String("fsStrikeOut")) e |= fsStrikeOut;
  }
  return e;
}

QString EstilosATexto(TEstilos estilos) {
  QStringList l;
  if (estilos & fsBold) l << QStringLiteral("fsBold");
  if (estilos & fsItalic) l << QStringLiteral("fsItalic");
  if (estilos & fsUnderline) l << QStringLiteral("fsUnderline");
  if (estilos & fsStrikeOut) l << QStringLiteral("fsStrikeOut");
  return l.join(QLatin1Char(','));
}

// Only a truly empty text gives 0; a field of blanks still raises the error.
int EnteroOCero(const QString &texto) { return texto.isEmpty() ? 0 : Entero(texto); }

QString ReemplazarTexto(const QString &texto, const QString &de, const QString &a) {
  // QString::replace with an empty pattern would insert `a` around each character, so such a call
  // returns the text unchanged.
  if (de.isEmpty()) return texto;
  QString t = texto;
  return t.replace(de, a);
}

// ---- The tree -------------------------------------------------------------------------------

TFormatoDesc *TSeccionDesc::FormatoDueno() const { return BandaDesc ? BandaDesc->Formato : Formato; }

TBandaDesc *TFormatoDesc::Hoja() const {
  for (TBandaDesc *b : Bandas)
    if (b->Tipo == tbHoja) return b;
  return nullptr;
}

QString TFormatoDesc::ArchivoDefinicion() const { return Ruta(*this, ".DDR"); }
QString TFormatoDesc::ArchivoRespaldo() const { return Ruta(*this, ".DDK"); }
QString TFormatoDesc::ArchivoReporte() const { return Ruta(*this, ".QR2"); }

// Compares the band name exactly, case included, whereas the list's own Buscar goes by key, which
// for sections is the caption, and ignores case. Returns -1 when none matches.
int BuscarSeccionPorNombre(const TListaDesc<TSeccionDesc> &secciones, const QString &nombre) {
  for (int i = 0; i < secciones.Cuenta(); ++i)
    if (secciones[i]->Nombre == nombre) return i;
  return -1;
}

// Page entries have no section and are passed over. The comparison uses the section's full name,
// not the band's key, which is cut to 40 characters.
int BuscarBandaPorSeccion(const TListaDesc<TBandaDesc> &bandas, const QString &nombre) {
  for (int i = 0; i < bandas.Cuenta(); ++i)
    if (bandas[i]->Tipo == tbBanda && bandas[i]->Seccion && bandas[i]->Seccion->Nombre == nombre) return i;
  return -1;
}

// The tree is held by `f` throughout, so an exception midway frees what was built. Objects are
// linked by address as they are added, which works because the lists hold pointers and growing
// them does not move the objects.
std::unique_ptr<TFormatoDesc> CargarModeloFormato(int id, QObject *editor, const QString &carpeta) {
  QString cabecera = CatalogoFormatos(id);
  auto f = std::make_unique<TFormatoDesc>();
  f->IdCatalogo = id;
  f->Editor = editor;
  f->Carpeta = CarpetaReportes(carpeta);
  f->Codigo = Cortar(TomarCampo(cabecera), 60);
  f->Nombre = Cortar(TomarCampo(cabecera), 60);
  f->Descripcion = Cortar(TomarCampo(cabecera), 100);
  QString secciones = TomarCampo(cabecera), conjuntos = TomarCampo(cabecera), bandas = TomarCampo(cabecera);

  // Carpeta and Codigo must be set by now, as the file path is made from them.
  const plat::IniDocument def = plat::IniFile::Load(f->ArchivoDefinicion());

  // The header's lists hold catalogue ids separated by commas; each pass takes one off until the
  // list is empty.
  while (!secciones.isEmpty()) {
    auto s = LeerSeccion(CatalogoFormatos(Entero(TomarCampo(secciones, QStringLiteral(",")))), def, 0);
    s->Formato = f.get();
    const QString titulo = s->Titulo;
    f->Secciones.Agregar(titulo, std::move(s));
  }
  while (!bandas.isEmpty()) {
    auto b = LeerBandaOHoja(CatalogoFormatos(Entero(TomarCampo(bandas, QStringLiteral(",")))), def, f.get());
    const QString clave = b->Clave;
    f->Bandas.Agregar(clave, std::move(b));
  }
  // Data sets come last although their list precedes the bands' in the header, because an owner
  // may be a section or a band and both must already be loaded.
  while (!conjuntos.isEmpty()) {
    QString linea = CatalogoFormatos(Entero(TomarCampo(conjuntos, QStringLiteral(","))));
    auto d = std::make_unique<TDataSetDesc>();
    d->Formato = f.get();
    d->Tipo = Entero(TomarCampo(linea));
    if (d->Tipo == 1) {
      d->Propietario = TomarCampo(linea);
      d->Componente = Cortar(TomarCampo(linea), 60);
      d->Tabla = Cortar(TomarCampo(linea), 20);
      d->Indice = Cortar(TomarCampo(linea), 20);
      d->Maestro = Cortar(TomarCampo(linea), 60);
      // The catalogue separates field names with "/" because ";" would end the field: "A/B" is
      // stored as "A;B".
      d->CamposMaestro = Cortar(ReemplazarTexto(TomarCampo(linea), QStringLiteral("/"), QStringLiteral(";")), 120);
      d->CamposDetalle = Cortar(ReemplazarTexto(TomarCampo(linea), QStringLiteral("/"), QStringLiteral(";")), 120);
      // The owner is tried as the main report, a section caption, a section name and then a band's
      // section name, and the first match wins. With no match the data set stays in the list,
      // linked to no section. If two name the same owner, the later one is linked.
      if (d->Propietario == QLatin1String("*")) {
        f->ConjuntoPrincipal = d.get();
      } else if (TSeccionDesc *s = f->Secciones.Buscar(d->Propietario)) {
        s->ConjuntoDatos = d.get();
      } else if (int i = BuscarSeccionPorNombre(f->Secciones, d->Propietario); i >= 0) {
        f->Secciones[i]->ConjuntoDatos = d.get();
      } else if (int j = BuscarBandaPorSeccion(f->Bandas, d->Propietario); j >= 0) {
        f->Bandas[j]->Seccion->ConjuntoDatos = d.get();
      }
    }
    const QString componente = d->Componente;
    f->ConjuntosDatos.Agregar(componente, std::move(d));
  }
  // The three roles go by position in the header's list, not by name; with fewer sections the
  // remaining pointers stay null.
  if (f->Secciones.Cuenta() > 0) f->Encabezado = f->Secciones[0];
  if (f->Secciones.Cuenta() > 1) f->Lineas = f->Secciones[1];
  if (f->Secciones.Cuenta() > 2) f->Pie = f->Secciones[2];
  return f;
}

// Elements at rows and columns (1,2), (0,5), (1,0) become (0,5), (1,0), (1,2). Those sharing a
// cell keep their order. Loading and saving do not sort, so call this before saving if the stored
// order should follow the grid.
void OrdenarPorCeldas(TSeccionDesc &s) {
  s.Actuales.Ordenar([](const TElementoDesc &a, const TElementoDesc &b) {
    return a.Fila != b.Fila ? a.Fila < b.Fila : a.Columna < b.Columna;
  });
}

void OrdenarPorCeldas(TFormatoDesc &f) {
  for (TSeccionDesc *s : f.Secciones) OrdenarPorCeldas(*s);
  for (TBandaDesc *b : f.Bandas)
    if (b->Seccion) OrdenarPorCeldas(*b->Seccion);
}

// Writes the main sections and then the page entries, in the layout that AplicarOpcion,
// LeerElemento and LeerBandaOHoja read back. A change to the order here must be made there too.
QString TextoDefinicion(const TFormatoDesc &f) {
  QStringList l;
  for (TSeccionDesc *s : f.Secciones) {
    l << QLatin1Char('[') + s->Titulo + QLatin1Char(']');
    QStringList bordes;
    for (bool b : s->Bordes) bordes << SiNoATexto(b);
    bordes << QString::number(s->EstiloLinea) << QString::number(s->AnchoLinea);
    QStringList anchos{QString::number(s->NumColumnas)};
    for (int i = 0; i < s->NumColumnas; ++i) anchos << QString::number(s->Anchos[i]);
    // Written even for a section without elements, so the section has a key and the next load
    // respects its empty layout.
    l << QStringLiteral("OPCION=%1;%2;%3;%4,%5;%6")
             .arg(s->Alto)
             .arg(s->AltoTitulos)
             .arg(bordes.join(QLatin1Char(',')))
             .arg(s->Separacion)
             .arg(s->Rol)
             .arg(anchos.join(QLatin1Char(',')));
    // Numbered from 1 without gaps, because the reader tries keys only up to the section's number
    // of lines.
    int k = 1;
    for (TElementoDesc *e : s->Actuales) l << QString::number(k++) + QLatin1Char('=') + TextoElemento(*e);
    l << QString();
  }
  l << QStringLiteral("[OPCIONES]");
  for (TBandaDesc *b : f.Bandas) {
    if (b->Tipo != tbHoja) continue;
    // A paper number outside the engine's range is written as size 0, so the cast value stays
    // within the known sizes.
    const QString papel =
        rpt::PaperSizeName(static_cast<rpt::PaperSize>(b->Papel >= 0 && b->Papel < rpt::kPaperSizeCount ? b->Papel : 0));
    l << QStringLiteral("%1=2;%2,%3,%4;%5,%6,%7,%8;%9;%10,%11")
             .arg(b->Clave, papel, Numero(b->Ancho), Numero(b->Largo), Numero(b->MargenIzquierdo),
                  Numero(b->MargenSuperior), Numero(b->MargenDerecho), Numero(b->MargenInferior))
             .arg(b->Orientacion)
             .arg(SiNoATexto(b->ModoTexto), b->Emulacion);
  }
  return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void GrabarModeloFormato(const TFormatoDesc &f) {
  const QString ddr = f.ArchivoDefinicion(), ddk = f.ArchivoRespaldo();
  // The new definition is written whole beside the old one before anything is moved, so a
  // failed write never costs the user the design already saved.
  QSaveFile nuevo(ddr);
  const QByteArray bytes = TextoDefinicion(f).toUtf8();
  // A short write counts as a failure too, so a full disk cannot pass for success. Cancelling
  // discards the temporary file and leaves the existing definition alone.
  if (!nuevo.open(QIODevice::WriteOnly) || nuevo.write(bytes) != bytes.size()) {
    nuevo.cancelWriting();
    throw ETarsel(QStringLiteral("No se puede crear el archivo \"%1\"").arg(QDir::toNativeSeparators(ddr)));
  }
  // The oldest definition is the one kept: a .DDK already there stays as it is.
  if (QFileInfo::exists(ddr) && !QFileInfo::exists(ddk)) QFile::copy(ddr, ddk);
  // Committing replaces the old file, so the backup copy has to be made before this step.
  if (!nuevo.commit())
    throw ETarsel(QStringLiteral("No se puede crear el archivo \"%1\"").arg(QDir::toNativeSeparators(ddr)));
}
