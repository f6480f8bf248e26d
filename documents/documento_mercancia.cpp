/*
 * Adds the goods side to a document's save: the header and serial rows, the stock and serial
 * movements, and the "last document" note in control.ini. GrabarDocumento wraps Grabar, which runs
 * ComprobarBajoBloqueo and then the steps that PasosGrabacion lists. InventarioUpdate sets the
 * direction for all of them (iuCargar in, iuDescargar out, iuNinguno no movement), and a pending
 * document writes its rows but moves no stock. The steps answer false to fail, so the enclosing
 * transaction takes back what earlier ones wrote. The retention methods keep one remembered state,
 * so that an accepted amount can be undone or kept.
 */
#include "documents/documento_mercancia.h"

#include <QDir>
#include <utility>

#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/fallas.h"
#include "documents/partes_devueltas.h"
#include "platform/clock.h"
#include "platform/inifile.h"

namespace {

QString ArchivoControl(const QString &carpeta) { return QDir(carpeta).filePath(QStringLiteral("control.ini")); }

}  // namespace

TDocumentoMercancia::TDocumentoMercancia(QObject *owner) : TDocumento(owner) { Hora = plat::Now(); }

TDocumentoMercancia::~TDocumentoMercancia() = default;

// The class name without its first letter: "TDocumentoMercancia" gives "DocumentoMercancia". The
// meta object is the derived class's when that class has Q_OBJECT.
QString TDocumentoMercancia::NombreClase() const { return QString::fromLatin1(metaObject()->className()).mid(1); }

// Shows the ETarsel through the interface and does not throw it, and without an interface nothing
// is said. A check that calls this must still report its failure in its own answer.
void TDocumentoMercancia::Avisar(int numero, const QVariantList &argumentos) const {
  if (TInterfazItem *i = InterfazDocumento()) i->Avisar(ETarsel(TextoMensajeFmt(numero, argumentos), numero));
}

// `t` is a reference: a null pointer is filled with a new table owned by propias_, and later calls
// find it set and only open it. A table given by the caller is used as it is and stays the
// caller's.
bool TDocumentoMercancia::AbrirTablaPropia(plat::Table *&t, const QString &carpeta, const QString &nombre) {
  if (t == nullptr) {
    propias_.push_back(std::make_unique<plat::Table>());
    t = propias_.back().get();
  }
  return AbrirTabla(*t, carpeta, nombre, QString());
}

// The failure flag only causes a warning, whatever the case of "SI"; the last document is read
// either way.
QString TDocumentoMercancia::LeerControl(const QString &carpeta) {
  const QString control = ArchivoControl(carpeta);
  const QString errores = plat::IniFile::Read(control, QStringLiteral("Fallas de Transacciones"), QStringLiteral("Errores"));
  if (errores.compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0) Avisar(1156);
  return LeerUltimo(carpeta);
}

// Reads back the text ValorUltimo builds, "number,type" with an optional provider, and returns it
// whole so that a caller can take the third part. An empty text or an unknown type leaves
// UltimoTipo at UKN. While GrabarDocumento runs, ultimo_ is left alone, since it may hold the
// value prepared for that very save.
QString TDocumentoMercancia::LeerUltimo(const QString &carpeta) {
  // The last save's value, if it is still being placed, is read once it is.
  if (!anotaUltimo_) ultimo_.reset();
  const QString ultimo = plat::IniFile::Read(ArchivoControl(carpeta), CodigoUsuarioAuditoria(), ClaveUltimo());
  UltimoDocumento = ultimo.section(QLatin1Char(','), 0, 0);
  const int tipo = ValorTransaccion(ultimo.section(QLatin1Char(','), 1, 1));
  UltimoTipo = ultimo.isEmpty() || tipo < 0 ? UKN : static_cast<TTransacciones>(tipo);
  return ultimo;
}

// ---- Header and lines -------------------------------------------------------------------------

