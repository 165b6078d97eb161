#include "padcalc/core/series.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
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

// For each whole number from a series' first mantissa (10 or 100) to ten times it, the
// position of the last mantissa not above it.
template <std::size_t kWholes, std::size_t kCount>
constexpr std::array<std::uint8_t, kWholes> last_positions(
    const std::array<int, kCount>& mantissas) {
  std::array<std::uint8_t, kWholes> positions{};
  std::size_t position = 0;
  for (std::size_t i = 0; i < kWholes; ++i) {
    const int whole = mantissas[0] + static_cast<int>(i);
    while (position + 1 < kCount && mantissas[position + 1] <= whole) ++position;
    positions[i] = static_cast<std::uint8_t>(position);
  }
  return positions;
}

constexpr auto kE6Positions = last_positions<90>(kE6);
constexpr auto kE12Positions = last_positions<90>(kE12);
constexpr auto kE24Positions = last_positions<90>(kE24);
constexpr auto kE48Positions = last_positions<900>(kE48);
constexpr auto kE96Positions = last_positions<900>(kE96);
constexpr auto kE192Positions = last_positions<900>(kE192);
constexpr std::span<const std::uint8_t> kLastPositions[] = {
    kE6Positions, kE12Positions, kE24Positions, kE48Positions, kE96Positions, kE192Positions};

// The decade exponent of the lowest series decade: 10^-2 ohm.
constexpr int kLowestDecade = -2;

constexpr SeriesTable kTables[] = {
    {series_name(Series::kE6).data(), kE6, 2},   {series_name(Series::kE12).data(), kE12, 2},
    {series_name(Series::kE24).data(), kE24, 2}, {series_name(Series::kE48).data(), kE48, 3},
    {series_name(Series::kE96).data(), kE96, 3}, {series_name(Series::kE192).data(), kE192, 3},
};

using veldran::kPowersOfTen;  // 10^0 to 10^22: every one exact in a double, none above
constexpr int kLargestExactPower = static_cast<int>(kPowersOfTen.size()) - 1;

// The double nearest to x written with the given number of significant digits.
double round_to_digits(double x, int digits) {
  // The decimal as printf's "%.*e" writes it (std::to_chars with a precision rounds the same
  // way, from the exact binary value), read back correctly rounded.
  char text[400];
  const char* const end =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, digits - 1).ptr;
  double value = 0.0;
  std::from_chars(text, end, value);
  return value;
}

}  // namespace

double decimal_value(int mantissa, int exponent) {
  // Both factors exact: one rounding, to the nearest. A batch asks for millions of these.
  if (exponent >= 0 && exponent <= kLargestExactPower)
    return mantissa * kPowersOfTen[static_cast<std::size_t>(exponent)];
  if (exponent < 0 && -exponent <= kLargestExactPower)
    return mantissa / kPowersOfTen[static_cast<std::size_t>(-exponent)];
  // Beyond, no power of ten is a double: the decimal read as one, correctly rounded; above
  // the largest double, the nearest is infinity.
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%de%d", mantissa, exponent);
  double value = 0.0;
  if (std::from_chars(text, text + length, value).ec == std::errc::result_out_of_range &&
      exponent > 0)
    return HUGE_VAL;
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

namespace {

// A series value: its position among the mantissas, in the decade 10^decade to 10^(decade+1).
struct Place {
  int decade;
  int position;
};

// 10^-22 to 10^22, the negative powers (no doubles) within an ulp: factors for a guess.
constexpr auto kNearPowersOfTen = [] {
  std::array<double, 2 * kPowersOfTen.size() - 1> powers{};
  for (std::size_t k = 0; k < kPowersOfTen.size(); ++k) {
    powers[kPowersOfTen.size() - 1 + k] = kPowersOfTen[k];
    powers[kPowersOfTen.size() - 1 - k] = 1.0 / kPowersOfTen[k];
  }
  return powers;
}();

// r times 10^exponent, near enough for a guess (within a few ulps).
double scaled_by_power_of_ten(double r, int exponent) {
  if (std::abs(exponent) <= kLargestExactPower)
    return r * kNearPowersOfTen[static_cast<std::size_t>(exponent + kLargestExactPower)];
  return r * std::pow(10.0, exponent);
}

// The place of the last series value not above r, or one place either side of it: the decade
// from the binary exponent times log10(2) (about 1233 / 4096, at most one below), r scaled to
// the decade's whole mantissas, and the last mantissa not above that whole number.
Place first_guess(double r, Series s) {
  const SeriesTable& t = series_table(s);
  const int first = t.mantissas[0];  // 10 or 100; a decade's mantissas lie below ten times it
  // r is positive and finite: its top bits are the biased exponent (a subnormal's reads as
  // 2^-1023, far below the lowest decade like the subnormal itself).
  const int binary_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(r) >> 52) - 1023;
  int decade = std::max(kLowestDecade, (binary_exponent * 1233) >> 12);
  double scaled = scaled_by_power_of_ten(r, t.digits - 1 - decade);
  if (scaled >= 10 * first) {
    ++decade;
    scaled /= 10.0;
  }
  // Held to the decade's whole numbers, then cut to the whole number below.
  const auto whole = static_cast<int>(std::clamp(scaled, 1.0 * first, 10.0 * first - 1.0));
  const auto positions = kLastPositions[static_cast<std::size_t>(s)];
  return {decade, positions[static_cast<std::size_t>(whole - first)]};
}

}  // namespace

// From a guess one place off at most, settled by comparing r with the decimal values there.
Neighbours series_neighbours(double r, Series s) {
  if (!std::isfinite(r) || !(r > 0.0)) return {r, r};
  const SeriesTable& t = series_table(s);
  const int count = static_cast<int>(t.mantissas.size());
  const auto value = [&](Place p) {
    return decimal_value(t.mantissas[static_cast<std::size_t>(p.position)],
                         p.decade - (t.digits - 1));
  };
  Place place = first_guess(r, s);
  double lower = value(place);
  while (r < lower) {
    if (place.position > 0) {
      --place.position;
    } else if (place.decade > kLowestDecade) {
      place = {place.decade - 1, count - 1};
    } else {
      return {0.0, lower};  // below the lowest decade
    }
    lower = value(place);
  }
  for (;;) {
    if (lower == r) return {r, r};
    const Place next = place.position + 1 < count ? Place{place.decade, place.position + 1}
                                                  : Place{place.decade + 1, 0};
    const double upper = value(next);
    if (r < upper) return {lower, upper};
    place = next;
    lower = upper;
  }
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
