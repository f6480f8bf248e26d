// Purchase documents from fixed seeds: invoices and returns of part of them, each read back
// against the total its payment dialog showed.
#include <gtest/gtest.h>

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
      TDesgloseOperacion inicial = desglose;
      inicial.F1.Reservado = static_cast<float>(doc.PorcImpuestoDesglose());
      TFormaDePagoCompra f;
      f.MaximosDiasDeCredito = doc.MaximosDiasDeCredito;
      f.PorcRetencion = doc.PorcRetencion;
      f.Preparar(static_cast<std::uint32_t>(doc.OpcionesFormaPago()), fp, inicial);
      if (pago.descuento != 0) f.AsignarSegundoDescuento(pago.descuento);
      if (pago.flete != 0) f.AsignarFlete(pago.flete);
      if (pago.fraccionCredito != 0 && f.Muestra(fpCredito)) {
        f.Credito = RedondearDosDecimales(f.TotalOperacion * pago.fraccionCredito);
        // A return gives back on credit at most what its source left on credit.
        if (auto *d = qobject_cast<TDevolucionCompra *>(&doc)) f.Credito = std::min(f.Credito, d->CreditoOrigen);
        if (f.Muestra(fpEfectivo)) f.Efectivo = f.Restante(f.Efectivo);
        f.AsignarDias(doc.TipoDocumento() == DVC ? 0 : 30);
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
      l.AsignarCantidad(std::max(1.0, std::floor(l.Cantidad * a.Entero(1, 100) / 100.0)));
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


  tarsel_test::TInterfazComprasPrueba interfazCompras;
};

TEST_F(TotalesCompras, EveryTotalOfAGeneratedPurchaseDocumentIsOneAmountToTheCent) {
  QList<Guardado> facturas;
  for (std::uint32_t semilla = 1; semilla <= 60; ++semilla) {
    Azar a(semilla);
    const QString s = QStringLiteral("semilla %1 ").arg(semilla);
    Guardado f = FacturaCompra(a, static_cast<int>(semilla), s + "factura");
    Comprobar(f);
    facturas << f;
    if (semilla % 2 == 0) {
      Guardado d = DevolucionCompra(a, facturas.takeAt(a.Entero(0, static_cast<int>(facturas.size()) - 1)), s + "devolución");
      Comprobar(d);
    }
  }
  const auto cuenta = [this](const char *sql) { return tarsel_test::Numero(carpeta, QString::fromUtf8(sql)); };
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE Descuento > 0 AND Flete > 0 AND \"Crédito\" > 0"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND \"Crédito\" > 0"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Contado > 0"), 0);
}

// Worked out by hand: T16 7 x 10.01 = 70.07 at 16 % and the exempt EX0 3 x 3.33 = 9.99: 80.06.
// The discount of 0.06 takes 0.06 / 80.06 off both; the freight of 5 is all taxable. Without
// fiscal credit 9.99 x 80 / 80.06 = 9.9825; base 80.00 + 5 - 9.9825 = 75.0175, 75.02; tax 16 %
// 12.0032, 12.00; 97.0025 to pay, 97.00, half of it on credit.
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
}

}  // namespace
