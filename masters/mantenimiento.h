#pragma once
// What every master (salespersons, categories, currencies, and later customers, providers and
// products) does with its one record: load it by code, check the rights and the required
// fields, save it in one transaction, delete it when nothing uses it, remember the last new
// code in "control.ini", and give the lookup and the statistics grid what they show.
//
// A master derives from TMantenimiento and gives its definition and three hooks:
//
//   class TMntXyz : public TMantenimiento {
//    public:
//     explicit TMntXyz(QObject *owner = nullptr) : TMantenimiento(Definicion(), owner) { Limpiar(true); }
//     QString Nombre;                              // the fields, as the form reads and writes them
//    protected:
//     void LimpiarCampos() override;               // defaults of a new record
//     void ObtenerDatos() override;                // current row -> fields
//     void EscribirCampos(plat::Table &t) override;// fields -> row being edited (no "Id")
//     void VerificarEliminable() override;         // throws ETarsel while other rows use it
//   };
//
// Broken rules and failed saves raise ETarsel (message number and text); the object never
// shows anything: the form catches and shows. Nothing here includes a widget.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "core/base/excepciones.h"
#include "platform/data/data.h"

// The fixed facts of one master.
struct TDefinicionMaestro {
  QString tabla;                  // "TBVENDED"
  QString seccion;                // "control.ini" section of the last code: "VENDEDOR"
  QString clave;                  // its key: "UCOD_VEN"
  QString palabra;                // caption word after Limpiar: "Vendedor"
  int ultimoCampoDetalle = 1;     // the lookup's details dialog lists fields 0..this
  bool textoObligatorioLiteral = false;  // the categories' own text instead of message 2049
  QString tablaEstadisticas;      // "EVENDED"; empty: the master has no statistics page
  QString indiceEstadisticas;     // "Vendedor_Periodo_"
  int mensajeEnUso = 0;           // raised (with the code) while other rows still use the record
  int primerCampoEstadisticas = 2;  // the first figure of the statistics table
};

// What the lookup window needs to browse a master (the form runs it).
struct TBusquedaMaestro {
  plat::Table *tabla = nullptr;
  int campoClave = 0;
  QList<int> columnas{0, 1};
  QStringList titulos{QStringLiteral("Nombre"), QStringLiteral("Código")};
  QStringList indices{QStringLiteral("Nombre_"), QString()};
  int primerCampoDetalle = 0;
  int ultimoCampoDetalle = 1;
};

// The statistics grid of one code: cells by column and row (column 0 holds the captions,
// row 0 the periods, the last column the totals). Not visible when the code has no rows.
struct TEstadisticas {
  bool visible = false;
  int columnas = 0;
  int filas = 0;
  QVector<QStringList> celdas;  // celdas[columna][fila]
  QString Celda(int columna, int fila) const {
    return columna < celdas.size() && fila < celdas[columna].size() ? celdas[columna][fila] : QString();
  }
};

// The statistics of `codigo` in an open statistics table (the master's code in field 1, the
// period "MMYYYY" in field 0, the figures from field 2 on).
TEstadisticas CalcularEstadisticas(plat::Table &tabla, const QString &indice, const QString &codigo,
                                   int primerCampo = 2);

// Where a master's records are and who is working. Filled from the run's configuration by
// default (see EntornoActual); tests may build their own.
struct TEntornoMaestro {
  QString carpetaDatos;
  QString archivoControl;
  std::function<bool()> puedeAgregar, puedeModificar, puedeEliminar;
};
TEntornoMaestro EntornoActual();

class TMantenimiento : public QObject {
  Q_OBJECT
 public:
  TMantenimiento(const TDefinicionMaestro &definicion, QObject *owner = nullptr);
  ~TMantenimiento() override;

  // Opens the master's tables (and the statistics table, on first use). A table that cannot be
  // opened raises ETarsel with the engine's message (512-524, 1102). The tables refuse a text
  // longer than its field (counted in characters): a save raises 2534 with the field, its size
  // and the text's length, and writes nothing.
  virtual void AbrirTablas();

