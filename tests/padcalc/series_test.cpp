// The preferred-value tables and the rounding to them.
#include "padcalc/core/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/pads.h"

namespace {

using padcalc::nearest_in_series;
using padcalc::Series;
using padcalc::series_table;
using padcalc::veldran_e24_value;

constexpr Series kAll[] = {Series::kE6,  Series::kE12, Series::kE24,
                           Series::kE48, Series::kE96, Series::kE192};

// The double that a decimal written as mantissa "e" exponent reads as.
double read_decimal(int mantissa, int exponent) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%de%d", mantissa, exponent);
  double value = 0.0;
  std::from_chars(text, text + length, value);
  return value;
}

// The neighbours as the series first found them, kept to compare with: a guess of the decade
// from the binary exponent, settled by the values at the decade's ends, and a bisection in it
// with a decimal value at each step. It never returns from 10^308 ohms up.
padcalc::Neighbours neighbours_by_bisection(double r, Series s) {
  using padcalc::decimal_value;
  if (!std::isfinite(r) || !(r > 0.0)) return {r, r};
  const padcalc::SeriesTable& t = series_table(s);
  const int count = static_cast<int>(t.mantissas.size());
  const auto value = [&](int decade, int position) {
    if (position == count) return decimal_value(t.mantissas[0], decade + 1 - (t.digits - 1));
    return decimal_value(t.mantissas[static_cast<std::size_t>(position)], decade - (t.digits - 1));
  };
  constexpr int kLowestDecade = -2;
  int decade = std::max(kLowestDecade, (std::ilogb(r) * 1233) >> 12);
  while (decade > kLowestDecade && r < value(decade, 0)) --decade;
  while (r >= value(decade, count)) ++decade;
  if (r < value(kLowestDecade, 0)) return {0.0, value(kLowestDecade, 0)};
  int lo = 0;
  int hi = count - 1;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (value(decade, mid) <= r) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  const double lower = value(decade, lo);
  return {lower, lower == r ? r : value(decade, lo + 1)};
}

// Each series has its count of distinct ascending entries; each one is every other entry of
// the next finer series; and the three-digit ones are 10^(i/n) to three digits, except E192's
// 9.20 (9.19 by the formula), the one listed exception of IEC 60063 there.
TEST(SeriesTable, CountsNestingAndFormula) {
  const int counts[] = {6, 12, 24, 48, 96, 192};
  for (int s = 0; s < 6; ++s) {
    const auto& t = series_table(kAll[s]);
    ASSERT_EQ(static_cast<int>(t.mantissas.size()), counts[s]) << t.name;
    for (std::size_t i = 1; i < t.mantissas.size(); ++i)
      EXPECT_LT(t.mantissas[i - 1], t.mantissas[i]) << t.name << " at " << i;
    if (s == 2) continue;  // E24 and E48 carry different digits
    if (s + 1 < 6) {
      const auto& finer = series_table(kAll[s + 1]);
      for (std::size_t i = 0; i < t.mantissas.size(); ++i)
        EXPECT_EQ(t.mantissas[i], finer.mantissas[2 * i]) << t.name << " at " << i;
    }
  }
  for (int s = 3; s < 6; ++s) {
    const auto& t = series_table(kAll[s]);
    const int n = static_cast<int>(t.mantissas.size());
    for (int i = 0; i < n; ++i) {
      const int by_formula = static_cast<int>(std::lround(100.0 * std::pow(10.0, 1.0 * i / n)));
      const int expected = (n == 192 && i == 185) ? 920 : by_formula;
      EXPECT_EQ(t.mantissas[i], expected) << t.name << " at " << i;
    }
  }
}

TEST(SeriesTable, KnownMembersAndNames) {
  const auto& e24 = series_table(Series::kE24);
  EXPECT_EQ(std::vector<int>(e24.mantissas.begin(), e24.mantissas.end()),
            (std::vector<int>{10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                              33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91}));
  EXPECT_EQ(series_table(Series::kE6).mantissas.back(), 68);
  EXPECT_EQ(series_table(Series::kE12).mantissas.back(), 82);
  EXPECT_EQ(series_table(Series::kE48).mantissas.back(), 953);
  EXPECT_EQ(series_table(Series::kE96).mantissas.back(), 976);
  EXPECT_EQ(series_table(Series::kE192).mantissas.back(), 988);
  EXPECT_EQ(series_table(Series::kE96).mantissas[1], 102);
  EXPECT_EQ(series_table(Series::kE96).mantissas[2], 105);
  EXPECT_EQ(padcalc::series_from_name("e96"), Series::kE96);
  EXPECT_EQ(padcalc::series_from_name("E192"), Series::kE192);
  EXPECT_FALSE(padcalc::series_from_name("E25").has_value());
  EXPECT_FALSE(padcalc::series_from_name("E2").has_value());
}

