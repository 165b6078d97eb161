// The one-resistor pads, RSERIES and RSHUNT: their values for each type of loss, their figures
// and status, measured by the tests' own nodal solver; and the power rating each part of a pad
// needs, worked out here again from its dissipation and the derating.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/report.h"
#include "padcalc/core/stock.h"
#include "padcalc/input/stock_reader.h"
#include "shell.h"

namespace {

using padcalc::Pad;
using padcalc::PadType;
using padcalc_test::drawn_pad;
using padcalc_test::typed_loss;

constexpr unsigned kOneResistor =
    1u << static_cast<unsigned>(Pad::kRSeries) | 1u << static_cast<unsigned>(Pad::kRShunt);

struct OneCase {
  double zin_ohms, zout_ohms, loss_db;
  PadType type;
  Pad pad;
  bool builds;  // false: the pad cannot change what the type measures
};

constexpr OneCase kOneCases[] = {
    {600, 600, 6, PadType::kPower, Pad::kRSeries, true},
    {600, 600, 6, PadType::kPower, Pad::kRShunt, true},
    {600, 50, 20, PadType::kVoltage, Pad::kRSeries, true},
    {600, 50, 20, PadType::kVoltage, Pad::kRShunt, false},
    {600, 50, 3, PadType::kCurrent, Pad::kRShunt, true},
    {600, 50, 3, PadType::kCurrent, Pad::kRSeries, false},
    {75, 75, 1, PadType::kVoltCurrent, Pad::kRSeries, true},
    {75, 75, 1, PadType::kVoltCurrent, Pad::kRShunt, true},
    {10000, 1, 40, PadType::kPower, Pad::kRShunt, true},
    {10, 10, 0.5, PadType::kPower, Pad::kRSeries, true},
};

// The exact value gives the loss; the built pad's figures are those of its circuit; its status
// follows the loss alone, however far its impedances lie from Z(in) and Z(out).
TEST(OneResistorPad, GivesItsLossAndIsJudgedOnItAlone) {
  for (const OneCase& c : kOneCases) {
    SCOPED_TRACE(std::to_string(c.zin_ohms) + " " + std::to_string(c.zout_ohms) + " " +
                 std::to_string(c.loss_db) + " " + padcalc::pad_name(c.pad));
    padcalc::Request q;
    q.zin_ohms = c.zin_ohms;
    q.zout_ohms = c.zout_ohms;
    q.loss_db = c.loss_db;
    q.type = c.type;
    q.pad_mask = 1u << static_cast<unsigned>(c.pad);
    ASSERT_TRUE(padcalc::decide(q).designable);
    const padcalc::Report rep = padcalc::make_report(q);
    ASSERT_EQ(rep.pads.size(), 1u);
    const padcalc::PadReport& p = rep.pads.front();
    if (!c.builds) {
      EXPECT_EQ(p.status, padcalc::PadStatus::kNotBuildable);
      ASSERT_EQ(p.notes.size(), 1u);
      EXPECT_EQ(p.notes[0].kind, padcalc::NoteKind::kCannotGive);
      EXPECT_TRUE(p.netlist.parts.empty());
      continue;
    }
    const nodal::Nodal exact =
        nodal::evaluate(drawn_pad(c.pad, {p.exact_ohms[0], 0, 0, 0}), c.zin_ohms, c.zout_ohms);
    EXPECT_NEAR(typed_loss(c.type, exact), c.loss_db, 1e-9);
    const nodal::Nodal built =
        nodal::evaluate(drawn_pad(c.pad, {p.standard_ohms[0], 0, 0, 0}), c.zin_ohms, c.zout_ohms);
    EXPECT_NEAR(p.built.power_loss_db, 10.0 * std::log10(built.p_in / built.p_load), 1e-9);
    EXPECT_NEAR(p.built.voltage_loss_db, 20.0 * std::log10(built.v_in / built.v_load), 1e-9);
    EXPECT_NEAR(p.built.current_loss_db, 20.0 * std::log10(1.0 / built.i_load), 1e-9);
    EXPECT_NEAR(p.built.presented_zin_ohms, built.zin_ohms, 1e-9 * built.zin_ohms);
    EXPECT_NEAR(p.built.presented_zout_ohms, built.zout_ohms, 1e-9 * built.zout_ohms);
    // The return loss at the input, from the impedance it presents.
    const double gamma = (built.zin_ohms - c.zin_ohms) / (built.zin_ohms + c.zin_ohms);
    EXPECT_NEAR(p.rf.return_loss_in_db, -20.0 * std::log10(std::fabs(gamma)), 1e-6);
    const double loss_error = typed_loss(c.type, built) - c.loss_db;
    EXPECT_EQ(p.status, std::fabs(loss_error) > q.loss_tolerance_db ? padcalc::PadStatus::kOffTarget
                                                                    : padcalc::PadStatus::kOk);
    for (const padcalc::Note& note : p.notes) EXPECT_EQ(note.kind, padcalc::NoteKind::kLossOff);
  }
}

// Without --pad naming them they are not designed; named alone they need no minimum pad loss.
TEST(OneResistorPad, OnlyWhereNamed) {
  padcalc::Request q;
  q.zin_ohms = 600;
  q.zout_ohms = 50;
  q.loss_db = 20;
  for (const padcalc::PadReport& p : padcalc::make_report(q).pads)
    EXPECT_FALSE(padcalc::is_one_resistor(p.pad)) << padcalc::pad_name(p.pad);
  q.loss_db = 1;  // below the minimum pad loss between 600 and 50 ohms
  EXPECT_FALSE(padcalc::decide(q).designable);
  q.pad_mask = kOneResistor;
  EXPECT_TRUE(padcalc::decide(q).designable);
  EXPECT_EQ(padcalc::make_report(q).pads.size(), 2u);
  const padcalc_test::ShellRun r =
      padcalc_test::run_in_process({"--zin", "600", "--zout", "50", "--loss", "1", "--pad",
                                    "rseries,RShunt", "--format", "csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nRSERIES,"), std::string::npos);
  EXPECT_NE(r.out.find("\nRSHUNT,"), std::string::npos);
}

std::shared_ptr<const padcalc::Stock> stock_of(const char* text) {
  std::string error;
  std::optional<padcalc::Stock> stock = padcalc::parse_stock(text, error);
  EXPECT_TRUE(stock.has_value()) << error;
  return stock ? std::make_shared<const padcalc::Stock>(std::move(*stock)) : nullptr;
}

struct RatingCase {
  double level_dbm;
  double margin, ambient_c, derate_from_c, derate_to_c;
  std::vector<double> ratings_w;
  const char* stock;  // nullptr: the series
};

const RatingCase kRatingCases[] = {
    {20, 2, 25, 70, 155, {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1, 2}, nullptr},
    {30, 2, 25, 70, 155, {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1, 2}, nullptr},
    {30, 3, 100, 70, 155, {0.125, 0.25, 0.6, 1, 3}, nullptr},
    {33, 1.5, 125, 70, 155, {0.25, 0.5, 1, 2, 5}, nullptr},
    {30, 2, 40, 50, 120, {0.1, 0.25}, nullptr},
    {40, 2, 25, 70, 155, {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1, 2}, nullptr},
    {20, 2, 160, 70, 155, {0.05, 1, 10}, nullptr},
    {27,
     2,
     25,
     70,
     155,
     {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1, 2},
     "ohms,rating_w\n68,0.125\n82,2\n100\n120,0.25\n150\n180,0.5\n220,0.25\n270\n330\n390\n470\n"
     "560\n680\n820,1\n1000\n"},
};

// Each part's rating: its stock row's where it gives one (a note where it needs more), else
// the least of the list that carries the part's dissipation, worked out from the tests' own
// solution, at the margin after derating; none, and a note, where none carries it.
TEST(Rating, IsRecomputedFromTheDissipationAndTheDerating) {
  for (const RatingCase& c : kRatingCases) {
    SCOPED_TRACE(std::to_string(c.level_dbm) + " dBm, " + std::to_string(c.ambient_c) + " C");
    padcalc::Request q;
    q.zin_ohms = q.zout_ohms = 600;
    q.loss_db = 10;
    q.level_dbm = c.level_dbm;
    q.pad_mask = 1u << static_cast<unsigned>(Pad::kT) | 1u << static_cast<unsigned>(Pad::kPi) |
                 1u << static_cast<unsigned>(Pad::kH) | kOneResistor;
    q.rating.margin = c.margin;
    q.rating.ambient_c = c.ambient_c;
    q.rating.derate_from_c = c.derate_from_c;
    q.rating.derate_to_c = c.derate_to_c;
    q.rating.rating_count = c.ratings_w.size();
    for (std::size_t k = 0; k < c.ratings_w.size(); ++k) q.rating.ratings_w[k] = c.ratings_w[k];
    if (c.stock != nullptr) q.stock = stock_of(c.stock);
    const double share = c.ambient_c <= c.derate_from_c ? 1.0
                         : c.ambient_c >= c.derate_to_c
                             ? 0.0
                             : (c.derate_to_c - c.ambient_c) / (c.derate_to_c - c.derate_from_c);
    const double input_w = std::pow(10.0, c.level_dbm / 10.0) / 1000.0;
    for (const padcalc::PadReport& p : padcalc::make_report(q).pads) {
      SCOPED_TRACE(padcalc::pad_name(p.pad));
      const nodal::Nodal n = nodal::evaluate(
          drawn_pad(p.pad, {p.standard_ohms[0], p.standard_ohms[1], p.standard_ohms[2], 0.0}), 600,
          600);
      ASSERT_EQ(p.resistor_rating_w.size(), p.netlist.parts.size());
      std::size_t rating_notes = 0;
      for (const padcalc::Note& note : p.notes)
        if (note.kind == padcalc::NoteKind::kNoRating ||
            note.kind == padcalc::NoteKind::kRatingShort) {
          ++rating_notes;
        }
      std::size_t expected_notes = 0;
      for (std::size_t k = 0; k < p.netlist.parts.size(); ++k) {
        const padcalc::Part& part = p.netlist.parts[k];
        const double watts = input_w * n.p.at(part.name) / n.p_in;
        EXPECT_NEAR(p.resistor_mw[k], 1000.0 * watts, 1e-9 * std::max(1.0, 1000.0 * watts));
        const double needed_w = share == 0.0 ? INFINITY : watts * c.margin / share;
        const padcalc::StockItem* item =
            q.stock ? padcalc::stock_item(*q.stock, part.ohms) : nullptr;
        double expected = std::numeric_limits<double>::quiet_NaN();
        if (item != nullptr && item->rating_w) {
          expected = *item->rating_w;
          if (expected < needed_w) ++expected_notes;
        } else {
          for (auto it = c.ratings_w.rbegin(); it != c.ratings_w.rend(); ++it)
            if (*it >= needed_w) expected = *it;
          if (std::isnan(expected)) ++expected_notes;
        }
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(p.resistor_rating_w[k])) << part.name;
        } else {
          EXPECT_EQ(p.resistor_rating_w[k], expected) << part.name << " " << needed_w;
        }
      }
      EXPECT_EQ(rating_notes, expected_notes);
    }
  }
}

