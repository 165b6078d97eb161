// The one score by which every pick ranks its candidates: the ladder and bridged pads' values,
// the stepped controls' positions and the switched cascades' sections.
#pragma once

#include <array>

namespace padcalc {

// How a candidate misses its targets, to rank it against the others: its misses in the order
// they weigh, the first deciding, on a tie the next, then the last; the less the better. A
// pad's are the misses of its figures, each as its |error| over its tolerance, largest first
// (pick.cpp); a volume control's or a cascade's the worst |error| of its settings in dB, then
// the sum of their squares (stepped_model.h). A place a pick does not use is 0.
struct PickScore {
  std::array<double, 3> misses{};
};

// Whether a candidate ranks before the best so far: by their scores alone. Of candidates that
// score the same the first stays, the nearest values before any other. (Pads' candidates that
// tie are mirror images, R1 and R2 swapped in a symmetric pad, and as near to the exact
// values: a tie-break by that nearness changed no pick of millions of designs.)
inline bool ranks_before(const PickScore& score, const PickScore& best) {
  return score.misses < best.misses;
}

}  // namespace padcalc
