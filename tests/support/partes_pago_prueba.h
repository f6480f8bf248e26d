#pragma once
// The parts of a payment no drawer holds, each with the message that refuses it: -5 as a cashier
// types it (a minus before the amount), a cent below zero, what an expression or a caller can
// hand over (not a number, infinite either way) and an amount beyond the largest one.
#include <limits>

namespace tarsel_test {

struct TParteMala {
  double Valor;
  int Mensaje;
};

inline constexpr TParteMala kPartesMalas[] = {{-5, 2532},
                                              {-0.01, 2532},
                                              {std::numeric_limits<double>::quiet_NaN(), 2535},
                                              {std::numeric_limits<double>::infinity(), 2535},
                                              {-std::numeric_limits<double>::infinity(), 2535},
                                              {1e13, 2533}};

}  // namespace tarsel_test
