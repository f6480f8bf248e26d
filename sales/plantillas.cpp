/*
 * Keeps reusable sales templates, each stored as one header row and its line rows under the
 * template's code plus the type PLT. Choosing a code either starts an empty template or loads the
 * stored one, and the lines then tell their template about changes so that its totals are worked
 * out again only when asked for. Saving and deleting both run through Grabar, and PasosGrabacion
 * picks the steps by the eliminando_ flag. The last part keeps the recently used templates in a
 * section of an ini file, which is brought up to date after the tables have been written.
 */
#include "sales/plantillas.h"

#include <QDir>

#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/inifile.h"

namespace {

// Second half of the key in both the header and the line table. FiltroPlantillas spells this value
// and the registered status out again as text, so the three must change together.
const QString kPLT = QStringLiteral("PLT");
const QString kRegistrada = QStringLiteral("R");

// The noreturn mark is what lets the bool lambda in Registrar end on this call without returning a
// value.
[[noreturn]] void Lanzar(int numero) { throw ETarsel(TextoMensaje(numero), numero); }

// A run without a logged-in user has every right, as the sales lines take it.
bool DerechoUsuario(bool (TUsuario::*derecho)() const) {
  const TUsuario *u = Contexto().Usuario;
  return u == nullptr || (u->*derecho)();
}

}  // namespace

// ---- The line ---------------------------------------------------------------------------------

TInventarioItemPlantilla::TInventarioItemPlantilla(TPlantillas *plantilla)
    : TInventarioItem(plantilla), plantilla_(plantilla) {
  // The line takes the template's table pointers as they are now, so AbrirTablas has to run before
  // the first line is created.
  TablaInventario = plantilla->TablaInventario;
  TablaMoneda = plantilla->TablaMoneda;
  TablaPartes = plantilla->TablaPartes;
  Interfaz = plantilla->Interfaz;
  Limpiar();
}

// A line reaches back to its template even while being destroyed, so the template must outlive its
// lines.
TInventarioItemPlantilla::~TInventarioItemPlantilla() { plantilla_->SetItemsChanged(true); }

void TInventarioItemPlantilla::Limpiar() {
  TInventarioItem::Limpiar();
  plantilla_->SetItemsChanged(true);
}

void TInventarioItemPlantilla::AsignarPrecio(double x) {
  TInventarioItem::AsignarPrecio(x);
  Recalcular();
}

void TInventarioItemPlantilla::Recalcular() {
  TInventarioItem::Recalcular();
  plantilla_->SetItemsChanged(true);
}

// List price in the document's currency, not rounded here: a PrecioMaximo of 12.50 at a factor of
// 2 gives 25. Cargar rounds the result itself.
double TInventarioItemPlantilla::PrecioInicial() {
  return static_cast<double>(static_cast<long double>(PrecioMaximo) * FactorCambio);
}

void TInventarioItemPlantilla::CargarDeLinea(plat::Table &lineas) { Cargar(lineas); }

