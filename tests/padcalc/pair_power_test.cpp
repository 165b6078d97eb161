// The pads built from pairs at a level (--combine --level): the power in each part of each pair
// is that of the tests' own nodal solution of the pad as the tests draw it, each resistor its
// pair's two parts; each part's rating is the smallest of the list that carries it, or its stock
// row's; text, csv and json give the same figures; a pad of pairs not built has none.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "csv_rows.h"
#include "nodal.h"
#include "pairs_drawn.h"
#include "shell.h"
#include "sim_support.h"

namespace {

using padcalc_test::csv_rows;
using padcalc_test::CsvRow;
using padcalc_test::number;
using sim_support::ScratchDir;

padcalc_test::ShellRun run(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  return padcalc_test::run_in_process(std::vector<std::string_view>(words.begin(), words.end()));
}

std::vector<CsvRow> csv_of(const std::string& args) {
  const padcalc_test::ShellRun out = run(args + " --format csv");
  EXPECT_EQ(out.status, 0) << out.err;
  return csv_rows(out.out);
}

// Every part a pad can have, as the power columns name them.
const char* const kParts[] = {"R1", "R1b", "R2", "R2b", "R3", "R3b", "R4", "R4b"};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The csv column of a part of a pair: "r1b_pair_a_mw", "r2_pair_b_rating_w".
std::string pair_column(const char* part, char which, const char* figure) {
  return lower(part) + "_pair_" + which + "_" + figure;
}

// The rule a case rates its parts by: the list, the margin and what the heat leaves of a rating.
struct Rule {
  std::vector<double> ratings_w = {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1.0, 2.0};
  double margin = 2.0;
  double derating = 1.0;
};

// The smallest rating of the list that carries a part dissipating mw; NaN where none does.
double rating_of(const Rule& rule, double mw) {
  const double needed_w = mw / 1000.0 * rule.margin / rule.derating;
  for (double w : rule.ratings_w)
    if (w >= needed_w) return w;
  return NAN;
}

struct Case {
  const char* args;
  double zin_ohms, zout_ohms, level_dbm;
  Rule rule;
};

// Every pad, between unequal and equal impedances, pairs in series and in parallel, and a rule
// of its own with some parts that no rating of its list carries.
const Case kCases[] = {
    {"--zin 600 --zout 150 --loss 20 --pad T,PI,L --level 10", 600, 150, 10, {}},
    {"--zin 600 --zout 150 --loss 20 --pad H,O,U --level 27", 600, 150, 27, {}},
    {"--zin 50 --zout 50 --loss 10 --pad T,PI,L,H,O --level 20 --series E12", 50, 50, 20, {}},
    {"--zin 600 --zout 600 --loss 10 --pad BT,BH --level 0", 600, 600, 0, {}},
    {"--zin 100 --zout 100 --loss 12 --pad BT,BH --level 37 --series E6 --ratings "
     "0.125,0.25,0.5,1,2,5 --margin 1.5 --ambient 100",
     100,
     100,
     37,
     {{0.125, 0.25, 0.5, 1, 2, 5}, 1.5, (155.0 - 100.0) / (155.0 - 70.0)}},
    {"--zin 75 --zout 50 --loss 12 --pad L,T --level -10 --type voltage", 75, 50, -10, {}},
    {"--zin 600 --zout 150 --loss 6 --pad RSERIES,RSHUNT --level 0", 600, 150, 0, {}},
};

TEST(PairPower, EachPartOfEachPairAsTheNodalSolutionOfTheDrawnPad) {
  bool series = false, parallel = false, unrated = false, balanced = false;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const std::vector<CsvRow> rows = csv_of(std::string(c.args) + " --combine");
    ASSERT_FALSE(rows.empty());
    const double input_mw = std::pow(10.0, c.level_dbm / 10.0);
    for (const CsvRow& row : rows) {
      SCOPED_TRACE(row.at("pad"));
      for (const char* r : {"r1_pair", "r2_pair", "r3_pair", "r4_pair"}) {
        series = series || row.at(r).find('+') != std::string::npos;
        parallel = parallel || row.at(r).find("||") != std::string::npos;
      }
      const nodal::Circuit pad =
          padcalc_test::with_pairs(padcalc_test::drawn_by_name(row.at("pad"), {0, 0, 0, 0}), row);
      const nodal::Nodal n = nodal::evaluate(pad, c.zin_ohms, c.zout_ohms);
      double sum_mw = n.p_load / n.p_in * input_mw;
      for (const char* part : kParts) {
        const bool has = n.p.count(std::string(part) + "x") != 0;
        balanced = balanced || (has && std::string(part).ends_with('b'));
        if (row.count(pair_column(part, 'a', "mw")) == 0) {  // the bridges' columns
          EXPECT_FALSE(has) << part;
          continue;
        }
        for (const char which : {'a', 'b'}) {
          const std::string mw_column = pair_column(part, which, "mw");
          const std::string rating_column = pair_column(part, which, "rating_w");
          if (!has) {
            EXPECT_EQ(row.at(mw_column), "") << mw_column;
            EXPECT_EQ(row.at(rating_column), "") << rating_column;
            continue;
          }
          const double expected_mw =
              n.p.at(std::string(part) + (which == 'a' ? "x" : "y")) / n.p_in * input_mw;
          // The tests' solver keeps some 1e-14 of the input power where a part takes far less
          // (a bridged pad's arm, whose ends stand near the same voltage).
          EXPECT_NEAR(number(row, mw_column), expected_mw, 1e-11 * expected_mw + 1e-14 * input_mw)
              << mw_column;
          sum_mw += number(row, mw_column);
          const double rating_w = rating_of(c.rule, number(row, mw_column));
          unrated = unrated || std::isnan(rating_w);
          if (std::isnan(rating_w)) {
            EXPECT_EQ(row.at(rating_column), "nan") << rating_column;
          } else {
            EXPECT_EQ(number(row, rating_column), rating_w) << rating_column;
          }
        }
      }
      EXPECT_NEAR(sum_mw, input_mw, 1e-12 * input_mw) << "the parts and the load take it all";
    }
  }
  EXPECT_TRUE(series && parallel) << "pairs of both joints";
  EXPECT_TRUE(unrated) << "a part that no rating of its list carries";
  EXPECT_TRUE(balanced) << "a balanced pad's lower line";
}

