/*
 * Text helpers shared by the rest of the program: padding, splitting on separators, free file
 * names, picture class names and the report catalogue. Widths are counted in characters through
 * the platform layer, not in QString units, and the padding functions build on that count. The
 * catalogue functions read one comma-separated entry per id from an embedded table and pick its
 * fields by repeated calls to ExtraerToken.
 */
#include "core/base/textos.h"

#include "core/base/tabla_cadenas.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QTextStream>
#include <algorithm>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/characters.h"

int LargoTexto(const QString &texto) { return plat::CharacterCount(texto); }

QString PrimerosCaracteres(const QString &texto, int n) { return plat::LeftCharacters(texto, n); }

bool EstaVacio(const QString &texto) { return texto.trimmed().isEmpty(); }

QString Espacios(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }

// A text already as wide as `ancho` or wider comes back whole; nothing is cut.
QString AlinearDerecha(const QString &texto, int ancho) {
  const int largo = LargoTexto(texto);
  return largo >= ancho ? texto : Espacios(ancho - largo) + texto;
}

QString AlinearIzquierda(const QString &texto, int ancho) {
  const int largo = LargoTexto(texto);
  return largo >= ancho ? texto : texto + Espacios(ancho - largo);
}

// Blanks inside the text become zeros too, not just the padding: "1 2" at width 5 gives "00102".
// Past the width they stay: "12 45 7" at width 4 gives "12045 7".
QString RellenarCeros(const QString &texto, int ancho) {
  QString r = AlinearDerecha(texto, ancho);
  // The blanks among the first `ancho` characters: a character of two units is one of them.
  const int unidades = static_cast<int>(PrimerosCaracteres(r, ancho).size());
  for (int i = 0; i < unidades; ++i)
    if (r.at(i) == QLatin1Char(' ')) r[i] = QLatin1Char('0');
  return r;
}

// With `eliminar`, the token and its separator leave `fuente`, so repeated calls walk the fields:
// "A,B" gives "A", then "B", then empty texts. A missing or empty separator makes the whole text
// the token.
QString ExtraerToken(QString &fuente, const QString &separador, bool eliminar) {
  const int pos = separador.isEmpty() ? -1 : fuente.indexOf(separador, 0, Qt::CaseSensitive);
  if (pos < 0) {
    const QString todo = fuente;
    if (eliminar) fuente.clear();
    return todo;
  }
  const QString parte = fuente.left(pos);
  if (eliminar) fuente.remove(0, pos + separador.size());
  return parte;
}

// The title is the third field, so the first two are drawn and dropped; an entry with fewer fields
// gives an empty title.
QString TituloCatalogo(const QString &entrada) {
  QString resto = entrada;
  ExtraerToken(resto, QStringLiteral(","), true);
  ExtraerToken(resto, QStringLiteral(","), true);
  return ExtraerToken(resto, QStringLiteral(","), true);
}

QString CodigoCatalogo(const QString &entrada) {
  QString resto = entrada;
  ExtraerToken(resto, QStringLiteral(","), true);
  return ExtraerToken(resto, QStringLiteral(","), true);
}

// The first match wins, so the order of the list decides between entries sharing a prefix; -1
// means none.
int BuscarPrefijo(const QStringList &lista, const QString &texto) {
  for (int i = 0; i < lista.size(); ++i)
    if (lista.at(i).startsWith(texto, Qt::CaseSensitive)) return i;
  return -1;
}

// With both ends empty nothing is appended, so an open range leaves no line.
void AgregarRango(const QString &desde, const QString &hasta, QStringList &lista,
                  const QString &etiqueta) {
  const bool hayDesde = !desde.isEmpty();
  const bool hayHasta = !hasta.isEmpty();
  if (hayDesde && hayHasta)
    lista.append(etiqueta + QStringLiteral(" Desde ") + desde + QStringLiteral(" Hasta ") + hasta);
  else if (hayDesde)
    lista.append(etiqueta + QStringLiteral(" Desde ") + desde);
  else if (hayHasta)
    lista.append(etiqueta + QStringLiteral(" Hasta ") + hasta);
}

