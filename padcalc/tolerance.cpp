#include "padcalc/tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "padcalc/netlist.h"

namespace padcalc {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Joins the nodes that 0-ohm parts connect; each node maps to the lowest index of its group.
class NodeGroups {
 public:
  explicit NodeGroups(std::size_t nodes) : parent_(nodes) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int root(int n) {
    while (parent_[static_cast<std::size_t>(n)] != n) {
      auto& p = parent_[static_cast<std::size_t>(n)];
      p = parent_[static_cast<std::size_t>(p)];
      n = p;
    }
    return n;
  }
  void join(int a, int b) {
    const int ra = root(a), rb = root(b);
    parent_[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
  }

 private:
  std::vector<int> parent_;
};

// Node voltages, relative to node `sink`, with 1 A driven into node `source` and out of `sink`.
std::vector<double> solve_nodes(std::size_t node_count, const std::vector<Part>& parts, int source,
                                int sink) {
  NodeGroups groups(node_count);
  for (const Part& p : parts)
    if (p.ohms == 0.0) groups.join(p.a, p.b);
  const int reference = groups.root(sink);
  // One unknown per group other than the reference's.
  std::vector<int> unknown(node_count, -1);
  std::size_t n = 0;
  for (std::size_t i = 0; i < node_count; ++i) {
    const int r = groups.root(static_cast<int>(i));
    if (r == static_cast<int>(i) && r != reference) unknown[i] = static_cast<int>(n++);
  }
  const auto index = [&](int node) { return unknown[static_cast<std::size_t>(groups.root(node))]; };

  // The conductance matrix with the driven current as its last column.
  std::vector<std::vector<double>> g(n, std::vector<double>(n + 1, 0.0));
  const auto stamp = [&](int i, int j, double value) {
    if (i >= 0 && j >= 0) g[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += value;
  };
  for (const Part& p : parts) {
    if (p.ohms == 0.0) continue;
    const int a = index(p.a), b = index(p.b);
    stamp(a, a, 1.0 / p.ohms);
    stamp(b, b, 1.0 / p.ohms);
    stamp(a, b, -1.0 / p.ohms);
    stamp(b, a, -1.0 / p.ohms);
  }
  if (index(source) >= 0) g[static_cast<std::size_t>(index(source))][n] = 1.0;

  // Gaussian elimination with partial pivoting, then back substitution.
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r)
      if (std::fabs(g[r][col]) > std::fabs(g[pivot][col])) pivot = r;
    std::swap(g[col], g[pivot]);
    for (std::size_t r = col + 1; r < n; ++r) {
      const double f = g[r][col] / g[col][col];
      for (std::size_t c = col; c <= n; ++c) g[r][c] -= f * g[col][c];
    }
  }
  std::vector<double> x(n, 0.0);
  for (std::size_t r = n; r-- > 0;) {
    double s = g[r][n];
    for (std::size_t c = r + 1; c < n; ++c) s -= g[r][c] * x[c];
    x[r] = s / g[r][r];
  }
  std::vector<double> v(node_count, 0.0);
  for (std::size_t i = 0; i < node_count; ++i) {
    const int k = index(static_cast<int>(i));
    v[i] = k >= 0 ? x[static_cast<std::size_t>(k)] : 0.0;
  }
  return v;
}

// Depth-first search for a simple path from `node` to `goal` over the groups' links; true when
// one runs through the link `wanted`.
bool path_through(const std::vector<std::pair<int, int>>& links, int node, int goal,
                  std::size_t wanted, bool used_wanted, std::vector<bool>& visited) {
  if (node == goal) return used_wanted;
  visited[static_cast<std::size_t>(node)] = true;
  for (std::size_t k = 0; k < links.size(); ++k) {
    const auto [a, b] = links[k];
    const int next = a == node ? b : b == node ? a : -1;
    if (next < 0 || visited[static_cast<std::size_t>(next)]) continue;
    if (path_through(links, next, goal, wanted, used_wanted || k == wanted, visited)) return true;
  }
  visited[static_cast<std::size_t>(node)] = false;
  return false;
}

// Whether any current driven into the input can reach the load: only when the load lies on a
// loop with the source, that is on a simple path between the input nodes. A short across the
// line leaves the load beside the current's way, where the solution would show a remainder of
// rounding (1e-17 V) instead of the exact 0.
bool load_reachable(const Netlist& pad) {
  NodeGroups groups(pad.nodes.size());
  for (const Part& p : pad.parts)
    if (p.ohms == 0.0) groups.join(p.a, p.b);
  std::vector<std::pair<int, int>> links;
  for (const Part& p : pad.parts)
    if (p.ohms != 0.0) links.emplace_back(groups.root(p.a), groups.root(p.b));
  const std::size_t load = links.size();
  links.emplace_back(groups.root(pad.out_hi), groups.root(pad.out_lo));
  if (links[load].first == links[load].second) return false;
  std::vector<bool> visited(pad.nodes.size(), false);
  return path_through(links, groups.root(pad.in_hi), groups.root(pad.in_lo), load, false, visited);
}

// The pad's parts with one more between two nodes: a termination.
std::vector<Part> with_termination(const Netlist& pad, int a, int b, double ohms) {
  std::vector<Part> parts = pad.parts;
  parts.push_back({"", a, b, ohms});
  return parts;
}

void widen(Range& r, double v, bool first) {
  if (first) {
    r.min = r.max = v;
  } else {
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
  }
}

}  // namespace

