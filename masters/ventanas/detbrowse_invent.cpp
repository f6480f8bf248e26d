/*
 * Lays out a read-only pane of captions and boxes and fills it from three tables: the product row,
 * the name of its category and its photo. AbrirDetalle opens the tables that are still closed and
 * passes the key to MostrarDetalle, which moves Inventario to the product. MostrarRegistro and
 * MostrarPrecios then read that current row, so the search has to come before them. The stored
 * prices are shown as they are, while the figures with tax and discount come from
 * CalcularPreciosDetalle.
 */
#include "masters/ventanas/detbrowse_invent.h"

#include <QGridLayout>
#include <QImage>
#include <QPixmap>
#include <utility>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/textos.h"
#include "masters/productos.h"
#include "masters/utiles.h"

namespace {

// These captions pair by index with kPrecios, the list of price fields read into the same rows, so
// the two must keep one order.
const char *const kTitulosPrecios[5] = {"Máximo", "Oferta", "Mayor", "Mínimo", "Empaque"};

// Read-only alone would still let Tab or a click put the cursor in the box; without a focus policy
// the keyboard stays where it was.
QLineEdit *CajaSoloLectura(QWidget *padre, int ancho) {
  auto *e = new QLineEdit(padre);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setFixedWidth(ancho);
  return e;
}

QLineEdit *CajaMonto(QWidget *padre) {
  QLineEdit *e = CajaSoloLectura(padre, 90);
  e->setAlignment(Qt::AlignRight);
  return e;
}

// Money as the product form shows it: thousands separators and two decimals.
QString ConMiles(double x) { return FormatearMensaje(QStringLiteral("%n"), {x}); }

}  // namespace

TDetBrowse_Invent::TDetBrowse_Invent(QWidget *owner) : TFDetBrowse(owner) {
  contenido_ = new QWidget;
  auto *g = new QGridLayout(contenido_);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(3);
  int fila = 0;
  auto etiqueta = [&](const char *texto, int f, int c) { g->addWidget(new QLabel(QString::fromUtf8(texto), contenido_), f, c); };

  etiqueta("Categoría", fila, 0);
  ECategoria = CajaSoloLectura(contenido_, 200);
  g->addWidget(ECategoria, fila++, 1, 1, 3);
  etiqueta("Referencia", fila, 0);
  EReferencia = CajaSoloLectura(contenido_, 140);
  g->addWidget(EReferencia, fila, 1);
  etiqueta("Marca", fila, 2);
  EMarca = CajaSoloLectura(contenido_, 120);
  g->addWidget(EMarca, fila++, 3);
  etiqueta("Unidad", fila, 0);
  EUnidad = CajaSoloLectura(contenido_, 140);
  g->addWidget(EUnidad, fila, 1);
  etiqueta("Unidad detallado", fila, 2);
  EUnidadDetallado = CajaSoloLectura(contenido_, 120);
  g->addWidget(EUnidadDetallado, fila++, 3);
  etiqueta("Costo actual", fila, 0);
  ECosto = CajaMonto(contenido_);
  g->addWidget(ECosto, fila, 1);
  etiqueta("Cantidad", fila, 2);
  ECantidad = CajaMonto(contenido_);
  g->addWidget(ECantidad, fila++, 3);
  etiqueta("Unidades detalladas", fila, 0);
  EUnidades = CajaMonto(contenido_);
  g->addWidget(EUnidades, fila, 1);
  etiqueta("% Impuesto", fila, 2);
  EImpuesto = CajaMonto(contenido_);
  g->addWidget(EImpuesto, fila++, 3);
  etiqueta("% Descuento", fila, 0);
  EDescuento = CajaMonto(contenido_);
  g->addWidget(EDescuento, fila++, 1);

  CBCompuesto = new QCheckBox(QStringLiteral("Compuesto"), contenido_);
  CBSerializado = new QCheckBox(QStringLiteral("Serializado"), contenido_);
  CBFraccionado = new QCheckBox(QStringLiteral("Producto Fraccionado"), contenido_);
  // A check box has no read-only state, so mouse and focus are both cut off. Disabling it would
  // also stop the user, but would grey the mark that is meant to be read.
  for (QCheckBox *c : {CBCompuesto, CBSerializado, CBFraccionado}) {
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->setFocusPolicy(Qt::NoFocus);
  }
  g->addWidget(CBCompuesto, fila, 0);
  g->addWidget(CBSerializado, fila, 1);
  g->addWidget(CBFraccionado, fila++, 2, 1, 2);

  etiqueta("Sin Impuesto", fila, 1);
  etiqueta("Impuesto Incluido", fila++, 2);
  for (int i = 0; i < 5; ++i) {
    etiqueta(kTitulosPrecios[i], fila, 0);
    SinImpuesto[i] = CajaMonto(contenido_);
    ConImpuesto[i] = CajaMonto(contenido_);
    g->addWidget(SinImpuesto[i], fila, 1);
    g->addWidget(ConImpuesto[i], fila++, 2);
  }
  etiqueta("Precio con Descuento ->", fila, 0);
  EDescontado = CajaMonto(contenido_);
  EDescontadoConImpuesto = CajaMonto(contenido_);
  g->addWidget(EDescontado, fila, 1);
  g->addWidget(EDescontadoConImpuesto, fila++, 2);

  // fila is 14 by now, so the photo starts at row 14 - 7 = 7, the row of the two tax captions, and
  // its six rows end at 12, the last of the five prices. A row added between those captions and
  // this point needs the offset changed.
  Foto = new QLabel(contenido_);
  Foto->setFixedSize(160, 120);
  Foto->setFrameShape(QFrame::Box);
  Foto->setAlignment(Qt::AlignCenter);
  // The photo stands beside the prices.
  g->addWidget(Foto, fila - 7, 3, 6, 1, Qt::AlignRight | Qt::AlignTop);

  // The content is sized from its layout first, so that AnchoDetalle records its natural width.
  contenido_->adjustSize();
  ZonaDetalle->setWidget(contenido_);
  AnchoDetalle = contenido_->width();
}

