#include "masters/clientes.h"

#include "core/base/excepciones.h"

namespace {
// Positions in "TBCLIENT"; "Aceptar cheque" (20) and the statistics (22 on) belong to others.
enum { cNombre = 1, cRIF, cNIT, cDireccion, cTelefono, cFax, cCorreo, cNotas, cCategoria, cDenominacion,
       cTipoPrecio, cDebitos, cCreditos, cSaldo, cLimite, cDias, cRetencion, cDescuento, cEditarDatos,
       cRequiereClave = 21 };

// One-character flags read true when they start with "T", "t", "Y" or "y".
bool TextoVerdadero(const QString &s) {
  return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
}
}  // namespace

TDefinicionMaestro TMntCli::DefinicionClientes() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBCLIENT");
  d.seccion = QStringLiteral("CLIENTE");
  d.clave = QStringLiteral("UCOD_CLI");
  d.palabra = QStringLiteral("Cliente");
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
  Nombre = t.field(cNombre).asString();
  RIF = t.field(cRIF).asString();
  NIT = t.field(cNIT).asString();
  Direccion = t.field(cDireccion).asString();
  Telefono = t.field(cTelefono).asString();
  Fax = t.field(cFax).asString();
  CorreoElectronico = t.field(cCorreo).asString();
  Notas = t.field(cNotas).asString();
  Categoria = t.field(cCategoria).asString();
  denominacionLeida_ = t.field(cDenominacion).asString();
  Denominacion = ValorDenominacion(denominacionLeida_);
  const QString tipo = t.field(cTipoPrecio).asString();
  bool entero = false;
  const int nivel = tipo.trimmed().toInt(&entero);
  if (!entero) throw ETarsel(QStringLiteral("'%1' no es un número entero válido").arg(tipo));
  TipoPrecio = nivel - 1;
  Limite = t.field(cLimite).asFloat();
  DiasCredito = int(t.field(cDias).asInteger());
  PorcRetencion = t.field(cRetencion).asFloat();
  PorcDescuento = t.field(cDescuento).asFloat();
  EditarDatosFiscales = TextoVerdadero(t.field(cEditarDatos).asString());
  RequiereClave = t.field(cRequiereClave).asBoolean();
  CalcularSaldo(Id());
}

void TMntCli::CalcularSaldo(const QString &codigo) {
  const TSaldoCuenta s = SaldoCliente(*cxc_, codigo);
  Debitos = s.Debitos;
  Creditos = s.Creditos;
  Saldo = s.Saldo;
}

void TMntCli::EscribirCampos(plat::Table &t) {
  t.field(cNombre).setString(Nombre);
  t.field(cCategoria).setString(Categoria);
  t.field(cRIF).setString(RIF);
  t.field(cNIT).setString(NIT);
  t.field(cDireccion).setString(Direccion);
  t.field(cTelefono).setString(Telefono);
  t.field(cFax).setString(Fax);
  t.field(cCorreo).setString(CorreoElectronico);
  t.field(cLimite).setFloat(Limite);
  t.field(cDias).setInteger(DiasCredito);
  if (!Modificar()) {
    t.field(cDebitos).setFloat(0);
    t.field(cCreditos).setFloat(0);
    t.field(cSaldo).setFloat(0);
  }
  t.field(cNotas).setString(Notas);
  t.field(cEditarDatos).setString(EditarDatosFiscales ? QStringLiteral("T") : QStringLiteral("F"));
  t.field(cRequiereClave).setBoolean(RequiereClave);
  t.field(cDenominacion).setString(Denominacion >= 0 ? NombreDenominacion(Denominacion) : denominacionLeida_);
  t.field(cRetencion).setFloat(PorcRetencion);
  t.field(cDescuento).setFloat(PorcDescuento);
  t.field(cTipoPrecio).setString(QString::number(TipoPrecio + 1));
}

// Receivables and sales documents (stored or pending, headers and lines) name the customer by
// its code: deleting it would leave them pointing at nobody, its balance lost with it.
void TMntCli::VerificarEliminable() {
  static const char *const tablas[] = {"TRCXC", "TRVTAS", "TRIVTAS", "TRTVTAS", "TRTIVTAS"};
  for (const char *tabla : tablas)
    if (Usado(QString::fromLatin1(tabla), QStringLiteral("Cliente"), Id())) RechazarEnUso();
}