PadFigures measure_pad(const Netlist& pad, double z_source_ohms, double z_load_ohms) {
  PadFigures f;
  // Driven with 1 A at the input, loaded by z_load: the input voltage is Z(in).
  const std::vector<double> fwd =
      solve_nodes(pad.nodes.size(), with_termination(pad, pad.out_hi, pad.out_lo, z_load_ohms),
                  pad.in_hi, pad.in_lo);
  const auto at = [](const std::vector<double>& v, int node) {
    return v[static_cast<std::size_t>(node)];
  };
  const double v_in = at(fwd, pad.in_hi) - at(fwd, pad.in_lo);
  const double v_load = at(fwd, pad.out_hi) - at(fwd, pad.out_lo);
  f.zin_ohms = v_in;
  if (load_reachable(pad) && v_load > 0.0 && v_in > 0.0) {
    const double i_load = v_load / z_load_ohms;
    f.power_loss_db = 10.0 * std::log10(v_in / (v_load * i_load));
    f.voltage_loss_db = 20.0 * std::log10(v_in / v_load);
    f.current_loss_db = 20.0 * std::log10(1.0 / i_load);
  } else {
    f.power_loss_db = f.voltage_loss_db = f.current_loss_db = kInf;
  }
  // Driven with 1 A at the output, the input terminated by z_source: the voltage is Z(out).
  const std::vector<double> rev =
      solve_nodes(pad.nodes.size(), with_termination(pad, pad.in_hi, pad.in_lo, z_source_ohms),
                  pad.out_hi, pad.out_lo);
  f.zout_ohms = at(rev, pad.out_hi) - at(rev, pad.out_lo);
  return f;
}

PadSpread tolerance_spread(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                           double tolerance_pct) {
  std::vector<std::size_t> varied;  // the parts that are resistors, not wires
  for (std::size_t k = 0; k < pad.parts.size(); ++k)
    if (pad.parts[k].ohms != 0.0) varied.push_back(k);
  const double low = 1.0 - tolerance_pct / 100.0, high = 1.0 + tolerance_pct / 100.0;

  PadSpread s;
  const unsigned long corners = 1UL << varied.size();
  Netlist corner = pad;
  for (unsigned long mask = 0; mask < corners; ++mask) {
    for (std::size_t j = 0; j < varied.size(); ++j) {
      const std::size_t k = varied[j];
      corner.parts[k].ohms = pad.parts[k].ohms * ((mask >> j) & 1UL ? high : low);
    }
    const PadFigures f = measure_pad(corner, z_source_ohms, z_load_ohms);
    const bool first = mask == 0;
    widen(s.power_loss_db, f.power_loss_db, first);
    widen(s.voltage_loss_db, f.voltage_loss_db, first);
    widen(s.current_loss_db, f.current_loss_db, first);
    widen(s.zin_ohms, f.zin_ohms, first);
    widen(s.zout_ohms, f.zout_ohms, first);
  }
  s.corners = static_cast<int>(corners);
  return s;
}

}  // namespace padcalc
