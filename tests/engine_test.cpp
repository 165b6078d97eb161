// The pad design engine on its own: standard-value rounding, the minimum pad loss, the exact
// resistor values of the worked designs, the relations between the pads, and the decision that
// keeps designs that cannot be shown off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "app/calc_pads.h"
#include "app/main_screen.h"
#include "engine/pad_design.h"
#include "engine/pads.h"
#include "platform/console.h"
#include "platform/scripted.h"
#include "tests/support/scripted_run.h"

namespace veldran {
namespace {

// A double printed with a printf format, as the screen shows it.
std::string Printed(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// --- Standard values -----------------------------------------------------------------------

struct StdCase {
  double r;
  double want;
  const char* shown;  // the result printed with "%9.1f"
};

constexpr StdCase kStdCases[] = {
    // The rounding of the demonstration design's values.
    {311.7, 300.0, "    300.0"},
    {421.6, 430.0, "    430.0"},
    {1155.0, 1200.0, "   1200.0"},
    {410.3, 430.0, "    430.0"},
    {277.5, 270.0, "    270.0"},
    {155.8, 160.0, "    160.0"},
    {426.9, 430.0, "    430.0"},
    {12345.0, 12000.0, "  12000.0"},
    // Exact ties of the stored doubles go down.
    {125.0, 120.0, "    120.0"},
    {450.0, 430.0, "    430.0"},
    {650.0, 620.0, "    620.0"},
    {105.0, 100.0, "    100.0"},
    // Nearest 1.15 lies a hair below the middle and goes down by distance.
    {1.15, 1.1, "      1.1"},
    // Values below 1 are never scaled up: their neighbours are 0 and 1.
    {0.7, 1.0, "      1.0"},
    {0.5, 0.0, "      0.0"},
    {0.3, 0.0, "      0.0"},
    {0.0, 0.0, "      0.0"},
    {-5.0, 0.0, "      0.0"},
    // Above 9.1 times a power of ten and below the next power: always the next power.
    {9.2, 10.0, "     10.0"},
    {9.5, 10.0, "     10.0"},
    {95.0, 100.0, "    100.0"},
    {9100.1, 10000.0, "  10000.0"},
    // Values of the series come back as they are.
    {910.0, 910.0, "    910.0"},
    {9100.0, 9100.0, "   9100.0"},
    {4700.0, 4700.0, "   4700.0"},
    {33.0, 33.0, "     33.0"},
    {2.2, 2.2, "      2.2"},
    // 100 times 8.2 is the double just below 820.
    {853.8, 100 * 8.2, "    820.0"},
    {820.0, 100 * 8.2, "    820.0"},
};

// A design with only its four inputs set.
PadDesign Inputs(double z1, double z2, double loss, double db) {
  PadDesign d;
  d.z1 = z1;
  d.z2 = z2;
  d.loss = loss;
  d.db = db;
  return d;
}

TEST(StdTest, RoundsToTheNearerSeriesValueTiesDown) {
  for (const StdCase& c : kStdCases) {
    SCOPED_TRACE(testing::Message() << "std(" << c.r << ")");
    const double got = veldran::std(c.r);
    EXPECT_EQ(got, c.want);  // to the last bit: each result is a table entry times 10^i
    EXPECT_EQ(Printed("%9.1f", got), c.shown);
  }
}

TEST(StdTest, EightTwentyIsTheDoubleJustBelow) {
  const double got = veldran::std(853.8);
  EXPECT_LT(got, 820.0);
  EXPECT_EQ(got, std::nextafter(820.0, 0.0));
  EXPECT_EQ(Printed("%9.1f", got), "    820.0");
}

TEST(StdTest, ValuesThatAreNotFiniteReturnAtOnce) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(std::isfinite(veldran::std(kInf)));
  EXPECT_FALSE(std::isfinite(veldran::std(-kInf)));
  EXPECT_FALSE(std::isfinite(veldran::std(std::numeric_limits<double>::quiet_NaN())));
}

// --- Minimum pad loss ----------------------------------------------------------------------

struct MinLossCase {
  double z1, z2, db;
  double lmin;
  double tol;
  const char* shown;  // "%6.2f", as in the minimum-pad-loss field
};

constexpr MinLossCase kMinLossCases[] = {
    {600, 150, 10, 11.438951, 1e-6, " 11.44"}, {600, 150, 20, 22.877902, 1e-6, " 22.88"},
    {600, 600, 10, 0.0, 0.0, "  0.00"},        {600, 600, 20, 0.0, 0.0, "  0.00"},
    {10000, 1, 10, 46.020383, 1e-6, " 46.02"}, {10000, 1, 20, 92.040766, 1e-6, " 92.04"},
};

TEST(EngineTest, MinimumPadLoss) {
  for (const MinLossCase& c : kMinLossCases) {
    SCOPED_TRACE(testing::Message() << c.z1 << "/" << c.z2 << " db " << c.db);
    PadDesign d = Inputs(c.z1, c.z2, 0.0, c.db);
    min_pad_loss(d);
    if (c.tol == 0.0) {
      EXPECT_EQ(d.lmin, 0.0);
      EXPECT_EQ(d.kmin, 1.0);
    } else {
      EXPECT_NEAR(d.lmin, c.lmin, c.tol);
    }
    EXPECT_EQ(Printed("%6.2f", d.lmin), c.shown);
  }
}

// --- Exact resistor values -----------------------------------------------------------------

// The 18 resistor values, then the derived terms, in the order of DesignCase::want.
double PadDesign::*const kFields[] = {
    &PadDesign::t1, &PadDesign::t2, &PadDesign::t3, &PadDesign::p1, &PadDesign::p2, &PadDesign::p3,
    &PadDesign::l1, &PadDesign::l2, &PadDesign::l3, &PadDesign::h1, &PadDesign::h2, &PadDesign::h3,
    &PadDesign::o1, &PadDesign::o2, &PadDesign::o3, &PadDesign::u1, &PadDesign::u2, &PadDesign::u3,
    &PadDesign::k,  &PadDesign::kk, &PadDesign::k0, &PadDesign::k1, &PadDesign::zz, &PadDesign::ru,
};
constexpr const char* kFieldNames[] = {"t1", "t2", "t3", "p1", "p2", "p3", "l1", "l2",
                                       "l3", "h1", "h2", "h3", "o1", "o2", "o3", "u1",
                                       "u2", "u3", "k",  "kk", "k0", "k1", "zz", "ru"};
constexpr int kFieldCount = 24;

struct DesignCase {
  double z1, z2, loss, db;
  // Each value as a decimal text; it must match to half a unit of its last digit. nullptr: not
  // checked.
  const char* want[kFieldCount];
};

const DesignCase kDesignCases[] = {
    // Equal impedances, power.
    {600, 600, 10, 10, {"311.6963",  "311.6963",  "421.6370", "1154.9704", "1154.9704", "853.8150",
                        "410.2633",  "277.4852",  "0",        "155.8482",  "155.8482",  "421.6370",
                        "1154.9704", "1154.9704", "426.9075", "0",         "0",         "0",
                        "3.1622777", "3794.7332", "9",        "11",        "1",         "1"}},
    // Unequal impedances, power.
    {600, 150, 20, 10, {"551.5152", "92.4242",  "60.6061", "973.7705", "163.1868", "1485",
                        "570",      "37.5",     "0",       "275.7576", "46.2121",  "60.6061",
                        "973.7705", "163.1868", "742.5",   "259.8076", "173.2051", "259.8076",
                        "10",       "6000",     "99",      "101",      "2",        "0.25"}},
    // Unequal impedances, voltage.
    {600, 150, 30, 20, {"529.0055",  "49.6156",   "110.1810",  "1813.9443", "170.1305", "816.8378",
                        "546.6516",  "82.7949",   "0",         "264.5028",  "24.8078",  "110.1810",
                        "1813.9443", "170.1305",  "408.4189",  "259.8076",  "173.2051", "259.8076",
                        "5.6234133", "3374.0480", "30.622777", "32.622777", "2",        "0.25"}},
    // The largest equal impedances at the smallest loss.
    {10000,
     10000,
     0.5,
     10,
     {nullptr, nullptr, "173621.9", "347531.5", "347531.5", nullptr, nullptr, "168765.8", "0",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0", "0", "0"}},
    // The widest impedance ratio at the largest loss.
    {10000,
     1,
     60,
     10,
     {"9999.82", "0.800002", "0.2", "12499.97", "1.000018", "49999.95", "9999.9", "0.111111", "0",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "4999.75", "1.00005", "4999.75",
      "1000"}},
};

// Half a unit of the last digit of a decimal text: "311.6963" gives 5e-5, "1485" gives 0.5.
double HalfUnit(const char* text) {
  const char* dot = std::strchr(text, '.');
  const int decimals = dot == nullptr ? 0 : static_cast<int>(std::strlen(dot + 1));
  return 0.5 * std::pow(10.0, -decimals);
}

TEST(EngineTest, ExactPadsOfTheWorkedDesigns) {
  for (const DesignCase& c : kDesignCases) {
    SCOPED_TRACE(testing::Message() << c.z1 << "/" << c.z2 << " loss " << c.loss << " db " << c.db);
    PadDesign d = Inputs(c.z1, c.z2, c.loss, c.db);
    exact_pads(d);
    for (int f = 0; f < kFieldCount; ++f) {
      if (c.want[f] == nullptr) continue;
      const double want = std::strtod(c.want[f], nullptr);
      const double tol = HalfUnit(c.want[f]) * (1 + 1e-9);
      EXPECT_NEAR(d.*kFields[f], want, tol) << kFieldNames[f];
    }
    // k ends as the square root of the loss ratio.
    EXPECT_NEAR(d.k * d.k, std::pow(10.0, c.loss / c.db), 1e-9 * std::pow(10.0, c.loss / c.db));
  }
}

// A spread of designs within the entry limits, loss above the minimum.
struct Spread {
  double z1, z2;
};
constexpr Spread kImpedances[] = {{1, 1},     {600, 600},   {10000, 10000}, {2, 1},
                                  {75, 50},   {600, 150},   {10000, 600},   {10000, 1},
                                  {1000, 10}, {300, 299.9}, {240, 1}};
constexpr double kLosses[] = {0.5, 1, 3, 6, 10, 20, 30, 46.03, 60};
constexpr double kDbs[] = {10, 20};

// lmin for an impedance pair and pad kind.
double MinLoss(double z1, double z2, double db) {
  PadDesign d = Inputs(z1, z2, 0.0, db);
  min_pad_loss(d);
  return d.lmin;
}

TEST(EngineTest, RelationsBetweenThePadsHoldOnEveryDesign) {
  for (const Spread& z : kImpedances) {
    // The U pad of a reference design: it must not change with the loss or the pad kind.
    PadDesign ref;
    ref.z1 = z.z1;
    ref.z2 = z.z2;
    ref.db = 10;
    ref.loss = 60;
    exact_pads(ref);
    for (double db : kDbs) {
      for (double loss : kLosses) {
        if (loss <= MinLoss(z.z1, z.z2, db)) continue;
        SCOPED_TRACE(testing::Message() << z.z1 << "/" << z.z2 << " loss " << loss << " db " << db);
        PadDesign d = Inputs(z.z1, z.z2, loss, db);
        exact_pads(d);
        EXPECT_EQ(d.h1, d.t1 / 2);
        EXPECT_EQ(d.h2, d.t2 / 2);
        EXPECT_EQ(d.h3, d.t3);
        EXPECT_EQ(d.o1, d.p1);
        EXPECT_EQ(d.o2, d.p2);
        EXPECT_EQ(d.o3, d.p3 / 2);
        EXPECT_EQ(d.l3, 0.0);
        EXPECT_EQ(d.u1, ref.u1);
        EXPECT_EQ(d.u2, ref.u2);
        EXPECT_EQ(d.u3, ref.u3);
        for (double PadDesign::*v :
             {&PadDesign::t1, &PadDesign::t2, &PadDesign::t3, &PadDesign::p1, &PadDesign::p2,
              &PadDesign::p3, &PadDesign::l1, &PadDesign::l2})
          EXPECT_GT(d.*v, 0.0);
        if (z.z1 == z.z2) {
          EXPECT_EQ(d.u1, 0.0);
          EXPECT_EQ(d.u2, 0.0);
          EXPECT_EQ(d.u3, 0.0);
          EXPECT_EQ(d.t1, d.t2);
          EXPECT_EQ(d.p1, d.p2);
        } else {
          EXPECT_GT(d.u1, 0.0);
          EXPECT_GT(d.u2, 0.0);
          EXPECT_EQ(d.u3, d.u1);
        }
      }
    }
  }
}

// --- The decision ---------------------------------------------------------------------------

TEST(EngineTest, OrdinaryDesignsAreShown) {
  for (const DesignCase& c : kDesignCases) {
    PadDesign d = Inputs(c.z1, c.z2, c.loss, c.db);
    EXPECT_EQ(decide_design(d), Verdict::kShown) << c.z1 << "/" << c.z2 << " loss " << c.loss;
  }
}

struct VerdictCase {
  const char* name;
  double z1, z2, loss, db;
  Verdict want;
};

constexpr VerdictCase kVerdictCases[] = {
    {"NoZin", 0, 150, 20, 10, Verdict::kIncomplete},
    {"NoZout", 600, 0, 20, 10, Verdict::kIncomplete},
    {"NoLoss", 600, 150, 0, 10, Verdict::kIncomplete},
    {"ZoutAboveZin", 150, 600, 20, 10, Verdict::kIncomplete},
    {"BelowMinimum", 600, 150, 10, 10, Verdict::kBelowMinimum},
    {"VoltageMinimumIsTwice", 600, 150, 20, 20, Verdict::kBelowMinimum},
    // Values of a hundred megohms still fit their rows, which grow by the excess.
    {"WideValuesFit", 600, 150, 11.439, 10, Verdict::kShown},
    {"WideVoltageValuesFit", 10000, 9524, 3.86, 20, Verdict::kShown},
};

TEST(EngineTest, DecidesEachDesign) {
  for (const VerdictCase& c : kVerdictCases) {
    PadDesign d = Inputs(c.z1, c.z2, c.loss, c.db);
    EXPECT_EQ(decide_design(d), c.want) << c.name;
  }
}

// The rows of a design just above the minimum between 600 and 150 ohms grow with the exact
// values; they are shown while each fits on its own screen row (79 characters: the 80th would
// move the cursor on), and refused beyond.
TEST(EngineTest, RowsThatFitAreShownAndWiderOnesRefused) {
  PadDesign d = Inputs(600, 150, 11.439, 10);
  ASSERT_EQ(decide_design(d), Verdict::kShown);
  EXPECT_EQ(table_row(d, 1),
            "R1 =     519.6   106251206.2       519.6       259.8   106251206.2       259.8");
  for (const double above_db : {1e-6, 1e-9, 1e-12}) {
    PadDesign near = Inputs(600, 150, 0.0, 10);
    min_pad_loss(near);
    near.loss = near.lmin + above_db;
    EXPECT_EQ(decide_design(near), Verdict::kNotShowable) << above_db;
    std::size_t widest = 0;
    for (int row = 1; row <= 3; ++row) widest = std::max(widest, table_row(near, row).size());
    EXPECT_GT(widest, 79u) << above_db;
  }
}

// Z(in) 121, Z(out) 40 make the minimum exactly 10 dB in theory; a loss of 10 then meets the
// minimum only within rounding. Whatever lmin comes out as, the design of a loss of 10 must not
// reach the screen.
TEST(EngineTest, LossAtARoundMinimumIsNeverShown) {
  PadDesign d = Inputs(121, 40, 10, 10);
  const Verdict v = decide_design(d);
  EXPECT_NEAR(d.lmin, 10.0, 1e-12);
  EXPECT_NEAR(d.kmin, 10.0, 1e-12);
  EXPECT_NE(v, Verdict::kShown) << "lmin = " << Printed("%.17g", d.lmin) << ", p1 = " << d.p1
                                << ", t2 = " << d.t2;
}

// The same design through calc_pads: the loss is refused and no inf or nan reaches the screen.
TEST(EngineTest, CalcPadsRefusesALossAtARoundMinimum) {
  platform::ScriptedBackend b;
  const support::ScriptedRun run(b);
  pd.db = 10;
  pd.z1 = 121;
  pd.z2 = 40;
  pd.loss = 10;
  calc_pads();
  const std::string screen = run.screen().to_text();
  EXPECT_EQ(pd.loss, 0.0);
  EXPECT_EQ(b.bells(), 1);
  EXPECT_EQ(run.screen().row_trimmed(15), "");
  EXPECT_EQ(screen.find("inf"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("nan"), std::string::npos) << screen;
}

}  // namespace
}  // namespace veldran
