#include "documents/documento.h"

#include <QList>

#include <cmath>
#include <optional>
#include <utility>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/fallas.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/clock.h"

namespace {

[[noreturn]] void Lanzar(int numero) { throw ETarsel(TextoMensaje(numero), numero); }

bool EnEdicion(const plat::Table *t) {
  return t && t->isOpen() &&
         (t->state() == plat::Table::State::Edit || t->state() == plat::Table::State::Insert);
}

// The message of a text longer than its field (TextoDemasiadoLargo).
constexpr int kTextoDemasiadoLargo = 2534;

// For the length of a save, the tables it writes refuse a text longer than its field; each is left
// as it was found afterwards (a data upgrade copying old rows into narrower fields relies on the
// cut). Their money columns are held to whole cents as every table's are (MontoAGrabar).
class TTextosEnteros {
 public:
  explicit TTextosEnteros(const QList<plat::Table *> &tablas) {
    for (plat::Table *t : tablas) {
      if (t == nullptr) continue;
      bool vista = false;
      for (const auto &a : antes_) vista = vista || a.t == t;
      if (vista) continue;
      antes_.append({t, t->refusesLongTexts()});
      t->setRefuseLongTexts(true);
    }
  }
  ~TTextosEnteros() {
    for (const Antes &a : antes_) a.t->setRefuseLongTexts(a.rechazaba);
  }
  TTextosEnteros(const TTextosEnteros &) = delete;
  TTextosEnteros &operator=(const TTextosEnteros &) = delete;

 private:
  struct Antes {
    plat::Table *t;
    bool rechazaba;
  };
  QList<Antes> antes_;
};

}  // namespace

TTotalesDocumento SumarImportes(const QList<TImporteLinea> &importes) {
  TTotalesDocumento r;
  long double neto = 0, impuesto = 0;
  QList<long double> bases, impuestos;
  for (const TImporteLinea &l : importes) {
    neto += l.Neto;
    impuesto += l.Impuesto;
    int i = 0;
    while (i < r.Desglose.size() && r.Desglose[i].Tasa != l.Tasa) ++i;
    if (i == r.Desglose.size()) {
      r.Desglose.append(TImpuestoTasa{l.Tasa, 0, 0});
      bases.append(0);
      impuestos.append(0);
    }
    bases[i] += l.Neto;
    impuestos[i] += l.Impuesto;
  }
  for (int i = 0; i < r.Desglose.size(); ++i) {
    r.Desglose[i].Base = static_cast<double>(bases[i]);
    r.Desglose[i].Impuesto = static_cast<double>(impuestos[i]);
  }
  r.Neto = static_cast<double>(neto);
  r.Impuesto = static_cast<double>(impuesto);
  r.Total = RedondearDosDecimales(neto + impuesto);
  return r;
}

TDocumento::TDocumento(QObject *owner) : QObject(owner) { Emision = Vence = plat::Now(); }

TDocumento::~TDocumento() = default;

void TDocumento::CalcularTotales() {
  const TTotalesDocumento t = SumarImportes(Importes());
  Neto = t.Neto;
  Impuesto = t.Impuesto;
  Total = t.Total;
  DesgloseImpuesto = t.Desglose;
}

void TDocumento::Reabrir(const QString &numero, TTransacciones tipo) {
  Reabierto = true;
  NumeroCargado = numero;
  TipoCargado = tipo;
  NumeroAsignado = numero;
}

QString TDocumento::Status() const { return Pendiente ? QStringLiteral("T") : StatusRegistrado(); }

int TDocumento::AgregarOrigen(const QString &numero, TTransacciones tipo) {
  for (int i = 0; i < DocumentosOrigen.size(); ++i)
    if (DocumentosOrigen[i].Numero == numero && DocumentosOrigen[i].Tipo == tipo) return i;
  if (DocumentosOrigen.size() >= kMaximoOrigenes) return -1;
  DocumentosOrigen.append(TDocumentoOrigen{numero, tipo});
  return static_cast<int>(DocumentosOrigen.size()) - 1;
}

