// A number argument of the command line or a batch row, and how it reads.
#pragma once

#include <string_view>

namespace padcalc {

// How a number argument reads.
enum class NumberText { kNumber, kOutOfRange, kNotANumber };

// A whole argument as a finite decimal number ("600", "+4", "0.5", "-10", "1e3"); kOutOfRange
// for one beyond the range of a double ("1e400"), kNotANumber for anything else.
NumberText parse_number(std::string_view text, double& value);

}  // namespace padcalc
