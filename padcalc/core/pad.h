// The pads padcalc designs, and their names.
#pragma once

#include <array>

namespace padcalc {

// The six pads, after them the bridged-T and bridged-H pads (bridged.h), which exist only
// between equal impedances, and last the one-resistor pads, a series resistor (RSERIES) and a
// shunt resistor (RSHUNT), designed only where a request names them.
enum class Pad { kT, kPi, kL, kH, kO, kU, kBridgedT, kBridgedH, kRSeries, kRShunt };

inline constexpr std::array<Pad, 6> kPads = {Pad::kT, Pad::kPi, Pad::kL, Pad::kH, Pad::kO, Pad::kU};

// Every pad, in the order of the reports.
inline constexpr std::array<Pad, 10> kAllPads = {
    Pad::kT, Pad::kPi,       Pad::kL,        Pad::kH,       Pad::kO,
    Pad::kU, Pad::kBridgedT, Pad::kBridgedH, Pad::kRSeries, Pad::kRShunt};

// The one-resistor pads: matched at neither side, judged on their loss alone.
inline constexpr std::array<Pad, 2> kOneResistorPads = {Pad::kRSeries, Pad::kRShunt};
constexpr bool is_one_resistor(Pad pad) {
  return pad == Pad::kRSeries || pad == Pad::kRShunt;
}

// "T", "PI", "L", "H", "O", "U", "BT", "BH", "RSERIES", "RSHUNT".
const char* pad_name(Pad pad);

}  // namespace padcalc
