// A shop's month played at random from a seed through the documents' own objects (the calls the
// windows make, the payment rules included), with what must always hold checked after every
// step. Some operations are made to fail on purpose (a save that breaks half-way, a payment that
// does not add up, an amount beyond the bound, a record held by another station) and are then
// tried again as the cashier would, with the same document.
//
// The suite plays a few fixed seeds on each database, chosen so that together they play every
// case the checks look for (Jugado). Played by hand for as long as wanted (a long run: 250 seeds
// of 400 operations, 100,000 in all):
//   TARSEL_SIMULACION_SEMILLA=<first seed> TARSEL_SIMULACION_SEMILLAS=<how many seeds>
//   TARSEL_SIMULACION_OPERACIONES=<operations per seed>
//   [TARSEL_SIMULACION_REDUCIR=0: no shortening; TARSEL_SIMULACION_VOLCADO=<tables>: their rows
//   printed where it broke; TARSEL_SIMULACION_CADA=<n>: the stored state read back every n steps only (and after a step
//   that broke something on its own, and at the end), for a long run]
//   escenarios_tests --gtest_filter='SimulacionMes.DesdeElEntorno'
// Each seed starts from a new installation. A broken invariant is printed with its seed and the
// shortest list of operations found (operations left out while it still breaks), the replay.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QVariantList>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <tuple>
#include <memory>
#include <optional>
#include <vector>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/centavos.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "core/base/textos.h"
#include "platform/clock.h"
#include "platform/data/server.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/cierre_caja.h"
#include "reports/informe_ventas.h"
#include "reports/repventas.h"
#include "reports/librosisv.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/operaciones_inventario.h"
#include "sales/control_caja.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
#include "sales/plantillas.h"
#include "sales/presupuesto_venta.h"
#include "sales/punto_venta.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"
#include "simulacion.h"
#include "totales_documentos.h"

namespace {

using tarsel_test::Azar;

// ---- The stored state, read through the engine (the same on both databases) -----------------

struct Tabla {
  QStringList campos;
  QList<QVariantList> filas;
  int Col(const char *campo) const { return static_cast<int>(campos.indexOf(QString::fromUtf8(campo))); }
  double N(const QVariantList &f, const char *campo) const {
    const int i = Col(campo);
    return i < 0 ? std::nan("") : f.at(i).toDouble();
  }
  QString T(const QVariantList &f, const char *campo) const {
    const int i = Col(campo);
    return i < 0 ? QString() : f.at(i).toString().trimmed();
  }
};

const char *const kTablas[] = {"TRVTAS", "TRIVTAS", "TRTVTAS", "TRTIVTAS", "TRCMPS", "TRICMPS", "TRCAJDIA",
                               "TRLIBROS", "TRCXC", "TRCXP", "TBINVENT", "TBCONTAD", "TBCLIENT", "TBPROVEE",
                               "TROPINV", "TRIOPINV", "TRIVPART", "TBSERIAL"};

struct Foto {
  std::map<QString, Tabla> t;
  const Tabla &operator[](const char *n) const { return t.at(QString::fromLatin1(n)); }
  // Every row of every table as text, to compare two states.
  QString Texto(const char *n) const {
    QStringList r;
    for (const QVariantList &f : (*this)[n].filas) {
      QStringList v;
      for (const QVariant &x : f) v << x.toString();
      r << v.join(QChar(1));
    }
    return r.join(QChar(2));
  }
};

// The tables `solo` (all of them when none are named).
Foto Leer(const QString &carpeta, std::initializer_list<const char *> solo = {}) {
  Foto foto;
  QList<const char *> nombres(solo);
  if (nombres.isEmpty()) nombres = QList<const char *>(std::begin(kTablas), std::end(kTablas));
  for (const char *n : nombres) {
    Tabla &t = foto.t[QString::fromLatin1(n)];
    plat::Database::ReadRows(
        carpeta, QString::fromLatin1(n), [&t](const QStringList &c) { t.campos = c; },
        [&t](const QVariantList &f) { t.filas << f; });
  }
  return foto;
}

// ---- What broke --------------------------------------------------------------------------------

struct Violacion {
  QString invariante, detalle;
};

// Two amounts equal to the cent (an amount stored with a fraction of a cent is told apart, as such).
bool Igual(double a, double b) {
  return std::fabs(a - b) < 0.001 || std::fabs(RedondearDosDecimales(a) - RedondearDosDecimales(b)) < 0.001;
}
QString Cifra(double x) { return QString::number(x, 'f', 6); }

// ---- The invariants ------------------------------------------------------------------------------

bool Verdadero(const QString &x) { return x == "T" || x == "true" || x == "1"; }

// The sources (sales "number/type", purchases "number/type/provider") with a note entered on them
// by hand that went to the book ("Afecta Libro"): their returns book the source's share less the
// notes' share, not their header.
QSet<QString> ConNotasEnLibro(const Foto &f, bool compras) {
  const Tabla &cuentas = f[compras ? "TRCXP" : "TRCXC"];
  QSet<QString> r;
  for (const QVariantList &c : cuentas.filas)
    if (cuentas.T(c, "Tipo documento") == (compras ? "NDB" : "NCR") && Verdadero(cuentas.T(c, "Afecta libro impuesto")))
      r << cuentas.T(c, "Documento cancelado") + "/" + cuentas.T(c, "Tipo documento cancelado") +
               (compras ? "/" + cuentas.T(c, "Proveedor") : QString());
  return r;
}

// The source of the return on header row `r` of `h` (TRVTAS or TRCMPS), keyed as above.
QString OrigenDeDevolucion(const Tabla &h, const QVariantList &r, bool compras) {
  return h.T(r, compras ? "Documento cancelado" : "Documento Cancelado") + "/" + h.T(r, "Tipo documento cancelado") +
         (compras ? "/" + h.T(r, "Proveedor") : QString());
}

// Each document's retention as the person accepted it in its payment dialog (`aceptadas`, by
// "number/type" for a sale, "number/type/provider" for a purchase): a retention typed as 0 stays
// 0, and a save adds none the dialog did not show.
QList<Violacion> RetencionesAceptadas(const Foto &f, const std::map<QString, double> &aceptadas) {
  QList<Violacion> v;
  for (const char *n : {"TRVTAS", "TRCMPS"}) {
    const Tabla &h = f[n];
    const bool compras = QByteArray(n) == "TRCMPS";
    for (const QVariantList &r : h.filas) {
      const QString k = h.T(r, "Documento") + "/" + h.T(r, "Tipo documento") + (compras ? "/" + h.T(r, "Proveedor") : QString());
      const auto a = aceptadas.find(k);
      if (a == aceptadas.end() || h.T(r, "Status") == "T") continue;
      if (!Igual(std::fabs(h.N(r, "Retención")), a->second))
        v << Violacion{"retencion", QString::fromLatin1(n) + " " + k + " \"Retención\" " + Cifra(h.N(r, "Retención")) +
                                        ", aceptada en su forma de pago " + Cifra(a->second) + " (total " +
                                        Cifra(h.N(r, "Total Operación")) + ", crédito " + Cifra(h.N(r, "Crédito")) + ")"};
    }
  }
  return v;
}

// What was typed as each saved sale's discount and freight is what its header keeps, compared as
// whole cents: a percent box passed through with Tab and read back would move the amount by its
// rounding.
QList<Violacion> DesgloseTecleado(const Foto &f, const std::map<QString, std::pair<double, double>> &tecleado) {
  QList<Violacion> v;
  const Tabla &h = f["TRVTAS"];
  const auto centavos = [](double x) { return std::llround(x * 100); };
  for (const QVariantList &r : h.filas) {
    const QString k = h.T(r, "Documento") + "/" + h.T(r, "Tipo documento");
    const auto t = tecleado.find(k);
    if (t == tecleado.end() || h.T(r, "Status") == "T") continue;
    if (centavos(h.N(r, "Descuento")) != centavos(t->second.first) || centavos(h.N(r, "Flete")) != centavos(t->second.second))
      v << Violacion{"tecleado", "TRVTAS " + k + " descuento " + Cifra(h.N(r, "Descuento")) + ", flete " +
                                     Cifra(h.N(r, "Flete")) + "; tecleados " + Cifra(t->second.first) + " y " +
                                     Cifra(t->second.second)};
  }
  return v;
}

// The book once all of a source is back: its row, the rows of the notes entered on it by hand
// that were booked, and its returns' rows net to nothing, in total, base and tax alike.
QList<Violacion> LibroNeto(const Foto &f, bool compras, const std::map<QString, QString> &origenDe,
                           const QSet<QString> &completos) {
  QList<Violacion> v;
  const Tabla &libros = f["TRLIBROS"], &cuentas = f[compras ? "TRCXP" : "TRCXC"];
  struct Cifras {
    double total = 0, base = 0, impuesto = 0;
    bool hay = false;
    void operator+=(const Cifras &o) {
      total += o.total;
      base += o.base;
      impuesto += o.impuesto;
    }
  };
  const QStringList bases = compras ? QStringList{"Base imp. p. nacional", "Base imp. p. importación"}
                                    : QStringList{"Base imp. contribuyente", "Base imp. no contrib."};
  const QStringList impuestos = compras ? QStringList{"Impuesto p. nacional", "Impuesto p. importación"}
                                        : QStringList{"Impuesto contribuyente", "Impuesto no contrib."};
  std::map<QString, Cifras> libro;
  for (const QVariantList &r : libros.filas) {
    const int sub = ValorSubSistema(libros.T(r, "Sub sistema"));
    if (sub != ValorSubSistema(compras ? "CMP" : "VTA") && sub != ValorSubSistema(compras ? "CXP" : "CXC")) continue;
    Cifras &c = libro[libros.T(r, "Documento") + "/" + libros.T(r, "Tipo documento") +
                      (compras ? "/" + libros.T(r, "Id") : QString())];
    c.hay = true;
    // A purchase return's row keeps its total as it is, its base and tax negated: it takes back.
    const QString tipo = libros.T(r, "Tipo documento");
    c.total += tipo == "DVC" || tipo == "DEV" ? -std::fabs(libros.N(r, "Total con impuesto")) : libros.N(r, "Total con impuesto");
    for (const QString &b : bases) c.base += libros.N(r, b.toUtf8().constData());
    for (const QString &i : impuestos) c.impuesto += libros.N(r, i.toUtf8().constData());
  }
  std::map<QString, Cifras> neto;
  std::map<QString, QStringList> quienes;
  for (const QString &origen : completos)
    if (libro.count(origen) && libro.at(origen).hay) neto[origen] += libro.at(origen);
  for (const auto &[devolucion, origen] : origenDe)
    if (neto.count(origen) && libro.count(devolucion)) {
      neto[origen] += libro.at(devolucion);
      quienes[origen] << devolucion;
    }
  for (const QVariantList &c : cuentas.filas) {
    if (cuentas.T(c, "Tipo documento") != (compras ? "NDB" : "NCR") || !Verdadero(cuentas.T(c, "Afecta libro impuesto")))
      continue;
    const QString origen = cuentas.T(c, "Documento cancelado") + "/" + cuentas.T(c, "Tipo documento cancelado") +
                           (compras ? "/" + cuentas.T(c, "Proveedor") : QString());
    const QString nota = cuentas.T(c, "Documento") + "/" + cuentas.T(c, "Tipo documento") +
                         (compras ? "/" + cuentas.T(c, "Proveedor") : QString());
    if (!neto.count(origen)) continue;
    if (libro.count(nota)) neto[origen] += libro.at(nota);
    quienes[origen] << nota;
  }
  for (const auto &[origen, c] : neto)
    if (std::fabs(c.total) > 0.005 || std::fabs(c.base) > 0.005 || std::fabs(c.impuesto) > 0.005)
      v << Violacion{"libro neto", "TRLIBROS " + origen + " devuelto todo, con " + quienes[origen].join(", ") +
                                       ": queda total " + Cifra(c.total) + ", base " + Cifra(c.base) + ", impuesto " +
                                       Cifra(c.impuesto)};
  return v;
}

// What a source was settled in, or what its returns gave back of it, by part.
struct Partes {
  double efectivo = 0, cheque = 0, tarjeta = 0, retencion = 0, concedido = 0, credito = 0;
  double Dinero() const { return efectivo + cheque + tarjeta; }
};

// A document's lines' figures that drive each header figure's share: the goods (the discount and
// the freight), the tax, the tax the prices hold and the fiscal tax.
struct Motor {
  double bienes = 0, impuesto = 0, incluido = 0, fiscal = 0;
  int lineas = 0;
};

// A document's book row: its base and tax (all its classes' columns).
struct Libro {
  double impuesto = 0, base = 0;
  bool hay = false;
};

// The value at `k` in `m`, or an empty one where there is none.
template <class T>
T En(const std::map<QString, T> &m, const QString &k) {
  const auto i = m.find(k);
  return i == m.end() ? T{} : i->second;
}

// What the returns of the sales or of the purchases (`compras`) are held to, read once from the
// stored state; every map is keyed by document ("number/type", a purchase's "number/type/provider").
struct Liquidaciones {
  bool compras;
  const char *cab;
  const Tabla &h;
  std::map<QString, QVariantList> encabezados;
  // A sales return's cash-register row holds what it took back of what was granted.
  std::map<QString, double> concedidoEnCaja;
  // How each source was settled beyond its own parts (its account payments and the notes entered
  // on it by hand), and its balance.
  std::map<QString, Partes> recibido;
  std::map<QString, double> saldo;
  std::map<QString, Motor> motor;
  std::map<QString, Libro> libro;
};

Liquidaciones LeerLiquidaciones(const Foto &f, bool compras, const std::map<QString, QString> &origenDe) {
  const char *cab = compras ? "TRCMPS" : "TRVTAS";
  const Tabla &h = f[cab], &l = f[compras ? "TRICMPS" : "TRIVTAS"], &libros = f["TRLIBROS"],
              &cuentas = f[compras ? "TRCXP" : "TRCXC"], &caja = f["TRCAJDIA"];
  Liquidaciones d{compras, cab, h, {}, {}, {}, {}, {}, {}};
  const auto clave = [compras](const Tabla &t, const QVariantList &r, const char *doc, const char *tipo) {
    return t.T(r, doc) + "/" + t.T(r, tipo) + (compras ? "/" + t.T(r, "Proveedor") : QString());
  };
  for (const QVariantList &r : h.filas) d.encabezados[clave(h, r, "Documento", "Tipo documento")] = r;
  if (!compras)
    for (const QVariantList &r : caja.filas)
      if (caja.T(r, "Tipo documento") == "DEV")
        d.concedidoEnCaja[caja.T(r, "Documento") + "/DEV"] += std::fabs(caja.N(r, "Dcto. Pronto Pago"));
  // The returns' own notes, to tell them from those entered by hand.
  QSet<QString> notasDeDevolucion;
  for (const auto &[devolucion, origen] : origenDe) {
    const auto e = d.encabezados.find(devolucion);
    if (e == d.encabezados.end()) continue;
    const QString nota = h.T(e->second, compras ? "Número nota débito" : "Número nota crédito");
    if (!nota.isEmpty()) notasDeDevolucion << nota + (compras ? "/" + h.T(e->second, "Proveedor") : QString());
  }
  const QString notaManual = compras ? "NDB" : "NCR";
  for (const QVariantList &r : cuentas.filas) {
    const QString tipo = cuentas.T(r, "Tipo documento");
    const QString origen = clave(cuentas, r, "Documento cancelado", "Tipo documento cancelado");
    if (cuentas.T(r, "Documento cancelado") == cuentas.T(r, "Documento") &&
        cuentas.T(r, "Tipo documento cancelado") == tipo)
      d.saldo[origen] = cuentas.N(r, "Saldo");
    Partes &p = d.recibido[origen];
    if (tipo == "PAG") {
      p.efectivo += std::fabs(cuentas.N(r, "Efectivo"));
      p.cheque += std::fabs(cuentas.N(r, "Cheque"));
      if (!compras) p.tarjeta += std::fabs(cuentas.N(r, "Tarjeta"));
      p.retencion += std::fabs(cuentas.N(r, "Retención"));
      p.concedido += std::fabs(cuentas.N(r, "Dcto. Pronto Pago"));
    } else if (tipo == notaManual &&
               !notasDeDevolucion.contains(cuentas.T(r, "Documento") + (compras ? "/" + cuentas.T(r, "Proveedor") : QString()))) {
      p.concedido += std::fabs(cuentas.N(r, "Monto total"));
    }
  }
  for (const QVariantList &r : l.filas) {
    Motor &m = d.motor[clave(l, r, "Documento", "Tipo documento")];
    m.bienes += l.N(r, "Total");
    ++m.lineas;
    m.impuesto += l.N(r, "Impuesto");
    m.incluido += l.N(r, "Total") - l.N(r, "Total Sin Imp.");
    m.fiscal += l.N(r, "Impuesto fiscal");
  }
  const QStringList impuestoLibro = compras ? QStringList{"Impuesto p. nacional", "Impuesto p. importación"}
                                            : QStringList{"Impuesto contribuyente", "Impuesto no contrib."};
  const QStringList baseLibro = compras ? QStringList{"Base imp. p. nacional", "Base imp. p. importación"}
                                        : QStringList{"Base imp. contribuyente", "Base imp. no contrib."};
  for (const QVariantList &r : libros.filas) {
    if (ValorSubSistema(libros.T(r, "Sub sistema")) != ValorSubSistema(compras ? "CMP" : "VTA")) continue;
    Libro &b = d.libro[libros.T(r, "Documento") + "/" + libros.T(r, "Tipo documento") +
                       (compras ? "/" + libros.T(r, "Id") : QString())];
    b.hay = true;
    for (const QString &c : impuestoLibro) b.impuesto += std::fabs(libros.N(r, c.toUtf8().constData()));
    for (const QString &c : baseLibro) b.base += std::fabs(libros.N(r, c.toUtf8().constData()));
  }
  return d;
}

// The returns `lista` of `origen`, walked in the order they were made: a return saved with its
// credit before its money (`adeudado`: what its source still owed just before it) has as its
// credit part what the source still owed, up to what its total leaves after its share of the
// retention withheld on the source itself; the header's discount, freight and tax and the book
// row's base and tax summed so far lie within a cent of their share of the source (unless the
// source has a note booked by hand, `notaEnLibro`). Gives what they gave back, by part.
Partes DevueltoEnOrden(const Liquidaciones &d, const QString &origen, const QStringList &lista,
                       const std::map<QString, double> &adeudado, bool notaEnLibro, bool desgloseTecleado,
                       QList<Violacion> &v) {
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const bool compras = d.compras;
  const char *cab = d.cab;
  const Tabla &h = d.h;
  const QVariantList &o = d.encabezados.at(origen);
  const Motor todo = En(d.motor, origen);
  const Libro libroOrigen = En(d.libro, origen);
  Partes devuelto;
  Motor hasta;
  Libro libroHasta;
  std::map<QString, double> suma;
  // The retention withheld on the source itself goes back first, each return its rounded share
  // (by the totals) of all returned so far less what the earlier ones took.
  const double totalOrigen = std::fabs(h.N(o, "Total Operación")), retencionPropia = std::fabs(h.N(o, "Retención"));
  const auto propiaHasta = [&](double devueltoTotal) {
    if (totalOrigen <= 0) return 0.0;
    return devueltoTotal >= totalOrigen - 0.001 ? retencionPropia
                                                : RedondearDosDecimales(retencionPropia * devueltoTotal / totalOrigen);
  };
  double totalAntes = 0;
  for (const QString &dev : lista) {
    const QVariantList &r = d.encabezados.at(dev);
    const double totalDevolucion = std::fabs(h.N(r, "Total Operación"));
    if (const auto antes = adeudado.find(dev); antes != adeudado.end()) {
      const double suya = propiaHasta(totalAntes + totalDevolucion) - propiaHasta(totalAntes);
      const double esperado = std::max(0.0, std::min(antes->second, totalDevolucion - suya));
      if (std::fabs(std::fabs(h.N(r, "Crédito")) - esperado) > 0.011)
        mal("orden", QString::fromLatin1(cab) + " " + dev + " de " + origen + ": crédito " + Cifra(h.N(r, "Crédito")) +
                         ", su origen debía " + Cifra(antes->second) + " y su total " + Cifra(totalDevolucion) +
                         " menos su retención propia " + Cifra(suya) + " deja " +
                         Cifra(totalDevolucion - suya) + " (efectivo " + Cifra(h.N(r, "Efectivo")) + ", cheque " +
                         Cifra(h.N(r, "Cheque")) + ", retención " + Cifra(h.N(r, "Retención")) + ")");
    }
    totalAntes += totalDevolucion;
    devuelto.efectivo += std::fabs(h.N(r, "Efectivo"));
    devuelto.cheque += std::fabs(h.N(r, "Cheque"));
    if (!compras) devuelto.tarjeta += std::fabs(h.N(r, "Tarjeta"));
    devuelto.retencion += std::fabs(h.N(r, "Retención"));
    devuelto.credito += std::fabs(h.N(r, "Crédito"));
    devuelto.concedido += compras ? std::fabs(h.N(r, "Contado")) - std::fabs(h.N(r, "Efectivo")) - std::fabs(h.N(r, "Cheque"))
                                  : En(d.concedidoEnCaja, dev);
    // The figures so far, each within a cent of its share of the source.
    const Motor m = En(d.motor, dev);
    hasta.bienes += m.bienes;
    hasta.lineas += m.lineas;
    hasta.impuesto += m.impuesto;
    hasta.incluido += m.incluido;
    hasta.fiscal += m.fiscal;
    // The discount and the freight are shared by the units' exact goods, which part from the goods'
    // cents by up to half a cent a line: a freight five times its goods, five times that.
    const auto porLosBienes = [&](double figura) {
      return todo.bienes > 0 ? std::fabs(figura) * 0.005 * hasta.lineas / todo.bienes : 0.0;
    };
    const auto proporcion = [&](const QString &que, double sumado, double figura, double ahora, double total,
                                double holgura = 0) {
      // A return that typed its discount or freight took its own figures, less than its shares;
      // the order check holds the others.
      if (desgloseTecleado) return;
      const double esperado = total == 0 ? figura : RedondearDosDecimales(figura * std::min(1.0, ahora / total));
      if (std::fabs(sumado - esperado) > 0.011 + holgura)
        mal("proporcion", QString::fromLatin1(cab) + " " + origen + " " + que + " devuelto " + Cifra(sumado) + " hasta " +
                              dev + ", su parte " + Cifra(esperado) + " (" + Cifra(ahora) + " de " + Cifra(total) +
                              ") de " + Cifra(figura));
    };
    const auto figura = [&](const char *c) { return h.N(r, c); };
    const auto deOrigen = [&](const char *c) { return h.N(o, c); };
    const auto acumular = [&](const char *c, double x) { return suma[QString::fromUtf8(c)] += x; };
    proporcion("\"Descuento\"", acumular("Descuento", figura("Descuento")), deOrigen("Descuento"), hasta.bienes, todo.bienes,
               porLosBienes(deOrigen("Descuento")));
    proporcion("\"Flete\"", acumular("Flete", figura("Flete")), deOrigen("Flete"), hasta.bienes, todo.bienes,
               porLosBienes(deOrigen("Flete")));
    if (!compras) {
      proporcion("\"Impuesto\"", acumular("Impuesto", figura("Impuesto")), deOrigen("Impuesto"), hasta.impuesto, todo.impuesto);
      proporcion("el impuesto incluido",
                 acumular("incluido", figura("Total Factura") - figura("Total Factura Sin Imp.")),
                 deOrigen("Total Factura") - deOrigen("Total Factura Sin Imp."), hasta.incluido, todo.incluido);
      proporcion("\"Impuesto fiscal\"", acumular("Impuesto fiscal", figura("Impuesto fiscal")), deOrigen("Impuesto fiscal"),
                 hasta.fiscal, todo.fiscal);
    }
    // The book row follows its header: a sale's base and tax are its header's; a purchase's
    // tax goes with its base, as the source's did.
    // (A source with a note booked by hand: its returns book less than their headers; the book
    // is held to what it nets to, LibroNeto.)
    if (d.libro.count(dev) && libroOrigen.hay && !notaEnLibro) {
      const Libro &b = d.libro.at(dev);
      libroHasta.impuesto += b.impuesto;
      libroHasta.base += b.base;
      if (!compras && (!Igual(b.base, std::fabs(figura("Base imponible"))) || !Igual(b.impuesto, std::fabs(figura("Impuesto fiscal")))))
        mal("proporcion", "TRLIBROS " + dev + " base " + Cifra(b.base) + " impuesto " + Cifra(b.impuesto) + ", su encabezado " +
                              Cifra(figura("Base imponible")) + " / " + Cifra(figura("Impuesto fiscal")));
      if (compras)
        proporcion("impuesto del libro", libroHasta.impuesto, libroOrigen.impuesto, libroHasta.base, libroOrigen.base);
    }
  }
  return devuelto;
}

// What the returns of `origen` gave back (`devuelto`) within how it was settled, in each part;
// all of it once the source is back whole (`completo`), its balance then nothing.
void DevueltoDentroDeLoLiquidado(const Liquidaciones &d, const QString &origen, const Partes &devuelto, bool completo,
                                 QList<Violacion> &v) {
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const Tabla &h = d.h;
  const QVariantList &o = d.encabezados.at(origen);
  Partes de = En(d.recibido, origen);
  de.efectivo += std::fabs(h.N(o, "Efectivo"));
  de.cheque += std::fabs(h.N(o, "Cheque"));
  if (!d.compras) de.tarjeta += std::fabs(h.N(o, "Tarjeta"));
  de.retencion += std::fabs(h.N(o, "Retención"));
  de.credito = std::fabs(h.N(o, "Crédito"));
  const struct {
    const char *que;
    double suma, tope;
    bool todo;
  } partes[] = {{"en efectivo", devuelto.efectivo, de.efectivo, false},
                {"en cheque", devuelto.cheque, de.cheque, false},
                {"en tarjeta", devuelto.tarjeta, de.tarjeta, false},
                {"en dinero", devuelto.Dinero(), de.Dinero(), true},
                {"en retención", devuelto.retencion, de.retencion, true},
                {"de lo concedido", devuelto.concedido, de.concedido, true},
                {"a crédito", devuelto.credito, de.credito, false}};
  for (const auto &p : partes)
    if (p.suma > p.tope + 0.001 || p.suma < -0.001 || (completo && p.todo && !Igual(p.suma, p.tope)))
      mal("devuelto", QString::fromLatin1(d.cab) + " " + origen + " devuelto " + p.que + " " + Cifra(p.suma) + " de " +
                          Cifra(p.tope) + (completo ? " (devuelto todo)" : ""));
  if (completo && d.saldo.count(origen) && !Igual(d.saldo.at(origen), 0))
    mal("devuelto", QString::fromLatin1(d.cab) + " " + origen + " devuelto todo con saldo " + Cifra(d.saldo.at(origen)));
}

// How the returns of each source gave it back, held to how the source was settled: the money in
// each kind (its own and what its account payments paid in it), the retention (its own and what
// its account payments withheld), what was granted on it and never paid (the account payments'
// prompt-payment discounts and the notes entered on it by hand, taken back as a sales return's
// cash-register "Dcto. Pronto Pago" or a purchase return's "Contado" beyond its money) and the
// credit part: each summed over its returns within what the source holds of it, and all of each
// once the source is back whole, its balance then nothing. And at every return, in the order
// they were made, the header's discount, freight and tax and the book row's base and tax summed
// so far within a cent of their share of the source (the goods' share for the discount and the
// freight, the lines' tax and base for the tax and the base), so that no return takes the
// source's discount or freight ahead of its goods. And at each return saved with its credit
// before its money (`adeudado`: what its source still owed just before it), its credit part is
// what the source still owed, up to what its total leaves after its share of the retention
// withheld on the source itself: credit comes before any money goes back.
QList<Violacion> PartesDeLasDevoluciones(const Foto &f, bool compras, const std::map<QString, QString> &origenDe,
                                        const QSet<QString> &completos, const std::map<QString, double> &adeudado,
                                        const QSet<QString> &desgloseDevuelto) {
  QList<Violacion> v;
  const Liquidaciones d = LeerLiquidaciones(f, compras, origenDe);
  // Each source's returns in the order they were made.
  std::map<QString, QStringList> devolucionesDe;
  for (const auto &[devolucion, origen] : origenDe)
    if (d.encabezados.count(devolucion) && d.encabezados.count(origen)) devolucionesDe[origen] << devolucion;
  const QSet<QString> notasEnLibro = ConNotasEnLibro(f, compras);
  for (auto &[origen, lista] : devolucionesDe) {
    std::sort(lista.begin(), lista.end(), [](const QString &a, const QString &b) {
      return a.section('/', 0, 0).toLongLong() < b.section('/', 0, 0).toLongLong();
    });
    const Partes devuelto =
        DevueltoEnOrden(d, origen, lista, adeudado, notasEnLibro.contains(origen), desgloseDevuelto.contains(origen), v);
    DevueltoDentroDeLoLiquidado(d, origen, devuelto, completos.contains(origen), v);
  }
  return v;
}

// What a sales (`cab` TRVTAS, `lin` TRIVTAS, `carga` "Cargado de") or purchase (TRCMPS, TRICMPS,
// "Carga de") document's returns gave back, held to what was paid: each figure of a line, of a
// header and of a book row, summed over the returns of its source, never above the source's, and
// equal to it, to the cent, once all of the source has come back; a line's figures at every
// return within a cent of the rounded share of all its units returned so far (so that n returns
// never drift n cents); each returned line at its source's tax; and how the returns gave it back
// held to how it was settled (PartesDeLasDevoluciones).
QList<Violacion> Devoluciones(const Foto &f, const char *cab, const char *lin, const char *carga,
                              const std::map<QString, double> &adeudado, const QSet<QString> &aPrecioTecleado,
                              const QSet<QString> &desgloseDevuelto = {}) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const bool compras = QByteArray(cab) == "TRCMPS";
  const QString tipoDevolucion = compras ? "DVC" : "DEV";
  const Tabla &h = f[cab], &l = f[lin], &libros = f["TRLIBROS"];
  // A purchase's number is its provider's: the provider is part of its key.
  const auto clave = [compras](const Tabla &t, const QVariantList &r, const char *doc, const char *tipo) {
    return t.T(r, doc) + "/" + t.T(r, tipo) + (compras ? "/" + t.T(r, "Proveedor") : QString());
  };
  const QString cDoc = QString::fromLatin1(carga) + " documento", cTipo = QString::fromLatin1(carga) + " tipo documento",
                cOrden = QString::fromLatin1(carga) + " orden";
  const QStringList columnasLinea = compras ? QStringList{"Total", "Impuesto", "Base imponible", "Impuesto fiscal"}
                                            : QStringList{"Total", "Total Sin Imp.", "Impuesto", "Base imponible",
                                                          "Impuesto fiscal", "Descuento"};
  const QStringList columnasEncabezado =
      compras ? QStringList{"Total Items", "Descuento", "Flete", "Total Factura", "Impuesto", "Total Operación"}
              : QStringList{"Total Items", "Descuento", "Flete", "Total Factura", "Total Factura Sin Imp.", "Impuesto",
                            "Total Operación"};
  const QStringList columnasLibro =
      compras ? QStringList{"Total con impuesto", "Total sin impuesto", "Sin derecho a credito", "Base imp. p. nacional",
                            "Impuesto p. nacional", "Base imp. p. importación", "Impuesto p. importación"}
              : QStringList{"Total con impuesto", "Total sin impuesto", "Base imp. contribuyente",
                            "Impuesto contribuyente", "Base imp. no contrib.", "Impuesto no contrib."};
  const auto n = [](const Tabla &t, const QVariantList &r, const QString &c) {
    const int i = t.Col(c.toUtf8().constData());
    return i < 0 ? 0.0 : r.at(i).toDouble();
  };

