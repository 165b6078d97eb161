#include "padcalc/output/fields.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <span>

#include "padcalc/core/pad.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr PadField kPadFields[] = {
    {"target_loss_db", [](const PadReport& p) { return p.target_loss_db; }, true},
    {"power_loss_db", [](const PadReport& p) { return p.built.power_loss_db; }},
    {"voltage_loss_db", [](const PadReport& p) { return p.built.voltage_loss_db; }},
    {"current_loss_db", [](const PadReport& p) { return p.built.current_loss_db; }},
    {"loss_error_db", [](const PadReport& p) { return p.built.loss_error_db; }},
    {"presented_zin_ohms", [](const PadReport& p) { return p.built.presented_zin_ohms; }},
    {"presented_zin_error_pct", [](const PadReport& p) { return p.built.presented_zin_error_pct; }},
    {"presented_zout_ohms", [](const PadReport& p) { return p.built.presented_zout_ohms; }, false,
     5},
    {"presented_zout_error_pct",
     [](const PadReport& p) { return p.built.presented_zout_error_pct; }, false, 6},
    {"return_loss_in_db", [](const PadReport& p) { return p.rf.return_loss_in_db; }},
    {"return_loss_out_db", [](const PadReport& p) { return p.rf.return_loss_out_db; }, false, 9},
    {"vswr_in", [](const PadReport& p) { return p.rf.vswr_in; }},
    {"vswr_out", [](const PadReport& p) { return p.rf.vswr_out; }, false, 11},
    {"s11", [](const PadReport& p) { return p.rf.s.s11; }},
    {"s21", [](const PadReport& p) { return p.rf.s.s21; }},
    {"s12", [](const PadReport& p) { return p.rf.s.s12; }, false, 14},
    {"s22", [](const PadReport& p) { return p.rf.s.s22; }, false, 13},
};

static_assert(std::size(kPadFields) == kPadFieldCount);
// Each field's twin comes before it: its text is there to be written again.
static_assert([] {
  for (std::size_t k = 0; k < std::size(kPadFields); ++k)
    if (kPadFields[k].often_as >= static_cast<int>(k)) return false;
  return true;
}());

constexpr PadField kCombinedFields[] = {
    {"combined_power_loss_db", [](const PadReport& p) { return p.combined.power_loss_db; }},
    {"combined_voltage_loss_db", [](const PadReport& p) { return p.combined.voltage_loss_db; }},
    {"combined_current_loss_db", [](const PadReport& p) { return p.combined.current_loss_db; }},
    {"combined_loss_error_db", [](const PadReport& p) { return p.combined.loss_error_db; }},
    {"combined_presented_zin_ohms",
     [](const PadReport& p) { return p.combined.presented_zin_ohms; }},
    {"combined_presented_zin_error_pct",
     [](const PadReport& p) { return p.combined.presented_zin_error_pct; }},
    {"combined_presented_zout_ohms",
     [](const PadReport& p) { return p.combined.presented_zout_ohms; }},
    {"combined_presented_zout_error_pct",
     [](const PadReport& p) { return p.combined.presented_zout_error_pct; }},
};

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

std::string_view pad_text(Pad pad) {
  static const auto kTexts = [] {
    std::array<std::string_view, kAllPads.size()> texts;
    for (Pad p : kAllPads) texts[static_cast<std::size_t>(p)] = pad_name(p);
    return texts;
  }();
  return kTexts[static_cast<std::size_t>(pad)];
}

std::span<const PadField> pad_fields() {
  return kPadFields;
}

std::span<const PadField> combined_fields() {
  return kCombinedFields;
}

std::span<const PadField> spread_fields() {
  return kSpreadFields;
}

}  // namespace padcalc