void TDocumentoMercancia::AsignarDeposito(int n) {
  if (n == Deposito) return;
  // Only lines still on the document's old deposit follow the change: with the document on 1 and
  // lines on 1, 1 and 3, moving to 2 gives 2, 2 and 3. Deposito must therefore change after the
  // loop, which compares against the old value.
  for (TInventarioItem *l : Items())
    if (l->Deposito == Deposito) l->AsignarDeposito(n);
  Deposito = n;
}

// Works Vence out again from Emision and the term on each call, overwriting whatever Vence held.
// The header step calls it too, so a different due date has to come through diasVencimiento_.
QDateTime TDocumentoMercancia::FechaVencimiento() {
  Vence = Emision.addDays(diasVencimiento_);
  return Vence;
}

// Takes copies now and answers a function that puts them back later. The term is restored along
// with Vence, or the next FechaVencimiento would undo the restored date. The function keeps
// `this`, so it must not be called once the document is gone.
std::function<void()> TDocumentoMercancia::Restauracion() {
  return [this, emision = Emision, vence = Vence, dias = diasVencimiento_, nota = Nota, flete = Flete,
          aceptada = retencionAceptada_, retencion = RetencionDelPago(), previa = retencionPrevia_] {
    Emision = emision;
    Vence = vence;
    diasVencimiento_ = dias;
    Nota = nota;
    Flete = flete;
    retencionAceptada_ = aceptada;
    RetencionDelPago() = retencion;
    retencionPrevia_ = previa;
  };
}

void TDocumentoMercancia::AceptarRetencion(double retencion) {
  // Only the first acceptance remembers the earlier state. Starting from 0, accepting 5 and then 7
  // still leaves 0 to go back to, until the state is undone, kept or forgotten.
  if (!retencionPrevia_) retencionPrevia_ = std::pair{retencionAceptada_, RetencionDelPago()};
  RetencionDelPago() = retencion;
  retencionAceptada_ = true;
}

// The function carries its own copy of the settlement, so it does not depend on the source staying
// loaded. Without a returned settlement the answer is an empty std::function, which must be tested
// before it is called.
std::function<double(double total)> TDocumentoMercancia::RetencionDeTotal() const {
  const TLiquidacionOrigen *origen = LiquidacionDevuelta();
  if (origen == nullptr) return {};
  return [liquidacion = *origen](double total) { return ProponerDevolucion(liquidacion, total).Retencion; };
}

// Clears the acceptance and the way back, but leaves the amount in RetencionDelPago as it stands.
void TDocumentoMercancia::OlvidarRetencion() {
  retencionAceptada_ = false;
  retencionPrevia_.reset();
}

// Puts back both the amount and the accepted flag from before the first acceptance; a second call
// finds nothing remembered and does nothing.
void TDocumentoMercancia::DeshacerRetencion() {
  if (!retencionPrevia_) return;
  retencionAceptada_ = retencionPrevia_->first;
  RetencionDelPago() = retencionPrevia_->second;
  retencionPrevia_.reset();
}

// Makes the accepted amount final: DeshacerRetencion has nothing to return to, and the next
// acceptance remembers from here.
void TDocumentoMercancia::MantenerRetencion() { retencionPrevia_.reset(); }

bool TDocumentoMercancia::TipoSinMovimiento(const QString &tipo) const {
  const int valor = ValorTransaccion(tipo);
  // A text that is no known transaction type answers false, so it is treated as a type that does
  // move stock.
  return valor >= 0 && TiposSinMovimiento.contains(static_cast<TTransacciones>(valor));
}

// ---- The save ---------------------------------------------------------------------------------

bool TDocumentoMercancia::RegistrarPendiente() {
  // Must be set before Registrar: the checks, the stock steps and the last-document note all read
  // it during the save.
  Pendiente = true;
  return Registrar();
}