  std::map<QString, QVariantList> lineas, encabezados;
  std::map<QString, QList<QString>> lineasDe;  // a source's lines
  for (const QVariantList &r : l.filas) {
    const QString k = clave(l, r, "Documento", "Tipo documento") + "|" + l.T(r, "Orden");
    lineas[k] = r;
    lineasDe[clave(l, r, "Documento", "Tipo documento")] << k;
  }
  for (const QVariantList &r : h.filas) encabezados[clave(h, r, "Documento", "Tipo documento")] = r;

  // The returns' lines in the order they were made.
  QList<QVariantList> devueltas;
  for (const QVariantList &r : l.filas)
    if (l.T(r, "Tipo documento") == tipoDevolucion) devueltas << r;
  std::stable_sort(devueltas.begin(), devueltas.end(), [&l](const QVariantList &a, const QVariantList &b) {
    return std::make_pair(l.T(a, "Documento"), l.N(a, "Orden")) < std::make_pair(l.T(b, "Documento"), l.N(b, "Orden"));
  });
  struct Acumulado {
    double cantidad = 0;
    std::map<QString, double> suma;
  };
  std::map<QString, Acumulado> porLinea;
  std::map<QString, QString> origenDe;  // a return's source
  for (const QVariantList &r : devueltas) {
    const QString devolucion = clave(l, r, "Documento", "Tipo documento");
    const QString origen = l.T(r, cDoc.toUtf8().constData()) + "/" + l.T(r, cTipo.toUtf8().constData()) +
                           (compras ? "/" + l.T(r, "Proveedor") : QString());
    const QString linea = origen + "|" + l.T(r, cOrden.toUtf8().constData());
    const auto fuente = lineas.find(linea);
    if (fuente == lineas.end()) {
      mal("devolucion", QString::fromLatin1(lin) + " " + devolucion + " sin línea de origen " + linea);
      continue;
    }
    origenDe[devolucion] = origen;
    const QVariantList &o = fuente->second;
    // The tax the source charged comes back, whatever the customer's class is today.
    if (!Igual(l.N(r, "% Impuesto"), l.N(o, "% Impuesto")) || l.T(r, "Tipo impuesto") != l.T(o, "Tipo impuesto"))
      mal("impuesto", QString::fromLatin1(lin) + " " + devolucion + " " + l.T(r, "Id Producto") + " devuelto al " +
                          Cifra(l.N(r, "% Impuesto")) + " % " + l.T(r, "Tipo impuesto") + ", vendido al " +
                          Cifra(l.N(o, "% Impuesto")) + " % " + l.T(o, "Tipo impuesto") + " (" + linea + ")");
    const double cantidadOrigen = l.N(o, "Cantidad");
    if (cantidadOrigen <= 0) continue;
    Acumulado &a = porLinea[linea];
    a.cantidad += l.N(r, "Cantidad");
    if (a.cantidad > cantidadOrigen + 1e-6)
      mal("devolucion", QString::fromLatin1(lin) + " " + linea + " devueltas " + Cifra(a.cantidad) + " de " +
                            Cifra(cantidadOrigen));
    const bool completa = std::fabs(a.cantidad - cantidadOrigen) < 0.005;
    for (const QString &c : columnasLinea) {
      const double pagado = n(l, o, c), suma = (a.suma[c] += n(l, r, c));
      const double parte = RedondearDosDecimales(pagado * std::min(1.0, a.cantidad / cantidadOrigen));
      QString falla;
      if (std::fabs(suma) > std::fabs(pagado) + 0.001) falla = "por encima de";
      // Given back at a price typed again below it, the line gives back at most what it was paid.
      else if (aPrecioTecleado.contains(origen)) continue;
      else if (completa && !Igual(suma, pagado)) falla = "devuelta toda, distinto de";
      else if (std::fabs(suma - parte) > 0.011) falla = QStringLiteral("(su parte %1) tras %2 unidades, de").arg(Cifra(parte), Cifra(a.cantidad));
      if (!falla.isEmpty())
        mal("devolucion", QString::fromLatin1(lin) + " " + linea + " " + l.T(o, "Id Producto") + " \"" + c +
                              "\" devuelto " + Cifra(suma) + " " + falla + " " + Cifra(pagado) + " (hasta " +
                              devolucion + ")");
    }
  }

  // The documents: a source is back whole once each of its lines is.
  std::map<QString, std::map<QString, double>> porOrigen, libroPorOrigen;
  std::map<QString, QString> claseLibro;
  std::map<QString, QList<QVariantList>> filasLibro;
  for (const QVariantList &r : libros.filas)
    filasLibro[libros.T(r, "Documento") + "/" + libros.T(r, "Tipo documento") + (compras ? "/" + libros.T(r, "Id") : QString())] << r;
  for (const auto &[devolucion, origen] : origenDe) {
    const auto e = encabezados.find(devolucion);
    if (e == encabezados.end()) continue;
    for (const QString &c : columnasEncabezado) porOrigen[origen][c] += n(h, e->second, c);
    for (const QVariantList &b : filasLibro[devolucion]) {
      for (const QString &c : columnasLibro) libroPorOrigen[origen][c] += std::fabs(n(libros, b, c));
      const auto fuente = filasLibro.find(origen);
      if (fuente != filasLibro.end() && !fuente->second.isEmpty() &&
          libros.T(b, "Tipo impuesto") != libros.T(fuente->second.first(), "Tipo impuesto"))
        mal("impuesto", "TRLIBROS " + devolucion + " clase " + libros.T(b, "Tipo impuesto") + ", su origen " + origen +
                            " " + libros.T(fuente->second.first(), "Tipo impuesto"));
    }
  }
  QSet<QString> completos;
  const QSet<QString> notasEnLibro = ConNotasEnLibro(f, compras);
  for (const auto &[origen, sumas] : porOrigen) {
    const auto e = encabezados.find(origen);
    if (e == encabezados.end()) continue;
    bool completo = true;
    for (const QString &k : lineasDe[origen]) {
      const double q = l.N(lineas[k], "Cantidad");
      if (q > 0 && !(porLinea.count(k) && std::fabs(porLinea[k].cantidad - q) < 0.005)) completo = false;
    }
    // Given back at a price typed again below the one it was sold at, it is never all back.
    if (aPrecioTecleado.contains(origen)) completo = false;
    if (completo) completos << origen;
    const auto comparar = [&](const char *que, const QString &c, double suma, double pagado) {
      // A discount typed above its share takes more off than the source's share of it.
      if (c == "Descuento" && desgloseDevuelto.contains(origen)) return;
      if (suma > std::fabs(pagado) + 0.001 || (completo && !Igual(suma, std::fabs(pagado))))
        mal("devolucion", QString::fromLatin1(que) + " " + origen + " \"" + c + "\" devuelto " + Cifra(suma) + " de " +
                              Cifra(pagado) + (completo ? " (devuelto todo)" : ""));
    };
    for (const QString &c : columnasEncabezado) comparar(cab, c, sumas.at(c), n(h, e->second, c));
    // A source with a note booked by hand stands at less in the book: LibroNeto holds its returns.
    const auto fuente = filasLibro.find(origen);
    if (fuente != filasLibro.end() && !fuente->second.isEmpty() && !notasEnLibro.contains(origen))
      for (const QString &c : columnasLibro) comparar("TRLIBROS", c, libroPorOrigen[origen][c], n(libros, fuente->second.first(), c));
  }
  v << PartesDeLasDevoluciones(f, compras, origenDe, completos, adeudado, desgloseDevuelto);
  v << LibroNeto(f, compras, origenDe, completos);
  return v;
}

// Each purchase as each sale: its header equals its lines, its parts add up, its payable is its
// credit part (a return's debit note likewise), its book row is its header.
QList<Violacion> ComprasCuadran(const Foto &f) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const Tabla &h = f["TRCMPS"], &l = f["TRICMPS"], &cxp = f["TRCXP"], &libros = f["TRLIBROS"];
  const auto clave = [](const Tabla &t, const QVariantList &r) {
    return t.T(r, "Documento") + "/" + t.T(r, "Tipo documento") + "/" + t.T(r, "Proveedor");
  };
  std::map<QString, double> lineas, cuenta, libro;
  const QSet<QString> notasEnLibro = ConNotasEnLibro(f, true);
  for (const QVariantList &r : l.filas) lineas[clave(l, r)] += l.N(r, "Total");
  // A purchase's payable is its own row; a return's debit note names the purchase it lowers and,
  // in its concept, the return.
  std::map<QString, double> notas;
  std::map<QString, QString> numeroNota;
  for (const QVariantList &r : cxp.filas) {
    if (cxp.T(r, "Tipo documento") == "FCM" && cxp.T(r, "Documento cancelado") == cxp.T(r, "Documento"))
      cuenta[clave(cxp, r)] += cxp.N(r, "Monto total");
    if (cxp.T(r, "Tipo documento") == "NDB") {
      const QString devolucion = cxp.T(r, "Concepto").section(' ', -1) + "/" + cxp.T(r, "Proveedor");
      notas[devolucion] += cxp.N(r, "Monto total");
      numeroNota[devolucion] = cxp.T(r, "Documento");
    }
  }
  for (const QVariantList &r : libros.filas)
    if (ValorSubSistema(libros.T(r, "Sub sistema")) == ValorSubSistema("CMP"))
      libro[libros.T(r, "Documento") + "/" + libros.T(r, "Tipo documento") + "/" + libros.T(r, "Id")] +=
          libros.N(r, "Total con impuesto");
  for (const QVariantList &r : h.filas) {
    const QString k = clave(h, r), tipo = h.T(r, "Tipo documento");
    if (h.T(r, "Status") == "T" || (tipo != "FCM" && tipo != "DVC")) continue;
    const double items = h.N(r, "Total Items"), total = h.N(r, "Total Operación");
    if (!Igual(items, lineas[k]))
      mal("encabezado", "TRCMPS " + k + " \"Total Items\" " + Cifra(items) + " líneas " + Cifra(lineas[k]));
    const double factura = items - h.N(r, "Descuento") + h.N(r, "Flete");
    if (!Igual(h.N(r, "Total Factura"), factura))
      mal("encabezado", "TRCMPS " + k + " \"Total Factura\" " + Cifra(h.N(r, "Total Factura")) + " de sus partes " + Cifra(factura));
    if (!Igual(total, h.N(r, "Total Factura") + h.N(r, "Impuesto")))
      mal("encabezado", "TRCMPS " + k + " \"Total Operación\" " + Cifra(total) + " factura + impuesto " +
                            Cifra(h.N(r, "Total Factura") + h.N(r, "Impuesto")));
    const double contado = h.N(r, "Contado"), credito = h.N(r, "Crédito"), retencion = h.N(r, "Retención");
    // "Contado" holds the money and, on a return, what it took back of what was granted.
    const double dinero = h.N(r, "Efectivo") + h.N(r, "Cheque");
    if (!Igual(contado + credito + retencion, total))
      mal("pago", "TRCMPS " + k + " contado " + Cifra(contado) + " + crédito " + Cifra(credito) + " + retención " +
                      Cifra(retencion) + " total " + Cifra(total));
    if (tipo == "DVC" ? contado < dinero - 0.001 : !Igual(contado, dinero))
      mal("pago", "TRCMPS " + k + " contado " + Cifra(contado) + ", efectivo + cheque " + Cifra(dinero));
    const double enCuenta = tipo == "FCM" ? cuenta[k] : notas[h.T(r, "Documento") + "/" + h.T(r, "Proveedor")];
    if (!Igual(enCuenta, credito))
      mal("cuentas", "TRCMPS " + k + " en cuenta " + Cifra(enCuenta) + ", crédito " + Cifra(credito));
    if (tipo == "DVC" && credito > 0 && h.T(r, "Número nota débito") != numeroNota[h.T(r, "Documento") + "/" + h.T(r, "Proveedor")])
      mal("nota debito", "TRCMPS " + k + " sin el número de su nota de débito " +
                             numeroNota[h.T(r, "Documento") + "/" + h.T(r, "Proveedor")] + ": \"" +
                             h.T(r, "Número nota débito") + "\"");
    // A return of a source with a note booked by hand books less than its total (LibroNeto).
    if (!Igual(std::fabs(libro[k]), total) && !(tipo == "DVC" && notasEnLibro.contains(OrigenDeDevolucion(h, r, true))))
      mal("libro", "TRCMPS " + k + " libro " + Cifra(libro[k]) + " total " + Cifra(total));
  }
  return v;
}

// An invoice is a new fiscal document: each line's tax is its product's rate, or none for a
// customer exempt on the invoice's date (`clases`: each document's customer class when it was
// saved).
QList<Violacion> ImpuestoDeLaClase(const Foto &f, const std::map<QString, QString> &clases) {
  QList<Violacion> v;
  const Tabla &l = f["TRIVTAS"], &inv = f["TBINVENT"];
  std::map<QString, double> tasa;
  for (const QVariantList &r : inv.filas)
    tasa[inv.T(r, "Id")] = inv.T(r, "Exento de Impuesto") == "T" || inv.T(r, "Exento de Impuesto") == "true" ? 0 : inv.N(r, "Impuesto");
  for (const QVariantList &r : l.filas) {
    const QString tipo = l.T(r, "Tipo documento");
    if (tipo != "FCN" && tipo != "FCR") continue;
    const QString k = l.T(r, "Documento") + "/" + tipo;
    const auto c = clases.find(k);
    if (c == clases.end()) continue;
    const double esperada = c->second == "EX" ? 0 : tasa[l.T(r, "Id Producto")];
    if (!Igual(l.N(r, "% Impuesto"), esperada))
      v << Violacion{"impuesto", "TRIVTAS " + k + " " + l.T(r, "Id Producto") + " al " + Cifra(l.N(r, "% Impuesto")) +
                                     " %, su cliente " + c->second + " el día de la factura: " + Cifra(esperada) + " %"};
  }
  return v;
}

// What the player typed that the stored rows must keep: the retention accepted in each payment
// dialog, and what each source still owed before a return saved with its credit first.
struct Tecleado {
  std::map<QString, double> retenciones, adeudado;
  // The discount and the freight typed in each saved sale's payment (its percent boxes passed
  // through with Tab).
  std::map<QString, std::pair<double, double>> desglose;
  // The sales given back at a price typed again below the one they were sold at: their returns
  // give back at most what was paid, no longer all of it.
  QSet<QString> aPrecioTecleado;
  // The sales whose returns typed their discount or freight: those gave back less than their
  // shares (more off, less freight), and the sale is never all back either.
  QSet<QString> desgloseDevuelto;
};

// How many of the cases the checks above look for a run saved: a retention typed as 0 at the
// desk, at the till and on a purchase; a hand note on a sale and on a purchase, booked and not,
// before its returns; a sale and a purchase from a hundred million up, one of exactly the bound;
// a return saved with its credit first; a return's price typed above its source line's (refused)
// and one below it (saved); a sale paid whole in several parts through the account; a sale's returns
// played again in another order; a sale given back whole after a prompt-payment discount was
// granted on it, its returns taking that back.
struct Jugado {
  int ceroFactura = 0, ceroCaja = 0, ceroCompra = 0;
  int notaVentaEnLibro = 0, notaVentaFuera = 0, notaCompraEnLibro = 0, notaCompraFuera = 0;
  int ventaGrande = 0, compraGrande = 0, alLimite = 0;
  int creditoPrimero = 0;
  int notaVentaEntreDevoluciones = 0, notaCompraEntreDevoluciones = 0;
  int porcentajePasado = 0, textoDeMas = 0;
  int precioRechazado = 0, precioMenor = 0;
  int pagadaEnPartes = 0, permutadas = 0;
  int concedidoDevuelto = 0;
  int desgloseRechazado = 0, desgloseDevuelto = 0;
  int retencionEnDinero = 0;
  // Each case with its name and count.
  QList<QPair<const char *, int>> Casos() const {
    return {{"retención 0 en factura", ceroFactura},      {"retención 0 en caja", ceroCaja},
            {"retención 0 en compra", ceroCompra},        {"nota de venta en el libro", notaVentaEnLibro},
            {"nota de venta fuera del libro", notaVentaFuera}, {"nota de compra en el libro", notaCompraEnLibro},
            {"nota de compra fuera del libro", notaCompraFuera}, {"venta grande", ventaGrande},
            {"compra grande", compraGrande},              {"al límite", alLimite},
            {"devolución con su crédito primero", creditoPrimero},
            {"nota de venta entre devoluciones", notaVentaEntreDevoluciones},
            {"nota de compra entre devoluciones", notaCompraEntreDevoluciones},
            {"casilla de porcentaje pasada con Tab", porcentajePasado},
            {"texto de un carácter más que su campo", textoDeMas},
            {"precio de devolución sobre el de origen", precioRechazado},
            {"devolución a un precio menor", precioMenor},
            {"venta pagada entera en partes", pagadaEnPartes},
            {"devoluciones en otro orden", permutadas},
            {"devuelta entera recuperando lo concedido", concedidoDevuelto},
            {"descuento de devolución bajo su parte", desgloseRechazado},
            {"descuento y flete tecleados en devoluciones en otro orden", desgloseDevuelto},
            {"retención de devolución dada en dinero", retencionEnDinero}};
  }
  void operator+=(const Jugado &o) {
    ceroFactura += o.ceroFactura;
    ceroCaja += o.ceroCaja;
    ceroCompra += o.ceroCompra;
    notaVentaEnLibro += o.notaVentaEnLibro;
    notaVentaFuera += o.notaVentaFuera;
    notaCompraEnLibro += o.notaCompraEnLibro;
    notaCompraFuera += o.notaCompraFuera;
    ventaGrande += o.ventaGrande;
    compraGrande += o.compraGrande;
    alLimite += o.alLimite;
    creditoPrimero += o.creditoPrimero;
    notaVentaEntreDevoluciones += o.notaVentaEntreDevoluciones;
    notaCompraEntreDevoluciones += o.notaCompraEntreDevoluciones;
    porcentajePasado += o.porcentajePasado;
    textoDeMas += o.textoDeMas;
    precioRechazado += o.precioRechazado;
    precioMenor += o.precioMenor;
    pagadaEnPartes += o.pagadaEnPartes;
    permutadas += o.permutadas;
    concedidoDevuelto += o.concedidoDevuelto;
    desgloseRechazado += o.desgloseRechazado;
    desgloseDevuelto += o.desgloseDevuelto;
    retencionEnDinero += o.retencionEnDinero;
  }
};

QString Pesos(long long centavos) { return QString::number(DesdeCentavos(centavos), 'f', 2); }

// Parts add up to their whole: a document settled whole through its account (a receivable or a
// payable), by payments, notes entered by hand (booked or not) and its returns' notes, in any
// order, has their net and tax equal its own, to the cent: a return's note is a part of its source
// like any other. A non-contributor's parts keep no tax part: their net alone adds up to the whole.
QList<Violacion> PagadasEnPartes(const Foto &f) {
  QList<Violacion> v;
  for (const bool compras : {false, true}) {
    const Tabla &t = f[compras ? "TRCXP" : "TRCXC"];
    const auto llave = [&](const QVariantList &r, const char *doc, const char *tipo) {
      return t.T(r, doc) + "/" + t.T(r, tipo) + (compras ? "/" + t.T(r, "Proveedor") : QString());
    };
    // By document: the net and tax of its contributor parts, then the net and tax of the others.
    std::map<QString, std::array<long long, 4>> partes;
    QSet<QString> conAlza;
    for (const QVariantList &r : t.filas) {
      const QString k = llave(r, "Documento cancelado", "Tipo documento cancelado");
      if (k == llave(r, "Documento", "Tipo documento") || t.T(r, "Documento cancelado").isEmpty()) continue;
      // A note that raises what a document owes is no part of it.
      if (t.T(r, "Tipo documento") == (compras ? "NCR" : "NDB")) conAlza << k;
      const int de = compras || t.T(r, "Tipo impuesto") == "CN" ? 0 : 2;
      partes[k][de] += EnCentavos(t.N(r, "Monto neto"));
      partes[k][de + 1] += EnCentavos(t.N(r, "Impuesto"));
    }
    for (const QVariantList &r : t.filas) {
      const QString k = llave(r, "Documento", "Tipo documento");
      if (k != llave(r, "Documento cancelado", "Tipo documento cancelado")) continue;
      if (!(t.N(r, "Monto total") > 0) || EnCentavos(t.N(r, "Saldo")) != 0 || conAlza.contains(k) || !partes.count(k)) continue;
      const long long neto = EnCentavos(t.N(r, "Monto neto")), impuesto = EnCentavos(t.N(r, "Impuesto"));
      const auto &[netoCN, impuestoCN, netoOtros, impuestoOtros] = partes[k];
      // Contributor parts alone split as the document does; a non-contributor's net is its whole,
      // and a document whose customer changed class between its parts is held to its total.
      const bool cuadra = netoOtros == 0 && impuestoOtros == 0 ? netoCN == neto && impuestoCN == impuesto
                          : netoCN == 0 && impuestoCN == 0     ? netoOtros == neto + impuesto && impuestoOtros == 0
                                                               : netoCN + impuestoCN + netoOtros + impuestoOtros == neto + impuesto &&
                                                                     impuestoOtros == 0;
      if (!cuadra)
        v << Violacion{"pagos", QString::fromLatin1(compras ? "TRCXP " : "TRCXC ") + k + " pagado entero: neto " +
                                    Pesos(netoCN + netoOtros) + " e impuesto " + Pesos(impuestoCN + impuestoOtros) +
                                    " de sus partes (de no contribuyente " + Pesos(netoOtros) + " y " + Pesos(impuestoOtros) +
                                    "), el suyo " + Pesos(neto) + " y " + Pesos(impuesto)};
    }
  }
  return v;
}

// A cash row's money (or several summed) as its figures without tax follow it: its net, tax and
// total, its cash and its credit (a return's with what it took back of what was granted, as the
// cash closing prints it), and its "Contado sin Impuesto" and "Crédito sin Impuesto".
struct CajaSin {
  long long neto = 0, impuesto = 0, total = 0;
  std::array<long long, 2> dinero{}, sin{};
  // A return's: whether it is the one with which its source's returns gave back all the source
  // holds of that kind, and then what nets the source's figure without tax with the earlier ones'.
  std::array<bool, 2> completa{};
  std::array<long long, 2> salda{};
  CajaSin &operator+=(const CajaSin &o) {
    neto += o.neto, impuesto += o.impuesto, total += o.total;
    for (int i = 0; i < 2; ++i) dinero[i] += o.dinero[i], sin[i] += o.sin[i];
    return *this;
  }
  // Each kind less its share of the row's own tax, part x net / (net + tax) in whole cents; the
  // credit's what the cash's leaves of the net when the two are the whole row.
  std::array<long long, 2> Propios() const {
    std::array<long long, 2> p{};
    for (int i = 0; i < 2; ++i) p[i] = neto == 0 ? dinero[i] : neto + impuesto == 0 ? 0 : ProporcionExacta(dinero[i], neto, neto + impuesto);
    if (dinero[0] != 0 && dinero[1] != 0 && dinero[0] + dinero[1] == total) p[1] = neto - p[0];
    return p;
  }
  bool MismoDinero(const CajaSin &o) const {
    return neto == o.neto && impuesto == o.impuesto && total == o.total && dinero == o.dinero;
  }
};
const char *const kColumnasSin[] = {"Contado sin Impuesto", "Crédito sin Impuesto"};
// One row of TRCAJDIA as CajaSin reads it.
CajaSin CajaSinDeFila(const Tabla &c, const QVariantList &r) {
  CajaSin x;
  x.neto = EnCentavos(c.N(r, "Monto Sin Impuesto"));
  x.impuesto = EnCentavos(c.N(r, "Impuesto"));
  x.total = EnCentavos(c.N(r, "Monto Total"));
  x.dinero = {EnCentavos(c.N(r, "Contado")),
              EnCentavos(c.N(r, "Crédito")) + (c.T(r, "Tipo documento") == "DEV" ? EnCentavos(c.N(r, "Dcto. Pronto Pago")) : 0)};
  x.sin = {EnCentavos(c.N(r, kColumnasSin[0])), EnCentavos(c.N(r, kColumnasSin[1]))};
  return x;
}

// The cash rows of the sales returns of each invoice ("number/type"), each return's rows summed,
// in the order they were made, with the one that completes each kind marked; the invoices' rows
// in `origenes` when asked for.
std::map<QString, std::vector<std::pair<QString, CajaSin>>> CajasDevueltas(const Foto &f,
                                                                          std::map<QString, CajaSin> *origenesFuera = nullptr) {
  const Tabla &c = f["TRCAJDIA"], &h = f["TRVTAS"];
  QHash<QString, QString> origenDe;
  for (const QVariantList &r : h.filas)
    if (h.T(r, "Tipo documento") == "DEV" && h.T(r, "Status") != "A") origenDe[h.T(r, "Documento")] = OrigenDeDevolucion(h, r, false);
  std::map<QString, CajaSin> origenes, devoluciones;
  for (const QVariantList &r : c.filas) {
    if (ValorSubSistema(c.T(r, "Sub Sistema")) != ValorSubSistema("VTA")) continue;
    const CajaSin x = CajaSinDeFila(c, r);
    (c.T(r, "Tipo documento") == "DEV" ? devoluciones[c.T(r, "Documento")] : origenes[c.T(r, "Documento") + "/" + c.T(r, "Tipo documento")]) += x;
  }
  // Return numbers are given out in order, at one width.
  std::map<QString, std::vector<std::pair<QString, CajaSin>>> r;
  for (const auto &[documento, x] : devoluciones) r[origenDe.value(documento)].emplace_back(documento, x);
  for (auto &[origen, suyas] : r) {
    const auto o = origenes.find(origen);
    const bool factura = origen.endsWith("/FCN") || origen.endsWith("/FCR");
    if (!factura || o == origenes.end() || o->second.total == 0) continue;
    std::array<long long, 2> previo{}, previoSin{};
    for (auto &[documento, x] : suyas) {
      for (int i = 0; i < 2; ++i) {
        x.completa[i] = o->second.dinero[i] != 0 && x.dinero[i] != 0 && previo[i] + x.dinero[i] == o->second.dinero[i];
        x.salda[i] = o->second.sin[i] - previoSin[i];
        previo[i] += x.dinero[i], previoSin[i] += x.sin[i];
      }
    }
  }
  if (origenesFuera) *origenesFuera = std::move(origenes);
  return r;
}

// Every cash row's "Contado sin Impuesto" and "Crédito sin Impuesto" are its own "Contado" and
// "Crédito" less their share of the row's own tax (CajaSin::Propios), a return's as well whatever
// the order of the returns, save the return with which its invoice's returns give back all the
// invoice's row holds of a kind: it takes what nets the invoice's figure with the earlier returns',
// so that the invoice and its returns net in that column.
QList<Violacion> CajaSinImpuesto(const Foto &f) {
  QList<Violacion> v;
  const Tabla &c = f["TRCAJDIA"];
  const auto mal = [&v](const QString &k, int i, const CajaSin &x, long long esperado, const char *cual) {
    v << Violacion{"caja sin impuesto", "TRCAJDIA " + k + " \"" + QString::fromUtf8(kColumnasSin[i]) + "\" " + Pesos(x.sin[i]) +
                                            " junto a " + Pesos(x.dinero[i]) + ", " + QString::fromUtf8(cual) + " " + Pesos(esperado)};
  };
  for (const QVariantList &r : c.filas) {
    if (c.T(r, "Tipo documento") == "DEV" && ValorSubSistema(c.T(r, "Sub Sistema")) == ValorSubSistema("VTA")) continue;
    const CajaSin x = CajaSinDeFila(c, r);
    const auto propios = x.Propios();
    for (int i = 0; i < 2; ++i)
      if (x.sin[i] != propios[i]) mal(c.T(r, "Documento") + "/" + c.T(r, "Tipo documento"), i, x, propios[i], "lo suyo");
  }
  std::map<QString, CajaSin> origenes;
  for (const auto &[origen, suyas] : CajasDevueltas(f, &origenes)) {
    CajaSin todas;
    for (const auto &[documento, x] : suyas) {
      todas += x;
      const auto propios = x.Propios();
      for (int i = 0; i < 2; ++i)
        if (x.sin[i] != (x.completa[i] ? x.salda[i] : propios[i]))
          mal(documento + "/DEV de " + origen, i, x, x.completa[i] ? x.salda[i] : propios[i],
              x.completa[i] ? "lo que salda su origen" : "lo suyo");
    }
    const auto o = origenes.find(origen);
    if (origen.isEmpty() || o == origenes.end()) continue;
    for (int i = 0; i < 2; ++i)
      if (todas.dinero[i] == o->second.dinero[i] && todas.dinero[i] != 0 && todas.sin[i] != o->second.sin[i])
        v << Violacion{"caja sin impuesto", "TRCAJDIA " + origen + " y sus devoluciones dan " + Pesos(todas.dinero[i]) + " de " +
                                                Pesos(o->second.dinero[i]) + " y \"" + QString::fromUtf8(kColumnasSin[i]) + "\" " +
                                                Pesos(todas.sin[i]) + " de " + Pesos(o->second.sin[i])};
  }
  return v;
}

