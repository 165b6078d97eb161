#include "padcalc/core/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"
#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/exact_values.h"
#include "padcalc/core/figures.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/tolerance.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

using veldran::PadDesign;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// 10 log10(Z(in) / Z(out)): what a matched pad's voltage loss exceeds its power loss by.
double impedance_ratio_db(const Request& r) {
  return 10.0 * std::log10(r.zin_ohms / r.zout_ohms);
}

// The engine's inputs for a request: the power loss at 10 dB per decade, or, for the
// Volt/Current rule, the typed loss at 20, exactly as the interactive program takes it.
PadDesign design_of(const Request& r) {
  PadDesign d;
  d.z1 = r.zin_ohms;
  d.z2 = r.zout_ohms;
  const bool volt_current = r.type == PadType::kVoltCurrent;
  d.db = volt_current ? 20.0 : 10.0;
  d.loss = volt_current ? r.loss_db : power_loss_of(r, r.loss_db);
  return d;
}

// The minimum pad loss of a decided design, in the terms of the type.
double typed_min_loss(const Request& r, const PadDesign& d) {
  return r.type == PadType::kVoltCurrent ? d.lmin : typed_loss_of(r, d.lmin);
}

// A pad made new for the next report, the storage of its netlist and notes kept: a batch
// makes one report after another, each with a netlist for every pad.
void renew(PadReport& p) {
  Netlist netlist = std::move(p.netlist);  // parts and all: the next pad here is often the same
  std::vector<Note> notes = std::move(p.notes);
  notes.clear();
  p = PadReport();
  p.netlist = std::move(netlist);
  p.notes = std::move(notes);
}

// The figures of a pad that is not built: none.
constexpr Figures kNotBuilt{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};

// Why the exact values cannot be built, one note per resistor added to notes; none if they can.
void add_unbuildable_values(const PadReport& p, std::vector<Note>& notes) {
  constexpr const char* kNames[] = {"R1", "R2", "R3", "R4"};
  const std::array<double, 4> exact = values_of(p, true).ohms;
  for (std::size_t k = 0; k < 4; ++k) {
    const double v = exact[k];
    if (v >= 0.0 && v <= kMaxResistorOhms) continue;  // the usual case (NaN fails both)
    if (!has_resistor(p, k)) continue;
    Note note;
    note.part = kNames[k];
    note.value = v;
    if (!std::isfinite(v)) {
      note.kind = NoteKind::kNoFiniteValue;
    } else if (v < 0.0) {
      note.kind = NoteKind::kNegative;
    } else {
      note.kind = NoteKind::kTooLarge;
    }
    notes.push_back(note);
  }
}

// A pad that is not built, its notes saying why: no values and no figures (with a level, only
// the power into its input).
void set_aside(const Request& r, PadReport& p) {
  p.status = PadStatus::kNotBuildable;
  p.netlist.nodes.clear();
  p.netlist.parts.clear();
  p.standard_ohms = {kNaN, kNaN, kNaN};
  p.built = kNotBuilt;
  if (r.level_dbm) {
    p.input_mw = std::pow(10.0, *r.level_dbm / 10.0);
    p.load_mw = kNaN;
  }
}

// Whether the pad's exact values cannot be built; if so it is set aside.
bool set_aside_if_unbuildable(const Request& r, PadReport& p) {
  add_unbuildable_values(p, p.notes);
  if (p.notes.empty()) return false;
  set_aside(r, p);
  return true;
}

// A pad the stock holds too few parts for: not built, its note naming the value it ran out of.
void set_aside_out_of_stock(const Request& r, const Shortage& shortage, PadReport& p) {
  p.notes.push_back({NoteKind::kOutOfStock, "", false, shortage.ohms, 0.0, false, shortage.needed,
                     shortage.on_hand});
  set_aside(r, p);
}

// The series value (or the stock's) that the request's rounding gives for r.
double rounded(const Request& r, double ohms) {
  return r.rounding == Rounding::kVeldran ? veldran_e24_value(ohms)
                                          : nearest_standard(ohms, r.series, r.stock.get());
}

// Of a pad built from the values (R1 to R4), the first value it needs more parts of than the
// stock holds; none without a stock.
std::optional<Shortage> shortage_of(const Request& r, Pad pad, const std::array<double, 4>& ohms) {
  if (!r.stock) return std::nullopt;
  const std::span<const PartSpec> specs = topology(pad).parts;
  std::array<double, 8> parts{};
  for (std::size_t k = 0; k < specs.size(); ++k) parts[k] = ohms[specs[k].value];
  return stock_shortage(*r.stock, std::span<const double>(parts.data(), specs.size()));
}

// The same of R1 to R3.
std::optional<Shortage> shortage_of(const Request& r, Pad pad, const std::array<double, 3>& ohms) {
  return shortage_of(r, pad, std::array<double, 4>{ohms[0], ohms[1], ohms[2], 0.0});
}

// How a candidate of --pick best misses, to compare it with the others: first the figure
// that misses most (miss_ratio), on a tie the next, then the last, each as its |error| over
// its tolerance. The less the better, in that order.
struct PickScore {
  std::array<double, 3> misses{};  // largest first; the L pad's third 0
};

