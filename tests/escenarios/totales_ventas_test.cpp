// Sales documents from fixed seeds: invoices at the desk, sales at the till, returns of part of
// an invoice and delivery notes, each read back against the total its dialog showed.
#include <gtest/gtest.h>

#include "core/base/textos.h"
#include "documents/registro_nota_entrega.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/cierre_caja.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
#include "sales/punto_venta.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"
#include "totales_documentos.h"

namespace {

using tarsel_test::Azar;
using tarsel_test::Guardado;
using tarsel_test::Producto;

class TotalesVentas : public tarsel_test::TotalesDocumentos {
 protected:
  // ---- Sales ----------------------------------------------------------------------------------

  template <class T>
  std::unique_ptr<T> Venta(const QString &cliente) {
    auto v = std::make_unique<T>();
    v->Interfaz = &interfaz;
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor("V1");
    return v;
  }

  // A line of a random product, quantity and (sometimes) a discount of its own.
  static void LineaVenta(TVentas &v, Azar &a) {
    const Producto &p = a.Uno(kProductos);
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(p.id);
    const QString id = QString::fromLatin1(p.id);
    if (id == "T12") l.AsignarCantidad(a.Entero(1, 5000) / 1000.0);
    else if (id == "DET") l.AsignarCantidad(a.Entero(1, 30));
    else if (id == "BIG") l.AsignarCantidad(a.Entero(1, 3));
    else l.AsignarCantidad(a.Entero(1, 12));
    if (a.Sale(30) && l.Total > 1) l.AsignarDescuento(a.Centimos(0.01, l.Total * 0.3));
  }

  // The sales dialog as the person leaves it; `mostrado` is the total it shows at the end.
  static std::function<bool(TFormaPagoVenta &)> DialogoVenta(Pago pago, double &mostrado) {
    return [pago, &mostrado](TFormaPagoVenta &p) {
      if (pago.descuento != 0) p.AsignarDescuento(pago.descuento);
      if (pago.flete != 0) p.AsignarFlete(pago.flete);
      if (pago.fraccionCredito != 0 && p.Muestra(fpCredito)) {
        p.Credito = RedondearDosDecimales(p.Total * pago.fraccionCredito);
        p.AsignarDias(p.Muestra(fpCredito) ? 30 : 0);
        if (p.Muestra(fpEfectivo)) {
          p.Efectivo = 0;
          p.Efectivo = p.Restante(0);
        }
      }
      mostrado = p.Total;
      p.Registrar();
      return p.Aceptado;
    };
  }

  Guardado GuardadoVenta(const TVentas &v, const QString &traza) const {
    Guardado g;
    g.traza = traza;
    g.tabla = "TRVTAS";
    g.numero = v.Numero;
    g.tipo = NombreTransaccion(v.TipoDocumento());
    g.contado = Guardado::Caja;
    g.libro = v.TipoDocumento() != NET;
    return g;
  }

  // What a document is made of: its customer, its lines and what the dialog is given.
  struct Caso {
    QString cliente;
    std::function<void(TVentas &)> lineas;
    std::function<Pago(double totalItems)> pago;
  };
  static Caso CasoAlAzar(Azar &a, const QStringList &clientes) {
    Caso c;
    c.cliente = clientes[a.Entero(0, static_cast<int>(clientes.size()) - 1)];
    c.lineas = [&a](TVentas &v) {
      const int n = a.Entero(1, 6);
      for (int i = 0; i < n; ++i) LineaVenta(v, a);
    };
    const bool credito = c.cliente == "CR1" || c.cliente == "NC1";
    c.pago = [&a, credito](double items) { return PagoAlAzar(a, items, credito); };
    return c;
  }

  // An invoice through the desk's payment dialog.
  Guardado FacturaVenta(const Caso &c, const QString &traza) {
    auto v = Venta<TFacturaVenta>(c.cliente);
    v->Gaveta = [] {};
    c.lineas(*v);
    double mostrado = 0;
    v->DialogoFormaPago = DialogoVenta(c.pago(v->TotalItems()), mostrado);
    EXPECT_EQ(tarsel_test::Registrar(*v), 0) << traza.toStdString();
    Guardado g = GuardadoVenta(*v, traza);
    g.mostrado = mostrado;
    g.tipoImpresion = 1;
    g.formato = g.tipo == "FCR" ? 4565 : 4419;
    if (v->FormaPago.Credito != 0) {
      g.tablaCuenta = "TRCXC";
      g.numeroCuenta = v->Numero;
      g.tipoCuenta = g.tipo;
    }
    return g;
  }

