// Preferred-value series of IEC 60063 and rounding to them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace padcalc {

enum class Series { kE6, kE12, kE24, kE48, kE96, kE192 };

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

// The value of the series nearest to r, the lower one on a tie: the decade's last entry and the
// next decade's first are neighbours; below the first entry of the lowest decade (1 ohm) the
// lower neighbour is 0. The result is the series' own decimal value (820, not a double just
// below it).
double nearest_in_series(double r, Series s);

// The standard value shown for r: for E24 exactly the interactive program's own rounding (which
// takes a value above 9.1 in a decade up to the next decade), brought to the decimal series
// value; for the other series nearest_in_series.
double standard_value(double r, Series s);

}  // namespace padcalc
