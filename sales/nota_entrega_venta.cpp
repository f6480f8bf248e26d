/*
 * Saves a sales delivery note. The constructor sets the statistics fields and the stock direction
 * the document works with. Registrar hands a pending note straight to the inherited save;
 * otherwise it validates, fills the dialog's record through PrepararRegistro and copies the
 * answers back before that same save.
 */
#include "sales/nota_entrega_venta.h"

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"

TNotaEntregaVenta::TNotaEntregaVenta(QObject *owner) : TVentaAbierta(owner) {
  CampoFechaEstadistica = QStringLiteral("Ultima nota entrega venta");
  CampoNumeroEstadistica = QString::fromUtf8("Número nota entrega venta");
  CampoMontoEstadistica = QStringLiteral("Monto nota entrega venta");
  InventarioUpdate = iuDescargar;
  TiposReimprimibles = {NET};
}

void TNotaEntregaVenta::PrepararRegistro(TRegistroNotaEntrega &registro) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = Emision;
  d.Nota = Nota;
  LlenarDesglose(d);
  registro.Copias = Copias;
  registro.VisualizarImpresion = VisualizarImpresion;
  registro.MostrarDesglose(kOpcionesRegistro, d);
}

bool TNotaEntregaVenta::Registrar() {
  TIntentoRegistro intento(*this);
  if (Pendiente) return intento.Terminar(TVentas::Registrar());
  try {
    Validar();
  } catch (const ETarsel &) {
    Estado = etInactivo;
    throw;
  }
  TRegistroNotaEntrega registro;
  PrepararRegistro(registro);
  // A cancel leaves before the copies below, so Nota, Copias and VisualizarImpresion keep their
  // values.
  if (DialogoRegistro && !DialogoRegistro(registro)) return false;
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  registro.ObtenerDesglose(d);
  // The note keeps the remark; its date stays the document's.
  Nota = d.Nota;
  Copias = registro.Copias;
  VisualizarImpresion = registro.VisualizarImpresion;
  return intento.Terminar(TVentas::Registrar());
}
