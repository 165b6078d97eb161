// ASCII names in any case: the pads, series, choices and batch columns are matched so.
#pragma once

#include <string>
#include <string_view>

namespace padcalc {

// text with A to Z made a to z.
std::string lower(std::string_view text);

// Case-insensitive equality of ASCII text.
bool same_text_ignoring_case(std::string_view a, std::string_view b);

}  // namespace padcalc
