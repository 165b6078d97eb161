#include "padcalc/core/netlist.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "padcalc/core/pad.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The straight connection that stands for the U pad between equal impedances.
void straight_connection(Pad pad, Netlist& n) {
  // Already this pad's straight connection (each row of a batch between equal impedances has
  // one): its names stay.
  if (n.no_pad && n.pad == pad && n.parts.empty() && n.nodes.size() == 2) return;
  n.pad = pad;
  n.balanced = is_balanced(pad);
  n.no_pad = true;
  n.ladder = true;  // of no parts
  if (n.balanced) {
    n.nodes.assign({"in_p", "in_n"});
  } else {
    n.nodes.assign({"in", "gnd"});
  }
  n.parts.clear();
  n.in_hi = n.out_hi = 0;
  n.in_lo = n.out_lo = 1;
}

// Looking into a ladder whose far end is terminated by z: series arms add, shunt arms go in
// parallel, and a 0-ohm shunt makes it 0. The ladder is walked from the far end back.
template <typename It>
double impedance_into(It far_first, It far_last, double z) {
  for (It e = far_first; e != far_last; ++e) {
    if (!e->shunt) {
      z += e->ohms;
    } else if (e->ohms == 0.0) {
      z = 0.0;
    } else {
      z = z * e->ohms / (z + e->ohms);
    }
  }
  return z;
}

// A ladder's solution: walked back from the load (1 V across it) or from the first short seen
// from the input (1 A through it; nothing beyond it carries any) to the input, collecting each
// part's power; only the ratios matter.
Solution solve_ladder(const Netlist& n, double source_ohms, double load_ohms) {
  const std::vector<Part>& parts = n.parts;
  Solution s;
  s.presented_zin_ohms = impedance_into(parts.rbegin(), parts.rend(), load_ohms);
  s.presented_zout_ohms = impedance_into(parts.begin(), parts.end(), source_ohms);
  std::size_t end = parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].shunt && parts[i].ohms == 0.0) {
      end = i;
      s.shorted = true;
      break;
    }
  double v = s.shorted ? 0.0 : 1.0;
  double i = s.shorted ? 1.0 : 1.0 / load_ohms;
  const double load_power = s.shorted ? 0.0 : v * i;
  std::vector<double>& power = s.share;  // each part's power, then its share
  power.assign(parts.size(), 0.0);
  for (std::size_t k = end; k-- > 0;) {
    const Part& e = parts[k];
    if (e.shunt) {
      power[k] = v * v / e.ohms;
      i += v / e.ohms;
    } else {
      power[k] = i * i * e.ohms;
      v += i * e.ohms;
    }
  }
  const double input_power = v * i;
  if (input_power > 0.0) {
    for (double& share : s.share) share /= input_power;
    s.load_share = load_power / input_power;
  } else {
    for (double& share : s.share) share = kNaN;
    s.load_share = kNaN;
  }
  s.power_ratio = s.shorted ? kInfinite : input_power / load_power;
  s.voltage_ratio = s.shorted ? kInfinite : v;              // 1 V across the load
  s.current_ratio = s.shorted ? kInfinite : i * load_ohms;  // 1 / load_ohms amperes in it
  return s;
}

// Node voltages of the netlist with one extra resistor (a termination between t_a and t_b)
// when 1 A is driven into node p and out of node q. 0-ohm parts merge their nodes; the rest are
// stamped into the conductance matrix, solved by Gaussian elimination with partial pivoting.
// Node 0 is the reference.
// Whether a coefficient type is complex (the AC solution's) rather than real.
template <typename T>
constexpr bool kIsComplex = false;
template <typename T>
constexpr bool kIsComplex<std::complex<T>> = true;

// |x| of a real or complex coefficient: std::abs, which quadruple precision has none of.
template <typename T>
T magnitude(const T& x) {
  return x < T(0) ? -x : x;
}
template <typename T>
T magnitude(const std::complex<T>& x) {
  return std::abs(x);
}

