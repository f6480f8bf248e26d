#pragma once
// What the tests of sales documents (objects, windows and the reports read from them) stand on:
// the station's answers without a window, a save that reports the message it refused with, and
// the currency, category and seller every sale needs.
#include <QList>
#include <QString>
#include <array>

#include "core/base/excepciones.h"
#include "sales/ventas.h"
#include "support/carpeta_prueba.h"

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

// The main currency "BS", the category "GEN" and the seller "V1".
inline void MaestrosVentas(const QString &carpeta) {
  Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
  Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
  Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
}

}  // namespace tarsel_test
