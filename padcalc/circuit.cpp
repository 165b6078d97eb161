#include "padcalc/circuit.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace padcalc {

namespace {

// A ladder pad's resistors without an allocation: at most five.
struct Ladder {
  std::array<Resistor, 5> parts;
  std::size_t size;
};

// Looking into a ladder whose far end is terminated by z: series arms add, shunt arms go in
// parallel, and a 0-ohm shunt makes it 0. The ladder is walked from the far end back.
template <typename It>
double impedance_into(It far_first, It far_last, double z) {
  for (It e = far_first; e != far_last; ++e) {
    if (!e->shunt) {
      z += e->ohms;
    } else if (e->ohms == 0.0) {
      z = 0.0;
    } else {
      z = z * e->ohms / (z + e->ohms);
    }
  }
  return z;
}

// One arm of a ladder seen from the side away from z, as impedance_into takes it.
inline double arm_into(bool shunt, double ohms, double z) {
  if (!shunt) return z + ohms;
  if (ohms == 0.0) return 0.0;
  return z * ohms / (z + ohms);
}

// The resistors of a pad from R1 to R3 in a fixed array, as pad_network lists them.
Ladder ladder_of(Pad pad, const std::array<double, 3>& r, bool equal_impedances) {
  const double r1 = r[0], r2 = r[1], r3 = r[2];
  switch (pad) {
    case Pad::kT:
      return {{{{"R1", false, r1}, {"R3", true, r3}, {"R2", false, r2}}}, 3};
    case Pad::kPi:
      return {{{{"R1", true, r1}, {"R3", false, r3}, {"R2", true, r2}}}, 3};
    case Pad::kL:
      return {{{{"R1", false, r1}, {"R2", true, r2}}}, 2};
    case Pad::kH:
      return {{{{"R1", false, r1},
                {"R1b", false, r1},
                {"R3", true, r3},
                {"R2", false, r2},
                {"R2b", false, r2}}},
              5};
    case Pad::kO:
      return {{{{"R1", true, r1}, {"R3", false, r3}, {"R3b", false, r3}, {"R2", true, r2}}}, 4};
    case Pad::kU:
      if (equal_impedances) return {{}, 0};
      return {{{{"R1", false, r1}, {"R3", false, r3}, {"R2", true, r2}}}, 3};
    case Pad::kBridgedT:
    case Pad::kBridgedH:
      break;  // not ladders: see bridged.h
  }
  return {{}, 0};
}

// analyse on any sequence of resistors; with shares the power share of each, too.
Behaviour analyse_parts(std::span<const Resistor> network, double source_ohms, double load_ohms,
                        bool shares) {
  Behaviour b;
  b.presented_zin_ohms = impedance_into(network.rbegin(), network.rend(), load_ohms);
  b.presented_zout_ohms = impedance_into(network.begin(), network.end(), source_ohms);

  // The first short seen from the input takes all the current; nothing beyond it carries any.
  std::size_t end = network.size();
  for (std::size_t i = 0; i < network.size(); ++i)
    if (network[i].shunt && network[i].ohms == 0.0) {
      end = i;
      b.shorted = true;
      break;
    }

  // Walk back from the load (1 V across it) or from the short (1 A through it) to the input,
  // collecting each resistor's power; only the ratios matter.
  double v = b.shorted ? 0.0 : 1.0;
  double i = b.shorted ? 1.0 : 1.0 / load_ohms;
  const double load_power = b.shorted ? 0.0 : v * i;
  // No pad has more than 8 resistors: their powers stay on the stack (a batch builds millions).
  std::array<double, 8> power{};
  for (std::size_t k = end; k-- > 0;) {
    const Resistor& e = network[k];
    if (e.shunt) {
      power[k] = v * v / e.ohms;
      i += v / e.ohms;
    } else {
      power[k] = i * i * e.ohms;
      v += i * e.ohms;
    }
  }
  const double input_power = v * i;
  if (shares) b.share.resize(network.size());
  if (!shares) {
    b.load_share =
        input_power > 0.0 ? load_power / input_power : std::numeric_limits<double>::quiet_NaN();
  } else if (input_power > 0.0) {
    for (std::size_t k = 0; k < network.size(); ++k) b.share[k] = power[k] / input_power;
    b.load_share = load_power / input_power;
  } else {
    for (double& s : b.share) s = std::numeric_limits<double>::quiet_NaN();
    b.load_share = std::numeric_limits<double>::quiet_NaN();
  }
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  b.power_ratio = b.shorted ? kInfinite : input_power / load_power;
  b.voltage_ratio = b.shorted ? kInfinite : v;              // 1 V across the load
  b.current_ratio = b.shorted ? kInfinite : i * load_ohms;  // 1 / load_ohms amperes in it
  return b;
}

// The ratios and impedances of a ladder whose arms are known when it is compiled: the same
// steps and roundings as analyse_parts without shares, but unrolled, for the many candidates of
// a pick. shunt[k] tells whether arm k, from the input, lies across the line.
template <std::size_t N>
Behaviour ladder_ratios(const std::array<bool, N>& shunt, const std::array<double, N>& ohms,
                        double source_ohms, double load_ohms) {
  Behaviour b;
  double z = load_ohms;
  for (std::size_t k = N; k-- > 0;) z = arm_into(shunt[k], ohms[k], z);
  b.presented_zin_ohms = z;
  z = source_ohms;
  for (std::size_t k = 0; k < N; ++k) z = arm_into(shunt[k], ohms[k], z);
  b.presented_zout_ohms = z;
  std::size_t end = N;
  for (std::size_t k = 0; k < N; ++k)
    if (shunt[k] && ohms[k] == 0.0) {
      end = k;
      b.shorted = true;
      break;
    }
  double v = b.shorted ? 0.0 : 1.0;
  double i = b.shorted ? 1.0 : 1.0 / load_ohms;
  const double load_power = b.shorted ? 0.0 : v * i;
  for (std::size_t k = end; k-- > 0;) {
    if (shunt[k]) {
      i += v / ohms[k];
    } else {
      v += i * ohms[k];
    }
  }
  const double input_power = v * i;
  b.load_share =
      input_power > 0.0 ? load_power / input_power : std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  b.power_ratio = b.shorted ? kInfinite : input_power / load_power;
  b.voltage_ratio = b.shorted ? kInfinite : v;
  b.current_ratio = b.shorted ? kInfinite : i * load_ohms;
  return b;
}

}  // namespace

