#pragma once
// Sales templates: a named, stored list of products with quantities and prices that a sales
// document can take over as its lines (TVentas::CargarPlantilla). A template is kept among the
// pending sales documents, its header in "TRTVTAS" and its lines in "TRTIVTAS", type "PLT" and
// status "R". Its prices never include tax and its lines move no stock.
//
//   TPlantillas p(owner);
//   p.Interfaz = &windowSide;                 // notices of the lines, product lookup
//   if (!p.AbrirTablas(carpeta)) ...
//   p.NuevaPlantilla();
//   p.SetIDPlantilla("BASICA");               // a new code, or a stored one loaded (1095, 1097)
//   p.Nombre = "Cesta básica";
//   auto &l = p.AgregarLinea(); l.AsignarCodigo("P1"); l.AsignarCantidad(2);
//   p.Registrar();                            // true when saved; ETarsel when not
//
// The save writes the header (edited or appended) and replaces the lines in one transaction:
// a save that fails leaves the stored template as it was. Deleting asks first (2048) and takes
// header and lines in one transaction too.
//
// TPlantillasFrecuentes is the recently used templates list of "control.ini" ("Plantillas
// Frecuentes", code = name, the newest first) that the sales windows and the template window
// show as their templates menu.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/tipos.h"
#include "documents/documento.h"
#include "masters/inventarioitem.h"

class TPlantillas;

// One line of a template: the product, its quantity and its price without tax.
class TInventarioItemPlantilla : public TInventarioItem {
 public:
  explicit TInventarioItemPlantilla(TPlantillas *plantilla);
  ~TInventarioItemPlantilla() override;

  bool PrecioIncluyeImpuesto() override { return false; }
  TInventarioUpdate MovimientoInventario() override { return iuNinguno; }
  int ModoSeriales() override { return 0; }
  // A typed price takes effect at once: the total and tax follow it.
  void AsignarPrecio(double x) override;
  void Limpiar() override;
  // Loads the current row of a template's lines; a product that is gone is told (1167) and the
  // line stays without it. See Cargar.
  void CargarDeLinea(plat::Table &lineas) override;
  // The same, answering false when the row's product could not be loaded.
  bool Cargar(plat::Table &lineas);
  void Recalcular() override;
  // The product's "Precio máximo" in the template's currency.
  double PrecioInicial() override;

 private:
  TPlantillas *plantilla_;
};

class TPlantillas : public TDocumento {
  Q_OBJECT
 public:
  explicit TPlantillas(QObject *owner = nullptr);
  ~TPlantillas() override;

  // What the lines ask of the person (notices, the product lookup); none: nobody is asked.
  TInterfazItem *Interfaz = nullptr;
  // The question before a delete (message 2048); none answers No.
  std::function<bool(const QString &texto)> ConfirmarEliminacion;
  // The lookup of a stored template on the headers table with `filtro`: the chosen code, ""
  // when none was chosen. The table is left on the chosen row.
  std::function<QString(plat::Table &encabezados, const QString &filtro)> Buscar;
  // The user's rights to add, modify and delete records (the logged-in user's by default).
  std::function<bool()> PermiteAgregar, PermiteModificar, PermiteEliminar;

  // ---- Tables: TBINVENT, TBMONEDA, TRTVTAS, TRTIVTAS, TBPARTES and the counter that orders the
  // saves of every station. False at the first that cannot be opened (the person was told).
  bool AbrirTablas(const QString &carpeta);
  plat::Table *TablaInventario = nullptr, *TablaMoneda = nullptr, *TablaTransaTemporal = nullptr,
              *TablaItemsTemporal = nullptr, *TablaPartes = nullptr;