// Each figure's miss: |loss error| over the loss tolerance, |error| of Z(in) and of Z(out)
// over the impedance tolerance (the L pad's Z(out), not matched, 0). A figure that is not a
// number (a shorted pad's) misses without bound.
std::array<double, 3> figure_misses(const Request& r, Pad pad, const Figures& b) {
  const auto miss = [](double m) { return std::isnan(m) ? kInfinity : m; };
  const bool one = is_one_resistor(pad);  // matched at neither side
  return {miss(std::fabs(b.loss_error_db) / r.loss_tolerance_db),
          one ? 0.0 : miss(std::fabs(b.presented_zin_error_pct) / r.z_tolerance_pct),
          pad == Pad::kL || one ? 0.0
                                : miss(std::fabs(b.presented_zout_error_pct) / r.z_tolerance_pct)};
}

// The score of a pad with the given figures: their misses, largest first.
PickScore pick_score(const Request& r, Pad pad, const Figures& b) {
  const auto [loss, zin, zout] = figure_misses(r, pad, b);
  // Ordered by minima and maxima, without branches: the candidates' order is anyone's guess.
  return {{std::max(loss, std::max(zin, zout)),
           std::max(std::min(loss, zin), std::min(std::max(loss, zin), zout)),
           std::min(loss, std::min(zin, zout))}};
}

// Whether a candidate ranks before the best so far: by their scores alone. Of candidates that
// score the same the first stays, the nearest values before any other. (Candidates that tie
// are mirror images, R1 and R2 swapped in a symmetric pad, and as near to the exact values: a
// tie-break by that nearness changed no pick of millions of designs.)
bool ranks_before(const PickScore& score, const PickScore& best) {
  return score.misses < best.misses;
}

// How far the Z(in) of the pad built from the values misses, over the impedance tolerance.
double zin_miss(const Request& r, Pad pad, const std::array<double, 3>& ohms) {
  if (is_one_resistor(pad)) return 0.0;  // not a target
  const bool equal_impedances = !(r.zout_ohms < r.zin_ohms);
  const double zin_ohms = presented_zin_ohms(pad, ohms, equal_impedances, r.zout_ohms);
  return std::fabs(percent_error(zin_ohms, r.zin_ohms)) / r.z_tolerance_pct;
}

// The score of the pad built from the values, whose Z(in) misses by zin_miss, or, when its
// impedances alone miss by more than the best score's largest miss (bound), just that: it
// cannot do better, and its loss is not worked out (nor its Z(out) once its Z(in) misses so).
PickScore pick_candidate(const Request& r, Pad pad, const std::array<double, 3>& ohms,
                         double zin_miss, double target, double bound) {
  PickScore worse;
  worse.misses[0] = zin_miss;
  if (worse.misses[0] > bound) return worse;
  const bool equal_impedances = !(r.zout_ohms < r.zin_ohms);
  if (pad != Pad::kL && !is_one_resistor(pad)) {
    const double zout_ohms = presented_zout_ohms(pad, ohms, equal_impedances, r.zin_ohms);
    worse.misses[0] = std::fabs(percent_error(zout_ohms, r.zout_ohms)) / r.z_tolerance_pct;
    if (worse.misses[0] > bound) return worse;
  }
  const Solution s = ladder_ratios(pad, ohms, equal_impedances, r.zin_ohms, r.zout_ohms);
  return pick_score(r, pad, figures_of(r, s, target));
}

// Each value's two series neighbours; R2's are R1's where the two are one value, as in every
// pad between equal impedances but the L.
template <std::size_t N>
std::array<Neighbours, N> neighbours_of(const std::array<double, N>& exact, const Request& r) {
  std::array<Neighbours, N> n{};
  for (std::size_t k = 0; k < N; ++k)
    n[k] = k == 1 && exact[1] == exact[0] ? n[0]
                                          : standard_neighbours(exact[k], r.series, r.stock.get());
  return n;
}

// Whether the pad's R3 is its R1's twin, one choice with it: the U pad's two line resistors,
// the halves of one balanced arm (as the H and O pads' halves are one value by their table).
bool r3_twins_r1(Pad pad) {
  return pad == Pad::kU;
}