  // A sale at the till: its payment page works from the same payment rules, the document's
  // totals behind them.
  Guardado VentaPunto(const Caso &c, bool monedas, const QString &traza) {
    auto v = Venta<TPuntodeVenta>(c.cliente);
    v->Gaveta = [] {};
    c.lineas(*v);
    TFormaPagoVenta p;
    v->PrepararFormaPago(p);
    double mostrado = 0;
    if (!DialogoVenta(c.pago(v->TotalItems()), mostrado)(p)) {
      ADD_FAILURE() << traza.toStdString();
      return {};
    }
    // What the page hands to the sale when "Registrar" is pressed; the cash is rounded up to
    // whole coins now and then, and the change comes back out of it.
    v->SegundoDescuento = p.Descuento;
    v->Flete = p.Flete;
    v->FormaPago.Efectivo = monedas ? std::ceil(p.Efectivo) : p.Efectivo;
    v->FormaPago.Credito = p.Credito;
    if (p.Credito != 0) v->AsignarDiasDeVencimiento(30);
    v->SetItemsChanged(true);
    EXPECT_EQ(tarsel_test::Registrar(*v), 0) << traza.toStdString();
    Guardado g = GuardadoVenta(*v, traza);
    g.mostrado = mostrado;
    g.tipoImpresion = 9;
    g.formato = g.tipo == "FCR" ? 4555 : 4545;
    if (p.Credito != 0) {
      g.tablaCuenta = "TRCXC";
      g.numeroCuenta = v->Numero;
      g.tipoCuenta = g.tipo;
    }
    return g;
  }

  // A return of part of an invoice's lines, through its payment dialog.
  Guardado DevolucionVenta(Azar &a, const Guardado &factura, const QString &traza) {
    auto d = std::make_unique<TDevolucionVenta>();
    d->Interfaz = &interfaz;
    EXPECT_TRUE(d->AbrirTablas(carpeta));
    const TTransacciones tipo = static_cast<TTransacciones>(ValorTransaccion(factura.tipo));
    d->ElegirOrigen = [&factura, tipo](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = factura.numero;
      t = tipo;
      return true;
    };
    d->NuevoDocumento();
    for (int i = 0; i < d->Lineas.size(); ++i) {
      TInventarioItemVenta &l = d->Lineas[i];
      const double cantidad = l.Cantidad;
      if (a.Sale(50)) continue;
      const double parte = cantidad != std::floor(cantidad) ? std::floor(cantidad * a.Entero(1, 100) * 10) / 1000.0
                                                            : std::floor(cantidad * a.Entero(1, 100) / 100.0);
      l.AsignarCantidad(std::max(parte, std::min(cantidad, 1.0)));
    }
    double mostrado = 0;
    // The person gives back part on credit, and what the source was paid in cash or on credit
    // bounds each part.
    d->DialogoFormaPago = [&mostrado, &a](TFormaPagoVenta &p) {
      const auto acotar = [](double monto, double maximo) { return maximo >= 0 ? std::min(monto, maximo) : monto; };
      if (p.Muestra(fpCredito) && p.Muestra(fpEfectivo)) {
        p.Credito = acotar(a.Sale(50) ? RedondearDosDecimales(p.Total * a.Entero(1, 100) / 100.0) : 0, p.MaximoCredito);
        p.Efectivo = 0;
        p.Efectivo = acotar(p.Restante(0), p.MaximoEfectivo);
        p.Credito = acotar(p.Credito + p.Restante(0), p.MaximoCredito);
      }
      mostrado = p.Total;
      p.Registrar();
      return p.Aceptado;
    };
    EXPECT_EQ(tarsel_test::Registrar(*d), 0) << traza.toStdString();
    Guardado g = GuardadoVenta(*d, traza);
    g.mostrado = mostrado;
    g.tipoImpresion = 2;
    g.formato = 4425;
    if (d->FormaPago.Credito != 0) {
      g.tablaCuenta = "TRCXC";
      g.numeroCuenta = d->NumeroNotaCredito;
      g.tipoCuenta = "NCR";
    }
    return g;
  }

