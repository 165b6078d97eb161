// The per-pad number fields of csv and json, by name, and the resistor names of the power
// columns.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "padcalc/core/report.h"

namespace padcalc {

// A per-pad number field as csv and json name and write it: one row per field.
struct PadField {
  std::string_view name;
  double (*value)(const PadReport&);
  bool often_short = false;  // usually a typed figure of a few decimals (the target)
  // An earlier field (its index) that this one often equals: the other side's figure, the
  // same number for a symmetric pad between equal impedances; -1 for none.
  int often_as = -1;
};
std::span<const PadField> pad_fields();
inline constexpr std::size_t kPadFieldCount = 17;  // of pad_fields
// The figures of the pad built from pairs (--combine), named as in pad_fields with
// "combined_" before.
std::span<const PadField> combined_fields();
// The spread of a tolerance, "power_loss_db_min" and the like beside each figure (NaN for a
// pad without one).
std::span<const PadField> spread_fields();

// The names of the pads as the core gives them (pad_name), with their lengths taken once:
// every csv row and json pad object writes one.
std::string_view pad_text(Pad pad);

// Every resistor name a network can hold, in the order of the power columns.
inline constexpr const char* kResistorNames[] = {"R1", "R1b", "R2", "R2b", "R3", "R3b"};
// And the bridge of a bridged pad, whose power columns come after the others.
inline constexpr const char* kBridgeNames[] = {"R4", "R4b"};

}  // namespace padcalc
