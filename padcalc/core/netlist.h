// The circuit model: a two-port of resistors between named nodes, and its solution between a
// source and a load. Every pad is one (core/topology.h); the report, the tolerance spread, the
// pairs, the simulator file and the schematic drawing all work from it.
#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "padcalc/core/pad.h"

namespace padcalc {

// One resistor between two nodes (indexes into Netlist::nodes). A 0-ohm part is a real wire.
struct Part {
  std::string name;  // "R1", and "R1b" for the lower-line half of a split series arm
  int a = 0;
  int b = 0;
  double ohms = 0.0;
  bool shunt = false;  // across the line; otherwise along it
};

// The nodes and parts of a two-port: a source of Z(in) feeds in_hi and in_lo, a load of Z(out)
// takes out_hi and out_lo. Unbalanced pads have the ports in, out and gnd (the common line);
// balanced pads in_p, in_n, out_p and out_n (the upper and lower line of each side). Inner
// nodes: m (the centre of the T and bridged-T pads), m_p and m_n (that of the H and bridged-H
// pads, one in each line).
struct Netlist {
  Pad pad = Pad::kT;
  bool balanced = false;
  bool no_pad = false;  // the U pad between equal impedances: a straight connection, no parts
  // The parts come in the order a signal meets them, each along or across the line: the
  // solution walks them from the load back instead of solving the nodes.
  bool ladder = false;
  // A chain of two-ports, when not empty: two-port k is parts chain_starts[k] up to the next
  // start, between chain_joints[k] and chain_joints[k + 1] over the common line in_lo. Its
  // solution multiplies each two-port's own ratios, exact however deep the chain.
  std::vector<std::size_t> chain_starts;
  std::vector<int> chain_joints;
  std::vector<std::string> nodes;
  std::vector<Part> parts;  // from the input side to the output side
  int in_hi = 0, in_lo = 0, out_hi = 0, out_lo = 0;
};

bool is_balanced(Pad pad);

// The values a pad is built from (R1 to R3, ohms, as the report gives them, and the bridge R4
// of a bridged pad).
struct PadValues {
  Pad pad = Pad::kT;
  std::array<double, 4> ohms{};
  bool no_pad = false;  // the U pad between equal impedances: a straight connection
};

// The netlist of a pad built from the given values. Between equal impedances the U pad has no
// parts: each input node is the output node of its line.
Netlist pad_netlist(const PadValues& values);
// The same into netlist, whose storage it reuses; one that holds that pad's netlist already
// keeps its names and nodes, and only its values change.
void pad_netlist(const PadValues& values, Netlist& netlist);

// Numbers kept on the stack up to N of them, on the heap beyond: the nodal solution of a pad
// allocates nothing, that of a larger netlist all it needs.
template <typename T, std::size_t N>
class SmallBuffer {
 public:
  SmallBuffer(std::size_t size, T value) : size_(size) {
    if (size > N) heap_.assign(size, value);
    std::fill_n(data(), size, value);
  }
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;

  T* data() { return size_ > N ? heap_.data() : local_.data(); }
  const T* data() const { return size_ > N ? heap_.data() : local_.data(); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  std::size_t size() const { return size_; }

 private:
  std::array<T, N> local_;
  std::vector<T> heap_;
  std::size_t size_;
};

// The nodes of a pad: no pad has more.
inline constexpr std::size_t kPadNodes = 8;

// The parts of a pad's netlist given the values of another pad of its kind (R1 to R4); the
// rest of it stays as it is.
void set_pad_values(Netlist& netlist, const std::array<double, 4>& ohms);

// Groups of nodes joined by wires (0-ohm parts); each group is known by its lowest node.
class NodeGroups {
 public:
  explicit NodeGroups(std::size_t nodes);
  int root(int node);
  // Joins the groups of a and b; false when they were one already.
  bool join(int a, int b);

