/*
 * Answers a document line's questions by opening windows on top of the active one and waiting for
 * the person. The methods that return a choice share one contract: false means cancelled, and the
 * caller's output is then left as it was; true means the output was filled after acceptance. The
 * class keeps no state between calls.
 */
#include "masters/ventanas/inventarioitem_ventanas.h"

#include <QApplication>

#include "core/widgets/advertencia_factor_cambio.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/cajas.h"
#include "masters/ventanas/busqueda_productos.h"
#include "masters/ventanas/deposito.h"
#include "masters/ventanas/detbrowse_invent.h"
#include "masters/ventanas/seriales.h"

void TInterfazItemVentanas::Sonido(TSonidoItem) { QApplication::beep(); }

// The leading :: picks the global function; without it this method would call itself without end.
bool TInterfazItemVentanas::VerificarFactorCambio(plat::Table *moneda) { return ::VerificarFactorCambio(moneda); }

bool TInterfazItemVentanas::SeleccionarDeposito(const std::array<double, 6> &existencias, int actual, int &elegido) {
  TSeleccionarDepositoForm f(QApplication::activeWindow());
  f.LlenarConExistencias(existencias, 5);
  f.PreseleccionarDeposito(actual);
  if (f.exec() != QDialog::Accepted) return false;
  elegido = f.DepositoSeleccionado();
  return true;
}

bool TInterfazItemVentanas::CapturarSeriales(TDatosSeriales &datos) {
  TSerialesForm f(QApplication::activeWindow());
  // Overwrites just the TDatosSeriales part of the form; its widgets are untouched.
  static_cast<TDatosSeriales &>(f) = datos;
  f.AsignarModo(datos.ModoSeriales);
  f.setWindowTitle(datos.Titulo);
  // A line puts its own description when shown; the opening stock has none.
  f.lbProducto->setText(datos.DescripcionProducto);
  // Wide enough for the whole caption: it names the product.
  f.resize(qMax(f.width(), f.fontMetrics().horizontalAdvance(datos.Titulo) + 120), f.height());
  f.CargarSeriales();
  // Set after the load, so the window opens with the caller's quantities whatever loading left
  // there.
  f.CantidadRequerida = datos.CantidadRequerida;
  f.CantidadLibre = datos.CantidadLibre;
  if (f.exec() != QDialog::Accepted) return false;
  datos.CantidadRequerida = f.CantidadRequerida;
  return true;
}

bool TInterfazItemVentanas::CapturarSerialesCompuesto(TInventarioItem &item) { return TSolicitarSerComp::Ejecutar(item); }

bool TInterfazItemVentanas::BuscarProducto(plat::Table *inventario, const QString &codigo, const QString &texto,
                                           bool porReferencia, QString &elegido) {
  TInformacionForm *info = VentanaBusquedaProducto(inventario);
  if (porReferencia) {
    info->BotonInicial = 2;
    info->Clave.clear();
    info->ClaseDetalle = nullptr;
  } else {
    // A code wins over text: code "A1" starts on button 3 with key "A1"; no code and text "tor"
    // starts on button 1 with "tor".
    info->BotonInicial = codigo.isEmpty() ? 1 : 3;
    info->Clave = codigo.isEmpty() ? texto : codigo;
    info->ClaseDetalle = [] { return new TDetBrowse_Invent; };
  }
  if (!info->Ejecutar() || info->result() != QDialog::Accepted) return false;
  // Clave carries the starting key in and the chosen one out.
  elegido = info->Clave;
  return true;
}

void TInterfazItemVentanas::Avisar(const ETarsel &aviso) { MostrarExcepcion(aviso); }
