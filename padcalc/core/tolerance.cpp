#include "padcalc/core/tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "padcalc/core/figures.h"
#include "padcalc/core/mean_bounds.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/request.h"
#include "padcalc/core/star_bounds.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

// The ratios of a netlist's input side to the last digits: a ladder's walked from the load back
// (a nodal solution of a ladder, its reference node the input, takes the load's voltage as the
// difference of two nearly equal ones and loses digits there), any other's by nodal analysis.
FigurePair accurate_losses(const Netlist& pad, double z_source_ohms, double z_load_ohms) {
  if (pad.ladder) {
    const Solution f = solve(pad, z_source_ohms, z_load_ohms);
    return {20.0 * std::log10(f.voltage_ratio), 20.0 * std::log10(f.current_ratio)};
  }
  // The source's resistance does not move the input side's ratios.
  const InputSide f = solve_input_side(pad, z_load_ohms);
  return {20.0 * std::log10(f.voltage_ratio), 20.0 * std::log10(f.current_ratio)};
}

void widen(Range& r, double v, bool first) {
  if (first) {
    r.min = r.max = v;
  } else {
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
  }
}

// How near the bridged pads' power-loss bounds come to the true range at each end, dB, and the
// cuts of the box their search may spend at each end to get there.
constexpr double kBridgedGapDb = 1e-7;
constexpr std::size_t kBridgedMaxCuts = 2000;

// The bridged pads' power-loss bounds from their star equivalent (core/star_bounds.h), the box
// of the varied parts spread over all the netlist's parts; nothing for another pad.
std::optional<StarBounds> bridged_power_loss(const Netlist& pad, double z_load_ohms,
                                             const std::vector<std::size_t>& varied,
                                             const std::vector<double>& lows,
                                             const std::vector<double>& highs) {
  std::vector<double> low(pad.parts.size()), high(pad.parts.size());
  for (std::size_t k = 0; k < pad.parts.size(); ++k) low[k] = high[k] = pad.parts[k].ohms;
  for (std::size_t j = 0; j < varied.size(); ++j) {
    low[varied[j]] = lows[j];
    high[varied[j]] = highs[j];
  }
  return star_power_loss_bounds(pad, low, high, z_load_ohms, kBridgedGapDb, kBridgedMaxCuts);
}

// The power loss, the mean of the voltage and the current loss in dB (P = V I), can peak
// inside the box where the two losses' extremes lie at different corners: its range reaches
// as far as the bounds of a search inside the box say, when that is further than the corners,
// by however little: the peak may lie inside the box just past them. The search cuts the box
// where the two corners differ. corners: the two losses at every corner, as the corner pass
// solved them.
void widen_power_loss(PadSpread& s, const Netlist& pad, double z_source_ohms, double z_load_ohms,
                      const std::vector<std::size_t>& varied, const std::vector<double>& lows,
                      const std::vector<double>& highs, std::span<const FigurePair> corners) {
  if (varied.empty() || !std::isfinite(s.power_loss_db.min) || !std::isfinite(s.power_loss_db.max))
    return;
  if (const std::optional<StarBounds> star =
          bridged_power_loss(pad, z_load_ohms, varied, lows, highs)) {
    s.power_loss_db.max = std::max(s.power_loss_db.max, star->max_db);
    s.power_loss_db.min = std::min(s.power_loss_db.min, star->min_db);
    return;
  }
  Netlist point = pad;
  const MeanBounds b = mean_bounds(
      lows, highs,
      [&](std::span<const double> ohms) {
        for (std::size_t j = 0; j < varied.size(); ++j) point.parts[varied[j]].ohms = ohms[j];
        // The load is reachable (the losses are finite at the corners), whatever the values.
        return accurate_losses(point, z_source_ohms, z_load_ohms);
      },
      {}, corners);
  s.power_loss_db.max = std::max(s.power_loss_db.max, b.max);
  s.power_loss_db.min = std::min(s.power_loss_db.min, b.min);
}

