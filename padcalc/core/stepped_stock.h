// Whether a stock holds the parts of a stepped attenuator: every resistor of a volume control
// or of a switched attenuator's sections, for each channel.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "padcalc/core/stepped.h"
#include "padcalc/core/stock.h"

namespace padcalc {

// The standard value of every resistor the design is built of, once each: a series string's
// resistors, a ladder's series and shunt at each position, a shunt control's series resistor
// and shunts, a switched attenuator's sections' parts. A section the stock held too few parts
// for on its own has no standard values (NaN): its parts are then the stock's nearest values.
std::vector<double> stepped_parts_ohms(const SteppedDesign& design);

// The first value of which the design's parts, times channels, need more than the stock holds.
std::optional<Shortage> stepped_shortage(const SteppedDesign& design, const Stock& stock,
                                         std::size_t channels = 1);

}  // namespace padcalc
