// Purchase documents from fixed seeds: invoices and returns of part of them, each read back
// against the total its payment dialog showed, and every amount it stored (header, lines, cash
// part, payable, book) in whole cents, split into net and tax as its header is.
#include <QMap>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "purchases/orden_compra.h"
#include "support/compras_prueba.h"
#include "totales_documentos.h"

namespace {

using tarsel_test::Azar;
using tarsel_test::Guardado;
using tarsel_test::Producto;

class TotalesCompras : public tarsel_test::TotalesDocumentos {
 protected:
  // ---- Purchases ------------------------------------------------------------------------------

  template <class T>
  std::unique_ptr<T> Compra() {
    auto c = std::make_unique<T>();
    c->Interfaz = &interfazCompras;
    EXPECT_TRUE(c->AbrirTablas(carpeta));
    c->NuevoDocumento();
    return c;
  }
  static void LineaCompra(TCompras &c, Azar &a) {
    const Producto &p = a.Uno(kProductos);
    TInventarioItemCompra &l = c.AgregarLinea();
    l.AsignarCodigo(p.id);
    const QString id = QString::fromLatin1(p.id);
    l.AsignarCantidad(id == "T12" ? a.Entero(1, 500) / 100.0 : a.Entero(1, 20));
    l.AsignarPrecio(a.Centimos(0.01, id == "BIG" ? 50000 : 300));
  }
  // The purchase window's registration: the dialog's figures prepared from the document, what
  // the person types, "Registrar", and what was agreed handed back.
  static std::function<bool(TCompras &)> DialogoCompra(Pago pago, double &mostrado) {
    return [pago, &mostrado](TCompras &doc) {
      TFormaPago fp = doc.FormaPagoActual();
      TDesgloseOperacion desglose = doc.Desglose();
      TFormaDePagoCompra f;
      tarsel_test::AbrirFormaPagoCompra(doc, f);
      if (pago.descuento != 0) f.AsignarSegundoDescuento(pago.descuento);
      if (pago.flete != 0) f.AsignarFlete(pago.flete);
      if (auto *d = qobject_cast<TDevolucionCompra *>(&doc)) {
        // A return as its window proposes it: off the credit what its source still owes, the
        // rest in the money the source was paid, never more of it than the source received.
        if (f.Muestra(fpCompraCredito)) {
          f.Credito = std::min(f.TotalOperacion, d->MaximoCredito());
          if (f.Muestra(fpCompraEfectivo)) f.Efectivo = f.Restante(f.Efectivo);
          f.AsignarDias(0);
        }
      } else if (pago.fraccionCredito != 0 && f.Muestra(fpCompraCredito)) {
        f.Credito = RedondearDosDecimales(f.TotalOperacion * pago.fraccionCredito);
        if (f.Muestra(fpCompraEfectivo)) f.Efectivo = f.Restante(f.Efectivo);
        f.AsignarDias(30);
      }
      mostrado = f.TotalOperacion;
      f.Registrar();
      fp = f.ObtenerFormaPago();
      f.ObtenerDesglose(desglose);
      doc.AceptarFormaPago(fp, desglose);
      return true;
    };
  }
  static int RegistrarCompra(TCompras &c) {
    try {
      return c.Registrar() ? 0 : -2;
    } catch (const ETarsel &e) {
      ADD_FAILURE() << e.Texto().toStdString();
      return e.Numero();
    }
  }
  Guardado GuardadoCompra(const TCompras &c, const QString &numero, const QString &traza) const {
    Guardado g;
    g.traza = traza;
    g.tabla = "TRCMPS";
    g.numero = numero;
    g.tipo = NombreTransaccion(c.TipoDocumento());
    g.proveedor = "PR1";
    g.contado = Guardado::ContadoEncabezado;
    g.libro = true;
    return g;
  }

