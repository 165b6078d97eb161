// The behaviour of the built pads, checked against a nodal analysis of each pad's own circuit
// (balanced pads with their two lines), written here independently of padcalc's ladder walk.
#include "padcalc/core/circuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/bridged.h"
#include "padcalc/core/report.h"
#include "padcalc/output/wording.h"

namespace {

using nodal::Circuit;
using nodal::evaluate;
using nodal::Nodal;
using padcalc::Pad;
using padcalc::PadType;
using padcalc::Pick;
using padcalc::Series;

// Each pad as drawn (pad_circuits.h); the U pad between equal impedances a straight wire.
Circuit circuit_of(Pad pad, const std::array<double, 4>& r, bool equal_impedances) {
  return padcalc_test::drawn_pad(pad, r, pad == Pad::kU && equal_impedances);
}

// The three losses of a solved circuit, dB.
struct Losses {
  double power_db, voltage_db, current_db;
};
Losses losses_of(const Nodal& n) {
  return {10.0 * std::log10(n.p_in / n.p_load), 20.0 * std::log10(n.v_in / n.v_load),
          20.0 * std::log10(1.0 / n.i_load)};
}

// The loss a pad of the type is asked for, in the type's terms, from its three losses.
double typed(PadType type, const Losses& l) {
  switch (type) {
    case PadType::kVoltage:
      return l.voltage_db;
    case PadType::kCurrent:
      return l.current_db;
    case PadType::kVoltCurrent:
      return 2.0 * l.power_db;
    case PadType::kPower:
      break;
  }
  return l.power_db;
}

struct Case {
  double zin_ohms, zout_ohms, loss_db;
  PadType type;
  Series series;
  Pick pick = Pick::kNearest;
};

constexpr Case kCases[] = {
    {600, 600, 10, PadType::kPower, Series::kE24},
    {600, 150, 20, PadType::kPower, Series::kE24},
    {600, 150, 30, PadType::kVoltCurrent, Series::kE24},
    {600, 150, 20, PadType::kVoltage, Series::kE24, Pick::kBest},
    {600, 150, 8, PadType::kCurrent, Series::kE12},
    {600, 150, 11.5, PadType::kPower, Series::kE24},
    {10000, 1, 60, PadType::kPower, Series::kE24},  // T's and H's R3 round to 0: shorts
    {1, 1, 60, PadType::kPower, Series::kE12},
    {1000, 50, 40, PadType::kVoltCurrent, Series::kE96},
    {10000, 10000, 0.5, PadType::kPower, Series::kE192},
    {75, 50, 8, PadType::kPower, Series::kE6, Pick::kBest},
    {5000, 4999, 3, PadType::kPower, Series::kE48},
    {1.001, 1, 1, PadType::kPower, Series::kE24},  // U's series arms: wires
};

padcalc::Request request_of(const Case& c) {
  padcalc::Request q;
  q.zin_ohms = c.zin_ohms;
  q.zout_ohms = c.zout_ohms;
  q.loss_db = c.loss_db;
  q.type = c.type;
  q.series = c.series;
  q.pick = c.pick;
  q.level_dbm = 7.0;
  return q;
}

std::string label(const padcalc::Request& q, Pad pad) {
  return std::to_string(q.zin_ohms) + "/" + std::to_string(q.zout_ohms) + "/" +
         std::to_string(q.loss_db) + " " + std::string(padcalc::type_name(q.type)) + " " +
         padcalc::series_table(q.series).name + " " + padcalc::pad_name(pad);
}

// A loss equal to the expected one to 1e-9 dB; both infinite for a short.
void expect_loss(double reported, double expected, const char* what) {
  if (std::isinf(expected)) {
    EXPECT_TRUE(std::isinf(reported)) << what;
  } else {
    EXPECT_NEAR(reported, expected, 1e-9) << what;
  }
}

// The built pads' figures, as reported, against the nodal analysis of the same values; the
// dissipations add up to the input power less the load's. Returns the number of shorted pads.
int check_built_pads(const padcalc::Request& q) {
  int shorted = 0;
  const padcalc::Report rep = padcalc::make_report(q);
  for (const padcalc::PadReport& p : rep.pads) {
    if (padcalc::is_bridged(p.pad)) continue;  // checked in bridged_test.cpp
    SCOPED_TRACE(label(q, p.pad));
    if (p.status == padcalc::PadStatus::kNotBuildable) {
      EXPECT_TRUE(std::isnan(p.built.power_loss_db));
      continue;
    }
    const padcalc::Figures& b = p.built;
    const Nodal n = evaluate(circuit_of(p.pad, p.standard_ohms, q.zin_ohms == q.zout_ohms),
                             q.zin_ohms, q.zout_ohms);
    EXPECT_NEAR(b.presented_zin_ohms, n.zin_ohms, 1e-9 * n.zin_ohms);
    EXPECT_NEAR(b.presented_zout_ohms, n.zout_ohms, 1e-9 * n.zout_ohms);
    EXPECT_NEAR(b.presented_zin_error_pct, (n.zin_ohms - q.zin_ohms) / q.zin_ohms * 100.0, 1e-9);
    EXPECT_NEAR(b.presented_zout_error_pct, (n.zout_ohms - q.zout_ohms) / q.zout_ohms * 100.0,
                1e-9);
    EXPECT_DOUBLE_EQ(p.input_mw, std::pow(10.0, 0.7));
    if (n.zin_ohms == 0.0) {  // a short at the input: no finite current feeds it
      EXPECT_EQ(p.status, padcalc::PadStatus::kShorted);
      EXPECT_TRUE(std::isnan(p.load_mw));
      for (double mw : p.resistor_mw) EXPECT_TRUE(std::isnan(mw));
      ++shorted;
      continue;
    }
    // A shunt of 0 ohms joins its nodes; what reaches the load then is rounding noise.
    const bool load_shorted = n.p_load <= 1e-25 * n.p_in;
    const Losses l = load_shorted ? Losses{INFINITY, INFINITY, INFINITY} : losses_of(n);
    expect_loss(b.power_loss_db, l.power_db, "power");
    expect_loss(b.voltage_loss_db, l.voltage_db, "voltage");
    expect_loss(b.current_loss_db, l.current_db, "current");
    if (load_shorted) {
      EXPECT_EQ(p.status, padcalc::PadStatus::kShorted);
      ++shorted;
    } else {
      EXPECT_NEAR(b.loss_error_db, typed(q.type, l) - p.target_loss_db, 1e-9);
      EXPECT_NEAR(p.load_mw / p.input_mw, n.p_load / n.p_in, 1e-12);
      // ok exactly when within both tolerances, the L pad's output not counted.
      const bool within =
          std::fabs(typed(q.type, l) - p.target_loss_db) <= q.loss_tolerance_db &&
          std::fabs(b.presented_zin_error_pct) <= q.z_tolerance_pct &&
          (p.pad == Pad::kL || std::fabs(b.presented_zout_error_pct) <= q.z_tolerance_pct);
      if (p.status != padcalc::PadStatus::kNoPad) {
        EXPECT_EQ(p.status, within ? padcalc::PadStatus::kOk : padcalc::PadStatus::kOffTarget);
      }
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < p.netlist.parts.size(); ++k) {
      const double expected = n.p.at(p.netlist.parts[k].name) / n.p_in * p.input_mw;
      EXPECT_NEAR(p.resistor_mw[k], expected, 1e-12 + 1e-9 * expected) << p.netlist.parts[k].name;
      sum += p.resistor_mw[k];
    }
    EXPECT_EQ(p.netlist.parts.size(), n.p.size());
    EXPECT_NEAR(sum, p.input_mw - p.load_mw, 1e-12 * p.input_mw);
  }
  return shorted;
}

// The pads built from the exact values give the typed loss and, matched at the input, the
// power, voltage and current losses it means (the L pad matches its input only; U gives the
// minimum pad loss).
void check_exact_pads(const padcalc::Request& q) {
  const padcalc::Report rep = padcalc::make_report(q);
  const double ratio_db = 10.0 * std::log10(q.zin_ohms / q.zout_ohms);
  for (const padcalc::PadReport& p : rep.pads) {
    if (padcalc::is_bridged(p.pad)) continue;  // checked in bridged_test.cpp
    SCOPED_TRACE(label(q, p.pad));
    if (p.status == padcalc::PadStatus::kNotBuildable) continue;
    const Nodal n = evaluate(circuit_of(p.pad, p.exact_ohms, q.zin_ohms == q.zout_ohms), q.zin_ohms,
                             q.zout_ohms);
    const Losses l = losses_of(n);
    EXPECT_NEAR(typed(q.type, l), p.target_loss_db, 1e-9);
    EXPECT_NEAR(l.voltage_db, l.power_db + ratio_db, 1e-9);
    EXPECT_NEAR(l.current_db, l.power_db - ratio_db, 1e-9);
    EXPECT_NEAR(n.zin_ohms, q.zin_ohms, 1e-9 * q.zin_ohms);
    if (p.pad != Pad::kL) {
      EXPECT_NEAR(n.zout_ohms, q.zout_ohms, 1e-9 * q.zout_ohms);
    }
  }
}

TEST(BuiltPad, AgreesWithNodalAnalysis) {
  int shorted = 0;
  for (const Case& c : kCases) shorted += check_built_pads(request_of(c));
  EXPECT_GT(shorted, 0);  // the table reaches pads whose shunt rounds to 0
}

TEST(ExactPad, GivesTheTypedLoss) {
  for (const Case& c : kCases) check_exact_pads(request_of(c));
}

// Random designs of every type, series and pick, both checks.
TEST(RandomDesigns, AgreeWithNodalAnalysis) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr PadType kTypes[] = {PadType::kPower, PadType::kVoltage, PadType::kCurrent,
                                PadType::kVoltCurrent};
  int designs = 0;
  while (designs < 400) {
    padcalc::Request q;
    q.zin_ohms = std::pow(10.0, 4.0 * unit(random));
    q.zout_ohms =
        unit(random) < 0.1 ? q.zin_ohms : q.zin_ohms * std::pow(10.0, -2.0 * unit(random));
    if (q.zout_ohms < 1.0) continue;
    q.type = kTypes[random() % 4];
    q.series = static_cast<Series>(random() % 6);
    q.pick = random() % 2 ? Pick::kBest : Pick::kNearest;
    q.level_dbm = 7.0;
    q.loss_db = 0.5 + 59.5 * unit(random);
    const padcalc::DesignDecision d = padcalc::decide(q);
    if (!d.designable || q.loss_db < d.min_loss_db + 0.01) continue;
    ++designs;
    check_exact_pads(q);
    check_built_pads(q);
  }
}

