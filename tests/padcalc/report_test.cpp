// The report's decisions: each pad's status and notes, the values picked, and the text form
// within 80 columns with its tables aligned whatever the values.
#include "padcalc/core/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/cli.h"
#include "padcalc/core/pick.h"
#include "padcalc/core/series.h"
#include "padcalc/input/options.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"

namespace {

using padcalc::Pad;
using padcalc::PadStatus;

padcalc::Request request_for(const std::vector<std::string_view>& args) {
  const padcalc::ParsedArgs p = padcalc::parse_args(args);
  EXPECT_EQ(p.action, padcalc::ParsedArgs::Action::kRun) << p.error;
  EXPECT_TRUE(padcalc::decide(p.request).designable);
  return p.request;
}

const padcalc::PadReport& pad_of(const padcalc::Report& rep, Pad pad) {
  return rep.pads[static_cast<std::size_t>(pad)];
}

// Whether one of the pad's notes holds the text.
bool has_note(const padcalc::Report& rep, const padcalc::PadReport& p, const std::string& text) {
  for (const padcalc::Note& note : p.notes)
    if (padcalc::note_text(rep.request, note).find(text) != std::string::npos) return true;
  return false;
}

// A U pad whose shunt would be above 10 Mohms is reported, not built; the other five are.
// Just above the minimum, PI's and O's values blow up while T, L, H and U stay buildable.
TEST(PadStatus, OnePadsTroubleHidesNoOther) {
  const padcalc::Report close =
      padcalc::make_report(request_for({"--zin", "10000", "--zout", "9999.995", "--loss", "20"}));
  const padcalc::PadReport& u = pad_of(close, Pad::kU);
  EXPECT_EQ(u.status, PadStatus::kNotBuildable);
  EXPECT_TRUE(
      has_note(close, u, "R2 would be 14.14 Mohms, above the largest value built (10 Mohms)"));
  EXPECT_TRUE(std::isnan(u.standard_ohms[1]));
  for (Pad pad : {Pad::kT, Pad::kPi, Pad::kL, Pad::kH, Pad::kO})
    EXPECT_EQ(pad_of(close, pad).status, PadStatus::kOk) << padcalc::pad_name(pad);

  const padcalc::Report edge =
      padcalc::make_report(request_for({"--zin", "600", "--zout", "150", "--loss", "11.438952"}));
  for (Pad pad : {Pad::kPi, Pad::kO}) {
    EXPECT_EQ(pad_of(edge, pad).status, PadStatus::kNotBuildable);
    EXPECT_TRUE(has_note(edge, pad_of(edge, pad), "above the largest value built"));
  }
  for (Pad pad : {Pad::kT, Pad::kL, Pad::kH, Pad::kU})
    EXPECT_NE(pad_of(edge, pad).status, PadStatus::kNotBuildable) << padcalc::pad_name(pad);
}

// ok only within both tolerances; otherwise off_target with the figure that misses.
TEST(PadStatus, OkOnlyWithinTolerance) {
  // E6 from 600 to 150 ohms: several pads miss by more than 0.1 dB or 2 %.
  const padcalc::Report rep = padcalc::make_report(
      request_for({"--zin", "600", "--zout", "150", "--loss", "20", "--series", "E6", "--pick",
                   "nearest", "--loss-tolerance", "0.1", "--z-tolerance", "2"}));
  int off = 0;
  for (const padcalc::PadReport& p : rep.pads) {
    SCOPED_TRACE(padcalc::pad_name(p.pad));
    const bool loss_misses = std::fabs(p.built.loss_error_db) > 0.1;
    const bool zin_misses = std::fabs(p.built.presented_zin_error_pct) > 2.0;
    const bool zout_misses = p.pad != Pad::kL && std::fabs(p.built.presented_zout_error_pct) > 2.0;
    EXPECT_EQ(p.status,
              loss_misses || zin_misses || zout_misses ? PadStatus::kOffTarget : PadStatus::kOk);
    EXPECT_EQ(has_note(rep, p, "loss off by"), loss_misses);
    EXPECT_EQ(has_note(rep, p, "Z(in) "), zin_misses);
    EXPECT_EQ(has_note(rep, p, "Z(out) "), zout_misses);
    off += p.status == PadStatus::kOffTarget;
  }
  EXPECT_GT(off, 0);

  // 8 ohms, 30 dB: T's R3 of 0.5065 ohm is 0.51 now, and the pad is within 0.1 dB.
  const padcalc::Report low = padcalc::make_report(
      request_for({"--zin", "8", "--zout", "8", "--loss", "30", "--pick", "nearest"}));
  EXPECT_EQ(pad_of(low, Pad::kT).standard_ohms[2], 0.51);
  EXPECT_NEAR(pad_of(low, Pad::kT).built.power_loss_db, 30.0, 0.1);
  // 600 ohms, 5.32 dB: T's R3 of 920.9 ohms is 910, not 1000.
  const padcalc::Report mid = padcalc::make_report(
      request_for({"--zin", "600", "--zout", "600", "--loss", "5.32", "--pick", "nearest"}));
  EXPECT_EQ(pad_of(mid, Pad::kT).standard_ohms[2], 910.0);
  EXPECT_NEAR(pad_of(mid, Pad::kT).built.power_loss_db, 5.377, 0.001);
  EXPECT_NEAR(pad_of(mid, Pad::kT).built.presented_zin_ohms, 600.0, 0.1);
}

// --pick best takes each value from its two series neighbours and never misses by more than
// the nearest values do.
TEST(Pick, BestIsNeverWorseThanNearest) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int better = 0;
  for (int designs = 0; designs < 300;) {
    padcalc::Request q;
    q.zin_ohms = std::pow(10.0, 4.0 * unit(random));
    q.zout_ohms = q.zin_ohms * std::pow(10.0, -1.0 * unit(random));
    q.loss_db = 0.5 + 59.5 * unit(random);
    q.type = static_cast<padcalc::PadType>(random() % 4);
    q.series = static_cast<padcalc::Series>(random() % 6);
    if (q.zout_ohms < 1.0 || !padcalc::decide(q).designable) continue;
    ++designs;
    q.pick = padcalc::Pick::kNearest;
    const padcalc::Report nearest = padcalc::make_report(q);
    q.pick = padcalc::Pick::kBest;
    const padcalc::Report best = padcalc::make_report(q);
    for (std::size_t i = 0; i < 6; ++i) {
      const padcalc::PadReport& n = nearest.pads[i];
      const padcalc::PadReport& b = best.pads[i];
      if (b.status == PadStatus::kNotBuildable || b.status == PadStatus::kNoPad) continue;
      const double miss_best = padcalc::miss_ratio(q, b.pad, b.built);
      const double miss_nearest = padcalc::miss_ratio(q, n.pad, n.built);
      EXPECT_LE(miss_best, miss_nearest);
      better += miss_best < miss_nearest;
      for (std::size_t k = 0; k < 3; ++k) {
        const padcalc::Neighbours around = padcalc::series_neighbours(b.exact_ohms[k], q.series);
        EXPECT_TRUE(b.standard_ohms[k] == around.lower || b.standard_ohms[k] == around.upper);
      }
    }
  }
  EXPECT_GT(better, 0);
}

