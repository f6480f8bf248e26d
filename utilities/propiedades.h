#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The settings of "control.ini" a shop sets itself: the company's data, the tax rate, the
// three invoice-discount ranges, the copies each document prints and the text-mode emulations
// the print lists offer. Loaded, checked and written as one.
struct TCopiasDocumento {
  QString clave;   // "Copias_FacturaV"
  QString titulo;  // "Facturas de venta"
  QString valor;   // as typed
};

struct TRangoTexto {
  QString minimo, porcentaje;  // as typed; both empty: no range
};

class TPropiedadesGenerales {
 public:
  // "Nombre", "R.I.F.", "N.I.T.", "Direccion", "Telefonos", "Fax", in this order.
  static const QStringList &ClavesEmpresa();

  QStringList Empresa;           // the six items, in the order of ClavesEmpresa
  QString Impuesto;              // percent, "." for decimals
  TRangoTexto Rangos[3];
  QList<TCopiasDocumento> Copias;
  QStringList EmulacionesDefinidas;  // sections of the file that define an emulation
  QStringList Emulaciones;           // those the lists offer, in their order

  // Reads them from the settings file (missing values read empty; copies 1).
  void Cargar(const QString &control);
  // Raises ETarsel 2840 naming the first value that cannot be written.
  void Validar() const;
  // Validar, then writes everything in one change of the file; raises ETarsel 1102 when the
  // file cannot be written.
  void Grabar(const QString &control) const;
};