 private:
  SmallBuffer<int, kPadNodes> parent_;
};

// A netlist fed from a source and loaded by load_ohms, as seen from its input: enough for the
// many points of a search, whose Z(out) is of no use.
struct InputSide {
  bool shorted = false;  // no power reaches the load: no current driven in can reach it
  // At the input over at the load: power, voltage and current (inf if shorted).
  double power_ratio = 1.0;
  double voltage_ratio = 1.0;
  double current_ratio = 1.0;
  double presented_zin_ohms = 0.0;  // at the input, the output loaded by load_ohms
  double load_share = 1.0;          // the load's share of the input power
};

// A netlist fed from a source of source_ohms and loaded by load_ohms: its input side's
// figures, and Z(out) and the parts' shares.
struct Solution {
  bool shorted = false;
  double power_ratio = 1.0;
  double voltage_ratio = 1.0;
  double current_ratio = 1.0;
  double presented_zin_ohms = 0.0;
  double presented_zout_ohms = 0.0;  // at the output, the input terminated by source_ohms
  double load_share = 1.0;
  std::vector<double> share;  // each part's share of the input power, in part order
};

// The solution of any netlist; a ladder's walked from the load back, the steps the fast path
// of a pick takes (circuit.h), a chain's two-port by two-port from the load back, any other's
// by nodal analysis. Shares are NaN where the input is
// a short (no finite input power exists).
Solution solve(const Netlist& netlist, double source_ohms, double load_ohms);

// What a nodal solution works out.
enum class NodalParts {
  kAll,      // every figure and the shares
  kFigures,  // every figure, no shares: for comparing many candidate values
};

// The nodal analysis of any netlist: the node voltages for 1 A driven into each port in turn,
// the other port terminated. A 0-ohm part joins its two nodes; a short across the line, which
// would leave the load with a remainder of rounding rather than 0 V, is known from the
// circuit's shape (the load on no loop with the source): shorted. Netlists of 4 and 6
// nodes without a 0-ohm part (the bridged pads) take a fast path of the same steps.
Solution solve_nodes(const Netlist& netlist, double source_ohms, double load_ohms,
                     NodalParts parts = NodalParts::kAll);
// The input side of solve_nodes alone, one elimination of its two: the same bits.
InputSide solve_input_side(const Netlist& netlist, double load_ohms);
// solve_nodes by its plain steps alone, which the fast path must equal to the bit.
Solution solve_nodes_plain(const Netlist& netlist, double source_ohms, double load_ohms,
                           NodalParts parts = NodalParts::kAll);
// Whether current driven into the input can reach the load, from the circuit's shape: as
// solve_nodes tells it (by a fast path where a part joins each input node straight to its
// output node and no part is a wire), and by the plain search for paths alone, which
// solve_nodes_plain takes.
bool load_reached(const Netlist& netlist);
bool load_reached_by_search(const Netlist& netlist);

// solve_nodes_plain's figures, no shares, with the parts in series through an inner node
// joined into one (their ohms added) and the nodes solved in quadruple precision, each
// figure rounded once: a sum or a parallel of parts comes out as its value rounded (10000
// and 47000 in series 57000, not 57000.00000000001; a long string's taps, or parts
// thousands of times apart, do not cost the solution its last digits). For the figures a
// builder checks by hand: a volume control's positions.
Solution solve_nodes_wide(const Netlist& netlist, double source_ohms, double load_ohms);

// The power in each part of a netlist loaded by load_ohms with input_power fed into it, in part
// order: solve_nodes_plain's shares with every node solved (none joined) in quadruple precision
// and each power rounded once, so that parts in series through a node of their own or side by
// side keep their last digits (300 and 270 in series, taking 10 mW at 600 ohms, 5 and 4.5, not
// 5.000000000000027). NaN where the input is a short. For the parts of the pads built from
// pairs.
std::vector<double> wide_part_powers(const Netlist& netlist, double load_ohms, double input_power);

// What each resistor of a netlist is at radio frequencies: R in series with an inductance,
// with a capacitance across both. A 0-ohm part is a wire and has none.
// Kept in the units they are given in, so that they read back as given.
struct Parasitics {
  double inductance_nh = 0.0;
  double capacitance_pf = 0.0;
};

// A netlist's solution at one frequency, every part with the parasitics, fed from a source of
// source_ohms and loaded by load_ohms (both resistive): the nodal analysis of solve_nodes_plain
// with complex admittances.
struct AcSolution {
  bool shorted = false;                      // no current driven into the input reaches the load
  std::complex<double> presented_zin_ohms;   // at the input, the output loaded by load_ohms
  std::complex<double> presented_zout_ohms;  // at the output, the input terminated by source_ohms
  // V(input) over V(load) (inf if shorted).
  std::complex<double> voltage_ratio = 1.0;
};
AcSolution solve_ac(const Netlist& netlist, const Parasitics& parasitics, double frequency_hz,
                    double source_ohms, double load_ohms);

// Whether the netlist is its own mirror image: with the input's nodes and the output's swapped,
// the same parts between the same nodes. Between equal impedances such a pad presents the same
// at both ports.
bool is_mirror_symmetric(const Netlist& netlist);

}  // namespace padcalc
