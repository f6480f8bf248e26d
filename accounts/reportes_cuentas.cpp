/*
 * Builds the printed layouts of eight account reports, four for customers and four for providers,
 * and saves them as layout files. Columnas gives the movement line of a kind as data;
 * ArmarReporteCuenta turns it into headings, detail cells and totals that share the same x
 * positions, so a column stays aligned through each band. Amounts, cut-off titles and optional
 * bands are left as named placeholders for a binder to fill or enable, which makes the control
 * names a contract. InstalarReportesCuentas builds each kind and writes those the folder does not
 * have yet.
 */
#include "accounts/reportes_cuentas.h"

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

// Indexed directly by kind, 1 to 8; the 0 in front only fills the slot no kind uses. The same
// number gives both the file name and the report title.
constexpr int kCatalogo[9] = {0, 4105, 4170, 4120, 4190, 4130, 4200, 4143, 4215};
// Two sections: the one after the semicolon is for amounts below zero and keeps their minus sign.
const QString kMoneda = QStringLiteral("#,##0.00;-#,##0.00");

// One column of the movement line: a field of the account table, or (no field) an amount the
// binder computes; `total` names the stem of its total labels ("Debitos" -> "TotalDebitos", ...).
struct TColumna {
  // The lists in Columnas fill these fields by position, so reordering them would silently swap
  // texts, all three being strings.
  QString titulo;
  QString campo;   // field of the account table; empty for a binder amount
  QString nombre;  // control name of a binder amount
  // In layout pixels; 0 marks the column that takes the remaining width, and a list can have only
  // one, since each such column would get all of it.
  double ancho;
  bool total = false;
};

// What each kind prints, column by column.
QList<TColumna> Columnas(int tipo) {
  const QList<TColumna> documento = {{"Documento", "Documento", "", 70}, {"Tipo", "Tipo documento", "", 34},
                                     {"Emisión", "Emisión", "", 62}, {"Vence", "Vence", "", 62}};
  const TColumna concepto{"Concepto", "Concepto", "", 0};  // takes the width that is left
  switch (tipo) {
    case 1: case 2:
      return documento + QList<TColumna>{concepto, {"Débitos", "", "Debitos", 90, true},
                                         {"Créditos", "", "Creditos", 90, true}, {"Saldo", "", "Saldo", 95, true}};
    case 3: case 4:
      return documento + QList<TColumna>{concepto, {"Monto", "Monto total", "", 90}, {"Saldo", "", "Saldo", 95, true}};
    case 5:
      return documento + QList<TColumna>{concepto, {"Cobrado", "", "Creditos", 100, true}};
    case 6:
      return documento + QList<TColumna>{concepto, {"Pagado", "", "Debitos", 100, true}};
    // No concept here: the fixed widths already add up to 228 + 36 + 4 x 82 + 88 = 680 of the 725
    // pixels available. The four cut-off titles are empty because they are not known when the
    // layout is built.
    case 7: case 8:
      return documento + QList<TColumna>{{"Días", "", "DiasVencidos", 36},   {"", "", "Corte1", 82, true},
                                         {"", "", "Corte2", 82, true},      {"", "", "Corte3", 82, true},
                                         {"", "", "Corte4", 82, true},      {"Total", "", "Cortes", 88, true}};
    default: return {};
  }
}

// Names of the heading labels over Corte1 to Corte4, in that order.
const char *const kTitulosCorte[] = {"PrimerCorte", "SegundoCorte", "TercerCorte", "CuartoCorte"};

template <class T> T *Poner(rpt::Band *b, const QString &nombre, double x, double y, double w, double h = 15) {
  return b->add<T>(nombre, x, y, w, h);
}

rpt::Label *Texto(rpt::Band *b, const QString &nombre, const QString &texto, double x, double y, double w,
                  Alignment a = Alignment::Left, bool negrita = false, double puntos = 8) {
  auto *l = Poner<rpt::Label>(b, nombre, x, y, w);
  l->caption = texto;
  l->alignment = a;
  l->font.bold = negrita;
  l->font.size = puntos;
  return l;
}

