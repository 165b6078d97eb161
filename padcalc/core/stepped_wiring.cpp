// A volume control's wiring list: its circuit's description (stepped_netlists.h) soldered, the
// switch's wires, then every resistor between its two points, a 0-ohm one as a wire.
#include "padcalc/core/stepped_wiring.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "padcalc/core/stepped.h"
#include "padcalc/core/stepped_netlists.h"

namespace padcalc {

namespace {

// A resistor between its points: none if it is open, a wire if it is 0 ohms, a pair's two
// parts through a middle point of its own (R1.M) in series.
void solder(SteppedWiring& w, const ControlPart& part) {
  const ResistorChoice& c = part.choice;
  const std::string a = point_name(part.a), b = point_name(part.b);
  if (std::isinf(c.standard_ohms)) return;
  if (c.standard_ohms == 0.0 && !c.pair) {
    w.wires.push_back({a, b});
    return;
  }
  const std::optional<Joint> joint =
      c.pair ? std::optional<Joint>(c.pair->joint) : std::optional<Joint>();
  const std::string middle = part.name + ".M";
  using End = ResistorPiece::End;
  const auto end = [&](End e) { return e == End::kA ? a : e == End::kB ? b : middle; };
  for (const ResistorPiece& piece : resistor_pieces(part, false))
    w.parts.push_back(
        {piece.name, c.exact_ohms, piece.ohms, end(piece.from), end(piece.to), joint});
}

}  // namespace

SteppedWiring control_wiring(const SteppedDesign& d) {
  const ControlCircuit& c = d.circuit;
  SteppedWiring w;
  w.positions = c.positions;
  w.decks = c.decks;
  // Between two lugs a non-shorting common leaves the output hanging: a string's wiper
  // floats, a ladder's or a shunt control's shunt lets go and the full level comes through.
  w.contacts = Contacts::kShorting;
  for (const auto& [a, b] : c.wires) w.wires.push_back({point_name(a), point_name(b)});
  for (const ControlPart& part : c.parts) solder(w, part);
  return w;
}

}  // namespace padcalc