// The pad's standard values and their figures: of each value's two series neighbours the
// combination with the best score; the nearest values unless another combination scores
// strictly better. The nearest are measured in full first: most often they are the pick.
// With a stock that counts its parts only the combinations it holds enough parts for are
// candidates; where it holds none, the shortage of the nearest values is returned.
std::optional<Shortage> pick_best(const Request& r, PadReport& p) {
  const std::array<Neighbours, 3> n = neighbours_of(p.exact_ohms, r);
  std::array<double, 3> nearest{};
  const std::array<double, 3>& exact = p.exact_ohms;
  const bool twins = r3_twins_r1(p.pad);
  // R2 is R1's where the two are one value, as their neighbours are.
  for (std::size_t k = 0; k < 3; ++k)
    nearest[k] = k == 1 && exact[1] == exact[0]     ? nearest[0]
                 : k == 2 && twins                  ? nearest[0]
                 : r.rounding == Rounding::kNearest ? nearer_standard(n[k], exact[k], r.stock.get())
                                                    : rounded(r, exact[k]);
  p.standard_ohms = nearest;
  const std::optional<Shortage> nearest_short = shortage_of(r, p.pad, nearest);
  bool found = !nearest_short;  // a candidate the stock holds
  PickScore best;
  best.misses.fill(kInfinity);
  if (found) {
    p.built = ladder_figures(r, p.pad, nearest, p.target_loss_db);
    best = pick_score(r, p.pad, p.built);
  }
  bool other = false;  // another combination scores better
  // Each value's choices: its lower neighbour, and the upper one unless it is the same value;
  // R3 none of its own where it is R1's twin.
  std::array<unsigned, 3> choices{};
  for (std::size_t k = 0; k < 3; ++k) choices[k] = n[k].upper == n[k].lower ? 1u : 2u;
  if (twins) choices[2] = 1;
  // Every other combination once, R1 varying fastest, then R2, then R3; and the miss of each
  // one's Z(in), all before any is scored: the candidates' sums and quotients, independent of
  // each other, are worked out side by side.
  std::array<std::array<double, 3>, 8> candidates;  // the first count of them
  std::size_t count = 0;
  for (unsigned u3 = 0; u3 < choices[2]; ++u3)
    for (unsigned u2 = 0; u2 < choices[1]; ++u2)
      for (unsigned u1 = 0; u1 < choices[0]; ++u1) {
        const double r1 = u1 ? n[0].upper : n[0].lower;
        const std::array<double, 3> values = {r1, u2 ? n[1].upper : n[1].lower,
                                              twins ? r1
                                              : u3  ? n[2].upper
                                                    : n[2].lower};
        if (values != nearest) candidates[count++] = values;  // the nearest are measured
      }
  std::array<double, 8> zin_misses;
  for (std::size_t i = 0; i < count; ++i) zin_misses[i] = zin_miss(r, p.pad, candidates[i]);
  for (std::size_t i = 0; i < count; ++i) {
    if (r.stock && shortage_of(r, p.pad, candidates[i])) continue;
    const PickScore score =
        pick_candidate(r, p.pad, candidates[i], zin_misses[i], p.target_loss_db, best.misses[0]);
    if (!found || ranks_before(score, best)) {
      found = true;
      best = score;
      p.standard_ohms = candidates[i];
      other = true;
    }
  }
  if (!found) return nearest_short;
  if (other) p.built = ladder_figures(r, p.pad, p.standard_ohms, p.target_loss_db);
  return std::nullopt;
}

// The notes of a built pad: parts rounded to 0 ohms, a short at the input, the figure that
// misses; and its status.
void judge(const Request& r, PadReport& p) {
  const std::vector<Part>& parts = p.netlist.parts;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // A split arm's twin in the lower line says nothing new.
    if (parts[k].ohms != 0.0 || parts[k].name.ends_with('b')) continue;
    // The name from the pad's table, which outlives the netlist.
    const char* name = topology(p.pad).parts[k].name;
    // A bridged pad's shunt joins the arms' middle to the common line (BH: the two middles):
    // while neither arm is a wire there is no short, the bridge still reaches the load.
    if (parts[k].shunt && is_bridged(p.pad) && p.standard_ohms[0] != 0.0 &&
        p.standard_ohms[1] != 0.0) {
      p.notes.push_back({NoteKind::kBridgeCarries, name, true, 0.0, 0.0, p.pad == Pad::kBridgedH});
      continue;
    }
    p.notes.push_back({NoteKind::kRoundsToZero, name, parts[k].shunt, 0.0, 0.0});
  }
  const Figures& b = p.built;
  if (b.presented_zin_ohms == 0.0) p.notes.push_back({NoteKind::kInputShort});
  if (std::isinf(b.power_loss_db)) {
    p.status = PadStatus::kShorted;
    return;
  }
  bool misses = false;
  if (std::fabs(b.loss_error_db) > r.loss_tolerance_db) {
    misses = true;
    p.notes.push_back({NoteKind::kLossOff, "", false, b.loss_db, b.loss_error_db});
  }
  const auto check = [&](NoteKind kind, double ohms, double error_pct) {
    if (!(std::fabs(error_pct) > r.z_tolerance_pct)) return;
    misses = true;
    p.notes.push_back({kind, "", false, ohms, error_pct});
  };
  if (p.matches_input) check(NoteKind::kZinOff, b.presented_zin_ohms, b.presented_zin_error_pct);
  if (p.matches_output)
    check(NoteKind::kZoutOff, b.presented_zout_ohms, b.presented_zout_error_pct);
  p.status = misses ? PadStatus::kOffTarget : PadStatus::kOk;
}

// The corners' range stretched over the report's own nominal figure, which a separate solution
// of the same network may put one rounding step outside it.
void cover(Range& r, double nominal) {
  if (std::isnan(nominal)) return;
  r.min = std::min(r.min, nominal);
  r.max = std::max(r.max, nominal);
}

