#include "padcalc/core/stepped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/decimal.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/core/request.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped_cascade.h"
#include "padcalc/core/stepped_model.h"
#include "padcalc/core/stepped_netlists.h"
#include "padcalc/core/stepped_parts.h"
#include "padcalc/core/stepped_relays.h"
#include "padcalc/core/stepped_string.h"
#include "padcalc/core/stepped_wiring.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

namespace {

using stepped_model::db_of_ratio;
using stepped_model::level_of;
using stepped_model::level_of_netlist;
using stepped_model::Miss;
using stepped_model::with_load;

constexpr double kOpen = std::numeric_limits<double>::infinity();

double ratio_of_db(double db) {
  return std::pow(10.0, db / 20.0);
}

// The other way: the shunt that gives parallel_ohms with the load (open when p is the
// load itself); NaN when the load alone is below it.
double shunt_for(double parallel_ohms, std::optional<double> load_ohms) {
  if (!load_ohms) return parallel_ohms;
  if (parallel_ohms > *load_ohms) return std::numeric_limits<double>::quiet_NaN();
  if (parallel_ohms == *load_ohms) return kOpen;
  return parallel_ohms * *load_ohms / (*load_ohms - parallel_ohms);
}

// The lower part of a series string of total_ohms whose wiper gives the level (load voltage
// over EMF): (L || load) / (source + total - L + (L || load)) = level, solved for L.
double string_lower_for(double level, double total_ohms, double source_ohms,
                        std::optional<double> load_ohms) {
  const double loop_ohms = source_ohms + total_ohms;
  if (!load_ohms) return level * loop_ohms;
  // level L^2 + (load - level loop) L - level loop load = 0, its positive root written without
  // the difference of near-equal terms.
  const double b = *load_ohms - level * loop_ohms;
  const double c = level * loop_ohms * *load_ohms;
  const double root = std::sqrt(b * b + 4.0 * level * c);
  return b > 0.0 ? 2.0 * c / (b + root) : (root - b) / (2.0 * level);
}

// The series values a resistor may take: its two neighbours, or the nearer one alone, never
// one below the smallest part allowed. An open resistor stays open, a wire a wire.
std::vector<double> candidates(double exact_ohms, const SteppedRequest& r) {
  if (std::isinf(exact_ohms) || exact_ohms == 0.0) return {exact_ohms};
  const Neighbours n = standard_neighbours(exact_ohms, r.series, r.stock.get());
  if (n.lower < r.min_part_ohms) return {n.upper};
  if (r.pick == Pick::kNearest || n.lower == n.upper)
    return {nearer_standard(n, exact_ohms, r.stock.get())};
  return {n.lower, n.upper};
}

// The nearest standard value not below the smallest part allowed.
double nearest_value(double exact_ohms, const SteppedRequest& r) {
  if (std::isinf(exact_ohms) || exact_ohms == 0.0) return exact_ohms;
  const Neighbours n = standard_neighbours(exact_ohms, r.series, r.stock.get());
  return n.lower < r.min_part_ohms ? n.upper : nearer_standard(n, exact_ohms, r.stock.get());
}

// A part that no switch could resolve: above 0 (a wire) and below the smallest part allowed.
bool too_small(double exact_ohms, const SteppedRequest& r) {
  return exact_ohms > 0.0 && exact_ohms < r.min_part_ohms;
}

// The deepest a control of the request's kind, total, load and source reaches when its last
// part below the wiper is `part_ohms`: a string's whole lower part, a ladder's or a shunt
// control's shunt, measured on the netlists of its first and that position. A part no smaller
// than what it would take its share of reaches nothing.
double deepest_reach_db(const SteppedRequest& r, double part_ohms) {
  const auto level = [&](double upper_ohms, double lower_ohms) {
    return level_of_netlist(upper_ohms, lower_ohms, r.source_ohms, r.load_ohms);
  };
  switch (r.kind) {
    case SteppedKind::kSeries:
      if (part_ohms >= r.total_ohms) return 0.0;
      return db_of_ratio(level(0.0, r.total_ohms) / level(r.total_ohms - part_ohms, part_ohms));
    case SteppedKind::kLadder: {
      // The source sees the total at every position: the first one's shunt takes it with the
      // load, the deepest one's arm what the part and the load leave of it.
      const double parallel_ohms = with_load(part_ohms, r.load_ohms);
      if (parallel_ohms >= r.total_ohms) return 0.0;
      return std::max(0.0, db_of_ratio(level(0.0, shunt_for(r.total_ohms, r.load_ohms)) /
                                       level(r.total_ohms - parallel_ohms, part_ohms)));
    }
    case SteppedKind::kShunt:
    case SteppedKind::kSwitched:
      break;
  }
  return db_of_ratio(level(r.total_ohms, kOpen) / level(r.total_ohms, part_ohms));
}

void refuse_part(SteppedDesign& d, std::size_t position, double exact_ohms) {
  d.refusal = SteppedRefusal::kPartTooSmall;
  d.refused_position = position;
  d.refused_part_ohms = exact_ohms;
  d.deepest_position = position - 1;
  d.deepest_db =
      position > 1 ? d.request.depth_db[position - 2] : std::numeric_limits<double>::quiet_NaN();
  const Neighbours smallest =
      standard_neighbours(d.request.min_part_ohms, d.request.series, d.request.stock.get());
  d.smallest_part_ohms =
      smallest.lower == d.request.min_part_ohms ? smallest.lower : smallest.upper;
  d.deepest_kind_db = deepest_reach_db(d.request, d.smallest_part_ohms);
  // A part too small in a control that goes no deeper than its kind reaches is small for the
  // step, not for the depth.
  d.small_part_cause = position > 1 && d.request.depth_db.back() <= d.deepest_kind_db
                           ? SmallPartCause::kStep
                           : SmallPartCause::kDepth;
}

// The positions that have a level: all but the mute.
std::size_t level_count(const SteppedRequest& r) {
  return r.depth_db.size();
}

// --- Series string ---

// From a start, one resistor changed at a time to another of its candidates as long as the
// string misses less.
std::pair<std::vector<double>, Miss> improved_string(
    const StringProblem& problem, std::vector<double> string_ohms,
    const std::vector<std::vector<double>>& cands) {
  Miss best = string_miss(problem, string_ohms);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < string_ohms.size(); ++i) {
      for (double c : cands[i]) {
        if (c == string_ohms[i]) continue;
        const double before = string_ohms[i];
        string_ohms[i] = c;
        const Miss miss = string_miss(problem, string_ohms);
        if (ranks_before(miss.score(), best.score())) {
          best = miss;
          changed = true;
        } else {
          string_ohms[i] = before;
        }
      }
    }
  }
  return {std::move(string_ohms), best};
}

