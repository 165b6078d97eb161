// Designs from a stock of parts on hand: picks against a search of the stock's neighbours, the
// counts held, pairs, per-part tolerances, the stock file's checks, and stepped controls built
// from it; each pad measured by the tests' own nodal solver.
#include "padcalc/core/stock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/report.h"
#include "padcalc/core/stepped.h"
#include "padcalc/input/stock_reader.h"
#include "shell.h"

namespace {

using padcalc::Pad;
using padcalc::PadType;
using padcalc_test::drawn_pad;
using padcalc_test::typed_loss;

// How many parts of each of R1 to R4 a pad holds (a split arm two).
std::array<int, 4> parts_per_value(Pad pad) {
  switch (pad) {
    case Pad::kT:
    case Pad::kPi:
    case Pad::kU:
      return {1, 1, 1, 0};
    case Pad::kL:
      return {1, 1, 0, 0};
    case Pad::kH:
      return {2, 2, 1, 0};
    case Pad::kO:
      return {1, 1, 2, 0};
    case Pad::kBridgedT:
      return {1, 1, 1, 1};
    case Pad::kBridgedH:
      return {2, 2, 1, 2};
    case Pad::kRSeries:
    case Pad::kRShunt:
      break;
  }
  return {1, 0, 0, 0};
}

// The tests' own reading of a small stock: value -> count (-1: no limit).
using Counts = std::map<double, long>;

Counts counts_of(const padcalc::Stock& stock) {
  Counts c;
  for (const padcalc::StockItem& item : stock.items)
    c[item.ohms] = item.count ? static_cast<long>(*item.count) : -1;
  return c;
}

// The values on hand either side of r; beyond the ends the end value alone.
std::vector<double> neighbours_in(const Counts& counts, double r) {
  std::vector<double> on_hand;
  for (const auto& [ohms, count] : counts)
    if (count != 0) on_hand.push_back(ohms);
  const auto above = std::lower_bound(on_hand.begin(), on_hand.end(), r);
  if (above == on_hand.end()) return {on_hand.back()};
  if (*above == r || above == on_hand.begin()) return {*above};
  return {*(above - 1), *above};
}

// Whether the stock holds enough parts for the pad built from the values.
bool holds(const Counts& counts, Pad pad, const std::array<double, 4>& values) {
  std::map<double, long> needed;
  const std::array<int, 4> per = parts_per_value(pad);
  for (std::size_t k = 0; k < 4; ++k)
    if (per[k] > 0) needed[values[k]] += per[k];
  for (const auto& [ohms, n] : needed) {
    const auto it = counts.find(ohms);
    if (it == counts.end() || (it->second >= 0 && it->second < n)) return false;
  }
  return true;
}

// How far a pad misses, as the tests measure it: the largest of its loss error over the loss
// tolerance and each matched impedance's error over the impedance tolerance.
double miss_of(const padcalc::Request& q, Pad pad, double target_db,
               const std::array<double, 4>& values) {
  const nodal::Nodal n = nodal::evaluate(drawn_pad(pad, values), q.zin_ohms, q.zout_ohms);
  double miss = std::fabs(typed_loss(q.type, n) - target_db) / q.loss_tolerance_db;
  if (pad == Pad::kRSeries || pad == Pad::kRShunt) return miss;
  miss =
      std::max(miss, std::fabs(n.zin_ohms - q.zin_ohms) / q.zin_ohms * 100.0 / q.z_tolerance_pct);
  if (pad != Pad::kL)
    miss = std::max(miss,
                    std::fabs(n.zout_ohms - q.zout_ohms) / q.zout_ohms * 100.0 / q.z_tolerance_pct);
  return miss;
}

std::shared_ptr<const padcalc::Stock> stock_of(std::string_view text) {
  std::string error;
  std::optional<padcalc::Stock> stock = padcalc::parse_stock(text, error);
  EXPECT_TRUE(stock.has_value()) << error;
  if (!stock) return nullptr;
  stock->file = "test.csv";
  return std::make_shared<const padcalc::Stock>(std::move(*stock));
}

// A stock file of the text in the tests' temporary directory; its path.
std::string stock_file(const std::string& name, const char* text) {
  const std::string file = testing::TempDir() + name;
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(text, f);
  std::fclose(f);
  return file;
}

constexpr unsigned kEveryPad = (1u << 10) - 1;

// E12 from 10 to 8.2k ohms and 10k, no limit on any of them.
constexpr std::string_view kOpenStock =
    "ohms\n10\n12\n15\n18\n22\n27\n33\n39\n47\n56\n68\n82\n100\n120\n150\n180\n220\n270\n330\n"
    "390\n470\n560\n680\n820\n1000\n1200\n1500\n1800\n2200\n2700\n3300\n3900\n4700\n5600\n"
    "6800\n8200\n10000\n";
// A drawer of few parts, one or two of most values, some none.
constexpr std::string_view kDrawer =
    "ohms,count\n10,2\n15,1\n22,1\n33,2\n47,1\n68,0\n100,1\n150,2\n220,1\n330,1\n470,2\n"
    "680,1\n1000,1\n1500,0\n2200,2\n3300,1\n4700,1\n";

struct PickCase {
  double zin_ohms, zout_ohms, loss_db;
  PadType type;
  std::string_view stock;
};

constexpr PickCase kPickCases[] = {
    {600, 600, 10, PadType::kPower, kOpenStock},  {600, 600, 10, PadType::kPower, kDrawer},
    {600, 50, 20, PadType::kVoltage, kOpenStock}, {600, 50, 20, PadType::kVoltage, kDrawer},
    {75, 75, 6, PadType::kPower, kDrawer},        {1000, 150, 15, PadType::kCurrent, kDrawer},
    {600, 600, 40, PadType::kPower, kDrawer},     {150, 150, 3, PadType::kVoltCurrent, kDrawer},
    {5000, 5000, 1, PadType::kPower, kOpenStock}, {2, 1, 20, PadType::kPower, kOpenStock},
};

// Every pad's pick from the stock scores as the best of every combination of its values'
// neighbours in the stock that the stock holds parts for; where there is none, it is not
// built and says which value ran out.
TEST(StockPick, IsTheBestOfTheStocksNeighboursItHoldsPartsFor) {
  for (const PickCase& c : kPickCases) {
    padcalc::Request q;
    q.zin_ohms = c.zin_ohms;
    q.zout_ohms = c.zout_ohms;
    q.loss_db = c.loss_db;
    q.type = c.type;
    q.pad_mask = kEveryPad;
    q.stock = stock_of(c.stock);
    const Counts counts = counts_of(*q.stock);
    const padcalc::Report rep = padcalc::make_report(q);
    for (const padcalc::PadReport& p : rep.pads) {
      SCOPED_TRACE(std::to_string(c.zin_ohms) + " " + std::to_string(c.zout_ohms) + " " +
                   std::to_string(c.loss_db) + " " + padcalc::pad_name(p.pad));
      if (p.status == padcalc::PadStatus::kNoPad) continue;
      const std::array<double, 4>& exact = p.exact_ohms;
      const std::array<int, 4> per = parts_per_value(p.pad);
      bool buildable = true;  // on its exact values
      for (std::size_t k = 0; k < 4; ++k)
        if (per[k] > 0 && !(exact[k] > 0.0 && exact[k] <= 1e7)) buildable = false;
      if (!buildable) continue;
      std::array<std::vector<double>, 4> choices;
      for (std::size_t k = 0; k < 4; ++k)
        choices[k] = per[k] > 0 ? neighbours_in(counts, exact[k]) : std::vector<double>{0.0};
      double best = std::numeric_limits<double>::infinity();
      bool any = false;
      for (double r1 : choices[0])
        for (double r2 : choices[1])
          for (double r3 : choices[2])
            for (double r4 : choices[3]) {
              const std::array<double, 4> v = {r1, r2, r3, r4};
              // The U pad's two line resistors are the halves of one arm: one value.
              if (p.pad == Pad::kU && r3 != r1) continue;
              if (!holds(counts, p.pad, v)) continue;
              any = true;
              best = std::min(best, miss_of(q, p.pad, p.target_loss_db, v));
            }
      if (!any) {
        EXPECT_EQ(p.status, padcalc::PadStatus::kNotBuildable);
        ASSERT_EQ(p.notes.size(), 1u);
        EXPECT_EQ(p.notes[0].kind, padcalc::NoteKind::kOutOfStock);
        EXPECT_LT(p.notes[0].on_hand, p.notes[0].needed);
        continue;
      }
      ASSERT_NE(p.status, padcalc::PadStatus::kNotBuildable);
      const std::array<double, 4>& built = p.standard_ohms;
      for (std::size_t k = 0; k < 4; ++k)
        if (per[k] > 0) {
          EXPECT_TRUE(std::find(choices[k].begin(), choices[k].end(), built[k]) != choices[k].end())
              << "R" << k + 1 << " " << built[k];
        }
      EXPECT_TRUE(holds(counts, p.pad, built));
      EXPECT_NEAR(miss_of(q, p.pad, p.target_loss_db, built), best, 1e-9 * std::max(1.0, best));
    }
  }
}

// Random drawers and requests: no built pad, and no pad built from pairs, takes more parts of
// a value than the drawer holds, nor a value it lacks; a pad set aside names a value it holds
// too few of.
TEST(StockCounts, AreNeverExceeded) {
  std::mt19937 rng(29);
  constexpr double kE6[] = {10, 15, 22, 33, 47, 68};
  for (int round = 0; round < 40; ++round) {
    std::string text = "ohms,count\n";
    for (double decade : {1.0, 10.0, 100.0, 1000.0})
      for (double m : kE6)
        text += std::to_string(m * decade) + "," + std::to_string(rng() % 3) + "\n";
    text += "100000,1\n";
    padcalc::Request q;
    q.stock = stock_of(text);
    const Counts counts = counts_of(*q.stock);
    q.zin_ohms = std::uniform_real_distribution<double>(10.0, 2000.0)(rng);
    q.zout_ohms = rng() % 2 == 0 ? q.zin_ohms : q.zin_ohms / (1.0 + (rng() % 10));
    q.loss_db = 1.0 + static_cast<double>(rng() % 40);
    q.pick = rng() % 4 == 0 ? padcalc::Pick::kNearest : padcalc::Pick::kBest;
    q.combine = true;
    q.pad_mask = kEveryPad;
    if (!padcalc::decide(q).designable) continue;
    const padcalc::Report rep = padcalc::make_report(q);
    for (const padcalc::PadReport& p : rep.pads) {
      SCOPED_TRACE(text + padcalc::pad_name(p.pad));
      std::map<double, long> used, used_in_pairs;
      for (const padcalc::Part& part : p.netlist.parts) ++used[part.ohms];
      for (const padcalc::Part& part : padcalc::pad_netlist({p.pad, {}}).parts) {
        const padcalc::ResistorPair pair =
            p.pairs.empty() ? padcalc::ResistorPair{} : p.pairs[part.name[1] - '1'];
        ++used_in_pairs[pair.first_ohms];
        ++used_in_pairs[pair.second_ohms];
      }
      for (const auto& [ohms, n] : used) {
        if (p.status == padcalc::PadStatus::kNoPad || ohms == 0.0) continue;
        ASSERT_TRUE(counts.count(ohms)) << ohms;
        EXPECT_LE(n, counts.at(ohms)) << ohms;
      }
      if (!std::isnan(p.combined.power_loss_db))
        for (const auto& [ohms, n] : used_in_pairs) {
          if (ohms == 0.0) continue;
          ASSERT_TRUE(counts.count(ohms)) << ohms;
          EXPECT_LE(n, counts.at(ohms)) << ohms;
        }
      for (const padcalc::Note& note : p.notes)
        if (note.kind == padcalc::NoteKind::kOutOfStock ||
            note.kind == padcalc::NoteKind::kPairsOutOfStock) {
          EXPECT_LT(note.on_hand, note.needed);
          EXPECT_TRUE(counts.count(note.ohms)) << "not a value of the stock: " << note.ohms;
        }
    }
  }
}

// Of all pairs of values on hand (a value twice only where two are), in series or parallel,
// the one the stock gives is as near the exact value as the nearest of them all.
TEST(StockPairs, AreTheNearestOfAllPairsOnHand) {
  const std::shared_ptr<const padcalc::Stock> stock = stock_of(kDrawer);
  const Counts counts = counts_of(*stock);
  for (double exact : {5.0, 17.615, 40.0, 123.4, 260.0, 999.0, 3100.0, 9000.0, 20000.0}) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [a, na] : counts)
      for (const auto& [b, nb] : counts) {
        if (na == 0 || nb == 0 || (a == b && na == 1)) continue;
        best = std::min({best, std::fabs(a + b - exact), std::fabs(a * b / (a + b) - exact)});
      }
    const padcalc::ResistorPair pair = padcalc::nearest_stock_pair(exact, *stock);
    EXPECT_NEAR(std::fabs(pair.ohms - exact), best, 1e-9 * exact) << exact;
    const double value =
        pair.joint == padcalc::Joint::kSeries
            ? pair.first_ohms + pair.second_ohms
            : pair.first_ohms * pair.second_ohms / (pair.first_ohms + pair.second_ohms);
    EXPECT_NEAR(value, pair.ohms, 1e-12 * exact);
    EXPECT_TRUE(pair.first_ohms != pair.second_ohms || counts.at(pair.first_ohms) != 1);
  }
}

