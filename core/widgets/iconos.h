#pragma once
#include <QIcon>
#include <QString>

// The pictures of the menu, the tool bar and the side bar, drawn by the program itself so
// that they look the same on every machine whatever icon theme it has: a coloured tile with
// a white pictogram. An unknown name gives an empty icon.
QIcon IconoTarsel(const QString &nombre);
