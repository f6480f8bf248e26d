/*
 * Keeps registered reports in one process-wide map and rounds row figures to cents.
 */
#include "printing/enlazador_reporte.h"

#include <QMap>

#include "core/base/numeros.h"

TEnlazadorReporte::~TEnlazadorReporte() = default;

double CifraDeFila(long double cifra) { return RedondearDosDecimales(cifra); }

namespace {
QMap<int, TReporteRegistrado> &Registro() {
  // Built on first call, so registering works even during static initialization.
  static QMap<int, TReporteRegistrado> registro;
  return registro;
}
}  // namespace

void RegistrarReporte(const TReporteRegistrado &reporte) { Registro().insert(reporte.Id, reporte); }

const TReporteRegistrado *ReporteRegistrado(int id) {
  const auto it = Registro().constFind(id);
  // Points into the map itself, so callers must not delete it.
  return it == Registro().cend() ? nullptr : &*it;
}
