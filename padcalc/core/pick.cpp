// The pick of a pad's series values and the score that ranks its candidates.
#include "padcalc/core/pick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>

#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/figures.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pick_score.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each figure's miss: |loss error| over the loss tolerance, |error| of Z(in) and of Z(out)
// over the impedance tolerance (the L pad's Z(out), not matched, 0). A figure that is not a
// number (a shorted pad's) misses without bound.
std::array<double, 3> figure_misses(const Request& r, Pad pad, double loss_error_db,
                                    double zin_error_pct, double zout_error_pct) {
  const auto miss = [](double m) { return std::isnan(m) ? kInfinity : m; };
  const bool one = is_one_resistor(pad);  // matched at neither side
  return {miss(std::fabs(loss_error_db) / r.loss_tolerance_db),
          one ? 0.0 : miss(std::fabs(zin_error_pct) / r.z_tolerance_pct),
          pad == Pad::kL || one ? 0.0 : miss(std::fabs(zout_error_pct) / r.z_tolerance_pct)};
}

// The score of the misses (pick_score.h): largest first, the first the figure that misses
// most (miss_ratio); the L pad's third 0.
PickScore score_of(const std::array<double, 3>& figure_misses) {
  const auto [loss, zin, zout] = figure_misses;
  // Ordered by minima and maxima, without branches: the candidates' order is anyone's guess.
  return {{std::max(loss, std::max(zin, zout)),
           std::max(std::min(loss, zin), std::min(std::max(loss, zin), zout)),
           std::min(loss, std::min(zin, zout))}};
}

// The score of a pad with the given figures.
PickScore pick_score(const Request& r, Pad pad, const Figures& b) {
  return score_of(figure_misses(r, pad, b.loss_error_db, b.presented_zin_error_pct,
                                b.presented_zout_error_pct));
}

// The score of a pad of the solution, the bits of pick_score of its figures_of (the figures
// it weighs worked out as figures_of works them out, the loss in the type's terms alone).
PickScore pick_score(const Request& r, Pad pad, const Solution& s, double target_loss_db) {
  return score_of(figure_misses(r, pad, typed_loss_db(r.type, s) - target_loss_db,
                                percent_error(s.presented_zin_ohms, r.zin_ohms),
                                percent_error(s.presented_zout_ohms, r.zout_ohms)));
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
  return pick_score(r, pad, s, target);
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

// The first candidate of a pick of N values: each value's nearer neighbour, or under another
// rounding its rounded value; R2 is R1's where the two are one value, R3 R1's where it is its
// twin.
template <std::size_t N>
std::array<double, N> first_values(const Request& r, const std::array<double, N>& exact,
                                   const std::array<Neighbours, N>& n, bool r3_twins_r1) {
  std::array<double, N> values{};
  for (std::size_t k = 0; k < N; ++k)
    values[k] = k == 1 && exact[1] == exact[0]     ? values[0]
                : k == 2 && r3_twins_r1            ? values[0]
                : r.rounding == Rounding::kNearest ? nearer_standard(n[k], exact[k], r.stock.get())
                                                   : rounded(r, exact[k]);
  return values;
}

// The candidates of a pick of N values after the first, in the order they are scored: every
// other combination of each value's two series neighbours once, R1 varying fastest, then R2,
// and so on. A value whose two neighbours are one value takes its lower one only; R3 takes
// R1's where it is its twin. visit(values, uppers) for each, uppers with bit k set where
// R(k + 1) is its upper neighbour (never R3's where it takes R1's). At most
// kMostOtherCandidates<N> of them.
template <std::size_t N>
constexpr std::size_t kMostOtherCandidates = std::size_t{1} << N;

template <std::size_t N, typename Visit>
void for_each_other_candidate(const std::array<double, N>& first,
                              const std::array<Neighbours, N>& n, bool r3_twins_r1,
                              const Visit& visit) {
  unsigned one_choice = 0;  // bit k set where R(k + 1) has no choice of its own
  for (std::size_t k = 0; k < N; ++k)
    if (n[k].upper == n[k].lower || (k == 2 && r3_twins_r1)) one_choice |= 1u << k;
  for (unsigned mask = 0; mask < (1u << N); ++mask) {
    if ((mask & one_choice) != 0) continue;
    std::array<double, N> v;
    for (std::size_t k = 0; k < N; ++k) v[k] = (mask >> k) & 1u ? n[k].upper : n[k].lower;
    if (r3_twins_r1) v[2] = v[0];
    if (v != first) visit(v, mask);
  }
}

}  // namespace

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

std::array<double, 3> ladder_values(const std::array<double, 4>& ohms) {
  return {ohms[0], ohms[1], ohms[2]};
}

std::array<double, 4> pad_values(const std::array<double, 3>& ladder_ohms) {
  return {ladder_ohms[0], ladder_ohms[1], ladder_ohms[2], 0.0};
}

