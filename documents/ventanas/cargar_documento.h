#pragma once
// "Cargar documento de...": the user picks a stored document to load into the one being edited,
// by kind (a radio item bound to a header table and a filter) and number, typed or chosen from
// the lookup window. The caller configures the kinds, runs the dialog and, on OK, reads the
// number, the type and (purchases) the provider; loading is the caller's business.
//
//   TCargarDocumentoForm f(owner);
//   f.AgregarTipo("&Presupuestos", &encabezados);       // kind 0
//   f.Filtros << "([Tipo documento] = 'PVT') and ([Status] = 'P')";
//   f.Columnas[0] = {0, 4, 10, -1};
//   if (f.exec() == QDialog::Accepted) Cargar(f.ObtenerNumero(), f.ObtenerTipo());
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <array>
#include <bitset>
#include <functional>
#include <optional>

#include "core/widgets/busqueda.h"
#include "platform/data/data.h"

class TCargarDocumentoForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaximoTipos = 7;
  explicit TCargarDocumentoForm(QWidget *owner = nullptr);

  // Configuration, before the run.
  void AgregarTipo(const QString &texto, plat::Table *tabla);
  QStringList Filtros;                                   // the filter text of each kind
  std::array<QString, kMaximoTipos> Indices;             // the lookup's index per kind ("" primary)
  std::array<std::array<int, 4>, kMaximoTipos> Columnas; // the lookup's grid columns per kind
  std::array<TCamposDetalle, kMaximoTipos> CamposDetalle;
  std::bitset<kMaximoTipos> TiposNumerados;              // kinds whose typed number is zero-padded
  int ModoProveedor = -1;                                // >= 0: documents keyed by provider too
  // Why a number the kind's filter leaves out is refused, when the caller can tell better than
  // "Documento no Existe" (1027): it raises the ETarsel to show; returning lets 1027 be shown.
  std::function<void(int tipo, const QString &numero)> MotivoAusente;

  // Results.
  QString TipoDocumento;
  QString ProveedorDocumento;
  QString ObtenerNumero() const;
  QString ObtenerTipo() const;
  int TipoElegido() const;
  plat::Table *TablaBuscada() const { return tablaBuscada_; }

  // Controls.
  QLabel *Label1;
  QLineEdit *EDocumento;
  QToolButton *BuscarBtn;  // the lookup button of EDocumento
  QGroupBox *Grupos;
  QButtonGroup *Tipos;
  QPushButton *AceptarBtn, *CancelarBtn, *AyudaBtn;

 protected:
  void changeEvent(QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void Buscar();
  void Aceptar();
  // Chooses the provider of a number several providers use; false when the table lost its row.
  void ResolverProveedor(plat::Table &tabla, const QString &numero);
  QList<plat::Table *> tablas_;
  plat::Table *tablaBuscada_ = nullptr;
  // The row the lookup left its table on, while the typed number is the one it gave.
  std::optional<plat::Bookmark> eleccion_;
  plat::Table *tablaEleccion_ = nullptr;
};