// A stock that can make no pair within its counts (one value, on hand once) leaves the pad of
// pairs unbuilt, its note naming that value of the stock and what it holds.
TEST(StockPairs, TooFewPartsForAnyPairNameAValueOfTheStock) {
  struct Case {
    const char* stock;
    Pad pad;
    double ohms;
  };
  constexpr Case kCases[] = {{"ohms,count\n100,1\n", Pad::kRSeries, 100.0},
                             {"ohms,count\n3.3,1\n", Pad::kRShunt, 3.3}};
  for (const Case& c : kCases) {
    padcalc::Request q;
    q.zin_ohms = q.zout_ohms = 50;
    q.loss_db = 10;
    q.pad_mask = 1u << static_cast<unsigned>(c.pad);
    q.combine = true;
    q.stock = stock_of(c.stock);
    const padcalc::Report report = padcalc::make_report(q);
    const padcalc::PadReport& p = report.pads.front();
    const auto note = std::find_if(p.notes.begin(), p.notes.end(), [](const padcalc::Note& n) {
      return n.kind == padcalc::NoteKind::kPairsOutOfStock;
    });
    ASSERT_NE(note, p.notes.end()) << c.stock;
    EXPECT_EQ(note->ohms, c.ohms) << c.stock;
    EXPECT_GE(note->needed, 2u) << c.stock;
    EXPECT_EQ(note->on_hand, 1u) << c.stock;
  }
}