  Guardado FacturaCompra(Azar &a, int n, const QString &traza) {
    auto c = Compra<TFacturaCompra>();
    c->AsignarProveedor("PR1");
    const QString numero = QStringLiteral("C-%1").arg(n, 5, 10, QChar('0'));
    c->AsignarNumeroProveedor(numero);
    const int lineas = a.Entero(1, 6);
    for (int i = 0; i < lineas; ++i) LineaCompra(*c, a);
    double mostrado = 0;
    c->DialogoFormaPago = DialogoCompra(PagoAlAzar(a, c->TotalItems(), true), mostrado);
    EXPECT_EQ(RegistrarCompra(*c), 0) << traza.toStdString();
    Guardado g = GuardadoCompra(*c, numero, traza);
    g.mostrado = mostrado;
    g.tipoImpresion = 5;
    g.formato = 4470;
    if (c->Credito != 0) {
      g.tablaCuenta = "TRCXP";
      g.numeroCuenta = numero;
      g.tipoCuenta = "FCM";
    }
    return g;
  }

  Guardado DevolucionCompra(Azar &a, const Guardado &factura, const QString &traza) {
    auto d = Compra<TDevolucionCompra>();
    d->DocumentoDeCarga = factura.numero;
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = "PR1";
    EXPECT_TRUE(d->CargarDocumento()) << traza.toStdString();
    for (int i = 0; i < d->Lineas.size(); ++i) {
      TInventarioItemCompra &l = d->Lineas[i];
      if (a.Sale(50)) continue;
      // At least one unit, never more than the line has left (a fraction of one, say): a return
      // that asks for more is refused.
      l.AsignarCantidad(std::min(l.Cantidad, std::max(1.0, std::floor(l.Cantidad * a.Entero(1, 100) / 100.0))));
    }
    double mostrado = 0;
    Pago pago;
    if (a.Sale(50)) pago.fraccionCredito = a.Entero(1, 100) / 100.0;
    d->DialogoFormaPago = DialogoCompra(pago, mostrado);
    EXPECT_EQ(RegistrarCompra(*d), 0) << traza.toStdString();
    Guardado g = GuardadoCompra(*d, d->Numero, traza);
    g.mostrado = mostrado;
    g.tipoImpresion = 6;
    g.formato = 4475;
    if (d->Credito != 0) {
      g.tablaCuenta = "TRCXP";
      g.numeroCuenta = d->NumeroNotaDebito;
      g.tipoCuenta = "NDB";
    }
    return g;
  }


  // ---- Every stored amount in whole cents, the parts adding up to their whole -----------------

  double Valor(const QString &sql, const QVariantList &valores) const { return Num(sql, valores); }
  static bool Centimos(double x) { return std::isfinite(x) && std::fabs(x * 100 - std::nearbyint(x * 100)) < 1e-6; }
  static double R2(double x) { return std::nearbyint(x * 100) / 100; }

  // The header, its lines, its cash part, its payable and its book row: every money column
  // whole cents; the header's parts add up (base and without credit to the invoice, invoice and
  // tax to the total, cash, credit and retention to the total, lines to the gross); the book and
  // the payable split net and tax as the header does, the payable in the credit's share.
  void ComprobarCentimos(const Guardado &g) {
    SCOPED_TRACE(g.traza.toStdString());
    const QString clave = QStringLiteral(" WHERE Documento = ? AND \"Tipo documento\" = ? AND Proveedor = ?");
    const QVariantList valores = {g.numero, g.tipo, g.proveedor};
    const auto columnas = [&](const QString &tabla, const QStringList &nombres, const QString &donde,
                              const QVariantList &v) {
      QMap<QString, double> r;
      for (const QString &c : nombres) {
        r[c] = Valor("SELECT \"" + c + "\" FROM " + tabla + donde, v);
        EXPECT_TRUE(Centimos(r[c])) << tabla.toStdString() << " " << c.toStdString() << " " << r[c];
      }
      return r;
    };
    const QMap<QString, double> e =
        columnas("TRCMPS",
                 {"Total Items", "Descuento", "Flete", "Total Factura", "Impuesto", "Total Operación",
                  "Sin Derecho a Crédito", "Base imponible", "Impuesto fiscal", "Contado", "Crédito", "Retención",
                  "Efectivo", "Cheque", "Costo"},
                 clave, valores);
    EXPECT_DOUBLE_EQ(R2(e["Total Items"] - e["Descuento"] + e["Flete"]), e["Total Factura"]);
    EXPECT_DOUBLE_EQ(R2(e["Base imponible"] + e["Sin Derecho a Crédito"]), e["Total Factura"]);
    EXPECT_DOUBLE_EQ(R2(e["Total Factura"] + e["Impuesto"]), e["Total Operación"]);
    EXPECT_DOUBLE_EQ(e["Impuesto fiscal"], e["Impuesto"]);
    EXPECT_DOUBLE_EQ(R2(e["Efectivo"] + e["Cheque"]), e["Contado"]);
    EXPECT_DOUBLE_EQ(R2(e["Contado"] + e["Crédito"] + e["Retención"]), e["Total Operación"]);

    bool leido = false;
    QSqlQuery lineas = tarsel_test::ConsultaSql(
        carpeta,
        "SELECT Total, Impuesto, \"Base imponible\", \"Impuesto fiscal\", \"Costo Anterior\" FROM TRICMPS" + clave,
        valores, &leido);
    EXPECT_TRUE(leido);
    long double bruto = 0;
    int n = 0;
    while (lineas.next()) {
      ++n;
      for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Centimos(lineas.value(i).toDouble())) << "línea " << n << " columna " << i << " "
                                                            << lineas.value(i).toDouble();
      bruto += lineas.value(0).toDouble();
    }
    EXPECT_GT(n, 0);
    EXPECT_DOUBLE_EQ(R2(static_cast<double>(bruto)), e["Total Items"]);