// A row that is not registered leaves the line untouched and still counts as success. False means
// the product could not be loaded, and then quantity, price and totals are not read from the row.
bool TInventarioItemPlantilla::Cargar(plat::Table &lineas) {
  if (!TextoCampo(lineas, "Status").startsWith(kRegistrada)) return true;
  const QString producto = TextoCampo(lineas, "Id Producto");
  {
    // Changing the code is allowed just for AsignarCodigo. The catch below lets control reach the
    // line that puts the option back, so a failed load does not leave it switched on.
    const bool cambiaba = Opcion(oiCambiarCodigo);
    FijarOpcion(oiCambiarCodigo, true);
    bool cargado = true;
    try {
      AsignarCodigo(producto);
    } catch (const std::exception &) {
      // Told below with the stored code and description, whatever stopped the load.
      cargado = false;
    }
    FijarOpcion(oiCambiarCodigo, cambiaba);
    // The second test catches a load that raised nothing but ended on another code than the stored
    // one.
    if (!cargado || Codigo != producto) {
      // The person is told through Interfaz instead of by an exception, so CargarLineas can go on
      // with the rows that follow.
      if (Interfaz)
        Interfaz->Avisar(ETarsel(TextoMensajeFmt(1167, {producto, TextoCampo(lineas, "Descripción")}), 1167));
      return false;
    }
  }
  // Lives until the function returns, so the final Recalcular runs under this mark as well.
  TMarcaCargando marca(OpcionesItem);
  Codigo = producto;
  // What was returned no longer belongs to the line: 10 stored with 3 returned opens as 7, and
  // that net figure is also the limit set next.
  Cantidad = static_cast<double>(static_cast<long double>(RealCampo(lineas, "Cantidad")) -
                                 RealCampo(lineas, "Cantidad Devuelta"));
  CantidadLimite = Cantidad;
  Total = RealCampo(lineas, "Total");
  ImpuestoLinea = RealCampo(lineas, "Impuesto");
  const double factor = RealCampo(lineas, "Factor cambio");
  const double precio = RealCampo(lineas, "Precio");
  // Takes the price out of the stored exchange factor and into the current one: 100 stored at a
  // factor of 50 becomes 110 when the factor is now 55. A zero factor cannot be divided by, so the
  // price is then kept as stored.
  Precio = factor != 0 ? RedondearDosDecimales(static_cast<long double>(precio) / factor * FactorCambio) : precio;
  // A price that fell below what the product now costs opens at its list price.
  if (static_cast<long double>(CostoActual) * FactorCambio > Precio) Precio = RedondearDosDecimales(PrecioInicial());
  CargadoDeDocumento = true;
  // Comes last, once quantity and price are settled, and also marks the template's totals as
  // stale.
  Recalcular();
  return true;
}

// ---- The template -----------------------------------------------------------------------------

TPlantillas::TPlantillas(QObject *owner) : TDocumento(owner) {
  Fecha = QDateTime(plat::Today(), QTime(0, 0));
  Hora = plat::Now();
  // The user is looked up on each call, not when the template is built, so a later login counts.
  // SetIDPlantilla reads an empty function as a refusal.
  PermiteAgregar = [] { return DerechoUsuario(&TUsuario::PuedeAgregar); };
  PermiteModificar = [] { return DerechoUsuario(&TUsuario::PuedeModificar); };
  PermiteEliminar = [] { return DerechoUsuario(&TUsuario::PuedeEliminar); };
}

// The lines go while the template is still whole, because their destructors call SetItemsChanged
// on it.
TPlantillas::~TPlantillas() { Lineas.Limpiar(); }

// A table the caller has already set is used as it is; a null one is created here and owned by
// propias_. The chain stops at the first table that fails to open.
bool TPlantillas::AbrirTablas(const QString &carpeta) {
  auto abrir = [&](plat::Table *&t, const char *nombre) {
    if (t == nullptr) {
      // Held by pointer, so growth of the vector does not move a table that t already points to.
      propias_.push_back(std::make_unique<plat::Table>());
      t = propias_.back().get();
    }
    return AbrirTabla(*t, carpeta, QString::fromUtf8(nombre), QString());
  };
  return abrir(TablaInventario, "TBINVENT") && abrir(TablaMoneda, "TBMONEDA") &&
         abrir(TablaTransaTemporal, "TRTVTAS") && abrir(TablaItemsTemporal, "TRTIVTAS") &&
         abrir(TablaPartes, "TBPARTES") && abrir(TablaContador, "TBCONTAD");
}

// The ini file sits in the folder of the header table, so templates from another folder have their
// own recent list.
QString TPlantillas::ArchivoControl() const {
  return TablaTransaTemporal ? QDir(TablaTransaTemporal->folder()).filePath(QStringLiteral("control.ini"))
                             : Contexto().ArchivoControl();
}

QString TPlantillas::Caption() const {
  if (id_.isEmpty()) return QStringLiteral("Plantillas");
  // Both places are filled in one pass, so a code that itself contains %2 is not altered by the
  // name.
  return QStringLiteral("Plantilla %1, %2").arg(id_, Nombre);
}

std::unique_ptr<TInventarioItemPlantilla> TPlantillas::CrearItem() {
  return std::make_unique<TInventarioItemPlantilla>(this);
}

