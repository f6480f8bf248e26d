#include "masters/proveedores.h"

namespace {
// Positions in "TBPROVEE"; the statistics (16 on) belong to the purchases.
enum { cNombre = 1, cContacto, cRIF, cNIT, cDireccion, cTelefono, cFax, cDenominacion, cDebitos, cCreditos,
       cSaldo, cLimite, cDias, cRetencion, cNotas };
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

TMntPro::TMntPro(QObject *owner) : TMantenimiento(DefinicionProveedores(), owner) { LimpiarCampos(); }

void TMntPro::AbrirTablas() {
  TMantenimiento::AbrirTablas();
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
  Nombre = t.field(cNombre).asString();
  Contacto = t.field(cContacto).asString();
  RIF = t.field(cRIF).asString();
  NIT = t.field(cNIT).asString();
  Direccion = t.field(cDireccion).asString();
  Telefono = t.field(cTelefono).asString();
  Fax = t.field(cFax).asString();
  DenominacionFiscal = t.field(cDenominacion).asString();
  Limite = t.field(cLimite).asFloat();
  DiasCredito = int(t.field(cDias).asInteger());
  PorcRetencion = t.field(cRetencion).asFloat();
  Notas = t.field(cNotas).asString();
  CalcularSaldo(Id());
}

void TMntPro::CalcularSaldo(const QString &codigo) {
  const TSaldoCuenta s = SaldoProveedor(*cxp_, codigo);
  Debitos = s.Debitos;
  Creditos = s.Creditos;
  Saldo = s.Saldo;
}

void TMntPro::EscribirCampos(plat::Table &t) {
  t.field(cNombre).setString(Nombre);
  t.field(cContacto).setString(Contacto);
  t.field(cRIF).setString(RIF);
  t.field(cNIT).setString(NIT);
  t.field(cDireccion).setString(Direccion);
  t.field(cTelefono).setString(Telefono);
  t.field(cFax).setString(Fax);
  t.field(cDenominacion).setString(DenominacionFiscal);
  t.field(cLimite).setFloat(Limite);
  t.field(cDias).setInteger(DiasCredito);
  t.field(cRetencion).setFloat(PorcRetencion);
  if (!Modificar()) {
    t.field(cDebitos).setFloat(0);
    t.field(cCreditos).setFloat(0);
    t.field(cSaldo).setFloat(0);
  }
  t.field(cNotas).setString(Notas);
}

// Payables, purchase documents (stored or pending, headers and lines) and the serials bought
// from the provider name it by its code: deleting it would leave them pointing at nobody.
void TMntPro::VerificarEliminable() {
  static const char *const tablas[] = {"TRCXP", "TRCMPS", "TRICMPS", "TRTCMPS", "TRTICMPS", "TRSERIAL"};
  for (const char *tabla : tablas)
    if (Usado(QString::fromLatin1(tabla), QStringLiteral("Proveedor"), Id())) RechazarEnUso();
}
