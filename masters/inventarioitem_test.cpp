/*
 * Checks a stock line against a real set of inventory tables, with a scripted interface that
 * records every request, notice and sound. Single-line behaviour runs from a table: each case gets
 * its own data and line, prepares them, loads product "P1", performs an optional action and then
 * inspects the line. Behaviour that needs several products, users or steps has its own test
 * further down. Nearly every outcome passes through one helper that turns exceptions into numbers,
 * so a case states its result as 0, -1 or a help number. The order matters throughout: the data
 * and the line's tables must be in place before a code is assigned, because loading reads them.
 */
#include "masters/inventarioitem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "tests/masters/linea_prueba.h"
#include "tests/support/fixtures.h"

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using tarsel_test::DatosInventario;
using tarsel_test::ScriptedDialogs;
using tarsel_test::TLineaPrueba;
using tarsel_test::UsuarioPrueba;

// What an operation on a line ended with: 0 done, -1 a silent abort, else the help number of
// the error it raised.
int Resultado(const std::function<void()> &f) {
  // Only these two exception types become numbers. Anything else escapes and gtest reports it as a
  // failure of the running test.
  try {
    f();
    return 0;
  } catch (const EAbort &) {
    return -1;
  } catch (const ETarsel &e) {
    // An ETarsel raised without a help number comes back as 0, the same as success. A test that
    // expects such an error has to catch it itself, as CodigosRechazados does for message 1099.
    return e.Numero();
  }
}

// The split 3 + 7 separates the two shortages: 5 fits the total of 10 but not warehouse 1, while
// 12 fits nowhere.
const QVariantMap kStock{{"Cantidad", 10},
                         {"Existencia Deposito 1", 3},
                         {"Existencia Deposito 2", 7},
                         {"Precio máximo", 10}};

// Total and warehouse 1 hold the same stock, so the cases using it differ only in whether the
// quantity is counted in packages or in units.
const QVariantMap kPaquetes{{"Cantidad", 2},
                           {"Unidades", 1},
                           {"Existencia Deposito 1", 2},
                           {"Unidades Deposito 1", 1},
                           {"Cantidad detallado", 12},
                           {"Precio máximo", 120}};

// `preparar` and `verificar` are called without a check, so they must be set. `accion` may be
// null: then `resultado` is not looked at and `mensajes` lists the notices of the load instead of
// those of the action.
struct CasoLinea {
  const char *nombre;
  QVariantMap producto;                                    // fields of product "P1"
  std::function<void(DatosInventario &, TLineaPrueba &)> preparar;  // before the code is taken
  std::function<void(TLineaPrueba &)> accion;
  int resultado;                                           // see Resultado
  QList<int> mensajes;                                     // boxes shown during the action
  std::function<void(TLineaPrueba &, DatosInventario &)> verificar;
};

// Fills `preparar` when a case needs no setup; an empty std::function would throw when the loop
// calls it.
void Nada(DatosInventario &, TLineaPrueba &) {}

