// Batch runs and sweeps: the real program on a file of random designs gives, row for row, the
// figures of the same designs run one by one; sweeps run every combination in their order;
// bad rows and points are reported and the run goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/cli.h"
#include "padcalc/core/report.h"
#include "padcalc/input/options.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"
#include "shell.h"

namespace {

using Row = std::map<std::string, std::string>;

// csv with a header, cells without quotes, as the rows compared here are (no notes with a
// comma: see rows_of).
std::vector<Row> read_csv(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> names;
  std::vector<Row> rows;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        cells.push_back(cell);
        cell.clear();
      } else {
        cell += c;
      }
    }
    cells.push_back(cell);
    if (names.empty()) {
      names = cells;
      continue;
    }
    Row row;
    for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i) row[names[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

std::string file_with(const std::string& text) {
  const std::string path = testing::TempDir() + "padcalc_runs_" + std::to_string(getpid()) + ".csv";
  std::ofstream(path) << text;
  return path;
}

struct Design {
  double zin, zout, loss;
  std::string type, series, level;  // empty: the command line's default
};

// Designs padcalc accepts, with every type and series, levels or none, and some cells left to
// the defaults; a few between equal impedances, for the bridged pads.
std::vector<Design> random_designs(int count) {
  std::mt19937 rng(1212);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const char* types[] = {"power", "voltage", "current", "volt-current", ""};
  const char* series[] = {"E6", "E12", "E24", "E48", "E96", "E192", ""};
  std::vector<Design> designs;
  while (static_cast<int>(designs.size()) < count) {
    Design d;
    d.zout = std::round(std::pow(10.0, 4.0 * unit(rng)) * 10.0) / 10.0;
    d.zout = std::max(d.zout, 1.0);
    d.zin =
        unit(rng) < 0.2 ? d.zout : std::min(10000.0, std::round(d.zout * 5.0 * unit(rng)) + d.zout);
    d.loss = std::round((0.5 + 59.5 * unit(rng)) * 100.0) / 100.0;
    d.type = types[rng() % 5];
    d.series = series[rng() % 7];
    if (unit(rng) < 0.5)
      d.level = padcalc::plain_number(std::round(unit(rng) * 400.0 - 200.0) / 10.0);
    designs.push_back(d);
  }
  return designs;
}

// The batch's defaults for the type and the series.
constexpr const char* kDefaultType = "voltage";
constexpr const char* kDefaultSeries = "E12";

// The command line of one design run alone, a cell left empty taking the batch's default.
std::string single_args(const Design& d) {
  return "--zin " + padcalc::plain_number(d.zin) + " --zout " + padcalc::plain_number(d.zout) +
         " --loss " + padcalc::plain_number(d.loss) + " --type " +
         (d.type.empty() ? kDefaultType : d.type) + " --series " +
         (d.series.empty() ? kDefaultSeries : d.series) +
         (d.level.empty() ? std::string() : " --level " + d.level);
}

TEST(BatchRun, RandomDesignsGiveTheFiguresOfSingleRuns) {
  const std::vector<Design> designs = random_designs(24);
  std::string file = "# random designs\nzin,zout,loss,type,series,level\r\n";
  for (const Design& d : designs)
    file += padcalc::plain_number(d.zin) + "," + padcalc::plain_number(d.zout) + "," +
            padcalc::plain_number(d.loss) + "," + d.type + "," + d.series + "," + d.level + "\r\n";
  const std::string path = file_with(file);
  const std::string defaults =
      std::string("--series ") + kDefaultSeries + " --type " + kDefaultType;

  const padcalc_test::ShellRun csv =
      padcalc_test::run_binary("--batch '" + path + "' --format csv " + defaults);
  const padcalc_test::ShellRun text =
      padcalc_test::run_binary("--batch '" + path + "' " + defaults);
  std::remove(path.c_str());
  const std::vector<Row> rows = read_csv(csv.out);

  // Line by line, which designs the batch refused (a loss not above the minimum) and why.
  std::string expected_err;
  std::string expected_text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const std::size_t line = i + 3;
    const padcalc_test::ShellRun one =
        padcalc_test::run_binary(single_args(designs[i]) + " --format csv");
    SCOPED_TRACE(single_args(designs[i]));
    if (one.status != 0) {
      EXPECT_EQ(one.status, 3);
      expected_err +=
          "padcalc: " + path + ": line " + std::to_string(line) + ": " + one.err.substr(9);
      continue;
    }
    const std::vector<Row> single = read_csv(one.out);
    for (const Row& pad_row : single) {
      ASSERT_LT(next, rows.size());
      const Row& batch_row = rows[next++];
      EXPECT_EQ(batch_row.at("line"), std::to_string(line));
      for (const auto& [name, value] : pad_row) EXPECT_EQ(batch_row.at(name), value) << name;
    }
    const padcalc_test::ShellRun one_text = padcalc_test::run_binary(single_args(designs[i]));
    expected_text += (expected_text.empty() ? "" : "\n") + std::string("Line ") +
                     std::to_string(line) + "\n" + one_text.out;
  }
  EXPECT_EQ(next, rows.size());
  EXPECT_EQ(csv.err, expected_err);
  EXPECT_EQ(csv.status, expected_err.empty() ? 0 : 3);
  EXPECT_EQ(text.out, expected_text);
  EXPECT_EQ(text.err, expected_err);
}

using Outcome = padcalc_test::ShellRun;
using padcalc_test::run_in_process;

// A row that cannot be designed is refused for the reason the same values give as options on
// the command line: the first bad value in the order of the options, a required value that
// neither the row nor the defaults give, the checks between values, the minimum loss.
TEST(BatchRun, RowReasonsAreTheCommandLines) {
  struct Case {
    std::vector<std::string> cells;     // zin, zout, loss, type, series, level; "" for none
    std::vector<std::string> defaults;  // options before --batch
  };
  const Case kCases[] = {
      {{"600", "150", "x", "bad", "E5", "y"}, {}},
      {{"600", "150", "20", "bad", "E5", "y"}, {}},
      {{"600", "150", "20", "", "E5", "y"}, {}},
      {{"", "150", "x", "", "", ""}, {}},
      {{"", "150", "20", "", "", ""}, {"--zout", "50"}},
      {{"12000", "150", "20", "", "", ""}, {"--zin", "600"}},
      {{"150", "600", "20", "voltage", "", ""}, {}},
      {{"600", "150", "5", "", "", ""}, {"--type", "voltage"}},
      {{"600", "150", "20", "", "E12", ""}, {"--rounding", "veldran", "--pick", "nearest"}},
      {{"600", "150", "20", "", "", "99"}, {"--level", "4"}},
  };
  constexpr const char* kColumns[] = {"zin", "zout", "loss", "type", "series", "level"};
  std::string rows = "zin,zout,loss,type,series,level\n";
  for (const Case& c : kCases) {
    for (std::size_t k = 0; k < c.cells.size(); ++k) rows += (k > 0 ? "," : "") + c.cells[k];
    rows += "\n";
  }
  const std::string path = file_with(rows);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    // The row's values, and the defaults of the options the row leaves empty.
    std::vector<std::string> args;
    for (std::size_t k = 0; k < c.cells.size(); ++k)
      if (!c.cells[k].empty())
        args.insert(args.end(), {std::string("--") + kColumns[k], c.cells[k]});
    for (std::size_t d = 0; d + 1 < c.defaults.size(); d += 2)
      if (std::find(args.begin(), args.end(), c.defaults[d]) == args.end())
        args.insert(args.end(), {c.defaults[d], c.defaults[d + 1]});
    const Outcome single = run_in_process({args.begin(), args.end()});
    ASSERT_NE(single.status, 0) << i;
    ASSERT_EQ(single.err.rfind("padcalc: ", 0), 0u) << single.err;
    std::vector<std::string> batch_args = c.defaults;
    batch_args.insert(batch_args.end(), {"--batch", path, "--format", "csv"});
    const Outcome batch = run_in_process({batch_args.begin(), batch_args.end()});
    EXPECT_EQ(batch.status, 3);
    const std::string expected = "padcalc: " + path + ": line " + std::to_string(i + 2) + ": " +
                                 single.err.substr(std::string("padcalc: ").size());
    EXPECT_NE(batch.err.find(expected), std::string::npos) << expected << "\nin\n" << batch.err;
  }
  std::remove(path.c_str());
}