// A range widened at each end by a trillionth of the bound's size, or of floor where that is
// larger (a loss in dB near 0 still carries the rounding of its ratio): past the rounding of
// the solutions behind it. Infinite bounds stay.
void round_outward(Range& r, double floor) {
  const auto margin = [&](double v) { return 1e-12 * std::max(std::fabs(v), floor); };
  if (std::isfinite(r.min)) r.min -= margin(r.min);
  if (std::isfinite(r.max)) r.max += margin(r.max);
}

// The spread of a built pad with a tolerance; nothing without one or for a pad not built.
// With a stock, a part whose row gives a tolerance lies within it, every other one within
// the request's.
std::optional<PadSpread> spread_of(const Request& r, const PadReport& p) {
  if (!r.tolerance_pct || p.status == PadStatus::kNotBuildable) return std::nullopt;
  std::vector<double> tolerance_pct(p.netlist.parts.size(), *r.tolerance_pct);
  if (r.stock)
    for (std::size_t k = 0; k < tolerance_pct.size(); ++k)
      if (const StockItem* item = stock_item(*r.stock, p.netlist.parts[k].ohms);
          item != nullptr && item->tolerance_pct)
        tolerance_pct[k] = *item->tolerance_pct;
  PadSpread s = tolerance_spread(p.netlist, r.zin_ohms, r.zout_ohms, tolerance_pct);
  cover(s.power_loss_db, p.built.power_loss_db);
  cover(s.voltage_loss_db, p.built.voltage_loss_db);
  cover(s.current_loss_db, p.built.current_loss_db);
  cover(s.zin_ohms, p.built.presented_zin_ohms);
  cover(s.zout_ohms, p.built.presented_zout_ohms);
  // Every bound moved outward past the rounding of the solutions, so that no value the parts
  // give lies outside the range.
  for (Range* loss : {&s.power_loss_db, &s.voltage_loss_db, &s.current_loss_db})
    round_outward(*loss, 1.0);
  round_outward(s.zin_ohms, 0.0);
  round_outward(s.zout_ohms, 0.0);
  return s;
}

// Each part's power rating from its dissipation: its stock row's rating where the stock gives
// one (a note where the part needs more), else the smallest of the rule's list that carries
// it (NaN, and a note, where none does). No rating, and no note, for a wire or where the input
// is a short.
void add_ratings(const Request& r, PadReport& p) {
  for (std::size_t k = 0; k < p.resistor_mw.size(); ++k) {
    const char* name = topology(p.pad).parts[k].name;  // outlives the netlist
    const double ohms = p.netlist.parts[k].ohms;
    const StockItem* item = r.stock ? stock_item(*r.stock, ohms) : nullptr;
    const PartRating rated = rate_part(r.rating, item != nullptr ? item->rating_w : std::nullopt,
                                       ohms, p.resistor_mw[k] / 1000.0);
    p.resistor_rating_w.push_back(rated.rating_w);
    if (rated.lack == RatingLack::kStockShort)
      p.notes.push_back({NoteKind::kRatingShort, name, false, rated.rating_w, rated.needed_w});
    if (rated.lack == RatingLack::kNoRating)
      p.notes.push_back({NoteKind::kNoRating, name, false, rated.needed_w});
  }
}

// The power in the input, the load and every resistor at the request's level, and the
// rating each resistor needs.
void dissipation(const Request& r, PadReport& p) {
  if (!r.level_dbm) return;
  const Solution b = solve(p.netlist, r.zin_ohms, r.zout_ohms);
  p.input_mw = std::pow(10.0, *r.level_dbm / 10.0);
  p.load_mw = p.input_mw * b.load_share;
  for (double share : b.share) p.resistor_mw.push_back(p.input_mw * share);
  add_ratings(r, p);
}

// The figures of a pad from the nodal solution of its netlist, the loss measured against the
// request's.
Figures nodal_figures_of(const Request& r, const Netlist& net) {
  return figures_of(r, solve_nodes(net, r.zin_ohms, r.zout_ohms, NodalParts::kFigures), r.loss_db);
}

// The figures of a bridged pad built from R1 to R4.
Figures bridged_figures(const Request& r, Pad pad, const std::array<double, 4>& ohms) {
  return nodal_figures_of(r, pad_netlist({pad, ohms}));
}

// ---- pairs of series values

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
  const std::array<double, 4> exact = values_of(p, true).ohms;
  for (std::size_t k = 0; k < p.pairs.size(); ++k) {
    if (!has_resistor(p, k)) continue;
    p.pairs[k] = nearest_standard_pair(exact[k], r.series, r.stock.get());
    values[k] = p.pairs[k].ohms;
    worst = std::max(worst, std::fabs(p.pairs[k].error_pct));
  }
  p.worst_pair_error_pct = worst;
  if (const std::optional<Shortage> short_of = pairs_shortage(r, p); short_of) {
    p.notes.push_back({NoteKind::kPairsOutOfStock, "", false, short_of->ohms, 0.0, false,
                       short_of->needed, short_of->on_hand});
    p.combined = kNotBuilt;
    return;
  }
  p.combined = is_bridged(p.pad)
                   ? bridged_figures(r, p.pad, values)
                   : ladder_figures(r, p.pad, {values[0], values[1], values[2]}, p.target_loss_db);
}

