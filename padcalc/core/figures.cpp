/*
 * Turns the solution of a pad's circuit into losses in decibels and, where there is a request,
 * into errors against it. A netlist is solved by nodes between the request's two impedances, and
 * its ratios and presented impedances then pass through figures_of. Callers that already hold a
 * solution can enter there directly, with a target loss of their own.
 */
#include "padcalc/core/figures.h"

#include <array>
#include <cmath>
#include <limits>

#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/request.h"

namespace padcalc {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Repeats the choice by type that figures_of makes, so a change to one must be made in both or the
// two losses stop agreeing.
double typed_loss_db(PadType type, const Solution& s) {
  switch (type) {
    case PadType::kPower:
      return power_loss_db(s);
    case PadType::kVoltage:
      return voltage_loss_db(s);
    case PadType::kCurrent:
      return current_loss_db(s);
    case PadType::kVoltCurrent:
      return 2.0 * power_loss_db(s);
  }
  return kNaN;
}

Figures figures_of(const Request& r, const Solution& b, double target_loss_db) {
  Figures f;
  f.power_loss_db = power_loss_db(b);
  f.voltage_loss_db = voltage_loss_db(b);
  f.current_loss_db = current_loss_db(b);
  switch (r.type) {
    case PadType::kPower:
      f.loss_db = f.power_loss_db;
      break;
    case PadType::kVoltage:
      f.loss_db = f.voltage_loss_db;
      break;
    case PadType::kCurrent:
      f.loss_db = f.current_loss_db;
      break;
    case PadType::kVoltCurrent:
      // Doubling makes this 20 log10 of the power ratio: a ratio of 10 is 10 dB in power terms and
      // 20 dB here.
      f.loss_db = 2.0 * f.power_loss_db;
      break;
  }
  // Positive when the pad loses more than the target: 10.2 dB against 10 gives 0.2.
  f.loss_error_db = f.loss_db - target_loss_db;
  f.presented_zin_ohms = b.presented_zin_ohms;
  f.presented_zin_error_pct = percent_error(b.presented_zin_ohms, r.zin_ohms);
  f.presented_zout_ohms = b.presented_zout_ohms;
  f.presented_zout_error_pct = percent_error(b.presented_zout_ohms, r.zout_ohms);
  f.voltage_ratio = b.voltage_ratio;
  return f;
}

Figures plain_figures(const Solution& s) {
  Figures f;
  f.power_loss_db = power_loss_db(s);
  f.voltage_loss_db = voltage_loss_db(s);
  f.current_loss_db = current_loss_db(s);
  // With no target, NaN keeps the error from reading as an exact match, which 0 would.
  f.loss_db = f.loss_error_db = kNaN;
  f.presented_zin_ohms = s.presented_zin_ohms;
  f.presented_zout_ohms = s.presented_zout_ohms;
  f.presented_zin_error_pct = f.presented_zout_error_pct = kNaN;
  f.voltage_ratio = s.voltage_ratio;
  return f;
}

Figures figures_against_request(const Request& r, const Netlist& net) {
  return figures_of(r, solve_nodes(net, r.zin_ohms, r.zout_ohms, NodalParts::kFigures), r.loss_db);
}

// Solved by nodes because ladder_ratios takes a bridged pad as a straight connection.
Figures bridged_figures(const Request& r, Pad pad, const std::array<double, 4>& ohms) {
  return figures_against_request(r, pad_netlist({pad, ohms}));
}

}  // namespace padcalc