// The standard values of the string, chosen together: each tap's level hangs on every resistor
// above and below it. Two starts, each resistor rounded on its own and each rounded so that
// the part of the string below it comes nearest its exact value, are improved one resistor at
// a time; the better wins, never worse than nearest rounding. Up to kMaxProvenStringPositions
// the search then finds the best of all combinations of neighbours.
std::vector<double> pick_string(SteppedDesign& d, const std::vector<double>& exact) {
  const SteppedRequest& r = d.request;
  const std::size_t n = exact.size();
  std::vector<std::vector<double>> cands(n), neighbours(n);
  std::vector<double> nearest(n), compensated(n);
  for (std::size_t i = 0; i < n; ++i) {
    cands[i] = neighbours[i] = candidates(exact[i], r);
    nearest[i] = nearest_value(exact[i], r);
  }
  if (r.pick == Pick::kNearest) return nearest;
  double exact_below = 0.0, built_below = 0.0;
  for (std::size_t k = n; k-- > 0;) {
    exact_below += exact[k];
    const double wanted = exact_below - built_below;
    compensated[k] = nearest[k];
    if (wanted >= r.min_part_ohms) {
      const Neighbours nb = standard_neighbours(wanted, r.series, r.stock.get());
      for (double c : {nb.lower, nb.upper})
        if (c >= r.min_part_ohms &&
            std::find(cands[k].begin(), cands[k].end(), c) == cands[k].end())
          cands[k].push_back(c);
      compensated[k] =
          nb.lower < r.min_part_ohms ? nb.upper : nearer_standard(nb, wanted, r.stock.get());
    }
    built_below += compensated[k];
  }
  const StringProblem problem{r.source_ohms, r.load_ohms, r.depth_db};
  auto a = improved_string(problem, nearest, cands);
  auto b = improved_string(problem, compensated, cands);
  std::vector<double> best =
      ranks_before(b.second.score(), a.second.score()) ? std::move(b.first) : std::move(a.first);
  if (n > kMaxProvenStringPositions) return best;
  d.proven_best = true;
  return best_string(problem, neighbours, std::move(best));
}