// ---- the bridged pads

// A bridged pad's series values: rounded, or of each value's two neighbours the combination
// with the best score (as for the ladder pads), the rounded values unless another scores
// strictly better. Each
// candidate is estimated first (bridged.h); one whose estimate misses by a margin more than
// the least estimate cannot be the pick, and is not solved. The others are solved, on one
// netlist with only its values changed, in the order of the plain search over them all.
struct BridgedPick {
  std::array<double, 4> values;
  std::optional<Solution> solution;  // of the netlist of those values, where the pick solved it
  // With a stock that holds enough parts for no candidate: what the rounded values lack.
  std::optional<Shortage> shortage;
};
BridgedPick bridged_values(const Request& r, Pad pad, const std::array<double, 4>& exact,
                           Netlist& net) {
  std::array<double, 4> values{};
  // Each value rounded by round_one(k); R2 is R1's where the two are one value, as in both pads.
  const auto round_each = [&](const auto& round_one) {
    for (std::size_t k = 0; k < 4; ++k)
      values[k] = k == 1 && exact[1] == exact[0] ? values[0] : round_one(k);
  };
  if (r.pick != Pick::kBest) {
    round_each([&](std::size_t k) { return rounded(r, exact[k]); });
    return {values, std::nullopt, shortage_of(r, pad, values)};
  }

  // The candidates: the rounded values, then every combination of neighbours once (where a
  // value's neighbours are one value, only its lower one); and the conductances of each, by
  // position, for their estimates.
  const std::array<Neighbours, 4> n = neighbours_of(exact, r);
  round_each([&](std::size_t k) {
    return r.rounding == Rounding::kNearest ? nearer_standard(n[k], exact[k], r.stock.get())
                                            : rounded(r, exact[k]);
  });
  unsigned same = 0;
  for (std::size_t k = 0; k < 4; ++k)
    if (n[k].upper == n[k].lower) same |= 1u << k;
  constexpr std::size_t kMost = 17;
  std::array<std::array<double, 4>, kMost> candidates;  // the first count of them
  std::array<std::array<double, kMost>, 4> g;           // g[k][i]: candidate i's R(k + 1)'s
  std::size_t count = 0;
  candidates[count] = values;
  for (std::size_t k = 0; k < 4; ++k) g[k][count] = BridgedEstimate::conductance(pad, k, values[k]);
  ++count;
  std::array<std::array<double, 2>, 4> neighbour_g{};  // of each value's lower and upper one
  for (std::size_t k = 0; k < 4; ++k)
    neighbour_g[k] = {BridgedEstimate::conductance(pad, k, n[k].lower),
                      BridgedEstimate::conductance(pad, k, n[k].upper)};
  for (unsigned mask = 0; mask < 16; ++mask) {
    if ((mask & same) != 0) continue;
    std::array<double, 4>& c = candidates[count];
    for (std::size_t k = 0; k < 4; ++k) {
      const unsigned upper = (mask >> k) & 1u;
      c[k] = upper ? n[k].upper : n[k].lower;
      g[k][count] = neighbour_g[k][upper];
    }
    if (c != values) ++count;  // the rounded values come first
  }

  // The estimates, and the bound above which none can be the pick. A miss is the largest of
  // three figures over their tolerances, each estimated within kBridgedEstimateError of itself
  // and of 1; the margin is far wider. First every candidate's Z(in) at once, then in turn,
  // while the bound falls, the rest of those whose Z(in) alone does not miss by more than it.
  std::array<double, kMost> estimate;  // the first count of them
  const double z_miss_per_ohm = 100.0 / (r.zin_ohms * r.z_tolerance_pct);  // Z(in) = Z(out)
  const double g_load = 1.0 / r.zout_ohms;
  for (std::size_t i = 0; i < count; ++i) {
    const double zin = BridgedEstimate::zin_ohms(g[0][i], g[1][i], g[2][i], g[3][i], g_load);
    estimate[i] = std::fabs(zin - r.zin_ohms) * z_miss_per_ohm;
  }
  // With a stock, the candidates it holds too few parts for are none.
  std::array<bool, kMost> short_of{};
  for (std::size_t i = 0; i < count; ++i)
    short_of[i] = r.stock && shortage_of(r, pad, candidates[i]).has_value();
  double bound = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<double, 4>& c = candidates[i];
    if (short_of[i]) continue;
    if (!(c[0] > 0.0 && c[1] > 0.0 && c[2] > 0.0 && c[3] > 0.0)) {
      estimate[i] = kNaN;  // a value of 0: no estimate, always solved
      continue;
    }
    if (estimate[i] > bound) continue;
    const BridgedEstimate e({g[0][i], g[1][i], g[2][i], g[3][i]}, r.zin_ohms, r.zout_ohms);
    estimate[i] =
        std::max(estimate[i], std::fabs(e.presented_zout_ohms() - r.zout_ohms) * z_miss_per_ohm);
    if (estimate[i] > bound) continue;
    estimate[i] = miss_ratio(r, pad, figures_of(r, e.solution(), r.loss_db));
    bound = std::min(bound, estimate[i] * (1.0 + 1e-6) + 1e-6);
  }

  pad_netlist({pad, values}, net);
  // The score of each candidate left.
  PickScore best_score;
  best_score.misses.fill(std::numeric_limits<double>::infinity());
  BridgedPick best{values, std::nullopt, std::nullopt};
  bool found = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (short_of[i] || estimate[i] > bound) continue;  // never with NaN
    set_pad_values(net, candidates[i]);
    const Solution s = solve_nodes(net, r.zin_ohms, r.zout_ohms, NodalParts::kFigures);
    const PickScore score = pick_score(r, pad, figures_of(r, s, r.loss_db));
    if (!found || ranks_before(score, best_score)) {
      found = true;
      best_score = score;
      best = {candidates[i], s, std::nullopt};
    }
  }
  if (!found) best.shortage = shortage_of(r, pad, values);
  return best;
}

