// The simulator file, the spread and the schematics from the real program: its SPICE benches
// run in ngspice give its own csv figures, exact values give the typed design, the spread's
// text agrees with its csv, and the options refuse what they cannot do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/cli.h"
#include "shell.h"
#include "sim_support.h"

namespace {

using sim_support::ScratchDir;

const std::string kDesign = " --zin 600 --zout 150 --loss 20";

// padcalc run through the shell, for pipes.
std::string padcalc_command(const std::string& args) {
  return std::string("'") + PADCALC_BINARY + "'" + args;
}

// One csv row per pad, by column name.
std::map<std::string, std::map<std::string, std::string>> csv_rows(const std::string& csv) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> names;
  for (std::stringstream head(line); std::getline(head, line, ',');) names.push_back(line);
  std::map<std::string, std::map<std::string, std::string>> rows;
  while (std::getline(lines, line)) {
    std::stringstream cells(line);
    std::map<std::string, std::string> row;
    std::string value;
    for (std::size_t k = 0; k < names.size() && std::getline(cells, value, ','); ++k)
      row[names[k]] = value;
    rows[row["pad"]] = row;
  }
  return rows;
}

struct Bench {
  double zin_ohms, power_loss_db, voltage_loss_db, current_loss_db;
};

// The figures of one pad's bench: unbalanced pads print in, out and the source current,
// balanced ones the input's upper line and both output lines.
Bench bench_figures(const std::map<std::string, double>& v, const std::string& pad,
                    double zout_ohms) {
  const bool balanced = pad == "h" || pad == "o" || pad == "u";
  const double v_in = v.at("v(" + pad + (balanced ? "_in_p)" : "_in)"));
  const double v_load = balanced ? v.at("v(" + pad + "_out_p)") - v.at("v(" + pad + "_out_n)")
                                 : v.at("v(" + pad + "_out)");
  const double i_in = -v.at("i(v" + pad + "_src)");
  const double i_load = v_load / zout_ohms;
  return {v_in / i_in, 10.0 * std::log10(v_in * i_in / (v_load * i_load)),
          20.0 * std::log10(v_in / v_load), 20.0 * std::log10(i_in / i_load)};
}

constexpr const char* kTypes[] = {"power", "voltage", "current", "volt-current"};
constexpr const char* kPads[] = {"T", "PI", "L", "H", "O", "U"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The pad's bench in the simulator's vectors (150-ohm load) gives the figures of its csv row.
template <typename Vectors, typename Rows>
void expect_bench_gives_row(const Vectors& vectors, const Rows& rows, const char* pad) {
  SCOPED_TRACE(pad);
  const auto& row = rows.at(pad);
  const Bench b = bench_figures(vectors, lower(pad), 150.0);
  const double zin = std::stod(row.at("presented_zin_ohms"));
  EXPECT_NEAR(b.zin_ohms, zin, 1e-9 * zin);
  EXPECT_NEAR(b.power_loss_db, std::stod(row.at("power_loss_db")), 1e-6);
  EXPECT_NEAR(b.voltage_loss_db, std::stod(row.at("voltage_loss_db")), 1e-6);
  EXPECT_NEAR(b.current_loss_db, std::stod(row.at("current_loss_db")), 1e-6);
}

// As in the README's example, for each type: the file as padcalc writes it, piped into
// ngspice, prints voltages that give the figures of padcalc's own csv report.
TEST(SpiceFromPadcalc, PipedIntoNgspiceGivesTheReportsFigures) {
  ScratchDir dir;
  for (const char* type : kTypes) {
    SCOPED_TRACE(type);
    const std::string args = std::string(" --zin 600 --zout 150 --loss 30 --type ") + type;
    const sim_support::ToolRun sim = sim_support::run_tool(
        dir, padcalc_command(args + " --format spice --spice-bench") + " | ngspice -b /dev/stdin");
    ASSERT_EQ(sim.status, 0) << sim.err;
    const auto vectors = sim_support::printed_vectors(sim.out);
    const sim_support::ToolRun csv =
        sim_support::run_tool(dir, padcalc_command(args + " --format csv"));
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = csv_rows(csv.out);
    for (const char* pad : kPads) expect_bench_gives_row(vectors, rows, pad);
  }
}

// The one-resistor pads, the shunt's output its input itself, simulate as they are reported.
TEST(SpiceFromPadcalc, OneResistorPadsGiveTheReportsFigures) {
  ScratchDir dir;
  const std::string args = " --zin 600 --zout 150 --loss 6 --pad RSERIES,RSHUNT";
  const sim_support::ToolRun sim = sim_support::run_tool(
      dir, padcalc_command(args + " --format spice --spice-bench") + " | ngspice -b /dev/stdin");
  ASSERT_EQ(sim.status, 0) << sim.err;
  const auto vectors = sim_support::printed_vectors(sim.out);
  const auto rows =
      csv_rows(sim_support::run_tool(dir, padcalc_command(args + " --format csv")).out);
  for (const char* pad : {"RSERIES", "RSHUNT"}) expect_bench_gives_row(vectors, rows, pad);
}

// With the exact values the simulated pads are the design itself: Z(in) presented exactly,
// and the pads matched at both ends give the typed loss in the type's own terms.
TEST(SpiceFromPadcalc, ExactValuesGiveTheTypedDesign) {
  ScratchDir dir;
  struct Case {
    const char* type;
    double Bench::*loss;
  };
  const Case kCases[] = {{"power", &Bench::power_loss_db},
                         {"voltage", &Bench::voltage_loss_db},
                         {"current", &Bench::current_loss_db}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const sim_support::ToolRun sim =
        sim_support::run_tool(dir, padcalc_command(kDesign + " --type " + c.type +
                                                   " --format spice --spice-bench --values exact") +
                                       " | ngspice -b /dev/stdin");
    ASSERT_EQ(sim.status, 0) << sim.err;
    const auto vectors = sim_support::printed_vectors(sim.out);
    for (const char* pad : {"t", "pi", "h", "o"}) {
      SCOPED_TRACE(pad);
      const Bench b = bench_figures(vectors, pad, 150.0);
      EXPECT_NEAR(b.zin_ohms, 600.0, 600e-9);
      EXPECT_NEAR(b.*c.loss, 20.0, 1e-6);
    }
  }
}

// The spread table's row of the pad: the first line after the table's heading that starts
// with the pad's name and a blank.
std::string table_row(const std::string& text, const std::string& pad) {
  const std::size_t table = text.find("Spread of the built pads");
  std::istringstream lines(table == std::string::npos ? "" : text.substr(table));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(pad + " ")) return line;
  return {};
}

