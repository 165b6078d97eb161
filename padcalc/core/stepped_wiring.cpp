#include "padcalc/core/stepped_wiring.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "padcalc/core/stepped.h"

namespace padcalc {

namespace {

std::string common(std::size_t deck) {
  return "C" + std::to_string(deck);
}

std::string lug(std::size_t deck, std::size_t position) {
  return "L" + std::to_string(deck) + "." + std::to_string(position);
}

// A part between a and b: none if it is open, a wire if it is 0 ohms.
void solder(SteppedWiring& w, std::string name, const ResistorChoice& c, std::string a,
            std::string b) {
  if (std::isinf(c.standard_ohms)) return;
  if (c.standard_ohms == 0.0) {
    w.wires.push_back({std::move(a), std::move(b)});
    return;
  }
  if (!c.pair) {
    w.parts.push_back(
        {std::move(name), c.exact_ohms, c.standard_ohms, std::move(a), std::move(b), std::nullopt});
    return;
  }
  // A pair: in parallel both between a and b, in series through a middle point of its own.
  const Joint joint = c.pair->joint;
  const std::string middle = joint == Joint::kSeries ? name + ".M" : b;
  w.parts.push_back({name + "a", c.exact_ohms, c.pair->first_ohms, a, middle, joint});
  w.parts.push_back({name + "b", c.exact_ohms, c.pair->second_ohms,
                     joint == Joint::kSeries ? middle : a, b, joint});
}

// The string from lug 1 (the input) down, each resistor across two lugs, the last to ground;
// the common to the output; a mute's lug to ground.
void wire_string(const SteppedDesign& d, SteppedWiring& w) {
  const std::size_t n = d.resistors.size();
  w.wires.push_back({"IN", lug(1, 1)});
  w.wires.push_back({common(1), "OUT"});
  for (std::size_t i = 0; i < n; ++i)
    solder(w, "R" + std::to_string(i + 1), d.resistors[i], lug(1, i + 1),
           i + 1 < n ? lug(1, i + 2) : "GND");
  if (w.positions > n) w.wires.push_back({lug(1, w.positions), "GND"});
}

// Deck 1 picks each position's series resistor from the input, deck 2 its shunt to ground;
// both commons to the output.
void wire_ladder(const SteppedDesign& d, SteppedWiring& w) {
  w.wires.push_back({common(1), "OUT"});
  w.wires.push_back({common(2), "OUT"});
  for (const SteppedPosition& p : d.positions) {
    const std::string number = std::to_string(p.position);
    solder(w, "RS" + number, p.arm, "IN", lug(1, p.position));
    solder(w, "RP" + number, p.shunt, lug(2, p.position), "GND");
  }
}

// R1 from the input to the output, the common to the output, each position's shunt from its
// lug to ground.
void wire_shunt(const SteppedDesign& d, SteppedWiring& w) {
  solder(w, "R1", d.resistors[0], "IN", "OUT");
  w.wires.push_back({common(1), "OUT"});
  for (const SteppedPosition& p : d.positions)
    solder(w, "RP" + std::to_string(p.position), p.shunt, lug(1, p.position), "GND");
}

}  // namespace

SteppedWiring control_wiring(const SteppedDesign& d) {
  SteppedWiring w;
  w.positions = d.positions.size();
  w.decks = d.request.kind == SteppedKind::kLadder ? 2 : 1;
  // Between two lugs a non-shorting common leaves the output hanging: a string's wiper
  // floats, a ladder's or a shunt control's shunt lets go and the full level comes through.
  w.contacts = Contacts::kShorting;
  switch (d.request.kind) {
    case SteppedKind::kSeries:
      wire_string(d, w);
      break;
    case SteppedKind::kLadder:
      wire_ladder(d, w);
      break;
    case SteppedKind::kShunt:
      wire_shunt(d, w);
      break;
    case SteppedKind::kSwitched:
      break;
  }
  return w;
}

}  // namespace padcalc
