#include "purchases/operaciones_inventario.h"

#include <QDir>
#include <QStringList>
#include <cmath>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/inifile.h"

namespace {

void Sumar(plat::Table &t, const QString &campo, long double cantidad) {
  plat::Field f = t.field(campo);
  f.setFloat(static_cast<double>(static_cast<long double>(f.asFloat()) + cantidad));
}

}  // namespace

// ---- The line ---------------------------------------------------------------------------------

TItemsOpInv::TItemsOpInv(TOperacionesInventario *documento) : TInventarioItem(documento), operacion_(documento) {
  PermiteCompuestos = false;
  Limpiar();
}

void TItemsOpInv::Limpiar() {
  TInventarioItem::Limpiar();
  // A line whose product changes stands in the document's warehouse again.
  Deposito = operacion_->Deposito();
  PermiteServicios = false;
  Cantidad = 0;
}

void TItemsOpInv::AsignarCantidad(double x) {
  Cantidad = CantidadQueGuarda(x, x);
  if (Opcion(oiSerializado) && !Opcion(oiCargando)) CapturarSeriales(false);
  Recalcular();
}

double TItemsOpInv::CostoTotal() { return CostoActual; }

bool TItemsOpInv::Validar() {
  ErroresItem = Codigo.isEmpty() ? static_cast<std::uint32_t>(eiSinProducto) : 0U;
  return ErroresItem == 0;
}

bool TItemsOpInv::CargarDeInventario() {
  const bool r = TInventarioItem::CargarDeInventario();
  CantidadMinima = CantidadMaxima = 0;
  Precio = 0;
  Cantidad = 0;
  Recalcular();
  return r;
}

TItemsDocumento TItemsOpInv::ItemsDocumento() { return operacion_->Items(); }

TInventarioUpdate TItemsOpInv::MovimientoInventario() {
  return Cantidad > 0 ? iuCargar : Cantidad < 0 ? iuDescargar : iuNinguno;
}

int TItemsOpInv::ModoSeriales() { return msBalance | msContraExistencia | msBuscar; }

void TItemsOpInv::CargarDeLinea(plat::Table &) {
  // An operation is never loaded back into the form: it is printed again from its tables.
}

void TItemsOpInv::Recalcular() {
  Total = static_cast<double>(static_cast<long double>(CostoActual) * Cantidad);
  ImpuestoLinea = 0;
}

// ---- The document -----------------------------------------------------------------------------

TOperacionesInventario::TOperacionesInventario(QObject *owner) : TDocumento(owner) {
  Fecha = Hora = plat::Now();
  if (TUsuario *u = Contexto().Usuario) deposito_ = u->DepositoPorDefecto();
  if (deposito_ < 1 || deposito_ > 5) deposito_ = 1;
}

TOperacionesInventario::~TOperacionesInventario() { Lineas.Limpiar(); }

QString TOperacionesInventario::ArchivoControl() const {
  return QDir(TablaOpInventario ? TablaOpInventario->folder() : Contexto().RutaDatos)
      .filePath(QStringLiteral("control.ini"));
}

bool TOperacionesInventario::AbrirTablas(const QString &carpeta) {
  auto abrir = [&](plat::Table *&t, const char *nombre) {
    if (t == nullptr) {
      propias_.push_back(std::make_unique<plat::Table>());
      t = propias_.back().get();
    }
    return AbrirTabla(*t, carpeta, QString::fromUtf8(nombre), QString());
  };
  if (!abrir(TablaInventario, "TBINVENT") || !abrir(TablaTransaSeriales, "TRSERIAL") ||
      !abrir(TablaOpInventario, "TROPINV") || !abrir(TablaItemOpInventario, "TRIOPINV") ||
      !abrir(TablaContador, "TBCONTAD") || !abrir(TablaSeriales, "TBSERIAL"))
    return false;
  const QString ultimo = plat::IniFile::Read(QDir(carpeta).filePath(QStringLiteral("control.ini")),
                                             CodigoUsuarioAuditoria(), QStringLiteral("Ult_OperacionesInventario"));
  UltimoDocumento = ultimo.section(QLatin1Char(','), 0, 0);
  return true;
}

QList<plat::Table *> TOperacionesInventario::TablasGrabacion() const {
  return {TablaOpInventario, TablaItemOpInventario, TablaTransaSeriales, TablaInventario, TablaSeriales};
}

TItemsDocumento TOperacionesInventario::Items() const {
  TItemsDocumento r;
  Lineas.ParaCada([&](const TItemsOpInv &l) { r.append(const_cast<TItemsOpInv *>(&l)); });
  return r;
}