// Stock going out, prices without tax, factor 1 unless the case says otherwise.
const CasoLinea kCasos[] = {
    {"EnteroTrunca", {{"Cantidad", 100}, {"Existencia Deposito 1", 100}, {"Precio máximo", 3}}, Nada,
     [](TLineaPrueba &l) { l.AsignarCantidad(2.7); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       // Without "Fraccionado" the decimals are cut, not rounded: 2.7 becomes 2, and the total is
       // 2 x 3 = 6.
       EXPECT_EQ(l.Cantidad, 2);
       EXPECT_EQ(l.Total, 6);
     }},
    {"FraccionadoConserva", {{"Cantidad", 100}, {"Existencia Deposito 1", 100}, {"Fraccionado", "T"}}, Nada,
     [](TLineaPrueba &l) { l.AsignarCantidad(2.7); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 2.7); }},
    {"FraccionadoRedondeaComoElDinero", {{"Cantidad", 100}, {"Existencia Deposito 1", 100}, {"Fraccionado", "T"}},
     Nada, [](TLineaPrueba &l) { l.AsignarCantidad(2.675); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 2.67); }},
    {"NegativoEsValorIncorrecto", {{"Cantidad", 100}, {"Existencia Deposito 1", 100}, {"Fraccionado", "T"}}, Nada,
     [](TLineaPrueba &l) { l.AsignarCantidad(-0.5); }, 256, {},
     [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 1); }},
    {"MasQueElTotalNoOfreceDeposito", kStock, Nada, [](TLineaPrueba &l) { l.AsignarCantidad(12); }, 1136, {},
     [](TLineaPrueba &l, DatosInventario &d) {
       // 12 is above the total of 10, so no warehouse could cover it and the chooser is never
       // opened. The refused quantity leaves the initial 1 in place.
       EXPECT_EQ(d.Interfaz.Selecciones, 0);
       EXPECT_EQ(l.Cantidad, 1);
     }},
    {"FaltaEnElDepositoOfreceOtro", kStock, [](DatosInventario &d, TLineaPrueba &) { d.Interfaz.Eleccion = 2; },
     [](TLineaPrueba &l) { l.AsignarCantidad(5); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &d) {
       // 5 is within the total but above the 3 in warehouse 1, so the chooser opens once with the
       // current warehouse preselected. Warehouse 2 holds 7, which lets the same assignment finish
       // without a second call.
       EXPECT_EQ(d.Interfaz.Selecciones, 1);
       EXPECT_EQ(d.Interfaz.DepositoPreseleccionado, 1);
       EXPECT_EQ(d.Interfaz.ExistenciasOfrecidas, (std::array<double, 6>{10, 3, 7, 0, 0, 0}));
       EXPECT_EQ(l.Deposito, 2);
       EXPECT_EQ(l.Cantidad, 5);
     }},
    {"ElegirUnDepositoSinBastanteNoAlcanza", kStock,
     [](DatosInventario &d, TLineaPrueba &) { d.Interfaz.Eleccion = 3; },
     [](TLineaPrueba &l) { l.AsignarCantidad(5); }, 1136, {},
     [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Deposito, 3); }},
    {"CancelarElSelectorDejaElDeposito", kStock, Nada, [](TLineaPrueba &l) { l.AsignarCantidad(5); }, 1136, {},
     [](TLineaPrueba &l, DatosInventario &d) {
       // The chooser was asked but gave no warehouse, so the line stays on 1 and the shortage is
       // raised as 1136.
       EXPECT_EQ(d.Interfaz.Selecciones, 1);
       EXPECT_EQ(l.Deposito, 1);
     }},
    {"LoQueHayEnElDeposito", kStock, Nada, [](TLineaPrueba &l) { l.AsignarCantidad(3); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &d) {
       // A quantity equal to what the warehouse holds is enough; only a larger one brings up the
       // chooser.
       EXPECT_EQ(d.Interfaz.Selecciones, 0);
       EXPECT_EQ(l.Cantidad, 3);
     }},
    // Packages of 12: 2 whole ones and 1 loose unit, all in warehouse 1 (25 units).
    {"AlDetalCuentaUnidades", kPaquetes, Nada,
     [](TLineaPrueba &l) {
       // The unit has to change before the quantity: 3 is then measured against 25 loose units. As
       // packages, 3 would exceed the 2 in stock, which the case PaquetesCuentaPaquetes shows.
       l.CambiarUnidadDeVenta();
       l.AsignarCantidad(3);
     },
     0, {}, [](TLineaPrueba &l, DatosInventario &) {
       EXPECT_TRUE(l.VentaAlDetal);
       EXPECT_EQ(l.Cantidad, 3);
     }},
    {"AlDetalHastaLaUltimaUnidad", kPaquetes, Nada,
     [](TLineaPrueba &l) {
       // The last quantity that fits: 2 packages x 12 + 1 loose unit = 25.
       l.CambiarUnidadDeVenta();
       l.AsignarCantidad(25);
     },
     0, {}, [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 25); }},
    {"AlDetalMasQueLasUnidades", kPaquetes, Nada,
     [](TLineaPrueba &l) {
       // One unit past the 25 available, so the retail count is an exact bound and is not rounded
       // up to a third package.
       l.CambiarUnidadDeVenta();
       l.AsignarCantidad(26);
     },
     1136, {}, [](TLineaPrueba &, DatosInventario &) {}},
    {"PaquetesCuentaPaquetes", kPaquetes, Nada, [](TLineaPrueba &l) { l.AsignarCantidad(3); }, 1136, {},
     [](TLineaPrueba &l, DatosInventario &) { EXPECT_FALSE(l.VentaAlDetal); }},
    {"NotaDeEntregaPasaCallada", kStock, Nada,
     [](TLineaPrueba &l) {
       // With this source document type, 12 is accepted over a stock of 10, and without the sound
       // that a user allowed to sell beyond stock hears.
       l.TipoDocumentoOrigen = "NET";
       l.AsignarCantidad(12);
     },
     0, {},
     [](TLineaPrueba &l, DatosInventario &d) {
       EXPECT_EQ(l.Cantidad, 12);
       EXPECT_TRUE(d.Interfaz.Sonidos.isEmpty());
     }},
    {"EntradaDeStockNoMiraExistencia", kStock, [](DatosInventario &, TLineaPrueba &l) { l.Movimiento = iuCargar; },
     [](TLineaPrueba &l) { l.AsignarCantidad(50); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 50); }},
    // Up to the bound is taken; beyond it is refused (2536) and the line keeps what it had.
    {"LimiteRehusaLoQueLoPasa", {{"Cantidad", 100}, {"Existencia Deposito 1", 100}}, Nada,
     [](TLineaPrueba &l) {
       // The bound works only with both the option bit and CantidadLimite set. 4 equals the bound
       // and is taken; 6 raises 2536 before the line changes, so 4 remains.
       l.OpcionesItem |= oiLimitarCantidad;
       l.CantidadLimite = 4;
       l.AsignarCantidad(4);
       l.AsignarCantidad(6);
     },
     2536, {}, [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 4); }},
    {"ServicioBajoElMinimo", {{"Tipo", "S"}, {"Cantidad mínima", 2}, {"Precio máximo", 5}}, Nada,
     [](TLineaPrueba &l) {
       EXPECT_EQ(l.Cantidad, 2);  // a service starts with its minimum
       // Below the service's minimum of 2 the line gives notice 1106 through its interface and
       // then aborts silently, hence the result -1 together with a message.
       l.AsignarCantidad(1);
     },
     -1, {1106}, [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 2); }},
    {"ServicioSinChequeoDeExistencia", {{"Tipo", "S"}, {"Cantidad mínima", 2}}, Nada,
     [](TLineaPrueba &l) { l.AsignarCantidad(7.456); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Cantidad, 7.46); }},
    {"CompuestoElMinimoDeSusPartes", {{"Compuesto", "T"}},
     [](DatosInventario &d, TLineaPrueba &) {
       // The parts allow 14 / 2 = 7, 3 / 1 = 3 and 10 / 2 = 5 composites, so the scarcest one, B,
       // sets the availability at 3.
       d.Producto("A", {{"Cantidad", 14}, {"Existencia Deposito 1", 14}});
       d.Producto("B", {{"Cantidad", 3}, {"Existencia Deposito 1", 3}});
       d.Producto("C", {{"Cantidad", 10}, {"Existencia Deposito 1", 10}});
       d.Parte("P1", 1, "A", 2);
       d.Parte("P1", 2, "B", 1);
       d.Parte("P1", 3, "C", 2);
     },
     [](TLineaPrueba &l) { EXPECT_TRUE(l.CargarDeInventario()); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &d) {
       // The minimum is taken per warehouse as well as for the total: all stock is in warehouse 1,
       // so warehouse 2 offers 0.
       EXPECT_EQ(l.Existencia(0), 3);
       EXPECT_EQ(l.Existencia(1), 3);
       EXPECT_EQ(l.Existencia(2), 0);
       EXPECT_EQ(d.Inventario->field("Id").asString(), "P1");  // back on the composite's row
     }},
    {"CompuestoFraccionDeParte", {{"Compuesto", "T"}},
     [](DatosInventario &d, TLineaPrueba &) {
       // 5 / 2 gives 2.5: the availability of a composite is not cut to whole units.
       d.Producto("A", {{"Cantidad", 5}});
       d.Parte("P1", 1, "A", 2);
     },
     nullptr, 0, {}, [](TLineaPrueba &l, DatosInventario &) { EXPECT_EQ(l.Existencia(0), 2.5); }},
    {"CompuestoConParteFaltante", {{"Compuesto", "T"}},
     [](DatosInventario &d, TLineaPrueba &) {
       d.Producto("A", {{"Cantidad", 5}});
       d.Parte("P1", 1, "A", 1);
       d.Parte("P1", 2, "NOEXISTE", 1);
     },
     [](TLineaPrueba &l) { EXPECT_FALSE(l.CargarDeInventario()); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &d) {
       // A part missing from the inventory makes the load answer false, yet the availability still
       // comes from the parts that were found: 5 / 1 = 5. The table must return to the composite's
       // row here too, since the part lookups move it.
       EXPECT_EQ(l.Existencia(0), 5);
       EXPECT_EQ(d.Inventario->field("Id").asString(), "P1");
     }},
    {"NivelesDePrecio",
     {{"Precio máximo", 100}, {"Precio oferta", 90}, {"Precio mayor", 90}, {"Precio mínimo", 80},
      {"Precio empaque", 12.5}},
     Nada, nullptr, 0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       // 90 is both the offer and the wholesale price; the earlier level wins, so the answer is
       // '2'.
       EXPECT_EQ(l.NivelDePrecio(90), QChar('2'));
       // The package price counts as level '1', the same as the maximum price.
       EXPECT_EQ(l.NivelDePrecio(12.5), QChar('1'));
       // Prices are compared as rounded to cents: 100.004 matches 100.00. 95 matches no level and
       // gives '0'.
       EXPECT_EQ(l.NivelDePrecio(100.004), QChar('1'));
       EXPECT_EQ(l.NivelDePrecio(95), QChar('0'));
       EXPECT_EQ(l.NivelPrecio, QChar('1'));
     }},
    {"PrecioInicialEnMonedaDelDocumentoConImpuesto",
     {{"Precio máximo", 10}, {"Impuesto", 12}, {"Moneda", "USD"}},
     [](DatosInventario &d, TLineaPrueba &l) {
       // The price is converted first and taxed after: 10 x 4.5 = 45, and 45 x 1.12 = 50.4.
       d.Moneda("USD", 4.5);
       l.IncluyeImpuesto = true;
     },
     nullptr, 0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       EXPECT_DOUBLE_EQ(l.Precio, 50.4);
       EXPECT_EQ(l.Total, 50.4);
       EXPECT_EQ(l.NivelPrecio, QChar('1'));
       EXPECT_FALSE(l.MonedaPrincipal);
       EXPECT_EQ(l.FactorCambio, 4.5);
     }},
    {"ImpuestoIncluidoSeSepara", {{"Precio máximo", 100}, {"Impuesto", 12}},
     [](DatosInventario &, TLineaPrueba &l) { l.IncluyeImpuesto = true; }, nullptr, 0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       // The price already holds the tax, 100 x 1.12 = 112, so base and tax are split out of the
       // total. ImpuestoLinea stays 0; otherwise TotalConImpuesto would charge the 12 twice.
       EXPECT_EQ(l.Total, 112);
       EXPECT_DOUBLE_EQ(l.TotalSinImpuesto(), 100);
       EXPECT_DOUBLE_EQ(l.BaseImponible(), 100);
       EXPECT_DOUBLE_EQ(l.MontoImpuesto(), 12);
       EXPECT_EQ(l.ImpuestoLinea, 0);
       EXPECT_DOUBLE_EQ(l.TotalConImpuesto(), 112);
     }},
    {"ImpuestoAparte", {{"Precio máximo", 100}, {"Impuesto", 16.5}, {"Cantidad", 9}, {"Existencia Deposito 1", 9}},
     Nada,
     [](TLineaPrueba &l) { l.AsignarCantidad(3); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       // Here the tax goes beside the price: 3 x 100 = 300, 16.5% of it is 49.5, and the customer
       // pays 349.5.
       EXPECT_EQ(l.Total, 300);
       EXPECT_DOUBLE_EQ(l.ImpuestoLinea, 49.5);
       EXPECT_DOUBLE_EQ(l.MontoImpuesto(), 49.5);
       EXPECT_EQ(l.TotalSinImpuesto(), 300);
       EXPECT_DOUBLE_EQ(l.TotalConImpuesto(), 349.5);
     }},
    {"ExentoSinImpuesto", {{"Precio máximo", 112}, {"Impuesto", 12}, {"Exento de Impuesto", true}},
     [](DatosInventario &, TLineaPrueba &l) { l.IncluyeImpuesto = true; }, nullptr, 0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       // An exempt product reports neither base nor tax, even on a line whose prices are marked as
       // including tax.
       EXPECT_EQ(l.BaseImponible(), 0);
       EXPECT_EQ(l.MontoImpuesto(), 0);
     }},
    {"PrecioCeroConCosto", {{"Costo actual", 50}}, Nada, [](TLineaPrueba &l) { EXPECT_FALSE(l.Validar()); }, 0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       // 0x82 is eiTotalInvalido (0x80) with eiPrecioMenorCosto (0x02): a zero price fails both
       // checks. The bits accumulate, while MensajeError holds a single text, and it is not the
       // 1105 that a price below cost gives on its own.
       EXPECT_EQ(l.ErroresItem, 0x82u);
       EXPECT_EQ(l.MensajeError, TextoMensaje(2068));
     }},
    {"PisoDelCostoRedondeado", {{"Costo actual", 50}, {"Precio máximo", 60}}, Nada,
     [](TLineaPrueba &l) {
       // The price is rounded before it meets the cost of 50: 49.996 counts as 50.00 and passes,
       // 49.994 counts as 49.99 and fails.
       l.AsignarPrecio(49.996);
       l.Recalcular();
       EXPECT_TRUE(l.Validar());
       l.AsignarPrecio(49.994);
       l.Recalcular();
       EXPECT_FALSE(l.Validar());
     },
     0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       EXPECT_EQ(l.ErroresItem, static_cast<std::uint32_t>(eiPrecioMenorCosto));
       EXPECT_EQ(l.MensajeError, TextoMensaje(1105));
     }},
    {"CostoAlDetal",
     {{"Costo actual", 120}, {"Cantidad detallado", 12}, {"Moneda", "USD"}, {"Cantidad", 100},
      {"Existencia Deposito 1", 100}, {"Precio máximo", 200}, {"Precio empaque", 20}},
     [](DatosInventario &d, TLineaPrueba &) { d.Moneda("USD", 2); },
     [](TLineaPrueba &l) {
       // Cost per unit in the document's currency: 120 x 2 / 12 = 20, and three units cost 60.
       l.CambiarUnidadDeVenta();
       l.AsignarCantidad(3);
     },
     0, {},
     [](TLineaPrueba &l, DatosInventario &) {
       EXPECT_TRUE(l.VentaAlDetal);
       EXPECT_EQ(l.CostoTotal(), 60.00);
     }},
    {"MonedaNoRegistradaFactorUno", {{"Moneda", "EUR"}, {"Precio máximo", 8}}, Nada, nullptr, 0, {1115},
     [](TLineaPrueba &l, DatosInventario &) {
       // An unregistered currency does not stop the load: the line gives notice 1115, treats the
       // product as priced in the main currency and leaves the price of 8 unconverted.
       EXPECT_EQ(l.FactorCambio, 1);
       EXPECT_TRUE(l.MonedaPrincipal);
       EXPECT_EQ(l.Precio, 8);
     }},
};