// Gauss-Jordan elimination with partial pivoting of count equations, each row count
// coefficients and the right-hand side: afterwards row i holds only its own coefficient and
// the right-hand side. A column of zeros (a floating node) is left as it is: its node stays at
// 0 V. Inlined where count is a constant, its loops unrolled: the same steps either way.
template <typename T>
[[gnu::always_inline]] inline void eliminate(T* g, std::size_t count) {
  const std::size_t width = count + 1;
#pragma GCC unroll 8
  for (std::size_t col = 0; col < count; ++col) {
    std::size_t pivot = col;
#pragma GCC unroll 8
    for (std::size_t r = col + 1; r < count; ++r)
      if (magnitude(g[r * width + col]) > magnitude(g[pivot * width + col])) pivot = r;
    if (pivot != col)
      for (std::size_t k = 0; k < width; ++k) std::swap(g[col * width + k], g[pivot * width + k]);
    const T d = g[col * width + col];
    if (d == T(0.0)) continue;
#pragma GCC unroll 8
    for (std::size_t r = 0; r < count; ++r) {
      if (r == col) continue;
      const T f = g[r * width + col] / d;
      if (f == T(0.0)) continue;
#pragma GCC unroll 8
      for (std::size_t k = col; k < width; ++k) g[r * width + k] -= f * g[col * width + k];
    }
  }
}

using NodeVoltages = SmallBuffer<double, kPadNodes>;

// The steps of the nodal analysis for node voltages of type T (double, or complex ones at a
// frequency), each part's admittance given by admittance(part) and the termination's by
// 1 / t_ohms; a part or termination of 0 ohms is a wire either way. The group of node
// reference stays at 0 V.
template <typename T, typename Admittance>
void stamped_node_voltages(const Netlist& net, int t_a, int t_b, double t_ohms, int p, int q,
                           const Admittance& admittance, SmallBuffer<T, kPadNodes>& v,
                           int reference = 0) {
  const std::size_t n = net.nodes.size();
  // Every resistor, the parts and then the termination, with its admittance.
  const auto each_resistor = [&](const auto& f) {
    for (const Part& part : net.parts)
      f(part.a, part.b, part.ohms, [&] { return admittance(part); });
    f(t_a, t_b, t_ohms, [&] {
      // A real T divides in its own width; the AC solution's termination is 1 / R in double.
      if constexpr (!kIsComplex<T>)
        return T(1) / T(t_ohms);
      else
        return T(1.0 / t_ohms);
    });
  };
  NodeGroups groups(n);
  each_resistor([&](int a, int b, double ohms, const auto&) {
    if (ohms == 0.0) groups.join(a, b);  // the lower node stays: 0 stays 0
  });

  // One unknown for each group other than the reference's.
  SmallBuffer<int, kPadNodes> unknown(n, -1);
  std::size_t count = 0;
  const int reference_root = groups.root(reference);
  for (std::size_t i = 0; i < n; ++i)
    if (groups.root(static_cast<int>(i)) == static_cast<int>(i) &&
        static_cast<int>(i) != reference_root)
      unknown[i] = static_cast<int>(count++);
  const std::size_t width = count + 1;  // the right-hand side in the last column
  SmallBuffer<T, kPadNodes*(kPadNodes + 1)> g(count * width, T(0.0));
  const auto at = [&](int node) { return unknown[static_cast<std::size_t>(node)]; };
  const auto add = [&](int row_node, int col_node, T value) {
    const int row = at(row_node), col = at(col_node);
    if (row >= 0 && col >= 0)
      g[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col)] += value;
  };
  each_resistor([&](int a, int b, double ohms, const auto& admittance_of) {
    if (ohms == 0.0) return;
    const int ra = groups.root(a), rb = groups.root(b);
    const T s = admittance_of();
    add(ra, ra, s);
    add(rb, rb, s);
    add(ra, rb, -s);
    add(rb, ra, -s);
  });
  const int rp = at(groups.root(p)), rq = at(groups.root(q));
  if (rp >= 0) g[static_cast<std::size_t>(rp) * width + count] += 1.0;
  if (rq >= 0) g[static_cast<std::size_t>(rq) * width + count] -= 1.0;

  eliminate(g.data(), count);
  for (std::size_t i = 0; i < n; ++i) {
    const int u = at(groups.root(static_cast<int>(i)));
    if (u < 0) continue;
    const std::size_t row = static_cast<std::size_t>(u);
    const T d = g[row * width + row];
    v[i] = d == T(0.0) ? T(0.0) : g[row * width + count] / d;
  }
}

void plain_node_voltages(const Netlist& net, int t_a, int t_b, double t_ohms, int p, int q,
                         NodeVoltages& v) {
  stamped_node_voltages<double>(
      net, t_a, t_b, t_ohms, p, q, [](const Part& part) { return 1.0 / part.ohms; }, v);
}

