#include "masters/monedas.h"

#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "platform/clock.h"

namespace {
// Positions in "TBMONEDA".
enum { mndNombre = 1, mndNotas, mndFactor, mndDias, mndProximoCambio, mndPrincipal };

void HacerPrincipal(plat::Table &t) {
  t.field(mndPrincipal).setBoolean(true);
  t.field(mndFactor).setFloat(1.0);
  t.field(mndDias).setInteger(0);
}
}  // namespace

TDefinicionMaestro TMntMnd::DefinicionMonedas() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBMONEDA");
  d.seccion = QStringLiteral("MONEDA");
  d.clave = QStringLiteral("UCOD_MND");
  d.palabra = QStringLiteral("Moneda");
  d.ultimoCampoDetalle = 6;
  d.mensajeEnUso = 2461;
  return d;
}

TMntMnd::TMntMnd(QObject *owner) : TMantenimiento(DefinicionMonedas(), owner) { LimpiarCampos(); }

void TMntMnd::LimpiarCampos() {
  Nombre.clear();
  Notas.clear();
  FactorCambio = 1.0;
  DiasCaducidad = 1;
  principalCargada_ = false;
  solicitudPrincipal_ = false;
}

void TMntMnd::ObtenerDatos() {
  plat::Table &t = *Tabla();
  Nombre = t.field(mndNombre).asString();
  Notas = t.field(mndNotas).asString();
  FactorCambio = t.field(mndFactor).asFloat();
  DiasCaducidad = int(t.field(mndDias).asInteger());
  principalCargada_ = t.field(mndPrincipal).asBoolean();
}

void TMntMnd::EscribirCampos(plat::Table &t) {
  t.field(mndNombre).setString(Nombre);
  t.field(mndNotas).setString(Notas);
  t.field(mndFactor).setFloat(FactorCambio > 0 ? FactorCambio : 1.0);
  t.field(mndDias).setInteger(DiasCaducidad);
  if (solicitudPrincipal_ || principalCargada_) {
    HacerPrincipal(t);
  } else {
    t.field(mndPrincipal).setBoolean(false);
    if (t.state() == plat::Table::State::Insert)
      t.field(mndProximoCambio).setDate(plat::Today().addDays(DiasCaducidad));
  }
}

// Inside the save's transaction: the only currency is always the main one, and a currency
// made the main one takes the flag off every other. The rows changed here keep their stamp: the
// save already stamped this record, and losing the flag is no user's edit of the others. A row
// that cannot be changed undoes the whole save, so that there is never a second main currency.
void TMntMnd::DespuesDeGrabar(bool) {
  plat::Table otras(Entorno.carpetaDatos, Definicion().tabla);
  otras.open();
  if (otras.recordCount() == 1) {
    otras.first();
    if (otras.field(0).asString() == Id() && !otras.field(mndPrincipal).asBoolean()) {
      if (!EditarRegistro(otras)) throw ETarsel(QString(), 1037);
      HacerPrincipal(otras);
      GrabarSinMarca(otras);
    }
  }
  if (!solicitudPrincipal_) return;
  for (otras.first(); !otras.eof(); otras.next()) {
    if (otras.field(0).asString() == Id() || !otras.field(mndPrincipal).asBoolean()) continue;
    if (!EditarRegistro(otras)) throw ETarsel(QString(), 1037);
    otras.field(mndPrincipal).setBoolean(false);
    GrabarSinMarca(otras);
  }
}

void TMntMnd::VerificarEliminable() {
  if (Tabla()->field(mndPrincipal).asBoolean()) throw ETarsel(TextoMensaje(2465), 2465);
  if (Usado(QStringLiteral("TBINVENT"), QStringLiteral("Moneda"), Id())) RechazarEnUso();
}