// The first character left after the namespace is dropped whatever it is: "a::TFoo" gives "Foo".
QString NombreClaseSinT(const QString &nombreClase) {
  QString nombre = nombreClase;
  const int ns = nombre.lastIndexOf(QStringLiteral("::"));
  if (ns >= 0) nombre = nombre.mid(ns + 2);
  return nombre.mid(1);
}

QString NombreClaseSinT(const QObject *componente) {
  if (!componente) return QString();
  return NombreClaseSinT(QString::fromLatin1(componente->metaObject()->className()));
}

QString CodificarTexto(const QString &valor, const QString &clave) {
  Q_UNUSED(clave);
  return valor;
}

// Only the folder of `ruta` is used, up to its last slash of either kind. The number goes after
// the extension: if "foto.bmp" exists, "foto.bmp2" is tried next, up to 999.
QString NombreArchivoLibre(const QString &ruta, const QString &nombre) {
  const int corte = std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char('\\')));
  const QString carpeta = corte >= 0 ? ruta.left(corte) : QString();
  // Without any slash the name stays relative; a slash in first place still means the root folder.
  const QString base = carpeta.isEmpty() && corte < 0 ? nombre : carpeta + QLatin1Char('/') + nombre;
  if (!QFileInfo::exists(base)) return base;
  for (int n = 2; n <= 999; ++n) {
    const QString candidato = base + QString::number(n);
    if (!QFileInfo::exists(candidato)) return candidato;
  }
  // Every name is taken: answering one of them would overwrite another file.
  const QString ultimo = base + QStringLiteral("999");
  throw ETarsel(FormatearMensaje(TextoMensaje(1102), {ultimo}), 1102);
}

// Case is ignored, and an unknown class name counts as a bitmap.
TClaseGrafico ClaseGrafico(const QString &nombreClase) {
  const QString n = nombreClase.toUpper();
  if (n == QLatin1String("TJPEGIMAGE")) return cgJPEG;
  if (n == QLatin1String("TICON")) return cgIcono;
  if (n == QLatin1String("TMETAFILE")) return cgMetaarchivo;
  return cgBitmap;
}

QString NombreClaseGrafico(TClaseGrafico clase) {
  switch (clase) {
    case cgJPEG: return QStringLiteral("TJPEGImage");
    case cgIcono: return QStringLiteral("TIcon");
    case cgMetaarchivo: return QStringLiteral("TMetafile");
    case cgBitmap: break;
  }
  return QStringLiteral("TBitmap");
}

// A metafile has no format name here, so callers must expect an empty array.
QByteArray FormatoImagen(TClaseGrafico clase) {
  switch (clase) {
    case cgJPEG: return QByteArrayLiteral("JPEG");
    case cgIcono: return QByteArrayLiteral("ICO");
    case cgMetaarchivo: return QByteArray();
    case cgBitmap: break;
  }
  return QByteArrayLiteral("BMP");
}

namespace {

// Read once, at the first request, and kept for the rest of the run.
const QMap<int, QString> &Catalogo() {
  static const QMap<int, QString> tabla = LeerTablaCadenas(QStringLiteral(":/catalogos/reportes.txt"));
  return tabla;
}

}  // namespace

// An unknown id gives an empty entry, and so an empty title and code below.
QString CatalogoReportes(int id) { return Catalogo().value(id); }
QList<int> IdsCatalogoReportes() { return Catalogo().keys(); }
QString TituloReporte(int id) { return TituloCatalogo(CatalogoReportes(id)); }
QString CodigoReporte(int id) { return CodigoCatalogo(CatalogoReportes(id)); }

// "A", "B", "C" read "A, B y C"; one name stands alone and an empty list gives an empty text.
QString ListaConY(const QStringList &nombres) {
  if (nombres.size() < 2) return nombres.value(0);
  return nombres.mid(0, nombres.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + nombres.last();
}