// The fast path of the node voltages of a netlist of N nodes with no 0-ohm part: the steps of
// plain_node_voltages for that case, in the same order and so to the same bits (no group is
// merged, so node i is unknown i - 1), with every size fixed when it is compiled. False, with
// nothing done, for any other netlist.
template <std::size_t N>
bool small_node_voltages(const Netlist& net, int t_a, int t_b, double t_ohms, int p, int q,
                         NodeVoltages& v) {
  if (net.nodes.size() != N || t_ohms == 0.0) return false;
  for (const Part& part : net.parts)
    if (part.ohms == 0.0) return false;
  constexpr std::size_t count = N - 1;
  constexpr std::size_t width = N;  // the right-hand side in the last column
  std::array<double, count * width> g{};
  const auto add = [&](int row_node, int col_node, double value) {
    if (row_node > 0 && col_node > 0)
      g[static_cast<std::size_t>(row_node - 1) * width + static_cast<std::size_t>(col_node - 1)] +=
          value;
  };
  const auto stamp = [&](int a, int b, double ohms) {
    const double s = 1.0 / ohms;
    add(a, a, s);
    add(b, b, s);
    add(a, b, -s);
    add(b, a, -s);
  };
  for (const Part& part : net.parts) stamp(part.a, part.b, part.ohms);
  stamp(t_a, t_b, t_ohms);
  if (p > 0) g[static_cast<std::size_t>(p - 1) * width + count] += 1.0;
  if (q > 0) g[static_cast<std::size_t>(q - 1) * width + count] -= 1.0;

  eliminate(g.data(), count);
  for (std::size_t i = 1; i < N; ++i) {
    const std::size_t row = i - 1;
    const double d = g[row * width + row];
    v[i] = d == 0.0 ? 0.0 : g[row * width + count] / d;
  }
  return true;
}

// The node voltages by the fast path where it applies (the bridged pads: 4 and 6 nodes), else
// by the plain steps: what solve_nodes takes; solve_nodes_plain takes plain_node_voltages.
void node_voltages(const Netlist& net, int t_a, int t_b, double t_ohms, int p, int q,
                   NodeVoltages& v) {
  if (small_node_voltages<4>(net, t_a, t_b, t_ohms, p, q, v) ||
      small_node_voltages<6>(net, t_a, t_b, t_ohms, p, q, v))
    return;
  plain_node_voltages(net, t_a, t_b, t_ohms, p, q, v);
}

// Steps that give the node voltages of a netlist with a termination, 1 A driven from p to q.
using NodeVoltageSteps = void (*)(const Netlist&, int, int, double, int, int, NodeVoltages&);

// Z(out): 1 A into the output with the source's resistance across the input.
template <NodeVoltageSteps voltages>
double output_impedance(const Netlist& net, double source_ohms) {
  NodeVoltages w(net.nodes.size(), 0.0);
  voltages(net, net.in_hi, net.in_lo, source_ohms, net.out_hi, net.out_lo, w);
  return w[static_cast<std::size_t>(net.out_hi)] - w[static_cast<std::size_t>(net.out_lo)];
}

// Sets of nodes as bits, words of 64 each: a pad's fit in one.
class NodeSets {
 public:
  // count sets of nodes nodes each, all empty.
  NodeSets(std::size_t nodes, std::size_t count)
      : words_((nodes + 63) / 64), bits_(words_ * count, 0) {}
  std::uint64_t* operator[](std::size_t set) { return bits_.data() + set * words_; }
  std::size_t words() const { return words_; }

 private:
  std::size_t words_;
  SmallBuffer<std::uint64_t, 2 * kPadNodes> bits_;
};

void add_node(std::uint64_t* set, int node) {
  set[static_cast<std::size_t>(node) / 64] |= std::uint64_t{1} << (node % 64);
}
void remove_node(std::uint64_t* set, int node) {
  set[static_cast<std::size_t>(node) / 64] &= ~(std::uint64_t{1} << (node % 64));
}
bool has_node(const std::uint64_t* set, int node) {
  return (set[static_cast<std::size_t>(node) / 64] >> (node % 64)) & 1;
}

// Whether simple paths reach the load across the links of sets[0] to sets[nodes - 1] (each
// node's neighbours): one from a node to `end`, and another from `after` to `goal` apart from
// it. Depth first over the first path, held in sets[nodes]; sets[nodes + 1] is the second
// search's.
class LoadPaths {
 public:
  LoadPaths(NodeSets& sets, std::size_t nodes, int end, int after, int goal)
      : sets_(sets), nodes_(nodes), end_(end), after_(after), goal_(goal) {}

