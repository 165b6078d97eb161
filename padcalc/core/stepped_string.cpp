#include "padcalc/core/stepped_string.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "padcalc/core/stepped_model.h"

namespace padcalc {

namespace {

using stepped_model::db_of_ratio;
using stepped_model::level_of;
using stepped_model::Miss;

// The attenuation of a position with upper_ohms above the wiper and lower_ohms below it. It
// rises with the upper part and falls with the lower one (the first position's level rises
// more slowly with the lower part than the position's own does).
double attenuation_db(const StringProblem& p, double upper_ohms, double lower_ohms) {
  const double first = level_of(0.0, upper_ohms + lower_ohms, p.source_ohms, p.load_ohms);
  return db_of_ratio(first / level_of(upper_ohms, lower_ohms, p.source_ohms, p.load_ohms));
}

// The string's whole resistance at which a position with lower_ohms below the wiper
// attenuates by the ratio r (first position's level over its own): with the load R across the
// wiper, P = L || R, F = T || R and the source s, F (s + T - L + P) = r P (s + F), which is
// R T^2 + (R (s - L + P) - r P (s + R)) T - r P s R = 0; without a load, T = r L.
double total_for_ratio(const StringProblem& p, double lower_ohms, double r) {
  if (!p.load_ohms) return r * lower_ohms;
  const double load = *p.load_ohms, s = p.source_ohms;
  const double parallel = stepped_model::with_load(lower_ohms, p.load_ohms);
  const double b = load * (s - lower_ohms + parallel) - r * parallel * (s + load);
  const double minus_c = r * parallel * s * load;
  const double root = std::sqrt(b * b + 4.0 * load * minus_c);
  return b > 0.0 ? 2.0 * minus_c / (b + root) : (root - b) / (2.0 * load);
}

struct Interval {
  double low, high;
};

// The search from the ground end up: resistors n-1 down to `next` chosen, the ones above
// anywhere among their candidates. A position whose lower part is chosen attenuates more as
// the whole string grows, so it misses by no more than the best string found only while the
// string's whole resistance lies in an interval; a branch where those intervals of the chosen
// positions and the range of the whole resistance have nothing in common holds no better
// string.
class StringSearch {
 public:
  StringSearch(const StringProblem& problem, const std::vector<std::vector<double>>& candidates,
               std::vector<double> start)
      : p_(problem), cands_(candidates), n_(candidates.size()), best_(std::move(start)) {
    best_miss_ = string_miss(p_, best_);
    low_above_.assign(n_ + 1, 0.0);
    high_above_.assign(n_ + 1, 0.0);
    for (std::size_t i = 0; i < n_; ++i) {
      const auto [lo, hi] = std::minmax_element(cands_[i].begin(), cands_[i].end());
      low_above_[i + 1] = low_above_[i] + *lo;
      high_above_[i + 1] = high_above_[i] + *hi;
    }
    chosen_.assign(n_, 0.0);
    below_.assign(n_ + 1, 0.0);
    best_below_.assign(n_ + 1, 0.0);
    note_best();
  }

  std::vector<double> run() {
    if (n_ > 0) descend(n_, {0.0, std::numeric_limits<double>::infinity()});
    return best_;
  }

 private:
  void note_best() {
    for (std::size_t k = n_; k-- > 0;) best_below_[k] = best_below_[k + 1] + best_[k];
    // A little above the best miss, so that rounding never cuts off a string as good.
    allowed_db_ = best_miss_.worst_db * (1.0 + 1e-9) + 1e-12;
  }

  // Resistors next to n-1 chosen, the whole resistance within `fits`: choose resistor next-1,
  // the candidate nearer to what makes the best string's part below it first.
  void descend(std::size_t next, Interval fits) {
    if (next == 0) {
      const Miss miss = string_miss(p_, chosen_);
      if (ranks_before(miss.score(), best_miss_.score())) {
        best_miss_ = miss;
        best_ = chosen_;
        note_best();
      }
      return;
    }
    const std::size_t i = next - 1;
    // Each resistor has one candidate or two.
    std::array<double, 2> order{cands_[i].front(), cands_[i].back()};
    const std::size_t count = cands_[i].size() > 1 ? 2 : 1;
    const double wanted = best_below_[i] - below_[next];
    if (std::fabs(order[1] - wanted) < std::fabs(order[0] - wanted)) std::swap(order[0], order[1]);
    for (std::size_t k = 0; k < count; ++k) {
      chosen_[i] = order[k];
      below_[i] = below_[next] + order[k];
      Interval here = fits;
      if (i > 0) {  // position i+1: resistors i to n-1 below the wiper
        const double target = p_.depth_db[i];
        here.low =
            std::max(here.low,
                     total_for_ratio(p_, below_[i], std::pow(10.0, (target - allowed_db_) / 20.0)));
        here.high =
            std::min(here.high,
                     total_for_ratio(p_, below_[i], std::pow(10.0, (target + allowed_db_) / 20.0)));
      }
      const double least = below_[i] + low_above_[i], most = below_[i] + high_above_[i];
      if (std::max(here.low, least) > std::min(here.high, most) * (1.0 + 1e-12)) continue;
      descend(i, here);
    }
  }

  const StringProblem& p_;
  const std::vector<std::vector<double>>& cands_;
  std::size_t n_;
  std::vector<double> best_;
  Miss best_miss_;
  double allowed_db_ = 0.0;
  std::vector<double> low_above_, high_above_;  // the least and most of resistors 0 to i-1
  std::vector<double> chosen_;
  std::vector<double> below_;       // the chosen resistors from i to n-1 added up
  std::vector<double> best_below_;  // the best string's, likewise
};

}  // namespace

Miss string_miss(const StringProblem& p, std::span<const double> values) {
  double total_ohms = 0.0;
  for (double v : values) total_ohms += v;
  Miss miss;
  double lower_ohms = total_ohms;
  for (std::size_t q = 1; q < values.size(); ++q) {
    lower_ohms -= values[q - 1];
    miss.add(attenuation_db(p, total_ohms - lower_ohms, lower_ohms) - p.depth_db[q]);
  }
  return miss;
}

std::vector<double> best_string(const StringProblem& problem,
                                const std::vector<std::vector<double>>& candidates,
                                std::vector<double> start) {
  return StringSearch(problem, candidates, std::move(start)).run();
}

}  // namespace padcalc
