// What a stepped attenuator's parts dissipate, and the list of parts to order.
#pragma once

#include "padcalc/core/stepped.h"

namespace padcalc {

// With a volume control's source EMF, each wired part's most power over the positions; with a
// switched attenuator's level, each section resistor's over the settings. Then the parts list
// for the request's channels.
void add_parts_and_powers(SteppedDesign& design);

}  // namespace padcalc