TEST(InventarioItem, CasosDeLinea) {
  for (const CasoLinea &c : kCasos) {
    // Names the case in every failure of this pass, since all of them share the same source lines.
    SCOPED_TRACE(c.nombre);
    DatosInventario d;
    d.Producto("P1", c.producto);
    TLineaPrueba l;
    d.Preparar(l);
    c.preparar(d, l);
    // The line tells the person through its interface and never shows a box itself.
    ScriptedDialogs ninguno;
    // A load that fails ends the whole test, including the cases still to come, because ASSERT
    // returns from the function.
    ASSERT_EQ(Resultado([&] { l.AsignarCodigo("P1"); }), 0);
    // A case without an action checks what the load itself reported.
    EXPECT_EQ(d.Interfaz.Avisos, c.accion ? QList<int>{} : c.mensajes);
    if (c.accion) {
      // Keeps notices of the load out of the comparison with those of the action.
      d.Interfaz.Avisos.clear();
      EXPECT_EQ(Resultado([&] { c.accion(l); }), c.resultado);
      EXPECT_EQ(d.Interfaz.Avisos, c.mensajes);
    }
    EXPECT_TRUE(ninguno.shown().isEmpty());
    c.verificar(l, d);
  }
}

TEST(InventarioItem, UsuarioQueVendeSinExistenciaOyeUnAviso) {
  DatosInventario d;
  d.Producto("P1", kStock);
  TLineaPrueba l;
  d.Preparar(l);
  l.AsignarCodigo("P1");
  {
    // The block ends this user's life before the next one is created. The two strings differ only
    // in their second field.
    UsuarioPrueba sinPermiso("FC,0,,,");
    EXPECT_EQ(Resultado([&] { l.AsignarCantidad(12); }), 1136);
  }
  UsuarioPrueba conPermiso("FC,1,,,");
  EXPECT_EQ(Resultado([&] { l.AsignarCantidad(12); }), 0);
  EXPECT_EQ(l.Cantidad, 12);
  // The list covers both attempts, so the refusal made no sound and the accepted sale made exactly
  // one.
  EXPECT_EQ(d.Interfaz.Sonidos, QList<TSonidoItem>{TSonidoItem::Informacion});
}