// --- Pairs ---

// A resistor's nearest pair of series values, if its parts are no smaller than allowed and
// it is built otherwise already.
std::optional<ResistorPair> pair_for(const ResistorChoice& c, const SteppedRequest& r) {
  if (!(c.exact_ohms > 0.0) || std::isinf(c.exact_ohms)) return std::nullopt;
  const ResistorPair pair = nearest_standard_pair(c.exact_ohms, r.series, r.stock.get());
  if (pair.first_ohms < r.min_part_ohms || pair.second_ohms < r.min_part_ohms) return std::nullopt;
  if (pair.ohms == c.standard_ohms) return std::nullopt;
  return pair;
}

void use_pair(ResistorChoice& c, const ResistorPair& pair) {
  c.pair = pair;
  c.standard_ohms = pair.ohms;
}

// The longest string whose resistors are tried two at a time for pairs.
constexpr std::size_t kMaxPairedStringPositions = 32;

// A string's resistors made pairs one at a time, each time the one that lowers the worst
// position's miss most, while one does.
void combine_string(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const StringProblem problem{r.source_ohms, r.load_ohms, r.depth_db};
  std::vector<double> values;
  std::vector<std::optional<ResistorPair>> pairs;
  for (const ResistorChoice& c : d.resistors) {
    values.push_back(c.standard_ohms);
    pairs.push_back(pair_for(c, r));
  }
  Miss best = string_miss(problem, values);
  for (;;) {
    std::size_t chosen = values.size();
    Miss chosen_miss = best;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!pairs[i] || d.resistors[i].pair) continue;
      const double before = values[i];
      values[i] = pairs[i]->ohms;
      const Miss m = string_miss(problem, values);
      if (m.worst_db < chosen_miss.worst_db) {
        chosen = i;
        chosen_miss = m;
      }
      values[i] = before;
    }
    if (chosen < values.size()) {
      use_pair(d.resistors[chosen], *pairs[chosen]);
      values[chosen] = pairs[chosen]->ohms;
      best = chosen_miss;
      continue;
    }
    // No one pair lowers it: two together, on strings short enough to try every two.
    if (values.size() > kMaxPairedStringPositions) return;
    std::size_t one = 0, two = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
      for (std::size_t j = i + 1; j < values.size(); ++j) {
        if (!pairs[i] || d.resistors[i].pair || !pairs[j] || d.resistors[j].pair) continue;
        const double before_i = values[i], before_j = values[j];
        values[i] = pairs[i]->ohms;
        values[j] = pairs[j]->ohms;
        const Miss m = string_miss(problem, values);
        if (m.worst_db < chosen_miss.worst_db) {
          one = i;
          two = j;
          chosen_miss = m;
        }
        values[i] = before_i;
        values[j] = before_j;
      }
    if (!(chosen_miss.worst_db < best.worst_db)) return;
    for (std::size_t k : {one, two}) {
      use_pair(d.resistors[k], *pairs[k]);
      values[k] = pairs[k]->ohms;
    }
    best = chosen_miss;
  }
}

