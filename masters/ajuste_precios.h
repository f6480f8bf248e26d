#pragma once
// Bulk adjustment of the selling prices or the tax rate of the products and services that match
// a selection. A run is all or nothing: it writes inside one transaction, and any record that
// cannot be written rolls every change back.
//
//   TSeleccionAjuste s;  s.Marca = "O'Neil";  s.Desde = "A1";
//   TParametrosPrecios p;  p.Porcentaje[0] = 10;  p.Redondeo = 1;
//   TAjustePrecios(carpeta).AjustarPrecios(s, p);   // answers the records processed
#include <QString>
#include <functional>

// Which rows a run changes. Empty texts select everything; the texts are matched as typed.
struct TSeleccionAjuste {
  int Tipo = 0;  // 0 products and services, 1 products, 2 services
  QString Categoria, Proveedor, Moneda, Marca, Desde, Hasta;
  // The selection as a filter of the data engine, every text a quoted constant.
  QString Filtro() const;
};

struct TParametrosPrecios {
  // Percentages of "Precio máximo", "Precio oferta", "Precio mayor", "Precio mínimo" and
  // "Precio empaque".
  double Porcentaje[5] = {0, 0, 0, 0, 0};
  int Redondeo = 0;           // 0 none, 1 units, 2 tens, 3 hundreds, 4 thousands
  bool SobreCostos = false;   // the percentage is the margin over a cost, not an increase
  bool CostoPromedio = true;  // with SobreCostos: "Costo promedio", else "Costo actual"
  bool ConImpuesto = true;    // round the price with the product's tax included
};

class TAjustePrecios {
 public:
  explicit TAjustePrecios(const QString &carpeta) : carpeta_(carpeta) {}

  // Steps 1, 10, 100, 1000 by type 1-4; halves go up (2.5 -> 3, 15 -> 20, 250 -> 300).
  static double RedondearPrecio(int tipo, double monto);

  // Called before each record with (record number from 1, records selected); lets the window
  // step its progress bar.
  std::function<void(int, int)> Avance;

  // New prices of every selected row; answers the rows changed. ETarsel with the text to show
  // when a percentage is out of range, nothing is selected, or a row cannot be written (then
  // nothing is changed).
  int AjustarPrecios(const TSeleccionAjuste &s, const TParametrosPrecios &p);
  // "Impuesto" := `impuesto` (percent) on every selected row; exempt products keep theirs
  // unless `afectarExentos`, which makes them taxed. Same failures as AjustarPrecios.
  int AjustarImpuesto(const TSeleccionAjuste &s, double impuesto, bool afectarExentos);

 private:
  QString carpeta_;
};
