// A series string's standard values: the combination of each resistor's candidates whose
// worst position misses least, found by a branch and bound search.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "padcalc/core/stepped_model.h"

namespace padcalc {

// A string from the input to ground, the wiper on tap p (from 1) with the resistors p to n
// below it, position p depth_db[p-1] below position 1.
struct StringProblem {
  double source_ohms = 0.0;
  std::optional<double> load_ohms;
  std::span<const double> depth_db;
};

// The miss of a string of these values, from the input down.
stepped_model::Miss string_miss(const StringProblem& problem, std::span<const double> values);

// Of all the strings whose resistor i takes one of candidates[i], the one that misses least;
// start, one of them or not, is kept unless a string misses less.
std::vector<double> best_string(const StringProblem& problem,
                                const std::vector<std::vector<double>>& candidates,
                                std::vector<double> start);

}  // namespace padcalc
