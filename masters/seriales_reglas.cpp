/*
 * Decides whether one serial can stay by running the rules in a fixed order and stopping at the
 * first one broken. The window's own column is checked first, whatever the mode; after that each
 * mode bit switches on one more check, against the document's other lines, the origin's list or an
 * open table. The private helpers only answer a question, and ReglaSerialIncumplida turns their
 * answers into message numbers.
 */
#include "masters/seriales_reglas.h"

namespace {

// An exact-key search on the primary index; the table keeps its own index afterwards.
bool ExisteClave(plat::Table *t, const QVariantList &clave) {
  if (t == nullptr || !t->isOpen()) return false;
  const QString indice = t->indexName();
  // An empty index name stands for the primary index, so a table already on it needs no switch and
  // no switch back.
  if (!indice.isEmpty()) t->setIndexName(QString());
  const bool encontrado = t->findKey(clave);
  if (!indice.isEmpty()) t->setIndexName(indice);
  return encontrado;
}

bool Contiene(const QStringList &lista, const QString &s) { return lista.contains(s, Qt::CaseInsensitive); }

// Composite lines are searched part by part, and only the part being edited is skipped: with part
// "2" open, a serial held by part "1" of the same composite is still a repetition.
bool RepetidoEnOtraLinea(const TDatosSeriales &d, const QString &s) {
  for (int i = 0; i < d.ItemsDocumento.size(); ++i) {
    TInventarioItem *linea = d.ItemsDocumento[i];
    if (linea == nullptr) continue;
    if (linea->Compuesto) {
      if (!linea->PartesSeriales) continue;
      for (const TParteSeriales &p : *linea->PartesSeriales) {
        if (p.CodigoParte() != d.CodigoProducto) continue;
        if (linea == d.Item && p.Linea() == d.LineaParte) continue;
        if (Contiene(p.Seriales, s)) return true;
      }
    } else if (linea != d.Item && linea->Codigo == d.CodigoProducto && linea->Seriales &&
               Contiene(*linea->Seriales, s)) {
      return true;
    }
  }
  return false;
}

// Lines of the document holding the serial, counted by stock direction against this line's.
int Balance(const TDatosSeriales &d, const QString &s) {
  int n = 0;
  const TInventarioUpdate propio = d.Item ? d.Item->MovimientoInventario() : iuNinguno;
  for (int i = 0; i < d.ItemsDocumento.size(); ++i) {
    TInventarioItem *linea = d.ItemsDocumento[i];
    if (linea == nullptr || linea->Compuesto || !(linea->OpcionesItem & oiSerializado)) continue;
    if (linea->Codigo != d.CodigoProducto) continue;
    // This line counts as 1 without a look at its stored list, since the serial is being typed for
    // it. Out here and in on another line gives 1 - 1 = 0; out on both gives 2.
    if (linea == d.Item) n += 1;
    else if (linea->Seriales && Contiene(*linea->Seriales, s))
      n += linea->MovimientoInventario() == propio ? 1 : -1;
  }
  return n;
}

}  // namespace

int ReglaSerialIncumplida(const TDatosSeriales &d, const QStringList &filas, int fila) {
  const QString s = filas.value(fila).trimmed();
  for (int i = 0; i < filas.size(); ++i)
    if (i != fila && filas[i] == s) return 1140;

  if (d.ModoSeriales & msNoRepetido) {
    if (RepetidoEnOtraLinea(d, s)) return 1141;
  }
  if (d.ModoSeriales & msBalance) {
    const int n = Balance(d, s);
    if (n > 2) return 1141;
    // Taken out and brought back within the same document: nothing more to check.
    if (n == 0) return 0;
  }
  if (d.ModoSeriales & msDeOrigen) {
    bool encontrado = false;
    for (const TSerialOrigen &o : d.SerialesDeOrigen)
      if (o.Serial.compare(s, Qt::CaseInsensitive) == 0 || Contiene(o.Seriales, s)) {
        encontrado = true;
        break;
      }
    if (!encontrado) return 1138;
    // Letter case does not count here, so only the first row with the serial is accepted: in
    // {"D-1", "d-1"} row 1 finds `primera` 0 and gets 1140.
    int primera = -1;
    for (int i = 0; i < filas.size() && primera < 0; ++i)
      if (filas[i].compare(s, Qt::CaseInsensitive) == 0) primera = i;
    if (primera != fila) return 1140;
  }
  if (d.ModoSeriales & msContraExistencia) {
    const bool existe = ExisteClave(d.TablaSeriales, {d.CodigoProducto, s});
    // A check without a line counts as stock coming in, where the serial must not exist yet.
    const bool entra = d.Item == nullptr || d.Item->MovimientoInventario() == iuCargar;
    if (existe && entra) return 1139;
    if (!existe && !entra) return 1138;
  }
  if (d.ModoSeriales & msDocumentoOrigen) {
    const bool existe =
        d.LineaParte.isEmpty()
            ? ExisteClave(d.TablaTransaSeriales,
                          {d.DocumentoOrigen, d.TipoDocumentoOrigen, d.ProveedorOrigen, d.OrdenOrigen, s})
            : ExisteClave(d.TablaTransaSerialesPartes, {d.DocumentoOrigen, d.TipoDocumentoOrigen,
                                                         d.ProveedorOrigen, d.OrdenOrigen,
                                                         d.LineaParte.toInt(), s});
    if (!existe) return 1138;
  }
  return 0;
}