TEST(InventarioItem, CodigosRechazados) {
  DatosInventario d;
  d.Producto("P1", {{"Precio máximo", 5}});
  d.Producto("COMP", {{"Compuesto", "T"}});
  d.Producto("SERV", {{"Tipo", "S"}});
  TLineaPrueba l;
  d.Preparar(l);
  ScriptedDialogs dialogos;
  EXPECT_EQ(Resultado([&] { l.AsignarCodigo("   "); }), -1);
  EXPECT_EQ(Resultado([&] { l.AsignarCodigo("NOEXISTE"); }), -1);
  // Two refused codes but one sound: a refusal does not necessarily beep.
  EXPECT_EQ(d.Interfaz.Sonidos, QList<TSonidoItem>{TSonidoItem::Exclamacion});
  ASSERT_EQ(Resultado([&] { l.AsignarCodigo("P1"); }), 0);

  // A composite the document does not take is refused before the line is cleared, so the code "P1"
  // and its price of 5 survive.
  l.PermiteCompuestos = false;
  EXPECT_EQ(Resultado([&] { l.AsignarCodigo("COMP"); }), -1);
  EXPECT_EQ(d.Interfaz.Avisos, QList<int>{1193});
  EXPECT_TRUE(dialogos.shown().isEmpty());
  EXPECT_EQ(l.Codigo, "P1");
  EXPECT_EQ(l.Precio, 5);

  // A refused service: the old code comes back, the rest stays cleared.
  l.SinServicios = true;
  // Caught here and not through Resultado, because this error has help number 0 and would read as
  // success.
  try {
    l.AsignarCodigo("SERV");
    ADD_FAILURE() << "a service was taken";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Texto(), TextoMensaje(1099));
    EXPECT_EQ(e.Numero(), 0);
  }
  EXPECT_EQ(l.Codigo, "P1");
  EXPECT_EQ(l.Precio, 0);
  // The loading bit has to be cleared even when the load ends in an exception. If it stayed on,
  // later setters would take values without their checks.
  EXPECT_EQ(l.OpcionesItem & oiCargando, 0u);

  l.OpcionesItem &= ~oiCambiarCodigo;
  // SinServicios is still on, so -1 in place of the service error shows that the locked code is
  // checked first.
  EXPECT_EQ(Resultado([&] { l.AsignarCodigo("SERV"); }), -1);
  EXPECT_EQ(Resultado([&] { l.AsignarCodigo("P1"); }), 0);  // the same code is no change
}

