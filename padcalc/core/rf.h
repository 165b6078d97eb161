// The RF figures of a resistive two-port between real reference impedances: return losses,
// VSWRs and power-wave S-parameters, from the impedance it presents at each port and its
// voltage transfer.
#pragma once

namespace padcalc {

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

}  // namespace padcalc
