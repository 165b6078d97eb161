#include "padcalc/core/stepped_cascade.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped_model.h"
#include "padcalc/core/stepped_netlists.h"

namespace padcalc {

namespace {

using stepped_model::Miss;

// A two-port as its chain matrix: V1 = a V2 + b I2, I1 = c V2 + d I2.
struct Chain {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0;
};

Chain times(const Chain& x, const Chain& y) {
  return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
          x.c * y.b + x.d * y.d};
}

// A section's chain matrix from its own netlist's solution into two loads: the voltage ratio
// a + b / R and the current ratio c R + d at R = z and 2 z.
Chain section_chain(Pad pad, const std::array<double, 4>& ohms, double z_ohms) {
  PadValues values;
  values.pad = pad;
  values.ohms = ohms;
  const Netlist net = pad_netlist(values);
  const Solution one = solve(net, z_ohms, z_ohms);
  const Solution two = solve(net, z_ohms, 2.0 * z_ohms);
  Chain m;
  m.b = (one.voltage_ratio - two.voltage_ratio) * 2.0 * z_ohms;
  m.a = one.voltage_ratio - m.b / z_ohms;
  m.c = (two.current_ratio - one.current_ratio) / z_ohms;
  m.d = one.current_ratio - m.c * z_ohms;
  return m;
}

// The power loss between z on both sides of a two-port, dB.
double loss_db(const Chain& m, double z_ohms) {
  return 10.0 * std::log10((m.a + m.b / z_ohms) * (m.c * z_ohms + m.d));
}

// Every setting's loss (setting from 0, its bits the sections in), in the order of a walk that
// multiplies each setting's chain matrices in section order, sharing the products of the
// first sections: loss(setting, dB).
template <typename Loss>
void walk_settings(const std::vector<Chain>& sections, double z_ohms, std::size_t i,
                   std::size_t setting, const Chain& before, const Loss& loss) {
  if (i == sections.size()) return loss(setting, loss_db(before, z_ohms));
  walk_settings(sections, z_ohms, i + 1, setting, before, loss);
  walk_settings(sections, z_ohms, i + 1, setting | std::size_t{1} << i, times(before, sections[i]),
                loss);
}

std::vector<Chain> section_chains(Pad pad, const std::vector<std::array<double, 4>>& section_ohms,
                                  double z_ohms) {
  std::vector<Chain> chains;
  for (const std::array<double, 4>& ohms : section_ohms)
    chains.push_back(section_chain(pad, ohms, z_ohms));
  return chains;
}

class CascadeSearch {
 public:
  CascadeSearch(const std::vector<double>& targets_db, double z_ohms)
      : targets_(targets_db), z_(z_ohms) {}

  // The miss of every setting of the cascade of these sections. A setting that passes nothing
  // (a part across the line at 0 ohms) misses without end.
  Miss miss(const std::vector<Chain>& sections) const {
    Miss m;
    walk_settings(sections, z_, 0, 0, Chain{}, [&](std::size_t setting, double loss) {
      m.add(std::isfinite(loss) ? loss - targets_[setting]
                                : std::numeric_limits<double>::infinity());
    });
    return m;
  }

 private:
  const std::vector<double>& targets_;
  double z_;
};

// Every combination of each value's series neighbours (one value alone: its nearest).
std::vector<std::array<double, 4>> neighbour_choices(const CascadeSection& s, Series series,
                                                     const Stock* stock, bool nearest_only) {
  const std::size_t values = s.pad == Pad::kBridgedT ? 4 : 3;
  std::vector<std::array<double, 4>> out;
  std::array<Neighbours, 4> n{};
  for (std::size_t k = 0; k < values; ++k)
    n[k] = standard_neighbours(s.exact_ohms[k], series, stock);
  if (nearest_only) {
    std::array<double, 4> v = s.exact_ohms;
    for (std::size_t k = 0; k < values; ++k) v[k] = nearer_standard(n[k], s.exact_ohms[k], stock);
    return {v};
  }
  for (std::size_t corner = 0; corner < std::size_t{1} << values; ++corner) {
    std::array<double, 4> v = s.exact_ohms;
    for (std::size_t k = 0; k < values; ++k) v[k] = (corner >> k & 1u) ? n[k].upper : n[k].lower;
    out.push_back(v);
  }
  return out;
}

// The least-missing assignment of one choice a section, sections assigned in order: setting s
// (its bits the sections in) is the product of its sections' chains in order, so a setting
// whose sections are all assigned has its miss fixed, and the worst of those bounds every
// completion from below. A branch that cannot miss less than the best so far is cut; the
// search gives up (leaving the best so far) after a budget of products.
class CascadeBound {
 public:
  CascadeBound(const std::vector<std::vector<Chain>>& chains, const std::vector<double>& targets_db,
               double z_ohms, std::size_t budget)
      : chains_(chains),
        targets_(targets_db),
        z_(z_ohms),
        budget_(budget),
        product_(std::size_t{1} << chains.size()),
        pick_(chains.size()) {}

  // Improves best (and its miss) where a combination misses less; false if the budget ran out
  // before every combination was ruled out.
  bool search(std::vector<std::size_t>& best, Miss& best_miss) {
    best_ = &best;
    best_miss_ = &best_miss;
    product_[0] = Chain{};
    Miss none;
    none.add(0.0 - targets_[0]);
    descend(0, none);
    return !out_of_budget_;
  }

