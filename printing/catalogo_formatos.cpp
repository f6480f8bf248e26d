/*
 * Builds, on first use, a map from id to a semicolon-separated line describing the default print
 * formats of sales and purchase documents. Each row of kFormatos gives ConstruirFormato the fixed
 * ids and sizes of one format, from which it writes data sets, bands, sections, elements and a
 * header line naming them. Elements are collected in lists whose order decides their ids, then
 * found again by title to receive a cell, a width or another caption. Adding, removing or
 * reordering titles therefore moves ids, and the counts in kFormatos must follow.
 */
#include "printing/catalogo_formatos.h"

#include <QMap>
#include <QStringList>

// The catalogue is compiled in. Its header, data-set, band, page and section lines are written
// out below as they stand; the 1,415 element lines of the main sections follow from the caption
// lists of each kind of document and the cells each format shows by default, so they are built
// here once, each under its own id.
namespace {

// One printable item before it becomes text. The defaults describe a hidden table field in Arial
// 10 with no cell, so a builder sets just what differs. titulo is the key by which Buscar finds
// the element; rotulo is the caption and may be changed freely without breaking that lookup.
struct Elemento {
  int tipo = 2;
  QString titulo, nombre, expresion, conjunto, rotulo;
  QString fuente = QStringLiteral("Arial");
  int tamano = 10;
  QString estilos;
  int alineacion = 0, columna = 0, fila = 0, anchoRotulo = -1, anchoValor = -1;
  bool visible = false;
};

// Joins the fields in a fixed order, with the empty last one leaving a closing semicolon. A hidden
// Flete of TRVTAS_Tabla becomes "2;Flete;;TRVTAS_Tabla.Flete;Flete;Arial;10;;0;0;0;0;0;-1;-1;NO;".
// Nothing is escaped, so a semicolon inside a title or expression would shift every field after
// it.
QString LineaElemento(const Elemento &e) {
  QStringList f{QString::number(e.tipo), e.titulo, e.nombre, e.expresion};
  if (e.tipo == 3) f << e.conjunto;
  f << e.rotulo << e.fuente << QString::number(e.tamano) << e.estilos << QStringLiteral("0")
    << QStringLiteral("0") << QString::number(e.alineacion) << QString::number(e.columna)
    << QString::number(e.fila) << QString::number(e.anchoRotulo) << QString::number(e.anchoValor)
    << QString::fromLatin1(e.visible ? "SI" : "NO") << QString();
  return f.join(QLatin1Char(';'));
}

// The column name falls back to the title when campo is empty. "Emisión" alone reads the column
// Emisión, while "Código de Cliente" with "Cliente" reads Cliente and keeps the longer title as
// its caption.
Elemento ElementoCampo(const QString &titulo, const QString &tabla, const QString &campo = QString()) {
  Elemento e;
  e.titulo = titulo;
  e.expresion = tabla + QLatin1Char('.') + (campo.isEmpty() ? titulo : campo);
  e.rotulo = titulo;
  return e;
}

// The n-th element (from 0) of that caption.
Elemento &Buscar(QList<Elemento> &l, const QString &titulo, int n = 0) {
  // The counter drops only on a matching title, because && skips its right side otherwise; n = 1
  // thus returns the second element of that title. The reference points into the list and must not
  // be used after elements are added to it.
  for (Elemento &e : l)
    if (e.titulo == titulo && n-- == 0) return e;
  // A title that is not in the list ends the program, so a misspelt or renamed title shows up as
  // soon as the catalogue is first built.
  qFatal("catalogue: no element %s", qPrintable(titulo));
}

// Places an element at its cell, shown.
Elemento &Ubicar(QList<Elemento> &l, const QString &titulo, int columna, int fila, int n = 0) {
  // The title stays as it was, so the same element can be placed or looked up again later. The
  // returned reference lets callers chain a caption, size or width onto the placement.
  Elemento &e = Buscar(l, titulo, n);
  e.columna = columna;
  e.fila = fila;
  e.visible = true;
  return e;
}

// Serves both as the title given in Encabezamiento and as the key for placing the element, so the
// two cannot drift apart.
const QString kPago = QStringLiteral("Tipo de Pago (Muestra CREDITO ó CONTADO)");

QString PagoFactura(const QString &tabla) {
  return QStringLiteral("IF(%1.Tipo documento = 'FCN', 'CONTADO', 'CREDITO')").arg(tabla);
}

// Returns and purchases have no cash type of their own ('FCN' is a sales invoice's): the
// document's own credit part tells, so a cash purchase or return prints CONTADO.
QString PagoPorCredito(const QString &tabla) {
  // A credit part of 0 prints CONTADO; 100 prints CREDITO, even if part of the document was paid
  // in cash.
  return QStringLiteral("IF(%1.Crédito <= 0, 'CONTADO', 'CREDITO')").arg(tabla);
}

// Company name, logo, number, payment kind (when given), then the header table's columns.
QList<Elemento> Encabezamiento(bool pie, const QString &tabla, const QString &numero, const QString &pago,
                               const QList<QPair<QString, QString>> &columnas) {
  // The order of the appends fixes the ids. With a first id of 8351, the company name is 8351, the
  // logo 8352, the number 8353 and the payment kind 8354, and the 38 columns follow from 8355.
  // Without a payment kind the columns move up one id and the total falls from 42 to 41.
  QList<Elemento> l;
  Elemento empresa;
  empresa.tipo = 4;
  empresa.titulo = QStringLiteral("Nombre de la Empresa");
  empresa.expresion = QStringLiteral("8");
  empresa.tamano = 14;
  empresa.estilos = QStringLiteral("fsBold");
  // Header and footer get the same elements, but the footer's company name stays hidden, as do the
  // footer's other elements until they are given a cell.
  if (!pie) {
    empresa.columna = empresa.fila = 1;
    empresa.visible = true;
  }
  l << empresa;
  Elemento logo;
  logo.tipo = 6;
  logo.titulo = QStringLiteral("(LOGO)");
  logo.expresion = QStringLiteral("8");
  l << logo;
  l << ElementoCampo(numero, tabla, QStringLiteral("Documento"));
  // Type 3 because the text is computed by an expression over the header table and not read from
  // one column; the table is therefore named in conjunto. Its caption is a single blank, since the
  // printed word speaks for itself.
  if (!pago.isEmpty()) {
    Elemento p;
    p.tipo = 3;
    p.titulo = kPago;
    p.expresion = pago;
    p.conjunto = tabla;
    p.rotulo = QStringLiteral(" ");
    p.anchoRotulo = 350;
    l << p;
  }
  for (const auto &c : columnas) l << ElementoCampo(c.first, tabla, c.second);
  return l;
}

// Gives 38 pairs of title and column, where an empty column means the same name as the title. Only
// the total's title and column and the credit title vary between formats. If credito is "Contado",
// the list holds that title twice, and a lookup without an index finds the first.
QList<QPair<QString, QString>> ColumnasVenta(const QString &total, const QString &campoTotal,
                                             const QString &credito) {
  QList<QPair<QString, QString>> c;
  for (const char *t : {"Orden de Compra", "Emisión", "Vencimiento"}) c << qMakePair(QString::fromUtf8(t), QString());
  c << qMakePair(QStringLiteral("Código de Cliente"), QStringLiteral("Cliente"));
  for (const char *t : {"Nombre Cliente", "R.I.F.", "N.I.T.", "Dirección", "Teléfono", "Fax", "Hora", "Depósito",
                        "Total Items", "Flete", "Descuento items", "Descuento"})
    c << qMakePair(QString::fromUtf8(t), QString());
  c << qMakePair(total, campoTotal);
  for (const char *t : {"Impuesto", "Total Operación", "Tipo impuesto", "Base imponible", "Impuesto fiscal", "Contado"})
    c << qMakePair(QString::fromUtf8(t), QString());
  c << qMakePair(credito, QString());
  for (const char *t : {"Efectivo", "Cheque", "Cheque Número", "Tarjeta", "Tarjeta Código", "Tarjeta Número",
                        "Retención", "Vendedor", "Nombre Vendedor", "Nota", "Documento Cancelado",
                        "Tipo documento cancelado", "Número recibo", "Usuario"})
    c << qMakePair(QString::fromUtf8(t), QString());
  return c;
}

// Also 38 pairs, so sales and purchase headers have equal element counts. "Código de Proveedor"
// and "Total" are the two titles that read a column of another name, Proveedor and Total Factura.
QList<QPair<QString, QString>> ColumnasCompra() {
  QList<QPair<QString, QString>> c;
  for (const char *t : {"Orden de Compra", "Emisión", "Vencimiento"}) c << qMakePair(QString::fromUtf8(t), QString());
  c << qMakePair(QStringLiteral("Código de Proveedor"), QStringLiteral("Proveedor"));
  for (const char *t : {"Nombre Proveedor", "R.I.F.", "N.I.T.", "Dirección", "Teléfono", "Fax", "Hora", "Depósito",
                        "Total Items", "Flete", "Descuento"})
    c << qMakePair(QString::fromUtf8(t), QString());
  c << qMakePair(QStringLiteral("Total"), QStringLiteral("Total Factura"));
  for (const char *t : {"Impuesto", "Total Operación", "Tipo impuesto", "Base imponible", "Impuesto fiscal",
                        "Sin Derecho a Crédito", "Contado", "Crédito", "Efectivo", "Cheque", "Retención",
                        "Cheque Número", "Costo", "% Impuesto", "Nota", "Documento Cancelado",
                        "Tipo documento cancelado", "Número nota débito", "Status", "Usuario", "Modificado",
                        "Reservado"})
    c << qMakePair(QString::fromUtf8(t), QString());
  return c;
}

// Gives 42 elements, the linN of every sales row in kFormatos. The literals are UTF-8 and must be
// decoded as such, or the accented titles would not match the ones used for placing.
QList<Elemento> LineasVenta(const QString &tabla) {
  QList<Elemento> l;
  for (const char *t : {"Documento", "Tipo documento", "Orden", "Cliente", "Fecha", "Hora", "Id Producto",
                        "Id Categoría", "Referencia", "Depósito", "Ubicación", "Descripción", "Marca", "Unidad",
                        "Cantidad", "Precio", "Total", "Total Sin Imp.", "Impuesto", "% Impuesto",
                        "Tipo impuesto", "Base imponible", "Impuesto fiscal", "Ajuste precio", "Ajuste impuesto",
                        "Tipo Precio", "Descuento", "% Descuento", "Descuento en cantidad",
                        "% Descuento en cantidad", "Factor cambio", "Vendedor", "Comisión", "% Comisión",
                        "Cantidad Devuelta", "Cargado de documento", "Cargado de tipo documento",
                        "Cargado de orden", "Status", "Usuario", "Modificado", "Reservado"})
    l << ElementoCampo(QString::fromUtf8(t), tabla);
  // Row 1 is set on hidden elements too, while their column stays 0 until Columna places them.
  for (Elemento &e : l) e.fila = 1;
  return l;
}

// Gives 37 elements, the linN of the purchase rows. The title "Precio" reads the column Costo, so
// purchase lines are placed under the same title as sales lines but print the cost.
QList<Elemento> LineasCompra(const QString &tabla) {
  QList<Elemento> l;
  const QList<QPair<const char *, const char *>> c = {
      {"Documento", ""}, {"Tipo documento", ""}, {"Codigo de Proveedor", "Proveedor"}, {"Orden", ""},
      {"Fecha", ""}, {"Hora", ""}, {"Id Producto", ""}, {"Id Categoría", ""}, {"Referencia", ""},
      {"Depósito", ""}, {"Ubicación", ""}, {"Descripción", ""}, {"Marca", ""}, {"Unidad", ""},
      {"Cantidad", ""}, {"Precio", "Costo"}, {"Total", ""}, {"Impuesto", ""}, {"% Impuesto", ""},
      {"Tipo impuesto", ""}, {"Base imponible", ""}, {"Impuesto fiscal", ""}, {"Factor cambio", ""},
      {"Costo Anterior", ""}, {"Cantidad devuelta", ""}, {"Carga de documento", ""},
      {"Carga de tipo documento", ""}, {"Carga de tipo documento", ""}, {"Carga de orden", ""},
      {"Status", ""}, {"Precio máximo nuevo", ""}, {"Precio oferta nuevo", ""}, {"Precio mayor nuevo", ""},
      {"Precio mínimo nuevo", ""}, {"Usuario", ""}, {"Modificado", ""}, {"Reservado", ""}};
  for (const auto &p : c) l << ElementoCampo(QString::fromUtf8(p.first), tabla, QString::fromUtf8(p.second));
  for (Elemento &e : l) e.fila = 1;
  return l;
}

// A column of the lines section: both widths are the column's width.
void Columna(QList<Elemento> &l, const QString &titulo, int columna, int ancho, int alineacion = 0) {
  // Buscar compares whole titles, so "Total" does not pick up "Total Sin Imp.". The row is set to
  // 1 here; a caller that wants another row must change it afterwards.
  Elemento &e = Ubicar(l, titulo, columna, 1);
  e.anchoRotulo = e.anchoValor = ancho;
  e.alineacion = alineacion;
}

// These numbers are written into the element lines as they stand, so renumbering them changes the
// text of the catalogue.
enum Alin { kIzq = 0, kDer = 1, kCen = 2 };

// One row per format. The first ids and counts (encN and encPrimero, and so on) state where a
// section's elements lie and must agree with the lists built later. conjuntos and bandas are first
// ids of consecutive ranges. A zero in seriales, partes or serialesPartes means the format has no
// such band; subtotal is set in every row.
struct Formato {
  int id;
  const char *codigo, *nombre, *descripcion;
  bool venta, temporal;
  int secciones[3];
  int encGap; const char *encAnchos; int encN, encPrimero;
  int linGap; const char *linAnchos; int linN, linPrimero;
  int pieGap, pieRol; const char *pieAnchos; int pieN, piePrimero;
  int conjuntos, bandas;
  int seriales, partes, serialesPartes, subtotal;
};

// FACTURAV shows the layout of ids: section 8350 owns elements 8351 to 8392, section 8394 owns
// 8395 to 8436, and section 8438 owns 8439 to 8480. Serials then take 8481 and 8482, parts 8483 to
// 8485, part serials 8490 and the subtotal 8495. Its five data sets fill 8001 to 8005, so its
// bands can start at 8006. A range that grows must not reach the next one.
const Formato kFormatos[] = {
    {8000, "FACTURAV", "Factura de Venta", "Factura de Venta de contado o crédito", true, false,
     {8350, 8394, 8438}, 45, "530,525,899", 42, 8351, 45, "251,881,140,280,280", 42, 8395,
     45, 2, "677,640,702", 42, 8439, 8001, 8006, 8481, 8483, 8490, 8495},
    {8020, "PRESUPV", "Presupuesto de Venta", "Presupuesto de venta", true, true,
     {8550, 8593, 8636}, 50, "530,460,1016", 41, 8551, 48, "251,969,140,239,245", 42, 8594,
     34, 2, "677,589,583", 41, 8637, 8021, 8024, 0, 8680, 0, 8678},
    {8040, "NOTENTV", "Nota de Entrega de Venta", "Nota de Entrega de Venta", true, true,
     {8750, 8793, 8836}, 50, "530,600,880", 41, 8751, 34, "251,980,123,239,239", 42, 8794,
     34, 2, "677,560,741", 41, 8837, 8041, 8046, 8878, 8883, 8890, 8895},
    {8060, "DEVOLV", "Devoluciones de Venta", "Devoluciones de Venta de contado o crédito", true, false,
     {8950, 8993, 9036}, 45, "530,490,1004", 42, 8951, 48, "251,974,140,239,257", 42, 8994,
     5, 2, "677,640,661", 42, 9037, 8061, 8066, 9079, 9083, 9090, 9095},
    {8080, "FACTURAC", "Factura de Compras", "Recepción de Facturas de Compras", false, false,
     {9150, 9193, 9234}, 37, "530,422,1084", 42, 9151, 42, "251,986,140,251,222", 37, 9194,
     42, 2, "677,640,732", 42, 9235, 8081, 8084, 9278, 0, 0, 9280},
    {8100, "ORDCMP", "Orden de Compra", "Orden de Compra", false, true,
     {9350, 9393, 9434}, 45, "589,430,888", 41, 9351, 45, "251,974,134,245,216", 37, 9394,
     45, 2, "677,640,732", 41, 9435, 8101, 8103, 0, 0, 0, 9478},
    {8120, "NOTENTC", "Recepción de Nota de Entrega", "Recepción de Notas de Entrega", false, true,
     {9550, 9593, 9634}, 45, "510,420,1105", 41, 9551, 42, "251,969,140,251,216", 37, 9594,
     1, 2, "677,640,732", 41, 9635, 8121, 8124, 9678, 0, 0, 9680},
    {8140, "DEVOLC", "Devoluciones de Compra", "Devoluciones de Compras", false, false,
     {9750, 9793, 9834}, 48, "500,600,910", 42, 9751, 42, "251,1009,140,263,233", 37, 9794,
     42, 2, "677,640,732", 42, 9835, 8141, 8144, 9878, 0, 0, 9880},
    {8160, "FACTVCRD", "Factura de Venta (Modelo a Crédito)", "Factura de Venta (Modelo a Crédito)", true, false,
     {9950, 9994, 10038}, 45, "530,525,899", 42, 9951, 45, "251,881,140,280,280", 42, 9995,
     45, 2, "677,640,702", 42, 10039, 8161, 8166, 10081, 10083, 10090, 10095},
    {8180, "FACTPV", "Factura de Punto de Venta", "Factura de Venta", true, false,
     {10150, 10194, 10238}, 5, "572,134,105", 42, 10151, 26, "101,224,60,128,25", 42, 10195,
     5, 1, "53,29,624", 42, 10239, 8181, 8186, 10281, 10283, 10290, 10295},
    {8200, "FACPVCRD", "Factura de Punto de Venta (Modelo a Crédito)", "Factura de Venta (Modelo a Crédito)", true,
     false, {10350, 10394, 10438}, 5, "572,134,105", 42, 10351, 26, "101,224,60,128,25", 42, 10395,
     5, 1, "53,29,624", 42, 10439, 8201, 8206, 10481, 10483, 10490, 10495},
};

// Puts the number of columns in front of their widths: "530,525,899" becomes "3,530,525,899".
// Counting them here keeps the number right when the list changes.
QString Anchos(const char *lista) {
  const QString l = QString::fromLatin1(lista);
  return QString::number(l.split(QLatin1Char(',')).size()) + QLatin1Char(',') + l;
}

// The last field tells where the section's elements are, as count and first id, for instance
// "42,8351". Callers put "1;" in front for the extra bands; the three main sections are stored
// without it.
QString LineaSeccion(int tipo, const QString &titulo, const QString &nombre, const QString &padre, int alto,
                     const QString &bordes, const QString &separacion, const QString &anchos,
                     const QString &nueva, int n, int primero) {
  return QStringList{QString::number(tipo), titulo, nombre, padre, QString::number(alto), bordes, separacion,
                     anchos, nueva, QString(), QStringLiteral("%1,%2").arg(n).arg(primero)}
             .join(QLatin1Char(';')) +
         QLatin1Char(';');
}

// Both ends are included, so a range of five starting at 8001 is asked for as 8001 to 8005. If
// hasta is below desde the list is empty.
QList<int> Rango(int desde, int hasta) {
  QList<int> l;
  for (int i = desde; i <= hasta; ++i) l << i;
  return l;
}

QString Ids(const QList<int> &ids) {
  QStringList s;
  for (int i : ids) s << QString::number(i);
  return s.join(QLatin1Char(','));
}

// The totals of a sales format's footer, right-aligned in their cells.
void UbicarPieVenta(QList<Elemento> &l, const QString &codigo, bool pv) {
  // On the ticket the six totals go one under another in column 3, rows 1 to 6, in the order
  // written. The row counter advances with each placement, so inserting a title pushes the later
  // ones down.
  if (pv) {
    int fila = 1;
    for (const char *t : {"Descuento", "Total", "Impuesto", "Total Operación", "Contado", "Crédito"}) {
      Elemento &e = Ubicar(l, QString::fromUtf8(t), 3, fila++);
      e.alineacion = kDer;
      e.anchoValor = 300;
    }
  } else {
    // The quote's footer has "Contado" in the place of "Crédito", so no element carries the latter
    // title. Skipping it below also keeps Buscar from ending the program.
    const bool presupuesto = codigo == "PRESUPV";
    // Title, column, row and which element of that title to take, counted from 0.
    const QList<std::tuple<const char *, int, int, int>> celdas = {
        {"Flete", 1, 1, 0}, {"Descuento", 1, 2, 0}, {"Total", 3, 1, 0}, {"Impuesto", 3, 2, 0},
        {"Total Operación", 3, 3, 0}, {"Contado", 3, 4, 0}, {"Crédito", 3, 5, 0}};
    for (const auto &[t, c, r, n] : celdas) {
      // A quote has no credit part: its second "Contado" (the credit column) is not shown,
      // or both would print in one cell.
      if (presupuesto && QLatin1String(t) == QLatin1String("Crédito")) continue;
      Elemento &e = Ubicar(l, QString::fromUtf8(t), c, r, n);
      e.alineacion = kDer;
      e.anchoValor = 300;
    }
    // Just the caption changes. The footer element keeps the title "Total", unlike the header,
    // where this format gives the element another title from the start.
    if (codigo == "NOTENTV") Buscar(l, QStringLiteral("Total")).rotulo = QStringLiteral("Total Nota de Entrega");
  }
}

// The default elements of a sales format's header (or footer) section, with its shown cells.
QList<Elemento> ElementosEncabezadoVenta(const Formato &f, bool pie) {
  const QString codigo = QString::fromLatin1(f.codigo);
  QList<Elemento> l;
  // The temporal flag of the format chooses the table, and with it the prefix of every field
  // expression in the section.
  const QString tabla = f.temporal ? QStringLiteral("TRTVTAS_Tabla") : QStringLiteral("TRVTAS_Tabla");
  QString numero = QStringLiteral("Factura No."), pago = PagoFactura(tabla);
  QString total = QStringLiteral("Total"), campoTotal = QStringLiteral("Total Factura"),
          credito = QStringLiteral("Crédito");
  // Each branch adjusts the titles and columns before the list is built, since they end up inside
  // the expressions. Clearing pago removes the payment element, which is why quotes and delivery
  // notes count 41 elements and the others 42.
  if (codigo == "PRESUPV") {
    numero = QStringLiteral("Presupuesto No.");
    pago.clear();
    campoTotal = pie ? QStringLiteral("Total factura") : QStringLiteral("Total");
    if (pie) credito = QStringLiteral("Contado");
  } else if (codigo == "NOTENTV") {
    numero = QStringLiteral("Nota de Entrega No.");
    pago.clear();
    if (!pie) {
      total = QStringLiteral("Total Nota de Entrega");
      campoTotal = QStringLiteral("Total");
    }
  } else if (codigo == "DEVOLV") {
    numero = pie ? QStringLiteral("Devolución") : QStringLiteral("Devolución No.");
    if (!pie) pago = PagoPorCredito(QStringLiteral("TRVTAS_Tabla"));
    if (pie) campoTotal = QStringLiteral("Total factura");
  }
  l = Encabezamiento(pie, tabla, numero, pago, ColumnasVenta(total, campoTotal, credito));
  const bool pv = codigo == "FACTPV" || codigo == "FACPVCRD";
  // Starts at 1 to leave out the company name. In the header its size is set separately below; in
  // the footer it is hidden.
  if (pv)  // the point-of-sale ticket prints small throughout
    for (int i = 1; i < l.size(); ++i) l[i].tamano = 8;
  if (pie) {
    // The footer is complete here. What follows places header cells, and some of it looks for the
    // payment title, which not every format has.
    UbicarPieVenta(l, codigo, pv);
    return l;
  }
  // The code and the name stand side by side on one row under the single caption "Cliente". With
  // conRotulo the name keeps its own caption as well.
  auto cliente = [&](int fila, bool conRotulo) {
    Ubicar(l, QStringLiteral("Código de Cliente"), 1, fila).rotulo = QStringLiteral("Cliente");
    Elemento &n = Ubicar(l, QStringLiteral("Nombre Cliente"), 2, fila);
    if (!conRotulo) n.rotulo.clear();
  };
  auto vendedor = [&](int fila) {
    Ubicar(l, QStringLiteral("Vendedor"), 1, fila);
    Ubicar(l, QStringLiteral("Nombre Vendedor"), 2, fila).rotulo.clear();
  };
  // Looks the element up by the same variable that titled it, so a format's number text can be
  // changed above without touching the placement.
  auto numeroEn = [&](int c, int r, int tamano) -> Elemento & {
    Elemento &e = Ubicar(l, numero, c, r);
    e.tamano = tamano;
    e.estilos = QStringLiteral("fsBold");
    return e;
  };
  auto rifNit = [&](int fila) {
    Ubicar(l, QStringLiteral("R.I.F."), 1, fila);
    Ubicar(l, QStringLiteral("N.I.T."), 2, fila);
  };
  // The ticket uses column 1 alone, rows 2 to 7 under the company name, and values get 350 where
  // they are set.
  if (pv) {
    Buscar(l, QStringLiteral("Nombre de la Empresa")).tamano = 8;
    numeroEn(1, 2, 8).anchoValor = 350;
    Elemento &p = Ubicar(l, kPago, 1, 3);
    p.anchoRotulo = 100;  // a blank caption: it must not push the column's values off the ticket
    p.anchoValor = 350;
    // The dates get the same width as the number and the payment kind above them.
    Ubicar(l, QStringLiteral("Emisión"), 1, 4).anchoValor = 350;
    Ubicar(l, QStringLiteral("Vencimiento"), 1, 5).anchoValor = 350;
    Ubicar(l, QStringLiteral("Código de Cliente"), 1, 6).rotulo = QStringLiteral("Cliente");
    Ubicar(l, QStringLiteral("Vendedor"), 1, 7);
  } else if (codigo == "PRESUPV") {
    // Without a payment kind, the dates move up to rows 3 and 4, directly under the number.
    numeroEn(3, 2, 14);
    Ubicar(l, QStringLiteral("Emisión"), 3, 3);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 4);
    cliente(4, false);
    rifNit(5);
    Ubicar(l, QStringLiteral("Dirección"), 1, 6);
    vendedor(7);
  } else if (codigo == "NOTENTV") {
    // Its long caption leaves the number the room of a smaller print.
    numeroEn(3, 2, 10);
    Ubicar(l, QStringLiteral("Emisión"), 3, 3);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 4);
    cliente(5, true);
    rifNit(6);
    Ubicar(l, QStringLiteral("Dirección"), 1, 7);
    vendedor(9);
  } else if (codigo == "DEVOLV") {
    // Number, payment kind and dates fill rows 2 to 5 of column 3, while the client block starts
    // at row 4 of columns 1 and 2. No two elements share a cell, which is the rule to keep when
    // moving a row.
    numeroEn(3, 2, 14);
    Ubicar(l, kPago, 3, 3).tamano = 14;
    Ubicar(l, QStringLiteral("Emisión"), 3, 4);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 5);
    cliente(4, false);
    rifNit(5);
    Ubicar(l, QStringLiteral("Dirección"), 1, 6);
    vendedor(8);
  } else {  // FACTURAV, FACTVCRD
    // The same right-hand column as for returns, but the client block starts one row higher:
    // client 3, tax numbers 4, address 5 and seller 7, with row 6 left empty.
    numeroEn(3, 2, 14);
    Ubicar(l, kPago, 3, 3).tamano = 14;
    Ubicar(l, QStringLiteral("Emisión"), 3, 4);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 5);
    cliente(3, false);
    rifNit(4);
    Ubicar(l, QStringLiteral("Dirección"), 1, 5);
    vendedor(7);
  }
  return l;
}

