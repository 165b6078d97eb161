// The design values: the four inputs, the derived terms and the 18 resistor values.
#pragma once

namespace veldran {

// All in ohms, dB or plain ratios. 0.0 in z1, z2 or loss means "not entered".
struct PadDesign {
  // Inputs.
  double z1 = 0.0;    // Z(in), ohms
  double z2 = 0.0;    // Z(out), ohms
  double loss = 0.0;  // requested loss, dB
  double db = 0.0;    // 10.0 for a power/dBm pad, 20.0 for a voltage/current pad
  // Derived.
  double kmin = 0.0;  // minimum loss as a ratio
  double lmin = 0.0;  // minimum pad loss, dB
  double k = 0.0;     // loss ratio, then its square root once the L pad is computed
  double kk = 0.0;
  double k0 = 0.0;
  double k1 = 0.0;
  double zz = 0.0;
  double ru = 0.0;
  // Results, R1 to R3 of each pad: exact at first, standard values once the table is shown.
  double t1 = 0.0, t2 = 0.0, t3 = 0.0;
  double p1 = 0.0, p2 = 0.0, p3 = 0.0;
  double l1 = 0.0, l2 = 0.0, l3 = 0.0;
  double h1 = 0.0, h2 = 0.0, h3 = 0.0;
  double o1 = 0.0, o2 = 0.0, o3 = 0.0;
  double u1 = 0.0, u2 = 0.0, u3 = 0.0;
};

}  // namespace veldran