// An amount the binder writes (its mask formats the value).
rpt::Expr *Monto(rpt::Band *b, const QString &nombre, double x, double y, double w, bool negrita = false) {
  auto *e = Poner<rpt::Expr>(b, nombre, x, y, w);
  // A constant placeholder: the layout computes no amount itself, so a control nobody fills shows
  // zero.
  e->expression = QStringLiteral("0");
  e->mask = kMoneda;
  e->alignment = Alignment::Right;
  e->font.size = 8;
  e->font.bold = negrita;
  return e;
}

}  // namespace

// A kind outside 1 to 8 gives an empty name instead of reading past the catalogue.
QString ArchivoReporteCuenta(int tipo) {
  return tipo >= 1 && tipo <= 8 ? CodigoReporte(kCatalogo[tipo]) + QStringLiteral(".QR2") : QString();
}

// Expects a kind from 1 to 8, which indexes the catalogue unchecked. Whatever the report held
// before is cleared first.
void ArmarReporteCuenta(int tipo, rpt::Report &r) {
  r.clear();
  // Odd kinds are customers and even ones providers; the order of kCatalogo and the cases of
  // Columnas depend on this.
  const bool cliente = tipo % 2 == 1;
  const QString maestro = cliente ? QStringLiteral("TBCLIENT_Tabla") : QStringLiteral("TBPROVEE_Tabla");
  const QString cuentas = cliente ? QStringLiteral("TRCXC_Tabla") : QStringLiteral("TRCXP_Tabla");
  r.setTitle(TituloReporte(kCatalogo[tipo]));
  r.page.paper = rpt::PaperSize::Letter;
  r.page.width = 215.9;
  r.page.length = 279.4;
  r.page.leftMargin = r.page.rightMargin = 12;
  r.page.topMargin = r.page.bottomMargin = 12;
  // 191.9 mm / 25.4 x 96 is about 725.3 pixels. The 24 is both side margins, so it must change
  // along with them.
  const double W = (215.9 - 24) / 25.4 * 96;  // printable width in layout pixels

  auto *dm = r.addDataSet(maestro);
  dm->tableName = cliente ? QStringLiteral("TBCLIENT") : QStringLiteral("TBPROVEE");
  auto *dc = r.addDataSet(cuentas);
  dc->tableName = cliente ? QStringLiteral("TRCXC") : QStringLiteral("TRCXP");
  dc->indexName = cliente ? QStringLiteral("Cliente_Emisión_") : QStringLiteral("Proveedor_Emisión_");
  dc->masterSource = maestro;
  // Ties the movements to the account being printed, through the Id of its master record.
  dc->masterFields = {QStringLiteral("Id")};
  r.dataSetName = maestro;

  // Page header: company, title, date and page.
  auto *enc = r.addBand(BandType::PageHeader, "Encabezado", 52);
  enc->frame.bottom = true;
  auto *emp = Poner<rpt::SysData>(enc, "Empresa", 0, 0, W * 0.6, 18);
  emp->setVariable(QString::fromLatin1(kCampoNombreEmpresa));
  emp->font.size = 11;
  emp->font.bold = true;
  auto *rif = Poner<rpt::SysData>(enc, "Rif", 0, 18, 250);
  rif->setVariable(QString::fromLatin1(kCampoRifEmpresa));
  rif->text = QStringLiteral("R.I.F.: ");
  rif->font.size = 8;
  auto *fecha = Poner<rpt::SysData>(enc, "Fecha", W - 200, 0, 200);
  fecha->data = rpt::SysDataType::Date;
  fecha->text = QStringLiteral("Fecha: ");
  fecha->alignment = Alignment::Right;
  fecha->font.size = 8;
  auto *pag = Poner<rpt::Expr>(enc, "Pagina", W - 200, 16, 200);
  pag->expression = QStringLiteral("'Página ' + PAGENUMBER + ' de ' + PAGECOUNT");
  pag->alignment = Alignment::Right;
  pag->font.size = 8;
  auto *tit = Poner<rpt::SysData>(enc, "TituloReporte", 0, 32, W, 18);
  tit->data = rpt::SysDataType::ReportTitle;
  tit->alignment = Alignment::Center;
  tit->font.size = 12;
  tit->font.bold = true;

  // The conditions of the run, first page only.
  auto *cond = r.addBand(BandType::Title, "Condiciones", 26);
  auto *memo = Poner<rpt::Memo>(cond, "CampoCondiciones", 0, 4, W, 16);
  memo->font.size = 8;
  memo->font.italic = true;

  // Column titles on every page.
  const QList<TColumna> cols = Columnas(tipo);
  // Kind 1 has 503 pixels of fixed columns, so its concept gets 725.3 - 503 - 4 = 218.3 and
  // Débitos starts at 228 + 218.3 = 446.3. The 4 stays free at the right edge.
  double fijo = 0;
  for (const TColumna &c : cols) fijo += c.ancho;
  QList<double> x;
  double pos = 0;
  for (const TColumna &c : cols) {
    x << pos;
    pos += c.ancho > 0 ? c.ancho : W - fijo - 4;
  }
  // Must follow the same rule as the loop above, or cells would no longer end where the next
  // column starts.
  auto ancho = [&](int i) { return cols[i].ancho > 0 ? cols[i].ancho : W - fijo - 4; };
  auto *colh = r.addBand(BandType::ColumnHeader, "Columnas", 20);
  colh->frame.bottom = true;
  int corte = 0;
  for (int i = 0; i < cols.size(); ++i) {
    const bool numero = cols[i].campo.isEmpty() || cols[i].campo == QLatin1String("Monto total");
    // "Cortes", the total column, also begins with "Corte", but by then the four names are used up
    // and it becomes "TCortes". Table fields have no control name and take their index: "T0",
    // "T1".
    const QString n = cols[i].nombre.startsWith(QLatin1String("Corte")) && corte < 4
                          ? QString::fromLatin1(kTitulosCorte[corte++])
                          : QStringLiteral("T") + (cols[i].nombre.isEmpty() ? QString::number(i) : cols[i].nombre);
    Texto(colh, n, cols[i].titulo, x[i], 3, ancho(i), numero ? Alignment::Right : Alignment::Left, true);
  }

  // Category group (customers): header and footer, enabled by the binder when asked for.
  if (cliente) {
    auto *g = r.addBand(BandType::GroupHeader, "GrupoCat", 22);
    g->expression = QStringLiteral("TBCLIENT_Tabla.Categoría");
    // Refers by name to a band added further down; the two strings must match. Header and footer
    // both start disabled, so both have to be enabled to show a complete group.
    g->footerBand = QStringLiteral("PieGrupoCat");
    g->enabled = false;
    auto *ge = Poner<rpt::Expr>(g, "NombreCategoria", 0, 4, W, 16);
    ge->expression = QStringLiteral("'Categoría: ' + TBCLIENT_Tabla.Categoría");
    ge->font.size = 9;
    ge->font.bold = true;
  }

  // The account: its code and name (detailed), or one summary line.
  auto *m = r.addBand(BandType::Detail, "Maestro", 20);
  auto *mn = Poner<rpt::Expr>(m, "Cuenta", 0, 3, W, 16);
  mn->expression = maestro + QStringLiteral(".Id + '  ' + ") + maestro + QStringLiteral(".Nombre");
  mn->font.size = 9;
  mn->font.bold = true;
  auto *res = r.addBand(BandType::Child, "Resumen", 17);
  res->parentBand = QStringLiteral("Maestro");
  // The one-line alternative to the detailed account, off until enabled; its totals are created in
  // the column loop below.
  res->enabled = false;
  auto *rc = Poner<rpt::DBText>(res, "ResumenCodigo", 0, 1, x.value(2, 100));
  rc->dataSet = maestro;
  rc->dataField = QStringLiteral("Id");
  rc->font.size = 8;
  auto *rn = Poner<rpt::DBText>(res, "ResumenNombre", x.value(2, 100), 1, 250);
  rn->dataSet = maestro;
  rn->dataField = QStringLiteral("Nombre");
  rn->font.size = 8;

  // The movements and the account's totals.
  auto *det = r.addBand(BandType::SubDetail, "Detalle", 15);
  det->dataSet = cuentas;
  det->footerBand = QStringLiteral("TotalDetalle");
  det->printIfEmpty = false;
  auto *tot = r.addBand(BandType::GroupFooter, "TotalDetalle", 22);
  // Providers have no category, so this stays null and each later use checks it.
  auto *pie = cliente ? r.addBand(BandType::GroupFooter, "PieGrupoCat", 24) : nullptr;
  if (pie) {
    pie->enabled = false;
    pie->frame.top = true;
  }
  auto *fin = r.addBand(BandType::Summary, "Totales", 28);
  fin->frame.top = true;
  Texto(tot, "LTotalCuenta", QStringLiteral("Total de la cuenta"), x.value(1, 0), 3, 200, Alignment::Left, true);
  if (pie) Texto(pie, "LTotalCategoria", QStringLiteral("Total de la categoría"), x.value(1, 0), 5, 200, Alignment::Left, true);
  Texto(fin, "LTotalFinal", QStringLiteral("Total general"), x.value(1, 0), 7, 200, Alignment::Left, true, 9);

  for (int i = 0; i < cols.size(); ++i) {
    const TColumna &c = cols[i];
    if (!c.campo.isEmpty()) {
      auto *f = Poner<rpt::DBText>(det, QStringLiteral("Campo%1").arg(i), x[i], 0, ancho(i));
      f->dataSet = cuentas;
      f->dataField = c.campo;
      f->font.size = 8;
      if (c.campo == QLatin1String("Monto total")) {
        f->displayMask = kMoneda;
        f->alignment = Alignment::Right;
      }
      // Table fields get no totals, not even "Monto total".
      continue;
    }
    // A number of days, not money: a plain label without the money mask, and no totals.
    if (c.nombre == QLatin1String("DiasVencidos")) {
      auto *d = Texto(det, c.nombre, QString(), x[i], 0, ancho(i), Alignment::Right);
      d->caption.clear();
      continue;
    }
    Monto(det, c.nombre, x[i], 0, ancho(i));
    if (!c.total) continue;
    // One totalled column yields a control per level: for Debitos, ResumenTotalDebitos,
    // TotalDebitos, TotalDebitosPorCat (customers only) and TotalFinalDebitos.
    Monto(res, QStringLiteral("ResumenTotal") + c.nombre, x[i], 1, ancho(i));
    Monto(tot, QStringLiteral("Total") + c.nombre, x[i], 3, ancho(i), true)->frame.top = true;
    if (pie) Monto(pie, QStringLiteral("Total") + c.nombre + QStringLiteral("PorCat"), x[i], 5, ancho(i), true);
    Monto(fin, QStringLiteral("TotalFinal") + c.nombre, x[i], 7, ancho(i), true);
  }

  auto *pp = r.addBand(BandType::PageFooter, "PiePagina", 18);
  pp->frame.top = true;
  Texto(pp, "Emitido", QStringLiteral("Documento emitido por Tarsel"), 0, 3, W, Alignment::Center, false, 7);
}

// Returns how many files were written in this call; a second run over a complete folder returns 0.
int InstalarReportesCuentas(const QString &carpeta) {
  // An empty path needs its own test, because QDir takes it as the current directory, which
  // exists.
  if (carpeta.isEmpty() || !QDir(carpeta).exists()) return 0;
  int escritos = 0;
  for (int tipo = 1; tipo <= 8; ++tipo) {
    const QString ruta = QDir(carpeta).filePath(ArchivoReporteCuenta(tipo));
    // A file already there is kept as it is, so a customised layout survives; to get the built-in
    // one again it has to be removed first.
    if (QFileInfo::exists(ruta)) continue;
    rpt::Report r;
    ArmarReporteCuenta(tipo, r);
    const QByteArray bloque = BloqueImpresion(ConfiguracionImpresion{});
    // A save that fails is just not counted, and the remaining kinds are still tried.
    if (rpt::LayoutFile::save(ruta, r, [&bloque] { return bloque; })) ++escritos;
  }
  return escritos;
}
