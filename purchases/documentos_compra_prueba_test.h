#pragma once
// What the purchase document tests set up alike: a data folder with its session, the interface
// the documents answer through, and new documents opened on that folder.
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "core/base/contexto.h"
#include "purchases/compras.h"
#include "support/carpeta_prueba.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace tarsel_test {

// Mixed into a fixture beside ::testing::Test.
template <class Interfaz = TInterfazComprasPrueba>
class DocumentosCompraPrueba {
 protected:
  // The data folder checked and taken, and the session opened on it: a fixture's SetUp starts
  // with ASSERT_NO_FATAL_FAILURE(AbrirCarpeta()).
  void AbrirCarpeta() {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
  }
  // A new document of `proveedor` (none when empty), its tables open.
  template <class T>
  std::unique_ptr<T> Nuevo(const QString &proveedor) {
    auto c = std::make_unique<T>();
    c->Interfaz = &interfaz;
    EXPECT_TRUE(c->AbrirTablas(carpeta));
    c->NuevoDocumento();
    if (!proveedor.isEmpty()) c->AsignarProveedor(proveedor);
    return c;
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  Interfaz interfaz;
};

// The currency and the category the goods of these tests are in.
inline void MonedaYCategoria(const QString &carpeta) {
  Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
  Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
}

// A line of `cantidad` x `codigo` at `costo`.
inline TInventarioItemCompra &LineaCompra(TCompras &c, const QString &codigo, double cantidad, double costo) {
  TInventarioItemCompra &l = c.AgregarLinea();
  l.AsignarCodigo(codigo);
  l.AsignarCantidad(cantidad);
  l.AsignarPrecio(costo);
  return l;
}

}  // namespace tarsel_test