const char* pad_name(Pad pad) {
  constexpr const char* kNames[] = {"T", "PI", "L", "H", "O", "U", "BT", "BH"};
  return kNames[static_cast<int>(pad)];
}

std::vector<Resistor> pad_network(Pad pad, const std::array<double, 3>& r, bool equal_impedances) {
  const Ladder ladder = ladder_of(pad, r, equal_impedances);
  return {ladder.parts.begin(), ladder.parts.begin() + static_cast<std::ptrdiff_t>(ladder.size)};
}

Behaviour analyse(const std::vector<Resistor>& network, double source_ohms, double load_ohms) {
  return analyse_parts(network, source_ohms, load_ohms, true);
}

Behaviour analyse_ratios(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                         double source_ohms, double load_ohms) {
  const double r1 = r[0], r2 = r[1], r3 = r[2];
  const double zs = source_ohms, zl = load_ohms;
  // The arms in the order ladder_of lists them.
  switch (pad) {
    case Pad::kT:
      return ladder_ratios<3>({false, true, false}, {r1, r3, r2}, zs, zl);
    case Pad::kPi:
      return ladder_ratios<3>({true, false, true}, {r1, r3, r2}, zs, zl);
    case Pad::kL:
      return ladder_ratios<2>({false, true}, {r1, r2}, zs, zl);
    case Pad::kH:
      return ladder_ratios<5>({false, false, true, false, false}, {r1, r1, r3, r2, r2}, zs, zl);
    case Pad::kO:
      return ladder_ratios<4>({true, false, false, true}, {r1, r3, r3, r2}, zs, zl);
    case Pad::kU:
      if (!equal_impedances) return ladder_ratios<3>({false, false, true}, {r1, r3, r2}, zs, zl);
      break;
    case Pad::kBridgedT:
    case Pad::kBridgedH:
      break;
  }
  const Ladder ladder = ladder_of(pad, r, equal_impedances);
  return analyse_parts({ladder.parts.data(), ladder.size}, source_ohms, load_ohms, false);
}

}  // namespace padcalc