    const double signo = g.tipo == QLatin1String("DVC") ? -1 : 1;
    const QMap<QString, double> l =
        columnas("TRLIBROS",
                 {"Total con impuesto", "Total sin impuesto", "Base imp. p. nacional", "Impuesto p. nacional",
                  "Sin derecho a credito"},
                 QStringLiteral(" WHERE Documento = ? AND \"Tipo documento\" = ?"), {g.numero, g.tipo});
    EXPECT_DOUBLE_EQ(l["Total con impuesto"], signo * e["Total Operación"]);
    EXPECT_DOUBLE_EQ(l["Total sin impuesto"], signo * e["Total Factura"]);
    EXPECT_DOUBLE_EQ(l["Base imp. p. nacional"], signo * e["Base imponible"]);
    EXPECT_DOUBLE_EQ(l["Impuesto p. nacional"], signo * e["Impuesto"]);
    EXPECT_DOUBLE_EQ(l["Sin derecho a credito"], signo * e["Sin Derecho a Crédito"]);

    if (g.tablaCuenta.isEmpty()) {
      EXPECT_DOUBLE_EQ(e["Crédito"], 0);
      return;
    }
    const QMap<QString, double> c =
        columnas("TRCXP", {"Monto neto", "Impuesto", "Monto total", "Saldo"},
                 QStringLiteral(" WHERE Documento = ? AND \"Tipo documento\" = ? AND Proveedor = ?"),
                 {g.numeroCuenta, g.tipoCuenta, g.proveedor});
    EXPECT_DOUBLE_EQ(c["Monto total"], e["Crédito"]);
    EXPECT_DOUBLE_EQ(R2(c["Monto neto"] + c["Impuesto"]), c["Monto total"]);
    if (g.tipoCuenta != QLatin1String("NDB")) {
      EXPECT_DOUBLE_EQ(c["Impuesto"], R2(e["Impuesto"] * e["Crédito"] / e["Total Operación"]));
      return;
    }
    // A return's debit note is a part of its source's payable, here the first: its net is that
    // payable's net in the note's share.
    const QString fuente = QStringLiteral(
        " FROM TRCXP WHERE Proveedor = ? AND \"Tipo documento\" = 'FCM' AND Documento = (SELECT \"Documento cancelado\" "
        "FROM TRCXP WHERE Documento = ? AND \"Tipo documento\" = 'NDB' AND Proveedor = ?)");
    const QVariantList deFuente = {g.proveedor, g.numeroCuenta, g.proveedor};
    EXPECT_DOUBLE_EQ(c["Monto neto"], R2(Valor("SELECT \"Monto neto\"" + fuente, deFuente) * c["Monto total"] /
                                        Valor("SELECT \"Monto total\"" + fuente, deFuente)));
  }

  tarsel_test::TInterfazComprasPrueba interfazCompras;
};

