// The spread of a built pad: the corners' ranges, covering its own figures, rounded outward.
#include "padcalc/core/spread.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "padcalc/core/stock.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

namespace {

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

}  // namespace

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
  cover(s.presented_zin_ohms, p.built.presented_zin_ohms);
  cover(s.presented_zout_ohms, p.built.presented_zout_ohms);
  // Every bound moved outward past the rounding of the solutions, so that no value the parts
  // give lies outside the range.
  for (Range* loss : {&s.power_loss_db, &s.voltage_loss_db, &s.current_loss_db})
    round_outward(*loss, 1.0);
  round_outward(s.presented_zin_ohms, 0.0);
  round_outward(s.presented_zout_ohms, 0.0);
  return s;
}

}  // namespace padcalc
