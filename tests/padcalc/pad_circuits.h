// Each pad's circuit as the tests draw it, in the terms of the tests' own nodal solver: written
// from the pads' diagrams, never from padcalc's topology table or netlists, so that a wrong
// table shows up as a wrong figure wherever a test measures the drawing.
#pragma once

#include <array>
#include <cmath>

#include "nodal.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/request.h"

namespace padcalc_test {

// The pad built from R1 to R4 (R4 the bridged pads' bridge): node 0 is the input's lower
// terminal, node 1 its upper one. no_pad: the U pad between equal impedances, each line a
// straight wire.
inline nodal::Circuit drawn_pad(padcalc::Pad pad, const std::array<double, 4>& r,
                                bool no_pad = false) {
  using padcalc::Pad;
  switch (pad) {
    case Pad::kT:  // 2 is the tee's middle, 3 the output; the ground line is common
      return {4, {{"R1", 1, 2, r[0]}, {"R3", 2, 0, r[2]}, {"R2", 2, 3, r[1]}}, 1, 0, 3, 0};
    case Pad::kPi:  // 2 the output
      return {3, {{"R1", 1, 0, r[0]}, {"R3", 1, 2, r[2]}, {"R2", 2, 0, r[1]}}, 1, 0, 2, 0};
    case Pad::kL:  // 2 the output
      return {3, {{"R1", 1, 2, r[0]}, {"R2", 2, 0, r[1]}}, 1, 0, 2, 0};
    case Pad::kH:  // 2 and 3 the middles of the upper and lower lines, 4 and 5 the output
      return {6,
              {{"R1", 1, 2, r[0]},
               {"R1b", 0, 3, r[0]},
               {"R3", 2, 3, r[2]},
               {"R2", 2, 4, r[1]},
               {"R2b", 3, 5, r[1]}},
              1,
              0,
              4,
              5};
    case Pad::kO:  // 2 and 3 the output
      return {4, {{"R1", 1, 0, r[0]}, {"R3", 1, 2, r[2]}, {"R3b", 0, 3, r[2]}, {"R2", 2, 3, r[1]}},
              1, 0,
              2, 3};
    case Pad::kU:  // 2 and 3 the output: R1 in the upper line, R3 in the lower one
      if (no_pad) return {4, {{"", 1, 2, 0.0}, {"", 0, 3, 0.0}}, 1, 0, 2, 3};
      return {4, {{"R1", 1, 2, r[0]}, {"R3", 0, 3, r[2]}, {"R2", 2, 3, r[1]}}, 1, 0, 2, 3};
    case Pad::kRSeries:  // 2 the output
      return {3, {{"R1", 1, 2, r[0]}}, 1, 0, 2, 0};
    case Pad::kRShunt:  // the output is the input
      return {2, {{"R1", 1, 0, r[0]}}, 1, 0, 1, 0};
    case Pad::kBridgedT:
    case Pad::kBridgedH:
      break;
  }
  return nodal::bridged_pad(pad == Pad::kBridgedH, r);
}

// The pad of the values as drawn.
inline nodal::Circuit circuit_of(const padcalc::PadValues& values) {
  return drawn_pad(values.pad, values.ohms, values.no_pad);
}

// A solved pad's loss in the terms of a type: the Volt/Current rule's 20 log10 of the power
// ratio.
inline double typed_loss(padcalc::PadType type, const nodal::Nodal& n) {
  switch (type) {
    case padcalc::PadType::kVoltage:
      return 20.0 * std::log10(n.v_in / n.v_load);
    case padcalc::PadType::kCurrent:
      return 20.0 * std::log10(1.0 / n.i_load);
    case padcalc::PadType::kVoltCurrent:
      return 20.0 * std::log10(n.p_in / n.p_load);
    case padcalc::PadType::kPower:
      break;
  }
  return 10.0 * std::log10(n.p_in / n.p_load);
}

}  // namespace padcalc_test