// The default elements of a purchase format's header (or footer) section, with its shown cells.
QList<Elemento> ElementosEncabezadoCompra(const Formato &f, bool pie) {
  const QString codigo = QString::fromLatin1(f.codigo);
  QList<Elemento> l;
  const QString tabla = f.temporal ? QStringLiteral("TRTCMPS_Tabla") : QStringLiteral("TRCMPS_Tabla");
  // The expression is built with the table just chosen. Orders and delivery notes clear it below
  // and so have 41 elements; invoices and returns keep it and have 42.
  QString numero = QStringLiteral("Factura No."), pago = PagoPorCredito(tabla);
  if (codigo == "DEVOLC") {
    numero = QStringLiteral("Devolución No.");
  } else if (codigo == "ORDCMP") {
    numero = QStringLiteral("Orden de Compra No.");
    pago.clear();
  } else if (codigo == "NOTENTC") {
    numero = pie ? QStringLiteral("Recepción de Nota de Entrega Mo.")
                 : QStringLiteral("Recepción de Nota de Entrega No.");
    pago.clear();
  }
  l = Encabezamiento(pie, tabla, numero, pago, ColumnasCompra());
  if (pie) {
    // Column 1 holds rows 1 to 4 and column 3 rows 2 to 5. All eight titles come from
    // ColumnasCompra and exist in every purchase format, so no case needs to be skipped.
    const QList<std::tuple<const char *, int, int>> celdas = {
        {"Total Items", 1, 1}, {"Descuento", 1, 2}, {"Flete", 1, 3}, {"Total", 1, 4},
        {"Impuesto", 3, 2},    {"Total Operación", 3, 3}, {"Contado", 3, 4}, {"Crédito", 3, 5}};
    for (const auto &[t, c, r] : celdas) {
      Elemento &e = Ubicar(l, QString::fromUtf8(t), c, r);
      e.alineacion = kDer;
      e.anchoValor = 350;
    }
    return l;
  }
  auto numeroEn = [&](int c, int r, int tamano) -> Elemento & {
    Elemento &e = Ubicar(l, numero, c, r);
    e.tamano = tamano;
    e.estilos = QStringLiteral("fsBold");
    return e;
  };
  // Takes three rows from fila on: code and name, then the two tax numbers, then the address. A
  // call with 4 fills rows 4, 5 and 6 of the first two columns.
  auto proveedor = [&](int fila) {
    Ubicar(l, QStringLiteral("Código de Proveedor"), 1, fila).rotulo = QStringLiteral("Proveedor");
    Ubicar(l, QStringLiteral("Nombre Proveedor"), 2, fila).rotulo.clear();
    Ubicar(l, QStringLiteral("R.I.F."), 1, fila + 1);
    Ubicar(l, QStringLiteral("N.I.T."), 2, fila + 1);
    Ubicar(l, QStringLiteral("Dirección"), 1, fila + 2);
  };
  if (codigo == "FACTURAC") {
    // The caption changes after the lookup; the title remains "Factura No.", as numero has it.
    numeroEn(3, 2, 12).rotulo = QStringLiteral("Factura de Compra No.");
    Ubicar(l, kPago, 3, 3).tamano = 12;
    // The dates begin at row 5, not 4, which leaves the third cell of row 4 free for the wide
    // provider name.
    Ubicar(l, QStringLiteral("Emisión"), 3, 5);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 6);
    proveedor(4);
    // The provider's name and address reach into the empty cells beside them (the third column
    // of the name's row, the second of the address's): a printer's ten characters to the inch
    // wrap them on hardly more lines than the page does, so that an invoice whose page holds its
    // lines prints them on one sheet too.
    Buscar(l, QStringLiteral("Nombre Proveedor")).anchoValor = 900;
    Buscar(l, QStringLiteral("Dirección")).anchoValor = 660;
  } else if (codigo == "ORDCMP") {
    numeroEn(3, 2, 12);
    Ubicar(l, QStringLiteral("Emisión"), 3, 3);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 4);
    // The block starts at row 5, below the due date in row 4, and both name and address keep their
    // default widths.
    proveedor(5);
  } else if (codigo == "NOTENTC") {
    numeroEn(3, 2, 10);
    Ubicar(l, QStringLiteral("Emisión"), 3, 3);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 4);
    proveedor(4);
    // As the invoice's: the address reaches into the empty cell beside it (the name stands
    // beside the due date and keeps its cell).
    Buscar(l, QStringLiteral("Dirección")).anchoValor = 630;
  } else {  // DEVOLC
    // The number is one row lower than in the other purchase formats, so the payment kind and the
    // dates follow in rows 4 to 6. The provider block at 5 therefore has the issue date on its
    // first row.
    numeroEn(3, 3, 10).rotulo = QStringLiteral("Devolución de Compra No.");
    Ubicar(l, kPago, 3, 4).tamano = 14;
    Ubicar(l, QStringLiteral("Emisión"), 3, 5);
    Ubicar(l, QStringLiteral("Vencimiento"), 3, 6);
    proveedor(5);
    // As the invoice's: the address reaches into the empty cell beside it (the name stands
    // beside the issue date and keeps its cell).
    Buscar(l, QStringLiteral("Dirección")).anchoValor = 800;
  }
  return l;
}

