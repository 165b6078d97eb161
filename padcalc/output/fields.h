// The per-pad number fields of csv and json, by name, and the resistor names of the power
// columns.
#pragma once

#include <complex>
#include <cstddef>
#include <iterator>
#include <limits>
#include <span>
#include <string_view>

#include "padcalc/core/report.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

// A per-pad number field as csv and json name and write it: one row per field.
struct PadField {
  std::string_view name;
  double (*value)(const PadReport&);
  bool often_short = false;  // usually a typed figure of a few decimals (the target)
  // An earlier field (its index) that this one often equals: the other side's figure, the
  // same number for a symmetric pad between equal impedances; -1 for none.
  int often_as = -1;
  // With parasitics, the figure at a row's frequency in its place: its number, or a wave
  // (its real and imaginary parts, csv's columns NAME_re and NAME_im); none for a figure that
  // does not depend on the frequency.
  double RfPoint::*at_frequency = nullptr;
  std::complex<double> ComplexSParameters::*wave_at_frequency = nullptr;
};
std::span<const PadField> pad_fields();
inline constexpr std::size_t kPadFieldCount = 17;  // of pad_fields
// The figures of the pad built from pairs (--combine), named as in pad_fields with
// "combined_" before.
std::span<const PadField> combined_fields();
// The spread of a tolerance, "power_loss_db_min" and the like beside each figure (NaN for a
// pad without one).
std::span<const PadField> spread_fields();

// The fields, one row each.
inline constexpr double kNoFieldValue = std::numeric_limits<double>::quiet_NaN();

inline constexpr PadField kPadFields[] = {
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
    {"return_loss_in_db", [](const PadReport& p) { return p.rf.return_loss_in_db; }, false, -1,
     &RfPoint::return_loss_in_db},
    {"return_loss_out_db", [](const PadReport& p) { return p.rf.return_loss_out_db; }, false, 9,
     &RfPoint::return_loss_out_db},
    {"vswr_in", [](const PadReport& p) { return p.rf.vswr_in; }, false, -1, &RfPoint::vswr_in},
    {"vswr_out", [](const PadReport& p) { return p.rf.vswr_out; }, false, 11, &RfPoint::vswr_out},
    {"s11", [](const PadReport& p) { return p.rf.s.s11; }, false, -1, nullptr,
     &ComplexSParameters::s11},
    {"s21", [](const PadReport& p) { return p.rf.s.s21; }, false, -1, nullptr,
     &ComplexSParameters::s21},
    {"s12", [](const PadReport& p) { return p.rf.s.s12; }, false, 14, nullptr,
     &ComplexSParameters::s12},
    {"s22", [](const PadReport& p) { return p.rf.s.s22; }, false, 13, nullptr,
     &ComplexSParameters::s22},
};

static_assert(std::size(kPadFields) == kPadFieldCount);
// Each field's twin comes before it: its text is there to be written again.
static_assert([] {
  for (std::size_t k = 0; k < std::size(kPadFields); ++k)
    if (kPadFields[k].often_as >= static_cast<int>(k)) return false;
  return true;
}());

inline constexpr PadField kCombinedFields[] = {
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
  return p.spread ? ((*p.spread).*Figure).min : kNoFieldValue;
}

template <Range PadSpread::*Figure>
double spread_max(const PadReport& p) {
  return p.spread ? ((*p.spread).*Figure).max : kNoFieldValue;
}

inline constexpr PadField kSpreadFields[] = {
    {"power_loss_db_min", spread_min<&PadSpread::power_loss_db>},
    {"power_loss_db_max", spread_max<&PadSpread::power_loss_db>},
    {"voltage_loss_db_min", spread_min<&PadSpread::voltage_loss_db>},
    {"voltage_loss_db_max", spread_max<&PadSpread::voltage_loss_db>},
    {"current_loss_db_min", spread_min<&PadSpread::current_loss_db>},
    {"current_loss_db_max", spread_max<&PadSpread::current_loss_db>},
    {"presented_zin_ohms_min", spread_min<&PadSpread::presented_zin_ohms>},
    {"presented_zin_ohms_max", spread_max<&PadSpread::presented_zin_ohms>},
    {"presented_zout_ohms_min", spread_min<&PadSpread::presented_zout_ohms>},
    {"presented_zout_ohms_max", spread_max<&PadSpread::presented_zout_ohms>},
};

// The names of the pads as the core gives them (pad_name), with their lengths taken once:
// every csv row and json pad object writes one.
std::string_view pad_text(Pad pad);

// Every resistor name a network can hold, in the order of the power columns.
inline constexpr const char* kResistorNames[] = {"R1", "R1b", "R2", "R2b", "R3", "R3b"};
// And the bridge of a bridged pad, whose power columns come after the others.
inline constexpr const char* kBridgeNames[] = {"R4", "R4b"};

}  // namespace padcalc