TInventarioItemPlantilla &TPlantillas::AgregarLinea() { return Lineas.Agregar(CrearItem()); }

// An index outside the list is ignored: with three lines, only 0 to 2 remove anything.
void TPlantillas::EliminarItem(int indice) {
  if (indice < 0 || indice >= Lineas.size()) return;
  Lineas.Quitar(indice);
  cambiado_ = true;
}

// Returns the kept figure until something marks the lines as changed. The recalculation also
// refreshes impuesto_, so code that reads the tax must call this first. Lines that fail Validar
// add nothing to either sum.
double TPlantillas::TotalItems() {
  if (cambiado_) {
    // Whole cents, as each line keeps its figures: the template's figures are its lines' sums.
    long long total = 0, impuesto = 0;
    for (int i = 0; i < Lineas.size(); ++i) {
      TInventarioItemPlantilla &l = Lineas[i];
      if (!l.Validar()) continue;
      // Adding integers avoids binary fractions: 0.10 and 0.20 are summed as 10 and 20 and come
      // back as 0.30.
      total += EnCentavos(l.Total);
      impuesto += EnCentavos(l.ImpuestoLinea);
    }
    totalItems_ = DesdeCentavos(total);
    impuesto_ = DesdeCentavos(impuesto);
    cambiado_ = false;
  }
  return totalItems_;
}

double TPlantillas::TotalOperacion() {
  // Kept as a separate step because impuesto_ is only current after this call, and the order in
  // which arguments are evaluated is not fixed.
  const double items = TotalItems();
  return SumaExacta(items, impuesto_);
}

// ---- Code, new and loaded templates -------------------------------------------------------------

void TPlantillas::SetIDPlantilla(const QString &codigo) {
  if (codigo.trimmed().isEmpty()) throw EAbort();
  // The code already being edited, stored or not yet: what was typed under it stays.
  if (codigo == id_) return;
  // This lookup also leaves the header table on the found row, which LeerPlantilla reads. Do not
  // move that table between the two.
  const bool guardada = BuscarClavePrimaria(TablaTransaTemporal, {codigo, kPLT});
  if (!guardada) {
    // Tested before anything is cleared, so a refusal leaves the template being edited as it was.
    if (!PermiteAgregar || !PermiteAgregar()) Lanzar(1095);
    // Clears id_ too, so the new code can only be set afterwards.
    NuevaPlantilla();
    id_ = codigo;
    modificar_ = false;
    return;
  }
  if (!PermiteModificar || !PermiteModificar()) Lanzar(1097);
  // CargarLineas appends to what Lineas holds, so the lines of the open template have to go first.
  if (!id_.isEmpty()) NuevaPlantilla();
  LeerPlantilla(codigo);
  modificar_ = true;
}

void TPlantillas::LeerPlantilla(const QString &codigo) {
  id_ = codigo;
  Nombre = TextoCampo(*TablaTransaTemporal, "Nombre Cliente");
  OpcionesPlantillas = {};
  CargarLineas(codigo);
}

void TPlantillas::CargarLineas(const QString &codigo) {
  Estado = etCargando;
  // Puts the state back to inactive on every way out, including an exception while a line loads.
  struct Fin {
    TPlantillas *p;
    ~Fin() { p->Estado = etInactivo; }
  } fin{this};
  // The walk only collects bookmarks, and the lines load after it ends, so moving the table during
  // a load cannot disturb the walk.
  QList<plat::Bookmark> filas;
  RecorrerPrefijo(TablaItemsTemporal, {codigo, kPLT}, [&](plat::Table &t) {
    // Only the template's registered rows are lines of it.
    if (TextoCampo(t, "Status").startsWith(kRegistrada)) filas.append(t.bookmark());
  });
  for (const plat::Bookmark &b : filas) {
    if (!TablaItemsTemporal->gotoBookmark(b)) continue;
    // A row whose product is gone keeps its place, without a product (the person was told).
    AgregarLinea().Cargar(*TablaItemsTemporal);
  }
  cambiado_ = true;
}

