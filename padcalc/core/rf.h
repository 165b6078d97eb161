// The RF figures of a resistive two-port between real reference impedances: return losses,
// VSWRs and power-wave S-parameters, from the impedance it presents at each port and its
// voltage transfer.
#pragma once

#include <complex>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "padcalc/core/netlist.h"

namespace padcalc {

// How near a presented impedance must lie to its reference, relative to it, to be the match
// the arithmetic cannot tell from an exact one: the solutions' rounding, with room.
inline constexpr double kMatchedRelative = 64.0 * std::numeric_limits<double>::epsilon();

// Whether z_ohms matches reference_ohms to the rounding of the arithmetic.
bool matched_to_rounding(double z_ohms, double reference_ohms);

// What the figures are worked out from: port 1 referenced to reference_in_ohms (Z(in)),
// port 2 to reference_out_ohms (Z(out)).
struct TwoPortMeasure {
  double reference_in_ohms = 0.0;
  double reference_out_ohms = 0.0;
  double presented_in_ohms = 0.0;   // at port 1, port 2 terminated in its reference
  double presented_out_ohms = 0.0;  // at port 2, port 1 terminated in its reference
  // V(port 1) over V(port 2), fed from reference_in_ohms and loaded by reference_out_ohms;
  // inf when nothing reaches port 2.
  double voltage_ratio = 1.0;
};

// Power-wave S-parameters; real, since the network is resistive.
struct SParameters {
  double s11 = 0.0;
  double s21 = 0.0;
  double s12 = 0.0;
  double s22 = 0.0;
};

struct RfFigures {
  double return_loss_in_db = 0.0;   // -20 log10 |S11|: inf for a perfect match
  double return_loss_out_db = 0.0;  // -20 log10 |S22|
  double vswr_in = 1.0;             // (1 + |S11|) / (1 - |S11|): inf for a short or an open
  double vswr_out = 1.0;
  SParameters s;
};

// The figures of a two-port that measures so; NaN throughout when the measure has NaN (a
// network that is not built). S12 = S21: a resistive network is reciprocal.
RfFigures rf_figures(const TwoPortMeasure& m);

// Power-wave S-parameters of a network of parts with parasitics.
struct ComplexSParameters {
  std::complex<double> s11, s21, s12, s22;
};

// The figures of a network at one frequency.
struct RfPoint {
  double frequency_hz = 0.0;
  ComplexSParameters s;
  double return_loss_in_db = 0.0;   // -20 log10 |S11|: inf for a perfect match
  double return_loss_out_db = 0.0;  // -20 log10 |S22|
  double vswr_in = 1.0;
  double vswr_out = 1.0;
  double insertion_loss_db = 0.0;  // -20 log10 |S21|: inf when nothing passes
};

// The figures of a netlist's solution at a frequency, port 1 referenced to reference_in_ohms,
// port 2 to reference_out_ohms. A port matched to rounding (matched_to_rounding on the real
// part, the imaginary one within the same bound) has S = 0; a mirror-symmetric netlist between
// equal references gives its output the input's figures. S12 = S21: the network is
// reciprocal.
RfPoint rf_point(double frequency_hz, const AcSolution& solution, double reference_in_ohms,
                 double reference_out_ohms, bool symmetric);

// What a pad built from real parts is measured against.
struct RfLimits {
  double min_return_loss_db = 20.0;
  double flatness_db = 0.5;
  // false for the one-resistor pads, which match neither port: their return losses no limit
  bool matches_input = true;
  bool matches_output = true;  // false for the L pad and the one-resistor pads
};

// The highest frequency of the points (ascending) up to which, from the first, each matched
// port's return loss stays at or above the minimum and the insertion loss within the flatness
// of the first point's; nullopt where the first already fails.
std::optional<double> usable_to_hz(std::span<const RfPoint> points, const RfLimits& limits);
}  // namespace padcalc
