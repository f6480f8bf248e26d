#include "masters/mantenimiento.h"


#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "masters/utiles.h"

namespace {

void AbrirOLanzar(plat::Table &tabla, const QString &carpeta, const QString &nombre, const QString &indice) {
  if (tabla.isOpen()) return;
  tabla.setFolder(carpeta);
  tabla.setTableName(nombre);
  tabla.setIndexName(indice);
  // What a person typed into a master is refused when it does not fit, never stored cut.
  tabla.setRefuseLongTexts(true);
  try {
    tabla.open();
  } catch (const plat::DataError &e) {
    const int numero = MensajeErrorApertura(e.code());
    const QString argumento =
        numero == 524 ? QStringLiteral("%1 [%2] >%3 ").arg(QString::number(e.code()), e.message(), nombre) : nombre;
    throw ETarsel(TextoMensajeFmt(numero, {argumento}), numero);
  }
}

// Drops a pending edit or insert. Only ever called on the way out of a failed save: a cancel
// that fails too must not hide that failure, so it is only noted.
void CancelarAnotandoFallo(plat::Table &tabla) {
  try {
    const auto estado = tabla.state();
    if (estado == plat::Table::State::Edit || estado == plat::Table::State::Insert) tabla.cancel();
  } catch (const std::exception &e) {
    qWarning("No se pudo cancelar la edición de %s: %s", qPrintable(tabla.tableName()), e.what());
  }
}

}  // namespace

// The run's data folder, "control.ini" and the logged-in user's rights: the one place the
// masters read the program's configuration.
TEntornoMaestro EntornoActual() {
  TEntornoMaestro e;
  e.carpetaDatos = Contexto().RutaDatos;
  e.archivoControl = Contexto().ArchivoControl();
  e.puedeAgregar = [] { return Contexto().Usuario && Contexto().Usuario->PuedeAgregar(); };
  e.puedeModificar = [] { return Contexto().Usuario && Contexto().Usuario->PuedeModificar(); };
  e.puedeEliminar = [] { return Contexto().Usuario && Contexto().Usuario->PuedeEliminar(); };
  return e;
}

TEstadisticas CalcularEstadisticas(plat::Table &tabla, const QString &indice, const QString &codigo,
                                   int primerCampo) {
  TEstadisticas est;
  if (codigo.isEmpty()) return est;
  if (tabla.indexName() != indice) tabla.setIndexName(indice);
  tabla.findNearest({codigo});
  if (tabla.eof() || tabla.field(1).asString() != codigo) return est;
  const int campos = tabla.fieldCount();
  est.filas = campos - primerCampo + 1;
  QStringList titulos{QStringLiteral("Período ->")};
  for (int f = primerCampo; f < campos; ++f) titulos << tabla.definition().fields.at(f).name;
  est.celdas << titulos;
  QVector<long double> totales(campos, 0);
  for (; !tabla.eof() && tabla.field(1).asString() == codigo; tabla.next()) {
    const QString periodo = tabla.field(0).asString();
    QStringList columna{periodo.mid(0, 2) + QLatin1Char('-') + periodo.mid(2, 4)};
    for (int f = primerCampo; f < campos; ++f) {
      const double valor = tabla.field(f).asFloat();
      columna << FormatearMensaje(QStringLiteral("%n"), {valor});
      totales[f] += valor;
    }
    est.celdas << columna;
  }
  QStringList total{QStringLiteral("Total")};
  for (int f = primerCampo; f < campos; ++f) total << FormatearMensaje(QStringLiteral("%n"), {double(totales[f])});
  est.celdas << total;
  est.columnas = est.celdas.size();
  est.visible = true;
  return est;
}

TMantenimiento::TMantenimiento(const TDefinicionMaestro &definicion, QObject *owner)
    : QObject(owner), Entorno(EntornoActual()), def_(definicion) {}

TMantenimiento::~TMantenimiento() = default;

void TMantenimiento::AbrirTablas() {
  if (!tabla_) tabla_ = std::make_unique<plat::Table>();
  AbrirOLanzar(*tabla_, Entorno.carpetaDatos, def_.tabla, QString());
}

void TMantenimiento::AbrirTablaMaestro(plat::Table &tabla, const QString &nombre, const QString &indice) const {
  AbrirOLanzar(tabla, Entorno.carpetaDatos, nombre, indice);
}

void TMantenimiento::SetId(const QString &codigo) {
  const QString idAntes = id_;
  const bool modificarAntes = modificar_;
  id_ = codigo;
  if (codigo.isEmpty()) Lanzar(1096);
  // Cut to its field, a longer code would load (and save over) the record of its first characters.
  ComprobarLargo(*tabla_, tabla_->field(0).name(), codigo);
  modificar_ = tabla_->findKey({codigo});
  if (modificar_) {
    try {
      ObtenerDatos();
    } catch (...) {
      // A record this master refuses to show (a service in the product window) leaves the
      // object as it was: the fields on screen must never be saved under the refused code.
      id_ = idAntes;
      modificar_ = modificarAntes;
      throw;
    }
    return;
  }
  if (!PuedeAgregar()) Lanzar(1095);
  Limpiar(false);
}

void TMantenimiento::Limpiar(bool conCodigo) {
  if (conCodigo) id_.clear();
  LimpiarCampos();
  ultimoId_ = LeerIni(Entorno.archivoControl, def_.seccion, def_.clave);
  titulo_ = def_.palabra + QStringLiteral("  [ Ultimo Código -> ") + ultimoId_ + QStringLiteral(" ]");
  emit TituloCambiado(titulo_);
}

