// The print-format catalogue against the lists it must hold, line by line.
#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>
#include <optional>
#include <tuple>

#include "core/base/textos.h"
#include "printing/catalogo_formatos.h"
#include "printing/modelo_formato.h"

namespace {

// Holds the whole print-format catalogue to expected text, first line by line and then element by
// element. Header, data-set, band, page and section lines are compared as complete strings, while
// the elements of the main sections go through LeerElemento and are compared by caption order, by
// chosen expressions and by the cells of those that are shown. Small builders produce the expected
// lists from what the formats have in common, so an argument marks a place where one format
// departs from the rest. An id is found by adding a position to a first id, which makes the order
// inside each list part of what is tested. The tests share constant tables only and can run in any
// order.
struct Cabecera {
  int id;
  const char *linea;
};

// The last three fields are comma lists of ids: sections, data sets, then bands with the page line
// closing them. For 8000 that is 8350, 8394 and 8438, then 8001 to 8005, then 8006 to 8011, where
// 8011 is the page. The later tests start from these same ids, so moving a line means changing its
// header here and its first id there.
TEST(CatalogoFormatos, LasOnceCabeceras) {
  const Cabecera esperadas[] = {
      {8000, "FACTURAV;Factura de Venta;Factura de Venta de contado o crédito;8350,8394,8438;8001,8002,8003,8004,8005;8006,8007,8008,8009,8010,8011"},
      {8020, "PRESUPV;Presupuesto de Venta;Presupuesto de venta;8550,8593,8636;8021,8022,8023;8024,8025,8026,8027"},
      {8040, "NOTENTV;Nota de Entrega de Venta;Nota de Entrega de Venta;8750,8793,8836;8041,8042,8043,8044,8045;8046,8047,8048,8049,8050,8051"},
      {8060, "DEVOLV;Devoluciones de Venta;Devoluciones de Venta de contado o crédito;8950,8993,9036;8061,8062,8063,8064,8065;8066,8067,8068,8069,8070,8071"},
      {8080, "FACTURAC;Factura de Compras;Recepción de Facturas de Compras;9150,9193,9234;8081,8082,8083;8084,8085,8086,8087"},
      {8100, "ORDCMP;Orden de Compra;Orden de Compra;9350,9393,9434;8101,8102;8103,8104,8105"},
      {8120, "NOTENTC;Recepción de Nota de Entrega;Recepción de Notas de Entrega;9550,9593,9634;8121,8122,8123;8124,8125,8126,8127"},
      {8140, "DEVOLC;Devoluciones de Compra;Devoluciones de Compras;9750,9793,9834;8141,8142,8143;8144,8145,8146,8147"},
      {8160, "FACTVCRD;Factura de Venta (Modelo a Crédito);Factura de Venta (Modelo a Crédito);9950,9994,10038;8161,8162,8163,8164,8165;8166,8167,8168,8169,8170,8171"},
      {8180, "FACTPV;Factura de Punto de Venta;Factura de Venta;10150,10194,10238;8181,8182,8183,8184,8185;8186,8187,8188,8189,8190,8191"},
      {8200, "FACPVCRD;Factura de Punto de Venta (Modelo a Crédito);Factura de Venta (Modelo a Crédito);10350,10394,10438;8201,8202,8203,8204,8205;8206,8207,8208,8209,8210,8211"},
  };
  // The literals hold UTF-8 bytes, so they are decoded explicitly before comparing; accented text
  // such as "crédito" has to match exactly. The id is streamed because the loop would otherwise
  // hide which header failed.
  for (const Cabecera &c : esperadas) EXPECT_EQ(CatalogoFormatos(c.id), QString::fromUtf8(c.linea)) << c.id;
  EXPECT_EQ(IdsFormatos(), (QList<int>{8000, 8020, 8040, 8060, 8080, 8100, 8120, 8140, 8160, 8180, 8200}));
  // The id is 7999, just below the first header: an id without a line gives an empty string.
  EXPECT_TRUE(CatalogoFormatos(8001 - 2).isEmpty());
}

// Data-set lines, by format, in id order.
TEST(CatalogoFormatos, ConjuntosDeDatos) {
  // In a data-set line the sixth field names the set it hangs from and the last two are
  // slash-separated field lists. The main set, named "*", leaves all three empty.
  const QString ventas = "1;*;TRVTAS_Tabla;TRVTAS;;;;";
  const QString itemsVentas = "1;Lineas;TRIVTAS_Tabla;TRIVTAS;;TRVTAS_Tabla;Documento/Tipo documento;Documento/Tipo documento";
  const QString temporales = "1;*;TRTVTAS_Tabla;TRTVTAS;;;;";
  const QString itemsTemporales = "1;Lineas;TRTIVTAS_Tabla;TRTIVTAS;;TRTVTAS_Tabla;Documento/Tipo documento;Documento/Tipo documento";
  // This set has neither a name nor a link to another set, unlike the lines and parts around it.
  const QString serial = "1;;TRSERIAL_Tabla;TRSERIAL;;;;";
  // The field lists grow with depth: Documento/Tipo documento for the lines, Orden added for their
  // parts, and Linea added for the serials of those parts.
  const QString partes = "1;PartesItem;TRIVPART_Tabla;TRIVPART;;TRIVTAS_Tabla;Documento/Tipo documento/Orden;Documento/Tipo documento/Orden";
  // Same table as the set above, but hung from TRTIVTAS_Tabla. The serials of parts need no such
  // twin, because they hang from TRIVPART_Tabla in both cases.
  const QString partesTemp = "1;PartesItem;TRIVPART_Tabla;TRIVPART;;TRTIVTAS_Tabla;Documento/Tipo documento/Orden;Documento/Tipo documento/Orden";
  const QString serPartes = "1;SerialesPartes;TRSERPARTES_Tabla;TRSERPARTES;;TRIVPART_Tabla;Documento/Tipo documento/Orden/Linea;Documento/Tipo documento/Orden/Linea";
  const QString compras = "1;*;TRCMPS_Tabla;TRCMPS;;;;";
  // Purchase lines are also matched by Proveedor, so document and type alone do not link them.
  const QString itemsCompras = "1;Lineas;TRICMPS_Tabla;TRICMPS;;TRCMPS_Tabla;Documento/Tipo documento/Proveedor;Documento/Tipo documento/Proveedor";
  const QString tCompras = "1;*;TRTCMPS_Tabla;TRTCMPS;;;;";
  const QString tItemsCompras = "1;Lineas;TRTICMPS_Tabla;TRTICMPS;;TRTCMPS_Tabla;Documento/Tipo documento/Proveedor;Documento/Tipo documento/Proveedor";
  // Each entry is a first id and the lines that follow it one by one. A format without serials or
  // parts has a shorter run, not blank places: 8021 takes three ids, 8101 only two.
  const QList<std::pair<int, QStringList>> casos = {
      {8001, {ventas, itemsVentas, serial, partes, serPartes}},
      {8021, {temporales, itemsTemporales, partesTemp}},
      {8041, {temporales, itemsTemporales, serial, partesTemp, serPartes}},
      {8061, {ventas, itemsVentas, serial, partes, serPartes}},
      {8081, {compras, itemsCompras, serial}},
      {8101, {tCompras, tItemsCompras}},
      {8121, {tCompras, tItemsCompras, serial}},
      {8141, {compras, itemsCompras, serial}},
      {8161, {ventas, itemsVentas, serial, partes, serPartes}},
      {8181, {ventas, itemsVentas, serial, partes, serPartes}},
      {8201, {ventas, itemsVentas, serial, partes, serPartes}},
  };
  // Position i stands for id primero + i, so a line inserted in the middle of a run shifts each
  // later one and fails them all.
  for (const auto &[primero, lineas] : casos)
    for (int i = 0; i < lineas.size(); ++i) EXPECT_EQ(CatalogoFormatos(primero + i), lineas[i]) << primero + i;
}

// The extra bands and the page line, by format.
TEST(CatalogoFormatos, BandasYHoja) {
  // Only the title changes, for purchase orders. The closing "0,0" is the element count and the
  // first element id, so this band has no elements of its own.
  const auto detalle = [](bool orden) {
    return QStringLiteral("1;3;%1;Detalle;;1;NO,NO,NO,NO,NO,1,1;0,1;0;SI;;0,0;")
        .arg(orden ? "Detalle por Orden de Compra" : "Detalle por Factura");
  };
  // Ends in "2,e": two elements starting at id e. With 8481 these are 8481 and 8482, which
  // ElementosDeLasBandas checks.
  const auto seriales = [](int e) {
    return QStringLiteral("1;8;Seriales por Linea;Seriales;Items;48;NO,NO,NO,NO,NO,1,1;0,1;2,200,-1;NO;;2,%1;").arg(e);
  };
  // The parts' columns: quantity and description (wider on the invoice and the quote), the
  // amount after them; on the ticket the amount goes under the description.
  const auto partes = [](int e, const char *columnas = "3,186,639,0") {
    // The column field starts with its count and then gives the widths, so "3,186,639,0" is three
    // columns of 186, 639 and 0. Each arg call fills the lowest marker left, so the columns have
    // to be given before the id.
    return QStringLiteral("1;8;Partes de compuesto;PartesItem;Items;48;NO,NO,NO,NO,NO,1,1;0,1;%1;NO;;3,%2;")
        .arg(columnas)
        .arg(e);
  };
  // The fifth field names the band this one belongs to: PartesItem here, where serials and parts
  // name Items, the lines section.
  const auto serPartes = [](int e) {
    return QStringLiteral("1;8;Seriales de Partes;SerialesPartes;PartesItem;48;NO,NO,NO,NO,NO,1,1;0,1;2,200,-1;NO;;1,%1;").arg(e);
  };
  // The gaps go in as ready text because their number varies: "0,1,1" on the quote, "1,0" on the
  // invoice and "0,1" on the others.
  const auto subtotal = [](const char *gap, int e) {
    return QStringLiteral("1;4;Sub Total por Página;SubTotal;;50;NO,NO,NO,NO,NO,1,1;%1;1,-1;NO;;1,%2;").arg(gap).arg(e);
  };
  // Letter carries 0,0 in the places where the custom ticket page gives its own 70,139.
  const QString carta = "2;HOJA;Letter,0,0;8,8,16,20;0;NO,";
  const QString ticket = "2;HOJA;Custom,70,139;6,2,7,5;0;NO,";
  // Bands in id order with the page last, so 8103 runs to 8105 and 8006 to 8011. First element ids
  // need not rise along with the bands: on the quote the parts start at 8680 and the subtotal,
  // which comes after them, at 8678.
  const QList<std::pair<int, QStringList>> casos = {
      {8006, {detalle(false), seriales(8481), partes(8483, "3,186,811,0"), serPartes(8490), subtotal("1,0", 8495), carta}},
      {8024, {detalle(false), partes(8680, "3,186,811,0"), subtotal("0,1,1", 8678), carta}},
      {8046, {detalle(false), seriales(8878), partes(8883), serPartes(8890), subtotal("0,1", 8895), carta}},
      {8066, {detalle(false), seriales(9079), partes(9083), serPartes(9090), subtotal("0,1", 9095), carta}},
      {8084, {detalle(false), seriales(9278), subtotal("0,1", 9280), carta}},
      {8103, {detalle(true), subtotal("0,1", 9478), carta}},
      {8124, {detalle(false), seriales(9678), subtotal("0,1", 9680), carta}},
      {8144, {detalle(false), seriales(9878), subtotal("0,1", 9880), carta}},
      {8166, {detalle(false), seriales(10081), partes(10083), serPartes(10090), subtotal("0,1", 10095), carta}},
      {8186, {detalle(false), seriales(10281), partes(10283, "3,181,205,180"), serPartes(10290), subtotal("0,1", 10295), ticket}},
      {8206, {detalle(false), seriales(10481), partes(10483, "3,181,205,180"), serPartes(10490), subtotal("0,1", 10495), ticket}},
  };
  for (const auto &[primero, lineas] : casos)
    for (int i = 0; i < lineas.size(); ++i) EXPECT_EQ(CatalogoFormatos(primero + i), lineas[i]) << primero + i;
}

// Checks the elements that the band lines point to: two for serials, three for parts, one for the
// serials of parts and one for the subtotal. The ids repeated here must agree with those given to
// the builders in BandasYHoja.
TEST(CatalogoFormatos, ElementosDeLasBandas) {
  // Serials: two labels, the second named for the binder; purchases right-align the first.
  for (int id : {8481, 8878, 9079, 9278, 9678, 9878, 10081}) {
    // These are the serial bands of formats 8080, 8120 and 8140. The purchase order, 8100, has no
    // serials and so no id here.
    const bool compra = id == 9278 || id == 9678 || id == 9878;
    // After font, size and style come two numbers, then alignment, column, row, caption width,
    // value width and whether it is shown. The marker is the alignment, and the "1;1;190;190;SI"
    // behind it reads as column 1, row 1, both widths 190, shown.
    EXPECT_EQ(CatalogoFormatos(id), QStringLiteral("1;Etiqueta Seriales;;;Seriales;Arial;10;;0;0;%1;1;1;190;190;SI;")
                                        .arg(compra ? 1 : 0)) << id;
    EXPECT_EQ(CatalogoFormatos(id + 1), "1;(Seriales);NumeroSeriales;;Seriales;Arial;10;;0;0;0;2;1;250;250;SI;") << id;
  }
  // On the ticket a serial takes the whole width: the numbers go under their label.
  for (int id : {10281, 10481}) {
    EXPECT_EQ(CatalogoFormatos(id), "1;Etiqueta Seriales;;;Seriales;Arial;8;;0;0;0;1;1;190;190;SI;") << id;
    EXPECT_EQ(CatalogoFormatos(id + 1), "1;(Seriales);NumeroSeriales;;Seriales;Arial;8;;0;0;0;1;2;250;250;SI;") << id;
  }
  for (int id : {8483, 8680, 8883, 9083, 10083}) {
    // The widths follow the band's columns less 21: 811 gives 790, 639 gives 618, and the
    // quantity's 186 gives 165. Changing a column in the band line calls for changing the width
    // here as well.
    const int descripcion = (id == 8483 || id == 8680) ? 790 : 618;
    EXPECT_EQ(CatalogoFormatos(id), "2;;;TRIVPART_Tabla.Cantidad;;Arial;10;;0;0;2;1;1;165;165;SI;");
    EXPECT_EQ(CatalogoFormatos(id + 1), QStringLiteral("2;;;TRIVPART_Tabla.Descripción;;Arial;10;;0;0;0;2;1;%1;%1;SI;")
                                            .arg(descripcion)) << id;
    EXPECT_EQ(CatalogoFormatos(id + 2), "2;;;TRIVPART_Tabla.Total;;Arial;10;;0;0;1;4;1;245;245;SI;");
  }
  // The ticket's parts: quantity, description and amount on one row, across the 566 tenths.
  for (int id : {10283, 10483}) {
    // The three columns 181, 205 and 180 add up to the 566. Quantity and description again take 21
    // less than their column, 160 and 184, while the amount fills its 180.
    EXPECT_EQ(CatalogoFormatos(id), "2;;;TRIVPART_Tabla.Cantidad;;Arial;8;;0;0;1;1;1;160;160;SI;");
    EXPECT_EQ(CatalogoFormatos(id + 1), "2;;;TRIVPART_Tabla.Descripción;;Arial;8;;0;0;0;2;1;184;184;SI;");
    EXPECT_EQ(CatalogoFormatos(id + 2), "2;;;TRIVPART_Tabla.Total;;Arial;8;;0;0;1;3;1;180;180;SI;");
  }
  // The blanks after "S/N" and "Serial" belong to the catalogue text, and an exact comparison
  // fails without them.
  for (int id : {8490, 8890, 9090, 10090})
    EXPECT_EQ(CatalogoFormatos(id), "2;S/N ;;TRSERPARTES_Tabla.Serial;Serial ;Arial;10;;0;0;0;1;1;618;618;SI;") << id;
  // The value may take the full 566 of the ticket; -1 leaves the caption without a width of its
  // own.
  for (int id : {10290, 10490})
    EXPECT_EQ(CatalogoFormatos(id), "2;S/N ;;TRSERPARTES_Tabla.Serial;Serial ;Arial;8;;0;0;0;1;1;-1;566;SI;") << id;
  // Each subtotal sums the Total of the set its format uses for lines, so the name here must match
  // that format's "Lineas" set in ConjuntosDeDatos. The quote, the delivery note, the purchase
  // order and the received delivery note use the TRT tables.
  const QList<std::pair<int, const char *>> subtotales = {
      {8495, "TRIVTAS_Tabla"},  {8678, "TRTIVTAS_Tabla"}, {8895, "TRTIVTAS_Tabla"}, {9095, "TRIVTAS_Tabla"},
      {9280, "TRICMPS_Tabla"},  {9478, "TRTICMPS_Tabla"}, {9680, "TRTICMPS_Tabla"}, {9880, "TRICMPS_Tabla"},
      {10095, "TRIVTAS_Tabla"}, {10295, "TRIVTAS_Tabla"}, {10495, "TRIVTAS_Tabla"}};
  // An expression element has one field more than the others, the set, here Items, placed between
  // the expression and the label. Only the summed table and the size change, 8 points on the
  // tickets and 10 elsewhere.
  for (const auto &[id, lineas] : subtotales)
    EXPECT_EQ(CatalogoFormatos(id), QStringLiteral("3;SubTotal por Página;iSubTotal1;SUM(%1.Total);Items;"
                                                   "Sub Total por Página;Arial;%2;;0;0;1;1;1;-1;-1;SI;")
                                        .arg(lineas)
                                        .arg(id == 10295 || id == 10495 ? 8 : 10)) << id;
}

// One row per format, holding just what differs between section lines; the fixed text stays in
// SeccionesPrincipales. After the ids come three groups for header, lines and footer, each with a
// gap, the column text, the element count and the first element id.
struct Secciones {
  // Header, lines and footer, in the order of the format's own header line.
  int ids[3];
  const char *parent;
  bool compra;
  // The column text opens with its count: "3,530,525,899" is three columns.
  int encGap; const char *encAnchos; int encN, encDe;
  int linGap; const char *linAnchos; int linN, linDe;
  // The footer has one value more, the number after its gap: 2 on the letter formats and 1 on the
  // tickets. In the other two sections that number is fixed, 1 for the header and 3 for the lines.
  int pieGap, pieRol; const char *pieAnchos; int pieN, pieDe;
};

const Secciones kSecciones[] = {
    {{8350, 8394, 8438}, "TRVTAS_Tabla", false, 45, "3,530,525,899", 42, 8351, 45, "5,251,881,140,280,280", 42, 8395, 45, 2, "3,677,640,702", 42, 8439},
    {{8550, 8593, 8636}, "TRTVTAS_Tabla", false, 50, "3,530,460,1016", 41, 8551, 48, "5,251,969,140,239,245", 42, 8594, 34, 2, "3,677,589,583", 41, 8637},
    {{8750, 8793, 8836}, "TRTVTAS_Tabla", false, 50, "3,530,600,880", 41, 8751, 34, "5,251,980,123,239,239", 42, 8794, 34, 2, "3,677,560,741", 41, 8837},
    {{8950, 8993, 9036}, "TRVTAS_Tabla", false, 45, "3,530,490,1004", 42, 8951, 48, "5,251,974,140,239,257", 42, 8994, 5, 2, "3,677,640,661", 42, 9037},
    {{9150, 9193, 9234}, "TRCMPS_Tabla", true, 37, "3,530,422,1084", 42, 9151, 42, "5,251,986,140,251,222", 37, 9194, 42, 2, "3,677,640,732", 42, 9235},
    {{9350, 9393, 9434}, "TRTCMPS_Tabla", true, 45, "3,589,430,888", 41, 9351, 45, "5,251,974,134,245,216", 37, 9394, 45, 2, "3,677,640,732", 41, 9435},
    {{9550, 9593, 9634}, "TRTCMPS_Tabla", true, 45, "3,510,420,1105", 41, 9551, 42, "5,251,969,140,251,216", 37, 9594, 1, 2, "3,677,640,732", 41, 9635},
    {{9750, 9793, 9834}, "TRCMPS_Tabla", true, 48, "3,500,600,910", 42, 9751, 42, "5,251,1009,140,263,233", 37, 9794, 42, 2, "3,677,640,732", 42, 9835},
    {{9950, 9994, 10038}, "TRVTAS_Tabla", false, 45, "3,530,525,899", 42, 9951, 45, "5,251,881,140,280,280", 42, 9995, 45, 2, "3,677,640,702", 42, 10039},
    {{10150, 10194, 10238}, "TRVTAS_Tabla", false, 5, "3,572,134,105", 42, 10151, 26, "5,101,224,60,128,25", 42, 10195, 5, 1, "3,53,29,624", 42, 10239},
    {{10350, 10394, 10438}, "TRVTAS_Tabla", false, 5, "3,572,134,105", 42, 10351, 26, "5,101,224,60,128,25", 42, 10395, 5, 1, "3,53,29,624", 42, 10439},
};

// A section line has the layout of a band line without the leading 1: kind, title, name, parent,
// and at the end the element count and first id. The names matter beyond their own line, since the
// bands hang from "Items" by name.
TEST(CatalogoFormatos, SeccionesPrincipales) {
  for (const Secciones &s : kSecciones) {
    EXPECT_EQ(CatalogoFormatos(s.ids[0]),
              QStringLiteral("2;Encabezado;Encabezado;;246;SI,NO,NO,NO,NO,1,1;%1,1;%2;NO;;%3,%4;")
                  .arg(s.encGap).arg(s.encAnchos).arg(s.encN).arg(s.encDe));
    // The parent is the format's main data set, so it changes with the format, whereas the footer
    // below always names SubTotal.
    EXPECT_EQ(CatalogoFormatos(s.ids[1]),
              QStringLiteral("8;Lineas;Items;%1;42;SI,SI,NO,NO,NO,1,1;%2,3;%3;NO;;%4,%5;")
                  .arg(s.parent).arg(s.linGap).arg(s.linAnchos).arg(s.linN).arg(s.linDe));
    // Purchases hold "No" in mixed case in this one place. The comparison is case-sensitive, so
    // writing "NO" like its neighbours would fail.
    EXPECT_EQ(CatalogoFormatos(s.ids[2]),
              QStringLiteral("11;Totales / Pié de Página;PiePagina;SubTotal;230;%1,NO,NO,NO,NO,1,1;%2,%3;%4;NO;;%5,%6;")
                  .arg(s.compra ? "No" : "SI").arg(s.pieGap).arg(s.pieRol).arg(s.pieAnchos).arg(s.pieN).arg(s.pieDe));
  }
}

// ---- Main-section elements ---------------------------------------------------------------------

QStringList Lista(std::initializer_list<const char *> l) {
  // Decoding each literal as UTF-8 keeps the accents equal to those of the parsed captions. Order
  // and duplicates are kept, because a position stands for an id.
  QStringList s;
  for (const char *t : l) s << QString::fromUtf8(t);
  return s;
}

// Kept as a plain literal so that it serves both the caption lists and the titulo field of
// Visible.
const char *const kPago = "Tipo de Pago (Muestra CREDITO ó CONTADO)";

// Header and footer hold the same captions in the same order, since fields a section does not show
// are still present but hidden. The payment type sits at position 3 when present and pushes
// everything after it by one: 42 captions with "Total" at 20, or 41 with "Total" at 19.
QStringList CabeceraVenta(const char *numero, bool pago, const char *total, const char *credito) {
  QStringList l = Lista({"Nombre de la Empresa", "(LOGO)"});
  l << QString::fromUtf8(numero);
  if (pago) l << QString::fromUtf8(kPago);
  l << Lista({"Orden de Compra", "Emisión", "Vencimiento", "Código de Cliente", "Nombre Cliente", "R.I.F.", "N.I.T.",
              "Dirección", "Teléfono", "Fax", "Hora", "Depósito", "Total Items", "Flete", "Descuento items",
              "Descuento"});
  l << QString::fromUtf8(total);
  l << Lista({"Impuesto", "Total Operación", "Tipo impuesto", "Base imponible", "Impuesto fiscal", "Contado"});
  // An argument because the quote's footer captions this place "Contado" too, so that list holds
  // the word twice in a row.
  l << QString::fromUtf8(credito);
  l << Lista({"Efectivo", "Cheque", "Cheque Número", "Tarjeta", "Tarjeta Código", "Tarjeta Número", "Retención",
              "Vendedor", "Nombre Vendedor", "Nota", "Documento Cancelado", "Tipo documento cancelado",
              "Número recibo", "Usuario"});
  return l;
}

// Works like the sales list, again 42 captions with the payment type and 41 without, but purchases
// keep their captions fixed apart from the document number.
QStringList CabeceraCompra(const char *numero, bool pago) {
  QStringList l = Lista({"Nombre de la Empresa", "(LOGO)"});
  l << QString::fromUtf8(numero);
  if (pago) l << QString::fromUtf8(kPago);
  l << Lista({"Orden de Compra", "Emisión", "Vencimiento", "Código de Proveedor", "Nombre Proveedor", "R.I.F.",
              "N.I.T.", "Dirección", "Teléfono", "Fax", "Hora", "Depósito", "Total Items", "Flete", "Descuento",
              "Total", "Impuesto", "Total Operación", "Tipo impuesto", "Base imponible", "Impuesto fiscal",
              "Sin Derecho a Crédito", "Contado", "Crédito", "Efectivo", "Cheque", "Retención", "Cheque Número",
              "Costo", "% Impuesto", "Nota", "Documento Cancelado", "Tipo documento cancelado",
              "Número nota débito", "Status", "Usuario", "Modificado", "Reservado"});
  return l;
}

// The 42 captions of a sales line, each at its offset from the section's first element: "Id
// Producto" is at 6, so on the invoice it is element 8401.
const QStringList kLineasVenta = Lista(
    {"Documento", "Tipo documento", "Orden", "Cliente", "Fecha", "Hora", "Id Producto", "Id Categoría", "Referencia",
     "Depósito", "Ubicación", "Descripción", "Marca", "Unidad", "Cantidad", "Precio", "Total", "Total Sin Imp.",
     "Impuesto", "% Impuesto", "Tipo impuesto", "Base imponible", "Impuesto fiscal", "Ajuste precio",
     "Ajuste impuesto", "Tipo Precio", "Descuento", "% Descuento", "Descuento en cantidad",
     "% Descuento en cantidad", "Factor cambio", "Vendedor", "Comisión", "% Comisión", "Cantidad Devuelta",
     "Cargado de documento", "Cargado de tipo documento", "Cargado de orden", "Status", "Usuario", "Modificado",
     "Reservado"});

// The 37 captions of a purchase line. Caption and field can differ: "Precio" at position 15 shows
// the Costo field.
const QStringList kLineasCompra = Lista(
    {"Documento", "Tipo documento", "Codigo de Proveedor", "Orden", "Fecha", "Hora", "Id Producto", "Id Categoría",
     "Referencia", "Depósito", "Ubicación", "Descripción", "Marca", "Unidad", "Cantidad", "Precio", "Total",
     "Impuesto", "% Impuesto", "Tipo impuesto", "Base imponible", "Impuesto fiscal", "Factor cambio",
     "Costo Anterior", "Cantidad devuelta", "Carga de documento", "Carga de tipo documento",
     "Carga de tipo documento", "Carga de orden", "Status", "Precio máximo nuevo", "Precio oferta nuevo",
     "Precio mayor nuevo", "Precio mínimo nuevo", "Usuario", "Modificado", "Reservado"});

// Reads n consecutive element lines and hands their ownership to the caller. A line that cannot be
// read is reported and left out, so the result is then shorter and later positions no longer match
// id offsets. EXPECT is used because a gtest ASSERT cannot return from a function that yields a
// value.
std::vector<std::unique_ptr<TElementoDesc>> Elementos(int primero, int n) {
  std::vector<std::unique_ptr<TElementoDesc>> v;
  for (int id = primero; id < primero + n; ++id) {
    auto e = LeerElemento(CatalogoFormatos(id));
    EXPECT_TRUE(e) << id;
    if (e) v.push_back(std::move(e));
  }
  return v;
}

QStringList Titulos(int primero, int n) {
  // The captions are copied out, so they outlive the elements, which are freed when the loop ends.
  QStringList l;
  for (const auto &e : Elementos(primero, n)) l << e->Titulo;
  return l;
}

TEST(CatalogoFormatos, TitulosDeLosElementosEnOrden) {
  // Headers, lines and footers of every format, by first id.
  const QList<std::pair<int, QStringList>> casos = {
      {8351, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
      {8395, kLineasVenta},
      {8439, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
      {8551, CabeceraVenta("Presupuesto No.", false, "Total", "Crédito")},
      {8594, kLineasVenta},
      {8637, CabeceraVenta("Presupuesto No.", false, "Total", "Contado")},
      {8751, CabeceraVenta("Nota de Entrega No.", false, "Total Nota de Entrega", "Crédito")},
      {8794, kLineasVenta},
      {8837, CabeceraVenta("Nota de Entrega No.", false, "Total", "Crédito")},
      {8951, CabeceraVenta("Devolución No.", true, "Total", "Crédito")},
      {8994, kLineasVenta},
      {9037, CabeceraVenta("Devolución", true, "Total", "Crédito")},
      {9151, CabeceraCompra("Factura No.", true)},
      {9194, kLineasCompra},
      {9235, CabeceraCompra("Factura No.", true)},
      {9351, CabeceraCompra("Orden de Compra No.", false)},
      {9394, kLineasCompra},
      {9435, CabeceraCompra("Orden de Compra No.", false)},
      {9551, CabeceraCompra("Recepción de Nota de Entrega No.", false)},
      {9594, kLineasCompra},
      {9635, CabeceraCompra("Recepción de Nota de Entrega Mo.", false)},
      {9751, CabeceraCompra("Devolución No.", true)},
      {9794, kLineasCompra},
      {9835, CabeceraCompra("Devolución No.", true)},
      {9951, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
      {9995, kLineasVenta},
      {10039, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
      {10151, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
      {10195, kLineasVenta},
      {10239, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
      {10351, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
      {10395, kLineasVenta},
      {10439, CabeceraVenta("Factura No.", true, "Total", "Crédito")},
  };
  // Adds up the captions compared, so that the final count can prove no element line lies outside
  // these lists.
  int total = 0;
  for (const auto &[primero, titulos] : casos) {
    // The number of ids read comes from the expected list itself. An extra element after the end
    // of a run would go unnoticed here and shows up only in the count over the whole catalogue.
    EXPECT_EQ(Titulos(primero, int(titulos.size())), titulos) << primero;
    total += int(titulos.size());
  }
  // Five sales formats of 42 + 42 + 42 = 126 and two of 41 + 42 + 41 = 124 make 878. Two purchase
  // formats of 42 + 37 + 42 = 121 and two of 41 + 37 + 41 = 119 make 480.
  EXPECT_EQ(total, 1358);
  // With the 56 of the extra bands, these are every element line of the catalogue (each names
  // its font; no other line does).
  int lineasElemento = 0;
  // Each line adds one at most, however often the text occurs in it, because the test is a yes or
  // no turned into 1 or 0.
  for (int id : IdsCatalogoFormatos()) lineasElemento += CatalogoFormatos(id).contains(QLatin1String(";Arial;"));
  // The 56 are nine serial bands of two elements, seven of parts with three, six of serials of
  // parts and eleven subtotals: 18 + 21 + 6 + 11.
  EXPECT_EQ(lineasElemento, 1358 + 56);
}

// Spot checks of what the captions do not tell: the expression behind an element and the data set
// it reads. Elements are reached by first id plus caption position, so adding a caption to the
// lists above moves the offsets used here.
TEST(CatalogoFormatos, CamposExpresionesYDatosDelSistema) {
  auto f = Elementos(8351, 42);
  // Writes a parsed element back to text, so reader and writer must agree on each field for the
  // line to come out unchanged.
  EXPECT_EQ(TextoElemento(*f[0]), "4;Nombre de la Empresa;;8;;Arial;14;fsBold;0;0;0;1;1;-1;-1;SI;");
  EXPECT_EQ(f[1]->Tipo, teImagen);
  EXPECT_EQ(f[1]->Expresion, "8");
  EXPECT_EQ(f[2]->Expresion, "TRVTAS_Tabla.Documento");
  // The label is a single blank, not an empty field, and it has to survive reading and writing;
  // the visible cells expect the same blank.
  EXPECT_EQ(TextoElemento(*f[3]), QString::fromUtf8("3;Tipo de Pago (Muestra CREDITO ó CONTADO);;IF(TRVTAS_Tabla.Tipo "
                                                    "documento = 'FCN', 'CONTADO', 'CREDITO');TRVTAS_Tabla; ;Arial;14;;"
                                                    "0;0;0;3;3;350;-1;SI;"));
  EXPECT_EQ(f[7]->Expresion, "TRVTAS_Tabla.Cliente");
  EXPECT_EQ(f[20]->Titulo, "Total");
  // Letter case in field names is compared too: the header has "Total Factura", while the footers
  // checked below have "Total factura".
  EXPECT_EQ(f[20]->Expresion, "TRVTAS_Tabla.Total Factura");
  // The company name is the same line in every header, and not shown in the footers.
  for (int id : {8551, 8751, 8951, 9151, 9351, 9551, 9751, 9951})
    EXPECT_EQ(CatalogoFormatos(id), CatalogoFormatos(8351)) << id;
  // The footer still has the element at position 0; what keeps the name from appearing is its
  // flag, not its absence.
  EXPECT_FALSE(Elementos(8439, 1)[0]->Visible);
  // The variants the lists name.
  EXPECT_EQ(Elementos(8551 + 19, 1)[0]->Expresion, "TRTVTAS_Tabla.Total");
  // A quote has no payment type, so "Total" is at offset 19 instead of 20. Its header and its
  // footer read different fields under that same caption.
  EXPECT_EQ(Elementos(8637 + 19, 1)[0]->Expresion, "TRTVTAS_Tabla.Total factura");
  // Offset 26 is the credit place in a 41-element footer, and on the quote it reads Contado just
  // as its caption says.
  EXPECT_EQ(Elementos(8637 + 26, 1)[0]->Expresion, "TRTVTAS_Tabla.Contado");
  EXPECT_EQ(Elementos(8751 + 19, 1)[0]->Expresion, "TRTVTAS_Tabla.Total");
  // The return decides between cash and credit by the credit amount in its header, but by the
  // document type in its footer, so the two expressions cannot share one expected text.
  EXPECT_EQ(Elementos(8951 + 3, 1)[0]->Expresion, "IF(TRVTAS_Tabla.Crédito <= 0, 'CONTADO', 'CREDITO')");
  EXPECT_EQ(Elementos(9037 + 3, 1)[0]->Expresion, "IF(TRVTAS_Tabla.Tipo documento = 'FCN', 'CONTADO', 'CREDITO')");
  EXPECT_EQ(Elementos(9037 + 20, 1)[0]->Expresion, "TRVTAS_Tabla.Total factura");
  EXPECT_EQ(Elementos(9151 + 3, 1)[0]->Expresion, "IF(TRCMPS_Tabla.Crédito <= 0, 'CONTADO', 'CREDITO')");
  EXPECT_EQ(Elementos(9151 + 3, 1)[0]->Conjunto, "TRCMPS_Tabla");
  EXPECT_EQ(Elementos(9151 + 7, 1)[0]->Expresion, "TRCMPS_Tabla.Proveedor");
  EXPECT_EQ(Elementos(9194 + 2, 1)[0]->Expresion, "TRICMPS_Tabla.Proveedor");
  EXPECT_EQ(Elementos(9194 + 15, 1)[0]->Expresion, "TRICMPS_Tabla.Costo");
  EXPECT_EQ(Elementos(9394 + 15, 1)[0]->Expresion, "TRTICMPS_Tabla.Costo");
  // Hidden lines fields carry column 0 and row 1; hidden header fields no cell at all.
  auto lineas = Elementos(8395, 42);
  // Column 0 marks a field without a cell in both kinds of section; only the row tells them apart,
  // 1 in the lines and 0 in the header.
  EXPECT_EQ(lineas[0]->Columna, 0);
  EXPECT_EQ(lineas[0]->Fila, 1);
  EXPECT_EQ(f[4]->Columna, 0);
  EXPECT_EQ(f[4]->Fila, 0);
}

// The shown elements of a section: caption, column, row, and what the lists give besides.
struct Visible {
  const char *titulo;
  int columna, fila;
  // The defaults describe the commonest element of the letter formats, so tickets have to pass
  // their 8 points each time.
  int tamano = 10;
  bool negrita = false;
  int alineacion = 0;
  // -1 means no width of its own, leaving the element to its cell.
  int anchoTitulo = -1, anchoValor = -1;
  // A null label is not compared at all, whereas an empty one demands that the element have an
  // empty label.
  const char *rotulo = nullptr;  // when it differs from the caption
};

// Compares the shown elements of a section, in id order, with the expected ones. Hidden elements
// are dropped first, so one that becomes visible by mistake changes the count and is caught.
void Comparar(int primero, int n, const QList<Visible> &esperados) {
  // These pointers look into the vector below, which keeps the elements alive until the function
  // ends.
  QList<const TElementoDesc *> vistos;
  const auto elementos = Elementos(primero, n);
  for (const auto &e : elementos)
    if (e->Visible) vistos << e.get();
  // Stops this call before the loop could index past the shorter list. It returns from Comparar
  // only, so the test goes on with its next section.
  ASSERT_EQ(vistos.size(), esperados.size()) << primero;
  for (int i = 0; i < esperados.size(); ++i) {
    const Visible &v = esperados[i];
    const TElementoDesc &e = *vistos[i];
    // The assertions sit in a shared helper, so first id and caption are put into the message to
    // tell which section and element failed.
    const QString donde = QStringLiteral("%1 %2").arg(primero).arg(QString::fromUtf8(v.titulo));
    EXPECT_EQ(e.Titulo, QString::fromUtf8(v.titulo)) << qPrintable(donde);
    EXPECT_EQ(e.Columna, v.columna) << qPrintable(donde);
    EXPECT_EQ(e.Fila, v.fila) << qPrintable(donde);
    EXPECT_EQ(e.Tamano, v.tamano) << qPrintable(donde);
    // Only the bold bit is looked at; another style on the element would not fail here.
    EXPECT_EQ(bool(e.Estilos & fsBold), v.negrita) << qPrintable(donde);
    EXPECT_EQ(e.Alineacion, v.alineacion) << qPrintable(donde);
    EXPECT_EQ(e.AnchoTitulo, v.anchoTitulo) << qPrintable(donde);
    EXPECT_EQ(e.AnchoValor, v.anchoValor) << qPrintable(donde);
    if (v.rotulo) {
      EXPECT_EQ(e.Rotulo, QString::fromUtf8(v.rotulo)) << qPrintable(donde);
    }
  }
}

// A cell of the lines section: row 1 unless built by hand, with one width for both the column's
// caption and its value.
Visible Col(const char *t, int c, int ancho, int al = 0, int tam = 10, const char *rotulo = nullptr) {
  return Visible{t, c, 1, tam, false, al, ancho, ancho, rotulo};
}

// Discount stands in column 5, between price and total, and its width of 245 is the same on all
// formats that use this list.
QList<Visible> LineasVenta(int descripcion, int cantidad, int precio, int total) {
  return {Col("Id Producto", 1, 350), Col("Cantidad", 3, cantidad, 2), Col("Precio", 4, precio, 1),
          Col("Total", 6, total, 1), Col("Descripción", 2, descripcion), Col("Descuento", 5, 245, 1)};
}

// In id order: Id Producto, Descripción, Cantidad, Precio, Total, Descuento.
QList<Visible> OrdenLineasVenta(int descripcion, int cantidad, int precio, int total) {
  const QList<Visible> v = LineasVenta(descripcion, cantidad, precio, total);
  // Comparar needs id order, so the description moves from fifth to second place; its id offset is
  // 11, before quantity at 14, price at 15 and total at 16.
  return {v[0], v[4], v[1], v[2], v[3], v[5]};
}

// Already in id order. Purchases show no discount, so the total moves up to column 5 and the
// description can be wider.
QList<Visible> LineasCompra(int descripcion, int cantidad, int precio, int total) {
  return {Col("Id Producto", 1, 350), Col("Descripción", 2, descripcion), Col("Cantidad", 3, cantidad, 2),
          Col("Precio", 4, precio, 1), Col("Total", 5, total, 1)};
}

// Footer amounts are right-aligned and the width applies to the value only.
Visible Pie(const char *t, int c, int r, int ancho, int tam = 10, const char *rotulo = nullptr) {
  return Visible{t, c, r, tam, false, 1, -1, ancho, rotulo};
}

// Seven amounts in columns 1 and 3. The label argument is for the delivery note, whose element
// keeps the caption "Total" but prints another text.
QList<Visible> PieVenta(const char *credito = "Crédito", int filaCredito = 5, const char *rotuloTotal = nullptr) {
  return {Pie("Flete", 1, 1, 300), Pie("Descuento", 1, 2, 300), Pie("Total", 3, 1, 300, 10, rotuloTotal),
          Pie("Impuesto", 3, 2, 300), Pie("Total Operación", 3, 3, 300), Pie("Contado", 3, 4, 300),
          Pie(credito, 3, filaCredito, 300)};
}

// Listed by id, not by row: freight comes before discount in the catalogue but is shown below it,
// on row 3 against row 2.
QList<Visible> PieCompra() {
  return {Pie("Total Items", 1, 1, 350), Pie("Flete", 1, 3, 350), Pie("Descuento", 1, 2, 350),
          Pie("Total", 1, 4, 350), Pie("Impuesto", 3, 2, 350), Pie("Total Operación", 3, 3, 350),
          Pie("Contado", 3, 4, 350), Pie("Crédito", 3, 5, 350)};
}

Visible Empresa(int tam = 14) { return Visible{"Nombre de la Empresa", 1, 1, tam, true}; }
Visible V(const char *t, int c, int r, const char *rotulo = nullptr) { return Visible{t, c, r, 10, false, 0, -1, -1, rotulo}; }
Visible NumeroDocumento(const char *t, int c, int r, int tam, const char *rotulo = nullptr) {
  return Visible{t, c, r, tam, true, 0, -1, -1, rotulo};
}
// The 350 is the width of the caption, not of the value, and the label is the single blank seen in
// the catalogue line.
Visible Pago(int c, int r, int tam) { return Visible{kPago, c, r, tam, false, 0, 350, -1, " "}; }

// The numbers are rows, and related fields follow from them: the due date is one below the issue
// date, and the N.I.T. shares the row of the R.I.F. Entries are appended in id order, as Comparar
// requires.
QList<Visible> CabeceraVentaVisible(const Visible &numero, std::optional<Visible> pago, int emision, int cliente,
                                    bool nombreTitulado, int rif, int direccion, int vendedor) {
  QList<Visible> l{Empresa(), numero};
  // Formats without a payment type pass nullopt, and the list is then one shorter.
  if (pago) l << *pago;
  l << V("Emisión", 3, emision) << V("Vencimiento", 3, emision + 1) << V("Código de Cliente", 1, cliente, "Cliente")
    << V("Nombre Cliente", 2, cliente, nombreTitulado ? "Nombre Cliente" : "") << V("R.I.F.", 1, rif)
    << V("N.I.T.", 2, rif) << V("Dirección", 1, direccion) << V("Vendedor", 1, vendedor)
    << V("Nombre Vendedor", 2, vendedor, "");
  return l;
}

// `anchoNombre` and `anchoDireccion`: the widths of the provider's name and address where they
// reach into the empty cells beside them (-1: their cell's).
QList<Visible> CabeceraCompraVisible(const Visible &numero, std::optional<Visible> pago, int emision, int proveedor,
                                     int anchoNombre = -1, int anchoDireccion = -1) {
  // One row places the whole provider block: with proveedor at 4, the R.I.F. and N.I.T. go on 5
  // and the address on 6.
  QList<Visible> l{Empresa(), numero};
  if (pago) l << *pago;
  Visible nombre = V("Nombre Proveedor", 2, proveedor, ""), direccion = V("Dirección", 1, proveedor + 2);
  nombre.anchoValor = anchoNombre;
  direccion.anchoValor = anchoDireccion;
  l << V("Emisión", 3, emision) << V("Vencimiento", 3, emision + 1)
    << V("Código de Proveedor", 1, proveedor, "Proveedor") << nombre
    << V("R.I.F.", 1, proveedor + 1) << V("N.I.T.", 2, proveedor + 1) << direccion;
  return l;
}

TEST(CatalogoFormatos, ElementosVisiblesEnSusCeldas) {
  // Sales invoices and their credit model.
  for (int d : {0, 9951 - 8351}) {
    // The credit model is the invoice moved by 1600 ids, so 8351, 8395 and 8439 become 9951, 9995
    // and 10039 and share the same expectations.
    Comparar(8351 + d, 42, CabeceraVentaVisible(NumeroDocumento("Factura No.", 3, 2, 14), Pago(3, 3, 14), 4, 3, false, 4, 5, 7));
    Comparar(8395 + d, 42, OrdenLineasVenta(542, 165, 245, 245));
    Comparar(8439 + d, 42, PieVenta());
  }
  Comparar(8551, 41, CabeceraVentaVisible(NumeroDocumento("Presupuesto No.", 3, 2, 14), std::nullopt, 3, 4, false, 5, 6, 7));
  Comparar(8594, 42, OrdenLineasVenta(542, 165, 245, 245));
  {
    // A quote shows its cash part once: its credit column (also captioned "Contado") is hidden.
    QList<Visible> pie = PieVenta("Contado", 4);
    // PieVenta puts the credit amount last, so removing that entry leaves the six amounts a quote
    // shows.
    pie.removeLast();
    Comparar(8637, 41, pie);
  }
  Comparar(8751, 41, CabeceraVentaVisible(NumeroDocumento("Nota de Entrega No.", 3, 2, 10), std::nullopt, 3, 5, true, 6, 7, 9));
  Comparar(8794, 42, OrdenLineasVenta(542, 165, 245, 245));
  // The caption stays "Total", so only the label given here shows that the delivery note prints a
  // different text.
  Comparar(8837, 41, PieVenta("Crédito", 5, "Total Nota de Entrega"));
  Comparar(8951, 42, CabeceraVentaVisible(NumeroDocumento("Devolución No.", 3, 2, 14), Pago(3, 3, 14), 4, 4, false, 5, 6, 8));
  Comparar(8994, 42, OrdenLineasVenta(542, 165, 245, 245));
  Comparar(9037, 42, PieVenta());

  // Purchases.
  Comparar(9151, 42, CabeceraCompraVisible(NumeroDocumento("Factura No.", 3, 2, 12, "Factura de Compra No."), Pago(3, 3, 12), 5, 4,
                                           900, 660));
  Comparar(9194, 37, LineasCompra(808, 165, 245, 245));
  Comparar(9351, 41, CabeceraCompraVisible(NumeroDocumento("Orden de Compra No.", 3, 2, 12), std::nullopt, 3, 5));
  Comparar(9394, 37, LineasCompra(808, 165, 245, 245));
  Comparar(9551, 41, CabeceraCompraVisible(NumeroDocumento("Recepción de Nota de Entrega No.", 3, 2, 10), std::nullopt, 3, 4,
                                           -1, 630));
  Comparar(9594, 37, LineasCompra(808, 165, 245, 245));
  Comparar(9751, 42, CabeceraCompraVisible(NumeroDocumento("Devolución No.", 3, 3, 10, "Devolución de Compra No."), Pago(3, 4, 14), 5, 5,
                                           -1, 800));
  Comparar(9794, 37, LineasCompra(808, 165, 245, 245));
  // The first element ids of the four purchase footers, which look alike. The order and the
  // received delivery note have 41 elements because they lack the payment type.
  for (int id : {9235, 9435, 9635, 9835}) {
    // In id order: Total Items, Flete, Descuento, Total, ...
    Comparar(id, id == 9435 || id == 9635 ? 41 : 42, PieCompra());
  }

  // Point-of-sale tickets: everything in 8 points.
  for (bool credito : {false, true}) {
    // The two ticket models are 200 ids apart in all three sections.
    const int d = credito ? 200 : 0;
    // A ticket header uses column 1 alone, one field per row, so most values are given 350 to
    // reach beyond the cell.
    Comparar(10151 + d, 42,
             {Empresa(8), Visible{"Factura No.", 1, 2, 8, true, 0, -1, 350}, Visible{kPago, 1, 3, 8, false, 0, 100, 350},
              Visible{"Emisión", 1, 4, 8, false, 0, -1, 350}, Visible{"Vencimiento", 1, 5, 8, false, 0, -1, 350},
              Visible{"Código de Cliente", 1, 6, 8, false, 0, -1, -1, "Cliente"}, Visible{"Vendedor", 1, 7, 8}});
    // In id order again, which is not the printed one: code and description are on row 2, beneath
    // quantity and total on row 1.
    Comparar(10195 + d, 42,
             {Visible{"Id Producto", 1, 2, 8, false, 0, 280, 280, "Cod."}, Visible{"Descripción", 2, 2, 8, false, 0, 265, 265},
              Col("Cantidad", 1, 280, 1, 8, "Cant."), Col("Total", 2, 265, 1, 8)});
    Comparar(10239 + d, 42,
             {Pie("Descuento", 3, 1, 300, 8), Pie("Total", 3, 2, 300, 8), Pie("Impuesto", 3, 3, 300, 8),
              Pie("Total Operación", 3, 4, 300, 8), Pie("Contado", 3, 5, 300, 8), Pie("Crédito", 3, 6, 300, 8)});
  }
}

// What every line of the catalogue holds can be read by the reader of its kind.
TEST(CatalogoFormatos, TodoFormatoSeCarga) {
  for (int id : IdsFormatos()) {
    std::unique_ptr<TFormatoDesc> f;
    // A fatal assertion, since the lines below use the result. Loading must succeed with a null
    // second argument and a path that is not expected to exist.
    ASSERT_NO_THROW(f = CargarModeloFormato(id, nullptr, QStringLiteral("/nonexistent"))) << id;
    // One for each section id in the format's header; the bands and the page are not part of this
    // count.
    EXPECT_EQ(f->Secciones.Cuenta(), 3);
    EXPECT_TRUE(f->ConjuntoPrincipal);
    EXPECT_TRUE(f->Hoja());
  }
}

}  // namespace