// The box of values a tolerance spreads a netlist's parts over: the parts that are resistors,
// not wires, and their values' ends. Corner i of it has varied part j at its high end where
// bit j of i is set.
struct ToleranceBox {
  std::vector<std::size_t> varied;
  std::vector<double> lows, highs;
  unsigned long corners() const { return 1UL << varied.size(); }
};

ToleranceBox box_of(const Netlist& pad, std::span<const double> part_tolerance_pct) {
  ToleranceBox box;
  for (std::size_t k = 0; k < pad.parts.size(); ++k) {
    if (pad.parts[k].ohms == 0.0) continue;
    box.varied.push_back(k);
    box.lows.push_back(pad.parts[k].ohms * (1.0 - part_tolerance_pct[k] / 100.0));
    box.highs.push_back(pad.parts[k].ohms * (1.0 + part_tolerance_pct[k] / 100.0));
  }
  return box;
}

// The figures at one corner of the box, solved in corner (the pad's netlist, whose varied parts
// take the corner's values).
Figures corner_solved(const ToleranceBox& box, unsigned long mask, double z_source_ohms,
                      double z_load_ohms, Netlist& corner) {
  for (std::size_t j = 0; j < box.varied.size(); ++j)
    corner.parts[box.varied[j]].ohms = (mask >> j) & 1UL ? box.highs[j] : box.lows[j];
  return netlist_figures(corner, z_source_ohms, z_load_ohms);
}

// Each part's twin across a balanced netlist's two lines where the netlist is its own mirror
// image across them: each arm and bridge of one line has a twin of the same value at its place
// in the other (by the topology table), each shunt between the lines is its own, and the
// nodes the twins join mirror each other, the input's two and the output's two swapped.
// Nothing for any other netlist.
std::optional<std::vector<std::size_t>> line_twins(const Netlist& n) {
  if (!n.balanced || n.no_pad || !n.chain_starts.empty()) return std::nullopt;
  const Topology& t = topology(n.pad);
  if (t.parts.size() != n.parts.size() || t.nodes.size() != n.nodes.size()) return std::nullopt;
  const auto twin_of = [&](std::size_t k) {
    const PartSpec& p = t.parts[k];
    if (p.shunt()) return k;
    for (std::size_t j = 0; j < t.parts.size(); ++j) {
      const PartSpec& q = t.parts[j];
      if (q.value == p.value && q.role == p.role && q.place.along == p.place.along &&
          q.place.line != p.place.line)
        return j;
    }
    return t.parts.size();
  };
  std::vector<std::size_t> twin(n.parts.size());
  std::vector<int> mirror(n.nodes.size(), -1);  // each node's image across the lines
  const auto maps = [&](int from, int to) {
    int& image = mirror[static_cast<std::size_t>(from)];
    if (image < 0) image = to;
    return image == to;
  };
  if (!maps(n.in_hi, n.in_lo) || !maps(n.in_lo, n.in_hi) || !maps(n.out_hi, n.out_lo) ||
      !maps(n.out_lo, n.out_hi))
    return std::nullopt;
  for (std::size_t k = 0; k < n.parts.size(); ++k) {
    twin[k] = twin_of(k);
    if (twin[k] == n.parts.size()) return std::nullopt;
    const Part& p = n.parts[k];
    const Part& q = n.parts[twin[k]];
    const bool ends =
        twin[k] == k ? maps(p.a, p.b) && maps(p.b, p.a) : maps(p.a, q.a) && maps(p.b, q.b);
    if (!ends || p.ohms != q.ohms) return std::nullopt;
  }
  for (std::size_t k = 0; k < n.parts.size(); ++k)
    if (twin[twin[k]] != k) return std::nullopt;
  for (std::size_t node = 0; node < mirror.size(); ++node)
    if (mirror[node] < 0 ||
        mirror[static_cast<std::size_t>(mirror[node])] != static_cast<int>(node))
      return std::nullopt;
  return twin;
}