struct RoundCase {
  Series series;
  double r;
  double expected;  // compared with ==: the series' own decimal value
};

constexpr RoundCase kNearestCases[] = {
    {Series::kE24, 853.8, 820.0},      {Series::kE24, 311.7, 300.0},
    {Series::kE24, 12345.0, 12000.0},  {Series::kE24, 125.0, 120.0},  // a tie goes down
    {Series::kE24, 9.2, 9.1},          {Series::kE24, 920.9, 910.0},  // 9.1 is nearer than 10
    {Series::kE24, 9.6, 10.0},         {Series::kE24, 910.0, 910.0},
    {Series::kE24, 0.5065, 0.51},      {Series::kE24, 0.7, 0.68},  // below 1 ohm
    {Series::kE24, 0.095, 0.091},      {Series::kE24, 0.0123, 0.012},
    {Series::kE24, 0.006, 0.01},       {Series::kE24, 0.005, 0.0},   // below the lowest decade
    {Series::kE24, 0.004, 0.0},        {Series::kE6, 125.0, 100.0},  // 1.25: a tie
    {Series::kE6, 5000.0, 4700.0},     {Series::kE6, 6.9, 6.8},
    {Series::kE6, 7000.0, 6800.0},     {Series::kE6, 8500.0, 10000.0},
    {Series::kE12, 8100.0, 8200.0},    {Series::kE12, 8300.0, 8200.0},
    {Series::kE12, 9200.0, 10000.0},   {Series::kE48, 950.0, 953.0},
    {Series::kE48, 1.12, 1.1},         {Series::kE96, 1234.0, 1240.0},
    {Series::kE96, 976.0, 976.0},      {Series::kE96, 9.76, 9.76},
    {Series::kE96, 0.0102, 0.0102},    {Series::kE192, 9.19, 9.2},
    {Series::kE192, 98800.0, 98800.0}, {Series::kE192, 9.9, 9.88},
    {Series::kE192, 9.95, 10.0},       {Series::kE192, 1.0149, 1.01},
    {Series::kE192, 263.0, 264.0},     {Series::kE192, 1.0e7, 1.0e7},
    {Series::kE48, 2.1, 2.05},         {Series::kE48, 21.0, 20.5},  // ties in decimal
    {Series::kE48, 0.021, 0.0205},     {Series::kE24, 0.0105, 0.01},
    {Series::kE96, 98.8, 97.6},        {Series::kE12, 0.91, 0.82},
};

TEST(NearestInSeries, CasesGiveTheDecimalSeriesValue) {
  for (const RoundCase& c : kNearestCases)
    EXPECT_EQ(nearest_in_series(c.r, c.series), c.expected)
        << series_table(c.series).name << " " << c.r;
}

// Against every value of the series from 0.01 ohm to 100 Mohms, listed from the table and
// searched one by one: the nearest one, the lower on a tie, and its neighbours around r.
TEST(NearestInSeries, IsTheNearestOfAllValues) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> exponent(-2.5, 7.0);
  for (Series s : kAll) {
    const auto& t = series_table(s);
    std::vector<double> values = {0.0};
    for (int decade = -2; decade <= 8; ++decade)
      for (int m : t.mantissas) {
        const int scale = t.digits - 1 - decade;  // value = m / 10^scale
        values.push_back(scale >= 0 ? m / std::pow(10.0, scale) : m * std::pow(10.0, -scale));
      }
    for (int i = 0; i < 20000; ++i) {
      const double r = std::pow(10.0, exponent(random));
      double best = values[0];
      for (double v : values)
        if (std::fabs(v - r) < std::fabs(best - r)) best = v;
      const double got = nearest_in_series(r, s);
      ASSERT_EQ(got, best) << t.name << " " << r;
      const padcalc::Neighbours n = padcalc::series_neighbours(r, s);
      ASSERT_LE(n.lower, r);
      ASSERT_GE(n.upper, r);
      ASSERT_TRUE(got == n.lower || got == n.upper) << t.name << " " << r;
      for (double v : values) ASSERT_FALSE(v > n.lower && v < n.upper) << t.name << " " << r;
    }
    // Each value itself and the doubles either side of it.
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
      const double v = values[i];
      const padcalc::Neighbours at = padcalc::series_neighbours(v, s);
      ASSERT_TRUE(at.lower == v && at.upper == v) << t.name << " " << v;
      const padcalc::Neighbours below = padcalc::series_neighbours(std::nextafter(v, 0.0), s);
      ASSERT_TRUE(below.lower == (i == 1 ? 0.0 : values[i - 1]) && below.upper == v) << v;
      const padcalc::Neighbours above = padcalc::series_neighbours(std::nextafter(v, 1e300), s);
      ASSERT_TRUE(above.lower == v && above.upper == values[i + 1]) << t.name << " " << v;
    }
  }
}