  // The first path from node on, the path so far in sets[nodes]; after and goal are never
  // on it.
  bool from(int node) {
    std::uint64_t* path = sets_[nodes_];
    if (node == after_ || node == goal_) return false;  // the first node only: the ports cross
    if (node == end_) return reaches();
    add_node(path, node);
    add_node(path, after_);
    add_node(path, goal_);
    bool found = false;
    const std::uint64_t* next = sets_[static_cast<std::size_t>(node)];
    for (std::size_t w = 0; w < sets_.words() && !found; ++w)
      for (std::uint64_t f = next[w] & ~path[w]; f != 0 && !found; f &= f - 1)
        found = from(static_cast<int>(w * 64) + std::countr_zero(f));
    remove_node(path, node);
    return found;
  }

 private:
  // Whether goal is reached from after on no node of the path (which ends at end).
  bool reaches() {
    std::uint64_t* path = sets_[nodes_];
    remove_node(path, after_);
    remove_node(path, goal_);
    add_node(path, end_);
    std::uint64_t* seen = sets_[nodes_ + 1];
    std::fill_n(seen, sets_.words(), 0);
    add_node(seen, after_);
    for (bool grown = true; grown && !has_node(seen, goal_);) {
      grown = false;
      for (std::size_t w = 0; w < sets_.words(); ++w)
        for (std::uint64_t f = seen[w]; f != 0; f &= f - 1) {
          const std::uint64_t* next = sets_[w * 64 + static_cast<std::size_t>(std::countr_zero(f))];
          for (std::size_t v = 0; v < sets_.words(); ++v) {
            const std::uint64_t fresh = next[v] & ~seen[v] & ~path[v];
            seen[v] |= fresh;
            grown = grown || fresh != 0;
          }
        }
    }
    remove_node(path, end_);
    add_node(path, after_);
    add_node(path, goal_);
    return has_node(seen, goal_);
  }

  NodeSets& sets_;
  std::size_t nodes_;
  int end_, after_, goal_;
};

// Whether any current driven into the input can reach the load: only when the load lies on a
// loop with the source, that is on a simple path between the input nodes, the nodes that
// wires join taken as one: a path from one input node to one end of the load and another,
// apart from it, from the other end to the other input node. A short across the line leaves
// the load beside the current's way, where the node voltages would show a remainder of
// rounding (1e-17 V) instead of the exact 0. The plain steps of load_reached.
bool search_load_paths(const Netlist& net) {
  const std::size_t n = net.nodes.size();
  bool wires = false;
  for (const Part& p : net.parts) wires = wires || p.ohms == 0.0;
  NodeGroups groups(wires ? n : 0);
  if (wires)
    for (const Part& p : net.parts)
      if (p.ohms == 0.0) groups.join(p.a, p.b);
  const auto root = [&](int node) { return wires ? groups.root(node) : node; };
  const int in_hi = root(net.in_hi), in_lo = root(net.in_lo);
  const int out_hi = root(net.out_hi), out_lo = root(net.out_lo);
  if (in_hi == in_lo || out_hi == out_lo) return false;
  NodeSets sets(n, n + 2);  // each group's neighbours, and the searches' own two
  for (const Part& p : net.parts) {
    const int a = root(p.a), b = root(p.b);
    if (p.ohms == 0.0 || a == b) continue;
    add_node(sets[static_cast<std::size_t>(a)], b);
    add_node(sets[static_cast<std::size_t>(b)], a);
  }
  return LoadPaths(sets, n, out_hi, out_lo, in_lo).from(in_hi) ||
         LoadPaths(sets, n, out_lo, out_hi, in_lo).from(in_hi);
}

// The fast path of load_reached: whether the load lies on a loop with the source that needs no
// search, where no part is a wire and a part joins each input node straight to the output
// node of its line (or the low nodes are one), the high nodes apart from the low ones. Then the
// paths search_load_paths looks for are those parts: it finds them. The bridged pads' netlists are
// such, the bridge R4 (a bridged-H's R4 and R4b) the straight part.
bool load_on_straight_loop(const Netlist& net) {
  const int in_hi = net.in_hi, in_lo = net.in_lo, out_hi = net.out_hi, out_lo = net.out_lo;
  if (in_hi == out_hi || in_hi == in_lo || in_hi == out_lo || out_hi == in_lo || out_hi == out_lo)
    return false;
  bool high = false, low = in_lo == out_lo;
  for (const Part& p : net.parts) {
    if (p.ohms == 0.0) return false;
    const auto joins = [&](int a, int b) {
      return (p.a == a && p.b == b) || (p.a == b && p.b == a);
    };
    high = high || joins(in_hi, out_hi);
    low = low || joins(in_lo, out_lo);
  }
  return high && low;
}

