// A volume control's wiring: the switch's decks and lugs, every part between the two points
// it is soldered to, and the wires.
#pragma once

#include "padcalc/core/stepped.h"

namespace padcalc {

SteppedWiring control_wiring(const SteppedDesign& design);

}  // namespace padcalc
