// The bridged-T pad and its balanced form, the bridged-H, between equal impedances Z0: their
// exact values. A bridged pad is no ladder: its figures come from the nodal solution of its
// netlist (netlist.h).
#pragma once

#include <array>
#include <cstddef>
#include <limits>

#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"

namespace padcalc {

inline constexpr std::array<Pad, 2> kBridgedPads = {Pad::kBridgedT, Pad::kBridgedH};

inline bool is_bridged(Pad pad) {
  return pad == Pad::kBridgedT || pad == Pad::kBridgedH;
}

// Both pads exist only between equal impedances.
inline bool bridged_pads_possible(double z_in_ohms, double z_out_ohms) {
  return z_in_ohms == z_out_ohms;
}

// R1 to R4 of a bridged pad between z0_ohms on both sides, for a voltage ratio of
// V(in)/V(load) (10^(loss/20) for a power, voltage or current loss; all the same between
// equal impedances): R1 the input arm, R2 the output arm, R3 the shunt, R4 the bridge from
// input to output. For the bridged-T R1 = R2 = Z0, R3 = Z0/(K-1), R4 = Z0(K-1); the
// bridged-H splits each series resistor between its two lines, so that R1, R2 and R4 are
// half of those and R3 the same.
std::array<double, 4> bridged_exact(Pad pad, double z0_ohms, double voltage_ratio);

// A bridged pad's impedances and ratios between a source of source_ohms and a load of
// load_ohms, in closed form from the conductances of its parts (a bridged-H's series parts
// summed over its two lines: between them it is the bridged-T of those sums). Not the bits of
// the nodal solution of its netlist, but within a few units in the last place of them (every
// term of the formulas is positive: nothing cancels), for setting aside the candidates of a
// pick that cannot win before they are solved. Only for values above 0, but for a shunt R3 of
// 0 (an infinite g3): then the pad is a pi of R1 and R2 across the ports, R4 along the line.
class BridgedEstimate {
  struct Voltages {
    double in;
    double load;
  };

 public:
  // The conductance of value r at position 0 to 3 (R1 to R4) of the pad.
  static double conductance(Pad pad, std::size_t position, double r) {
    return 1.0 / (pad == Pad::kBridgedH && position != 2 ? 2.0 * r : r);
  }

  // Z(in) alone, from the conductances of R1 to R4 and the load's: straight-line arithmetic, for
  // many candidates at once.
  static double zin_ohms(double g1, double g2, double g3, double g4, double g_load) {
    return voltages(g1, g2, g3, g4, g_load).in;
  }

  // g: the conductances of R1 to R4. Z(in), Z(out) and the ratios come at once.
  BridgedEstimate(const std::array<double, 4>& g, double source_ohms, double load_ohms)
      : load_ohms_(load_ohms) {
    const Voltages forward = voltages(g[0], g[1], g[2], g[3], 1.0 / load_ohms);
    zin_ = forward.in;
    v_load_ = forward.load;
    zout_ = voltages(g[1], g[0], g[2], g[3], 1.0 / source_ohms).in;
  }
  double presented_zin_ohms() const { return zin_; }
  double presented_zout_ohms() const { return zout_; }
  // The ratios and impedances, as a solution without shares.
  Solution solution() const {
    Solution s;
    const double per_v_load = 1.0 / v_load_;
    s.presented_zin_ohms = zin_;
    s.presented_zout_ohms = zout_;
    s.voltage_ratio = zin_ * per_v_load;
    s.current_ratio = load_ohms_ * per_v_load;
    s.power_ratio = zin_ * load_ohms_ * (per_v_load * per_v_load);
    s.load_share = 1.0 / s.power_ratio;
    return s;
  }

 private:
  // The voltages at the input and at the load of the bridged-T whose input arm is g_in, output
  // arm g_out, shunt g3 and bridge g4, loaded by g_load, with 1 A into the input: its nodal
  // equations solved by hand, the middle node's eliminated, each sum and product of positive
  // terms and one quotient. Each coefficient is taken times the conductance at the middle node,
  // s = g_in + g_out + g3 (det = b c - a^2 over s); an infinite g3 takes their limits over s
  // instead, chosen without a branch: the candidates' estimates are worked out side by side.
  static Voltages voltages(double g_in, double g_out, double g3, double g4, double g_load) {
    const bool grounded = g3 == kInfinity;  // the middle node on the common line
    const double s = grounded ? 1.0 : g_in + g_out + g3;
    const double a = g4 * s + (grounded ? 0.0 : g_in * g_out);
    const double b = (g4 + g_load) * s + g_out * (grounded ? 1.0 : g_in + g3);
    const double c = g4 * s + g_in * (grounded ? 1.0 : g_out + g3);
    const double sum = g4 * (g_in + g_out) + g_in * g_out;
    const double over_det = 1.0 / (g_load * c + (grounded ? sum : g3 * sum));
    return {b * over_det, a * over_det};
  }

  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  double load_ohms_;
  double zin_, zout_, v_load_;
};

// How far the estimate may lie from the solution: a few units in the last place, with room.
inline constexpr double kBridgedEstimateError = 1e-12;

}  // namespace padcalc
