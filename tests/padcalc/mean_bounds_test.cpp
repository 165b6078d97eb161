// The bounds on a mean over a box of part values: the power loss of bridged pads, solved by the
// tests' own nodal solver, against a search for its extremes inside the box.
#include "padcalc/core/mean_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <span>
#include <vector>

#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/core/tolerance.h"

namespace {

// A pad's circuit whose branches take the values of a point, fed from source_ohms and loaded
// by load_ohms.
struct Bench {
  nodal::Circuit circuit;
  double source_ohms;
  double load_ohms;

  // The voltage and current losses in dB at the point.
  padcalc::FigurePair losses(std::span<const double> ohms) const {
    nodal::Circuit c = circuit;
    for (std::size_t k = 0; k < c.branches.size(); ++k) c.branches[k].ohms = ohms[k];
    const nodal::Nodal n = nodal::evaluate(c, source_ohms, load_ohms);
    return {20.0 * std::log10(n.v_in / n.v_load), 20.0 * std::log10(1.0 / n.i_load)};
  }
  double power_loss_db(std::span<const double> ohms) const {
    const padcalc::FigurePair f = losses(ohms);
    return (f.first + f.second) / 2.0;
  }
};

struct Extremes {
  double min, max;
};

// The lowest and highest power loss found inside the box: random points, then a pattern
// search from the best of them with a shrinking step, clamped to the box.
Extremes searched(const Bench& bench, const std::vector<double>& low,
                  const std::vector<double>& high, std::mt19937& rng, int random_points = 3000) {
  const std::size_t n = low.size();
  Extremes found{INFINITY, -INFINITY};
  for (const double sign : {1.0, -1.0}) {
    std::vector<double> best(n), x(n);
    double best_value = -INFINITY;
    const std::size_t corners = std::size_t{1} << n;
    for (std::size_t i = 0; i < static_cast<std::size_t>(random_points) + corners; ++i) {
      for (std::size_t k = 0; k < n; ++k)  // the corners first
        x[k] = i < (std::size_t{1} << n)
                   ? ((i >> k) & 1 ? high[k] : low[k])
                   : std::uniform_real_distribution<double>(low[k], high[k])(rng);
      const double v = sign * bench.power_loss_db(x);
      if (v > best_value) best_value = v, best = x;
    }
    for (double step = 0.25; step > 1e-7; step /= 2.0) {
      bool moved = true;
      while (moved) {
        moved = false;
        for (std::size_t k = 0; k < n; ++k)
          for (const double dir : {1.0, -1.0}) {
            x = best;
            x[k] = std::clamp(x[k] + dir * step * (high[k] - low[k]), low[k], high[k]);
            const double v = sign * bench.power_loss_db(x);
            if (v > best_value) best_value = v, best = x, moved = true;
          }
      }
    }
    if (sign > 0)
      found.max = best_value;
    else
      found.min = -best_value;
  }
  return found;
}

// A range from min to max holds the extremes found, and lies within 2 % of their width of them.
void expect_holds_and_is_tight(double min, double max, const Extremes& s) {
  const double width = s.max - s.min;
  const double slack = 1e-9 * std::max(1.0, std::fabs(s.max));
  EXPECT_LE(min, s.min + slack);
  EXPECT_GE(max, s.max - slack);
  EXPECT_LE(s.min - min, 0.02 * width + slack) << "min " << min << " found " << s.min;
  EXPECT_LE(max - s.max, 0.02 * width + slack) << "max " << max << " found " << s.max;
}

// The bounds hold everything the search finds, and lie within 2 % of its width of it.
void expect_tight_bounds(const Bench& bench, const std::vector<double>& ohms, double tolerance_pct,
                         std::mt19937& rng) {
  std::vector<double> low, high;
  for (double r : ohms) {
    low.push_back(r * (1.0 - tolerance_pct / 100.0));
    high.push_back(r * (1.0 + tolerance_pct / 100.0));
  }
  const padcalc::MeanBounds b =
      padcalc::mean_bounds(low, high, [&](std::span<const double> x) { return bench.losses(x); });
  expect_holds_and_is_tight(b.min, b.max, searched(bench, low, high, rng));
}

// The bridged-T of 131.1 ohms and 38.15 dB built from E6 values, +-50 %: at R1 = 150, R2 = 75,
// R3 = 0.75, R4 = 15000 (R1 inside its range) the power loss is 43.404 dB, above every corner.
TEST(MeanBounds, HoldTheInnerPeakOfABridgedPad) {
  const Bench bench{nodal::bridged_pad(false, {150, 150, 1.5, 10000}), 131.1, 131.1};
  std::vector<double> low{75, 75, 0.75, 5000}, high{225, 225, 2.25, 15000};
  const padcalc::MeanBounds b =
      padcalc::mean_bounds(low, high, [&](std::span<const double> x) { return bench.losses(x); });
  const std::array<double, 4> inner{150, 75, 0.75, 15000};
  EXPECT_NEAR(bench.power_loss_db(inner), 43.404, 0.0005);
  EXPECT_GE(b.max, bench.power_loss_db(inner));
  std::mt19937 rng(7);
  expect_tight_bounds(bench, {150, 150, 1.5, 10000}, 50.0, rng);
}

// Random bridged-T and bridged-H pads of every loss, their values off the exact ones as a
// series would round them, at tolerances from 1 % to 50 %.
TEST(MeanBounds, HoldAndAreTightForRandomBridgedPads) {
  std::mt19937 rng(2026);
  for (int i = 0; i < 24; ++i) {
    const bool balanced = i % 3 == 2;
    const double z0 = std::pow(10.0, std::uniform_real_distribution<double>(0.0, 4.0)(rng));
    const double k = std::pow(10.0, std::uniform_real_distribution<double>(0.5, 60.0)(rng) / 20.0);
    std::uniform_real_distribution<double> off(0.8, 1.25);
    const double split = balanced ? 0.5 : 1.0;
    const std::array<double, 4> r{split * z0 * off(rng), split * z0 * off(rng),
                                  z0 / (k - 1.0) * off(rng), split * z0 * (k - 1.0) * off(rng)};
    const Bench bench{nodal::bridged_pad(balanced, r), z0, z0};
    std::vector<double> ohms;
    for (const nodal::Branch& br : bench.circuit.branches) ohms.push_back(br.ohms);
    const double tolerance_pct = std::array{1.0, 5.0, 10.0, 20.0, 50.0}[i % 5];
    SCOPED_TRACE(testing::Message()
                 << "pad " << i << " z0 " << z0 << " K " << k << " tol " << tolerance_pct);
    expect_tight_bounds(bench, ohms, tolerance_pct, rng);
  }
}

// The search asks for no point twice (the boxes share corners with their neighbours, not only
// with the box they were cut from), and corners given are not asked for at all: the bounds are
// the same to the bit either way. A bridged-H pad (7 resistors) and a bridged-T (4).
TEST(MeanBounds, NoPointSolvedTwiceAndTheCornersGivenNotAgain) {
  for (const bool balanced : {true, false}) {
    const double split = balanced ? 0.5 : 1.0;
    const Bench bench{nodal::bridged_pad(balanced, {split * 620, split * 560, 270, split * 1300}),
                      600, 600};
    std::vector<double> low, high;
    for (const nodal::Branch& br : bench.circuit.branches) {
      low.push_back(br.ohms * 0.99);
      high.push_back(br.ohms * 1.01);
    }
    std::set<std::vector<double>> asked;
    bool again = false;
    const auto losses = [&](std::span<const double> x) {
      again = again || !asked.insert({x.begin(), x.end()}).second;
      return bench.losses(x);
    };
    const padcalc::MeanBounds plain = padcalc::mean_bounds(low, high, losses);
    EXPECT_FALSE(again);
    EXPECT_EQ(plain.solved, asked.size());
    EXPECT_GT(plain.evaluations, plain.solved);  // the corners the boxes share
    std::vector<padcalc::FigurePair> corners;
    std::vector<double> x(low.size());
    for (std::size_t mask = 0; mask < (std::size_t{1} << low.size()); ++mask) {
      for (std::size_t k = 0; k < low.size(); ++k) x[k] = (mask >> k) & 1 ? high[k] : low[k];
      corners.push_back(bench.losses(x));
    }
    const padcalc::MeanBounds given = padcalc::mean_bounds(low, high, losses, {}, corners);
    EXPECT_EQ(given.min, plain.min);
    EXPECT_EQ(given.max, plain.max);
    EXPECT_EQ(given.evaluations, plain.evaluations);
    EXPECT_EQ(given.solved, plain.solved - corners.size());
  }
}

// The spread that a report gives of its pads' power loss holds every value a search inside
// the box of part values finds, and is within 2 % of its width of the extremes found: every
// pad of random designs, most between equal impedances (where the bridged pads are), at
// tolerances from 1 % to 50 %, each pad solved by the tests' own solver.
TEST(ToleranceSpread, PowerLossRangeHoldsWhatPartsWithinTheToleranceGive) {
  std::mt19937 rng(1231);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int design = 0; design < 10; ++design) {
    padcalc::Request q;
    q.zout_ohms = std::round(std::pow(10.0, 0.5 + 3.0 * unit(rng)));
    q.zin_ohms = design % 4 == 3 ? std::round(q.zout_ohms * (1.0 + 4.0 * unit(rng))) : q.zout_ohms;
    q.loss_db = std::round(10.0 * (25.0 + 30.0 * unit(rng))) / 10.0;
    q.series = static_cast<padcalc::Series>(rng() % 6);
    q.tolerance_pct = std::array{1.0, 5.0, 20.0, 50.0}[design % 4];
    const padcalc::Report rep = padcalc::make_report(q);
    for (const padcalc::PadReport& p : rep.pads) {
      if (!p.spread || !std::isfinite(p.built.power_loss_db) ||
          p.status == padcalc::PadStatus::kNoPad)
        continue;
      SCOPED_TRACE(testing::Message() << padcalc::pad_name(p.pad) << " design " << design);
      const Bench bench{padcalc_test::drawn_pad(p.pad, p.standard_ohms), q.zin_ohms, q.zout_ohms};
      std::vector<double> low, high;  // a wire stays a wire
      for (const nodal::Branch& branch : bench.circuit.branches) {
        low.push_back(branch.ohms * (1.0 - *q.tolerance_pct / 100.0));
        high.push_back(branch.ohms * (1.0 + *q.tolerance_pct / 100.0));
      }
      expect_holds_and_is_tight(p.spread->power_loss_db.min, p.spread->power_loss_db.max,
                                searched(bench, low, high, rng, 300));
    }
  }
}

}  // namespace