// With --tolerance each part lies within its stock row's tolerance where it gives one, the
// request's otherwise: the spread of the voltage loss and of Z(in), monotonic in each part,
// is the range over the corners of those tolerances.
TEST(StockTolerance, EachPartTakesItsOwn) {
  padcalc::Request q;
  q.zin_ohms = q.zout_ohms = 600;
  q.loss_db = 10;
  q.pad_mask = 1u << static_cast<unsigned>(Pad::kT);
  q.tolerance_pct = 5.0;
  q.stock =
      stock_of("ohms,tolerance_pct\n220\n270,0.1\n330,1\n390\n470,2\n560\n680,0\n820,10\n1000\n");
  const padcalc::Report rep = padcalc::make_report(q);
  const padcalc::PadReport& p = rep.pads.front();
  ASSERT_TRUE(p.spread.has_value());
  std::array<double, 3> tolerance{};
  for (std::size_t k = 0; k < 3; ++k) {
    const padcalc::StockItem* item = padcalc::stock_item(*q.stock, p.standard_ohms[k]);
    ASSERT_NE(item, nullptr);
    tolerance[k] = item->tolerance_pct.value_or(*q.tolerance_pct);
  }
  EXPECT_FALSE(tolerance[0] == tolerance[1] && tolerance[1] == tolerance[2]) << "a poor case";
  double v_min = INFINITY, v_max = -INFINITY, z_min = INFINITY, z_max = -INFINITY;
  for (unsigned corner = 0; corner < 8; ++corner) {
    std::array<double, 4> r{};
    for (std::size_t k = 0; k < 3; ++k)
      r[k] = p.standard_ohms[k] * (1.0 + ((corner >> k & 1u) ? 1 : -1) * tolerance[k] / 100.0);
    const nodal::Nodal n = nodal::evaluate(drawn_pad(Pad::kT, r), 600, 600);
    const double v = 20.0 * std::log10(n.v_in / n.v_load);
    v_min = std::min(v_min, v);
    v_max = std::max(v_max, v);
    z_min = std::min(z_min, n.zin_ohms);
    z_max = std::max(z_max, n.zin_ohms);
  }
  EXPECT_NEAR(p.spread->voltage_loss_db.min, v_min, 1e-9);
  EXPECT_NEAR(p.spread->voltage_loss_db.max, v_max, 1e-9);
  EXPECT_NEAR(p.spread->presented_zin_ohms.min, z_min, 1e-9);
  EXPECT_NEAR(p.spread->presented_zin_ohms.max, z_max, 1e-9);
}