// The voltage ratio both bridged pads are designed for. Between equal impedances power,
// voltage and current losses are one: the voltage ratio is the square root of the power ratio.
double bridged_voltage_ratio(const Request& r) {
  return std::pow(10.0, power_loss_of(r, r.loss_db) / 20.0);
}

// A bridged pad between the request's equal impedances, reported like the other pads, for the
// request's voltage ratio (bridged_voltage_ratio).
void bridged_report(const Request& r, Pad pad, double voltage_ratio, PadReport& p) {
  p.pad = pad;
  p.target_loss_db = r.loss_db;
  const std::array<double, 4> exact = bridged_exact(pad, r.zin_ohms, voltage_ratio);
  p.exact_ohms = {exact[0], exact[1], exact[2]};
  p.r4_exact_ohms = exact[3];
  if (set_aside_if_unbuildable(r, p)) return;
  const BridgedPick pick = bridged_values(r, pad, exact, p.netlist);
  if (pick.shortage) return set_aside_out_of_stock(r, *pick.shortage, p);
  const std::array<double, 4>& values = pick.values;
  p.standard_ohms = {values[0], values[1], values[2]};
  p.r4_standard_ohms = values[3];
  pad_netlist({pad, values}, p.netlist);
  // The pick's solution is the one solve_nodes gives: the same steps.
  p.built =
      pick.solution ? figures_of(r, *pick.solution, r.loss_db) : nodal_figures_of(r, p.netlist);
  judge(r, p);
  dissipation(r, p);
  p.spread = spread_of(r, p);
  add_pairs(r, p);
}

// A ladder pad whose exact values are set: its standard values picked, or it set aside where
// they cannot be built or the stock holds too few parts; then built, judged and measured.
void ladder_report(const Request& r, PadReport& p) {
  if (set_aside_if_unbuildable(r, p)) return;
  if (r.pick == Pick::kBest) {
    if (const std::optional<Shortage> shortage = pick_best(r, p); shortage)
      return set_aside_out_of_stock(r, *shortage, p);
  } else {
    for (std::size_t k = 0; k < 3; ++k) p.standard_ohms[k] = rounded(r, p.exact_ohms[k]);
    if (const std::optional<Shortage> shortage = shortage_of(r, p.pad, p.standard_ohms); shortage)
      return set_aside_out_of_stock(r, *shortage, p);
    p.built = ladder_figures(r, p.pad, p.standard_ohms, p.target_loss_db);
  }
  const std::array<double, 3>& s = p.standard_ohms;
  pad_netlist({p.pad, {s[0], s[1], s[2], 0.0}}, p.netlist);
  judge(r, p);
  dissipation(r, p);
  p.spread = spread_of(r, p);
  add_pairs(r, p);
}

// ---- the one-resistor pads

// The ratio, input over load, that a one-resistor pad changes for the loss (power for a power
// loss, the quantity of the type otherwise; the Volt/Current rule's 20 log10 of the power),
// and which quantity that is; nullopt where the pad cannot change it (a series resistor no
// current, a shunt no voltage).
std::optional<double> one_resistor_ratio(const Request& r, Pad pad) {
  switch (r.type) {
    case PadType::kPower:
      return std::pow(10.0, r.loss_db / 10.0);
    case PadType::kVoltCurrent:
      return std::pow(10.0, r.loss_db / 20.0);
    case PadType::kVoltage:
      if (pad == Pad::kRShunt) return std::nullopt;
      return std::pow(10.0, r.loss_db / 20.0);
    case PadType::kCurrent:
      if (pad == Pad::kRSeries) return std::nullopt;
      return std::pow(10.0, r.loss_db / 20.0);
  }
  return std::nullopt;
}

// The one resistor for the loss. Into the load Z(out): a series R gives power, voltage and
// the Volt/Current power ratios of (R + Z(out)) / Z(out), a shunt R power and current ratios
// of (R + Z(out)) / R; the source's impedance plays no part in either.
double one_resistor_exact(const Request& r, Pad pad, double ratio) {
  return pad == Pad::kRSeries ? r.zout_ohms * (ratio - 1.0) : r.zout_ohms / (ratio - 1.0);
}

