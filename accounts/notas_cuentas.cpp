/*
 * Builds the printed layouts of eight account documents (debit and credit notes, payment receipts
 * and returned cheques, for customers and for providers) and saves them as files. A table of kinds
 * drives it: the row found for a kind number decides the id, heading, data sets, columns and
 * payment details. ArmarNotaCuenta clears the report it is given and fills it from page setup to
 * footer through small helpers that place one control each. InstalarNotasCuentas runs it for each
 * listed kind whose file the folder lacks. No records are read here; the layouts only name the
 * tables and fields they print.
 */
#include "accounts/notas_cuentas.h"

#include <QDir>
#include <QFileInfo>

#include "printing/campo_sistema.h"
#include "core/base/textos.h"
#include "core/widgets/impresoras.h"
#include "platform/report/layoutfile.h"
#include "platform/report/report.h"

namespace {

using rpt::Alignment;
using rpt::BandType;

const QString kMoneda = QStringLiteral("#,##0.00;-#,##0.00");

// What sets one kind's layout apart from the others.
struct TNota {
  int tipo;
  // Gives the report title and, through CodigoReporte, the layout's file name, so changing it
  // makes the installer look for a different file.
  int id;
  const char *titulo;  // the document's heading
  bool cliente;
  bool cancela;  // its rows name the documents they cancel
  // Puts the cheque number where the due date would be and adds the sums by form of payment to the
  // summary.
  bool pago;
};

// Even kinds are customer documents and odd ones provider documents, the reverse of the parity
// TMantMult uses. The notes also swap roles: the one that cancels documents is the credit note
// (12) for customers but the debit note (13) for providers.
const TNota kNotas[] = {
    {10, 4500, "Nota de Débito", true, false, false},  {12, 4490, "Nota de Crédito", true, true, false},
    {14, 4503, "Recibo de Pago", true, true, true},    {16, 4504, "Cheque Devuelto", true, false, false},
    {11, 4505, "Nota de Crédito", false, false, false}, {13, 4510, "Nota de Débito", false, true, false},
    {15, 4517, "Recibo de Pago", false, true, true},   {17, 4518, "Cheque Devuelto", false, false, false},
};

// Gives null for a kind outside the table, which each caller checks before using the row.
const TNota *Nota(int tipo) {
  for (const TNota &n : kNotas)
    if (n.tipo == tipo) return &n;
  return nullptr;
}

// The default height of 16 equals the step between text lines used in the header and the payment
// list, so stacked controls touch without overlapping.
template <class T> T *Poner(rpt::Band *b, const QString &nombre, double x, double y, double w, double h = 16) {
  return b->add<T>(nombre, x, y, w, h);
}

rpt::Label *Texto(rpt::Band *b, const QString &nombre, const QString &texto, double x, double y, double w,
                  Alignment a = Alignment::Left, bool negrita = false, double puntos = 9) {
  auto *l = Poner<rpt::Label>(b, nombre, x, y, w);
  l->caption = texto;
  l->alignment = a;
  l->font.bold = negrita;
  l->font.size = puntos;
  return l;
}

// The table is tied by name only, so `tabla` has to be the name of a data set that ArmarNotaCuenta
// adds to the same report.
rpt::DBText *Campo(rpt::Band *b, const QString &nombre, const QString &tabla, const QString &campo, double x,
                   double y, double w, bool negrita = false, double puntos = 9) {
  auto *f = Poner<rpt::DBText>(b, nombre, x, y, w);
  f->dataSet = tabla;
  f->dataField = campo;
  f->font.size = puntos;
  f->font.bold = negrita;
  return f;
}

rpt::DBText *CampoMonto(rpt::Band *b, const QString &nombre, const QString &tabla, const QString &campo, double x,
                        double y, double w) {
  auto *f = Campo(b, nombre, tabla, campo, x, y, w);
  f->displayMask = kMoneda;
  f->alignment = Alignment::Right;
  return f;
}

// The sum of a field over the rows the binder printed.
rpt::Expr *Suma(rpt::Band *b, const QString &nombre, const QString &tabla, const QString &campo, double x, double y,
                double w, bool negrita) {
  auto *e = Poner<rpt::Expr>(b, nombre, x, y, w);
  // For the net amount of a customer document this gives SUM(TRCXC_Tabla.Monto neto).
  e->expression = QStringLiteral("SUM(%1.%2)").arg(tabla, campo);
  e->mask = kMoneda;
  e->alignment = Alignment::Right;
  e->font.size = 9;
  e->font.bold = negrita;
  return e;
}

// The point size also selects the style: above 10 the control is bold and 20 high, which here
// applies to the company name alone, set at 12.
rpt::SysData *Empresa(rpt::Band *b, const QString &nombre, const char *dato, const QString &delante, double x,
                      double y, double w, double puntos = 9) {
  auto *s = Poner<rpt::SysData>(b, nombre, x, y, w, puntos > 10 ? 20 : 16);
  s->setVariable(QString::fromLatin1(dato));
  s->text = delante;
  s->font.size = puntos;
  s->font.bold = puntos > 10;
  return s;
}

}  // namespace

