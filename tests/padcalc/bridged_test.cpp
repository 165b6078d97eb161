// The bridged-T and bridged-H pads: their exact values give the loss and the impedances asked
// for, and padcalc's nodal analysis of any built pad agrees with a modified nodal analysis
// written here (0-ohm parts as 0 V sources, the source an ideal voltage behind Z(in)).
#include "padcalc/bridged.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "padcalc/options.h"
#include "padcalc/report.h"
#include "padcalc/series.h"
#include "padcalc/strings.h"

namespace {

using padcalc::Pad;

struct Part {
  std::string name;
  int a, b;
  double ohms;
};

// Each pad as drawn, from its R1 to R4, with node 0 the input's lower terminal.
struct Drawn {
  int nodes;
  std::vector<Part> parts;
  int in_hi, in_lo, out_hi, out_lo;
};

Drawn drawn(Pad pad, const std::array<double, 4>& r) {
  if (pad == Pad::kBridgedT)  // in 1, out 2, tee middle 3, common line 0
    return {4, {{"R1", 1, 3, r[0]}, {"R2", 3, 2, r[1]}, {"R3", 3, 0, r[2]}, {"R4", 1, 2, r[3]}},
            1, 0,
            2, 0};
  // upper line: in 1, middle 2, out 3; lower line: in 0, middle 4, out 5
  return {6,
          {{"R1", 1, 2, r[0]},
           {"R2", 2, 3, r[1]},
           {"R1b", 0, 4, r[0]},
           {"R2b", 4, 5, r[1]},
           {"R3", 2, 4, r[2]},
           {"R4", 1, 3, r[3]},
           {"R4b", 0, 5, r[3]}},
          1,
          0,
          3,
          5};
}

struct Mna {
  std::vector<double> v;            // node voltages, node 0 at 0 V
  std::vector<double> source_amps;  // current of each voltage source, from its + node through it
};

// Resistors, and voltage sources (+ node, - node, volts): the unknowns are the node voltages
// other than node 0's and the source currents.
Mna solve_mna(int nodes, const std::vector<Part>& resistors,
              const std::vector<std::array<double, 3>>& sources) {
  const int n = nodes - 1, m = static_cast<int>(sources.size()), size = n + m;
  std::vector<std::vector<double>> a(size, std::vector<double>(size + 1, 0.0));
  const auto stamp = [&](int row, int col, double value) {
    if (row > 0 && col > 0) a[row - 1][col - 1] += value;
  };
  for (const Part& p : resistors) {
    const double g = 1.0 / p.ohms;
    stamp(p.a, p.a, g);
    stamp(p.b, p.b, g);
    stamp(p.a, p.b, -g);
    stamp(p.b, p.a, -g);
  }
  for (int k = 0; k < m; ++k) {
    const int plus = static_cast<int>(sources[k][0]), minus = static_cast<int>(sources[k][1]);
    const int row = n + k;
    if (plus > 0) a[plus - 1][row] += 1.0, a[row][plus - 1] += 1.0;
    if (minus > 0) a[minus - 1][row] -= 1.0, a[row][minus - 1] -= 1.0;
    a[row][size] = sources[k][2];
  }
  for (int col = 0; col < size; ++col) {
    int pivot = col;
    for (int r = col + 1; r < size; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    std::swap(a[col], a[pivot]);
    for (int r = col + 1; r < size; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int k = col; k <= size; ++k) a[r][k] -= f * a[col][k];
    }
  }
  std::vector<double> x(size);
  for (int r = size - 1; r >= 0; --r) {
    double s = a[r][size];
    for (int k = r + 1; k < size; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  Mna out;
  out.v.assign(nodes, 0.0);
  for (int i = 1; i < nodes; ++i) out.v[i] = x[i - 1];
  for (int k = 0; k < m; ++k) out.source_amps.push_back(-x[n + k]);
  return out;
}

struct Figures {
  double z_in, z_out, power_ratio, voltage_ratio, current_ratio, load_share;
  std::vector<double> share;  // in the drawn order
};

// The pad fed by 1 V behind z_source, loaded by z_load; then driven at its output with the
// input closed by z_source.
Figures measure(const Drawn& d, double z_source, double z_load) {
  std::vector<Part> resistors;
  std::vector<std::array<double, 3>> sources;
  // The source's own node is one more than the pad's.
  const int src = d.nodes, nodes = d.nodes + 1;
  for (const Part& p : d.parts) {
    if (p.ohms == 0.0) {
      sources.push_back({double(p.a), double(p.b), 0.0});
    } else {
      resistors.push_back(p);
    }
  }
  std::vector<Part> fed = resistors;
  fed.push_back({"source", src, d.in_hi, z_source});
  fed.push_back({"load", d.out_hi, d.out_lo, z_load});
  std::vector<std::array<double, 3>> fed_sources = sources;
  fed_sources.push_back({double(src), double(d.in_lo), 1.0});
  const Mna f = solve_mna(nodes, fed, fed_sources);
  const double i_in = f.source_amps.back();
  const double v_in = f.v[d.in_hi] - f.v[d.in_lo];
  const double v_load = f.v[d.out_hi] - f.v[d.out_lo];
  Figures fig{};
  fig.z_in = v_in / i_in;
  fig.power_ratio = v_in * i_in / (v_load * v_load / z_load);
  fig.voltage_ratio = v_in / v_load;
  fig.current_ratio = i_in / (v_load / z_load);
  fig.load_share = v_load * v_load / z_load / (v_in * i_in);
  for (const Part& p : d.parts) {
    const double across = f.v[p.a] - f.v[p.b];
    fig.share.push_back(p.ohms == 0.0 ? 0.0 : across * across / p.ohms / (v_in * i_in));
  }

  std::vector<Part> back = resistors;
  back.push_back({"source", d.in_hi, d.in_lo, z_source});
  std::vector<std::array<double, 3>> back_sources = sources;
  back_sources.push_back({double(d.out_hi), double(d.out_lo), 1.0});
  const Mna b = solve_mna(d.nodes, back, back_sources);
  fig.z_out = 1.0 / b.source_amps.back();
  return fig;
}

// padcalc's share of the resistor with this name.
double share_of(const padcalc::NodeNetwork& net, const padcalc::Behaviour& b,
                const std::string& name) {
  for (std::size_t k = 0; k < net.resistors.size(); ++k)
    if (net.resistors[k].name == name) return b.share[k];
  ADD_FAILURE() << "no resistor " << name;
  return 0.0;
}

void expect_near_rel(double actual, double expected, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::fabs(expected)) << what;
}

// padcalc's figures of the pad built from r equal the drawn circuit's.
void expect_matches(Pad pad, const std::array<double, 4>& r, double z0, const std::string& what) {
  const padcalc::NodeNetwork net = padcalc::bridged_network(pad, r);
  const padcalc::Behaviour got = padcalc::analyse_nodes(net, z0, z0);
  const Drawn d = drawn(pad, r);
  const Figures want = measure(d, z0, z0);
  constexpr double kRel = 1e-12;
  expect_near_rel(got.presented_zin_ohms, want.z_in, kRel, what + " z_in");
  expect_near_rel(got.presented_zout_ohms, want.z_out, kRel, what + " z_out");
  expect_near_rel(got.power_ratio, want.power_ratio, kRel, what + " power");
  expect_near_rel(got.voltage_ratio, want.voltage_ratio, kRel, what + " voltage");
  expect_near_rel(got.current_ratio, want.current_ratio, kRel, what + " current");
  expect_near_rel(got.load_share, want.load_share, kRel, what + " load share");
  ASSERT_EQ(net.resistors.size(), d.parts.size()) << what;
  for (std::size_t k = 0; k < d.parts.size(); ++k)
    EXPECT_NEAR(share_of(net, got, d.parts[k].name), want.share[k], 1e-12)
        << what << " " << d.parts[k].name;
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
    EXPECT_FALSE(padcalc::analyse_nodes(padcalc::bridged_network(c.pad, c.r), 600, 600).shorted)
        << what;
  }
  const padcalc::NodeNetwork net =
      padcalc::bridged_network(Pad::kBridgedT, {0.0, 600.0, 0.0, 5400.0});
  const padcalc::Behaviour b = padcalc::analyse_nodes(net, 600, 600);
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
      const std::array<double, 4> r = {p.standard_ohms[0], p.standard_ohms[1], p.standard_ohms[2],
                                       p.r4_standard_ohms};
      const double z0 = parsed.request.zin_ohms;
      const Figures want = measure(drawn(p.pad, r), z0, z0);
      EXPECT_NEAR(p.built.power_loss_db, 10.0 * std::log10(want.power_ratio), 1e-9) << what;
      EXPECT_NEAR(p.built.voltage_loss_db, 20.0 * std::log10(want.voltage_ratio), 1e-9) << what;
      EXPECT_NEAR(p.built.current_loss_db, 20.0 * std::log10(want.current_ratio), 1e-9) << what;
      expect_near_rel(p.built.presented_zin_ohms, want.z_in, 1e-12, what);
      expect_near_rel(p.built.presented_zout_ohms, want.z_out, 1e-12, what);
      const double input_mw = 10.0;  // +10 dBm
      expect_near_rel(p.load_mw, input_mw * want.load_share, 1e-12, what + " load");
      const Drawn d = drawn(p.pad, r);
      for (std::size_t part = 0; part < d.parts.size(); ++part)
        for (std::size_t n = 0; n < p.network.size(); ++n)
          if (p.network[n].name == d.parts[part].name) {
            EXPECT_NEAR(p.resistor_mw[n], input_mw * want.share[part], 1e-11)
                << what << " " << d.parts[part].name;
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
