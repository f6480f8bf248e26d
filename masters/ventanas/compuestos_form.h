#pragma once
// The parts editor of one composite product: a grid of its parts, the four price totals and
// the composite's two printing options. The edits stay in memory (TPartesCompuesto) until
// "&Cerrar - F9" writes them in one transaction; any other way out writes nothing.
#include <QDialog>
#include <memory>

#include "masters/compuestos.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TCompuestosForm : public QDialog {
  Q_OBJECT
 public:
  // True when the user closed with "&Cerrar - F9" and the parts were written; only then are
  // the currency and the two options written back.
  static bool EditarPartes(const QString &codigo, const QString &descripcion, QString &moneda, bool &detallar,
                           bool &mostrarPrecio);

  TCompuestosForm(const QString &codigo, const QString &descripcion, const QString &moneda, QWidget *parent = nullptr);
  ~TCompuestosForm() override;
  bool AbrirPartes();
  TPartesCompuesto &Partes() { return *partes_; }

  QTableWidget *gProductos;
  QLineEdit *EPrecioMaximo, *EPrecioOferta, *EPrecioMayor, *EPrecioMinimo;
  QCheckBox *chDetallarPartes, *chMostrarPrecio;
  QPushButton *RegistrarBtn, *EliminarBtn, *CerrarBtn, *AyudaBtn;

  enum Columna { colCodigo = 0, colNombre, colCantidad, colMaximo, colOferta, colMayor, colMinimo };

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void Mostrar();
  void MostrarFila(int fila, const TLineaParte &l);
  bool GuardarFila(int fila, bool mostrarErrores);
  void CeldaEscrita(int fila, int col, const QString &texto);
  void CantidadEscrita(int fila, bool enter);
  void CantidadRechazada(int fila);
  // Enter on a stored line: on to a new line's code.
  void LineaSiguiente();
  bool Guardada(int fila) const;
  void CodigoEscrito(int fila, const QString &codigo);
  void BuscarParte();
  void RecalcularTotales();
  void RegistrarBtnClick();
  void EliminarBtnClick();
  void CerrarEditor();
  int FilaNueva() const;

  std::unique_ptr<TPartesCompuesto> partes_;
  QList<TLineaParte> filas_;  // what each grid row shows, kept or not
  bool llenando_ = false;
  bool cantidadCambiada_ = false;
};
