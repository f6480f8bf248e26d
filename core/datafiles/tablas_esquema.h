#pragma once
// The tables of the schema catalogue as the data engine builds them, and their default rows.
#include <QString>

#include "core/base/esquema.h"
#include "platform/data/data.h"

// The engine's definition of a catalogue table: field names as the table stores them (cut to
// 25 characters), types, sizes and indexes.
plat::TableDef DefinicionMotor(const TDefinicionTabla &tabla);

// (Re)creates one table from its catalogue group in the table object's folder (the data folder
// when it has none yet); an existing table of that name is replaced and its rows are lost. With
// `copiar` the same empty table is also created in the pristine-copies folder. Nothing happens
// for a number without an entry. Raises on failure.
void CrearTablaDesdeEsquema(plat::Table &tabla, int numero, bool copiar);

// Appends the default rows of a master table (nothing for other tables); a row that cannot be
// appended is skipped.
void AgregarRegistrosPredeterminados(plat::Table &tabla);

// True when the data folder holds any table.
bool ExistenArchivosDatos(const QString &carpeta);

// Creates every table of creation list `modo` (1: all working tables, 2: counters, statistics,
// serials and transactions) in the data and pristine-copies folders, with the default rows of
// the masters and the counter row, under the progress window; asks nothing. True when the whole
// list was created.
bool CrearTablasLista(int modo);

// True when the table has default rows (the masters).
bool TieneRegistrosPredeterminados(const QString &tabla);
