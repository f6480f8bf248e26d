#pragma once
// Field definitions for the small tables the documents' tests make of their own.
#include <QString>

#include "platform/data/data.h"

// A text field `largo` characters long, its name written in the source's UTF-8.
inline plat::FieldDef Texto(const char *nombre, int largo) {
  return {QString::fromUtf8(nombre), plat::FieldType::String, largo};
}