constexpr char kPesadas[] = "TRIVTAS pesadas por \"Ajuste precio\" y \"Ajuste impuesto\"";

// Every column of the returns of the sale `origen` ("number/type") summed over them, in cents: their
// headers', each source line's, their book rows' and their cash rows'; what their lines weigh
// (`kPesadas`) in millionths.

std::map<QString, long long> SumasDeDevoluciones(const Foto &f, const QString &origen) {
  std::map<QString, long long> s;
  const Tabla &h = f["TRVTAS"], &l = f["TRIVTAS"], &libros = f["TRLIBROS"];
  QSet<QString> suyas;
  for (const QVariantList &r : h.filas) {
    if (h.T(r, "Tipo documento") != "DEV" || h.T(r, "Status") == "A" || OrigenDeDevolucion(h, r, false) != origen) continue;
    suyas << h.T(r, "Documento");
    for (const char *c : {"Total Items", "Flete", "Descuento items", "Descuento", "Total Factura", "Total Factura Sin Imp.",
                          "Impuesto", "Total Operación", "Base imponible", "Impuesto fiscal", "Contado", "Crédito", "Efectivo",
                          "Cheque", "Tarjeta", "Retención"})
      s["TRVTAS \"" + QString::fromUtf8(c) + "\""] += EnCentavos(h.N(r, c));
  }
  // The lines as their factors weigh them, net times "Ajuste precio" and the tax their prices hold
  // times "Ajuste impuesto", summed over all the returns' lines: that is what the orders share, not
  // what one line weighs. A return that typed its discount and freight weighs its lines by the
  // sale's factor moved by what it typed apart from its units' exact share, over its goods, and a
  // line's cumulative shares give its odd cent to one return or another by the order: where it
  // falls in the typed return one way and in one that took its shares the other, the line weighs
  // fractions of a cent apart that may round either way (300.945080 or 300.944919), while all the
  // lines so weighed come to the same (421.777557). Nor do the reports' shares of one line make a
  // sum across orders: each return's discount, freight and tax are its cumulative share of the
  // sale's, and it shares them over its own lines, so that the odd cent of a return's tax falls on
  // one line or another by the order (6.86 and 7.63, or 6.85 and 7.64).
  long double pesadas = 0;
  for (const QVariantList &r : l.filas) {
    if (l.T(r, "Tipo documento") != "DEV" || !suyas.contains(l.T(r, "Documento"))) continue;
    const QString linea = "TRIVTAS línea " + l.T(r, "Cargado de orden");
    for (const char *c : {"Total", "Total Sin Imp.", "Impuesto", "Base imponible", "Impuesto fiscal", "Descuento"})
      s[linea + " \"" + QString::fromUtf8(c) + "\""] += EnCentavos(l.N(r, c));
    const long double neto = l.N(r, "Total Sin Imp.");
    pesadas += neto * l.N(r, "Ajuste precio") + (l.N(r, "Total") - neto) * l.N(r, "Ajuste impuesto");
  }
  // In millionths, and held within half a cent: a typed return's lines weigh its figures over its
  // goods, and its goods move by a cent with the order, so the weight summed moves by fractions of
  // a cent (1381.831758 or 1381.831099), and rounded to cents a sum on a half cent (546.925) goes
  // either way. A factor that weighs a line wrong moves it by more.
  s[QLatin1String(kPesadas)] = std::llround(pesadas * 1e6L);
  for (const QVariantList &r : libros.filas) {
    if (libros.T(r, "Tipo documento") != "DEV" || ValorSubSistema(libros.T(r, "Sub sistema")) != ValorSubSistema("VTA") ||
        !suyas.contains(libros.T(r, "Documento")))
      continue;
    for (const char *c : {"Total con impuesto", "Total sin impuesto", "Base imp. contribuyente", "Impuesto contribuyente",
                          "Base imp. no contrib.", "Impuesto no contrib."})
      s["TRLIBROS \"" + QString::fromUtf8(c) + "\""] += EnCentavos(libros.N(r, c));
  }
  // Their cash rows: what they took back of what was granted. Their cash and credit without tax
  // follow each row's own split, which may move with the order (SinImpuestoEnOtroOrden).
  const Tabla &caja = f["TRCAJDIA"];
  for (const QVariantList &r : caja.filas) {
    if (caja.T(r, "Tipo documento") != "DEV" || !suyas.contains(caja.T(r, "Documento"))) continue;
    for (const char *c : {"Dcto. Pronto Pago", "Monto Total"})
      s["TRCAJDIA \"" + QString::fromUtf8(c) + "\""] += EnCentavos(caja.N(r, c));
  }
  return s;
}

// The cash rows of the same parts given back in two orders, `primera[j]` and `otra[j]` part j's:
// a part's figure without tax of a kind is the same in both wherever its money is and it is in
// neither the return that gives back all its invoice holds of that kind; the returns' figures of
// a kind summed, wherever they give back the same of it and either every part's money is the same
// in both or they give back all the invoice holds of it in both.
QStringList SinImpuestoEnOtroOrden(const std::vector<CajaSin> &primera, const std::vector<CajaSin> &otra) {
  QStringList r;
  if (primera.size() != otra.size()) return {QStringLiteral("%1 filas de caja, en el orden en que se hicieron %2").arg(otra.size()).arg(primera.size())};
  bool mismas = true;
  for (size_t j = 0; j < primera.size(); ++j) mismas = mismas && primera[j].MismoDinero(otra[j]);
  for (int i = 0; i < 2; ++i) {
    const QString columna = "TRCAJDIA \"" + QString::fromUtf8(kColumnasSin[i]) + "\"";
    CajaSin a, b;
    bool completaA = false, completaB = false;
    for (size_t j = 0; j < primera.size(); ++j) {
      const CajaSin &x = primera[j], &y = otra[j];
      a += x, b += y;
      completaA = completaA || x.completa[i], completaB = completaB || y.completa[i];
      if (x.MismoDinero(y) && !x.completa[i] && !y.completa[i] && x.sin[i] != y.sin[i])
        r << QStringLiteral("%1 de la devolución %2: %3, en el orden en que se hicieron %4 (junto a %5)")
                 .arg(columna).arg(j + 1).arg(Pesos(y.sin[i]), Pesos(x.sin[i]), Pesos(x.dinero[i]));
    }
    if (a.dinero[i] == b.dinero[i] && (mismas || (completaA && completaB)) && a.sin[i] != b.sin[i])
      r << QStringLiteral("%1 %2, en el orden en que se hicieron %3").arg(columna, Pesos(b.sin[i]), Pesos(a.sin[i]));
  }
  return r;
}

// The last `n` returns' cash rows of the invoice `origen` ("number/type") in `f`, in the order
// they were made.
std::vector<CajaSin> UltimasCajasDevueltas(const Foto &f, const QString &origen, size_t n) {
  const auto todas = CajasDevueltas(f);
  const auto suyas = todas.find(origen);
  std::vector<CajaSin> r;
  if (suyas == todas.end()) return r;
  for (size_t j = suyas->second.size() > n ? suyas->second.size() - n : 0; j < suyas->second.size(); ++j)
    r.push_back(suyas->second[j].second);
  return r;
}

// A note entered by hand that went to the book is one figure: its receivable or payable rows and
// its book row agree column by column, the total, the total without tax and the tax (a credit note
// on a sale and a debit note on a purchase take back, so their book row holds them negated). A
// non-contributor's note keeps no tax on its rows, as its invoice shows none, while the book breaks
// it out: its rows and its book row agree in the total.
QList<Violacion> NotasEnSuLibro(const Foto &f) {
  QList<Violacion> v;
  const Tabla &libros = f["TRLIBROS"];
  for (const bool compras : {false, true}) {
    const Tabla &cuentas = f[compras ? "TRCXP" : "TRCXC"];
    struct Cifras {
      long long total = 0, neto = 0, impuesto = 0;
      bool contribuyente = true, hay = false;
    };
    std::map<QString, Cifras> filas, libro;
    const auto llave = [compras](const QString &doc, const QString &tipo, const QString &cuenta) {
      return doc + "/" + tipo + (compras ? "/" + cuenta : QString());
    };
    for (const QVariantList &r : cuentas.filas) {
      const QString tipo = cuentas.T(r, "Tipo documento");
      if ((tipo != "NCR" && tipo != "NDB") || !Verdadero(cuentas.T(r, "Afecta libro impuesto"))) continue;
      // What takes back from a document is booked negated.
      const int signo = (tipo == "NCR") != compras ? -1 : 1;
      Cifras &c = filas[llave(cuentas.T(r, "Documento"), tipo, cuentas.T(r, compras ? "Proveedor" : "Cliente"))];
      c.total += signo * EnCentavos(cuentas.N(r, "Monto total"));
      c.neto += signo * EnCentavos(cuentas.N(r, "Monto neto"));
      c.impuesto += signo * EnCentavos(cuentas.N(r, "Impuesto"));
      c.contribuyente = c.contribuyente && (compras || cuentas.T(r, "Tipo impuesto") == "CN");
      c.hay = true;
    }
    for (const QVariantList &r : libros.filas) {
      if (ValorSubSistema(libros.T(r, "Sub sistema")) != ValorSubSistema(compras ? "CXP" : "CXC")) continue;
      Cifras &c = libro[llave(libros.T(r, "Documento"), libros.T(r, "Tipo documento"), libros.T(r, "Id"))];
      c.total += EnCentavos(libros.N(r, "Total con impuesto"));
      c.neto += EnCentavos(libros.N(r, "Total sin impuesto"));
      for (const char *i : {"Impuesto contribuyente", "Impuesto no contrib.", "Impuesto p. nacional", "Impuesto p. importación"})
        c.impuesto += EnCentavos(libros.N(r, i));
      c.hay = true;
    }
    for (const auto &[nota, c] : filas) {
      const auto l = libro.find(nota);
      if (l == libro.end()) {
        v << Violacion{"nota en libro", QString::fromLatin1(compras ? "TRCXP " : "TRCXC ") + nota + " afecta el libro y no está en él"};
        continue;
      }
      const Cifras &b = l->second;
      if (b.total != c.total || (c.contribuyente && (b.neto != c.neto || b.impuesto != c.impuesto)))
        v << Violacion{"nota en libro", QString::fromLatin1(compras ? "TRCXP " : "TRCXC ") + nota + ": total " + Pesos(c.total) +
                                            ", neto " + Pesos(c.neto) + ", impuesto " + Pesos(c.impuesto) + "; su fila del libro " +
                                            Pesos(b.total) + ", " + Pesos(b.neto) + ", " + Pesos(b.impuesto)};
    }
  }
  return v;
}

// A document's key, "number/type".
QString Clave(const Tabla &t, const QVariantList &r) { return t.T(r, "Documento") + "/" + t.T(r, "Tipo documento"); }

// Whole cents in every stored money amount (the money columns of the schema catalogue).
QList<Violacion> CentimosEnteros(const Foto &f) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  for (const auto &[nombre, campos] : ColumnasDeDinero()) {
    const auto leida = f.t.find(nombre);
    if (leida == f.t.end()) continue;
    const Tabla &t = leida->second;
    for (const QVariantList &r : t.filas)
      for (const QString &c : campos) {
        const int i = static_cast<int>(t.campos.indexOf(c));
        if (i >= 0 && !r.at(i).isNull() && !EnCentavosEnteros(r.at(i).toDouble()))
          mal("centimos", nombre + " " + Clave(t, r) + t.T(r, "Id") + " \"" + c + "\" " +
                              QString::number(r.at(i).toDouble(), 'g', 17));
      }
  }
  return v;
}

// Each sales document: its header equals its lines, its parts add up, its cash row plus its
// account row equal its total, its book row equals its header.
QList<Violacion> VentasCuadran(const Foto &f) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const Tabla &vtas = f["TRVTAS"], &ivtas = f["TRIVTAS"], &caja = f["TRCAJDIA"], &libros = f["TRLIBROS"],
              &cxc = f["TRCXC"];
  std::map<QString, double> sumaLineas;
  std::map<QString, QVariantList> lineaPorClave;
  for (const QVariantList &r : ivtas.filas) {
    sumaLineas[Clave(ivtas, r)] += ivtas.N(r, "Total");
    lineaPorClave[Clave(ivtas, r) + "/" + ivtas.T(r, "Orden")] = r;
  }
  std::map<QString, double> cajaPorDoc, cuentaPorDoc, libroPorDoc;
  const QSet<QString> notasEnLibro = ConNotasEnLibro(f, false);
  std::map<QString, int> filasCaja;
  std::map<QString, QVariantList> filaCaja;
  for (const QVariantList &r : caja.filas) {
    cajaPorDoc[Clave(caja, r)] += caja.N(r, "Contado");
    filasCaja[Clave(caja, r)]++;
    filaCaja[Clave(caja, r)] = r;
    const double partes = caja.N(r, "Efectivo") + caja.N(r, "Cheque") + caja.N(r, "Tarjeta");
    const QString tipo = caja.T(r, "Tipo documento");
    // A document's "Contado" is its money; an account payment's holds what it withheld too.
    const bool documento = tipo == "FCN" || tipo == "FCR" || tipo == "DEV";
    if (tipo != "ING" && tipo != "EGR" && !Igual(partes, caja.N(r, "Contado")) &&
        (documento || !Igual(partes, caja.N(r, "Contado") - caja.N(r, "Retención"))))
      mal("caja", "TRCAJDIA " + Clave(caja, r) + " efectivo+cheque+tarjeta " + Cifra(partes) + " contado " +
                      Cifra(caja.N(r, "Contado")));
  }
  for (const QVariantList &r : cxc.filas) {
    const QString tipo = cxc.T(r, "Tipo documento");
    if (tipo == "FCR" || tipo == "FCN") cuentaPorDoc[Clave(cxc, r)] += cxc.N(r, "Monto total");
  }
  for (const QVariantList &r : libros.filas) libroPorDoc[Clave(libros, r)] += libros.N(r, "Total con impuesto");
  for (const QVariantList &r : vtas.filas) {
    const QString k = Clave(vtas, r), tipo = vtas.T(r, "Tipo documento");
    if (vtas.T(r, "Status") == "T") continue;
    const double items = vtas.N(r, "Total Items"), total = vtas.N(r, "Total Operación");
    if (!Igual(items, sumaLineas[k]))
      mal("encabezado", "TRVTAS " + k + " \"Total Items\" " + Cifra(items) + " líneas " + Cifra(sumaLineas[k]));
    const double factura = items - vtas.N(r, "Descuento") + vtas.N(r, "Flete");
    if (!Igual(vtas.N(r, "Total Factura"), std::max(0.0, factura)))
      mal("encabezado", "TRVTAS " + k + " \"Total Factura\" " + Cifra(vtas.N(r, "Total Factura")) + " de sus partes " +
                            Cifra(factura));
    if (!Igual(total, vtas.N(r, "Total Factura") + vtas.N(r, "Impuesto")))
      mal("encabezado", "TRVTAS " + k + " \"Total Operación\" " + Cifra(total) + " factura + impuesto " +
                            Cifra(vtas.N(r, "Total Factura") + vtas.N(r, "Impuesto")));
    const double contado = vtas.N(r, "Contado"), credito = vtas.N(r, "Crédito"), retencion = vtas.N(r, "Retención");
    // A return's parts with what it took back of what was granted (its cash row's "Dcto. Pronto
    // Pago") make its total; its header holds what its cash row holds.
    const auto fila = filaCaja.find(k);
    const double concedido = tipo == "DEV" && fila != filaCaja.end() ? std::fabs(caja.N(fila->second, "Dcto. Pronto Pago")) : 0;
    if (!Igual(contado + credito + retencion + concedido, total))
      mal("pago", "TRVTAS " + k + " contado " + Cifra(contado) + " + crédito " + Cifra(credito) + " + retención " +
                      Cifra(retencion) + " + concedido " + Cifra(concedido) + " total " + Cifra(total));
    if ((tipo == "FCN" || tipo == "FCR" || tipo == "DEV") && fila != filaCaja.end())
      for (const char *c : {"Contado", "Efectivo", "Cheque", "Tarjeta", "Retención"})
        if (!Igual(std::fabs(vtas.N(r, c)), std::fabs(caja.N(fila->second, c))))
          mal("caja", "TRVTAS " + k + " \"" + QString::fromUtf8(c) + "\" " + Cifra(vtas.N(r, c)) + ", su fila de caja " +
                          Cifra(caja.N(fila->second, c)));
    if (tipo == "FCN" || tipo == "FCR" || tipo == "DEV") {
      const double enCaja = std::fabs(cajaPorDoc[k]);
      double enCuenta = std::fabs(cuentaPorDoc[k]);
      if (tipo == "DEV") {
        // The return's credit part is its credit note.
        enCuenta = 0;
        for (const QVariantList &c : cxc.filas)
          if (c.at(cxc.Col("Tipo documento")).toString() == "NCR" && cxc.T(c, "Documento") == vtas.T(r, "Número nota crédito"))
            enCuenta += cxc.N(c, "Monto total");
      }
      if (filasCaja[k] != 1) mal("caja", "TRVTAS " + k + " filas de caja " + QString::number(filasCaja[k]));
      if (!Igual(enCaja + enCuenta + retencion + concedido, total))
        mal("caja", "TRVTAS " + k + " caja " + Cifra(enCaja) + " + cuenta " + Cifra(enCuenta) + " + retención " +
                        Cifra(retencion) + " + concedido " + Cifra(concedido) + " total " + Cifra(total));
      // A return of a source with a note booked by hand books less than its total (LibroNeto).
      if (!Igual(std::fabs(libroPorDoc[k]), total) && !(tipo == "DEV" && notasEnLibro.contains(OrigenDeDevolucion(vtas, r, false))))
        mal("libro", "TRVTAS " + k + " libro " + Cifra(libroPorDoc[k]) + " total " + Cifra(total));
    }
  }
  return v;
}

// Stock: what the new installation held, plus what came in, less what went out, by the lines
// of the registered documents; the average cost within the costs paid.
QList<Violacion> Existencias(const Foto &f, const std::map<QString, double> &existenciaInicial,
                              const std::map<QString, double> &costosIniciales) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const Tabla &vtas = f["TRVTAS"], &ivtas = f["TRIVTAS"];
  const Tabla &inv = f["TBINVENT"], &cmps = f["TRCMPS"], &icmps = f["TRICMPS"];
  std::map<QString, double> esperado = existenciaInicial;
  std::map<QString, std::pair<double, double>> costos;  // the lowest and highest cost paid
  QSet<QString> registradas;
  for (const QVariantList &r : vtas.filas)
    if (vtas.T(r, "Status") != "T") registradas << Clave(vtas, r);
  // A product sold by the unit out of a package is counted in units; a kit moves its parts, by
  // the rows the sale wrote for them, and not itself.
  std::map<QString, double> porEmpaque;
  QSet<QString> kits;
  for (const QVariantList &r : inv.filas) {
    if (inv.N(r, "Cantidad detallado") > 0 && inv.T(r, "Vender al Detal") == "T")
      porEmpaque[inv.T(r, "Id")] = inv.N(r, "Cantidad detallado");
    if (inv.T(r, "Compuesto") == "T" || inv.T(r, "Compuesto") == "true") kits << inv.T(r, "Id");
  }
  const auto unidades = [&porEmpaque](const QString &p, double cantidad, double detallado) {
    return porEmpaque.count(p) && detallado == 0 ? cantidad * porEmpaque.at(p) : cantidad;
  };
  for (const QVariantList &r : ivtas.filas) {
    if (!registradas.contains(Clave(ivtas, r))) continue;
    // A delivery note's lines took their stock when the note was registered.
    if (ivtas.T(r, "Cargado de tipo documento") == "NET") continue;
    const QString tipo = ivtas.T(r, "Tipo documento");
    const double signo = tipo == "DEV" ? 1 : -1;
    const QString p = ivtas.T(r, "Id Producto");
    if (kits.contains(p)) continue;
    esperado[p] += signo * unidades(p, ivtas.N(r, "Cantidad"), ivtas.N(r, "Cantidad detallado"));
  }
  const Tabla &partes = f["TRIVPART"];
  for (const QVariantList &r : partes.filas) {
    if (!registradas.contains(Clave(partes, r))) continue;
    const double signo = partes.T(r, "Tipo documento") == "DEV" ? 1 : -1;
    esperado[partes.T(r, "Id Producto")] += signo * partes.N(r, "Cantidad");
  }
  // Registered delivery notes, open or invoiced since, took their stock out.
  const Tabla &tvtas = f["TRTVTAS"], &tivtas = f["TRTIVTAS"];
  QSet<QString> notas;
  for (const QVariantList &r : tvtas.filas)
    if (tvtas.T(r, "Tipo documento") == "NET" && (tvtas.T(r, "Status") == "P" || tvtas.T(r, "Status") == "F"))
      notas << Clave(tvtas, r);
  for (const QVariantList &r : tivtas.filas)
    if (notas.contains(Clave(tivtas, r))) esperado[tivtas.T(r, "Id Producto")] -= tivtas.N(r, "Cantidad");
  // Inventory operations: each line's signed units in its warehouse (warehouse 2 is only theirs).
  const Tabla &iopinv = f["TRIOPINV"];
  std::map<QString, double> deposito2;
  for (const QVariantList &r : iopinv.filas) {
    const QString p = iopinv.T(r, "Código");
    const double c = iopinv.N(r, "Cantidad ingresada");
    esperado[p] += c;
    if (iopinv.N(r, "Depósito") == 2) deposito2[p] += c;
  }
  QSet<QString> compras;
  for (const QVariantList &r : cmps.filas)
    if (cmps.T(r, "Status") != "T") compras << Clave(cmps, r) + "/" + cmps.T(r, "Proveedor");
  for (const QVariantList &r : icmps.filas) {
    if (!compras.contains(Clave(icmps, r) + "/" + icmps.T(r, "Proveedor"))) continue;
    const bool devolucion = icmps.T(r, "Tipo documento") == "DVC";
    const QString p = icmps.T(r, "Id Producto");
    esperado[p] += (devolucion ? -1 : 1) * icmps.N(r, "Cantidad");
    // What a unit came in at, in the product's own currency; goods going back leave at theirs.
    if (devolucion || icmps.N(r, "Cantidad") <= 0) continue;
    const double factor = icmps.N(r, "Factor cambio") > 0 ? icmps.N(r, "Factor cambio") : 1;
    const double pagado = icmps.N(r, "Costo") / factor;
    auto &[menor, mayor] = costos.try_emplace(p, costosIniciales.count(p) ? costosIniciales.at(p) : pagado,
                                              costosIniciales.count(p) ? costosIniciales.at(p) : pagado)
                               .first->second;
    menor = std::min(menor, pagado);
    mayor = std::max(mayor, pagado);
  }
  for (const QVariantList &r : inv.filas) {
    const QString p = inv.T(r, "Id");
    if (!esperado.count(p)) continue;
    // A product sold by the unit keeps whole packages and loose units apart: both are counted in
    // units.
    const bool detal = porEmpaque.count(p) > 0;
    const double k = detal ? porEmpaque.at(p) : 1;
    const double uno = esperado[p] - deposito2[p];
    const double enUno = inv.N(r, "Existencia Deposito 1") * k + (detal ? inv.N(r, "Unidades Deposito 1") : 0);
    const double enDos = inv.N(r, "Existencia Deposito 2") * k + (detal ? inv.N(r, "Unidades Deposito 2") : 0);
    const double total = inv.N(r, "Cantidad") * k + (detal ? inv.N(r, "Unidades") : 0);
    if (std::fabs(enUno - uno) > 1e-6 || std::fabs(enDos - deposito2[p]) > 1e-6 || std::fabs(total - esperado[p]) > 1e-6)
      mal("existencia", "TBINVENT " + p + " existencia " + Cifra(enUno) + " + " + Cifra(enDos) + " / " + Cifra(total) +
                            ", movimientos " + Cifra(uno) + " + " + Cifra(deposito2[p]));
    const double promedio = inv.N(r, "Costo promedio");
    if (!std::isfinite(promedio) || promedio < 0)
      mal("costo", "TBINVENT " + p + " \"Costo promedio\" " + Cifra(promedio));
    // An average lies between the lowest and the highest cost it averages, the first one included.
    double menor = costosIniciales.count(p) ? costosIniciales.at(p) : promedio, mayor = menor;
    if (costos.count(p)) std::tie(menor, mayor) = costos.at(p);
    if (promedio < menor - 1e-6 * std::max(1.0, menor) || promedio > mayor + 1e-6 * std::max(1.0, mayor))
      mal("costo", "TBINVENT " + p + " \"Costo promedio\" " + Cifra(promedio) + " fuera de los costos pagados " +
                       Cifra(menor) + " .. " + Cifra(mayor));
  }
  return v;
}

// A serialised product's stock is its serials in stock.
QList<Violacion> SerialesEnExistencia(const Foto &f) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const Tabla &inv = f["TBINVENT"];
  const Tabla &seriales = f["TBSERIAL"];
  std::map<QString, int> enExistencia;
  for (const QVariantList &r : seriales.filas) enExistencia[seriales.T(r, "Id")]++;
  for (const QVariantList &r : inv.filas)
    if ((inv.T(r, "Serial") == "T" || inv.T(r, "Serial") == "true") &&
        std::fabs(inv.N(r, "Cantidad") - enExistencia[inv.T(r, "Id")]) > 1e-6)
      mal("seriales", "TBINVENT " + inv.T(r, "Id") + " existencia " + Cifra(inv.N(r, "Cantidad")) + ", seriales " +
                          QString::number(enExistencia[inv.T(r, "Id")]));
  return v;
}

// Receivables and payables: each document's balance is its amount less what was paid or
// credited on it. A document's own row names itself as the one it cancels; a payment's or a
// credit note's names the document it pays.
QList<Violacion> SaldosDeCuentas(const Foto &f) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  for (const char *n : {"TRCXC", "TRCXP"}) {
    const Tabla &t = f[n];
    const bool pagar = QByteArray(n) == "TRCXP";
    const auto propia = [&](const QVariantList &r) {
      return t.T(r, "Documento cancelado") == t.T(r, "Documento") &&
             t.T(r, "Tipo documento cancelado") == t.T(r, "Tipo documento");
    };
    std::map<QString, double> cancelado;
    for (const QVariantList &r : t.filas) {
      if (propia(r) || t.T(r, "Documento cancelado").isEmpty()) continue;
      cancelado[t.T(r, "Documento cancelado") + "/" + t.T(r, "Tipo documento cancelado") +
                (pagar ? "/" + t.T(r, "Proveedor") : QString())] += t.N(r, "Monto total");
    }
    for (const QVariantList &r : t.filas) {
      if (!propia(r)) continue;
      const double saldo = t.N(r, "Saldo"), monto = t.N(r, "Monto total");
      const QString k = Clave(t, r) + (pagar ? "/" + t.T(r, "Proveedor") : QString());
      if (saldo < -0.005 || saldo > monto + 0.005)
        mal("cuentas", QString::fromLatin1(n) + " " + k + " saldo " + Cifra(saldo) + " de " + Cifra(monto));
      if (!Igual(t.N(r, "Monto neto") + t.N(r, "Impuesto"), monto))
        mal("cuentas", QString::fromLatin1(n) + " " + k + " neto + impuesto " +
                           Cifra(t.N(r, "Monto neto") + t.N(r, "Impuesto")) + " total " + Cifra(monto));
      if (!Igual(monto - cancelado[k], saldo))
        mal("cuentas", QString::fromLatin1(n) + " " + k + " saldo " + Cifra(saldo) + ", total " + Cifra(monto) +
                           " menos pagos " + Cifra(cancelado[k]));
    }
  }
  return v;
}

// Numbers drawn without gaps: each counter's documents are 1 .. counter - 1.
QList<Violacion> NumerosSinHuecos(const Foto &f) {
  QList<Violacion> v;
  const auto mal = [&v](const char *inv, const QString &detalle) { v << Violacion{QString::fromLatin1(inv), detalle}; };
  const Tabla &cont = f["TBCONTAD"];
  if (!cont.filas.isEmpty()) {
    const QVariantList &c = cont.filas.first();
    struct Serie {
      const char *contador, *tabla;
      QStringList tipos;
    };
    const Serie series[] = {{"FCT", "TRVTAS", {"FCN", "FCR"}}, {"DVV", "TRVTAS", {"DEV"}},
                            {"PAG", "TRCXC", {"PAG"}},         {"DVC", "TRCMPS", {"DVC"}},
                            {"NET", "TRTVTAS", {"NET"}}};
    for (const Serie &s : series) {
      const Tabla &t = f[s.tabla];
      QSet<qint64> numeros;
      for (const QVariantList &r : t.filas)
        if (s.tipos.contains(t.T(r, "Tipo documento")) && !t.T(r, "Documento").startsWith('*'))
          numeros << t.T(r, "Documento").toLongLong();
      const qint64 siguiente = cont.N(c, s.contador);
      QList<qint64> faltan;
      for (qint64 i = 1; i < siguiente; ++i)
        if (!numeros.contains(i)) faltan << i;
      if (!faltan.isEmpty() || numeros.size() != siguiente - 1)
        mal("numeros", QStringLiteral("%1 contador %2, %3 guardados, faltan %4")
                           .arg(s.contador)
                           .arg(siguiente)
                           .arg(numeros.size())
                           .arg(faltan.size()));
    }
  }
  return v;
}

QList<Violacion> Invariantes(const Foto &f, const std::map<QString, double> &existenciaInicial,
                             const std::map<QString, double> &costosIniciales,
                             const std::map<QString, QString> &clases, const Tecleado &tecleado) {
  QList<Violacion> v = CentimosEnteros(f);
  v << VentasCuadran(f);
  v << Devoluciones(f, "TRVTAS", "TRIVTAS", "Cargado de", tecleado.adeudado, tecleado.aPrecioTecleado,
                    tecleado.desgloseDevuelto);
  v << PagadasEnPartes(f);
  v << CajaSinImpuesto(f);
  v << NotasEnSuLibro(f);
  v << Devoluciones(f, "TRCMPS", "TRICMPS", "Carga de", tecleado.adeudado, {});
  v << ComprasCuadran(f);
  v << RetencionesAceptadas(f, tecleado.retenciones);
  v << DesgloseTecleado(f, tecleado.desglose);
  v << ImpuestoDeLaClase(f, clases);
  v << Existencias(f, existenciaInicial, costosIniciales);
  v << SerialesEnExistencia(f);
  v << SaldosDeCuentas(f);
  v << NumerosSinHuecos(f);
  return v;
}

