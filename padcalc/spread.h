// The tolerance spread of a report's built pads: each figure's range with every resistor
// anywhere within the request's tolerance.
#pragma once

#include <optional>
#include <span>

#include "padcalc/options.h"
#include "padcalc/report.h"
#include "padcalc/tolerance.h"

namespace padcalc {

// Nothing without a tolerance or for a pad that is not built.
std::optional<PadSpread> spread_of(const Request& request, const PadReport& pad);

// The range of the loss in the terms of the request's type.
Range typed_loss_range(const Request& request, const PadSpread& spread);

// The csv and json fields of the spread, "power_loss_db_min" and the like beside each figure
// (NaN for a pad without one).
std::span<const PadField> spread_fields();

}  // namespace padcalc
