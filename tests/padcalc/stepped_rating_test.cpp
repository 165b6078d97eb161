// The power ratings of a stepped attenuator's parts, recomputed from the dissipations printed
// and the derating, for volume controls and switched attenuators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell.h"

namespace {

// One part as the json gives it: its value, the most it dissipates and its rating (-1: null).
struct Rated {
  std::string name;
  double ohms = 0.0, max_power_w = 0.0, rating_w = 0.0;
};

struct Ratings {
  std::vector<Rated> parts;  // wiring entries, or a section's resistors ("R2_3")
  std::vector<Rated> order;  // the parts list
  std::vector<std::string> notes;
};

Ratings read_ratings(const std::string& args) {
  const padcalc_test::ShellRun r = padcalc_test::run_binary(
      args +
      " --format json | python3 -c 'import json,sys; d=json.load(sys.stdin); "
      "n=lambda v: -1.0 if v is None else float(v); "
      "[print(\"P\", w[\"part\"], repr(float(w[\"standard_ohms\"])), repr(n(w[\"max_power_w\"])), "
      "repr(n(w[\"rating_w\"]))) for w in d.get(\"wiring\", [])]; "
      "[print(\"P\", \"R%d_%d\" % (k + 1, i + 1), repr(float(s[\"standard_ohms\"][k])), "
      "repr(n(s[\"max_power_w\"][k])), repr(n(s[\"rating_w\"][k]))) "
      "for i, s in enumerate(d.get(\"sections\", [])) for k in range(len(s[\"rating_w\"]))]; "
      "[print(\"Q\", \"-\", repr(float(p[\"standard_ohms\"])), repr(n(p[\"max_power_w\"])), "
      "repr(n(p[\"rating_w\"]))) for p in d[\"parts\"]]; "
      "[print(\"N\", x.split()[0]) for x in d[\"notes\"]]'");
  EXPECT_EQ(r.status, 0) << r.err;
  Ratings out;
  std::istringstream lines(r.out);
  for (std::string kind; lines >> kind;) {
    if (kind == "N") {
      std::string part;
      lines >> part;
      out.notes.push_back(part);
      continue;
    }
    Rated p;
    lines >> p.name >> p.ohms >> p.max_power_w >> p.rating_w;
    (kind == "P" ? out.parts : out.order).push_back(p);
  }
  return out;
}

// The derating as a datasheet draws it: full up to from_c, nothing from to_c on.
double share_left(double ambient_c, double from_c, double to_c) {
  if (ambient_c <= from_c) return 1.0;
  if (ambient_c >= to_c) return 0.0;
  return 1.0 - (ambient_c - from_c) / (to_c - from_c);
}

struct Case {
  const char* args;
  std::vector<double> ratings_w;  // the list the options give
  double margin, ambient_c, from_c, to_c;
};

const Case kCases[] = {
    {"--stepped series --total 10000 --positions 12 --step 2 --load 47000 --source-volts 8",
     {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1, 2},
     2,
     25,
     70,
     155},
    {"--stepped ladder --total 600 --positions 8 --step 3 --load 600 --source 600 "
     "--source-volts 20 --ratings 0.01,0.05,0.5 --margin 3 --ambient 90",
     {0.01, 0.05, 0.5},
     3,
     90,
     70,
     155},
    {"--stepped shunt --total 1000 --positions 6 --step 4 --load 10000 --source-volts 30 "
     "--ratings 0.1,0.25 --ambient 60 --derate-from 40 --derate-to 120 --combine",
     {0.1, 0.25},
     2,
     60,
     40,
     120},
    {"--stepped switched --zin 600 --sections 1,2,4,8,16 --pad T --level 30 --ratings "
     "0.125,0.25,0.5 --margin 1.5 --ambient 100",
     {0.125, 0.25, 0.5},
     1.5,
     100,
     70,
     155},
    {"--stepped switched --zin 50 --sections 3,6,12 --pad BT --level 33 --channels 2",
     {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1, 2},
     2,
     25,
     70,
     155},
    // At or above the end of the derating no rating carries a part that dissipates.
    {"--stepped switched --zin 600 --sections 1,2 --pad PI --level 10 --ambient 160",
     {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1, 2},
     2,
     160,
     70,
     155},
};

TEST(SteppedRatings, EachPartsRatingFromItsDissipationAndTheDerating) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const Ratings got = read_ratings(c.args);
    ASSERT_FALSE(got.parts.empty());
    const double share = share_left(c.ambient_c, c.from_c, c.to_c);
    std::vector<std::string> short_parts;
    std::map<double, double> by_value;  // the largest rating of a value's parts (-1: none)
    std::map<double, bool> seen;
    for (const Rated& p : got.parts) {
      SCOPED_TRACE(p.name);
      double expected = -1.0;
      for (double rating : c.ratings_w)
        if (p.max_power_w == 0.0 || (share > 0.0 && rating * share >= p.max_power_w * c.margin)) {
          expected = rating;
          break;
        }
      EXPECT_EQ(p.rating_w, expected);
      if (expected < 0.0) short_parts.push_back(p.name);
      double& value = by_value[p.ohms];
      value = !seen[p.ohms] ? expected
                            : (expected < 0.0 || value < 0.0 ? -1.0 : std::max(value, expected));
      seen[p.ohms] = true;
    }
    // A switched section's parts are named by section in the notes; count them only.
    EXPECT_EQ(got.notes.size(), short_parts.size());
    for (const Rated& o : got.order) EXPECT_EQ(o.rating_w, by_value[o.ohms]) << o.ohms;
  }
}

