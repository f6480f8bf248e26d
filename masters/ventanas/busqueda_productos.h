#pragma once
#include <QString>

#include "platform/data/data.h"

// The product lookup every product code box opens: search by name, reference or code, the
// product pane beside the grid. `filtro` (engine filter syntax, may be empty) narrows the
// rows; on a choice `clave` takes the chosen code and the answer is true.
bool BuscarProducto(plat::Table *tabla, const QString &filtro, QString &clave);

class TInformacionForm;
// The lookup window set up on the products of `tabla`: its three searches, its columns, its key
// and the fields its product pane shows. What it starts from, its key and its pane are the
// caller's.
TInformacionForm *VentanaBusquedaProducto(plat::Table *tabla);
