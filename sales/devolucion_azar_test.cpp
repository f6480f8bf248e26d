// Sales from a cent to 999,999,999,999.99 returned at the desk in random parts: each return saved
// as its payment dialog proposes it, and every figure of the returns, summed, is the sale's to the
// cent (goods, discount, freight, invoice, net, base, tax, total, the cash register's rows, and
// each way it was settled: cash, credit, retention and, through an account payment, cash, cheque
// and the discount granted). Well-chosen points first, then sales drawn at random; the seed is
// printed and TARSEL_SEMILLA replays it.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <tuple>
#include <vector>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/montos_prueba_test.h"
#include "sales/documentos_venta_prueba_test.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::kCentavo;
using tarsel_test::MaestrosVentas;
using tarsel_test::Registrar;
using tarsel_test::SesionPrueba;

// The largest amount a document holds.
constexpr double kTope = 999999999999.99;

// A sale: units and price of a good at 16 % and of an exempt one, the discount and freight typed
// in its payment dialog, whether its customer withholds 3 %, what goes on credit (a share of what
// the retention leaves), and what an account payment then pays of that credit in cash and by
// cheque and the discount it is granted (shares of the credit). Its returns: the units of each
// good, return by return.
struct Venta {
  int gravadas = 0;
  double precioGravado = 0;
  int exentas = 0;
  double precioExento = 0;
  double descuento = 0, flete = 0;
  bool retiene = false;
  double credito = 0, pagoEfectivo = 0, pagoCheque = 0, pagoDescuento = 0;
  std::vector<std::pair<int, int>> devoluciones;
};

double Centavos(long double x) { return RedondearDosDecimales(x); }