  // A delivery note through its registration dialog: no money moves, its total is shown,
  // stored and printed.
  Guardado NotaEntregaVenta(const Caso &c, const QString &traza) {
    auto v = Venta<TNotaEntregaVenta>(c.cliente);
    c.lineas(*v);
    const Pago pago = c.pago(v->TotalItems());
    v->SegundoDescuento = pago.descuento;
    v->Flete = pago.flete;
    double mostrado = 0;
    v->DialogoRegistro = [&mostrado](TRegistroNotaEntrega &r) {
      mostrado = r.TotalOperacion;
      return true;
    };
    EXPECT_EQ(tarsel_test::Registrar(*v), 0) << traza.toStdString();
    Guardado g = GuardadoVenta(*v, traza);
    g.tabla = "TRTVTAS";
    g.mostrado = mostrado;
    g.contado = Guardado::Ninguna;
    g.tipoImpresion = 4;
    g.formato = 4435;
    return g;
  }


  // The cash closing of the days the register holds, printed: each total of the sales section is
  // the sum of the amounts its rows print.
  void ComprobarCierreDeCaja() {
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    RegistrarReportes();
    bool ok = false;
    QSqlQuery q = tarsel_test::ConsultaSql(carpeta, "SELECT MIN(Fecha), MAX(Fecha) FROM TRCAJDIA", {}, &ok);
    ASSERT_TRUE(ok && q.next());
    const QDate desde = q.value(0).toDate(), hasta = q.value(1).toDate();
    ASSERT_TRUE(desde.isValid() && hasta.isValid());
    rpt::Report reporte;
    ASSERT_TRUE(rpt::LayoutFile::load(
        QDir(Contexto().RutaReportes).filePath(CodigoReporte(TRepCierreCajaDiaria::IdCatalogo()) + ".QR2"), reporte));
    reporte.openDataSets(carpeta);
    reporte.vocabulary = VocabularioTarsel();
    TRepCierreCajaDiaria enlace;
    ASSERT_TRUE(enlace.Enlazar(reporte));
    TFiltroReporte filtro(TRepCierreCajaDiaria::Descripcion(), desde);
    filtro.FijarFechas("Fechas", true, desde, hasta);
    enlace.AplicarFiltro(filtro);
    const rpt::RenderedReport out = rpt::Render(reporte);
    const auto suma = [&out](const QString &nombre, int *cuantas) {
      long long centimos = 0;
      const QStringList textos = tarsel_test::TextosDe(out, nombre);
      for (QString t : textos) centimos += std::llround(t.remove(QLatin1Char(',')).toDouble() * 100);
      if (cuantas) *cuantas = static_cast<int>(textos.size());
      return centimos;
    };
    for (const char *columna : {"VentaContadoSinImpuesto", "VentaCreditoSinImpuesto", "VentaImpuesto", "VentaContado",
                                "VentaCredito", "VentaRetencion", "VentaEfectivo", "VentaCheque", "VentaTarjeta",
                                "VentaTotal"}) {
      SCOPED_TRACE(columna);
      int filas = 0;
      const long long porFilas = suma(QString::fromLatin1(columna), &filas);
      EXPECT_GT(filas, 0);
      EXPECT_EQ(suma(QStringLiteral("Total") + QString::fromLatin1(columna), nullptr), porFilas);
    }
    reporte.closeDataSets();
  }