// A one-resistor pad, reported like the ladder pads but matched at neither side.
void one_resistor_report(const Request& r, Pad pad, PadReport& p) {
  p.pad = pad;
  p.matches_input = p.matches_output = false;
  p.target_loss_db = r.loss_db;
  const std::optional<double> ratio = one_resistor_ratio(r, pad);
  if (!ratio) {
    p.notes.push_back({NoteKind::kCannotGive, "R1", pad == Pad::kRShunt});
    p.exact_ohms = {kNaN, 0.0, 0.0};
    return set_aside(r, p);
  }
  p.exact_ohms = {one_resistor_exact(r, pad, *ratio), 0.0, 0.0};
  ladder_report(r, p);
}

// ---- the ports, and the pads of real parts

// Whether the built pad is its own mirror between equal impedances: its two ports the same.
bool symmetric_pad(const Request& r, const PadReport& p) {
  return r.zin_ohms == r.zout_ohms && p.status != PadStatus::kNotBuildable &&
         is_mirror_symmetric(p.netlist);
}

// A built pad's impedances as exactly as the arithmetic knows them: one within the rounding of
// its reference is the reference (the port matched), and a symmetric pad presents at its
// output what it presents at its input.
void settle_ports(const Request& r, PadReport& p) {
  if (p.status == PadStatus::kNotBuildable) return;
  Figures& b = p.built;
  const auto settle = [](double& z_ohms, double& error_pct, double reference_ohms) {
    if (!matched_to_rounding(z_ohms, reference_ohms)) return;
    z_ohms = reference_ohms;
    error_pct = 0.0;
  };
  settle(b.presented_zin_ohms, b.presented_zin_error_pct, r.zin_ohms);
  settle(b.presented_zout_ohms, b.presented_zout_error_pct, r.zout_ohms);
  // Of the two solutions of the one impedance, the one further from the reference: the pad's
  // largest miss (miss_ratio) stays what its pick found.
  if (symmetric_pad(r, p)) {
    if (std::fabs(b.presented_zout_error_pct) > std::fabs(b.presented_zin_error_pct)) {
      b.presented_zin_ohms = b.presented_zout_ohms;
      b.presented_zin_error_pct = b.presented_zout_error_pct;
    } else {
      b.presented_zout_ohms = b.presented_zin_ohms;
      b.presented_zout_error_pct = b.presented_zin_error_pct;
    }
  }
}

// With parasitics: the built pad's figures at each frequency, and how far up it is usable.
void add_rf_points(const Request& r, PadReport& p) {
  if (!r.parasitics || !r.frequencies_hz || p.status == PadStatus::kNotBuildable) return;
  const bool symmetric = symmetric_pad(r, p);
  p.rf_points.reserve(r.frequencies_hz->size());
  for (double hz : *r.frequencies_hz)
    p.rf_points.push_back(rf_point_of(r, p.netlist, symmetric, hz));
  p.usable_to_hz = usable_to_hz(
      p.rf_points, {r.min_return_loss_db, r.flatness_db, p.matches_input, p.matches_output});
}

}  // namespace

RfPoint rf_point_of(const Request& r, const Netlist& netlist, bool symmetric, double hz) {
  const AcSolution a = solve_ac(netlist, *r.parasitics, hz, r.zin_ohms, r.zout_ohms);
  return rf_point(hz, a, r.zin_ohms, r.zout_ohms, symmetric);
}

double power_loss_of(const Request& r, double loss_db) {
  switch (r.type) {
    case PadType::kVoltage:
      return loss_db - impedance_ratio_db(r);
    case PadType::kCurrent:
      return loss_db + impedance_ratio_db(r);
    case PadType::kVoltCurrent:
      return loss_db / 2.0;
    case PadType::kPower:
      break;
  }
  return loss_db;
}

double typed_loss_of(const Request& r, double power_loss_db) {
  switch (r.type) {
    case PadType::kVoltage:
      return power_loss_db + impedance_ratio_db(r);
    case PadType::kCurrent:
      return power_loss_db - impedance_ratio_db(r);
    case PadType::kVoltCurrent:
      return 2.0 * power_loss_db;
    case PadType::kPower:
      break;
  }
  return power_loss_db;
}

bool has_resistor(const PadReport& p, std::size_t position) {
  if (p.status == PadStatus::kNoPad) return false;
  if (is_one_resistor(p.pad)) return position == 0;
  if (position == 3) return is_bridged(p.pad);
  return !(p.pad == Pad::kL && position == 2);
}

PadValues values_of(const PadReport& p, bool exact) {
  const std::array<double, 3>& r = exact ? p.exact_ohms : p.standard_ohms;
  const double bridge = exact ? p.r4_exact_ohms : p.r4_standard_ohms;
  return {
      p.pad, {r[0], r[1], r[2], is_bridged(p.pad) ? bridge : 0.0}, p.status == PadStatus::kNoPad};
}

std::string_view status_name(PadStatus status) {
  constexpr std::string_view kNames[] = {"ok", "off_target", "shorted", "no_pad", "not_buildable"};
  return kNames[static_cast<std::size_t>(status)];
}

