// The tests' nodal solver driven as a volume control is: a source's EMF of 1 V behind its
// resistance at the input, the load (if any) across the output, every node voltage solved
// with the reference and the EMF's node held.
#pragma once

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "nodal.h"

namespace nodal {

// The voltage across the output.
inline double driven_output(const Circuit& c, double source_ohms, std::optional<double> load_ohms) {
  const int emf = c.nodes;
  std::vector<Branch> all = c.branches;
  all.push_back({"", emf, c.in_hi, source_ohms});
  if (load_ohms) all.push_back({"", c.out_hi, c.out_lo, *load_ohms});
  const int n = c.nodes + 1;
  std::vector<int> parent(n);
  for (int i = 0; i < n; ++i) parent[i] = i;
  for (const Branch& b : all)
    if (b.ohms == 0.0) {
      const int ra = root(parent, b.a), rb = root(parent, b.b);
      parent[std::max(ra, rb)] = std::min(ra, rb);
    }
  const int ground = root(parent, c.in_lo), source = root(parent, emf);
  std::vector<int> index(n, -1);
  int unknowns = 0;
  for (int i = 0; i < n; ++i)
    if (root(parent, i) == i && i != ground && i != source) index[i] = unknowns++;
  std::vector<std::vector<double>> g(unknowns, std::vector<double>(unknowns + 1, 0.0));
  const auto fixed = [&](int r) { return r == source ? 1.0 : 0.0; };
  for (const Branch& b : all) {
    if (b.ohms == 0.0 || std::isinf(b.ohms)) continue;
    const int ra = root(parent, b.a), rb = root(parent, b.b);
    const double y = 1.0 / b.ohms;
    for (auto [p, q] : {std::pair{ra, rb}, std::pair{rb, ra}}) {
      if (index[p] < 0) continue;
      g[index[p]][index[p]] += y;
      if (index[q] >= 0) {
        g[index[p]][index[q]] -= y;
      } else {
        g[index[p]][unknowns] += y * fixed(q);
      }
    }
  }
  eliminate(g, unknowns);
  const auto voltage = [&](int node) {
    const int r = root(parent, node);
    return index[r] < 0 ? fixed(r) : g[index[r]][unknowns] / g[index[r]][index[r]];
  };
  return voltage(c.out_hi) - voltage(c.out_lo);
}

}  // namespace nodal