struct BadStock {
  const char* text;
  const char* error;  // what the reason starts with
};

constexpr BadStock kBadStocks[] = {
    {"", "the file is empty"},
    {"# nothing but a comment\n\n", "the file is empty"},
    {"ohms\n", "the file holds no values"},
    {"value,count\n100,1\n", "line 1: no column ohms"},
    {"ohms\n100\n0\n", "line 3: ohms must be a number above 0"},
    {"ohms\n-47\n", "line 2: ohms must be a number above 0"},
    {"ohms\n1e8\n", "line 2: ohms must be a number above 0 and at most 10000000"},
    {"ohms\nten\n", "line 2: ohms must be a number above 0"},
    {"ohms\n100\n1e-320\n", "line 3: ohms must be at least 0.01, not \"1e-320\""},
    {"ohms\n0.0099\n", "line 2: ohms must be at least 0.01"},
    {"ohms\n\n", "the file holds no values"},
    {"ohms,count\n100,-1\n", "line 2: count must be a whole number from 0 up"},
    {"ohms,count\n100,1.5\n", "line 2: count must be a whole number from 0 up"},
    {"ohms,rating_w\n100,0.25\n220,0.5\n100,0.125\n", "line 4: 100 ohms is on line 2 already"},
    {"ohms,rating_w\n100,0\n", "line 2: rating_w must be a number of watts above 0"},
    {"ohms,tolerance_pct\n100,60\n", "line 2: tolerance_pct must be from 0 to 50"},
    {"ohms,ohms\n100,100\n", "line 1: the column ohms is given twice"},
    {"ohms\n100,5\n", "line 2: more fields than the header has columns"},
    {"ohms\n\"100\n", "line 2: a quote is not closed"},
    {"ohms\n\xef\xbb\xbf"
     "100\n",
     "line 2: ohms must be a number"},  // a mark only before line 1
};

