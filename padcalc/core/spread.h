// The spread of a built pad's figures with every part anywhere within its tolerance.
#pragma once

#include <optional>

#include "padcalc/core/report.h"
#include "padcalc/core/request.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

// The spread of a built pad with a tolerance; nothing without one or for a pad not built.
// With a stock, a part whose row gives a tolerance lies within it, every other one within
// the request's.
std::optional<PadSpread> spread_of(const Request& r, const PadReport& p);

}  // namespace padcalc
