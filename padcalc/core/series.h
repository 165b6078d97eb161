// Preferred-value series of IEC 60063 and rounding to them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace padcalc {

enum class Series { kE6, kE12, kE24, kE48, kE96, kE192 };

// "E6", "E12", "E24", "E48", "E96", "E192".
constexpr std::string_view series_name(Series s) {
  constexpr std::string_view kNames[] = {"E6", "E12", "E24", "E48", "E96", "E192"};
  return kNames[static_cast<std::size_t>(s)];
}

// One decade of a series: the mantissas as whole numbers (E24's 8.2 is 82, E96's 9.76 is 976)
// and the number of significant digits they carry.
struct SeriesTable {
  const char* name;
  std::span<const int> mantissas;
  int digits;
};

const SeriesTable& series_table(Series s);

// "E24" and the like, upper or lower case; nullopt for anything else.
std::optional<Series> series_from_name(std::string_view name);

// The lowest decade of every series starts at 0.01 ohm (E24: 0.010 to 0.091 ohm); below it the
// next value down is 0, a wire in series or a short across the line.
inline constexpr double kLowestSeriesOhms = 0.01;

// The series values next to r: lower <= r <= upper, both r when r is a series value. Each
// decade's last entry and the next decade's first are neighbours; below kLowestSeriesOhms the
// lower neighbour is 0. Values are the series' own decimals (820, not a double just below it).
// A value that is not finite, or not above 0, is its own neighbour on both sides.
struct Neighbours {
  double lower;
  double upper;
};
Neighbours series_neighbours(double r, Series s);

// The neighbour nearer to r, the lower one on a tie; a tie in decimal, as the values are
// written (2.1 between 2.05 and 2.15).
double nearest_in_series(double r, Series s);
// The same from neighbours already found.
double nearer_neighbour(const Neighbours& n, double r);

// The double nearest to mantissa x 10^exponent, for any exponent: the decimal a series value
// stands for.
double decimal_value(int mantissa, int exponent);

// The interactive program's own E24 rounding of r (values below 1 ohm become 0 or 1, a value
// above 9.1 in a decade goes up to the next decade), brought to the decimal series value.
double veldran_e24_value(double r);

}  // namespace padcalc