 private:
  void descend(std::size_t i, const Miss& so_far) {
    if (!ranks_before(so_far.score(), best_miss_->score())) return;
    if (i == chains_.size()) {
      *best_ = pick_;
      *best_miss_ = so_far;
      return;
    }
    const std::size_t low = std::size_t{1} << i;
    // Each choice's bound, the most promising tried first.
    std::vector<std::pair<Miss, std::size_t>> order;
    for (std::size_t c = 0; c < chains_[i].size(); ++c) {
      if (spent_ + low > budget_) {
        out_of_budget_ = true;
        return;
      }
      spent_ += low;
      Miss m = so_far;
      for (std::size_t s = 0; s < low; ++s)
        m.add(setting_error(s | low, times(product_[s], chains_[i][c])));
      order.emplace_back(m, c);
    }
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
      return ranks_before(x.first.score(), y.first.score());
    });
    for (const auto& [m, c] : order) {
      if (!ranks_before(m.score(), best_miss_->score())) break;
      for (std::size_t s = 0; s < low; ++s) product_[s | low] = times(product_[s], chains_[i][c]);
      pick_[i] = c;
      descend(i + 1, m);
      if (out_of_budget_) return;
    }
  }

  // A setting that passes nothing (a part across the line at 0 ohms) misses without end.
  double setting_error(std::size_t setting, const Chain& m) const {
    const double loss = loss_db(m, z_);
    return std::isfinite(loss) ? loss - targets_[setting] : std::numeric_limits<double>::infinity();
  }

  const std::vector<std::vector<Chain>>& chains_;
  const std::vector<double>& targets_;
  double z_;
  std::size_t budget_;
  std::size_t spent_ = 0;
  bool out_of_budget_ = false;
  std::vector<Chain> product_;
  std::vector<std::size_t> pick_;
  std::vector<std::size_t>* best_ = nullptr;
  Miss* best_miss_ = nullptr;
};

}  // namespace

std::vector<double> setting_losses_db(Pad pad,
                                      const std::vector<std::array<double, 4>>& section_ohms,
                                      double z_ohms) {
  std::vector<double> losses(std::size_t{1} << section_ohms.size());
  walk_settings(section_chains(pad, section_ohms, z_ohms), z_ohms, 0, 0, Chain{},
                [&](std::size_t setting, double loss) { losses[setting] = loss; });
  return losses;
}

std::vector<double> setting_losses_db_netlist(
    Pad pad, const std::vector<std::array<double, 4>>& section_ohms, double z_ohms) {
  std::vector<double> losses(std::size_t{1} << section_ohms.size());
  for (std::size_t s = 0; s < losses.size(); ++s)
    losses[s] =
        10.0 *
        std::log10(solve(cascade_netlist(pad, section_ohms, s + 1), z_ohms, z_ohms).power_ratio);
  return losses;
}

CascadePick pick_cascade(const std::vector<CascadeSection>& sections,
                         const std::vector<double>& targets_db, double z_ohms, Series series,
                         const Stock* stock, bool nearest_only) {
  const std::size_t n = sections.size();
  CascadePick out;
  for (const CascadeSection& s : sections) {
    out.ohms.push_back(s.start_ohms);
    for (std::size_t k = 0; k < (s.pad == Pad::kBridgedT ? 4u : 3u); ++k)
      if (std::isnan(s.start_ohms[k])) return out;
  }
  std::vector<std::vector<std::array<double, 4>>> choices(n);
  std::vector<std::vector<Chain>> chains(n);
  for (std::size_t i = 0; i < n; ++i) {
    choices[i] = neighbour_choices(sections[i], series, stock, nearest_only);
    if (!nearest_only) choices[i].push_back(sections[i].start_ohms);
    for (const auto& v : choices[i]) chains[i].push_back(section_chain(sections[i].pad, v, z_ohms));
  }
  const CascadeSearch search(targets_db, z_ohms);
  // From each start (nearest rounding: choice 0 of one alone, or the nearest among the
  // corners; the given values: the last choice), one section's values changed at a time as
  // long as the cascade misses less.
  std::vector<std::size_t> best_pick(n, 0);
  Miss best;
  const auto nearest_index = [&](std::size_t i) {
    if (nearest_only) return std::size_t{0};
    const CascadeSection& s = sections[i];
    const std::size_t values = s.pad == Pad::kBridgedT ? 4 : 3;
    std::size_t corner = 0;
    for (std::size_t k = 0; k < values; ++k) {
      const Neighbours nb = standard_neighbours(s.exact_ohms[k], series, stock);
      if (nearer_standard(nb, s.exact_ohms[k], stock) == nb.upper && nb.upper != nb.lower)
        corner |= std::size_t{1} << k;
    }
    return corner;
  };
  for (int start = 0; start < (nearest_only ? 1 : 2); ++start) {
    std::vector<std::size_t> pick(n);
    std::vector<Chain> current(n);
    for (std::size_t i = 0; i < n; ++i) {
      pick[i] = start == 0 ? nearest_index(i) : choices[i].size() - 1;
      current[i] = chains[i][pick[i]];
    }
    Miss here = search.miss(current);
    for (bool changed = !nearest_only; changed;) {
      changed = false;
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < choices[i].size(); ++c) {
          if (c == pick[i]) continue;
          current[i] = chains[i][c];
          const Miss m = search.miss(current);
          if (ranks_before(m.score(), here.score())) {
            here = m;
            pick[i] = c;
            changed = true;
          } else {
            current[i] = chains[i][pick[i]];
          }
        }
    }
    if (start == 0 || ranks_before(here.score(), best.score())) {
      best = here;
      best_pick = pick;
    }
  }
  // Then every combination, bounded from the best of the starts.
  if (!nearest_only)
    out.proven_best =
        CascadeBound(chains, targets_db, z_ohms, kCascadeSearchBudget).search(best_pick, best);
  for (std::size_t i = 0; i < n; ++i) out.ohms[i] = choices[i][best_pick[i]];
  return out;
}

}  // namespace padcalc
