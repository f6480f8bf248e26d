#pragma once
// The parts of one composite product (rows of "TBPARTES"), edited in memory and written in one
// short transaction. Keeping the edits here, instead of in an open transaction while the
// editor waits for the user, lets every other station save while the editor is open.
//
//   TPartesCompuesto p(carpeta, "KIT", "BS");
//   p.Abrir();                              // reads the stored lines
//   TLineaParte l = p.NuevaLinea();         // numbered last + 1
//   p.AsignarCodigo(l, "A1");               // copies cost, description and prices
//   p.Guardar(l);                           // checks (1106, 1196, 1197), keeps it
//   p.Registrar();                          // writes every line, all or nothing
#include <QList>
#include <QString>

#include "platform/data/data.h"

struct TLineaParte {
  int Linea = 0;
  QString IdProducto, Descripcion;
  double Cantidad = 1;
  double Costo = 0;
  double Precio[4] = {0, 0, 0, 0};  // máximo, oferta, mayor, mínimo
  bool MostrarLinea = true, MostrarPrecio = false;
  QString Reservado;
  // Of the part's product, shown beside the line and not stored with it.
  double Impuesto = 0;
  bool Exento = false, Fraccionado = false, Compuesto = false, Serial = false;
  QString Moneda;
};

class TPartesCompuesto {
 public:
  TPartesCompuesto(const QString &carpeta, const QString &codigo, const QString &moneda);

  // Reads the composite's stored lines; the next line number is the last one + 1. Throws
  // plat::DataError when the tables cannot be read.
  void Abrir();

  const QString &Codigo() const { return codigo_; }
  // The composite's currency; the first part stored sets it when it differs.
  const QString &Moneda() const { return moneda_; }
  int SiguienteLinea() const { return siguiente_; }
  // The kept lines, in line order.
  const QList<TLineaParte> &Lineas() const { return lineas_; }

  // A new line with its defaults and the next number (numbers are never given twice).
  TLineaParte NuevaLinea();
  // Sets the part code. Found: the product's cost, description, four prices and what is shown
  // of it are copied; true. Not found: only the code is kept; false.
  bool AsignarCodigo(TLineaParte &l, const QString &codigo);
  // Keeps the line (replacing the kept line of its number). False, keeping nothing, when it has
  // no code or the code names no product; ETarsel 1106 (quantity not above 0), 1196 (the part
  // is a composite or the composite itself), 1197 (another currency once a line is kept).
  bool Guardar(TLineaParte &l);
  // Forgets the kept line of that number.
  void Eliminar(int linea);
  // Sum of quantity x price of level `nivel` (0 máximo .. 3 mínimo) over the kept lines.
  double Total(int nivel) const;
  // Replaces the composite's rows of TBPARTES by the kept lines in one transaction, after the
  // rules are checked again against what is stored then: this code a part of a composite
  // (1194), a part that is this code or a composite (1196). On any failure nothing is changed
  // and ETarsel or plat::DataError goes on to the caller.
  void Registrar();

 private:
  bool LeerProducto(const QString &codigo, TLineaParte &l);
  void VerificarContraLoGuardado();

  QString carpeta_, codigo_, moneda_;
  int siguiente_ = 1;
  QList<TLineaParte> lineas_;
  plat::Table productos_;
};
