// The netlists of the stepped attenuators: a volume control's position, a switched
// attenuator's setting, and the figures of such a netlist between a source and a load.
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/stepped.h"

namespace padcalc {

namespace {

constexpr double kOpen = std::numeric_limits<double>::infinity();

// Node indexes every control and cascade shares; taps, joints and middles follow.
constexpr int kIn = 0, kOut = 1, kGnd = 2;

// --- Netlists ---

Netlist control_frame(std::size_t inner_nodes) {
  Netlist n;
  n.nodes = {"in", "out", "gnd"};
  n.in_hi = kIn;
  n.in_lo = kGnd;
  n.out_hi = kOut;
  n.out_lo = kGnd;
  n.nodes.reserve(n.nodes.size() + inner_nodes);
  return n;
}

int add_node(Netlist& n, std::string name) {
  n.nodes.push_back(std::move(name));
  return static_cast<int>(n.nodes.size()) - 1;
}

// A part, unless it is open; a 0-ohm part is a wire where it stands (a short, across the line).
void add_part(Netlist& n, std::string name, int a, int b, double ohms, bool shunt = false) {
  if (!std::isinf(ohms)) n.parts.push_back({std::move(name), a, b, ohms, shunt});
}

double value_of(const ResistorChoice& c, bool exact) {
  return exact ? c.exact_ohms : c.standard_ohms;
}

// A resistor between a and b: its exact value, its standard one, or its pair's two parts
// (name a and b; a series pair's middle node name m).
void add_choice(Netlist& n, const std::string& name, int a, int b, const ResistorChoice& c,
                bool exact, bool shunt = false) {
  if (exact || !c.pair) return add_part(n, name, a, b, value_of(c, exact), shunt);
  if (c.pair->joint == Joint::kParallel) {
    add_part(n, name + "a", a, b, c.pair->first_ohms, shunt);
    add_part(n, name + "b", a, b, c.pair->second_ohms, shunt);
    return;
  }
  const int m = add_node(n, name + "m");
  add_part(n, name + "a", a, m, c.pair->first_ohms, shunt);
  add_part(n, name + "b", m, b, c.pair->second_ohms, shunt);
}

// The string with the wiper on tap `position` (position 1 the input, one after the last the
// ground of the mute).
Netlist string_netlist(const SteppedDesign& d, std::size_t position, bool exact) {
  const std::size_t n = d.resistors.size();
  Netlist net = control_frame(n - 1);
  std::vector<int> tap(n + 1);
  tap[0] = kIn;
  tap[n] = kGnd;
  for (std::size_t t = 1; t < n; ++t) tap[t] = add_node(net, "t" + std::to_string(t + 1));
  for (std::size_t i = 0; i < n; ++i)
    add_choice(net, "R" + std::to_string(i + 1), tap[i], tap[i + 1], d.resistors[i], exact);
  add_part(net, "SW", tap[position - 1], kOut, 0.0);
  return net;
}

// One position of a ladder or a shunt control: its series and shunt resistor.
Netlist position_netlist(const SteppedDesign& d, std::size_t position, bool exact) {
  Netlist net = control_frame(0);
  const SteppedPosition& pos = d.positions[position - 1];
  const std::string number = std::to_string(position);
  if (d.request.kind == SteppedKind::kLadder) {
    add_choice(net, "RS" + number, kIn, kOut, pos.arm, exact);
  } else {
    add_choice(net, "R1", kIn, kOut, d.resistors[0], exact);
  }
  add_choice(net, "RP" + number, kOut, kGnd, pos.shunt, exact, true);
  return net;
}

// Setting `setting` (from 1; its bits less one the sections in) of the cascade: each section
// in as its pad, each one out as a wire. A cascade of T or PI pads is a ladder, its parts in
// the order a signal meets them: its solution walks them back from the load, exact however
// deep the cascade.
Netlist cascade_netlist(const SteppedDesign& d, std::size_t setting, bool exact) {
  const std::size_t n = d.sections.size();
  Netlist net = control_frame(2 * n);
  net.pad = d.request.pad;
  net.ladder = d.request.pad != Pad::kBridgedT;
  std::vector<int> joint(n + 1);
  joint[0] = kIn;
  joint[n] = kOut;
  for (std::size_t j = 1; j < n; ++j) joint[j] = add_node(net, "j" + std::to_string(j));
  // A BT cascade is solved as the chain of its sections' two-ports.
  if (!net.ladder) net.chain_joints = joint;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string number = std::to_string(i + 1);
    if (!net.ladder) net.chain_starts.push_back(net.parts.size());
    if (((setting - 1) >> i & 1u) == 0) {
      add_part(net, "S" + number, joint[i], joint[i + 1], 0.0);
      continue;
    }
    const SteppedSection& s = d.sections[i];
    PadValues values;
    values.pad = s.pad;
    values.ohms = exact ? s.exact_ohms : s.standard_ohms;
    const Netlist pad = pad_netlist(values);
    std::vector<int> node(pad.nodes.size());
    for (std::size_t k = 0; k < pad.nodes.size(); ++k) {
      const std::string& name = pad.nodes[k];
      node[k] = name == "in"    ? joint[i]
                : name == "out" ? joint[i + 1]
                : name == "gnd" ? kGnd
                                : add_node(net, name + number);
    }
    for (const Part& p : pad.parts)
      add_part(net, p.name + "_" + number, node[static_cast<std::size_t>(p.a)],
               node[static_cast<std::size_t>(p.b)], p.ohms, p.shunt);
  }
  return net;
}

}  // namespace

PositionFigures measure_netlist(const Netlist& circuit, double source_ohms,
                                std::optional<double> load_ohms) {
  const Solution b =
      solve_nodes(circuit, source_ohms, load_ohms.value_or(kOpen), NodalParts::kFigures);
  PositionFigures f;
  f.presented_zout_ohms = b.presented_zout_ohms;
  if (!(b.presented_zin_ohms > 0.0)) {
    // Nothing behind the input draws a current (no shunt, no load): the output follows it.
    f.presented_zin_ohms = kOpen;
    f.level = 1.0;
    return f;
  }
  f.presented_zin_ohms = b.presented_zin_ohms;
  f.level = b.shorted
                ? 0.0
                : f.presented_zin_ohms / (source_ohms + f.presented_zin_ohms) / b.voltage_ratio;
  return f;
}

Netlist stepped_netlist(const SteppedDesign& d, std::size_t position, bool exact) {
  switch (d.request.kind) {
    case SteppedKind::kSeries:
      return string_netlist(d, position, exact);
    case SteppedKind::kLadder:
    case SteppedKind::kShunt:
      return position_netlist(d, position, exact);
    case SteppedKind::kSwitched:
      return cascade_netlist(d, position, exact);
  }
  return {};
}

}  // namespace padcalc
