#pragma once

#include "core/datafiles/tablas_esquema.h"

// Creates every table of creation list `modo` (1: all working tables, 2: counters, statistics,
// serials and transactions) with the default rows of the masters and the counter row. When the
// data folder already holds tables it first asks whether to upgrade them instead (messages 1191
// and 1127). True when the whole list was created.
bool CrearArchivosDatos(int modo);
