// The figures of pads built from real parts (--parasitics) in csv and json: each pad's
// figures at every frequency and how far up it is usable.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "padcalc/core/report.h"
#include "padcalc/output/json.h"

namespace padcalc {

// A figure at a frequency that csv gives in the column of the pad's own figure of that name
// (its one number, or the real and imaginary parts of a wave).
struct RfField {
  std::string_view name;  // as in pad_fields: "return_loss_in_db", "s11"
  double (*real)(const RfPoint&);
  double (*imaginary)(const RfPoint&) = nullptr;  // a wave's: its columns NAME_re, NAME_im
};
// The frequency's figure of the pad field of that name, or null for a figure that does not
// depend on the frequency.
const RfField* rf_field(std::string_view name);

// The csv columns after the pad's own ones of a report with --parasitics.
inline constexpr std::string_view kRfCsvColumns = ",insertion_loss_db,usable_to_hz";

// The request's parasitics and limits as members of the report's object.
void write_rf_request_json(JsonWriter& json, const Request& request);
// A pad's "rf" array, one object a frequency, and its "usable_to_hz".
void write_rf_json(JsonWriter& json, const PadReport& pad);

}  // namespace padcalc
