/*
 * Saves one cash-register movement as a numbered row. AbrirTablas has to succeed first, because it
 * sets the tables the later stages write to. Registrar then checks the typed fields, has the
 * payment split filled in and hands over to the inherited Grabar, which works through
 * PasosGrabacion. The members themselves carry the data: the numbering step sets Numero, and
 * GrabarMovimiento copies it into the row with the amount and the split.
 */
#include "sales/control_caja.h"

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "documents/filas_registro.h"
#include "platform/clock.h"

TControlCaja::TControlCaja(QObject *owner) : TDocumento(owner) { Fecha = plat::Now().date(); }

TControlCaja::~TControlCaja() = default;

bool TControlCaja::AbrirTablas() {
  const QString carpeta = Contexto().RutaDatos;
  // The pointer comes by reference so that the new table lands in the member; a second AbrirTablas
  // reuses it.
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
  // With TBSISSEG closed no name can be confirmed, so the fallback applies then too.
  if (!nombre.isEmpty() && ttUsr && ttUsr->isOpen() && ttUsr->findKey({nombre})) return nombre;
  return Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : CodigoUsuarioAuditoria();
}

bool TControlCaja::Registrar() {
  CampoFaltante = TCampo::Ninguno;
  if (Concepto.isEmpty()) {
    CampoFaltante = TCampo::Descripcion;
    throw ETarsel(TextoMensaje(257), 257);
  }
  // Written as a negation so that NaN is refused along with zero and negative amounts.
  if (!(Monto > 0)) {
    CampoFaltante = TCampo::Monto;
    throw ETarsel(TextoMensaje(257), 257);
  }
  // ValoresGrabados lists the split too, so one left by an earlier movement must go before the
  // check.
  LimpiarFormaPago(FormaPago);
  ComprobarValores();
  // An unset PedirFormaPago counts as a payment not given.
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
  // Numbering comes first because the row stores Numero twice, as Documento and as NumeroControl.
  return {{"numerar", [this] {
             Numero = TomarNumero(ccOPC);
             return true;
           }},
          PasoContador(),
          {"caja", [this] { return GrabarMovimiento(); }}};
}

bool TControlCaja::GrabarMovimiento() {
  TFilaCaja r;
  r.Documento = Numero;
  r.Tipo = Retiro ? EGR : ING;
  r.SubSistema = CAJ;
  r.Recibo = QString();
  r.Concepto = Concepto;
  r.Movimiento = Retiro ? QStringLiteral("S") : QStringLiteral("E");
  r.Fecha = Fecha;
  r.Hora = plat::Now().time();
  r.SinImpuesto = r.Total = Monto;
  // The whole amount, however it is split: 30 in cash and 20 by cheque still give 50.
  r.Contado = Monto;
  r.DescuentoProntoPago = 0;
  r.Pago.Efectivo = FormaPago.Efectivo;
  r.Pago.Cheque = FormaPago.Cheque;
  r.Pago.Tarjeta = FormaPago.Tarjeta;
  r.Pago.Retencion = FormaPago.Retencion;
  r.NumeroControl = Numero;
  r.Status = QStringLiteral("R");
  r.Usuario = Usuario;
  return GrabarFilaCaja(*ttCajDia, r);
}