void TDocumento::Paso(const char *nombre) {
  if (PasoGrabacion) PasoGrabacion(nombre);
}

TDocumento::TPaso TDocumento::PasoContador() {
  return {"contador", [this] {
            if (Incrustado) return true;
            if (!contadorEditado_) return false;
            if (!GrabarRegistro(*TablaContador)) return false;
            contadorEditado_ = false;
            return true;
          }};
}

QString TDocumento::TomarNumero(int campo, int ancho) {
  if (!contadorEditado_ || !EnEdicion(TablaContador)) Lanzar(1091);
  return SiguienteContador(*TablaContador, campo, ancho);
}

qint64 TDocumento::ReservarNumeros(int campo, int cantidad) {
  if (!contadorEditado_ || !EnEdicion(TablaContador)) Lanzar(1091);
  plat::Field f = TablaContador->field(campo);
  const qint64 primero = f.asInteger();
  f.setInteger(primero + cantidad);
  return primero;
}

QString TDocumento::TomarNumeroPendiente() { return QLatin1Char('*') + TomarNumero(ccDTT, 9); }

bool TDocumento::BorrarFilasDocumento(plat::Table &tabla) {
  const QString tipo = NombreTransaccion(TipoCargado);
  for (;;) {
    if (!tabla.findKey({NumeroCargado, tipo})) return true;
    if (!EliminarRegistro(tabla)) return false;
  }
}

bool TDocumento::MarcarOrigen(plat::Table &encabezados, const TDocumentoOrigen &origen, const QString &status) {
  // What another station did to the source since it was loaded counts: the row is read again
  // once its lock is held.
  encabezados.refresh();
  if (!encabezados.findKey({origen.Numero, NombreTransaccion(origen.Tipo)})) return true;
  if (!EditarRegistro(encabezados)) return false;
  encabezados.field("Status").setString(status);
  MarcarAuditoria(encabezados);
  return GrabarRegistro(encabezados);
}

QList<plat::Table *> TDocumento::TablasTocadas() const {
  QList<plat::Table *> tablas = TablasGrabacion();
  // The embedding document's counter row is its own business.
  if (!Incrustado) tablas.append(TablaContador);
  return tablas;
}

bool TDocumento::ContadorConTransaccion(std::optional<plat::Transaction> &transaccion) {
  // Longer than the previous save takes to let go of the counter after its commit, and well
  // short of the server's look for deadlocks: a program that holds the row and waits for the
  // writers' turn is left to go on.
  constexpr int kEsperaContadorMs = 500;
  plat::Table *principal = TablaPrincipal();
  if (!TablaContador || !TablaContador->isOpen() || TablaContador->state() != plat::Table::State::Browse)
    return false;
  const QString carpeta = principal->folder();
  if (!plat::Transaction::BeginsInTurn(carpeta) || plat::Transaction::Active(carpeta)) return false;
  try {
    transaccion.emplace(carpeta);
    QList<plat::RowsAhead> filas = FilasAdelantadas();
    filas.prepend({TablaContador, {}, true});
    if (plat::Table::LockAhead(filas, kEsperaContadorMs)) {
      TablaContador->edit();
      return true;
    }
  } catch (const std::exception &) {
    // Not given in time, or the server failed: the usual way waits, asks and tells.
  }
  CancelarEdiciones();
  if (transaccion) transaccion->rollback();
  transaccion.reset();
  return false;
}

