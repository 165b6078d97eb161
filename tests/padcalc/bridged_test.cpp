// The bridged-T and bridged-H pads: their exact values give the loss and the impedances asked
// for, and padcalc's nodal analysis of any built pad agrees with the tests' own solver
// (nodal.h), run on each pad as drawn here.
#include "padcalc/core/bridged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "nodal.h"
#include "padcalc/core/figures.h"
#include "padcalc/core/pick.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/input/options.h"
#include "padcalc/text/numbers.h"

namespace {

using padcalc::Pad;

// Each pad as drawn, from its R1 to R4.
nodal::Circuit drawn(Pad pad, const std::array<double, 4>& r) {
  return nodal::bridged_pad(pad == Pad::kBridgedH, r);
}

struct Figures {
  double z_in, z_out, power_ratio, voltage_ratio, current_ratio, load_share;
  std::vector<double> share;  // in the drawn order
};

// The drawn pad between z_source and z_load, as the solver gives it.
Figures measure(const nodal::Circuit& d, double z_source, double z_load) {
  const nodal::Nodal n = nodal::evaluate(d, z_source, z_load);
  Figures fig{};
  fig.z_in = n.zin_ohms;
  fig.z_out = n.zout_ohms;
  fig.power_ratio = n.p_in / n.p_load;
  fig.voltage_ratio = n.v_in / n.v_load;
  fig.current_ratio = 1.0 / n.i_load;  // 1 A in
  fig.load_share = n.p_load / n.p_in;
  for (const nodal::Branch& b : d.branches) fig.share.push_back(n.p.at(b.name) / n.p_in);
  return fig;
}

// padcalc's share of the resistor with this name.
double share_of(const padcalc::Netlist& net, const padcalc::Solution& b, const std::string& name) {
  for (std::size_t k = 0; k < net.parts.size(); ++k)
    if (net.parts[k].name == name) return b.share[k];
  ADD_FAILURE() << "no resistor " << name;
  return 0.0;
}

void expect_near_rel(double actual, double expected, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::fabs(expected)) << what;
}

// padcalc's figures of the pad built from r equal the drawn circuit's.
void expect_matches(Pad pad, const std::array<double, 4>& r, double z0, const std::string& what) {
  const padcalc::Netlist net = padcalc::pad_netlist({pad, r});
  const padcalc::Solution got = padcalc::solve_nodes(net, z0, z0);
  const nodal::Circuit d = drawn(pad, r);
  const Figures want = measure(d, z0, z0);
  constexpr double kRel = 1e-12;
  expect_near_rel(got.presented_zin_ohms, want.z_in, kRel, what + " z_in");
  expect_near_rel(got.presented_zout_ohms, want.z_out, kRel, what + " z_out");
  expect_near_rel(got.power_ratio, want.power_ratio, kRel, what + " power");
  expect_near_rel(got.voltage_ratio, want.voltage_ratio, kRel, what + " voltage");
  expect_near_rel(got.current_ratio, want.current_ratio, kRel, what + " current");
  expect_near_rel(got.load_share, want.load_share, kRel, what + " load share");
  ASSERT_EQ(net.parts.size(), d.branches.size()) << what;
  for (std::size_t k = 0; k < d.branches.size(); ++k)
    EXPECT_NEAR(share_of(net, got, d.branches[k].name), want.share[k], 1e-12)
        << what << " " << d.branches[k].name;
}

std::string describe(Pad pad, double z0, double loss) {
  return std::string(padcalc::pad_name(pad)) + " " + std::to_string(z0) + " ohms " +
         std::to_string(loss) + " dB";
}

// The exact values make a pad matched at both ends with the loss asked for, in power, voltage
// and current alike, by both analyses; the same pads built from E12 values agree between them.
TEST(BridgedPads, ExactValuesMeetTheTargetAndBuiltPadsMatchTheSolver) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> log_z(0.0, 4.0), loss_db(0.5, 60.0);
  for (int i = 0; i < 300; ++i) {
    const double z0 = std::pow(10.0, log_z(rng)), loss = loss_db(rng);
    for (Pad pad : padcalc::kBridgedPads) {
      const std::string what = describe(pad, z0, loss);
      const std::array<double, 4> r = padcalc::bridged_exact(pad, z0, std::pow(10.0, loss / 20.0));
      const Figures f = measure(drawn(pad, r), z0, z0);
      EXPECT_NEAR(f.z_in, z0, 1e-9 * z0) << what;
      EXPECT_NEAR(f.z_out, z0, 1e-9 * z0) << what;
      EXPECT_NEAR(10.0 * std::log10(f.power_ratio), loss, 1e-9) << what;
      EXPECT_NEAR(20.0 * std::log10(f.voltage_ratio), loss, 1e-9) << what;
      EXPECT_NEAR(20.0 * std::log10(f.current_ratio), loss, 1e-9) << what;
      expect_matches(pad, r, z0, what + " exact");

      std::array<double, 4> built{};
      for (int k = 0; k < 4; ++k)
        built[k] = padcalc::nearest_in_series(r[k], padcalc::Series::kE12);
      expect_matches(pad, built, z0, what + " E12");
    }
  }
}