// ---- The reports of the day, read every few steps (they are printed whole each time) --------------

// The report of catalogue number `id` printed for the day `dia` through `enlace`, as the reports
// window prints it; a layout that cannot be read or bound is told in `v`.
rpt::RenderedReport ImprimirEntre(const QString &carpeta, int id, TEnlazadorReporte &enlace,
                                  const TDescripcionFiltro &descripcion, const QDate &desde, const QDate &hasta,
                                  QList<Violacion> &v, const std::function<void(TFiltroReporte &)> &ajustar = {});

rpt::RenderedReport ImprimirDelDia(const QString &carpeta, int id, TEnlazadorReporte &enlace,
                                   const TDescripcionFiltro &descripcion, const QDate &dia, QList<Violacion> &v) {
  return ImprimirEntre(carpeta, id, enlace, descripcion, dia, dia, v);
}

// The report of catalogue number `id` printed from `desde` to `hasta`, its other boxes as a new
// window shows them but for what `ajustar` sets.
rpt::RenderedReport ImprimirEntre(const QString &carpeta, int id, TEnlazadorReporte &enlace,
                                  const TDescripcionFiltro &descripcion, const QDate &desde, const QDate &hasta,
                                  QList<Violacion> &v, const std::function<void(TFiltroReporte &)> &ajustar) {
  const QString nombre = CodigoReporte(id);
  rpt::Report reporte;
  if (!rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath(nombre + ".QR2"), reporte)) {
    v << Violacion{"reportes", nombre + " sin su formato"};
    return {};
  }
  reporte.openDataSets(carpeta);
  reporte.vocabulary = VocabularioTarsel();
  rpt::RenderedReport out;
  if (!enlace.Enlazar(reporte)) v << Violacion{"reportes", nombre + " no se enlaza"};
  TFiltroReporte filtro(descripcion, hasta);
  filtro.FijarFechas("Fechas", true, desde, hasta);
  if (ajustar) ajustar(filtro);
  enlace.AplicarFiltro(filtro);
  out = rpt::Render(reporte);
  reporte.closeDataSets();
  return out;
}

// A figure printed under `nombre`, NaN when it is not printed.
double Impreso(const rpt::RenderedReport &out, const char *nombre) {
  const QStringList t = tarsel_test::TextosDe(out, QString::fromLatin1(nombre));
  return t.isEmpty() ? std::nan("") : QString(t.first()).remove(QLatin1Char(',')).trimmed().toDouble();
}

// The cash closing of `dia` printed from what the documents wrote: its totals in cash, cheque and
// card are the day's cash-register rows summed, a return and a withdrawal counted out.
QList<Violacion> CierreDelDia(const QString &carpeta, const QDate &dia, const Foto &f) {
  QList<Violacion> v;
  rpt::RenderedReport out;
  {
    TRepCierreCajaDiaria enlace;
    out = ImprimirDelDia(carpeta, TRepCierreCajaDiaria::IdCatalogo(), enlace, TRepCierreCajaDiaria::Descripcion(), dia, v);
  }
  const Tabla &caja = f["TRCAJDIA"];
  double efectivo = 0, cheque = 0, tarjeta = 0;
  const QString fecha = dia.toString(Qt::ISODate);
  for (const QVariantList &r : caja.filas) {
    if (!caja.T(r, "Fecha").startsWith(fecha)) continue;
    const QString tipo = caja.T(r, "Tipo documento");
    const auto signado = [&](const char *campo) {
      return tipo == "DEV" || tipo == "EGR" ? -std::fabs(caja.N(r, campo)) : caja.N(r, campo);
    };
    efectivo += signado("Efectivo");
    cheque += signado("Cheque");
    tarjeta += signado("Tarjeta");
  }
  const auto impreso = [&out](const char *nombre) { return Impreso(out, nombre); };
  const struct {
    const char *nombre;
    double esperado;
  } cifras[] = {{"RC_TotalEfectivo", efectivo},
                {"RC_TotalCheque", cheque},
                {"RC_TotalTarjeta", tarjeta},
                {"RC_Total", efectivo + cheque + tarjeta}};
  // A day without a row prints the page that says so, without figures.
  for (const auto &c : cifras)
    if (!Igual(impreso(c.nombre), RedondearDosDecimales(c.esperado)) && !(std::isnan(impreso(c.nombre)) && c.esperado == 0))
      v << Violacion{"cierre", QStringLiteral("%1 del %2: impreso %3, filas de caja %4")
                                   .arg(QString::fromLatin1(c.nombre), fecha, Cifra(impreso(c.nombre)), Cifra(c.esperado))};
  return v;
}

// The sales book (`tipo` 1) or the purchases book (2) of `dia`: each printed total is the sum of
// its column over the day's book rows of the book's own documents, each with its sign.
QList<Violacion> LibroDelDia(const QString &carpeta, const QDate &dia, const Foto &f, int tipo) {
  QList<Violacion> v;
  rpt::RenderedReport out;
  {
    TLibrosISV enlace(tipo);
    out = ImprimirDelDia(carpeta, TLibrosISV::IdCatalogo(tipo), enlace, TLibrosISV::Descripcion(tipo), dia, v);
  }
  struct Total {
    const char *etiqueta, *campo;
  };
  const QList<Total> totales =
      tipo == 1 ? QList<Total>{{"TotalVentasConISV", "Total con impuesto"},
                               {"TotalBaseImpContribuyentes", "Base imp. contribuyente"},
                               {"TotalImpContribuyentes", "Impuesto contribuyente"},
                               {"TotalBaseImpNoContribuyentes", "Base imp. no contrib."},
                               {"TotalImpNoContribuyentes", "Impuesto no contrib."}}
                : QList<Total>{{"TotalComprasConISV", "Total con impuesto"},
                               {"TotalSinDerechoCredito", "Sin derecho a credito"},
                               {"TotalBaseImpNacionales", "Base imp. p. nacional"},
                               {"TotalImpNacionales", "Impuesto p. nacional"},
                               {"TotalBaseImpExtranjeros", "Base imp. p. importación"},
                               {"TotalImpExtranjeros", "Impuesto p. importación"}};
  const Tabla &libros = f["TRLIBROS"];
  const QString fecha = dia.toString(Qt::ISODate);
  const QStringList propios = tipo == 1 ? QStringList{"VTA", "CXC"} : QStringList{"CMP", "CXP"};
  int filas = 0;
  std::vector<double> sumas(totales.size(), 0.0);
  for (const QVariantList &r : libros.filas) {
    if (!libros.T(r, "Fecha").startsWith(fecha)) continue;
    bool propio = false;
    for (const QString &p : propios) propio = propio || ValorSubSistema(libros.T(r, "Sub sistema")) == ValorSubSistema(p);
    if (!propio) continue;
    ++filas;
    for (int i = 0; i < totales.size(); ++i) sumas[i] += libros.N(r, totales[i].campo);
  }
  // A day without a row prints the page that says so, without figures.
  for (int i = 0; i < totales.size(); ++i) {
    const double impreso = Impreso(out, totales[i].etiqueta);
    if (!Igual(impreso, RedondearDosDecimales(sumas[i])) && !(std::isnan(impreso) && filas == 0))
      v << Violacion{"libro impreso", QStringLiteral("%1 %2 del %3: impreso %4, filas del libro %5")
                                          .arg(CodigoReporte(TLibrosISV::IdCatalogo(tipo)),
                                               QString::fromLatin1(totales[i].etiqueta), fecha, Cifra(impreso),
                                               Cifra(sumas[i]))};
  }
  return v;
}

// ---- The reports of each day: their rows add up to their totals, and a document with all its returns
// nets to nothing in every column that lists it -------------------------------------------------

// The texts printed through the controls `nombres`, in the order they were printed: control and
// text.
QList<QPair<QString, QString>> Secuencia(const rpt::RenderedReport &out, const QStringList &nombres) {
  QList<QPair<QString, QString>> r;
  for (const rpt::Page &p : out.pages)
    for (const rpt::Primitive &x : p.items)
      if (x.kind == rpt::Primitive::Kind::Text && nombres.contains(x.name)) r << qMakePair(x.name, x.text);
  return r;
}

// A printed amount in cents ("-1,234.56" is -123456); an empty text is none.
long long CentavosImpresos(const QString &texto) {
  const QString t = QString(texto).remove(QLatin1Char(',')).remove(QLatin1Char('%')).trimmed();
  return t.isEmpty() ? 0 : EnCentavos(t.toDouble());
}

// Each column's printed rows against its printed totals (`total` of column `c` is the label
// `total(c)`): the rows of a report add up to what it prints as their total.
void FilasSumanTotales(const rpt::RenderedReport &out, const QString &reporte, const QStringList &columnas,
                       const std::function<QString(const QString &)> &total, QList<Violacion> &v) {
  for (const QString &c : columnas) {
    long long filas = 0, totales = 0;
    for (const auto &[nombre, texto] : Secuencia(out, {c, total(c)}))
      (nombre == c ? filas : totales) += CentavosImpresos(texto);
    if (filas != totales)
      v << Violacion{"reporte suma", reporte + " \"" + c + "\": filas " + Pesos(filas) + ", total impreso " + Pesos(totales)};
  }
}

// The sales sources given back whole ("number/type"), each with its returns: every line's units
// back, none at a price typed again below its own.
std::map<QString, QSet<QString>> DevueltasEnteras(const Foto &f, const QSet<QString> &aPrecioTecleado) {
  const Tabla &l = f["TRIVTAS"], &h = f["TRVTAS"];
  std::map<QString, double> vendido, devuelto;
  for (const QVariantList &r : l.filas) {
    if (l.T(r, "Tipo documento") == "DEV")
      devuelto[l.T(r, "Cargado de documento") + "/" + l.T(r, "Cargado de tipo documento") + "|" + l.T(r, "Cargado de orden")] +=
          l.N(r, "Cantidad");
    else if (l.N(r, "Cantidad") > 0)
      vendido[l.T(r, "Documento") + "/" + l.T(r, "Tipo documento") + "|" + l.T(r, "Orden")] += l.N(r, "Cantidad");
  }
  std::map<QString, bool> entera;
  for (const auto &[linea, q] : vendido) {
    const QString origen = linea.section('|', 0, 0);
    const bool toda = devuelto.count(linea) && std::fabs(devuelto.at(linea) - q) < 0.005;
    entera.try_emplace(origen, true).first->second &= toda;
  }
  std::map<QString, QSet<QString>> r;
  for (const QVariantList &row : h.filas) {
    if (h.T(row, "Tipo documento") != "DEV") continue;
    const QString origen = h.T(row, "Documento Cancelado") + "/" + h.T(row, "Tipo documento cancelado");
    if (!entera.count(origen) || !entera.at(origen) || aPrecioTecleado.contains(origen)) continue;
    r[origen] << h.T(row, "Documento") + "/DEV";
  }
  return r;
}

// The rows a report printed, one a document ("number/type", from its controls `doc` and `tipo`),
// each column summed in cents.
std::map<QString, std::map<QString, long long>> FilasPorDocumento(const rpt::RenderedReport &out, const QString &doc,
                                                                   const QString &tipo, const QStringList &columnas) {
  std::map<QString, std::map<QString, long long>> r;
  // A row prints its number and its type, in either order, before its figures.
  QString numero, clase, actual;
  for (const auto &[nombre, texto] : Secuencia(out, QStringList{doc, tipo} + columnas)) {
    if (nombre == doc || nombre == tipo) {
      (nombre == doc ? numero : clase) = texto.trimmed();
      actual.clear();
      if (!numero.isEmpty() && !clase.isEmpty()) {
        actual = numero + "/" + clase;
        numero.clear();
        clase.clear();
      }
    } else if (!actual.isEmpty()) {
      r[actual][nombre] += CentavosImpresos(texto);
    }
  }
  return r;
}

// Every source given back whole nets to nothing with its returns in each of `columnas` (a column
// may be the sum of several, "A+B", and may net only whenever another does, "A?B").
void DocumentosNetos(const std::map<QString, std::map<QString, long long>> &filas, const QString &reporte,
                     const QStringList &columnas, const std::map<QString, QSet<QString>> &enteras, QList<Violacion> &v) {
  for (const auto &[origen, devoluciones] : enteras) {
    if (!filas.count(origen)) continue;  // not in this report (a return of a delivery note, another period)
    QStringList documentos = devoluciones.values();
    documentos << origen;
    const auto netoDe = [&](const QString &c) {
      long long neto = 0;
      for (const QString &d : documentos) {
        if (!filas.count(d)) continue;
        for (const QString &parte : c.split('+')) neto += filas.at(d).count(parte) ? filas.at(d).at(parte) : 0;
      }
      return neto;
    };
    for (const QString &columna : columnas) {
      // "A?B": A nets whenever B does.
      const QString c = columna.section('?', 0, 0), si = columna.section('?', 1);
      if (!si.isEmpty() && netoDe(si) != 0) continue;
      const long long neto = netoDe(c);
      if (neto != 0)
        v << Violacion{"reporte neto", reporte + " " + origen + " y sus devoluciones \"" + c + "\": " + Pesos(neto)};
    }
  }
}

// Each sales document's row prints it whole: the parts it shows (`partes`) come to its total as its
// header keeps it, less its retention where the report prints none (`conRetencion` false), with the
// row's sign. A return's header parts and what it took back of what was granted on its source make
// its total: its row prints that too, beside its credit part.
void FilasEnteras(const std::map<QString, std::map<QString, long long>> &filas, const QString &reporte,
                  const QStringList &partes, bool conRetencion, const Foto &f, QList<Violacion> &v) {
  const Tabla &h = f["TRVTAS"];
  for (const QVariantList &r : h.filas) {
    const QString k = h.T(r, "Documento") + "/" + h.T(r, "Tipo documento");
    const auto fila = filas.find(k);
    if (fila == filas.end()) continue;
    const long long signo = h.T(r, "Tipo documento") == "DEV" ? -1 : 1;
    const long long retencion = conRetencion ? 0 : std::llabs(EnCentavos(h.N(r, "Retención")));
    const long long esperado = signo * (std::llabs(EnCentavos(h.N(r, "Total Operación"))) - retencion);
    long long impreso = 0;
    for (const QString &c : partes) impreso += fila->second.count(c) ? fila->second.at(c) : 0;
    if (impreso != esperado)
      v << Violacion{"reporte entero", reporte + " " + k + " \"" + partes.join('+') + "\" " + Pesos(impreso) + ", su total" +
                                           (conRetencion ? QString() : QStringLiteral(" sin su retención")) + " " + Pesos(esperado)};
  }
}

// The sales by category, telling after its run what each line of each document it added came
// to (its shares of its document's figures, unsigned): by document ("number/type") and by the
// line's category, in cents with the row's sign, as the report adds them up in its categories.
class CategoriasPorDocumento : public TRepVentas {
 public:
  CategoriasPorDocumento() : TRepVentas(3) {}
  std::map<QString, std::map<QString, long long>> Filas(const Foto &f, const QStringList &columnas) const {
    const Tabla &l = f["TRIVTAS"];
    std::map<QString, std::map<QString, long long>> r;
    for (const QVariantList &fila : l.filas) {
      const QString tipo = l.T(fila, "Tipo documento"), doc = l.T(fila, "Documento");
      const auto partes = partesLineas_.constFind(tipo + "|" + doc);
      if (partes == partesLineas_.constEnd() || !partes->contains(static_cast<int>(l.N(fila, "Orden")))) continue;
      const std::array<double, 3> p = partes->value(static_cast<int>(l.N(fila, "Orden")));
      const long long signo = tipo == "DEV" ? -1 : 1;
      for (int i = 0; i < 3; ++i) r[doc + "/" + tipo][l.T(fila, "Id Categoría") + " " + columnas[i]] += signo * EnCentavos(p[i]);
    }
    return r;
  }
};

// The month's first day, the one each run starts on.
QDate PrimerDia() { return QDate(2026, 3, 2); }

// The day's reports printed as a shop prints them at its close: the cash closing, the daily sales
// report, the sales relation, the sales by category (as it is and summarised by salesperson) and
// both books, each one's rows adding up to its totals; and the month so far, where every sale
// given back whole nets to nothing with its returns in each column that shares it.
QList<Violacion> ReportesDelDia(const QString &carpeta, const QDate &dia, const Foto &f, const QSet<QString> &aPrecioTecleado) {
  QList<Violacion> v;
  const auto total = [](const QString &c) { return "Total" + c; };
  const QStringList ventasCaja = {"VentaContadoSinImpuesto", "VentaCreditoSinImpuesto", "VentaImpuesto", "VentaContado",
                                  "VentaCredito", "VentaRetencion", "VentaEfectivo", "VentaCheque", "VentaTarjeta", "VentaTotal"};
  const QStringList cobrosCaja = {"CobroMontoSinImpuesto", "CobroImpuesto", "CobroMontoTotal", "CobroDctoPPago", "CobroRetencion",
                                  "CobroEfectivo", "CobroCheque", "CobroTarjeta", "CobroTotal"};
  const QStringList caja = {"CajaEfectivo", "CajaCheque", "CajaTarjeta", "CajaTotal"};
  const QStringList informe = {"Descuento", "MontoSinImpuesto", "Impuesto", "MontoOperacion", "Contado", "Credito", "Costo", "Beneficio"};
  const QStringList cobranza = {"MontoCobranza", "RetencionCobranza", "MontoTotalCobranza"};
  const QStringList categoria = {"Cantidad", "MontoSinImpuesto", "Impuesto", "MontoOperacion", "Costo", "Beneficio"};
  const auto relacion = [](TFiltroReporte &fr) {
    fr.FijarEleccion("rgTransacciones", 0);
    fr.FijarMarca("chMostrarDetallesTransaccion", true);
  };
  const QDate desde[] = {dia, PrimerDia()};
  std::map<QString, std::map<QString, long long>> cajaPorDoc, informePorDoc, relacionPorDoc, categoriaPorDoc;
  for (int mes = 0; mes < 2; ++mes) {
    const QString cuando = mes ? " del mes al " + dia.toString(Qt::ISODate) : " del " + dia.toString(Qt::ISODate);
    {
      TRepCierreCajaDiaria e;
      const rpt::RenderedReport out =
          ImprimirEntre(carpeta, TRepCierreCajaDiaria::IdCatalogo(), e, TRepCierreCajaDiaria::Descripcion(), desde[mes], dia, v);
      if (mes) cajaPorDoc = FilasPorDocumento(out, "DocVentas", "TipoVentas", ventasCaja);
      else FilasSumanTotales(out, "CAJDIA" + cuando, ventasCaja + cobrosCaja + caja, total, v);
    }
    {
      TRepInformeVenta e;
      const rpt::RenderedReport out = ImprimirEntre(carpeta, TRepVentas::IdCatalogo(1), e, TRepVentas::Descripcion(1), desde[mes], dia, v);
      if (mes) informePorDoc = FilasPorDocumento(out, "CVentas0", "CVentas1", informe);
      else FilasSumanTotales(out, "INFVTA" + cuando, informe + cobranza, total, v);
    }
    {
      TRepVentas e(2);
      const rpt::RenderedReport out =
          ImprimirEntre(carpeta, TRepVentas::IdCatalogo(2), e, TRepVentas::Descripcion(2), desde[mes], dia, v, relacion);
      if (mes) relacionPorDoc = FilasPorDocumento(out, "DocNumero", "DocTipo", informe);
      else FilasSumanTotales(out, "RELVTA" + cuando, informe, total, v);
    }
    if (mes) {
      // Each document's lines as the month's sales by category add them, category by category.
      CategoriasPorDocumento e;
      ImprimirEntre(carpeta, TRepVentas::IdCatalogo(3), e, TRepVentas::Descripcion(3), desde[mes], dia, v);
      categoriaPorDoc = e.Filas(f, {"MontoSinImpuesto", "Impuesto", "MontoOperacion"});
      break;
    }
    // By category, as it is and summarised by salesperson: the same categories with the same
    // totals, and each category's salespeople adding up to its total.
    rpt::RenderedReport porCategoria, porVendedor;
    {
      TRepVentas e(3);
      porCategoria = ImprimirEntre(carpeta, TRepVentas::IdCatalogo(3), e, TRepVentas::Descripcion(3), dia, dia, v);
      FilasSumanTotales(porCategoria, "VTAXCAT" + cuando, [&] {
        QStringList l;
        for (const QString &c : categoria) l << c + "PorCat";
        return l;
      }(), [](const QString &c) { return "Total" + QString(c).remove("PorCat"); }, v);
    }
    {
      TRepVentas e(3);
      porVendedor = ImprimirEntre(carpeta, TRepVentas::IdCatalogo(3), e, TRepVentas::Descripcion(3), dia, dia, v,
                                  [](TFiltroReporte &fr) { fr.FijarEleccion("cbAgruparPor", 1); });
    }
    for (const QString &c : categoria) {
      QStringList comoEs, resumido;
      const QList<QPair<QString, QString>> filas = Secuencia(porCategoria, {"CatId", c + "PorCat"});
      for (int i = 0; i + 1 < filas.size(); i += 2) comoEs << filas[i].second.trimmed() + " " + Pesos(CentavosImpresos(filas[i + 1].second));
      QString cat;
      long long vendedores = 0;
      for (const auto &[nombre, texto] : Secuencia(porVendedor, {"GCatId", c + "PorGrupo", "Total" + c + "PorCat"})) {
        if (nombre == "GCatId") cat = texto.trimmed(), vendedores = 0;
        else if (nombre == c + "PorGrupo") vendedores += CentavosImpresos(texto);
        else {
          resumido << cat + " " + Pesos(CentavosImpresos(texto));
          if (vendedores != CentavosImpresos(texto))
            v << Violacion{"reporte suma", "VTAXCAT por vendedor" + cuando + " " + cat + " \"" + c + "\": vendedores " +
                                               Pesos(vendedores) + ", total " + texto};
        }
      }
      if (comoEs != resumido)
        v << Violacion{"reporte suma", "VTAXCAT" + cuando + " \"" + c + "\": " + comoEs.join(", ") + "; por vendedor " + resumido.join(", ")};
    }
    // The books: their rows add up to their totals.
    for (int tipo : {1, 2}) {
      TLibrosISV e(tipo);
      const rpt::RenderedReport out = ImprimirEntre(carpeta, TLibrosISV::IdCatalogo(tipo), e, TLibrosISV::Descripcion(tipo), dia, dia, v);
      const QStringList totales = tipo == 1 ? QStringList{"TotalVentasConISV", "TotalBaseImpContribuyentes", "TotalImpContribuyentes",
                                                          "TotalBaseImpNoContribuyentes", "TotalImpNoContribuyentes"}
                                            : QStringList{"TotalComprasConISV", "TotalSinDerechoCredito", "TotalBaseImpNacionales",
                                                          "TotalImpNacionales", "TotalBaseImpExtranjeros", "TotalImpExtranjeros"};
      QStringList campos;
      for (int i = 0; i < totales.size(); ++i) campos << "Campo" + QString::number(5 + i);
      FilasSumanTotales(out, CodigoReporte(TLibrosISV::IdCatalogo(tipo)) + cuando, campos,
                        [&](const QString &c) { return totales.value(c.mid(5).toInt() - 5); }, v);
    }
  }
  // What nets in each report once a sale is all back: its figures without tax, its tax and its
  // total (in the cash closing what it was paid and what was retained of it, and its cash and
  // credit without tax, each column on its own), its discount.
  // Each row whole: a return's with what it took back of what was granted.
  FilasEnteras(cajaPorDoc, "CAJDIA del mes", {"VentaTotal", "VentaRetencion"}, true, f, v);
  FilasEnteras(informePorDoc, "INFVTA del mes", {"Contado", "Credito"}, false, f, v);
  FilasEnteras(relacionPorDoc, "RELVTA del mes", {"Contado", "Credito"}, false, f, v);
  const std::map<QString, QSet<QString>> enteras = DevueltasEnteras(f, aPrecioTecleado);
  DocumentosNetos(cajaPorDoc, "CAJDIA del mes",
                  {"VentaContadoSinImpuesto?VentaContado", "VentaCreditoSinImpuesto?VentaCredito", "VentaImpuesto",
                   "VentaTotal+VentaRetencion"},
                  enteras, v);
  DocumentosNetos(informePorDoc, "INFVTA del mes", {"Descuento", "MontoSinImpuesto", "Impuesto", "MontoOperacion"}, enteras, v);
  DocumentosNetos(relacionPorDoc, "RELVTA del mes", {"Descuento", "MontoSinImpuesto", "Impuesto", "MontoOperacion"}, enteras, v);
  QSet<QString> columnasCategoria;
  for (const auto &[doc, columnas] : categoriaPorDoc)
    for (const auto &[c, centavos] : columnas) columnasCategoria << c;
  QStringList porCategoria = columnasCategoria.values();
  porCategoria.sort();
  DocumentosNetos(categoriaPorDoc, "VTAXCAT del mes", porCategoria, enteras, v);
  return v;
}

// ---- The player ----------------------------------------------------------------------------------

enum Clase {
  kFactura,
  kPuntoVenta,
  kDevolucion,
  kCompra,
  kDevolucionCompra,
  kCobro,
  kPagoProveedor,
  kCaja,
  kPendiente,
  kPresupuesto,
  kTasa,
  kPrecio,
  kCosto,
  kCliente,
  kDiaSiguiente,
  kNotaEntrega,
  kPlantilla,
  kOperacionInventario,
  kTiendaEspecial,
  kPromocion,
  kDevolucionEnPartes,
  kCobradaYDevuelta,
  kClaseMovida,
  kCompraPagadaYDevuelta,
  kSerial,
  kConcedidoYDevuelto,
  kClases
};
const char *const kNombres[] = {"factura",   "punto de venta", "devolución", "compra",   "devolución de compra",
                                "cobro",     "pago a proveedor", "caja",     "pendiente", "presupuesto",
                                "tasa",      "precio",         "costo",      "cliente",  "día",
                                "nota de entrega", "plantilla", "operación de inventario", "caja con detal y combo",
                                "promoción", "devolución en partes", "cobrada y devuelta", "clase movida",
                                "compra pagada y devuelta", "serial", "concedido y devuelto"};
// How often each is drawn, out of 100.
const int kPesos[] = {10, 9, 7, 8, 5, 7, 4, 4, 5, 5, 3, 3, 3, 3, 3, 2, 1, 2, 4, 3, 2, 2, 1, 2, 1, 1};

struct Operacion {
  Clase clase;
  std::uint32_t semilla;
  // 0 plays it straight; else it is first made to fail in that way, then tried again.
  enum Falla { Ninguna, Grabacion, PagoNoCuadra, FueraDeLimite, Bloqueo } falla;
};

QString Describir(const Operacion &o) {
  static const char *const fallas[] = {"", " (falla al grabar)", " (pago que no cuadra)", " (fuera de límite)",
                                       " (producto tomado por otra estación)"};
  return QStringLiteral("%1#%2%3").arg(QString::fromUtf8(kNombres[o.clase])).arg(o.semilla).arg(QString::fromLatin1(fallas[o.falla]));
}

QList<Operacion> Generar(std::uint32_t semilla, int cuantas) {
  Azar a(semilla);
  QList<Operacion> ops;
  for (int i = 0; i < cuantas; ++i) {
    int x = a.Entero(1, 100), c = 0;
    while (c < kClases - 1 && x > kPesos[c]) x -= kPesos[c++];
    Operacion o{static_cast<Clase>(c), static_cast<std::uint32_t>(a.Entero(1, 1 << 30)), Operacion::Ninguna};
    // A product held by another station is tried at the desk and the till, where it costs a
    // second process.
    const bool documento = c <= kCaja || c == kTiendaEspecial;
    const bool mostrador = c <= kPuntoVenta || c == kTiendaEspecial;
    if (documento && a.Sale(15)) o.falla = static_cast<Operacion::Falla>(a.Entero(1, mostrador ? 4 : 3));
    // A delivery note has no payment: its save breaks, or a quantity goes beyond the bound.
    if (c == kNotaEntrega && a.Sale(15)) o.falla = a.Sale(50) ? Operacion::Grabacion : Operacion::FueraDeLimite;
    // A template's save breaks.
    if (c == kPlantilla && a.Sale(15)) o.falla = Operacion::Grabacion;
    // An inventory operation's save breaks, or a quantity goes beyond the bound.
    if (c == kOperacionInventario && a.Sale(15))
      o.falla = a.Sale(50) ? Operacion::Grabacion : Operacion::FueraDeLimite;
    ops << o;
  }
  return ops;
}

struct ProductoSim {
  const char *id;
  double precio, impuesto, costo;
  QVariantMap extra;
};
const ProductoSim kProductosSim[] = {
    {"A16", 137.93, 16, 80, {}},
    {"B08", 12.47, 8, 7.5, {{"% Descuento", 7}}},
    {"EX0", 45.55, 0, 20, {}},
    {"USD", 10, 16, 6, {{"Moneda", "US"}}},
    {"F12", 19.99, 12, 11, {{"Fraccionado", "T"}}},
};
// RT1 is a contributor on credit who retains part of what he pays.
const char *const kClientes[] = {"CN1", "CR1", "NC1", "EX1", "RT1"};
// Sold at the till only: a package of 12 sold by the unit, and a kit of one A16 and two EX0.
const ProductoSim kDetal{"D12",
                         120,
                         16,
                         60,
                         {{"Precio empaque", 11.5}, {"Cantidad detallado", 12}, {"Vender al Detal", "T"}, {"Unidad detllado", "UND"}}};
const ProductoSim kKit{"KIT", 199.9, 16, 120, {{"Compuesto", "T"}}};
// Sold, returned and moved by its serials only: its stock is its serials in stock.
const ProductoSim kSeriado{"SER", 250, 16, 150, {{"Serial", "T"}}};
constexpr int kSerialesIniciales = 30;
// The products whose promotion starts and ends: a percentage off, or so many given for so many paid.
const char *const kPromociones[] = {"A16", "EX0", "F12"};
// Bought by the million only (their cost follows those purchases, where the goods sold by the
// unit keep theirs): one taxed, one exempt.
const ProductoSim kGrandesCompra[] = {{"CG16", 50, 16, 1, {}}, {"CGX", 50, 0, 1, {}}};