// The default elements of the header (or footer) section of a format, with its shown cells.
QList<Elemento> ElementosEncabezado(const Formato &f, bool pie) {
  return f.venta ? ElementosEncabezadoVenta(f, pie) : ElementosEncabezadoCompra(f, pie);
}

// Widths (tenths of a millimetre) that hold the longest values at the lines' font: a product
// code of 15 characters, a quantity to 9,999.99 and an amount to 9,999,999.99, at 10 points
// on letter paper and 8 on the ticket. The description takes what is left and wraps.
constexpr int kCodigoCarta = 350, kCantidadCarta = 165, kImporteCarta = 245;
// The ticket's width comes from its two columns and the gap between them: 280 + 21 + 265 = 566.
// Changing one of these also changes the room the parts band divides.
constexpr int kCodigoTicket = 280, kDescripcionTicket = 265, kCantidadTicket = 160, kImporteTicket = 180;
// Letter paper between the margins, less the 8-pixel gap after each column (21 tenths).
constexpr int kAnchoCarta = 1918, kHueco = 21;
// The ticket between its margins.
constexpr int kAnchoTicket = kCodigoTicket + kHueco + kDescripcionTicket;

// Starts from the full list of hidden line fields and shows a few of them as columns. The list is
// not shortened, because the hidden elements hold ids too.
QList<Elemento> ElementosLineas(const Formato &f) {
  const QString codigo = QString::fromLatin1(f.codigo);
  if (!f.venta) {
    QList<Elemento> l = LineasCompra(f.temporal ? QStringLiteral("TRTICMPS_Tabla") : QStringLiteral("TRICMPS_Tabla"));
    // The description gets the rest of the page: 1918 - 5 x 21 - 350 - 165 - 2 x 245 = 808. Five
    // gaps stand for five columns, so a further column needs its own width and gap subtracted
    // here.
    const int descripcion = kAnchoCarta - 5 * kHueco - kCodigoCarta - kCantidadCarta - 2 * kImporteCarta;
    Columna(l, QStringLiteral("Id Producto"), 1, kCodigoCarta);
    Columna(l, QStringLiteral("Descripción"), 2, descripcion);
    Columna(l, QStringLiteral("Cantidad"), 3, kCantidadCarta, kCen);
    Columna(l, QStringLiteral("Precio"), 4, kImporteCarta, kDer);
    Columna(l, QStringLiteral("Total"), 5, kImporteCarta, kDer);
    return l;
  }
  QList<Elemento> l = LineasVenta(f.temporal ? QStringLiteral("TRTIVTAS_Tabla") : QStringLiteral("TRIVTAS_Tabla"));
  if (codigo == "FACTPV" || codigo == "FACPVCRD") {
    // 57 mm of paper: the quantity and the amount on one row, the code and the description
    // (which wraps) under them.
    for (Elemento &e : l) e.tamano = 8;
    // Columna puts an element in row 1, so the code and the description are moved to row 2 after
    // their calls; the other way round, the move would be undone.
    Columna(l, QStringLiteral("Cantidad"), 1, kCodigoTicket, kDer);
    // Found by title, so the shorter caption does not hinder later lookups of "Cantidad".
    Buscar(l, QStringLiteral("Cantidad")).rotulo = QStringLiteral("Cant.");
    Columna(l, QStringLiteral("Total"), 2, kDescripcionTicket, kDer);
    Columna(l, QStringLiteral("Id Producto"), 1, kCodigoTicket);
    Buscar(l, QStringLiteral("Id Producto")).fila = 2;
    Buscar(l, QStringLiteral("Id Producto")).rotulo = QStringLiteral("Cod.");
    Columna(l, QStringLiteral("Descripción"), 2, kDescripcionTicket);
    Buscar(l, QStringLiteral("Descripción")).fila = 2;
    return l;
  }
  // Six columns here, the discount being the extra one: 1918 - 6 x 21 - 350 - 165 - 3 x 245 = 542.
  // That is 266 less than on purchases, one amount and one gap.
  const int descripcion = kAnchoCarta - 6 * kHueco - kCodigoCarta - kCantidadCarta - 3 * kImporteCarta;
  Columna(l, QStringLiteral("Id Producto"), 1, kCodigoCarta);
  Columna(l, QStringLiteral("Descripción"), 2, descripcion);
  Columna(l, QStringLiteral("Cantidad"), 3, kCantidadCarta, kCen);
  Columna(l, QStringLiteral("Precio"), 4, kImporteCarta, kDer);
  Columna(l, QStringLiteral("Descuento"), 5, kImporteCarta, kDer);
  Columna(l, QStringLiteral("Total"), 6, kImporteCarta, kDer);
  return l;
}