QString TDocumentoMercancia::ValorUltimo() const {
  QString valor = Numero + QLatin1Char(',') + NombreTransaccion(TipoDocumento());
  if (const std::optional<QString> proveedor = ProveedorFilas()) valor += QLatin1Char(',') + *proveedor;
  return valor;
}

// Runs in the numbering step, as the value needs the final Numero. Outside GrabarDocumento
// anotaUltimo_ is false, so a plain Grabar prepares nothing.
void TDocumentoMercancia::PrepararUltimo() {
  if (!anotaUltimo_ || Pendiente) return;
  valorUltimo_ = ValorUltimo();
  if (!etapaUltimo_) etapaUltimo_ = std::make_unique<plat::IniStage>();
  // The last save's value, still being placed, has the stage until it is.
  ultimo_.reset();
  // The reset above cannot be folded into this assignment: the new object is built before the old
  // one is destroyed, and both use the same stage.
  ultimo_ = std::make_unique<plat::IniHintAhead>(ArchivoControl(TablaTransa->folder()), CodigoUsuarioAuditoria(),
                                                 ClaveUltimo(), valorUltimo_, *etapaUltimo_);
}

void TDocumentoMercancia::GrabarDocumento() {
  // A new document must not take over a number left from an earlier save; a reopened one keeps
  // what it was assigned.
  if (!Reabierto) NumeroAsignado.clear();
  // Taken again here so that the header stores the time of the save, not the time the document
  // object was created.
  Hora = plat::Now();
  // Whatever way the save ends, the last document made ready for it goes with it.
  struct Soltar {
    TDocumentoMercancia &d;
    bool colocado = false;
    ~Soltar() {
      d.anotaUltimo_ = false;
      // A pending save prepares no value of its own, so what is released here may be the one an
      // earlier save left in ultimo_.
      if (!colocado) d.ultimo_.reset();
    }
  } soltar{*this};
  anotaUltimo_ = true;
  try {
    Grabar();
  } catch (const ETarsel &e) {
    // An empty CausaFalla means that no step raised, as when ComprobarBajoBloqueo refuses the
    // save; that error goes on unchanged.
    if (CausaFalla.isEmpty()) throw;
    // When FallaMotor holds text the fault is already noted in control.ini, and noting it here
    // would enter it twice.
    if (AnotaFallas() && FallaMotor.isEmpty()) AnotarError(TablaTransa->folder(), CausaFalla);
    // The save's own message and, after it, what the failed step raised: the engine's words, or
    // the program's when the person can mend the fault.
    throw ETarsel(e.Texto() + QLatin1Char('\n') + CausaFalla, e.Numero());
  }
  // A document kept aside is not one to reprint: the last one stays the last registered.
  if (Pendiente) return;
  UltimoDocumento = Numero;
  UltimoTipo = TipoDocumento();
  // The value prepared at numbering is used only if it still equals the final one. If a later step
  // changed the number or the provider, the current value is written directly instead.
  try {
    // Written at every save and only worth a reprint: a power cut may take it back to the one
    // before, never the file with it.
    if (ultimo_ && valorUltimo_ == ValorUltimo()) {
      // The save does not wait for the disk to take it: the file has it once ultimo_ is gone
      // (the next save, a read of it, this document's end).
      ultimo_->placeLater();
      // Set only after placeLater has returned: if that raises, the guard still releases the
      // prepared value.
      soltar.colocado = true;
    } else plat::IniFile::WriteHint(ArchivoControl(TablaTransa->folder()), CodigoUsuarioAuditoria(), ClaveUltimo(),
                                  ValorUltimo());
  } catch (const std::exception &) {
    // The document is saved; only the reprint of the last one misses it.
  }
}

