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

PadSpread tolerance_spread(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                           std::span<const double> part_tolerance_pct) {
  std::vector<std::size_t> varied;  // the parts that are resistors, not wires
  std::vector<double> lows, highs;  // their values' ends
  for (std::size_t k = 0; k < pad.parts.size(); ++k) {
    if (pad.parts[k].ohms == 0.0) continue;
    varied.push_back(k);
    lows.push_back(pad.parts[k].ohms * (1.0 - part_tolerance_pct[k] / 100.0));
    highs.push_back(pad.parts[k].ohms * (1.0 + part_tolerance_pct[k] / 100.0));
  }

  PadSpread s;
  const unsigned long corners = 1UL << varied.size();
  Netlist corner = pad;
  std::vector<FigurePair> losses(corners);  // the voltage and current loss at each corner
  // The corners where the voltage and the current loss are greatest and least.
  unsigned long voltage_max_at = 0, voltage_min_at = 0, current_max_at = 0, current_min_at = 0;
  for (unsigned long mask = 0; mask < corners; ++mask) {
    for (std::size_t j = 0; j < varied.size(); ++j) {
      const std::size_t k = varied[j];
      corner.parts[k].ohms = (mask >> j) & 1UL ? highs[j] : lows[j];
    }
    const Figures f = netlist_figures(corner, z_source_ohms, z_load_ohms);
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
  s.corners = static_cast<int>(corners);
  // Where both losses are greatest at one corner, so is their mean, and likewise least: the
  // corners hold the power loss's range, and no search is needed (the ladder pads, mostly).
  if (voltage_max_at != current_max_at || voltage_min_at != current_min_at)
    widen_power_loss(s, pad, z_source_ohms, z_load_ohms, varied, lows, highs, losses);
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
