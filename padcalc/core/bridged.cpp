#include "padcalc/core/bridged.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace padcalc {

namespace {

// The representative of node n after the 0-ohm joins.
int representative(std::vector<int>& parent, int n) {
  while (parent[static_cast<std::size_t>(n)] != n) {
    const std::size_t i = static_cast<std::size_t>(n);
    parent[i] = parent[static_cast<std::size_t>(parent[i])];
    n = parent[i];
  }
  return n;
}

// Node voltages of the network with one extra resistor (a termination) when 1 A is driven into
// node p and out of node q. 0-ohm resistors merge their nodes; the rest are stamped into the
// conductance matrix, solved by Gaussian elimination with partial pivoting.
std::vector<double> node_voltages(const NodeNetwork& net, const NodeResistor& termination, int p,
                                  int q) {
  const std::size_t n = static_cast<std::size_t>(net.nodes);
  std::vector<NodeResistor> all = net.resistors;
  all.push_back(termination);
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  for (const NodeResistor& r : all)
    if (r.ohms == 0.0) {
      const int ra = representative(parent, r.a), rb = representative(parent, r.b);
      parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);  // 0 stays 0
    }

  // One unknown for each representative other than the reference.
  std::vector<int> unknown(n, -1);
  std::size_t count = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (representative(parent, static_cast<int>(i)) == static_cast<int>(i))
      unknown[i] = static_cast<int>(count++);
  const std::size_t width = count + 1;  // the right-hand side in the last column
  std::vector<double> g(count * width, 0.0);
  const auto at = [&](int node) { return unknown[static_cast<std::size_t>(node)]; };
  const auto add = [&](int row_node, int col_node, double value) {
    const int row = at(row_node), col = at(col_node);
    if (row >= 0 && col >= 0)
      g[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col)] += value;
  };
  for (const NodeResistor& r : all) {
    if (r.ohms == 0.0) continue;
    const int ra = representative(parent, r.a), rb = representative(parent, r.b);
    const double s = 1.0 / r.ohms;
    add(ra, ra, s);
    add(rb, rb, s);
    add(ra, rb, -s);
    add(rb, ra, -s);
  }
  const int rp = at(representative(parent, p)), rq = at(representative(parent, q));
  if (rp >= 0) g[static_cast<std::size_t>(rp) * width + count] += 1.0;
  if (rq >= 0) g[static_cast<std::size_t>(rq) * width + count] -= 1.0;

  for (std::size_t col = 0; col < count; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < count; ++r)
      if (std::fabs(g[r * width + col]) > std::fabs(g[pivot * width + col])) pivot = r;
    if (pivot != col)
      for (std::size_t k = 0; k < width; ++k) std::swap(g[col * width + k], g[pivot * width + k]);
    const double d = g[col * width + col];
    if (d == 0.0) continue;  // a floating node: it stays at 0 V
    for (std::size_t r = 0; r < count; ++r) {
      if (r == col) continue;
      const double f = g[r * width + col] / d;
      if (f == 0.0) continue;
      for (std::size_t k = col; k < width; ++k) g[r * width + k] -= f * g[col * width + k];
    }
  }
  std::vector<double> v(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const int u = at(representative(parent, static_cast<int>(i)));
    if (u < 0) continue;
    const std::size_t row = static_cast<std::size_t>(u);
    const double d = g[row * width + row];
    v[i] = d == 0.0 ? 0.0 : g[row * width + count] / d;
  }
  return v;
}

}  // namespace

std::array<double, 4> bridged_exact(Pad pad, double z0_ohms, double voltage_ratio) {
  const double bridge = z0_ohms * (voltage_ratio - 1.0);
  const double shunt = z0_ohms / (voltage_ratio - 1.0);
  if (pad == Pad::kBridgedT) return {z0_ohms, z0_ohms, shunt, bridge};
  return {z0_ohms / 2.0, z0_ohms / 2.0, shunt, bridge / 2.0};
}

NodeNetwork bridged_network(Pad pad, const std::array<double, 4>& r) {
  const double r1 = r[0], r2 = r[1], r3 = r[2], r4 = r[3];
  NodeNetwork net;
  if (pad == Pad::kBridgedT) {
    net.nodes = 4;
    net.in_hi = 1;
    net.in_lo = 0;
    net.out_hi = 3;
    net.out_lo = 0;
    net.resistors = {{"R1", 1, 2, r1}, {"R4", 1, 3, r4}, {"R3", 2, 0, r3}, {"R2", 2, 3, r2}};
    return net;
  }
  net.nodes = 6;
  net.in_hi = 1;
  net.in_lo = 0;
  net.out_hi = 3;
  net.out_lo = 5;
  net.resistors = {{"R1", 1, 2, r1}, {"R1b", 0, 4, r1}, {"R4", 1, 3, r4}, {"R4b", 0, 5, r4},
                   {"R3", 2, 4, r3}, {"R2", 2, 3, r2},  {"R2b", 4, 5, r2}};
  return net;
}

std::vector<Resistor> node_resistors(const NodeNetwork& net) {
  std::vector<Resistor> out;
  for (const NodeResistor& r : net.resistors)
    out.push_back({r.name, std::string_view(r.name) == "R3", r.ohms});
  return out;
}

Behaviour analyse_nodes(const NodeNetwork& net, double source_ohms, double load_ohms) {
  Behaviour b;
  const NodeResistor load{"load", net.out_hi, net.out_lo, load_ohms};
  const NodeResistor source{"source", net.in_hi, net.in_lo, source_ohms};

  // 1 A into the input with the load across the output.
  const std::vector<double> v = node_voltages(net, load, net.in_hi, net.in_lo);
  const auto node_v = [&](int node) { return v[static_cast<std::size_t>(node)]; };
  const double v_in = node_v(net.in_hi) - node_v(net.in_lo);
  const double v_load = node_v(net.out_hi) - node_v(net.out_lo);
  b.presented_zin_ohms = v_in;
  const double input_power = v_in;  // times 1 A
  const double load_power = v_load * v_load / load_ohms;
  b.shorted = v_load == 0.0;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  b.power_ratio = b.shorted ? kInf : input_power / load_power;
  b.voltage_ratio = b.shorted ? kInf : v_in / v_load;
  b.current_ratio = b.shorted ? kInf : load_ohms / v_load;
  b.share.reserve(net.resistors.size());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const NodeResistor& r : net.resistors) {
    const double across = node_v(r.a) - node_v(r.b);
    const double power = r.ohms == 0.0 ? 0.0 : across * across / r.ohms;
    b.share.push_back(input_power > 0.0 ? power / input_power : nan);
  }
  b.load_share = input_power > 0.0 ? load_power / input_power : nan;

  // 1 A into the output with the source's resistance across the input.
  const std::vector<double> w = node_voltages(net, source, net.out_hi, net.out_lo);
  b.presented_zout_ohms =
      w[static_cast<std::size_t>(net.out_hi)] - w[static_cast<std::size_t>(net.out_lo)];
  return b;
}

}  // namespace padcalc
