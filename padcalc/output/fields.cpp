// The pads' names as csv and json write them, and the spans of the field tables.
#include "padcalc/output/fields.h"

#include <array>
#include <cstddef>
#include <span>

#include "padcalc/core/pad.h"

namespace padcalc {

std::string_view pad_text(Pad pad) {
  static const auto kTexts = [] {
    std::array<std::string_view, kAllPads.size()> texts;
    for (Pad p : kAllPads) texts[static_cast<std::size_t>(p)] = pad_name(p);
    return texts;
  }();
  return kTexts[static_cast<std::size_t>(pad)];
}

std::span<const PadField> pad_fields() {
  return kPadFields;
}

std::span<const PadField> combined_fields() {
  return kCombinedFields;
}

std::span<const PadField> spread_fields() {
  return kSpreadFields;
}

}  // namespace padcalc
