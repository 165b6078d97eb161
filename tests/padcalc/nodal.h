// A small nodal solver for the tests, written independently of padcalc's analyses: a pad's
// own circuit (balanced pads with both lines, bridged pads with their bridge), node 0 the
// reference, 0-ohm branches joining their nodes; and a pad's figures between terminations.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace nodal {

struct Branch {
  std::string name;  // resistor name, or "" for a termination
  int a, b;
  double ohms;
};

struct Circuit {
  int nodes;
  std::vector<Branch> branches;
  int in_hi, in_lo, out_hi, out_lo;
};

struct Solution {
  std::vector<double> v;  // node voltages
};

inline int root(std::vector<int>& parent, int n) {
  while (parent[n] != n) n = parent[n] = parent[parent[n]];
  return n;
}

// Gauss-Jordan elimination with partial pivoting of the unknowns' rows [G | b]: each row left
// with its own unknown alone, its value g[i][unknowns] / g[i][i].
inline void eliminate(std::vector<std::vector<double>>& g, int unknowns) {
  for (int col = 0; col < unknowns; ++col) {
    int pivot = col;
    for (int r = col + 1; r < unknowns; ++r)
      if (std::fabs(g[r][col]) > std::fabs(g[pivot][col])) pivot = r;
    std::swap(g[col], g[pivot]);
    for (int r = 0; r < unknowns; ++r) {
      if (r == col) continue;
      const double f = g[r][col] / g[col][col];
      for (int k = col; k <= unknowns; ++k) g[r][k] -= f * g[col][k];
    }
  }
}

// Node voltages with a current of 1 A driven into node p and out of node n.
inline Solution solve(const Circuit& c, const std::vector<Branch>& extra, int p, int n) {
  std::vector<Branch> all = c.branches;
  all.insert(all.end(), extra.begin(), extra.end());
  std::vector<int> parent(c.nodes);
  std::iota(parent.begin(), parent.end(), 0);
  for (const Branch& b : all)
    if (b.ohms == 0.0) {
      const int ra = root(parent, b.a), rb = root(parent, b.b);
      parent[std::max(ra, rb)] = std::min(ra, rb);  // the reference keeps index 0
    }
  // Unknowns: the representative nodes other than the reference.
  std::vector<int> index(c.nodes, -1);
  int unknowns = 0;
  for (int i = 1; i < c.nodes; ++i)
    if (root(parent, i) == i) index[i] = unknowns++;
  std::vector<std::vector<double>> g(unknowns, std::vector<double>(unknowns + 1, 0.0));
  const auto stamp = [&](int i, int j, double value) {
    if (index[i] >= 0 && index[j] >= 0) g[index[i]][index[j]] += value;
  };
  for (const Branch& b : all) {
    if (b.ohms == 0.0) continue;
    const int ra = root(parent, b.a), rb = root(parent, b.b);
    stamp(ra, ra, 1.0 / b.ohms);
    stamp(rb, rb, 1.0 / b.ohms);
    stamp(ra, rb, -1.0 / b.ohms);
    stamp(rb, ra, -1.0 / b.ohms);
  }
  if (index[root(parent, p)] >= 0) g[index[root(parent, p)]][unknowns] += 1.0;
  if (index[root(parent, n)] >= 0) g[index[root(parent, n)]][unknowns] -= 1.0;
  eliminate(g, unknowns);
  Solution s;
  s.v.assign(c.nodes, 0.0);
  for (int i = 0; i < c.nodes; ++i) {
    const int r = root(parent, i);
    if (index[r] >= 0) s.v[i] = g[index[r]][unknowns] / g[index[r]][index[r]];
  }
  return s;
}

// The pad loaded by load_ohms with 1 A into its input, and driven at its output with the
// input closed by source_ohms.
struct Nodal {
  double zin_ohms, zout_ohms;  // presented at the input and at the output
  double p_in, p_load;         // for 1 A into the input
  double v_in, v_load, i_load;
  std::map<std::string, double> p;  // per resistor, for 1 A into the input
};

