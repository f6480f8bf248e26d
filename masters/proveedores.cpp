/*
 * Connects the provider's members with the columns of TBPROVEE, found by position, and leaves the
 * general upkeep to TMantenimiento, which gets its table, key and message number from
 * DefinicionProveedores. The balance is not taken from the stored columns: ObtenerDatos has it
 * summed again from the payables in cxp_, so AbrirTablas must have run before a provider is
 * loaded.
 */
#include "masters/proveedores.h"

namespace {
// Positions in "TBPROVEE"; the statistics (16 on) belong to the purchases.
enum { prvNombre = 1, prvContacto, prvRIF, prvNIT, prvDireccion, prvTelefono, prvFax, prvDenominacion, prvDebitos,
       // The values run on from prvNombre = 1, so the names must keep the order of the columns.
       // prvNotas comes out as 15, the number given as ultimoCampoDetalle.
       prvCreditos, prvSaldo, prvLimite, prvDias, prvRetencion, prvNotas };
}  // namespace

TDefinicionMaestro TMntPro::DefinicionProveedores() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBPROVEE");
  d.seccion = QStringLiteral("PROVEEDOR");
  d.clave = QStringLiteral("UCOD_PRO");
  d.palabra = QStringLiteral("Proveedor");
  d.ultimoCampoDetalle = 15;
  d.tablaEstadisticas = QStringLiteral("EPROVEE");
  d.indiceEstadisticas = QStringLiteral("Proveedor_Periodo_");
  d.mensajeEnUso = 2482;
  return d;
}

// The base constructor cannot reach this class's LimpiarCampos, so it is called here, once the
// members exist.
TMntPro::TMntPro(QObject *owner) : TMantenimiento(DefinicionProveedores(), owner) { LimpiarCampos(); }

void TMntPro::AbrirTablas() {
  TMantenimiento::AbrirTablas();
  // Created once and reused, so a pointer from TablaCXP stays valid if the tables are opened
  // again.
  if (!cxp_) cxp_ = std::make_unique<plat::Table>();
  AbrirTablaMaestro(*cxp_, QStringLiteral("TRCXP"));
}

void TMntPro::LimpiarCampos() {
  for (QString *s : {&Nombre, &Contacto, &RIF, &NIT, &Direccion, &Telefono, &Fax, &Notas}) s->clear();
  DenominacionFiscal = QStringLiteral("NA");
  Debitos = Creditos = Saldo = Limite = PorcRetencion = 0;
  DiasCredito = 0;
}

void TMntPro::ObtenerDatos() {
  plat::Table &t = *Tabla();
  Nombre = t.field(prvNombre).asString();
  Contacto = t.field(prvContacto).asString();
  RIF = t.field(prvRIF).asString();
  NIT = t.field(prvNIT).asString();
  Direccion = t.field(prvDireccion).asString();
  Telefono = t.field(prvTelefono).asString();
  Fax = t.field(prvFax).asString();
  DenominacionFiscal = t.field(prvDenominacion).asString();
  Limite = t.field(prvLimite).asFloat();
  DiasCredito = int(t.field(prvDias).asInteger());
  PorcRetencion = t.field(prvRetencion).asFloat();
  Notas = t.field(prvNotas).asString();
  CalcularSaldo(Id());
}

void TMntPro::CalcularSaldo(const QString &codigo) {
  const TSaldoCuenta s = SaldoProveedor(*cxp_, codigo);
  Debitos = s.Debitos;
  Creditos = s.Creditos;
  Saldo = s.Saldo;
}

void TMntPro::EscribirCampos(plat::Table &t) {
  t.field(prvNombre).setString(Nombre);
  t.field(prvContacto).setString(Contacto);
  t.field(prvRIF).setString(RIF);
  t.field(prvNIT).setString(NIT);
  t.field(prvDireccion).setString(Direccion);
  t.field(prvTelefono).setString(Telefono);
  t.field(prvFax).setString(Fax);
  t.field(prvDenominacion).setString(DenominacionFiscal);
  t.field(prvLimite).setFloat(Limite);
  t.field(prvDias).setInteger(DiasCredito);
  t.field(prvRetencion).setFloat(PorcRetencion);
  // A new record starts with zero balances; a modified one keeps whatever those columns hold.
  if (!Modificar()) {
    t.field(prvDebitos).setFloat(0);
    t.field(prvCreditos).setFloat(0);
    t.field(prvSaldo).setFloat(0);
  }
  t.field(prvNotas).setString(Notas);
}

// Payables, purchase documents (stored or pending, headers and lines) and the serials bought
// from the provider name it by its code: deleting it would leave them pointing at nobody.
void TMntPro::VerificarEliminable() {
  // Another table that names providers in a "Proveedor" column has to be added here, or its rows
  // will not prevent the deletion.
  static const char *const tablas[] = {"TRCXP", "TRCMPS", "TRICMPS", "TRTCMPS", "TRTICMPS", "TRSERIAL"};
  for (const char *tabla : tablas)
    if (Usado(QString::fromLatin1(tabla), QStringLiteral("Proveedor"), Id())) RechazarEnUso();
}
