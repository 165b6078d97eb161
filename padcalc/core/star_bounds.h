// Bounds on a bridged pad's power loss over a box of part values, from the star each of its
// bridged triangles makes: to the rest of the circuit a line's R1, R2 and bridge R4 are a star
// of three arms, and the pad with those stars is a T ladder whose losses move one way in each
// arm (the bridged-H's two lines' arms in series with each other, R3 in its shunt arm).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "padcalc/core/netlist.h"

namespace padcalc {

struct StarBounds {
  double min_db = 0.0;   // no values in the box give a lower power loss
  double max_db = 0.0;   // nor a higher one
  std::size_t cuts = 0;  // the boxes cut in the search, both ends
};

// The range of the power loss of a bridged pad (BT, BH) between a source and a load of
// z_load_ohms with each part k anywhere in [low[k], high[k]] (the netlist's part order): never
// narrower than the true range, and within gap_db of it at each end unless max_cuts cuts were
// not enough (the bounds then still hold, less tight). Nothing for another pad, or where a part
// of a triangle may be a wire (no star stands for it).
std::optional<StarBounds> star_power_loss_bounds(const Netlist& pad, std::span<const double> low,
                                                 std::span<const double> high, double z_load_ohms,
                                                 double gap_db, std::size_t max_cuts);

}  // namespace padcalc