// Ids must be unique across all formats. The assertion holds in debug builds; without it a second
// line under the same id silently replaces the first.
void Poner(QMap<int, QString> &c, int id, const QString &linea) {
  Q_ASSERT(!c.contains(id));
  c.insert(id, linea);
}

// Element i of the list gets the id primero + i, which is where the list order turns into ids.
void PonerElementos(QMap<int, QString> &c, int primero, const QList<Elemento> &l) {
  for (int i = 0; i < l.size(); ++i) Poner(c, primero + i, LineaElemento(l[i]));
}

// The band of a line's serials and its elements; the band's line.
QString BandaSeriales(QMap<int, QString> &c, const Formato &f, bool pv, const QString &sinBordes) {
  // The band hangs under Items, the lines section, and announces two elements from f.seriales on,
  // the same two stored at the end. Its elements go into the map here, but the band line is
  // returned, as its own id depends on its position among the bands.
  const QString banda = QStringLiteral("1;") + LineaSeccion(8, QStringLiteral("Seriales por Linea"), QStringLiteral("Seriales"),
                                                QStringLiteral("Items"), 48, sinBordes, QStringLiteral("0,1"),
                                                QStringLiteral("2,200,-1"), QStringLiteral("NO"), 2, f.seriales);
  Elemento etiqueta;
  etiqueta.tipo = 1;
  etiqueta.titulo = QStringLiteral("Etiqueta Seriales");
  etiqueta.rotulo = QStringLiteral("Seriales");
  etiqueta.columna = etiqueta.fila = 1;
  etiqueta.anchoRotulo = etiqueta.anchoValor = 190;  // within its column, clear of the numbers
  etiqueta.visible = true;
  if (!f.venta) etiqueta.alineacion = kDer;
  // Copied once the label is complete, so size, row, visibility and type carry over. On purchases
  // the label is right-aligned, which is why the numbers set their alignment back to the left.
  Elemento numeros = etiqueta;
  numeros.titulo = QStringLiteral("(Seriales)");
  numeros.nombre = QStringLiteral("NumeroSeriales");
  numeros.columna = 2;
  numeros.alineacion = kIzq;
  numeros.anchoRotulo = numeros.anchoValor = 250;
  if (pv) {
    // A serial takes the ticket's whole width: the numbers go under their label.
    etiqueta.tamano = numeros.tamano = 8;
    // Label in row 1 and numbers in row 2 of the same column.
    numeros.columna = 1;
    numeros.fila = 2;
  }
  PonerElementos(c, f.seriales, {etiqueta, numeros});
  return banda;
}