// 0-ohm parts join their nodes: a wire for a bridge or an arm, a short for the shunt; a
// bridged-T whose shunt is a short still feeds the load through its bridge; one whose input
// arm and shunt are both wires shorts its input.
TEST(BridgedPads, ZeroOhmPartsJoinTheirNodes) {
  struct Case {
    Pad pad;
    std::array<double, 4> r;
  };
  const Case kCases[] = {
      {Pad::kBridgedT, {600, 600, 0, 5400}}, {Pad::kBridgedT, {600, 600, 60, 0}},
      {Pad::kBridgedT, {0, 600, 60, 5400}},  {Pad::kBridgedH, {300, 300, 0, 2700}},
      {Pad::kBridgedH, {0, 300, 60, 2700}},  {Pad::kBridgedH, {300, 0, 60, 0}},
  };
  for (const Case& c : kCases) {
    const std::string what = std::string(padcalc::pad_name(c.pad)) + " R3 " +
                             std::to_string(c.r[2]) + " R4 " + std::to_string(c.r[3]);
    expect_matches(c.pad, c.r, 600.0, what);
    EXPECT_FALSE(padcalc::solve_nodes(padcalc::pad_netlist({c.pad, c.r}), 600, 600).shorted)
        << what;
  }
  const padcalc::Netlist net = padcalc::pad_netlist({Pad::kBridgedT, {0.0, 600.0, 0.0, 5400.0}});
  const padcalc::Solution b = padcalc::solve_nodes(net, 600, 600);
  EXPECT_TRUE(b.shorted);
  EXPECT_EQ(b.presented_zin_ohms, 0.0);
  EXPECT_TRUE(std::isinf(b.power_ratio));
  EXPECT_TRUE(std::isnan(b.share[0]));
  EXPECT_NEAR(b.presented_zout_ohms, 5400.0 * 600.0 / 6000.0, 1e-9);
}

// The report's bridged pads, after the six, built from series values: their figures and powers
// as the drawn circuit gives them, for every type and series.
TEST(BridgedPads, ReportedFiguresMatchTheSolver) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> log_z(0.0, 4.0), loss_db(0.5, 60.0);
  const char* types[] = {"power", "voltage", "current", "volt-current"};
  const char* series[] = {"E6", "E12", "E24", "E48", "E96", "E192"};
  for (int i = 0; i < 60; ++i) {
    const std::string z = padcalc::plain_number(std::round(std::pow(10.0, log_z(rng))));
    const std::string loss = padcalc::plain_number(std::round(loss_db(rng) * 10.0) / 10.0);
    const padcalc::ParsedArgs parsed =
        padcalc::parse_args({"--zin", z, "--zout", z, "--loss", loss, "--type", types[i % 4],
                             "--series", series[i % 6], "--level", "10"});
    ASSERT_EQ(parsed.action, padcalc::ParsedArgs::Action::kRun) << parsed.error;
    const padcalc::Report rep = padcalc::make_report(parsed.request);
    ASSERT_EQ(rep.pads.size(), 8u);
    for (std::size_t k = 0; k < 2; ++k) {
      const padcalc::PadReport& p = rep.pads[6 + k];
      ASSERT_EQ(p.pad, padcalc::kBridgedPads[k]);
      const std::string what = std::string(padcalc::pad_name(p.pad)) + " " + z + " ohms " + loss +
                               " dB " + types[i % 4] + " " + series[i % 6];
      if (p.status == padcalc::PadStatus::kNotBuildable) continue;
      const std::array<double, 4>& r = p.standard_ohms;
      const double z0 = parsed.request.zin_ohms;
      const Figures want = measure(drawn(p.pad, r), z0, z0);
      EXPECT_NEAR(p.built.power_loss_db, 10.0 * std::log10(want.power_ratio), 1e-9) << what;
      EXPECT_NEAR(p.built.voltage_loss_db, 20.0 * std::log10(want.voltage_ratio), 1e-9) << what;
      EXPECT_NEAR(p.built.current_loss_db, 20.0 * std::log10(want.current_ratio), 1e-9) << what;
      expect_near_rel(p.built.presented_zin_ohms, want.z_in, 1e-12, what);
      expect_near_rel(p.built.presented_zout_ohms, want.z_out, 1e-12, what);
      const double input_mw = 10.0;  // +10 dBm
      expect_near_rel(p.load_mw, input_mw * want.load_share, 1e-12, what + " load");
      const nodal::Circuit d = drawn(p.pad, r);
      for (std::size_t part = 0; part < d.branches.size(); ++part)
        for (std::size_t n = 0; n < p.netlist.parts.size(); ++n)
          if (p.netlist.parts[n].name == d.branches[part].name) {
            EXPECT_NEAR(p.resistor_mw[n], input_mw * want.share[part], 1e-11)
                << what << " " << d.branches[part].name;
          }
    }
  }
  const padcalc::ParsedArgs unequal =
      padcalc::parse_args({"--zin", "600", "--zout", "599", "--loss", "20"});
  EXPECT_EQ(padcalc::make_report(unequal.request).pads.size(), 6u);
}