void design_series(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const double first = level_of(0.0, r.total_ohms, r.source_ohms, r.load_ohms);
  std::vector<double> lower_ohms(level_count(r) + 1, 0.0);
  lower_ohms[0] = r.total_ohms;
  for (std::size_t p = 1; p < level_count(r); ++p)
    lower_ohms[p] = string_lower_for(first / ratio_of_db(r.depth_db[p]), r.total_ohms,
                                     r.source_ohms, r.load_ohms);
  std::vector<double> exact(level_count(r));
  for (std::size_t i = 0; i < exact.size(); ++i) exact[i] = lower_ohms[i] - lower_ohms[i + 1];
  // Resistor i (from 0) parts tap i+1 from the one below it; the last one is the last tap's
  // whole lower part.
  for (std::size_t i = 0; i < exact.size(); ++i)
    if (too_small(exact[i], r) || !(exact[i] > 0.0))
      return refuse_part(d, std::min(i + 2, exact.size()), exact[i]);
  const std::vector<double> standard = pick_string(d, exact);
  for (std::size_t i = 0; i < exact.size(); ++i)
    d.resistors.push_back({exact[i], standard[i], std::nullopt});
  if (r.combine) combine_string(d);
  std::vector<double> built;
  for (const ResistorChoice& c : d.resistors) built.push_back(c.standard_ohms);
  d.built_total_ohms = decimal_sum(built);
}

// --- Ladder and shunt control: each position's values on their own ---

// Of each position's candidate pairs, the one nearest its target given the level at position
// 1; returns the miss of all positions.
Miss pick_positions(SteppedDesign& d, double series_ohms, double first_level) {
  const SteppedRequest& r = d.request;
  Miss miss;
  for (std::size_t p = 1; p < level_count(r); ++p) {
    SteppedPosition& pos = d.positions[p];
    const std::vector<double> series_cands = d.request.kind == SteppedKind::kLadder
                                                 ? candidates(pos.arm.exact_ohms, r)
                                                 : std::vector<double>{series_ohms};
    double best_error = kOpen;
    for (double series : series_cands)
      for (double shunt : candidates(pos.shunt.exact_ohms, r)) {
        const double level = level_of(series, shunt, r.source_ohms, r.load_ohms);
        const double error = db_of_ratio(first_level / level) - r.depth_db[p];
        if (std::fabs(error) < std::fabs(best_error)) {
          best_error = error;
          pos.arm.standard_ohms = series;
          pos.shunt.standard_ohms = shunt;
        }
      }
    miss.add(best_error);
  }
  return miss;
}

// The first position's values (the reference of every level) tried in turn; the others
// picked for each, and the choice whose worst position misses least kept.
void pick_reference_and_positions(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  SteppedPosition& first = d.positions[0];
  const bool ladder = r.kind == SteppedKind::kLadder;
  const std::vector<double> series_cands =
      candidates(ladder ? first.arm.exact_ohms : d.resistors[0].exact_ohms, r);
  const std::vector<double> shunt_cands = candidates(first.shunt.exact_ohms, r);
  Miss best{kOpen, kOpen};
  std::pair<double, double> chosen{series_cands[0], shunt_cands[0]};
  for (double series : series_cands)
    for (double shunt : shunt_cands) {
      const Miss miss =
          pick_positions(d, series, level_of(series, shunt, r.source_ohms, r.load_ohms));
      if (ranks_before(miss.score(), best.score())) {
        best = miss;
        chosen = {series, shunt};
      }
    }
  if (ladder) {
    first.arm.standard_ohms = chosen.first;
  } else {
    d.resistors[0].standard_ohms = chosen.first;
  }
  first.shunt.standard_ohms = chosen.second;
  pick_positions(d, chosen.first,
                 level_of(chosen.first, chosen.second, r.source_ohms, r.load_ohms));
}