// Tables already open are kept, so a later call only moves to the new key. Inventario is opened
// last: if one of the others raises a DataError, it is not reached, and a pane that never opened
// it stays blank.
void TDetBrowse_Invent::AbrirDetalle(const QString &clave) {
  TFDetBrowse::AbrirDetalle(clave);
  // The pane's own read-only tables, beside the lookup's.
  const QString carpeta = Contexto().RutaDatos;
  try {
    for (auto [tabla, nombre] : {std::pair{&Categorias, "TBCATEGO"}, {&Fotos, "TBINVFOTO"}, {&Inventario, "TBINVENT"}}) {
      if (tabla->isOpen()) continue;
      tabla->setFolder(carpeta);
      tabla->setTableName(QString::fromLatin1(nombre));
      tabla->open();
    }
  } catch (const plat::DataError &) {
    return;
  }
  MostrarDetalle(clave);
}

void TDetBrowse_Invent::MostrarDetalle(const QString &clave) {
  if (!Inventario.isOpen()) return;
  if (!Inventario.findKey({clave})) return;
  MostrarRegistro();
  MostrarPrecios();
}

void TDetBrowse_Invent::MostrarRegistro() {
  auto texto = [this](const char *campo) { return Inventario.field(NombreCampoAlmacenado(QString::fromUtf8(campo))).asString(); };
  auto real = [this](const char *campo) { return Inventario.field(QString::fromUtf8(campo)).asFloat(); };
  const QString categoria = texto("Categoría");
  // A closed table or an unknown code empties the box, so the category of the product shown before
  // does not stay behind.
  ECategoria->setText(Categorias.isOpen() && Categorias.findKey({categoria}) ? Categorias.field("Nombre").asString()
                                                                              : QString());
  EReferencia->setText(texto("Referencia"));
  EMarca->setText(texto("Marca"));
  EUnidad->setText(texto("Unidad"));
  // The table's field name really has this spelling, unlike the caption beside the box.
  EUnidadDetallado->setText(texto("Unidad detllado"));
  ECosto->setText(ConMiles(real("Costo actual")));
  ECantidad->setText(ConMiles(real("Cantidad")));
  EUnidades->setText(ConMiles(real("Unidades")));
  EImpuesto->setText(ConMiles(real("Impuesto")));
  EDescuento->setText(ConMiles(real("% Descuento")));
  // The marks are stored as text and count as set when they begin with T; "F" or an empty field
  // clears the box.
  CBCompuesto->setChecked(texto("Compuesto").startsWith(QLatin1Char('T')));
  CBSerializado->setChecked(texto("Serial").startsWith(QLatin1Char('T')));
  CBFraccionado->setChecked(texto("Fraccionado").startsWith(QLatin1Char('T')));
  for (int i = 0; i < 5; ++i) SinImpuesto[i]->setText(ConMiles(real(kPrecios[i])));

  // The pixmap stays null when there is no photo or it cannot be decoded, and setting a null
  // pixmap below wipes the previous product's picture.
  QPixmap foto;
  if (Fotos.isOpen() && Fotos.findKey({Inventario.field("Id").asString()})) {
    const QByteArray datos = Fotos.field("Foto").asBlob();
    const QByteArray formato = FormatoImagen(ClaseGrafico(Fotos.field("Tipo de foto").asString()));
    // The stored kind serves as a hint for the decoder. If that fails, the second call lets Qt
    // recognise the bytes by themselves, so a kind that does not match its data need not hide the
    // photo.
    QImage imagen = QImage::fromData(datos, formato.isEmpty() ? nullptr : formato.constData());
    if (imagen.isNull()) imagen = QImage::fromData(datos);
    if (!imagen.isNull()) foto = QPixmap::fromImage(imagen.scaled(Foto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  Foto->setPixmap(foto);
}

// Needs Inventario on the wanted row. With a maximum price of 100, a tax of 16.5 and a discount of
// 10, the boxes show 116.50 with tax, 90.00 after the discount and 104.85 after both.
void TDetBrowse_Invent::MostrarPrecios() {
  if (!Inventario.isOpen() || Inventario.isEmpty()) return;
  std::array<double, 5> precios{};
  for (int i = 0; i < 5; ++i) precios[i] = Inventario.field(QString::fromUtf8(kPrecios[i])).asFloat();
  const TPreciosDetalle r = CalcularPreciosDetalle(precios, Inventario.field("Impuesto").asFloat(),
                                                   Inventario.field("% Descuento").asFloat());
  for (int i = 0; i < 5; ++i) ConImpuesto[i]->setText(ConMiles(r.ConImpuesto[i]));
  EDescontado->setText(ConMiles(r.ConDescuento));
  EDescontadoConImpuesto->setText(ConMiles(r.ConDescuentoEImpuesto));
}
