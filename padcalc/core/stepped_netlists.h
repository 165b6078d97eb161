// A volume control's circuit as one description, its switch and the resistors between the
// switch's points, and the netlists of the stepped attenuators: each position of a volume
// control connected from that description, each setting of a switched attenuator from its
// sections' values. The wiring list solders the same description.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/stepped.h"

namespace padcalc {

// A point of a volume control: the input, the output, ground, a deck's common or one of a
// deck's lugs (decks and positions from 1).
struct SwitchPoint {
  enum class Kind { kIn, kOut, kGnd, kCommon, kLug };
  Kind kind = Kind::kIn;
  std::size_t deck = 0;
  std::size_t position = 0;
};

// The point as the wiring list names it: IN, OUT, GND, C1 (deck 1's common), L1.3 (deck 1,
// lug 3).
std::string point_name(const SwitchPoint& point);

// One resistor of a control between two points: a string's R1 ..., a ladder's RS1 ... (along
// the line) and RP1 ... (across it), a shunt control's R1 and RP1 ...
struct ControlPart {
  std::string name;
  ResistorChoice choice;
  SwitchPoint a, b;
  bool shunt = false;
};

// A volume control as it is built: a switch of `decks` decks of `positions` lugs and a common
// each (at position p every deck's common touches its lug p), the wires that join two points
// for good, and the resistors in order from the input down.
struct ControlCircuit {
  SteppedKind kind = SteppedKind::kSeries;
  std::size_t decks = 1;
  std::size_t positions = 0;  // the mute's included
  std::vector<std::pair<SwitchPoint, SwitchPoint>> wires;
  std::vector<ControlPart> parts;
};

ControlCircuit control_circuit(const SteppedDesign& design);

// What a resistor is built of: itself, or its pair's two parts (name a and b), in parallel
// between its points or in series through a middle point; with the exact values, itself.
struct ResistorPiece {
  enum class End { kA, kB, kMiddle };
  std::string name;
  double ohms = 0.0;
  End from = End::kA, to = End::kB;
};
std::vector<ResistorPiece> resistor_pieces(const ControlPart& part, bool exact);

// Position `position` (from 1) of a volume control, from the exact or the standard values:
// ports in, out and gnd. A string's taps are nodes of their own (t2, t3 ...), each joining two
// resistors, and its wiper a 0-ohm part SW from the tap to the output; a ladder's or a shunt
// control's lug carries one resistor, the lug touched is the output itself and the resistors
// on the others carry nothing and are left out. A series pair's middle is node R1m.
Netlist control_netlist(const ControlCircuit& circuit, std::size_t position, bool exact);

// Setting `setting` (from 1; its bits less one the sections in) of a cascade of pads of one
// kind, from each section's values: its joints j1, j2 ... and each pad's middle m1, m2 ...
Netlist cascade_netlist(Pad pad, const std::vector<std::array<double, 4>>& section_ohms,
                        std::size_t setting);

}  // namespace padcalc
