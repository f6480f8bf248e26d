#pragma once
// The small helpers several of the sales objects' files use, kept once here.
#include "core/base/tipos.h"

// An amount taken into the extended precision the sales arithmetic works in.
inline long double L(double x) { return static_cast<long double>(x); }

// A cash or a credit invoice (as against a quote, a delivery note or a return).
inline bool EsFactura(TTransacciones t) { return t == FCN || t == FCR; }
