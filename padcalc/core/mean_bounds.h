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
  // The corners of the boxes searched, but those each box shares with the box it was cut
  // from: what the limits count.
  std::size_t evaluations = 0;
  // The calls of figures: no point is solved twice (a box shares corners with its neighbours
  // too, and the whole box's may be given).
  std::size_t solved = 0;
};

// How tight the bounds are, in shares of the width reached at the corners (no more than the
// true width), and how much work they may take, in evaluations (MeanBounds).
struct MeanBoundsLimits {
  double width_share = 0.01;             // at most this much wider at each end
  double finer_share = 0.001;            // and this much where it is quickly found
  std::size_t finer_evaluations = 4000;  // at each end for the finer bound
  std::size_t max_evaluations = 400000;  // in all: past them the bounds still hold, less tight
};

// The range of (first + second) / 2 over the box low[k] <= x[k] <= high[k]: never narrower
// than the true range, and wider at each end by at most the limits' share of its width.
// figures(x) gives both figures at x; either may be infinite (then the bounds are those of the
// corners). corners, if not empty, are the figures at the box's 2^n corners, already solved
// (corner i has high[k] where bit k of i is set): they are not solved again.
MeanBounds mean_bounds(std::span<const double> low, std::span<const double> high,
                       const std::function<FigurePair(std::span<const double>)>& figures,
                       const MeanBoundsLimits& limits = {},
                       std::span<const FigurePair> corners = {});

}  // namespace padcalc