TEST(InventarioItem, ValoresIniciales) {
  TLineaPrueba l;
  // Written as a literal so that a change to OpcionesItemIniciales fails here. The stock and
  // exchange-factor checks start on; the quantity bound, exemption, fractions and serials start
  // off.
  EXPECT_EQ(l.OpcionesItem, 0x4F7Bu);
  EXPECT_EQ(l.Tipo, QChar('P'));
  EXPECT_EQ(l.Deposito, 1);
  EXPECT_EQ(l.Cantidad, 1);
  EXPECT_EQ(l.LineaOrigen, -1);
  EXPECT_TRUE(l.PermiteCompuestos);
  // Valid indexes run from 0 (the total) to 5. Outside them the answer is -1, which cannot be
  // mistaken for an empty warehouse.
  EXPECT_EQ(l.Existencia(6), -1);
  EXPECT_EQ(l.Existencia(-1), -1);
  // AgregarPorcentaje returns the base with the percentage added, 200 + 33; CalcularPorcentaje
  // below stores only the 33.
  EXPECT_EQ(TInventarioItem::AgregarPorcentaje(200, 16.5), 233);
  double r = 0;
  TInventarioItem::CalcularPorcentaje(r, 200, 16.5);
  EXPECT_EQ(r, 33);
  EXPECT_TRUE(l.Validar() == false && (l.ErroresItem & eiSinProducto));
}