// A whole number of cents from `desde` to `hasta` (both above nothing), its size drawn evenly over
// the powers of ten: amounts up to the bound, which Azar::Centimos cannot count in cents.
double MontoGrande(Azar &a, double desde, double hasta) {
  const double x = desde * std::pow(hasta / desde, a.Entero(0, 1000000) / 1e6);
  return std::max(desde, std::min(hasta, std::floor(x) + a.Entero(0, 99) / 100.0));
}
// Some of `maximo`, from a cent: in cents as Azar::Centimos draws them, or a share drawn of a
// larger amount.
double Algo(Azar &a, double maximo) {
  if (maximo < 2e7) return a.Centimos(0.01, maximo);
  return std::max(0.01, RedondearDosDecimales(maximo * a.Entero(1, 1000000) / 1e6));
}

class Tienda {
 public:
  explicit Tienda(tarsel_test::DatosMaestros &datos) : carpeta_(datos.Carpeta()) {
    tarsel_test::SesionPrueba(contexto_, carpeta_);
    contexto_->RangoDescuento[0] = contexto_->RangoDescuento[1] = contexto_->RangoDescuento[2] = {1e9, 0};
    dia_ = QDate(2026, 3, 2);
    plat::SetNowForTests(QDateTime(dia_, QTime(9, 0)));
    contexto_->RutaReportes = QDir(carpeta_).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto_->RutaReportes, carpeta_);
    using tarsel_test::Fila;
    tarsel_test::MaestrosVentas(carpeta_);
    Fila(carpeta_, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}, {"Moneda principal", false}});
    tarsel_test::CuentasDeCadaClase(carpeta_, false);
    // A customer and a provider who retain part of each payment.
    Fila(carpeta_, "TBCLIENT",
         {{"Id", "RT1"}, {"Nombre", "Cliente RT1"}, {"R.I.F.", "J-RT1"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"},
          {"Días de crédito", 30}, {"Límite de crédito", 1e9}, {"% Retención", 5}});
    Fila(carpeta_, "TBPROVEE",
         {{"Id", "PR2"}, {"Nombre", "Proveedor Dos"}, {"Denominación fiscal", "NA"}, {"Días de crédito", 30}, {"% Retención", 2}});
    // Credit customers buy on credit up to the bound.
    for (const char *c : {"CR1", "NC1", "RT1"}) Maestro("TBCLIENT", QString::fromLatin1(c), "Límite de crédito", 1e13);
    QList<ProductoSim> productos(std::begin(kProductosSim), std::end(kProductosSim));
    productos << kDetal << kKit << kSeriado << kGrandesCompra[0] << kGrandesCompra[1];
    // Two categories, so that a sale's lines share its figures across them.
    Fila(carpeta_, "TBCATEGO", {{"Id", "OTR"}, {"Nombre", "Otros"}, {"Tipo comisión", "0"}});
    for (const ProductoSim &p : productos) {
      QVariantMap c = p.extra;
      c.insert("Id", p.id);
      c.insert("Tipo", "P");
      c.insert("Categoría", p.impuesto == 16 && p.precio < 100 ? "OTR" : "GEN");
      if (!c.contains("Moneda")) c.insert("Moneda", "BS");
      c.insert("Descripción", QStringLiteral("Producto %1").arg(p.id));
      c.insert("Precio máximo", p.precio);
      c.insert("Precio oferta", RedondearDosDecimales(p.precio * 0.95));
      c.insert("Precio mayor", RedondearDosDecimales(p.precio * 0.9));
      c.insert("Precio mínimo", RedondearDosDecimales(p.precio * 0.85));
      c.insert("Impuesto", p.impuesto);
      c.insert("Exento de Impuesto", p.impuesto == 0);
      c.insert("Costo actual", p.costo);
      c.insert("Costo promedio", p.costo);
      c.insert("Cantidad máxima", 1e7);
      c.insert("Cantidad", 100000);
      c.insert("Existencia Deposito 1", 100000);
      Fila(carpeta_, "TBINVENT", c);
      existencia_[QString::fromLatin1(p.id)] = 100000;
      costoInicial_[QString::fromLatin1(p.id)] = p.costo;
    }
    // The serialised product's stock is its serials.
    {
      const QString id = QString::fromLatin1(kSeriado.id);
      Maestro("TBINVENT", id, "Cantidad", kSerialesIniciales);
      Maestro("TBINVENT", id, "Existencia Deposito 1", kSerialesIniciales);
      existencia_[id] = kSerialesIniciales;
      for (int i = 1; i <= kSerialesIniciales; ++i)
        Fila(carpeta_, "TBSERIAL", {{"Id", id}, {"Serial", QStringLiteral("S-%1").arg(i, 3, 10, QChar('0'))}, {"Depósito", 1}});
    }
    // The package product's stock counted in units.
    existencia_[QString::fromLatin1(kDetal.id)] *= kDetal.extra.value("Cantidad detallado").toDouble();
    // Each part's share of the kit at every price level, as the kit's own prices.
    const struct {
      int linea;
      const char *id;
      double cantidad, parte;
    } partes[] = {{1, "A16", 1, 120}, {2, "EX0", 2, 79.9}};
    for (const auto &p : partes)
      Fila(carpeta_, "TBPARTES",
           {{"Id producto compuesto", kKit.id}, {"Linea", p.linea}, {"Id producto", p.id}, {"Cantidad", p.cantidad},
            {"Precio máximo", p.parte}, {"Precio oferta", RedondearDosDecimales(p.parte * 0.95)},
            {"Precio mayor", RedondearDosDecimales(p.parte * 0.9)}, {"Precio mínimo", RedondearDosDecimales(p.parte * 0.85)}});
  }
  ~Tienda() { plat::SetNowForTests(QDateTime()); }

  const QString &Carpeta() const { return carpeta_; }
  const QDate &Dia() const { return dia_; }
  const std::map<QString, double> &ExistenciaInicial() const { return existencia_; }
  const std::map<QString, double> &CostosIniciales() const { return costoInicial_; }
  // Each sales document's customer class on the day it was saved (its tax follows it).
  const std::map<QString, QString> &Clases() const { return clases_; }
  const Tecleado &LoTecleado() const { return tecleado_; }
  const Jugado &LoJugado() const { return jugado_; }
  void AnotarClases(const Foto &f) {
    const Tabla &t = f["TRVTAS"], &c = f["TBCLIENT"];
    std::map<QString, QString> clase;
    for (const QVariantList &r : c.filas) clase[c.T(r, "Id")] = c.T(r, "Denominación fiscal");
    for (const QVariantList &r : t.filas) {
      if (t.T(r, "Status") == "T") continue;
      clases_.try_emplace(t.T(r, "Documento") + "/" + t.T(r, "Tipo documento"), clase[t.T(r, "Cliente")]);
    }
  }

  // Plays one operation. A failure made on purpose must change nothing stored; the same
  // operation tried again must go through. What broke is added to `v`.
  void Jugar(const Operacion &o, QList<Violacion> &v) {
    Azar a(o.semilla);
    switch (o.clase) {
      case kFactura: return Factura(a, o, v, false);
      case kPuntoVenta: return Factura(a, o, v, true);
      case kDevolucion: return Devolucion(a, o, v);
      case kCompra: return Compra(a, o, v);
      case kDevolucionCompra: return DevolucionCompra(a, o, v);
      case kCobro: return Cuenta(a, o, v, true);
      case kPagoProveedor: return Cuenta(a, o, v, false);
      case kCaja: return Caja(a, o, v);
      case kTasa: return Maestro("TBMONEDA", "US", "Factor cambio", a.Centimos(3, 6));
      // Prices and costs move within bounds that keep every price above its cost (a sale below
      // cost is refused, 1105).
      case kPrecio: {
        const ProductoSim &p = a.Uno(kProductosSim);
        return Maestro("TBINVENT", p.id, "Precio máximo", a.Centimos(p.precio * 0.9, p.precio * 1.4));
      }
      case kCosto: {
        const ProductoSim &p = a.Uno(kProductosSim);
        return Maestro("TBINVENT", p.id, "Costo actual", a.Centimos(p.costo * 0.7, p.costo * 1.1));
      }
      case kPendiente: return Pendiente(a, v);
      case kPresupuesto: return Presupuesto(a, v);
      case kCliente: {
        // The customer's price level or tax class moves (credit customers keep theirs).
        const QString cliente = QString::fromLatin1(a.Entero(0, 1) ? "CN1" : "EX1");
        if (a.Sale(50)) return Maestro("TBCLIENT", cliente, "Tipo de precio", QString::number(a.Entero(1, 4)));
        return Maestro("TBCLIENT", cliente, "Denominación fiscal", QString::fromLatin1(a.Entero(0, 1) ? "CN" : "EX"));
      }
      case kTiendaEspecial: return Factura(a, o, v, true, true);
      case kPromocion: {
        // A promotion starts or ends between two operations.
        const QString p = QString::fromLatin1(a.Uno(kPromociones));
        if (a.Sale(50)) return Maestro("TBINVENT", p, "% Descuento", a.Sale(50) ? a.Entero(1, 15) : 0);
        const int pagada = a.Sale(50) ? a.Entero(2, 5) : 0;
        Maestro("TBINVENT", p, "Cantidad pagada", pagada);
        return Maestro("TBINVENT", p, "Cantidad entregada", pagada == 0 ? 0 : pagada + 1);
      }
      case kDiaSiguiente:
        dia_ = dia_.addDays(1);
        plat::SetNowForTests(QDateTime(dia_, QTime(9, 0)));
        return;
      case kNotaEntrega: return NotaEntrega(a, o, v);
      case kPlantilla: return Plantilla(a, o, v);
      case kOperacionInventario: return OperacionInventario(a, o, v);
      case kDevolucionEnPartes: return DevolucionEnPartes(a, o, v);
      case kCobradaYDevuelta: return CobradaYDevuelta(a, o, v);
      case kClaseMovida: return ClaseMovida(a, o, v);
      case kCompraPagadaYDevuelta: return CompraPagadaYDevuelta(a, o, v);
      case kSerial: return Serial(a, o, v);
      case kConcedidoYDevuelto: return ConcedidoYDevuelto(a, o, v);
      case kClases: return;
    }
  }

 private:
  void Maestro(const char *tabla, const QString &id, const char *campo, const QVariant &valor) {
    // The documents saved so far keep the customer's class of their day.
    if (QByteArray(campo) == "Denominación fiscal") AnotarClases(Leer(carpeta_, {"TRVTAS", "TBCLIENT"}));
    plat::Table t(carpeta_, QString::fromLatin1(tabla));
    t.open();
    if (!t.findKey({id})) return;
    t.edit();
    t.field(NombreCampoAlmacenado(QString::fromUtf8(campo))).setValue(valor);
    t.post();
  }

  // A failure made on purpose: `intento` is played once with the fault, must be refused and
  // leave nothing stored changed; then once more without it, and must go through.
  // `bajoCosto`: a line of the document was already priced below its cost when it was built (the
  // world moved it there), so the retry may meet 1105 though the failure stopped the first try
  // before the lines were checked.
  template <class F>
  void ConFalla(const Operacion &o, QList<Violacion> &v, F &&intento, bool bajoCosto = false) {
    if (o.falla == Operacion::Ninguna) {
      const int r = intento(false);
      // A price the world moved below its cost is refused (1105): the shop meets it, nothing is
      // saved, and the month goes on.
      if (r != 0 && r != 1105) v << Violacion{"operacion", Describir(o) + " rechazada: " + QString::number(r) + " " + ultimoTexto_};
      return;
    }
    const Foto antes = Leer(carpeta_);
    const int r = intento(true);
    if (r == 0) v << Violacion{"falla", Describir(o) + " aceptada con la falla"};
    const Foto despues = Leer(carpeta_);
    for (const char *n : kTablas)
      if (antes.Texto(n) != despues.Texto(n)) v << Violacion{"falla", Describir(o) + " cambió " + n + " al fallar"};
    const int otra = intento(false);
    // A price the world moved below its cost refuses the first try as well as the second: the
    // retry meets the same rule, not something the failure left behind.
    if (otra != 0 && !(otra == 1105 && (r == 1105 || bajoCosto)))
      v << Violacion{"falla", Describir(o) + " otra vez: " + QString::number(otra) + " (la primera vez " +
                                  QString::number(r) + ") " + ultimoTexto_};
  }
  int Grabar(const std::function<bool()> &registrar, const TVentas *venta = nullptr) {
    ultimoTexto_.clear();
    try {
      return registrar() ? 0 : -2;
    } catch (const ETarsel &e) {
      ultimoTexto_ = e.Texto();
      // What the sale held when it was refused, to tell the replay's story.
      if (venta)
        for (int i = 0; i < venta->Lineas.size(); ++i) {
          const TInventarioItemVenta &l = venta->Lineas[i];
          ultimoTexto_ += QStringLiteral(" [%1 x %2 a %3 = %4]").arg(l.Codigo).arg(l.Cantidad).arg(l.Precio).arg(l.Total);
        }
      return e.Numero();
    } catch (const EAbort &) {
      return -1;
    }
  }
  // The numbers of the stored documents of `tipo` in `status`.
  QStringList Documentos(const char *tabla, const char *tipo, const char *status) const {
    const Foto foto = Leer(carpeta_, {tabla});
    const Tabla &t = foto[tabla];
    QStringList numeros;
    for (const QVariantList &r : t.filas)
      if (t.T(r, "Tipo documento") == tipo && t.T(r, "Status") == status) numeros << t.T(r, "Documento");
    return numeros;
  }
  // What the source `numero` of `tipo` (of `proveedor`, a purchase) still owes, from its own
  // receivable or payable row; nothing without one.
  double Adeuda(bool compras, const QString &numero, const QString &tipo, const QString &proveedor = QString()) const {
    const char *n = compras ? "TRCXP" : "TRCXC";
    const Foto foto = Leer(carpeta_, {n});
    const Tabla &t = foto[n];
    for (const QVariantList &r : t.filas)
      if (t.T(r, "Documento") == numero && t.T(r, "Tipo documento") == tipo && t.T(r, "Documento cancelado") == numero &&
          t.T(r, "Tipo documento cancelado") == tipo && (!compras || t.T(r, "Proveedor") == proveedor))
        return t.N(r, "Saldo");
    return 0;
  }
  // Notes, for the checks, what the source still owed (`adeudado`) before its latest return,
  // saved with its credit before its money.
  void AnotarAdeudado(bool compras, const QString &numero, const QString &tipo, const QString &proveedor, double adeudado) {
    const char *n = compras ? "TRCMPS" : "TRVTAS";
    const Foto foto = Leer(carpeta_, {n});
    const Tabla &t = foto[n];
    qint64 mayor = -1;
    QString ultima;
    for (const QVariantList &r : t.filas)
      if (t.T(r, "Tipo documento") == (compras ? "DVC" : "DEV") && OrigenDeDevolucion(t, r, compras) ==
              numero + "/" + tipo + (compras ? "/" + proveedor : QString()) && t.T(r, "Documento").toLongLong() > mayor) {
        mayor = t.T(r, "Documento").toLongLong();
        ultima = t.T(r, "Documento");
      }
    if (ultima.isEmpty()) return;
    tecleado_.adeudado[ultima + (compras ? "/DVC/" + proveedor : QStringLiteral("/DEV"))] = adeudado;
    ++jugado_.creditoPrimero;
  }
  // A line's quantity for a try: beyond the bound on the try that must fail (refused as it is
  // typed, or at the save), the good one again on the next.
  template <class L>
  int CantidadDelIntento(L &linea, bool fueraDeLimite, double buena) {
    if (fueraDeLimite)
      return Grabar([&] {
        linea.AsignarCantidad(kCantidadMaxima * 10);
        return true;
      });
    if (linea.Cantidad != buena) linea.AsignarCantidad(buena);
    return 0;
  }
  // The discount and the freight typed in a sales payment dialog as a person types them: each
  // amount, then Tab through the percent box beside it, which holds the percent worked out to the
  // six decimals its box edits with and is left untouched. What was typed is what the sale keeps.
  void TeclearDesglose(TFormaPagoVenta &p, double descuento, double flete) {
    using TCaja = TFormaPagoVenta::TCajaDesglose;
    const auto enSuCaja = [](double porcentaje) { return std::round(porcentaje * 1e6) / 1e6; };
    if (descuento != 0) {
      p.AsignarDescuento(descuento);
      p.SalirDeCaja(TCaja::PorcDescuento, enSuCaja(p.PorcDescuento), false);
    }
    if (flete != 0) {
      p.AsignarFlete(flete);
      p.SalirDeCaja(TCaja::PorcFlete, enSuCaja(p.PorcFlete), false);
    }
  }
  void AnotarDesglose(const QString &clave, double descuento, double flete) {
    tecleado_.desglose[clave] = {descuento, flete};
    if (descuento != 0 || flete != 0) ++jugado_.porcentajePasado;
  }
  // A save tried with a text one character longer than its field (`que` says which): refused with
  // 2534, every table as it was; nothing is ever kept cut. Answers whether it was refused. A save
  // given up before it was tried, as the person would (-2), or one the month refuses whatever is
  // typed (a price the world moved below its cost, 1105) says nothing of the text.
  bool TextoDeMas(const QString &que, QList<Violacion> &v, const std::function<int()> &intento) {
    const Foto antes = Leer(carpeta_);
    const int r = intento();
    if (r != 2534 && r != -2 && r != 1105) v << Violacion{"texto", que + " de un carácter de más: " + QString::number(r) + " " + ultimoTexto_};
    const Foto despues = Leer(carpeta_);
    for (const char *n : kTablas)
      if (antes.Texto(n) != despues.Texto(n)) v << Violacion{"texto", que + " de un carácter de más cambió " + n};
    if (r == 2534) ++jugado_.textoDeMas;
    return r == 2534;
  }
  static std::function<void(const char *)> FallaEn(Azar &a) {
    static const char *const pasos[] = {"encabezado", "items", "inventario", "caja", "confirmar"};
    const QByteArray paso = pasos[a.Entero(0, 4)];
    return [paso](const char *p) {
      if (paso == p || QByteArray(p) == "confirmar") throw ETarsel(QStringLiteral("disco lleno"));
    };
  }

  // ---- Sales.
  // A line of the kit, or of the package sold by the unit (now and then by the whole package).
  void LineaEspecial(TVentas &v, Azar &a) {
    TInventarioItemVenta &l = v.AgregarLinea();
    if (a.Sale(50)) {
      l.AsignarCodigo(QString::fromLatin1(kKit.id));
      l.AsignarCantidad(a.Entero(1, 3));
      return;
    }
    l.AsignarCodigo(QString::fromLatin1(kDetal.id));
    if (a.Sale(25)) l.CambiarUnidadDeVenta();
    l.AsignarCantidad(a.Entero(1, 30));
    if (a.Sale(25) && l.Total > 1) l.AsignarDescuento(a.Centimos(0.01, l.Total * 0.1));
  }
  void LineaVenta(TVentas &v, Azar &a) {
    const ProductoSim &p = a.Uno(kProductosSim);
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(QString::fromLatin1(p.id));
    // A fraction to the hundredth, as a line keeps it.
    l.AsignarCantidad(QByteArray(p.id) == "F12" ? a.Entero(1, 500) / 100.0 : a.Entero(1, 9));
    if (a.Sale(25) && l.Total > 1) l.AsignarDescuento(a.Centimos(0.01, l.Total * 0.1));
  }
  // `especial`: a till sale with the kit and the package sold by the unit after a line of its own.
  void Factura(Azar &a, const Operacion &o, QList<Violacion> &v, bool punto, bool especial = false) {
    std::unique_ptr<TFacturaVenta> f = punto ? std::make_unique<TPuntodeVenta>() : std::make_unique<TFacturaVenta>();
    f->Interfaz = &interfaz_;
    f->Gaveta = [] {};
    if (!f->AbrirTablas(carpeta_)) return;
    f->NuevoDocumento();
    const QString cliente = QString::fromLatin1(a.Uno(kClientes));
    f->AsignarCliente(cliente);
    f->AsignarVendedor("V1");
    const int n = a.Entero(especial ? 2 : 1, 5);
    for (int i = 0; i < n; ++i) {
      if (especial && i > 0) LineaEspecial(*f, a);
      else LineaVenta(*f, a);
    }
    const bool credito = cliente == "CR1" || cliente == "NC1" || cliente == "RT1";
    const double descuento = a.Sale(30) ? a.Centimos(0.01, f->TotalItems() * 0.05) : 0;
    const double flete = a.Sale(25) ? a.Centimos(0.01, 60) : 0;
    const int forma = a.Entero(0, 3);  // cash, cheque and card, part on credit, all on credit
    const double fraccion = a.Entero(1, 99) / 100.0;
    const bool monedas = a.Sale(30);
    const int fila = a.Entero(0, n - 1);
    std::function<void(const char *)> falla = FallaEn(a);
    // The customer who retains has the retention typed as 0 now and then: he withholds nothing
    // on this one.
    const bool retencionCero = cliente == "RT1" && a.Sale(40);
    // What the person types in the payment dialog; `mal` leaves a cent uncovered.
    // The total each dialog showed once the discount and freight were typed: the same document
    // tried again must show the same. And the retention the dialog was accepted with.
    QList<double> mostrados;
    double retencionAceptada = 0;
    // The cheque's number as typed: now and then first one character longer than its field
    // (drawn apart, so that the month plays as it did).
    Azar aparte(o.semilla ^ 0x9E3779B9u);
    const bool chequeLargo = forma == 1 && o.falla == Operacion::Ninguna && aparte.Sale(30);
    QString numeroCheque = QStringLiteral("000123");
    const auto pagar = [=, this, &mostrados, &retencionAceptada, &numeroCheque](TFormaPagoVenta &p, bool mal) {
      TeclearDesglose(p, descuento, flete);
      mostrados << p.Total;
      if (retencionCero) p.Retencion = 0;
      p.Efectivo = p.Cheque = p.Tarjeta = p.Credito = 0;
      // What the customer's retention leaves to pay.
      const double aPagar = p.Restante(0);
      if (forma == 1) {
        p.Cheque = RedondearDosDecimales(aPagar * fraccion);
        p.NumeroCheque = numeroCheque;
        p.Tarjeta = RedondearDosDecimales((aPagar - p.Cheque) / 2);
        p.TipoTarjeta = "VISA";
        p.NumeroTarjeta = "4111";
      } else if (forma >= 2 && credito && p.Muestra(fpCredito)) {
        p.Credito = forma == 3 ? aPagar : RedondearDosDecimales(aPagar * fraccion);
        p.AsignarDias(30);
      }
      p.Efectivo = p.Restante(0);
      if (monedas && !mal && p.Efectivo > 0) p.Efectivo = std::ceil(p.Efectivo);
      // A cent short in the largest part.
      if (mal) {
        double *mayor = &p.Efectivo;
        for (double *x : {&p.Cheque, &p.Tarjeta, &p.Credito})
          if (*x > *mayor) mayor = x;
        *mayor = RedondearDosDecimales(*mayor - 0.01);
      }
      p.ActualizarVuelto();
      p.Registrar();
      retencionAceptada = p.Retencion;
      return p.Aceptado;
    };
    // What a saved sale was accepted with.
    const auto anotar = [&](int r) {
      if (r == 0) tecleado_.retenciones[f->Numero + (f->TipoDocumento() == FCR ? "/FCR" : "/FCN")] = retencionAceptada;
      if (r == 0) AnotarDesglose(f->Numero + (f->TipoDocumento() == FCR ? "/FCR" : "/FCN"), descuento, flete);
      if (r == 0 && retencionCero) ++(punto ? jugado_.ceroCaja : jugado_.ceroFactura);
      return r;
    };
    double cantidadBuena = f->Lineas[fila].Cantidad;
    bool bajoCosto = false;
    for (int i = 0; i < f->Lineas.size(); ++i)
      if (!f->Lineas[i].Validar() && f->Lineas[i].NumeroError == 1105) bajoCosto = true;
    const auto intento = [&](bool conFalla) {
      const bool grabacion = conFalla && o.falla == Operacion::Grabacion;
      const bool noCuadra = conFalla && o.falla == Operacion::PagoNoCuadra;
      f->PasoGrabacion = grabacion ? falla : nullptr;
      // Another station holds the first line's product while the save runs.
      std::optional<tarsel_test::BloqueoExterno> otra;
      if (conFalla && o.falla == Operacion::Bloqueo) {
        otra.emplace(carpeta_, "TBINVENT", f->Lineas[0].Codigo);
        if (!otra->Listo()) return -4;
      }
      // A quantity beyond the bound may be refused as it is typed, or at the save.
      if (conFalla && o.falla == Operacion::FueraDeLimite) {
        const int r = Grabar([&] {
          f->Lineas[fila].AsignarCantidad(kCantidadMaxima * 10);
          return true;
        });
        if (r != 0) return r;
      } else if (f->Lineas[fila].Cantidad != cantidadBuena) {
        f->Lineas[fila].AsignarCantidad(cantidadBuena);
      }
      if (!punto) {
        f->DialogoFormaPago = [&](TFormaPagoVenta &p) { return pagar(p, noCuadra); };
        return anotar(Grabar([&] { return f->Registrar(); }, f.get()));
      }
      // The till's payment page works from the same rules and hands the sale what was agreed.
      return anotar(Grabar([&] {
        TFormaPagoVenta p;
        f->PrepararFormaPago(p);
        if (!pagar(p, noCuadra)) return false;
        f->TomarFormaPago(p);
        return f->Registrar();
      }, f.get()));
    };
    // A cheque's number of thirteen characters, one more than its field, is refused; the sale then
    // goes on with its number.
    if (chequeLargo) {
      numeroCheque = QStringLiteral("0001234567890");
      if (!TextoDeMas(QStringLiteral("número de cheque"), v, [&] { return intento(false); })) return;
      numeroCheque = QStringLiteral("000123");
      mostrados.clear();
    }
    ConFalla(o, v, intento, bajoCosto);
    if (mostrados.size() == 2 && !Igual(mostrados[0], mostrados[1]))
      v << Violacion{"falla", Describir(o) + " otra vez muestra " + Cifra(mostrados[1]) + ", la primera vez " +
                                  Cifra(mostrados[0])};
  }

  // A desk invoice kept pending, or one kept before reopened, a line added, and registered.
  void Pendiente(Azar &a, QList<Violacion> &v) {
    const Foto foto = Leer(carpeta_, {"TRVTAS"});
    const Tabla &t = foto["TRVTAS"];
    QList<QPair<QString, QString>> pendientes;
    for (const QVariantList &r : t.filas)
      if (t.T(r, "Status") == "T") pendientes << qMakePair(t.T(r, "Documento"), t.T(r, "Tipo documento"));
    auto f = std::make_unique<TFacturaVenta>();
    f->Interfaz = &interfaz_;
    f->Gaveta = [] {};
    if (!f->AbrirTablas(carpeta_)) return;
    f->NuevoDocumento();
    const bool reabrir = !pendientes.isEmpty() && a.Sale(60);
    int r = 0;
    if (reabrir) {
      const auto p = pendientes[a.Entero(0, static_cast<int>(pendientes.size()) - 1)];
      r = Grabar([&] { return f->CargarDocumento(p.first, static_cast<TTransacciones>(ValorTransaccion(p.second))); });
      if (r == 0) {
        LineaVenta(*f, a);
        f->DialogoFormaPago = PagoPropuesto;
        r = Grabar([&] { return f->Registrar(); }, f.get());
      }
    } else {
      f->AsignarCliente(QString::fromLatin1(a.Uno(kClientes)));
      f->AsignarVendedor("V1");
      const int n = a.Entero(1, 3);
      for (int i = 0; i < n; ++i) LineaVenta(*f, a);
      r = Grabar([&] { return f->RegistrarPendiente(); }, f.get());
    }
    if (r != 0 && r != 1105)
      v << Violacion{"operacion", QStringLiteral("pendiente %1: %2 %3").arg(reabrir ? "reabierta" : "guardada").arg(r).arg(ultimoTexto_)};
  }

  // The payment dialog registered as it proposes.
  static bool PagoPropuesto(TFormaPagoVenta &pago) {
    pago.Registrar();
    return pago.Aceptado;
  }
  // A desk invoice as the window opens it, paid as its payment dialog proposes; none when its
  // tables cannot be opened.
  std::unique_ptr<TFacturaVenta> FacturaNueva() {
    auto f = std::make_unique<TFacturaVenta>();
    f->Interfaz = &interfaz_;
    f->Gaveta = [] {};
    if (!f->AbrirTablas(carpeta_)) return nullptr;
    f->NuevoDocumento();
    f->DialogoFormaPago = PagoPropuesto;
    return f;
  }
  // A new sales document for a customer drawn, with one to three lines.
  template <class T>
  std::unique_ptr<T> VentaNueva(Azar &a) {
    auto d = std::make_unique<T>();
    d->Interfaz = &interfaz_;
    if (!d->AbrirTablas(carpeta_)) return nullptr;
    d->NuevoDocumento();
    d->AsignarCliente(QString::fromLatin1(a.Uno(kClientes)));
    d->AsignarVendedor("V1");
    const int n = a.Entero(1, 3);
    for (int i = 0; i < n; ++i) LineaVenta(*d, a);
    return d;
  }

  // A quote saved open, or an open quote loaded into a desk invoice and registered.
  void Presupuesto(Azar &a, QList<Violacion> &v) {
    const QStringList abiertos = Documentos("TRTVTAS", "PVT", "P");
    int r = 0;
    const bool facturar = !abiertos.isEmpty() && a.Sale(60);
    if (facturar) {
      auto f = FacturaNueva();
      if (!f) return;
      const QString numero = abiertos[a.Entero(0, static_cast<int>(abiertos.size()) - 1)];
      r = Grabar([&] { return f->CargarDocumento(numero, PVT); });
      if (r == 0) r = Grabar([&] { return f->Registrar(); }, f.get());
    } else {
      auto p = VentaNueva<TPresupuestoVenta>(a);
      if (!p) return;
      p->DialogoFormaPago = PagoPropuesto;
      r = Grabar([&] { return p->Registrar(); }, p.get());
    }
    if (r != 0 && r != 1105)
      v << Violacion{"operacion", QStringLiteral("presupuesto %1: %2 %3").arg(facturar ? "facturado" : "guardado").arg(r).arg(ultimoTexto_)};
  }

  // A delivery note registered (the goods leave), or an open one loaded into a desk invoice and
  // registered (the invoice takes no stock again).
  void NotaEntrega(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QStringList abiertas = Documentos("TRTVTAS", "NET", "P");
    std::unique_ptr<TVentas> doc;
    if (!abiertas.isEmpty() && a.Sale(50)) {
      auto f = FacturaNueva();
      if (!f) return;
      const QString numero = abiertas[a.Entero(0, static_cast<int>(abiertas.size()) - 1)];
      const int r = Grabar([&] { return f->CargarDocumento(numero, NET); });
      if (r != 0) {
        v << Violacion{"operacion", Describir(o) + " no carga la nota " + numero + ": " + QString::number(r) + " " + ultimoTexto_};
        return;
      }
      doc = std::move(f);
    } else {
      doc = VentaNueva<TNotaEntregaVenta>(a);
      if (!doc) return;
    }
    if (doc->Lineas.isEmpty()) return;
    bool bajoCosto = false;
    for (int i = 0; i < doc->Lineas.size(); ++i)
      if (!doc->Lineas[i].Validar() && doc->Lineas[i].NumeroError == 1105) bajoCosto = true;
    const double cantidadBuena = doc->Lineas[0].Cantidad;
    std::function<void(const char *)> falla = FallaEn(a);
    // A line loaded from a note takes no more than the note left, whatever is typed: the invoice
    // that loads one is only made to fail in its save.
    Operacion op = o;
    if (doc->TipoDocumento() != NET && op.falla != Operacion::Ninguna) op.falla = Operacion::Grabacion;
    ConFalla(op, v, [&](bool conFalla) {
      const Operacion &o = op;
      doc->PasoGrabacion = conFalla && o.falla == Operacion::Grabacion ? falla : nullptr;
      if (const int r = CantidadDelIntento(doc->Lineas[0], conFalla && o.falla == Operacion::FueraDeLimite, cantidadBuena))
        return r;
      return Grabar([&] { return doc->Registrar(); }, doc.get());
    }, bajoCosto);
  }

  // A template saved under a new code, or a stored one loaded into a desk invoice at today's
  // prices and registered.
  void Plantilla(Azar &a, const Operacion &o, QList<Violacion> &v) {
    if (!plantillas_.isEmpty() && a.Sale(60)) {
      auto f = FacturaNueva();
      if (!f) return;
      f->AsignarCliente(QString::fromLatin1(a.Uno(kClientes)));
      f->AsignarVendedor("V1");
      const QString codigo = plantillas_[a.Entero(0, static_cast<int>(plantillas_.size()) - 1)];
      int r = Grabar([&] { return f->CargarPlantilla(codigo); });
      if (r == 0 && !f->Lineas.isEmpty()) r = Grabar([&] { return f->Registrar(); }, f.get());
      if (r != 0 && r != 1105)
        v << Violacion{"operacion", Describir(o) + " cargada " + codigo + ": " + QString::number(r) + " " + ultimoTexto_};
      return;
    }
    TPlantillas p;
    p.Interfaz = &interfaz_;
    if (!p.AbrirTablas(carpeta_)) return;
    p.NuevaPlantilla();
    const QString codigo = QStringLiteral("PL%1").arg(plantillas_.size() + 1);
    p.SetIDPlantilla(codigo);
    p.Nombre = QStringLiteral("Surtido %1").arg(codigo);
    const int cuantas = a.Entero(1, 3);
    for (int i = 0; i < cuantas; ++i) {
      const ProductoSim &prod = a.Uno(kProductosSim);
      TInventarioItemPlantilla &l = p.AgregarLinea();
      l.AsignarCodigo(QString::fromLatin1(prod.id));
      l.AsignarCantidad(QByteArray(prod.id) == "F12" ? a.Entero(1, 500) / 100.0 : a.Entero(1, 9));
    }
    std::function<void(const char *)> falla = FallaEn(a);
    // A template of one line is kept only when that line is valid: one the world priced below
    // its cost is refused (1039) and nothing is saved, as the shop meets it.
    if (p.Lineas.size() == 1 && !p.Lineas[0].Validar() && p.Lineas[0].NumeroError == 1105) {
      const int r = Grabar([&] { return p.Registrar(); });
      if (r != 1039) v << Violacion{"operacion", Describir(o) + " de una línea bajo su costo: " + QString::number(r)};
      return;
    }
    ConFalla(o, v, [&](bool conFalla) {
      p.PasoGrabacion = conFalla ? falla : nullptr;
      return Grabar([&] { return p.Registrar(); });
    });
    plantillas_ << codigo;
  }

  // Units in or out of a warehouse, or moved from one to the other (out of one line, into the
  // next).
  void OperacionInventario(Azar &a, const Operacion &o, QList<Violacion> &v) {
    TOperacionesInventario op;
    op.Interfaz = &interfaz_;
    if (!op.AbrirTablas(carpeta_)) return;
    const int clase = a.Entero(0, 2);  // in, out, moved
    op.Descripcion = QString::fromLatin1(clase == 0 ? "Conteo" : clase == 1 ? "Rotura" : "Traslado");
    op.Autorizado = "Gerencia";
    const int cuantas = a.Entero(1, 3);
    for (int i = 0; i < cuantas; ++i) {
      const ProductoSim &p = a.Uno(kProductosSim);
      const double cantidad = QByteArray(p.id) == "F12" ? a.Entero(1, 500) / 100.0 : a.Entero(1, 20);
      const int deposito = a.Entero(1, 2);
      const auto linea = [&](double c, int d) {
        TItemsOpInv &l = op.NuevaLinea();
        l.AsignarCodigo(QString::fromLatin1(p.id));
        l.AsignarDeposito(d);
        l.AsignarCantidad(c);
      };
      if (clase == 2) {
        linea(-cantidad, deposito);
        linea(cantidad, 3 - deposito);
      } else {
        linea(clase == 0 ? cantidad : -cantidad, deposito);
      }
    }
    const double cantidadBuena = op.Lineas[0].Cantidad;
    std::function<void(const char *)> falla = FallaEn(a);
    ConFalla(o, v, [&](bool conFalla) {
      op.PasoGrabacion = conFalla && o.falla == Operacion::Grabacion ? falla : nullptr;
      if (const int r = CantidadDelIntento(op.Lineas[0], conFalla && o.falla == Operacion::FueraDeLimite, cantidadBuena))
        return r;
      return Grabar([&] { return op.Registrar(); });
    });
  }

  // A return loaded from the sales document `numero` of `tipo` as the window loads it; none when
  // nothing of it is left to return.
  std::unique_ptr<TDevolucionVenta> DevolucionDe(const QString &numero, const QString &tipo) {
    auto d = std::make_unique<TDevolucionVenta>();
    d->Interfaz = &interfaz_;
    if (!d->AbrirTablas(carpeta_)) return nullptr;
    d->ElegirOrigen = [numero, tipo](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = numero;
      t = static_cast<TTransacciones>(ValorTransaccion(tipo));
      return true;
    };
    try {
      d->NuevoDocumento();
    } catch (const ETarsel &) {
      return nullptr;
    }
    if (d->Lineas.isEmpty()) return nullptr;
    return d;
  }
  // A returned line's quantity, and as many of its serials as come back with it.
  static void CantidadDevuelta(TInventarioItemVenta &l, double cantidad) {
    l.AsignarCantidad(cantidad);
    if (l.Seriales && l.Seriales->size() > cantidad) *l.Seriales = l.Seriales->mid(0, static_cast<int>(cantidad));
  }
  // A return's payment as the person fills it: each kind the dialog shows, at most what it bounds
  // it to, on credit first when `credito`; false when those bounds do not cover the total.
  static bool PagoDevolucion(TFormaPagoVenta &p, bool credito) {
    const auto acotar = [](double monto, double maximo) { return maximo >= 0 ? std::min(monto, maximo) : monto; };
    p.Efectivo = p.Cheque = p.Tarjeta = p.Credito = 0;
    if (p.Muestra(fpCredito) && credito) p.Credito = acotar(p.Restante(0), p.MaximoCredito);
    if (p.Muestra(fpEfectivo)) p.Efectivo = acotar(p.Restante(0), p.MaximoEfectivo);
    if (p.Muestra(fpCheque)) p.Cheque = acotar(p.Restante(p.Cheque), p.MaximoCheque);
    if (p.Muestra(fpTarjeta)) p.Tarjeta = acotar(p.Restante(p.Tarjeta), p.MaximoTarjeta);
    if (p.Muestra(fpCredito)) p.Credito = acotar(p.Credito + p.Restante(0), p.MaximoCredito);
    // What the source retained comes back as retention, up to what it may take.
    if (p.Muestra(fpRetencion) && p.Restante(0) > 0.004) p.Retencion = acotar(p.Retencion + p.Restante(0), p.MaximoRetencion);
    return p.Restante(0) <= 0.004;
  }
  // The last registered invoice (desk or till), its number and type; empty when there is none.
  QPair<QString, QString> UltimaFactura() const {
    const Foto foto = Leer(carpeta_, {"TRVTAS"});
    const Tabla &t = foto["TRVTAS"];
    QPair<QString, QString> ultima;
    for (const QVariantList &r : t.filas)
      if ((t.T(r, "Tipo documento") == "FCN" || t.T(r, "Tipo documento") == "FCR") && t.T(r, "Status") == "R" &&
          t.T(r, "Documento") > ultima.first)
        ultima = qMakePair(t.T(r, "Documento"), t.T(r, "Tipo documento"));
    return ultima;
  }

  void Devolucion(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const Foto foto = Leer(carpeta_, {"TRVTAS"});
    const Tabla &t = foto["TRVTAS"];
    QList<QPair<QString, QString>> facturas;
    for (const QVariantList &r : t.filas)
      if ((t.T(r, "Tipo documento") == "FCN" || t.T(r, "Tipo documento") == "FCR") && t.T(r, "Status") == "R")
        facturas << qMakePair(t.T(r, "Documento"), t.T(r, "Tipo documento"));
    if (facturas.isEmpty()) return;
    const auto origen = facturas[a.Entero(0, static_cast<int>(facturas.size()) - 1)];
    auto d = DevolucionDe(origen.first, origen.second);
    if (!d) return;
    for (int i = 0; i < d->Lineas.size(); ++i) {
      TInventarioItemVenta &l = d->Lineas[i];
      const double c = l.Cantidad;
      const double parte = c != std::floor(c) ? std::floor(c * a.Entero(1, 100)) / 100.0 : std::floor(c * a.Entero(1, 100) / 100.0);
      CantidadDevuelta(l, std::max(parte, std::min(c, 1.0)));
    }
    const int reparto = a.Entero(0, 1);
    // A line sold under a quantity offer goes back whole: its quantity cannot be typed, so the
    // quantity beyond the bound goes into the first line that takes one; without such a line the
    // failure is a payment that does not add up.
    int fila = 0;
    while (fila < d->Lineas.size() && !(d->Lineas[fila].OpcionesItem & oiCambiarCantidad)) ++fila;
    const bool sinCantidad = fila == d->Lineas.size();
    if (sinCantidad) fila = 0;
    const double cantidadBuena = d->Lineas[fila].Cantidad;
    // What the source was paid in each kind bounds what goes back in it; a return those bounds
    // cannot cover is given up, as the person would.
    bool sinCubrir = false;
    std::function<void(const char *)> falla = FallaEn(a);
    ConFalla(o, v, [&](bool conFalla) {
      d->PasoGrabacion = conFalla && o.falla == Operacion::Grabacion ? falla : nullptr;
      const bool noCuadra =
          conFalla && (o.falla == Operacion::PagoNoCuadra || (o.falla == Operacion::FueraDeLimite && sinCantidad));
      d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
        if (!PagoDevolucion(p, reparto == 1)) {
          sinCubrir = true;
          return false;
        }
        if (noCuadra) p.Efectivo += p.Efectivo >= 0.01 ? -0.01 : 0.01;
        p.Registrar();
        return p.Aceptado;
      };
      // A quantity beyond the bound may be refused as it is typed, or at the save.
      if (const int r = CantidadDelIntento(d->Lineas[fila], conFalla && o.falla == Operacion::FueraDeLimite && !sinCantidad,
                                           cantidadBuena))
        return r;
      // Typed on credit first: its credit is what the source still owed.
      const double adeudado = reparto == 1 ? Adeuda(false, origen.first, origen.second) : 0;
      const int r = Grabar([&] { return d->Registrar(); }, d.get());
      if (r == 0 && !sinCubrir && reparto == 1) AnotarAdeudado(false, origen.first, origen.second, QString(), adeudado);
      if (r == 0 && !sinCubrir) ColumnasTrasDevolucion(false, origen.first, origen.second, QString(), Describir(o), v);
      return sinCubrir && !conFalla ? 0 : r;
    });
  }

  // A sale made for returning: desk or till (now and then with the kit and the package sold by the
  // unit), lines of at least three units, a non-contributor's price typed to the tenth of a cent,
  // the document's discount and freight, part or all of it on credit for a credit customer.
  // Answers its number and type, empty when it was not registered. `grande`: from a hundred
  // million to the bound, its goods priced by the million (now and then three exempt units at a
  // third of the bound, for a document of exactly the bound).
  QPair<QString, QString> VentaParaDevolver(Azar &a, const QString &cliente, double fraccionCredito, bool grande = false) {
    const bool punto = a.Sale(40);
    std::unique_ptr<TFacturaVenta> f = punto ? std::make_unique<TPuntodeVenta>() : std::make_unique<TFacturaVenta>();
    f->Interfaz = &interfaz_;
    f->Gaveta = [] {};
    if (!f->AbrirTablas(carpeta_)) return {};
    f->NuevoDocumento();
    f->AsignarCliente(cliente);
    f->AsignarVendedor("V1");
    const int n = grande ? 0 : a.Entero(1, 4);
    if (grande && a.Sale(20)) {
      TInventarioItemVenta &l = f->AgregarLinea();
      l.AsignarCodigo("EX0");
      l.AsignarCantidad(3);
      l.AsignarPrecio(333333333333.33);
    } else if (grande) {
      // Each line at least half its share of a total drawn from two hundred million to what its
      // tax leaves of the bound: a hundred million at least.
      static const char *const grandes[] = {"A16", "EX0", "B08"};
      const int lineas = a.Entero(1, 3);
      const double total = MontoGrande(a, 2e8, kMontoMaximo / 1.2);
      for (int i = 0; i < lineas; ++i) {
        TInventarioItemVenta &l = f->AgregarLinea();
        l.AsignarCodigo(QString::fromLatin1(a.Uno(grandes)));
        const int q = a.Entero(3, 9);
        l.AsignarCantidad(q);
        Grabar([&] {
          l.AsignarPrecio(MontoGrande(a, total / lineas / q / 2, total / lineas / q));
          return true;
        });
      }
    }
    for (int i = 0; i < n; ++i) {
      if (punto && a.Sale(30)) {
        LineaEspecial(*f, a);
        continue;
      }
      LineaVenta(*f, a);
      TInventarioItemVenta &l = f->Lineas[f->Lineas.size() - 1];
      if (l.Codigo != "F12" && (l.OpcionesItem & oiCambiarCantidad)) l.AsignarCantidad(a.Entero(3, 9));
      // A price with tax typed to three decimals: what the line charges is rounded once. One
      // below the cost the world moved is refused as typed, and the listed price stays.
      if (f->OpcionesCliente.Contiene(ocNoContribuyente) && a.Sale(50)) {
        const double precio = std::floor(l.Precio * 100) / 100 + a.Entero(1, 9) / 1000.0;
        Grabar([&] {
          l.AsignarPrecio(precio);
          return true;
        });
      }
    }
    const bool limite = grande && f->Lineas.size() == 1 && f->Lineas[0].Precio == 333333333333.33;
    const double descuento = limite ? 0 : a.Sale(50) ? Algo(a, f->TotalItems() * 0.1) : 0;
    const double flete = limite ? 0 : a.Sale(40) ? (grande ? Algo(a, f->TotalItems() * 0.01) : a.Centimos(0.01, 30)) : 0;
    TFormaPagoVenta p;
    const auto pagar = [&](TFormaPagoVenta &pago) {
      TeclearDesglose(pago, descuento, flete);
      pago.Efectivo = pago.Cheque = pago.Tarjeta = pago.Credito = 0;
      if (fraccionCredito > 0 && pago.Muestra(fpCredito)) {
        pago.Credito = RedondearDosDecimales(pago.Restante(0) * fraccionCredito);
        pago.AsignarDias(30);
      }
      pago.Efectivo = pago.Restante(0);
      pago.ActualizarVuelto();
      pago.Registrar();
      return pago.Aceptado;
    };
    const int r = Grabar([&] {
      if (!punto) {
        f->DialogoFormaPago = pagar;
        return f->Registrar();
      }
      f->PrepararFormaPago(p);
      if (!pagar(p)) return false;
      f->TomarFormaPago(p);
      return f->Registrar();
    }, f.get());
    if (r != 0) return {};
    AnotarDesglose(f->Numero + (f->TipoDocumento() == FCR ? "/FCR" : "/FCN"), descuento, flete);
    if (grande) ++jugado_.ventaGrande;
    if (limite) ++jugado_.alLimite;
    return qMakePair(f->Numero, QString(f->TipoDocumento() == FCR ? "FCR" : "FCN"));
  }

  // After a return of the source `numero` of `tipo` (a purchase's of `proveedor`): every column of
  // the book (totals, base, tax, exempt) of what the source stands at, its row, its booked notes'
  // and its returns' so far, is at least nothing, and the latest return's row holds none above
  // nothing: no return adds to a book, whatever notes were entered between them. But a booked note
  // that took its share of what the source owed where its returns had left the book standing
  // otherwise leaves a column below nothing (and another above it, the total never): a return
  // after it brings that column back toward nothing, never past it nor further below.
  void ColumnasTrasDevolucion(bool compras, const QString &numero, const QString &tipo, const QString &proveedor,
                              const QString &contexto, QList<Violacion> &v) const {
    const char *cab = compras ? "TRCMPS" : "TRVTAS", *cxx = compras ? "TRCXP" : "TRCXC";
    const Foto f = Leer(carpeta_, {"TRLIBROS", cab, cxx});
    const Tabla &libros = f["TRLIBROS"], &h = f[cab], &cuentas = f[cxx];
    const QString origen = numero + "/" + tipo + (compras ? "/" + proveedor : QString());
    const auto llave = [compras](const QString &doc, const QString &t, const QString &prov) {
      return doc + "/" + t + (compras ? "/" + prov : QString());
    };
    QSet<QString> suyas{origen};
    QString ultima;
    qint64 mayor = -1;
    for (const QVariantList &r : h.filas)
      if (h.T(r, "Tipo documento") == (compras ? "DVC" : "DEV") && h.T(r, "Status") != "A" &&
          OrigenDeDevolucion(h, r, compras) == origen) {
        const QString k = llave(h.T(r, "Documento"), h.T(r, "Tipo documento"), compras ? h.T(r, "Proveedor") : QString());
        suyas << k;
        if (h.T(r, "Documento").toLongLong() > mayor) {
          mayor = h.T(r, "Documento").toLongLong();
          ultima = k;
        }
      }
    for (const QVariantList &c : cuentas.filas)
      if (cuentas.T(c, "Tipo documento") == (compras ? "NDB" : "NCR") && Verdadero(cuentas.T(c, "Afecta libro impuesto")) &&
          llave(cuentas.T(c, "Documento cancelado"), cuentas.T(c, "Tipo documento cancelado"),
                compras ? cuentas.T(c, "Proveedor") : QString()) == origen)
        suyas << llave(cuentas.T(c, "Documento"), cuentas.T(c, "Tipo documento"), compras ? cuentas.T(c, "Proveedor") : QString());
    static const char *const nombres[] = {"total con impuesto", "total sin impuesto", "base", "impuesto", "exento"};
    const auto columnas = [&libros](const QVariantList &r) {
      std::array<double, 5> c{libros.N(r, "Total con impuesto"), libros.N(r, "Total sin impuesto"), 0, 0,
                              libros.N(r, "Sin derecho a credito")};
      for (const char *b : {"Base imp. contribuyente", "Base imp. no contrib.", "Base imp. p. nacional", "Base imp. p. importación"})
        c[2] += libros.N(r, b);
      for (const char *i : {"Impuesto contribuyente", "Impuesto no contrib.", "Impuesto p. nacional", "Impuesto p. importación"})
        c[3] += libros.N(r, i);
      return c;
    };
    std::array<double, 5> queda{}, deLaUltima{};
    bool conFuente = false, conNota = false;
    for (const QVariantList &r : libros.filas) {
      const int sub = ValorSubSistema(libros.T(r, "Sub sistema"));
      if (sub != ValorSubSistema(compras ? "CMP" : "VTA") && sub != ValorSubSistema(compras ? "CXP" : "CXC")) continue;
      const QString k = llave(libros.T(r, "Documento"), libros.T(r, "Tipo documento"), libros.T(r, "Sub identificador"));
      if (!suyas.contains(k)) continue;
      conFuente = conFuente || k == origen;
      conNota = conNota || ValorSubSistema(libros.T(r, "Sub sistema")) == ValorSubSistema(compras ? "CXP" : "CXC");
      const std::array<double, 5> c = columnas(r);
      for (size_t i = 0; i < c.size(); ++i) queda[i] += c[i];
      if (k == ultima) deLaUltima = c;
    }
    if (!conFuente) return;
    for (size_t i = 0; i < queda.size(); ++i) {
      const double antes = queda[i] - deLaUltima[i];
      const bool haciaNada = conNota && i > 0 && antes < -0.005 && queda[i] >= antes - 0.005 && queda[i] <= 0.005;
      if (deLaUltima[i] > 0.005 && !haciaNada)
        v << Violacion{"libro columnas",
                       contexto + ": la fila de " + ultima + " suma al libro " + nombres[i] + " " + Cifra(deLaUltima[i])};
      if (queda[i] < -0.005 && !haciaNada)
        v << Violacion{"libro columnas", contexto + ": " + origen + " queda bajo nada en " + nombres[i] + " " +
                                             Cifra(queda[i]) + " tras " + ultima};
    }
  }

  // Now and then, between two returns of a source that still owes, a note entered on it by hand
  // for part of what it owes, mostly booked: a credit note on a sale, a debit note on a purchase.
  void NotaEntreDevoluciones(bool compras, const QString &numero, const QString &tipo, const QString &proveedor,
                             const Operacion &o, int k, QList<Violacion> &v) {
    Azar b(o.semilla * 2654435761u + static_cast<std::uint32_t>(k));
    if (!b.Sale(compras ? 80 : 50) || Adeuda(compras, numero, tipo, proveedor) < 0.02) return;
    std::unique_ptr<TCuentas> nota;
    int i = -1;
    if (compras) {
      auto p = std::make_unique<TCXP>();
      if (p->Ejecutar()) {
        p->AsignarID(proveedor);
        p->AsignarTipoOperacion(NDB);
        p->AsignarNumero(QStringLiteral("NE%1").arg(++notas_));
        p->CargarDocumentosAbiertos();
        for (int j = 0; j < p->Documentos.size(); ++j)
          if (p->Documentos[j].NumeroDocumento == numero) i = j;
      }
      nota = std::move(p);
    } else {
      const Foto foto = Leer(carpeta_, {"TRCXC"});
      const Tabla &t = foto["TRCXC"];
      QString cliente;
      for (const QVariantList &r : t.filas)
        if (t.T(r, "Documento") == numero && t.T(r, "Tipo documento") == tipo) cliente = t.T(r, "Cliente");
      auto c = std::make_unique<TCXC>();
      if (!cliente.isEmpty() && c->Ejecutar()) {
        c->AsignarID(cliente);
        c->AsignarTipoOperacion(NCR);
        c->CargarDocumentosAbiertos();
        for (int j = 0; j < c->Documentos.size(); ++j)
          if (c->Documentos[j].NumeroDocumento == numero) i = j;
      }
      nota = std::move(c);
    }
    if (i < 0) return;
    const double saldo = nota->Documentos[i].Saldo;
    nota->AplicarCancelacion(i, b.Sale(20) ? saldo : Algo(b, saldo));
    nota->SumarCancelaciones();
    nota->Descripcion = compras ? "Nota de débito" : "Nota de crédito";
    nota->AfectaLibro = b.Sale(80);
    if (const int r = Grabar([&] { return nota->Registrar(); }); r != 0) {
      v << Violacion{"operacion", Describir(o) + " nota entre devoluciones de " + numero + ": " + QString::number(r) + " " + ultimoTexto_};
      return;
    }
    if (nota->AfectaLibro) ++(compras ? jugado_.notaCompraEntreDevoluciones : jugado_.notaVentaEntreDevoluciones);
  }

  // What one return took of each line of its source, by the line's order there: its units and the
  // price typed again for it (NaN when it kept the one loaded).
  using ParteDevuelta = std::map<int, std::pair<double, double>>;
  // A return written down to be played again: its parts, and the discount and freight typed in
  // its dialog (below 0: as proposed).
  struct DevolucionRegistrada {
    ParteDevuelta lineas;
    double descuento = -1, flete = -1;
  };

  // Goes back in `partes` returns of `origen`, each line in shares as even as its units allow and
  // the last taking all that is left, each paid as the dialog bounds it. False, with the reason in
  // `v`, when one could not be made. With `registro`, each return's parts are written down to be
  // played again in another order, and each is saved as its dialog proposes, with no note between.
  bool DevolverEnPartes(Azar &a, const Operacion &o, QList<Violacion> &v, const QPair<QString, QString> &origen,
                        int partes, std::vector<DevolucionRegistrada> *registro = nullptr) {
    for (int k = 0; k < partes; ++k) {
      if (k > 0 && !registro) NotaEntreDevoluciones(false, origen.first, origen.second, QString(), o, k, v);
      auto d = DevolucionDe(origen.first, origen.second);
      if (!d) return true;  // all of it is back
      const int quedan = partes - k;
      for (int i = 0; i < d->Lineas.size() && quedan > 1; ++i) {
        TInventarioItemVenta &l = d->Lineas[i];
        if (!(l.OpcionesItem & oiCambiarCantidad)) continue;
        const double c = l.Cantidad;
        const double parte = c != std::floor(c) ? std::floor(c * 100 / quedan) / 100 : std::floor(c / quedan);
        CantidadDevuelta(l, std::max(parte, std::min(c, c != std::floor(c) ? 0.01 : 1.0)));
      }
      // Now and then a line's price typed again (drawn apart, the rest of the play unchanged):
      // above what it was sold at it is refused where it is typed, naming it (2533), the line
      // keeping its price; below it, taken, and what the return proposes saves all the same.
      const bool aPrecioMenor = PrecioDeDevolucion(*d, o, k, origen.first, v);
      DevolucionRegistrada *registrada = nullptr;
      if (registro) {
        registrada = &registro->emplace_back();
        for (int i = 0; i < d->Lineas.size(); ++i) {
          const TInventarioItemVenta &l = d->Lineas[i];
          registrada->lineas[l.OrdenOrigen] = {l.Cantidad, l.PrecioOrigen && l.Precio != *l.PrecioOrigen ? l.Precio : std::nan("")};
        }
      }
      // As the dialog proposes it, or typed by the person: on credit first, or money first.
      const int forma = registro ? (a.Entero(0, 2), 0) : a.Entero(0, 2);
      const bool credito = forma == 1;
      bool cubierto = true;
      QString cuadro;
      d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
        if (registrada) DesgloseDeDevolucion(p, o, k, *registrada, origen.first + "/" + origen.second, v);
        else if (forma == 0 && k + 1 < partes) RetencionEnDinero(p, o, k);
        cubierto = forma == 0 || PagoDevolucion(p, credito);
        cuadro = QStringLiteral(" [total %1; máximos: efectivo %2, cheque %3, tarjeta %4, retención %5, crédito %6; "
                                "retención %7]")
                     .arg(p.Total, 0, 'f', 2)
                     .arg(p.Muestra(fpEfectivo) ? p.MaximoEfectivo : -9, 0, 'f', 2)
                     .arg(p.Muestra(fpCheque) ? p.MaximoCheque : -9, 0, 'f', 2)
                     .arg(p.Muestra(fpTarjeta) ? p.MaximoTarjeta : -9, 0, 'f', 2)
                     .arg(p.Muestra(fpRetencion) ? p.MaximoRetencion : -9, 0, 'f', 2)
                     .arg(p.Muestra(fpCredito) ? p.MaximoCredito : -9, 0, 'f', 2)
                     .arg(p.Retencion, 0, 'f', 2);
        if (!cubierto) return false;
        p.Registrar();
        return p.Aceptado;
      };
      // As proposed, or typed on credit first: its credit is what the source still owed.
      const bool creditoPrimero = forma == 0 || credito;
      const double adeudado = creditoPrimero ? Adeuda(false, origen.first, origen.second) : 0;
      const int r = Grabar([&] { return d->Registrar(); }, d.get());
      if (r == 0 && cubierto && creditoPrimero) AnotarAdeudado(false, origen.first, origen.second, QString(), adeudado);
      if (r == 0 && cubierto && aPrecioMenor) {
        tecleado_.aPrecioTecleado << origen.first + "/" + origen.second;
        ++jugado_.precioMenor;
      }
      if (r != 0 || !cubierto) {
        v << Violacion{"operacion", Describir(o) + QStringLiteral(" devolución %1 de %2 de %3 (%4): ").arg(k + 1).arg(partes).arg(origen.first).arg(forma == 0 ? "propuesta" : credito ? "tecleada, crédito primero" : "tecleada") +
                                        (cubierto ? QString::number(r) + " " + ultimoTexto_ : QStringLiteral("su pago no se cubre")) + cuadro};
        return false;
      }
      ColumnasTrasDevolucion(false, origen.first, origen.second, QString(),
                             Describir(o) + QStringLiteral(" devolución %1 de %2").arg(k + 1).arg(partes), v);
    }
    return true;
  }

  // Now and then a return before the last of a customer who withholds (drawn apart, the rest of the
  // play unchanged) has its retention typed 0 and gives it back in cash instead, as far as the cash
  // the source still holds takes it: the returns after it give back the rest of the source's
  // retention, and all of them what it was paid and withheld.
  void RetencionEnDinero(TFormaPagoVenta &p, const Operacion &o, int k) {
    Azar t(o.semilla ^ (0xc2b2ae35u * static_cast<std::uint32_t>(k + 1)));
    if (!t.Sale(40) || !p.Muestra(fpRetencion) || !p.Muestra(fpEfectivo) || !(p.Retencion > 0)) return;
    const double efectivo = RedondearDosDecimales(static_cast<long double>(p.Efectivo) + p.Retencion);
    if (p.MaximoEfectivo >= 0 && efectivo > p.MaximoEfectivo) return;
    p.AsignarRetencion(0);
    p.Efectivo = efectivo;
    ++jugado_.retencionEnDinero;
  }

  // Half the returns played to be played again in another order type their discount and freight
  // (drawn apart, the rest of the play unchanged): a discount a cent below its share is refused at
  // its box naming it (2574), the figures kept; then a discount above its share and a freight
  // below it, each by three cents or more (a share moves up to two cents with the order), which
  // every order takes: what they waive is not given back by the returns after them, and the orders give back
  // the same. Written down in `registrada` to be typed again.
  void DesgloseDeDevolucion(TFormaPagoVenta &p, const Operacion &o, int k, DevolucionRegistrada &registrada,
                            const QString &documento, QList<Violacion> &v) {
    Azar t(o.semilla ^ (0x85ebca6bu * static_cast<std::uint32_t>(k + 1)));
    if (!t.Sale(50) || !p.Muestra(fpDescuento) || !(p.TotalItems > 0)) return;
    const double descuento = p.Descuento, flete = p.Flete, total = p.Total;
    if (descuento >= 0.01) {
      int mensaje = 0;
      try {
        p.AsignarDescuento(RedondearDosDecimales(static_cast<long double>(descuento) - 0.01));
      } catch (const EPagoVenta &e) {
        mensaje = e.Numero();
      }
      if (mensaje == 2574 && p.Descuento == descuento && p.Total == total) ++jugado_.desgloseRechazado;
      else
        v << Violacion{"tecleado", Describir(o) + " devolución de " + documento + ": descuento " +
                                       Cifra(descuento - 0.01) + " bajo su parte " + Cifra(descuento) + ": " +
                                       QString::number(mensaje) + ", queda " + Cifra(p.Descuento)};
    }
    // At most a tenth of its goods more off, so that something is left to give back.
    const double mas = std::min(t.Entero(3, 50) / 100.0, std::floor(p.TotalItems * 10) / 100);
    if (mas >= 0.03 && t.Sale(70)) registrada.descuento = RedondearDosDecimales(static_cast<long double>(descuento) + mas);
    if (flete >= 0.03 && t.Sale(70)) {
      // A large sale's freight has more cents than a draw holds: a share of it is drawn instead.
      const long long centavos = std::llround(flete * 100);
      const long double menos = centavos < 2000000000LL ? t.Entero(3, static_cast<int>(centavos)) / 100.0L
                                                        : std::max(0.03L, static_cast<long double>(Algo(t, flete)));
      registrada.flete = RedondearDosDecimales(static_cast<long double>(flete) - menos);
    }
    if (registrada.descuento < 0 && registrada.flete < 0) return;
    try {
      if (registrada.descuento >= 0) p.AsignarDescuento(registrada.descuento);
      if (registrada.flete >= 0) p.AsignarFlete(registrada.flete);
      ++jugado_.desgloseDevuelto;
      tecleado_.aPrecioTecleado << documento;
      tecleado_.desgloseDevuelto << documento;
    } catch (const ETarsel &e) {
      v << Violacion{"tecleado", Describir(o) + " devolución de " + documento + ": descuento " + Cifra(registrada.descuento) +
                                     ", flete " + Cifra(registrada.flete) + ": " + QString::number(e.Numero()) + " " + e.Texto()};
    }
  }

  // One in three returns of `documento` (the `k`th) types the price of its first line sold by the
  // unit again, at a few cents above or below what it was sold at; true when one below was taken.
  bool PrecioDeDevolucion(TDevolucionVenta &d, const Operacion &o, int k, const QString &documento, QList<Violacion> &v) {
    Azar p(o.semilla ^ (0x9e3779b9u * static_cast<std::uint32_t>(k + 1)));
    if (!p.Sale(33)) return false;
    for (int i = 0; i < d.Lineas.size(); ++i) {
      TInventarioItemVenta &l = d.Lineas[i];
      if (!l.PrecioOrigen || l.Compuesto || l.VentaAlDetal || !(l.OpcionesItem & oiCambiarCantidad)) continue;
      const double antes = l.Precio, origen = *l.PrecioOrigen;
      const bool encima = p.Sale(50);
      // A few cents from the source's price as the grid shows it: a source sold at a half cent
      // (44.585, shown 44.59) typed as it shows is its own price, not one above it.
      const double precio =
          RedondearDosDecimales(static_cast<long double>(RedondearDosDecimales(origen)) + (encima ? 1 : -1) * p.Entero(1, 50) / 100.0L);
      int mensaje = 0;
      try {
        if (precio > 0) l.AsignarPrecio(precio);
      } catch (const ETarsel &e) {
        mensaje = e.Numero();
      } catch (const EAbort &) {
        mensaje = -1;
      }
      if (!encima) return l.Precio == precio;
      if (mensaje == 2533 && l.Precio == antes) ++jugado_.precioRechazado;
      else
        v << Violacion{"precio", Describir(o) + " " + documento + " " + l.Codigo + " a " + Cifra(precio) + ", vendido a " +
                                     Cifra(origen) + ": " + QString::number(mensaje) + ", queda a " + Cifra(l.Precio)};
      return false;
    }
    return false;
  }

  // A sale given back in three to five returns; now and then one from a hundred million to the
  // bound.
  void DevolucionEnPartes(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QString cliente = QString::fromLatin1(a.Uno(kClientes));
    const bool credito = cliente == "CR1" || cliente == "NC1" || cliente == "RT1";
    const double fraccion = credito && a.Sale(50) ? a.Entero(10, 100) / 100.0 : 0;
    const auto origen = VentaParaDevolver(a, cliente, fraccion, a.Sale(35));
    if (origen.first.isEmpty()) return;
    DevolverYPermutar(a, o, v, origen, a.Entero(3, 5));
  }

  // `origen` given back in `partes` returns; now and then (drawn apart) the same parts played
  // again in another order on a copy of the shop as it stood before them.
  void DevolverYPermutar(Azar &a, const Operacion &o, QList<Violacion> &v, const QPair<QString, QString> &origen, int partes) {
    Azar p(o.semilla * 747796405u + 3u);
    if (!p.Sale(70)) {
      DevolverEnPartes(a, o, v, origen, partes);
      return;
    }
    const QString copia = QDir::cleanPath(carpeta_ + "/../Permutada");
    plat::Database::Copy(carpeta_, copia);
    for (const QString &n : QDir(carpeta_).entryList(QDir::Files))
      if (!QFile::exists(QDir(copia).filePath(n))) QFile::copy(QDir(carpeta_).filePath(n), QDir(copia).filePath(n));
    std::vector<DevolucionRegistrada> registro;
    if (DevolverEnPartes(a, o, v, origen, partes, &registro) && registro.size() >= 2)
      DevolverEnOtroOrden(p, o, v, origen, registro, copia);
    plat::Database::Release(copia);
    plat::Database::Remove(copia);
    QDir(copia).removeRecursively();
  }

  // The parts in `registro` of `origen`'s returns played on `copia` in another order, each as its
  // dialog proposes: every column summed over the returns comes to what it came to in the first.
  void DevolverEnOtroOrden(Azar &p, const Operacion &o, QList<Violacion> &v, const QPair<QString, QString> &origen,
                           const std::vector<DevolucionRegistrada> &registro, const QString &copia) {
    const QString clave = origen.first + "/" + origen.second;
    const Foto primera = Leer(carpeta_, {"TRVTAS", "TRIVTAS", "TRLIBROS", "TRCAJDIA"});
    const std::map<QString, long long> antes = SumasDeDevoluciones(primera, clave);
    const std::vector<CajaSin> cajasPrimera = UltimasCajasDevueltas(primera, clave, registro.size());
    std::vector<int> orden(registro.size());
    std::iota(orden.begin(), orden.end(), 0);
    // Another order: the first drawn among the later ones, then the rest shuffled.
    std::swap(orden[0], orden[static_cast<size_t>(p.Entero(1, static_cast<int>(orden.size()) - 1))]);
    for (size_t i = orden.size() - 1; i > 1; --i) std::swap(orden[i], orden[static_cast<size_t>(p.Entero(1, static_cast<int>(i)))]);
    const QString propia = carpeta_;
    carpeta_ = copia;
    contexto_->RutaDatos = copia;
    QString fallo;
    try {
    for (size_t n = 0; n < orden.size() && fallo.isEmpty(); ++n) {
      const DevolucionRegistrada &registrada = registro[static_cast<size_t>(orden[n])];
      const ParteDevuelta &parte = registrada.lineas;
      auto d = DevolucionDe(origen.first, origen.second);
      if (!d) {
        fallo = QStringLiteral("la devolución %1 no se cargó").arg(n + 1);
        break;
      }
      for (int i = d->Lineas.size() - 1; i >= 0; --i) {
        TInventarioItemVenta &l = d->Lineas[i];
        const auto t = parte.find(l.OrdenOrigen);
        if (t == parte.end() || t->second.first <= 0) {
          d->EliminarItem(i);
          continue;
        }
        if (l.Cantidad != t->second.first) CantidadDevuelta(l, t->second.first);
        if (!std::isnan(t->second.second)) l.AsignarPrecio(t->second.second);
      }
      // The discount and freight typed in the first order, typed again.
      d->DialogoFormaPago = [&registrada](TFormaPagoVenta &f) {
        if (registrada.descuento >= 0) f.AsignarDescuento(registrada.descuento);
        if (registrada.flete >= 0) f.AsignarFlete(registrada.flete);
        f.Registrar();
        return f.Aceptado;
      };
      if (const int r = Grabar([&] { return d->Registrar(); }, d.get()); r != 0)
        fallo = QStringLiteral("la devolución %1: %2 %3").arg(n + 1).arg(r).arg(ultimoTexto_);
    }
    } catch (const ETarsel &e) {
      fallo = QString::number(e.Numero()) + " " + e.Texto();
    } catch (const EAbort &) {
      fallo = QStringLiteral("abortada");
    }
    const Foto otra = fallo.isEmpty() ? Leer(carpeta_, {"TRVTAS", "TRIVTAS", "TRLIBROS", "TRCAJDIA"}) : primera;
    const std::map<QString, long long> despues = fallo.isEmpty() ? SumasDeDevoluciones(otra, clave) : antes;
    // Part j of the other order is the return made n-th where orden[n] is j.
    std::vector<CajaSin> cajasOtra = UltimasCajasDevueltas(otra, clave, registro.size());
    if (cajasOtra.size() == orden.size()) {
      std::vector<CajaSin> porParte(orden.size());
      for (size_t n = 0; n < orden.size(); ++n) porParte[static_cast<size_t>(orden[n])] = cajasOtra[n];
      cajasOtra = std::move(porParte);
    }
    carpeta_ = propia;
    contexto_->RutaDatos = propia;
    QStringList orden1;
    for (int i : orden) orden1 << QString::number(i + 1);
    const QString contexto = Describir(o) + " devoluciones de " + clave + " en el orden " + orden1.join(",");
    if (!fallo.isEmpty()) {
      v << Violacion{"operacion", contexto + ": " + fallo};
      return;
    }
    for (const auto &[columna, suma] : antes) {
      const auto x = despues.find(columna);
      const long long otraSuma = x == despues.end() ? 0 : x->second;
      if (columna == QLatin1String(kPesadas)) {
        if (std::llabs(otraSuma - suma) >= 5000)
          v << Violacion{"orden", contexto + ": " + columna + " " + QString::number(otraSuma / 1e6, 'f', 6) +
                                      ", en el orden en que se hicieron " + QString::number(suma / 1e6, 'f', 6)};
      } else if (otraSuma != suma) {
        v << Violacion{"orden", contexto + ": " + columna + " " + Pesos(otraSuma) + ", en el orden en que se hicieron " +
                                    Pesos(suma)};
      }
    }
    for (const auto &[columna, suma] : despues)
      if (!antes.count(columna) && suma != 0)
        v << Violacion{"orden", contexto + ": " + columna + " " + Pesos(suma) + ", en el orden en que se hicieron 0.00"};
    for (const QString &d : SinImpuestoEnOtroOrden(cajasPrimera, cajasOtra)) v << Violacion{"orden", contexto + ": " + d};
    ++jugado_.permutadas;
  }

  // A credit sale settled in full or in part through the account (cash, cheque, retention, a
  // prompt-payment discount, a discount and a retention, or a credit note entered by hand and
  // then now and then a payment of what it left), then given back in part or whole: what the
  // balance cannot take comes back the ways the source was settled, as the dialog offers it or
  // as the person types it.
  void CobradaYDevuelta(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QString cliente = QString::fromLatin1(a.Entero(0, 2) == 0 ? "CR1" : a.Sale(50) ? "NC1" : "RT1");
    const double fraccion = a.Sale(50) ? 1.0 : a.Entero(30, 90) / 100.0;
    const auto origen = VentaParaDevolver(a, cliente, fraccion, a.Sale(25));
    if (origen.first.isEmpty()) return;
    // The source's row among the customer's open documents, with what it still owes.
    const auto abrir = [&](TCXC &c, TTransacciones operacion) {
      if (!c.Ejecutar()) return -1;
      c.AsignarID(cliente);
      c.AsignarTipoOperacion(operacion);
      c.CargarDocumentosAbiertos();
      int i = 0;
      while (i < c.Documentos.size() && c.Documentos[i].NumeroDocumento != origen.first) ++i;
      return i < c.Documentos.size() ? i : -1;  // none: all of it was paid at the till
    };
    int forma = a.Entero(0, 5);
    if (forma == 5) {
      // A credit note typed on the invoice by hand, for part of what it owes.
      auto nota = std::make_unique<TCXC>();
      const int i = abrir(*nota, NCR);
      if (i < 0) return;
      const double saldo = nota->Documentos[i].Saldo;
      nota->AplicarCancelacion(i, a.Sale(20) ? saldo : Algo(a, saldo));
      nota->SumarCancelaciones();
      nota->Descripcion = "Nota de crédito";
      // "Afecta Libro de Ventas" as the window opens it, ticked, or unticked by the person.
      nota->AfectaLibro = a.Sale(60);
      if (const int r = Grabar([&] { return nota->Registrar(); }); r != 0) {
        v << Violacion{"operacion", Describir(o) + " nota de crédito de " + origen.first + ": " + QString::number(r) + " " + ultimoTexto_};
        return;
      }
      ++(nota->AfectaLibro ? jugado_.notaVentaEnLibro : jugado_.notaVentaFuera);
      forma = a.Sale(50) ? a.Entero(0, 4) : -1;
    }
    if (forma >= 0) {
      auto c = std::make_unique<TCXC>();
      const int i = abrir(*c, PAG);
      if (i < 0) return;
      const double saldo = c->Documentos[i].Saldo;
      c->AplicarCancelacion(i, a.Sale(50) ? saldo : Algo(a, saldo));
      c->SumarCancelaciones();
      c->Descripcion = "Abono";
      c->DialogoFormaPago = [&](TCuentas &cu) {
        TCalculoFormaPago f;
        f.Modo = TModoFormaPago::Completo;
        f.PorcRetencion = cu.PorcRetencion;
        f.Activar(cu.Total, cu.Total);
        if (forma >= 3) f.AsignarDescuento(RedondearDosDecimales(cu.Total * 0.02));
        f.Efectivo = f.Cheque = f.Tarjeta = 0;
        if (forma == 1) {
          f.Cheque = f.Restante(0);
          f.NumeroCheque = "000888";
        } else if (forma == 2 || forma == 4) {
          f.Retencion = RedondearDosDecimales(f.Restante(0) * 0.25);
        }
        f.Efectivo = f.Restante(0);
        f.ActualizarVuelto();
        try {
          f.Aceptar();
        } catch (const ETarsel &) {
          return false;
        }
        cu.FormaPago = f.Obtener();
        return true;
      };
      if (const int r = Grabar([&] { return c->Registrar(); }); r != 0) {
        v << Violacion{"operacion", Describir(o) + " cobro de " + origen.first + ": " + QString::number(r) + " " + ultimoTexto_};
        return;
      }
    }
    DevolverEnPartes(a, o, v, origen, a.Entero(1, 3));
  }

  // A sale paid in part at the desk or the till (the rest on credit, or all of it on credit), its
  // credit then settled through the account with a prompt-payment discount of a large share of
  // what is paid (from a twentieth to nearly all of it, typed as an amount or as a percent; now
  // and then on a sale up to the bound), the rest in cash, cheque and card, once or twice, the
  // whole balance or part of it; then given back whole or in two to four parts, in money or to
  // the account as the source still owes, each return taking back its share of what was granted
  // (its cash row's "Dcto. Pronto Pago"). Now and then the same parts in another order.
  void ConcedidoYDevuelto(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QString cliente = QString::fromLatin1(a.Entero(0, 2) == 0 ? "RT1" : a.Sale(50) ? "CR1" : "NC1");
    const double fraccion = a.Sale(25) ? 1.0 : a.Entero(20, 95) / 100.0;
    const auto origen = VentaParaDevolver(a, cliente, fraccion, a.Sale(35));
    if (origen.first.isEmpty()) return;
    const int pagos = a.Sale(30) ? 2 : 1;
    for (int k = 0; k < pagos; ++k) {
      auto c = std::make_unique<TCXC>();
      if (!c->Ejecutar()) return;
      c->AsignarID(cliente);
      c->AsignarTipoOperacion(PAG);
      c->CargarDocumentosAbiertos();
      int i = 0;
      while (i < c->Documentos.size() && c->Documentos[i].NumeroDocumento != origen.first) ++i;
      if (i == c->Documentos.size()) break;  // nothing of it is owed (all paid at the till)
      const double saldo = c->Documentos[i].Saldo;
      // The last payment now and then all of it; else some of it, a cent at least left owed.
      const bool todo = a.Sale(k + 1 == pagos ? 60 : 0) || saldo < 0.04;
      c->AplicarCancelacion(i, todo ? saldo : std::min(Algo(a, saldo), RedondearDosDecimales(saldo - 0.01)));
      c->SumarCancelaciones();
      c->Descripcion = "Abono con descuento";
      const double parte = a.Entero(5, 99) / 100.0;
      const bool enPorcentaje = a.Sale(30);
      const int forma = a.Entero(0, 3);  // cash; cheque and cash; card and cash; all three
      const double fraccionDinero = a.Entero(1, 99) / 100.0;
      double concedido = 0;
      c->DialogoFormaPago = [&](TCuentas &cu) {
        TCalculoFormaPago f;
        f.Modo = TModoFormaPago::Completo;
        f.PorcRetencion = cu.PorcRetencion;
        f.Activar(cu.Total, cu.Total);
        // What the gross cannot take is no discount: a cent of the gross is always left to pay.
        if (enPorcentaje) f.AsignarPorcentajeDescuento(parte * 100);
        else f.AsignarDescuento(std::min(RedondearDosDecimales(cu.Total * parte), RedondearDosDecimales(cu.Total - 0.01)));
        concedido = f.DescuentoProntoPago;
        f.Efectivo = f.Cheque = f.Tarjeta = 0;
        if (forma == 1 || forma == 3) {
          f.Cheque = RedondearDosDecimales(f.Restante(0) * fraccionDinero);
          f.NumeroCheque = "000999";
        }
        if (forma >= 2) {
          f.Tarjeta = RedondearDosDecimales(f.Restante(0) * (forma == 3 ? 0.5 : fraccionDinero));
          f.TipoTarjeta = "VISA";
          f.NumeroTarjeta = "4111";
        }
        f.Efectivo = f.Restante(0);
        f.ActualizarVuelto();
        try {
          f.Aceptar();
        } catch (const ETarsel &e) {
          ultimoTexto_ = e.Texto();
          return false;
        }
        cu.FormaPago = f.Obtener();
        return true;
      };
      if (const int r = Grabar([&] { return c->Registrar(); }); r != 0) {
        v << Violacion{"operacion", Describir(o) + QStringLiteral(" cobro %1 de %2 con descuento %3 de %4: ")
                                                       .arg(k + 1)
                                                       .arg(pagos)
                                                       .arg(Cifra(concedido), origen.first) +
                                        QString::number(r) + " " + ultimoTexto_};
        return;
      }
    }
    const int partes = a.Entero(1, 4);
    if (partes == 1) DevolverEnPartes(a, o, v, origen, 1);
    else DevolverYPermutar(a, o, v, origen, partes);
    // Played when the returns took back what was granted, all of it back.
    const Foto f = Leer(carpeta_, {"TRVTAS", "TRCAJDIA"});
    const Tabla &h = f["TRVTAS"], &caja = f["TRCAJDIA"];
    QSet<QString> devoluciones;
    bool entera = false;
    for (const QVariantList &r : h.filas) {
      if (h.T(r, "Tipo documento") == "DEV" && OrigenDeDevolucion(h, r, false) == origen.first + "/" + origen.second)
        devoluciones << h.T(r, "Documento");
      if (h.T(r, "Documento") == origen.first && h.T(r, "Tipo documento") == origen.second) entera = h.T(r, "Status") == "D";
    }
    long long tomado = 0;
    for (const QVariantList &r : caja.filas)
      if (caja.T(r, "Tipo documento") == "DEV" && devoluciones.contains(caja.T(r, "Documento")))
        tomado += std::llabs(EnCentavos(caja.N(r, "Dcto. Pronto Pago")));
    if (tomado > 0 && entera) ++jugado_.concedidoDevuelto;
  }

  // The customer's current class moved to another, the documents saved so far keeping theirs.
  void MoverClase(Azar &a, const QString &cliente) {
    const Foto foto = Leer(carpeta_, {"TBCLIENT"});
    QString actual;
    const Tabla &t = foto["TBCLIENT"];
    for (const QVariantList &r : t.filas)
      if (t.T(r, "Id") == cliente) actual = t.T(r, "Denominación fiscal");
    QStringList otras{"CN", "NC", "EX"};
    otras.removeAll(actual);
    Maestro("TBCLIENT", cliente, "Denominación fiscal", otras[a.Entero(0, 1)]);
  }

  // A quote or a pending invoice made, the customer's class moved, and then invoiced; or an
  // invoice made, the class moved, and some of it returned.
  void ClaseMovida(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QString cliente = QString::fromLatin1(a.Sale(50) ? "CN1" : "EX1");
    const int caso = a.Entero(0, 2);
    if (caso == 2) {
      const auto origen = VentaParaDevolver(a, cliente, 0);
      if (origen.first.isEmpty()) return;
      MoverClase(a, cliente);
      DevolverEnPartes(a, o, v, origen, a.Entero(1, 2));
      return;
    }
    QString numero;
    TTransacciones tipo = PVT;
    if (caso == 0) {
      auto p = std::make_unique<TPresupuestoVenta>();
      p->Interfaz = &interfaz_;
      if (!p->AbrirTablas(carpeta_)) return;
      p->NuevoDocumento();
      p->AsignarCliente(cliente);
      p->AsignarVendedor("V1");
      for (int i = a.Entero(1, 3); i > 0; --i) LineaVenta(*p, a);
      p->DialogoFormaPago = PagoPropuesto;
      if (Grabar([&] { return p->Registrar(); }, p.get()) != 0) return;
      numero = p->Numero;
    } else {
      auto f = FacturaNueva();
      if (!f) return;
      f->AsignarCliente(cliente);
      f->AsignarVendedor("V1");
      for (int i = a.Entero(1, 3); i > 0; --i) LineaVenta(*f, a);
      if (Grabar([&] { return f->RegistrarPendiente(); }, f.get()) != 0) return;
      numero = f->Numero;
      tipo = f->TipoDocumento();
    }
    MoverClase(a, cliente);
    auto f = FacturaNueva();
    if (!f) return;
    int r = Grabar([&] { return f->CargarDocumento(numero, tipo); });
    if (r == 0) r = Grabar([&] { return f->Registrar(); }, f.get());
    if (r != 0 && r != 1105)
      v << Violacion{"operacion", Describir(o) + " " + numero + " facturado: " + QString::number(r) + " " + ultimoTexto_};
  }

  // ---- Serialised goods: units sold by their serials (now and then beside another line), some of
  // a sale's brought back with theirs, or one moved from the first warehouse to the second.
  void Serial(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QString id = QString::fromLatin1(kSeriado.id);
    const Foto foto = Leer(carpeta_, {"TBSERIAL", "TRIVTAS"});
    const Tabla &s = foto["TBSERIAL"];
    QStringList enExistencia;
    for (const QVariantList &r : s.filas)
      if (s.T(r, "Id") == id) enExistencia << s.T(r, "Serial");
    const auto algunos = [&a](QStringList de, int cuantos) {
      QStringList r;
      while (r.size() < cuantos && !de.isEmpty()) r << de.takeAt(a.Entero(0, static_cast<int>(de.size()) - 1));
      return r;
    };
    const int caso = a.Entero(0, 2);
    int r = 0;
    if (caso == 1) {
      const Tabla &l = foto["TRIVTAS"];
      QList<QPair<QString, QString>> ventas;
      for (const QVariantList &f : l.filas) {
        const QString tipo = l.T(f, "Tipo documento");
        if (l.T(f, "Id Producto") == id && (tipo == "FCN" || tipo == "FCR") && l.T(f, "Status") == "R")
          ventas << qMakePair(l.T(f, "Documento"), tipo);
      }
      if (ventas.isEmpty()) return;
      const auto origen = ventas[a.Entero(0, static_cast<int>(ventas.size()) - 1)];
      auto d = DevolucionDe(origen.first, origen.second);
      if (!d) return;
      for (int i = 0; i < d->Lineas.size(); ++i) {
        TInventarioItemVenta &l = d->Lineas[i];
        if (!(l.OpcionesItem & oiCambiarCantidad)) continue;
        if (l.Codigo != id) {
          l.AsignarCantidad(std::min(l.Cantidad, l.Cantidad != std::floor(l.Cantidad) ? 0.01 : 1.0));
          continue;
        }
        const int cuantos = a.Entero(1, static_cast<int>(l.Cantidad));
        const QStringList vuelven = l.Seriales ? algunos(*l.Seriales, cuantos) : QStringList();
        l.AsignarCantidad(cuantos);
        l.Seriales = std::make_unique<QStringList>(vuelven);
      }
      const bool credito = a.Sale(50);
      bool cubierto = true;
      d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
        cubierto = PagoDevolucion(p, credito);
        if (!cubierto) return false;
        p.Registrar();
        return p.Aceptado;
      };
      r = Grabar([&] { return d->Registrar(); }, d.get());
      if (!cubierto) r = 0;  // given up, as the person would
    } else if (enExistencia.isEmpty()) {
      return;
    } else if (caso == 0) {
      auto f = FacturaNueva();
      if (!f) return;
      f->AsignarCliente(QString::fromLatin1(a.Uno(kClientes)));
      f->AsignarVendedor("V1");
      TInventarioItemVenta &l = f->AgregarLinea();
      l.AsignarCodigo(id);
      const QStringList vendidos = algunos(enExistencia, a.Entero(1, 3));
      l.AsignarCantidad(vendidos.size());
      l.Seriales = std::make_unique<QStringList>(vendidos);
      if (a.Sale(50)) LineaVenta(*f, a);
      r = Grabar([&] { return f->Registrar(); }, f.get());
    } else {
      TOperacionesInventario op;
      op.Interfaz = &interfaz_;
      if (!op.AbrirTablas(carpeta_)) return;
      op.Descripcion = "Traslado";
      op.Autorizado = "Gerencia";
      const QStringList movidos = algunos(enExistencia, 1);
      for (const int cantidad : {-1, 1}) {
        TItemsOpInv &l = op.NuevaLinea();
        l.AsignarCodigo(id);
        l.AsignarDeposito(cantidad < 0 ? 1 : 2);
        l.AsignarCantidad(cantidad);
        l.Seriales = std::make_unique<QStringList>(movidos);
      }
      r = Grabar([&] { return op.Registrar(); });
    }
    if (r != 0 && r != 1105)
      v << Violacion{"operacion", Describir(o) + QStringLiteral(" (caso %1) rechazada: %2 %3").arg(caso).arg(r).arg(ultimoTexto_)};
  }

  // ---- Purchases.
  void Compra(Azar &a, const Operacion &o, QList<Violacion> &v) {
    auto c = std::make_unique<TFacturaCompra>();
    c->Interfaz = &interfazCompras_;
    if (!c->AbrirTablas(carpeta_)) return;
    c->NuevoDocumento();
    // The second provider retains part of what he is paid.
    const QString proveedor = QString::fromLatin1(a.Sale(25) ? "PR2" : "PR1");
    c->AsignarProveedor(proveedor);
    const QString numero = QStringLiteral("C%1").arg(++compras_, 6, 10, QChar('0'));
    c->AsignarNumeroProveedor(numero);
    const int n = a.Entero(1, 4);
    for (int i = 0; i < n; ++i) {
      const ProductoSim &p = a.Uno(kProductosSim);
      TInventarioItemCompra &l = c->AgregarLinea();
      l.AsignarCodigo(QString::fromLatin1(p.id));
      l.AsignarCantidad(QByteArray(p.id) == "F12" ? a.Entero(1, 500) / 100.0 : a.Entero(1, 20));
      l.AsignarPrecio(a.Centimos(p.costo * 0.8, p.costo * 1.1));
    }
    const double descuento = a.Sale(30) ? a.Centimos(0.01, c->TotalItems() * 0.1) : 0;
    const double flete = a.Sale(25) ? a.Centimos(0.01, 40) : 0;
    const double credito = a.Sale(60) ? a.Entero(1, 100) / 100.0 : 0;
    const double precioBueno = c->Lineas[0].Precio;
    std::function<void(const char *)> falla = FallaEn(a);
    // The provider who retains has the retention typed as 0 now and then.
    const bool retencionCero = proveedor == "PR2" && a.Sale(40);
    double retencionAceptada = 0;
    ConFalla(o, v, [&](bool conFalla) {
      c->PasoGrabacion = conFalla && o.falla == Operacion::Grabacion ? falla : nullptr;
      c->DialogoFormaPago = tarsel_test::DialogoCompraSimulado(descuento, flete, credito, conFalla && o.falla == Operacion::PagoNoCuadra,
                                                               QString(), false, false, retencionCero, &retencionAceptada);
      // A cost beyond the bound may be refused as it is typed, or at the save.
      if (conFalla && o.falla == Operacion::FueraDeLimite) {
        const int r = Grabar([&] {
          c->Lineas[0].AsignarPrecio(kMontoMaximo * 10);
          return true;
        });
        if (r != 0) return r;
      }
      else if (o.falla == Operacion::FueraDeLimite) c->Lineas[0].AsignarPrecio(precioBueno);
      const int r = Grabar([&] { return c->Registrar(); });
      if (r == 0) tecleado_.retenciones[numero + "/FCM/" + proveedor] = retencionAceptada;
      if (r == 0 && retencionCero) ++jugado_.ceroCompra;
      return r;
    });
  }
  // The registered purchase invoices: number and provider.
  QList<QPair<QString, QString>> Compras() const {
    const Foto foto = Leer(carpeta_, {"TRCMPS"});
    const Tabla &t = foto["TRCMPS"];
    QList<QPair<QString, QString>> r;
    for (const QVariantList &f : t.filas)
      if (t.T(f, "Tipo documento") == "FCM" && t.T(f, "Status") == "R") r << qMakePair(t.T(f, "Documento"), t.T(f, "Proveedor"));
    return r;
  }
  // A purchase return loaded from `numero` of `proveedor`; none when nothing of it is left.
  std::unique_ptr<TDevolucionCompra> DevolucionCompraDe(const QString &numero, const QString &proveedor) {
    auto d = std::make_unique<TDevolucionCompra>();
    d->Interfaz = &interfazCompras_;
    if (!d->AbrirTablas(carpeta_)) return nullptr;
    d->NuevoDocumento();
    d->DocumentoDeCarga = numero;
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = proveedor;
    try {
      if (!d->CargarDocumento() || d->Lineas.isEmpty()) return nullptr;
    } catch (const ETarsel &) {
      return nullptr;
    }
    return d;
  }

  // A purchase partly on credit, its payable partly settled (cash, cheque, a retention, a
  // prompt-payment discount the provider granted, both, or a debit note entered by hand and now
  // and then a payment of what it left), then returned in one to three parts: the debit note
  // lowers what is still owed, and what it cannot take comes back the ways the payable was
  // settled, as the dialog proposes it or as the person types it.
  void CompraPagadaYDevuelta(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QString proveedor = QString::fromLatin1(a.Sale(50) ? "PR2" : "PR1");
    auto c = std::make_unique<TFacturaCompra>();
    c->Interfaz = &interfazCompras_;
    if (!c->AbrirTablas(carpeta_)) return;
    c->NuevoDocumento();
    c->AsignarProveedor(proveedor);
    const QString numero = QStringLiteral("C%1").arg(++compras_, 6, 10, QChar('0'));
    c->AsignarNumeroProveedor(numero);
    // Now and then from a hundred million to the bound: goods bought by the million, now and then
    // all in cash.
    const bool grande = a.Sale(35);
    if (grande) {
      // Taxed and exempt goods both, the base then a share of the invoice; each line at least
      // half its share of the total drawn, as a sale's.
      const int lineas = a.Entero(2, 3);
      const double total = MontoGrande(a, 2e8, kMontoMaximo / 1.2);
      for (int i = 0; i < lineas; ++i) {
        TInventarioItemCompra &l = c->AgregarLinea();
        l.AsignarCodigo(QString::fromLatin1(i < 2 ? kGrandesCompra[i].id : a.Uno(kGrandesCompra).id));
        // The cost typed before the quantity, as the person would: the product's last cost, from
        // an earlier purchase by the billion, times the units may well be beyond the bound.
        const int q = a.Entero(3, 12);
        l.AsignarPrecio(MontoGrande(a, total / lineas / q / 2, total / lineas / q));
        l.AsignarCantidad(q);
      }
    }
    for (int i = grande ? 0 : a.Entero(1, 3); i > 0; --i) {
      const ProductoSim &p = a.Uno(kProductosSim);
      TInventarioItemCompra &l = c->AgregarLinea();
      l.AsignarCodigo(QString::fromLatin1(p.id));
      l.AsignarCantidad(QByteArray(p.id) == "F12" ? a.Entero(100, 900) / 100.0 : a.Entero(3, 12));
      l.AsignarPrecio(a.Centimos(p.costo * 0.8, p.costo * 1.1));
    }
    const double descuento = a.Sale(50) ? Algo(a, c->TotalItems() * 0.1) : 0;
    const double flete = a.Sale(40) ? (grande ? Algo(a, c->TotalItems() * 0.01) : a.Centimos(0.01, 40)) : 0;
    const double credito = grande && a.Sale(40) ? 0 : a.Entero(30, 100) / 100.0;
    c->DialogoFormaPago = tarsel_test::DialogoCompraSimulado(descuento, flete, credito, false);
    if (const int r = Grabar([&] { return c->Registrar(); }); r != 0) {
      v << Violacion{"operacion", Describir(o) + " compra " + numero + ": " + QString::number(r) + " " + ultimoTexto_};
      return;
    }
    if (grande) ++jugado_.compraGrande;
    c.reset();
    // The purchase's row among the provider's open documents, with what it still owes.
    const auto abrir = [&](TCXP &p, TTransacciones operacion, const QString &recibo) {
      if (!p.Ejecutar()) return -1;
      p.AsignarID(proveedor);
      p.AsignarTipoOperacion(operacion);
      p.AsignarNumero(recibo);
      p.CargarDocumentosAbiertos();
      int i = 0;
      while (i < p.Documentos.size() && p.Documentos[i].NumeroDocumento != numero) ++i;
      return i < p.Documentos.size() ? i : -1;
    };
    // 0 cash, 1 cheque, 2 a retention, 3 a discount, 4 both, 5 a debit note by hand.
    int forma = a.Entero(0, 5);
    if (forma == 5) {
      auto nota = std::make_unique<TCXP>();
      const int i = abrir(*nota, NDB, QStringLiteral("NM%1").arg(o.semilla % 100000000));
      if (i >= 0) {
        const double saldo = nota->Documentos[i].Saldo;
        nota->AplicarCancelacion(i, a.Sale(20) ? saldo : Algo(a, saldo));
        nota->SumarCancelaciones();
        nota->Descripcion = "Nota de débito";
        // "Afecta Libro de Compras" as the window opens it, ticked, or unticked by the person.
        nota->AfectaLibro = a.Sale(60);
        if (const int r = Grabar([&] { return nota->Registrar(); }); r != 0) {
          v << Violacion{"operacion", Describir(o) + " nota de débito de " + numero + ": " + QString::number(r) + " " + ultimoTexto_};
          return;
        }
        ++(nota->AfectaLibro ? jugado_.notaCompraEnLibro : jugado_.notaCompraFuera);
      }
      forma = a.Sale(50) ? a.Entero(0, 4) : -1;
    }
    auto pago = std::make_unique<TCXP>();
    const int i = forma >= 0 ? abrir(*pago, PAG, QStringLiteral("R%1").arg(o.semilla % 100000000)) : -1;
    if (i >= 0) {
      const double saldo = pago->Documentos[i].Saldo;
      pago->AplicarCancelacion(i, a.Sale(30) ? saldo : Algo(a, saldo));
      pago->SumarCancelaciones();
      pago->Descripcion = "Abono";
      pago->DialogoFormaPago = [&](TCuentas &cu) {
        TCalculoFormaPago f;
        f.Modo = TModoFormaPago::Pagar;
        f.PorcRetencion = cu.PorcRetencion;
        f.Activar(cu.Total, cu.Total);
        if (forma >= 3) f.AsignarDescuento(RedondearDosDecimales(cu.Total * 0.02));
        f.Efectivo = f.Cheque = f.Tarjeta = 0;
        if (forma == 1) {
          f.Cheque = f.Restante(0);
          f.NumeroCheque = "000999";
        } else if (forma == 2 || forma == 4) {
          f.Retencion = RedondearDosDecimales(f.Restante(0) * 0.25);
        }
        f.Efectivo = f.Restante(0);
        f.ActualizarVuelto();
        try {
          f.Aceptar();
        } catch (const ETarsel &) {
          return false;
        }
        cu.FormaPago = f.Obtener();
        return true;
      };
      if (const int r = Grabar([&] { return pago->Registrar(); }); r != 0) {
        v << Violacion{"operacion", Describir(o) + " pago de " + numero + ": " + QString::number(r) + " " + ultimoTexto_};
        return;
      }
    }
    pago.reset();
    const int partes = a.Entero(grande ? 2 : 1, 3);
    for (int k = 0; k < partes; ++k) {
      if (k > 0) NotaEntreDevoluciones(true, numero, "FCM", proveedor, o, k, v);
      auto d = DevolucionCompraDe(numero, proveedor);
      if (!d) return;
      const int quedan = partes - k;
      for (int j = 0; j < d->Lineas.size() && quedan > 1; ++j) {
        TInventarioItemCompra &l = d->Lineas[j];
        const double q = l.Cantidad;
        // A large one in uneven parts: each line any number of what it has left, none included
        // (the first line one at least).
        if (grande && q >= 1) {
          l.AsignarCantidad(a.Entero(j == 0 ? 1 : 0, static_cast<int>(q)));
          continue;
        }
        const double parte = q != std::floor(q) ? std::floor(q * 100 / quedan) / 100 : std::floor(q / quedan);
        l.AsignarCantidad(std::max(parte, std::min(q, q != std::floor(q) ? 0.01 : 1.0)));
      }
      // As the dialog proposes it, or typed: on the debit note first, then the money.
      const bool propuesta = a.Sale(50);
      d->DialogoFormaPago =
          tarsel_test::DialogoCompraSimulado(0, 0, 1.0, false, QStringLiteral("ND%1").arg(++notas_), !propuesta, propuesta);
      // Either way its credit comes first: it is what the payable still owed.
      const double adeudado = Adeuda(true, numero, "FCM", proveedor);
      const int r = Grabar([&] { return d->Registrar(); });
      if (r == 0) AnotarAdeudado(true, numero, "FCM", proveedor, adeudado);
      if (r != 0) {
        v << Violacion{"operacion", Describir(o) + QStringLiteral(" devolución %1 de %2 de %3 (%4): ").arg(k + 1).arg(partes).arg(numero).arg(propuesta ? "propuesta" : "tecleada") +
                                        QString::number(r) + " " + ultimoTexto_};
        return;
      }
      ColumnasTrasDevolucion(true, numero, "FCM", proveedor,
                             Describir(o) + QStringLiteral(" devolución %1 de %2").arg(k + 1).arg(partes), v);
    }
  }

  void DevolucionCompra(Azar &a, const Operacion &o, QList<Violacion> &v) {
    const QList<QPair<QString, QString>> facturas = Compras();
    if (facturas.isEmpty()) return;
    const auto origen = facturas[a.Entero(0, static_cast<int>(facturas.size()) - 1)];
    auto d = DevolucionCompraDe(origen.first, origen.second);
    if (!d) return;
    for (int i = 0; i < d->Lineas.size(); ++i) {
      TInventarioItemCompra &l = d->Lineas[i];
      l.AsignarCantidad(std::max(std::min(l.Cantidad, 1.0), std::floor(l.Cantidad * a.Entero(1, 100) / 100.0)));
    }
    // Paid as the window proposes it (the cheque the source was paid with included), or a
    // share typed on credit and the rest in the money the source was paid with.
    const bool propuesta = a.Sale(50);
    const double credito = a.Sale(50) ? a.Entero(1, 100) / 100.0 : 0;
    std::function<void(const char *)> falla = FallaEn(a);
    // The provider's debit-note number, now and then first typed one character longer than its
    // field (drawn apart, so that the month plays as it did).
    Azar aparte(o.semilla ^ 0x9E3779B9u);
    const bool notaLarga = !propuesta && credito > 0 && d->MaximoCredito() > 0.004 && o.falla == Operacion::Ninguna &&
                           aparte.Sale(40);
    QString nota = QStringLiteral("N%1").arg(o.semilla % 100000000);
    int ultimo = 0;
    const auto intento = [&](bool conFalla) {
      d->PasoGrabacion = conFalla && o.falla == Operacion::Grabacion ? falla : nullptr;
      // A return takes no more than its source left, whatever is typed: its amount beyond the
      // bound is a payment that does not add up.
      d->DialogoFormaPago = tarsel_test::DialogoCompraSimulado(0, 0, credito, conFalla && o.falla != Operacion::Grabacion,
                                                               nota, false, propuesta);
      // -2: the return its bounds cannot cover was given up. As proposed, its credit is what the
      // payable still owed.
      const double adeudado = propuesta ? Adeuda(true, origen.first, "FCM", origen.second) : 0;
      const int r = Grabar([&] { return d->Registrar(); });
      if (r == 0 && propuesta) AnotarAdeudado(true, origen.first, "FCM", origen.second, adeudado);
      if (r == 0) ColumnasTrasDevolucion(true, origen.first, "FCM", origen.second, Describir(o), v);
      ultimo = r;
      return r == -2 && !conFalla ? 0 : r;
    };
    if (notaLarga) {
      const QString buena = nota;
      nota = QStringLiteral("N%1").arg(o.semilla % 1000000000, 10, 10, QLatin1Char('0'));
      if (!TextoDeMas(QStringLiteral("número de nota de débito"), v, [&] {
            intento(false);
            return ultimo;
          }))
        return;
      nota = buena;
    }
    ConFalla(o, v, intento);
  }

  // ---- Payments over several open documents: cash, cheque, card, retention, a prompt-payment
  // discount.
  void Cuenta(Azar &a, const Operacion &o, QList<Violacion> &v, bool cobro) {
    std::unique_ptr<TCuentas> c;
    if (cobro) c = std::make_unique<TCXC>();
    else c = std::make_unique<TCXP>();
    if (!c->Ejecutar()) return;
    const QString cuenta = QString::fromLatin1(cobro ? (a.Entero(0, 2) == 0 ? "RT1" : a.Sale(50) ? "CR1" : "NC1")
                                                     : (a.Sale(25) ? "PR2" : "PR1"));
    c->AsignarID(cuenta);
    c->AsignarTipoOperacion(PAG);
    // A payment to a provider carries the number of his receipt.
    if (!cobro) c->AsignarNumero(QStringLiteral("R%1").arg(o.semilla % 100000000));
    c->CargarDocumentosAbiertos();
    if (c->Documentos.isEmpty()) return;
    for (int i = 0; i < c->Documentos.size(); ++i) {
      if (a.Sale(40)) continue;
      const double saldo = c->Documentos[i].Saldo;
      c->AplicarCancelacion(i, a.Sale(50) ? saldo : Algo(a, saldo));
    }
    c->SumarCancelaciones();
    if (c->Total <= 0) return;
    c->Descripcion = "Abono";
    const int forma = a.Entero(0, 3);
    const double descuento = a.Sale(20) ? Algo(a, c->Total * 0.05) : 0;
    const double fraccion = a.Entero(1, 99) / 100.0;
    std::function<void(const char *)> falla = FallaEn(a);
    ConFalla(o, v, [&](bool conFalla) {
      c->PasoGrabacion = conFalla && o.falla == Operacion::Grabacion ? falla : nullptr;
      const bool noCuadra = conFalla && (o.falla == Operacion::PagoNoCuadra || o.falla == Operacion::FueraDeLimite);
      c->DialogoFormaPago = [&, cobro](TCuentas &cu) {
        TCalculoFormaPago f;
        f.Modo = cobro ? TModoFormaPago::Completo : TModoFormaPago::Pagar;
        f.PorcRetencion = cu.PorcRetencion;
        f.Activar(cu.Total, cu.Total);
        if (descuento != 0) f.AsignarDescuento(descuento);
        f.Efectivo = f.Cheque = f.Tarjeta = 0;
        if (forma == 1) {
          f.Cheque = RedondearDosDecimales(f.Restante(0) * fraccion);
          f.NumeroCheque = "000777";
        } else if (forma == 2 && cobro) {
          f.Tarjeta = RedondearDosDecimales(f.Restante(0) * fraccion);
          f.TipoTarjeta = "VISA";
          f.NumeroTarjeta = "4111";
        } else if (forma == 3) {
          f.Retencion = RedondearDosDecimales(f.Restante(0) * fraccion * 0.1);
        }
        f.Efectivo = f.Restante(0);
        // Cash over the total is change: a payment that does not add up is a cent short.
        if (noCuadra) {
          double *mayor = &f.Efectivo;
          for (double *x : {&f.Cheque, &f.Tarjeta, &f.Retencion})
            if (*x > *mayor) mayor = x;
          *mayor = RedondearDosDecimales(*mayor - 0.01);
        }
        f.ActualizarVuelto();
        try {
          f.Aceptar();
        } catch (const ETarsel &) {
          return false;
        }
        cu.FormaPago = f.Obtener();
        return true;
      };
      return Grabar([&] { return c->Registrar(); });
    });
    if (cobro) PagarEnPartes(o, cuenta, v);
  }

  // Now and then (drawn apart, the rest of the play unchanged) a credit sale of the customer paid
  // whole in two to four parts, each some of what it still owes and the last all of it, a credit
  // note entered by hand among them now and then, booked or not.
  void PagarEnPartes(const Operacion &o, const QString &cliente, QList<Violacion> &v) {
    Azar b(o.semilla * 2246822519u + 11u);
    if (!b.Sale(40)) return;
    const int partes = b.Entero(2, 4);
    QString numero;
    for (int k = 0; k < partes; ++k) {
      const bool nota = k + 1 < partes && b.Sale(30);
      auto c = std::make_unique<TCXC>();
      if (!c->Ejecutar()) return;
      c->AsignarID(cliente);
      c->AsignarTipoOperacion(nota ? NCR : PAG);
      c->CargarDocumentosAbiertos();
      int i = -1;
      for (int j = 0; j < c->Documentos.size() && i < 0; ++j) {
        const TCuentasDebitos &e = c->Documentos[j];
        if (e.TipoDocumento == FCR && (numero.isEmpty() ? e.Saldo >= 0.02 * partes : e.NumeroDocumento == numero)) i = j;
      }
      if (i < 0) return;
      numero = c->Documentos[i].NumeroDocumento;
      const double saldo = c->Documentos[i].Saldo;
      // Each part leaves at least a cent for every part still to come: a part of 0.00 is no
      // payment, and the program rightly asks for its amount.
      const double resto = 0.01 * (partes - k - 1);
      c->AplicarCancelacion(i, k + 1 == partes ? saldo : std::min(Algo(b, saldo), RedondearDosDecimales(saldo - resto)));
      c->SumarCancelaciones();
      c->Descripcion = nota ? "Nota de crédito" : "Abono";
      c->AfectaLibro = nota && b.Sale(50);
      c->DialogoFormaPago = [](TCuentas &cu) {
        TCalculoFormaPago f;
        f.Modo = TModoFormaPago::Completo;
        f.PorcRetencion = cu.PorcRetencion;
        f.Activar(cu.Total, cu.Total);
        f.Efectivo = f.Cheque = f.Tarjeta = 0;
        f.Efectivo = f.Restante(0);
        f.ActualizarVuelto();
        try {
          f.Aceptar();
        } catch (const ETarsel &) {
          return false;
        }
        cu.FormaPago = f.Obtener();
        return true;
      };
      if (const int r = Grabar([&] { return c->Registrar(); }); r != 0) {
        v << Violacion{"operacion", Describir(o) + QStringLiteral(" parte %1 de %2 de %3: ").arg(k + 1).arg(partes).arg(numero) +
                                        QString::number(r) + " " + ultimoTexto_};
        return;
      }
    }
    ++jugado_.pagadaEnPartes;
  }

  // ---- The cash register's deposits and withdrawals.
  void Caja(Azar &a, const Operacion &o, QList<Violacion> &v) {
    TControlCaja caja;
    if (!caja.AbrirTablas()) return;
    caja.Usuario = "ANA";
    caja.Retiro = a.Sale(50);
    caja.Concepto = caja.Retiro ? "Retiro de Dinero" : "Vale";
    caja.Fecha = dia_;
    const double monto = a.Centimos(1, 500), cheque = a.Sale(30) ? a.Centimos(0, monto) : 0;
    std::function<void(const char *)> falla = FallaEn(a);
    ConFalla(o, v, [&](bool conFalla) {
      caja.PasoGrabacion = conFalla && o.falla == Operacion::Grabacion ? falla : nullptr;
      caja.Monto = conFalla && o.falla == Operacion::FueraDeLimite ? kMontoMaximo * 10 : monto;
      const bool noCuadra = conFalla && o.falla == Operacion::PagoNoCuadra;
      caja.PedirFormaPago = [=](double m, TFormaPago &p) {
        TCalculoFormaPago c;
        c.Modo = TModoFormaPago::Caja;
        c.Activar(m, m);
        c.Cheque = cheque;
        c.Efectivo = RedondearDosDecimales(m - cheque) + (noCuadra ? 0.01 : 0);
        try {
          c.Aceptar();
        } catch (const ETarsel &) {
          return false;
        }
        p = c.Obtener();
        return true;
      };
      return Grabar([&] { return caja.Registrar(); });
    });
  }

  QString carpeta_;
  TContextoInstalado contexto_;
  tarsel_test::TInterfazVentasPrueba interfaz_;
  tarsel_test::TInterfazComprasPrueba interfazCompras_;
  std::map<QString, double> existencia_, costoInicial_;
  QDate dia_;
  int compras_ = 0, notas_ = 0;
  QStringList plantillas_;
  QString ultimoTexto_;
  std::map<QString, QString> clases_;
  Tecleado tecleado_;
  Jugado jugado_;
};