bool TPlantillas::NuevaPlantilla() {
  const TEstadoTransaccion antes = Estado;
  Estado = etNuevo;
  id_.clear();
  Nombre.clear();
  OpcionesPlantillas = {};
  totalItems_ = impuesto_ = 0;
  Fecha = QDateTime(plat::Today(), QTime(0, 0));
  Lineas.Limpiar();
  cambiado_ = true;
  // A call made during a load must not end that state; otherwise the template stays as new.
  if (antes == etCargando) Estado = antes;
  return true;
}

bool TPlantillas::SeleccionarPlantilla(const QString &codigo) {
  if (TablaTransaTemporal == nullptr || !TablaTransaTemporal->isOpen() || TablaItemsTemporal == nullptr ||
      !TablaItemsTemporal->isOpen())
    throw ETarsel(TextoMensajeFmt(1102, {QStringLiteral("TRTVTAS")}), 1102);
  // A given code that is not stored is treated like no code, and the choice passes to the Buscar
  // lookup. Without a lookup, or with nothing picked there, the result is false.
  QString elegido = codigo;
  if (!elegido.isEmpty() && !BuscarClavePrimaria(TablaTransaTemporal, {elegido, kPLT})) elegido.clear();
  if (elegido.isEmpty() && Buscar) elegido = Buscar(*TablaTransaTemporal, FiltroPlantillas());
  if (elegido.isEmpty()) {
    Estado = etInactivo;
    return false;
  }
  // Only the lines are taken from the chosen template; id_ and Nombre keep their values.
  CargarLineas(elegido);
  return true;
}

QString TPlantillas::FiltroPlantillas() {
  return QStringLiteral("([Tipo documento] = 'PLT') and ([Status] = 'R' )");
}

// ---- Saving and deleting ------------------------------------------------------------------------

bool TPlantillas::PuedeGrabar() {
  // Nothing is kept without its code, which is the stored key.
  if (id_.trimmed().isEmpty()) return false;
  // From two lines up the count is enough, a lone line must pass Validar, and an empty template is
  // refused.
  if (Lineas.size() > 1) return true;
  return Lineas.size() == 1 && Lineas[0].Validar();
}

bool TPlantillas::Registrar() {
  const auto noGrabado = [this]() -> bool {
    Estado = etInactivo;
    Lanzar(1039);
  };
  if (!PuedeGrabar()) return noGrabado();
  // Taken once per save, so the line rows written by GrabarItems share the same time.
  Hora = plat::Now();
  eliminando_ = false;
  try {
    Grabar();
  } catch (const ETarsel &e) {
    // Nothing of this save was written: the stored template is as it was. The save's message
    // goes on with what the failed step raised.
    Estado = etInactivo;
    throw ETarsel(CausaFalla.isEmpty() ? e.Texto() : e.Texto() + QLatin1Char('\n') + CausaFalla, e.Numero());
  }
  Estado = etInactivo;
  modificar_ = true;
  try {
    TPlantillasFrecuentes::Renombrar(ArchivoControl(), id_, Nombre);
  } catch (const ETarsel &) {
    // The template is saved; only the recent templates menu keeps its old name.
  }
  return true;
}

bool TPlantillas::EliminarPlantilla() {
  if (id_.isEmpty()) return false;
  // Without a confirmation handler the answer counts as no, and nothing is deleted.
  if (!ConfirmarEliminacion || !ConfirmarEliminacion(TextoMensaje(2048))) return false;
  eliminando_ = true;
  try {
    Grabar();
  } catch (...) {
    // Must be reset on failure too, or PasosGrabacion would go on handing out the deleting steps.
    eliminando_ = false;
    Estado = etInactivo;
    throw;
  }
  eliminando_ = false;
  try {
    // Needs id_, which NuevaPlantilla clears further down, so the order matters.
    TPlantillasFrecuentes::Quitar(ArchivoControl(), id_);
  } catch (const ETarsel &) {
    // The template is deleted; its entry in the recent menu finds nothing and offers the lookup.
  }
  Estado = etInactivo;
  modificar_ = false;
  NuevaPlantilla();
  return true;
}