// The band of a composite's parts and its elements; the band's line.
QString BandaPartes(QMap<int, QString> &c, const Formato &f, bool pv, const QString &sinBordes) {
  const QString codigo = QString::fromLatin1(f.codigo);
  const bool presupuesto = codigo == "PRESUPV";
  const bool ancha = codigo == "FACTURAV" || presupuesto;
  // The ticket value is a placeholder width for building the list; the ticket branch further down
  // replaces it with descripcionParteTicket.
  const int descripcionParte = pv ? kDescripcionTicket : ancha ? 790 : 618;
  // The band's columns hold the quantity and the description, so that the amount after them
  // starts where the description ends.
  // The ticket's parts take one row each, as on letter paper: a kit and its parts must fit the
  // short page together, or the parts would print on a page without their line.
  const int descripcionParteTicket = kAnchoTicket - kCantidadTicket - kImporteTicket - 2 * kHueco;
  // On the ticket the description gets 566 - 160 - 180 - 2 x 21 = 184, and the columns are 181,
  // 205 and 180, together exactly 566. On letter paper the wide formats give 186 and 811, each a
  // field's width plus the gap of 21.
  const QString columnasPartes =
      pv ? QStringLiteral("3,%1,%2,%3").arg(kCantidadTicket + kHueco).arg(descripcionParteTicket + kHueco).arg(kImporteTicket)
         : QStringLiteral("3,%1,%2,0").arg(kCantidadCarta + kHueco).arg(descripcionParte + kHueco);
  const QString banda = QStringLiteral("1;") + LineaSeccion(8, QStringLiteral("Partes de compuesto"), QStringLiteral("PartesItem"),
                                                QStringLiteral("Items"), 48, sinBordes, QStringLiteral("0,1"),
                                                columnasPartes, QStringLiteral("NO"), 3, f.partes);
  // The title is empty, so the column name has to be passed: "Cantidad" gives
  // TRIVPART_Tabla.Cantidad. Having no title, these elements are reached by index and not through
  // Buscar.
  auto parte = [](const QString &campo, int columna, int ancho, int alineacion) {
    Elemento e = ElementoCampo(QString(), QStringLiteral("TRIVPART_Tabla"), campo);
    e.rotulo.clear();
    e.columna = columna;
    e.fila = 1;
    e.anchoRotulo = e.anchoValor = ancho;
    e.alineacion = alineacion;
    e.visible = true;
    return e;
  };
  // Three elements, the count announced in the band line above. Their order matters to the indexes
  // used for the ticket.
  QList<Elemento> partes = {parte(QStringLiteral("Cantidad"), 1, kCantidadCarta, kCen),
                            parte(QStringLiteral("Descripción"), 2, descripcionParte, kIzq),
                            parte(QStringLiteral("Total"), 4, kImporteCarta, kDer)};
  if (pv) {
    // Quantity, description (which wraps) and amount, at the ticket's size.
    for (Elemento &e : partes) e.tamano = 8;
    partes[0].anchoRotulo = partes[0].anchoValor = kCantidadTicket;
    partes[0].alineacion = kDer;
    partes[1].anchoRotulo = partes[1].anchoValor = descripcionParteTicket;
    // The ticket's third column has a real width and takes the amount; on letter paper that column
    // has width 0 and the amount stands in the fourth.
    partes[2].columna = 3;
    partes[2].anchoRotulo = partes[2].anchoValor = kImporteTicket;
  }
  PonerElementos(c, f.partes, partes);
  return banda;
}

