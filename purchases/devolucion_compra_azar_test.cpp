// Purchases from a cent to 999,999,999,999.99 given back to their providers in random parts: each
// return saved as its payment dialog proposes it, and every figure of the returns, summed, is the
// purchase's to the cent (goods, discount, freight, invoice, base, tax, what has no fiscal credit,
// total, and each way it was settled: cash, cheque, credit, retention and what the provider
// granted on an account payment). Well-chosen points first, then documents drawn at random; the
// seed is printed and TARSEL_SEMILLA replays it.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "accounts/cuentas.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "purchases/auxiliares_test.h"
#include "purchases/documentos_compra_prueba_test.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::SesionPrueba;

// The largest amount a document holds.
constexpr double kTope = 999999999999.99;

// A purchase: units and cost of a good at 16 % and of an exempt one, its discount and freight,
// whether its provider withholds 3 %, what goes on credit (a share of its total), and what an
// account payment then pays of that credit in cash and by cheque and the discount it is granted
// (shares of the credit). Its returns: the units of each good, return by return.
struct Compra {
  int gravadas = 0;
  double costoGravado = 0;
  int exentas = 0;
  double costoExento = 0;
  double descuento = 0, flete = 0;
  bool retiene = false;
  double credito = 0, pagoEfectivo = 0, pagoCheque = 0, pagoDescuento = 0;
  std::vector<std::pair<int, int>> devoluciones;
};

double Centavos(double x) { return RedondearDosDecimales(x); }

