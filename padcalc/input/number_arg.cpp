#include "padcalc/input/number_arg.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace padcalc {

NumberText parse_number(std::string_view text, double& value) {
  // One leading '+', the way levels are written ("+4"); a sign after it is not a number.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return NumberText::kNotANumber;
  }
  if (text.empty()) return NumberText::kNotANumber;
  const char* first = text.data();
  const char* last = first + text.size();
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
  if (end != last) return NumberText::kNotANumber;
  if (ec == std::errc::result_out_of_range) {
    // Too large, or too small to be anything but 0 or a subnormal: strtod tells which.
    const std::string copy(text);
    errno = 0;
    parsed = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(parsed)) return NumberText::kOutOfRange;
  } else if (ec != std::errc() || !std::isfinite(parsed)) {
    return NumberText::kNotANumber;  // "inf", "nan"
  }
  value = parsed;
  return NumberText::kNumber;
}

}  // namespace padcalc