// The double nearest to mantissa x 10^exponent, read from its decimal text.
double decimal(int mantissa, int exponent) {
  return std::strtod((std::to_string(mantissa) + "e" + std::to_string(exponent)).c_str(), nullptr);
}

// Halfway between two neighbours in decimal, the lower one; a double either side of that
// point, the one on its side. In doubles most midpoints lie a little off (2.1 nearer 2.15).
TEST(NearestInSeries, ADecimalTieGoesDown) {
  for (Series s : kAll) {
    const auto& t = series_table(s);
    const int count = static_cast<int>(t.mantissas.size());
    for (int decade = -2; decade <= 6; ++decade) {
      const int scale = decade - (t.digits - 1);  // value = mantissa x 10^scale
      for (int i = 0; i < count; ++i) {
        const int lower = t.mantissas[static_cast<std::size_t>(i)];
        const int upper =
            i + 1 < count ? t.mantissas[static_cast<std::size_t>(i + 1)] : 10 * t.mantissas[0];
        const double mid = decimal((lower + upper) * 5, scale - 1);
        SCOPED_TRACE(std::string(t.name) + " " + std::to_string(mid));
        ASSERT_EQ(nearest_in_series(mid, s), decimal(lower, scale));
        ASSERT_EQ(nearest_in_series(std::nextafter(mid, 0.0), s), decimal(lower, scale));
        ASSERT_EQ(nearest_in_series(std::nextafter(mid, 1e300), s), decimal(upper, scale));
      }
    }
  }
}

// The neighbours of every double the bisection by decades answers, where it could go wrong:
// each series value of decades 10^-2 to 10^30 and 10^290 to 10^307 and the doubles a few ulps
// either side of it (the decade ends among them), values below the lowest decade, and random
// doubles, of every bit pattern and of the ohms a design has.
TEST(SeriesNeighbours, AreTheBisectionsByDecades) {
  std::vector<double> rs = {std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            1e-300,
                            1e-5,
                            0.001,
                            0.005};
  constexpr int kUlps = 8;
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> design_exponent(-3.0, 9.0);
  std::uniform_real_distribution<double> large_exponent(22.0, 30.0);
  for (int i = 0; i < 20000; ++i) {
    const double bits = std::bit_cast<double>(random() >> 1);  // positive, maybe not finite
    if (std::isfinite(bits) && bits < 1e308) rs.push_back(bits);
    rs.push_back(std::pow(10.0, design_exponent(random)));
    rs.push_back(std::pow(10.0, large_exponent(random)));
  }
  for (Series s : kAll) {
    const padcalc::SeriesTable& t = series_table(s);
    std::vector<double> around = rs;
    for (const auto& [first, last] : {std::pair{-2, 30}, std::pair{290, 307}})
      for (int decade = first; decade <= last; ++decade)
        for (int m : t.mantissas) {
          double below = read_decimal(m, decade - (t.digits - 1));
          double above = below;
          around.push_back(below);
          for (int k = 0; k < kUlps; ++k) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, INFINITY);
            around.push_back(below);
            around.push_back(above);
          }
        }
    for (double r : around) {
      const padcalc::Neighbours want = neighbours_by_bisection(r, s);
      const padcalc::Neighbours got = padcalc::series_neighbours(r, s);
      ASSERT_TRUE(got.lower == want.lower && got.upper == want.upper)
          << t.name << " " << std::hexfloat << r << ": " << got.lower << " " << got.upper
          << ", not " << want.lower << " " << want.upper;
    }
  }
}

struct LargestCase {
  Series series;
  double r;
  double lower;
  double upper;
};