// The words of a line, one blank apart.
std::string words(const std::string& line) {
  std::istringstream in(line);
  std::string out;
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Each text cell "19.87 dB (19.21 to 20.54)" is the csv's figure and range, rounded.
TEST(SpreadFromPadcalc, TextShowsTheCsvRange) {
  ScratchDir dir;
  const std::string args = kDesign + " --type voltage --tolerance 5";
  const auto rows =
      csv_rows(sim_support::run_tool(dir, padcalc_command(args + " --format csv")).out);
  const std::string text = sim_support::run_tool(dir, padcalc_command(args)).out;
  EXPECT_NE(text.find("within +-5 % of its value"), std::string::npos) << text;
  const auto two_decimals = [](const std::string& v) {
    char s[64];
    std::snprintf(s, sizeof s, "%.2f", std::stod(v));
    return std::string(s);
  };
  // The bounds rounded outward: the lower one down, the upper one up.
  const auto outward = [](const std::string& v, bool upper) {
    const double hundredths = std::stod(v) * 100.0;
    char s[64];
    std::snprintf(s, sizeof s, "%.2f",
                  (upper ? std::ceil(hundredths) : std::floor(hundredths)) / 100.0);
    return std::string(s);
  };
  for (const char* pad : kPads) {
    const auto& row = rows.at(pad);
    const std::string cell = two_decimals(row.at("voltage_loss_db")) + " dB (" +
                             outward(row.at("voltage_loss_db_min"), false) + " to " +
                             outward(row.at("voltage_loss_db_max"), true) + ")";
    EXPECT_NE(table_row(text, pad).find(" " + cell + " "), std::string::npos)
        << pad << ": " << cell << "\n"
        << text;
    EXPECT_LE(std::stod(row.at("voltage_loss_db_min")), std::stod(row.at("voltage_loss_db")));
    EXPECT_GE(std::stod(row.at("presented_zin_ohms_max")), std::stod(row.at("presented_zin_ohms")));
  }
}

// padcalc's run on its arguments, inside the test.
// json gives the tolerance and, in every pad, each figure's range beside it; a pad not built
// has null there.
TEST(SpreadFromPadcalc, JsonCarriesTheRanges) {
  std::string out, err;
  ASSERT_EQ(padcalc::run_cli({"--zin", "10000", "--zout", "9999.995", "--loss", "20", "--tolerance",
                              "5", "--format", "json"},
                             out, err),
            padcalc::kExitOk)
      << err;
  EXPECT_NE(out.find("\"tolerance_pct\": 5,"), std::string::npos) << out;
  std::size_t pads = 0, nulls = 0;
  for (std::size_t at = out.find("\"presented_zout_ohms_max\": "); at != std::string::npos;
       at = out.find("\"presented_zout_ohms_max\": ", at + 1)) {
    ++pads;
    if (out.compare(at + 27, 4, "null") == 0) ++nulls;
  }
  EXPECT_EQ(pads, 6u);
  EXPECT_EQ(nulls, 1u);  // the U pad, whose shunt would be above 10 megohms
}

// The spread's table stays within 80 columns at the ends of the ranges, bridged pads too.
TEST(SpreadFromPadcalc, TextWithin80Columns) {
  const std::vector<std::string_view> kDesigns[] = {
      {"--zin", "10000", "--zout", "10000", "--loss", "60", "--tolerance", "50"},
      {"--zin", "10000", "--zout", "1", "--loss", "60", "--tolerance", "50", "--type", "current"},
      {"--zin", "10000", "--zout", "10000", "--loss", "0.5", "--tolerance", "50", "--series", "E6"},
      {"--zin", "1", "--zout", "1", "--loss", "0.5", "--tolerance", "0"}};
  for (const auto& args : kDesigns) {
    std::string out, err;
    ASSERT_EQ(padcalc::run_cli(args, out, err), padcalc::kExitOk) << err;
    ASSERT_NE(out.find("Spread of the built pads"), std::string::npos);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

using Outcome = padcalc_test::ShellRun;

TEST(SimOptions, RefusedWhereTheyDoNotApply) {
  struct BadCase {
    std::vector<std::string_view> extra;
    const char* message;
  };
  const BadCase kCases[] = {
      {{"--spice-bench"}, "--spice-bench needs --format spice"},
      {{"--format", "svg", "--spice-bench"}, "--spice-bench needs --format spice"},
      {{"--values", "exact"}, "--values needs --format spice, svg or touchstone"},
      {{"--format", "spice", "--values", "nominal"}, "--values must be standard or exact"},
      {{"--format", "spice", "--tolerance", "5"},
       "--tolerance goes with --format text, csv or json, not spice"},
      {{"--format", "svg", "--level", "4"},
       "--level goes with --format text, csv or json, not svg"},
      {{"--format", "spice", "--combine"},
       "--combine goes with --format text, csv or json, not spice"},
      {{"--format", "spice", "--batch", "-"}, "--format spice writes one design, not --batch"},
      {{"--tolerance", "51"}, "--tolerance must be from 0 to 50 %"},
      {{"--tolerance", "-1"}, "--tolerance must be from 0 to 50 %"},
      {{"--spice-bench=1", "--format", "spice"}, "--spice-bench takes no value"},
  };
  for (const BadCase& c : kCases) {
    std::vector<std::string_view> args = {"--zin", "600", "--zout", "150", "--loss", "20"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Outcome r = padcalc_test::run_in_process(args);
    EXPECT_EQ(r.status, padcalc::kExitBadCommandLine) << c.message;
    EXPECT_EQ(r.err, std::string("padcalc: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
  const Outcome sweep = padcalc_test::run_in_process(
      {"--zin", "600:700:50", "--zout", "150", "--loss", "20", "--format", "svg"});
  EXPECT_EQ(sweep.status, padcalc::kExitBadCommandLine);
  EXPECT_EQ(sweep.err, "padcalc: --format svg writes one design, not a sweep\n");
}

// A pad that cannot be built is left out of the files with the reason, and the others are
// written (the U pad's shunt is above 10 megohms here).
TEST(SimOptions, UnbuildablePadLeftOutWithItsReason) {
  const Outcome spice =
      padcalc_test::run_in_process({"--zin", "10000", "--zout", "9999.995", "--loss", "20",
                                    "--format", "spice", "--spice-bench"});
  ASSERT_EQ(spice.status, padcalc::kExitOk) << spice.err;
  EXPECT_NE(spice.out.find("* U pad: not_buildable: R2 would be"), std::string::npos) << spice.out;
  EXPECT_EQ(spice.out.find(".subckt pad_u"), std::string::npos);
  EXPECT_NE(spice.out.find(".subckt pad_o"), std::string::npos);
  const Outcome svg = padcalc_test::run_in_process(
      {"--zin", "10000", "--zout", "9999.995", "--loss", "20", "--format", "svg"});
  ASSERT_EQ(svg.status, padcalc::kExitOk) << svg.err;
  EXPECT_NE(svg.out.find(">not built:</text>"), std::string::npos);
  const Outcome tolerance = padcalc_test::run_in_process(
      {"--zin", "10000", "--zout", "9999.995", "--loss", "20", "--tolerance", "1"});
  EXPECT_EQ(words(table_row(tolerance.out, "U")), "U n/a n/a n/a") << tolerance.out;
}

}  // namespace