// Parts whose powers are short decimals print as them: the L pad of 300+270 and 30+7.5 between
// 600 and 150 ohms is matched at its input, so that 10 mW into it gives 300 ohms 5 mW, and the
// shunt of 30 ohms in parallel with the load 0.4 mW of which 30 and 7.5 take 0.32 and 0.08.
TEST(PairPower, ShortDecimalsToTheLastDigit) {
  const std::vector<CsvRow> rows =
      csv_of("--zin 600 --zout 150 --loss 20 --pad L --combine --level 10");
  ASSERT_EQ(rows.size(), 1u);
  const CsvRow& row = rows.front();
  ASSERT_EQ(row.at("r1_pair") + " " + row.at("r2_pair"), "300+270 30+7.5");
  EXPECT_EQ(row.at("r1_pair_a_mw") + " " + row.at("r1_pair_b_mw") + " " + row.at("r2_pair_a_mw") +
                " " + row.at("r2_pair_b_mw"),
            "5 4.5 0.32 0.08");
}

// A figure of csv as text's tables show it: three significant digits, "n/a" for none.
std::string as_text(const std::string& cell) {
  if (cell == "nan") return "n/a";
  char out[32];
  std::snprintf(out, sizeof out, "%.3g", std::strtod(cell.c_str(), nullptr));
  return out;
}

// The text's table of the parts of the pairs: for each pad and part, its pair, powers and
// ratings as they stand.
std::map<std::string, std::string> text_table(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t at = text.find("\nPower in the parts of the pads built from the pairs");
  if (at == std::string::npos) return out;
  at = text.find("\nPad ", at);
  std::istringstream lines(text.substr(at + 1));
  std::string line, pad;
  std::getline(lines, line);  // the heading
  std::getline(lines, line);  // the units
  while (std::getline(lines, line) && !line.empty()) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() == 7) pad = w[0];
    if (w.size() < 6) continue;
    const std::size_t first = w.size() - 6;
    out[pad + " " + w[first]] = w[first + 1] + " " + w[first + 2] + " " + w[first + 3] + " " +
                                w[first + 4] + " " + w[first + 5];
  }
  return out;
}

// A drawer of E6 values from 10 to 6800 ohms rated 0.25 W up to 680 ohms and 0.6 W above,
// with counts 4 of each up to 2200 ohms and 2 above.
std::string drawer(bool counts) {
  std::string out = counts ? "ohms,count,rating_w\n" : "ohms,rating_w\n";
  for (double decade : {10.0, 100.0, 1000.0})
    for (double v : {1.0, 1.5, 2.2, 3.3, 4.7, 6.8}) {
      char row[64];
      std::snprintf(row, sizeof row, "%g,%s%g\n", v * decade,
                    counts ? (v * decade > 2200 ? "2," : "4,") : "", v * decade > 680 ? 0.6 : 0.25);
      out += row;
    }
  return out;
}

// What a python3 script prints of padcalc's json for the arguments.
std::string read_json(const ScratchDir& dir, const std::string& args, const char* script) {
  sim_support::write_file(dir.file("pads.json"), run(args + " --format json").out);
  sim_support::write_file(dir.file("read.py"), script);
  const sim_support::ToolRun read = sim_support::run_tool(
      dir, "python3 '" + dir.file("read.py") + "' '" + dir.file("pads.json") + "'");
  EXPECT_EQ(read.status, 0) << read.err;
  return read.out;
}

