/*
 * Sets how the purchase order and the delivery note differ from other TCompras documents. Both
 * adjust inherited settings in their constructors, then override the base class's steps for
 * captions, numbering and registration. The order can show a number before it owns one and draws
 * it in AsignarNumero. The note works with a number given to it, cannot be saved without one, and
 * is tested against numbers already used.
 */
#include "purchases/orden_compra.h"

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"

// ---- Order ----------------------------------------------------------------------------------

TOrdenDeCompra::TOrdenDeCompra(QObject *owner) : TCompras(owner) {
  InventarioUpdate = iuNinguno;
  TipoImpresion = 7;
  IdFormato = 4480;
  TiposReimprimibles = {ODC};
}

// The counter is refreshed so that the number shown follows the table as it stands now. It is not
// reserved, so the one finally drawn may differ. With the table absent or closed the result is
// empty.
QString TOrdenDeCompra::NumeroDocumento() const {
  if (!Numero.isEmpty()) return Numero;
  if (TablaContador == nullptr || !TablaContador->isOpen()) return QString();
  TablaContador->refresh();
  return SiguienteContador(*TablaContador, ccODC, 10);
}

QString TOrdenDeCompra::Caption() {
  if (Reabierto)
    return QStringLiteral("* Orden de Compra Temporal #") + Numero + QStringLiteral(" - [[") + NombreProveedor +
           QLatin1Char(']');
  return QStringLiteral("Orden de Compra #") + NumeroDocumento() + QStringLiteral(" - [") +
         (IDProveedor.isEmpty() ? QStringLiteral("Sin Nombre") : NombreProveedor) + QLatin1Char(']');
}

// Credit days add bit 0x800. Bit 0x400 is set in both masks, so the XOR can only clear it: without
// retention 0x61DFE becomes 0x619FE and 0x615FE becomes 0x611FE.
int TOrdenDeCompra::OpcionesFormaPago() const {
  int mascara = MaximosDiasDeCredito > 0 ? 0x61DFE : 0x615FE;
  if (!AplicarRetencion) mascara ^= 0x400;
  return mascara;
}

bool TOrdenDeCompra::AsignarNumero() {
  // A reopened pending order keeps the number it got when it was first saved.
  if (Reabierto) Numero = NumeroCargado;
  else Numero = TomarNumero(ccODC);
  return true;
}

// ---- Delivery note --------------------------------------------------------------------------

TNotaEntregaCompra::TNotaEntregaCompra(QObject *owner) : TCompras(owner) {
  CampoFechaEstadistica = QStringLiteral("Ultima nota entrega comp");
  CampoNumeroEstadistica = QStringLiteral("Número nota entrega comp");
  CampoMontoEstadistica = QStringLiteral("Monto nota entrega comp");
  TipoImpresion = 8;
  IdFormato = 4485;
  TiposReimprimibles = {NEC};
}

// An empty number is acceptable while the note is being edited; only in etGrabando does it throw.
QString TNotaEntregaCompra::NumeroDocumento() const {
  if (Estado == etGrabando && Numero.isEmpty()) throw ETarsel(TextoMensaje(1027), 1027);
  return Numero;
}

QString TNotaEntregaCompra::Caption() {
  if (Reabierto)
    return QStringLiteral("* Nota de Entrega de Compra Temporal #") + Numero + QStringLiteral(" - [[") +
           NombreProveedor + QLatin1Char(']');
  if (IDProveedor.isEmpty()) return QStringLiteral("Nota de Entrega de Compra #<sin numero> - [Sin Nombre]");
  return QStringLiteral("Nota de Entrega de Compra #") + (Numero.isEmpty() ? QStringLiteral("<sin numero>") : Numero) +
         QStringLiteral(" - [") + NombreProveedor + QLatin1Char(']');
}

void TNotaEntregaCompra::PrepararRegistro(TRegistroNotaEntrega &registro) {
  registro.Copias = Copias;
  registro.VisualizarImpresion = VisualizarImpresion;
  registro.MostrarDesglose(kOpcionesRegistro, Desglose());
}

bool TNotaEntregaCompra::ConfirmarRegistro() {
  TRegistroNotaEntrega registro;
  PrepararRegistro(registro);
  // A refusal leaves the note as it was, because nothing has been copied back from registro yet.
  if (DialogoRegistro && !DialogoRegistro(registro)) return false;
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  registro.ObtenerDesglose(d);
  const TDesgloseFormato1 acordado = TotalesAcordados(d.F1);
  // The note keeps its own date, discount and freight, and so its lines' costs as typed.
  Nota = d.Nota;
  Copias = registro.Copias;
  VisualizarImpresion = registro.VisualizarImpresion;
  TomarTotalesRegistrados(acordado);
  return true;
}

// The call is made for its exception alone; the returned number is not needed.
bool TNotaEntregaCompra::AsignarNumero() {
  // The provider's own number: nothing is drawn.
  NumeroDocumento();
  return true;
}

void TNotaEntregaCompra::ComprobarBajoBloqueo() {
  if (!Reabierto && NumeroProveedorUsado(Numero)) throw ETarsel(TextoMensaje(1028), 1028);
  TCompras::ComprobarBajoBloqueo();
}

// The flag is added with OR, so the line's other options survive.
void TNotaEntregaCompra::TomarLinea(TInventarioItemCompra &linea) { linea.OpcionesItem |= oiAjustarPrecios; }
