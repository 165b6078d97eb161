// With --rounding veldran, padcalc shows the values the interactive program shows for the
// same inputs, Volt/Current pads included: the real padcalc program, run beside the
// interactive program on the scripted console and beside the engine.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/veldran.h"
#include "engine/pad_design.h"
#include "engine/pads.h"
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

constexpr int kPads = 6;  // T, PI, L, H, O, U

// What padcalc's csv gives for a design: its minimum pad loss and each pad's values.
struct PadcalcDesign {
  int status = -1;
  double min_loss_db = 0.0;
  std::array<double, 3> exact_ohms[kPads] = {};
  std::array<double, 3> standard_ohms[kPads] = {};
};

std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// The real padcalc with the case's inputs; its numbers read back exactly.
PadcalcDesign padcalc_of(const Case& c) {
  const std::string command = std::string("'") + PADCALC_BINARY + "' --zin " + c.z_in + " --zout " +
                              c.z_out + " --loss " + c.loss + " --type " +
                              (c.voltage ? "volt-current" : "power") +
                              " --rounding veldran --format csv --pad T,PI,L,H,O,U";
  PadcalcDesign out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::string text;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, n);
  out.status = pclose(pipe);
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> header = csv_fields(line);
  const auto column = [&header](const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    ADD_FAILURE() << "padcalc's csv has no column " << name;
    return std::size_t{0};
  };
  for (int pad = 0; pad < kPads && std::getline(lines, line); ++pad) {
    const std::vector<std::string> fields = csv_fields(line);
    const auto number = [&](const std::string& name) {
      const std::size_t i = column(name);
      return i < fields.size() ? std::strtod(fields[i].c_str(), nullptr) : -1.0;
    };
    out.min_loss_db = number("min_loss_db");
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string r = "r" + std::to_string(k + 1);
      out.exact_ohms[pad][k] = number(r + "_exact_ohms");
      out.standard_ohms[pad][k] = number(r + "_std_ohms");
    }
  }
  EXPECT_EQ(out.status, 0) << command << "\n" << text;
  return out;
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
std::string row_of(int row, const std::array<double, 3> (&values)[kPads]) {
  std::string s = "R" + std::to_string(row) + " =";
  for (int pad = 0; pad < kPads; ++pad) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%s%9.1f", pad == 0 ? " " : "   ", values[pad][row - 1]);
    s += cell;
  }
  return s;
}

TEST(E24, ShowsWhatTheInteractiveProgramShows) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.z_in) + "/" + c.z_out + "/" + c.loss);
    const PadcalcDesign rep = padcalc_of(c);
    const veldran::platform::Screen screen = interactive_screen(c);
    char min_loss[16];
    std::snprintf(min_loss, sizeof min_loss, "%6.2f", rep.min_loss_db);
    EXPECT_EQ(screen.row_text(10).substr(51, 6), min_loss);
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(screen.row_trimmed(14 + row), row_of(row, rep.exact_ohms));
      EXPECT_EQ(screen.row_trimmed(19 + row), row_of(row, rep.standard_ohms));
    }
  }
}

// The engine's own path, value by value: padcalc's exact values are the engine's, and its E24
// values are the engine's rounded ones brought to their decimal value (820, not 819.99...).
TEST(E24, EqualsTheEngineRoundingValueByValue) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.z_in) + "/" + c.z_out + "/" + c.loss);
    const PadcalcDesign rep = padcalc_of(c);
    veldran::PadDesign d;
    d.z1 = std::strtod(c.z_in, nullptr);
    d.z2 = std::strtod(c.z_out, nullptr);
    d.loss = std::strtod(c.loss, nullptr);
    d.db = c.voltage ? 20.0 : 10.0;
    veldran::min_pad_loss(d);
    veldran::exact_pads(d);
    EXPECT_EQ(rep.min_loss_db, d.lmin);
    for (int row = 1; row <= 3; ++row) {
      for (int pad = 0; pad < kPads; ++pad)
        EXPECT_EQ(rep.exact_ohms[pad][row - 1], d.*veldran::kPadValues[row - 1][pad]);
      veldran::round_row(d, row);
      for (int pad = 0; pad < kPads; ++pad) {
        const double shown = d.*veldran::kPadValues[row - 1][pad];
        const double ours = rep.standard_ohms[pad][row - 1];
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
  const PadcalcDesign rep = padcalc_of(kCases[0]);
  const double expected[kPads][3] = {{300, 300, 430}, {1200, 1200, 820}, {430, 270, 0},
                                     {160, 160, 430}, {1200, 1200, 430}, {0, 0, 0}};
  for (int pad = 0; pad < kPads; ++pad)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(rep.standard_ohms[pad][k], expected[pad][k]);
}

}  // namespace
