// What padcalc prints is exactly true: a port matched exactly reads as matched and a symmetric
// pad's two ports alike; a spread's bounds hold every value its parts give; no zero carries a
// minus sign; and exact values near the minimum pad loss agree with the formulas worked out in
// 60-digit decimal arithmetic by Python.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "csv_rows.h"
#include "engine/pad_design.h"
#include "engine/pads.h"
#include "padcalc/core/bridged.h"
#include "padcalc/core/exact_values.h"
#include "padcalc/core/report.h"
#include "padcalc/text/numbers.h"
#include "shell.h"
#include "sim_support.h"

namespace {

using padcalc_test::CsvRow;

padcalc_test::ShellRun run(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  return padcalc_test::run_in_process(std::vector<std::string_view>(words.begin(), words.end()));
}

using padcalc_test::csv_rows;
using padcalc_test::number;

// ---- matched ports and symmetric pads

// Bridged-T pads whose values match both ports exactly: arms of Z, shunt times bridge Z^2,
// all of them exact in binary.
TEST(Exactness, ExactlyMatchedPortsReadAsMatched) {
  const char* kCases[] = {
      "--zin 10000 --zout 10000 --loss 60 --pad BT",
      "--zin 100 --zout 100 --loss 20.8279 --pad BT",
      "--zin 1000 --zout 1000 --loss 20.8279 --pad BT",
  };
  for (const char* args : kCases) {
    SCOPED_TRACE(args);
    const CsvRow row = csv_rows(run(std::string(args) + " --format csv").out).at(0);
    const double z = std::strtod(args + 6, nullptr);  // after "--zin "
    const double r1 = number(row, "r1_std_ohms"), r2 = number(row, "r2_std_ohms"),
                 r3 = number(row, "r3_std_ohms"), r4 = number(row, "r4_std_ohms");
    ASSERT_EQ(r1, z);
    ASSERT_EQ(r2, z);
    ASSERT_EQ(r3 * r4, z * z);  // exactly matched, the product exact in binary
    for (const char* column : {"return_loss_in_db", "return_loss_out_db"})
      EXPECT_EQ(row.at(column), "inf") << column;
    for (const char* column : {"vswr_in", "vswr_out"}) EXPECT_EQ(row.at(column), "1") << column;
    for (const char* column : {"s11", "s22", "presented_zin_error_pct", "presented_zout_error_pct"})
      EXPECT_EQ(row.at(column), "0") << column;
    EXPECT_EQ(number(row, "presented_zin_ohms"), z);
    EXPECT_EQ(number(row, "presented_zout_ohms"), z);
    const std::string json = run(std::string(args) + " --format json").out;
    EXPECT_NE(json.find("\"return_loss_in_db\": null, \"return_loss_out_db\": null"),
              std::string::npos)
        << json;
  }
}

// Random designs between equal impedances: every pad that is its own mirror (the arms of one
// value) gives both ports the same text, in csv and in the text's tables.
TEST(Exactness, SymmetricPadsShowTheSameFiguresAtBothPorts) {
  std::mt19937 rng(28);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int symmetric = 0;
  for (int i = 0; i < 60; ++i) {
    const double z = std::round(std::pow(10.0, 4.0 * unit(rng)) * 100.0) / 100.0;
    const double loss = std::round((0.5 + 59.5 * unit(rng)) * 1000.0) / 1000.0;
    const char* series[] = {"E6", "E12", "E24", "E96"};
    const std::string args = "--zin " + padcalc::plain_number(std::max(z, 1.0)) + " --zout " +
                             padcalc::plain_number(std::max(z, 1.0)) + " --loss " +
                             padcalc::plain_number(loss) + " --series " + series[rng() % 4];
    SCOPED_TRACE(args);
    for (const CsvRow& row : csv_rows(run(args + " --format csv").out)) {
      const std::string pad = row.at("pad");
      if (pad == "L" || pad == "U" || row.at("status") == "not_buildable" ||
          row.at("r1_std_ohms") != row.at("r2_std_ohms"))
        continue;
      ++symmetric;
      SCOPED_TRACE(pad);
      EXPECT_EQ(row.at("presented_zin_ohms"), row.at("presented_zout_ohms"));
      EXPECT_EQ(row.at("presented_zin_error_pct"), row.at("presented_zout_error_pct"));
      EXPECT_EQ(row.at("return_loss_in_db"), row.at("return_loss_out_db"));
      EXPECT_EQ(row.at("vswr_in"), row.at("vswr_out"));
      EXPECT_EQ(row.at("s11"), row.at("s22"));
    }
  }
  EXPECT_GT(symmetric, 100);
}

// ---- the spread's bounds

// A ladder pad's figures worked out by the test in long double: the ratios walked from 1 V
// across the load back to the input.
struct LadderFigures {
  long double power_db, voltage_db, current_db, zin, zout;
};

LadderFigures ladder(const std::string& pad, long double r1, long double r2, long double r3,
                     long double zs, long double zl) {
  // Looking into the pad from one side with the other terminated.
  const auto parallel = [](long double a, long double b) { return a * b / (a + b); };
  long double zin = 0, zout = 0, v = 1, i = 1 / zl;
  if (pad == "T") {
    zin = r1 + parallel(r3, r2 + zl);
    zout = r2 + parallel(r3, r1 + zs);
    v += i * r2;
    i += v / r3;
    v += i * r1;
  } else if (pad == "PI") {
    zin = parallel(r1, r3 + parallel(r2, zl));
    zout = parallel(r2, r3 + parallel(r1, zs));
    i += v / r2;
    v += i * r3;
    i += v / r1;
  } else {  // L: R1 along the line, R2 across its output
    zin = r1 + parallel(r2, zl);
    zout = parallel(r2, r1 + zs);
    i += v / r2;
    v += i * r1;
  }
  const long double p_in = v * i, p_load = 1 / zl;
  return {10 * std::log10(p_in / p_load), 20 * std::log10(v), 20 * std::log10(i * zl), zin, zout};
}

struct SpreadCase {
  const char* args;
  const char* pad;
};

const SpreadCase kSpreads[] = {
    {"--zin 5733.6 --zout 1.1124 --loss 26.56 --type current --series E96 --tolerance 1", "PI"},
    {"--zin 600 --zout 150 --loss 20 --tolerance 5", "T"},
    {"--zin 600 --zout 150 --loss 20 --type voltage --tolerance 10", "L"},
    {"--zin 10000 --zout 1 --loss 50 --series E12 --tolerance 2", "PI"},
    {"--zin 50 --zout 50 --loss 3 --tolerance 0.1", "T"},
    {"--zin 75 --zout 50 --loss 8 --type current --tolerance 20", "PI"},
};

// Every corner of the box of values, worked out here: inside the printed range, in json and in
// the text's figures rounded outward.
TEST(Exactness, SpreadBoundsHoldEveryCorner) {
  for (const SpreadCase& c : kSpreads) {
    const std::string args = std::string(c.args) + " --pad " + c.pad;
    SCOPED_TRACE(args);
    const CsvRow row = csv_rows(run(args + " --format csv").out).at(0);
    std::istringstream words(c.args);
    std::map<std::string, std::string> option;
    for (std::string name, value; words >> name >> value;) option[name] = value;
    const long double zs = std::stold(option["--zin"]), zl = std::stold(option["--zout"]);
    const long double tolerance = std::stold(option["--tolerance"]) / 100;
    const std::array<long double, 3> r = {number(row, "r1_std_ohms"), number(row, "r2_std_ohms"),
                                          number(row, "r3_std_ohms")};
    std::map<std::string, std::pair<long double, long double>> reached;  // each figure's range
    for (int mask = 0; mask < 8; ++mask) {
      std::array<long double, 3> v{};
      for (int k = 0; k < 3; ++k) v[k] = r[k] * ((mask >> k & 1) ? 1 + tolerance : 1 - tolerance);
      const LadderFigures f = ladder(c.pad, v[0], v[1], v[2], zs, zl);
      const std::pair<const char*, long double> figures[] = {{"power_loss_db", f.power_db},
                                                             {"voltage_loss_db", f.voltage_db},
                                                             {"current_loss_db", f.current_db},
                                                             {"presented_zin_ohms", f.zin},
                                                             {"presented_zout_ohms", f.zout}};
      for (const auto& [name, value] : figures) {
        auto& [low, high] = reached.try_emplace(name, value, value).first->second;
        low = std::min(low, value);
        high = std::max(high, value);
      }
    }
    for (const auto& [name, range] : reached) {
      SCOPED_TRACE(name);
      EXPECT_LE(std::stold(row.at(name + "_min")), range.first);
      EXPECT_GE(std::stold(row.at(name + "_max")), range.second);
    }
    // The text: "26.52 dB (26.31 to 26.72)", the typed loss's bounds with two decimals.
    const std::string text = run(args).out;
    const std::string typed = option.count("--type") ? option["--type"] : "power";
    const std::size_t line = text.find(std::string("\n") + c.pad + " ");
    ASSERT_NE(line, std::string::npos) << text;
    const std::size_t open = text.find(" dB (", line);
    ASSERT_NE(open, std::string::npos) << text;
    std::istringstream bounds(text.substr(open + 5));
    long double low_text = 0, high_text = 0;
    std::string to;
    bounds >> low_text >> to >> high_text;
    ASSERT_EQ(to, "to") << text;
    const auto& [low, high] = reached.at(typed + "_loss_db");
    EXPECT_LE(low_text, low);
    EXPECT_GE(high_text, high);
  }
}

// ---- no negative zero

// The first number of the text that is all zeros with a minus ("-0", "-0.000", the "-0.0000"
// of "+0.0172-0.0000j", "-0e+00"; not the "+-" of a tolerance); empty if there is none.
std::string negative_zero(const std::string& text) {
  const auto part_of_number = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E';
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-' || (i > 0 && (part_of_number(text[i - 1]) || text[i - 1] == '+'))) continue;
    std::size_t end = i + 1;
    if (end >= text.size() || text[end] != '0') continue;
    ++end;
    if (end < text.size() && text[end] == '.')
      for (++end; end < text.size() && text[end] == '0';) ++end;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
      std::size_t e = end + 1;
      if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
      while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
      end = e;
    }
    if (end == text.size() || !part_of_number(text[end])) return text.substr(i, end - i);
  }
  return {};
}