// Deleting removes the lines before their header, and saving writes the header before its lines,
// so neither order has line rows standing without a header between steps.
QList<TDocumento::TPaso> TPlantillas::PasosGrabacion() {
  // The counter row is only the lock that orders the saves of the stations; no number is drawn.
  if (eliminando_)
    return {PasoContador(), {"lineas", [this] { return BorrarLineas(); }},
            {"encabezado", [this] { return BorrarEncabezado(); }}};
  return {PasoContador(), {"encabezado", [this] { return GrabarEncabezado(); }},
          {"lineas", [this] { return GrabarItems(); }}};
}

bool TPlantillas::GrabarEncabezado() {
  plat::Table &t = *TablaTransaTemporal;
  const bool existe = BuscarClavePrimaria(&t, {id_, kPLT}, false);
  if (existe ? !EditarRegistro(t) : !AgregarRegistro(t)) return false;
  // Called before the fields are filled because it also brings impuesto_ up to date for the tax
  // field below.
  const double total = TotalItems();
  CampoTabla(t, "Documento").setString(id_);
  CampoTabla(t, "Tipo documento").setString(kPLT);
  CampoTabla(t, "Nombre Cliente").setString(Nombre);
  CampoTabla(t, "Emisión").setDate(Fecha.date());
  CampoTabla(t, "Hora").setTime(plat::Now().time());
  CampoTabla(t, "Total Items").setFloat(total);
  CampoTabla(t, "Impuesto").setFloat(impuesto_);
  CampoTabla(t, "Total Operación").setFloat(TotalOperacion());
  CampoTabla(t, "Status").setString(kRegistrada);
  MarcarAuditoria(t);
  return GrabarRegistro(t);
}

bool TPlantillas::BorrarLineas() {
  plat::Table &t = *TablaItemsTemporal;
  // The key given has no line number, so each lookup finds one more of the template's rows until
  // none is left. A failed delete returns at once, which keeps the loop from finding the same row
  // for ever.
  while (BuscarClavePrimaria(&t, {id_, kPLT}, false))
    if (!EliminarRegistro(t)) return false;
  return true;
}

bool TPlantillas::BorrarEncabezado() {
  plat::Table &t = *TablaTransaTemporal;
  while (BuscarClavePrimaria(&t, {id_, kPLT}, false))
    if (!EliminarRegistro(t)) return false;
  return true;
}

bool TPlantillas::GrabarItems() {
  // The lines are replaced: the old rows go and every grid row is written again, in order.
  if (!BorrarLineas()) return false;
  plat::Table &t = *TablaItemsTemporal;
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemPlantilla &l = Lineas[i];
    if (!AgregarRegistro(t)) return false;
    CampoTabla(t, "Documento").setString(id_);
    CampoTabla(t, "Tipo documento").setString(kPLT);
    // Numbered afresh from 1 on each save: after the second of three lines is removed, the others
    // are stored as 1 and 2.
    CampoTabla(t, "Orden").setInteger(i + 1);
    CampoTabla(t, "Fecha").setDate(Fecha.date());
    CampoTabla(t, "Hora").setTime(Hora.time());
    CampoTabla(t, "Id Producto").setString(l.Codigo);
    CampoTabla(t, "Id Categoría").setString(l.Categoria);
    CampoTabla(t, "Referencia").setString(l.Referencia);
    CampoTabla(t, "Descripción").setString(l.Descripcion);
    CampoTabla(t, "Marca").setString(l.Marca);
    CampoTabla(t, "Unidad").setString(l.Unidad);
    CampoTabla(t, "Precio").setFloat(l.Precio);
    CampoTabla(t, "Cantidad").setFloat(l.Cantidad);
    CampoTabla(t, "Cantidad detallado").setFloat(l.CantidadDetallado);
    // Cantidad was already reduced by the returns when the line was loaded, so a zero here keeps
    // the next load from subtracting them again.
    CampoTabla(t, "Cantidad Devuelta").setFloat(0);
    CampoTabla(t, "Total").setFloat(l.Total);
    CampoTabla(t, "Total Sin Imp.").setFloat(l.TotalSinImpuesto());
    CampoTabla(t, "Impuesto").setFloat(RedondearDosDecimales(l.ImpuestoLinea));
    CampoTabla(t, "Tipo Precio").setString(QString(l.NivelPrecio));
    CampoTabla(t, "Status").setString(kRegistrada);
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
  }
  return true;
}

