#pragma once
// Small helpers the masters' files (and their windows) share: a catalogue name written in the
// source's UTF-8, the price columns by level, a numbered message raised, a flag column read.
#include <QString>

#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"

// A name written in this source's UTF-8 (accents included), as the catalogue spells it.
inline QString U(const char *s) { return QString::fromUtf8(s); }

// Level -> the price column of a product row (TBINVENT) and of a part row (TBPARTES); the part
// rows have the first four only, the retail unit ("Precio empaque") is the product's.
inline constexpr const char *kPrecios[5] = {"Precio máximo", "Precio oferta", "Precio mayor", "Precio mínimo",
                                            "Precio empaque"};

// Raises message `numero` of the message table.
[[noreturn]] inline void Lanzar(int numero) { throw ETarsel(TextoMensaje(numero), numero); }

// A one-character flag column, true when it starts with "T", "t", "Y" or "y"; names longer
// than the engine keeps are stored cut.
inline bool Bandera(plat::Table &t, const char *campo) {
  const QString v = t.field(NombreCampoAlmacenado(U(campo))).asString();
  return !v.isEmpty() && QStringLiteral("TtYy").contains(v.at(0));
}
