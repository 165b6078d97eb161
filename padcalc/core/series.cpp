#include "padcalc/core/series.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/pads.h"
#include "engine/powers_of_ten.h"
#include "padcalc/core/ascii.h"

namespace padcalc {

namespace {

constexpr std::array<int, 6> kE6 = {10, 15, 22, 33, 47, 68};
constexpr std::array<int, 12> kE12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
constexpr std::array<int, 24> kE24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                      33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
constexpr std::array<int, 48> kE48 = {100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169,
                                      178, 187, 196, 205, 215, 226, 237, 249, 261, 274, 287, 301,
                                      316, 332, 348, 365, 383, 402, 422, 442, 464, 487, 511, 536,
                                      562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
constexpr std::array<int, 96> kE96 = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
    147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
    215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
    316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
    464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
    681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};
constexpr std::array<int, 192> kE192 = {
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115, 117, 118, 120, 121, 123,
    124, 126, 127, 129, 130, 132, 133, 135, 137, 138, 140, 142, 143, 145, 147, 149, 150, 152,
    154, 156, 158, 160, 162, 164, 165, 167, 169, 172, 174, 176, 178, 180, 182, 184, 187, 189,
    191, 193, 196, 198, 200, 203, 205, 208, 210, 213, 215, 218, 221, 223, 226, 229, 232, 234,
    237, 240, 243, 246, 249, 252, 255, 258, 261, 264, 267, 271, 274, 277, 280, 284, 287, 291,
    294, 298, 301, 305, 309, 312, 316, 320, 324, 328, 332, 336, 340, 344, 348, 352, 357, 361,
    365, 370, 374, 379, 383, 388, 392, 397, 402, 407, 412, 417, 422, 427, 432, 437, 442, 448,
    453, 459, 464, 470, 475, 481, 487, 493, 499, 505, 511, 517, 523, 530, 536, 542, 549, 556,
    562, 569, 576, 583, 590, 597, 604, 612, 619, 626, 634, 642, 649, 657, 665, 673, 681, 690,
    698, 706, 715, 723, 732, 741, 750, 759, 768, 777, 787, 796, 806, 816, 825, 835, 845, 856,
    866, 876, 887, 898, 909, 920, 931, 942, 953, 965, 976, 988};

constexpr SeriesTable kTables[] = {
    {"E6", kE6, 2},   {"E12", kE12, 2}, {"E24", kE24, 2},
    {"E48", kE48, 3}, {"E96", kE96, 3}, {"E192", kE192, 3},
};

using veldran::kPowersOfTen;  // 10^0 to 10^22: every one exact in a double, none above
constexpr int kLargestExactPower = static_cast<int>(kPowersOfTen.size()) - 1;

// The double nearest to x written with the given number of significant digits.
double round_to_digits(double x, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
  return std::strtod(text, nullptr);
}

// The decade exponent of the lowest series decade: 10^-2 ohm.
constexpr int kLowestDecade = -2;

}  // namespace

double decimal_value(int mantissa, int exponent) {
  // Both factors exact: one rounding, to the nearest. A batch asks for millions of these.
  if (exponent >= 0 && exponent <= kLargestExactPower)
    return mantissa * kPowersOfTen[static_cast<std::size_t>(exponent)];
  if (exponent < 0 && -exponent <= kLargestExactPower)
    return mantissa / kPowersOfTen[static_cast<std::size_t>(-exponent)];
  // Beyond, no power of ten is a double: the decimal read as one, correctly rounded.
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%de%d", mantissa, exponent);
  double value = 0.0;
  std::from_chars(text, text + length, value);
  return value;
}

const SeriesTable& series_table(Series s) {
  return kTables[static_cast<int>(s)];
}

std::optional<Series> series_from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kTables); ++i)
    if (same_text_ignoring_case(name, kTables[i].name)) return static_cast<Series>(i);
  return std::nullopt;
}

// Decade by decade: a first guess of the decade, settled by the values at its ends, and a
// bisection in it. (A lookup table of every value, by the top bits of r, gave a batch 1.08
// times its rate: not worth its 100 lines.)
Neighbours series_neighbours(double r, Series s) {
  if (!std::isfinite(r) || !(r > 0.0)) return {r, r};
  const SeriesTable& t = series_table(s);
  const int count = static_cast<int>(t.mantissas.size());
  // The value at a position of decade e (10^e to 10^(e+1)); position count is the next
  // decade's first entry.
  const auto value = [&](int decade, int position) {
    if (position == count) return decimal_value(t.mantissas[0], decade + 1 - (t.digits - 1));
    return decimal_value(t.mantissas[static_cast<std::size_t>(position)], decade - (t.digits - 1));
  };
  // A first guess of the decade from the binary exponent, times log10(2) (about 1233 / 4096),
  // without a logarithm; the loops below settle it exactly.
  int decade = std::max(kLowestDecade, (std::ilogb(r) * 1233) >> 12);
  while (decade > kLowestDecade && r < value(decade, 0)) --decade;
  while (r >= value(decade, count)) ++decade;
  if (r < value(kLowestDecade, 0)) return {0.0, value(kLowestDecade, 0)};
  // Bisection for the last position whose value is not above r.
  int lo = 0;
  int hi = count - 1;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (value(decade, mid) <= r) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  const double lower = value(decade, lo);
  return {lower, lower == r ? r : value(decade, lo + 1)};
}

double nearest_in_series(double r, Series s) {
  return nearer_neighbour(series_neighbours(r, s), r);
}

namespace {

// The double nearest to the decimal midpoint of two series values. The midpoint of two
// values of at most three significant digits has at most four (976.5 between 953 and 1000),
// so the sum's few ulps of error vanish when it is rounded to four digits.
double decimal_midpoint(const Neighbours& n) {
  return round_to_digits((n.lower + n.upper) / 2.0, 4);
}

}  // namespace

double nearer_neighbour(const Neighbours& n, double r) {
  const double above = n.upper - r;
  const double below = r - n.lower;
  // Far from a tie the differences decide; near one they carry the binary error of r and
  // of the neighbours (2.1 lies a little nearer 2.15 than 2.05 in doubles), so r is compared
  // with the decimal midpoint, which a tie reaches exactly.
  if (std::fabs(above - below) > 1e-9 * n.upper || n.lower == n.upper)
    return above >= below ? n.lower : n.upper;
  return r <= decimal_midpoint(n) ? n.lower : n.upper;  // a tie goes down
}

double veldran_e24_value(double r) {
  const double v = veldran::std(r);
  // std multiplies the mantissa by a power of ten in floating point (8.2 x 100 lies just below
  // 820); the series value is the decimal with the table's two significant digits.
  if (v == 0.0 || !std::isfinite(v)) return v;
  return round_to_digits(v, series_table(Series::kE24).digits);
}

}  // namespace padcalc
