#include "accounts/cuentas.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/base/centavos.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "documents/filas_registro.h"
#include "platform/clock.h"

TParteCredito ParteDeCredito(double credito, double totalOperacion, double totalSinImpuesto) {
  // A document without an amount before tax is taken as having no tax in it.
  const double impuesto =
      totalSinImpuesto == 0 ? 0.0 : static_cast<double>(static_cast<long double>(totalOperacion) - totalSinImpuesto);
  return DividirCredito(credito, impuesto, totalOperacion);
}

QList<QList<qint64>> RepartirTablaEnCentimos(const QList<qint64> &filas, const QList<qint64> &columnas) {
  const int n = filas.size(), m = columnas.size();
  qint64 total = 0, totalColumnas = 0;
  for (qint64 f : filas) {
    if (f < 0) return {};
    total += f;
  }
  for (qint64 c : columnas) totalColumnas += c;
  if (total <= 0 || total != totalColumnas) return {};
  // Each cell starts at the floor of its exact share; `resto` keeps the fraction left over, in
  // units of 1/total, so that no share is ever rounded in floating point. Amounts of a whole
  // cent near the largest a box takes multiply past 2^63.
  QList<QList<qint64>> tabla(n, QList<qint64>(m, 0)), resto(n, QList<qint64>(m, 0));
  QList<qint64> faltaFila = filas, faltaColumna = columnas;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const auto [piso, r] = CocienteYResto(filas[i], columnas[j], total);
      tabla[i][j] = piso;
      resto[i][j] = r;
      faltaFila[i] -= piso;
      faltaColumna[j] -= piso;
    }
  // A row is short by exactly the sum of its fractions, and a column too: the fractions are
  // already a way to make up every shortfall with less than a cent per cell. So a way in whole
  // cents exists as well (a flow's integrality: rows to cells of capacity one to columns), and
  // while some row is still short an augmenting path reaches a column that is short. The
  // largest fractions go first, so that the paths have little left to move.
  QList<QList<bool>> sube(n, QList<bool>(m, false));
  struct Celda {
    int i, j;
    qint64 r;
  };
  QList<Celda> celdas;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      if (resto[i][j] > 0) celdas.append({i, j, resto[i][j]});
  std::stable_sort(celdas.begin(), celdas.end(), [](const Celda &a, const Celda &b) { return a.r > b.r; });
  for (const Celda &c : celdas)
    if (faltaFila[c.i] > 0 && faltaColumna[c.j] > 0) {
      sube[c.i][c.j] = true;
      --faltaFila[c.i];
      --faltaColumna[c.j];
    }
  for (;;) {
    // From every short row: to a column through a cell not raised yet, back to a row through a
    // raised one.
    QList<int> desdeColumna(m, -1), desdeFila(n, -2);
    QList<int> cola;
    for (int i = 0; i < n; ++i)
      if (faltaFila[i] > 0) {
        desdeFila[i] = -1;
        cola << i;
      }
    if (cola.isEmpty()) break;
    int destino = -1;
    for (int k = 0; k < cola.size() && destino < 0; ++k) {
      const int i = cola[k];
      for (int j = 0; j < m; ++j) {
        if (resto[i][j] == 0 || sube[i][j] || desdeColumna[j] >= 0) continue;
        desdeColumna[j] = i;
        if (faltaColumna[j] > 0) {
          destino = j;
          break;
        }
        for (int h = 0; h < n; ++h)
          if (sube[h][j] && desdeFila[h] == -2) {
            desdeFila[h] = j;
            cola << h;
          }
      }
    }
    if (destino < 0) return {};  // not reached: see above
    --faltaColumna[destino];
    for (int j = destino;;) {
      const int i = desdeColumna[j];
      sube[i][j] = true;
      const int anterior = desdeFila[i];
      if (anterior < 0) {
        --faltaFila[i];
        break;
      }
      sube[i][anterior] = false;
      j = anterior;
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      if (sube[i][j]) ++tabla[i][j];
  return tabla;
}

namespace {

[[noreturn]] void LanzarMensaje(int numero) { throw ETarsel(TextoMensaje(numero), numero); }

// A table of the data folder opened to be read only, without a word: false when the folder has
// no such table (a folder of the accounts alone). Any other failure to open it ends the save, as a
// note booked without it would stand wrong in the book.
bool AbrirTablaDeLectura(plat::Table &t, const QString &nombre) {
  if (t.isOpen()) return true;
  t.setFolder(Contexto().RutaDatos);
  t.setTableName(nombre);
  try {
    t.open();
    return true;
  } catch (const plat::DataError &e) {
    if (e.code() == 10031) return false;
    throw;
  }
}

// The parts of its columns a note of `e.MontoAplicado` books of the document it cancels (read in
// `fuente`'s tables, a purchase's with its provider), as that document stands in the book: with
// `suSplit`, the net and tax it stores (a part of the document like any other, its one split),
// else the note's share of what stands; a document the book does not hold (or that stands at
// nothing) books the note's own net as its base and its tax.
TColumnasLibro PartesDeNotaEnLibro(TFuenteLibro fuente, const TCuentasDebitos &e, bool suSplit) {
  fuente.Numero = e.NumeroDocumento;
  fuente.Tipo = e.TipoDocumento;
  if (const TDocumentoEnLibro d = DocumentoEnLibro(fuente); d.Hallado && d.EnLibro.Total > 0)
    return suSplit ? PartesDeNota(d.EnLibro, e.MontoAplicado, e.MontoSinImpuesto) : PartesDeNota(d.EnLibro, e.MontoAplicado);
  TColumnasLibro c;
  c.Total = e.MontoAplicado;
  c.SinImpuesto = c.Base = e.MontoSinImpuesto;
  c.Impuesto = e.ImpuestoAplicado;
  return c;
}

bool EnEdicion(const plat::Table *t) {
  return t && t->isOpen() &&
         (t->state() == plat::Table::State::Edit || t->state() == plat::Table::State::Insert);
}

// Puts the table on `indice` for the scope and back on the one it had.
class IndiceTemporal {
 public:
  IndiceTemporal(plat::Table &t, const QString &indice) : t_(t), anterior_(t.indexName()) {
    if (anterior_ != indice) t_.setIndexName(indice);
  }
  ~IndiceTemporal() {
    try {
      if (t_.indexName() != anterior_) t_.setIndexName(anterior_);
    } catch (const std::exception &) {
      // A destructor cannot raise: the table stays on the step's index, and every search of
      // this object sets the index it needs first.
      return;
    }
  }

 private:
  plat::Table &t_;
  QString anterior_;
};

}  // namespace

// ---- The two kinds ---------------------------------------------------------------------------

const TClaseCuenta kCuentasPorCobrar = {
    false, "TBCLIENT", "TRCXC", "Cliente_Documento_Tipo_", "Cliente", "Copias_CXC", NCR, NDB, FCR, 1,
    true, true, false, true,
    {{10, 4500}, {12, 4490}, {14, 4503}, {16, 4504}},
    {{NDB, "notas débito"}, {NCR, "notas créditos"}, {PAG, "pagos"}, {CHD, "cheque devuelto"},
     {FCR, "facturas crédito"}, {FCN, "facturas contado"}, {DEV, "devoluciones"}},
    SaldoCliente, "TRVTAS", DEV};

const TClaseCuenta kCuentasPorPagar = {
    true, "TBPROVEE", "TRCXP", "Proveedor_Documento_Tipo_", "Proveedor", "Copias_CXP", NDB, NCR, FCM, 2,
    false, false, true, false,
    {{13, 4510}, {11, 4505}, {15, 4517}, {17, 4518}},
    {{NDB, "notas débito"}, {NCR, "notas créditos"}, {PAG, "pagos"}, {CHD, "cheques devueltos"},
     {FCM, "facturas crédito"}, {DVC, "devoluciones"}, {UKN, nullptr}},
    SaldoProveedor, "TRCMPS", DVC};

// ---- TCuentas --------------------------------------------------------------------------------

TCuentas::TCuentas(const TClaseCuenta &clase, QObject *owner) : TDocumento(owner), Clase(clase) {
  Operacion = clase.Inicial;
}

TCuentas::~TCuentas() = default;

void TCuentas::AsignarNumero(const QString &texto) { Numero = texto; }

void TCuentas::AsignarDiasVencimiento(int dias) {
  if (dias == 0) return;
  if (dias > DiasCredito) LanzarMensaje(1108);
  DiasVencimiento = dias;
  Vence = Emision.addDays(dias);
}

void TCuentas::AsignarFechaVencimiento(const QDateTime &fecha) {
  if (DiasCredito == 0) return;
  const qint64 dias = Emision.secsTo(fecha) / 86400;
  if (dias > DiasCredito) LanzarMensaje(1108);
  Vence = fecha;
}

void TCuentas::AsignarImpuesto(double impuesto) {
  Impuesto = impuesto;
  Total = RedondearDosDecimales(static_cast<long double>(Neto) + Impuesto);
}

void TCuentas::LiberarDocumentos() { Documentos.Limpiar(); }

QList<int> TCuentas::EntradasConMonto() const {
  QList<int> r;
  for (int i = 0; i < Documentos.size(); ++i)
    if (Documentos[i].MontoAplicado > 0) r << i;
  return r;
}

double TCuentas::SumaCancelada() const {
  long double suma = 0;
  for (int i : EntradasConMonto()) suma += Documentos[i].MontoAplicado;
  return static_cast<double>(suma);
}

QList<TFormaPago> TCuentas::RepartirPago() const {
  const QList<int> entradas = EntradasConMonto();
  if (entradas.isEmpty()) return {};
  QList<qint64> filas;
  qint64 cancelado = 0;
  for (int i : entradas)
    cancelado += filas.emplace_back(EnCentavos(Documentos[i].MontoAplicado));
  const bool conTarjeta = Clase.PagaConTarjeta;
  // An amount typed beyond the cent (the boxes take expressions) is taken to the cent with the
  // others, so that together they keep their total to the cent, as the dialog accepted them:
  // the largest fractions round up.
  QList<qint64> columnas = CentavosDeLasPartes({FormaPago.Efectivo, FormaPago.Cheque,
                                                conTarjeta ? FormaPago.Tarjeta : 0.0, FormaPago.Retencion,
                                                FormaPago.DescuentoProntoPago});
  qint64 pagado = 0;
  for (qint64 c : columnas) pagado += c;
  // What the payment holds beyond the documents is the change the dialog gave back, and change
  // comes out of the cash: no document was paid with it. Nothing else may hold more or less.
  columnas[0] -= VueltoEnCentimos(pagado, cancelado, columnas[0]);
  const QList<QList<qint64>> tabla = RepartirTablaEnCentimos(filas, columnas);
  if (tabla.size() != filas.size()) LanzarMensaje(1024);
  QList<TFormaPago> r;
  for (const QList<qint64> &t : tabla) {
    TFormaPago p = FormaPago;
    p.Efectivo = DesdeCentavos(t[0]);
    p.Cheque = DesdeCentavos(t[1]);
    p.Tarjeta = DesdeCentavos(t[2]);
    p.Retencion = DesdeCentavos(t[3]);
    p.DescuentoProntoPago = DesdeCentavos(t[4]);
    r << p;
  }
  return r;
}

void TCuentas::CargarDocumentosAbiertos() {
  if (!TablaMovimientos || !TablaMovimientos->isOpen()) return;
  plat::Table &t = *TablaMovimientos;
  IndiceTemporal indice(t, QString::fromUtf8(Clase.IndiceCuenta));
  auto buscar = [&](const QString &numero, int tipo) {
    for (int i = 0; i < Documentos.size(); ++i)
      if (Documentos[i].NumeroDocumento == numero && Documentos[i].TipoDocumento == tipo) return i;
    return -1;
  };
  t.findNearest({Codigo});
  for (; !t.eof() && t.field(Clase.CampoCuenta).asString() == Codigo; t.next()) {
    const int tipo = ValorTransaccion(t.field("Tipo documento").asString());
    if (tipo < 0 || TiposCredito(static_cast<TTransacciones>(tipo))) continue;
    const QString numero = t.field("Documento").asString();
    const double saldo = t.field("Saldo").asFloat();
    const int i = buscar(numero, tipo);
    if (i >= 0) {
      if (saldo > 0) {
        TCuentasDebitos &e = Documentos[i];
        e.MontoTotal = t.field("Monto total").asFloat();
        e.Impuesto = t.field("Impuesto").asFloat();
        e.Saldo = saldo;
        e.MontoAplicado = e.ImpuestoAplicado = e.MontoSinImpuesto = 0;
      } else {
        Documentos.Quitar(i);
      }
    } else if (saldo > 0) {
      TCuentasDebitos e;
      e.NumeroDocumento = numero;
      e.TipoDocumento = static_cast<TTransacciones>(tipo);
      e.Descripcion = t.field("Concepto").asString();
      e.MontoTotal = t.field("Monto total").asFloat();
      e.Impuesto = t.field("Impuesto").asFloat();
      e.Saldo = saldo;
      Documentos.Agregar(e);
    }
  }
  // Entries the walk did not confirm (gone, or paid meanwhile) leave the list.
  for (int i = Documentos.size() - 1; i >= 0; --i) {
    const TCuentasDebitos &e = Documentos[i];
    if (!t.findKey({Codigo, e.NumeroDocumento, NombreTransaccion(e.TipoDocumento)}) ||
        !(t.field("Saldo").asFloat() > 0))
      Documentos.Quitar(i);
  }
}

QStringList TCuentas::TextosSaldos(const TSaldoCuenta *saldo) {
  const QStringList titulos = {QStringLiteral("Débitos  :"), QStringLiteral("Créditos :"), QStringLiteral("Saldo    :")};
  if (!saldo) return {titulos[0] + Espacios(18), titulos[1] + Espacios(18), titulos[2] + Espacios(18)};
  return {titulos[0] + QLatin1Char(' ') + MontoConMiles(saldo->Debitos),
          titulos[1] + QLatin1Char(' ') + MontoConMiles(saldo->Creditos),
          titulos[2] + QLatin1Char(' ') + MontoConMiles(saldo->Saldo)};
}

bool TCuentas::AplicarCancelacion(int indice, double monto) {
  if (indice < 0 || indice >= Documentos.size()) return true;
  TCuentasDebitos &e = Documentos[indice];
  const double cantidad = RedondearDosDecimales(monto);
  if (cantidad < 0 || cantidad > RedondearDosDecimales(e.Saldo)) {
    e.ImpuestoAplicado = 0;
    e.MontoSinImpuesto = cantidad;
    return false;
  }
  const TParteCredito parte = ParteCancelada(e, cantidad);
  e.ImpuestoAplicado = parte.Impuesto;
  e.MontoSinImpuesto = parte.Neto;
  e.MontoAplicado = SumaExacta(parte.Neto, parte.Impuesto);
  return true;
}

TParteCredito TCuentas::ParteCancelada(const TCuentasDebitos &e, double monto) const {
  const long long parte = EnCentavos(monto), todo = EnCentavos(e.MontoTotal);
  if (!Contribuyente || todo == 0) return {DesdeCentavos(parte), 0};
  // A note entered in the book is a part like any other: its one split is this share, and the
  // book row books it. What the operations written against it took (a return's note among them):
  // one measure of what earlier parts took, the parts they stored.
  long long netoAntes = 0, impuestoAntes = 0;
  RecorrerIndice(TablaMovimientos, QStringLiteral("TipoDocumentoCancelado_"), ClaveCancelaciones(e),
                 [&](plat::Table &t) {
                   netoAntes += EnCentavos(t.field("Monto neto").asFloat());
                   impuestoAntes += EnCentavos(t.field("Impuesto").asFloat());
                 });
  const long long impuesto = EnCentavos(e.Impuesto);
  long long neto =
      NetoDeParteSucesiva(todo - impuesto, impuesto, todo - EnCentavos(e.Saldo), parte, netoAntes, impuestoAntes);
  // A note that goes to the book keeps within the net and the tax its document still stands at
  // there, the nearest split to its share that does; never beyond what the document has left
  // here, so that the parts against it still add up to it where returns of goods taxed otherwise
  // than their document leave no split within both.
  if (AfectaLibro && Operacion == Clase.Baja && TablaLibros != nullptr && TablaLibros->isOpen()) {
    plat::Table devoluciones;
    TFuenteLibro fuente = FuenteLibro(devoluciones);
    fuente.Numero = e.NumeroDocumento;
    fuente.Tipo = e.TipoDocumento;
    if (const TDocumentoEnLibro d = DocumentoEnLibro(fuente); d.Hallado) {
      const long long netoLibro = EnCentavos(d.EnLibro.SinImpuesto);
      const long long impuestoLibro = EnCentavos(d.EnLibro.Total) - netoLibro;
      if (parte - impuestoLibro <= netoLibro) neto = std::clamp(neto, parte - impuestoLibro, netoLibro);
      const long long desde = std::max(0LL, parte - (impuesto - impuestoAntes));
      const long long hasta = std::min(parte, todo - impuesto - netoAntes);
      if (desde <= hasta) neto = std::clamp(neto, desde, hasta);
    }
  }
  return {DesdeCentavos(neto), DesdeCentavos(parte - neto)};
}

void TCuentas::CancelarDocumento(const QString &numero, TTransacciones tipo, double monto, const QString &descripcion) {
  TCuentasDebitos e;
  e.NumeroDocumento = numero;
  e.TipoDocumento = tipo;
  e.Descripcion = descripcion;
  if (BuscarCancelado(e)) {
    e.MontoTotal = TablaMovimientos->field("Monto total").asFloat();
    e.Impuesto = TablaMovimientos->field("Impuesto").asFloat();
    e.Saldo = TablaMovimientos->field("Saldo").asFloat();
  }
  const TParteCredito parte = ParteCancelada(e, monto);
  e.MontoSinImpuesto = parte.Neto;
  e.ImpuestoAplicado = parte.Impuesto;
  e.MontoAplicado = SumaExacta(parte.Neto, parte.Impuesto);
  AsignarMonto(parte.Neto);
  AsignarImpuesto(parte.Impuesto);
  Documentos.Agregar(e);
}

double TCuentas::SaldoRestante(int indice, double monto) const {
  if (indice < 0 || indice >= Documentos.size()) return 0;
  return static_cast<double>(static_cast<long double>(Documentos[indice].Saldo) - monto);
}

TCuentas::TMontos TCuentas::Montos(double neto, double impuesto) { return {neto, impuesto, SumaExacta(neto, impuesto)}; }

TCuentas::TMontos TCuentas::MontosConTasa(double neto, double porc) {
  return Montos(neto, RedondearDosDecimales(ImpuestoDe(neto, porc)));
}

TCuentas::TMontos TCuentas::MontosDesdeTotal(double total, double porc) {
  // A total typed by hand splits as every note does: the net first, the total times 100 over 100
  // plus the rate, and the tax the rest.
  const double tasa = RedondearDosDecimales(porc);
  const TParteCredito parte = DividirCredito(total, tasa, 100 + tasa);
  return {parte.Neto, parte.Impuesto, total};
}

double TCuentas::TasaDe(double neto, double impuesto) {
  return static_cast<double>(TasaDeImpuesto(impuesto, neto));
}

double TCuentas::TasaCancelada() const {
  const double mezcla = TasaDe(Neto, Impuesto);
  // The rates that round each document's total without tax to its tax: their common span.
  long double desde = 0, hasta = 0, impuestos = 0, bases = 0;
  bool hay = false;
  for (int i = 0; i < Documentos.size(); ++i) {
    const TCuentasDebitos &e = Documentos[i];
    if (!(e.MontoSinImpuesto > 0)) continue;
    const long double base = static_cast<long double>(e.MontoTotal) - e.Impuesto;
    if (!(base > 0) || e.Impuesto < 0) return mezcla;
    const long double bajo = (static_cast<long double>(e.Impuesto) - 0.005L) / base * 100;
    const long double alto = (static_cast<long double>(e.Impuesto) + 0.005L) / base * 100;
    desde = hay ? std::max(desde, bajo) : bajo;
    hasta = hay ? std::min(hasta, alto) : alto;
    impuestos += e.Impuesto;
    bases += base;
    hay = true;
  }
  if (!hay || desde > hasta) return mezcla;
  // The rate with the fewest decimals in the span, nearest what the documents' tax is of them.
  const long double cerca = TasaDeImpuesto(impuestos, bases);
  for (const long double pasos : {1.0L, 10.0L, 100.0L}) {
    const long double primero = std::ceil(desde * pasos - 1e-9L), ultimo = std::floor(hasta * pasos + 1e-9L);
    if (primero > ultimo) continue;
    return static_cast<double>(std::clamp(std::round(cerca * pasos), primero, ultimo) / pasos);
  }
  return mezcla;
}

namespace {
// Whether something of the document is cancelled now: a cent of a document whose tax is most of
// it can be all tax and nothing net, and is still paid.
bool SeCancela(const TCuentasDebitos &e) { return e.MontoSinImpuesto > 0 || e.ImpuestoAplicado > 0; }
}  // namespace

QString TCuentas::SumarCancelaciones() {
  long long neto = 0, impuesto = 0;
  QStringList numeros;
  for (int i = 0; i < Documentos.size(); ++i) {
    const TCuentasDebitos &e = Documentos[i];
    if (!SeCancela(e)) continue;
    neto += EnCentavos(e.MontoSinImpuesto);
    impuesto += EnCentavos(e.ImpuestoAplicado);
    numeros << e.NumeroDocumento;
  }
  if (Contribuyente) {
    Neto = DesdeCentavos(neto);
    Impuesto = DesdeCentavos(impuesto);
  } else {
    Neto = DesdeCentavos(neto + impuesto);
    Impuesto = 0;
  }
  Total = DesdeCentavos(neto + impuesto);
  return numeros.join(',');
}

QString TCuentas::ConceptoCancelacion(int mensaje) const {
  QStringList numeros;
  for (int i = 0; i < Documentos.size(); ++i)
    if (SeCancela(Documentos[i])) numeros << Documentos[i].NumeroDocumento;
  return TextoMensajeConLista(mensaje, numeros, QStringLiteral(","), LongitudCampo(QStringLiteral("Concepto")));
}

bool TCuentas::AbrirTablas() {
  const QString carpeta = Contexto().RutaDatos;
  auto abrir = [&](plat::Table *&t, const QString &nombre, const QString &indice) {
    if (!t) t = new plat::Table(this);
    return AbrirTabla(*t, carpeta, nombre, indice);
  };
  try {
    if (!abrir(TablaContador, QStringLiteral("TBCONTAD"), QString())) return false;
    if (!abrir(TablaMaestro, QString::fromUtf8(Clase.Maestro), QString())) return false;
    if (!abrir(TablaMovimientos, QString::fromUtf8(Clase.Movimientos), QString())) return false;
    if (Clase.UsaCaja && !abrir(TablaCaja, QStringLiteral("TRCAJDIA"), QString())) return false;
    if (!abrir(TablaLibros, QStringLiteral("TRLIBROS"), QString())) return false;
    if (!abrir(TablaVendedores, QStringLiteral("TBVENDED"), QStringLiteral("Nombre_"))) return false;
  } catch (const std::exception &) {
    return false;
  }
  return true;
}

bool TCuentas::Ejecutar() {
  Incrustado = false;
  if (!AbrirTablas()) return false;
  Limpiar(true);
  bool esNumero = false;
  const int copias =
      LeerIni(Contexto().ArchivoControl(), QStringLiteral("Configuración"), QString::fromUtf8(Clase.ClaveCopias)).trimmed().toInt(&esNumero);
  Copias = esNumero ? copias : 1;
  return true;
}

bool TCuentas::PedirFormaPago() {
  if (DialogoFormaPago) return DialogoFormaPago(*this);
  // Until the payment dialog is there, a payment is the whole total in cash.
  LimpiarFormaPago(FormaPago);
  FormaPago.DescuentoProntoPago = 0;
  FormaPago.Efectivo = Total;
  return true;
}

int TCuentas::LongitudCampo(const QString &campo) const {
  return TamanoCampo(TablaMovimientos, campo);
}

QList<TValorGrabado> TCuentas::ValoresGrabados() {
  QList<TValorGrabado> v;
  for (const auto &[campo, monto] : {std::pair{"Monto neto", Neto}, {"Impuesto", Impuesto}, {"Monto total", Total}})
    v.append({QString::fromUtf8(campo), monto, TValorGrabado::MontoNoNegativo});
  if (Operacion == PAG) AgregarFormaPago(v, FormaPago);
  return v;
}

QList<TTextoGrabado> TCuentas::TextosGrabados() {
  return {{TablaMovimientos, QStringLiteral("Concepto"), Descripcion}, {TablaMovimientos, QStringLiteral("Notas"), Notas}};
}

bool TCuentas::Registrar() {
  // What no shop means is refused before anything else: the row would not keep it as typed.
  ComprobarValores();
  if (TiposCredito(Operacion)) {
    if (RedondearDosDecimales(SumaCancelada()) != RedondearDosDecimales(Total)) LanzarMensaje(1085);
    if (Clase.ExigeCancelaciones && EntradasConMonto().isEmpty()) LanzarMensaje(1085);
  }
  // What is missing is said, naming it, before a payment's dialog opens: a payment of nothing has
  // no split to ask for.
  if (const QStringList faltan = CamposFaltantes(); !faltan.isEmpty())
    throw ETarsel(TextoMensajeFmt(2049, {ListaConY(faltan)}), 2049);
  if (Operacion == PAG) {
    if (!PedirFormaPago()) return false;
    // Whatever the dialog (or a caller) handed over, a part no drawer holds is refused before
    // the split reads it.
    ComprobarValores();
    // A breakdown the documents cannot be paid with is refused before anything is written.
    RepartirPago();
  }
  Grabar();
  Limpiar(false);
  return true;
}

bool TCuentas::ActualizarEstadisticas() { return SumarEstadisticas(1); }

bool TCuentas::SumarEstadisticas(int signo) {
  const QString numero = CampoEstadistica(true), monto = CampoEstadistica(false);
  if (numero.isEmpty()) return true;
  plat::Table &t = *TablaMaestro;
  IndiceTemporal indice(t, QString());
  if (!t.findKey({Codigo})) return true;
  if (!EditarRegistro(t)) return false;
  t.field(numero).setFloat(t.field(numero).asFloat() + signo);
  t.field(monto).setFloat(SumaExacta(t.field(monto).asFloat(), signo * Total));
  MarcarAuditoria(t);
  return GrabarRegistro(t);
}

void TCuentas::Imprimir() {
  if (!Impresora) return;
  TImpresionCuenta datos = DatosImpresion();
  datos.Copias = Copias;
  Impresora(datos);
}

void TCuentas::ComprobarBajoBloqueo() {
  if (!TiposCredito(Operacion) || !TablaMovimientos || !TablaMovimientos->isOpen()) return;
  plat::Table &t = *TablaMovimientos;
  IndiceTemporal indice(t, t.indexName());
  // Each search reads the row as the database has it now, with what other stations committed
  // since the list was loaded.
  for (int i : EntradasConMonto()) {
    const TCuentasDebitos &e = Documentos[i];
    if (!BuscarCancelado(e))
      throw ETarsel(TextoMensajeFmt(2530, {e.NumeroDocumento, MontoConMiles(0)}), 2530);
    if (t.field(Clase.CampoCuenta).asString() != Codigo)
      throw ETarsel(TextoMensajeFmt(2531, {e.NumeroDocumento, Codigo}), 2531);
    const double saldo = t.field("Saldo").asFloat();
    if (RedondearDosDecimales(e.MontoAplicado) > RedondearDosDecimales(saldo))
      throw ETarsel(TextoMensajeFmt(2530, {e.NumeroDocumento, MontoConMiles(saldo)}), 2530);
  }
  // A part typed by hand is split again on the document as it stands now: what another station
  // cancelled of it meanwhile moves this part's share. A document's own save (a return's note)
  // hands over the split it worked out.
  if (Incrustado) return;
  bool movida = false;
  for (int i : EntradasConMonto()) {
    TCuentasDebitos &e = Documentos[i];
    if (!BuscarCancelado(e)) continue;
    e.Saldo = t.field("Saldo").asFloat();
    const TParteCredito parte = ParteCancelada(e, e.MontoAplicado);
    if (parte.Neto == e.MontoSinImpuesto && parte.Impuesto == e.ImpuestoAplicado) continue;
    e.MontoSinImpuesto = parte.Neto;
    e.ImpuestoAplicado = parte.Impuesto;
    movida = true;
  }
  if (movida) SumarCancelaciones();
}

void TCuentas::AsignarID(const QString &codigo) {
  Codigo = codigo;
  PrimerImpreso.clear();
  UltimoImpreso.clear();
  if (!TablaMaestro) LanzarMensaje(1030);
  plat::Table &t = *TablaMaestro;
  IndiceTemporal indice(t, QString());
  if (codigo.trimmed().isEmpty() || !t.findKey({codigo})) LanzarMensaje(1030);
  PorcRetencion = static_cast<double>(static_cast<long double>(t.field("% Retención").asFloat()) * 0.01L);
  DiasCredito = static_cast<int>(t.field("Días de crédito").asInteger());
  Nombre = t.field("Nombre").asString();
  NIT = t.field("N.I.T.").asString();
  RIF = t.field("R.I.F.").asString();
  LeerCuenta(t);
}

TSaldoCuenta TCuentas::CargarDocumentosPendientes() const {
  if (!TablaMovimientos || !TablaMovimientos->isOpen()) return {};
  return Clase.Saldo(*TablaMovimientos, Codigo);
}

void TCuentas::AsignarTipoOperacion(TTransacciones operacion) {
  // An operation that cancels nothing keeps no documents to cancel.
  if (!Documentos.isEmpty() && (operacion == Clase.Inicial || operacion == CHD)) {
    LiberarDocumentos();
    Neto = Impuesto = Total = 0;
  }
  Operacion = operacion;
}

void TCuentas::AsignarMonto(double neto) {
  Neto = neto;
  Impuesto = 0;
  if (Clase.CalculaImpuesto && Contribuyente && (Operacion == NDB || Operacion == CHD))
    Impuesto = static_cast<double>(CalcularImpuesto(neto));
  Total = RedondearDosDecimales(static_cast<long double>(Neto) + Impuesto);
}

QStringList TCuentas::CamposFaltantes() const {
  QStringList faltan;
  if (Codigo.trimmed().isEmpty()) faltan << QStringLiteral("Código");
  // A provider's number not typed yet shows "#".
  const QString numero = Numero.trimmed();
  if (numero.isEmpty() || (Clase.Proveedor && numero == QLatin1String("#")))
    faltan << (Clase.Proveedor ? QStringLiteral("No. Recibo") : QStringLiteral("Número"));
  if (Descripcion.trimmed().isEmpty()) faltan << QStringLiteral("Descripción");
  // What cancels documents may be all tax (a cent of a document whose tax is most of it): its
  // total is what it needs, typed in the grid's "Cancelado".
  if (TiposCredito(Operacion)) {
    if (Total == 0) faltan << QStringLiteral("Cancelado");
  } else if (Neto == 0) {
    faltan << QStringLiteral("Monto");
  } else if (Total == 0) {
    faltan << QStringLiteral("Total");
  }
  return faltan;
}

void TCuentas::Limpiar(bool conCuenta) {
  if (conCuenta) {
    Codigo.clear();
    Contribuyente = false;
    Operacion = Clase.Inicial;
    PorcRetencion = 0;
  }
  LimpiarClase(conCuenta);
  NIT.clear();
  RIF.clear();
  Direccion.clear();
  Telefono.clear();
  Fax.clear();
  Descripcion.clear();
  Emision = Vence = plat::Now();
  DiasVencimiento = DiasCredito = 0;
  Neto = Impuesto = Total = 0;
  Vendedor.clear();
  if (!Incrustado && TablaVendedores && TablaVendedores->isOpen() && !TablaVendedores->eof() &&
      !TablaVendedores->isEmpty())
    Vendedor = TablaVendedores->field("Id").asString();
  LiberarDocumentos();
}

QString TCuentas::CampoEstadistica(bool numero) const {
  for (const TClaseCuenta::TEstadistica &e : Clase.Estadisticas)
    if (e.Palabras && e.Operacion == Operacion)
      return (numero ? QStringLiteral("Número ") : QStringLiteral("Monto ")) + QString::fromUtf8(e.Palabras);
  return QString();
}

TImpresionCuenta TCuentas::DatosImpresion() const {
  TImpresionCuenta d;
  int k = -1;
  switch (Operacion) {
    case NDB: k = 0; break;
    case NCR: k = 1; break;
    case PAG: k = 2; break;
    case CHD: k = 3; break;
    default: break;
  }
  if (k >= 0) {
    d.TipoImpresion = Clase.Impresion[k][0];
    d.IdFormato = Clase.Impresion[k][1];
  }
  d.Titulo = TextoMensajeFmt(375 + std::max(k, 0), {Numero});
  d.TipoDocumento = NombreTransaccion(Operacion);
  // A lowering operation writes a row per document: a receivable's are numbered one each, a
  // payable's all carry the provider's one number.
  const bool filas = TiposCredito(Operacion);
  d.DocumentoDesde = filas && !Clase.Proveedor ? PrimerImpreso : Numero;
  d.DocumentoHasta = filas && !Clase.Proveedor ? UltimoImpreso : Numero;
  d.UnSoloDocumento = !filas;
  d.Copias = Copias;
  return d;
}

void TCuentas::EscribirMovimiento(const QString &numero, int orden, double neto, double impuesto, double total,
                                  const TCuentasDebitos *cancelado, const TFormaPago *pago) {
  plat::Table &t = *TablaMovimientos;
  const QString tipo = NombreTransaccion(Operacion);
  t.field("Documento").setString(numero);
  t.field("Tipo documento").setString(tipo);
  // A customer's rows are numbered by the table and carry the customer's data; a provider's
  // carry the order of the row within the operation.
  if (Clase.Proveedor) t.field("Orden").setInteger(orden);
  t.field(Clase.CampoCuenta).setString(Codigo);
  t.field("Nombre").setString(Nombre);
  if (!Clase.Proveedor) {
    t.field("R.I.F.").setString(RIF);
    t.field("N.I.T.").setString(NIT);
    t.field("Dirección").setString(Direccion);
    t.field("Teléfono").setString(Telefono);
    t.field("Fax").setString(Fax);
  }
  t.field("Concepto").setString(Descripcion);
  t.field("Emisión").setDate(Emision.date());
  t.field("Vence").setDate(Vence.date());
  t.field("Dias de vencimiento").setInteger(Emision.date().daysTo(Vence.date()));
  t.field("Hora").setTime(plat::Now().time());
  t.field("Tipo impuesto").setString(TipoImpuesto());
  t.field("Afecta libro impuesto").setBoolean((Operacion == NDB || Operacion == NCR) && AfectaLibro);
  t.field("Monto neto").setFloat(neto);
  t.field("Impuesto").setFloat(impuesto);
  t.field("Monto total").setFloat(total);
  const bool cancela = TiposCredito(Operacion);
  t.field("Saldo").setFloat(cancela ? 0 : total);
  if (cancela && cancelado) {
    t.field("Documento cancelado").setString(cancelado->NumeroDocumento);
    t.field("Tipo documento cancelado").setString(NombreTransaccion(cancelado->TipoDocumento));
    t.field("Orden documento cancelado").setString(QStringLiteral("1"));
  } else {
    t.field("Documento cancelado").setString(numero);
    t.field("Tipo documento cancelado").setString(tipo);
    t.field("Orden documento cancelado").setString(QStringLiteral("0"));
  }
  if (Operacion == PAG && pago) {
    t.field("Dcto. Pronto Pago").setFloat(pago->DescuentoProntoPago);
    t.field("Efectivo").setFloat(pago->Efectivo);
    t.field("Cheque").setFloat(pago->Cheque);
    t.field("Retención").setFloat(pago->Retencion);
    t.field("Cheque Número").setString(pago->NumeroCheque);
    if (Clase.PagaConTarjeta) {
      t.field("Tarjeta").setFloat(pago->Tarjeta);
      t.field("Tarjeta Código").setString(pago->TipoTarjeta);
      t.field("Tarjeta Número").setString(pago->NumeroTarjeta);
    }
  } else if (Operacion != Clase.Baja) {
    // A note that cancels documents leaves them as the table has them.
    for (const char *c : {"Dcto. Pronto Pago", "Efectivo", "Cheque", "Retención"}) t.field(c).setFloat(0);
    if (Clase.PagaConTarjeta) t.field("Tarjeta").setFloat(0);
  }
  t.field("Monto cancelado").setFloat(0);
  t.field("Vendedor").setString(Vendedor);
  t.field("Notas").setString(Notas);
  MarcarAuditoria(t);
}

bool TCuentas::GrabarMovimientos() {
  plat::Table &t = *TablaMovimientos;
  if (!NumeroListo()) return false;
  if (TiposCredito(Operacion)) {
    const QList<int> entradas = EntradasConMonto();
    if (entradas.isEmpty()) return false;
    // A note carries no payment to split.
    const QList<TFormaPago> pagos = Operacion == PAG ? RepartirPago() : QList<TFormaPago>();
    for (int k = 0; k < entradas.size(); ++k) {
      TCuentasDebitos &e = Documentos[entradas[k]];
      const QString numero = NumeroFila(k);
      if (!AgregarRegistro(t)) return false;
      EscribirMovimiento(numero, k + 1, e.MontoSinImpuesto, e.ImpuestoAplicado, e.MontoAplicado, &e,
                         pagos.isEmpty() ? nullptr : &pagos[k]);
      e.NumeroRegistro = numero;
      if (!GrabarRegistro(t)) return false;
    }
    return true;
  }
  if (Operacion != NDB && Operacion != NCR && Operacion != CHD && Operacion != Clase.Credito) return false;
  if (!AgregarRegistro(t)) return false;
  EscribirMovimiento(Numero, 1, Neto, Impuesto, Total, nullptr, nullptr);
  return GrabarRegistro(t);
}

bool TCuentas::BuscarCancelado(const TCuentasDebitos &e) {
  plat::Table &t = *TablaMovimientos;
  // A customer's document numbers are the program's own; a provider's are the provider's.
  const QString indice = Clase.Proveedor ? QString::fromUtf8(Clase.IndiceCuenta) : QString();
  if (t.indexName() != indice) t.setIndexName(indice);
  if (Clase.Proveedor) return t.findKey({Codigo, e.NumeroDocumento, NombreTransaccion(e.TipoDocumento)});
  return t.findKey({e.NumeroDocumento, NombreTransaccion(e.TipoDocumento)});
}

QVariantList TCuentas::ClaveCancelaciones(const TCuentasDebitos &e) const {
  if (Clase.Proveedor) return {NombreTransaccion(e.TipoDocumento), e.NumeroDocumento, Codigo, QStringLiteral("1")};
  return {NombreTransaccion(e.TipoDocumento), e.NumeroDocumento, QStringLiteral("1")};
}

bool TCuentas::ActualizarSaldosCancelados() {
  plat::Table &t = *TablaMovimientos;
  IndiceTemporal indice(t, Clase.Proveedor ? QString::fromUtf8(Clase.IndiceCuenta) : QString());
  for (int i : EntradasConMonto()) {
    const TCuentasDebitos &e = Documentos[i];
    if (!BuscarCancelado(e)) continue;
    if (!EditarRegistro(t)) return false;
    // The row as its lock finds it: what another station cancelled meanwhile counts.
    const double saldo = t.field("Saldo").asFloat();
    if (RedondearDosDecimales(e.MontoAplicado) > RedondearDosDecimales(saldo)) {
      t.cancel();
      return false;
    }
    t.field("Saldo").setFloat(RestaExacta(saldo, e.MontoAplicado));
    t.field("Monto cancelado").setFloat(SumaExacta(t.field("Monto cancelado").asFloat(), e.MontoAplicado));
    if (Clase.Proveedor) t.field("Documento cancelado").setString(e.NumeroDocumento);
    if (!GrabarRegistro(t)) return false;
  }
  return true;
}

TFilaLibroFiscal TCuentas::FilaLibro(const QString &numero) const {
  TFilaLibroFiscal r;
  r.Documento = numero;
  r.Tipo = Operacion;
  r.SubSistema = Clase.Proveedor ? CXP : CXC;
  if (Clase.Proveedor) r.SubIdentificador = Codigo;
  r.Fecha = Emision.date();
  r.Id = Codigo;
  r.Nombre = Nombre;
  r.Rif = RIF;
  r.Nit = NIT;
  r.ClaseFiscal = TipoImpuesto();
  return r;
}

TFuenteLibro TCuentas::FuenteLibro(plat::Table &devoluciones) const {
  TFuenteLibro fuente;
  fuente.Libro = TablaLibros;
  if (Clase.Proveedor) fuente.Proveedor = Codigo;
  fuente.Devoluciones =
      AbrirTablaDeLectura(devoluciones, QString::fromUtf8(Clase.Devoluciones)) ? &devoluciones : nullptr;
  fuente.TipoDevolucion = Clase.Devolucion;
  fuente.Cuentas = TablaMovimientos;
  fuente.Nota = Clase.Baja;
  return fuente;
}

// ---- TCXC -----------------------------------------------------------------------------------

TCXC::TCXC(QObject *owner) : TCuentas(kCuentasPorCobrar, owner) {}

void TCXC::LeerCuenta(plat::Table &t) {
  const QString clase = t.field("Denominación fiscal").asString().trimmed().toUpper();
  Contribuyente = clase == QLatin1String("CN");
  Exento = clase == QLatin1String("EX");
  Direccion = t.field("Dirección").asString();
  Telefono = t.field("Teléfono").asString();
  Fax = t.field("Fax").asString();
}

namespace {

int CampoContadorDe(TTransacciones operacion) {
  switch (operacion) {
    case NDB: return ccNDB;
    case NCR: return ccNCR;
    case PAG: return ccPAG;
    case CHD: return ccCHD;
    default: return -1;
  }
}

}  // namespace

QString TCXC::NumeroSiguiente(TTransacciones operacion) {
  const int campo = CampoContadorDe(operacion);
  // An embedded object never reads the counter, which belongs to its document at that moment.
  if (campo < 0 || Incrustado || !TablaContador || !TablaContador->isOpen() || EnEdicion(TablaContador)) return {};
  // As the counter stands now: a return or another station may have drawn numbers since it was
  // last read, and a number already used is no proposal.
  TablaContador->refresh();
  return SiguienteContador(*TablaContador, campo, 10);
}

void TCXC::AsignarTipoOperacion(TTransacciones operacion) {
  TCuentas::AsignarTipoOperacion(operacion);
  const int campo = CampoContadorDe(operacion);
  if (campo < 0) return;
  CampoContador = campo;
  // Only shown: the number is drawn by the save.
  if (const QString n = NumeroSiguiente(operacion); !n.isEmpty()) Numero = n;
}

void TCXC::LimpiarClase(bool conCuenta) {
  if (conCuenta) Exento = AfectaLibro = false;
  Numero.clear();
  if (!Incrustado && TablaContador && TablaContador->isOpen() && !EnEdicion(TablaContador)) {
    TablaContador->refresh();
    Numero = SiguienteContador(*TablaContador, ccNDB, 10);
  }
}

QString TCXC::TipoImpuesto() const {
  return Contribuyente ? QStringLiteral("CN") : Exento ? QStringLiteral("EX") : QStringLiteral("NC");
}

QList<TDocumento::TPaso> TCXC::PasosGrabacion() {
  return {{"numerar", [this] { return Numerar(); }},
          PasoContador(),
          {"movimientos", [this] { return GrabarMovimientos(); }},
          {"caja", [this] { return GrabarCajaDiaria(); }},
          {"libro", [this] { return GrabarLibroFiscal(); }},
          {"saldos", [this] { return !TiposCredito(Operacion) || ActualizarSaldosCancelados(); }},
          {"estadisticas", [this] { return ActualizarEstadisticas(); }}};
}

bool TCXC::Numerar() {
  switch (Operacion) {
    case NDB:
    case CHD:
      if (Incrustado) {
        if (NumeroAsignado.trimmed().isEmpty()) return false;
        Numero = NumeroAsignado;
      } else {
        Numero = TomarNumero(CampoContador);
      }
      return true;
    case NCR:
    case PAG: {
      const int recibos = EntradasConMonto().size();
      if (recibos == 0) return false;
      if (!NumeroRecibo.trimmed().isEmpty()) {
        bool esNumero = false;
        primerRecibo_ = NumeroRecibo.trimmed().toInt(&esNumero);
        // The rows are numbered on from the given number, as from the counter.
        return esNumero;
      }
      if (Incrustado) return false;
      primerRecibo_ = static_cast<int>(ReservarNumeros(CampoContador, recibos));
      return true;
    }
    case FCR:
      if (NumeroAsignado.trimmed().isEmpty()) return false;
      Numero = NumeroAsignado;
      return true;
    default:
      return false;
  }
}

QString TCXC::NumeroFila(int k) {
  // Each document cancelled takes a receipt of its own, numbered on from the first.
  Numero = RellenarCeros(QString::number(primerRecibo_ + k), 10);
  if (k == 0) PrimerImpreso = Numero;
  UltimoImpreso = Numero;
  return Numero;
}

bool TCXC::GrabarCajaDiaria() {
  if (Operacion != PAG) return true;
  if (!TablaCaja || !TablaCaja->isOpen()) return false;
  const QList<int> entradas = EntradasConMonto();
  const QList<TFormaPago> pagos = RepartirPago();
  for (int k = 0; k < entradas.size(); ++k) {
    const TCuentasDebitos &e = Documentos[entradas[k]];
    TFilaCaja r;
    r.Documento = e.NumeroRegistro;
    r.Tipo = PAG;
    r.SubSistema = CXC;
    r.SubIdentificador = Codigo;
    r.Concepto = Descripcion;
    r.Movimiento = QStringLiteral("E");
    r.Fecha = Emision.date();
    r.Hora = plat::Now().time();
    r.SinImpuesto = e.MontoSinImpuesto;
    r.Impuesto = e.ImpuestoAplicado;
    r.Total = e.MontoAplicado;
    r.Vendedor = Vendedor;
    r.Pago = pagos[k];
    r.Pago.Credito = 0;
    r.DescuentoProntoPago = r.Pago.DescuentoProntoPago;
    // What was paid counts the retention with the money.
    r.Contado = static_cast<long double>(r.Pago.Retencion) + r.Pago.Efectivo + r.Pago.Cheque + r.Pago.Tarjeta;
    if (!GrabarFilaCaja(*TablaCaja, r)) return false;
  }
  return true;
}

bool TCXC::GrabarLibroFiscal() {
  if (!AfectaLibro || (Operacion != NDB && Operacion != NCR)) return true;
  if (!TablaLibros || !TablaLibros->isOpen()) return false;
  auto fila = [&](const QString &numero, const TColumnasLibro &c) {
    TFilaLibroFiscal r = FilaLibro(numero);
    r.TotalConImpuesto = c.Total;
    r.TotalSinImpuesto = c.SinImpuesto;
    r.Base = c.Base;
    r.Impuesto = c.Impuesto;
    return GrabarFilaLibroFiscal(*TablaLibros, r);
  };
  if (Operacion == NDB) return fila(Numero, {Total, Neto, Neto, Impuesto, 0});
  // Each credit note books its part of the document it cancels the way that document then stands
  // in the sales book, read with its returns.
  plat::Table devoluciones;
  const TFuenteLibro fuente = FuenteLibro(devoluciones);
  for (int i : EntradasConMonto()) {
    const TCuentasDebitos &e = Documentos[i];
    TColumnasLibro negada;
    negada -= PartesDeNotaEnLibro(fuente, e, Contribuyente);
    if (!fila(e.NumeroRegistro, negada)) return false;
  }
  return true;
}

// ---- TCXP -----------------------------------------------------------------------------------

TCXP::TCXP(QObject *owner) : TCuentas(kCuentasPorPagar, owner) { Numero = QStringLiteral("#"); }

void TCXP::LeerCuenta(plat::Table &t) {
  Contribuyente = true;
  ClaseFiscal = t.field("Denominación fiscal").asString().trimmed();
}

void TCXP::AsignarNumero(const QString &texto) {
  if (TablaMovimientos && TablaMovimientos->isOpen()) {
    plat::Table &t = *TablaMovimientos;
    bool existe = false;
    {
      IndiceTemporal indice(t, QString::fromUtf8(Clase.IndiceCuenta));
      existe = t.findKey({Codigo, texto, NombreTransaccion(Operacion)});
    }
    if (!t.indexName().isEmpty()) t.setIndexName(QString());
    if (existe) LanzarMensaje(1107);
  }
  Numero = texto;
}

void TCXP::LimpiarClase(bool conCuenta) {
  if (conCuenta) ClaseFiscal.clear();
  Numero = QStringLiteral("#");
}

bool TCXP::NumeroListo() {
  // The provider's own number, typed; a document's credit part takes the document's.
  if (Operacion == FCM) Numero = NumeroAsignado;
  const QString numero = Numero.trimmed();
  return !numero.isEmpty() && numero != QLatin1String("#");
}

QList<TDocumento::TPaso> TCXP::PasosGrabacion() {
  // Payables draw no number: the counter row is only held, until the rows are written.
  return {{"movimientos", [this] { return GrabarMovimientos(); }},
          {"libro", [this] { return GrabarLibroFiscal(); }},
          PasoContador(),
          {"saldos", [this] { return !TiposCredito(Operacion) || ActualizarSaldosCancelados(); }},
          {"estadisticas", [this] { return ActualizarEstadisticas(); }}};
}

bool TCXP::GrabarLibroFiscal() {
  if (!AfectaLibro || (Operacion != NDB && Operacion != NCR)) return true;
  if (!TablaLibros || !TablaLibros->isOpen()) return false;
  TFilaLibroFiscal r = FilaLibro(Numero);
  if (Operacion == NCR) {
    r.TotalConImpuesto = Total;
    r.TotalSinImpuesto = Neto;
    r.Base = Neto;
    r.Impuesto = Impuesto;
    return GrabarFilaLibroFiscal(*TablaLibros, r);
  }
  // A debit note books its part of each document it cancels the way that document then stands in
  // the purchase book, read with its returns; its one row holds them all.
  plat::Table devoluciones;
  const TFuenteLibro fuente = FuenteLibro(devoluciones);
  TColumnasLibro suma;
  for (int i : EntradasConMonto()) suma += PartesDeNotaEnLibro(fuente, Documentos[i], Contribuyente);
  r.TotalConImpuesto = -suma.Total;
  r.TotalSinImpuesto = -suma.SinImpuesto;
  r.Base = -suma.Base;
  r.Impuesto = -suma.Impuesto;
  if (suma.SinDerecho != 0) r.SinDerechoACredito = -suma.SinDerecho;
  return GrabarFilaLibroFiscal(*TablaLibros, r);
}
