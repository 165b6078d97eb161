// The pad design engine: minimum pad loss, the exact resistor values of the six pads, their
// standard E24 values, and calc_pads, which runs it all from the stored design and shows it.
#pragma once

#include "engine/pad_design.h"

namespace veldran {

// The E24 mantissas of one decade, ascending.
extern const double ohms[24];

// The E24 value nearest to r (the lower one on a tie); 0.0 for values of 0.5 and below.
// A value that is not finite comes back unchanged.
double std(double r);

// Sets kmin and lmin from z1, z2 and db; both impedances must be above 0.
void min_pad_loss(PadDesign& d);

// Sets k, kk, k0, k1, zz, ru and the 18 exact resistor values from z1, z2, loss and db.
void exact_pads(PadDesign& d);

// Whether all 18 resistor values are finite, not negative and narrow enough for their
// nine-column cells. Near the minimum pad loss between unequal impedances some values grow
// without bound, and at it they are infinite or negative: such a design cannot be shown.
bool pads_printable(const PadDesign& d);

// Replaces the six values of one row (1 to 3) by their standard values, T to U.
void round_row(PadDesign& d, int row);

// Recalculates from the program's design values: the minimum pad loss field, and the result
// table when all inputs are there and the loss is above the minimum. Refuses a loss that is not.
void calc_pads();

}  // namespace veldran
