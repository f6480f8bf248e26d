#pragma once
// What several of the sales objects' tests compare amounts with.

namespace tarsel_test {

// Amounts stored to the cent agree when they are within half a cent.
inline constexpr double kCentavo = 0.005;

// One amount read back with SQL and the value worked out by hand.
struct Monto {
  const char *sql;
  double esperado;
};

}  // namespace tarsel_test