// ---- The recently used templates ----------------------------------------------------------------

const QString TPlantillasFrecuentes::Seccion = QStringLiteral("Plantillas Frecuentes");

namespace {

// The key is the template's code and the value its name. The order in the file is the order of the
// list, with the latest addition first.
QList<TPlantillaFrecuente> LeerSeccion(const plat::IniDocument &ini) {
  QList<TPlantillaFrecuente> lista;
  for (const QString &clave : ini.keys(TPlantillasFrecuentes::Seccion))
    lista.append({clave, ini.value(TPlantillasFrecuentes::Seccion, clave)});
  return lista;
}

// The section's lines replaced by `lista` in its order; the section keeps its place in the file.
void EscribirSeccion(plat::IniDocument &ini, const QList<TPlantillaFrecuente> &lista) {
  for (const QString &clave : ini.keys(TPlantillasFrecuentes::Seccion)) ini.removeKey(TPlantillasFrecuentes::Seccion, clave);
  for (const TPlantillaFrecuente &p : lista) ini.setValue(TPlantillasFrecuentes::Seccion, p.Codigo, p.Nombre);
}

// A failed update becomes an ETarsel, which Registrar and EliminarPlantilla swallow because their
// table work is already done by then.
void Actualizar(const QString &archivo, const std::function<void(plat::IniDocument &)> &cambio) {
  if (!plat::IniFile::Update(archivo, cambio)) throw ETarsel(TextoMensajeFmt(1102, {archivo}), 1102);
}

}  // namespace

QList<TPlantillaFrecuente> TPlantillasFrecuentes::Leer(const QString &archivo) {
  return LeerSeccion(plat::IniFile::Load(archivo));
}

// True only when the template was added. One already listed keeps its place and name, and codes
// differing only in case count as the same, so abc finds ABC.
bool TPlantillasFrecuentes::Elegida(const QString &archivo, const QString &codigo, const QString &nombre) {
  if (codigo.isEmpty()) return false;
  bool cambiada = false;
  Actualizar(archivo, [&](plat::IniDocument &ini) {
    // Read from the document being updated, so the decision rests on the same content that is then
    // rewritten.
    QList<TPlantillaFrecuente> lista = LeerSeccion(ini);
    for (const TPlantillaFrecuente &p : lista)
      if (p.Codigo.compare(codigo, Qt::CaseInsensitive) == 0) return;
    // Room is made before the new entry goes in front: a list holding kMaximo entries loses its
    // last one and ends at kMaximo again.
    if (lista.size() >= kMaximo) lista.removeLast();
    lista.prepend({codigo, nombre});
    EscribirSeccion(ini, lista);
    cambiada = true;
  });
  return cambiada;
}

void TPlantillasFrecuentes::Renombrar(const QString &archivo, const QString &codigo, const QString &nombre) {
  // Saves an update when the template is not listed. The test is repeated inside the update
  // because the file may have changed in between, and an entry removed meanwhile must not be
  // created again.
  if (plat::IniFile::Read(archivo, Seccion, codigo).isEmpty()) return;
  Actualizar(archivo, [&](plat::IniDocument &ini) {
    if (!ini.value(Seccion, codigo).isEmpty()) ini.setValue(Seccion, codigo, nombre);
  });
}

void TPlantillasFrecuentes::Quitar(const QString &archivo, const QString &codigo) {
  // As in Renombrar, a first look avoids a needless write, and the update checks once more before
  // removing the key.
  if (plat::IniFile::Read(archivo, Seccion, codigo).isEmpty()) return;
  Actualizar(archivo, [&](plat::IniDocument &ini) {
    if (!ini.value(Seccion, codigo).isEmpty()) ini.removeKey(Seccion, codigo);
  });
}
