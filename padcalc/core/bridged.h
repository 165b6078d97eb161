// The bridged-T pad and its balanced form, the bridged-H, between equal impedances Z0, as
// networks of resistors between numbered nodes, and the nodal analysis that measures them
// (a bridged network is not a ladder: its figures need the whole circuit solved).
#pragma once

#include <array>
#include <vector>

#include "padcalc/core/circuit.h"

namespace padcalc {

inline constexpr std::array<Pad, 2> kBridgedPads = {Pad::kBridgedT, Pad::kBridgedH};

inline bool is_bridged(Pad pad) {
  return pad == Pad::kBridgedT || pad == Pad::kBridgedH;
}

// Both pads exist only between equal impedances.
inline bool bridged_pads_possible(double z_in_ohms, double z_out_ohms) {
  return z_in_ohms == z_out_ohms;
}

// R1 to R4 of a bridged pad between z0_ohms on both sides, for a voltage ratio of
// V(in)/V(load) (10^(loss/20) for a power, voltage or current loss; all the same between
// equal impedances): R1 the input arm, R2 the output arm, R3 the shunt, R4 the bridge from
// input to output. For the bridged-T R1 = R2 = Z0, R3 = Z0/(K-1), R4 = Z0(K-1); the
// bridged-H splits each series resistor between its two lines, so that R1, R2 and R4 are
// half of those and R3 the same.
std::array<double, 4> bridged_exact(Pad pad, double z0_ohms, double voltage_ratio);

// One resistor between two nodes of a network. A balanced pad's resistor in the lower line
// carries a "b": "R1b" is the lower twin of "R1".
struct NodeResistor {
  const char* name;
  int a;
  int b;
  double ohms;
};

// A two-port of resistors between nodes 0 to nodes - 1; node 0 is the input's lower
// terminal and the reference. The resistors come in the order a signal meets them, input side
// first. This is the whole circuit: a netlist can be written from it as it stands.
struct NodeNetwork {
  int nodes = 0;
  int in_hi = 0;
  int in_lo = 0;
  int out_hi = 0;
  int out_lo = 0;
  std::vector<NodeResistor> resistors;
};

// The network of a bridged pad built from R1 to R4 (as bridged_exact orders them).
// Bridged-T: 0 the common line, 1 the input, 2 the tee's middle, 3 the output.
// Bridged-H: 0 and 1 the input (lower, upper), 2 and 4 the middles of the upper and lower
// lines, 3 and 5 the output (upper, lower).
NodeNetwork bridged_network(Pad pad, const std::array<double, 4>& r);

// The resistors of a node network as named parts, for the notes and the power in each: the
// shunt R3 across the line, the rest in series with it.
std::vector<Resistor> node_resistors(const NodeNetwork& network);

// How a node network behaves fed from a source of source_ohms and loaded by load_ohms
// (shorted when no power reaches the load). A 0-ohm resistor joins its two nodes. Shares are
// NaN where the input is a short (no finite input power exists).
Behaviour analyse_nodes(const NodeNetwork& network, double source_ohms, double load_ohms);

}  // namespace padcalc