  // Loads the record of the code, or prepares a new one. An empty code raises 1096, a code
  // longer than the code field 2534; a new code when the user may not add raises 1095
  // (Modificar is false by then). The code is kept even when a check fails.
  void SetId(const QString &codigo);
  const QString &Id() const { return id_; }
  // The code as the lookup chose it, without loading (leaving the code box loads it).
  void AsignarIdSinCargar(const QString &codigo) { id_ = codigo; }
  bool Modificar() const { return modificar_; }
  const QString &UltimoID() const { return ultimoId_; }
  // The caption Limpiar left: "<word>  [ Ultimo Código -> <last code> ]".
  const QString &Titulo() const { return titulo_; }
  const TDefinicionMaestro &Definicion() const { return def_; }
  plat::Table *Tabla() const { return tabla_.get(); }

  // Empties the fields (and the code when asked), rereads the last code and the caption.
  void Limpiar(bool conCodigo);
  // Checks, saves in one transaction, records a new code in "control.ini" and clears the
  // fields. A broken rule or a failed save raises ETarsel and leaves the object as it was, so
  // that nothing typed is lost and a retry saves the same values.
  virtual bool Registrar();
  // Writes the fields into the table in one transaction. When the record cannot be locked or
  // appended, or the save fails, nothing is written and ETarsel carries the failure's own text.
  void GuardarDatos();
  // Deletes the record of the current code (the form has asked the user first). Refuses with
  // ETarsel when the user may not delete or other rows still use the record. True when a
  // record was deleted; false when the code is not in the table.
  bool Eliminar();

  // The name checked by Registrar (every master has one).
  virtual QString NombreObligatorio() const = 0;

  // The lookup. The form installs how the lookup window runs; BrowseMaestro runs it and puts
  // the chosen key into Id (without loading). False when nothing was chosen.
  TBusquedaMaestro Busqueda() const;
  std::function<bool(const TBusquedaMaestro &, QString &clave)> EjecutarBusqueda;
  bool BrowseMaestro();

  // The statistics grid of the current code (nothing when the master has none).
  TEstadisticas Estadisticas();

  // Who and where; EntornoActual() unless a test sets another before AbrirTablas.
  TEntornoMaestro Entorno;
  // The user's rights as this master sees them.
  bool PuedeAgregar() const { return Entorno.puedeAgregar && Entorno.puedeAgregar(); }
  bool PuedeModificar() const { return Entorno.puedeModificar && Entorno.puedeModificar(); }
  bool PuedeEliminar() const { return Entorno.puedeEliminar && Entorno.puedeEliminar(); }

 signals:
  // Limpiar set a new caption.
  void TituloCambiado(const QString &titulo);

 public:

  // Whether a table of the data folder has a row whose `campo` equals `valor` (tables that do
  // not exist hold none).
  bool Usado(const QString &tabla, const QString &campo, const QString &valor) const;

 protected:
  virtual void LimpiarCampos() = 0;
  virtual void ObtenerDatos() = 0;
  virtual void EscribirCampos(plat::Table &tabla) = 0;
  virtual void VerificarEliminable() {}
  // Runs inside the deletion's transaction after the record is gone: the rows that hang on it.
  virtual void DespuesDeEliminarRegistro() {}
  // Runs inside the save's transaction after the record was posted: further rows the save
  // must change (the currencies' main flag). Throws to undo the whole save.
  virtual void DespuesDeGrabar(bool nuevo) { (void)nuevo; }
  // After a successful Registrar, before the fields are cleared.
  virtual void DespuesDeRegistrar() {}
  // Opens a further table of the master in the data folder (no-op when open); raises ETarsel
  // with the engine's message like AbrirTablas.
  void AbrirTablaMaestro(plat::Table &tabla, const QString &nombre, const QString &indice = QString()) const;
  // Stamps and posts the row being edited; throws ETarsel 1031 when the post fails.
  static void Grabar(plat::Table &tabla);
  // Posts the row being edited as it is, keeping who changed it last (a side effect of
  // another record's save is not that user's change); throws ETarsel 1031 when the post fails.
  static void GrabarSinMarca(plat::Table &tabla);
  // The message raised when other rows still use the record: the master's text with the code.
  [[noreturn]] void RechazarEnUso() const;

 private:
  void Deshacer(plat::Table &t);
  TDefinicionMaestro def_;
  std::unique_ptr<plat::Table> tabla_;
  std::unique_ptr<plat::Table> estadisticas_;
  QString id_;
  bool modificar_ = true;
  QString ultimoId_;
  QString titulo_;
};