bool TDocumento::ContadorEsperado(std::optional<plat::Transaction> &transaccion) {
  if (!TablaContador || !TablaContador->isOpen()) return false;
  const QString carpeta = TablaPrincipal()->folder();
  // Each round waits for the station that held the row to be done with it; a few rounds lost to
  // others that came first are normal under load. Past them the row is kept as the embedded
  // engine keeps it, so that a save always ends.
  constexpr int kRondas = 20;
  for (int ronda = 0;; ++ronda) {
    if (!EditarRegistro(*TablaContador, &sinServidor_)) return false;
    if (!plat::Transaction::BeginsInTurn(carpeta) || plat::Transaction::Active(carpeta) || ronda == kRondas)
      return true;
    try {
      TablaContador->cancel();
    } catch (const std::exception &) {
      // Not let go: the save goes on holding it, as the embedded engine does.
      return TablaContador->state() != plat::Table::State::Browse;
    }
    if (ContadorConTransaccion(transaccion)) return true;
  }
}

void TDocumento::CancelarEdiciones() {
  for (plat::Table *t : TablasTocadas()) {
    try {
      if (EnEdicion(t)) t->cancel();
    } catch (const std::exception &) {
      // The rollback that follows takes the row back all the same.
      continue;
    }
  }
}

bool TDocumento::DescartarCambios() {
  bool ok = true;
  for (plat::Table *t : TablasTocadas()) {
    if (!t || !t->isOpen()) continue;
    try {
      if (EnEdicion(t)) t->cancel();
      t->refresh();
    } catch (const std::exception &) {
      ok = false;
    }
  }
  contadorEditado_ = false;
  return ok;
}

void TDocumento::AgregarFormaPago(QList<TValorGrabado> &valores, const TFormaPago &pago) {
  const std::pair<const char *, double> partes[] = {
      {"Efectivo", pago.Efectivo},   {"Cheque", pago.Cheque},   {"Tarjeta", pago.Tarjeta},
      {"Crédito", pago.Credito},     {"Retención", pago.Retencion}, {"Descuento", pago.DescuentoProntoPago},
      {"Vuelto", pago.Cambio}};
  for (const auto &[campo, valor] : partes)
    valores.append({QString::fromUtf8(campo), valor, TValorGrabado::MontoNoNegativo});
}

void TDocumento::ComprobarValores() {
  for (const TValorGrabado &v : ValoresGrabados()) {
    if (!std::isfinite(v.Valor)) throw ETarsel(TextoMensajeFmt(2535, {v.Campo}), 2535);
    if (v.Clase == TValorGrabado::Cantidad) {
      if (std::fabs(v.Valor) > kCantidadMaxima)
        throw ETarsel(TextoMensajeFmt(2536, {CifraFijaConMiles(v.Valor, 3), CifraFijaConMiles(kCantidadMaxima, 3)}), 2536);
      continue;
    }
    if (v.Clase == TValorGrabado::MontoNoNegativo) {
      ComprobarPartePago(v.Campo, v.Valor);
      continue;
    }
    if (std::fabs(v.Valor) > kMontoMaximo)
      throw ETarsel(TextoMensajeFmt(2533, {MontoConMiles(v.Valor), MontoConMiles(kMontoMaximo)}), 2533);
  }
  for (const TTextoGrabado &t : TextosGrabados()) {
    if (!t.Tabla || !t.Tabla->isOpen()) continue;
    ComprobarLargo(*t.Tabla, t.Campo, t.Texto);
  }
}

