#include "padcalc/core/rf.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <span>

namespace padcalc {

namespace {

// (z - reference) / (z + reference): 1 for an open port, 0 for one matched to rounding.
double reflection(double z_ohms, double reference_ohms) {
  if (std::isinf(z_ohms)) return 1.0;
  if (matched_to_rounding(z_ohms, reference_ohms)) return 0.0;
  return (z_ohms - reference_ohms) / (z_ohms + reference_ohms);
}

// -20 log10 of a magnitude; 0, not -0, for a full reflection.
double db_below(double magnitude) {
  return -20.0 * std::log10(magnitude) + 0.0;
}

double return_loss_db(double reflection) {
  return db_below(std::fabs(reflection));
}

using Complex = std::complex<double>;

// The same for a complex impedance: 0 where both parts lie within the match's bound.
Complex reflection(Complex z_ohms, double reference_ohms) {
  if (matched_to_rounding(z_ohms.real(), reference_ohms) &&
      std::fabs(z_ohms.imag()) <= kMatchedRelative * reference_ohms)
    return 0.0;
  return (z_ohms - reference_ohms) / (z_ohms + reference_ohms);
}

double vswr(double reflection) {
  const double magnitude = std::fabs(reflection);
  return (1.0 + magnitude) / (1.0 - magnitude);
}

// A port's return loss and VSWR from its reflection s and the impedance z_ohms it presents.
// Near a total reflection 1 - |s| keeps few right digits, so there they come from
// 1 - |s|^2 = 4 Re(z) Z0 / |z + Z0|^2, worked out from the impedance itself.
struct PortFigures {
  double return_loss_db = 0.0;
  double vswr = 1.0;
};
PortFigures port_figures(Complex s, Complex z_ohms, double reference_ohms) {
  const double magnitude = std::abs(s);
  if (!(magnitude > 0.5) || !std::isfinite(z_ohms.real()) || !std::isfinite(z_ohms.imag()))
    return {db_below(magnitude), vswr(magnitude)};
  const double unreflected =
      4.0 * z_ohms.real() * reference_ohms / std::norm(z_ohms + reference_ohms);
  return {-10.0 / std::numbers::ln10 * std::log1p(-unreflected) + 0.0,
          (1.0 + magnitude) * (1.0 + magnitude) / unreflected};
}

// 2 V2 sqrt(Z1) / (E sqrt(Z2)) for an EMF E behind Z1: with V1 = E (1 + S11) / 2, that is
// (1 + S11) sqrt(Z1 / Z2) / (V1 / V2). Nothing passes a shorted input or a ratio of inf.
double transmission(const TwoPortMeasure& m, double s11) {
  if (s11 == -1.0 || std::isinf(m.voltage_ratio)) return 0.0;
  return (1.0 + s11) * std::sqrt(m.reference_in_ohms / m.reference_out_ohms) / m.voltage_ratio;
}

}  // namespace

bool matched_to_rounding(double z_ohms, double reference_ohms) {
  return std::fabs(z_ohms - reference_ohms) <= kMatchedRelative * reference_ohms;
}

RfFigures rf_figures(const TwoPortMeasure& m) {
  RfFigures f;
  f.s.s11 = reflection(m.presented_in_ohms, m.reference_in_ohms);
  f.s.s22 = reflection(m.presented_out_ohms, m.reference_out_ohms);
  f.s.s21 = transmission(m, f.s.s11);
  f.s.s12 = f.s.s21;
  f.return_loss_in_db = return_loss_db(f.s.s11);
  f.return_loss_out_db = return_loss_db(f.s.s22);
  f.vswr_in = vswr(f.s.s11);
  f.vswr_out = vswr(f.s.s22);
  return f;
}

RfPoint rf_point(double frequency_hz, const AcSolution& a, double reference_in_ohms,
                 double reference_out_ohms, bool symmetric) {
  RfPoint p;
  p.frequency_hz = frequency_hz;
  p.s.s11 = reflection(a.presented_zin_ohms, reference_in_ohms);
  p.s.s22 = symmetric ? p.s.s11 : reflection(a.presented_zout_ohms, reference_out_ohms);
  // 2 V2 sqrt(Z1) / (E sqrt(Z2)), as for the resistive network.
  if (!a.shorted && p.s.s11 != -1.0)
    p.s.s21 = (1.0 + p.s.s11) * std::sqrt(reference_in_ohms / reference_out_ohms) / a.voltage_ratio;
  p.s.s12 = p.s.s21;
  const PortFigures in = port_figures(p.s.s11, a.presented_zin_ohms, reference_in_ohms);
  const PortFigures out =
      symmetric ? in : port_figures(p.s.s22, a.presented_zout_ohms, reference_out_ohms);
  p.return_loss_in_db = in.return_loss_db;
  p.return_loss_out_db = out.return_loss_db;
  p.vswr_in = in.vswr;
  p.vswr_out = out.vswr;
  p.insertion_loss_db = db_below(std::abs(p.s.s21));
  return p;
}

std::optional<double> usable_to_hz(std::span<const RfPoint> points, const RfLimits& limits) {
  std::optional<double> usable;
  for (const RfPoint& p : points) {
    const bool holds =
        (!limits.matches_input || p.return_loss_in_db >= limits.min_return_loss_db) &&
        (!limits.matches_output || p.return_loss_out_db >= limits.min_return_loss_db) &&
        std::fabs(p.insertion_loss_db - points.front().insertion_loss_db) <= limits.flatness_db;
    if (!holds) break;
    usable = p.frequency_hz;
  }
  return usable;
}

}  // namespace padcalc