// Designs whose figures hold zeros of either sign: a shorted L pad, a matched one, a wire near
// the minimum loss, pads of real parts at 0 Hz.
TEST(Exactness, NoZeroCarriesAMinusSign) {
  const char* kCases[] = {
      "--zin 10000 --zout 1 --loss 60 --pad L --rounding veldran",
      "--zin 10000 --zout 10000 --loss 60",
      "--zin 600 --zout 150 --loss 11.43895095066719",
      "--zin 600 --zout 150 --loss 20 --tolerance 0",
      "--zin 50 --zout 50 --loss 10 --parasitics 0.5,0.05 --freq 0,1e9",
      "--zin 600 --zout 600 --loss 20 --combine --level 0",
  };
  for (const char* args : kCases)
    for (const char* format : {"text", "csv", "json"}) {
      SCOPED_TRACE(std::string(args) + " --format " + format);
      const padcalc_test::ShellRun r = run(std::string(args) + " --format " + format);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(negative_zero(r.out), "") << r.out;
    }
}

// ---- exact values near the minimum pad loss

// Python's decimal module, 60 digits, on the formulas of each pad: R1 to R3 of T, PI, L, H, O
// and U in that order, for Z(in), Z(out) and the loss as doubles (their exact binary values)
// at 10 or 20 dB a decade.
constexpr const char* kDecimalPads = R"(import sys
from decimal import Decimal, getcontext
getcontext().prec = 60
z1, z2, loss = (Decimal(float(a)) for a in sys.argv[1:4])
k = (Decimal(10).ln() * loss / Decimal(sys.argv[4])).exp()
kk = 2 * (k * z1 * z2).sqrt()
t = [(z1 * (k + 1) - kk) / (k - 1), (z2 * (k + 1) - kk) / (k - 1), kk / (k - 1)]
p1 = z2.sqrt() * (k - 1) * z1 / (z2.sqrt() * (k + 1) - 2 * (k * z1).sqrt())
p2 = z1.sqrt() * (k - 1) * z2 / (z1.sqrt() * (k + 1) - 2 * (k * z2).sqrt())
p3 = (z1 * z2 / k).sqrt() * (k - 1) / 2
zz, rk = (z1 / z2).sqrt(), k.sqrt()
l = [(z1 / zz) * (rk * zz - 1) / rk, (z1 / zz) / (rk - zz), Decimal(0)]
r = z2 / z1
u = [(1 - r).sqrt() / 2 * z1, r / (1 - r).sqrt() * z1, (1 - r).sqrt() / 2 * z1] if r < 1 else [Decimal(0)] * 3
for v in t + [p1, p2, p3] + l + [t[0] / 2, t[1] / 2, t[2]] + [p1, p2, p3 / 2] + u:
    print(repr(float(v)))
)";