TEST(StockFile, BadFilesAreOneMessageWithTheLine) {
  for (const BadStock& c : kBadStocks) {
    std::string error;
    EXPECT_FALSE(padcalc::parse_stock(c.text, error).has_value()) << c.text;
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << "\n" << error;
  }
  // On the command line: exit 2, one line naming the file and the line.
  const std::string file = testing::TempDir() + "padcalc_bad_stock.csv";
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs("ohms,count\n100,2\n47,-3\n", f);
  std::fclose(f);
  const padcalc_test::ShellRun r = padcalc_test::run_in_process(
      {"--zin", "600", "--zout", "600", "--loss", "10", "--stock", file});
  std::remove(file.c_str());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "padcalc: --stock " + file +
                       ", line 3: count must be a whole number from 0 up, not \"-3\"\n");
}

// A file a spreadsheet saved, its header after a UTF-8 byte order mark, its lines ended CR LF,
// reads as any other, as a batch file does.
TEST(StockFile, ASpreadsheetsMarksAreNoPartOfIt) {
  constexpr const char* kTexts[] = {"\xef\xbb\xbfohms,count\n100,2\n47,1\n",
                                    "\xef\xbb\xbfOhms,Count\r\n100,2\r\n47,1\r\n",
                                    "\xef\xbb\xbf# from the drawer\nohms,count\n100,2\n47,1\n"};
  for (const char* text : kTexts) {
    std::string error;
    const std::optional<padcalc::Stock> s = padcalc::parse_stock(text, error);
    ASSERT_TRUE(s.has_value()) << text << "\n" << error;
    EXPECT_EQ(s->on_hand_ohms, (std::vector<double>{47.0, 100.0})) << text;
  }
}

