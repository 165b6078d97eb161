// The netlists of the stepped attenuators: each position of a volume control connected from the
// one description of its circuit (stepped.h: its switch and the resistors between the switch's
// points, which the wiring list solders too), each setting of a switched attenuator from its
// sections' values.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/stepped.h"

namespace padcalc {

// A volume control's circuit from its chosen values (SteppedDesign::circuit holds it).
ControlCircuit control_circuit(const SteppedDesign& design);

// What a resistor is built of: itself, or its pair's two parts (name a and b), in parallel
// between its points or in series through a middle point; with the exact values, itself.
struct ResistorPiece {
  enum class End { kA, kB, kMiddle };
  std::string name;
  double ohms = 0.0;
  End from = End::kA, to = End::kB;
};
struct ResistorPieces {
  std::array<ResistorPiece, 2> pieces;
  std::size_t count = 0;
  const ResistorPiece* begin() const { return pieces.data(); }
  const ResistorPiece* end() const { return pieces.data() + count; }
};
ResistorPieces resistor_pieces(const ControlPart& part, bool exact);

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