// The spread's power-loss range against the tests' own drawing of each pad, solved by their own
// solver: it holds every value a search inside the box finds (the corners, random points, a
// pattern search from the best) and lies within 1e-6 dB of them at each end. The bridged pads
// (bounded from their star equivalent) and the ladders, their values off the exact ones.
TEST(ToleranceSpread, PowerLossRangeHoldsAndIsTightAgainstTheDrawnPad) {
  struct Case {
    padcalc::Pad pad;
    std::array<double, 4> ohms;  // R1 to R4 (R4 the bridge)
    double z_source_ohms, z_load_ohms, tolerance_pct;
  };
  using padcalc::Pad;
  constexpr Case kCases[] = {
      {Pad::kBridgedH, {300, 300, 68, 2700}, 600, 600, 1.0},
      {Pad::kBridgedT, {600, 600, 68, 5600}, 600, 600, 1.0},
      {Pad::kBridgedH, {27, 24, 1.2, 1200}, 50, 50, 1.0},
      {Pad::kBridgedT, {47, 51, 2.2, 1100}, 50, 50, 5.0},
      {Pad::kBridgedH, {4700, 5100, 1000, 22000}, 10000, 10000, 5.0},
      {Pad::kBridgedT, {150, 150, 1.5, 10000}, 131.1, 131.1, 20.0},
      {Pad::kBridgedH, {68, 82, 15, 330}, 150, 150, 20.0},
      {Pad::kT, {510, 120, 68, 0}, 600, 150, 1.0},
      {Pad::kPi, {680, 180, 2700, 0}, 600, 150, 5.0},
      {Pad::kH, {240, 51, 33, 0}, 600, 150, 1.0},
  };
  std::mt19937 rng(2511);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << padcalc::pad_name(c.pad) << " " << c.ohms[0] << " " << c.tolerance_pct << " %");
    const padcalc::Netlist pad = padcalc::pad_netlist(padcalc::PadValues{c.pad, c.ohms, false});
    const padcalc::PadSpread s =
        padcalc::tolerance_spread(pad, c.z_source_ohms, c.z_load_ohms, c.tolerance_pct);
    const Bench bench{padcalc_test::drawn_pad(c.pad, c.ohms), c.z_source_ohms, c.z_load_ohms};
    std::vector<double> low, high;
    for (const nodal::Branch& branch : bench.circuit.branches) {
      low.push_back(branch.ohms * (1.0 - c.tolerance_pct / 100.0));
      high.push_back(branch.ohms * (1.0 + c.tolerance_pct / 100.0));
    }
    const Extremes found = searched(bench, low, high, rng, 2000);
    const double slack = 1e-9 * std::max(1.0, std::fabs(found.max));
    EXPECT_LE(s.power_loss_db.min, found.min + slack);
    EXPECT_GE(s.power_loss_db.max, found.max - slack);
    EXPECT_LE(found.min - s.power_loss_db.min, 1e-6) << "min " << s.power_loss_db.min;
    EXPECT_LE(s.power_loss_db.max - found.max, 1e-6) << "max " << s.power_loss_db.max;
  }
}