// Steps that tell whether the load is reached.
using LoadTest = bool (*)(const Netlist&);

// The input side of the nodal solution, its node voltages v (for 1 A into the input with the
// load across the output) by the given steps, whether the load is reached by the given test.
template <NodeVoltageSteps voltages, LoadTest reached>
InputSide input_side_of(const Netlist& net, double load_ohms, NodeVoltages& v) {
  voltages(net, net.out_hi, net.out_lo, load_ohms, net.in_hi, net.in_lo, v);
  const auto node_v = [&](int node) { return v[static_cast<std::size_t>(node)]; };
  const double v_in = node_v(net.in_hi) - node_v(net.in_lo);
  const double v_load = node_v(net.out_hi) - node_v(net.out_lo);
  InputSide s;
  s.presented_zin_ohms = v_in;
  const double input_power = v_in;  // times 1 A
  s.shorted = v_load == 0.0 || !reached(net);
  const double load_power = s.shorted ? 0.0 : v_load * v_load / load_ohms;
  s.power_ratio = s.shorted ? kInfinite : input_power / load_power;
  s.voltage_ratio = s.shorted ? kInfinite : v_in / v_load;
  s.current_ratio = s.shorted ? kInfinite : load_ohms / v_load;
  s.load_share = input_power > 0.0 ? load_power / input_power : kNaN;
  return s;
}

// The nodal solution, its node voltages by the given steps, the load's reach by the given test.
template <NodeVoltageSteps voltages, LoadTest reached>
Solution nodal_solution(const Netlist& net, double source_ohms, double load_ohms,
                        NodalParts parts) {
  NodeVoltages v(net.nodes.size(), 0.0);
  const InputSide in = input_side_of<voltages, reached>(net, load_ohms, v);
  Solution s;
  s.shorted = in.shorted;
  s.power_ratio = in.power_ratio;
  s.voltage_ratio = in.voltage_ratio;
  s.current_ratio = in.current_ratio;
  s.presented_zin_ohms = in.presented_zin_ohms;
  s.load_share = in.load_share;
  if (parts == NodalParts::kAll) {
    const double input_power = in.presented_zin_ohms;  // times 1 A
    s.share.reserve(net.parts.size());
    for (const Part& part : net.parts) {
      const double across =
          v[static_cast<std::size_t>(part.a)] - v[static_cast<std::size_t>(part.b)];
      const double power = part.ohms == 0.0 ? 0.0 : across * across / part.ohms;
      s.share.push_back(input_power > 0.0 ? power / input_power : kNaN);
    }
  }
  s.presented_zout_ohms = output_impedance<voltages>(net, source_ohms);
  return s;
}

using Complex = std::complex<double>;
// The AC solution's arithmetic: the wider mantissa of long double keeps the digits that a near
// match leaves in the difference of Z(in) and its reference.
using AcComplex = std::complex<long double>;
using AcNodeVoltages = SmallBuffer<AcComplex, kPadNodes>;

// A part's admittance at the angular frequency: 1 / (R + j w L) + j w C.
AcComplex part_admittance(const Part& part, const Parasitics& x, long double omega) {
  return 1.0L / AcComplex(part.ohms, omega * (x.inductance_nh * 1e-9L)) +
         AcComplex(0.0L, omega * (x.capacitance_pf * 1e-12L));
}

// The voltage across the port of hi and lo.
Complex across(const AcNodeVoltages& v, int hi, int lo) {
  return Complex(v[static_cast<std::size_t>(hi)] - v[static_cast<std::size_t>(lo)]);
}

}  // namespace

AcSolution solve_ac(const Netlist& net, const Parasitics& parasitics, double frequency_hz,
                    double source_ohms, double load_ohms) {
  // In long double: 2 pi f overflows no double frequency.
  const long double omega = 2.0L * std::numbers::pi_v<long double> * frequency_hz;
  const auto admittance = [&](const Part& part) {
    return part_admittance(part, parasitics, omega);
  };
  AcSolution s;
  // 1 A into the input with the load across the output, then into the output with the
  // source's resistance across the input; each with the driven port's lower line at 0 V, so
  // that the port's voltage is solved itself, not left the difference of two large ones.
  AcNodeVoltages v(net.nodes.size(), 0.0);
  stamped_node_voltages<AcComplex>(net, net.out_hi, net.out_lo, load_ohms, net.in_hi, net.in_lo,
                                   admittance, v, net.in_lo);
  s.presented_zin_ohms = across(v, net.in_hi, net.in_lo);
  const Complex v_load = across(v, net.out_hi, net.out_lo);
  s.shorted = v_load == 0.0;
  s.voltage_ratio = s.shorted ? Complex(kInfinite, 0.0) : s.presented_zin_ohms / v_load;
  AcNodeVoltages w(net.nodes.size(), 0.0);
  stamped_node_voltages<AcComplex>(net, net.in_hi, net.in_lo, source_ohms, net.out_hi, net.out_lo,
                                   admittance, w, net.out_lo);
  s.presented_zout_ohms = across(w, net.out_hi, net.out_lo);
  return s;
}

