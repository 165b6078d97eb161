// The behaviour of the built pads, checked against a nodal analysis of each pad's own circuit
// (balanced pads with their two lines), written here independently of padcalc's ladder walk.
#include "padcalc/circuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "padcalc/report.h"

namespace {

using padcalc::Pad;
using padcalc::Series;

// ---- a small nodal solver: node 0 is the reference; 0-ohm branches join their nodes.

struct Branch {
  std::string name;  // resistor name, or "" for a termination
  int a, b;
  double ohms;
};

struct Circuit {
  int nodes;
  std::vector<Branch> branches;
  int in_hi, in_lo, out_hi, out_lo;
};

struct Solution {
  std::vector<double> v;  // node voltages
};

int root(std::vector<int>& parent, int n) {
  while (parent[n] != n) n = parent[n] = parent[parent[n]];
  return n;
}

// Node voltages with a current of 1 A driven into node p and out of node n.
Solution solve(const Circuit& c, const std::vector<Branch>& extra, int p, int n) {
  std::vector<Branch> all = c.branches;
  all.insert(all.end(), extra.begin(), extra.end());
  std::vector<int> parent(c.nodes);
  std::iota(parent.begin(), parent.end(), 0);
  for (const Branch& b : all)
    if (b.ohms == 0.0) {
      const int ra = root(parent, b.a), rb = root(parent, b.b);
      parent[std::max(ra, rb)] = std::min(ra, rb);  // the reference keeps index 0
    }
  // Unknowns: the representative nodes other than the reference.
  std::vector<int> index(c.nodes, -1);
  int unknowns = 0;
  for (int i = 1; i < c.nodes; ++i)
    if (root(parent, i) == i) index[i] = unknowns++;
  std::vector<std::vector<double>> g(unknowns, std::vector<double>(unknowns + 1, 0.0));
  const auto stamp = [&](int i, int j, double value) {
    if (index[i] >= 0 && index[j] >= 0) g[index[i]][index[j]] += value;
  };
  for (const Branch& b : all) {
    if (b.ohms == 0.0) continue;
    const int ra = root(parent, b.a), rb = root(parent, b.b);
    stamp(ra, ra, 1.0 / b.ohms);
    stamp(rb, rb, 1.0 / b.ohms);
    stamp(ra, rb, -1.0 / b.ohms);
    stamp(rb, ra, -1.0 / b.ohms);
  }
  if (index[root(parent, p)] >= 0) g[index[root(parent, p)]][unknowns] += 1.0;
  if (index[root(parent, n)] >= 0) g[index[root(parent, n)]][unknowns] -= 1.0;
  // Gaussian elimination with partial pivoting.
  for (int col = 0; col < unknowns; ++col) {
    int pivot = col;
    for (int r = col + 1; r < unknowns; ++r)
      if (std::fabs(g[r][col]) > std::fabs(g[pivot][col])) pivot = r;
    std::swap(g[col], g[pivot]);
    for (int r = 0; r < unknowns; ++r) {
      if (r == col) continue;
      const double f = g[r][col] / g[col][col];
      for (int k = col; k <= unknowns; ++k) g[r][k] -= f * g[col][k];
    }
  }
  Solution s;
  s.v.assign(c.nodes, 0.0);
  for (int i = 0; i < c.nodes; ++i) {
    const int r = root(parent, i);
    if (index[r] >= 0) s.v[i] = g[index[r]][unknowns] / g[index[r]][index[r]];
  }
  return s;
}

// Each pad as drawn: node 0 is the input's lower terminal, node 1 the upper one.
Circuit circuit_of(Pad pad, const std::array<double, 3>& r, bool equal_impedances) {
  const double r1 = r[0], r2 = r[1], r3 = r[2];
  switch (pad) {
    case Pad::kT:  // 2 is the tee's middle, 3 the output; the ground line is common
      return {4, {{"R1", 1, 2, r1}, {"R3", 2, 0, r3}, {"R2", 2, 3, r2}}, 1, 0, 3, 0};
    case Pad::kPi:
      return {3, {{"R1", 1, 0, r1}, {"R3", 1, 2, r3}, {"R2", 2, 0, r2}}, 1, 0, 2, 0};
    case Pad::kL:
      return {3, {{"R1", 1, 2, r1}, {"R2", 2, 0, r2}}, 1, 0, 2, 0};
    case Pad::kH:  // 2 and 3 the middles of the upper and lower lines, 4 and 5 the output
      return {
          6,
          {{"R1", 1, 2, r1}, {"R1b", 0, 3, r1}, {"R3", 2, 3, r3}, {"R2", 2, 4, r2}, {"R2b", 3, 5, r2}},
          1,
          0,
          4,
          5};
    case Pad::kO:  // 2 and 3 the output
      return {4, {{"R1", 1, 0, r1}, {"R3", 1, 2, r3}, {"R3b", 0, 3, r3}, {"R2", 2, 3, r2}}, 1, 0, 2,
              3};
    case Pad::kU:
      if (equal_impedances) return {4, {{"", 1, 2, 0.0}, {"", 0, 3, 0.0}}, 1, 0, 2, 3};
      return {4, {{"R1", 1, 2, r1}, {"R3", 0, 3, r3}, {"R2", 2, 3, r2}}, 1, 0, 2, 3};
  }
  return {};
}

struct Nodal {
  double z_in, z_out, p_in, p_load;
  std::map<std::string, double> p;  // per resistor, for 1 A into the input
};

Nodal evaluate(const Circuit& c, double z_source, double z_load) {
  Nodal out;
  const Solution fwd = solve(c, {{"", c.out_hi, c.out_lo, z_load}}, c.in_hi, c.in_lo);
  const auto across = [&](const Solution& s, int a, int b) { return s.v[a] - s.v[b]; };
  out.z_in = across(fwd, c.in_hi, c.in_lo);
  out.p_in = out.z_in * 1.0;
  const double v_load = across(fwd, c.out_hi, c.out_lo);
  out.p_load = v_load * v_load / z_load;
  for (const Branch& b : c.branches) {
    if (b.name.empty()) continue;
    const double v = across(fwd, b.a, b.b);
    out.p[b.name] = b.ohms == 0.0 ? 0.0 : v * v / b.ohms;
  }
  const Solution back = solve(c, {{"", c.in_hi, c.in_lo, z_source}}, c.out_hi, c.out_lo);
  out.z_out = across(back, c.out_hi, c.out_lo);
  return out;
}

struct Case {
  double z_in, z_out, loss, db;
  Series series;
};

constexpr Case kCases[] = {
    {600, 600, 10, 10, Series::kE24},       {600, 150, 20, 10, Series::kE24},
    {600, 150, 30, 20, Series::kE24},       {600, 150, 11.5, 10, Series::kE24},
    {10000, 1, 60, 10, Series::kE24},  // T's and H's R3 and L's R2 round to 0: shorts
    {1, 1, 60, 10, Series::kE12},           {1000, 50, 40, 20, Series::kE96},
    {10000, 10000, 0.5, 10, Series::kE192}, {75, 50, 8, 10, Series::kE6},
    {5000, 4999, 3, 10, Series::kE48},      {1.001, 1, 1, 10, Series::kE24},  // U's series: wires
};

padcalc::Request request_of(const Case& c) {
  padcalc::Request q;
  q.z_in = c.z_in;
  q.z_out = c.z_out;
  q.loss = c.loss;
  q.db = c.db;
  q.series = c.series;
  q.has_level = true;
  q.level_dbm = 7.0;
  return q;
}

std::string label(const Case& c, Pad pad) {
  return std::to_string(c.z_in) + "/" + std::to_string(c.z_out) + "/" + std::to_string(c.loss) +
         "/" + std::to_string(c.db) + " " + padcalc::pad_name(pad);
}

// The built pad's loss, impedances and dissipations, as reported, against the nodal analysis
// of the same standard values; the dissipations add up to the input power less the load's.
TEST(BuiltPad, AgreesWithNodalAnalysis) {
  int shorted = 0;
  for (const Case& c : kCases) {
    const padcalc::Report rep = padcalc::make_report(request_of(c));
    ASSERT_GT(c.loss, rep.min_loss);
    for (const padcalc::PadReport& p : rep.pads) {
      SCOPED_TRACE(label(c, p.pad));
      const Nodal n = evaluate(circuit_of(p.pad, p.standard, c.z_in == c.z_out), c.z_in, c.z_out);
      EXPECT_NEAR(p.z_in, n.z_in, 1e-9 * n.z_in);
      EXPECT_NEAR(p.z_out, n.z_out, 1e-9 * n.z_out);
      EXPECT_NEAR(p.z_in_error, (n.z_in - c.z_in) / c.z_in * 100.0, 1e-9);
      EXPECT_NEAR(p.z_out_error, (n.z_out - c.z_out) / c.z_out * 100.0, 1e-9);
      EXPECT_DOUBLE_EQ(p.input_mw, std::pow(10.0, 0.7));
      if (n.z_in == 0.0) {  // a short at the input: no finite current feeds it
        EXPECT_TRUE(p.shorted);
        EXPECT_TRUE(std::isnan(p.load_mw));
        for (double mw : p.resistor_mw) EXPECT_TRUE(std::isnan(mw));
        continue;
      }
      EXPECT_EQ(p.shorted, n.p_load == 0.0);
      if (p.shorted) {
        EXPECT_TRUE(std::isinf(p.loss));
        ++shorted;
      } else {
        EXPECT_NEAR(p.loss, c.db * std::log10(n.p_in / n.p_load), 1e-9);
        EXPECT_NEAR(p.load_mw / p.input_mw, n.p_load / n.p_in, 1e-12);
      }
      double sum = 0.0;
      for (std::size_t k = 0; k < p.network.size(); ++k) {
        const double expected = n.p.at(p.network[k].name) / n.p_in * p.input_mw;
        EXPECT_NEAR(p.resistor_mw[k], expected, 1e-12 + 1e-9 * expected) << p.network[k].name;
        sum += p.resistor_mw[k];
      }
      EXPECT_EQ(p.network.size(), n.p.size());
      EXPECT_NEAR(sum, p.input_mw - p.load_mw, 1e-12 * p.input_mw);
    }
  }
  EXPECT_GT(shorted, 0);  // the table reaches pads whose shunt rounds to 0
}

// The pads built from the exact values match at both ends and give the target loss, all but
// the L pad, which matches its input only; its output is what the nodal analysis finds.
TEST(ExactPad, GivesTheRequestExactly) {
  for (const Case& c : kCases) {
    const padcalc::Report rep = padcalc::make_report(request_of(c));
    for (const padcalc::PadReport& p : rep.pads) {
      SCOPED_TRACE(label(c, p.pad));
      const bool equal = c.z_in == c.z_out;
      const padcalc::Behaviour b =
          padcalc::analyse(padcalc::pad_network(p.pad, p.exact, equal), c.z_in, c.z_out);
      const Nodal n = evaluate(circuit_of(p.pad, p.exact, equal), c.z_in, c.z_out);
      EXPECT_NEAR(c.db * std::log10(b.power_ratio), p.target_loss, 1e-9 * p.target_loss + 1e-12);
      EXPECT_NEAR(c.db * std::log10(n.p_in / n.p_load), p.target_loss,
                  1e-9 * p.target_loss + 1e-12);
      EXPECT_NEAR(b.z_in, c.z_in, 1e-9 * c.z_in);
      EXPECT_NEAR(n.z_in, c.z_in, 1e-9 * c.z_in);
      if (p.pad == Pad::kL) {
        EXPECT_NEAR(b.z_out, n.z_out, 1e-9 * n.z_out);
      } else {
        EXPECT_NEAR(b.z_out, c.z_out, 1e-9 * c.z_out);
        EXPECT_NEAR(n.z_out, c.z_out, 1e-9 * c.z_out);
      }
    }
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
    q.z_in = q.z_out = e.z;
    q.loss = loss;
    const padcalc::Report rep = padcalc::make_report(q);
    const padcalc::PadReport& p = rep.pads[static_cast<int>(e.pad)];
    SCOPED_TRACE(padcalc::pad_name(e.pad));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.standard[k], p.exact[k], 1e-9 * p.exact[k]);
    EXPECT_NEAR(p.loss_error, 0.0, 1e-9);
    EXPECT_NEAR(p.z_in_error, 0.0, 1e-9);
    EXPECT_NEAR(p.z_out_error, 0.0, 1e-9);
  }
}

