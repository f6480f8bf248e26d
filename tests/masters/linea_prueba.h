/*
 * Gives a test of TInventarioItem its surroundings: a line whose document-side answers are plain
 * fields, a person whose replies are set beforehand, a logged-in user, and real tables on disk. A
 * test builds DatosInventario, which creates and opens the tables, adds rows through its helpers,
 * and calls Preparar to connect a line to the tables and to Interfaz. What the line then asks
 * arrives at Interfaz, which records the request and answers from its optional fields. The line
 * gets plain pointers, so DatosInventario has to outlive any use the line makes of them.
 */
#pragma once
// A document line as the documents derive it, for driving TInventarioItem without a document:
// the test chooses its stock direction, serial mode, whether prices include tax, and the
// starting price is the maximum price in document currency. The tables live in a temporary
// data folder created from the schema; currencies are rows put straight into TBMONEDA.
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/base/contexto.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/base/esquema.h"
#include "core/base/usuario.h"
#include "masters/inventarioitem.h"

namespace tarsel_test {

class TLineaPrueba : public TInventarioItem {
 public:
  // The fields below already hold their defaults when this body runs, so the first reset sees
  // SinServicios as false. A test that sets it to true needs another Limpiar before
  // PermiteServicios changes.
  explicit TLineaPrueba(QObject *documento = nullptr) : TInventarioItem(documento) { Limpiar(); }
  TInventarioUpdate MovimientoInventario() override { return Movimiento; }
  int ModoSeriales() override { return Modo; }
  bool PrecioIncluyeImpuesto() override { return IncluyeImpuesto; }
  // The maximum price is the start only while VentaAlDetal is false; a retail line starts from
  // PrecioEmpaqueDocumento.
  double PrecioInicial() override { return VentaAlDetal ? PrecioEmpaqueDocumento() : PrecioMaximoDocumento(); }
  void CargarDeLinea(plat::Table &) override {}
  TItemsDocumento ItemsDocumento() override { return Items; }
  TSerialesOrigen SerialesDeOrigen() override { return Origen; }
  QString ProveedorOrigen() override { return Proveedor; }
  // A line that takes no services keeps saying so after every reset.
  void Limpiar() override {
    TInventarioItem::Limpiar();
    // Comes after the base reset, so it overrides whatever that left; with SinServicios false the
    // base's value stands.
    if (SinServicios) PermiteServicios = false;
  }
  bool SinServicios = false;

  // The overrides above read these fields at each call, so a change made in mid-test counts from
  // the next question on.
  TInventarioUpdate Movimiento = iuDescargar;
  int Modo = 41;
  bool IncluyeImpuesto = false;
  TItemsDocumento Items;
  TSerialesOrigen Origen;
  QString Proveedor;
};

// Answers what the line asks of the person, and remembers what it was asked.
class TInterfazPrueba : public TInterfazItem {
 public:
  void Sonido(TSonidoItem s) override { Sonidos << s; }
  bool VerificarFactorCambio(plat::Table *) override {
    ++Verificaciones;
    return true;
  }
  // The request is recorded before the answer is looked at, so a refusal is counted too. On
  // refusal `elegido` keeps the caller's value.
  bool SeleccionarDeposito(const std::array<double, 6> &existencias, int actual, int &elegido) override {
    ++Selecciones;
    ExistenciasOfrecidas = existencias;
    DepositoPreseleccionado = actual;
    if (!Eleccion) return false;
    elegido = *Eleccion;
    return true;
  }
  // With RespuestaSeriales set, `d.Seriales` is written through without a check, so the caller
  // must have supplied it.
  bool CapturarSeriales(TDatosSeriales &d) override {
    Pedidos.append(d);
    if (!RespuestaSeriales) return false;
    *d.Seriales = *RespuestaSeriales;
    return true;
  }
  bool CapturarSerialesCompuesto(TInventarioItem &) override {
    ++PedidosCompuesto;
    return true;
  }
  bool BuscarProducto(plat::Table *, const QString &codigo, const QString &texto, bool porReferencia,
                      QString &elegido) override {
    // One search is one list of three texts: code "A1" with an empty text, by reference, is kept
    // as {"A1", "", "R"}.
    Busquedas.append({codigo, texto, porReferencia ? "R" : "N"});
    if (!Elegido) return false;
    elegido = *Elegido;
    return true;
  }

