#pragma once
// The templates menu of a window: the recently used templates of "control.ini" ("Plantillas
// Frecuentes", the newest first), a separator and "Otras...", which opens the lookup of the
// stored templates. Choosing a template loads it into the window's document; one chosen through
// "Otras..." goes on top of the recent list (at most 10; one already listed stays where it is).
//
//   // A sales document window:
//   auto *m = MenuPlantillasVenta(menu, venta, [this] { ...go to the document's last line... });
//   // The template window: TMenuPlantillas over its own template's tables and load.
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/data/data.h"

class QAction;
class TVentas;

// The lookup of the stored templates on `encabezados` ("TRTVTAS") with `filtro`: the chosen
// code, "" when none. The table stays on the chosen row.
QString BuscarPlantillaVentana(plat::Table &encabezados, const QString &filtro);

class TMenuPlantillas : public QObject {
  Q_OBJECT
 public:
  // `cargar` loads the template of a code into the window's document and answers false when
  // that code is no longer a stored template. `encabezados` is the "TRTVTAS" table the lookup
  // browses; none: the menu opens its own on the run's data folder.
  TMenuPlantillas(QMenu *menu, plat::Table *encabezados, std::function<bool(const QString &)> cargar,
                  QObject *parent = nullptr);
  ~TMenuPlantillas() override;

  QMenu *Menu;
  QAction *SepPlantillas, *Otras;
  // The codes of the template entries, in menu order.
  QStringList PlantillasFrecuentes;
  QList<QAction *> AccionesPlantillas;
  // After a template was loaded (the window shows its document's lines).
  std::function<void()> Cargada;
  // The lookup (BuscarPlantillaVentana unless a test puts its own).
  std::function<QString(plat::Table &, const QString &)> Buscar = BuscarPlantillaVentana;

  // The template entries again from "control.ini".
  void CargarPlantillasFrecuentes();
  void PlantillaFrecuenteClick(int indice);
  void OtrasClick();

 private:
  QString ArchivoControl() const;
  // The headers table of the lookup, opened on first use when none was given.
  plat::Table *Encabezados();
  // 1 loaded, 0 not a stored template, -1 the load failed (the person was told).
  int Cargar(const QString &codigo);
  QPointer<plat::Table> encabezados_;
  std::unique_ptr<plat::Table> propia_;
  std::function<bool(const QString &)> cargar_;
};

// The templates menu of a sales document window, built into `menu`: a chosen template fills
// `venta` (TVentas::CargarPlantilla; a code that is no longer a template opens the lookup), then
// `cargada` runs. The menu object belongs to `menu`.
TMenuPlantillas *MenuPlantillasVenta(QMenu *menu, TVentas *venta, std::function<void()> cargada);
