// The six pads as circuits: their resistors from input to output, and how a pad built from
// given values behaves between a source of Z(in) and a load of Z(out).
#pragma once

#include <array>
#include <vector>

namespace padcalc {

// The six pads, and after them the bridged-T and bridged-H pads (bridged.h), which exist only
// between equal impedances.
enum class Pad { kT, kPi, kL, kH, kO, kU, kBridgedT, kBridgedH };

inline constexpr std::array<Pad, 6> kPads = {Pad::kT, Pad::kPi, Pad::kL, Pad::kH, Pad::kO, Pad::kU};

// "T", "PI", "L", "H", "O", "U", "BT", "BH".
const char* pad_name(Pad pad);

// One physical resistor. A balanced pad's series arm split between the two lines is two
// resistors: "R1" in the upper line and "R1b" in the lower one.
struct Resistor {
  const char* name;  // "R1", "R1b", "R2", ...
  bool shunt;        // across the line; otherwise in series with it
  double ohms;
};

// The resistors of a pad from its R1 to R3, from the input side to the output side, in the
// order a current meets them. Not every position is a resistor: the L pad has no R3, and the
// U pad between equal impedances (all three values 0) is no pad at all, a straight connection,
// so its network is empty. Any other 0 is a real 0-ohm part: a wire in series, a short across.
std::vector<Resistor> pad_network(Pad pad, const std::array<double, 3>& r, bool equal_impedances);
// The same into network, whose storage it reuses.
void pad_network(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                 std::vector<Resistor>& network);

// A pad network fed from a source of source_ohms and loaded by load_ohms.
struct Behaviour {
  bool shorted = false;  // a 0-ohm shunt: no power reaches the load
  // At the pad's input over at the load: power, voltage and current (inf if shorted).
  double power_ratio = 1.0;
  double voltage_ratio = 1.0;
  double current_ratio = 1.0;
  double presented_zin_ohms = 0.0;   // at the input, the output loaded by load_ohms
  double presented_zout_ohms = 0.0;  // at the output, the input terminated by source_ohms
  double load_share = 1.0;           // the load's share of the input power
  std::vector<double> share;         // each resistor's share of the input power, network order
};

// Shares are NaN where the input is a short (no finite input power exists).
Behaviour analyse(const std::vector<Resistor>& network, double source_ohms, double load_ohms);

// The same for the pad built from R1 to R3, without the shares: the ratios and impedances
// alone, with no allocation, for comparing many candidate values.
Behaviour analyse_ratios(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                         double source_ohms, double load_ohms);

// Of the same pad, the impedance at its input loaded by load_ohms, and at its output fed from
// source_ohms: as analyse_ratios gives them, for rejecting a candidate on them alone.
double presented_zin_ohms(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                          double load_ohms);
double presented_zout_ohms(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                           double source_ohms);

}  // namespace padcalc