TEST(InventarioItem, UnidadDeVentaIdaYVuelta) {
  DatosInventario d;
  d.Producto("P1", {{"Precio máximo", 120}, {"Precio empaque", 11}, {"Cantidad detallado", 12},
                    {"Unidad", "CAJA"}, {"Unidad detllado", "UND"}});
  TLineaPrueba l;
  d.Preparar(l);
  l.AsignarCodigo("P1");
  // A typed price that differs from the product's 120, to tell later whether the line restores the
  // typed price or the one from the table.
  l.AsignarPrecio(118);
  EXPECT_EQ(l.UnidadDeVenta(), "CAJA");
  l.CambiarUnidadDeVenta();
  EXPECT_EQ(l.UnidadDeVenta(), "UND");
  EXPECT_EQ(l.Precio, 11);
  l.AsignarPrecio(10.5);
  // Each unit of sale remembers its own last price: going back gives 118, not 120, and the next
  // change gives 10.5, not 11.
  l.CambiarUnidadDeVenta();
  EXPECT_EQ(l.Precio, 118);
  l.CambiarUnidadDeVenta();
  EXPECT_EQ(l.Precio, 10.5);
}

TEST(InventarioItem, SerialesDeProductoYDeServicio) {
  DatosInventario d;
  d.Producto("P1", {{"Serial", "T"}, {"Cantidad", 10}, {"Existencia Deposito 1", 10}, {"Precio máximo", 3}});
  d.Producto("SERV", {{"Tipo", "S"}, {"Cantidad mínima", 1}});
  TLineaPrueba l;
  d.Preparar(l);
  l.AsignarCodigo("P1");
  ASSERT_TRUE(l.Seriales);
  EXPECT_TRUE(l.OpcionesItem & oiSerializado);
  l.AsignarCantidad(2);
  EXPECT_FALSE(l.SerialesCompletos());
  EXPECT_FALSE(l.Validar());
  // Equality, not a bit test: the missing serials must be the only fault of the line.
  EXPECT_EQ(l.ErroresItem, static_cast<std::uint32_t>(eiSerialesIncompletos));

  d.Interfaz.RespuestaSeriales = QStringList{"S1", "S2"};
  EXPECT_TRUE(l.CapturarSeriales(false));
  ASSERT_EQ(d.Interfaz.Pedidos.size(), 1);
  const TDatosSeriales &p = d.Interfaz.Pedidos[0];
  EXPECT_EQ(p.Titulo, "Seriales de Producto 'P1 - Producto P1'");
  // 41 is 0x29: msNoRepetido, msContraExistencia and msBuscar.
  EXPECT_EQ(p.ModoSeriales, 41);
  EXPECT_EQ(p.CantidadRequerida, 2);
  EXPECT_EQ(p.CodigoProducto, "P1");
  EXPECT_EQ(p.Item, &l);
  EXPECT_TRUE(l.SerialesCompletos());
  // Complete and not forced: nothing is asked.
  EXPECT_TRUE(l.CapturarSeriales(false));
  EXPECT_EQ(d.Interfaz.Pedidos.size(), 1);

  // A line that moves no stock needs no serials.
  l.Movimiento = iuNinguno;
  // Five units with only two serials still count as complete, because the need depends on the
  // stock movement and not only on the product.
  l.AsignarCantidad(5);
  EXPECT_TRUE(l.SerialesCompletos());

  // Stock goes out again, so what follows is due to the service and not to a line without
  // movement.
  l.Movimiento = iuDescargar;
  l.AsignarCodigo("SERV");
  EXPECT_FALSE(l.OpcionesItem & oiSerializado);
  EXPECT_TRUE(l.SerialesCompletos());
  // Even when forced, a line that needs no serials answers true without opening the window; the
  // count of requests stays at 1.
  EXPECT_TRUE(l.CapturarSeriales(true));
  EXPECT_EQ(d.Interfaz.Pedidos.size(), 1);
}