// Where the standard values are the exact ones the built pad has no error: equal impedances
// and a loss ratio of 9 give PI and O 2Z, 2Z, 4Z/3 (and O's R3 half of it), T Z/2, Z/2, 3Z/4.
TEST(BuiltPad, NoErrorWhereStandardEqualsExact) {
  struct Exactly {
    double z;
    Pad pad;
  };
  const Exactly kExact[] = {{150, Pad::kPi}, {150, Pad::kO}, {200, Pad::kT}};
  const double loss = 10.0 * std::log10(9.0);
  for (const Exactly& e : kExact) {
    padcalc::Request q;
    q.zin_ohms = q.zout_ohms = e.z;
    q.loss_db = loss;
    const padcalc::Report rep = padcalc::make_report(q);
    const padcalc::PadReport& p = rep.pads[static_cast<std::size_t>(e.pad)];
    SCOPED_TRACE(padcalc::pad_name(e.pad));
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(p.standard_ohms[k], p.exact_ohms[k], 1e-9 * p.exact_ohms[k]);
    EXPECT_NEAR(p.built.loss_error_db, 0.0, 1e-12);
    EXPECT_NEAR(p.built.presented_zin_error_pct, 0.0, 1e-9);
    EXPECT_NEAR(p.built.presented_zout_error_pct, 0.0, 1e-9);
    EXPECT_EQ(p.status, padcalc::PadStatus::kOk);
  }
}