QList<TDocumento::TPaso> TDocumentoMercancia::PasosGrabacion() {
  // Numbering comes first because the rows written afterwards carry Numero, and PasoContador
  // follows once the number is drawn. The stock steps must stay behind PasosLineas, since the
  // parts of a composite are known only from rows the save has written by then.
  QList<TPaso> pasos{{"numerar",
                      [this] {
                        if (!AsignarNumero()) return false;
                        PrepararUltimo();
                        return true;
                      }},
                     PasoContador(),
                     {"existencias", [this] { return PedirExistencias(); }},
                     {"encabezado", [this] { return GrabarEncabezado(); }},
                     {"items", [this] { return GrabarItems(); }},
                     {"seriales", [this] { return GrabarSeriales(); }}};
  pasos += PasosLineas();
  pasos += QList<TPaso>{{"origenes", [this] { return ActualizarDocumentosOrigen(); }},
                        {"inventario", [this] { return ActualizarInventario(); }},
                        {"seriales inventario", [this] { return ActualizarSerialesInventario(); }}};
  pasos += PasosAdicionales();
  return pasos;
}

void TDocumentoMercancia::ComprobarBajoBloqueo() {
  // A pending document skips the checks on its sources but still has its serials validated. The
  // serials are looked at only when the source checks pass. The 1120 raised at the end is general;
  // for serials, the details were already shown by Avisar.
  bool ok = Pendiente || (VerificarCantidadesOrigen() && OrigenDevuelto.SinCambios());
  if (ok && InventarioUpdate != iuNinguno) ok = ValidarSeriales();
  if (!ok) throw ETarsel(TextoMensaje(1120), 1120);
}

bool TDocumentoMercancia::GrabarEncabezado() {
  plat::Table &t = *TablaTransa;
  // The rows stored under the loaded number go first, or the old header would stand beside the new
  // one or clash with it when the number is the same.
  if (Reabierto && !BorrarFilasReabiertas(t)) return false;
  if (!AgregarRegistro(t)) return false;
  EscribirEncabezado(t);
  MarcarAuditoria(t);
  return GrabarRegistro(t);
}