DesignDecision decide(const Request& request) {
  PadDesign d = design_of(request);
  // The engine's decision without its test of whether the table fits on the screen (a
  // checked request has both impedances, Z(in) >= Z(out) and a loss): that test formats
  // every value and would cost a batch most of its time.
  veldran::min_pad_loss(d);
  DesignDecision decision;
  // No minimum bounds the one-resistor pads: any loss above 0 is theirs.
  decision.designable = d.loss > d.lmin || one_resistor_pads_only(request);
  decision.min_loss_db = typed_min_loss(request, d);
  return decision;
}

Figures ladder_figures(const Request& r, Pad pad, const std::array<double, 3>& ohms,
                       double target_loss_db) {
  const bool equal_impedances = !(r.zout_ohms < r.zin_ohms);  // as the engine decides the U pad
  // The ratios and impedances alone: the figures need no power shares and no netlist.
  return figures_of(r, ladder_ratios(pad, ohms, equal_impedances, r.zin_ohms, r.zout_ohms),
                    target_loss_db);
}

TwoPortMeasure two_port_of(const Request& r, const Figures& built) {
  return {r.zin_ohms, r.zout_ohms, built.presented_zin_ohms, built.presented_zout_ohms,
          built.voltage_ratio};
}

RfFigures exact_rf_figures(const Request& r, const PadReport& p) {
  const Figures exact = is_bridged(p.pad)
                            ? bridged_figures(r, p.pad, values_of(p, true).ohms)
                            : ladder_figures(r, p.pad, p.exact_ohms, p.target_loss_db);
  return rf_figures(two_port_of(r, exact));
}

double miss_ratio(const Request& r, Pad pad, const Figures& b) {
  return pick_score(r, pad, b).misses[0];
}

Report make_report(const Request& request) {
  Report rep;
  make_report(request, rep);
  return rep;
}

void make_report(const Request& request, Report& rep) {
  PadDesign d = design_of(request);
  veldran::min_pad_loss(d);
  veldran::exact_pads(d);
  // The engine's formulas in quadruple precision where its doubles may have lost digits (near
  // the minimum pad loss), else its own values: the same values either way.
  const ExactInputs inputs{d.z1, d.z2, d.loss, d.db};
  const bool engine_accurate = engine_values_accurate(inputs);
  const ExactPadValues exact = engine_accurate ? ExactPadValues{} : exact_pad_values(inputs);
  const bool equal_impedances = !(d.z2 < d.z1);

  // The pads of the last report are kept, and their lists' storage with them.
  std::vector<PadReport> pads = std::move(rep.pads);
  rep = Report{};
  rep.request = request;
  rep.min_loss_db = typed_min_loss(request, d);
  std::size_t used = 0;
  const auto next_pad = [&]() -> PadReport& {
    if (used == pads.size()) pads.emplace_back();
    PadReport& p = pads[used++];
    renew(p);
    return p;
  };
  for (std::size_t i = 0; i < kPads.size(); ++i) {
    if (!wants_pad(request, kPads[i])) continue;
    PadReport& p = next_pad();
    p.pad = kPads[i];
    p.matches_output = p.pad != Pad::kL;
    p.target_loss_db = p.pad == Pad::kU ? rep.min_loss_db : request.loss_db;
    for (std::size_t k = 0; k < 3; ++k) {
      const double engine = d.*veldran::kPadValues[k][static_cast<std::size_t>(p.pad)];
      p.exact_ohms[k] = engine_accurate ? engine
                                        : accurate_engine_value(
                                              engine, exact[static_cast<std::size_t>(p.pad)][k]);
    }
    if (p.pad == Pad::kU && equal_impedances) {
      p.status = PadStatus::kNoPad;
      p.standard_ohms = {0.0, 0.0, 0.0};
      p.built = ladder_figures(request, p.pad, p.standard_ohms, p.target_loss_db);
      p.notes.push_back({NoteKind::kNoUPad});
      pad_netlist({p.pad, {}, true}, p.netlist);
      dissipation(request, p);
      p.spread = spread_of(request, p);
      add_pairs(request, p);
      continue;
    }
    ladder_report(request, p);
  }
  if (bridged_pads_possible(request.zin_ohms, request.zout_ohms)) {
    const double voltage_ratio = bridged_voltage_ratio(request);
    for (Pad pad : kBridgedPads)
      if (wants_pad(request, pad)) bridged_report(request, pad, voltage_ratio, next_pad());
  }
  for (Pad pad : kOneResistorPads)
    if (wants_pad(request, pad)) one_resistor_report(request, pad, next_pad());
  pads.erase(pads.begin() + static_cast<std::ptrdiff_t>(used), pads.end());
  for (PadReport& p : pads) {
    settle_ports(request, p);
    p.rf = rf_figures(two_port_of(request, p.built));
    add_rf_points(request, p);
  }
  rep.pads = std::move(pads);
  if (request.combine)
    for (const PadReport& p : rep.pads)
      if (!std::isnan(p.worst_pair_error_pct))
        rep.worst_pair_error_pct = std::max(rep.worst_pair_error_pct, p.worst_pair_error_pct);
}

}  // namespace padcalc
