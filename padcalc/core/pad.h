// The pads padcalc designs, and their names.
#pragma once

#include <array>

namespace padcalc {

// The six pads, and after them the bridged-T and bridged-H pads (bridged.h), which exist only
// between equal impedances.
enum class Pad { kT, kPi, kL, kH, kO, kU, kBridgedT, kBridgedH };

inline constexpr std::array<Pad, 6> kPads = {Pad::kT, Pad::kPi, Pad::kL, Pad::kH, Pad::kO, Pad::kU};

// Every pad, in the order of the reports.
inline constexpr std::array<Pad, 8> kAllPads = {Pad::kT, Pad::kPi, Pad::kL,        Pad::kH,
                                                Pad::kO, Pad::kU,  Pad::kBridgedT, Pad::kBridgedH};

// "T", "PI", "L", "H", "O", "U", "BT", "BH".
const char* pad_name(Pad pad);

}  // namespace padcalc
