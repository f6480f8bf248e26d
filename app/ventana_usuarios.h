#pragma once
#include "core/base/registro_usuario.h"
#include "core/widgets/formulario.h"
#include <QList>
#include <QString>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
namespace plat { class Table; }

// One right of the users window: its caption and the option number of the command it names.
struct TDerechoMenu {
  int numero;
  QString titulo;
};
// Every right the window offers, in the order it lists them.
const QList<TDerechoMenu> &DerechosMenu();

// "Sistema de Seguridad": the users and their rights. Only a manager may open it, and only one
// station at a time: it holds the users table exclusively while it is open.
// The window only copies its boxes into a TRegistroUsuario and back; the record reads, checks and
// saves itself (core/base/registro_usuario.h).
class TSeguridadForm : public TFormulario {
  Q_OBJECT
 public:
  explicit TSeguridadForm(QWidget *parent = nullptr);
  ~TSeguridadForm() override;

  bool ErrorAlIniciar = false;
  // Fills "Opciones Disponible al Usuario" with every right (the value itself is not used).
  void setUsarMenu(QObject *menu);

  // Loads the user named in EUserName (or prepares a new one), as leaving the box does.
  void ElegirUsuario();
  void CargarUsuario();
  void NuevoUsuario();
  void MostrarMenu(const QString &texto);
  void MostrarOpciones(const QString &texto);
  void MostrarGerencia(int bits);
  QString TextoMenu() const;
  QString TextoOpciones() const;
  int ValorGerencia() const;
  bool EsNuevo() const { return registro_.Nuevo; }
  // The boxes as a record.
  TRegistroUsuario RegistroDeCajas() const;

  void RegistrarBtnClick();
  void EliminarBtnClick();
  void MoverDerechos(bool aDenegados, bool todos);

  // Lookups of the user, customer and salesperson boxes; set by the lookup window when the
  // program has one (they answer the chosen code, empty when nothing was chosen).
  std::function<QString(plat::Table *tabla)> BuscarUsuario, BuscarCliente, BuscarVendedor;

  QLineEdit *EUserName = nullptr, *ENombre = nullptr, *EPassword = nullptr,
            *EClaveConfirmada = nullptr, *ECliente = nullptr, *EVendedor = nullptr;
  QLabel *NombreCliente = nullptr, *NombreVendedor = nullptr;
  QToolButton *BuscarUsuarioBtn = nullptr, *BuscarClienteBtn = nullptr, *BuscarVendedorBtn = nullptr;
  QTabWidget *Paginas = nullptr;
  QListWidget *SrcList = nullptr, *DstList = nullptr;
  QPushButton *IncluirBtn = nullptr, *IncluirTodosBtn = nullptr, *ExcluirBtn = nullptr,
              *ExcluirTodosBtn = nullptr;
  QGroupBox *GrupoMenu = nullptr;
  QCheckBox *CuentaGerencial = nullptr, *PermitirAgregar = nullptr, *PermitirModificar = nullptr,
            *PermitirEliminar = nullptr;
  QRadioButton *ImpresoraReportes = nullptr, *ImpresoraUsuario = nullptr;
  QComboBox *Impresoras = nullptr;
  QCheckBox *MostrarSeleccion = nullptr;
  QCheckBox *ExistenciaCero = nullptr, *CambiarPrecios = nullptr, *CambiarDescuento = nullptr,
            *CambiarFlete = nullptr;
  QButtonGroup *RangoPrecios = nullptr, *Depositos = nullptr;

  plat::Table *TablaUsuarios() const { return usuarios_; }

 protected:
  void BuscarDesde(QWidget *caja) override;

 private:
  void CrearControles();
  // The user's name and password above the pages, the pages, and their groups of boxes.
  QGridLayout *CrearDatosUsuario();
  QWidget *CrearPaginaOpciones();
  QGroupBox *CrearGrupoMenu(QWidget *opciones);
  QWidget *CrearPaginaFacturacion();
  QGroupBox *CrearPuntoDeVenta(QWidget *facturacion);
  void LlenarDerechos();
  void ActualizarBotonesLista();
  void FocoCambiado(QWidget *antes, QWidget *ahora);
  void MostrarNombreCodigo(QLineEdit *caja, QLabel *etiqueta, plat::Table *tabla, int mensaje);
  bool VerificarCodigo(QLineEdit *caja, QLabel *etiqueta, plat::Table *tabla, int mensaje);
  void Buscar(QLineEdit *caja, const std::function<QString(plat::Table *)> &buscar,
              plat::Table *tabla);

  plat::Table *usuarios_ = nullptr;
  plat::Table *clientes_ = nullptr;
  plat::Table *vendedores_ = nullptr;
  TRegistroUsuario registro_;  // the user shown
  int bit16_ = 0;
  QString usuarioMostrado_;  // the user name loaded, trimmed and upper-cased
};

// The "Definir usuarios del sistema" command: the window, unless its start failed, run modally.
void MostrarSeguridad(QWidget *principal);