class DevolucionCompraAlAzar : public ::testing::Test, protected tarsel_test::DocumentosCompraPrueba<> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    tarsel_test::MonedaYCategoria(carpeta);
    for (const auto &[id, tasa] : {std::pair{"P1", 16}, {"E0", 0}})
      Fila(carpeta, "TBINVENT",
           {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", QString("Producto ") + id},
            {"Impuesto", tasa}, {"Cantidad máxima", 100000}, {"Cantidad", 100}, {"Existencia Deposito 1", 100},
            {"Costo promedio", 1}, {"Costo actual", 1}});
  }

  // The purchase `c` of its own provider, its account payment and its returns; every figure
  // checked.
  void Probar(const Compra &c, int n) {
    const QString proveedor = QStringLiteral("R%1").arg(n), numero = QStringLiteral("F-%1").arg(n);
    Fila(carpeta, "TBPROVEE", {{"Id", proveedor}, {"Nombre", "Proveedor " + proveedor}, {"Denominación fiscal", "NA"},
                               {"Días de crédito", 30}, {"% Retención", c.retiene ? 3 : 0}});
    {
      auto f = Nuevo<TFacturaCompra>(proveedor);
      f->AsignarNumeroProveedor(numero);
      for (const auto &[producto, unidades, costo] :
           {std::tuple{"P1", c.gravadas, c.costoGravado}, {"E0", c.exentas, c.costoExento}}) {
        if (unidades == 0) continue;
        TInventarioItemCompra &l = f->AgregarLinea();
        l.AsignarCodigo(producto);
        // The cost first: the units at the good's last cost, an earlier purchase's, could pass the
        // largest amount.
        l.AsignarPrecio(costo);
        l.AsignarCantidad(unidades);
      }
      f->Descuento = c.descuento;
      f->Flete = c.flete;
      // The dialog as the window opens it; the share of what is left after the retention typed on
      // credit, the rest in cash.
      const double parte = c.credito;
      f->DialogoFormaPago = [parte](TCompras &d) {
        TFormaDePagoCompra p;
        TDesgloseOperacion desglose = tarsel_test::AbrirFormaPagoCompra(d, p);
        p.Efectivo = 0;
        p.Credito = Centavos((static_cast<long double>(p.TotalOperacion) - p.Retencion) * parte);
        p.Efectivo = p.Restante(0);
        p.AsignarDias(p.Credito > 0 ? 30 : 0);
        p.Registrar();
        p.ObtenerDesglose(desglose);
        AplicarFormaPagoCompra(d, p.ObtenerFormaPago(), desglose);
        return true;
      };
      ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
    }
    const QString origen = QStringLiteral(" FROM TRCMPS WHERE \"Tipo documento\" = 'FCM' AND Documento = '%1'").arg(numero);
    ASSERT_GT(Num("SELECT \"Total Operación\"" + origen), 0);
    ASSERT_LE(Num("SELECT \"Total Operación\"" + origen), kTope);
    const double credito = Num("SELECT \"Crédito\"" + origen);
    double pagoEfectivo = 0, pagoCheque = 0, pagoDescuento = 0;
    // An account payment of a few cents whose net rounds to nothing is refused as incomplete
    // (1086): the payment comes on a credit of a bolívar or more.
    if (credito >= 1 && c.pagoEfectivo + c.pagoCheque + c.pagoDescuento > 0) {
      pagoEfectivo = Centavos(static_cast<long double>(credito) * c.pagoEfectivo);
      pagoCheque = Centavos(static_cast<long double>(credito) * c.pagoCheque);
      pagoDescuento = Centavos(static_cast<long double>(credito) * c.pagoDescuento);
      TCXP pago;
      ASSERT_TRUE(pago.Ejecutar());
      pago.AsignarID(proveedor);
      pago.AsignarTipoOperacion(PAG);
      pago.AsignarNumero("R-1");
      pago.CargarDocumentosAbiertos();
      ASSERT_EQ(pago.Documentos.size(), 1);
      ASSERT_TRUE(pago.AplicarCancelacion(0, Centavos(static_cast<long double>(pagoEfectivo) + pagoCheque + pagoDescuento)));
      pago.SumarCancelaciones();
      pago.Descripcion = "Pago";
      pago.DialogoFormaPago = [&](TCuentas &p) {
        p.FormaPago = TFormaPago();
        p.FormaPago.Efectivo = pagoEfectivo;
        p.FormaPago.Cheque = pagoCheque;
        p.FormaPago.DescuentoProntoPago = pagoDescuento;
        p.FormaPago.NumeroCheque = "000123";
        return true;
      };
      ASSERT_TRUE(pago.Registrar());
    }
    QStringList devueltas;
    int k = 0;
    for (const auto &[gravadas, exentas] : c.devoluciones) {
      SCOPED_TRACE(testing::Message() << "devolución " << ++k << ": " << gravadas << " + " << exentas);
      auto d = Nuevo<TDevolucionCompra>(QString());
      d->DocumentoDeCarga = numero;
      d->TipoDocumentoDeCarga = FCM;
      d->IDProveedorDeCarga = proveedor;
      ASSERT_TRUE(d->CargarDocumento());
      for (int i = 0; i < d->Lineas.size(); ++i)
        d->Lineas[i].AsignarCantidad(d->Lineas[i].Codigo == QLatin1String("P1") ? gravadas : exentas);
      d->NumeroNotaDebito = QStringLiteral("ND-%1-%2").arg(n).arg(k);
      tarsel_test::PagarComoSeAbre(*d);
      ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
      devueltas << "'" + d->Numero + "'";
    }
    const QString dvc =
        QStringLiteral(" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento IN (%1)").arg(devueltas.join(','));
    ASSERT_EQ(Num("SELECT COUNT(*)" + dvc), static_cast<double>(c.devoluciones.size()));
    struct Figura {
      const char *campo;
      double mas;  // what the account payment adds to the purchase's own
    };
    for (const Figura &f : {Figura{"Total Items", 0}, {"Descuento", 0}, {"Flete", 0}, {"Total Factura", 0},
                            {"Base imponible", 0}, {"Impuesto", 0}, {"Impuesto fiscal", 0}, {"Sin Derecho a Crédito", 0},
                            {"Total Operación", 0}, {"Retención", 0}, {"Efectivo", pagoEfectivo}, {"Cheque", pagoCheque},
                            {"Contado", static_cast<double>(static_cast<long double>(pagoEfectivo) + pagoCheque + pagoDescuento)},
                            {"Crédito", -static_cast<double>(static_cast<long double>(pagoEfectivo) + pagoCheque + pagoDescuento)}}) {
      const QString campo = QString::fromUtf8(f.campo);
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\")").arg(campo) + dvc),
                  Centavos(static_cast<long double>(Num(QStringLiteral("SELECT \"%1\"").arg(campo) + origen)) + f.mas), kCentavo)
          << f.campo;
    }
    EXPECT_NEAR(Num("SELECT SUM(Contado - Efectivo - Cheque)" + dvc), pagoDescuento, kCentavo) << "concedido";
    for (const char *producto : {"P1", "E0"})
      for (const char *campo : {"Total", "Impuesto", "Base imponible"})
        EXPECT_NEAR(Num(QStringLiteral("SELECT COALESCE(SUM(\"%1\"), 0) FROM TRICMPS WHERE \"Tipo documento\" = 'DVC' AND "
                                       "Documento IN (%2) AND \"Id Producto\" = '%3'")
                            .arg(QString::fromUtf8(campo), devueltas.join(','), QString::fromUtf8(producto))),
                    Num(QStringLiteral("SELECT COALESCE(SUM(\"%1\"), 0) FROM TRICMPS WHERE \"Tipo documento\" = 'FCM' AND "
                                       "Documento = '%2' AND \"Id Producto\" = '%3'")
                            .arg(QString::fromUtf8(campo), numero, QString::fromUtf8(producto))),
                    kCentavo)
            << producto << " " << campo;
    for (const char *campo : {"Base imp. p. nacional", "Impuesto p. nacional", "Sin derecho a credito"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRLIBROS WHERE \"Sub sistema\" = 'CMP' AND "
                                     "(Documento IN (%2) OR Documento = '%3')")
                          .arg(QString::fromUtf8(campo), devueltas.join(','), numero)),
                  0, kCentavo)
          << "libro " << campo;
    EXPECT_NEAR(Num("SELECT COALESCE(SUM(Saldo), 0) FROM TRCXP WHERE \"Tipo documento\" = 'FCM' AND Documento = '" +
                    numero + "'"),
                0, kCentavo);
  }
};

