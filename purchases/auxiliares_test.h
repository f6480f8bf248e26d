#pragma once
// What the purchase tests share: one copy, so that the test files compile together.
#include "core/base/excepciones.h"
#include "purchases/compras.h"

// Amounts that must agree to the cent.
inline constexpr double kCentavo = 0.005;

// 0 for a save that went through, the message's number for one refused, -1 for one the user
// cancelled and -2 for one that gave up without a message; `pendiente` saves it as pending.
inline int Registrar(TCompras &c, bool pendiente = false) {
  try {
    return (pendiente ? c.RegistrarPendiente() : c.Registrar()) ? 0 : -2;
  } catch (const ETarsel &e) {
    return e.Numero();
  } catch (const EAbort &) {
    return -1;
  }
}