// The positions after the first made of pairs where that lowers the worst position's miss: the
// worst one's series resistor (a ladder's), its shunt or both, while that lowers it.
void combine_positions(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const bool ladder = r.kind == SteppedKind::kLadder;
  const SteppedPosition& first = d.positions[0];
  const double first_level =
      level_of(ladder ? first.arm.standard_ohms : d.resistors[0].standard_ohms,
               first.shunt.standard_ohms, r.source_ohms, r.load_ohms);
  const auto error_db = [&](std::size_t p, double series, double shunt) {
    return db_of_ratio(first_level / level_of(series, shunt, r.source_ohms, r.load_ohms)) -
           r.depth_db[p];
  };
  const auto series_of = [&](const SteppedPosition& pos) {
    return ladder ? pos.arm.standard_ohms : d.resistors[0].standard_ohms;
  };
  for (;;) {
    std::size_t worst = 0;
    double worst_db = -1.0, second_db = 0.0;
    for (std::size_t p = 1; p < level_count(r); ++p) {
      const SteppedPosition& pos = d.positions[p];
      const double e = std::fabs(error_db(p, series_of(pos), pos.shunt.standard_ohms));
      if (e > worst_db) {
        second_db = std::max(second_db, worst_db);
        worst = p;
        worst_db = e;
      } else {
        second_db = std::max(second_db, e);
      }
    }
    if (worst == 0) return;
    SteppedPosition& pos = d.positions[worst];
    const std::optional<ResistorPair> series_pair =
        ladder && !pos.arm.pair ? pair_for(pos.arm, r) : std::nullopt;
    const std::optional<ResistorPair> shunt_pair =
        pos.shunt.pair ? std::nullopt : pair_for(pos.shunt, r);
    double best_db = worst_db;
    int best = 0;  // bit 0: the series pair, bit 1: the shunt pair
    for (int option = 1; option < 4; ++option) {
      if (((option & 1) != 0 && !series_pair) || ((option & 2) != 0 && !shunt_pair)) continue;
      const double e =
          std::fabs(error_db(worst, (option & 1) != 0 ? series_pair->ohms : series_of(pos),
                             (option & 2) != 0 ? shunt_pair->ohms : pos.shunt.standard_ohms));
      if (e < best_db) {
        best_db = e;
        best = option;
      }
    }
    if (best == 0 || !(std::max(best_db, second_db) < worst_db)) return;
    if ((best & 1) != 0) use_pair(pos.arm, *series_pair);
    if ((best & 2) != 0) use_pair(pos.shunt, *shunt_pair);
  }
}

void design_ladder(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  for (std::size_t p = 0; p < level_count(r); ++p) {
    // The source sees the total at every position, so the load's share is the level.
    const double parallel_ohms = r.total_ohms / ratio_of_db(r.depth_db[p]);
    const double shunt_ohms = shunt_for(parallel_ohms, r.load_ohms);
    if (std::isnan(shunt_ohms)) {
      d.refusal = SteppedRefusal::kLoadTooLow;
      d.refused_position = p + 1;
      d.least_load_ohms = parallel_ohms;
      return;
    }
    SteppedPosition& pos = d.positions[p];
    pos.arm.exact_ohms = p == 0 ? 0.0 : r.total_ohms - parallel_ohms;
    pos.shunt.exact_ohms = shunt_ohms;
    for (double ohms : {pos.arm.exact_ohms, shunt_ohms})
      if (too_small(ohms, r)) return refuse_part(d, p + 1, ohms);
  }
  pick_reference_and_positions(d);
  if (r.combine) combine_positions(d);
}

void design_shunt(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  d.resistors.push_back({r.total_ohms, r.total_ohms, std::nullopt});
  const double first = level_of(r.total_ohms, kOpen, r.source_ohms, r.load_ohms);
  d.positions[0].shunt.exact_ohms = kOpen;
  for (std::size_t p = 1; p < level_count(r); ++p) {
    const double level = first / ratio_of_db(r.depth_db[p]);
    const double parallel_ohms = level * (r.source_ohms + r.total_ohms) / (1.0 - level);
    d.positions[p].shunt.exact_ohms = shunt_for(parallel_ohms, r.load_ohms);
    if (too_small(d.positions[p].shunt.exact_ohms, r))
      return refuse_part(d, p + 1, d.positions[p].shunt.exact_ohms);
  }
  if (too_small(r.total_ohms, r)) return refuse_part(d, 1, r.total_ohms);
  pick_reference_and_positions(d);
  if (r.combine) combine_positions(d);
}

// --- Switched sections ---

// The loss each setting (from 0, its bits the sections in) is meant to have: the sections'
// losses added up as the decimals they were given as.
std::vector<double> setting_targets(const SteppedRequest& r) {
  const std::size_t count = std::size_t{1} << r.section_loss_db.size();
  std::vector<double> targets(count);
  std::vector<double> in;
  for (std::size_t s = 0; s < count; ++s) {
    in.clear();
    for (std::size_t i = 0; i < r.section_loss_db.size(); ++i)
      if ((s >> i & 1u) != 0) in.push_back(r.section_loss_db[i]);
    targets[s] = decimal_sum(in);
  }
  return targets;
}