bool is_mirror_symmetric(const Netlist& n) {
  const auto mirror = [&](int node) {
    if (node == n.in_hi) return n.out_hi;
    if (node == n.out_hi) return n.in_hi;
    if (node == n.in_lo) return n.out_lo;
    if (node == n.out_lo) return n.in_lo;
    return node;
  };
  SmallBuffer<unsigned char, 2 * kPadNodes> used(n.parts.size(), 0);  // by part
  for (const Part& part : n.parts) {
    const int a = mirror(part.a), b = mirror(part.b);
    bool found = false;
    for (std::size_t k = 0; k < n.parts.size() && !found; ++k) {
      const Part& twin = n.parts[k];
      if (used[k] != 0 || twin.ohms != part.ohms) continue;
      found = (twin.a == a && twin.b == b) || (twin.a == b && twin.b == a);
      if (found) used[k] = 1;
    }
    if (!found) return false;
  }
  return true;
}

bool is_balanced(Pad pad) {
  return topology(pad).balanced;
}

Netlist pad_netlist(const PadValues& values) {
  Netlist n;
  pad_netlist(values, n);
  return n;
}

void pad_netlist(const PadValues& values, Netlist& n) {
  if (values.no_pad) return straight_connection(values.pad, n);
  const Topology& t = topology(values.pad);
  // Already this pad's netlist: its names and nodes stay, only the values change.
  if (n.pad == values.pad && !n.no_pad && n.parts.size() == t.parts.size() &&
      n.nodes.size() == t.nodes.size())
    return set_pad_values(n, values.ohms);
  n.pad = values.pad;
  n.balanced = t.balanced;
  n.no_pad = false;
  n.ladder = t.ladder;
  n.nodes.assign(t.nodes.begin(), t.nodes.end());
  n.parts.resize(t.parts.size());
  for (std::size_t k = 0; k < t.parts.size(); ++k) {
    const PartSpec& spec = t.parts[k];
    Part& part = n.parts[k];
    part.name = spec.name;
    part.a = spec.a;
    part.b = spec.b;
    part.ohms = values.ohms[spec.value];
    part.shunt = spec.shunt();
  }
  n.in_hi = t.in_hi;
  n.in_lo = t.in_lo;
  n.out_hi = t.out_hi;
  n.out_lo = t.out_lo;
}

void set_pad_values(Netlist& n, const std::array<double, 4>& ohms) {
  const std::span<const PartSpec> specs = topology(n.pad).parts;
  for (std::size_t k = 0; k < n.parts.size(); ++k) n.parts[k].ohms = ohms[specs[k].value];
}

NodeGroups::NodeGroups(std::size_t nodes) : parent_(nodes, 0) {
  std::iota(parent_.data(), parent_.data() + nodes, 0);
}

int NodeGroups::root(int node) {
  while (parent_[static_cast<std::size_t>(node)] != node) {
    int& up = parent_[static_cast<std::size_t>(node)];
    up = parent_[static_cast<std::size_t>(up)];
    node = up;
  }
  return node;
}