TEST(InventarioItem, SerialesDeLasPartesDeUnCompuesto) {
  DatosInventario d;
  d.Producto("K", {{"Compuesto", "T"}});
  d.Producto("A", {{"Serial", "T"}, {"Cantidad", 100}});
  d.Producto("B", {{"Cantidad", 100}});
  d.Parte("K", 1, "A", 1.5, "Disco");
  d.Parte("K", 2, "B", 1);
  TLineaPrueba l;
  // With stock coming in, the quantity assigned below is taken without looking at availability.
  l.Movimiento = iuCargar;
  d.Preparar(l);
  l.AsignarCodigo("K");
  ASSERT_TRUE(l.PartesSeriales);
  // Only A is serialised, so B gets no entry although it is also a part of the composite.
  ASSERT_EQ(l.PartesSeriales->size(), 1);
  EXPECT_EQ(l.PartesSeriales->at(0).Texto, "1\tA\tDisco\t1.5");
  EXPECT_TRUE(l.OpcionesItem & oiSerializado);
  l.AsignarCantidad(2);
  // 1.5 per composite x 2 composites = 3 serials. With a single composite the 1.5 would be
  // truncated to 1.
  EXPECT_EQ(l.SerialesRequeridosParte(l.PartesSeriales->at(0)), 3);
  EXPECT_FALSE(l.SerialesCompletos());

  d.Interfaz.RespuestaSeriales = QStringList{"X1", "X2", "X3"};
  EXPECT_TRUE(l.CapturarSerialesParte("1"));
  ASSERT_EQ(d.Interfaz.Pedidos.size(), 1);
  EXPECT_EQ(d.Interfaz.Pedidos[0].CantidadRequerida, 3);
  EXPECT_EQ(d.Interfaz.Pedidos[0].LineaParte, "1");
  EXPECT_EQ(d.Interfaz.Pedidos[0].CodigoProducto, "A");
  EXPECT_EQ(d.Interfaz.Pedidos[0].Titulo, "Seriales de Producto 'A - Disco'");
  EXPECT_TRUE(l.SerialesCompletos());
  EXPECT_TRUE(l.CapturarSerialesParte("9"));  // no such part: nothing to do
  EXPECT_EQ(d.Interfaz.Pedidos.size(), 1);

  // Unlike a plain product, a composite opens its parts window even when every serial is present
  // and nothing is forced.
  EXPECT_TRUE(l.CapturarSeriales(false));
  EXPECT_EQ(d.Interfaz.PedidosCompuesto, 1);

  // A composite without serialised parts needs none, even after a serialised product.
  d.Parte("K2", 1, "B", 1);
  d.Producto("K2", {{"Compuesto", "T"}});
  l.AsignarCodigo("K2");
  // Loading K2 must drop the list and the bit left by K, or the line would go on asking for
  // serials of parts it no longer has.
  EXPECT_FALSE(l.OpcionesItem & oiSerializado);
  EXPECT_FALSE(l.PartesSeriales);
  EXPECT_TRUE(l.SerialesCompletos());
}

