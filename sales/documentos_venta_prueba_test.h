#pragma once
// What the sales return tests set up alike: a data folder with its session, the interface the
// documents answer through, and sales and returns opened on that folder.
#include <QString>

#include "core/base/contexto.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace tarsel_test {

// Mixed into a fixture beside ::testing::Test.
class DocumentosVentaPrueba {
 protected:
  // The data folder checked and taken, and the session opened on it: a fixture's SetUp starts
  // with ASSERT_NO_FATAL_FAILURE(AbrirCarpeta()).
  void AbrirCarpeta() {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
  }
  // `v` new, for `cliente` by salesperson V1, with no drawer to open; false when its tables did
  // not open.
  bool Preparar(TFacturaVenta &v, const QString &cliente) {
    v.Interfaz = &interfaz;
    v.Gaveta = [] {};
    if (!v.AbrirTablas(carpeta)) return false;
    v.NuevoDocumento();
    v.AsignarCliente(cliente);
    v.AsignarVendedor("V1");
    return true;
  }
  // `d` new on the source (`numero`, `tipo`), chosen as the load dialog would; false when its
  // tables did not open.
  bool PrepararDevolucion(TDevolucionVenta &d, const QString &numero, TTransacciones tipo) {
    d.Interfaz = &interfaz;
    if (!d.AbrirTablas(carpeta)) return false;
    d.ElegirOrigen = [numero, tipo](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = numero;
      t = tipo;
      return true;
    };
    d.NuevoDocumento();
    return true;
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

}  // namespace tarsel_test