// The units of `unidades` spread over `partes` returns at random, the last taking what is left.
std::vector<int> Repartir(QRandomGenerator &azar, int unidades, int partes) {
  std::vector<int> r(static_cast<size_t>(partes), 0);
  for (int i = 0; i < unidades; ++i) ++r[static_cast<size_t>(azar.bounded(partes))];
  return r;
}

// A purchase drawn at random: its total of about 10^e for e from -2 to 12 (never above the
// largest amount), on a taxed and an exempt good, with or without discount, freight, retention,
// credit and an account payment, returned in one to four parts.
Compra AlAzar(QRandomGenerator &azar) {
  Compra c;
  const double magnitud = std::min(kTope / 1.2, std::pow(10.0, -2 + azar.generateDouble() * 14));
  c.gravadas = azar.bounded(0, 10);
  c.exentas = azar.bounded(c.gravadas == 0 ? 1 : 0, 10);
  const double peso = azar.generateDouble();
  auto costo = [&](double parte, int unidades) {
    return unidades == 0 ? 0.0 : std::max(0.01, std::floor(parte / unidades * 100) / 100);
  };
  c.costoGravado = costo(magnitud * peso / 1.16, c.gravadas);
  c.costoExento = costo(magnitud * (1 - peso), c.exentas);
  const double bienes = c.gravadas * c.costoGravado + c.exentas * c.costoExento;
  if (azar.bounded(2)) c.descuento = std::floor(bienes * azar.generateDouble() * 0.1 * 100) / 100;
  if (azar.bounded(2)) c.flete = std::floor(magnitud * azar.generateDouble() * 0.01 * 100) / 100;
  c.retiene = azar.bounded(3) == 0;
  c.credito = azar.bounded(3) == 0 ? 0 : azar.bounded(2) ? 1.0 : azar.generateDouble();
  if (azar.bounded(2)) {
    c.pagoEfectivo = azar.generateDouble() * 0.5;
    c.pagoCheque = azar.generateDouble() * 0.3;
    c.pagoDescuento = azar.generateDouble() * 0.1;
  }
  const int partes = azar.bounded(1, 5);
  const std::vector<int> g = Repartir(azar, c.gravadas, partes), e = Repartir(azar, c.exentas, partes);
  for (size_t i = 0; i < g.size(); ++i)
    if (g[i] + e[i] > 0) c.devoluciones.push_back({g[i], e[i]});
  return c;
}

