#pragma once
// The person in front of a document line, through the program's windows: the warehouse
// chooser, the exchange-factor warning, the serial windows, the product lookup with its pane,
// and the system beep. A document window creates one and hands it to its lines.
#include <functional>

#include "masters/inventarioitem.h"

class TInterfazItemVentanas : public TInterfazItem {
 public:
  void Sonido(TSonidoItem sonido) override;
  bool VerificarFactorCambio(plat::Table *moneda) override;
  bool SeleccionarDeposito(const std::array<double, 6> &existencias, int actual, int &elegido) override;
  bool CapturarSeriales(TDatosSeriales &datos) override;
  bool CapturarSerialesCompuesto(TInventarioItem &item) override;
  bool BuscarProducto(plat::Table *inventario, const QString &codigo, const QString &texto, bool porReferencia,
                      QString &elegido) override;
  void Avisar(const ETarsel &aviso) override;
};
