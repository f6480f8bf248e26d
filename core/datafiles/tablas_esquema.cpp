/*
 * Turns numbered catalogue entries into tables on disk and gives them their first rows.
 * CrearTablasLista walks a creation list with a single plat::Table: for each number
 * CrearTablaDesdeEsquema translates the entry through DefinicionMotor and creates it in RutaDatos
 * and again, empty, in RutaOriginal. For list 1 the default rows then go into the data table
 * alone, and the counter row follows once the whole list is done. A table that cannot be created,
 * or opened for its defaults, stops the list with the earlier tables left in place, while a
 * default row or counter row that fails is passed over.
 */
#include "core/datafiles/tablas_esquema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "core/widgets/progreso.h"

namespace {

// The switch has no default, so a compiler can warn when a new TTipoCampo is not handled.
// Desconocido would come out as String, but DefinicionMotor refuses it before calling here.
plat::FieldType TipoMotor(TTipoCampo tipo) {
  switch (tipo) {
    case TTipoCampo::String: return plat::FieldType::String;
    case TTipoCampo::Float: return plat::FieldType::Float;
    case TTipoCampo::Date: return plat::FieldType::Date;
    case TTipoCampo::Time: return plat::FieldType::Time;
    case TTipoCampo::Smallint: return plat::FieldType::SmallInt;
    case TTipoCampo::Integer: return plat::FieldType::Integer;
    case TTipoCampo::Boolean: return plat::FieldType::Boolean;
    case TTipoCampo::AutoInc: return plat::FieldType::AutoInc;
    case TTipoCampo::Graphic: return plat::FieldType::Graphic;
    case TTipoCampo::Desconocido: break;
  }
  return plat::FieldType::String;
}

// A row: field name -> value; every other number is 0 and every other text empty.
using Fila = QList<QPair<const char *, QVariant>>;

// The name must match exactly, without an extension. An empty list means the table has no
// defaults, which is what TieneRegistrosPredeterminados tests.
QList<Fila> FilasPredeterminadas(const QString &tabla) {
  const QDate d1999_09_30(1999, 9, 30), d1999_09_19(1999, 9, 19);
  if (tabla == QLatin1String("TBMONEDA"))
    return {
        {{"Id", "01"}, {"Nombre", "BOLIVAR"}, {"Notas", "Moneda nacional"}, {"Factor cambio", 1.0},
         {"Días caducidad", 0}, {"Proximo cambio", d1999_09_30}, {"Moneda principal", true}},
        {{"Id", "02"}, {"Nombre", "DOLAR AMERICANO"}, {"Notas", "Moneda extranjera"}, {"Factor cambio", 630.0},
         {"Días caducidad", 1}, {"Proximo cambio", d1999_09_19}, {"Moneda principal", false}},
        {{"Id", "03"}, {"Nombre", "EURO"}, {"Notas", "Moneda extranjera"}, {"Factor cambio", 1.0},
         {"Días caducidad", 1}, {"Proximo cambio", d1999_09_19}, {"Moneda principal", false}},
    };
  if (tabla == QLatin1String("TBCATCLI")) return {{{"Id", "01"}, {"Nombre", "GENERAL"}}};
  if (tabla == QLatin1String("TBCLIENT")) {
    // Appended after each client's own values. Pairs are applied in order, so a field named in
    // both places would end with the value from here.
    const Fila comun = {{"Categoría", "01"}, {"Tipo de precio", "1"}, {"Aceptar cheque", "T"},
                        {"Requiere Clave", false}};
    return {
        Fila{{"Id", "01"}, {"Nombre", "EVENTUAL CONTRIBUYENTE"}, {"Denominación fiscal", "CN"},
             {"Editar datos fiscales", "T"}} + comun,
        Fila{{"Id", "02"}, {"Nombre", "CONTADO CONTRIBUYENTE"}, {"Denominación fiscal", "CN"},
             {"Editar datos fiscales", "F"}} + comun,
        Fila{{"Id", "03"}, {"Nombre", "CONTADO NO CONTRIBUYENTE"}, {"Denominación fiscal", "NC"},
             {"Editar datos fiscales", "F"}} + comun,
    };
  }
  if (tabla == QLatin1String("TBCATEGO")) return {{{"Id", "001"}, {"Nombre", "GENERAL"}, {"Tipo comisión", "0"}}};
  if (tabla == QLatin1String("TBPROVEE"))
    return {{{"Id", "001"}, {"Nombre", "GENERAL"}, {"Denominación fiscal", "NA"}}};
  if (tabla == QLatin1String("TBVENDED"))
    return {{{"Id", "01"}, {"Nombre", "DIRECTO"}, {"Comisión Por Precios", true}}};
  return {};
}

// AutoInc is left out on purpose: the engine numbers those fields, so the defaults must not write
// 0 into them.
bool EsNumero(plat::FieldType t) {
  return t == plat::FieldType::Float || t == plat::FieldType::Integer || t == plat::FieldType::SmallInt;
}

// Expects a TBCONTAD just created: it appends without looking, so calling it on a filled table
// would add a second row.
void AgregarFilaContador(const QString &carpeta) {
  try {
    plat::Table contador;
    if (!AbrirTabla(contador, carpeta, QStringLiteral("TBCONTAD"), QString())) return;
    contador.append();
    // Goes by position, so the order of the fields in the catalogue decides which ones start at 1;
    // those from index 15 on stay null.
    for (int i = 0; i < 15; ++i) contador.field(i).setInteger(1);
    contador.post();
    contador.close();
  } catch (const std::exception &) {
    // Without the row the first document save reports the problem.
  }
}

}  // namespace

