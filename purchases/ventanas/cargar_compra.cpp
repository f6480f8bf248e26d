#include "purchases/ventanas/cargar_compra.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/base/tipos.h"
#include "documents/partes_devueltas.h"
#include "documents/ventanas/cargar_documento.h"
#include "purchases/compras.h"

namespace {

struct TGrupoCarga {
  const char *texto;
  const char *tabla;
  TTransacciones tipo;
  const char *status;
  bool numerado;  // the typed number is zero-padded (drawn numbers, not the provider's own)
};

std::vector<TGrupoCarga> GruposDe(TTransacciones documento) {
  switch (documento) {
    case FCM:
      return {{"&1 Orden de Compra", "TRTCMPS", ODC, "P", true},
              {"&2 Notas de Entrega de Compra", "TRTCMPS", NEC, "P", false},
              {"&3 Facturas de Compra Temporales", "TRCMPS", FCM, "T", false}};
    case DVC:
      return {{"&1 Factura de Compra", "TRCMPS", FCM, "R", false},
              {"&2 Notas de Compra recibidas", "TRTCMPS", NEC, "P", false}};
    case ODC: return {{"&1 Orden de Compra Temporal", "TRTCMPS", ODC, "T", true}};
    case NEC: return {{"&1 Nota de Entrega de Compra Temporal", "TRTCMPS", NEC, "T", false}};
    default: return {};
  }
}

// The lookup's grid columns and detail fields, by the fields' places in the table.
void Campos(TCargarDocumentoForm &f, int k, plat::Table &t) {
  int c = 0;
  for (const char *n : {"Documento", "Nombre Proveedor", "Emisión", "Total Operación"})
    f.Columnas[static_cast<size_t>(k)][static_cast<size_t>(c++)] = t.fieldIndex(QString::fromUtf8(n));
  for (const char *n : {"Documento", "Proveedor", "Nombre Proveedor", "R.I.F.", "N.I.T.", "Emisión", "Total Items",
                        "Flete", "Descuento", "Total Factura", "Impuesto", "Total Operación"}) {
    const int i = t.fieldIndex(QString::fromUtf8(n));
    if (i >= 0 && i < static_cast<int>(f.CamposDetalle[static_cast<size_t>(k)].size()))
      f.CamposDetalle[static_cast<size_t>(k)].set(static_cast<size_t>(i));
  }
  f.Indices[static_cast<size_t>(k)] = QStringLiteral("Proveedor_Emisión_");
}

// The document's state while the dialog runs, put back however it ends.
class EstadoCargando {
 public:
  explicit EstadoCargando(TCompras &c) : c_(c) { c_.Estado = etCargando; }
  ~EstadoCargando() { c_.Estado = etInactivo; }

 private:
  TCompras &c_;
};

}  // namespace

bool CargarCompra(QWidget *padre, TCompras &compra) {
  const std::vector<TGrupoCarga> grupos = GruposDe(compra.TipoDocumento());
  if (grupos.empty()) return false;
  // Tables of the dialog's own: the lookup moves, filters and re-indexes them, and the document's
  // tables keep their place (and a reopened invoice its lock).
  std::vector<std::unique_ptr<plat::Table>> tablas;
  std::vector<TTransacciones> tipos;
  TCargarDocumentoForm f(padre);
  f.TiposNumerados.reset();
  f.ModoProveedor = 0;
  int k = 0;
  for (const TGrupoCarga &g : grupos) {
    auto t = std::make_unique<plat::Table>();
    // A table that cannot be opened leaves its kinds out, as a missing pending table does.
    if (!AbrirTabla(*t, Contexto().RutaDatos, QString::fromLatin1(g.tabla), QString())) continue;
    f.AgregarTipo(QString::fromUtf8(g.texto), t.get());
    f.Filtros << QStringLiteral("([Tipo documento] = '") + NombreTransaccion(g.tipo) +
                     QStringLiteral("') and ([Status] = '") + QString::fromLatin1(g.status) + QStringLiteral("')");
    if (g.numerado) f.TiposNumerados.set(static_cast<size_t>(k));
    Campos(f, k++, *t);
    tablas.push_back(std::move(t));
    tipos.push_back(g.tipo);
  }
  if (tablas.empty()) return false;
  if (compra.TipoDocumento() == DVC) {
    // A source the filters leave out because every unit of it came back is told so, not as a
    // document that does not exist.
    std::vector<std::pair<plat::Table *, TTransacciones>> origenes;
    for (size_t i = 0; i < tablas.size(); ++i) origenes.emplace_back(tablas[i].get(), tipos[i]);
    f.MotivoAusente = [origenes](int k, const QString &numero) {
      if (k < 0 || k >= static_cast<int>(origenes.size())) return;
      const auto &[tabla, tipo] = origenes[static_cast<size_t>(k)];
      ComprobarOrigenDevuelto(tabla, {numero, NombreTransaccion(tipo)}, numero);
    };
  }
  bool elegido = false;
  {
    EstadoCargando estado(compra);
    elegido = f.exec() == QDialog::Accepted;
  }
  if (!elegido || f.ProveedorDocumento.isEmpty()) return false;
  const int tipo = ValorTransaccion(f.ObtenerTipo());
  if (tipo < 0) return false;
  compra.DocumentoDeCarga = f.ObtenerNumero();
  compra.TipoDocumentoDeCarga = static_cast<TTransacciones>(tipo);
  compra.IDProveedorDeCarga = f.ProveedorDocumento;
  return compra.CargarDocumento();
}