struct NearMinimumCase {
  const char* zin;
  const char* zout;
  const char* loss;
  bool volt_current;  // the Volt/Current rule: the loss at 20 dB a decade
};

const NearMinimumCase kNearMinimum[] = {
    {"600", "150", "11.43895095066719", false}, {"10000", "1", "46.0203827578953", false},
    {"10000", "1", "46.0206", false},           {"75", "50", "5.7194754753336", false},
    {"600", "150", "22.8779019013344", true},   {"600", "150", "25", false},
};

TEST(Exactness, ExactValuesNearTheMinimumLossAreRight) {
  const sim_support::ScratchDir dir;
  sim_support::write_file(dir.file("pads.py"), kDecimalPads);
  int checked = 0;
  for (const NearMinimumCase& c : kNearMinimum) {
    const std::string args = std::string("--zin ") + c.zin + " --zout " + c.zout + " --loss " +
                             c.loss + (c.volt_current ? " --type volt-current" : "") +
                             " --pad T,PI,L,H,O,U --format csv";
    SCOPED_TRACE(args);
    const padcalc_test::ShellRun out = run(args);
    ASSERT_EQ(out.status, 0) << out.err;
    const std::vector<CsvRow> rows = csv_rows(out.out);
    ASSERT_EQ(rows.size(), 6u);
    const sim_support::ToolRun truth = sim_support::run_tool(
        dir, std::string("python3 '") + dir.file("pads.py") + "' " + c.zin + " " + c.zout + " " +
                 c.loss + " " + (c.volt_current ? "20" : "10"));
    ASSERT_EQ(truth.status, 0) << truth.err;
    std::istringstream values(truth.out);
    for (const CsvRow& row : rows)
      for (const char* column : {"r1_exact_ohms", "r2_exact_ohms", "r3_exact_ohms"}) {
        double expected = 0.0;
        values >> expected;
        SCOPED_TRACE(row.at("pad") + " " + column);
        const std::string& printed = row.at(column);
        if (printed == "nan" || printed.empty()) continue;  // no exact value printed
        EXPECT_NEAR(std::strtod(printed.c_str(), nullptr), expected, 1e-6 * std::fabs(expected));
        ++checked;
      }
  }
  EXPECT_GT(checked, 90);
}

