// Sums and multiples of typed decimals worked in decimal: 1.2 + 2.4 is the double nearest to
// 3.6, not 3.5999999999999996, and 3 x 1.2 likewise.
#pragma once

#include <cstddef>
#include <span>

namespace padcalc {

// The double nearest to the exact sum of the decimals each value is the shortest reading of;
// the plain sum of the doubles where their digits would not fit in 18.
double decimal_sum(std::span<const double> values);

// The double nearest to count times the decimal v is the shortest reading of.
double decimal_multiple(double v, std::size_t count);

}  // namespace padcalc