// ---- A run: the operations played on a new installation, the invariants after each ---------------

struct Resultado {
  int paso = -1;  // the operation after which an invariant broke, -1 none
  QList<Violacion> violaciones;
  Jugado jugado;
};

constexpr int kPasosReportes = 40;

Resultado Reproducir(const QList<Operacion> &ops) {
  tarsel_test::DatosMaestros datos;
  Resultado r;
  if (!datos.Valido()) {
    r.paso = 0;
    r.violaciones << Violacion{"instalacion", "sin datos"};
    return r;
  }
  tarsel_test::ScriptedDialogs dialogos;
  Tienda tienda(datos);
  const int cada = std::max(1, qEnvironmentVariableIntValue("TARSEL_SIMULACION_CADA"));
  for (int i = 0; i < ops.size(); ++i) {
    QList<Violacion> v;
    // The day's reports as the shop prints them at its close, before the day moves on.
    if (ops[i].clase == kDiaSiguiente)
      v << ReportesDelDia(tienda.Carpeta(), tienda.Dia(), Leer(tienda.Carpeta()), tienda.LoTecleado().aPrecioTecleado);
    try {
      tienda.Jugar(ops[i], v);
    } catch (const ETarsel &e) {
      v << Violacion{"operacion", Describir(ops[i]) + " lanzó " + QString::number(e.Numero()) + " " + e.Texto()};
    } catch (const std::exception &e) {
      v << Violacion{"operacion", Describir(ops[i]) + " lanzó " + QString::fromUtf8(e.what())};
    }
    // The stored state after every step (or every TARSEL_SIMULACION_CADA steps, for a long run
    // where reading it all back costs more than the step: what breaks stays broken until read).
    if ((i + 1) % cada != 0 && i + 1 != ops.size() && v.isEmpty()) continue;
    const Foto foto = Leer(tienda.Carpeta());
    tienda.AnotarClases(foto);
    v << Invariantes(foto, tienda.ExistenciaInicial(), tienda.CostosIniciales(), tienda.Clases(), tienda.LoTecleado());
    // The reports of the day are printed whole: every so many steps, and at the end.
    if (i + 1 == ops.size() || (i + 1) % kPasosReportes == 0)
    {
      v << CierreDelDia(tienda.Carpeta(), tienda.Dia(), foto);
      v << ReportesDelDia(tienda.Carpeta(), tienda.Dia(), foto, tienda.LoTecleado().aPrecioTecleado);
      v << LibroDelDia(tienda.Carpeta(), tienda.Dia(), foto, 1) << LibroDelDia(tienda.Carpeta(), tienda.Dia(), foto, 2);
    }
    r.violaciones << v;
    if (!r.violaciones.isEmpty()) {
      r.paso = i;
      // The rows of the tables named in TARSEL_SIMULACION_VOLCADO, to look into a replay.
      const Foto f = Leer(tienda.Carpeta());
      for (const QString &n : qEnvironmentVariable("TARSEL_SIMULACION_VOLCADO").split(',', Qt::SkipEmptyParts)) {
        if (!f.t.count(n)) continue;
        std::printf("%s: %s\n", qPrintable(n), qPrintable(f.t.at(n).campos.join('|')));
        for (const QVariantList &fila : f.t.at(n).filas) {
          QStringList x;
          for (const QVariant &c : fila) x << c.toString();
          std::printf("  %s\n", qPrintable(x.join('|')));
        }
      }
      r.jugado = tienda.LoJugado();
      return r;
    }
  }
  r.jugado = tienda.LoJugado();
  return r;
}

