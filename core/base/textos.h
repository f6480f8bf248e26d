#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// Small text routines shared by the whole program. None of them keeps state.

// The characters of a text as a person counts them (Unicode code points): an emoji or a CJK
// ideograph beyond the basic plane is one, though QString holds it as two UTF-16 units. Field
// sizes, widths and columns are all counted so.
int LargoTexto(const QString &texto);
// The first n characters of the text (all of it when shorter), never half of one.
QString PrimerosCaracteres(const QString &texto, int n);

// True when the text is empty once leading and trailing blanks are removed.
bool EstaVacio(const QString &texto);
// n blanks (none for n <= 0).
QString Espacios(int n);
// Blanks added on the left (AlinearDerecha) or right (AlinearIzquierda) up to the width in
// characters; a text as long as the width or longer comes back unchanged.
QString AlinearDerecha(const QString &texto, int ancho);
QString AlinearIzquierda(const QString &texto, int ancho);
// AlinearDerecha to the width, then every blank among the first `ancho` characters becomes "0".
// A longer text keeps its length ("12 345", 3 -> "120345").
QString RellenarCeros(const QString &texto, int ancho);

// The names as a sentence lists them: "A", "A y B", "A, B y C".
QString ListaConY(const QStringList &nombres);

// The part of `fuente` before the first occurrence of `separador` (compared exactly; it may be
// longer than one character), or the whole text when it does not occur. With `eliminar`, that
// part and the separator are taken off `fuente` (which becomes empty when there was no
// separator). The one tokenizer of the string-table catalogues and comma-separated settings.
QString ExtraerToken(QString &fuente, const QString &separador, bool eliminar);

// Catalogue entries "<n>,<CODE>,<title>": the title (third field) and the code (second field).
QString TituloCatalogo(const QString &entrada);
QString CodigoCatalogo(const QString &entrada);

// Index of the first item that begins with `texto` (case-sensitive); -1 for an empty list or
// no match. An empty text matches the first item.
int BuscarPrefijo(const QStringList &lista, const QString &texto);

// Adds "<etiqueta> Desde <desde> Hasta <hasta>" (or the half that is given) to the list of a
// report's filter descriptions; nothing when neither bound is given.
void AgregarRango(const QString &desde, const QString &hasta, QStringList &lista,
                  const QString &etiqueta);

// The object's class name without its first letter ("TFacturaVenta" -> "FacturaVenta"), any
// namespace dropped; empty for no object. The class must declare Q_OBJECT, or the name of its
// nearest such base is answered.
QString NombreClaseSinT(const QObject *componente);
// The same for a class name given as text.
QString NombreClaseSinT(const QString &nombreClase);

// The encoding step of every text read from or written to the users table. The table holds
// plain text, so the value comes back unchanged and the key is not used.
QString CodificarTexto(const QString &valor, const QString &clave);

// A file name that does not exist yet: the folder of `ruta` (before its last separator), then
// `nombre`, then 2, 3, ... 999 appended while a file of that name exists. When even the 999th
// exists, raises ETarsel (message 1102) rather than answer a name that is taken.
QString NombreArchivoLibre(const QString &ruta, const QString &nombre);

// The picture kinds that product photos and layouts record by class name.
enum TClaseGrafico { cgBitmap, cgJPEG, cgIcono, cgMetaarchivo };
// "TJPEGIMAGE", "TBITMAP", "TICON", "TMETAFILE" (any case); any other name is the bitmap.
TClaseGrafico ClaseGrafico(const QString &nombreClase);
// The stored class name of a kind ("TBitmap", "TJPEGImage", "TIcon", "TMetafile").
QString NombreClaseGrafico(TClaseGrafico clase);
// The image format to hand to QImageReader/QImageWriter ("BMP", "JPEG", "ICO"); empty for the
// metafile, which is read by content.
QByteArray FormatoImagen(TClaseGrafico clase);

// The report catalogue: entries 4096-5070, one per built-in report or document layout,
// "<n>,<CODE>,<title>". The layout file is "<reports folder>/<CODE>.QR2".
QString CatalogoReportes(int id);
// The ids of the catalogue, in order.
QList<int> IdsCatalogoReportes();
// Shortcuts for TituloCatalogo/CodigoCatalogo of an entry given by id.
QString TituloReporte(int id);
QString CodigoReporte(int id);
