// The pads checked as circuits: each design is built from its resistor values as the screen
// draws it, and a two-port analysis (transmission matrices of series and shunt arms) shows
// whether it matches its impedances and gives the loss asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"

namespace veldran {
namespace {

// Transmission (ABCD) matrix of a resistive two-port: V1 = A V2 + B I2, I1 = C V2 + D I2, with
// I2 flowing out of port 2 into the load.
struct TwoPort {
  double a, b, c, d;
};

// The two-ports in cascade, first then second.
TwoPort operator*(const TwoPort& x, const TwoPort& y) {
  return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
          x.c * y.b + x.d * y.d};
}

TwoPort Series(double r) {
  return {1, r, 0, 1};
}
TwoPort Shunt(double r) {
  return {1, 0, 1 / r, 1};
}

// Impedance seen at port 1 with port 2 terminated by load.
double InputImpedance(const TwoPort& n, double load) {
  return (n.a * load + n.b) / (n.c * load + n.d);
}

// Impedance seen at port 2 with port 1 terminated by source.
double OutputImpedance(const TwoPort& n, double source) {
  return (n.d * source + n.b) / (n.c * source + n.a);
}

// Power into port 1 over power into the load at port 2.
double PowerRatio(const TwoPort& n, double load) {
  const double v2 = 1.0;
  const double i2 = v2 / load;
  const double v1 = n.a * v2 + n.b * i2;
  const double i1 = n.c * v2 + n.d * i2;
  return (v1 * i1) / (v2 * i2);
}

// The six pads as drawn, input on the left. The balanced pads are analysed driven between their
// two lines: the arms in the two lines add up to one series arm.
TwoPort PadT(const PadDesign& d) {
  return Series(d.t1) * Shunt(d.t3) * Series(d.t2);
}
TwoPort PadPi(const PadDesign& d) {
  return Shunt(d.p1) * Series(d.p3) * Shunt(d.p2);
}
TwoPort PadL(const PadDesign& d) {
  return Series(d.l1) * Shunt(d.l2);
}
TwoPort PadH(const PadDesign& d) {
  return Series(2 * d.h1) * Shunt(d.h3) * Series(2 * d.h2);
}
TwoPort PadO(const PadDesign& d) {
  return Shunt(d.o1) * Series(2 * d.o3) * Shunt(d.o2);
}
TwoPort PadU(const PadDesign& d) {
  return Series(d.u1 + d.u3) * Shunt(d.u2);
}

void ExpectRel(double got, double want, const char* what) {
  EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << what;
}

TEST(CircuitTest, TheEvaluatorAgreesWithHandAnalysis) {
  // 100 ohms in series into 100 ohms: 200 ohms in, half the power reaches the load.
  ExpectRel(InputImpedance(Series(100), 100), 200, "series in");
  ExpectRel(PowerRatio(Series(100), 100), 2, "series ratio");
  // A 100-ohm shunt across a 100-ohm load from a 100-ohm source: 50 ohms each way, ratio 2.
  ExpectRel(InputImpedance(Shunt(100), 100), 50, "shunt in");
  ExpectRel(OutputImpedance(Shunt(100), 100), 50, "shunt out");
  ExpectRel(PowerRatio(Shunt(100), 100), 2, "shunt ratio");
  // 300 in series, then 600 across a 600 load: 600 in, voltage halved, power ratio 4.
  const TwoPort l = Series(300) * Shunt(600);
  ExpectRel(InputImpedance(l, 600), 600, "L in");
  ExpectRel(PowerRatio(l, 600), 4, "L ratio");
}

struct Point {
  double z1, z2, loss, db;
};

// Design points across the entry limits, every loss above the minimum of its impedances, for
// both pad kinds; for unequal impedances also a loss just above the minimum.
std::vector<Point> DesignPoints() {
  constexpr double kPairs[][2] = {{1, 1},     {600, 600}, {10000, 10000}, {2, 1},
                                  {75, 50},   {600, 150}, {10000, 600},   {10000, 1},
                                  {1000, 10}, {240, 1},   {300, 299.9}};
  constexpr double kLosses[] = {0.5, 1, 3, 6, 10, 20, 40, 60};
  std::vector<Point> points;
  for (const auto& z : kPairs) {
    for (double db : {10.0, 20.0}) {
      PadDesign m;
      m.z1 = z[0];
      m.z2 = z[1];
      m.db = db;
      min_pad_loss(m);
      for (double loss : kLosses)
        if (loss > m.lmin) points.push_back({z[0], z[1], loss, db});
      if (z[0] != z[1] && m.lmin + 0.05 <= 60) points.push_back({z[0], z[1], m.lmin + 0.05, db});
    }
  }
  return points;
}

PadDesign Design(const Point& p) {
  PadDesign d;
  d.z1 = p.z1;
  d.z2 = p.z2;
  d.loss = p.loss;
  d.db = p.db;
  min_pad_loss(d);
  exact_pads(d);
  return d;
}

// T, PI, H and O match both ends and lose 10^(loss/db) in power: the power ratio of the loss
// for a power/dBm pad, the loss ratio 10^(loss/20) for a voltage/current pad.
TEST(CircuitTest, SymmetricPadsMatchBothEndsAndGiveTheLoss) {
  struct Pad {
    const char* name;
    TwoPort (*build)(const PadDesign&);
  };
  constexpr Pad kPads[] = {{"T", PadT}, {"PI", PadPi}, {"H", PadH}, {"O", PadO}};
  for (const Point& p : DesignPoints()) {
    SCOPED_TRACE(testing::Message() << p.z1 << "/" << p.z2 << " loss " << p.loss << " db " << p.db);
    const PadDesign d = Design(p);
    const double ratio = std::pow(10.0, p.loss / p.db);
    for (const Pad& pad : kPads) {
      SCOPED_TRACE(pad.name);
      const TwoPort n = pad.build(d);
      ExpectRel(InputImpedance(n, p.z2), p.z1, "input impedance");
      ExpectRel(OutputImpedance(n, p.z1), p.z2, "output impedance");
      ExpectRel(PowerRatio(n, p.z2), ratio, "power ratio");
    }
  }
}

// The L pad matches its input only; its power ratio is the same loss ratio as the others'.
TEST(CircuitTest, LPadMatchesItsInputAndGivesTheLoss) {
  for (const Point& p : DesignPoints()) {
    SCOPED_TRACE(testing::Message() << p.z1 << "/" << p.z2 << " loss " << p.loss << " db " << p.db);
    const PadDesign d = Design(p);
    const TwoPort n = PadL(d);
    ExpectRel(InputImpedance(n, p.z2), p.z1, "input impedance");
    ExpectRel(PowerRatio(n, p.z2), std::pow(10.0, p.loss / p.db), "power ratio");
  }
}

// The U pad is the matching pad of least loss: it matches both ends and loses exactly kmin.
TEST(CircuitTest, UPadMatchesBothEndsAtTheMinimumLoss) {
  for (const Point& p : DesignPoints()) {
    if (p.z1 == p.z2) continue;  // no U pad between equal impedances
    SCOPED_TRACE(testing::Message() << p.z1 << "/" << p.z2 << " loss " << p.loss << " db " << p.db);
    const PadDesign d = Design(p);
    const TwoPort n = PadU(d);
    ExpectRel(InputImpedance(n, p.z2), p.z1, "input impedance");
    ExpectRel(OutputImpedance(n, p.z1), p.z2, "output impedance");
    ExpectRel(PowerRatio(n, p.z2), d.kmin, "power ratio");
  }
}

}  // namespace
}  // namespace veldran