TItemsOpInv &TOperacionesInventario::NuevaLinea() {
  auto l = std::make_unique<TItemsOpInv>(this);
  l->TablaInventario = TablaInventario;
  l->TablaSeriales = TablaSeriales;
  l->TablaTransaSeriales = TablaTransaSeriales;
  l->Interfaz = Interfaz;
  l->Deposito = deposito_;
  l->OpcionesItem &= ~oiVerificarExistencia;
  return Lineas.Agregar(std::move(l));
}

void TOperacionesInventario::AsignarDeposito(int deposito) {
  if (deposito == deposito_) return;
  for (int i = 0; i < Lineas.size(); ++i)
    if (Lineas[i].Deposito == deposito_) Lineas[i].AsignarDeposito(deposito);
  deposito_ = deposito;
}

double TOperacionesInventario::Monto() const {
  long double suma = 0;
  Lineas.ParaCada([&](const TItemsOpInv &l) { suma += l.Total; });
  return static_cast<double>(suma);
}

void TOperacionesInventario::Limpiar() {
  Descripcion.clear();
  Autorizado.clear();
  Notas.clear();
  Fecha = plat::Now();
  Lineas.Limpiar();
}

QList<TValorGrabado> TOperacionesInventario::ValoresGrabados() {
  QList<TValorGrabado> v;
  for (int i = 0; i < Lineas.size(); ++i) {
    TItemsOpInv &l = Lineas[i];
    v.append({QStringLiteral("Cantidad ingresada"), l.Cantidad, TValorGrabado::Cantidad});
    v.append({QStringLiteral("Costo actual"), l.CostoTotal(), TValorGrabado::Monto});
    v.append({QStringLiteral("Monto Total"), l.Total, TValorGrabado::Monto});
  }
  v.append({QStringLiteral("Monto total"), Monto(), TValorGrabado::Monto});
  return v;
}

QList<TTextoGrabado> TOperacionesInventario::TextosGrabados() {
  return {{TablaOpInventario, QStringLiteral("Descripción"), Descripcion},
          {TablaOpInventario, QStringLiteral("Autorizado"), Autorizado},
          {TablaOpInventario, QStringLiteral("Notas"), Notas}};
}

bool TOperacionesInventario::Registrar() {
  Emision = Fecha;
  // A refusal is told as it is; only a failed save answers false.
  ComprobarValores();
  try {
    Grabar();
  } catch (const ETarsel &) {
    return false;
  }
  UltimoDocumento = Numero;
  try {
    plat::IniFile::Write(ArchivoControl(), CodigoUsuarioAuditoria(), QStringLiteral("Ult_OperacionesInventario"),
                         Numero + QStringLiteral(",OPI"));
  } catch (const std::exception &) {
    // Only the reprint of the last operation misses it; the operation is saved.
  }
  Limpiar();
  return true;
}

QList<TDocumento::TPaso> TOperacionesInventario::PasosGrabacion() {
  return {{"numerar",
           [this] {
             Hora = plat::Now();
             Numero = TomarNumero(ccOPI);
             return true;
           }},
          PasoContador(),
          {"encabezado", [this] { return GrabarEncabezado(); }},
          {"lineas", [this] { return GrabarLineas(); }},
          {"seriales", [this] { return GrabarSeriales(); }},
          {"inventario", [this] { return ActualizarInventario(); }},
          {"seriales inventario", [this] { return ActualizarSerialesInventario(); }}};
}

bool TOperacionesInventario::GrabarEncabezado() {
  plat::Table &t = *TablaOpInventario;
  if (!AgregarRegistro(t)) return false;
  CampoTabla(t, "Documento").setString(Numero);
  CampoTabla(t, "Tipo transacción").setString(QStringLiteral("OPI"));
  CampoTabla(t, "Descripción").setString(Descripcion);
  CampoTabla(t, "Autorizado").setString(Autorizado);
  CampoTabla(t, "Fecha").setDate(Fecha.date());
  CampoTabla(t, "Hora").setTime(Hora.time());
  CampoTabla(t, "Notas").setString(Notas);
  CampoTabla(t, "Monto total").setFloat(Monto());
  CampoTabla(t, "Número de items").setInteger(NumeroItems());
  MarcarAuditoria(t);
  return GrabarRegistro(t);
}