void TDocumento::Grabar() {
  sinServidor_ = false;
  plat::Table *principal = TablaPrincipal();
  if (!principal || !principal->isOpen()) Lanzar(1091);
  ErrorImpresion.clear();
  CausaFalla.clear();
  FallaMotor.clear();
  // A fault the person can mend is told in the program's words; the engine's, which mean
  // nothing to them, go to the folder's error notes for whoever mends the program.
  auto causaDe = [&](const std::exception &e, const QString &texto) {
    const QString palabras = PalabrasFallaGrabacion(e, principal->folder(), principal->tableName());
    if (palabras.isEmpty()) return texto;
    const auto *d = dynamic_cast<const plat::DataError *>(&e);
    FallaMotor = d ? DescribirFallaDatos(*d) : texto;
    AnotarError(principal->folder(), FallaMotor);
    return palabras;
  };
  // Before the counter and the transaction: a refused value leaves nothing behind, not even an
  // entry in the failure log.
  ComprobarValores();
  contadorEditado_ = false;
  bool ok = false;
  std::optional<ETarsel> causa;
  std::optional<plat::Transaction> transaccion;
  // The counter row orders the saves of every station; it is taken before the transaction so
  // that the question of a long wait is never asked while one is open, unless it comes at once
  // with the transaction.
  const bool conContador =
      Incrustado || ContadorConTransaccion(transaccion) || ContadorEsperado(transaccion);
  if (!conContador && !Incrustado) {
    // The counter row was not given (the user stopped waiting for it): nothing was attempted,
    // so nothing is entered in the failure log, and the user is told that the row is another's
    // and nothing was written, not that a save failed. Given up at 528, the server could not be
    // reached and the person said so: nothing more is told.
    DescartarCambios();
    if (sinServidor_) throw EAbort();
    Lanzar(1037);
  }
  if (conContador) {
    contadorEditado_ = !Incrustado;
    // One moment for every row of the save: reading the clock for each row cost more than
    // writing it. A save inside another keeps the outer one's.
    struct Momento {
      std::optional<QDateTime> &m;
      bool propio;
      explicit Momento(std::optional<QDateTime> &m) : m(m), propio(!m) {
        if (propio) m = plat::Now();
      }
      ~Momento() {
        if (propio) m.reset();
      }
    } momento{Contexto().MomentoGrabacion};
    bool refusado = false;
    // Every table the save writes refuses a text longer than its field, by the field's size in
    // the schema, rather than cut it: a number cut to its field is another document's.
    TTextosEnteros enteros(TablasTocadas());
    try {
      try {
        ComprobarBajoBloqueo();
      } catch (const ETarsel &) {
        refusado = true;
        throw;
      }
      if (!transaccion) transaccion.emplace(principal->folder());
      ok = true;
      for (const TPaso &p : PasosGrabacion()) {
        Paso(p.Nombre);
        if (!p.Ejecutar()) {
          ok = false;
          break;
        }
      }
      if (ok) {
        Paso("confirmar");
        transaccion->commit();
      }
    } catch (const ETarsel &e) {
      // A text that does not fit is refused as what the person typed, also from a document this
      // one embeds: nothing is kept and nothing is logged. So is an amount with a crumb of a cent
      // under the tests: the message names what wrote it.
      if (refusado || e.Numero() == kTextoDemasiadoLargo || e.Numero() == kMontoConFraccionDeCentavo) {
        if (transaccion) {
          CancelarEdiciones();
          transaccion->rollback();
        }
        DescartarCambios();
        throw;
      }
      causa = e;
      CausaFalla = causaDe(e, e.Texto());
      ok = false;
    } catch (const plat::TextTooLong &e) {
      if (transaccion) {
        CancelarEdiciones();
        transaccion->rollback();
      }
      DescartarCambios();
      throw TextoDemasiadoLargo(e.field(), e.size(), e.length());
    } catch (const std::exception &e) {
      CausaFalla = causaDe(e, QString::fromUtf8(e.what()));
      ok = false;
    }
    if (!ok) {
      CancelarEdiciones();
      if (transaccion) transaccion->rollback();
    }
  }
  if (ok) {
    if (!Incrustado) {
      Ocupado = true;
      try {
        Imprimir();
      } catch (const std::exception &e) {
        // The save is written: a print never undoes nor fails it.
        ErrorImpresion = QString::fromUtf8(e.what());
      }
      Ocupado = false;
    }
    return;
  }
  const bool limpio = DescartarCambios();
  if (Incrustado) {
    if (causa) throw *causa;
    Lanzar(1091);
  }
  if (!limpio) Lanzar(1092);
  if (!AnotaFallas()) Lanzar(1091);
  try {
    RegistrarFallaTransaccion(TipoFalla(), Numero, NombreTransaccion(TipoDocumento()), Emision, ProveedorFalla());
  } catch (const std::exception &) {
    Lanzar(1092);
  }
  Lanzar(1091);
}
