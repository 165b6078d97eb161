/*
 * Adds and multiplies doubles as the decimals they print as, so that binary rounding does not show
 * in the result. Each value becomes an integer times a power of ten, the arithmetic runs on 64-bit
 * integers, and the result is read back as a double. Where a value is not finite or the integers
 * would grow too large, the plain double result is returned instead.
 */
#include "padcalc/core/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace padcalc {

namespace {

// A finite double as the shortest decimal that reads back as it: digits x 10^exponent.
struct Decimal {
  std::int64_t digits = 0;
  int exponent = 0;
};

// The digits are read with the point dropped and the exponent is lowered by the digits after it:
// 1.25 prints as 1.25e+00 and becomes 125 x 10^-2.
std::optional<Decimal> shortest_decimal(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buffer[64];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  if (end.ec != std::errc()) return std::nullopt;
  Decimal d;
  bool negative = false;
  int fraction_digits = 0;
  bool in_fraction = false;
  const char* p = buffer;
  for (; p != end.ptr && *p != 'e'; ++p) {
    if (*p == '-') {
      negative = true;
    } else if (*p == '.') {
      in_fraction = true;
    } else {
      d.digits = d.digits * 10 + (*p - '0');
      if (in_fraction) ++fraction_digits;
    }
  }
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so the plus of e+02 is stepped over.
  if (p != end.ptr) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end.ptr, exponent);
  d.exponent = exponent - fraction_digits;
  if (negative) d.digits = -d.digits;
  return d;
}

// The double nearest to digits x 10^exponent.
double value_of(std::int64_t digits, int exponent) {
  const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
  double v = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

constexpr std::int64_t kMaxDigits = 1'000'000'000'000'000'000;  // 10^18

}  // namespace

double decimal_sum(std::span<const double> values) {
  double plain = 0.0;
  for (double v : values) plain += v;
  std::vector<Decimal> decimals;
  int lowest = 0;
  for (double v : values) {
    const std::optional<Decimal> d = shortest_decimal(v);
    if (!d) return plain;
    // A zero has exponent 0 and could drag lowest down: beside 1e20 it would force a scaling that
    // ends in the plain sum.
    if (d->digits == 0) continue;
    lowest = decimals.empty() ? d->exponent : std::min(lowest, d->exponent);
    decimals.push_back(*d);
  }
  if (decimals.empty()) return plain;
  std::int64_t sum = 0;
  for (const Decimal& d : decimals) {
    std::int64_t digits = d.digits;
    for (int e = d.exponent; e > lowest; --e) {
      // Tested before multiplying, so digits and sum both stay below 10^18 and adding them cannot
      // overflow.
      if (std::llabs(digits) >= kMaxDigits / 10) return plain;
      digits *= 10;
    }
    sum += digits;
    if (std::llabs(sum) >= kMaxDigits) return plain;
  }
  return value_of(sum, lowest);
}

double decimal_multiple(double v, std::size_t count) {
  const std::optional<Decimal> d = shortest_decimal(v);
  const double plain = v * static_cast<double>(count);
  if (!d || count == 0) return plain;
  // Dividing the limit by count tests the product without forming it.
  if (d->digits != 0 && static_cast<std::uint64_t>(std::llabs(d->digits)) >
                            static_cast<std::uint64_t>(kMaxDigits) / count)
    return plain;
  return value_of(d->digits * static_cast<std::int64_t>(count), d->exponent);
}

}  // namespace padcalc