// The twin of each varied part of the box, as an index of the box's parts, where the netlist
// is its own mirror image across its lines (line_twins), each twin within the same tolerance,
// is solved by nodal analysis (a ladder's walk costs too little to share), and has no part
// but resistors that stay above 0 ohms in the box; nothing otherwise. So the power loss's
// bounds, if a search is needed, come from the star (bridged_power_loss), which takes no
// corner's figures: the search of mean_bounds would take the corners' losses as they stand,
// a taken one's rounding and all.
std::optional<std::vector<std::size_t>> varied_line_twins(
    const Netlist& pad, const ToleranceBox& box, std::span<const double> part_tolerance_pct) {
  if (pad.ladder || box.varied.size() != pad.parts.size()) return std::nullopt;
  for (const double low : box.lows)
    if (!(low > 0.0)) return std::nullopt;
  const std::optional<std::vector<std::size_t>> twins = line_twins(pad);
  if (!twins) return std::nullopt;
  std::vector<std::size_t> index(pad.parts.size(), box.varied.size());  // each part's in the box
  for (std::size_t j = 0; j < box.varied.size(); ++j) index[box.varied[j]] = j;
  std::vector<std::size_t> out(box.varied.size());
  for (std::size_t j = 0; j < box.varied.size(); ++j) {
    const std::size_t k = box.varied[j], twin = (*twins)[k];
    if (part_tolerance_pct[k] != part_tolerance_pct[twin]) return std::nullopt;
    out[j] = index[twin];
  }
  return out;
}

// The figures of a corner that the spread's ranges take.
constexpr double Figures::*kCornerFigures[] = {
    &Figures::power_loss_db, &Figures::voltage_loss_db, &Figures::current_loss_db,
    &Figures::presented_zin_ohms, &Figures::presented_zout_ohms};

// How far apart the solutions of a corner and of its mirror image may lie, in shares of the
// figure (or of 1 where that is larger): far past their rounding (a few units in the last
// place), far within the gap between corners that differ in a part.
constexpr double kMirrorSlack = 1e-9;

// Whether any figure of f lies within kMirrorSlack of its extreme among low and high (or is no
// number at all).
bool near_extreme(const Figures& f, const Figures& low, const Figures& high) {
  for (const auto figure : kCornerFigures) {
    const double v = f.*figure;
    const double slack = kMirrorSlack * std::max(std::fabs(v), 1.0);
    if (!(v + slack < high.*figure && v - slack > low.*figure)) return true;
  }
  return false;
}

// A corner's mirror image: each varied part at the end its twin takes in it.
unsigned long mirror_corner(const std::vector<std::size_t>& twins, unsigned long mask) {
  unsigned long out = 0;
  for (std::size_t j = 0; j < twins.size(); ++j)
    if ((mask >> j) & 1UL) out |= 1UL << twins[j];
  return out;
}

}  // namespace

Figures netlist_figures(const Netlist& pad, double z_source_ohms, double z_load_ohms) {
  return plain_figures(pad.ladder
                           ? solve(pad, z_source_ohms, z_load_ohms)
                           : solve_nodes(pad, z_source_ohms, z_load_ohms, NodalParts::kFigures));
}

PadSpread tolerance_spread(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                           double tolerance_pct) {
  const std::vector<double> each(pad.parts.size(), tolerance_pct);
  return tolerance_spread(pad, z_source_ohms, z_load_ohms, each);
}

std::vector<Figures> corner_figures_plain(const Netlist& pad, double z_source_ohms,
                                          double z_load_ohms,
                                          std::span<const double> part_tolerance_pct) {
  const ToleranceBox box = box_of(pad, part_tolerance_pct);
  std::vector<Figures> out(box.corners());
  Netlist corner = pad;
  for (unsigned long mask = 0; mask < out.size(); ++mask)
    out[mask] = corner_solved(box, mask, z_source_ohms, z_load_ohms, corner);
  return out;
}

