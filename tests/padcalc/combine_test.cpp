// Pairs of preferred values: the pair found is the nearest of all pairs, by a search over
// every pair of parts.
#include "padcalc/core/combine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/input/options.h"

namespace {

using padcalc::Joint;
using padcalc::Series;

// Every part of the series from 0.01 ohm to below 100 megohms, from the table itself.
std::vector<double> all_parts(Series s) {
  const padcalc::SeriesTable& t = padcalc::series_table(s);
  std::vector<double> parts;
  for (int decade = -2; decade < 8; ++decade)
    for (int m : t.mantissas) parts.push_back(m * std::pow(10.0, decade - (t.digits - 1)));
  return parts;
}

// The smallest miss of any pair.
double brute_force_miss(double exact, const std::vector<double>& parts) {
  double best = INFINITY;
  for (double a : parts)
    for (double b : parts) {
      best = std::min(best, std::fabs(a + b - exact));
      best = std::min(best, std::fabs(a * b / (a + b) - exact));
    }
  return best;
}

TEST(CombinePairs, NearestOfAllPairs) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> log_r(-1.5, 7.5);
  for (Series s : {Series::kE6, Series::kE12, Series::kE24}) {
    const std::vector<double> parts = all_parts(s);
    for (int i = 0; i < 60; ++i) {
      const double exact = std::pow(10.0, log_r(rng));
      const padcalc::ResistorPair p = padcalc::nearest_pair(exact, s);
      const double expected = p.joint == Joint::kSeries
                                  ? p.first_ohms + p.second_ohms
                                  : p.first_ohms * p.second_ohms / (p.first_ohms + p.second_ohms);
      EXPECT_EQ(p.ohms, expected);
      EXPECT_NEAR(std::fabs(p.error_ohms), brute_force_miss(exact, parts), 1e-12 * exact)
          << exact << " in " << padcalc::series_table(s).name;
      EXPECT_NEAR(p.error_pct, (p.ohms - exact) / exact * 100.0, 1e-12);
      if (p.joint == Joint::kSeries) {
        EXPECT_GE(p.first_ohms, p.second_ohms);
      } else {
        EXPECT_LE(p.first_ohms, p.second_ohms);
      }
    }
  }
}

TEST(CombinePairs, KnownPairsTiesAndValuesWithoutOne) {
  struct Case {
    double exact;
    Series series;
    double first, second;
    Joint joint;
  };
  const Case kCases[] = {
      {2000, Series::kE24, 1000, 1000, Joint::kSeries},     // 2200 || 22000 ties: series first
      {1000, Series::kE24, 820, 180, Joint::kSeries},       // 1100 || 11000 ties: series first
      {7.5, Series::kE6, 15, 15, Joint::kParallel},         // where no series pair comes near
      {0.005, Series::kE24, 0.01, 0.01, Joint::kParallel},  // below the smallest part
      {5e8, Series::kE24, 9.1e7, 9.1e7, Joint::kSeries},    // above the largest pair
  };
  for (const Case& c : kCases) {
    const padcalc::ResistorPair p = padcalc::nearest_pair(c.exact, c.series);
    EXPECT_DOUBLE_EQ(p.first_ohms, c.first) << c.exact;
    EXPECT_DOUBLE_EQ(p.second_ohms, c.second) << c.exact;
    EXPECT_EQ(p.joint, c.joint) << c.exact;
  }
  EXPECT_EQ(padcalc::nearest_pair(1000, Series::kE24).error_ohms, 0.0);
  for (double none : {0.0, -1.0, double(INFINITY), double(NAN)}) {
    const padcalc::ResistorPair p = padcalc::nearest_pair(none, Series::kE24);
    EXPECT_EQ(p.first_ohms, 0.0);
    EXPECT_EQ(p.second_ohms, 0.0);
  }
  EXPECT_STREQ(padcalc::joint_name(Joint::kParallel), "parallel");
}

// With --combine every resistor of every pad gets its nearest pair, and the pads built from
// the pairs come far closer to their targets than single values of the series (up to 10 %
// off): E12 pairs lie within 1 % of each value from 1 ohm up, their pads within 0.2 dB and 2 %.
TEST(CombinePairs, PadsBuiltFromPairsMeetTheirTargets) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> log_z(0.3, 4.0), loss_db(6.0, 40.0);
  for (int i = 0; i < 100; ++i) {
    const double z = std::round(std::pow(10.0, log_z(rng)));
    const std::string zin =
        std::to_string(static_cast<int>(i % 3 == 0 ? z : std::min(10000.0, 2 * z)));
    const std::string zout = std::to_string(static_cast<int>(z));
    const std::string loss = std::to_string(loss_db(rng) + (i % 3 == 0 ? 0.0 : 8.0));
    const padcalc::ParsedArgs parsed = padcalc::parse_args(
        {"--zin", zin, "--zout", zout, "--loss", loss, "--series", "E12", "--combine"});
    ASSERT_EQ(parsed.action, padcalc::ParsedArgs::Action::kRun) << parsed.error;
    const padcalc::Report rep = padcalc::make_report(parsed.request);
    double worst = 0.0;
    for (const padcalc::PadReport& p : rep.pads) {
      const std::string what = std::string(padcalc::pad_name(p.pad)) + " " + zin + " to " + zout +
                               " ohms, " + loss + " dB";
      if (p.status == padcalc::PadStatus::kNoPad) continue;
      ASSERT_EQ(p.pairs.size(), padcalc::is_bridged(p.pad) ? 4u : 3u) << what;
      double pad_worst = 0.0;
      for (std::size_t k = 0; k < p.pairs.size(); ++k) {
        const double exact = p.exact_ohms[k];
        if (!padcalc::has_resistor(p, k)) {
          EXPECT_EQ(p.pairs[k].first_ohms, 0.0) << what;
          continue;
        }
        EXPECT_EQ(p.pairs[k].ohms, padcalc::nearest_pair(exact, Series::kE12).ohms) << what;
        if (exact >= 1.0) {  // below, near the smallest part of 0.01 ohm, pairs are coarser
          EXPECT_LT(std::fabs(p.pairs[k].error_pct), 1.0) << what << " R" << k + 1;
        }
        pad_worst = std::max(pad_worst, std::fabs(p.pairs[k].error_pct));
      }
      EXPECT_EQ(p.worst_pair_error_pct, pad_worst) << what;
      worst = std::max(worst, pad_worst);
      EXPECT_LT(std::fabs(p.combined.loss_error_db), 0.2) << what;
      EXPECT_LT(std::fabs(p.combined.presented_zin_error_pct), 2.0) << what;
      if (p.pad != padcalc::Pad::kL) {
        EXPECT_LT(std::fabs(p.combined.presented_zout_error_pct), 2.0) << what;
      }
    }
    EXPECT_EQ(rep.worst_pair_error_pct, worst);
  }
}

}  // namespace
