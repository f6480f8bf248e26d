#include "documents/filas_registro.h"

#include <cmath>
#include <utility>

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

bool GrabarFilaCaja(plat::Table &t, const TFilaCaja &fila) {
  if (!AgregarRegistro(t)) return false;
  auto s = [&](const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
  // Money at rest is whole cents, whoever fills the row.
  auto f = [&](const char *c, double v) { CampoTabla(t, c).setFloat(RedondearDosDecimales(v)); };
  // A tax of minus the net would divide by zero: such a row keeps no part without tax.
  auto sinImpuesto = [&](long double monto) {
    const double r = static_cast<double>(SinImpuestoDeIgualTasa(monto, fila.Impuesto, fila.SinImpuesto));
    return std::isfinite(r) ? RedondearDosDecimales(r) : 0.0;
  };
  // The cash and the credit parts without tax: when the two are the whole row, the credit's is
  // what the cash's leaves of the net, so that they add up to it.
  const double contadoSinImpuesto = sinImpuesto(fila.Contado);
  const bool enteros = RedondearDosDecimales(fila.Contado + fila.Pago.Credito) == RedondearDosDecimales(fila.Total) &&
                       fila.Pago.Credito != 0 && fila.Contado != 0;
  const double creditoSinImpuesto =
      enteros ? static_cast<double>(static_cast<long double>(RedondearDosDecimales(fila.SinImpuesto)) - contadoSinImpuesto)
              : sinImpuesto(fila.Pago.Credito);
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
  f("Contado sin Impuesto", contadoSinImpuesto);
  f("Crédito sin Impuesto", creditoSinImpuesto);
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

TNotasEnLibro &TNotasEnLibro::operator+=(const TNotasEnLibro &o) {
  auto suma = [](double &a, double b) { a = RedondearDosDecimales(static_cast<long double>(a) + b); };
  suma(Total, o.Total);
  suma(Impuesto, o.Impuesto);
  suma(TotalEnColumnas, o.TotalEnColumnas);
  suma(ImpuestoEnColumnas, o.ImpuestoEnColumnas);
  return *this;
}

TNotasEnLibro NotasEnLibro(plat::Table *cuentas, const QVariantList &prefijo, TTransacciones tipo) {
  TNotasEnLibro n;
  RecorrerIndice(cuentas, QStringLiteral("TipoDocumentoCancelado_"), prefijo, [&](plat::Table &t) {
    if (TextoCampo(t, "Tipo documento") != NombreTransaccion(tipo) || !CampoTabla(t, "Afecta libro impuesto").asBoolean())
      return;
    TNotasEnLibro nota;
    nota.Total = RealCampo(t, "Monto total");
    nota.Impuesto = RealCampo(t, "Impuesto");
    if (ColumnasDeClase(TextoCampo(t, "Tipo impuesto")).first != nullptr) {
      nota.TotalEnColumnas = nota.Total;
      nota.ImpuestoEnColumnas = nota.Impuesto;
    }
    n += nota;
  });
  return n;
}

TNotasEnLibro NotasTomadasPorFila(plat::Table &libro, int signoTotales, double total, double sinImpuesto, double base,
                                  double impuesto) {
  using LD = long double;
  const LD s = signoTotales;
  auto r = [](LD x) { return RedondearDosDecimales(x); };
  TNotasEnLibro n;
  // Booked: totals s x (own - taken), base -(own - taken net), tax -(own - taken tax).
  n.Total = r(total - s * RealCampo(libro, "Total con impuesto"));
  n.Impuesto = r(static_cast<LD>(n.Total) - sinImpuesto + s * RealCampo(libro, "Total sin impuesto"));
  const auto [columnaBase, columnaImpuesto] = ColumnasDeClase(TextoCampo(libro, "Tipo impuesto"));
  if (columnaBase != nullptr) {
    n.ImpuestoEnColumnas = r(static_cast<LD>(RealCampo(libro, columnaImpuesto)) + impuesto);
    n.TotalEnColumnas = r(static_cast<LD>(RealCampo(libro, columnaBase)) + base + n.ImpuestoEnColumnas);
  }
  return n;
}

void DescontarNotasEnLibro(TFilaLibroFiscal &fila, int signoTotales, const TNotasEnLibro &notas,
                           const TNotasEnLibro &tomado, long double antes, long double ahora, long double todo) {
  using LD = long double;
  auto parte = [&](double figura, double yaTomado) {
    return static_cast<LD>(RedondearDosDecimales(static_cast<LD>(ParteDevuelta(figura, 0, antes + ahora, todo)) - yaTomado));
  };
  const LD total = parte(notas.Total, tomado.Total), impuesto = parte(notas.Impuesto, tomado.Impuesto);
  fila.TotalConImpuesto = static_cast<double>(fila.TotalConImpuesto - signoTotales * total);
  fila.TotalSinImpuesto = static_cast<double>(fila.TotalSinImpuesto - signoTotales * (total - impuesto));
  const LD totalEnColumnas = parte(notas.TotalEnColumnas, tomado.TotalEnColumnas),
           impuestoEnColumnas = parte(notas.ImpuestoEnColumnas, tomado.ImpuestoEnColumnas);
  fila.Base = static_cast<double>(fila.Base + (totalEnColumnas - impuestoEnColumnas));
  fila.Impuesto = static_cast<double>(fila.Impuesto + impuestoEnColumnas);
}
