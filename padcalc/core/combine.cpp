#include "padcalc/core/combine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "padcalc/core/series.h"

namespace padcalc {

namespace {

// Every part of the series, ascending.
std::vector<double> make_parts(Series s) {
  const SeriesTable& t = series_table(s);
  std::vector<double> parts;
  for (int exponent = -2 - (t.digits - 1);; ++exponent) {
    for (int m : t.mantissas) {
      const double v = decimal_value(m, exponent);
      if (v >= kPartDecadesEnd) return parts;
      parts.push_back(v);
    }
  }
}

const std::vector<double>& parts_of(Series s) {
  static const std::array<std::vector<double>, 6> kParts = {
      make_parts(Series::kE6),  make_parts(Series::kE12), make_parts(Series::kE24),
      make_parts(Series::kE48), make_parts(Series::kE96), make_parts(Series::kE192)};
  return kParts[static_cast<std::size_t>(s)];
}

// The parts just below and at or above x (one of them when x lies outside the range), and
// with wide the next one out on each side too.
template <typename Visit>
void neighbours(std::span<const double> parts, double x, bool wide, Visit visit) {
  const auto at_or_above = std::lower_bound(parts.begin(), parts.end(), x);
  if (at_or_above != parts.end()) visit(*at_or_above);
  if (at_or_above != parts.begin()) visit(*(at_or_above - 1));
  if (!wide) return;
  if (at_or_above != parts.end() && at_or_above + 1 != parts.end()) visit(*(at_or_above + 1));
  if (at_or_above - parts.begin() >= 2) visit(*(at_or_above - 2));
}

}  // namespace

const char* joint_name(Joint joint) {
  return joint == Joint::kSeries ? "series" : "parallel";
}

ResistorPair nearest_pair(double exact_ohms, Series s) {
  return nearest_pair(exact_ohms, parts_of(s), {});
}

ResistorPair nearest_pair(double exact_ohms, std::span<const double> parts,
                          std::span<const double> single_parts) {
  ResistorPair best;
  best.ohms = exact_ohms;
  if (!(exact_ohms > 0.0) || !std::isfinite(exact_ohms) || parts.empty()) return best;
  // With parts on hand only once, a pair of one of them twice is none: the next part out on
  // each side stands in.
  const bool wide = !single_parts.empty();
  double best_miss = INFINITY;
  const auto consider = [&](double first, double second, Joint joint) {
    if (first == second && std::binary_search(single_parts.begin(), single_parts.end(), first))
      return;
    const double ohms =
        joint == Joint::kSeries ? first + second : first * second / (first + second);
    const double miss = std::fabs(ohms - exact_ohms);
    if (!(miss < best_miss)) return;
    best_miss = miss;
    best.first_ohms = first;
    best.second_ohms = second;
    best.joint = joint;
    best.ohms = ohms;
  };

  // In series the larger part lies from half the pair's value up to that value, in parallel
  // the smaller part from that value up to twice it: the parts around those bounds cover every
  // pair near the exact value.
  const auto half = std::lower_bound(parts.begin(), parts.end(), exact_ohms / 2.0);
  const auto above = std::upper_bound(parts.begin(), parts.end(), exact_ohms);
  const auto series_first = half == parts.begin() ? half : half - 1;
  const auto series_last = above == parts.end() ? parts.end() : above + 1;
  for (auto a = series_first; a != series_last; ++a) {
    neighbours(parts, exact_ohms - *a, wide, [&](double b) {
      if (b <= *a) consider(*a, b, Joint::kSeries);
    });
  }
  const auto twice = std::upper_bound(parts.begin(), parts.end(), 2.0 * exact_ohms);
  const auto parallel_first = above == parts.begin() ? above : above - 1;
  const auto parallel_last = twice == parts.end() ? parts.end() : twice + 1;
  for (auto a = parallel_first; a != parallel_last; ++a) {
    // A part at or below the value needs an infinite partner: the largest part stands in.
    const double other = *a > exact_ohms ? exact_ohms * *a / (*a - exact_ohms) : INFINITY;
    neighbours(parts, other, wide, [&](double b) {
      if (b >= *a) consider(*a, b, Joint::kParallel);
    });
  }
  if (!std::isfinite(best_miss)) {  // below the smallest pair: the two smallest in parallel
    consider(parts[0], parts[0], Joint::kParallel);
    if (!std::isfinite(best_miss) && parts.size() > 1)
      consider(parts[0], parts[1], Joint::kParallel);
  }
  if (!std::isfinite(best_miss)) return best;  // one part, on hand once: no pair
  best.error_ohms = best.ohms - exact_ohms;
  best.error_pct = best.error_ohms / exact_ohms * 100.0;
  return best;
}

}  // namespace padcalc