constexpr double kLargest = std::numeric_limits<double>::max();  // about 1.7977e308
constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr LargestCase kLargestCases[] = {
    {Series::kE24, 1e308, 1e308, 1e308},
    {Series::kE24, 1.05e308, 1e308, 1.1e308},
    {Series::kE24, kLargest, 1.6e308, kInfinite},
    {Series::kE6, kLargest, 1.5e308, kInfinite},
    {Series::kE96, 1.7e308, 1.69e308, 1.74e308},
    {Series::kE96, kLargest, 1.78e308, kInfinite},
    {Series::kE192, kLargest, 1.78e308, kInfinite},
};

// From 10^308 ohms up, where the decade's last values lie beyond the largest double: the
// value above the largest series double is infinity.
TEST(SeriesNeighbours, ReachTheLargestDouble) {
  for (const LargestCase& c : kLargestCases) {
    const padcalc::Neighbours n = padcalc::series_neighbours(c.r, c.series);
    EXPECT_TRUE(n.lower == c.lower && n.upper == c.upper)
        << series_table(c.series).name << " " << c.r << ": " << n.lower << " " << n.upper;
  }
}

constexpr RoundCase kVeldranCases[] = {
    {Series::kE24, 853.8, 820.0},  // std's product lies just below 820
    {Series::kE24, 9.2, 10.0},     // above the last entry: the next decade's first
    {Series::kE24, 920.9, 1000.0}, {Series::kE24, 910.0, 910.0}, {Series::kE24, 0.5, 0.0},
    {Series::kE24, 0.7, 1.0},      {Series::kE24, 125.0, 120.0}, {Series::kE24, 2.2, 2.2},
};

TEST(VeldranRounding, CasesGiveTheInteractiveProgramsValue) {
  for (const RoundCase& c : kVeldranCases) EXPECT_EQ(veldran_e24_value(c.r), c.expected) << c.r;
}

// The interactive rule picks what the engine's own rounding picks, ties and decade edges
// included; the nearest rule agrees with it except just above 9.1 in a decade, where the
// interactive rounding goes up to the next decade, and below 1 ohm.
TEST(VeldranRounding, AgreesWithTheEngine) {
  for (double r = 0.05; r < 2.0e6; r *= 1.0007) {
    ASSERT_NEAR(veldran_e24_value(r), veldran::std(r), 1e-12 * r) << r;
    const double mantissa = r / std::pow(10.0, std::floor(std::log10(r)));
    if (r >= 1.0 && mantissa > 9.1 && mantissa < 9.55) {
      EXPECT_EQ(nearest_in_series(r, Series::kE24), 9.1 * std::pow(10.0, std::floor(std::log10(r))))
          << r;
    } else if (r >= 1.0 && mantissa > 1.0001 && mantissa < 9.0999) {
      ASSERT_EQ(nearest_in_series(r, Series::kE24), veldran_e24_value(r)) << r;
    }
  }
  for (double tie : {1.05, 4.5, 450.0, 650.0, 105.0, 1.15})
    EXPECT_EQ(nearest_in_series(tie, Series::kE24), veldran_e24_value(tie)) << tie;
}

}  // namespace

// A series value is the double its decimal reads as at every exponent, the powers of ten
// beyond 10^22 (none of them a double) too: values from 10^-30 to 10^30, each its own
// neighbour and the neighbour of the doubles on either side of it.
TEST(SeriesValues, AreTheirDecimalsAtEveryExponent) {
  for (Series s : kAll) {
    const padcalc::SeriesTable& t = series_table(s);
    for (int exponent = -30; exponent <= 30; ++exponent)
      for (int m : t.mantissas) {
        const double want = read_decimal(m, exponent);
        SCOPED_TRACE(std::string(t.name) + " " + std::to_string(m) + "e" +
                     std::to_string(exponent));
        ASSERT_EQ(padcalc::decimal_value(m, exponent), want);
        if (want < padcalc::kLowestSeriesOhms) continue;  // no series value there
        const padcalc::Neighbours at = padcalc::series_neighbours(want, s);
        EXPECT_EQ(at.lower, want);
        EXPECT_EQ(at.upper, want);
        EXPECT_EQ(padcalc::series_neighbours(std::nextafter(want, 0.0), s).upper, want);
        EXPECT_EQ(padcalc::series_neighbours(std::nextafter(want, INFINITY), s).lower, want);
      }
  }
}
