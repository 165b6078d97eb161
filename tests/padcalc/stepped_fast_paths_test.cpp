// The stepped attenuators' fast paths beside their plain twins: a volume control position's
// level in closed form against the netlist of that position solved, a series string's against
// the netlist of the whole string, and a switched attenuator's loss from its sections' chain
// matrices against the netlist of the setting. A control's netlist is solved in quadruple
// precision, so its divider agrees within a few units in the last place however far apart the
// values lie; a cascade's netlist in double loses digits as they spread (the chain matrices
// keep them), so its bound grows with the spread: each checked over the edges of its domain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "padcalc/core/pad.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stepped_cascade.h"
#include "padcalc/core/stepped_model.h"
#include "padcalc/core/stepped_netlists.h"

namespace {

using padcalc::Pad;
using padcalc::stepped_model::level_of;
using padcalc::stepped_model::level_of_netlist;

constexpr double kOpen = std::numeric_limits<double>::infinity();

// How many doubles apart two figures are, in units of the last place of the larger (and of 1
// at least: a loss near 0 dB is the difference of two figures near 1).
double ulps_apart(double a, double b, double least = 0.0) {
  if (a == b) return 0.0;
  const double larger = std::max({std::fabs(a), std::fabs(b), least});
  return std::fabs(a - b) / (std::nextafter(larger, kOpen) - larger);
}

// What a cascade's two ways may differ by: a few units for each of the circuit's parts, and
// more as the resistances (every one of the circuit, its source's and its load's) spread, the
// largest over the smallest.
double allowed_ulps(const std::vector<double>& ohms, std::size_t parts) {
  double least = kOpen, most = 0.0;
  for (double v : ohms)
    if (v > 0.0 && std::isfinite(v)) {
      least = std::min(least, v);
      most = std::max(most, v);
    }
  return 4.0 * static_cast<double>(parts) * (1.0 + (most > 0.0 ? most / least : 1.0));
}

// A position's divider, as the picks of the ladder and the shunt control take it: the edges of
// every value (a wire, the smallest part allowed, the largest control, an open shunt, the
// mute's short to ground, no source, no load) and random values over nine decades.
TEST(SteppedFastPath, PositionLevelIsItsNetlists) {
  const double parts[] = {0.0, 0.01, 0.47, 1.0, 330.0, 4700.0, 1.0e5, 1.0e7, kOpen};
  const double sources[] = {0.0, 0.01, 600.0, 1.0e7};
  const std::optional<double> loads[] = {std::nullopt, 1.0, 10000.0, 1.0e7};
  const auto check = [](double upper, double lower, double source, std::optional<double> load) {
    const double fast = level_of(upper, lower, source, load);
    const double plain = level_of_netlist(upper, lower, source, load);
    // The divider's few roundings against the netlist solved in quadruple precision and
    // rounded once, however far apart the resistances lie.
    EXPECT_LE(ulps_apart(fast, plain), 6.0)
        << "upper " << upper << " lower " << lower << " source " << source << " load "
        << load.value_or(kOpen) << ": " << fast << " against " << plain;
    if (lower == 0.0) {  // the mute
      EXPECT_EQ(fast, 0.0);
      EXPECT_EQ(plain, 0.0);
    }
    if (std::isinf(lower) && !load) {  // nothing draws a current
      EXPECT_EQ(fast, 1.0);
      EXPECT_EQ(plain, 1.0);
    }
  };
  // Every position has a part (its upper one along the line, or its lower one across it).
  for (double upper : parts)
    for (double lower : parts)
      for (double source : sources)
        for (std::optional<double> load : loads)
          if (std::isfinite(upper) && upper + lower > 0.0) check(upper, lower, source, load);
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> decades(-2.0, 7.0);
  const auto value = [&] { return std::pow(10.0, decades(rng)); };
  for (int i = 0; i < 2000; ++i) {
    const double upper = i % 7 == 0 ? 0.0 : value(), lower = i % 11 == 0 ? kOpen : value();
    const double source = i % 2 == 0 ? 0.0 : value();
    check(upper, lower, source, i % 3 == 0 ? std::nullopt : std::optional<double>(value()));
  }
}

// A series string: the divider of its resistors above and below the wiper against the netlist
// of the whole string with the wiper on each tap and on the mute's lug.
TEST(SteppedFastPath, StringLevelIsItsNetlists) {
  std::mt19937 rng(42);
  for (int i = 0; i < 200; ++i) {
    const std::size_t n = 2 + rng() % 23;
    const double spread_decades = 1.0 + static_cast<double>(rng() % 4);
    std::uniform_real_distribution<double> decades(0.0, spread_decades);
    padcalc::SteppedDesign d;
    d.request.kind = padcalc::SteppedKind::kSeries;
    std::vector<double> values;
    for (std::size_t k = 0; k < n; ++k) {
      values.push_back(std::pow(10.0, decades(rng)) * (i % 2 == 0 ? 1.0 : 1000.0));
      d.resistors.push_back({values.back(), values.back(), std::nullopt});
    }
    d.positions.resize(n + 1);  // the mute's lug the last
    const double source_ohms = i % 3 == 0 ? 0.0 : values[0];
    const std::optional<double> load_ohms =
        i % 4 == 0 ? std::nullopt : std::optional<double>(values[n - 1] * 10.0);
    const padcalc::ControlCircuit circuit = padcalc::control_circuit(d);
    double above = 0.0;
    for (std::size_t p = 1; p <= n + 1; ++p) {
      double below = 0.0;
      for (std::size_t k = p - 1; k < n; ++k) below += values[k];
      const double fast = level_of(above, below, source_ohms, load_ohms);
      const double plain = padcalc::measure_netlist(padcalc::control_netlist(circuit, p, false),
                                                    source_ohms, load_ohms)
                               .level;
      // The string's sums add a rounding for each resistor.
      EXPECT_LE(ulps_apart(fast, plain), 2.0 * static_cast<double>(n + 3))
          << "string " << i << " position " << p << ": " << fast << " against " << plain;
      if (p <= n) above += values[p - 1];
    }
  }
}

// A switched attenuator: every setting of cascades of one to six T, PI and bridged-T sections
// between impedances from 1 ohm to 10 Mohms, their values within one to four decades of the
// impedance; a T or PI section whose part across the line is a short passes nothing either
// way.
TEST(SteppedFastPath, SettingLossIsItsNetlists) {
  std::mt19937 rng(43);
  const Pad pads[] = {Pad::kT, Pad::kPi, Pad::kBridgedT};
  for (int i = 0; i < 240; ++i) {
    const Pad pad = pads[i % 3];
    const double z_ohms = std::pow(10.0, 7.0 * std::uniform_real_distribution<double>(0, 1)(rng));
    const double spread_decades = 1.0 + static_cast<double>(i / 3 % 4);
    std::uniform_real_distribution<double> decades(-spread_decades / 2, spread_decades / 2);
    const std::size_t n = 1 + static_cast<std::size_t>(i) % 6;
    std::vector<std::array<double, 4>> ohms(n);
    std::vector<double> all{z_ohms};
    for (std::array<double, 4>& section : ohms) {
      for (double& v : section) v = z_ohms * std::pow(10.0, decades(rng));
      if (pad != Pad::kBridgedT) section[3] = std::numeric_limits<double>::quiet_NaN();
      all.insert(all.end(), section.begin(), section.end());
    }
    const bool short_across = i % 10 == 9 && pad != Pad::kBridgedT;  // its bridge passes
    if (short_across) ohms[0][pad == Pad::kPi ? 0 : 2] = 0.0;
    const std::vector<double> fast_db = padcalc::setting_losses_db(pad, ohms, z_ohms);
    const std::vector<double> plain_db = padcalc::setting_losses_db_netlist(pad, ohms, z_ohms);
    ASSERT_EQ(fast_db.size(), std::size_t{1} << n);
    ASSERT_EQ(plain_db.size(), fast_db.size());
    for (std::size_t s = 0; s < fast_db.size(); ++s) {
      const double fast = fast_db[s], plain = plain_db[s];
      SCOPED_TRACE("cascade " + std::to_string(i) + " setting " + std::to_string(s));
      if (short_across && (s & 1u) != 0) {
        EXPECT_FALSE(std::isfinite(fast));
        EXPECT_FALSE(std::isfinite(plain));
        continue;
      }
      EXPECT_LE(ulps_apart(fast, plain, 1.0), allowed_ulps(all, all.size() - 1))
          << fast << " against " << plain;
    }
  }
}

}  // namespace