std::vector<Figures> corner_figures(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                                    std::span<const double> part_tolerance_pct) {
  const ToleranceBox box = box_of(pad, part_tolerance_pct);
  const std::optional<std::vector<std::size_t>> twins =
      varied_line_twins(pad, box, part_tolerance_pct);
  if (!twins) return corner_figures_plain(pad, z_source_ohms, z_load_ohms, part_tolerance_pct);
  std::vector<Figures> out(box.corners());
  std::vector<unsigned char> solved(out.size(), 0);
  Netlist corner = pad;
  const auto solve_at = [&](unsigned long mask) {
    out[mask] = corner_solved(box, mask, z_source_ohms, z_load_ohms, corner);
    solved[mask] = 1;
  };
  for (unsigned long mask = 0; mask < out.size(); ++mask) {
    const unsigned long mirror = mirror_corner(*twins, mask);
    if (mirror < mask) {
      out[mask] = out[mirror];
    } else {
      solve_at(mask);
    }
  }
  // Each figure's extremes among the corners solved (corner 0, its own mirror image, is one).
  Figures low = out[0], high = out[0];
  for (unsigned long mask = 0; mask < out.size(); ++mask)
    if (solved[mask] != 0)
      for (const auto figure : kCornerFigures) {
        low.*figure = std::min(low.*figure, out[mask].*figure);
        high.*figure = std::max(high.*figure, out[mask].*figure);
      }
  // A corner whose mirror image lies near an extreme is solved itself: it may lie just past it,
  // and every extreme, and the first corner that takes it, is then the plain pass's.
  for (unsigned long mask = 0; mask < out.size(); ++mask)
    if (solved[mask] == 0 && near_extreme(out[mask], low, high)) solve_at(mask);
  return out;
}

PadSpread tolerance_spread(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                           std::span<const double> part_tolerance_pct) {
  const ToleranceBox box = box_of(pad, part_tolerance_pct);
  const std::vector<Figures> figures =
      corner_figures(pad, z_source_ohms, z_load_ohms, part_tolerance_pct);
  PadSpread s;
  std::vector<FigurePair> losses(figures.size());  // the voltage and current loss at each corner
  // The corners where the voltage and the current loss are greatest and least.
  unsigned long voltage_max_at = 0, voltage_min_at = 0, current_max_at = 0, current_min_at = 0;
  for (unsigned long mask = 0; mask < figures.size(); ++mask) {
    const Figures& f = figures[mask];
    losses[mask] = {f.voltage_loss_db, f.current_loss_db};
    const bool first = mask == 0;
    if (first || f.voltage_loss_db > s.voltage_loss_db.max) voltage_max_at = mask;
    if (first || f.voltage_loss_db < s.voltage_loss_db.min) voltage_min_at = mask;
    if (first || f.current_loss_db > s.current_loss_db.max) current_max_at = mask;
    if (first || f.current_loss_db < s.current_loss_db.min) current_min_at = mask;
    widen(s.power_loss_db, f.power_loss_db, first);
    widen(s.voltage_loss_db, f.voltage_loss_db, first);
    widen(s.current_loss_db, f.current_loss_db, first);
    widen(s.presented_zin_ohms, f.presented_zin_ohms, first);
    widen(s.presented_zout_ohms, f.presented_zout_ohms, first);
  }
  s.corners = static_cast<int>(figures.size());
  // Where both losses are greatest at one corner, so is their mean, and likewise least: the
  // corners hold the power loss's range, and no search is needed (the ladder pads, mostly).
  if (voltage_max_at != current_max_at || voltage_min_at != current_min_at)
    widen_power_loss(s, pad, z_source_ohms, z_load_ohms, box.varied, box.lows, box.highs, losses);
  return s;
}

Range typed_loss_range(const Request& r, const PadSpread& s) {
  switch (r.type) {
    case PadType::kVoltage:
      return s.voltage_loss_db;
    case PadType::kCurrent:
      return s.current_loss_db;
    case PadType::kVoltCurrent:
      return {2.0 * s.power_loss_db.min, 2.0 * s.power_loss_db.max};
    case PadType::kPower:
      break;
  }
  return s.power_loss_db;
}

}  // namespace padcalc
