// The plain twin of the volume controls' fast path: a position's level from its netlist.
#include "padcalc/core/stepped_model.h"

#include <optional>

#include "padcalc/core/stepped.h"
#include "padcalc/core/stepped_netlists.h"

namespace padcalc::stepped_model {

// Builds a one-position ladder by hand, turns it into a netlist and solves that, so the level
// comes from the circuit itself and not from the divider formula of level_of.
double level_of_netlist(double upper_ohms, double lower_ohms, double source_ohms,
                        std::optional<double> load_ohms) {
  using Kind = SwitchPoint::Kind;
  ControlCircuit c;
  c.kind = SteppedKind::kLadder;
  c.decks = 2;
  c.positions = 1;
  c.wires = {{{Kind::kCommon, 1, 0}, {Kind::kOut, 0, 0}},
             {{Kind::kCommon, 2, 0}, {Kind::kOut, 0, 0}}};
  // An infinite lower_ohms leaves RP1 out of the netlist; 0 keeps it as a short across the output.
  c.parts = {
      {"RS1", {upper_ohms, upper_ohms, std::nullopt}, {Kind::kIn, 0, 0}, {Kind::kLug, 1, 1}, false},
      {"RP1",
       {lower_ohms, lower_ohms, std::nullopt},
       {Kind::kLug, 2, 1},
       {Kind::kGnd, 0, 0},
       true}};
  return measure_netlist(control_netlist(c, 1, false), source_ohms, load_ohms).level;
}

}  // namespace padcalc::stepped_model
