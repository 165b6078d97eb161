// The bridged-T pad and its balanced form, the bridged-H, between equal impedances Z0: their
// exact values. A bridged pad is no ladder: its figures come from the nodal solution of its
// netlist (netlist.h).
#pragma once

#include <array>

#include "padcalc/core/pad.h"

namespace padcalc {

inline constexpr std::array<Pad, 2> kBridgedPads = {Pad::kBridgedT, Pad::kBridgedH};

inline bool is_bridged(Pad pad) {
  return pad == Pad::kBridgedT || pad == Pad::kBridgedH;
}

// Both pads exist only between equal impedances.
inline bool bridged_pads_possible(double z_in_ohms, double z_out_ohms) {
  return z_in_ohms == z_out_ohms;
}

// R1 to R4 of a bridged pad between z0_ohms on both sides, for a voltage ratio of
// V(in)/V(load) (10^(loss/20) for a power, voltage or current loss; all the same between
// equal impedances): R1 the input arm, R2 the output arm, R3 the shunt, R4 the bridge from
// input to output. For the bridged-T R1 = R2 = Z0, R3 = Z0/(K-1), R4 = Z0(K-1); the
// bridged-H splits each series resistor between its two lines, so that R1, R2 and R4 are
// half of those and R3 the same.
std::array<double, 4> bridged_exact(Pad pad, double z0_ohms, double voltage_ratio);

}  // namespace padcalc
