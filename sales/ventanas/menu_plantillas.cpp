/*
 * Fills a window's menu with the recently used templates and an entry that opens the lookup, and
 * loads the chosen one through a callback. Clicks of both kinds go through Cargar, whose answer
 * decides what follows: only a recent code answered with 0 leads on to the lookup, and only a load
 * from "Otras..." answered with 1 can rewrite the recent list. AccionesPlantillas and
 * PlantillasFrecuentes run in parallel and an entry knows just its position in them, so the two
 * must be rebuilt together.
 */
#include "sales/ventanas/menu_plantillas.h"

#include <QAction>
#include <QDir>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/cajas.h"
#include "sales/plantillas.h"
#include "sales/ventas.h"

QString BuscarPlantillaVentana(plat::Table &encabezados, const QString &filtro) {
  TInformacionForm *f = VentanaInformacion();
  f->Tabla = &encabezados;
  f->CampoClave = 0;
  f->Clave.clear();
  f->Columnas = {4, -1, -1, -1};
  f->TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Código")};
  f->IndicesBusqueda = {QStringLiteral("Nombre_"), QString()};
  f->BotonInicial = 1;
  TCamposDetalle detalle;
  detalle.set(0).set(4).set(10);
  f->CamposDetalle = detalle;
  f->Filtro = filtro;
  f->ClaseDetalle = nullptr;
  // A lookup that did not run and one left without a choice both come back as an empty string,
  // which the callers take as nothing chosen.
  if (!f->Ejecutar() || f->result() != QDialog::Accepted) return QString();
  return f->Clave;
}

TMenuPlantillas::TMenuPlantillas(QMenu *menu, plat::Table *encabezados, std::function<bool(const QString &)> cargar,
                                 QObject *parent)
    : QObject(parent), Menu(menu), encabezados_(encabezados), cargar_(std::move(cargar)) {
  SepPlantillas = Menu->addSeparator();
  SepPlantillas->setObjectName(QStringLiteral("SepPlantillas"));
  SepPlantillas->setVisible(false);
  Otras = Menu->addAction(QStringLiteral("Otras..."));
  Otras->setObjectName(QStringLiteral("Otras"));
  connect(Otras, &QAction::triggered, this, [this] { OtrasClick(); });
  CargarPlantillasFrecuentes();
}

TMenuPlantillas::~TMenuPlantillas() = default;

QString TMenuPlantillas::ArchivoControl() const {
  // Without a table the path comes from the context; once Encabezados has opened one, its folder
  // decides.
  return encabezados_ ? QDir(encabezados_->folder()).filePath(QStringLiteral("control.ini"))
                      : Contexto().ArchivoControl();
}

void TMenuPlantillas::CargarPlantillasFrecuentes() {
  for (QAction *a : AccionesPlantillas) {
    Menu->removeAction(a);
    a->deleteLater();
  }
  AccionesPlantillas.clear();
  PlantillasFrecuentes.clear();
  const QList<TPlantillaFrecuente> lista = TPlantillasFrecuentes::Leer(ArchivoControl());
  if (!lista.isEmpty()) SepPlantillas->setVisible(true);
  for (const TPlantillaFrecuente &p : lista) {
    auto *a = new QAction(p.Nombre, Menu);
    const int indice = static_cast<int>(AccionesPlantillas.size());
    connect(a, &QAction::triggered, this, [this, indice] { PlantillaFrecuenteClick(indice); });
    // Each entry goes in just before the separator, so the menu keeps the order of the list: of A,
    // B and C, A gets index 0 and stands on top.
    Menu->insertAction(SepPlantillas, a);
    AccionesPlantillas.append(a);
    PlantillasFrecuentes.append(p.Codigo);
  }
}

plat::Table *TMenuPlantillas::Encabezados() {
  if (!encabezados_) {
    propia_ = std::make_unique<plat::Table>();
    if (!AbrirTabla(*propia_, Contexto().RutaDatos, QStringLiteral("TRTVTAS"), QString())) return nullptr;
    // Set only once the table is open: after a failure encabezados_ is still null and the next
    // click tries again with a new table.
    encabezados_ = propia_.get();
  }
  return encabezados_;
}

int TMenuPlantillas::Cargar(const QString &codigo) {
  try {
    if (!cargar_(codigo)) return 0;
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return -1;
  }
  if (Cargada) Cargada();
  return 1;
}

void TMenuPlantillas::PlantillaFrecuenteClick(int indice) {
  // value() gives an empty string for an index past the end. Loaded (1) and failed but already
  // told (-1) both stop here.
  const QString codigo = PlantillasFrecuentes.value(indice);
  if (codigo.isEmpty() || Cargar(codigo) != 0) return;
  // A template that is no longer stored: the person chooses another one.
  plat::Table *t = Encabezados();
  if (t == nullptr) return;
  const QString elegido = Buscar(*t, TPlantillas::FiltroPlantillas());
  if (!elegido.isEmpty()) Cargar(elegido);
}

void TMenuPlantillas::OtrasClick() {
  plat::Table *t = Encabezados();
  if (t == nullptr) return;
  const QString codigo = Buscar(*t, TPlantillas::FiltroPlantillas());
  if (codigo.isEmpty()) return;
  // The template's own name, read by its key: the lookup that leaves its filter puts the table
  // back on whatever row comes first, a customer's document as well.
  QString nombre;
  if (BuscarClavePrimaria(t, {codigo, NombreTransaccion(PLT)})) nombre = TextoCampo(*t, "Nombre Cliente");
  if (Cargar(codigo) != 1) return;
  try {
    if (TPlantillasFrecuentes::Elegida(ArchivoControl(), codigo, nombre)) CargarPlantillasFrecuentes();
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  }
}

TMenuPlantillas *MenuPlantillasVenta(QMenu *menu, TVentas *venta, std::function<void()> cargada) {
  // The document may be destroyed before the menu; the pointer is then null and the loader answers
  // false instead of calling it.
  QPointer<TVentas> documento(venta);
  auto *m = new TMenuPlantillas(
      menu, nullptr, [documento](const QString &codigo) { return documento && documento->CargarPlantilla(codigo); },
      menu);
  m->Cargada = std::move(cargada);
  return m;
}