// Writes every line of one format. The data sets and bands are gathered in lists first, because
// their number depends on the format and the header line at the end must name exactly the ids that
// were used. The tests on seriales, partes and the format code decide what is present, so the
// ranges in kFormatos must leave room for the largest case.
void ConstruirFormato(QMap<int, QString> &c, const Formato &f) {
  const QString codigo = QString::fromLatin1(f.codigo);
  const bool presupuesto = codigo == "PRESUPV", orden = codigo == "ORDCMP";
  const QString principal = f.venta ? (f.temporal ? QStringLiteral("TRTVTAS_Tabla") : QStringLiteral("TRVTAS_Tabla"))
                                    : (f.temporal ? QStringLiteral("TRTCMPS_Tabla") : QStringLiteral("TRCMPS_Tabla"));
  const QString lineas = f.venta ? (f.temporal ? QStringLiteral("TRTIVTAS_Tabla") : QStringLiteral("TRIVTAS_Tabla"))
                                 : (f.temporal ? QStringLiteral("TRTICMPS_Tabla") : QStringLiteral("TRICMPS_Tabla"));
  // Cuts the name at the underscore: "TRTVTAS_Tabla" gives the table "TRTVTAS". The names passed
  // here all contain one.
  auto tabla = [](const QString &componente) { return componente.left(componente.indexOf(QLatin1Char('_'))); };
  // Purchases are also linked by Proveedor, so that documents of two suppliers with the same
  // number and type do not mix their lines.
  const QString enlace = f.venta ? QStringLiteral("Documento/Tipo documento")
                                 : QStringLiteral("Documento/Tipo documento/Proveedor");

  // Data sets: main table, lines, serials (where present), parts, part serials (where present).
  QStringList conjuntos;
  conjuntos << QStringLiteral("1;*;%1;%2;;;;").arg(principal, tabla(principal));
  // The link fields appear twice, through the repeated %4, once for each side of the relation. For
  // a sales invoice both are "Documento/Tipo documento".
  conjuntos << QStringLiteral("1;Lineas;%1;%2;;%3;%4;%4").arg(lineas, tabla(lineas), principal, enlace);
  // Quotes and purchase orders have no serials, in agreement with the zeros in the seriales field
  // of their rows.
  if (!presupuesto && !orden) conjuntos << QStringLiteral("1;;TRSERIAL_Tabla;TRSERIAL;;;;");
  if (f.venta) {
    conjuntos << QStringLiteral("1;PartesItem;TRIVPART_Tabla;TRIVPART;;%1;Documento/Tipo documento/Orden;"
                                "Documento/Tipo documento/Orden")
                     .arg(lineas);
    // Part serials hang from the parts, and the parts from the lines, each link adding one more
    // key field: Orden for the parts, Linea for their serials.
    if (!presupuesto)
      conjuntos << QStringLiteral("1;SerialesPartes;TRSERPARTES_Tabla;TRSERPARTES;;TRIVPART_Tabla;"
                                  "Documento/Tipo documento/Orden/Linea;Documento/Tipo documento/Orden/Linea");
  }
  // Ids are consecutive with no gap for an absent set. A quote has three sets, 8021 to 8023, and
  // its bands start at 8024.
  for (int i = 0; i < conjuntos.size(); ++i) Poner(c, f.conjuntos + i, conjuntos[i]);

  // Extra bands, then the page.
  const QString sinBordes = QStringLiteral("NO,NO,NO,NO,NO,1,1");
  QStringList bandas;
  // The detail band comes first and has no elements, hence the count and first id of 0.
  bandas << QStringLiteral("1;") + LineaSeccion(3, orden ? QStringLiteral("Detalle por Orden de Compra")
                                                         : QStringLiteral("Detalle por Factura"),
                                                QStringLiteral("Detalle"), QString(), 1, sinBordes,
                                                QStringLiteral("0,1"), QStringLiteral("0"), QStringLiteral("SI"), 0, 0);
  const bool pv = codigo == "FACTPV" || codigo == "FACPVCRD";
  // A band that is left out takes no id, so the following ones move up. An invoice has six
  // entries, 8006 to 8011; a purchase order has three, 8103 to 8105.
  if (f.seriales) bandas << BandaSeriales(c, f, pv, sinBordes);
  if (f.partes) bandas << BandaPartes(c, f, pv, sinBordes);
  if (f.serialesPartes) {
    bandas << QStringLiteral("1;") + LineaSeccion(8, QStringLiteral("Seriales de Partes"), QStringLiteral("SerialesPartes"),
                                                  QStringLiteral("PartesItem"), 48, sinBordes, QStringLiteral("0,1"),
                                                  QStringLiteral("2,200,-1"), QStringLiteral("NO"), 1, f.serialesPartes);
    // Title and caption differ: "S/N " identifies the element and "Serial " is what stands before
    // the number.
    Elemento e = ElementoCampo(QStringLiteral("S/N "), QStringLiteral("TRSERPARTES_Tabla"), QStringLiteral("Serial"));
    e.rotulo = QStringLiteral("Serial ");
    e.columna = e.fila = 1;
    e.anchoRotulo = e.anchoValor = 618;
    e.visible = true;
    if (pv) {
      // Its caption, then the serial to the ticket's edge.
      e.tamano = 8;
      e.anchoRotulo = -1;
      e.anchoValor = kAnchoTicket;
    }
    PonerElementos(c, f.serialesPartes, {e});
  }
  {
    // The spacing of the subtotal band is the one part of it that depends on the format; the band
    // itself exists in all of them.
    const QString separacion = codigo == "FACTURAV" ? QStringLiteral("1,0")
                               : presupuesto        ? QStringLiteral("0,1,1")
                                                    : QStringLiteral("0,1");
    bandas << QStringLiteral("1;") + LineaSeccion(4, QStringLiteral("Sub Total por Página"), QStringLiteral("SubTotal"),
                                                  QString(), 50, sinBordes, separacion, QStringLiteral("1,-1"),
                                                  QStringLiteral("NO"), 1, f.subtotal);
    // A computed element: it sums the Total column of the format's own lines table, such as
    // SUM(TRIVTAS_Tabla.Total), and names Items, the lines section, as its data set.
    Elemento e;
    e.tipo = 3;
    e.titulo = QStringLiteral("SubTotal por Página");
    e.nombre = QStringLiteral("iSubTotal1");
    e.expresion = QStringLiteral("SUM(%1.Total)").arg(lineas);
    e.conjunto = QStringLiteral("Items");
    e.rotulo = QStringLiteral("Sub Total por Página");
    e.alineacion = kDer;
    e.columna = e.fila = 1;
    e.visible = true;
    if (pv) e.tamano = 8;
    PonerElementos(c, f.subtotal, {e});
  }
  // The page goes last, so it holds the final id of the range, 8011 for FACTURAV. It starts with
  // "2;" where the bands start with "1;". Tickets get a custom page with narrow margins, the rest
  // letter paper.
  bandas << (pv ? QStringLiteral("2;HOJA;Custom,70,139;6,2,7,5;0;NO,") : QStringLiteral("2;HOJA;Letter,0,0;8,8,16,20;0;NO,"));
  for (int i = 0; i < bandas.size(); ++i) Poner(c, f.bandas + i, bandas[i]);

  // The three main sections and their elements.
  const QString arriba = QStringLiteral("SI,NO,NO,NO,NO,1,1");
  // Each section line announces the element ids stored further down; encGap becomes the first half
  // of the spacing field, "45,1" for an invoice.
  Poner(c, f.secciones[0],
        LineaSeccion(2, QStringLiteral("Encabezado"), QStringLiteral("Encabezado"), QString(), 246, arriba,
                     QStringLiteral("%1,1").arg(f.encGap), Anchos(f.encAnchos), QStringLiteral("NO"), f.encN,
                     f.encPrimero));
  Poner(c, f.secciones[1],
        LineaSeccion(8, QStringLiteral("Lineas"), QStringLiteral("Items"), principal, 42,
                     QStringLiteral("SI,SI,NO,NO,NO,1,1"), QStringLiteral("%1,3").arg(f.linGap), Anchos(f.linAnchos),
                     QStringLiteral("NO"), f.linN, f.linPrimero));
  // The footer names SubTotal, the band built above, as its parent. pieRol fills the second half
  // of its spacing field and is 1 on the tickets and 2 elsewhere.
  Poner(c, f.secciones[2],
        LineaSeccion(11, QStringLiteral("Totales / Pié de Página"), QStringLiteral("PiePagina"),
                     QStringLiteral("SubTotal"), 230, f.venta ? arriba : QStringLiteral("No,NO,NO,NO,NO,1,1"),
                     QStringLiteral("%1,%2").arg(f.pieGap).arg(f.pieRol), Anchos(f.pieAnchos), QStringLiteral("NO"),
                     f.pieN, f.piePrimero));
  const QList<Elemento> enc = ElementosEncabezado(f, false), lin = ElementosLineas(f),
                        pie = ElementosEncabezado(f, true);
  // Compares the built lists with the counts already written into the section lines. A header has
  // 3 fixed elements, 38 columns and perhaps the payment kind, so 41 or 42. Purchases leave no
  // spare id: FACTURAC's header fills 9151 to 9192 and its next section is 9193.
  Q_ASSERT(enc.size() == f.encN && lin.size() == f.linN && pie.size() == f.pieN);
  PonerElementos(c, f.encPrimero, enc);
  PonerElementos(c, f.linPrimero, lin);
  PonerElementos(c, f.piePrimero, pie);

  // The header line names every id of its ranges.
  Poner(c, f.id,
        QStringList{codigo, QString::fromUtf8(f.nombre), QString::fromUtf8(f.descripcion),
                    Ids({f.secciones[0], f.secciones[1], f.secciones[2]}),
                    Ids(Rango(f.conjuntos, f.conjuntos + int(conjuntos.size()) - 1)),
                    Ids(Rango(f.bandas, f.bandas + int(bandas.size()) - 1))}
            .join(QLatin1Char(';')));
}

// The map is built at the first call and kept until the program ends, so the reference stays
// valid. Initialising a local static is thread-safe in C++, and nothing changes the map
// afterwards.
const QMap<int, QString> &Catalogo() {
  static const QMap<int, QString> catalogo = [] {
    QMap<int, QString> c;
    for (const Formato &f : kFormatos) ConstruirFormato(c, f);
    return c;
  }();
  return catalogo;
}

}  // namespace

// An id that is not in the catalogue gives an empty string, not an error.
QString CatalogoFormatos(int id) { return Catalogo().value(id); }

// Ids of all kinds of line, sections and elements included, in ascending order because QMap keeps
// its keys sorted.
QList<int> IdsCatalogoFormatos() { return Catalogo().keys(); }

// Just the ids of the header lines, in table order, taken from kFormatos without building the
// catalogue.
QList<int> IdsFormatos() {
  QList<int> l;
  for (const Formato &f : kFormatos) l << f.id;
  return l;
}