// The shortest list found that still breaks the same invariant: chunks left out, then single
// operations, for as long as one can go.
QList<Operacion> Reducir(QList<Operacion> ops, const QString &invariante) {
  // At most this many replays: a long list is cut down by halves first, where most goes.
  int intentos = 80;
  const auto falla = [&invariante, &intentos](const QList<Operacion> &l) {
    if (--intentos < 0) return false;
    const Resultado r = Reproducir(l);
    for (const Violacion &v : r.violaciones)
      if (v.invariante == invariante) return true;
    return false;
  };
  for (int trozo = static_cast<int>(ops.size()) / 2; trozo >= 1; trozo /= 2) {
    for (int i = 0; i + trozo <= ops.size();) {
      QList<Operacion> sin = ops;
      sin.remove(i, trozo);
      if (falla(sin)) ops = sin;
      else i += trozo;
    }
  }
  return ops;
}

// Plays `cuantas` operations of `semilla`; on a broken invariant, prints the replay. `jugado`
// adds up the cases played.
bool Jugar(std::uint32_t semilla, int cuantas, bool reducir, int *jugadas, Jugado *jugado = nullptr) {
  const QList<Operacion> ops = Generar(semilla, cuantas);
  const Resultado r = Reproducir(ops);
  const int estas = r.paso < 0 ? static_cast<int>(ops.size()) : r.paso + 1;
  if (jugadas) *jugadas += estas;
  if (jugado) *jugado += r.jugado;
  std::printf("semilla %u: %d operaciones jugadas%s\n", semilla, estas, r.paso < 0 ? "" : ", invariante roto");
  std::fflush(stdout);
  if (r.paso < 0) return true;
  QString texto = QStringLiteral("semilla %1, operación %2 de %3:\n").arg(semilla).arg(r.paso + 1).arg(ops.size());
  for (const Violacion &v : r.violaciones) texto += "  [" + v.invariante + "] " + v.detalle + "\n";
  const QList<Operacion> hasta = ops.mid(0, r.paso + 1);
  const QList<Operacion> corta = reducir ? Reducir(hasta, r.violaciones.first().invariante) : hasta;
  texto += QStringLiteral("  repetición (%1 operaciones):\n").arg(corta.size());
  for (const Operacion &o : corta) texto += "    " + Describir(o) + "\n";
  ADD_FAILURE() << texto.toStdString();
  return false;
}

