#include "accounts/notas_cuentas.h"

#include "core/base/textos.h"

namespace {

// Each print kind and its report-catalogue entry.
struct TNota {
  int tipo;
  int id;
};

const TNota kNotas[] = {{10, 4500}, {12, 4490}, {14, 4503}, {16, 4504}, {11, 4505}, {13, 4510}, {15, 4517}, {17, 4518}};

const TNota *Nota(int tipo) {
  for (const TNota &n : kNotas)
    if (n.tipo == tipo) return &n;
  return nullptr;
}

}  // namespace

int IdNotaCuenta(int tipoImpresion) {
  const TNota *n = Nota(tipoImpresion);
  return n ? n->id : 0;
}

QString ArchivoNotaCuenta(int tipoImpresion) {
  const TNota *n = Nota(tipoImpresion);
  return n ? CodigoReporte(n->id) + QStringLiteral(".QR2") : QString();
}