// Each section's exact values as its pad's own design gives them; the standard values picked
// for the whole cascade, starting from nearest rounding and from each pad's own pick.
void design_sections(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  Request pad_request;
  pad_request.zin_ohms = pad_request.zout_ohms = r.z_ohms;
  pad_request.series = r.series;
  pad_request.stock = r.stock;
  pad_request.pick = r.pick;
  pad_request.pad_mask = 1u << static_cast<unsigned>(r.pad);
  Report report;
  std::vector<CascadeSection> cascade;
  for (double loss : r.section_loss_db) {
    pad_request.loss_db = loss;
    make_report(pad_request, report);
    const PadReport& p = report.pads.front();
    CascadeSection c;
    c.pad = r.pad;
    c.loss_db = loss;
    c.exact_ohms = p.exact_ohms;
    c.start_ohms = p.standard_ohms;
    cascade.push_back(c);
  }
  const CascadePick pick = pick_cascade(cascade, setting_targets(r), r.z_ohms, r.series,
                                        r.stock.get(), r.pick == Pick::kNearest);
  const std::vector<std::array<double, 4>>& standard = pick.ohms;
  d.proven_best = pick.proven_best;
  for (std::size_t i = 0; i < cascade.size(); ++i) {
    SteppedSection s;
    s.loss_db = cascade[i].loss_db;
    s.pad = r.pad;
    s.exact_ohms = cascade[i].exact_ohms;
    s.standard_ohms = standard[i];
    d.sections.push_back(s);
  }
}

// The power loss of a circuit between z_ohms on both sides, dB.
double power_loss_db(const Netlist& net, double z_ohms) {
  return 10.0 * std::log10(solve(net, z_ohms, z_ohms).power_ratio);
}

// --- Figures of the built control ---

// Every part of the net scaled by its factor (by name), the others as they are.
Netlist scaled(Netlist net, const std::vector<std::pair<std::string, double>>& factors) {
  for (Part& p : net.parts)
    for (const auto& [name, factor] : factors)
      if (p.name == name) p.ohms *= factor;
  return net;
}

// A part's tolerance as a fraction: its stock row's where the stock gives one, else the
// one asked for.
double part_tolerance(const Stock* stock, double ohms, double tolerance_pct) {
  const StockItem* item = stock != nullptr ? stock_item(*stock, ohms) : nullptr;
  return (item != nullptr && item->tolerance_pct ? *item->tolerance_pct : tolerance_pct) / 100.0;
}

// The range of position p's attenuation with every resistor anywhere within the tolerance
// (with a stock given, a part whose row gives one within its own).
// The attenuation falls or rises steadily with each resistor, and every resistor above a
// string's wiper acts as their sum does, every one below it likewise: its extremes lie at the
// corners where each such group, and each resistor of a ladder or shunt position and of the
// first one, is at an end of its range.
Range attenuation_range(const SteppedDesign& d, std::size_t position, double tolerance_pct,
                        const Stock* stock) {
  const SteppedRequest& r = d.request;
  Netlist first = stepped_netlist(d, 1, false);
  Netlist here = stepped_netlist(d, position, false);
  std::vector<std::vector<std::string>> groups;
  if (r.kind == SteppedKind::kSeries) {
    // Above the wiper: the resistors from a lug before its own, each or its pair's two parts.
    groups.resize(2);
    for (const ControlPart& part : d.circuit.parts)
      for (const ResistorPiece& piece : resistor_pieces(part, false))
        groups[part.a.position < position ? 0 : 1].push_back(piece.name);
  } else {
    // Each part of either netlist (a shunt control's R1 is in both) that is not a wire.
    for (const Netlist* net : {&first, &here})
      for (const Part& p : net->parts)
        if (p.ohms != 0.0 && std::none_of(groups.begin(), groups.end(),
                                          [&](const auto& g) { return g.front() == p.name; }))
          groups.push_back({p.name});
  }
  std::map<std::string, double> t;  // each part's, by name
  for (const Netlist* net : {&first, &here})
    for (const Part& p : net->parts) t[p.name] = part_tolerance(stock, p.ohms, tolerance_pct);
  Range range{kOpen, -kOpen};
  for (std::size_t corner = 0; corner < std::size_t{1} << groups.size(); ++corner) {
    std::vector<std::pair<std::string, double>> factors;
    for (std::size_t g = 0; g < groups.size(); ++g)
      for (const std::string& name : groups[g]) {
        const double tn = t.count(name) != 0 ? t[name] : 0.0;
        factors.emplace_back(name, (corner >> g & 1u) != 0 ? 1.0 + tn : 1.0 - tn);
      }
    const double a =
        db_of_ratio(measure_netlist(scaled(first, factors), r.source_ohms, r.load_ohms).level /
                    measure_netlist(scaled(here, factors), r.source_ohms, r.load_ohms).level);
    range.min = std::min(range.min, a);
    range.max = std::max(range.max, a);
  }
  return range;
}