inline Nodal evaluate(const Circuit& c, double source_ohms, double load_ohms) {
  Nodal out;
  const Solution fwd = solve(c, {{"", c.out_hi, c.out_lo, load_ohms}}, c.in_hi, c.in_lo);
  const auto across = [&](const Solution& s, int a, int b) { return s.v[a] - s.v[b]; };
  out.zin_ohms = across(fwd, c.in_hi, c.in_lo);
  out.v_in = out.zin_ohms;
  out.p_in = out.zin_ohms * 1.0;
  out.v_load = across(fwd, c.out_hi, c.out_lo);
  out.i_load = out.v_load / load_ohms;
  out.p_load = out.v_load * out.v_load / load_ohms;
  for (const Branch& b : c.branches) {
    if (b.name.empty()) continue;
    const double v = across(fwd, b.a, b.b);
    out.p[b.name] = b.ohms == 0.0 ? 0.0 : v * v / b.ohms;
  }
  const Solution back = solve(c, {{"", c.in_hi, c.in_lo, source_ohms}}, c.out_hi, c.out_lo);
  out.zout_ohms = across(back, c.out_hi, c.out_lo);
  return out;
}

// The bridged-T pad (balanced: the bridged-H) as drawn, from its R1 to R4, with node 0 the
// input's lower terminal.
inline Circuit bridged_pad(bool balanced, const std::array<double, 4>& r) {
  if (!balanced)  // in 1, out 2, tee middle 3, common line 0
    return {4, {{"R1", 1, 3, r[0]}, {"R2", 3, 2, r[1]}, {"R3", 3, 0, r[2]}, {"R4", 1, 2, r[3]}},
            1, 0,
            2, 0};
  // upper line: in 1, middle 2, out 3; lower line: in 0, middle 4, out 5
  return {6,
          {{"R1", 1, 2, r[0]},
           {"R2", 2, 3, r[1]},
           {"R1b", 0, 4, r[0]},
           {"R2b", 4, 5, r[1]},
           {"R3", 2, 4, r[2]},
           {"R4", 1, 3, r[3]},
           {"R4b", 0, 5, r[3]}},
          1,
          0,
          3,
          5};
}

// Power-wave S-parameters of the circuit as a two-port, port 1 (in) referenced to z1_ohms and
// port 2 (out) to z2_ohms: each port driven in turn by an EMF of 1 V behind its reference (a
// current of 1/z into the reference across the port), the other port closed by its own.
struct SMatrix {
  double s11, s21, s12, s22;
};

inline SMatrix s_matrix(const Circuit& c, double z1_ohms, double z2_ohms) {
  const std::vector<Branch> terminations = {{"", c.in_hi, c.in_lo, z1_ohms},
                                            {"", c.out_hi, c.out_lo, z2_ohms}};
  // The port voltages for 1 A driven into one port, scaled to the current 1/z of a 1 V EMF.
  const auto port_voltages = [&](int p, int n, double z_ohms) {
    const Solution s = solve(c, terminations, p, n);
    return std::pair{(s.v[c.in_hi] - s.v[c.in_lo]) / z_ohms,
                     (s.v[c.out_hi] - s.v[c.out_lo]) / z_ohms};
  };
  // b = (V - z I) / (2 sqrt(z)) and a = (V + z I) / (2 sqrt(z)) at each port.
  const auto [v1_fwd, v2_fwd] = port_voltages(c.in_hi, c.in_lo, z1_ohms);
  const auto [v1_back, v2_back] = port_voltages(c.out_hi, c.out_lo, z2_ohms);
  const double root = std::sqrt(z1_ohms / z2_ohms);
  return {2.0 * v1_fwd - 1.0, 2.0 * v2_fwd * root, 2.0 * v1_back / root, 2.0 * v2_back - 1.0};
}

}  // namespace nodal
