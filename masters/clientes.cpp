/*
 * Moves customer records between the members and the fields of "TBCLIENT", which it reaches by
 * position. AbrirTablas has to run first, because loading a customer ends by summing its balance
 * from the receivables table opened there. A load fills the members through ObtenerDatos, and a
 * save sends them back through EscribirCampos, with two conversions undone on the way: the price
 * level and the fiscal class. Deletion is refused while receivables or sales documents name the
 * code.
 */
#include "masters/clientes.h"

#include "core/base/excepciones.h"

namespace {
// Positions in "TBCLIENT"; "Aceptar cheque" (20) and the statistics (22 on) belong to others.
enum { cliNombre = 1, cliRIF, cliNIT, cliDireccion, cliTelefono, cliFax, cliCorreo, cliNotas, cliCategoria,
       // The values run on by one from cliNombre = 1, so cliDenominacion is 10 and cliEditarDatos
       // 19. A name inserted in between shifts all those after it except the explicit 21.
       cliDenominacion, cliTipoPrecio, cliDebitos, cliCreditos, cliSaldo, cliLimite, cliDias, cliRetencion,
       cliDescuento, cliEditarDatos, cliRequiereClave = 21 };

// One-character flags read true when they start with "T", "t", "Y" or "y".
bool TextoVerdadero(const QString &s) {
  // The emptiness test must come first, since at(0) needs at least one character.
  return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
}
}  // namespace

TDefinicionMaestro TMntCli::DefinicionClientes() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBCLIENT");
  d.seccion = QStringLiteral("CLIENTE");
  d.clave = QStringLiteral("UCOD_CLI");
  d.palabra = QStringLiteral("Cliente");
  // The same position as cliRequiereClave, the highest one this class reads or writes.
  d.ultimoCampoDetalle = 21;
  d.tablaEstadisticas = QStringLiteral("ECLIENT");
  d.indiceEstadisticas = QStringLiteral("Cliente_Periodo_");
  d.mensajeEnUso = 2481;
  return d;
}

TMntCli::TMntCli(QObject *owner) : TMantenimiento(DefinicionClientes(), owner) { LimpiarCampos(); }

void TMntCli::AbrirTablas() {
  TMantenimiento::AbrirTablas();
  for (auto [tabla, nombre] : {std::pair{&cxc_, "TRCXC"}, {&categorias_, "TBCATCLI"}}) {
    // A table object is created only once, so pointers handed out by TablaCXC and TablaCategorias
    // survive a second call.
    if (!*tabla) *tabla = std::make_unique<plat::Table>();
    AbrirTablaMaestro(**tabla, QString::fromLatin1(nombre));
  }
}

void TMntCli::LimpiarCampos() {
  for (QString *s : {&Nombre, &RIF, &NIT, &Direccion, &Telefono, &Fax, &CorreoElectronico, &Notas, &Categoria})
    s->clear();
  Denominacion = NC;
  denominacionLeida_.clear();
  TipoPrecio = 0;
  Debitos = Creditos = Saldo = Limite = PorcRetencion = PorcDescuento = 0;
  DiasCredito = 0;
  EditarDatosFiscales = RequiereClave = false;
}

void TMntCli::ObtenerDatos() {
  plat::Table &t = *Tabla();
  Nombre = t.field(cliNombre).asString();
  RIF = t.field(cliRIF).asString();
  NIT = t.field(cliNIT).asString();
  Direccion = t.field(cliDireccion).asString();
  Telefono = t.field(cliTelefono).asString();
  Fax = t.field(cliFax).asString();
  CorreoElectronico = t.field(cliCorreo).asString();
  Notas = t.field(cliNotas).asString();
  Categoria = t.field(cliCategoria).asString();
  // The text is kept beside its converted value because an unknown class becomes -1, from which
  // the name could not be rebuilt when saving.
  denominacionLeida_ = t.field(cliDenominacion).asString();
  Denominacion = ValorDenominacion(denominacionLeida_);
  const QString tipo = t.field(cliTipoPrecio).asString();
  bool entero = false;
  // Stored levels count from 1 and the member from 0: "3" loads as 2. Empty text is no integer
  // either, so it stops the load as "X" does.
  const int nivel = tipo.trimmed().toInt(&entero);
  if (!entero) throw ETarsel(QStringLiteral("'%1' no es un número entero válido").arg(tipo));
  TipoPrecio = nivel - 1;
  Limite = t.field(cliLimite).asFloat();
  DiasCredito = int(t.field(cliDias).asInteger());
  PorcRetencion = t.field(cliRetencion).asFloat();
  PorcDescuento = t.field(cliDescuento).asFloat();
  EditarDatosFiscales = TextoVerdadero(t.field(cliEditarDatos).asString());
  RequiereClave = t.field(cliRequiereClave).asBoolean();
  CalcularSaldo(Id());
}

void TMntCli::CalcularSaldo(const QString &codigo) {
  const TSaldoCuenta s = SaldoCliente(*cxc_, codigo);
  Debitos = s.Debitos;
  Creditos = s.Creditos;
  Saldo = s.Saldo;
}

void TMntCli::EscribirCampos(plat::Table &t) {
  t.field(cliNombre).setString(Nombre);
  t.field(cliCategoria).setString(Categoria);
  t.field(cliRIF).setString(RIF);
  t.field(cliNIT).setString(NIT);
  t.field(cliDireccion).setString(Direccion);
  t.field(cliTelefono).setString(Telefono);
  t.field(cliFax).setString(Fax);
  t.field(cliCorreo).setString(CorreoElectronico);
  t.field(cliLimite).setFloat(Limite);
  t.field(cliDias).setInteger(DiasCredito);
  // Only a new record gets its balance columns set, to zero. On an existing one they stay as
  // stored, whatever sum the members hold.
  if (!Modificar()) {
    t.field(cliDebitos).setFloat(0);
    t.field(cliCreditos).setFloat(0);
    t.field(cliSaldo).setFloat(0);
  }
  t.field(cliNotas).setString(Notas);
  t.field(cliEditarDatos).setString(EditarDatosFiscales ? QStringLiteral("T") : QStringLiteral("F"));
  t.field(cliRequiereClave).setBoolean(RequiereClave);
  t.field(cliDenominacion).setString(Denominacion >= 0 ? NombreDenominacion(Denominacion) : denominacionLeida_);
  t.field(cliRetencion).setFloat(PorcRetencion);
  t.field(cliDescuento).setFloat(PorcDescuento);
  t.field(cliTipoPrecio).setString(QString::number(TipoPrecio + 1));
}

// Receivables and sales documents (stored or pending, headers and lines) name the customer by
// its code: deleting it would leave them pointing at nobody, its balance lost with it.
void TMntCli::VerificarEliminable() {
  // A further table that names customers has to be added here, or its rows would not prevent the
  // deletion.
  static const char *const tablas[] = {"TRCXC", "TRVTAS", "TRIVTAS", "TRTVTAS", "TRTIVTAS"};
  for (const char *tabla : tablas)
    if (Usado(QString::fromLatin1(tabla), QStringLiteral("Cliente"), Id())) RechazarEnUso();
}
