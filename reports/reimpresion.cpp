/*
 * Turns a document kind and the values of a filter window into a bounded reprint run by a document
 * binder. A constant table holds what differs between kinds, and the static methods look it up by
 * kind number, so they need no instance. One of them describes the boxes of the window. On each
 * run the values of those boxes come back under the same names and are copied into the owned
 * binder, with one option bit for each condition in use. The option word is handed over last.
 */
#include "reports/reimpresion.h"

#include "core/base/mensajes.h"
#include "core/base/textos.h"

namespace {

struct TClaseReimpresion {
  int tipo;
  const char *item;
  const char *documentos;
  const char *maestra;
  int formato;
  bool rellenos;
  const char *tipos;  // the stored type names the number lookup shows, separated by ","
};

// The kind number is the key, not the position: 100 sits in the tenth row. A new kind needs a row
// here and an entry in Tipos().
const TClaseReimpresion kClasesReimpresion[] = {
    {1, "mnRepReimprimirFacturaVenta", "TRVTAS", "TBCLIENT", 4419, true, "FCN,FCR"},
    {2, "mnRepReimprimirDevolucionVenta", "TRVTAS", "TBCLIENT", 4425, true, "DEV"},
    {3, "mnRepReimprimirPresupuestoVenta", "TRTVTAS", "TBCLIENT", 4430, true, "PVT"},
    {4, "mnRepReimprimirNotaEntregaVenta", "TRTVTAS", "TBCLIENT", 4435, true, "NET"},
    {5, "mnRepReimprimirFacturaCompra", "TRCMPS", "TBPROVEE", 4470, false, "FCM"},
    {6, "mnRepReimprimirDevolucionesCompra", "TRCMPS", "TBPROVEE", 4475, true, "DVC"},
    {7, "mnRepReimprimirOrdenCompra", "TRTCMPS", "TBPROVEE", 4480, true, "ODC"},
    {8, "mnRepReimprimirNotaEntregaCompra", "TRTCMPS", "TBPROVEE", 4485, false, "NEC"},
    {9, "mnRepReimprimirFacturaPuntoVenta", "TRVTAS", "TBCLIENT", 4545, true, "FCN,FCR"},
    {100, "mnRepReimprimirOperacionesInventario", "TROPINV", "", 4535, false, ""},
};

// Gives null for a kind with no row; the callers turn that into 0, false, an empty string or an
// empty description.
const TClaseReimpresion *Clase(int tipo) {
  for (const TClaseReimpresion &c : kClasesReimpresion)
    if (c.tipo == tipo) return &c;
  return nullptr;
}

// Shared by the lookup box and AplicarFiltro, so a number picked from the list and one typed by
// hand are padded to the same width.
constexpr int kAnchoNumero = 10;

}  // namespace

TRepReimpresion::TRepReimpresion(int tipo) : tipo_(tipo), documento_(std::make_unique<TRepDocumento>(tipo)) {
  documento_->IdCatalogo = IdFormato(tipo);
  // A range of documents, each ending where the next begins.
  documento_->UnSoloDocumento = false;
}

TRepReimpresion::~TRepReimpresion() = default;

const QList<int> &TRepReimpresion::Tipos() {
  static const QList<int> t{1, 2, 3, 4, 5, 6, 7, 8, 9, 100};
  return t;
}

int TRepReimpresion::IdFormato(int tipo) {
  const TClaseReimpresion *c = Clase(tipo);
  return c ? c->formato : 0;
}

QString TRepReimpresion::ItemMenu(int tipo) {
  const TClaseReimpresion *c = Clase(tipo);
  return c ? QString::fromLatin1(c->item) : QString();
}

QString TRepReimpresion::TablaDocumentos(int tipo) {
  const TClaseReimpresion *c = Clase(tipo);
  return c ? QString::fromLatin1(c->documentos) : QString();
}

QString TRepReimpresion::TablaMaestra(int tipo) {
  const TClaseReimpresion *c = Clase(tipo);
  return c ? QString::fromLatin1(c->maestra) : QString();
}

bool TRepReimpresion::NumerosRellenos(int tipo) {
  const TClaseReimpresion *c = Clase(tipo);
  return c && c->rellenos;
}

// Builds one bracketed clause per type name and joins them with "or". Kind 1 has "FCN,FCR" and so
// gets two clauses, each with its own status tests, because a test written once at the end would
// bind only to the last type.
QString TRepReimpresion::FiltroBusqueda(int tipo) {
  const TClaseReimpresion *c = Clase(tipo);
  if (!c || !*c->tipos) return QString();
  // Returns are never pending: only the annulled ones are hidden.
  const bool devolucion = tipo == 2 || tipo == 6;
  QStringList partes;
  for (const QString &t : QString::fromLatin1(c->tipos).split(QLatin1Char(','))) {
    partes << (devolucion ? QStringLiteral("([Tipo documento] = '%1') and ([Status] <> 'A')").arg(t)
                          : QStringLiteral("(([Tipo documento] = '%1') and ([Status] <> 'T' ) and ([Status] <> 'A' ))").arg(t));
  }
  return partes.join(QStringLiteral(" or "));
}

