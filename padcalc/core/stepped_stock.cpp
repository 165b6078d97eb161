// The parts of a stepped design, counted against a stock.
#include "padcalc/core/stepped_stock.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "padcalc/core/stepped.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/topology.h"

namespace padcalc {

// Flattens a design into one list of resistor values, repeats kept, because stepped_shortage needs
// the demand for each value and not just which values occur. A ladder of 24 positions without
// pairs gives 48 entries, and each pair adds one more.
std::vector<double> stepped_parts_ohms(const SteppedDesign& d) {
  std::vector<double> parts;
  const SteppedRequest& r = d.request;
  // A resistor made of a pair is its two parts.
  const auto add = [&](const ResistorChoice& c) {
    if (!c.pair) return parts.push_back(c.standard_ohms);
    parts.push_back(c.pair->first_ohms);
    parts.push_back(c.pair->second_ohms);
  };
  for (const ResistorChoice& c : d.resistors) add(c);
  if (r.kind == SteppedKind::kLadder || r.kind == SteppedKind::kShunt)
    for (const SteppedPosition& p : d.positions) {
      // A shunt control's series resistor is already in from d.resistors, so only a ladder adds an
      // arm for each position.
      if (r.kind == SteppedKind::kLadder) add(p.arm);
      add(p.shunt);
    }
  for (const SteppedSection& s : d.sections)
    for (const PartSpec& spec : topology(s.pad).parts) {
      const double standard = s.standard_ohms[spec.value];
      // The fallback starts from the exact value, so several NaN parts may land on the same
      // stocked value and are then counted together.
      parts.push_back(std::isnan(standard)
                          ? nearest_standard(s.exact_ohms[spec.value], r.series, r.stock.get())
                          : standard);
    }
  return parts;
}

std::optional<Shortage> stepped_shortage(const SteppedDesign& d, const Stock& stock,
                                         std::size_t channels) {
  return stock_shortage(stock, stepped_parts_ohms(d), channels);
}

}  // namespace padcalc
