#pragma once
// The label window "Etiquetas de Inventario": a product code, a number of copies and one of the
// four label models; preview or print. The chosen model's layout is loaded on the first run and
// again whenever the model changes; a model whose layout failed to load is tried again at the
// next run, and one whose binding failed is bound anew.
#include <QWidget>
#include <functional>
#include <memory>

#include "core/widgets/impresoras.h"
#include "platform/data/data.h"
#include "platform/report/report.h"
#include "reports/etiquetas_inv.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QRadioButton;

class TEtiquetasInvForm : public QWidget {
  Q_OBJECT
 public:
  explicit TEtiquetasInvForm(QWidget *parent = nullptr);
  ~TEtiquetasInvForm() override;

  // Opens the product table; false when it cannot be opened (already reported).
  bool AbrirTablasFiltro();
  // 1 to 4.
  void ElegirModelo(int modelo);
  int IdFormato() const { return idFormato_; }
  bool CargarReporte();
  void PreviewClick();
  void PrintClick();
  void EIDButtonClick();
  void EIDExit();
  rpt::Report *Reporte() const { return reporte_.get(); }
  TEtiquetasInv *Enlazador() const { return enlazador_.get(); }
  // How a preview is shown; tests put their own here.
  std::function<void(rpt::Report &, const std::function<void()> &imprimir)> MostrarPreliminar;
  template <class T> T *Control(const QString &nombre) const { return findChild<T *>(nombre); }

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  void Ejecutar(bool preliminar);
  void MostrarProducto();
  bool ProductoHallado();
  void OfrecerEtiquetas(bool hallado);

  plat::Table tbinvent_;
  QLineEdit *eid_ = nullptr;
  QLabel *descripcion_ = nullptr;
  QSpinBox *copias_ = nullptr;
  QPushButton *preview_ = nullptr, *print_ = nullptr;
  std::unique_ptr<rpt::Report> reporte_;
  std::unique_ptr<TEtiquetasInv> enlazador_;
  ConfiguracionImpresion configuracion_;
  int idFormato_ = 4540, formatoCargado_ = -1;
  bool cargado_ = false, enlazado_ = false, ocupado_ = false;
  // The code the buttons were last set for.
  QString codigoRevisado_;
};

// Opens the window as a child of the main window.
void MostrarEtiquetasInventario(QWidget *principal);
// Puts the window behind a menu item.
void RegistrarEtiquetasInventario(const QString &itemMenu);
