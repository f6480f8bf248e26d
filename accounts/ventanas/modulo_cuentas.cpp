/*
 * Registers the account reports, then two menu commands, each pairing a function that creates the
 * account under the main window with one that opens its window.
 */
#include "accounts/ventanas/modulo_cuentas.h"

#include <QWidget>

#include "accounts/cuentas.h"
#include "accounts/ventanas/estado_cuenta.h"
#include "accounts/ventanas/impresion_cuentas.h"
#include "core/base/menu_comandos.h"

void RegistrarCuentas() {
  RegistrarReportesCuentas();
  // The operation windows: the object owned by the main window until its window takes it.
  TComandoMenu cxc;
  cxc.crear = [](QWidget *principal) -> QObject * { return new TCXC(principal); };
  // The cast is unchecked, so m must be the object this same command's crear returned.
  cxc.ejecutar = [](QObject *m) { return AbrirVentanaCuentas(static_cast<TCuentas *>(m), false); };
  AsignarComandoMenu(QStringLiteral("mnCXC"), cxc);
  TComandoMenu cxp;
  cxp.crear = [](QWidget *principal) -> QObject * { return new TCXP(principal); };
  cxp.ejecutar = [](QObject *m) { return AbrirVentanaCuentas(static_cast<TCuentas *>(m), true); };
  AsignarComandoMenu(QStringLiteral("mnCXP"), cxp);
}
