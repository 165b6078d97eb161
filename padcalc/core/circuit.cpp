#include "padcalc/core/circuit.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

#include "padcalc/core/netlist.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

// One arm of a ladder seen from the side away from z: a series arm adds, a shunt arm goes in
// parallel, and a 0-ohm shunt makes it 0.
inline double arm_into(bool shunt, double ohms, double z) {
  if (!shunt) return z + ohms;
  if (ohms == 0.0) return 0.0;
  return z * ohms / (z + ohms);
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

// The ratios and impedances of a ladder: the same steps and roundings as the solution of its
// netlist (netlist.h), without the shares.
template <unsigned kShunts, std::size_t N>
Solution arm_ratios(const Arms<kShunts, N>& a, double source_ohms, double load_ohms) {
  Solution b;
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

// Calls f with the arms of ladder pad P built from R1 to R3, its parts in the order of its
// topology.
template <Pad P, typename F>
auto with_arms_of(const std::array<double, 3>& r, F&& f) {
  constexpr std::span<const PartSpec> parts = topology(P).parts;
  Arms<shunt_mask(P), parts.size()> arms{};
  for (std::size_t k = 0; k < parts.size(); ++k) arms.ohms[k] = r[parts[k].value];
  return f(arms);
}

// Calls f with the arms of the pad built from R1 to R3; a pad that is no ladder (the U pad
// between equal impedances, the bridged pads) as no arms, the empty netlist of a straight
// connection.
template <typename F>
auto with_arms(Pad pad, const std::array<double, 3>& r, bool equal_impedances, F&& f) {
  switch (pad) {
    case Pad::kT:
      return with_arms_of<Pad::kT>(r, f);
    case Pad::kPi:
      return with_arms_of<Pad::kPi>(r, f);
    case Pad::kL:
      return with_arms_of<Pad::kL>(r, f);
    case Pad::kH:
      return with_arms_of<Pad::kH>(r, f);
    case Pad::kO:
      return with_arms_of<Pad::kO>(r, f);
    case Pad::kU:
      if (!equal_impedances) return with_arms_of<Pad::kU>(r, f);
      break;
    case Pad::kRSeries:
      return with_arms_of<Pad::kRSeries>(r, f);
    case Pad::kRShunt:
      return with_arms_of<Pad::kRShunt>(r, f);
    case Pad::kBridgedT:
    case Pad::kBridgedH:
      break;
  }
  return f(Arms<0, 0>{});
}

}  // namespace

const char* pad_name(Pad pad) {
  constexpr const char* kNames[] = {"T", "PI", "L", "H", "O", "U", "BT", "BH", "RSERIES", "RSHUNT"};
  return kNames[static_cast<int>(pad)];
}

Solution ladder_ratios(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                       double source_ohms, double load_ohms) {
  return with_arms(pad, r, equal_impedances,
                   [&](const auto& arms) { return arm_ratios(arms, source_ohms, load_ohms); });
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