  void Avisar(const ETarsel &aviso) override { Avisos << aviso.Numero(); }

  QList<TSonidoItem> Sonidos;
  QList<int> Avisos;
  int Verificaciones = 0;
  int Selecciones = 0;
  // No value means the person cancels; a value of 0 is still an answer.
  std::optional<int> Eleccion;
  std::array<double, 6> ExistenciasOfrecidas{};
  int DepositoPreseleccionado = 0;
  QList<TDatosSeriales> Pedidos;
  // An empty list is an answer with no serials, unlike no value, which cancels the capture.
  std::optional<QStringList> RespuestaSeriales;
  int PedidosCompuesto = 0;
  QList<QStringList> Busquedas;
  std::optional<QString> Elegido;
};

// A user whose rights come from an "Opciones" text, installed as the logged-in user while it
// lives.
class UsuarioPrueba : public TUsuario {
 public:
  // The previous user is saved in the initializer, before the body puts this one in its place.
  explicit UsuarioPrueba(const QString &opciones) : anterior_(Contexto().Usuario) {
    opciones_ = opciones;
    conectado_ = true;
    Contexto().Usuario = this;
  }
  // Nested users must end in reverse order. If the outer one went first, the inner one would put
  // back a pointer to a destroyed user.
  ~UsuarioPrueba() override { Contexto().Usuario = anterior_; }

 private:
  TUsuario *anterior_;
};

// The product, currency, parts and serial tables of a temporary data folder, installed as the
// run's data folder while the object lives.
class DatosInventario {
 public:
  DatosInventario();
  ~DatosInventario();
  QString Carpeta() const { return dir_.path(); }
  // A product row: "Id" and the given fields (catalogue names); flags as "T"/"F".
  void Producto(const QString &id, const QVariantMap &campos);
  void Moneda(const QString &id, double factor, bool principal = false, int diasCaducidad = 0);
  void Parte(const QString &compuesto, int linea, const QString &parte, double cantidad,
             const QString &descripcion = QString());
  void Serial(const QString &producto, const QString &serial, int deposito = 1);
  void TransaSerial(const QString &documento, const QString &tipo, int orden, const QString &serial,
                    const QString &producto, const QString &proveedor = QString());
  // The line's tables and person.
  void Preparar(TInventarioItem &linea);

  std::unique_ptr<plat::Table> Inventario, Monedas, Partes, Seriales, TransaSeriales, TransaPartes, Categorias,
      Fotos;
  TInterfazPrueba Interfaz;