bool TOperacionesInventario::GrabarLineas() {
  plat::Table &t = *TablaItemOpInventario;
  for (int i = 0; i < Lineas.size(); ++i) {
    TItemsOpInv &l = Lineas[i];
    if (!AgregarRegistro(t)) return false;
    CampoTabla(t, "Documento").setString(Numero);
    CampoTabla(t, "Orden").setInteger(i + 1);
    CampoTabla(t, "Código").setString(l.Codigo);
    CampoTabla(t, "Depósito").setInteger(l.Deposito);
    CampoTabla(t, "Ubicación").setString(l.UbicacionActual());
    CampoTabla(t, "Fecha").setDate(Fecha.date());
    CampoTabla(t, "Hora").setTime(Hora.time());
    CampoTabla(t, "Descripción").setString(l.Descripcion);
    CampoTabla(t, "Cantidad actual").setFloat(l.Existencia(0));
    CampoTabla(t, "Cantidad ingresada").setFloat(l.Cantidad);
    CampoTabla(t, "Costo actual").setFloat(l.CostoTotal());
    CampoTabla(t, "Monto Total").setFloat(l.Total);
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
  }
  return true;
}

bool TOperacionesInventario::GrabarSeriales() {
  plat::Table &t = *TablaTransaSeriales;
  for (int i = 0; i < Lineas.size(); ++i) {
    TItemsOpInv &l = Lineas[i];
    if (!(l.OpcionesItem & oiSerializado) || !l.Seriales) continue;
    for (const QString &serial : *l.Seriales) {
      if (!AgregarRegistro(t)) return false;
      CampoTabla(t, "Documento").setString(Numero);
      CampoTabla(t, "Tipo documento").setString(QStringLiteral("OPI"));
      CampoTabla(t, "Orden").setInteger(i + 1);
      CampoTabla(t, "Serial").setString(serial);
      CampoTabla(t, "ID Producto").setString(l.Codigo);
      CampoTabla(t, "Status").setString(QStringLiteral("R"));
      MarcarAuditoria(t);
      if (!GrabarRegistro(t)) return false;
    }
  }
  return true;
}

bool TOperacionesInventario::ActualizarInventario() {
  plat::Table &t = *TablaInventario;
  for (int i = 0; i < Lineas.size(); ++i) {
    TItemsOpInv &l = Lineas[i];
    if (!BuscarClavePrimaria(&t, {l.Codigo}) || !EditarRegistro(t)) return false;
    const long double cantidad = l.Cantidad;
    Sumar(t, NombreCampoAlmacenado(QStringLiteral("Cantidad")), cantidad);
    Sumar(t, QStringLiteral("Existencia Deposito %1").arg(l.Deposito), cantidad);
    const bool cargo = l.Cantidad > 0;
    Sumar(t, NombreCampoAlmacenado(cargo ? QStringLiteral("Número de cargos") : QStringLiteral("Número de descargos")),
          1);
    Sumar(t, NombreCampoAlmacenado(cargo ? QStringLiteral("Monto cargos") : QStringLiteral("Monto descargos")), l.Total);
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
  }
  return true;
}

bool TOperacionesInventario::ActualizarSerialesInventario() {
  // A serial brought in and taken out by the same operation leaves the serial stock alone.
  const QChar tab(QLatin1Char('\t'));
  QStringList entradas, salidas;
  for (int i = 0; i < Lineas.size(); ++i) {
    TItemsOpInv &l = Lineas[i];
    if (!(l.OpcionesItem & oiSerializado) || !l.Seriales) continue;
    for (const QString &serial : *l.Seriales) {
      const QString clave = l.Codigo + tab + serial;
      if (l.Cantidad > 0) {
        if (!salidas.removeOne(clave)) entradas.append(clave);
      } else if (l.Cantidad < 0) {
        if (!entradas.removeOne(clave)) salidas.append(clave);
      }
    }
  }
  plat::Table &t = *TablaSeriales;
  for (const QString &clave : salidas)
    if (BuscarClavePrimaria(&t, {clave.section(tab, 0, 0), clave.section(tab, 1)}) && !EliminarRegistro(t)) return false;
  for (const QString &clave : entradas) {
    if (BuscarClavePrimaria(&t, {clave.section(tab, 0, 0), clave.section(tab, 1)})) continue;
    if (!AgregarRegistro(t)) return false;
    t.field(QStringLiteral("Id")).setString(clave.section(tab, 0, 0));
    t.field(QStringLiteral("Serial")).setString(clave.section(tab, 1));
    CampoTabla(t, "Depósito").setInteger(1);
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
  }
  return true;
}

void TOperacionesInventario::Imprimir() {
  if (!Impresora) return;
  TImpresionOpInv d;
  d.Documento = Numero;
  d.Titulo = TextoMensajeFmt(379, {Numero, Descripcion});
  d.Copias = Copias;
  d.Preliminar = VisualizarImpresion;
  Impresora(d);
}