TEST_F(DevolucionCompraAlAzar, EveryFigureOfTheReturnsAddsUpToThePurchasesAtEveryAmount) {
  // The points: the least a purchase can be (an exempt unit at 0.01); three taxed units of a cent
  // whose tax rounds to nothing; seven exempt units and a cent of freight making the largest
  // amount, 999,999,999,999.99; nine taxed units making 999,999,999,999.93 with their tax;
  // goods of both kinds near it with a discount and freight, half on credit, an account payment
  // with cash, cheque and a discount; the same withheld on; and one with a discount and no
  // freight, whose exempt goods come back on their own between two returns of both kinds (they
  // carry no base, and no tax).
  std::vector<Compra> compras = {
      {0, 0, 1, 0.01, 0, 0, false, 0, 0, 0, 0, {{0, 1}}},
      {3, 0.01, 0, 0, 0, 0, false, 0, 0, 0, 0, {{1, 0}, {1, 0}, {1, 0}}},
      {0, 0, 7, 142857142857.14, 0, 0.01, false, 0, 0, 0, 0, {{0, 3}, {0, 1}, {0, 3}}},
      {9, 95785440613.02, 0, 0, 0, 0, false, 1, 0.4, 0.3, 0.1, {{4, 0}, {2, 0}, {3, 0}}},
      {9, 50000000000.01, 9, 40000000000.03, 12345678.91, 1234567.89, false, 0.5, 0.3, 0.3, 0.2, {{1, 8}, {7, 0}, {1, 1}}},
      {9, 50000000000.01, 9, 40000000000.03, 12345678.91, 1234567.89, true, 0.5, 0.3, 0.3, 0.2, {{2, 2}, {5, 5}, {2, 2}}},
      {2, 31301724894.44, 5, 45956098002.91, 6166080444.83, 0, true, 1, 0, 0, 0, {{1, 2}, {0, 1}, {1, 2}}},
  };
  const quint32 semilla = qEnvironmentVariableIsSet("TARSEL_SEMILLA")
                              ? qEnvironmentVariable("TARSEL_SEMILLA").toUInt()
                              : QRandomGenerator::global()->generate();
  std::cout << "semilla " << semilla << std::endl;
  RecordProperty("semilla", static_cast<int>(semilla));
  QRandomGenerator azar(semilla);
  for (int i = 0; i < 10; ++i) compras.push_back(AlAzar(azar));
  int n = 0;
  for (const Compra &c : compras) {
    SCOPED_TRACE(testing::Message() << "compra " << n + 1 << ": " << c.gravadas << " x " << std::fixed << c.costoGravado
                                    << " + " << c.exentas << " x " << c.costoExento << ", descuento " << c.descuento
                                    << ", flete " << c.flete << (c.retiene ? ", retiene" : "") << ", crédito " << c.credito);
    try {
      Probar(c, ++n);
    } catch (const ETarsel &e) {
      FAIL() << e.Numero() << " " << e.Texto().toStdString();
    }
    if (HasFatalFailure()) return;
  }
}

}  // namespace