// The box names given here are the keys AplicarFiltro asks for, so a name must change in both
// places.
TDescripcionFiltro TRepReimpresion::Descripcion(int tipo) {
  TDescripcionFiltro d;
  const TClaseReimpresion *c = Clase(tipo);
  if (!c) return d;
  d.DiaOTodos(QStringLiteral("Fecha"), QStringLiteral("Mostrar todos los documentos"),
              QStringLiteral("&Desea reimprimir los documentos de hoy"));
  d.Horas(QStringLiteral("chEntreLasHoras"), QStringLiteral("Entre las &Horas"));
  TCajaFiltro &numeros = d.Rango(QStringLiteral("Doc"), QStringLiteral("Documentos"), TablaDocumentos(tipo));
  numeros.CampoNombre = 0;  // the number found is what the label shows
  // Number, then the columns that tell one document from another (date, customer or provider).
  const bool venta = QLatin1String(c->maestra) == QLatin1String("TBCLIENT");
  numeros.ColumnasBusqueda = tipo == 100 ? QList<int>{0, 2, 3, 4} : venta ? QList<int>{0, 3, 4, 5} : QList<int>{0, 2, 4, 5};
  if (c->rellenos) numeros.Relleno = kAnchoNumero;
  // Kinds without a master table get no such box, and AplicarFiltro makes the same test before
  // asking for it.
  if (*c->maestra)
    d.Rango(QStringLiteral("IDMaster"), TextoMensaje(venta ? 2072 : 2052), TablaMaestra(tipo));
  TCajaFiltro &usuario = d.Rango(QStringLiteral("IDUsr"), QStringLiteral("Usuario"), QStringLiteral("TBSISSEG"));
  usuario.CampoNombre = 3;  // "Nombre"
  usuario.ColumnasBusqueda = {3};
  usuario.CodificarUsuario = true;
  d.Producto(QStringLiteral("Producto"));
  d.Deposito(QStringLiteral("Deposito"));
  d.ModoTexto(QStringLiteral("Imprimir en Modo MS-DOS (solo texto)"));
  return d;
}

bool TRepReimpresion::Enlazar(rpt::Report &reporte) { return documento_->Preparar(&reporte); }

// The option word is rebuilt from zero on each run. A box not in use leaves its fields in the
// binder as the previous run set them, and only the missing bit tells that they don't count.
void TRepReimpresion::AplicarFiltro(const TFiltroReporte &filtro) {
  TRepDocumento &b = *documento_;
  quint32 opciones = 0;
  QString desde, hasta;
  if (filtro.Rango(QStringLiteral("Doc"), &desde, &hasta)) {
    opciones |= kDocRangoNumero;
    // The program's numbers are stored padded: "15" is document "0000000015".
    if (NumerosRellenos(tipo_)) {
      // Spaces are trimmed first, since they would otherwise take up part of the ten places. A
      // blank bound stays blank, as padding would turn it into a number.
      if (!desde.trimmed().isEmpty()) desde = RellenarCeros(desde.trimmed(), kAnchoNumero);
      if (!hasta.trimmed().isEmpty()) hasta = RellenarCeros(hasta.trimmed(), kAnchoNumero);
    }
    b.DocumentoDesde = desde;
    b.DocumentoHasta = hasta;
  }
  if (!TablaMaestra(tipo_).isEmpty() && filtro.Rango(QStringLiteral("IDMaster"), &desde, &hasta)) {
    opciones |= kDocRangoCodigo;
    b.CodigoDesde = desde;
    b.CodigoHasta = hasta;
  }
  if (filtro.Rango(QStringLiteral("IDUsr"), &desde, &hasta)) {
    opciones |= kDocRangoUsuario;
    b.UsuarioDesde = desde.toUpper();
    b.UsuarioHasta = hasta.toUpper();
  }
  QChar operador;
  QString valor;
  if (filtro.Condicion(QStringLiteral("Producto"), &operador, &valor)) {
    opciones |= kDocFiltroProducto;
    b.Producto = valor;
    b.FiltroProducto = operador;
  }
  if (filtro.Condicion(QStringLiteral("Deposito"), &operador, &valor)) {
    opciones |= kDocFiltroDeposito;
    b.Deposito = valor.toInt();
    b.FiltroDeposito = operador;
  }
  QDate dia1, dia2;
  if (filtro.Fechas(QStringLiteral("Fecha"), &dia1, &dia2)) {
    opciones |= kDocRangoFecha;
    b.FechaDesde = dia1;
    b.FechaHasta = dia2;
  }
  int minuto1 = 0, minuto2 = 0;
  if (filtro.Horas(QStringLiteral("chEntreLasHoras"), &minuto1, &minuto2)) {
    opciones |= kDocRangoHora;
    // Both values are minutes counted from midnight: 90 gives 01:30, and an upper bound of 719
    // gives 719 * 60 + 59 = 43199 seconds, which is 11:59:59 before the milliseconds are added.
    b.HoraDesde = QTime(0, 0).addSecs(minuto1 * 60);
    // "Hasta 11:59" keeps a document saved at 11:59:40: the whole last minute counts.
    b.HoraHasta = QTime(0, 0).addSecs(minuto2 * 60 + 59).addMSecs(999);
  }
  // Annulled and pending documents are never printed again.
  b.StatusExcluidos = QStringLiteral("AT");
  // Comes after the assignments above, so the binder already holds this run's bounds and excluded
  // statuses when it receives the word.
  b.AsignarOpciones(opciones);
}