// A part rounded to 0 ohms is a wire: it needs no rating and has no note, at any ambient.
TEST(Rating, AWireNeedsNone) {
  for (double ambient_c : {25.0, 155.0, 160.0}) {
    SCOPED_TRACE(ambient_c);
    padcalc::Request q;
    q.zin_ohms = 1.001;
    q.zout_ohms = 1;
    q.loss_db = 1;
    q.pick = padcalc::Pick::kNearest;
    q.rounding = padcalc::Rounding::kVeldran;
    q.pad_mask = 1u << static_cast<unsigned>(Pad::kL);
    q.level_dbm = 10;
    q.rating.ambient_c = ambient_c;
    const padcalc::PadReport p = padcalc::make_report(q).pads[0];
    ASSERT_EQ(p.standard_ohms[0], 0.0);
    EXPECT_TRUE(std::isnan(p.resistor_rating_w[0]));
    for (const padcalc::Note& note : p.notes)
      if (note.kind == padcalc::NoteKind::kNoRating) {
        EXPECT_STRNE(note.part, "R1");
      }
  }
}

// The json and csv carry the ratings beside the powers: null where none carries a part.
TEST(Rating, JsonAndCsvCarryThem) {
  const padcalc_test::ShellRun json =
      padcalc_test::run_in_process({"--zin", "600", "--zout", "600", "--loss", "10", "--pad", "T",
                                    "--level", "30", "--ratings", "0.1,0.25", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"resistor_rating_w\": {\"R1\": null, \"R3\": null, \"R2\": 0.25}"),
            std::string::npos)
      << json.out;
  const padcalc_test::ShellRun csv =
      padcalc_test::run_in_process({"--zin", "600", "--zout", "600", "--loss", "10", "--pad", "T",
                                    "--level", "30", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find(",r3b_mw,r1_rating_w,r1b_rating_w,r2_rating_w,r2b_rating_w,r3_rating_w,"
                         "r3b_rating_w,"),
            std::string::npos)
      << csv.out;
  const padcalc_test::ShellRun alone = padcalc_test::run_in_process(
      {"--zin", "600", "--zout", "600", "--loss", "10", "--margin", "3"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err, "padcalc: --margin goes with --level\n");
}

}  // namespace
