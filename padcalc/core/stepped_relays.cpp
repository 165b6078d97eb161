#include "padcalc/core/stepped_relays.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>
#include <vector>

#include "padcalc/core/stepped.h"

namespace padcalc {

namespace {

using Sections = std::size_t;  // bit i: section i+1 in; setting s (from 0) is its bits

// The least built attenuation of the states given, the ends excluded.
class Loudest {
 public:
  Loudest(const std::vector<SteppedSetting>& settings, Sections from, Sections to)
      : settings_(settings), from_(from), to_(to) {}
  void pass(Sections state) {
    if (state == from_ || state == to_) return;
    const double db = settings_[state].built_db;
    if (!least_ || db < *least_) least_ = db;
  }
  std::optional<double> least() const { return least_; }

 private:
  const std::vector<SteppedSetting>& settings_;
  Sections from_, to_;
  std::optional<double> least_;
};

// Every subset of bits, the empty one and the whole included.
template <typename F>
void each_subset(Sections bits, F f) {
  for (Sections x = bits;; x = (x - 1) & bits) {
    f(x);
    if (x == 0) break;
  }
}

// Leaving first: the cascade passes the start less any of those leaving, then what stays with
// any of those coming in. Coming in first: the start with any of those coming in, then both
// less any of those leaving.
SteppedTransition transition(const std::vector<SteppedSetting>& settings, Sections from,
                             Sections to) {
  const Sections leaving = from & ~to, coming = to & ~from;
  SteppedTransition t;
  t.from_setting = from + 1;
  t.to_setting = to + 1;
  Loudest out_first(settings, from, to), in_first(settings, from, to);
  each_subset(leaving, [&](Sections x) { out_first.pass(from & ~x); });
  each_subset(coming, [&](Sections y) { out_first.pass((from & to) | y); });
  each_subset(coming, [&](Sections y) { in_first.pass(from | y); });
  each_subset(leaving, [&](Sections x) { in_first.pass((from | to) & ~x); });
  t.loudest_db_out_first = out_first.least();
  t.loudest_db_in_first = in_first.least();
  return t;
}

}  // namespace

std::vector<SteppedTransition> relay_transitions(const std::vector<SteppedSetting>& settings) {
  std::vector<Sections> order(settings.size());
  std::iota(order.begin(), order.end(), Sections{0});
  std::stable_sort(order.begin(), order.end(), [&](Sections a, Sections b) {
    return settings[a].target_db < settings[b].target_db;
  });
  std::vector<SteppedTransition> out;
  for (std::size_t i = 1; i < order.size(); ++i)
    out.push_back(transition(settings, order[i - 1], order[i]));
  return out;
}

}  // namespace padcalc
