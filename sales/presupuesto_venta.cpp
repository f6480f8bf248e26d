/*
 * Carries a quote, and the open-document behaviour it shares with the delivery note, from opening
 * the tables to saving and print data. A definitive quote first fills the payment object, takes
 * its answers back as discount, freight and adjustment factor, and then runs the base save; a
 * pending one goes straight to that save. Reopening a pending document edits its header row
 * through a separate table, whose lock lasts until the save's first step, a new document or the
 * destructor releases it. While Estado is etCargando, NuevoDocumento leaves that lock alone.
 */
#include "sales/presupuesto_venta.h"

#include <QDir>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/inifile.h"
#include "sales/auxiliares_ventas.h"
#include "sales/pago_documento.h"

// ---- What the quote and the delivery note share ------------------------------------------------

TVentaAbierta::TVentaAbierta(QObject *owner) : TVentas(owner) {}

TVentaAbierta::~TVentaAbierta() { LiberarPendiente(); }

bool TVentaAbierta::AbrirTablas(const QString &carpeta) {
  if (!TVentas::AbrirTablas(carpeta)) return false;
  bool ok = false;
  const int copias = plat::IniFile::Read(QDir(carpeta).filePath(QStringLiteral("control.ini")),
                                         QString::fromUtf8("Configuración"), ClaveCopias())
                         .trimmed()
                         .toInt(&ok);
  // Text that is not a whole number gives one copy; a number is taken as it stands, 0 included.
  Copias = ok ? copias : 1;
  return true;
}

// A reopened document saved as pending again keeps its number, and a new pending one takes a
// temporary number. A definitive save draws from the counter even when the document was reopened.
bool TVentaAbierta::AsignarNumero() {
  if (Pendiente) Numero = Reabierto ? NumeroCargado : TomarNumeroPendiente();
  else Numero = TomarNumero(CampoContador());
  return true;
}

// Can be called repeatedly, since without a lock it does nothing. Standard exceptions from cancel
// stop here because the destructor calls this too.
void TVentaAbierta::LiberarPendiente() {
  if (!bloqueoPendiente_) return;
  try {
    bloqueoPendiente_->cancel();
  } catch (const std::exception &) {
    // Closing the table below frees the lock all the same.
  }
  bloqueoPendiente_.reset();
}

bool TVentaAbierta::NuevoDocumento() {
  if (Estado != etCargando) LiberarPendiente();
  return TVentas::NuevoDocumento();
}

QList<TDocumento::TPaso> TVentaAbierta::PasosGrabacion() {
  QList<TPaso> pasos = TVentas::PasosGrabacion();
  // Inside the transaction, so that the header's lock passes to the rewrite of the header.
  if (bloqueoPendiente_) pasos.prepend({"liberar pendiente", [this] {
                                          LiberarPendiente();
                                          return true;
                                        }});
  return pasos;
}

void TVentaAbierta::Cargar() {
  if (!ElegirDocumento) return;
  // Puts Estado back to idle on every way out, including a cancelled dialog or an exception.
  // CargarDocumento cannot do it: it restores the state it found, which here is etCargando.
  struct TFin {
    TVentas &v;
    ~TFin() { v.Estado = etInactivo; }
  } fin{*this};
  Estado = etCargando;
  if (TablaTransa != nullptr) TablaTransa->refresh();
  QString numero;
  TTransacciones tipo = UKN;
  if (!ElegirDocumento(*this, numero, tipo)) return;
  CargarDocumento(numero, tipo);
}