bool NodeGroups::join(int a, int b) {
  const int ra = root(a), rb = root(b);
  if (ra == rb) return false;
  parent_[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
  return true;
}

namespace {

// Two-port k of a chain as a netlist of its own (its joints "in" and "out", the common "gnd").
Netlist chain_link(const Netlist& chain, std::size_t k) {
  Netlist link;
  link.pad = chain.pad;
  const std::size_t first = chain.chain_starts[k];
  const std::size_t last =
      k + 1 < chain.chain_starts.size() ? chain.chain_starts[k + 1] : chain.parts.size();
  std::vector<int> node(chain.nodes.size(), -1);
  link.nodes = {"in", "out", "gnd"};
  node[static_cast<std::size_t>(chain.chain_joints[k])] = 0;
  node[static_cast<std::size_t>(chain.chain_joints[k + 1])] = 1;
  node[static_cast<std::size_t>(chain.in_lo)] = 2;
  const auto local = [&](int n) {
    int& l = node[static_cast<std::size_t>(n)];
    if (l < 0) {
      l = static_cast<int>(link.nodes.size());
      link.nodes.push_back(chain.nodes[static_cast<std::size_t>(n)]);
    }
    return l;
  };
  for (std::size_t i = first; i < last; ++i) {
    Part part = chain.parts[i];
    part.a = local(part.a);
    part.b = local(part.b);
    link.parts.push_back(part);
  }
  link.in_hi = 0;
  link.out_hi = 1;
  link.in_lo = link.out_lo = 2;
  // A bypass (wires along the line alone) is walked as a ladder.
  link.ladder = std::all_of(link.parts.begin(), link.parts.end(),
                            [](const Part& p) { return !p.shunt && p.ohms == 0.0; });
  return link;
}

Solution solve_link(const Netlist& link, double source_ohms, double load_ohms) {
  return link.ladder ? solve_ladder(link, source_ohms, load_ohms)
                     : solve_nodes(link, source_ohms, load_ohms);
}

// A chain walked back from the load, each two-port solved into what lies beyond it (its ratios
// multiplied, its parts' powers scaled to its input's), then forward from the source for Z(out).
// A chain that passes nothing is solved by nodal analysis as a whole.
Solution solve_chain(const Netlist& n, double source_ohms, double load_ohms) {
  const std::size_t links = n.chain_starts.size();
  std::vector<Netlist> link(links);
  for (std::size_t k = 0; k < links; ++k) link[k] = chain_link(n, k);
  Solution s;
  s.share.assign(n.parts.size(), 0.0);
  double v = 1.0, i = 1.0 / load_ohms;  // 1 V across the load
  for (std::size_t k = links; k-- > 0;) {
    const Solution part = solve_link(link[k], source_ohms, v / i);
    if (part.shorted || !std::isfinite(part.voltage_ratio))
      return solve_nodes(n, source_ohms, load_ohms);
    v *= part.voltage_ratio;
    i *= part.current_ratio;
    for (std::size_t j = 0; j < part.share.size(); ++j)
      s.share[n.chain_starts[k] + j] = part.share[j] * v * i;  // its power, for 1 V at the load
  }
  const double input_power = v * i, load_power = 1.0 / load_ohms;
  for (double& share : s.share) share /= input_power;
  s.load_share = load_power / input_power;
  s.power_ratio = input_power / load_power;
  s.voltage_ratio = v;
  s.current_ratio = i * load_ohms;
  s.presented_zin_ohms = v / i;
  double back_ohms = source_ohms;
  for (std::size_t k = 0; k < links; ++k)
    back_ohms = solve_link(link[k], back_ohms, load_ohms).presented_zout_ohms;
  s.presented_zout_ohms = back_ohms;
  return s;
}

}  // namespace

Solution solve(const Netlist& netlist, double source_ohms, double load_ohms) {
  if (!netlist.chain_starts.empty()) return solve_chain(netlist, source_ohms, load_ohms);
  return netlist.ladder ? solve_ladder(netlist, source_ohms, load_ohms)
                        : solve_nodes(netlist, source_ohms, load_ohms);
}

Solution solve_nodes(const Netlist& net, double source_ohms, double load_ohms, NodalParts parts) {
  return nodal_solution<node_voltages, load_reached>(net, source_ohms, load_ohms, parts);
}

Solution solve_nodes_plain(const Netlist& net, double source_ohms, double load_ohms,
                           NodalParts parts) {
  return nodal_solution<plain_node_voltages, load_reached_by_search>(net, source_ohms, load_ohms,
                                                                     parts);
}

namespace {

// The arithmetic of the solutions whose figures are rounded once: quadruple precision.
using Wide = __float128;
using WideVoltages = SmallBuffer<Wide, kPadNodes>;

// A netlist whose parts in series through an inner node (no port, no wire, two parts) are
// one part, each part's resistance in quadruple precision beside it: a string's resistors above and
// below its wiper summed, as a builder adds them, before any node is solved.
struct SeriesJoined {
  Netlist net;
  std::vector<Wide> ohms;  // by part of net
};

SeriesJoined series_joined(const Netlist& in) {
  std::vector<Part> parts = in.parts;
  std::vector<Wide> ohms(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) ohms[k] = parts[k].ohms;
  std::vector<bool> gone(parts.size(), false);
  for (int node = 0; node < static_cast<int>(in.nodes.size()); ++node) {
    if (node == in.in_hi || node == in.in_lo || node == in.out_hi || node == in.out_lo) continue;
    std::size_t found[2] = {0, 0};
    std::size_t count = 0;
    bool wire = false;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (gone[k] || (parts[k].a != node && parts[k].b != node)) continue;
      wire = wire || parts[k].ohms == 0.0 || parts[k].a == parts[k].b;
      if (count < 2) found[count] = k;
      ++count;
    }
    if (wire || count != 2) continue;
    Part& first = parts[found[0]];
    const Part& second = parts[found[1]];
    (first.a == node ? first.a : first.b) = second.a == node ? second.b : second.a;
    ohms[found[0]] += ohms[found[1]];
    first.ohms = static_cast<double>(ohms[found[0]]);
    gone[found[1]] = true;
  }
  SeriesJoined j{in, {}};
  j.net.parts.clear();
  for (std::size_t k = 0; k < parts.size(); ++k)
    if (!gone[k]) {
      j.net.parts.push_back(parts[k]);
      j.ohms.push_back(ohms[k]);
    }
  return j;
}

}  // namespace

