// The RF figures of every built pad (return losses, VSWRs, S-parameters) against the
// S-parameters the tests' own nodal solver finds with each port of the pad's circuit driven in
// turn; and a perfect match as each form writes it.
#include "padcalc/core/rf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "shell.h"
#include "sim_support.h"

namespace {

using padcalc::PadReport;
using padcalc::RfFigures;

// (1 + |s|) / (1 - |s|) of a reflection, from the solver's S-parameters.
double vswr(double s) {
  return (1.0 + std::fabs(s)) / (1.0 - std::fabs(s));
}

// A figure within tol of the expected one, relative where it is large; both infinite for a
// perfect match or a short.
void expect_figure(double got, double expected, double tol, const char* what) {
  if (std::isinf(expected)) {
    EXPECT_EQ(got, expected) << what;
  } else {
    EXPECT_NEAR(got, expected, tol * std::max(1.0, std::fabs(expected))) << what;
  }
}

// Every figure of a built pad against the solver's S-parameters for the same values.
void expect_rf_figures(const RfFigures& f, const nodal::SMatrix& s) {
  EXPECT_NEAR(f.s.s11, s.s11, 1e-10);
  EXPECT_NEAR(f.s.s22, s.s22, 1e-10);
  EXPECT_NEAR(f.s.s21, s.s21, 1e-9 * std::fabs(s.s21) + 1e-15);
  EXPECT_NEAR(f.s.s12, s.s12, 1e-9 * std::fabs(s.s12) + 1e-15);
  // A return loss read back as |S11|: near a match its dB figure magnifies rounding noise.
  EXPECT_NEAR(std::pow(10.0, -f.return_loss_in_db / 20.0), std::fabs(s.s11), 1e-10);
  EXPECT_NEAR(std::pow(10.0, -f.return_loss_out_db / 20.0), std::fabs(s.s22), 1e-10);
  expect_figure(f.vswr_in, vswr(s.s11), 1e-8, "vswr_in");
  expect_figure(f.vswr_out, vswr(s.s22), 1e-8, "vswr_out");
}

std::string label(const padcalc::Request& q, const PadReport& p) {
  std::ostringstream s;
  s.precision(17);
  s << q.zin_ohms << "/" << q.zout_ohms << "/" << q.loss_db << " " << padcalc::type_name(q.type)
    << " " << padcalc::series_table(q.series).name << " " << padcalc::pad_name(p.pad) << " "
    << padcalc::status_name(p.status);
  return s.str();
}

// The report's figures of every pad of the request against the solver's.
void check_report(const padcalc::Request& q) {
  const padcalc::Report rep = padcalc::make_report(q);
  const padcalc::PadSet built = sim_support::pad_set(rep, false);
  for (std::size_t i = 0; i < rep.pads.size(); ++i) {
    const PadReport& p = rep.pads[i];
    SCOPED_TRACE(label(q, p));
    if (p.status == padcalc::PadStatus::kNotBuildable) {
      for (double v : {p.rf.return_loss_in_db, p.rf.return_loss_out_db, p.rf.vswr_in, p.rf.vswr_out,
                       p.rf.s.s11, p.rf.s.s21, p.rf.s.s12, p.rf.s.s22})
        EXPECT_TRUE(std::isnan(v));
      continue;
    }
    expect_rf_figures(
        p.rf, nodal::s_matrix(padcalc_test::circuit_of(built.pads[i]), q.zin_ohms, q.zout_ohms));
  }
}

TEST(RfFigures, EveryPadOfRandomDesignsAsTheNodalSolverFindsThem) {
  std::mt19937 rng(21);
  for (int i = 0; i < 400; ++i) {
    // Every other design between equal impedances, where the bridged pads are built too.
    padcalc::Request q = sim_support::random_request(rng, i % 2 == 0);
    check_report(q);
  }
}

// Designs at the edges: shorts and wires among the standard values, no U pad, the widest
// ratio of impedances, the least and the most loss.
TEST(RfFigures, DesignsAtTheEdgesAsTheNodalSolverFindsThem) {
  const std::vector<std::vector<std::string_view>> kCases = {
      {"--zin", "10000", "--zout", "1", "--loss", "60"},                    // shunts round to 0
      {"--zin", "1.001", "--zout", "1", "--loss", "1"},                     // series arms: wires
      {"--zin", "600", "--zout", "600", "--loss", "6", "--series", "E12"},  // U: no pad
      {"--zin", "10000", "--zout", "10000", "--loss", "0.5", "--series", "E192"},
      {"--zin", "1", "--zout", "1", "--loss", "60", "--series", "E6"},
      {"--zin", "600", "--zout", "150", "--loss", "30", "--type", "volt-current"},
      {"--zin", "75", "--zout", "50", "--loss", "8", "--type", "current", "--series", "E6"},
  };
  for (const auto& args : kCases) {
    const padcalc::ParsedArgs parsed = padcalc::parse_args(args);
    ASSERT_EQ(parsed.action, padcalc::ParsedArgs::Action::kRun) << parsed.error;
    check_report(parsed.request);
  }
}

// The line of the text table that starts with the pad's name.
std::string text_row(const std::string& text, std::string_view heading, std::string_view pad) {
  std::istringstream lines(text.substr(text.find(heading)));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(std::string(pad) + " ")) return line;
  return {};
}

// A straight connection between equal impedances reflects nothing: no finite return loss.
TEST(RfFigures, PerfectMatchIsInfInTextAndCsvAndNullInJson) {
  const std::vector<std::string_view> args = {"--zin",  "600", "--zout", "600",
                                              "--loss", "10",  "--pad",  "U"};
  const padcalc_test::ShellRun text = padcalc_test::run_in_process(args);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text_row(text.out, "Return loss (RL)", "U"),
            "U     inf    inf   1.000    1.000 +0.000000 +1.000000 +1.000000 +0.000000");

  std::vector<std::string_view> csv_args = args;
  csv_args.insert(csv_args.end(), {"--format", "csv"});
  const padcalc_test::ShellRun csv = padcalc_test::run_in_process(csv_args);
  EXPECT_NE(csv.out.find("\nU,no_pad,"), std::string::npos);
  EXPECT_NE(csv.out.find(",return_loss_in_db,return_loss_out_db,vswr_in,vswr_out,s11,s21,s12,"
                         "s22,"),
            std::string::npos);
  EXPECT_NE(csv.out.find(",0,600,0,inf,inf,1,1,0,1,1,0,"), std::string::npos) << csv.out;

  std::vector<std::string_view> json_args = args;
  json_args.insert(json_args.end(), {"--format", "json"});
  const padcalc_test::ShellRun json = padcalc_test::run_in_process(json_args);
  EXPECT_NE(json.out.find("\"return_loss_in_db\": null, \"return_loss_out_db\": null, \"vswr_in\": "
                          "1, \"vswr_out\": 1, \"s11\": 0, \"s21\": 1, \"s12\": 1, \"s22\": 0"),
            std::string::npos)
      << json.out;
}

}  // namespace