// Zeros: L's R3 is never a part; the U pad between equal impedances is a straight connection;
// a shunt rounded to 0 shorts the line, a series arm rounded to 0 is a wire.
TEST(BuiltPad, ZeroValuesMeanWhatTheyShould) {
  padcalc::Request q;
  q.zin_ohms = q.zout_ohms = 600;
  q.loss_db = 10;
  const padcalc::Report equal = padcalc::make_report(q);
  const padcalc::PadReport& u = equal.pads[5];
  EXPECT_EQ(u.status, padcalc::PadStatus::kNoPad);
  EXPECT_TRUE(u.netlist.parts.empty());
  EXPECT_EQ(u.built.power_loss_db, 0.0);
  EXPECT_EQ(u.built.presented_zin_ohms, 600.0);
  EXPECT_EQ(u.built.presented_zout_ohms, 600.0);
  EXPECT_EQ(u.built.loss_error_db, 0.0);
  EXPECT_EQ(equal.pads[2].netlist.parts.size(), 2u);  // L: R1 and R2

  q.zin_ohms = 10000;
  q.zout_ohms = 1;
  q.loss_db = 60;
  q.rounding = padcalc::Rounding::kVeldran;  // 0.2 ohms to 0
  q.pick = Pick::kNearest;
  const padcalc::Report wide = padcalc::make_report(q);
  const padcalc::PadReport& t = wide.pads[0];
  EXPECT_EQ(t.standard_ohms[2], 0.0);
  EXPECT_EQ(t.status, padcalc::PadStatus::kShorted);
  EXPECT_EQ(t.built.presented_zin_ohms, t.standard_ohms[0]);   // R1 into the short
  EXPECT_EQ(t.built.presented_zout_ohms, t.standard_ohms[1]);  // R2 into the short
  EXPECT_NE(wide.pads[1].status, padcalc::PadStatus::kShorted);

  q.rounding = padcalc::Rounding::kNearest;  // the same 0.2 ohms is a part now
  EXPECT_EQ(padcalc::make_report(q).pads[0].standard_ohms[2], 0.2);

  q.zin_ohms = 1.001;
  q.zout_ohms = 1;
  q.loss_db = 1;
  q.pick = Pick::kNearest;
  EXPECT_EQ(padcalc::make_report(q).pads[5].standard_ohms[0], 0.016);  // 0.0158 ohm
  q.rounding = padcalc::Rounding::kVeldran;
  const padcalc::PadReport wires = padcalc::make_report(q).pads[5];
  EXPECT_EQ(wires.standard_ohms[0], 0.0);
  EXPECT_EQ(wires.status, padcalc::PadStatus::kOk);
  ASSERT_FALSE(wires.notes.empty());
  EXPECT_EQ(padcalc::note_text(q, wires.notes[0]), "R1 rounds to 0 ohms in E24, a wire");
}