Solution solve_nodes_wide(const Netlist& given, double source_ohms, double load_ohms) {
  const SeriesJoined joined = series_joined(given);
  const Netlist& net = joined.net;
  const auto admittance = [&](const Part& part) {
    return Wide(1) / joined.ohms[static_cast<std::size_t>(&part - net.parts.data())];
  };
  const auto across = [](const WideVoltages& v, int hi, int lo) {
    return v[static_cast<std::size_t>(hi)] - v[static_cast<std::size_t>(lo)];
  };
  // 1 A into the input with the load across the output, then into the output with the
  // source's resistance across the input, node 0 at 0 V as in solve_nodes_plain.
  WideVoltages v(net.nodes.size(), Wide(0));
  stamped_node_voltages<Wide>(net, net.out_hi, net.out_lo, load_ohms, net.in_hi, net.in_lo,
                              admittance, v);
  const Wide v_in = across(v, net.in_hi, net.in_lo);
  const Wide v_load = across(v, net.out_hi, net.out_lo);
  Solution s;
  s.presented_zin_ohms = static_cast<double>(v_in);
  s.shorted = v_load == Wide(0) || !load_reached(net);
  const Wide load_power = s.shorted ? Wide(0) : v_load * v_load / Wide(load_ohms);
  s.power_ratio = s.shorted ? kInfinite : static_cast<double>(v_in / load_power);
  s.voltage_ratio = s.shorted ? kInfinite : static_cast<double>(v_in / v_load);
  s.current_ratio = s.shorted ? kInfinite : static_cast<double>(Wide(load_ohms) / v_load);
  s.load_share = v_in > Wide(0) ? static_cast<double>(load_power / v_in) : kNaN;
  WideVoltages w(net.nodes.size(), Wide(0));
  stamped_node_voltages<Wide>(net, net.in_hi, net.in_lo, source_ohms, net.out_hi, net.out_lo,
                              admittance, w);
  s.presented_zout_ohms = static_cast<double>(across(w, net.out_hi, net.out_lo));
  return s;
}

std::vector<double> wide_part_powers(const Netlist& net, double load_ohms, double input_power) {
  WideVoltages v(net.nodes.size(), Wide(0));
  stamped_node_voltages<Wide>(
      net, net.out_hi, net.out_lo, load_ohms, net.in_hi, net.in_lo,
      [](const Part& part) { return Wide(1) / Wide(part.ohms); }, v);
  const auto node_v = [&](int node) { return v[static_cast<std::size_t>(node)]; };
  const Wide v_in = node_v(net.in_hi) - node_v(net.in_lo);  // the input power for 1 A
  std::vector<double> powers;
  powers.reserve(net.parts.size());
  for (const Part& part : net.parts) {
    const Wide across = node_v(part.a) - node_v(part.b);
    const Wide power = part.ohms == 0.0 ? Wide(0) : across * across / Wide(part.ohms);
    powers.push_back(v_in > Wide(0) ? static_cast<double>(power / v_in * Wide(input_power)) : kNaN);
  }
  return powers;
}

InputSide solve_input_side(const Netlist& net, double load_ohms) {
  NodeVoltages v(net.nodes.size(), 0.0);
  return input_side_of<node_voltages, load_reached>(net, load_ohms, v);
}

bool load_reached(const Netlist& net) {
  return load_on_straight_loop(net) || search_load_paths(net);
}

bool load_reached_by_search(const Netlist& net) {
  return search_load_paths(net);
}

}  // namespace padcalc
