#include "padcalc/core/rf.h"

#include <cmath>

namespace padcalc {

namespace {

// (z - reference) / (z + reference): 1 for an open port.
double reflection(double z_ohms, double reference_ohms) {
  if (std::isinf(z_ohms)) return 1.0;
  return (z_ohms - reference_ohms) / (z_ohms + reference_ohms);
}

double return_loss_db(double reflection) {
  return -20.0 * std::log10(std::fabs(reflection));
}

double vswr(double reflection) {
  const double magnitude = std::fabs(reflection);
  return (1.0 + magnitude) / (1.0 - magnitude);
}

// 2 V2 sqrt(Z1) / (E sqrt(Z2)) for an EMF E behind Z1: with V1 = E (1 + S11) / 2, that is
// (1 + S11) sqrt(Z1 / Z2) / (V1 / V2). Nothing passes a shorted input or a ratio of inf.
double transmission(const TwoPortMeasure& m, double s11) {
  if (s11 == -1.0 || std::isinf(m.voltage_ratio)) return 0.0;
  return (1.0 + s11) * std::sqrt(m.reference_in_ohms / m.reference_out_ohms) / m.voltage_ratio;
}

}  // namespace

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

}  // namespace padcalc