// A few fixed seeds, a few hundred operations in all, on each database.
TEST(SimulacionMes, SemillasFijas) {
  const std::uint32_t semillas[] = {4u, 41u, 53u};
  constexpr int kOperaciones = 80;
  // What the seeds draw: every operation, and every way of failing on purpose.
  QSet<int> clases, fallas;
  for (std::uint32_t semilla : semillas)
    for (const Operacion &o : Generar(semilla, kOperaciones)) {
      clases << o.clase;
      fallas << o.falla;
    }
  EXPECT_EQ(clases.size(), static_cast<int>(kClases));
  EXPECT_EQ(fallas.size(), 5);
  int jugadas = 0;
  Jugado jugado;
  for (std::uint32_t semilla : semillas) Jugar(semilla, kOperaciones, false, &jugadas, &jugado);
  EXPECT_EQ(jugadas, 3 * kOperaciones);
  // And, played whole, every case the checks look for.
  if (jugadas == 3 * kOperaciones) {
    for (const auto &[caso, veces] : jugado.Casos()) {
      EXPECT_GT(veces, 0) << caso;
    }
  }
}

// The long run, from the environment (see the top of this file); skipped without it.
TEST(SimulacionMes, DesdeElEntorno) {
  const int cuantas = qEnvironmentVariableIntValue("TARSEL_SIMULACION_OPERACIONES");
  if (cuantas <= 0) GTEST_SKIP() << "TARSEL_SIMULACION_OPERACIONES no está dado";
  const auto primera = static_cast<std::uint32_t>(qEnvironmentVariableIntValue("TARSEL_SIMULACION_SEMILLA"));
  const int semillas = std::max(1, qEnvironmentVariableIntValue("TARSEL_SIMULACION_SEMILLAS"));
  int jugadas = 0, rotas = 0;
  for (int i = 0; i < semillas; ++i) {
    std::printf("semilla %u\n", primera + static_cast<std::uint32_t>(i));
    std::fflush(stdout);
    Jugado jugado;
    if (!Jugar(primera + static_cast<std::uint32_t>(i), cuantas, qEnvironmentVariable("TARSEL_SIMULACION_REDUCIR") != "0", &jugadas,
               &jugado))
      ++rotas;
    // What the seed played, to choose the fixed seeds among them: the cases, then the operations
    // and the failures drawn (by their numbers).
    QStringList casos, clases;
    for (const auto &[caso, veces] : jugado.Casos())
      if (veces > 0) casos << QString::fromUtf8(caso);
    QSet<int> c, fallas;
    for (const Operacion &o : Generar(primera + static_cast<std::uint32_t>(i), cuantas)) c << o.clase, fallas << o.falla;
    for (int k = 0; k < kClases; ++k)
      if (c.contains(k)) clases << QString::number(k);
    for (int k = 1; k <= 4; ++k)
      if (fallas.contains(k)) clases << "f" + QString::number(k);
    std::printf("  casos: %s\n  operaciones: %s\n", qPrintable(casos.join(", ")), qPrintable(clases.join(' ')));
    std::fflush(stdout);
  }
  std::printf("operaciones jugadas: %d, semillas rotas: %d de %d\n", jugadas, rotas, semillas);
}

}  // namespace
