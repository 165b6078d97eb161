// The figures of a pad: its losses in power, voltage and current terms and the impedances it
// presents, from the solution of its netlist, measured against a request.
#pragma once

#include <array>
#include <cmath>
#include <limits>

#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/request.h"

namespace padcalc {

// How a pad behaves between a source of Z(in) and a load of Z(out). NaN throughout for a pad
// that is not built; losses inf for a shorted one.
struct Figures {
  double power_loss_db = 0.0;       // 10 log10(P(in) / P(load))
  double voltage_loss_db = 0.0;     // 20 log10(V(in) / V(load))
  double current_loss_db = 0.0;     // 20 log10(I(in) / I(load))
  double loss_db = 0.0;             // in the terms of the type
  double loss_error_db = 0.0;       // loss_db less the target
  double presented_zin_ohms = 0.0;  // at the input, loaded by Z(out)
  double presented_zin_error_pct = 0.0;
  double presented_zout_ohms = 0.0;  // at the output, fed from Z(in)
  double presented_zout_error_pct = 0.0;
  double voltage_ratio = 1.0;  // V(in) / V(load), of which voltage_loss_db is the decibels
};

// The figures of a pad that is not built: none.
inline constexpr Figures kNotBuilt = [] {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  return Figures{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
}();

// (actual - target) in per cent of target.
inline double percent_error(double actual, double target) {
  return (actual - target) / target * 100.0;
}

// A solution's losses in power, voltage and current terms, as Figures holds them.
inline double power_loss_db(const Solution& s) {
  return 10.0 * std::log10(s.power_ratio);
}
inline double voltage_loss_db(const Solution& s) {
  return 20.0 * std::log10(s.voltage_ratio);
}
inline double current_loss_db(const Solution& s) {
  return 20.0 * std::log10(s.current_ratio);
}

// A solution's loss in the terms of the type alone, the bits of figures_of's loss_db: what a
// pick's score needs of the losses.
double typed_loss_db(PadType type, const Solution& solution);

// The figures of a solution measured against the request and its target loss (in the terms
// of the type).
Figures figures_of(const Request& request, const Solution& solution, double target_loss_db);

// The losses and impedances of a solution alone, with no request: the loss in the terms of a
// type and the errors NaN.
Figures plain_figures(const Solution& solution);

// The figures of a pad from the nodal solution of its netlist (solve_nodes, whatever its shape),
// measured against the request: its loss against the request's, its impedances against the
// request's. (netlist_figures in tolerance.h gives a netlist's figures between two impedances,
// with no request and no errors.)
Figures figures_against_request(const Request& r, const Netlist& net);

// The figures of a bridged pad built from R1 to R4.
Figures bridged_figures(const Request& r, Pad pad, const std::array<double, 4>& ohms);

}  // namespace padcalc
