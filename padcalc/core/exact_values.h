// The exact values of the ladder pads (R1 to R3 of the T, PI, L, H, O and U pads) worked out in
// quadruple precision from the formulas the interactive program's engine uses, and only then
// rounded to doubles: near the minimum pad loss a value is the small difference of two large
// terms, which double arithmetic leaves with no right digit at all.
#pragma once

#include <array>

#include "padcalc/core/pad.h"

namespace padcalc {

// The engine's inputs: Z(in) and Z(out) in ohms (Z(in) >= Z(out)), and the loss in dB at
// db_per_decade (10: a power loss, 20: the Volt/Current rule's typed loss).
struct ExactInputs {
  double zin_ohms = 0.0;
  double zout_ohms = 0.0;
  double loss_db = 0.0;
  double db_per_decade = 10.0;
};

// R1 to R3 of each of the six pads (kPads, by position), each the double nearest the formula's
// value (within 1e-20 of it in relative terms for every loss above the minimum); the L pad's
// R3 and, between equal impedances, the U pad's values are 0, as the engine gives them. A value
// the formula makes negative stays negative; a division by 0 gives inf or NaN, as in the
// engine.
using ExactPadValues = std::array<std::array<double, 3>, kPads.size()>;
ExactPadValues exact_pad_values(const ExactInputs& inputs);

// An exact value as the engine gives it (the very double the interactive program shows) where
// it lies within a billionth of the accurate one (exact_pad_values), else the accurate one:
// near the minimum pad loss the engine's has lost its digits.
double accurate_engine_value(double engine_ohms, double accurate_ohms);

// The fast path beside exact_pad_values: whether every difference in the engine's formulas is
// of terms so far apart (each within 10^4 times their difference) that its doubles lie within
// a billionth of the accurate values, accurate_engine_value then giving the engine's own.
bool engine_values_accurate(const ExactInputs& inputs);

}  // namespace padcalc
