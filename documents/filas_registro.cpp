#include "documents/filas_registro.h"

#include <QList>

#include <cmath>
#include <utility>

#include "core/base/centavos.h"
#include "core/base/impuestos.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "documents/partes_devueltas.h"

namespace {

// The base and tax columns of a fiscal class; none for a class that books only its totals.
std::pair<const char *, const char *> ColumnasDeClase(const QString &claseFiscal) {
  const QString clase = claseFiscal.trimmed().toUpper();
  if (clase == QLatin1String("CN")) return {"Base imp. contribuyente", "Impuesto contribuyente"};
  if (clase == QLatin1String("NC") || clase == QLatin1String("EX")) return {"Base imp. no contrib.", "Impuesto no contrib."};
  if (clase == QLatin1String("NA")) return {"Base imp. p. nacional", "Impuesto p. nacional"};
  if (clase == QLatin1String("ET")) return {"Base imp. p. importación", "Impuesto p. importación"};
  return {nullptr, nullptr};
}

}  // namespace

bool GrabarFilaLibroFiscal(plat::Table &t, const TFilaLibroFiscal &fila) {
  if (!AgregarRegistro(t)) return false;
  auto s = [&](const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
  // Money at rest is whole cents, whoever fills the row.
  auto f = [&](const char *c, double v) {
    v = RedondearDosDecimales(v);
    CampoTabla(t, c).setFloat(v == 0 ? 0.0 : v);
  };
  s("Documento", fila.Documento);
  s("Tipo documento", NombreTransaccion(fila.Tipo));
  s("Sub sistema", NombreSubSistema(fila.SubSistema));
  if (fila.SubIdentificador) s("Sub identificador", *fila.SubIdentificador);
  CampoTabla(t, "Fecha").setDate(fila.Fecha);
  if (fila.Hora) CampoTabla(t, "Hora").setTime(*fila.Hora);
  s("Id", fila.Id);
  s("Nombre", fila.Nombre);
  s("R.I.F.", fila.Rif);
  s("N.I.T.", fila.Nit);
  f("Total con impuesto", fila.TotalConImpuesto);
  f("Total sin impuesto", fila.TotalSinImpuesto);
  if (fila.ClaseFiscal) {
    s("Tipo impuesto", *fila.ClaseFiscal);
    const auto [base, impuesto] = ColumnasDeClase(*fila.ClaseFiscal);
    if (base != nullptr) {
      f(base, fila.Base);
      f(impuesto, fila.Impuesto);
    }
  }
  if (fila.SinDerechoACredito) f("Sin derecho a credito", *fila.SinDerechoACredito);
  MarcarAuditoria(t);
  return GrabarRegistro(t);
}

std::pair<double, double> SinImpuestoDeFila(const TFilaCaja &fila, double credito) {
  const auto [contado, enCredito] = SinImpuestoDeCaja(EnCentavos(fila.SinImpuesto), EnCentavos(fila.Impuesto),
                                                      EnCentavos(fila.Total), EnCentavos(fila.Contado), EnCentavos(credito));
  return {DesdeCentavos(contado), DesdeCentavos(enCredito)};
}

bool GrabarFilaCaja(plat::Table &t, const TFilaCaja &fila) {
  if (!AgregarRegistro(t)) return false;
  auto s = [&](const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
  // Money at rest is whole cents, whoever fills the row.
  auto f = [&](const char *c, double v) { CampoTabla(t, c).setFloat(RedondearDosDecimales(v)); };
  const auto [contadoSinImpuesto, creditoSinImpuesto] = SinImpuestoDeFila(fila, fila.Pago.Credito);
  s("Documento", fila.Documento);
  s("Tipo documento", NombreTransaccion(fila.Tipo));
  s("Sub Sistema", NombreSubSistema(fila.SubSistema));
  s("Sub identificador", fila.SubIdentificador);
  s("Tipo movimiento", fila.Movimiento);
  CampoTabla(t, "Fecha").setDate(fila.Fecha);
  CampoTabla(t, "Hora").setTime(fila.Hora);
  f("Monto Sin Impuesto", fila.SinImpuesto);
  f("Impuesto", fila.Impuesto);
  f("Monto Total", fila.Total);
  f("Contado sin Impuesto", fila.ContadoSinImpuesto.value_or(contadoSinImpuesto));
  f("Crédito sin Impuesto", fila.CreditoSinImpuesto.value_or(creditoSinImpuesto));
  s("Vendedor", fila.Vendedor);
  if (fila.Recibo) s("Número recibo", *fila.Recibo);
  if (fila.Concepto) s("Concepto", *fila.Concepto);
  if (fila.DescuentoProntoPago) f("Dcto. Pronto Pago", *fila.DescuentoProntoPago);
  f("Contado", static_cast<double>(fila.Contado));
  f("Crédito", fila.Pago.Credito);
  f("Retención", fila.Pago.Retencion);
  f("Efectivo", fila.Pago.Efectivo);
  f("Cheque", fila.Pago.Cheque);
  f("Tarjeta", fila.Pago.Tarjeta);
  s("Cheque Número", fila.Pago.NumeroCheque);
  s("Tarjeta Código", fila.Pago.TipoTarjeta);
  s("Tarjeta Número", fila.Pago.NumeroTarjeta);
  if (fila.NumeroControl) s("Numero control", *fila.NumeroControl);
  if (fila.Status) s("Status", *fila.Status);
  if (fila.Usuario) s("Usuario", *fila.Usuario);
  MarcarAuditoria(t);
  return GrabarRegistro(t);
}

namespace {

using LD = long double;

double Suma(double a, LD b) { return RedondearDosDecimales(static_cast<LD>(a) + b); }

// The columns the totals are made of, each shared on its own: the base, the exempt, what else the
// net holds beyond them (a sale's exempt, which its book keeps in no column of its own), the tax
// and what else the total holds beyond the net and the tax.
struct TPartesLibro {
  double Base = 0, Exento = 0, RestoNeto = 0, Impuesto = 0, RestoTotal = 0;
};
TPartesLibro Partes(const TColumnasLibro &c) {
  TPartesLibro p;
  p.Base = c.Base;
  p.Exento = c.SinDerecho;
  p.RestoNeto = Suma(c.SinImpuesto, -static_cast<LD>(c.Base) - c.SinDerecho);
  p.Impuesto = c.Impuesto;
  p.RestoTotal = Suma(c.Total, -static_cast<LD>(c.SinImpuesto) - c.Impuesto);
  return p;
}
TColumnasLibro Columnas(const TPartesLibro &p) {
  TColumnasLibro c;
  c.Base = p.Base;
  c.SinDerecho = p.Exento;
  c.SinImpuesto = Suma(Suma(p.Base, p.Exento), p.RestoNeto);
  c.Impuesto = p.Impuesto;
  c.Total = Suma(Suma(c.SinImpuesto, p.Impuesto), p.RestoTotal);
  return c;
}

// The share of `figura` that `ahora` of `todo` takes, exactly: all of it when `ahora` reaches
// `todo`, nothing when `todo` is nothing.
double Parte(double figura, double ahora, double todo) {
  if (todo == 0 || ahora == 0) return 0;
  return ParteDevuelta(figura, 0, ahora, todo);
}

TColumnasLibro Negadas(TColumnasLibro c) {
  TColumnasLibro n;
  n -= c;
  return n;
}

}  // namespace

TColumnasLibro &TColumnasLibro::operator+=(const TColumnasLibro &o) {
  Total = Suma(Total, o.Total);
  SinImpuesto = Suma(SinImpuesto, o.SinImpuesto);
  Base = Suma(Base, o.Base);
  Impuesto = Suma(Impuesto, o.Impuesto);
  SinDerecho = Suma(SinDerecho, o.SinDerecho);
  return *this;
}

TColumnasLibro &TColumnasLibro::operator-=(const TColumnasLibro &o) {
  Total = Suma(Total, -static_cast<LD>(o.Total));
  SinImpuesto = Suma(SinImpuesto, -static_cast<LD>(o.SinImpuesto));
  Base = Suma(Base, -static_cast<LD>(o.Base));
  Impuesto = Suma(Impuesto, -static_cast<LD>(o.Impuesto));
  SinDerecho = Suma(SinDerecho, -static_cast<LD>(o.SinDerecho));
  return *this;
}

TColumnasLibro ColumnasDeFila(plat::Table &libro) {
  TColumnasLibro c;
  c.Total = RedondearDosDecimales(RealCampo(libro, "Total con impuesto"));
  c.SinImpuesto = RedondearDosDecimales(RealCampo(libro, "Total sin impuesto"));
  c.SinDerecho = RedondearDosDecimales(RealCampo(libro, "Sin derecho a credito"));
  const auto [base, impuesto] = ColumnasDeClase(TextoCampo(libro, "Tipo impuesto"));
  if (base != nullptr) {
    c.Base = RedondearDosDecimales(RealCampo(libro, base));
    c.Impuesto = RedondearDosDecimales(RealCampo(libro, impuesto));
  }
  return c;
}

TColumnasLibro PartesDeNota(const TColumnasLibro &documento, double total) {
  return PartesDeNota(documento, total, Parte(documento.SinImpuesto, total, documento.Total));
}

TColumnasLibro PartesDeNota(const TColumnasLibro &documento, double total, double neto) {
  const TPartesLibro d = Partes(documento);
  TPartesLibro n;
  const double impuesto = Suma(total, -static_cast<LD>(neto));
  // A net or a tax beyond what the document stands at (its returns took back goods taxed otherwise
  // than it) is booked in the columns it stands in, at their measure, never in none.
  const auto medida = [](double figura, double ahora, double todo) {
    return ahora > todo && todo > 0 ? DesdeCentavos(ProporcionExacta(EnCentavos(figura), EnCentavos(ahora), EnCentavos(todo)))
                                    : Parte(figura, ahora, todo);
  };
  n.Base = medida(d.Base, neto, documento.SinImpuesto);
  const double fueraDeBase = Suma(neto, -static_cast<LD>(n.Base));
  n.Exento = medida(d.Exento, fueraDeBase, Suma(documento.SinImpuesto, -static_cast<LD>(d.Base)));
  n.RestoNeto = Suma(fueraDeBase, -static_cast<LD>(n.Exento));
  const double impuestoEnLibro = Suma(documento.Total, -static_cast<LD>(documento.SinImpuesto));
  // Where the returns left no tax standing at all, the note's tax has no column to be measured
  // by: it is booked in the tax column, which its document then stands below nothing in.
  n.Impuesto = impuestoEnLibro == 0 ? impuesto : medida(d.Impuesto, impuesto, impuestoEnLibro);
  n.RestoTotal = Suma(impuesto, -static_cast<LD>(n.Impuesto));
  return Columnas(n);
}

TColumnasLibro PartesDeDevolucion(const TColumnasLibro &enLibro, const TColumnasLibro &propias,
                                  const TColumnasLibro &porDevolver) {
  // The return that completes the document takes what stands of it.
  TColumnasLibro resto = porDevolver;
  resto -= propias;
  if (resto.Total == 0 && resto.SinImpuesto == 0 && resto.Base == 0 && resto.Impuesto == 0 && resto.SinDerecho == 0)
    return enLibro;
  const TPartesLibro s = Partes(enLibro), r = Partes(propias), t = Partes(porDevolver);
  TPartesLibro p;
  // A booked note that took the share its document owed where the book stood otherwise leaves one
  // column below nothing and another above: the returns after it take each column at their share
  // of what was still to come back, so that none takes more of the total than stands.
  if (s.Base < 0 || s.Exento < 0 || s.RestoNeto < 0 || s.Impuesto < 0 || s.RestoTotal < 0) {
    for (auto c : {&TPartesLibro::Base, &TPartesLibro::Exento, &TPartesLibro::RestoNeto, &TPartesLibro::Impuesto,
                   &TPartesLibro::RestoTotal})
      p.*c = Parte(s.*c, propias.Total, porDevolver.Total);
    return Columnas(p);
  }
  p.Base = Parte(s.Base, r.Base, t.Base);
  p.Exento = Parte(s.Exento, r.Exento, t.Exento);
  p.RestoNeto = Parte(s.RestoNeto, r.RestoNeto, t.RestoNeto);
  p.Impuesto = Parte(s.Impuesto, r.Impuesto, t.Impuesto);
  p.RestoTotal = Parte(s.RestoTotal, r.RestoTotal, t.RestoTotal);
  return Columnas(p);
}

TDocumentoEnLibro DocumentoEnLibro(const TFuenteLibro &f) {
  TDocumentoEnLibro d;
  const bool compras = !f.Proveedor.isEmpty();
  // A row of the document's own book: a purchase's carries its provider.
  const auto propia = [&](plat::Table &l) {
    if (compras) return TextoCampo(l, "Sub identificador") == f.Proveedor;
    const int sub = ValorSubSistema(TextoCampo(l, "Sub sistema"));
    return sub == VTA || sub == CXC;
  };
  const auto fila = [&](const QString &numero, TTransacciones tipo, TColumnasLibro &c) {
    QVariantList clave{numero, NombreTransaccion(tipo)};
    if (compras) clave << f.Proveedor;
    bool hallada = false;
    RecorrerPrefijo(f.Libro, clave, [&](plat::Table &l) {
      if (!propia(l)) return true;
      c = ColumnasDeFila(l);
      hallada = true;
      return false;
    });
    return hallada;
  };
  TColumnasLibro propio;
  if (!fila(f.Numero, f.Tipo, propio)) return d;
  d.Hallado = true;
  d.EnLibro = d.PorDevolver = propio;
  // Its returns: what each took back of its own figures (its header's), and what its row booked,
  // its totals taken back whichever sign an older row kept them in.
  RecorrerFiltro(f.Devoluciones, FiltroDevoluciones(f.TipoDevolucion, f.Numero, NombreTransaccion(f.Tipo), f.Proveedor),
                 [&](plat::Table &e) {
    const QString numero = TextoCampo(e, "Documento");
    if (numero == f.Excluida || TextoCampo(e, "Status") == QLatin1String("A")) return;
    TColumnasLibro suyas;
    suyas.Total = RedondearDosDecimales(RealCampo(e, "Total Operación"));
    suyas.SinImpuesto = RedondearDosDecimales(RealCampo(e, compras ? "Total Factura" : "Total Factura Sin Imp."));
    suyas.Base = RedondearDosDecimales(RealCampo(e, "Base imponible"));
    suyas.Impuesto = RedondearDosDecimales(RealCampo(e, "Impuesto fiscal"));
    if (compras) suyas.SinDerecho = RedondearDosDecimales(RealCampo(e, "Sin Derecho a Crédito"));
    d.PorDevolver -= suyas;
    TColumnasLibro enLibro;
    if (!fila(numero, f.TipoDevolucion, enLibro)) return;
    // An older row kept its totals above nothing; a return after a booked note may add to the book
    // what stands of its document below nothing, its total never.
    if (enLibro.Total > 0) {
      enLibro.Total = -enLibro.Total;
      enLibro.SinImpuesto = -std::fabs(enLibro.SinImpuesto);
    }
    d.EnLibro += enLibro;
  });
  // The notes entered on it by hand and booked. One the payables keep for several documents
  // books them all in one row: this document's part is its share of it.
  QVariantList clave{NombreTransaccion(f.Tipo), f.Numero};
  if (compras) clave << f.Proveedor;
  struct TNota {
    QString Numero;
    double Monto, Neto;
  };
  QList<TNota> notas;
  RecorrerIndice(f.Cuentas, QStringLiteral("TipoDocumentoCancelado_"), clave, [&](plat::Table &t) {
    if (TextoCampo(t, "Tipo documento") != NombreTransaccion(f.Nota) || !CampoTabla(t, "Afecta libro impuesto").asBoolean())
      return;
    notas.append({TextoCampo(t, "Documento"), RedondearDosDecimales(RealCampo(t, "Monto total")),
                  RedondearDosDecimales(RealCampo(t, "Monto neto"))});
  });
  for (const TNota &n : notas) {
    d.ConNotas = true;
    TColumnasLibro nota;
    if (!fila(n.Numero, f.Nota, nota)) continue;  // the note being saved
    // Its part of a row it books for several documents: the net it stored against this one.
    if (RedondearDosDecimales(std::fabs(nota.Total)) != n.Monto) nota = Negadas(PartesDeNota(Negadas(nota), n.Monto, n.Neto));
    d.EnLibro += nota;
  }
  return d;
}

void FilaDevolucionEnLibro(TFilaLibroFiscal &fila, const TFuenteLibro &fuente) {
  const TDocumentoEnLibro d = DocumentoEnLibro(fuente);
  if (!d.Hallado || !d.ConNotas) return;
  TColumnasLibro propias;
  propias.Total = -fila.TotalConImpuesto;
  propias.SinImpuesto = -fila.TotalSinImpuesto;
  propias.Base = -fila.Base;
  propias.Impuesto = -fila.Impuesto;
  propias.SinDerecho = -fila.SinDerechoACredito.value_or(0);
  const TColumnasLibro parte = PartesDeDevolucion(d.EnLibro, propias, d.PorDevolver);
  fila.TotalConImpuesto = -parte.Total;
  fila.TotalSinImpuesto = -parte.SinImpuesto;
  if (fila.ClaseFiscal) {
    fila.Base = -parte.Base;
    fila.Impuesto = -parte.Impuesto;
  }
  if (fila.SinDerechoACredito) fila.SinDerechoACredito = -parte.SinDerecho;
}