// Zeros: L's R3 is never a part; the U pad between equal impedances is a straight connection;
// a shunt rounded to 0 shorts the line, a series arm rounded to 0 is a wire.
TEST(BuiltPad, ZeroValuesMeanWhatTheyShould) {
  padcalc::Request q;
  q.z_in = q.z_out = 600;
  q.loss = 10;
  const padcalc::Report equal = padcalc::make_report(q);
  const padcalc::PadReport& u = equal.pads[5];
  EXPECT_TRUE(u.no_pad);
  EXPECT_TRUE(u.network.empty());
  EXPECT_EQ(u.loss, 0.0);
  EXPECT_EQ(u.z_in, 600.0);
  EXPECT_EQ(u.z_out, 600.0);
  EXPECT_EQ(u.loss_error, 0.0);
  EXPECT_EQ(equal.pads[2].network.size(), 2u);  // L: R1 and R2

  q.z_in = 10000;
  q.z_out = 1;
  q.loss = 60;
  const padcalc::Report wide = padcalc::make_report(q);
  const padcalc::PadReport& t = wide.pads[0];
  EXPECT_EQ(t.standard[2], 0.0);  // 0.2 ohms
  EXPECT_TRUE(t.shorted);
  EXPECT_EQ(t.z_in, t.standard[0]);   // R1 into the short
  EXPECT_EQ(t.z_out, t.standard[1]);  // R2 into the short
  EXPECT_FALSE(wide.pads[1].shorted);

  q.z_in = 1.001;
  q.z_out = 1;
  q.loss = 1;
  const padcalc::Report close = padcalc::make_report(q);
  const padcalc::PadReport& wires = close.pads[5];
  EXPECT_EQ(wires.standard[0], 0.0);
  EXPECT_FALSE(wires.shorted);
  EXPECT_NEAR(wires.z_in, 1.0 * 33.0 / 34.0, 1e-12);  // the 33-ohm shunt across the load
}

}  // namespace
