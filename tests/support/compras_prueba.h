#pragma once
// The station's answers without a window for goods documents (purchases, inventory operations):
// the exchange rate accepted, every question answered no, the warnings kept by number.
#include <QList>
#include <QString>
#include <array>

#include "core/base/excepciones.h"
#include "purchases/compras.h"

namespace tarsel_test {

class TInterfazComprasPrueba : public TInterfazCompras {
 public:
  void Sonido(TSonidoItem) override {}
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &) override { return false; }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  void Avisar(const ETarsel &aviso) override { Avisos << aviso.Numero(); }
  bool CambiarCosto(TCambioCosto &) override { return false; }
  QList<int> Avisos;
};

// The registration dialog accepted as it opens, everything paid in cash.
inline void PagarEnEfectivo(TCompras &c) {
  c.DialogoFormaPago = [](TCompras &d) {
    TFormaPago pago = d.FormaPagoActual();
    const TDesgloseOperacion desglose = d.Desglose();
    pago.Efectivo = desglose.F1.TotalOperacion;
    d.AceptarFormaPago(pago, desglose);
    return true;
  };
}

}  // namespace tarsel_test