// Whether the load is reached, as the nodal solution of a netlist says it (shorted), for every
// pad with every set of its values made wires: where the tests' own solver of the pad as drawn
// finds no voltage across the load to within rounding, and only there, the solution is
// shorted, its losses infinite; the H pad's wire of a shunt leaves the output loop hanging from
// one node, where the node voltages alone would show a remainder of rounding.
TEST(NodalSolution, ShortedWhereNoCurrentReachesTheLoad) {
  int shorted = 0;
  for (const Pad pad : padcalc::kAllPads) {
    for (unsigned wires = 0; wires < 16; ++wires) {
      std::array<double, 4> r = {330, 150, 47, 2200};
      for (std::size_t k = 0; k < 4; ++k)
        if ((wires >> k) & 1u) r[k] = 0.0;
      SCOPED_TRACE(testing::Message() << padcalc::pad_name(pad) << " wires " << wires);
      const Nodal n = evaluate(padcalc_test::drawn_pad(pad, r), 600, 150);
      const bool none = !(std::fabs(n.v_load) > 1e-12 * std::fabs(n.v_in)) || n.v_in == 0.0;
      const padcalc::Solution s = padcalc::solve_nodes(padcalc::pad_netlist({pad, r}), 600, 150);
      EXPECT_EQ(s.shorted, none);
      EXPECT_EQ(std::isinf(s.power_ratio), none);
      EXPECT_EQ(s.load_share > 0.0, !none);  // no share of the power (none of a short input's)
      shorted += s.shorted;
    }
  }
  EXPECT_GT(shorted, 0);
}