// The pad's standard values and their figures: of each value's two series neighbours the
// combination with the best score; the nearest values unless another combination scores
// strictly better. The nearest are measured in full first: most often they are the pick.
// With a stock that counts its parts only the combinations it holds enough parts for are
// candidates; where it holds none, the shortage of the nearest values is returned.
std::optional<Shortage> pick_best(const Request& r, PadReport& p) {
  const std::array<double, 3> exact = ladder_values(p.exact_ohms);
  const std::array<Neighbours, 3> n = neighbours_of(exact, r);
  const bool twins = r3_twins_r1(p.pad);
  const std::array<double, 3> nearest = first_values(r, exact, n, twins);
  p.standard_ohms = pad_values(nearest);
  const std::optional<Shortage> nearest_short = shortage_of(r, p.pad, p.standard_ohms);
  bool found = !nearest_short;  // a candidate the stock holds
  PickScore best;
  best.misses.fill(kInfinity);
  if (found) {
    p.built = ladder_figures(r, p.pad, p.standard_ohms, p.target_loss_db);
    best = pick_score(r, p.pad, p.built);
  }
  bool other = false;  // another combination scores better
  // The others, and the miss of each one's Z(in), all before any is scored: the candidates'
  // sums and quotients, independent of each other, are worked out side by side.
  std::array<std::array<double, 3>, kMostOtherCandidates<3>> candidates;  // the first count
  std::size_t count = 0;
  for_each_other_candidate(nearest, n, twins, [&](const std::array<double, 3>& values, unsigned) {
    candidates[count++] = values;
  });
  std::array<double, kMostOtherCandidates<3>> zin_misses;
  for (std::size_t i = 0; i < count; ++i) zin_misses[i] = zin_miss(r, p.pad, candidates[i]);
  for (std::size_t i = 0; i < count; ++i) {
    if (r.stock && shortage_of(r, p.pad, pad_values(candidates[i]))) continue;
    const PickScore score =
        pick_candidate(r, p.pad, candidates[i], zin_misses[i], p.target_loss_db, best.misses[0]);
    if (!found || ranks_before(score, best)) {
      found = true;
      best = score;
      p.standard_ohms = pad_values(candidates[i]);
      other = true;
    }
  }
  if (!found) return nearest_short;
  if (other) p.built = ladder_figures(r, p.pad, p.standard_ohms, p.target_loss_db);
  return std::nullopt;
}

BridgedPick bridged_values(const Request& r, Pad pad, const std::array<double, 4>& exact,
                           Netlist& net) {
  if (r.pick != Pick::kBest) {
    // Each value rounded; R2 is R1's where the two are one value, as in both pads.
    std::array<double, 4> values{};
    for (std::size_t k = 0; k < 4; ++k)
      values[k] = k == 1 && exact[1] == exact[0] ? values[0] : rounded(r, exact[k]);
    return {values, std::nullopt, shortage_of(r, pad, values)};
  }

  // The candidates, the rounded values first, and the conductances of each, by position, for
  // their estimates.
  const std::array<Neighbours, 4> n = neighbours_of(exact, r);
  const std::array<double, 4> values = first_values(r, exact, n, false);
  constexpr std::size_t kMost = 1 + kMostOtherCandidates<4>;
  std::array<std::array<double, 4>, kMost> candidates;  // the first count of them
  std::array<std::array<double, kMost>, 4> g;           // g[k][i]: candidate i's R(k + 1)'s
  candidates[0] = values;
  for (std::size_t k = 0; k < 4; ++k) g[k][0] = BridgedEstimate::conductance(pad, k, values[k]);
  std::size_t count = 1;
  std::array<std::array<double, 2>, 4> neighbour_g{};  // of each value's lower and upper one
  for (std::size_t k = 0; k < 4; ++k)
    neighbour_g[k] = {BridgedEstimate::conductance(pad, k, n[k].lower),
                      BridgedEstimate::conductance(pad, k, n[k].upper)};
  for_each_other_candidate(values, n, false, [&](const std::array<double, 4>& v, unsigned uppers) {
    candidates[count] = v;
    for (std::size_t k = 0; k < 4; ++k) g[k][count] = neighbour_g[k][(uppers >> k) & 1u];
    ++count;
  });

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
    const std::array<double, 4>& v = candidates[i];
    if (short_of[i]) continue;
    if (!(v[0] > 0.0 && v[1] > 0.0 && v[2] >= 0.0 && v[3] > 0.0)) {
      estimate[i] = kNaN;  // an arm or bridge of 0: no estimate, always solved
      continue;
    }
    if (estimate[i] > bound) continue;
    const BridgedEstimate e({g[0][i], g[1][i], g[2][i], g[3][i]}, r.zin_ohms, r.zout_ohms);
    estimate[i] =
        std::max(estimate[i], std::fabs(e.presented_zout_ohms() - r.zout_ohms) * z_miss_per_ohm);
    if (estimate[i] > bound) continue;
    estimate[i] = pick_score(r, pad, e.solution(), r.loss_db).misses[0];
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
    const PickScore score = pick_score(r, pad, s, r.loss_db);
    if (!found || ranks_before(score, best_score)) {
      found = true;
      best_score = score;
      best = {candidates[i], s, std::nullopt};
    }
  }
  if (!found) best.shortage = shortage_of(r, pad, values);
  return best;
}

double miss_ratio(const Request& r, Pad pad, const Figures& b) {
  return pick_score(r, pad, b).misses[0];
}

}  // namespace padcalc