bool TieneRegistrosPredeterminados(const QString &tabla) { return !FilasPredeterminadas(tabla).isEmpty(); }

plat::TableDef DefinicionMotor(const TDefinicionTabla &tabla) {
  plat::TableDef def;
  def.name = tabla.Nombre;
  for (const TDefinicionCampo &c : tabla.Campos) {
    // Stops here because TipoMotor would quietly turn the unknown type into text. No table has
    // been created from this entry yet.
    if (c.Tipo == TTipoCampo::Desconocido)
      throw ETarsel(QStringLiteral("Tipo de campo desconocido [") + tabla.Nombre + QLatin1Char('.') + c.Nombre +
                    QLatin1Char(']'));
    def.fields.append({NombreCampoAlmacenado(c.Nombre), TipoMotor(c.Tipo), c.Tamano});
  }
  for (const TDefinicionIndice &x : tabla.Indices) {
    QStringList campos;
    // Index fields go through the same name conversion as the fields above. Otherwise an index on
    // a long name, stored cut to 25 characters, would refer to a field that the table does not
    // have.
    for (const QString &campo : x.Campos) campos << NombreCampoAlmacenado(campo);
    def.indexes.append({x.Nombre, campos, unsigned(x.Opciones)});
  }
  return def;
}

// Leaves tabla closed and pointing at the new table, ready for the caller to open. The folder it
// works in must already exist; only RutaOriginal is made here.
void CrearTablaDesdeEsquema(plat::Table &tabla, int numero, bool copiar) {
  const auto definicion = DefinicionTabla(numero);
  // An unknown number is not an error: tabla keeps its folder, name and state.
  if (!definicion) return;
  tabla.close();
  if (tabla.folder().isEmpty()) tabla.setFolder(Contexto().RutaDatos);
  tabla.setTableName(definicion->Nombre);
  // Built before anything is written, so an entry with an unknown field type creates neither the
  // table nor its copy.
  const plat::TableDef def = DefinicionMotor(*definicion);
  plat::Database::CreateTable(tabla.folder(), def);
  if (copiar) {
    QDir().mkpath(Contexto().RutaOriginal);
    plat::Database::CreateTable(Contexto().RutaOriginal, def);
  }
}