// text, csv and json give each part of each pair the same power and rating (json's the very
// numbers of csv, text's them to three digits), with a stock's ratings, and a pad whose pairs
// the stock runs out for with none (csv nan, json null, text n/a).
TEST(PairPower, EveryFormatGivesTheSameFigures) {
  const ScratchDir dir;
  sim_support::write_file(dir.file("drawer.csv"), drawer(true));
  const std::string args =
      "--zin 600 --zout 600 --loss 10 --pad T,H,O,BT,BH --combine --level 27 --stock " +
      dir.file("drawer.csv");
  const std::vector<CsvRow> rows = csv_of(args);
  ASSERT_EQ(rows.size(), 5u);
  const std::string read = read_json(dir, args, R"(import json, sys
for p in json.load(open(sys.argv[1]))["pads"]:
    mw, w = p["combined_resistor_mw"], p["combined_resistor_rating_w"]
    for part in mw:
        print(p["pad"], part, *["nan" if v is None else repr(v) for v in mw[part] + w[part]])
)");
  std::map<std::string, std::string> json;
  std::istringstream lines(read);
  for (std::string pad, part, rest; lines >> pad >> part && std::getline(lines, rest);)
    json[pad + " " + part] = rest.substr(1);
  const std::map<std::string, std::string> text = text_table(run(args).out);
  std::size_t parts = 0;
  bool none = false;
  for (const CsvRow& row : rows) {
    for (const char* part : kParts) {
      const std::string key = row.at("pad") + " " + part;
      if (row.count(pair_column(part, 'a', "mw")) == 0 ||
          row.at(pair_column(part, 'a', "mw")).empty()) {
        EXPECT_EQ(json.count(key), 0u) << key;
        EXPECT_EQ(text.count(key), 0u) << key;
        continue;
      }
      ++parts;
      std::vector<std::string> cells;
      for (const char* figure : {"mw", "rating_w"})
        for (const char which : {'a', 'b'})
          cells.push_back(row.at(pair_column(part, which, figure)));
      none = none || cells[0] == "nan";
      EXPECT_EQ(json[key], cells[0] + " " + cells[1] + " " + cells[2] + " " + cells[3]) << key;
      const std::string pair = row.at("r" + std::string(part).substr(1, 1) + "_pair");
      EXPECT_EQ(text.at(key), pair + " " + as_text(cells[0]) + " " + as_text(cells[1]) + " " +
                                  as_text(cells[2]) + " " + as_text(cells[3]))
          << key;
    }
  }
  EXPECT_EQ(json.size(), parts);
  EXPECT_EQ(text.size(), parts);
  EXPECT_TRUE(none) << "a pad of pairs the stock runs out for";
}

// With a stock giving each row's rating, each part of a pair has the rating of its value's row,
// and a note where it needs more (margin 2, no derating at 25 C).
TEST(PairPower, StockRatingsAndTheirNotes) {
  const ScratchDir dir;
  sim_support::write_file(dir.file("drawer.csv"), drawer(false));
  const std::string args =
      "--zin 600 --zout 150 --loss 20 --pad T,PI,L,H --combine --level 27 --stock " +
      dir.file("drawer.csv");
  const std::vector<CsvRow> rows = csv_of(args);
  ASSERT_EQ(rows.size(), 4u);
  const std::string notes = read_json(dir, args, R"(import json, sys
for p in json.load(open(sys.argv[1]))["pads"]:
    for n in p["notes"]:
        if "'s pair" in n:
            print(p["pad"] + ": " + n)
)");
  std::string expected;
  std::size_t short_of = 0;
  for (const CsvRow& row : rows) {
    for (const char* part : kParts) {
      const std::string pair = row.at("r" + std::string(part).substr(1, 1) + "_pair");
      if (row.count(pair_column(part, 'a', "mw")) == 0 ||
          row.at(pair_column(part, 'a', "mw")).empty())
        continue;
      const std::size_t plus = pair.find('+'), bars = pair.find("||");
      const std::size_t cut = plus != std::string::npos ? plus : bars;
      const double ohms[2] = {std::stod(pair.substr(0, cut)),
                              std::stod(pair.substr(cut + (plus != std::string::npos ? 1 : 2)))};
      for (int k = 0; k < 2; ++k) {
        const char which = k == 0 ? 'a' : 'b';
        const double stock_w = ohms[k] >= 1000 ? 0.6 : 0.25;
        EXPECT_EQ(number(row, pair_column(part, which, "rating_w")), stock_w);
        const double needed_w = number(row, pair_column(part, which, "mw")) / 1000.0 * 2.0;
        if (needed_w <= stock_w) continue;
        ++short_of;
        char value[32], rating[64];
        std::snprintf(value, sizeof value, ohms[k] >= 1000 ? "%g kohms" : "%g ohms",
                      ohms[k] >= 1000 ? ohms[k] / 1000 : ohms[k]);
        std::snprintf(rating, sizeof rating, "is rated %.4g W in the stock but needs %.4g W",
                      stock_w, needed_w);
        expected += row.at("pad") + ": the " + (k == 0 ? "first" : "second") + " part of " + part +
                    "'s pair (" + value + ") " + rating + " (with a margin of 2 at 25 C)\n";
      }
    }
  }
  EXPECT_GT(short_of, 0u);
  EXPECT_EQ(notes, expected);
}

}  // namespace