// The load test's fast path (a part straight from each input node to its output node, no
// wire) says what the search for paths says: for every pad with every set of its values made
// wires, and for netlists at the edges of its domain: the straight parts alone, one of them
// gone, a dangling node, the ports crossed.
TEST(NodalSolution, LoadReachedEqualsTheSearch) {
  std::vector<padcalc::Netlist> nets;
  for (const Pad pad : padcalc::kAllPads)
    for (unsigned wires = 0; wires < 16; ++wires) {
      std::array<double, 4> r = {330, 150, 47, 2200};
      for (std::size_t k = 0; k < 4; ++k)
        if ((wires >> k) & 1u) r[k] = 0.0;
      nets.push_back(padcalc::pad_netlist({pad, r}));
    }
  // Nodes 0 to 3 the ports: in_hi, in_lo, out_hi, out_lo; 4 an inner node.
  const auto straight = [](std::vector<padcalc::Part> parts) {
    padcalc::Netlist n;
    n.nodes = {"in_p", "in_n", "out_p", "out_n", "m"};
    n.parts = std::move(parts);
    n.in_hi = 0, n.in_lo = 1, n.out_hi = 2, n.out_lo = 3;
    return n;
  };
  nets.push_back(straight({{"R1", 0, 2, 100.0}, {"R2", 1, 3, 100.0}}));
  nets.push_back(straight({{"R1", 0, 2, 100.0}}));
  nets.push_back(straight({{"R1", 0, 2, 100.0}, {"R2", 1, 4, 100.0}}));
  nets.push_back(straight({{"R1", 0, 2, 100.0}, {"R2", 1, 3, 100.0}, {"R3", 2, 4, 100.0}}));
  nets.push_back(straight({{"R1", 0, 2, 100.0}, {"R2", 1, 3, 0.0}}));
  padcalc::Netlist crossed = straight({{"R1", 0, 2, 100.0}, {"R2", 1, 3, 100.0}});
  std::swap(crossed.out_hi, crossed.out_lo);
  nets.push_back(crossed);
  crossed.out_lo = crossed.in_lo;
  nets.push_back(crossed);
  int reached = 0;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    EXPECT_EQ(padcalc::load_reached(nets[i]), padcalc::load_reached_by_search(nets[i])) << i;
    reached += padcalc::load_reached(nets[i]);
  }
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, static_cast<int>(nets.size()));
}

}  // namespace

// The ladder pads' fast path gives what the solution of their netlists gives, to the bit: the
// walk of the netlist takes the same steps. Values from 0 (a wire, a short) and 0.01 ohm up to
// 10 Mohms, between equal impedances and not. Where the values stay within a few decades of
// each other the walk agrees with the nodal analysis of the same netlist (far apart, the
// elimination loses digits the walk keeps).
TEST(LadderFastPath, EqualsTheSolutionOfTheNetlist) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> decades(-2.0, 7.0);
  const auto value = [&] { return rng() % 16 == 0 ? 0.0 : std::pow(10.0, decades(rng)); };
  for (int i = 0; i < 3000; ++i) {
    const Pad pad = padcalc::kPads[static_cast<std::size_t>(i) % padcalc::kPads.size()];
    const std::array<double, 3> r = {value(), value(), value()};
    const double zout_ohms = std::pow(10.0, 4.0 * std::uniform_real_distribution<>(0, 1)(rng));
    const bool equal = i % 3 == 0;
    const double zin_ohms = equal ? zout_ohms : zout_ohms * (1.0 + 10.0 * (rng() % 100) / 100.0);
    const bool no_pad = pad == Pad::kU && equal;
    const padcalc::Netlist net = padcalc::pad_netlist({pad, {r[0], r[1], r[2], 0.0}, no_pad});
    SCOPED_TRACE(std::string(padcalc::pad_name(pad)) + " " + std::to_string(i));
    const padcalc::Solution fast = padcalc::ladder_ratios(pad, r, equal, zin_ohms, zout_ohms);
    const padcalc::Solution walk = padcalc::solve(net, zin_ohms, zout_ohms);
    EXPECT_EQ(fast.shorted, walk.shorted);
    EXPECT_EQ(fast.presented_zin_ohms, walk.presented_zin_ohms);
    EXPECT_EQ(fast.presented_zout_ohms, walk.presented_zout_ohms);
    EXPECT_EQ(padcalc::presented_zin_ohms(pad, r, equal, zout_ohms), walk.presented_zin_ohms);
    EXPECT_EQ(padcalc::presented_zout_ohms(pad, r, equal, zin_ohms), walk.presented_zout_ohms);
    for (auto ratio : {&padcalc::Solution::power_ratio, &padcalc::Solution::voltage_ratio,
                       &padcalc::Solution::current_ratio, &padcalc::Solution::load_share}) {
      if (std::isnan(walk.*ratio)) {
        EXPECT_TRUE(std::isnan(fast.*ratio));
      } else {
        EXPECT_EQ(fast.*ratio, walk.*ratio);
      }
    }
    const bool moderate = std::all_of(
        r.begin(), r.end(), [](double v) { return v == 0.0 || (v >= 1.0 && v <= 1.0e5); });
    if (walk.shorted || !moderate) continue;
    const padcalc::Solution nodes = padcalc::solve_nodes(net, zin_ohms, zout_ohms);
    for (auto figure : {&padcalc::Solution::power_ratio, &padcalc::Solution::voltage_ratio,
                        &padcalc::Solution::current_ratio, &padcalc::Solution::presented_zin_ohms,
                        &padcalc::Solution::presented_zout_ohms}) {
      EXPECT_NEAR(nodes.*figure, walk.*figure, 1e-8 * std::fabs(walk.*figure));
    }
    ASSERT_EQ(nodes.share.size(), walk.share.size());
    for (std::size_t k = 0; k < walk.share.size(); ++k)
      EXPECT_NEAR(nodes.share[k], walk.share[k], 1e-9) << net.parts[k].name;
  }
}