// A stock's rating stands for its parts, with a note where a part needs more.
TEST(SteppedRatings, AStocksRatingWithANoteWhereItIsShort) {
  const std::string file = testing::TempDir() + "padcalc_stepped_rating_stock.csv";
  std::string rows;
  for (double decade = 10.0; decade < 1e6; decade *= 10.0)
    for (int m : {10, 15, 22, 33, 47, 68})
      rows += std::to_string(m * decade / 10.0) + "," + (m == 47 ? "0.001" : "") + "\n";
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(("ohms,rating_w\n" + rows).c_str(), f);
  std::fclose(f);
  const Ratings got = read_ratings(
      "--stepped series --total 10000 --positions 8 --step 3 --load 47000 --source-volts 60 "
      "--stock '" +
      file + "'");
  std::size_t shorts = 0, stocked = 0;
  for (const Rated& p : got.parts) {
    if (p.ohms != 47.0 && p.ohms != 470.0 && p.ohms != 4700.0 && p.ohms != 47000.0) continue;
    ++stocked;
    EXPECT_EQ(p.rating_w, 0.001) << p.name;
    if (p.max_power_w * 2.0 > 0.001) ++shorts;
  }
  EXPECT_GT(stocked, 0u);
  EXPECT_GT(shorts, 0u);
  EXPECT_EQ(got.notes.size(), shorts);
}

// The rating options go with the powers they rate.
TEST(SteppedRatings, RatingOptionsWithoutPowersAreRefused) {
  struct Refusal {
    const char* args;
    const char* message;
  };
  const Refusal kRefusals[] = {
      {"--stepped series --total 10000 --positions 4 --step 6 --margin 3",
       "--margin goes with --source-volts"},
      {"--stepped switched --zin 600 --sections 1,2 --ratings 0.1,0.2",
       "--ratings goes with --level"},
      {"--stepped switched --zin 600 --sections 1,2 --level 10 --derate-from 160",
       "--derate-from must lie below --derate-to"},
  };
  for (const Refusal& c : kRefusals) {
    SCOPED_TRACE(c.args);
    const padcalc_test::ShellRun r = padcalc_test::run_binary(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