TEST(BatchRun, BadInputsAndOptions) {
  const std::string path =
      file_with("zin,zout,loss,level\n600,150,20,\n600,600,x,3\n150,600,20,\n");
  const Outcome json = run_in_process({"--batch", path, "--format", "json", "--level", "+4"});
  EXPECT_EQ(json.status, 3);
  EXPECT_EQ(json.err, "padcalc: " + path + ": line 3: --loss needs a number, not \"x\"\n" +
                          "padcalc: " + path +
                          ": line 4: --zin must not be below --zout (Z(in) >= Z(out))\n");
  EXPECT_EQ(json.out.rfind("{\"line\": 2, \"zin_ohms\": 600, \"zout_ohms\": 150, ", 0), 0u);
  EXPECT_NE(json.out.find("\"level_dbm\": 4,"), std::string::npos);  // the default
  EXPECT_EQ(json.out.find('\n'), json.out.size() - 1);               // one line

  const Outcome bare =
      run_in_process({"--batch", path, "--format", "csv", "--no-header", "--pad", "t"});
  EXPECT_EQ(bare.out.rfind("2,600,150,20,power,E24,,T,", 0), 0u) << bare.out;
  EXPECT_EQ(bare.out.find('\n'), bare.out.size() - 1);
  std::remove(path.c_str());

  struct Case {
    std::vector<std::string_view> args;
    int status;
    std::string err;
  };
  const Case kCases[] = {
      {{"--batch", "/nonexistent/designs.csv"},
       2,
       "padcalc: cannot open /nonexistent/designs.csv: No such file or directory\n"},
      {{"--batch", "x.csv", "--loss", "1:40:1"}, 2, "padcalc: --loss takes no list with --batch\n"},
      {{"--batch", "x.csv", "--series", "E7"},
       2,
       "padcalc: --series must be E6, E12, E24, E48, E96 or E192\n"},
      {{"--batch", ""}, 2, "padcalc: --batch needs a file name, or - for standard input\n"},
      {{"--batch", "x.csv", "--format", "json", "--no-header"},
       2,
       "padcalc: --no-header goes with --format csv, not json\n"},
      {{"--batch", "x.csv", "--spice-bench"}, 2, "padcalc: --spice-bench needs --format spice\n"},
      {{"--zin", "600", "--zout", "600", "--loss", "6", "--pad", "T,X"},
       2,
       "padcalc: --pad takes pads among T, PI, L, H, O, U, BT, BH, RSERIES and RSHUNT, not "
       "\"X\"\n"},
      {{"--zin", "600", "--zout", "150", "--loss", "20", "--pad", "bh"},
       2,
       "padcalc: --pad BT and BH, the bridged pads, exist between equal impedances only, not "
       "from 600 to 150 ohms\n"},
  };
  for (const Case& c : kCases) {
    const Outcome o = run_in_process(c.args);
    EXPECT_EQ(o.status, c.status) << c.err;
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
}

// A column the file lacks takes its option's value in every row: the run is that of the file
// with the column filled in, messages and all; read from standard input, its messages say so.
TEST(BatchRun, OptionsStandForMissingColumns) {
  struct Case {
    const char* lacking;  // a file without a required column
    const char* options;  // that give it
    const char* full;     // the same designs with the column
  };
  const Case kCases[] = {
      {"zin,zout\n600,150\n600,600\n", "--loss 20", "zin,zout,loss\n600,150,20\n600,600,20\n"},
      {"loss\n10\n20\n", "--zin 600 --zout 150", "zin,zout,loss\n600,150,10\n600,150,20\n"},
      {"Loss,zout\n20,150\n30,\n", "--zin 600 --zout 50", "zin,zout,loss\n600,150,20\n600,50,30\n"},
      {"zout,type\n150,voltage\n600,\n", "--zin 600 --loss 15 --type current",
       "zin,zout,loss,type\n600,150,15,voltage\n600,600,15,current\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lacking);
    const std::string path = file_with(c.full);
    const std::string args = std::string(" --format csv ") + c.options;
    const Outcome full = padcalc_test::run_binary("--batch '" + path + "'" + args);
    file_with(c.lacking);
    const Outcome lacking = padcalc_test::run_binary("--batch '" + path + "'" + args);
    const Outcome piped = padcalc_test::run_binary("--batch -" + args + " <'" + path + "'");
    std::remove(path.c_str());
    EXPECT_EQ(lacking.status, full.status);
    EXPECT_EQ(lacking.out, full.out);
    EXPECT_EQ(lacking.err, full.err);
    EXPECT_GT(std::count(full.out.begin(), full.out.end(), '\n'), 1) << full.out;  // designs
    std::string from_input = full.err;
    for (std::size_t at; (at = from_input.find(path)) != std::string::npos;)
      from_input.replace(at, path.size(), "standard input");
    EXPECT_EQ(piped.status, full.status);
    EXPECT_EQ(piped.out, full.out);
    EXPECT_EQ(piped.err, from_input);
  }
}

// Every combination, Z(in) slowest, each point exactly the single run of its values; a point
// that cannot be designed is reported and the sweep goes on.
TEST(Sweep, EveryCombinationAsItsSingleRun) {
  const Outcome o = run_in_process({"--zin", "600,150", "--zout", "150", "--loss", "5:25:10",
                                    "--format", "csv", "--pad", "T,L", "--level", "0,10"});
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err,
            "padcalc: design 1 (zin 600, zout 150, loss 5, level 0): --loss 5 is not above the "
            "minimum pad loss of 11.44 dB\n"
            "padcalc: design 2 (zin 600, zout 150, loss 5, level 10): --loss 5 is not above the "
            "minimum pad loss of 11.44 dB\n");
  const std::vector<Row> rows = read_csv(o.out);
  std::size_t next = 0;
  int design = 0;
  for (const char* zin : {"600", "150"})
    for (const char* loss : {"5", "15", "25"})
      for (const char* level : {"0", "10"}) {
        ++design;
        const Outcome one = run_in_process({"--zin", zin, "--zout", "150", "--loss", loss,
                                            "--format", "csv", "--pad", "T,L", "--level", level});
        if (one.status != 0) continue;
        for (const Row& pad_row : read_csv(one.out)) {
          ASSERT_LT(next, rows.size());
          const Row& row = rows[next++];
          EXPECT_EQ(row.at("design"), std::to_string(design));
          EXPECT_EQ(row.at("zin"), zin);
          EXPECT_EQ(row.at("loss"), loss);
          EXPECT_EQ(row.at("level"), level);
          for (const auto& [name, value] : pad_row) EXPECT_EQ(row.at(name), value) << name;
        }
      }
  EXPECT_EQ(next, rows.size());
  EXPECT_EQ(next, 20u);  // 10 points of 12 designed, two pads each

  const Outcome huge =
      run_in_process({"--zin", "1:10000:0.001", "--zout", "1:10000:0.001", "--loss", "20"});
  EXPECT_EQ(huge.status, 2);
  EXPECT_EQ(huge.err, "padcalc: the sweep would make more than 1000000000000 designs\n");
  const Outcome long_list =
      run_in_process({"--zin", "600", "--zout", "600", "--loss", "1:60:0.000001"});
  EXPECT_EQ(long_list.err, "padcalc: --loss takes at most 10000000 values\n");
  const Outcome out_of_range =
      run_in_process({"--zin", "600", "--zout", "600", "--loss", "0:10:1"});
  EXPECT_EQ(out_of_range.err, "padcalc: --loss must be from 0.5 to 60 dB\n");
}

// A sweep of the loss alone in text: one table per pad, a row per loss with the report's
// exact and standard values, in fixed columns within 80.
TEST(Sweep, LossAloneIsAHandbookTable) {
  const Outcome o =
      run_in_process({"--zin", "600", "--zout", "600", "--loss", "1:40:1", "--pad", "T,BT"});
  EXPECT_EQ(o.status, 0) << o.err;
  std::istringstream lines(o.out);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    all.push_back(line);
  }
  ASSERT_EQ(all.size(), 2u + 40u + 1u + 4u + 40u);  // the BT heading has a note
  EXPECT_EQ(all[0], "T pad, Z(in) 600 ohms, Z(out) 600 ohms, power loss in dB, values in ohms");
  EXPECT_EQ(all[1], "   loss     exact R1     exact R2     exact R3    E24 R1    E24 R2    E24 R3");
  EXPECT_EQ(all[43], "BT pad, Z(in) 600 ohms, Z(out) 600 ohms, power loss in dB, values in ohms");
  for (int loss = 1; loss <= 40; ++loss) {
    padcalc::ParsedArgs p =
        padcalc::parse_args({"--zin", "600", "--zout", "600", "--loss", std::to_string(loss)});
    const padcalc::Report rep = padcalc::make_report(p.request);
    const padcalc::PadReport& t = rep.pads[0];
    const padcalc::PadReport& bt = rep.pads[6];
    EXPECT_EQ(all[1 + static_cast<std::size_t>(loss)],
              padcalc::format("%7d %12.4f %12.4f %12.4f %9s %9s %9s", loss, t.exact_ohms[0],
                              t.exact_ohms[1], t.exact_ohms[2],
                              padcalc::plain_number(t.standard_ohms[0]).c_str(),
                              padcalc::plain_number(t.standard_ohms[1]).c_str(),
                              padcalc::plain_number(t.standard_ohms[2]).c_str()));
    EXPECT_EQ(all[46 + static_cast<std::size_t>(loss)],
              padcalc::format("%7d %12.4f %12.4f %9s %9s %9s %9s", loss, bt.exact_ohms[2],
                              bt.exact_ohms[3], padcalc::plain_number(bt.standard_ohms[0]).c_str(),
                              padcalc::plain_number(bt.standard_ohms[1]).c_str(),
                              padcalc::plain_number(bt.standard_ohms[2]).c_str(),
                              padcalc::plain_number(bt.standard_ohms[3]).c_str()));
  }
}

}  // namespace