// The token ends of a line after its first column: where a right-aligned cell ends.
std::vector<std::size_t> cell_ends(const std::string& line, std::size_t first_width) {
  std::vector<std::size_t> ends;
  for (std::size_t i = first_width; i < line.size(); ++i)
    if (line[i] != ' ' && (i + 1 == line.size() || line[i + 1] == ' ')) ends.push_back(i);
  return ends;
}

// Every line of the text within 80 columns, for designs that give long values, big and
// small powers and long notes; in each table every cell ends where a header cell ends.
TEST(Text, FitsEightyColumnsAndTablesAlign) {
  const std::vector<std::vector<std::string_view>> kRequests = {
      {"--zin", "600", "--zout", "150", "--loss", "40", "--level", "0"},
      {"--zin", "10000", "--zout", "1", "--loss", "60", "--level", "60", "--series", "E192"},
      {"--zin", "10000", "--zout", "10000", "--loss", "60", "--level", "-120"},
      {"--zin", "9999.9999999999982", "--zout", "9999.995", "--loss", "59.999999999999993",
       "--type", "volt-current", "--level", "-119.99999999999999"},
      {"--zin", "600", "--zout", "150", "--loss", "11.438952", "--level", "7"},
      {"--zin", "1", "--zout", "1", "--loss", "60", "--series", "E6", "--level", "0.001"},
  };
  const std::string one_ohm =
      padcalc::write_text(padcalc::make_report(request_for(kRequests.back())));
  EXPECT_EQ(one_ohm.rfind("Z(in) 1 ohm, Z(out) 1 ohm, loss 60 dB, power pad\n", 0), 0u);
  for (const auto& args : kRequests) {
    const std::string text = padcalc::write_text(padcalc::make_report(request_for(args)));
    SCOPED_TRACE(text);
    std::istringstream lines(text);
    std::vector<std::size_t> header_ends;
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << line;
      if (line.empty()) header_ends.clear();  // a table ends at a blank line
      if (line.starts_with("Pad ")) {
        header_ends = cell_ends(line, 4);
        rows = 0;
      } else if (!header_ends.empty() && rows < 6 &&
                 (line.starts_with("T ") || line.starts_with("PI ") || line.starts_with("L ") ||
                  line.starts_with("H ") || line.starts_with("O ") || line.starts_with("U "))) {
        for (std::size_t end : cell_ends(line, 4))
          EXPECT_TRUE(std::find(header_ends.begin(), header_ends.end(), end) != header_ends.end())
              << line;
        ++rows;
      }
    }
  }
}

}  // namespace
