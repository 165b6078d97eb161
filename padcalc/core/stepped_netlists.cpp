// The netlists of the stepped attenuators: a volume control's position, a switched
// attenuator's setting, and the figures of such a netlist between a source and a load.
#include "padcalc/core/stepped_netlists.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/stepped.h"

namespace padcalc {

namespace {

constexpr double kOpen = std::numeric_limits<double>::infinity();

// Node indexes every control and cascade shares; taps, joints and middles follow.
constexpr int kIn = 0, kOut = 1, kGnd = 2;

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

using Kind = SwitchPoint::Kind;

SwitchPoint point(Kind kind) {
  return {kind, 0, 0};
}

SwitchPoint common(std::size_t deck) {
  return {Kind::kCommon, deck, 0};
}

SwitchPoint lug(std::size_t deck, std::size_t position) {
  return {Kind::kLug, deck, position};
}

bool same_point(const SwitchPoint& x, const SwitchPoint& y) {
  return x.kind == y.kind && x.deck == y.deck && x.position == y.position;
}

// The port node a point is, or is wired to for good: in, out or gnd; -1 for another.
int port_node(const ControlCircuit& c, const SwitchPoint& p) {
  const auto port = [](const SwitchPoint& q) {
    switch (q.kind) {
      case Kind::kIn:
        return kIn;
      case Kind::kOut:
        return kOut;
      case Kind::kGnd:
        return kGnd;
      case Kind::kCommon:
      case Kind::kLug:
        break;
    }
    return -1;
  };
  if (port(p) >= 0) return port(p);
  for (const auto& [a, b] : c.wires) {
    if (same_point(a, p) && port(b) >= 0) return port(b);
    if (same_point(b, p) && port(a) >= 0) return port(a);
  }
  return -1;
}

// A string from lug 1 (wired to the input) down, each resistor across two lugs, the last to
// ground; the common wired to the output; a mute's lug wired to ground.
void string_circuit(const SteppedDesign& d, ControlCircuit& c) {
  const std::size_t n = d.resistors.size();
  c.wires.push_back({point(Kind::kIn), lug(1, 1)});
  c.wires.push_back({common(1), point(Kind::kOut)});
  if (c.positions > n) c.wires.push_back({lug(1, c.positions), point(Kind::kGnd)});
  for (std::size_t i = 0; i < n; ++i)
    c.parts.push_back({"R" + std::to_string(i + 1), d.resistors[i], lug(1, i + 1),
                       i + 1 < n ? lug(1, i + 2) : point(Kind::kGnd), false});
}

// Deck 1 picks each position's resistor along the line from the input, deck 2 its shunt to
// ground; both commons wired to the output.
void ladder_circuit(const SteppedDesign& d, ControlCircuit& c) {
  c.wires.push_back({common(1), point(Kind::kOut)});
  c.wires.push_back({common(2), point(Kind::kOut)});
  for (const SteppedPosition& p : d.positions) {
    const std::string number = std::to_string(p.position);
    c.parts.push_back({"RS" + number, p.arm, point(Kind::kIn), lug(1, p.position), false});
    c.parts.push_back({"RP" + number, p.shunt, lug(2, p.position), point(Kind::kGnd), true});
  }
}

// R1 from the input to the output, the common wired to the output, each position's shunt from
// its lug to ground.
void shunt_circuit(const SteppedDesign& d, ControlCircuit& c) {
  c.wires.push_back({common(1), point(Kind::kOut)});
  c.parts.push_back({"R1", d.resistors[0], point(Kind::kIn), point(Kind::kOut), false});
  for (const SteppedPosition& p : d.positions)
    c.parts.push_back(
        {"RP" + std::to_string(p.position), p.shunt, lug(1, p.position), point(Kind::kGnd), true});
}

// The sections' exact or standard values.
std::vector<std::array<double, 4>> section_values(const SteppedDesign& d, bool exact) {
  std::vector<std::array<double, 4>> out;
  for (const SteppedSection& s : d.sections) out.push_back(exact ? s.exact_ohms : s.standard_ohms);
  return out;
}

}  // namespace

std::string point_name(const SwitchPoint& p) {
  switch (p.kind) {
    case Kind::kIn:
      return "IN";
    case Kind::kOut:
      return "OUT";
    case Kind::kGnd:
      return "GND";
    case Kind::kCommon:
      return "C" + std::to_string(p.deck);
    case Kind::kLug:
      break;
  }
  return "L" + std::to_string(p.deck) + "." + std::to_string(p.position);
}

ControlCircuit control_circuit(const SteppedDesign& d) {
  ControlCircuit c;
  c.kind = d.request.kind;
  c.positions = d.positions.size();
  c.decks = c.kind == SteppedKind::kLadder ? 2 : 1;
  switch (c.kind) {
    case SteppedKind::kSeries:
      string_circuit(d, c);
      break;
    case SteppedKind::kLadder:
      ladder_circuit(d, c);
      break;
    case SteppedKind::kShunt:
      shunt_circuit(d, c);
      break;
    case SteppedKind::kSwitched:
      break;
  }
  return c;
}

ResistorPieces resistor_pieces(const ControlPart& part, bool exact) {
  using End = ResistorPiece::End;
  const ResistorChoice& c = part.choice;
  if (exact || !c.pair) return {{{{part.name, value_of(c, exact), End::kA, End::kB}, {}}}, 1};
  const bool parallel = c.pair->joint == Joint::kParallel;
  return {{{{part.name + "a", c.pair->first_ohms, End::kA, parallel ? End::kB : End::kMiddle},
            {part.name + "b", c.pair->second_ohms, parallel ? End::kA : End::kMiddle, End::kB}}},
          2};
}

Netlist control_netlist(const ControlCircuit& c, std::size_t position, bool exact) {
  const bool string = c.kind == SteppedKind::kSeries;
  Netlist net = control_frame(string ? c.parts.size() - 1 : 0);
  // Each lug of deck 1's node where it is one of its own: a string's taps, made in order.
  std::vector<int> tap(c.positions + 1, -1);
  if (string)
    for (std::size_t k = 1; k <= c.positions; ++k) {
      tap[k] = port_node(c, lug(1, k));
      if (tap[k] < 0) tap[k] = add_node(net, "t" + std::to_string(k));
    }
  // A ladder's or a shunt control's lugs are wired to nothing: the one touched is the output,
  // the others hang free.
  const auto node_of = [&](const SwitchPoint& p) {
    if (p.kind != Kind::kLug) return port_node(c, p);
    if (string) return tap[p.position];
    return p.position == position ? kOut : -1;
  };
  using End = ResistorPiece::End;
  for (const ControlPart& part : c.parts) {
    const int a = node_of(part.a), b = node_of(part.b);
    if (a < 0 || b < 0) continue;
    const ResistorPieces pieces = resistor_pieces(part, exact);
    int middle = -1;
    for (const ResistorPiece& piece : pieces)
      if (middle < 0 && (piece.from == End::kMiddle || piece.to == End::kMiddle))
        middle = add_node(net, part.name + "m");
    const auto end = [&](End e) { return e == End::kA ? a : e == End::kB ? b : middle; };
    for (const ResistorPiece& piece : pieces)
      add_part(net, piece.name, end(piece.from), end(piece.to), piece.ohms, part.shunt);
  }
  if (string) add_part(net, "SW", tap[position], kOut, 0.0);
  return net;
}

// Each section in as its pad, each one out as a wire. A cascade of T or PI pads is a ladder,
// its parts in the order a signal meets them: its solution walks them back from the load,
// exact however deep the cascade.
Netlist cascade_netlist(Pad pad, const std::vector<std::array<double, 4>>& section_ohms,
                        std::size_t setting) {
  const std::size_t n = section_ohms.size();
  Netlist net = control_frame(2 * n);
  net.pad = pad;
  net.ladder = pad != Pad::kBridgedT;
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
    PadValues values;
    values.pad = pad;
    values.ohms = section_ohms[i];
    const Netlist pad_net = pad_netlist(values);
    std::vector<int> node(pad_net.nodes.size());
    for (std::size_t k = 0; k < pad_net.nodes.size(); ++k) {
      const std::string& name = pad_net.nodes[k];
      node[k] = name == "in"    ? joint[i]
                : name == "out" ? joint[i + 1]
                : name == "gnd" ? kGnd
                                : add_node(net, name + number);
    }
    for (const Part& p : pad_net.parts)
      add_part(net, p.name + "_" + number, node[static_cast<std::size_t>(p.a)],
               node[static_cast<std::size_t>(p.b)], p.ohms, p.shunt);
  }
  return net;
}

PositionFigures measure_netlist(const Netlist& circuit, double source_ohms,
                                std::optional<double> load_ohms) {
  const Solution b = solve_nodes_wide(circuit, source_ohms, load_ohms.value_or(kOpen));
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
    case SteppedKind::kLadder:
    case SteppedKind::kShunt:
      break;
    case SteppedKind::kSwitched:
      return cascade_netlist(d.request.pad, section_values(d, exact), position);
  }
  return control_netlist(d.circuit, position, exact);
}

}  // namespace padcalc
