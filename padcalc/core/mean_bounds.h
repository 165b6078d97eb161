// Bounds on a figure that is the mean of two others over a box of part values, where each of
// the two takes its extremes at the box's corners (a resistive network's voltage and current
// ratios in dB, say, whose mean is the power loss in dB: that mean can peak inside the box).
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace padcalc {

// The two figures at one point of the box.
struct FigurePair {
  double first = 0.0;
  double second = 0.0;
};

struct MeanBounds {
  double min = 0.0;  // no point of the box gives less
  double max = 0.0;  // no point of the box gives more
  std::size_t evaluations = 0;
};

// The range of (first + second) / 2 over the box low[k] <= x[k] <= high[k]: never narrower
// than the true range, and wider by at most width_share of its width at each end, unless
// max_evaluations runs out first (the bounds still hold, less tight). figures(x) gives both
// figures at x; either may be infinite (then the bounds are those of the corners).
MeanBounds mean_bounds(std::span<const double> low, std::span<const double> high,
                       const std::function<FigurePair(std::span<const double>)>& figures,
                       double width_share = 0.01, std::size_t max_evaluations = 200000);

}  // namespace padcalc