  tarsel_test::TInterfazVentasPrueba interfaz;
};

// Every seed makes an invoice, a sale at the till and a delivery note, and returns part of an
// invoice made before.
TEST_F(TotalesVentas, EveryTotalOfAGeneratedSalesDocumentIsOneAmountToTheCent) {
  QList<Guardado> facturas;
  for (std::uint32_t semilla = 1; semilla <= 60; ++semilla) {
    Azar a(semilla);
    const QString s = QStringLiteral("semilla %1 ").arg(semilla);
    Guardado f = FacturaVenta(CasoAlAzar(a, {"CN1", "CR1", "NC1", "EX1", "EP1"}), s + "factura");
    Comprobar(f);
    ComprobarCentimosVenta(f, "TRIVTAS");
    facturas << f;
    const Caso caso = CasoAlAzar(a, {"CN1", "CR1", "NC1", "EX1"});
    const bool monedas = a.Sale(30);
    Guardado pv = VentaPunto(caso, monedas, s + "punto de venta");
    Comprobar(pv);
    ComprobarCentimosVenta(pv, "TRIVTAS");
    Guardado nota = NotaEntregaVenta(CasoAlAzar(a, {"CN1", "CR1", "NC1", "EX1", "EP1"}), s + "nota de entrega");
    Comprobar(nota);
    ComprobarCentimosVenta(nota, "TRTIVTAS");
    if (semilla % 2 == 0) {
      Guardado d = DevolucionVenta(a, facturas.takeAt(a.Entero(0, static_cast<int>(facturas.size()) - 1)), s + "devolución");
      Comprobar(d);
      ComprobarCentimosVenta(d, "TRIVTAS");
    }
  }
  // What the seeds drew: every customer class, discounts, freight, credit, retail units and the
  // dollar product among the documents saved.
  const auto cuenta = [this](const char *sql) { return tarsel_test::Numero(carpeta, QString::fromUtf8(sql)); };
  EXPECT_EQ(cuenta("SELECT COUNT(DISTINCT Cliente) FROM TRVTAS"), 5);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRVTAS WHERE Descuento > 0 AND Flete > 0 AND \"Crédito\" > 0"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND \"Crédito\" > 0"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRIVTAS WHERE Descuento > 0 AND \"Id Producto\" = 'DET'"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRIVTAS WHERE \"Id Producto\" = 'USD'"), 0);
  EXPECT_GT(cuenta("SELECT COUNT(*) FROM TRTVTAS WHERE Descuento > 0"), 0);
  ComprobarCierreDeCaja();
}

// Worked out by hand, the tax of each rate on the lines' totals after their own discount, then
// taken by the share of the document discount and freight:
//  - T16 3 x 137.93 = 413.79 less 13.79 = 400.00 (tax 64.00) and the exempt EX0 2 x 45.55 =
//    91.10: 491.10; less 49.11, freight 20: 461.99, tax 461.99 / 491.10 x 64 = 60.2064:
//    522.1964, 522.20.
//  - A customer whose prices hold the tax: T16 at 137.93 x 1.16 = 159.9988, 2 of them less 20:
//    299.9976, nothing added: 300.00, half on credit.
//  - The box DET sold by the unit: 7 x 10.03 = 70.21, tax 11.2336; freight 5: 75.21, tax
//    75.21 / 70.21 x 11.2336 = 12.0336: 87.2436, 87.24.
//  - 16.5 % of T165 10 x 0.99 = 9.90 is 1.6335; USD at 23.19 dollars x 4.37 = 101.3403 each,
//    2 of them 202.6806, tax 32.4289: 246.6430, 246.64.
TEST_F(TotalesVentas, DocumentsWorkedOutByHand) {
  struct Linea {
    const char *producto;
    double cantidad, descuento;
  };
  const struct {
    const char *nombre;
    bool puntoDeVenta;
    const char *cliente;
    QList<Linea> lineas;
    Pago pago;
    double total;
  } casos[] = {
      {"factura con dos tasas", false, "CN1", {{"T16", 3, 13.79}, {"EX0", 2, 0}}, {49.11, 20, 0}, 522.20},
      {"precios con impuesto", true, "NC1", {{"T16", 2, 0}}, {20, 0, 0.5}, 300.00},
      {"unidades de una caja", true, "CN1", {{"DET", 7, 0}}, {0, 5, 0}, 87.24},
      {"16,5 % y dólares", false, "CN1", {{"T165", 10, 0}, {"USD", 2, 0}}, {0, 0, 0}, 246.64},
  };
  for (const auto &c : casos) {
    Caso caso;
    caso.cliente = c.cliente;
    caso.lineas = [&c](TVentas &v) {
      for (const Linea &l : c.lineas) {
        TInventarioItemVenta &linea = v.AgregarLinea();
        linea.AsignarCodigo(l.producto);
        linea.AsignarCantidad(l.cantidad);
        if (l.descuento != 0) linea.AsignarDescuento(l.descuento);
      }
    };
    caso.pago = [&c](double) { return c.pago; };
    Guardado g = c.puntoDeVenta ? VentaPunto(caso, false, c.nombre) : FacturaVenta(caso, c.nombre);
    g.esperado = c.total;
    Comprobar(g);
    ComprobarCentimosVenta(g, "TRIVTAS");
  }
}

}  // namespace