bool TMantenimiento::Registrar() {
  if (id_.trimmed().isEmpty() || NombreObligatorio().trimmed().isEmpty()) {
    if (def_.textoObligatorioLiteral)
      throw ETarsel(QStringLiteral("Disculpe, son de uso obligatorio los campos : Id y Nombre "));
    throw ETarsel(TextoMensajeFmt(2049, {TextoMensaje(2050) + QStringLiteral(" y ") + TextoMensaje(2051)}), 2049);
  }
  if (modificar_ && !PuedeModificar()) Lanzar(1097);
  if (!modificar_ && !PuedeAgregar()) Lanzar(1095);
  GuardarDatos();
  if (!modificar_) EscribirIni(Entorno.archivoControl, def_.seccion, def_.clave, id_);
  DespuesDeRegistrar();
  Limpiar(false);
  return true;
}

void TMantenimiento::Grabar(plat::Table &tabla) {
  MarcarAuditoria(tabla);
  GrabarSinMarca(tabla);
}

void TMantenimiento::GrabarSinMarca(plat::Table &tabla) {
  QString error;
  if (!GrabarRegistro(tabla, &error)) {
    if (error.isEmpty()) Lanzar(1031);
    throw ETarsel(TextoMensaje(1031) + QStringLiteral(": ") + error, 1031);
  }
  tabla.flush();
}

void TMantenimiento::GuardarDatos() {
  plat::Table &t = *tabla_;
  const bool nuevo = !modificar_;
  // The record is locked (or appended) before the transaction opens, so that the retry
  // question may be asked; the rest of the save is all or nothing.
  if (nuevo) {
    if (!AgregarRegistro(t)) Lanzar(1031);
  } else if (!t.findKey({id_})) {
    Lanzar(1031);  // deleted meanwhile at another station
  } else if (!EditarRegistro(t)) {
    Lanzar(1037);
  }
  try {
    plat::Transaction tx(Entorno.carpetaDatos);
    if (nuevo) t.field(0).setString(id_);
    EscribirCampos(t);
    Grabar(t);
    DespuesDeGrabar(nuevo);
    tx.commit();
  } catch (const ETarsel &) {
    Deshacer(t);
    throw;
  } catch (const plat::TextTooLong &e) {
    Deshacer(t);
    throw TextoDemasiadoLargo(e.field(), e.size(), e.length());
  } catch (const std::exception &e) {
    Deshacer(t);
    // The engine's own words say what went wrong; the user also reads that nothing was saved.
    throw ETarsel(TextoMensaje(1031) + QStringLiteral(": ") + QString::fromUtf8(e.what()), 1031);
  }
}

void TMantenimiento::Deshacer(plat::Table &t) {
  CancelarAnotandoFallo(t);
  // The rolled-back rows must not stay in the cursor's view; a refresh that fails leaves the
  // cursor closed to this save only, and the save's own error is what the user must read.
  try {
    t.refresh();
  } catch (const std::exception &e) {
    qWarning("No se pudo releer %s tras deshacer: %s", qPrintable(t.tableName()), e.what());
  }
}

bool TMantenimiento::Eliminar() {
  if (!PuedeEliminar()) Lanzar(2466);
  plat::Table &t = *tabla_;
  if (id_.isEmpty() || !t.findKey({id_})) return false;
  {
    // The check and the deletion in one transaction: no row can take the record into use
    // between them.
    plat::Transaction tx(Entorno.carpetaDatos);
    VerificarEliminable();
    if (!EliminarRegistro(t)) Lanzar(1037);
    DespuesDeEliminarRegistro();
    tx.commit();
  }
  Limpiar(false);
  modificar_ = false;
  return true;
}

void TMantenimiento::RechazarEnUso() const {
  throw ETarsel(TextoMensajeFmt(def_.mensajeEnUso, {id_}), def_.mensajeEnUso);
}

bool TMantenimiento::Usado(const QString &tabla, const QString &campo, const QString &valor) const {
  if (!plat::Database::TableExists(Entorno.carpetaDatos, tabla)) return false;
  try {
    plat::Table t(Entorno.carpetaDatos, tabla);
    t.open();
    t.setFilter(QLatin1Char('[') + campo + QStringLiteral("]=") + plat::FilterQuote(valor));
    t.setFiltered(true);
    return !t.isEmpty();
  } catch (const plat::DataError &) {
    throw ETarsel(TextoMensaje(1031), 1031);
  }
}

TBusquedaMaestro TMantenimiento::Busqueda() const {
  TBusquedaMaestro b;
  b.tabla = tabla_.get();
  b.ultimoCampoDetalle = def_.ultimoCampoDetalle;
  return b;
}

bool TMantenimiento::BrowseMaestro() {
  QString clave;
  if (!EjecutarBusqueda || !EjecutarBusqueda(Busqueda(), clave)) return false;
  id_ = clave;
  return true;
}

TEstadisticas TMantenimiento::Estadisticas() {
  if (def_.tablaEstadisticas.isEmpty() || id_.isEmpty()) return {};
  if (!estadisticas_) estadisticas_ = std::make_unique<plat::Table>();
  AbrirOLanzar(*estadisticas_, Entorno.carpetaDatos, def_.tablaEstadisticas, def_.indiceEstadisticas);
  return CalcularEstadisticas(*estadisticas_, def_.indiceEstadisticas, id_, def_.primerCampoEstadisticas);
}
