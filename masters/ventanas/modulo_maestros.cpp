#include "masters/ventanas/modulo_maestros.h"

#include "core/base/menu_comandos.h"
#include "masters/ventanas/ajustar_precios_form.h"
#include "masters/ventanas/categorias_form.h"
#include "masters/ventanas/clientes_form.h"
#include "masters/ventanas/inventario_form.h"
#include "masters/ventanas/monedas_form.h"
#include "masters/ventanas/promociones_form.h"
#include "masters/ventanas/proveedores_form.h"
#include "masters/ventanas/vendedores_form.h"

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