// Fills the row only; the caller appends and posts it. Amounts passed through `f` are rounded, so
// 10.126 is stored as 10.13.
void TDocumentoMercancia::EscribirEncabezadoComercial(plat::Table &t, const TEncabezadoMercancia &e) {
  auto s = [&](const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
  // Money at rest is whole cents (the percentage is no amount).
  auto f = [&](const char *c, double v) { CampoTabla(t, c).setFloat(RedondearDosDecimales(v)); };
  s("Documento", Numero);
  s("Tipo documento", NombreTransaccion(TipoDocumento()));
  s("Orden de Compra", OrdenCompra);
  s("R.I.F.", e.Rif);
  s("N.I.T.", e.Nit);
  s("Dirección", e.Direccion);
  s("Teléfono", e.Telefono);
  CampoTabla(t, "Emisión").setDate(Emision.date());
  CampoTabla(t, "Vencimiento").setDate(FechaVencimiento().date());
  CampoTabla(t, "Hora").setTime(Hora.time());
  CampoTabla(t, "Depósito").setInteger(Deposito);
  f("Total Items", e.TotalItems);
  f("Flete", Flete);
  f("Descuento", e.Descuento);
  f("Total Factura", e.TotalFactura);
  f("Impuesto", e.Impuesto);
  f("Total Operación", e.TotalOperacion);
  // Written only when the discount or the freight was typed; otherwise the field is left as the
  // new row has it.
  if (DescuentoTecleado || FleteTecleado) s("Reservado", MarcaDesgloseTecleado(DescuentoTecleado, FleteTecleado));
  // Outside the fiscal book the two fiscal amounts are stored as 0 and "Tipo impuesto" is not
  // written.
  if (AfectaLibroFiscal) {
    s("Tipo impuesto", e.ClaseFiscal);
    f("Base imponible", e.BaseImponible);
    f("Impuesto fiscal", e.ImpuestoFiscal);
  } else {
    f("Base imponible", 0);
    f("Impuesto fiscal", 0);
  }
  f("Contado", e.Contado);
  f("Crédito", e.Credito);
  f("Retención", e.Retencion);
  f("Efectivo", e.Efectivo);
  f("Cheque", e.Cheque);
  f("Costo", e.Costo);
  CampoTabla(t, "% Impuesto").setFloat(e.PorcImpuesto);
  s("Nota", Nota);
  s("Documento cancelado", DocumentoCancelado);
  s("Tipo documento cancelado", TipoDocumentoCancelado);
  s("Status", Status());
}

// Deletes by NumeroCargado and TipoCargado, not by the current number, which may differ after this
// save has numbered the document. Where rows are kept by provider, that code is the third part of
// the key. It serves the header and both serial tables.
bool TDocumentoMercancia::BorrarFilasReabiertas(plat::Table &t) {
  QVariantList clave{NumeroCargado, NombreTransaccion(TipoCargado)};
  if (const std::optional<QString> proveedor = ProveedorFilas()) clave << *proveedor;
  // The range needs the primary key order, which an empty index name selects. The caller's index
  // is put back after the loop, also when a delete fails.
  const QString indice = t.indexName();
  if (!indice.isEmpty()) t.setIndexName(QString());
  t.refresh();
  bool ok = true;
  // The range is set anew after each delete: the cursor's place after a delete is the engine's.
  for (;;) {
    t.setRange(clave, clave);
    t.first();
    const bool hay = !t.eof();
    if (hay && !EliminarRegistro(t)) ok = false;
    t.cancelRange();
    // Ends when no row is left or a delete fails: three stored rows take four passes, the last one
    // finding nothing.
    if (!hay || !ok) break;
  }
  if (!indice.isEmpty()) t.setIndexName(indice);
  return ok;
}

// Writes one row per serial, for pending documents too, whose rows carry status "T". The serials
// of a composite's parts go to the parts table, the others to the plain one.
bool TDocumentoMercancia::GrabarSeriales() {
  if (InventarioUpdate == iuNinguno) return true;
  if (Reabierto) {
    if (!BorrarFilasReabiertas(*TablaTransaSeriales)) return false;
    if (TablaTransaSerialesPartes != nullptr && !BorrarFilasReabiertas(*TablaTransaSerialesPartes)) return false;
  }
  const QString tipo = NombreTransaccion(TipoDocumento());
  const std::optional<QString> proveedor = ProveedorFilas();
  auto fila = [&](plat::Table &t, int orden, const QString &codigo, const QString &serial, const QString &linea) {
    if (!AgregarRegistro(t)) return false;
    CampoTabla(t, "Documento").setString(Numero);
    CampoTabla(t, "Tipo documento").setString(tipo);
    if (proveedor) CampoTabla(t, "Proveedor").setString(*proveedor);
    CampoTabla(t, "Orden").setInteger(orden);
    // Only part rows have a line within the composite; plain serials pass an empty text and the
    // field is not touched.
    if (!linea.isEmpty()) CampoTabla(t, "Linea").setInteger(linea.toInt());
    CampoTabla(t, "Serial").setString(serial);
    CampoTabla(t, "ID Producto").setString(codigo);
    CampoTabla(t, "Status").setString(Status());
    MarcarAuditoria(t);
    return GrabarRegistro(t);
  };
  const TItemsDocumento items = Items();
  for (int i = 0; i < items.size(); ++i) {
    // Lines count from 0 but "Orden" is stored from 1: the line at index 2 with two serials gives
    // two rows, both with Orden 3.
    TInventarioItem &l = *items[i];
    if (l.Compuesto && l.PartesSeriales) {
      for (const TParteSeriales &p : *l.PartesSeriales)
        for (const QString &serial : p.Seriales)
          if (!fila(*TablaTransaSerialesPartes, i + 1, p.CodigoParte(), serial, p.Linea())) return false;
    } else if (l.Seriales) {
      for (const QString &serial : *l.Seriales)
        if (!fila(*TablaTransaSeriales, i + 1, l.Codigo, serial, QString())) return false;
    }
  }
  return true;
}

// Checks each serialized line either against the stock or against the serial rows of its source
// document, as ModoSeriales says. It shows what it finds through Avisar and answers false if any
// serial was refused.
bool TDocumentoMercancia::ValidarSeriales() {
  if (InventarioUpdate == iuNinguno) return true;
  const QString proveedor = ProveedorFilas().value_or(QString());
  bool ok = true;
  for (TInventarioItem *item : Items()) {
    TInventarioItem &l = *item;
    if (!(l.OpcionesItem & oiSerializado)) continue;
    const int modo = l.ModoSeriales();
    // One list of serials per product code: the line's own, or each part's.
    struct TGrupo {
      QString Codigo, Linea;
      QStringList Seriales;
    };
    QList<TGrupo> grupos;
    if (l.Compuesto && l.PartesSeriales) {
      for (const TParteSeriales &p : *l.PartesSeriales) grupos.append({p.CodigoParte(), p.Linea(), p.Seriales});
    } else if (l.Seriales) {
      grupos.append({l.Codigo, QString(), *l.Seriales});
    }
    for (const TGrupo &g : grupos) {
      for (const QString &serial : g.Seriales) {
        bool bueno = true;
        // Against the stock, a serial going out must exist under its product code and one coming
        // in must not.
        if (modo & msContraExistencia) {
          const bool existe = BuscarClavePrimaria(TablaSeriales, {g.Codigo, serial});
          if (InventarioUpdate == iuDescargar && !existe) {
            Avisar(1142, {serial, g.Codigo});
            bueno = false;
          } else if (InventarioUpdate == iuCargar && existe) {
            Avisar(1143, {serial, g.Codigo});
            bueno = false;
          }
        } else {
          plat::Table *t = g.Linea.isEmpty() ? TablaTransaSeriales : TablaTransaSerialesPartes;
          // The parts must follow the order of the table's primary key. The parts table has the
          // line within the composite just before the serial, so it is added only for a group that
          // has one.
          QVariantList clave{l.DocumentoOrigen, l.TipoDocumentoOrigen, proveedor, l.OrdenOrigen};
          if (!g.Linea.isEmpty()) clave << g.Linea.toInt();
          clave << serial;
          if (!BuscarClavePrimaria(t, clave)) {
            Avisar(1142, {serial, g.Codigo});
            bueno = false;
          } else {
            // Registered, open or pending in its source: the serial is still there to take.
            const QString status = TextoCampo(*t, "Status");
            if (!status.startsWith(QLatin1Char('P')) && !status.startsWith(QLatin1Char('R')) &&
                !status.startsWith(QLatin1Char('T'))) {
              Avisar(1145, {serial, g.Codigo, l.DocumentoOrigen, l.TipoDocumentoOrigen});
              bueno = false;
            }
          }
        }
        // The break leaves only this group's serials: one list gives at most one warning, while
        // the other parts and lines are still checked.
        if (!bueno) {
          ok = false;
          break;
        }
      }
    }
  }
  return ok;
}

// The factor applied to quantities: 5 units change the stock by +5 when loading and by -5 when
// unloading.
long double TDocumentoMercancia::SignoMovimiento() const {
  return InventarioUpdate == iuCargar ? 1 : InventarioUpdate == iuDescargar ? -1 : 0;
}

// One movement per line, under its own code, with the amount before tax. The line's order, which
// the callers pass, is not needed here.
QList<TDocumentoMercancia::TMovimientoProducto> TDocumentoMercancia::MovimientosLinea(TInventarioItem &l, int) {
  return {{l.Codigo, l.Cantidad, l.TotalSinImpuesto()}};
}

void TDocumentoMercancia::MoverExistencia(plat::Table &t, TInventarioItem &l, const TMovimientoProducto &m) {
  // The stock moves in the line's own deposit, which may differ from the document's.
  SumarExistencia(t, l.Deposito, SignoMovimiento() * m.Cantidad);
}

// The fields TablaExistencias reads. Anything a movement reads or writes in the product row must
// be listed here, including what ActualizarCosto touches.
QStringList TDocumentoMercancia::CamposMovimiento() const {
  QStringList campos{QStringLiteral("Tipo"), QStringLiteral("Cantidad"), QStringLiteral("Unidades"),
                     QStringLiteral("Usuario"), QString::fromUtf8("Estación"), QStringLiteral("Modificado")};
  for (const QString &c : {CampoFechaEstadistica, CampoNumeroEstadistica, CampoMontoEstadistica})
    if (!c.isEmpty()) campos << NombreCampoAlmacenado(c);
  // Taken from the table's definition by prefix, so all its deposits are covered whichever one a
  // line uses.
  for (const plat::FieldDef &f : TablaInventario->definition().fields)
    if (f.name.startsWith(QLatin1String("Existencia Deposito ")) || f.name.startsWith(QLatin1String("Unidades Deposito ")))
      campos << f.name;
  return campos;
}

// Answers a second table object over TBINVENT, separate from TablaInventario, or null when it
// cannot be opened. It is closed and given its fields again when TablaInventario has moved to
// another folder.
plat::Table *TDocumentoMercancia::TablaExistencias() {
  // A product row has some two hundred fields and a line moves a handful: the row is read under
  // its lock with those alone, the rest of it left as it is.
  if (existencias_ == nullptr || existencias_->folder() != TablaInventario->folder()) {
    if (existencias_ == nullptr) {
      propias_.push_back(std::make_unique<plat::Table>());
      existencias_ = propias_.back().get();
    }
    existencias_->close();
    existencias_->setFieldSubset(CamposMovimiento());
  }
  if (!AbrirTabla(*existencias_, TablaInventario->folder(), QStringLiteral("TBINVENT"), QString())) return nullptr;
  return existencias_;
}

// With `partes` false it gives only the codes of lines that are not composite, which are known
// before any row is written; with true it gives the code of each movement. A product on two lines
// appears twice.
QList<QVariantList> TDocumentoMercancia::ProductosMovidos(bool partes) {
  QList<QVariantList> productos;
  const TItemsDocumento items = Items();
  for (int i = 0; i < items.size(); ++i) {
    TInventarioItem &l = *items[i];
    if (!(l.OpcionesItem & kLineaMueveInventario) || l.Codigo.isEmpty()) continue;
    if (partes)
      for (const TMovimientoProducto &m : MovimientosLinea(l, i + 1)) productos.append({m.Codigo});
    else if (!l.Compuesto)
      productos.append({l.Codigo});
  }
  return productos;
}

// Asks for the product locks right after the counter step, well before ActualizarInventario needs
// them. With no stock to move the step simply succeeds.
bool TDocumentoMercancia::PedirExistencias() {
  if (InventarioUpdate == iuNinguno || Pendiente) return true;
  if (TablaExistencias() == nullptr) return false;
  // Those asked for with the counter row are held already.
  for (const plat::RowsAhead &r : FilasAdelantadas())
    if (r.lock) r.table->lockKeysAhead(r.keys);
  return true;
}

QList<plat::RowsAhead> TDocumentoMercancia::FilasAdelantadas() {
  if (InventarioUpdate == iuNinguno || Pendiente) return {};
  plat::Table *t = TablaExistencias();
  // A table that cannot be opened is no error yet: PedirExistencias or ActualizarInventario meets
  // the same failure as a step and ends the save there.
  if (t == nullptr) return {};
  // A composite's parts are known from the rows the save writes later: they wait for the stock
  // step.
  return {{t, ProductosMovidos(false), false}};
}

// Edits and posts the product row once per movement. With 10 in stock and two lines taking out 3
// and 2 of the same product, the first leaves 7 and the second reads that and leaves 5.
bool TDocumentoMercancia::ActualizarInventario() {
  if (InventarioUpdate == iuNinguno || Pendiente) return true;
  if (TablaExistencias() == nullptr) return false;
  plat::Table &t = *existencias_;
  // A step that fails half-way lets go of the row it holds.
  struct Soltar {
    plat::Table &t;
    ~Soltar() {
      // After a good post the row is no longer in edit state, so this acts only on an early return
      // or an exception.
      if (t.state() == plat::Table::State::Edit) t.cancel();
    }
  } soltar{t};
  const TItemsDocumento items = Items();
  // A database server is asked for every product's lock and row at once (already given, when
  // asked for early).
  t.lockKeysAhead(ProductosMovidos(true));
  for (int i = 0; i < items.size(); ++i) {
    TInventarioItem &l = *items[i];
    // The same filter as in ProductosMovidos; if they differed, rows would be edited that were not
    // asked for ahead, or locked for nothing.
    if (!(l.OpcionesItem & kLineaMueveInventario) || l.Codigo.isEmpty()) continue;
    for (const TMovimientoProducto &m : MovimientosLinea(l, i + 1)) {
      // The record is re-read under its lock: the stock moved is the one every other station left.
      if (!EditarProducto(&t, m.Codigo)) return false;
      MoverExistencia(t, l, m);
      // Called with the stock already moved in the row, so code here sees the new quantity, not
      // the one that was read.
      ActualizarCosto(t, l);
      SumarEstadisticas(t, l, m);
      MarcarAuditoria(t);
      if (!GrabarRegistro(t)) return false;
    }
  }
  return true;
}

// Statistics go under the issue date, not the day of the save, and the quantity is passed without
// the movement's sign.
void TDocumentoMercancia::SumarEstadisticas(plat::Table &t, TInventarioItem &, const TMovimientoProducto &m) {
  SumarEstadistica(t, {CampoFechaEstadistica, CampoNumeroEstadistica, CampoMontoEstadistica}, Emision.date(),
                   m.Cantidad, m.Monto);
}

// Collects the net effect of all lines first and only then touches the stock of serials, so that a
// serial both taken out and brought in ends with no change.
bool TDocumentoMercancia::ActualizarSerialesInventario() {
  if (InventarioUpdate == iuNinguno || Pendiente) return true;
  // Product code and serial; a serial may be taken out and brought in again by two lines.
  using TClave = std::pair<QString, QString>;
  QList<TClave> entradas, salidas;
  auto anotar = [&](TInventarioUpdate movimiento, const QString &codigo, const QString &serial) {
    const TClave clave{codigo, serial};
    if (movimiento == iuCargar && !salidas.removeOne(clave)) entradas.append(clave);
    else if (movimiento == iuDescargar && !entradas.removeOne(clave)) salidas.append(clave);
  };
  for (TInventarioItem *item : Items()) {
    TInventarioItem &l = *item;
    if (!(l.OpcionesItem & kLineaMueveInventario) || !(l.OpcionesItem & oiSerializado)) continue;
    // The direction is asked for line by line, so one document can hold both entries and exits.
    const TInventarioUpdate movimiento = MovimientoDeLinea(l);
    if (l.Compuesto && l.PartesSeriales) {
      for (const TParteSeriales &p : *l.PartesSeriales)
        for (const QString &serial : p.Seriales) anotar(movimiento, p.CodigoParte(), serial);
    } else if (l.Seriales) {
      for (const QString &serial : *l.Seriales) anotar(movimiento, l.Codigo, serial);
    }
  }
  for (const auto &[codigo, serial] : salidas)
    if (!MoverSerialInventario(*TablaSeriales, iuDescargar, codigo, serial)) return false;
  for (const auto &[codigo, serial] : entradas) {
    // Where the document keeps its serials in stock, one that is already there is passed over
    // instead of being brought in a second time.
    if (ConservaSerialEnExistencia() && BuscarClavePrimaria(TablaSeriales, {codigo, serial})) continue;
    if (!MoverSerialInventario(*TablaSeriales, iuCargar, codigo, serial)) return false;
  }
  return true;
}
