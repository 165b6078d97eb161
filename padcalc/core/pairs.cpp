// With --combine: each resistor's nearest pair of series values, and the pad built from them.
#include "padcalc/core/pairs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/judging.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/rf.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

// Of the pad built from its pairs, the first value it needs more parts of than the stock holds
// (a value the stock lacks: a position without a pair); none without a stock.
std::optional<Shortage> pairs_shortage(const Request& r, const PadReport& p) {
  if (!r.stock) return std::nullopt;
  std::vector<double> parts;
  for (const PartSpec& spec : topology(p.pad).parts) {
    const ResistorPair& pair = p.pairs[spec.value];
    if (!has_resistor(p, spec.value)) continue;
    if (pair.first_ohms == 0.0) return Shortage{pair.ohms, 2, 0};
    parts.push_back(pair.first_ohms);
    parts.push_back(pair.second_ohms);
  }
  return stock_shortage(*r.stock, parts);
}

bool same_pair(const ResistorPair& a, const ResistorPair& b) {
  return a.first_ohms == b.first_ohms && a.second_ohms == b.second_ohms && a.joint == b.joint;
}

// Whether the pad built from the pairs is its own mirror between equal impedances: the pad's
// netlist with each part's value the pair it takes (known by the first position of that pair)
// is, so that mirrored parts take the same pair.
bool symmetric_pairs(const Request& r, const PadReport& p, Netlist of_pairs) {
  if (r.zin_ohms != r.zout_ohms) return false;
  const std::span<const PartSpec> specs = topology(p.pad).parts;
  for (std::size_t k = 0; k < of_pairs.parts.size(); ++k) {
    std::size_t first = 0;
    while (!same_pair(p.pairs[first], p.pairs[specs[k].value])) ++first;
    of_pairs.parts[k].ohms = static_cast<double>(first);
  }
  return is_mirror_symmetric(of_pairs);
}

// The pad built from its pairs: the pad's netlist of the pairs' values, each part then the two
// parts of its pair, in series through a node of their own ("R1.j") or side by side, named
// "R1.1" and "R1.2" (a value without a pair stays one part). A netlist of nodes, no more a
// ladder.
Netlist pairs_netlist(const PadReport& p, Netlist values_netlist) {
  Netlist n = std::move(values_netlist);
  const std::span<const PartSpec> specs = topology(p.pad).parts;
  std::vector<Part> parts;
  parts.reserve(2 * n.parts.size());
  for (std::size_t k = 0; k < n.parts.size(); ++k) {
    const Part& part = n.parts[k];
    const ResistorPair& pair = p.pairs[specs[k].value];
    if (pair.first_ohms == 0.0) {  // no pair: the part of the exact value itself
      parts.push_back(part);
      continue;
    }
    Part first = part, second = part;
    first.name += ".1";
    second.name += ".2";
    first.ohms = pair.first_ohms;
    second.ohms = pair.second_ohms;
    if (pair.joint == Joint::kSeries) {
      first.b = second.a = static_cast<int>(n.nodes.size());
      n.nodes.push_back(part.name + ".j");
    }
    parts.push_back(std::move(first));
    parts.push_back(std::move(second));
  }
  n.parts = std::move(parts);
  n.ladder = false;
  return n;
}

// With parasitics: the figures of the pad built from the pairs at each frequency, each part of
// a pair a real part of its own, and how far up it is usable.
void add_pairs_rf_points(const Request& r, const Netlist& values_netlist, const Netlist& built,
                         PadReport& p) {
  if (!r.parasitics || !r.frequencies_hz) return;
  const bool symmetric = symmetric_pairs(r, p, values_netlist);
  p.combined_rf_points.reserve(r.frequencies_hz->size());
  for (double hz : *r.frequencies_hz)
    p.combined_rf_points.push_back(rf_point_of(r, built, symmetric, hz));
  p.combined_usable_to_hz = usable_to_hz(p.combined_rf_points, {r.min_return_loss_db, r.flatness_db,
                                                                p.matches_input, p.matches_output});
}

// With a level: the power in each part of each pair and the rating each needs, from the nodal
// solution of the pad built from the pairs (built; none where that pad is not built, its
// figures then NaN), each part's power rounded once.
void add_pairs_power(const Request& r, const Netlist* built, PadReport& p) {
  if (!r.level_dbm) return;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> powers_mw =
      built != nullptr ? wide_part_powers(*built, r.zout_ohms, p.input_mw) : std::vector<double>{};
  std::size_t at = 0;  // the part of built, pairs_netlist's order
  for (const PartSpec& spec : topology(p.pad).parts) {
    const ResistorPair& pair = p.pairs[spec.value];
    if (pair.first_ohms == 0.0) {  // no pair: one part of built
      ++at;
      continue;
    }
    PairPartsPower power{.part = spec.name, .value = spec.value};
    const std::array<double, 2> ohms = {pair.first_ohms, pair.second_ohms};
    for (std::size_t k = 0; k < 2; ++k) {
      power.mw[k] = built != nullptr ? powers_mw[at++] : kNaN;
      const PartRating rated =
          rate_stocked_part(r.rating, r.stock.get(), ohms[k], power.mw[k] / 1000.0);
      power.rating_w[k] = rated.rating_w;
      add_rating_note(rated, spec.name, ohms[k], static_cast<int>(k) + 1, p);
    }
    p.pair_power.push_back(power);
  }
}

// The figures of the pad built from the pairs' values: with parasitics at each frequency and
// with a level the power in each part, both from the pad's netlist with each part its pair.
void add_pairs_netlist_figures(const Request& r, const std::array<double, 4>& values,
                               PadReport& p) {
  if (!r.level_dbm && !(r.parasitics && r.frequencies_hz)) return;
  const Netlist values_netlist = pad_netlist({p.pad, values});
  const Netlist built = pairs_netlist(p, values_netlist);
  add_pairs_rf_points(r, values_netlist, built, p);
  add_pairs_power(r, &built, p);
}

}  // namespace

// With --combine: each resistor's nearest pair, and the pad built from the pairs.
void add_pairs(const Request& r, PadReport& p) {
  if (!r.combine) return;
  p.pairs.assign(is_bridged(p.pad) ? 4 : 3, ResistorPair{});
  if (p.status == PadStatus::kNoPad || p.status == PadStatus::kNotBuildable) {
    p.combined = kNotBuilt;
    return;
  }
  std::array<double, 4> values{};
  double worst = 0.0;
  const std::array<double, 4>& exact = p.exact_ohms;
  for (std::size_t k = 0; k < p.pairs.size(); ++k) {
    if (!has_resistor(p, k)) continue;
    p.pairs[k] = nearest_standard_pair(exact[k], r.series, r.stock.get());
    values[k] = p.pairs[k].ohms;
    worst = std::max(worst, std::fabs(p.pairs[k].error_pct));
  }
  p.worst_pair_error_pct = worst;
  if (const std::optional<Shortage> short_of = pairs_shortage(r, p); short_of) {
    p.notes.push_back({.kind = NoteKind::kPairsOutOfStock,
                       .ohms = short_of->ohms,
                       .needed = short_of->needed,
                       .on_hand = short_of->on_hand});
    p.combined = kNotBuilt;
    add_pairs_power(r, nullptr, p);
    return;
  }
  p.combined = is_bridged(p.pad) ? bridged_figures(r, p.pad, values)
                                 : ladder_figures(r, p.pad, values, p.target_loss_db);
  add_pairs_netlist_figures(r, values, p);
}

}  // namespace padcalc
