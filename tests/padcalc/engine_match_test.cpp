// With --rounding veldran, padcalc shows the values the interactive program shows for the
// same inputs, Volt/Current pads included.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/veldran.h"
#include "engine/pad_design.h"
#include "engine/pads.h"
#include "padcalc/core/report.h"
#include "padcalc/input/options.h"
#include "platform/console.h"
#include "platform/scripted.h"
#include "tests/support/scripted_run.h"

namespace {

struct Case {
  const char* z_in;
  const char* z_out;
  const char* loss;
  bool voltage;
};

constexpr Case kCases[] = {
    {"600", "600", "10", false},   {"600", "150", "20", false},      {"600", "150", "30", true},
    {"600", "150", "11.5", false}, {"10000", "10000", "0.5", false}, {"10000", "1", "60", false},
    {"75", "50", "15", true},
};

// The report for the case, through the command line's own checks.
padcalc::Report report_of(const Case& c) {
  const padcalc::ParsedArgs parsed =
      padcalc::parse_args({"--zin", c.z_in, "--zout", c.z_out, "--loss", c.loss, "--type",
                           c.voltage ? "volt-current" : "power", "--rounding", "veldran"});
  EXPECT_EQ(parsed.action, padcalc::ParsedArgs::Action::kRun) << parsed.error;
  return padcalc::make_report(parsed.request);
}

// The interactive program run on the scripted console with these inputs; its final screen.
veldran::platform::Screen interactive_screen(const Case& c) {
  veldran::platform::ScriptedBackend b;
  veldran::support::ScriptedRun run(b);
  b.type((std::string("i") + c.z_in + "\r").c_str());
  b.type((std::string("o") + c.z_out + "\r").c_str());
  if (c.voltage) b.type("te\r");
  b.type((std::string("l") + c.loss + "\r").c_str());
  run.run();
  return run.screen();
}

// One result row as the interactive program prints it: "R1 = " and six "%9.1f" values.
std::string row_of(int row, const std::array<double, 3> (&values)[6]) {
  std::string s = "R" + std::to_string(row) + " =";
  for (int pad = 0; pad < 6; ++pad) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%s%9.1f", pad == 0 ? " " : "   ", values[pad][row - 1]);
    s += cell;
  }
  return s;
}

TEST(E24, ShowsWhatTheInteractiveProgramShows) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.z_in) + "/" + c.z_out + "/" + c.loss);
    const padcalc::Report rep = report_of(c);
    std::array<double, 3> exact[6], standard[6];
    for (int pad = 0; pad < 6; ++pad) {
      exact[pad] = rep.pads[static_cast<std::size_t>(pad)].exact_ohms;
      standard[pad] = rep.pads[static_cast<std::size_t>(pad)].standard_ohms;
    }
    const veldran::platform::Screen screen = interactive_screen(c);
    char min_loss[16];
    std::snprintf(min_loss, sizeof min_loss, "%6.2f", rep.min_loss_db);
    EXPECT_EQ(screen.row_text(10).substr(51, 6), min_loss);
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(screen.row_trimmed(14 + row), row_of(row, exact));
      EXPECT_EQ(screen.row_trimmed(19 + row), row_of(row, standard));
    }
  }
}

// The engine's own path, value by value: padcalc's exact values are the engine's, and its E24
// values are the engine's rounded ones brought to their decimal value (820, not 819.99...).
TEST(E24, EqualsTheEngineRoundingValueByValue) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.z_in) + "/" + c.z_out + "/" + c.loss);
    const padcalc::Report rep = report_of(c);
    veldran::PadDesign d;
    d.z1 = rep.request.zin_ohms;
    d.z2 = rep.request.zout_ohms;
    d.loss = rep.request.loss_db;
    d.db = c.voltage ? 20.0 : 10.0;
    veldran::min_pad_loss(d);
    veldran::exact_pads(d);
    EXPECT_EQ(rep.min_loss_db, d.lmin);
    for (int row = 1; row <= 3; ++row) {
      for (int pad = 0; pad < 6; ++pad)
        EXPECT_EQ(rep.pads[static_cast<std::size_t>(pad)].exact_ohms[row - 1],
                  d.*veldran::kPadValues[row - 1][pad]);
      veldran::round_row(d, row);
      for (int pad = 0; pad < 6; ++pad) {
        const double shown = d.*veldran::kPadValues[row - 1][pad];
        const double ours = rep.pads[static_cast<std::size_t>(pad)].standard_ohms[row - 1];
        EXPECT_NEAR(ours, shown, 1e-12 * shown) << "R" << row << " pad " << pad;
        char decimal[32];
        std::snprintf(decimal, sizeof decimal, "%.2g", shown);
        EXPECT_EQ(ours, std::stod(decimal)) << "R" << row << " pad " << pad;
      }
    }
  }
}

// The demonstration case of the information pages, to the exact double.
TEST(E24, DemonstrationCase) {
  const padcalc::Report rep = report_of(kCases[0]);
  const double expected[6][3] = {{300, 300, 430}, {1200, 1200, 820}, {430, 270, 0},
                                 {160, 160, 430}, {1200, 1200, 430}, {0, 0, 0}};
  for (int pad = 0; pad < 6; ++pad)
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(rep.pads[static_cast<std::size_t>(pad)].standard_ohms[k], expected[pad][k]);
}

}  // namespace