// The checks and the lock come before the current document is reset, so a load refused by them
// leaves it as it was. A document of another type only adds its lines here: it is neither locked
// nor reopened.
void TVentaAbierta::CargarDocumento(const QString &numero, TTransacciones tipo) {
  plat::Table *encabezados = EncabezadosDe(tipo);
  plat::Table *lineas = LineasDe(tipo);
  if (encabezados == nullptr || lineas == nullptr) throw ETarsel(TextoMensajeFmt(1102, {NombreTablaItems()}), 1102);
  encabezados->refresh();
  lineas->refresh();
  const QString nombreTipo = NombreTransaccion(tipo);
  if (!BuscarClavePrimaria(encabezados, {numero, nombreTipo})) throw ETarsel(TextoMensaje(1027), 1027);
  const bool propia = tipo == TipoDocumento();
  // Only a pending document is reopened: saving a registered one again would replace its rows.
  const auto pendiente = [](plat::Table &t) { return TextoCampo(t, "Status") == QLatin1String("T"); };
  if (propia && !pendiente(*encabezados)) throw ETarsel(TextoMensaje(1027), 1027);
  // A pending document of its own stays locked from here until its save rewrites it, so that two
  // stations never reopen the same one.
  std::unique_ptr<plat::Table> bloqueo;
  if (propia) {
    // The edit is held by its own table object, not by the shared header table. If a later step
    // throws, the local pointer closes it and the lock goes with it.
    bloqueo = std::make_unique<plat::Table>();
    if (!AbrirTabla(*bloqueo, encabezados->folder(), NombreTablaTransa(), QString()) ||
        !BuscarClavePrimaria(bloqueo.get(), {numero, nombreTipo}) || !EditarRegistro(*bloqueo))
      throw ETarsel(TextoMensaje(1037), 1037);
    // Another station may have registered it since it was read.
    if (!pendiente(*bloqueo)) throw ETarsel(TextoMensaje(1027), 1027);
  }
  plat::Table &e = *encabezados;
  // Read before NuevoDocumento starts the document afresh, and put back right after it.
  const TClienteDocumento cliente = LeerClienteDocumento(e);
  const TEstadoTransaccion antes = Estado;
  Estado = etCargando;
  if (propia) {
    // Gives up the lock of a document reopened earlier. The new lock is still in the local
    // variable, so it is not touched, and it becomes the member only once the lines are loaded.
    LiberarPendiente();
    TVentas::NuevoDocumento();
    DocumentosOrigen.clear();
    TomarClienteDocumento(cliente);
  }
  CargarLineas(*lineas, numero, tipo, -1);
  if (propia) {
    Reabrir(numero, tipo);
    NumeroAsignado = numero;
    bloqueoPendiente_ = std::move(bloqueo);
  }
  OrigenCargado = false;
  Estado = antes;
}

QString TVentaAbierta::Caption() {
  if (Reabierto)
    return QStringLiteral("* ") + NombreCaption() + QStringLiteral(" Temporal ") + NumeroCargado +
           QStringLiteral(" - [[") + NombreCliente + QLatin1Char(']');
  QString siguiente;
  // Only shows the number that would come next; the save takes the real one. With the counter
  // closed and no customer the caption is "Presupuesto #- [Sin Nombre]".
  if (TablaContador != nullptr && TablaContador->isOpen()) {
    TablaContador->refresh();
    TablaContador->first();
    siguiente = SiguienteContador(*TablaContador, CampoContador(), 10);
  }
  return NombreCaption() + QStringLiteral(" #") + siguiente + QStringLiteral("- [") +
         (IDCliente.isEmpty() ? QStringLiteral("Sin Nombre") : NombreCliente) + QLatin1Char(']');
}

QList<TImpresionVenta> TVentaAbierta::DatosImpresion() {
  if (Pendiente || Numero.isEmpty()) return {};
  TImpresionVenta d;
  d.TipoImpresion = TipoImpresion();
  d.IdFormato = IdFormato();
  d.Titulo = TextoMensajeFmt(MensajeTitulo(), {Numero, NombreCliente, NombreVendedor()});
  d.Numero = Numero;
  d.Tipo = NombreTransaccion(TipoDocumento());
  d.Copias = Copias;
  d.Preliminar = VisualizarImpresion;
  return {d};
}

// Works from the last document's number alone, so the title's customer and vendor stay empty.
TImpresionVenta TVentaAbierta::DatosReimpresion() const {
  TImpresionVenta d;
  d.TipoImpresion = TipoImpresion();
  d.IdFormato = IdFormato();
  d.Titulo = TextoMensajeFmt(MensajeTitulo(), {UltimoDocumento, QString(), QString()});
  d.Numero = UltimoDocumento;
  d.Tipo = NombreTransaccion(TipoDocumento());
  return d;
}

