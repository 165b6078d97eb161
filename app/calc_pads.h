// calc_pads: recalculates the design from the program's design values and shows it.
#pragma once

namespace veldran {

// Recalculates from the program's design values: the minimum pad loss field, and the result
// table when all inputs are there and the loss is above the minimum. Refuses a loss that is not,
// and a design whose table cannot be shown.
void calc_pads();

}  // namespace veldran
