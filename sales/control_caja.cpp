#include "sales/control_caja.h"

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "platform/clock.h"

TControlCaja::TControlCaja(QObject *owner) : TDocumento(owner) { Fecha = plat::Now().date(); }

TControlCaja::~TControlCaja() = default;

bool TControlCaja::AbrirTablas() {
  const QString carpeta = Contexto().RutaDatos;
  auto abrir = [&](plat::Table *&t, const QString &nombre, const QString &indice) {
    if (!t) t = new plat::Table(this);
    return AbrirTabla(*t, carpeta, nombre, indice);
  };
  try {
    if (!abrir(ttContad, QStringLiteral("TBCONTAD"), QString())) return false;
    if (!abrir(ttCajDia, QStringLiteral("TRCAJDIA"), QStringLiteral("Usuario_Status_"))) return false;
    if (!abrir(ttUsr, QStringLiteral("TBSISSEG"), QString())) return false;
  } catch (const std::exception &) {
    return false;
  }
  TablaContador = ttContad;
  return true;
}

QString TControlCaja::UsuarioValido(const QString &nombre) const {
  if (!nombre.isEmpty() && ttUsr && ttUsr->isOpen() && ttUsr->findKey({nombre})) return nombre;
  return Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : CodigoUsuarioAuditoria();
}

bool TControlCaja::Registrar() {
  CampoFaltante = TCampo::Ninguno;
  if (Concepto.isEmpty()) {
    CampoFaltante = TCampo::Descripcion;
    throw ETarsel(TextoMensaje(257), 257);
  }
  if (!(Monto > 0)) {
    CampoFaltante = TCampo::Monto;
    throw ETarsel(TextoMensaje(257), 257);
  }
  LimpiarFormaPago(FormaPago);
  ComprobarValores();
  if (!PedirFormaPago || !PedirFormaPago(Monto, FormaPago)) return false;
  TablaContador = ttContad;
  Descripcion = Concepto;
  Emision = QDateTime(Fecha, plat::Now().time());
  Numero.clear();
  Grabar();
  return true;
}

QList<TValorGrabado> TControlCaja::ValoresGrabados() {
  QList<TValorGrabado> v{{QStringLiteral("Monto Total"), Monto, TValorGrabado::MontoNoNegativo}};
  AgregarFormaPago(v, FormaPago);
  return v;
}

QList<TTextoGrabado> TControlCaja::TextosGrabados() { return {{ttCajDia, QStringLiteral("Concepto"), Concepto}}; }

QList<TDocumento::TPaso> TControlCaja::PasosGrabacion() {
  return {{"numerar", [this] {
             Numero = TomarNumero(ccOPC);
             return true;
           }},
          PasoContador(),
          {"caja", [this] { return GrabarMovimiento(); }}};
}

bool TControlCaja::GrabarMovimiento() {
  plat::Table &t = *ttCajDia;
  if (!AgregarRegistro(t)) return false;
  t.field("Documento").setString(Numero);
  t.field("Tipo documento").setString(NombreTransaccion(Retiro ? EGR : ING));
  t.field("Sub identificador").setString(QString());
  t.field("Sub Sistema").setString(NombreSubSistema(CAJ));
  t.field("Número recibo").setString(QString());
  t.field("Concepto").setString(Concepto);
  t.field("Tipo movimiento").setString(Retiro ? QStringLiteral("S") : QStringLiteral("E"));
  t.field("Fecha").setDate(Fecha);
  t.field("Hora").setTime(plat::Now().time());
  for (const char *c : {"Monto Sin Impuesto", "Monto Total", "Contado sin Impuesto", "Contado"}) t.field(c).setFloat(Monto);
  for (const char *c : {"Impuesto", "Crédito sin Impuesto", "Dcto. Pronto Pago", "Crédito"}) t.field(c).setFloat(0);
  t.field("Vendedor").setString(QString());
  t.field("Retención").setFloat(FormaPago.Retencion);
  t.field("Efectivo").setFloat(FormaPago.Efectivo);
  t.field("Cheque").setFloat(FormaPago.Cheque);
  t.field("Tarjeta").setFloat(FormaPago.Tarjeta);
  for (const char *c : {"Cheque Número", "Tarjeta Código", "Tarjeta Número"}) t.field(c).setString(QString());
  t.field("Numero control").setString(Numero);
  t.field("Status").setString(QStringLiteral("R"));
  t.field("Usuario").setString(Usuario);
  MarcarAuditoria(t);
  return GrabarRegistro(t);
}
