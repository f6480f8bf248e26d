#pragma once
// The same parts played in every order: the tests that show a document's returns give back the
// same whichever of them comes first.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace tarsel_test {

// Every order of `n` parts, each as the parts' indexes in turn; the first is the order given.
inline std::vector<std::vector<int>> TodosLosOrdenes(std::size_t n) {
  std::vector<int> orden(n);
  for (std::size_t i = 0; i < n; ++i) orden[i] = static_cast<int>(i);
  std::vector<std::vector<int>> r;
  do r.push_back(orden);
  while (std::next_permutation(orden.begin(), orden.end()));
  return r;
}

// An order as a trace names it: "2,0,1".
inline std::string NombreDeOrden(const std::vector<int> &orden) {
  std::string r;
  for (int i : orden) r += (r.empty() ? "" : ",") + std::to_string(i);
  return r;
}

}  // namespace tarsel_test
