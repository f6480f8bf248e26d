#pragma once
// The rules of "Registro de Nota de Entrega", without a window: a delivery note (sales or
// purchases) is not paid, so its registration only shows the note's totals by the option mask
// and its emission date (which the note keeps), lets the note text be fixed, and collects the
// copies and the preview choice. It touches no table and knows no document class.
//
//   TRegistroNotaEntrega r;
//   r.Copias = documento.Copias;  r.VisualizarImpresion = ...;
//   r.MostrarDesglose(0x2106F, desglose);
//   ...the dialog shows r's figures and r.Emision, the person fixes r.Nota...
//   r.ObtenerDesglose(desglose);
#include <QDate>
#include <QString>
#include <cstdint>

#include "core/base/tipos.h"

class TRegistroNotaEntrega {
 public:
  // Set by the caller, read back after the registration.
  int Copias = 1;
  bool VisualizarImpresion = false;

  // Takes a copy of the breakdown and works out what the rows of `opciones` show.
  void MostrarDesglose(std::uint32_t opciones, const TDesgloseOperacion &desglose);
  std::uint32_t Opciones = 0;
  bool Muestra(std::uint32_t bit) const { return (Opciones & bit) != 0; }
  // Which rows are shown.
  bool MuestraDescuentoProductos() const { return Muestra(0x1); }
  bool MuestraTotalItems() const { return Muestra(0x2); }
  bool MuestraSubTotal() const { return Muestra(0x20); }
  bool MuestraTotal() const { return Muestra(0x40); }
  bool EmisionEditable() const { return Muestra(0x1000); }

  // The figures shown.
  double PrimerDescuento = 0, PorcPrimerDescuento = 0, TotalItems = 0, SubTotal = 0, Impuesto = 0, PorcImpuesto = 0,
         MontoSinCreditoFiscal = 0, TotalOperacion = 0;
  QDate Emision;
  QString Nota;  // at most 100 characters (an emoji is one): a longer one is handed on cut to them
  static constexpr int kLargoNota = 100;

  // The breakdown as the caller gave it.
  const TDesgloseOperacion &Desglose() const { return desglose_; }
  // The caller's record with what the registration gives back.
  void ObtenerDesglose(TDesgloseOperacion &desglose) const;

 private:
  TDesgloseOperacion desglose_;
};