void measure_positions(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const double first =
      measure_netlist(stepped_netlist(d, 1, false), r.source_ohms, r.load_ohms).level;
  for (SteppedPosition& pos : d.positions) {
    const PositionFigures f =
        measure_netlist(stepped_netlist(d, pos.position, false), r.source_ohms, r.load_ohms);
    pos.presented_zin_ohms = f.presented_zin_ohms;
    pos.presented_zout_ohms = f.presented_zout_ohms;
    if (pos.mute) continue;
    pos.built_db = pos.position == 1 ? 0.0 : db_of_ratio(first / f.level);
    pos.error_db = pos.built_db - pos.target_db;
    d.worst_error_db = std::max(d.worst_error_db, std::fabs(pos.error_db));
    if (r.tolerance_pct) {
      pos.built_range_db =
          pos.position == 1 ? Range{0.0, 0.0}
                            : attenuation_range(d, pos.position, *r.tolerance_pct, r.stock.get());
      pos.tracking_db = pos.built_range_db->max - pos.built_range_db->min;
    }
  }
}

// A built control whose position attenuates no more than the one before it is refused.
void check_deepening(SteppedDesign& d) {
  for (std::size_t p = 1; p < level_count(d.request); ++p)
    if (!(d.positions[p].built_db > d.positions[p - 1].built_db)) {
      d.refusal = SteppedRefusal::kNotDeeper;
      d.refused_position = p + 1;
      d.refused_built_db = d.positions[p].built_db;
      d.previous_built_db = d.positions[p - 1].built_db;
      return;
    }
}

// The range of a setting's power loss with every resistor anywhere within the tolerance.
// Each entry of a T or PI section's chain matrix rises (or each falls) with each of its
// resistors: A = 1 + R1/R3, B = R1 + R2 + R1 R2/R3, C = 1/R3, D = 1 + R2/R3 for the T, and
// the PI's likewise. The cascade's entries are sums of products of those, all positive, and
// the loss between equal Z is (A + B/Z)(C Z + D): it rises with every resistor along the line
// and falls with every one across it, so its extremes lie at the two corners where every
// resistor stands at the end that raises, or lowers, the loss.
Range loss_range(const SteppedDesign& d, std::size_t setting, double tolerance_pct,
                 const Stock* stock) {
  Netlist up = stepped_netlist(d, setting, false);
  Netlist down = up;
  for (std::size_t k = 0; k < up.parts.size(); ++k) {
    const double t = part_tolerance(stock, up.parts[k].ohms, tolerance_pct);
    up.parts[k].ohms *= up.parts[k].shunt ? 1.0 - t : 1.0 + t;
    down.parts[k].ohms *= down.parts[k].shunt ? 1.0 + t : 1.0 - t;
  }
  const double z_ohms = d.request.z_ohms;
  return {power_loss_db(down, z_ohms), power_loss_db(up, z_ohms)};
}

