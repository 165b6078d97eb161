// The volume controls' fast path: the level one position gives between a source and a load,
// worked out as a divider in closed form for the many candidates of the picks (and turned round
// for the string's bound), beside its plain twin, the netlist of that position built as every
// printed one is and solved. They agree within a few units in the last place where the values
// lie within a decade of each other; the nodal solution loses digits as they spread, which
// the closed form keeps. And how far a set of positions misses its targets. The figures
// printed are those of the built control's netlist.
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

// Load voltage over EMF of a position of any volume control: upper ohms between the input and
// the wiper, lower ohms from the wiper to ground (open: infinite; 0: the mute), the load across
// the wiper. A string's position is the divider of its resistors above and below the wiper.
inline double level_of(double upper_ohms, double lower_ohms, double source_ohms,
                       std::optional<double> load_ohms) {
  const double parallel_ohms = with_load(lower_ohms, load_ohms);
  if (std::isinf(parallel_ohms)) return 1.0;  // nothing draws a current
  return parallel_ohms / (source_ohms + upper_ohms + parallel_ohms);
}

// Its plain twin: the netlist of that position (upper_ohms along the line, lower_ohms across
// it, as a ladder's position is built: stepped_netlists.h) solved between the source and the
// load.
double level_of_netlist(double upper_ohms, double lower_ohms, double source_ohms,
                        std::optional<double> load_ohms);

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