TEST_F(TotalesCompras, EveryTotalOfAGeneratedPurchaseDocumentIsOneAmountToTheCent) {
  QList<Guardado> facturas;
  for (std::uint32_t semilla = 1; semilla <= 60; ++semilla) {
    Azar a(semilla);
    const QString s = QStringLiteral("semilla %1 ").arg(semilla);
    Guardado f = FacturaCompra(a, static_cast<int>(semilla), s + "factura");
    Comprobar(f);
    ComprobarCentimos(f);
    facturas << f;
    if (semilla % 2 == 0) {
      Guardado d = DevolucionCompra(a, facturas.takeAt(a.Entero(0, static_cast<int>(facturas.size()) - 1)), s + "devolución");
      Comprobar(d);
      ComprobarCentimos(d);
    }
  }
  // A purchase writes no cash-register row: its cash part is the header's.
  EXPECT_EQ(tarsel_test::Numero(carpeta, "SELECT COUNT(*) FROM TRCAJDIA"), 0);
  // What is still owed on each invoice after its returns' debit notes is whole cents too.
  for (const QString &saldo : tarsel_test::Columna(carpeta, "SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"))
    EXPECT_TRUE(Centimos(saldo.toDouble())) << saldo.toStdString();
  const auto cuenta = [this](const char *sql) { return tarsel_test::Numero(carpeta, QString::fromUtf8(sql)); };
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE Descuento > 0 AND Flete > 0 AND \"Crédito\" > 0"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND \"Crédito\" > 0"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Contado > 0"), 0);
  // Freight on a purchase with exempt lines, and on one of them partly on credit.
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE Flete > 0 AND \"Sin Derecho a Crédito\" > 0"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE Flete > 0 AND \"Sin Derecho a Crédito\" > 0 AND "
                   "\"Crédito\" > 0 AND Contado > 0"), 0);
}

// Worked out by hand: T16 7 x 10.01 = 70.07 at 16 % and the exempt EX0 3 x 3.33 = 9.99: 80.06.
// The discount of 0.06 takes 0.06 / 80.06 off both; the freight of 5 is all taxable. The invoice
// is 80.06 - 0.06 + 5 = 85.00. Without fiscal credit 9.99 x 80 / 80.06 = 9.9825; base
// 80.00 + 5 - 9.9825 = 75.0175, 75.02, and the rest of the 85.00, 9.98, without credit; tax 16 %
// 12.0032, 12.00; 85.00 + 12.00 = 97.00 to pay, half of it on credit: 48.50, whose tax is
// 12.00 x 48.50 / 97.00 = 6.00 and net 42.50.
TEST_F(TotalesCompras, AnInvoiceWorkedOutByHand) {
  auto c = Compra<TFacturaCompra>();
  c->AsignarProveedor("PR1");
  c->AsignarNumeroProveedor("M-1");
  for (const auto &[producto, cantidad, costo] : {std::tuple{"T16", 7.0, 10.01}, {"EX0", 3.0, 3.33}}) {
    TInventarioItemCompra &l = c->AgregarLinea();
    l.AsignarCodigo(producto);
    l.AsignarCantidad(cantidad);
    l.AsignarPrecio(costo);
  }
  double mostrado = 0;
  c->DialogoFormaPago = DialogoCompra({0.06, 5, 0.5}, mostrado);
  ASSERT_EQ(RegistrarCompra(*c), 0);
  Guardado g = GuardadoCompra(*c, "M-1", "a mano");
  g.mostrado = mostrado;
  g.tipoImpresion = 5;
  g.formato = 4470;
  g.tablaCuenta = "TRCXP";
  g.numeroCuenta = "M-1";
  g.tipoCuenta = "FCM";
  g.esperado = 97.00;
  Comprobar(g);
  ComprobarCentimos(g);
  const QString enc = " FROM TRCMPS WHERE Documento = 'M-1'";
  EXPECT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT \"Base imponible\"" + enc), 75.02);
  EXPECT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT \"Sin Derecho a Crédito\"" + enc), 9.98);
  EXPECT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT Impuesto" + enc), 12);
  EXPECT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT \"Total Operación\"" + enc), 97);
  EXPECT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT \"Monto neto\" FROM TRCXP WHERE Documento = 'M-1'"), 42.5);
  EXPECT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT Impuesto FROM TRCXP WHERE Documento = 'M-1'"), 6);
}

}  // namespace
