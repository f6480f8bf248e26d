#pragma once
// The window every master shares, on the form base of every maintenance window (TFormulario):
// the code box with its lookup button and hint, the button row ("F9 · &Registrar",
// "F6 · &Eliminar", "&Cerrar", help), the keys (F12 lookup, F9 register,
// F6 delete, Enter next control, Esc close), the rights on boxes and buttons, the caption and
// the statistics grid. A master's form adds its boxes, copies them into the object when they
// are left and back in MostrarDatos, and says which boxes the rights enable.
//
//   class TXyzForm : public TFormaMantenimiento {
//     TXyzForm() { ...boxes...; Montar(zonaDeDatos); }
//     TMntXyz *Obj() const { return static_cast<TMntXyz *>(Objeto()); }
//     QString PalabraTitulo() const override { return "Xyz"; }
//     QString TextoNombre() const override { return ENombre->text(); }
//     void MostrarCampos() override;              // object -> boxes
//     void CopiarAlObjeto() override;             // boxes -> object (also done box by box)
//     void HabilitarEdicion(bool activo) override;
//   };
#include <QPointer>
#include <QString>

#include "core/widgets/busqueda.h"
#include "core/widgets/formulario.h"
#include "masters/mantenimiento.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TEditStringGrid;

class TFormaMantenimiento : public TFormulario {
  Q_OBJECT
 public:
  explicit TFormaMantenimiento(const QString &titulo, QWidget *parent = nullptr);
  ~TFormaMantenimiento() override;

  // The object the window shows; the window owns it from here on and frees it when it closes.
  void SetObjeto(TMantenimiento *objeto);
  TMantenimiento *Objeto() const { return objeto_; }

  QLineEdit *EID = nullptr;
  QToolButton *BrowseBtn = nullptr;
  QLabel *lbCodigo1 = nullptr, *lbCodigo2 = nullptr;
  TEditStringGrid *gEst = nullptr;  // only where the master has statistics

  // The handlers every master shares.
  virtual void EIdEnter();
  // Loads the typed code's record; a refused code raises (the box's check on leaving, see
  // TSalidaCaja).
  void EIdExit();
  // EIdExit as leaving the box runs it: a refused code is told once and keeps the focus. False
  // then.
  bool CargarCodigo();
  void BrowseBtnClick();
  // True when the record was registered.
  virtual bool RegistrarBtnClick();
  void EliminarBtnClick();
  void AyudaBtnClick();
  void MostrarDatos();
  void AplicarDerechos();
  void MostrarEstadisticas();
  virtual void HabilitarEdicion(bool activo) = 0;

 protected:
  // Puts the code row, the master's own zone and the button row together and wires the keys.
  // `lineasCodigo` is the hint beside the code box, two lines.
  void Montar(QWidget *zona, const QStringList &lineasCodigo = {});
  // The row of buttons, for a master that adds its own.
  QHBoxLayout *FilaBotones() const { return filaBotones_; }
  // The pane the code's lookup shows beside its grid (none: the "Detalles" dialog).
  virtual TClaseDetalle ClaseDetalle() const { return nullptr; }
  // A "Estadisticas" page: the label and the grid, hidden until a code has figures.
  QWidget *CrearPaginaEstadisticas();
  virtual QString PalabraTitulo() const = 0;
  virtual QString TextoNombre() const = 0;
  virtual void MostrarCampos() = 0;
  // Whether MostrarDatos applies the rights after the fields (not on the main currency).
  virtual bool DerechosAlMostrar() const { return true; }
  virtual void CopiarAlObjeto() = 0;
  // After a deletion, before the record is shown again.
  virtual void DespuesDeEliminar() {}
  // After the code box loaded its record (or started a new one) and showed it.
  virtual void DespuesDeCargarCodigo() {}
  // The caption after every load, save and deletion.
  virtual QString TituloVentana() const;
  // Whether the code in the box is not the record the object took from it (typed, refused, or
  // emptied by a save or a deletion).
  bool CodigoPendiente() const;
  // F12: the code's lookup, whichever box has the focus.
  void BuscarDesde(QWidget *caja) override;
  // Enter moves on and Esc closes unless the focused box needs the key (a numeric box with its
  // calculator open).
  virtual bool EnterParaControl(QWidget *w) const;
  bool eventFilter(QObject *o, QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  bool Tecla(QKeyEvent *e);
  void FocoCambiado(QWidget *antes, QWidget *ahora);
  void Cerrar();
  QHBoxLayout *filaBotones_ = nullptr;
  QPointer<TMantenimiento> objeto_;
  bool cargando_ = false;
  // The code the object last took from the box.
  QString codigoCargado_;
  bool hayCargado_ = false;
};

// A calculator box with two decimals, as the commissions, percentages and factors use.
class TRxCalcEdit;
TRxCalcEdit *CajaCalculadora(QWidget *padre, const QString &nombre);

// Opens a master from its menu command: the object's tables, then its window as a child of
// the main window's frame (or on its own when there is none). False when a table could not be
// opened (the message has been shown); the caller then frees the object.
bool MostrarMantenimiento(TMantenimiento *objeto, TFormaMantenimiento *(*crearForma)());