void measure_settings(SteppedDesign& d) {
  const std::vector<double> targets = setting_targets(d.request);
  const double z_ohms = d.request.z_ohms;
  for (std::size_t s = 0; s < targets.size(); ++s) {
    SteppedSetting setting;
    for (std::size_t i = 0; i < d.sections.size(); ++i)
      if ((s >> i & 1u) != 0) setting.sections_in.push_back(i + 1);
    setting.target_db = targets[s];
    const Solution f = solve(stepped_netlist(d, s + 1, false), z_ohms, z_ohms);
    setting.built_db = 10.0 * std::log10(f.power_ratio);
    setting.error_db = setting.built_db - setting.target_db;
    setting.presented_zin_ohms = f.presented_zin_ohms;
    setting.presented_zout_ohms = f.presented_zout_ohms;
    if (d.request.tolerance_pct) {
      setting.built_range_db =
          loss_range(d, s + 1, *d.request.tolerance_pct, d.request.stock.get());
      setting.tracking_db = setting.built_range_db->max - setting.built_range_db->min;
    }
    d.worst_error_db = std::max(d.worst_error_db, std::fabs(setting.error_db));
    if (!std::isfinite(setting.built_db) && d.refusal == SteppedRefusal::kNone) {
      d.refusal = SteppedRefusal::kNoSignal;
      d.refused_position = s + 1;
    }
    d.settings.push_back(std::move(setting));
  }
}

// The widest range of any position or setting with every part within tolerance_pct (the
// stock's own tolerances left aside: the match asks which tolerance the parts should have).
double worst_tracking_db(const SteppedDesign& d, double tolerance_pct) {
  double worst = 0.0;
  if (d.request.kind == SteppedKind::kSwitched) {
    for (std::size_t s = 1; s <= d.settings.size(); ++s) {
      const Range r = loss_range(d, s, tolerance_pct, nullptr);
      worst = std::max(worst, r.max - r.min);
    }
    return worst;
  }
  for (const SteppedPosition& p : d.positions) {
    if (p.mute || p.position == 1) continue;
    const Range r = attenuation_range(d, p.position, tolerance_pct, nullptr);
    worst = std::max(worst, r.max - r.min);
  }
  return worst;
}

// The loosest tolerance tried at which every position or setting tracks within the match.
void find_match(SteppedDesign& d) {
  if (!d.request.match_db) return;
  for (double pct : kMatchTolerancesPct)
    if (worst_tracking_db(d, pct) <= *d.request.match_db) d.tolerance_for_match_pct = pct;
}

// The positions with their targets, and the mute's values: a ladder's whole total in series
// with a short, a shunt control's short.
void lay_out_positions(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  for (std::size_t p = 0; p < level_count(r); ++p) {
    SteppedPosition pos;
    pos.position = p + 1;
    pos.target_db = r.depth_db[p];
    pos.shunt = {kOpen, kOpen, std::nullopt};
    d.positions.push_back(pos);
  }
}

void add_mute(SteppedDesign& d) {
  SteppedPosition mute;
  mute.position = d.positions.size() + 1;
  mute.mute = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  mute.target_db = mute.built_db = mute.error_db = nan;
  mute.shunt = {0.0, 0.0, std::nullopt};
  if (d.request.kind == SteppedKind::kLadder)
    mute.arm = {d.request.total_ohms, nearest_value(d.request.total_ohms, d.request), std::nullopt};
  d.positions.push_back(mute);
}

}  // namespace

std::string_view stepped_kind_name(SteppedKind kind) {
  constexpr std::string_view kNames[] = {"series", "ladder", "shunt", "switched"};
  return kNames[static_cast<std::size_t>(kind)];
}

SteppedDesign design_stepped(const SteppedRequest& request) {
  SteppedDesign d;
  d.request = request;
  if (request.kind == SteppedKind::kSwitched) {
    design_sections(d);
    measure_settings(d);
    if (d.refusal != SteppedRefusal::kNone) return d;
    d.transitions = relay_transitions(d.settings);
    add_parts_and_powers(d);
    find_match(d);
    return d;
  }
  lay_out_positions(d);
  switch (request.kind) {
    case SteppedKind::kSeries:
      design_series(d);
      break;
    case SteppedKind::kLadder:
      design_ladder(d);
      break;
    case SteppedKind::kShunt:
      design_shunt(d);
      break;
    case SteppedKind::kSwitched:
      break;
  }
  if (d.refusal != SteppedRefusal::kNone) return d;
  if (request.mute) add_mute(d);
  d.circuit = control_circuit(d);
  measure_positions(d);
  check_deepening(d);
  d.wiring = control_wiring(d);
  add_parts_and_powers(d);
  find_match(d);
  return d;
}

}  // namespace padcalc
