/*
 * Fills three tables with figures worked out from a counter, and separately describes a report
 * that reads them, so a test can compare what is printed with totals added up while writing.
 * LlenarVentas writes the rows and returns the expected totals and document order;
 * ArmarListadoVentas only sets up the report and opens no data. The two halves meet by name alone:
 * table, field and index names in the layout have to match those the tables are created and filled
 * with. Etiqueta, Campo and Expresion are the small builders the layout is made of.
 */
#pragma once
// A sales listing over the real tables: 60 invoices of 8 customers (TRVTAS, grouped by customer),
// their lines (TRIVTAS) and the serials of their products (TRSERIAL), and a layout with a title,
// page header, group with totals, two nested sub-details with headers and footers, a page footer
// with a child band and a summary.
#include <QDate>
#include <QMap>
#include <QString>

#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/report/report.h"

namespace tarsel_test {

// What the report should show, gathered while the rows are written and not read back from the
// tables.
struct VentasFixture {
  QMap<QString, double> totalPorCliente;  // customer -> sum of "Total Factura"
  QStringList documentos;                 // in the order the report prints them
  // The sum over all 60 invoices: 6000 + 12.5 x 1770 + 60 x 1000.25 = 88140.
  double totalGeneral = 0;
};

// Deals the invoices out in turn: 0 gives C01, 7 gives C08, 8 gives C01 again. With 60 invoices
// C01 to C04 get 8 each and C05 to C08 get 7. The zero padding keeps text order the same as number
// order.
inline QString ClienteDe(int i) { return QStringLiteral("C%1").arg(i % 8 + 1, 2, 10, QChar('0')); }

inline VentasFixture LlenarVentas(const QString &carpeta) {
  // The tables have to exist before they are opened below.
  for (int numero : {3470, 3550, 4068}) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
  VentasFixture f;
  plat::Table v(carpeta, "TRVTAS"), it(carpeta, "TRIVTAS"), se(carpeta, "TRSERIAL");
  v.open();
  it.open();
  se.open();
  QMap<QString, QStringList> porCliente;
  for (int i = 0; i < 60; ++i) {
    // Ten digits with leading zeros, so i = 4 is 0000000005 and documents sort as text in the
    // order they were written.
    const QString doc = QStringLiteral("%1").arg(i + 1, 10, 10, QChar('0'));
    const QString cli = ClienteDe(i);
    // Invoice i = 4 comes to 100 + 50 + 1000.25 = 1150.25. Every total is a multiple of 0.25,
    // which a double holds exactly, so the sums carry no rounding error.
    const double total = 100 + i * 12.5 + (i % 3) * 1000.25;
    v.append();
    v.field("Documento").setString(doc);
    v.field("Tipo documento").setString("FCN");
    v.field("Cliente").setString(cli);
    v.field("Nombre Cliente").setString(QStringLiteral("Cliente Número %1, C.A.").arg(cli.mid(1)));
    // Three invoices a day, from the 1st to the 20th of November.
    v.field("Emisión").setDate(QDate(2026, 11, 1).addDays(i / 3));
    v.field("Total Factura").setFloat(total);
    v.post();
    f.totalPorCliente[cli] += total;
    f.totalGeneral += total;
    porCliente[cli] << doc;
    // Even i has one line and odd i two, 90 lines in all. As there are 8 customers, each one's
    // invoices all have the same number of lines.
    for (int k = 0; k < 1 + i % 2; ++k) {
      it.append();
      it.field("Documento").setString(doc);
      it.field("Tipo documento").setString("FCN");
      it.field("Orden").setInteger(k + 1);
      // One scanner, on the fifth invoice, has serial numbers.
      const bool escaner = i == 4 && k == 0;
      it.field("Id Producto").setString(escaner ? "ESC-03" : k == 0 ? "IMP-01" : "CAB-02");
      it.field("Descripción").setString(escaner ? "Escáner de mesa" : k == 0 ? "Impresora matricial" : "Cable paralelo");
      it.field("Cantidad").setFloat(k + 1);
      it.field("Total").setFloat(k == 0 ? total - 20 : 20);
      it.post();
    }
  }
  // Both belong to the scanner line written above for i = 4, k = 0: document 0000000005, Orden 1.
  // Moving the scanner to another invoice means changing these too.
  for (const char *s : {"SN-0001", "SN-0002"}) {
    se.append();
    se.field("Documento").setString("0000000005");
    se.field("Tipo documento").setString("FCN");
    se.field("Orden").setInteger(1);
    se.field("Serial").setString(s);
    se.field("ID Producto").setString("ESC-03");
    se.post();
  }
  // QMap iterates by key, so this goes C01 to C08, each with its documents ascending: the order of
  // the index the layout reads TRVTAS by.
  for (const QStringList &docs : porCliente) f.documentos << docs;
  return f;
}

// Returns the control so that the caller can go on styling it. Positions and widths are in layout
// pixels; the height is left as it comes.
inline rpt::Label *Etiqueta(rpt::Band *b, const QString &n, const QString &t, double x, double y, double w,
                            rpt::Alignment a = rpt::Alignment::Left) {
  auto *l = b->add<rpt::Label>(n);
  l->caption = t;
  l->left = x;
  l->top = y;
  l->width = w;
  l->alignment = a;
  return l;
}

// ds is the name given to addDataSet, not the table's name, and campo must be spelled as the table
// has it, accents and spaces included.
inline rpt::DBText *Campo(rpt::Band *b, const QString &n, const QString &ds, const QString &campo, double x,
                          double y, double w, const QString &mascara = QString(),
                          rpt::Alignment a = rpt::Alignment::Left) {
  auto *c = b->add<rpt::DBText>(n);
  c->dataSet = ds;
  c->dataField = campo;
  c->displayMask = mascara;
  c->left = x;
  c->top = y;
  c->width = w;
  c->alignment = a;
  return c;
}

inline rpt::Expr *Expresion(rpt::Band *b, const QString &n, const QString &e, double x, double y, double w,
                            rpt::Alignment a = rpt::Alignment::Left) {
  auto *c = b->add<rpt::Expr>(n);
  c->expression = e;
  c->left = x;
  c->top = y;
  c->width = w;
  c->alignment = a;
  return c;
}

// Expects an empty report. Bands point to each other by name, often before the other exists:
// GrupoCliente names PieCliente, which is added much further down. Renaming a band means changing
// each place that names it.
inline void ArmarListadoVentas(rpt::Report &r) {
  using rpt::Alignment;
  using rpt::BandType;
  // Two decimals with thousands separated; the part after the semicolon is for negative amounts.
  const QString money = QStringLiteral("#,##0.00;-#,##0.00");
  r.name = "QuickReport";
  r.title = QStringLiteral("Relación de ventas por cliente");
  r.page.paper = rpt::PaperSize::Letter;
  r.page.topMargin = r.page.bottomMargin = 12;
  r.page.leftMargin = r.page.rightMargin = 15;
  r.font.family = "DejaVu Sans";
  r.font.size = 9;
  r.dataSetName = "TRVTAS_Tabla";
  auto *v = r.addDataSet("TRVTAS_Tabla");
  v->tableName = "TRVTAS";
  // The group breaks each time the customer changes, so a customer's invoices must come together.
  // In plain document order the customer would change at every invoice, and so would the group.
  v->indexName = "Cliente_Documento_";
  auto *it = r.addDataSet("TRIVTAS_Tabla");
  it->tableName = "TRIVTAS";
  it->masterSource = "TRVTAS_Tabla";
  // Both fields tie a line to its invoice, since a document is told apart by number and type.
  it->masterFields = {"Documento", "Tipo documento"};
  auto *se = r.addDataSet("TRSERIAL_Tabla");
  se->tableName = "TRSERIAL";
  // Serials follow the line's product, not its document: ID Producto here is matched with Id
  // Producto of the line. Only ESC-03 has any, and it is sold once, so they print once.
  se->indexFieldNames = {"ID Producto"};
  se->masterSource = "TRIVTAS_Tabla";
  se->masterFields = {"Id Producto"};

  const double W = 700;  // the printable width of a Letter page less 30 mm, in layout pixels

  auto *enc = r.addBand(BandType::PageHeader, "Encabezado", 58);
  enc->frame.bottom = true;
  enc->frame.width = 2;
  auto *emp = enc->add<rpt::SysData>("Empresa");
  emp->setVariable("qrsNameRegister");
  emp->font.size = 14;
  emp->font.bold = true;
  emp->width = 420;
  emp->height = 24;
  auto *rif = enc->add<rpt::SysData>("Rif");
  rif->setVariable("qrsRif");
  rif->text = "R.I.F.: ";
  rif->top = 24;
  rif->width = 300;
  auto *fecha = enc->add<rpt::SysData>("Fecha");
  fecha->data = rpt::SysDataType::Date;
  fecha->text = "Fecha: ";
  fecha->left = W - 200;
  fecha->top = 24;
  fecha->width = 200;
  fecha->alignment = Alignment::Right;
  // The headings share their left edges with the fields of Detalle (0, 100, 190 and W - 120); move
  // both together.
  Etiqueta(enc, "CabDocumento", "Documento", 0, 40, 90)->font.bold = true;
  Etiqueta(enc, "CabEmision", "Emisión", 100, 40, 80)->font.bold = true;
  Etiqueta(enc, "CabNombre", "Cliente", 190, 40, 300)->font.bold = true;
  Etiqueta(enc, "CabTotal", "Total", W - 120, 40, 120, Alignment::Right)->font.bold = true;

  auto *tit = r.addBand(BandType::Title, "Titulo", 40);
  auto *tt = tit->add<rpt::SysData>("TituloReporte");
  tt->data = rpt::SysDataType::ReportTitle;
  tt->font.size = 13;
  tt->font.bold = true;
  tt->width = W;
  tt->top = 10;
  tt->height = 22;
  tt->alignment = Alignment::Center;

  auto *gc = r.addBand(BandType::GroupHeader, "GrupoCliente", 24);
  gc->expression = "TRVTAS_Tabla.Cliente";
  gc->footerBand = "PieCliente";
  gc->color = QColor("#e8eef6");
  gc->transparent = false;
  // Prints, for the first group, "Cliente C01: Cliente Número 01, C.A.". The field name keeps its
  // space inside the expression.
  auto *nc = Expresion(gc, "NombreGrupo", "'Cliente ' + TRVTAS_Tabla.Cliente + ': ' + TRVTAS_Tabla.Nombre Cliente", 4, 5, 500);
  nc->font.bold = true;

  auto *det = r.addBand(BandType::Detail, "Detalle", 18);
  Campo(det, "Documento", "TRVTAS_Tabla", "Documento", 0, 2, 90);
  Campo(det, "Emision", "TRVTAS_Tabla", "Emisión", 100, 2, 80);
  Campo(det, "Nombre", "TRVTAS_Tabla", "Nombre Cliente", 190, 2, 300);
  Campo(det, "Total", "TRVTAS_Tabla", "Total Factura", W - 120, 2, 120, money, Alignment::Right)->font.bold = true;

  auto *items = r.addBand(BandType::SubDetail, "Items", 15);
  items->dataSet = "TRIVTAS_Tabla";
  items->headerBand = "TituloItems";
  items->footerBand = "TotalItems";
  items->printIfEmpty = false;
  // Returns the base type, so a caller that needs the members of Expr has to cast back.
  const auto small = [](rpt::TextControl *c) {
    c->font.size = 8;
    return c;
  };
  small(Campo(items, "Producto", "TRIVTAS_Tabla", "Id Producto", 30, 1, 90));
  small(Campo(items, "Descripcion", "TRIVTAS_Tabla", "Descripción", 130, 1, 260));
  small(Campo(items, "Cantidad", "TRIVTAS_Tabla", "Cantidad", 400, 1, 60, "#,##0", Alignment::Right));
  small(Campo(items, "TotalItem", "TRIVTAS_Tabla", "Total", W - 220, 1, 100, money, Alignment::Right));
  auto *ti = r.addBand(BandType::GroupHeader, "TituloItems", 14);
  for (auto *l : {Etiqueta(ti, "TProducto", "Producto", 30, 0, 90), Etiqueta(ti, "TDescripcion", "Descripción", 130, 0, 260),
                  Etiqueta(ti, "TCantidad", "Cant.", 400, 0, 60, Alignment::Right),
                  Etiqueta(ti, "TTotalItem", "Monto", W - 220, 0, 100, Alignment::Right)}) {
    l->font.size = 8;
    l->font.italic = true;
  }
  auto *tot = r.addBand(BandType::GroupFooter, "TotalItems", 16);
  small(Etiqueta(tot, "LRenglones", "Renglones:", 400, 1, 60, Alignment::Right));
  auto *ren = Expresion(tot, "Renglones", "COUNT", W - 220, 1, 100, Alignment::Right);
  // Counts lines, not invoices. Without the reset the count would run on: C01's invoices have one
  // line each and would print 1, 2, 3 in place of 1 every time.
  ren->master = "Items";
  ren->resetAfterPrint = true;
  small(ren);

  auto *ser = r.addBand(BandType::SubDetail, "Seriales", 13);
  ser->dataSet = "TRSERIAL_Tabla";
  // Hangs the serials from each line and not from the invoice, which makes this the second level
  // of nesting.
  ser->master = "Items";
  ser->headerBand = "TituloSeriales";
  ser->footerBand = "PieSeriales";
  // 89 of the 90 lines have no serial; they print neither heading nor count.
  ser->printIfEmpty = false;
  small(Campo(ser, "Serial", "TRSERIAL_Tabla", "Serial", 150, 0, 200));
  small(Etiqueta(r.addBand(BandType::GroupHeader, "TituloSeriales", 13), "TSeriales", "Seriales:", 130, 0, 100))->font.italic = true;
  auto *ps = r.addBand(BandType::GroupFooter, "PieSeriales", 13);
  auto *cs = small(Expresion(ps, "CuentaSeriales", "COUNT + ' serial(es)'", 150, 0, 200));
  // The control was created as an Expr just above, so the cast is exact. It counts the scanner's
  // two serials: "2 serial(es)".
  static_cast<rpt::Expr *>(cs)->master = "Seriales";
  static_cast<rpt::Expr *>(cs)->resetAfterPrint = true;

  auto *pc = r.addBand(BandType::GroupFooter, "PieCliente", 26);
  pc->frame.top = true;
  Etiqueta(pc, "LTotalCliente", "Total del cliente", 190, 5, 200)->font.bold = true;
  // Starts again after each customer, to be compared with totalPorCliente. C01 has i = 0, 8, ...
  // 56: 800 + 2800 + 8 x 1000.25 = 11602.
  auto *tc = Expresion(pc, "TotalCliente", "SUM(TRVTAS_Tabla.Total Factura)", W - 160, 5, 160, Alignment::Right);
  tc->mask = money;
  tc->resetAfterPrint = true;
  tc->font.bold = true;

  auto *pie = r.addBand(BandType::PageFooter, "PiePagina", 20);
  pie->frame.top = true;
  // The page count is known only when the whole report has been laid out.
  Expresion(pie, "Pagina", "'Página ' + PAGENUMBER + ' de ' + PAGECOUNT", W - 200, 4, 200, Alignment::Right);
  auto *hija = r.addBand(BandType::Child, "PieHija", 14);
  hija->parentBand = "PiePagina";
  auto *nota = Etiqueta(hija, "Nota", "Documento emitido por Tarsel", 0, 0, W, Alignment::Center);
  nota->font.size = 7;
  nota->font.italic = true;

  auto *res = r.addBand(BandType::Summary, "Resumen", 40);
  res->frame.top = true;
  res->frame.width = 2;
  Etiqueta(res, "LTotalGeneral", "Total general", 190, 8, 200)->font.bold = true;
  // The same sum as the customer's but never reset, so it runs over the 60 invoices and should
  // equal totalGeneral.
  auto *tg = Expresion(res, "TotalGeneral", "SUM(TRVTAS_Tabla.Total Factura)", W - 160, 8, 160, Alignment::Right);
  tg->mask = money;
  tg->font.bold = true;
  // With no master set it counts the report's main data set, giving 60 invoices and not 90 lines.
  Expresion(res, "Facturas", "COUNT + ' facturas'", 0, 8, 150);
}

}  // namespace tarsel_test
