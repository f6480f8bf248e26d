#pragma once
#include <QList>
#include <QString>

// The catalogue of the eleven document print formats a user may redesign: one line of text per
// id, cut with ExtraerToken. Header lines (8000 to 8200, step 20) give code, name, description
// and the id lists of the format's sections, data sets and bands; the other ids hold data-set,
// band, page, section and element lines. Nothing writes it.

// The line of an id; empty for an id the catalogue does not hold.
QString CatalogoFormatos(int id);
// Every id of the catalogue, ascending.
QList<int> IdsCatalogoFormatos();
// The header ids of the eleven formats, in catalogue order (8000, 8020, ... 8200).
QList<int> IdsFormatos();