// An unknown kind gives 0, and the file name below comes back empty in the same case.
int IdNotaCuenta(int tipoImpresion) {
  const TNota *n = Nota(tipoImpresion);
  return n ? n->id : 0;
}

QString ArchivoNotaCuenta(int tipoImpresion) {
  const TNota *n = Nota(tipoImpresion);
  return n ? CodigoReporte(n->id) + QStringLiteral(".QR2") : QString();
}

void ArmarNotaCuenta(int tipoImpresion, rpt::Report &r) {
  // Clearing comes before the lookup, so an unknown kind leaves an empty report, not the previous
  // layout.
  r.clear();
  const TNota *nota = Nota(tipoImpresion);
  if (!nota) return;
  const QString cuentas = nota->cliente ? QStringLiteral("TRCXC_Tabla") : QStringLiteral("TRCXP_Tabla");
  // The payables rows carry only the provider's code and name; the rest of the party comes from
  // the provider's record, which follows the row being printed.
  const QString parte = nota->cliente ? cuentas : QStringLiteral("TBPROVEE_Tabla");
  r.setTitle(TituloReporte(nota->id));
  r.page.paper = rpt::PaperSize::Letter;
  r.page.width = 215.9;
  r.page.length = 279.4;
  r.page.leftMargin = r.page.rightMargin = 15;
  r.page.topMargin = r.page.bottomMargin = 12;
  // Millimetres to pixels at 96 per inch: 215.9 less two margins of 15 is 185.9 mm, or about 702.6
  // pixels. The horizontal positions below derive from it, so a change of paper or margins must be
  // made here too.
  const double W = (215.9 - 30) / 25.4 * 96;  // printable width in layout pixels

  auto *dc = r.addDataSet(cuentas);
  dc->tableName = nota->cliente ? QStringLiteral("TRCXC") : QStringLiteral("TRCXP");
  r.dataSetName = cuentas;
  if (!nota->cliente) {
    auto *dp = r.addDataSet(parte);
    dp->tableName = QStringLiteral("TBPROVEE");
    // Linked on the provider code of the payable row. The report's own data set stays the payables
    // table, so the detail band still follows account rows and not providers.
    dp->masterSource = cuentas;
    dp->masterFields = {QStringLiteral("Proveedor")};
  }

  // Page header: the company on the left, the document on the right, then the party.
  auto *enc = r.addBand(BandType::PageHeader, "Encabezado", 206);
  // The company block ends at about 407 and the document block starts at W - 250, about 452, which
  // leaves a gap of some 45 pixels.
  const double izq = W * 0.58;
  Empresa(enc, "EmpresaNombre", kCampoNombreEmpresa, QString(), 0, 0, izq, 12);
  Empresa(enc, "EmpresaRif", kCampoRifEmpresa, QStringLiteral("R.I.F.: "), 0, 22, izq / 2);
  Empresa(enc, "EmpresaNit", kCampoNitEmpresa, QStringLiteral("N.I.T.: "), izq / 2, 22, izq / 2);
  Empresa(enc, "EmpresaDireccion", kCampoDireccionEmpresa, QString(), 0, 38, izq);
  Empresa(enc, "EmpresaTelefono", kCampoTelefonoEmpresa, QStringLiteral("Teléfonos: "), 0, 54, izq * 0.6);
  Empresa(enc, "EmpresaFax", kCampoFaxEmpresa, QStringLiteral("Fax: "), izq * 0.6, 54, izq * 0.4);

  const double xd = W - 250;
  auto *titulo = Texto(enc, "TituloDocumento", QString::fromUtf8(nota->titulo), xd, 0, 250, Alignment::Right, true, 14);
  titulo->height = 24;
  Texto(enc, "LNumero", QStringLiteral("No.:"), xd, 26, 110, Alignment::Right, true);
  // The label takes 110, the gap 5 and the value 135, which together fill the 250 pixels of the
  // right-hand block.
  Campo(enc, "Numero", cuentas, QStringLiteral("Documento"), xd + 115, 26, 135, true)->alignment = Alignment::Right;
  Texto(enc, "LEmision", QStringLiteral("Emisión:"), xd, 42, 110, Alignment::Right, true);
  Campo(enc, "Emision", cuentas, QStringLiteral("Emisión"), xd + 115, 42, 135)->alignment = Alignment::Right;
  if (nota->pago) {
    Texto(enc, "LChequeNumero", QStringLiteral("Cheque No.:"), xd, 58, 110, Alignment::Right, true);
    Campo(enc, "ChequeNumero", cuentas, QStringLiteral("Cheque Número"), xd + 115, 58, 135)->alignment =
        Alignment::Right;
  } else {
    Texto(enc, "LVence", QStringLiteral("Vence:"), xd, 58, 110, Alignment::Right, true);
    Campo(enc, "Vence", cuentas, QStringLiteral("Vence"), xd + 115, 58, 135)->alignment = Alignment::Right;
  }

  // The frame spans 80 to 164 and must enclose the party's rows; the lowest, the address, ends at
  // 158.
  auto *caja = Poner<rpt::Shape>(enc, "MarcoParte", 0, 80, W, 84);
  caja->shape = rpt::ShapeType::Rectangle;
  // Serves as both the visible label and the field name of the party's code, so rewording the
  // label would also change the field that is read.
  const QString codigo = nota->cliente ? QStringLiteral("Cliente") : QStringLiteral("Proveedor");
  Texto(enc, "LParte", codigo + QLatin1Char(':'), 6, 86, 74, Alignment::Left, true);
  Campo(enc, "ParteCodigo", cuentas, codigo, 80, 86, 90);
  Campo(enc, "ParteNombre", cuentas, QStringLiteral("Nombre"), 175, 86, W - 181, true);
  Texto(enc, "LParteRif", QStringLiteral("R.I.F.:"), 6, 104, 74, Alignment::Left, true);
  Campo(enc, "ParteRif", parte, QStringLiteral("R.I.F."), 80, 104, 120);
  Texto(enc, "LParteNit", QStringLiteral("N.I.T.:"), 210, 104, 50, Alignment::Left, true);
  Campo(enc, "ParteNit", parte, QStringLiteral("N.I.T."), 262, 104, 120);
  Texto(enc, "LParteTelefono", QStringLiteral("Teléfono:"), 392, 104, 66, Alignment::Left, true);
  Campo(enc, "ParteTelefono", parte, QStringLiteral("Teléfono"), 460, 104, W - 466);
  Texto(enc, "LParteDireccion", QStringLiteral("Dirección:"), 6, 122, 74, Alignment::Left, true);
  auto *dir = Campo(enc, "ParteDireccion", parte, QStringLiteral("Dirección"), 80, 122, W - 86);
  // The address may wrap within its 36 pixels; the concept line starts at 172, below the frame.
  dir->wordWrap = true;
  dir->height = 36;

  Texto(enc, "LConcepto", QStringLiteral("Concepto:"), 0, 172, 74, Alignment::Left, true);
  Campo(enc, "Concepto", cuentas, QStringLiteral("Concepto"), 80, 172, W - 80);
  Texto(enc, "LNotas", QStringLiteral("Notas:"), 0, 188, 74, Alignment::Left, true);
  // Ends at 204 in a band 206 high, so another line here needs a taller band.
  Campo(enc, "Notas", cuentas, QStringLiteral("Notas"), 80, 188, W - 80)->font.size = 8;

  // The columns: the cancelled document (operations that cancel), the row's description and
  // its amounts. A customer payment or credit note numbers each cancelled document apart.
  struct Columna {
    QString titulo, campo;
    double ancho;  // 0: what is left
    bool monto;
  };
  // The order matters: the three amounts must stay last, because the summary finds them by
  // counting back from the end. `campo` is a field of the account rows.
  QList<Columna> cols;
  if (nota->cancela) {
    if (nota->cliente) cols << Columna{QStringLiteral("Número"), QStringLiteral("Documento"), 84, false};
    cols << Columna{QStringLiteral("Tipo"), QStringLiteral("Tipo documento cancelado"), 36, false}
         << Columna{QStringLiteral("Doc. cancelado"), QStringLiteral("Documento cancelado"), 120, false};
  }
  cols << Columna{QStringLiteral("Descripción"), QStringLiteral("Concepto"), 0, false}
       << Columna{QStringLiteral("Monto neto"), QStringLiteral("Monto neto"), 96, true}
       << Columna{QStringLiteral("Impuesto"), QStringLiteral("Impuesto"), 86, true}
       << Columna{QStringLiteral("Monto total"), QStringLiteral("Monto total"), 96, true};
  // The description takes the width the fixed columns leave, less a gap of 8 before the amounts. A
  // customer receipt has 518 fixed, so its description gets about 176 pixels; a document that
  // cancels nothing has 278 fixed and gets about 416. Either way the last column ends at W. Only
  // one column may have width 0, since each such column would claim the whole remainder.
  double fijo = 0;
  for (const Columna &c : cols) fijo += c.ancho;
  QList<double> x, ancho;
  double pos = 0;
  for (const Columna &c : cols) {
    x << pos;
    ancho << (c.ancho > 0 ? c.ancho : W - fijo - 8);
    pos += ancho.last() + (c.ancho > 0 ? 0 : 8);
  }

  auto *colh = r.addBand(BandType::ColumnHeader, "Columnas", 22);
  colh->frame.top = colh->frame.bottom = true;
  auto *det = r.addBand(BandType::Detail, "Maestro", 18);
  // Heading and field share the same x and width, which keeps the two bands aligned whatever
  // columns the kind has.
  for (int i = 0; i < cols.size(); ++i) {
    const Columna &c = cols[i];
    Texto(colh, QStringLiteral("T%1").arg(i), c.titulo, x[i], 3, ancho[i], c.monto ? Alignment::Right : Alignment::Left,
          true);
    const QString nombre = QStringLiteral("Campo%1").arg(i);
    if (c.monto)
      CampoMonto(det, nombre, cuentas, c.campo, x[i], 1, ancho[i]);
    else
      Campo(det, nombre, cuentas, c.campo, x[i], 1, ancho[i]);
  }

  // Totals of the rows printed, and for payments how the amount was paid.
  const int montos = cols.size() - 3;
  // The height must cover the signatures, whose position depends on the payment lines. On a
  // customer receipt y goes from 34 to 52, five forms bring it to 132, and the two gaps put the
  // lines at 172 with captions ending at 192, inside 214. Without payments the captions end at 90,
  // inside 130.
  auto *fin = r.addBand(BandType::Summary, "Totales", nota->pago ? 214 : 130);
  // Ends 4 pixels before the first amount column. With seven columns `montos` is 4, with six it is
  // 3 and with four it is 1.
  Texto(fin, "LTotales", QStringLiteral("Totales"), x[montos] - 90, 6, 86, Alignment::Right, true);
  for (int i = montos; i < cols.size(); ++i)
    Suma(fin, QStringLiteral("Total%1").arg(cols[i].campo).remove(QLatin1Char(' ')), cuentas, cols[i].campo, x[i], 6,
         ancho[i], true)
        ->frame.top = true;
  double y = 34;
  if (nota->pago) {
    Texto(fin, "LFormaPago", QStringLiteral("Forma de pago"), 0, y, 200, Alignment::Left, true);
    y += 18;
    // Each text is both the caption and the name of the field summed, so the wording has to match
    // the table's fields. Card payments are listed for customers only.
    QStringList formas = {QStringLiteral("Efectivo"), QStringLiteral("Cheque")};
    if (nota->cliente) formas << QStringLiteral("Tarjeta");
    formas << QStringLiteral("Retención") << QStringLiteral("Dcto. Pronto Pago");
    for (const QString &f : formas) {
      Texto(fin, QStringLiteral("L") + f, f + QLatin1Char(':'), 0, y, 130);
      QString n = QStringLiteral("Pago") + f;
      // Control names drop spaces and dots: "Dcto. Pronto Pago" becomes PagoDctoProntoPago.
      n.remove(QLatin1Char(' ')).remove(QLatin1Char('.'));
      Suma(fin, n, cuentas, f, 130, y, 110, false);
      y += 16;
    }
    y += 4;
  }
  // Signatures.
  const double firma = 200;
  y += 36;
  for (int i = 0; i < 2; ++i) {
    const double fx = i == 0 ? 20 : W - firma - 20;
    auto *l = Poner<rpt::Shape>(fin, QStringLiteral("LineaFirma%1").arg(i + 1), fx, y, firma, 2);
    l->shape = rpt::ShapeType::HorzLine;
    Texto(fin, QStringLiteral("Firma%1").arg(i + 1), i == 0 ? QStringLiteral("Elaborado por") : QStringLiteral("Recibido por"),
          fx, y + 4, firma, Alignment::Center, false, 8);
  }

  auto *pp = r.addBand(BandType::PageFooter, "PiePagina", 20);
  pp->frame.top = true;
  Texto(pp, "Emitido", QStringLiteral("Documento emitido por Tarsel"), 0, 3, W / 2, Alignment::Left, false, 7);
  auto *pag = Poner<rpt::Expr>(pp, "Pagina", W / 2, 3, W / 2);
  // The quoted parts are literal text inside the report expression; the page number and count are
  // filled in when it is evaluated.
  pag->expression = QStringLiteral("'Página ' + PAGENUMBER + ' de ' + PAGECOUNT");
  pag->alignment = Alignment::Right;
  pag->font.size = 7;
}

int InstalarNotasCuentas(const QString &carpeta) {
  // The folder is not created here; an empty or absent path simply counts as nothing written.
  if (carpeta.isEmpty() || !QDir(carpeta).exists()) return 0;
  int escritos = 0;
  for (int tipo : kTiposNotasCuentas) {
    const QString ruta = QDir(carpeta).filePath(ArchivoNotaCuenta(tipo));
    // An existing file is left as it is, so a change to the design above reaches only folders
    // where that file is absent.
    if (QFileInfo::exists(ruta)) continue;
    rpt::Report r;
    ArmarNotaCuenta(tipo, r);
    const QByteArray bloque = BloqueImpresion(ConfiguracionImpresion{});
    // The file carries a block made from default print settings, handed over through a callback
    // that refers to the local `bloque`. Only successful saves are counted, and a failed one does
    // not stop the remaining kinds.
    if (rpt::LayoutFile::save(ruta, r, [&bloque] { return bloque; })) ++escritos;
  }
  return escritos;
}