 private:
  // Declared before contexto_, so the folder exists before the context is built and is removed
  // only after the context is gone.
  QTemporaryDir dir_;
  TContextoInstalado contexto_;  // the data folder is dir_
};


inline DatosInventario::DatosInventario() {
  contexto_->RutaDatos = dir_.path();
  // `numero` picks the schema definition and `nombre` the table that is opened, so the two must
  // belong together.
  auto crear = [this](std::unique_ptr<plat::Table> &t, int numero, const char *nombre) {
    t = std::make_unique<plat::Table>();
    t->setFolder(dir_.path());
    CrearTablaDesdeEsquema(*t, numero, false);
    t->setTableName(QString::fromUtf8(nombre));
    t->open();
  };
  crear(Inventario, 2985, "TBINVENT");
  crear(Monedas, 2430, "TBMONEDA");
  crear(Partes, 6535, "TBPARTES");
  crear(Seriales, 4055, "TBSERIAL");
  crear(TransaSeriales, 4068, "TRSERIAL");
  crear(TransaPartes, 6580, "TRSERPARTES");
  crear(Categorias, 6630, "TBCATEGO");
  crear(Fotos, 6610, "TBINVFOTO");
  // Producto gives its rows the currency "BS" by default, so that row is there from the start;
  // Monedas must already be open.
  Moneda("BS", 1, true);
}

inline DatosInventario::~DatosInventario() {
  // The tables are closed by hand because dir_ is declared after them and is destroyed first: left
  // to their own destructors, they would still be open while the folder is being deleted.
  for (auto *t : {&Inventario, &Monedas, &Partes, &Seriales, &TransaSeriales, &TransaPartes, &Categorias, &Fotos})
    t->reset();
  plat::Database::Release(dir_.path());
}

inline void DatosInventario::Producto(const QString &id, const QVariantMap &campos) {
  Inventario->append();
  Inventario->field("Id").setString(id);
  Inventario->field("Tipo").setString("P");
  Inventario->field("Moneda").setString("BS");
  Inventario->field(QString::fromUtf8("Descripción")).setString("Producto " + id);
  // Applied after the defaults, so a given field wins: {"Moneda": "USD"} replaces "BS", and a test
  // using it adds the USD row itself. With no fields, "A1" becomes type "P", in BS, described as
  // "Producto A1".
  for (auto i = campos.begin(); i != campos.end(); ++i)
    Inventario->field(NombreCampoAlmacenado(i.key())).setValue(i.value());
  Inventario->post();
}

// Only appends: passing `principal` as true does not clear the flag on the "BS" row.
inline void DatosInventario::Moneda(const QString &id, double factor, bool principal, int diasCaducidad) {
  Monedas->append();
  Monedas->field("Id").setString(id);
  Monedas->field("Nombre").setString("Moneda " + id);
  Monedas->field("Factor cambio").setFloat(factor);
  Monedas->field("Moneda principal").setBoolean(principal);
  Monedas->field(QString::fromUtf8("Días caducidad")).setInteger(diasCaducidad);
  Monedas->post();
}

inline void DatosInventario::Parte(const QString &compuesto, int linea, const QString &parte, double cantidad,
                                   const QString &descripcion) {
  Partes->append();
  Partes->field("Id producto compuesto").setString(compuesto);
  Partes->field("Linea").setInteger(linea);
  Partes->field("Id producto").setString(parte);
  // An empty description is replaced, so part "A1" gets "Parte A1".
  Partes->field(QString::fromUtf8("Descripción")).setString(descripcion.isEmpty() ? "Parte " + parte : descripcion);
  Partes->field("Cantidad").setFloat(cantidad);
  Partes->post();
}

inline void DatosInventario::Serial(const QString &producto, const QString &serial, int deposito) {
  Seriales->append();
  // In this table "Id" holds the product; the serial has its own field. TransaSerial writes the
  // product to "ID Producto" instead.
  Seriales->field("Id").setString(producto);
  Seriales->field("Serial").setString(serial);
  Seriales->field(QString::fromUtf8("Depósito")).setInteger(deposito);
  Seriales->post();
}

inline void DatosInventario::TransaSerial(const QString &documento, const QString &tipo, int orden,
                                          const QString &serial, const QString &producto,
                                          const QString &proveedor) {
  TransaSeriales->append();
  TransaSeriales->field("Documento").setString(documento);
  TransaSeriales->field("Tipo documento").setString(tipo);
  TransaSeriales->field("Proveedor").setString(proveedor);
  TransaSeriales->field("Orden").setInteger(orden);
  TransaSeriales->field("Serial").setString(serial);
  TransaSeriales->field("ID Producto").setString(producto);
  TransaSeriales->post();
}

// Lines prepared from one fixture share its open tables and its Interfaz, so the recorded
// questions add up across them. Categorias and Fotos are not handed over here.
inline void DatosInventario::Preparar(TInventarioItem &linea) {
  linea.TablaInventario = Inventario.get();
  linea.TablaMoneda = Monedas.get();
  linea.TablaPartes = Partes.get();
  linea.TablaSeriales = Seriales.get();
  linea.TablaTransaSeriales = TransaSeriales.get();
  linea.TablaTransaSerialesPartes = TransaPartes.get();
  linea.Interfaz = &Interfaz;
}

}  // namespace tarsel_test