// ---- The quote ----------------------------------------------------------------------------------

TPresupuestoVenta::TPresupuestoVenta(QObject *owner) : TVentaAbierta(owner) {
  InventarioUpdate = iuNinguno;
  TiposReimprimibles = {PVT};
}

std::unique_ptr<TInventarioItemVenta> TPresupuestoVenta::CrearItem() {
  auto l = TVentas::CrearItem();
  // A quote promises no goods: no stock question, no quantity held to what is on hand.
  l->OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia | oiLimitarCantidad);
  return l;
}

// Takes the first range whose Minimo is above the total, so the ranges must be in ascending order.
// With 100, 500 and 1000, a total of 300 gets the second rate, 500 the third, and anything from
// 1000 up also the third.
double TPresupuestoVenta::FraccionDescuento() {
  const TRangoDescuento *rangos = Contexto().RangoDescuento;
  const double total = TotalFactura();
  for (int i = 0; i < 3; ++i)
    if (rangos[i].Minimo > total) return rangos[i].Porcentaje;
  return rangos[2].Porcentaje;
}

std::uint32_t TPresupuestoVenta::OpcionesPago() const {
  // The two masks differ only in bit 0x100, which stands for the cheque permission; credit and
  // withholding are then removed one by one.
  std::uint32_t m = OpcionesCliente.Contiene(ocChequePermitido) ? 0x31FEFu : 0x31EEFu;
  if (!OpcionesCliente.Contiene(ocCreditoPermitido)) m &= ~static_cast<std::uint32_t>(fpCredito);
  if (!OpcionesCliente.Contiene(ocAplicarRetencion)) m &= ~static_cast<std::uint32_t>(fpRetencion);
  return m;
}

void TPresupuestoVenta::PrepararFormaPago(TFormaPagoVenta &pago) {
  // A discount already set is kept; only a zero one is worked out. A total of 1000 at a fraction
  // of 0.05 gives 50, and marking the lines as changed makes the sums count it before the
  // breakdown reads them.
  if (SegundoDescuento == 0) {
    const double f = FraccionDescuento();
    if (f != 0) SegundoDescuento = static_cast<double>(L(TotalFactura()) * f);
    SetItemsChanged(true);
  }
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = Emision;
  d.Nota = Nota;
  LlenarDesglose(d);
  TFormaPago p = FormaPago;
  p.Retencion = Retencion();
  pago.MaximosDiasDeCredito = MaximosDiasDeCredito;
  pago.Copias = Copias;
  pago.VisualizarImpresion = VisualizarImpresion;
  pago.PorcRetencion = PorcRetencion;
  pago.Preparar(OpcionesPago(), p, d);
}

void TPresupuestoVenta::TomarFormaPago(const TFormaPagoVenta &pago) {
  FormaPago = pago.ObtenerFormaPago(FormaPago);
  AceptarRetencion(FormaPago.Retencion);
  SegundoDescuento = pago.Descuento;
  Flete = pago.Flete;
  // The payment gives only a date; the quote keeps its time of day.
  Emision = QDateTime(pago.Emision, Emision.time());
  SetItemsChanged(true);
  const double items = TotalItems();
  // Needs the new discount and freight in place and the sums marked as changed. Lines of 200 and a
  // total of 190 give 0.95; without any amount the factor is 1, which avoids dividing by zero.
  FactorAjuste = items == 0 ? 1.0 : static_cast<double>(L(TotalFactura()) / items);
  Nota = pago.Nota;
  Copias = pago.Copias;
  VisualizarImpresion = pago.VisualizarImpresion;
}

bool TPresupuestoVenta::Registrar() {
  TIntentoRegistro intento(*this);
  if (Pendiente) return intento.Terminar(TVentas::Registrar());
  // A payment that is not given ends here, before the base save starts.
  if (!AceptarFormaPago(*this)) return false;
  return intento.Terminar(TVentas::Registrar());
}
