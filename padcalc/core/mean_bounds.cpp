#include "padcalc/core/mean_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <queue>
#include <span>
#include <vector>

namespace padcalc {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A box of the search and what its corners say: the extremes of each figure there bound the
// figure over the whole box, and the mean at each corner is a value some point really gives.
struct Box {
  std::vector<double> low, high;
  double first_min = kInf, first_max = -kInf, second_min = kInf, second_max = -kInf;
  double mean_min = kInf, mean_max = -kInf;  // at the corners: reached
  // The corners (bit k set: high[k]) where each figure is least and greatest, and both
  // figures at every corner.
  std::size_t first_min_at = 0, first_max_at = 0, second_min_at = 0, second_max_at = 0;
  std::vector<FigurePair> corners;
  double lower() const { return (first_min + second_min) / 2.0; }
  double upper() const { return (first_max + second_max) / 2.0; }
};

// A box of the same sides whose corners are yet to be solved.
Box fresh(const Box& box) {
  Box out;
  out.low = box.low;
  out.high = box.high;
  return out;
}

// The figures at the points solved so far, found by the points' values, bit for bit: the
// boxes of the search share corners with their neighbours, not only with the box they were cut
// from (open addressing, the table at most half full; each slot holds its point's hash, so
// that a probe reads the table alone until the hash matches).
class SolvedPoints {
 public:
  explicit SolvedPoints(std::size_t dimensions) : dimensions_(dimensions), slots_(64) {}

  // The figures at x, or nullptr where x is not solved yet.
  const FigurePair* find(std::span<const double> x) const {
    const std::uint64_t h = hash(x);
    for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.entry == kEmpty) return nullptr;
      if (slot.hash == h && same(slot.entry, x)) return &figures_[slot.entry];
    }
  }

  void add(std::span<const double> x, const FigurePair& f) {
    if (2 * (figures_.size() + 1) > slots_.size()) grow();
    points_.insert(points_.end(), x.begin(), x.end());
    figures_.push_back(f);
    place(figures_.size() - 1, hash(x));
  }

 private:
  static constexpr std::size_t kEmpty = std::numeric_limits<std::size_t>::max();
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t entry = kEmpty;
  };

  static std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }
  static std::uint64_t hash(std::span<const double> x) {
    std::uint64_t h = 0x9e3779b97f4a7c15u;
    for (double v : x) {
      h = (h ^ bits(v)) * 0xff51afd7ed558ccdu;
      h ^= h >> 32;  // the high bits down to the table's index
    }
    return h;
  }
  bool same(std::size_t entry, std::span<const double> x) const {
    for (std::size_t k = 0; k < dimensions_; ++k)
      if (bits(points_[entry * dimensions_ + k]) != bits(x[k])) return false;
    return true;
  }
  void place(std::size_t entry, std::uint64_t h) {
    std::size_t i = h & (slots_.size() - 1);
    while (slots_[i].entry != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {h, entry};
  }
  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.entry != kEmpty) place(slot.entry, slot.hash);
  }

  std::size_t dimensions_;
  std::vector<double> points_;  // dimensions_ values each
  std::vector<FigurePair> figures_;
  std::vector<Slot> slots_;
};

class Search {
 public:
  Search(const std::function<FigurePair(std::span<const double>)>& figures, std::size_t dimensions)
      : figures_(figures), solved_points_(dimensions) {}

  // The figures at a point, solved unless they were before.
  FigurePair at(std::span<const double> x) {
    if (const FigurePair* known = solved_points_.find(x)) return *known;
    const FigurePair f = figures_(x);
    ++solved_;
    solved_points_.add(x, f);
    return f;
  }

  // The point of a box's corner (bit k of mask set: high[k]).
  std::span<const double> corner(const Box& box, std::size_t mask) {
    point_.resize(box.low.size());
    for (std::size_t k = 0; k < box.low.size(); ++k)
      point_[k] = (mask >> k) & 1 ? box.high[k] : box.low[k];
    return point_;
  }

  // The figures at a box's corners known already, as solved.
  void know(const Box& box, std::span<const FigurePair> corners) {
    for (std::size_t mask = 0; mask < corners.size(); ++mask)
      solved_points_.add(corner(box, mask), corners[mask]);
  }