// The report's exact values by the fast path (the engine's own where its formulas lose no
// digits) equal the plain choice between the engine's and the quadruple-precision values, to
// the bit: random designs over the whole range, many of them near the minimum loss and near
// equal impedances, where the fast path hands over.
TEST(Exactness, FastPathEqualsThePlainChoiceOfValues) {
  std::mt19937_64 rng(2828);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int designs = 0, near = 0;
  while (designs < 3000) {
    padcalc::Request q;
    q.zin_ohms = std::pow(10.0, 4.0 * unit(rng));
    const double spread = unit(rng);
    q.zout_ohms = spread < 0.2   ? q.zin_ohms * (1.0 - 1e-6 * unit(rng))
                  : spread < 0.3 ? q.zin_ohms
                                 : q.zin_ohms * std::pow(10.0, -4.0 * unit(rng));
    if (q.zout_ohms < 1.0) continue;
    q.type = rng() % 4 == 0 ? padcalc::PadType::kVoltCurrent : padcalc::PadType::kPower;
    const double min_loss = padcalc::decide(q).min_loss_db;
    q.loss_db = unit(rng) < 0.5 ? min_loss * (1.0 + std::pow(10.0, -16.0 * unit(rng)))
                                : 0.5 + 59.5 * unit(rng);
    if (!(q.loss_db <= 60.0) || !padcalc::decide(q).designable) continue;
    ++designs;
    veldran::PadDesign d;
    d.z1 = q.zin_ohms;
    d.z2 = q.zout_ohms;
    d.db = q.type == padcalc::PadType::kVoltCurrent ? 20.0 : 10.0;
    d.loss = q.loss_db;
    veldran::min_pad_loss(d);
    veldran::exact_pads(d);
    const padcalc::ExactInputs inputs{d.z1, d.z2, d.loss, d.db};
    near += !padcalc::engine_values_accurate(inputs);
    const padcalc::ExactPadValues accurate = padcalc::exact_pad_values(inputs);
    for (const padcalc::PadReport& p : padcalc::make_report(q).pads) {
      if (padcalc::is_bridged(p.pad)) continue;
      const std::size_t pad = static_cast<std::size_t>(p.pad);
      for (std::size_t k = 0; k < 3; ++k) {
        const double plain =
            padcalc::accurate_engine_value(d.*veldran::kPadValues[k][pad], accurate[pad][k]);
        EXPECT_TRUE(p.exact_ohms[k] == plain || (std::isnan(plain) && std::isnan(p.exact_ohms[k])))
            << padcalc::plain_number(q.zin_ohms) << " " << padcalc::plain_number(q.zout_ohms) << " "
            << padcalc::plain_number(q.loss_db) << " pad " << pad << " R" << k + 1 << ": "
            << p.exact_ohms[k] << " vs " << plain;
      }
    }
  }
  EXPECT_GT(near, 300) << "designs on the quadruple-precision side";
}

}  // namespace
