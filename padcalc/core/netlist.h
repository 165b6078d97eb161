// A pad as its physical parts between named nodes: what the simulator file, the tolerance
// spread and the schematic drawing all work from.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "padcalc/core/circuit.h"

namespace padcalc {

// The values a pad is built from (R1 to R3, ohms, as the report gives them, and the bridge R4
// of a bridged pad).
struct PadValues {
  Pad pad = Pad::kT;
  std::array<double, 4> ohms{};
  bool no_pad = false;  // the U pad between equal impedances: a straight connection
};

// One resistor between two nodes (indexes into Netlist::nodes). A 0-ohm part is a real wire.
struct Part {
  std::string name;  // "R1", and "R1b" for the lower-line half of a split series arm
  int a = 0;
  int b = 0;
  double ohms = 0.0;
};

// The pad's nodes and parts. Unbalanced pads have the ports in, out and gnd (the common line);
// balanced pads in_p, in_n, out_p and out_n (the upper and lower line of each side). Inner
// nodes: m (the centre of the T and bridged-T pads), m_p and m_n (that of the H and bridged-H
// pads, one in each line).
struct Netlist {
  Pad pad = Pad::kT;
  bool balanced = false;
  bool no_pad = false;
  std::vector<std::string> nodes;
  std::vector<Part> parts;  // from the input side to the output side
  int in_hi = 0, in_lo = 0, out_hi = 0, out_lo = 0;
};

bool is_balanced(Pad pad);

// Groups of nodes joined by wires (0-ohm parts); each group is known by its lowest node.
class NodeGroups {
 public:
  explicit NodeGroups(std::size_t nodes);
  int root(int node);
  // Joins the groups of a and b; false when they were one already.
  bool join(int a, int b);

 private:
  std::vector<int> parent_;
};

// The netlist of a pad built from the given values. Between equal impedances the U pad has no
// parts: each input node is the output node of its line.
Netlist pad_netlist(const PadValues& values);

}  // namespace padcalc