class DevolucionVentaAlAzar : public ::testing::Test, protected tarsel_test::DocumentosVentaPrueba {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    MaestrosVentas(carpeta);
    for (const auto &[id, tasa] : {std::pair{"P1", 16}, {"E0", 0}})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QString("Producto ") + id}, {"Precio máximo", 1}, {"Costo actual", 0},
                                 {"Costo promedio", 0}, {"Impuesto", tasa}, {"Cantidad", 100000},
                                 {"Existencia Deposito 1", 100000}});
  }


  // The sale `v` to its own customer at the desk, its account payment and its returns; every
  // figure checked.
  void Probar(const Venta &v, int n) {
    const QString cliente = QStringLiteral("C%1").arg(n);
    Fila(carpeta, "TBCLIENT", {{"Id", cliente}, {"Nombre", "Cliente " + cliente}, {"R.I.F.", "J-" + cliente},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", kTope}, {"% Retención", v.retiene ? 3 : 0}});
    datos.Sql(QStringLiteral("UPDATE TBINVENT SET \"Precio máximo\" = %1 WHERE Id = 'P1'").arg(v.precioGravado, 0, 'f', 2));
    datos.Sql(QStringLiteral("UPDATE TBINVENT SET \"Precio máximo\" = %1 WHERE Id = 'E0'").arg(v.precioExento, 0, 'f', 2));
    QString numero;
    TTransacciones tipo = FCN;
    {
      TFacturaVenta f;
      ASSERT_TRUE(Preparar(f, cliente));
      for (const auto &[producto, unidades] : {std::pair{"P1", v.gravadas}, {"E0", v.exentas}}) {
        if (unidades == 0) continue;
        TInventarioItemVenta &l = f.AgregarLinea();
        l.AsignarCodigo(producto);
        l.AsignarCantidad(unidades);
      }
      const Venta venta = v;
      f.DialogoFormaPago = [venta](TFormaPagoVenta &p) {
        if (venta.descuento > 0) p.AsignarDescuento(venta.descuento);
        if (venta.flete > 0) p.AsignarFlete(venta.flete);
        const double credito = Centavos((static_cast<long double>(p.Total) - p.Retencion) * venta.credito);
        if (credito > 0) {
          p.Credito = credito;
          p.Efectivo = Centavos(static_cast<long double>(p.Total) - p.Retencion - credito);
          p.AsignarDias(30);
        }
        p.Registrar();
        return p.Aceptado;
      };
      ASSERT_EQ(Registrar(f), 0);
      numero = f.Numero;
      tipo = f.TipoDocumento();
    }
    const QString doc = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = '%2'").arg(numero, NombreTransaccion(tipo));
    ASSERT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE " + doc), 1);
    ASSERT_GT(Num("SELECT \"Total Operación\" FROM TRVTAS WHERE " + doc), 0);
    ASSERT_LE(Num("SELECT \"Total Operación\" FROM TRVTAS WHERE " + doc), kTope);
    const double credito = Num("SELECT \"Crédito\" FROM TRVTAS WHERE " + doc);
    double pagoEfectivo = 0, pagoCheque = 0, pagoDescuento = 0;
    // An account payment of a few cents whose net rounds to nothing is refused as incomplete
    // (1086): the payment comes on a credit of a bolívar or more.
    if (credito >= 1 && v.pagoEfectivo + v.pagoCheque + v.pagoDescuento > 0) {
      pagoEfectivo = Centavos(static_cast<long double>(credito) * v.pagoEfectivo);
      pagoCheque = Centavos(static_cast<long double>(credito) * v.pagoCheque);
      pagoDescuento = Centavos(static_cast<long double>(credito) * v.pagoDescuento);
      TCXC cxc;
      ASSERT_TRUE(cxc.Ejecutar());
      cxc.AsignarID(cliente);
      cxc.AsignarTipoOperacion(PAG);
      cxc.CargarDocumentosAbiertos();
      ASSERT_EQ(cxc.Documentos.size(), 1);
      ASSERT_TRUE(cxc.AplicarCancelacion(0, Centavos(static_cast<long double>(pagoEfectivo) + pagoCheque + pagoDescuento)));
      cxc.SumarCancelaciones();
      cxc.Descripcion = "Abono";
      cxc.DialogoFormaPago = [&](TCuentas &c) {
        TCalculoFormaPago d;
        d.Modo = TModoFormaPago::Completo;
        d.Activar(c.Total, c.Total);
        if (pagoDescuento > 0) d.AsignarDescuento(pagoDescuento);
        d.Retencion = 0;
        d.Efectivo = pagoEfectivo;
        d.Cheque = pagoCheque;
        d.NumeroCheque = "000123";
        d.ActualizarVuelto();
        d.Aceptar();
        c.FormaPago = d.Obtener();
        return true;
      };
      ASSERT_TRUE(cxc.Registrar());
    }
    QStringList devueltas;
    int k = 0;
    for (const auto &[gravadas, exentas] : v.devoluciones) {
      SCOPED_TRACE(testing::Message() << "devolución " << ++k << ": " << gravadas << " + " << exentas);
      TDevolucionVenta d;
      ASSERT_TRUE(PrepararDevolucion(d, numero, tipo));
      for (int i = d.Lineas.size() - 1; i >= 0; --i) {
        const int q = d.Lineas[i].Codigo == QLatin1String("P1") ? gravadas : exentas;
        if (q > 0) d.Lineas[i].AsignarCantidad(q);
        else d.EliminarItem(i);
      }
      // The dialog as it opens: what the return proposes.
      d.DialogoFormaPago = [](TFormaPagoVenta &p) {
        p.Registrar();
        return p.Aceptado;
      };
      ASSERT_EQ(Registrar(d), 0);
      devueltas << "'" + d.Numero + "'";
    }
    const QString dev = QStringLiteral("\"Tipo documento\" = 'DEV' AND Documento IN (%1)").arg(devueltas.join(','));
    ASSERT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE " + dev), static_cast<double>(v.devoluciones.size()));
    const double pagado = Centavos(static_cast<long double>(pagoEfectivo) + pagoCheque + pagoDescuento);
    for (const auto &[campo, mas] :
         {std::pair{"Total Items", 0.0}, {"Descuento", 0.0}, {"Flete", 0.0}, {"Total Factura", 0.0},
          {"Total Factura Sin Imp.", 0.0}, {"Base imponible", 0.0}, {"Impuesto", 0.0}, {"Impuesto fiscal", 0.0},
          {"Total Operación", 0.0}, {"Retención", 0.0}, {"Efectivo", pagoEfectivo}, {"Cheque", pagoCheque},
          {"Crédito", -pagado}}) {
      const QString c = QString::fromUtf8(campo);
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRVTAS WHERE %2").arg(c, dev)),
                  Centavos(static_cast<long double>(Num(QStringLiteral("SELECT \"%1\" FROM TRVTAS WHERE %2").arg(c, doc))) + mas),
                  kCentavo)
          << campo;
    }
    for (const auto &[campo, mas] : {std::pair{"Monto Total", 0.0}, {"Monto Sin Impuesto", 0.0}, {"Impuesto", 0.0},
                                     {"Retención", 0.0}, {"Efectivo", pagoEfectivo}, {"Cheque", pagoCheque},
                                     {"Dcto. Pronto Pago", pagoDescuento}, {"Crédito", -pagado}}) {
      const QString c = QString::fromUtf8(campo);
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRCAJDIA WHERE %2").arg(c, dev)),
                  Centavos(static_cast<long double>(Num(QStringLiteral("SELECT \"%1\" FROM TRCAJDIA WHERE %2").arg(c, doc))) +
                           mas),
                  kCentavo)
          << "caja " << campo;
    }
    for (const char *producto : {"P1", "E0"})
      for (const char *campo : {"Total", "Descuento", "Impuesto", "Total Sin Imp.", "Base imponible", "Impuesto fiscal"})
        EXPECT_NEAR(Num(QStringLiteral("SELECT COALESCE(SUM(\"%1\"), 0) FROM TRIVTAS WHERE %2 AND \"Id Producto\" = '%3'")
                            .arg(QString::fromUtf8(campo), dev, QString::fromUtf8(producto))),
                    Num(QStringLiteral("SELECT COALESCE(SUM(\"%1\"), 0) FROM TRIVTAS WHERE %2 AND \"Id Producto\" = '%3'")
                            .arg(QString::fromUtf8(campo), doc, QString::fromUtf8(producto))),
                    kCentavo)
            << producto << " " << campo;
    for (const char *campo : {"Total con impuesto", "Total sin impuesto", "Base imp. contribuyente", "Impuesto contribuyente"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRLIBROS WHERE (%2) OR (%3)")
                          .arg(QString::fromUtf8(campo), dev, doc)),
                  0, kCentavo)
          << "libro " << campo;
    EXPECT_NEAR(Num("SELECT COALESCE(SUM(Saldo), 0) FROM TRCXC WHERE " + doc), 0, kCentavo);
  }

};

