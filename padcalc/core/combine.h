// Precision from stock parts: a resistor value made of two values of a preferred series, in
// series or in parallel.
#pragma once

#include <span>

#include "padcalc/core/series.h"

namespace padcalc {

enum class Joint { kSeries, kParallel };

// "series", "parallel".
const char* joint_name(Joint joint);

// Two series values joined into one resistor. In series the first is the larger one, in
// parallel the smaller one: the first carries most of the value, the second trims it.
struct ResistorPair {
  double first_ohms = 0.0;
  double second_ohms = 0.0;
  Joint joint = Joint::kSeries;
  double ohms = 0.0;        // the pair's value
  double error_ohms = 0.0;  // ohms - the exact value
  double error_pct = 0.0;   // error_ohms in per cent of the exact value
};

// The parts a pair is made of: every value of the series in the decades from 0.01 ohm to
// below 100 megohms.
inline constexpr double kLowestPartOhms = 0.01;
inline constexpr double kPartDecadesEnd = 1e8;

// Of all pairs of parts of the series, in series or in parallel, the one whose value is
// nearest to exact_ohms (on a tie: a series pair before a parallel one, then the pair with
// the smaller first part). A value of 0 or below, or one that is not finite, has no pair: the
// result is all zeros with exact_ohms as its value.
ResistorPair nearest_pair(double exact_ohms, Series s);
// The same from a list of parts (ascending, at least one), of which those in single_parts
// (ascending) are on hand only once: no pair takes one of them twice. Without any pair (one
// part, on hand once) the result is all zeros with exact_ohms as its value.
ResistorPair nearest_pair(double exact_ohms, std::span<const double> parts,
                          std::span<const double> single_parts);

}  // namespace padcalc
