// The dialogs whose boxes are laid out by hand, with every row they can show: no caption or other
// widget lies over a box, so a click anywhere on a box gives it the keyboard. (The purchase
// payment dialog is scanned in its own test, the windows the menu opens in
// ventanas_documento_test.cpp.)
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "accounts/ventanas/forma_pago_form.h"
#include "documents/ventanas/registro_nota_entrega_form.h"
#include "purchases/ventanas/cambio_costo_form.h"
#include "sales/ventanas/dialogos_venta.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "core/base/contexto.h"
#include "support/cajas_tapadas.h"
#include "support/desglose_prueba.h"
#include "support/fixtures.h"

namespace {


QStringList Tapadas(QWidget &d) {
  d.show();
  QApplication::processEvents();
  return tarsel_test::CajasTapadas(&d);
}

TEST(CajasTapadas, NoCaptionLiesOverABoxInTheDialogsLaidOutByHand) {
  TContextoInstalado contexto;
  tarsel_test::ScriptedDialogs cajas;
  const std::uint32_t todas = 0x3FFFF;
  const std::function<QStringList()> dialogos[] = {
      [&] {
        TFormaDePagoForm f;
        f.Preparar(todas, TFormaPago{}, tarsel_test::DesgloseDeCien());
        return Tapadas(f);
      },
      [] {
        TFormaPagoForm f;
        f.MontoBruto = f.MontoTotal = 125;
        return Tapadas(f);
      },
      [] {
        TFormaPagoForm f;
        f.MontoBruto = f.MontoTotal = 125;
        f.OcultarTarjetaYVendedor();
        return Tapadas(f);
      },
      [] {
        TFormaPagoForm f;
        f.MontoBruto = f.MontoTotal = 125;
        f.ModoCaja();
        return Tapadas(f);
      },
      [&] {
        TRegistroNotaEntregaForm f;
        f.MostrarDesglose(todas, tarsel_test::DesgloseDeCien());
        return Tapadas(f);
      },
      [] {
        TCambioCostoForm f;
        f.Ajuste.AplicarMonedaExtranjera = true;
        return Tapadas(f);
      },
      [] {
        TInfoClienteForm f;
        return Tapadas(f);
      },
      [] {
        TInfoVendedorForm f;
        return Tapadas(f);
      },
      [] {
        TValidarAutorizadoForm f;
        return Tapadas(f);
      },
  };
  int n = 0;
  for (const auto &d : dialogos) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(d(), QStringList{});
  }
}

}  // namespace
