// The powers of ten that are exact doubles, 10^0 to 10^22 (none above is), for the series
// tables of the engine and of padcalc. padcalc's shortest decimals keep their own table of
// 10^0 to 10^19 as 64-bit integers: they multiply integer mantissas exactly in 128 bits.
#pragma once

#include <array>

namespace veldran {

inline constexpr std::array<double, 23> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace veldran
