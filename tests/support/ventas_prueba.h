#pragma once
// What the tests of sales documents (objects, windows and the reports read from them) stand on:
// the station's answers without a window, a save that reports the message it refused with, and
// the currency, category and seller every sale needs.
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/configuracion.h"
#include "core/base/excepciones.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/ventas.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"

namespace tarsel_test {

// Answers as a station whose clerk picks nothing: no deposit, no serials, no product found; the
// warnings are kept by number so a test can say which were given.
class TInterfazVentasPrueba : public TInterfazVentas {
 public:
  explicit TInterfazVentasPrueba(bool autorizar = true) : Autorizar(autorizar) {}
  void Sonido(TSonidoItem) override {}
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &) override { return false; }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  void Avisar(const ETarsel &aviso) override { Avisos << aviso.Numero(); }
  bool AutorizarCliente() override { return Autorizar; }
  QList<int> Avisos;
  // Whether the supervisor lets a customer over its credit limit through.
  bool Autorizar;
};

// A cash invoice numbered as the sales invoice draws it: from the invoice counter, or from the
// pending counter for a pending save.
class TFacturaContadoPrueba : public TVentas {
 public:
  TTransacciones TipoDocumento() const override { return FCN; }

 protected:
  bool AsignarNumero() override {
    Numero = Pendiente ? TomarNumeroPendiente() : TomarNumero(ccFCT);
    return true;
  }
};

// 0 for a save that went through, the message's number for one refused, -1 for one the user
// cancelled and -2 for one that gave up without a message.
inline int Registrar(TVentas &v) {
  try {
    return v.Registrar() ? 0 : -2;
  } catch (const ETarsel &e) {
    return e.Numero();
  } catch (const EAbort &) {
    return -1;
  }
}

// The customer's payment in "Cuentas por Cobrar" of all it owes on its one open document, as
// the payment dialog proposes it: the customer's retention withheld, the rest in cash (noted in
// `retencion` and `efectivo` when given).
inline void AbonoPropuesto(const QString &cliente, double *retencion = nullptr, double *efectivo = nullptr) {
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.AsignarID(cliente);
  cxc.AsignarTipoOperacion(PAG);
  cxc.CargarDocumentosAbiertos();
  ASSERT_EQ(cxc.Documentos.size(), 1);
  ASSERT_TRUE(cxc.AplicarCancelacion(0, cxc.Documentos[0].Saldo));
  cxc.SumarCancelaciones();
  cxc.Descripcion = "Abono";
  cxc.DialogoFormaPago = [&](TCuentas &c) {
    TCalculoFormaPago d;
    d.Modo = TModoFormaPago::Completo;
    d.PorcRetencion = c.PorcRetencion;
    d.Activar(c.Total, c.Total);
    if (retencion) *retencion = d.Retencion;
    if (efectivo) *efectivo = d.Efectivo;
    d.ActualizarVuelto();
    d.Aceptar();
    c.FormaPago = d.Obtener();
    return true;
  };
  ASSERT_TRUE(cxc.Registrar());
}

// The main currency "BS", the category "GEN" and the seller "V1".
inline void MaestrosVentas(const QString &carpeta) {
  Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
  Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
  Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
}

// What a printed sales document shows, written with SQL: the company "Comercial Los Andes C.A.",
// the currency, category and seller, the customer C1 "Ferretería El Tornillo" and the products
// P1 "TORNILLO 3/8" and P2 "TUERCA 3/8" at 16 % tax.
inline void MaestrosImpresos(DatosMaestros &datos) {
  AsignarDatoEmpresa("Nombre", "Comercial Los Andes C.A.");
  datos.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('BS','Bolívar',1,1)");
  datos.Sql("INSERT INTO TBCATEGO (Id, Nombre, \"Tipo comisión\") VALUES ('GEN','General','0')");
  datos.Sql("INSERT INTO TBVENDED (Id, Nombre) VALUES ('V1','Vendedor Uno')");
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\") VALUES "
            "('C1','Ferretería El Tornillo','CN','1')");
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
            "Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES "
            "('P1','P','GEN','BS','TORNILLO 3/8',10,4,16,100,100), ('P2','P','GEN','BS','TUERCA 3/8',2.5,1,16,100,100)");
}

// A cash invoice to `cliente` by salesperson V1 of `lineas` (product and quantity, at its price),
// with the document discount and freight typed in its payment dialog; its number.
inline QString FacturaConDescuentoYFlete(const QString &carpeta, TInterfazVentas &interfaz,
                                         const QList<QPair<QString, double>> &lineas, double descuento, double flete,
                                         const QString &cliente) {
  TFacturaVenta f;
  f.Interfaz = &interfaz;
  f.Gaveta = [] {};
  EXPECT_TRUE(f.AbrirTablas(carpeta));
  f.NuevoDocumento();
  f.AsignarCliente(cliente);
  f.AsignarVendedor("V1");
  for (const auto &[producto, cantidad] : lineas) {
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo(producto);
    l.AsignarCantidad(cantidad);
  }
  f.DialogoFormaPago = [&](TFormaPagoVenta &p) {
    if (descuento != 0) p.AsignarDescuento(descuento);
    if (flete != 0) p.AsignarFlete(flete);
    p.Registrar();
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(f), 0);
  return f.Numero;
}

// A return loaded from the one-line document (`numero`, `tipo`) as the window loads it, its line
// set to `cantidad`.
inline std::unique_ptr<TDevolucionVenta> DevolucionDeUnaLinea(const QString &carpeta, TInterfazVentas &interfaz,
                                                              const QString &numero, TTransacciones tipo,
                                                              double cantidad) {
  auto d = std::make_unique<TDevolucionVenta>();
  d->Interfaz = &interfaz;
  EXPECT_TRUE(d->AbrirTablas(carpeta));
  d->ElegirOrigen = [numero, tipo](TDevolucionVenta &, QString &n, TTransacciones &t) {
    n = numero;
    t = tipo;
    return true;
  };
  d->NuevoDocumento();
  EXPECT_EQ(d->Lineas.size(), 1);
  if (d->Lineas.size() == 1) d->Lineas[0].AsignarCantidad(cantidad);
  return d;
}

}  // namespace tarsel_test