TEST(InventarioItem, SinTablaDeSerialesNoSeDanPorCapturados) {
  DatosInventario d;
  d.Producto("P1", {{"Serial", "T"}, {"Cantidad", 10}, {"Existencia Deposito 1", 10}});
  TLineaPrueba l;
  d.Preparar(l);
  l.AsignarCodigo("P1");
  QTemporaryDir vacia;
  const QString ruta = Contexto().RutaDatos;
  // With no table handed over and an empty data folder, the line's attempt to open its own serial
  // table has to fail.
  Contexto().RutaDatos = vacia.path();  // no TBSERIAL there
  l.TablaSeriales = nullptr;
  d.Interfaz.RespuestaSeriales = QStringList{"S1"};
  ScriptedDialogs dialogos;
  EXPECT_FALSE(l.CapturarSeriales(true));
  // Restored before the remaining checks, since the context is shared with the tests that run
  // later.
  Contexto().RutaDatos = ruta;
  // The failure to open the table appears in a message box, not as a notice of the interface, and
  // the capture stops before requesting any serials.
  EXPECT_EQ(dialogos.shown().size(), 1);
  EXPECT_TRUE(d.Interfaz.Pedidos.isEmpty());
  // Lets go of the database on the temporary folder before that folder is removed at the end of
  // the test.
  plat::Database::Release(vacia.path());
}

TEST(InventarioItem, BusquedaDeProducto) {
  DatosInventario d;
  d.Producto("P1", {{"Precio máximo", 5}});
  d.Producto("SERV", {{"Tipo", "S"}});
  TLineaPrueba l;
  d.Preparar(l);
  // Nothing is chosen yet, so the search answers false, but the request is still recorded and
  // appears first in the list below.
  EXPECT_FALSE(l.BuscarProducto("", "tor"));
  d.Interfaz.Elegido = "P1";
  EXPECT_TRUE(l.BuscarProducto("P", ""));
  EXPECT_EQ(l.Codigo, "P1");
  EXPECT_TRUE(l.BuscarPorReferencia());
  EXPECT_EQ(d.Interfaz.Busquedas,
            (QList<QStringList>{{"", "tor", "N"}, {"P", "", "N"}, {"", "", "R"}}));
  // What refuses the chosen code is shown by its help number and answered false.
  l.SinServicios = true;
  d.Interfaz.Elegido = "SERV";
  // Makes sure the code may be changed, so the refusal below comes from the service and not from a
  // locked code.
  l.OpcionesItem |= oiCambiarCodigo;
  ScriptedDialogs dialogos;
  EXPECT_FALSE(l.BuscarProducto("", ""));
  EXPECT_TRUE(dialogos.numbers().isEmpty());  // 1099 carries no help number
  d.Producto("P2", {{"Cantidad", 1}, {"Existencia Deposito 1", 1}});
  d.Interfaz.Elegido = "P2";
  // The refused service does not block the line: the next search can still load an ordinary
  // product.
  EXPECT_TRUE(l.BuscarProducto("", ""));
}

}  // namespace