// The units of `unidades` spread over `partes` returns at random, the last taking what is left.
std::vector<int> Repartir(QRandomGenerator &azar, int unidades, int partes) {
  std::vector<int> r(static_cast<size_t>(partes), 0);
  for (int i = 0; i < unidades; ++i) ++r[static_cast<size_t>(azar.bounded(partes))];
  return r;
}

// A sale drawn at random: its total of about 10^e for e from -2 to 12 (never above the largest
// amount), on a taxed and an exempt good, with or without discount, freight, retention, credit
// and an account payment, returned in one to four parts.
Venta AlAzar(QRandomGenerator &azar) {
  Venta v;
  const double magnitud = std::min(kTope / 1.2, std::pow(10.0, -2 + azar.generateDouble() * 14));
  v.gravadas = azar.bounded(0, 10);
  v.exentas = azar.bounded(v.gravadas == 0 ? 1 : 0, 10);
  const double peso = azar.generateDouble();
  auto precio = [&](double parte, int unidades) {
    return unidades == 0 ? 1.0 : std::max(0.01, std::floor(parte / unidades * 100) / 100);
  };
  v.precioGravado = precio(magnitud * peso / 1.16, v.gravadas);
  v.precioExento = precio(magnitud * (1 - peso), v.exentas);
  const double bienes = v.gravadas * (v.gravadas ? v.precioGravado : 0) + v.exentas * (v.exentas ? v.precioExento : 0);
  if (azar.bounded(2)) v.descuento = std::floor(bienes * azar.generateDouble() * 0.1 * 100) / 100;
  if (azar.bounded(2)) v.flete = std::floor(magnitud * azar.generateDouble() * 0.01 * 100) / 100;
  v.retiene = azar.bounded(3) == 0;
  v.credito = azar.bounded(3) == 0 ? 0 : azar.bounded(2) ? 1.0 : azar.generateDouble();
  if (azar.bounded(2)) {
    v.pagoEfectivo = azar.generateDouble() * 0.5;
    v.pagoCheque = azar.generateDouble() * 0.3;
    v.pagoDescuento = azar.generateDouble() * 0.1;
  }
  const int partes = azar.bounded(1, 5);
  const std::vector<int> g = Repartir(azar, v.gravadas, partes), e = Repartir(azar, v.exentas, partes);
  for (size_t i = 0; i < g.size(); ++i)
    if (g[i] + e[i] > 0) v.devoluciones.push_back({g[i], e[i]});
  return v;
}

