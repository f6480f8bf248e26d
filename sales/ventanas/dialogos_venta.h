#pragma once
// The small modal windows of the sales documents: the customer's data, the vendor, a
// supervisor's authorisation, the free-text detail lines of a line and the price checker. Each
// is made per use and freed by whoever opened it; the customer and vendor dialogs write into the
// document as each box is left, so what was typed stays whichever button closes them.
//
// Beside them, what the document asks of the person through these windows: the customer and the
// vendor (the user's default ones first), the customer lookup, a line's detail lines and the
// prices a user may pick for a line. The document itself never opens a window.
#include <QDialog>
#include <QStringList>

#include "masters/ventanas/inventarioitem_ventanas.h"
#include "sales/ventas.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

// The person behind a sales document, through the program's windows.
class TInterfazVentasVentanas : public TInterfazVentas {
 public:
  void Sonido(TSonidoItem sonido) override { item_.Sonido(sonido); }
  bool VerificarFactorCambio(plat::Table *moneda) override { return item_.VerificarFactorCambio(moneda); }
  bool SeleccionarDeposito(const std::array<double, 6> &existencias, int actual, int &elegido) override {
    return item_.SeleccionarDeposito(existencias, actual, elegido);
  }
  bool CapturarSeriales(TDatosSeriales &datos) override { return item_.CapturarSeriales(datos); }
  bool CapturarSerialesCompuesto(TInventarioItem &item) override { return item_.CapturarSerialesCompuesto(item); }
  bool BuscarProducto(plat::Table *inventario, const QString &codigo, const QString &texto, bool porReferencia,
                      QString &elegido) override {
    return item_.BuscarProducto(inventario, codigo, texto, porReferencia, elegido);
  }
  void Avisar(const ETarsel &aviso) override { item_.Avisar(aviso); }
  // The supervisor's key (message 1186, caption "Clave autorizada").
  bool AutorizarCliente() override;

 private:
  TInterfazItemVentanas item_;
};

// Keys shared by the customer and vendor dialogs: Enter moves on, Esc cancels, F9 accepts (the
// box being left is committed first).
class TDialogoVenta : public QDialog {
  Q_OBJECT
 public:
  explicit TDialogoVenta(QWidget *parent = nullptr);
  QPushButton *AceptarBtn, *CancelarBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  // Runs a document setter as a box's check on leaving (TSalidaCaja): its error is raised again
  // by its text, or as EAbort for an empty box, which only keeps the focus.
  void Asignar(QLineEdit *caja, const std::function<void()> &asignar);
};

class TInfoClienteForm : public TDialogoVenta {
  Q_OBJECT
 public:
  explicit TInfoClienteForm(QWidget *parent = nullptr);
  // When false the focus starts past the code box.
  bool IniciarEnCodigo = true;
  void MostrarCliente(TVentas *documento);
  QLineEdit *EIDCliente, *ENombreCliente, *ERifCliente, *ENitCliente, *EDireccionCliente, *ETelefonoCliente;
  QToolButton *BuscarBtn;
  void EIDClienteExit();
  void IDClienteBrowseClick();

 protected:
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  void HabilitarDatos(bool si);
  void Datos();
  TVentas *documento_ = nullptr;
  bool modificado_ = false;
};

class TInfoVendedorForm : public TDialogoVenta {
  Q_OBJECT
 public:
  explicit TInfoVendedorForm(QWidget *parent = nullptr);
  void MostrarVendedor(TVentas *documento);
  QLineEdit *EIDVendedor, *ENombreVendedor;
  QToolButton *BuscarBtn;
  void EIDVendedorExit();
  void IDVendedorBrowseClick();

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  TVentas *documento_ = nullptr;
  bool modificado_ = false;
};

class TValidarAutorizadoForm : public QDialog {
  Q_OBJECT
 public:
  explicit TValidarAutorizadoForm(QWidget *parent = nullptr);
  QLabel *lbMensaje;
  QLineEdit *EUserName, *EPassword;
  QPushButton *EntrarBtn, *CancelarBtn;
  // The user who was accepted.
  QString Usuario;
  void EntrarBtnClick();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
};

// A supervisor's name and password; true with the name when a manager was accepted. The
// logged-in user stays who it was.
bool PedirAutorizacion(const QString &mensaje, const QString &titulo, QString &usuario);

class TDefDetallesForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDefDetallesForm(QWidget *parent = nullptr);
  void MostrarLineas(const QStringList &lineas);
  void SoloLectura(bool si);
  QStringList Lineas() const;
  QPlainTextEdit *Memo = nullptr;
  QPushButton *AceptarBtn, *CancelarBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;

 private:
  QWidget *area_;
};

class TConsultorPrecioForm : public QDialog {
  Q_OBJECT
 public:
  explicit TConsultorPrecioForm(TInventarioItem *linea, QWidget *parent = nullptr);
  QLineEdit *ECodigo;
  QToolButton *BuscarBtn;
  QLabel *lbDesc, *lbPrecio, *lbIva, *lbTotal;
  QPushButton *SalirBtn;
  QTimer *Contador;
  void ECodigoExit();

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  TInventarioItem *linea_;
};

// The price checker on `linea` (a new empty line of the caller's document), modal.
void ConsultarPrecio(TInventarioItem &linea, QWidget *parent = nullptr);

// The customer of the document: the user's default one when the document has none (the dialog
// when that fails), else the customer dialog. True when the document has a customer afterwards.
bool PedirCliente(TVentas &documento, bool iniciarEnCodigo, QWidget *parent = nullptr);
// The same for the vendor.
bool PedirVendedor(TVentas &documento, QWidget *parent = nullptr);
// The customer lookup on the document's customer table; true with the chosen code.
bool BuscarCliente(TVentas &documento, QString &codigo);
// The detail-lines editor of `linea` (read-only on a return); the edited lines replace the
// line's on OK.
bool EditarDetalles(TInventarioItemVenta &linea, QWidget *parent = nullptr);
// The prices the user may pick for `linea`, formatted for the price column's list.
QStringList ListaPrecios(TInventarioItemVenta &linea);
// The selling units of `linea`'s product for the unit column's list: "1-" and its unit, and
// "2-" and its retail unit. A product sold only by its unit has no other to offer: the list is
// empty, and an empty list does not open.
QStringList ListaUnidades(const TInventarioItemVenta &linea);
