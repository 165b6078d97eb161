// A switched attenuator's relay changes: what the cascade passes through between settings next
// to each other in target attenuation.
#pragma once

#include <vector>

#include "padcalc/core/stepped.h"

namespace padcalc {

std::vector<SteppedTransition> relay_transitions(const std::vector<SteppedSetting>& settings);

}  // namespace padcalc