TEST(BridgedPads, OnlyBetweenEqualImpedances) {
  EXPECT_TRUE(padcalc::bridged_pads_possible(600, 600));
  EXPECT_FALSE(padcalc::bridged_pads_possible(600, 599.999));
  EXPECT_STREQ(padcalc::pad_name(Pad::kBridgedT), "BT");
  EXPECT_STREQ(padcalc::pad_name(Pad::kBridgedH), "BH");
}

}  // namespace

// Bit for bit equal, NaN alike.
void expect_same_bits(double fast, double plain, const std::string& what) {
  if (std::isnan(plain)) {
    EXPECT_TRUE(std::isnan(fast)) << what;
  } else {
    EXPECT_EQ(fast, plain) << what;
  }
}

// The nodal solution's fast path for the bridged pads (4 and 6 nodes) gives the plain steps'
// bits: values over nine decades, and the doubles next to the edges of the fast path's domain
// (a value of 0, which it leaves to the plain steps, and the smallest above it).
TEST(BridgedFastPaths, SmallSolutionEqualsThePlainSteps) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> decades(-2.0, 7.0);
  std::vector<std::array<double, 4>> values;
  for (int i = 0; i < 2000; ++i)
    values.push_back({std::pow(10.0, decades(rng)), std::pow(10.0, decades(rng)),
                      std::pow(10.0, decades(rng)), std::pow(10.0, decades(rng))});
  for (double edge : {0.0, std::nextafter(0.0, 1.0), 1e-300, 0.01, 1e7})
    for (std::size_t k = 0; k < 4; ++k) {
      std::array<double, 4> r = {600.0, 600.0, 68.0, 5100.0};
      r[k] = edge;
      values.push_back(r);
      r[k] = std::nextafter(edge, 1.0);
      values.push_back(r);
    }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::array<double, 4>& r = values[i];
    const double z0 = std::pow(10.0, 4.0 * std::uniform_real_distribution<>(0.0, 1.0)(rng));
    for (Pad pad : padcalc::kBridgedPads) {
      const padcalc::Netlist net = padcalc::pad_netlist({pad, r});
      const std::string what = std::string(padcalc::pad_name(pad)) + " " + std::to_string(i);
      const padcalc::Solution plain = padcalc::solve_nodes_plain(net, z0, z0);
      const padcalc::Solution fast = padcalc::solve_nodes(net, z0, z0);
      EXPECT_EQ(fast.shorted, plain.shorted) << what;
      expect_same_bits(fast.power_ratio, plain.power_ratio, what + " power");
      expect_same_bits(fast.voltage_ratio, plain.voltage_ratio, what + " voltage");
      expect_same_bits(fast.current_ratio, plain.current_ratio, what + " current");
      expect_same_bits(fast.presented_zin_ohms, plain.presented_zin_ohms, what + " z_in");
      expect_same_bits(fast.presented_zout_ohms, plain.presented_zout_ohms, what + " z_out");
      const padcalc::InputSide input = padcalc::solve_input_side(net, z0);
      expect_same_bits(input.voltage_ratio, plain.voltage_ratio, what + " input side's voltage");
      expect_same_bits(input.current_ratio, plain.current_ratio, what + " input side's current");
      expect_same_bits(input.presented_zin_ohms, plain.presented_zin_ohms, what + " input z_in");
      ASSERT_EQ(fast.share.size(), plain.share.size()) << what;
      for (std::size_t k = 0; k < plain.share.size(); ++k)
        expect_same_bits(fast.share[k], plain.share[k], what + " share");
    }
  }
}

