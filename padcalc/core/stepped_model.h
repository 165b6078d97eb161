// The volume controls' search model: the level a divider gives between a source and a load,
// and how far a set of positions misses its targets. The picks compare candidates by it; the
// figures printed are those of the built control's netlist.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "padcalc/core/pick_score.h"

namespace padcalc::stepped_model {

inline double db_of_ratio(double ratio) {
  return 20.0 * std::log10(ratio);
}

// A resistance in parallel with the load, if there is one; an open resistance is the load.
inline double with_load(double ohms, std::optional<double> load_ohms) {
  if (!load_ohms) return ohms;
  if (std::isinf(ohms)) return *load_ohms;
  return ohms * *load_ohms / (ohms + *load_ohms);
}

// Load voltage over EMF of every volume control: upper ohms between the input and the wiper,
// lower ohms from the wiper to ground (open: infinite), the load across the wiper.
inline double level_of(double upper_ohms, double lower_ohms, double source_ohms,
                       std::optional<double> load_ohms) {
  const double parallel_ohms = with_load(lower_ohms, load_ohms);
  if (std::isinf(parallel_ohms)) return 1.0;  // nothing draws a current
  return parallel_ohms / (source_ohms + upper_ohms + parallel_ohms);
}

// How far a set of positions misses: the worst |error|, then the sum of the squares, ranked in
// that order by the one score of every pick.
struct Miss {
  double worst_db = 0.0;
  double squares = 0.0;
  PickScore score() const { return {{worst_db, squares, 0.0}}; }
  void add(double error_db) {
    worst_db = std::max(worst_db, std::fabs(error_db));
    squares += error_db * error_db;
  }
};

}  // namespace padcalc::stepped_model