TEST_F(DevolucionVentaAlAzar, EveryFigureOfTheReturnsAddsUpToTheSalesAtEveryAmount) {
  // The points: the least a sale can be (an exempt unit at 0.01); three taxed units of a cent
  // whose tax rounds to nothing; seven exempt units and a cent of freight making the largest
  // amount, 999,999,999,999.99; nine taxed units making 999,999,999,999.93 with their tax, on
  // credit, paid through the account in cash, by cheque and with a discount; goods of both
  // kinds near it with a discount and freight, half on credit; and the same withheld on.
  std::vector<Venta> ventas = {
      {0, 1, 1, 0.01, 0, 0, false, 0, 0, 0, 0, {{0, 1}}},
      {3, 0.01, 0, 1, 0, 0, false, 0, 0, 0, 0, {{1, 0}, {1, 0}, {1, 0}}},
      {0, 1, 7, 142857142857.14, 0, 0.01, false, 0, 0, 0, 0, {{0, 3}, {0, 1}, {0, 3}}},
      {9, 95785440613.02, 0, 1, 0, 0, false, 1, 0.4, 0.3, 0.1, {{4, 0}, {2, 0}, {3, 0}}},
      {9, 50000000000.01, 9, 40000000000.03, 12345678.91, 1234567.89, false, 0.5, 0.3, 0.3, 0.2, {{1, 8}, {7, 0}, {1, 1}}},
      {9, 50000000000.01, 9, 40000000000.03, 12345678.91, 1234567.89, true, 0.5, 0.3, 0.3, 0.2, {{2, 2}, {5, 5}, {2, 2}}},
      {2, 31301724894.44, 5, 45956098002.91, 6166080444.83, 0, true, 1, 0, 0, 0, {{1, 2}, {0, 1}, {1, 2}}},
  };
  const quint32 semilla = qEnvironmentVariableIsSet("TARSEL_SEMILLA") ? qEnvironmentVariable("TARSEL_SEMILLA").toUInt()
                                                                      : QRandomGenerator::global()->generate();
  std::cout << "semilla " << semilla << std::endl;
  RecordProperty("semilla", static_cast<int>(semilla));
  QRandomGenerator azar(semilla);
  for (int i = 0; i < 10; ++i) ventas.push_back(AlAzar(azar));
  int n = 0;
  for (const Venta &v : ventas) {
    SCOPED_TRACE(testing::Message() << "venta " << n + 1 << ": " << v.gravadas << " x " << std::fixed << v.precioGravado
                                    << " + " << v.exentas << " x " << v.precioExento << ", descuento " << v.descuento
                                    << ", flete " << v.flete << (v.retiene ? ", retiene" : "") << ", crédito " << v.credito);
    try {
      Probar(v, ++n);
    } catch (const ETarsel &e) {
      FAIL() << e.Numero() << " " << e.Texto().toStdString();
    }
    if (HasFatalFailure()) return;
  }
}

}  // namespace
