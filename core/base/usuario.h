#pragma once
#include <QPointer>
#include <QString>
#include <bitset>

#include "platform/data/data.h"

// The option numbers a user may not use (the "Tag" of the main window's items).
using TOpcionesDenegadas = std::bitset<256>;

// Bits of "Gerencia".
enum : int {
  kGerenciaGerente = 1,
  kGerenciaAgregar = 2,
  kGerenciaModificar = 4,
  kGerenciaEliminar = 8,
  kGerenciaTodos = 15,
};

// Bits of the flags of "Opciones" ("FC,<flags>,<customer>,<vendor>,<warehouse>").
enum : int {
  kOpcExistenciaCero = 1,
  kOpcPrecioMaximo = 2,
  kOpcPrecioOferta = 4,
  kOpcPrecioMayor = 8,
  kOpcPrecioTodos = 16,
  kOpcCambiarPrecio = 32,
  kOpcCambiarDescuento = 64,
  kOpcCambiarFlete = 128,
};

// Who is working and what that person may do, as data: no window is opened from here (the
// login window of the application drives the login through this object). One object stands
// for the logged-in user of the run (Contexto().Usuario); short-lived ones check a
// supervisor's name and password.
class TUsuario {
 public:
  TUsuario();
  virtual ~TUsuario();
  TUsuario(const TUsuario &) = delete;
  TUsuario &operator=(const TUsuario &) = delete;

  // The login of the run, as the login window drives it: with an empty users table the run
  // goes on as "Sin Usuario" with every right (EntrarSinUsuarios); otherwise the window
  // checks name and password (AsignarCredenciales) between ComenzarLogin and TerminarLogin,
  // and only a pair that matched a row logs the user in.
  void EntrarSinUsuarios();
  void ComenzarLogin();
  void TerminarLogin(bool aceptado);
  // A supervisor's authorisation: true when the name and password match a user, whose data
  // this object then takes.
  bool ValidarUsuario(const QString &nombre, const QString &clave);
  // Set the login pair before the login (or the authorisation pair after it) and check it.
  // A wrong name raises message 1081, a wrong password 1082.
  void AsignarUsuario(const QString &nombre);
  void AsignarClave(const QString &clave);
  // Both halves of the pair at once, checked once: what the login window uses, so that a
  // password left from an earlier attempt is never checked against a new name.
  void AsignarCredenciales(const QString &nombre, const QString &clave);
  void Autenticar();
  // Copies the current row of the users table into the object.
  virtual void CargarDatos();
  bool RecargarDatos();
  bool AbrirTablaUsuarios();
  // The users table the object reads; windows lend theirs and take it back.
  plat::Table *TablaUsuarios() const { return tabla_; }
  void PrestarTabla(plat::Table *tabla);
  void DevolverTabla(plat::Table *tabla);
  // The users window changed this user's password: the session follows it.
  void FijarClaveSesion(const QString &clave) { clave_ = clave; }

  QString CodigoUsuario() const { return codigo_; }
  QString Nombre() const { return nombre_; }
  bool Conectado() const { return conectado_; }
  int Fallas() const { return fallas_; }
  QString Impresora() const { return impresora_; }
  QChar ModoImpresion() const { return modoImpresion_; }
  QString TextoEstado() const;
  bool EsUsuarioActual(const QString &codigo) const;

  // The denied option numbers of "Menu". A group that is not a number ends the run.
  TOpcionesDenegadas OpcionesDenegadas() const;

  bool EsGerente() const;
  bool PuedeAgregar() const;
  bool PuedeModificar() const;
  bool PuedeEliminar() const;

  bool PermiteExistenciaCero() const;
  // Level 0 is changing the price freely; 1-4 the product's maximum, offer, wholesale and
  // minimum prices.
  bool PermitePrecio(int nivel);
  bool PermiteCambiarDescuento() const;
  bool PermiteCambiarFlete() const;
  QString ClientePorDefecto() const;
  QString VendedorPorDefecto() const;
  int DepositoPorDefecto() const;

 protected:
  QString codigo_;
  QString nombreAutorizacion_;
  QString nombre_;
  QString clave_;
  QString claveAutorizacion_;
  QString menu_;
  QString opciones_;
  quint16 gerencia_ = 0;
  QString impresora_;
  QChar modoImpresion_ = QChar('D');
  bool conectado_ = false;
  int fallas_ = 0;
  int cacheOpciones_ = -1;
  QPointer<plat::Table> tabla_;
  bool tablaPropia_ = false;
  bool verificado_ = false;  // a name and password matched a row of the users table

 private:
  void Verificar(QString &nombre, QString &clave);
};

// The user name as the users table keys it.
QString ClaveNombreUsuario(const QString &nombre);

// The run's user's code when somebody is logged in, else empty.
QString UsuarioActual();

// Whether the logged-in user may use the menu item `item` ("mnRepCxC"): false when its option
// number is among the user's denied ones. Every button that leads to a menu option asks this,
// so that a denied option is not reached through another window. An item without an option
// number, or a run without a user, allows it (as the menu does).
bool OpcionPermitida(const QString &item);