// A pick's score takes the loss in the type's terms alone from a solution: the bits of the
// loss of its figures, for every type, a shorted pad's and a wire's too.
TEST(BridgedFastPaths, TypedLossEqualsTheFiguresLoss) {
  constexpr padcalc::PadType kTypes[] = {padcalc::PadType::kPower, padcalc::PadType::kVoltage,
                                         padcalc::PadType::kCurrent,
                                         padcalc::PadType::kVoltCurrent};
  constexpr std::array<double, 4> kValues[] = {{600.0, 600.0, 68.0, 5100.0},
                                               {3.3, 2.7, 0.0, 1e6},
                                               {0.0, 0.0, 120.0, 0.0},
                                               {1e-2, 1e7, 5.6, 47.0}};
  for (const std::array<double, 4>& r : kValues)
    for (Pad pad : padcalc::kBridgedPads)
      for (padcalc::PadType type : kTypes) {
        padcalc::Request request;
        request.type = type;
        request.zin_ohms = request.zout_ohms = 75.0;
        const padcalc::Solution s =
            padcalc::solve_nodes(padcalc::pad_netlist({pad, r}), 75.0, 75.0);
        expect_same_bits(padcalc::typed_loss_db(type, s),
                         padcalc::figures_of(request, s, 0.0).loss_db,
                         std::string(padcalc::pad_name(pad)) + " " + std::to_string(r[0]));
      }
}

// The closed-form estimate of a pick lies within kBridgedEstimateError of the nodal solution
// for every pad a design can build: the series neighbours of the exact values of designs from
// 1 to 10000 ohms and 0.5 to 60 dB (R3 down to a thousandth of Z0, R4 up to a thousand times),
// and each of them with a shunt R3 of 0 (the lower neighbour of an R3 below the series).
TEST(BridgedFastPaths, EstimateIsNearTheSolution) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int design = 0; design < 3000; ++design) {
    const double z0 = std::pow(10.0, 4.0 * unit(rng));
    const double loss_db = 0.5 + 59.5 * unit(rng);
    const auto series = static_cast<padcalc::Series>(rng() % 6);
    for (Pad pad : padcalc::kBridgedPads) {
      const std::array<double, 4> exact =
          padcalc::bridged_exact(pad, z0, std::pow(10.0, loss_db / 20.0));
      std::array<double, 4> r{};
      for (std::size_t k = 0; k < 4; ++k) {
        const padcalc::Neighbours n = padcalc::series_neighbours(exact[k], series);
        r[k] = rng() % 2 == 0 ? n.lower : n.upper;
      }
      if (!(r[0] > 0.0 && r[1] > 0.0 && r[3] > 0.0)) continue;  // no estimate
      for (const double r3 : {r[2], 0.0}) {
        r[2] = r3;
        const std::string what = std::string(padcalc::pad_name(pad)) + " " +
                                 std::to_string(design) + " R3 " + std::to_string(r3);
        const padcalc::Solution plain =
            padcalc::solve_nodes_plain(padcalc::pad_netlist({pad, r}), z0, z0);
        std::array<double, 4> g{};
        for (std::size_t k = 0; k < 4; ++k)
          g[k] = padcalc::BridgedEstimate::conductance(pad, k, r[k]);
        const padcalc::BridgedEstimate e(g, z0, z0);
        const padcalc::Solution s = e.solution();
        const auto near = [&](double estimate, double solved, const char* figure) {
          EXPECT_NEAR(estimate, solved, padcalc::kBridgedEstimateError * std::fabs(solved))
              << what << " " << figure;
        };
        near(padcalc::BridgedEstimate::zin_ohms(g[0], g[1], g[2], g[3], 1.0 / z0),
             plain.presented_zin_ohms, "z_in alone");
        near(s.presented_zin_ohms, plain.presented_zin_ohms, "z_in");
        near(s.presented_zout_ohms, plain.presented_zout_ohms, "z_out");
        near(s.power_ratio, plain.power_ratio, "power");
        near(s.voltage_ratio, plain.voltage_ratio, "voltage");
        near(s.current_ratio, plain.current_ratio, "current");
      }
    }
  }
}

