// Every pad of padcalc as the tests draw it, from R1 to R4, for the tests' own nodal solver
// (written from the pads' circuits, not from padcalc's tables), and a solved pad's typed loss.
#pragma once

#include <array>
#include <cmath>

#include "nodal.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/request.h"

namespace padcalc_test {

// Every pad as drawn from R1 to R4, node 0 the input's lower terminal, node 1 its upper one;
// each part named as padcalc names it.
inline nodal::Circuit drawn(padcalc::Pad pad, const std::array<double, 4>& r) {
  switch (pad) {
    case padcalc::Pad::kT:  // middle 2, output 3
      return {4, {{"R1", 1, 2, r[0]}, {"R3", 2, 0, r[2]}, {"R2", 2, 3, r[1]}}, 1, 0, 3, 0};
    case padcalc::Pad::kPi:  // output 2
      return {3, {{"R1", 1, 0, r[0]}, {"R3", 1, 2, r[2]}, {"R2", 2, 0, r[1]}}, 1, 0, 2, 0};
    case padcalc::Pad::kL:  // output 2
      return {3, {{"R1", 1, 2, r[0]}, {"R2", 2, 0, r[1]}}, 1, 0, 2, 0};
    case padcalc::Pad::kH:  // middles 2 (upper) and 3 (lower), output 4 and 5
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
    case padcalc::Pad::kO:  // output 2 and 3
      return {4, {{"R1", 1, 0, r[0]}, {"R3", 1, 2, r[2]}, {"R3b", 0, 3, r[2]}, {"R2", 2, 3, r[1]}},
              1, 0,
              2, 3};
    case padcalc::Pad::kU:  // output 2 and 3; R3 in the lower line
      return {4, {{"R1", 1, 2, r[0]}, {"R3", 0, 3, r[2]}, {"R2", 2, 3, r[1]}}, 1, 0, 2, 3};
    case padcalc::Pad::kRSeries:  // output 2
      return {3, {{"R1", 1, 2, r[0]}}, 1, 0, 2, 0};
    case padcalc::Pad::kRShunt:  // the output is the input
      return {2, {{"R1", 1, 0, r[0]}}, 1, 0, 1, 0};
    case padcalc::Pad::kBridgedT:
    case padcalc::Pad::kBridgedH:
      break;
  }
  return nodal::bridged_pad(pad == padcalc::Pad::kBridgedH, r);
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