// A row that the reader's blocks split (a long comment before it) is one row, as is a last one
// without a line end.
TEST(StockFile, RowsAcrossTheReadersBlocksAreWhole) {
  constexpr std::size_t kSplitAt = 65536 - 3;  // the first block ends inside "4700"
  std::string text = "ohms,count\n";
  while (text.size() < kSplitAt)
    text += "#" + std::string(std::min<std::size_t>(kSplitAt - text.size(), 100) - 2, '-') + "\n";
  text += "4700,3\n47,2";
  ASSERT_LT(text.find("4700"), 65536u);
  ASSERT_GT(text.find("4700") + 6, 65536u);
  std::string error;
  const std::optional<padcalc::Stock> s = padcalc::parse_stock(text, error);
  ASSERT_TRUE(s.has_value()) << error;
  ASSERT_EQ(s->items.size(), 2u);
  EXPECT_EQ(s->items[1].ohms, 4700.0);
  EXPECT_EQ(s->items[1].count, 3u);
  EXPECT_EQ(s->items[0].count, 2u);
}

// Rows of one value are one item: counts added, the wider tolerance kept; values sorted; the
// values on hand those with a count above 0 or none.
TEST(StockFile, RowsOfOneValueJoin) {
  const std::shared_ptr<const padcalc::Stock> s = stock_of(
      "# the drawer\nOhms, Count ,Tolerance_pct,part\n220,2,1,a\n100,0,,b\n220,3,5,c\n47,,,d\n");
  ASSERT_EQ(s->items.size(), 3u);
  EXPECT_EQ(s->items[2].ohms, 220.0);
  EXPECT_EQ(s->items[2].count, 5u);
  EXPECT_EQ(s->items[2].tolerance_pct, 5.0);
  EXPECT_EQ(s->on_hand_ohms, (std::vector<double>{47.0, 220.0}));
  EXPECT_EQ(padcalc::stock_neighbours(100.0, *s).lower, 47.0);
  EXPECT_EQ(padcalc::stock_neighbours(100.0, *s).upper, 220.0);
  EXPECT_EQ(padcalc::stock_neighbours(1.0, *s).upper, 47.0);
  EXPECT_EQ(padcalc::stock_neighbours(1e6, *s).lower, 220.0);
}