// A netlist made in place of another, as a batch makes one pad's after another's, is the one
// made new: from every pad's netlist, a straight connection, one emptied as a pad set aside
// leaves it, and none, to every pad's and the straight connection.
TEST(Netlist, MadeInPlaceOfAnotherIsTheOneMadeNew) {
  std::vector<padcalc::PadValues> kinds;
  for (Pad pad : padcalc::kAllPads) kinds.push_back({pad, {100.0, 200.0, 300.0, 400.0}});
  kinds.push_back({Pad::kU, {}, true});
  const auto same = [](const padcalc::Netlist& a, const padcalc::Netlist& b) {
    if (a.pad != b.pad || a.balanced != b.balanced || a.no_pad != b.no_pad ||
        a.ladder != b.ladder || a.nodes != b.nodes || a.parts.size() != b.parts.size() ||
        a.in_hi != b.in_hi || a.in_lo != b.in_lo || a.out_hi != b.out_hi || a.out_lo != b.out_lo)
      return false;
    for (std::size_t k = 0; k < a.parts.size(); ++k) {
      const padcalc::Part &p = a.parts[k], &q = b.parts[k];
      if (p.name != q.name || p.a != q.a || p.b != q.b || p.ohms != q.ohms || p.shunt != q.shunt)
        return false;
    }
    return true;
  };
  for (const padcalc::PadValues& next : kinds) {
    padcalc::PadValues other = next;
    for (double& ohms : other.ohms) ohms *= 3.0;
    const padcalc::Netlist made_new = padcalc::pad_netlist(next);
    for (const padcalc::PadValues& before : kinds)
      for (bool emptied : {false, true}) {
        padcalc::Netlist net = padcalc::pad_netlist(before);
        if (emptied) {
          net.nodes.clear();
          net.parts.clear();
        }
        padcalc::pad_netlist(next, net);
        EXPECT_TRUE(same(net, made_new))
            << padcalc::pad_name(before.pad) << (before.no_pad ? " (none)" : "")
            << (emptied ? ", emptied" : "") << " to " << padcalc::pad_name(next.pad)
            << (next.no_pad ? " (none)" : "");
      }
    padcalc::Netlist net = padcalc::pad_netlist(other);
    padcalc::pad_netlist(next, net);
    EXPECT_TRUE(same(net, made_new)) << padcalc::pad_name(next.pad) << " from other values";
  }
}
