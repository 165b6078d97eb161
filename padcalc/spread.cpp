/*
 * Rebuilds a reported pad from its standard resistor values as a netlist and lets the tolerance
 * solver find the range of each loss and impedance. Those ranges are then widened to hold the
 * nominal figures already in the report. The field table reads the spread back from the PadReport
 * itself, so its columns show numbers only once a spread has been stored there.
 */
#include "padcalc/spread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "padcalc/bridged.h"
#include "padcalc/netlist.h"
#include "padcalc/options.h"
#include "padcalc/report.h"
#include "padcalc/tolerance.h"

namespace padcalc {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The corners' range stretched over the report's own nominal figure, which a separate solution
// of the same network may put one rounding step outside it.
void cover(Range& r, double nominal) {
  // A NaN nominal leaves the range as the corners gave it.
  if (std::isnan(nominal)) return;
  r.min = std::min(r.min, nominal);
  r.max = std::max(r.max, nominal);
}

// The figure is a template argument, so each instance is a plain function that the table below can
// hold.
template <Range PadSpread::*Figure>
double spread_min(const PadReport& p) {
  return p.spread ? ((*p.spread).*Figure).min : kNaN;
}

template <Range PadSpread::*Figure>
double spread_max(const PadReport& p) {
  return p.spread ? ((*p.spread).*Figure).max : kNaN;
}

constexpr PadField kSpreadFields[] = {
    {"power_loss_db_min", spread_min<&PadSpread::power_loss_db>},
    {"power_loss_db_max", spread_max<&PadSpread::power_loss_db>},
    {"voltage_loss_db_min", spread_min<&PadSpread::voltage_loss_db>},
    {"voltage_loss_db_max", spread_max<&PadSpread::voltage_loss_db>},
    {"current_loss_db_min", spread_min<&PadSpread::current_loss_db>},
    {"current_loss_db_max", spread_max<&PadSpread::current_loss_db>},
    {"presented_zin_ohms_min", spread_min<&PadSpread::zin_ohms>},
    {"presented_zin_ohms_max", spread_max<&PadSpread::zin_ohms>},
    {"presented_zout_ohms_min", spread_min<&PadSpread::zout_ohms>},
    {"presented_zout_ohms_max", spread_max<&PadSpread::zout_ohms>},
};

}  // namespace

std::optional<PadSpread> spread_of(const Request& r, const PadReport& p) {
  // Only the presence of a tolerance is tested, so a given 0 still yields a spread; kNoPad also
  // goes on, flagged in values.no_pad.
  if (!r.tolerance_pct || p.status == PadStatus::kNotBuildable) return std::nullopt;
  PadValues values;
  values.pad = p.pad;
  // The fourth resistor counts only in a bridged pad; others pass 0.
  values.ohms = {p.standard_ohms[0], p.standard_ohms[1], p.standard_ohms[2],
                 is_bridged(p.pad) ? p.r4_standard_ohms : 0.0};
  values.no_pad = p.status == PadStatus::kNoPad;
  PadSpread s = tolerance_spread(pad_netlist(values), r.zin_ohms, r.zout_ohms, *r.tolerance_pct);
  cover(s.power_loss_db, p.built.power_loss_db);
  cover(s.voltage_loss_db, p.built.voltage_loss_db);
  cover(s.current_loss_db, p.built.current_loss_db);
  cover(s.zin_ohms, p.built.presented_zin_ohms);
  cover(s.zout_ohms, p.built.presented_zout_ohms);
  return s;
}

Range typed_loss_range(const Request& r, const PadSpread& s) {
  switch (r.type) {
    case PadType::kVoltage:
      return s.voltage_loss_db;
    case PadType::kCurrent:
      return s.current_loss_db;
    // Voltage and current losses in dB add up to twice the power loss: 9.9 to 10.1 dB becomes 19.8
    // to 20.2.
    case PadType::kVoltCurrent:
      return {2.0 * s.power_loss_db.min, 2.0 * s.power_loss_db.max};
    case PadType::kPower:
      break;
  }
  return s.power_loss_db;
}

// The span views a constant array of static lifetime, so callers may keep it.
std::span<const PadField> spread_fields() {
  return kSpreadFields;
}

}  // namespace padcalc
