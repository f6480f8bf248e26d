#pragma once
// The panes every customer and provider lookup shows beside its grid: the record under the
// cursor, read-only, from the pane's own tables (the lookup's table stays the caller's).
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "core/widgets/busqueda.h"
#include "platform/data/data.h"

// What both panes share: a grid of captions and read-only boxes and radio groups that show a
// stored text as one of their choices.
class TDetBrowseCuenta : public TFDetBrowse {
  Q_OBJECT

 public:
  explicit TDetBrowseCuenta(QWidget *owner = nullptr);

 protected:
  // How a box shows the column of the pane's record its caption names: as text, as an amount or
  // as a whole number (both at the right), or not at all (the pane fills it itself).
  enum class TVista { Texto, Monto, Entero, Aparte };
  // A caption and its box on a row of their own (`ancho` 0: as wide as the pane), or, with
  // `aLaDerecha`, on the right half of the row before.
  QLineEdit *Caja(const QString &titulo, int ancho, TVista vista = TVista::Texto, bool aLaDerecha = false);
  // Every box its column of the current row of `t` shows; every box emptied.
  void MostrarCampos(plat::Table &t);
  void VaciarCampos();
  // A group of choices; `valores` are the stored texts of `titulos`, in order.
  QButtonGroup *Grupo(const QString &titulo, const QStringList &titulos, int columnas, bool aLaDerecha = false);
  QCheckBox *Marca(const QString &titulo);
  // Checks the choice whose stored text is `valor` (none when it is not one of them).
  static void Elegir(QButtonGroup *g, const QStringList &valores, const QString &valor);
  // Sets the open width from the pane's rightmost control once everything is in place.
  void Terminar();
  static QString Monto(double x);

  QWidget *contenido_;
  QGridLayout *rejilla_;
  int fila_ = 0;

 private:
  struct TCampoCaja {
    QLineEdit *caja;
    QString campo;
    TVista vista;
  };
  QList<TCampoCaja> campos_;
};

// The customer pane over its own "TBCLIENT" and "TBCATCLI": the category shows by its name.
class TDetBrowse_Client : public TDetBrowseCuenta {
  Q_OBJECT

 public:
  explicit TDetBrowse_Client(QWidget *owner = nullptr);
  void AbrirDetalle(const QString &clave) override;
  void MostrarDetalle(const QString &clave) override;

  plat::Table Clientes;    // TBCLIENT
  plat::Table Categorias;  // TBCATCLI

  QLineEdit *ENombre, *ERIF, *ENIT, *EDireccion, *ETelefono, *EFax, *ECorreo, *ENotas, *ECategoria;
  QLineEdit *ELimite, *EDias, *ERetencion, *EDescuento;
  QButtonGroup *TipoPrecio, *Denominacion;
  QCheckBox *CBEditarDatos, *CBRequiereClave;

 private:
  void Vaciar();
};

// The provider pane over its own "TBPROVEE".
class TDetBrowse_Provee : public TDetBrowseCuenta {
  Q_OBJECT

 public:
  explicit TDetBrowse_Provee(QWidget *owner = nullptr);
  void AbrirDetalle(const QString &clave) override;
  void MostrarDetalle(const QString &clave) override;

  plat::Table Proveedores;  // TBPROVEE

  QLineEdit *ENombre, *EContacto, *ERIF, *ENIT, *EDireccion, *ETelefono, *EFax, *ELimite, *EDias, *ERetencion,
      *ENotas;
  QButtonGroup *Denominacion;

 private:
  void Vaciar();
};
