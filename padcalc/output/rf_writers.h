// The figures of pads built from real parts (--parasitics) in json: each pad's figures at
// every frequency and how far up it is usable, and those of the pad built from its pairs.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "padcalc/core/report.h"
#include "padcalc/output/json.h"

namespace padcalc {

// The request's parasitics and limits as members of the report's object.
void write_rf_request_json(JsonWriter& json, const Request& request);
// A pad's "rf" array, one object a frequency, and its "usable_to_hz".
void write_rf_json(JsonWriter& json, const PadReport& pad);
// With --combine: the same of the pad built from the pairs, "combined_rf" and
// "combined_usable_to_hz".
void write_combined_rf_json(JsonWriter& json, const PadReport& pad);

}  // namespace padcalc
