// With --combine: the pair of series values nearest each exact value of a pad.
#pragma once

#include "padcalc/core/report.h"
#include "padcalc/core/request.h"

namespace padcalc {

// With --combine: each resistor's nearest pair, and the pad built from the pairs.
void add_pairs(const Request& r, PadReport& p);

}  // namespace padcalc