  // ---- The template.
  // "Plantillas" without a code, else "Plantilla <code>, <name>".
  QString Caption() const;
  QString IDPlantilla() const { return id_; }
  // The template's name is the document's Nombre (stored as "Nombre Cliente").
  TSetOpcionesPlantilla OpcionesPlantillas;
  // The code names a stored template that was loaded.
  bool Modificar() const { return modificar_; }
  QDateTime Fecha, Hora;
  TEstadoTransaccion Estado = etInactivo;
  QString StatusPlantilla() const { return QStringLiteral("R"); }
  bool PuedeAgregarItems() const { return true; }
  bool PuedeEliminarItems() const { return true; }
  bool PuedeCargarPlantillas() const { return !id_.isEmpty(); }

  // ---- Lines, the first at 0 (grid row 1).
  TLineasDocumento<TInventarioItemPlantilla> Lineas;
  std::unique_ptr<TInventarioItemPlantilla> CrearItem();
  TInventarioItemPlantilla &AgregarLinea();
  void EliminarItem(int indice);
  void SetItemsChanged(bool cambiado) { cambiado_ = cambiado; }
  bool ItemsChanged() const { return cambiado_; }

  // ---- Sums of the valid lines (walked again only after a change).
  double TotalItems();
  double ImpuestoItems() const { return impuesto_; }
  double TotalOperacion();

  // ---- Operations.
  // A blank code is ignored (EAbort). An unknown code starts a new template (ETarsel 1095 when
  // the user may not add); a stored one is loaded (ETarsel 1097 when the user may not modify).
  void SetIDPlantilla(const QString &codigo);
  bool NuevaPlantilla();
  // There is something to save under a code.
  bool PuedeGrabar();
  // True when saved; ETarsel 1039 when there is nothing to save, 1091 with what the failed step
  // raised when the save failed (the stored template stays as it was).
  bool Registrar();
  // Asks 2048; on Yes deletes the template's rows in one transaction and forgets it in the
  // recent list. False when the person said No; ETarsel 1091 when the delete failed.
  bool EliminarPlantilla();
  // Appends the lines of another stored template (the lookup when `codigo` is empty or not a
  // template); the code and name being edited stay. False when nothing was loaded.
  bool SeleccionarPlantilla(const QString &codigo = QString());
  // The lookup's filter of registered templates.
  static QString FiltroPlantillas();

  TTransacciones TipoDocumento() const override { return PLT; }

 protected:
  QList<TPaso> PasosGrabacion() override;
  plat::Table *TablaPrincipal() const override { return TablaTransaTemporal; }
  QList<plat::Table *> TablasGrabacion() const override { return {TablaTransaTemporal, TablaItemsTemporal}; }
  // A failed save leaves nothing behind: no failure-log entry.
  bool AnotaFallas() const override { return false; }

  bool GrabarEncabezado();
  bool GrabarItems();

 private:
  void LeerPlantilla(const QString &codigo);
  void CargarLineas(const QString &codigo);
  bool BorrarLineas();
  bool BorrarEncabezado();
  QString ArchivoControl() const;
  QString id_;
  bool modificar_ = false;
  bool eliminando_ = false;
  bool cambiado_ = true;
  double totalItems_ = 0, impuesto_ = 0;
  std::vector<std::unique_ptr<plat::Table>> propias_;
};

// The recently used templates of "control.ini" ("Plantillas Frecuentes", one line per template,
// code = name, the newest first).
struct TPlantillaFrecuente {
  QString Codigo, Nombre;
};

class TPlantillasFrecuentes {
 public:
  static const QString Seccion;
  static constexpr int kMaximo = 10;

  // Every line of the section, in file order (more than kMaximo when the file holds them).
  static QList<TPlantillaFrecuente> Leer(const QString &archivo);
  // A template chosen through the lookup: already listed (in any letter case), nothing changes
  // and the answer is false; otherwise it goes on top, the oldest leaving when the list is
  // full, and the section is written again in that order.
  static bool Elegida(const QString &archivo, const QString &codigo, const QString &nombre);
  // A listed template's new name, in its place; an unlisted one is not added.
  static void Renombrar(const QString &archivo, const QString &codigo, const QString &nombre);
  // A deleted template leaves the list.
  static void Quitar(const QString &archivo, const QString &codigo);
};