// Each form names the stock: json's series "stock" with the file and its count of values, csv's
// series column, the text's heading and value columns, a stepped control's heading.
TEST(StockOutput, EachFormNamesTheStock) {
  const std::string file =
      stock_file("padcalc_named_stock.csv", "ohms,count\n220,4\n270,2\n330,4\n390\n470,4\n");
  const std::string short_file =
      stock_file("padcalc_short_stock.csv", "ohms,count\n220,4\n270,0\n330,4\n390\n470,0\n");
  struct Form {
    std::vector<std::string> args;
    std::vector<std::string> expected;  // each found in the output
  };
  const std::vector<std::string> pad = {"--zin", "600",   "--zout", "600",     "--loss",
                                        "10",    "--pad", "T",      "--stock", file};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = pad;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const Form kForms[] = {
      {with({"--format", "json"}),
       {"\"series\": \"stock\"", "\"stock_file\": \"" + file + "\"", "\"stock_values\": 5"}},
      {with({}), {"Stock " + file + " (5 values), rounded to", " stock R1 "}},
      {{"--stepped", "series", "--total", "1000", "--positions", "3", "--step", "3", "--stock",
        file},
       {"Stock " + file + " (5 values),\n  values picked"}},
      // Rows of none on hand are values of the file, not parts to build from.
      {{"--zin", "600", "--zout", "600", "--loss", "10", "--pad", "T", "--stock", short_file},
       {"Stock " + short_file + " (5 values, 3 on hand)"}},
  };
  for (const Form& form : kForms) {
    const std::vector<std::string_view> args(form.args.begin(), form.args.end());
    const padcalc_test::ShellRun r = padcalc_test::run_in_process(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& text : form.expected)
      EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
  const padcalc_test::ShellRun batch = padcalc_test::run_shell(
      "printf 'zin,zout,loss\\n600,600,10\\n' | '" + std::string(PADCALC_BINARY) +
      "' --batch - --pad T --format csv --stock '" + file + "'");
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_NE(batch.out.find("\n2,600,600,10,power,stock,T,"), std::string::npos) << batch.out;
  std::remove(file.c_str());
  std::remove(short_file.c_str());
}

// A design none of whose pads is built (each out of stock, or a type its one resistor cannot
// give) designs nothing: alone, in whatever form, it is written and fails, saying why on
// standard error (with none on hand, naming a value of the stock); in a sweep or a batch it
// is a design that fails, reported as such (a
// handbook row shows it not built). One pad built is a design.
TEST(StockOutput, ADesignOfNoPadBuiltFails) {
  const std::string file = stock_file("padcalc_two_parts.csv", "ohms,count\n22,1\n47,1\n");
  const std::string batch = stock_file("padcalc_two_rows.csv", "zin,zout,loss\n50,50,10\n");
  const std::string unequal = stock_file("padcalc_unequal_row.csv", "zin,zout,loss\n100,50,10\n");
  const std::string none = stock_file("padcalc_none_on_hand.csv", "ohms,count\n100,0\n47,0\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string bh =
      "the BH pad cannot be built: no pick within the stock, which ran out of "
      "22 ohms (the pad needs 5, the stock holds 1)";
  const std::string t =
      "the T pad cannot be built: no pick within the stock, which ran out of "
      "22 ohms (the pad needs 2, the stock holds 1)";
  const std::vector<std::string> at10 = {"--zin", "50", "--zout", "50", "--loss", "10"};
  const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const Case kCases[] = {
      {with(at10, {"--pad", "BH", "--stock", file}), 3, "padcalc: " + bh + "\n"},
      {with(at10, {"--pad", "T,BH", "--stock", file, "--format", "csv"}), 3,
       "padcalc: " + t + "\npadcalc: " + bh + "\n"},
      {with(at10, {"--pad", "RSERIES", "--type", "current", "--format", "json"}), 3,
       "padcalc: the RSERIES pad cannot be built: a series resistor changes no current: it gives "
       "no current loss\n"},
      {with(at10, {"--pad", "T", "--stock", none, "--combine"}), 3,
       "padcalc: the T pad cannot be built: no pick within the stock, which ran out of 47 ohms "
       "(the pad needs 3, the stock holds 0)\n"},
      {with(at10, {"--pad", "RSERIES,RSHUNT", "--type", "current"}), 0, ""},
      {with(at10, {"--pad", "T,L", "--stock", file}), 0, ""},
      {{"--zin", "50", "--zout", "50", "--loss", "10:11:1", "--pad", "T,BH", "--stock", file,
        "--format", "csv"},
       3,
       "padcalc: design 1 (zin 50, zout 50, loss 10): " + t + "; " + bh +
           "\npadcalc: design 2 (zin 50, zout 50, loss 11): " + t.substr(0, t.find("needs ") + 6) +
           "3, the stock holds 1); " + bh + "\n"},
      {{"--zin", "50", "--zout", "50", "--loss", "10:11:1", "--pad", "BH", "--stock", file},
       3,
       "padcalc: design 1 (zin 50, zout 50, loss 10): " + bh +
           "\npadcalc: design 2 (zin 50, zout 50, loss 11): " + bh + "\n"},
      {{"--zin", "50", "--zout", "50", "--loss", "10:11:1", "--pad", "L,BH", "--stock", file,
        "--format", "csv"},
       0,
       ""},
      {{"--batch", batch, "--pad", "BH", "--stock", file, "--format", "csv"},
       3,
       "padcalc: " + batch + ": line 2: " + bh + "\n"},
      {{"--batch", unequal, "--pad", "T,BT", "--stock", file, "--format", "csv"},
       3,
       "padcalc: " + unequal +
           ": line 2: the T pad cannot be built: no pick within the stock, which ran out of 47 "
           "ohms (the pad needs 2, the stock holds 1)\n"},
      // A sweep's point of no pad built is no design that lost its bridged pads, as a row.
      {{"--zin", "100", "--zout", "50", "--loss", "10,11", "--pad", "T,BT", "--stock", file,
        "--format", "csv"},
       3,
       "padcalc: design 1 (zin 100, zout 50, loss 10): the T pad cannot be built: no pick "
       "within the stock, which ran out of 47 ohms (the pad needs 2, the stock holds 1)\n"
       "padcalc: design 2 (zin 100, zout 50, loss 11): the T pad cannot be built: no pick "
       "within the stock, which ran out of 47 ohms (the pad needs 2, the stock holds 1)\n"},
      {{"--zin", "100", "--zout", "50", "--loss", "10,11", "--pad", "T,BT", "--stock", file},
       3,
       "padcalc: design 1 (zin 100, zout 50, loss 10): the T pad cannot be built: no pick "
       "within the stock, which ran out of 47 ohms (the pad needs 2, the stock holds 1)\n"
       "padcalc: design 2 (zin 100, zout 50, loss 11): the T pad cannot be built: no pick "
       "within the stock, which ran out of 47 ohms (the pad needs 2, the stock holds 1)\n"},
  };
  for (const Case& c : kCases) {
    const std::vector<std::string_view> args(c.args.begin(), c.args.end());
    const padcalc_test::ShellRun r = padcalc_test::run_in_process(args);
    SCOPED_TRACE(c.args[1] + " " + c.args[5] + " " + c.args[c.args.size() - 1]);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(r.out.empty());
  }
  std::remove(file.c_str());
  std::remove(batch.c_str());
  std::remove(none.c_str());
  std::remove(unequal.c_str());
}

// A 24-position control from a small stock takes every value from it; a stock too small for
// it is refused, naming the value it runs out of.
TEST(StockStepped, ControlsPickFromTheStockOrAreRefused) {
  padcalc::SteppedRequest r;
  r.kind = padcalc::SteppedKind::kSeries;
  r.total_ohms = 10000;
  for (int p = 0; p < 24; ++p) r.depth_db.push_back(2.0 * p);
  r.stock = stock_of(kOpenStock);
  const padcalc::SteppedDesign d = padcalc::design_stepped(r);
  ASSERT_EQ(d.resistors.size(), 24u);
  for (const padcalc::ResistorChoice& c : d.resistors)
    EXPECT_NE(padcalc::stock_item(*r.stock, c.standard_ohms), nullptr) << c.standard_ohms;

  const std::string file = testing::TempDir() + "padcalc_small_stock.csv";
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs("ohms,count\n100,3\n1000,3\n10000,3\n", f);
  std::fclose(f);
  const padcalc_test::ShellRun run =
      padcalc_test::run_in_process({"--stepped", "series", "--total", "10000", "--positions", "24",
                                    "--step", "2", "--stock", file});
  std::remove(file.c_str());
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("padcalc: the stock " + file + " holds too few parts"))
      << run.err;
  EXPECT_NE(run.err.find(" of 100 ohms"), std::string::npos) << run.err;
}

}  // namespace
