#include "padcalc/core/circuit.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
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

// A ladder pad's arms, from the input: their ohms, and as a constant which of them lie across
// the line (bit k of kShunts for arm k), so that the steps below carry no test of it.
template <unsigned kShunts, std::size_t N>
struct Arms {
  std::array<double, N> ohms;
  static constexpr bool shunt(std::size_t k) { return ((kShunts >> k) & 1u) != 0; }
};

// Calls f(std::integral_constant<std::size_t, k>{}) for k from 0 to N - 1, in order and
// unrolled: with k a constant, each arm's test of whether it is a shunt goes at compile time.
template <std::size_t N, typename F>
void for_each_arm(F&& f) {
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (f(std::integral_constant<std::size_t, K>{}), ...);
  }
  (std::make_index_sequence<N>{});
}

// The impedance at the input of the arms, the output loaded by load_ohms.
template <unsigned kShunts, std::size_t N>
inline double zin_of(const Arms<kShunts, N>& a, double load_ohms) {
  double z = load_ohms;
  for_each_arm<N>([&](auto j) {
    constexpr std::size_t k = N - 1 - j;  // from the far end back
    z = arm_into(a.shunt(k), a.ohms[k], z);
  });
  return z;
}

// The impedance at the output of the arms, the input terminated by source_ohms.
template <unsigned kShunts, std::size_t N>
inline double zout_of(const Arms<kShunts, N>& a, double source_ohms) {
  double z = source_ohms;
  for_each_arm<N>([&](auto k) { z = arm_into(a.shunt(k), a.ohms[k], z); });
  return z;
}

// The ratios and impedances of a ladder: the same steps and roundings as analyse_parts without
// shares, for the many candidates of a pick.
template <unsigned kShunts, std::size_t N>
Behaviour ladder_ratios(const Arms<kShunts, N>& a, double source_ohms, double load_ohms) {
  Behaviour b;
  b.presented_zin_ohms = zin_of(a, load_ohms);
  b.presented_zout_ohms = zout_of(a, source_ohms);
  // The first short seen from the input: the arms beyond it carry nothing.
  std::size_t end = N;
  for_each_arm<N>([&](auto k) {
    if (a.shunt(k) && !b.shorted && a.ohms[k] == 0.0) {
      end = k;
      b.shorted = true;
    }
  });
  double v = b.shorted ? 0.0 : 1.0;
  double i = b.shorted ? 1.0 : 1.0 / load_ohms;
  const double load_power = b.shorted ? 0.0 : v * i;
  for_each_arm<N>([&](auto j) {
    constexpr std::size_t k = N - 1 - j;  // from the load back to the input
    if (k >= end) return;
    if (a.shunt(k)) {
      i += v / a.ohms[k];
    } else {
      v += i * a.ohms[k];
    }
  });
  const double input_power = v * i;
  b.load_share =
      input_power > 0.0 ? load_power / input_power : std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  b.power_ratio = b.shorted ? kInfinite : input_power / load_power;
  b.voltage_ratio = b.shorted ? kInfinite : v;
  b.current_ratio = b.shorted ? kInfinite : i * load_ohms;
  return b;
}

// Calls f with the arms of the pad built from R1 to R3, in the order ladder_of lists them;
// a pad that is no ladder (the U pad between equal impedances, the bridged pads) as no arms,
// the empty network analyse_parts sees for it.
template <typename F>
auto with_arms(Pad pad, const std::array<double, 3>& r, bool equal_impedances, F&& f) {
  const double r1 = r[0], r2 = r[1], r3 = r[2];
  switch (pad) {
    case Pad::kT:
      return f(Arms<0b010, 3>{{r1, r3, r2}});
    case Pad::kPi:
      return f(Arms<0b101, 3>{{r1, r3, r2}});
    case Pad::kL:
      return f(Arms<0b10, 2>{{r1, r2}});
    case Pad::kH:
      return f(Arms<0b00100, 5>{{r1, r1, r3, r2, r2}});
    case Pad::kO:
      return f(Arms<0b1001, 4>{{r1, r3, r3, r2}});
    case Pad::kU:
      if (!equal_impedances) return f(Arms<0b100, 3>{{r1, r3, r2}});
      break;
    case Pad::kBridgedT:
    case Pad::kBridgedH:
      break;
  }
  return f(Arms<0, 0>{});
}

}  // namespace

const char* pad_name(Pad pad) {
  constexpr const char* kNames[] = {"T", "PI", "L", "H", "O", "U", "BT", "BH"};
  return kNames[static_cast<int>(pad)];
}

std::vector<Resistor> pad_network(Pad pad, const std::array<double, 3>& r, bool equal_impedances) {
  std::vector<Resistor> network;
  pad_network(pad, r, equal_impedances, network);
  return network;
}

void pad_network(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                 std::vector<Resistor>& network) {
  const Ladder ladder = ladder_of(pad, r, equal_impedances);
  network.assign(ladder.parts.begin(),
                 ladder.parts.begin() + static_cast<std::ptrdiff_t>(ladder.size));
}

Behaviour analyse(const std::vector<Resistor>& network, double source_ohms, double load_ohms) {
  return analyse_parts(network, source_ohms, load_ohms, true);
}

Behaviour analyse_ratios(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                         double source_ohms, double load_ohms) {
  return with_arms(pad, r, equal_impedances,
                   [&](const auto& arms) { return ladder_ratios(arms, source_ohms, load_ohms); });
}

double presented_zin_ohms(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                          double load_ohms) {
  return with_arms(pad, r, equal_impedances,
                   [&](const auto& arms) { return zin_of(arms, load_ohms); });
}

double presented_zout_ohms(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                           double source_ohms) {
  return with_arms(pad, r, equal_impedances,
                   [&](const auto& arms) { return zout_of(arms, source_ohms); });
}

}  // namespace padcalc