// Needs tabla open. Each row has its own try, so one that fails is dropped and the following ones
// are still added.
void AgregarRegistrosPredeterminados(plat::Table &tabla) {
  const QList<Fila> filas = FilasPredeterminadas(tabla.tableName());
  for (const Fila &fila : filas) {
    try {
      tabla.append();
      // Zeros go in first and the row's values over them: the dollar's "Factor cambio" is 0 for a
      // moment and then 630. The other way round the defaults would be wiped.
      for (int i = 0; i < tabla.fieldCount(); ++i)
        if (EsNumero(tabla.field(i).type())) tabla.field(i).setInteger(0);
      // The names are UTF-8 literals with accents, as in "Días caducidad", and must be decoded as
      // such to match the fields.
      for (const auto &[campo, valor] : fila) tabla.field(QString::fromUtf8(campo)).setValue(valor);
      // Every table with defaults needs Usuario and Modificado; without either of them the whole
      // row would fail and be dropped.
      tabla.field(QStringLiteral("Usuario")).setString(QStringLiteral("Sin Usuario"));
      tabla.field(QStringLiteral("Modificado")).setDate(QDate(1999, 9, 18));
      tabla.post();
    } catch (const std::exception &) {
      // A row left half entered would get in the way of the next append. The state is checked
      // because append itself may be what failed.
      if (tabla.state() == plat::Table::State::Insert || tabla.state() == plat::Table::State::Edit) tabla.cancel();
    }
  }
}

bool ExistenArchivosDatos(const QString &carpeta) {
  // A folder without a database, or a database without tables, counts as no data, and creation
  // goes ahead without questions.
  if (carpeta.isEmpty() || !plat::Database::Exists(carpeta)) return false;
  try {
    return !plat::Database::TableNames(carpeta).isEmpty();
  } catch (const std::exception &) {
    return true;  // a file that cannot be read is still somebody's data
  }
}


bool CrearTablasLista(int modo) {
  if (Contexto().RutaDatos.isEmpty() || Contexto().RutaOriginal.isEmpty()) return false;  // never against an unknown folder
  if (ListaCreacion(modo).isEmpty()) return false;
  auto ventana = std::make_unique<TStatusForm>();
  ventana->Label1->setText(QStringLiteral("Creando archivos de Datos. Por favor, espere..."));
  plat::Table tabla;
  QDir().mkpath(Contexto().RutaDatos);
  QDir().mkpath(Contexto().RutaOriginal);
  ventana->show();
  const QList<int> &lista = ListaCreacion(modo);
  ventana->Progreso->setMaximum(int(lista.size()));
  bool creada = true;
  for (int numero : lista) {
    try {
      // Set for each table, so the list goes to RutaDatos whatever folder tabla held before.
      tabla.setFolder(Contexto().RutaDatos);
      CrearTablaDesdeEsquema(tabla, numero, true);
    } catch (const std::exception &) {
      creada = false;
      break;
    }
    // Uses the name that CrearTablaDesdeEsquema has just left in tabla. The defaults are added
    // after the copy was made, which keeps the copy empty.
    if (modo == 1 && TieneRegistrosPredeterminados(tabla.tableName())) {
      try {
        tabla.open();
        AgregarRegistrosPredeterminados(tabla);
      } catch (const std::exception &e) {
        // A table just made that cannot be opened is a creation that failed.
        qWarning("%s", e.what());
        tabla.close();
        creada = false;
        break;
      }
      tabla.close();
    }
    // One step per finished table, so the bar reaches its maximum only when the whole list
    // succeeds. Handling events here lets the window repaint during the loop.
    ventana->Progreso->setValue(ventana->Progreso->value() + 1);
    QCoreApplication::processEvents();
  }
  // Waits for the end of the list so that TBCONTAD exists wherever it stands in it. A failure here
  // does not change the result.
  if (creada) AgregarFilaContador(Contexto().RutaDatos);
  // The window is destroyed first and pending events handled after, so that it is gone from the
  // screen before the caller goes on.
  ventana.reset();
  QCoreApplication::processEvents();
  return creada;
}
