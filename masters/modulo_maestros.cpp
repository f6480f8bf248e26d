#include "masters/modulo_maestros.h"

#include "core/base/menu_comandos.h"
#include "masters/ajustar_precios_form.h"
#include "masters/categorias_form.h"
#include "masters/clientes_form.h"
#include "masters/inventario_form.h"
#include "masters/monedas_form.h"
#include "masters/promociones_form.h"
#include "masters/proveedores_form.h"
#include "masters/vendedores_form.h"

namespace {

// Menu command of one master: the object owned by the main window, then its window; a window
// that cannot open leaves the object to the menu, which frees it.
template <class Objeto, class Forma>
void Enchufar(const QString &item) {
  TComandoMenu c;
  c.crear = [](QWidget *principal) -> QObject * { return new Objeto(principal); };
  c.ejecutar = [](QObject *modulo) {
    return MostrarMantenimiento(static_cast<TMantenimiento *>(modulo),
                                []() -> TFormaMantenimiento * { return new Forma; });
  };
  AsignarComandoMenu(item, c);
}

}  // namespace

void RegistrarMaestros() {
  Enchufar<TMntMnd, TMonedasForm>(QStringLiteral("mnMonedas"));
  Enchufar<TMntCtC, TCategoriaClientesForm>(QStringLiteral("mnCatCli"));
  Enchufar<TMntVnd, TVendedorForm>(QStringLiteral("mnVendedores"));
  Enchufar<TMntCtg, TCategoriaForm>(QStringLiteral("mnCatPro"));
  Enchufar<TMntCli, TClientesForm>(QStringLiteral("mnClientes"));
  Enchufar<TMntPro, TProveedorForm>(QStringLiteral("mnProveedores"));
  RegistrarProductos();
  RegistrarAjustePrecios();
  RegistrarPromociones();
}