// The pick of a bridged pad's values is what the search over every combination of the
// values' neighbours gives, each solved by the plain steps: the rounded values, unless another
// combination ranks strictly before them, the first such in the order R1 varying fastest. A
// combination ranks by its misses over their tolerances, the largest first, then the next and
// the last, and on equal misses by the nearness of its values to the exact ones.
TEST(BridgedPick, EqualsTheSearchOverEveryCombination) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int design = 0; design < 1500; ++design) {
    padcalc::Request q;
    q.zin_ohms = q.zout_ohms = std::round(std::pow(10.0, 4.0 * unit(rng)) * 10.0) / 10.0;
    q.zin_ohms = q.zout_ohms = std::max(q.zout_ohms, 1.0);
    q.loss_db = 0.5 + 59.5 * unit(rng);
    q.series = static_cast<padcalc::Series>(rng() % 6);
    q.type = static_cast<padcalc::PadType>(rng() % 4);
    // The tolerances down to their least, where misses are widest apart.
    q.loss_tolerance_db = design % 7 == 0 ? 0.001 : design % 3 == 0 ? 0.01 : 0.5;
    q.z_tolerance_pct = design % 7 == 0 ? 0.001 : design % 5 == 0 ? 0.1 : 5.0;
    q.pad_mask =
        1u << static_cast<unsigned>(Pad::kBridgedT) | 1u << static_cast<unsigned>(Pad::kBridgedH);
    if (!padcalc::decide(q).designable) continue;
    const padcalc::Report rep = padcalc::make_report(q);
    for (const padcalc::PadReport& p : rep.pads) {
      if (p.status == padcalc::PadStatus::kNotBuildable) continue;
      const std::array<double, 4>& exact = p.exact_ohms;
      // The misses, largest first, then the distance from the exact values.
      const auto rank = [&](const std::array<double, 4>& r) {
        const padcalc::Solution s =
            padcalc::solve_nodes_plain(padcalc::pad_netlist({p.pad, r}), q.zin_ohms, q.zout_ohms);
        const padcalc::Figures f = padcalc::figures_of(q, s, q.loss_db);
        std::array<double, 4> key = {std::fabs(f.loss_error_db) / q.loss_tolerance_db,
                                     std::fabs(f.presented_zin_error_pct) / q.z_tolerance_pct,
                                     std::fabs(f.presented_zout_error_pct) / q.z_tolerance_pct,
                                     0.0};
        for (std::size_t k = 0; k < 3; ++k)
          if (std::isnan(key[k])) key[k] = INFINITY;
        std::sort(key.begin(), key.begin() + 3, std::greater<>());
        for (std::size_t k = 0; k < 4; ++k)
          if (exact[k] > 0.0) key[3] += std::fabs(r[k] - exact[k]) / exact[k];
        return key;
      };
      std::array<double, 4> best{};
      std::array<padcalc::Neighbours, 4> n{};
      for (std::size_t k = 0; k < 4; ++k) {
        n[k] = padcalc::series_neighbours(exact[k], q.series);
        best[k] = padcalc::nearest_in_series(exact[k], q.series);
      }
      std::array<double, 4> best_rank = rank(best);
      for (unsigned mask = 0; mask < 16; ++mask) {
        std::array<double, 4> r{};
        for (std::size_t k = 0; k < 4; ++k) r[k] = (mask >> k) & 1u ? n[k].upper : n[k].lower;
        if (const std::array<double, 4> m = rank(r); m < best_rank) {
          best_rank = m;
          best = r;
        }
      }
      const double best_miss = best_rank[0];
      SCOPED_TRACE(std::string(padcalc::pad_name(p.pad)) + " design " + std::to_string(design));
      EXPECT_EQ(p.standard_ohms[0], best[0]);
      EXPECT_EQ(p.standard_ohms[1], best[1]);
      EXPECT_EQ(p.standard_ohms[2], best[2]);
      EXPECT_EQ(p.standard_ohms[3], best[3]);
      EXPECT_EQ(padcalc::miss_ratio(q, p.pad, p.built), best_miss);
    }
  }
}