  // Solves the box at each of its corners, but those it shares with from: the corners of the
  // half of from whose side `side` of dimension `dimension` has (0: low, 1: high), and with
  // its other half, surveyed already (sibling: their common face). Without from, every corner.
  void survey(Box& box, const Box* from = nullptr, std::size_t dimension = 0, std::size_t side = 0,
              const Box* sibling = nullptr) {
    const std::size_t n = box.low.size();
    box.corners.resize(std::size_t{1} << n);
    const std::size_t bit = std::size_t{1} << dimension;
    for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
      FigurePair f;
      if (from != nullptr && ((mask & bit) != 0) == (side != 0)) {
        f = from->corners[mask];
      } else {
        f = sibling != nullptr ? sibling->corners[mask ^ bit] : at(corner(box, mask));
        ++evaluations_;
      }
      box.corners[mask] = f;
      const auto lower = [mask](double v, double& least, std::size_t& at) {
        if (v < least) least = v, at = mask;
      };
      const auto higher = [mask](double v, double& most, std::size_t& at) {
        if (v > most) most = v, at = mask;
      };
      lower(f.first, box.first_min, box.first_min_at);
      higher(f.first, box.first_max, box.first_max_at);
      lower(f.second, box.second_min, box.second_min_at);
      higher(f.second, box.second_max, box.second_max_at);
      const double mean = (f.first + f.second) / 2.0;
      box.mean_min = std::min(box.mean_min, mean);
      box.mean_max = std::max(box.mean_max, mean);
    }
  }

  // The box cut in two where its bound is loose: the bound of the mean's maximum (upper) or
  // minimum is the mean of the two figures' extremes, exact when they lie at one corner. Cut
  // across a side in which their corners differ, where both figures change most along it
  // from their own extreme corners: the halves' bounds then come down furthest.
  std::pair<Box, Box> halves(const Box& box, bool upper) {
    const std::size_t first_at = upper ? box.first_max_at : box.first_min_at;
    const std::size_t second_at = upper ? box.second_max_at : box.second_min_at;
    const std::size_t differ = first_at ^ second_at;
    std::size_t widest = 0;
    double widest_change = -1.0;
    for (std::size_t k = 0; k < box.low.size(); ++k) {
      const std::size_t bit = std::size_t{1} << k;
      if (differ != 0 && !(differ & bit)) continue;
      const double first_change =
          std::fabs(box.corners[first_at].first - box.corners[first_at ^ bit].first);
      const double second_change =
          std::fabs(box.corners[second_at].second - box.corners[second_at ^ bit].second);
      const double change = std::min(first_change, second_change);
      if (change > widest_change) {
        widest_change = change;
        widest = k;
      }
    }
    Box a = fresh(box), b = fresh(box);
    const double middle = (box.low[widest] + box.high[widest]) / 2.0;
    a.high[widest] = middle;
    b.low[widest] = middle;
    survey(a, &box, widest, 0);  // the lower half keeps the corners low in that dimension
    survey(b, &box, widest, 1, &a);
    return {std::move(a), std::move(b)};
  }

  std::size_t evaluations() const { return evaluations_; }
  std::size_t solved() const { return solved_; }

 private:
  const std::function<FigurePair(std::span<const double>)>& figures_;
  SolvedPoints solved_points_;
  std::vector<double> point_;
  std::size_t evaluations_ = 0;
  std::size_t solved_ = 0;
};

// One end of the range: the box whose bound reaches furthest is cut until that bound lies
// within `finer` of a value reached, or, once finer_evaluations more solutions are spent, within
// `tolerance`; or until max_evaluations are spent. upper: the maximum, else the minimum.
double search_end(Search& search, const Box& whole, bool upper, double tolerance, double finer,
                  std::size_t finer_evaluations, std::size_t max_evaluations) {
  const auto bound = [upper](const Box& b) { return upper ? b.upper() : -b.lower(); };
  const auto reached = [upper](const Box& b) { return upper ? b.mean_max : -b.mean_min; };
  const auto further = [&](const Box& a, const Box& b) { return bound(a) < bound(b); };
  std::priority_queue<Box, std::vector<Box>, decltype(further)> open(further);
  double best = reached(whole);
  open.push(whole);
  const std::size_t start = search.evaluations();
  while (search.evaluations() - start < max_evaluations) {
    const Box& top = open.top();
    const double close_enough =
        search.evaluations() - start < finer_evaluations ? finer : tolerance;
    if (bound(top) - best <= close_enough) break;
    auto [a, b] = search.halves(top, upper);
    open.pop();
    best = std::max({best, reached(a), reached(b)});
    open.push(std::move(a));
    open.push(std::move(b));
  }
  const double end = bound(open.top());
  return upper ? end : -end;
}

}  // namespace

MeanBounds mean_bounds(std::span<const double> low, std::span<const double> high,
                       const std::function<FigurePair(std::span<const double>)>& figures,
                       const MeanBoundsLimits& limits, std::span<const FigurePair> corners) {
  Search search(figures, low.size());
  Box whole;
  whole.low.assign(low.begin(), low.end());
  whole.high.assign(high.begin(), high.end());
  search.know(whole, corners);
  search.survey(whole);
  MeanBounds out;
  const auto done = [&] {
    out.evaluations = search.evaluations();
    out.solved = search.solved();
    return out;
  };
  if (!std::isfinite(whole.lower()) || !std::isfinite(whole.upper())) {
    out.min = whole.mean_min;
    out.max = whole.mean_max;
    return done();
  }
  // The width reached at the corners is no more than the true width; a tolerance from it is
  // at least as strict as one from the true width.
  const double width = whole.mean_max - whole.mean_min;
  const double tolerance = std::max(limits.width_share * width, 1e-12);
  const double finer = std::max(limits.finer_share * width, 1e-12);
  for (const bool upper : {true, false}) {
    const double end = search_end(search, whole, upper, tolerance, finer, limits.finer_evaluations,
                                  limits.max_evaluations / 2);
    (upper ? out.max : out.min) = end;
  }
  return done();
}

}  // namespace padcalc
