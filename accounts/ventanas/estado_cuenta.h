#pragma once
// The eight account reports (customer and provider statements, open items, collections and
// payments, due-date analyses): their registration and launchers. Each is the binder TMantMult
// of its kind, its layout under resources/reportes/ and one line in RegistrarReportesCuentas.
class QWidget;
class TFormularioReporte;

class QString;

// The menu item of kind 1 to 8, whose right opens that report from any window.
QString ItemMenuEstadoCuenta(int tipo);
// Registers the eight reports and puts them behind their menu items.
void RegistrarReportesCuentas();
// The window of kind 1 to 8 (odd: customers, even: providers) with its tables open; nullptr
// when a table cannot be opened or the kind is unknown. The launchers show it.
TFormularioReporte *CrearEstadoCuenta(int tipo);
// The launchers of the eight kinds, in kind order.
void AbrirEstadoCuentaClientes(QWidget *principal = nullptr);
void AbrirEstadoCuentaProveedores(QWidget *principal = nullptr);
void AbrirCuentasPorCobrar(QWidget *principal = nullptr);
void AbrirCuentasPorPagar(QWidget *principal = nullptr);
void AbrirRelacionCobros(QWidget *principal = nullptr);
void AbrirRelacionPagos(QWidget *principal = nullptr);
void AbrirVencimientosClientes(QWidget *principal = nullptr);
void AbrirVencimientosProveedores(QWidget *principal = nullptr);
