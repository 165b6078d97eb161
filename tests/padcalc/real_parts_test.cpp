// Pads built from real parts (--parasitics): the figures padcalc gives at each frequency are
// those of ngspice's AC analysis of the same pad, each resistor with its series inductance and
// shunt capacitance, drawn here from the tests' own description of the pads; the Touchstone
// 1.1 files read back by scikit-rf; how far up each pad is usable; the log-spaced lists; the
// refusals; and a file of millions of frequencies written in flat memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "csv_rows.h"
#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/pad.h"
#include "padcalc/input/frequencies.h"
#include "pairs_drawn.h"
#include "shell.h"
#include "sim_support.h"

namespace {

using padcalc_test::drawn_by_name;
using padcalc_test::with_pairs;

using Complex = std::complex<double>;
using sim_support::ScratchDir;

// ---- padcalc's csv, by column name, a row per pad and frequency

using padcalc_test::CsvRow;

using padcalc_test::csv_rows;
using padcalc_test::number;

Complex wave(const CsvRow& row, const std::string& name) {
  return {number(row, name + "_re"), number(row, name + "_im")};
}

padcalc_test::ShellRun run(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  return padcalc_test::run_in_process(std::vector<std::string_view>(words.begin(), words.end()));
}

// ---- ngspice's AC analysis of the pad between its references

// The S-parameters ngspice finds at one frequency.
struct SpiceWaves {
  Complex s11, s21, s12, s22;
};

// A node of the drawing in a bench of its own (prefix on every name); node 0, the input's
// lower line, is the bench's ground.
std::string spice_node(const std::string& prefix, int node) {
  return node == 0 ? std::string("0") : prefix + "n" + std::to_string(node);
}

// The pad's elements in a bench of its own, each resistor R in series with L, C across both; a
// 0-ohm part a wire (a 0 V source).
std::string pad_elements(const nodal::Circuit& pad, const std::string& prefix, double nh,
                         double pf) {
  std::string out;
  for (const nodal::Branch& e : pad.branches) {
    const std::string name = prefix + e.name;
    const std::string a = spice_node(prefix, e.a), b = spice_node(prefix, e.b);
    if (e.ohms == 0.0) {
      out += "V" + name + " " + a + " " + b + " DC 0\n";
      continue;
    }
    char line[256];
    std::snprintf(line, sizeof line, "R%s %s %s_%s %.17g\nL%s %s_%s %s %.17gn\nC%s %s %s %.17gp\n",
                  name.c_str(), a.c_str(), name.c_str(), "mid", e.ohms, name.c_str(), name.c_str(),
                  "mid", b.c_str(), nh, name.c_str(), a.c_str(), b.c_str(), pf);
    out += line;
  }
  return out;
}

// Two benches, an AC 1 source behind Z(in) at the input and Z(out) across the output, then the
// other way round; the port voltages at each frequency give S11 = 2 V1 - 1,
// S21 = 2 V2 sqrt(Z1 / Z2), and the same from the output.
std::vector<SpiceWaves> ngspice_waves(const ScratchDir& dir, const nodal::Circuit& pad, double zin,
                                      double zout, double nh, double pf,
                                      const std::vector<double>& hz) {
  const auto node = spice_node;
  char line[512];
  std::string deck = "* pad of real parts\n";
  // Forward: source at the input. The balanced pads' output lower line floats on the pad.
  std::snprintf(line, sizeof line, "VF f_src 0 DC 0 AC 1\nRFS f_src %s %.17g\nRFL %s %s %.17g\n",
                node("f_", pad.in_hi).c_str(), zin, node("f_", pad.out_hi).c_str(),
                node("f_", pad.out_lo).c_str(), zout);
  deck += line + pad_elements(pad, "f_", nh, pf);
  // Reverse: source at the output, across its two lines.
  std::snprintf(line, sizeof line, "VB b_src %s DC 0 AC 1\nRBS b_src %s %.17g\nRBL %s %s %.17g\n",
                node("b_", pad.out_lo).c_str(), node("b_", pad.out_hi).c_str(), zout,
                node("b_", pad.in_hi).c_str(), node("b_", pad.in_lo).c_str(), zin);
  deck += line + pad_elements(pad, "b_", nh, pf);
  const std::string f1 = node("f_", pad.in_hi), f2 = node("f_", pad.out_hi),
                    f2n = node("f_", pad.out_lo), b2 = node("b_", pad.out_hi),
                    b2n = node("b_", pad.out_lo), b1 = node("b_", pad.in_hi);
  const auto v = [](const std::string& n) { return n == "0" ? std::string("0") : "v(" + n + ")"; };
  deck += ".control\nset wr_singlescale\noption numdgt=17\n";
  for (std::size_t i = 0; i < hz.size(); ++i) {
    std::snprintf(line, sizeof line, "ac lin 1 %.17g %.17g\n", hz[i], hz[i]);
    deck += line;
    deck += "let p1 = " + v(f1) + "\nlet p2 = " + v(f2) + " - " + v(f2n) + "\nlet q2 = " + v(b2) +
            " - " + v(b2n) + "\nlet q1 = " + v(b1) + "\n";
    deck += "wrdata '" + dir.file("ac" + std::to_string(i) + ".txt") + "' p1 p2 q2 q1\n";
  }
  deck += "quit\n.endc\n.end\n";
  sim_support::write_file(dir.file("pad.cir"), deck);
  sim_support::run_tool(dir, "ngspice -b '" + dir.file("pad.cir") + "'");
  std::vector<SpiceWaves> waves;
  const double root = std::sqrt(zin / zout);
  for (std::size_t i = 0; i < hz.size(); ++i) {
    std::istringstream data(sim_support::read_file(dir.file("ac" + std::to_string(i) + ".txt")));
    double f = 0.0, re[4] = {}, im[4] = {};
    data >> f;
    for (int k = 0; k < 4; ++k) data >> re[k] >> im[k];
    EXPECT_TRUE(data) << "ngspice wrote no data at " << hz[i] << " Hz:\n" << deck;
    EXPECT_NEAR(f, hz[i], 1e-9 * hz[i]);
    const Complex p1(re[0], im[0]), p2(re[1], im[1]), q2(re[2], im[2]), q1(re[3], im[3]);
    waves.push_back({2.0 * p1 - 1.0, 2.0 * p2 * root, 2.0 * q1 / root, 2.0 * q2 - 1.0});
  }
  return waves;
}

// Within 1e-6 of ngspice's, relative to its size (a matched port's own rounding aside).
void expect_wave(Complex got, Complex spice, const char* name) {
  EXPECT_LE(std::abs(got - spice), 1e-6 * std::abs(spice) + 1e-12)
      << name << ": padcalc " << got << ", ngspice " << spice;
}

struct AcCase {
  const char* design;  // padcalc's arguments of one pad
  double nh, pf;
};

// Every pad, between equal and unequal impedances, a wire among the parts (the T pad near the
// minimum loss), and parasitics from a chip's to a leaded part's.
const AcCase kAcCases[] = {
    {"--zin 50 --zout 50 --loss 10 --pad T", 0.5, 0.05},
    {"--zin 50 --zout 50 --loss 10 --pad PI", 0.5, 0.05},
    {"--zin 75 --zout 50 --loss 6 --pad L", 1.0, 0.1},
    {"--zin 600 --zout 150 --loss 20 --pad H --series E96", 2.0, 0.2},
    {"--zin 600 --zout 600 --loss 3 --pad O", 0.3, 0.02},
    {"--zin 600 --zout 150 --loss 20 --pad U", 5.0, 0.5},
    {"--zin 50 --zout 50 --loss 20 --pad BT", 0.7, 0.07},
    {"--zin 100 --zout 100 --loss 12 --pad BH --series E12", 0.4, 0.03},
    {"--zin 600 --zout 150 --loss 11.43895095066719 --pad T", 1.0, 0.05},
    {"--zin 50 --zout 50 --loss 40 --pad PI --series E192", 0.6, 0.08},
};

// padcalc's csv of the design, its parts with the case's parasitics, and more options.
std::vector<CsvRow> real_parts_rows(const AcCase& c, const std::string& more) {
  char parts[64];
  std::snprintf(parts, sizeof parts, " --parasitics %.17g,%.17g", c.nh, c.pf);
  const padcalc_test::ShellRun out = run(std::string(c.design) + parts + more + " --format csv");
  EXPECT_EQ(out.status, 0) << out.err;
  return csv_rows(out.out);
}

// Z(in) and Z(out) of the design's arguments.
std::pair<double, double> design_impedances(const char* design) {
  std::istringstream words(design);
  std::string w, zin_text, zout_text;
  while (words >> w) {
    if (w == "--zin") words >> zin_text;
    if (w == "--zout") words >> zout_text;
  }
  return {std::stod(zin_text), std::stod(zout_text)};
}

// A row's waves and figures (named after prefix: "s11" or "combined_s11" and so on) as
// ngspice's waves give them.
void expect_as_ngspice(const CsvRow& row, const SpiceWaves& s, const std::string& prefix) {
  expect_wave(wave(row, prefix + "s11"), s.s11, "S11");
  expect_wave(wave(row, prefix + "s21"), s.s21, "S21");
  expect_wave(wave(row, prefix + "s12"), s.s12, "S12");
  expect_wave(wave(row, prefix + "s22"), s.s22, "S22");
  const auto db = [](Complex v) { return -20.0 * std::log10(std::abs(v)); };
  EXPECT_NEAR(number(row, prefix + "insertion_loss_db"), db(s.s21), 1e-6 * db(s.s21));
  if (std::abs(s.s11) > 1e-9) {
    EXPECT_NEAR(number(row, prefix + "return_loss_in_db"), db(s.s11), 1e-6 * db(s.s11));
  }
  if (std::abs(s.s22) > 1e-9) {
    EXPECT_NEAR(number(row, prefix + "return_loss_out_db"), db(s.s22), 1e-6 * db(s.s22));
  }
}

TEST(RealParts, AgreeWithNgspiceAcAnalysis) {
  const ScratchDir dir;
  const std::vector<double> hz = {1e8, 1e9, 3.3e9, 1e10};
  bool wire = false;
  for (const AcCase& c : kAcCases) {
    SCOPED_TRACE(c.design);
    const std::vector<CsvRow> rows = real_parts_rows(c, " --freq 1e8,1e9,3.3e9,1e10");
    ASSERT_EQ(rows.size(), hz.size());
    const CsvRow& first = rows.front();
    const std::string values = "_std_ohms";
    std::vector<double> ohms;
    for (const char* r : {"r1", "r2", "r3", "r4"})
      ohms.push_back(first.count(r + values) && !first.at(r + values).empty()
                         ? number(first, r + values)
                         : 0.0);
    wire = wire || (std::count(ohms.begin(), ohms.begin() + 3, 0.0) > 0 && first.at("pad") == "T");
    const auto [zin, zout] = design_impedances(c.design);
    const std::vector<SpiceWaves> spice =
        ngspice_waves(dir, drawn_by_name(first.at("pad"), ohms), zin, zout, c.nh, c.pf, hz);
    ASSERT_EQ(spice.size(), hz.size());
    for (std::size_t i = 0; i < hz.size(); ++i) {
      SCOPED_TRACE(hz[i]);
      EXPECT_EQ(number(rows[i], "freq_hz"), hz[i]);
      expect_as_ngspice(rows[i], spice[i], "");
    }
  }
  EXPECT_TRUE(wire) << "the table reaches a pad with a 0-ohm part";
}

// With --combine the pads built from the pairs are of real parts too, each part of a pair with
// its own parasitics: their figures at each frequency are those of ngspice's AC analysis.
TEST(RealParts, PadsOfPairsAgreeWithNgspiceAcAnalysis) {
  const AcCase kCases[] = {
      {"--zin 600 --zout 150 --loss 20 --pad T", 5.0, 0.5},
      {"--zin 50 --zout 50 --loss 10 --pad PI --series E12", 0.5, 0.05},
      {"--zin 75 --zout 50 --loss 6 --pad L", 1.0, 0.1},
      {"--zin 600 --zout 150 --loss 20 --pad H", 2.0, 0.2},
      {"--zin 600 --zout 600 --loss 3 --pad O --series E6", 0.3, 0.02},
      {"--zin 600 --zout 150 --loss 20 --pad U", 5.0, 0.5},
      {"--zin 50 --zout 50 --loss 20 --pad BT", 0.7, 0.07},
      {"--zin 100 --zout 100 --loss 12 --pad BH --series E12", 0.4, 0.03},
      {"--zin 600 --zout 150 --loss 6 --pad RSHUNT", 1.0, 0.1},
  };
  const ScratchDir dir;
  const std::vector<double> hz = {1e6, 1e8, 1e9, 1e10};
  bool series = false, parallel = false;
  for (const AcCase& c : kCases) {
    SCOPED_TRACE(c.design);
    const std::vector<CsvRow> rows = real_parts_rows(c, " --combine --freq 1e6,1e8,1e9,1e10");
    ASSERT_EQ(rows.size(), hz.size());
    const CsvRow& first = rows.front();
    for (const char* r : {"r1_pair", "r2_pair", "r3_pair", "r4_pair"}) {
      series = series || first.at(r).find('+') != std::string::npos;
      parallel = parallel || first.at(r).find("||") != std::string::npos;
    }
    const auto [zin, zout] = design_impedances(c.design);
    const nodal::Circuit pad = with_pairs(drawn_by_name(first.at("pad"), {0, 0, 0, 0}), first);
    const std::vector<SpiceWaves> spice = ngspice_waves(dir, pad, zin, zout, c.nh, c.pf, hz);
    ASSERT_EQ(spice.size(), hz.size());
    for (std::size_t i = 0; i < hz.size(); ++i) {
      SCOPED_TRACE(hz[i]);
      expect_as_ngspice(rows[i], spice[i], "combined_");
      // The pad of single parts is another circuit: its waves are not the pairs'.
      EXPECT_NE(wave(rows[i], "s21"), wave(rows[i], "combined_s21"));
      // A pad of pairs that is its own mirror shows its input's figures at its output.
      if (zin == zout && first.at("pad") != "L" && first.at("r1_pair") == first.at("r2_pair")) {
        EXPECT_EQ(wave(rows[i], "combined_s22"), wave(rows[i], "combined_s11"));
        EXPECT_EQ(rows[i].at("combined_vswr_out"), rows[i].at("combined_vswr_in"));
      }
    }
  }
  EXPECT_TRUE(series && parallel) << "pairs of both joints";
}

// The pads of pairs in text, csv and json alike: a block, rows and members for each pad that
// has pairs, and "not built" (no figures, usable nowhere) where the stock ran out for its pairs.
TEST(RealParts, PadsOfPairsInEveryFormat) {
  const ScratchDir dir;
  sim_support::write_file(dir.file("few.csv"), "ohms,count\n10,1\n47,1\n100,2\n470,1\n1000,1\n");
  const std::string args = "--zin 600 --zout 150 --loss 20 --pad T,PI --combine --stock " +
                           dir.file("few.csv") + " --parasitics 1,0.1 --freq 1e7,1e9";
  const std::vector<CsvRow> rows = csv_rows(run(args + " --format csv").out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].at("pad") + rows[2].at("pad"), "TPI");
  EXPECT_NE(rows[0].at("combined_usable_to_hz"), "nan");
  EXPECT_EQ(rows[2].at("combined_usable_to_hz"), "nan");
  EXPECT_EQ(rows[3].at("combined_s21_re"), "nan");
  const std::string text = run(args).out;
  const std::size_t block = text.find("Pads built from the pairs, of real parts");
  ASSERT_NE(block, std::string::npos) << text;
  const std::string usable = rows[0].at("combined_usable_to_hz");
  EXPECT_NE(text.find("\nT: usable to ", block), std::string::npos) << text;
  EXPECT_NE(text.find("\nPI: not built\n", block), std::string::npos) << text;
  sim_support::write_file(dir.file("pads.json"), run(args + " --format json").out);
  sim_support::write_file(dir.file("read.py"), R"(import json, sys
for p in json.load(open(sys.argv[1]))["pads"]:
    print(p["pad"], p["combined_usable_to_hz"], len(p["combined_rf"]), *[r["freq_hz"] for r in p["combined_rf"]], p["combined_rf"][1]["s21"][0] if p["combined_rf"] else "")
)");
  const sim_support::ToolRun read = sim_support::run_tool(
      dir, "python3 '" + dir.file("read.py") + "' '" + dir.file("pads.json") + "'");
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "T " + usable + " 2 10000000 1000000000 " + rows[1].at("combined_s21_re") +
                          "\nPI None 0 \n");
}

// A port matched to some parts in a million: at 0 Hz its reflection is the difference of the
// presented impedance and its reference, which must keep the digits of the resistive figure.
struct NearMatchCase {
  const char* design;
  // Z(in) of the pad of those values into the load, by the tests' own series and parallel sums.
  long double (*zin_ohms)(const std::vector<long double>& r, long double load_ohms);
};

long double parallel(long double a, long double b) {
  return a * b / (a + b);
}

const NearMatchCase kNearMatches[] = {
    {"--zin 10000 --zout 1 --loss 60 --type current --pad L",
     [](const std::vector<long double>& r, long double z) { return r[0] + parallel(r[1], z); }},
    {"--zin 10000 --zout 1 --loss 60 --type current --pad T",
     [](const std::vector<long double>& r, long double z) {
       return r[0] + parallel(r[2], r[1] + z);
     }},
    {"--zin 5733.6 --zout 1.1124 --loss 40 --type current --series E96 --pad H",
     [](const std::vector<long double>& r, long double z) {
       return 2 * r[0] + parallel(r[2], 2 * r[1] + z);
     }},
};

TEST(RealParts, NearMatchedPortKeepsItsDigitsAtZeroHertz) {
  for (const NearMatchCase& c : kNearMatches) {
    SCOPED_TRACE(c.design);
    const padcalc_test::ShellRun out =
        run(std::string(c.design) + " --parasitics 1,1 --freq 0 --format csv");
    ASSERT_EQ(out.status, 0) << out.err;
    const std::vector<CsvRow> rows = csv_rows(out.out);
    ASSERT_EQ(rows.size(), 1u);
    std::vector<long double> r;
    for (const char* name : {"r1_std_ohms", "r2_std_ohms", "r3_std_ohms"})
      r.push_back(rows[0].at(name).empty() ? 0.0L
                                           : std::strtold(rows[0].at(name).c_str(), nullptr));
    std::istringstream words(c.design);
    long double zin = 0.0L, zout = 0.0L;
    for (std::string w; words >> w;) {
      if (w == "--zin") words >> zin;
      if (w == "--zout") words >> zout;
    }
    const long double presented = c.zin_ohms(r, zout);
    const long double s11 = (presented - zin) / (presented + zin);
    ASSERT_LT(std::fabs(s11), 1e-3L) << "a port matched to within a thousandth";
    EXPECT_NEAR(number(rows[0], "s11_re"), static_cast<double>(s11),
                1e-9 * std::fabs(static_cast<double>(s11)));
    EXPECT_EQ(number(rows[0], "s11_im"), 0.0);
  }
}

// At the highest frequency --freq takes, every figure is a number: ideal parts are the 0 Hz pad
// still; real ones' inductances open the series arms and their capacitances short everything.
TEST(RealParts, FiguresAtTheHighestFrequencies) {
  struct Case {
    const char* parasitics;
    bool as_at_zero;
  };
  const Case kCases[] = {{"0,0", true}, {"0.5,0.05", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.parasitics);
    const padcalc_test::ShellRun out =
        run(std::string("--zin 75 --zout 50 --loss 10 --pad T --parasitics ") + c.parasitics +
            " --freq 0,1e308 --format csv");
    ASSERT_EQ(out.status, 0) << out.err;
    const std::vector<CsvRow> rows = csv_rows(out.out);
    ASSERT_EQ(rows.size(), 2u);
    for (const char* name : {"s11", "s21", "s12", "s22"}) {
      const Complex top = wave(rows[1], name);
      EXPECT_TRUE(std::isfinite(top.real()) && std::isfinite(top.imag())) << name;
      if (c.as_at_zero) {
        EXPECT_EQ(top, wave(rows[0], name)) << name;
      }
    }
  }
}

// The parts' figures read back in every format as they were given.
TEST(RealParts, ParasiticsReadBackAsGiven) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case kCases[] = {
      {"json", "\"inductance_nh\": 0.4,"},
      {"json", "\"capacitance_pf\": 0.1\n"},
      {"text", "in series with 0.4 nH, 0.1 pF across both"},
      {"touchstone", "in series with 0.4 nH, 0.1 pF across both"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    const padcalc_test::ShellRun out =
        run(std::string("--zin 50 --zout 50 --loss 10 --pad T --parasitics 0.4,0.1 --freq 1e9 "
                        "--format ") +
            c.format);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find(c.expected), std::string::npos) << out.out;
  }
}

// A shunt part whose capacitance all but shorts the line: each port reflects nearly all, and its
// return loss and VSWR hang on 1 - |S|^2 = 4 Re(Z) Z0 / |Z + Z0|^2, which the tests work out
// from the impedance, in long double.
TEST(RealParts, NearTotalReflectionKeepsItsDigits) {
  using LongComplex = std::complex<long double>;
  const double kHz[] = {1e10, 1e11};
  for (double hz : kHz) {
    SCOPED_TRACE(hz);
    char freq[64];
    std::snprintf(freq, sizeof freq, " --freq %.17g", hz);
    const padcalc_test::ShellRun out =
        run(std::string("--zin 10000 --zout 600 --loss 40 --pad RSHUNT --parasitics 10,2") + freq +
            " --format csv");
    ASSERT_EQ(out.status, 0) << out.err;
    const std::vector<CsvRow> rows = csv_rows(out.out);
    ASSERT_EQ(rows.size(), 1u);
    const long double r = std::strtold(rows[0].at("r1_std_ohms").c_str(), nullptr);
    const long double omega = 2.0L * 3.14159265358979323846264338327950288L * hz;
    const LongComplex part =
        1.0L / (1.0L / LongComplex(r, omega * 10e-9L) + LongComplex(0.0L, omega * 2e-12L));
    const auto expect_port = [&](long double load, long double reference, const char* rl_column,
                                 const char* vswr_column) {
      const LongComplex z = part * load / (part + load);
      const long double unreflected = 4.0L * z.real() * reference / std::norm(z + reference);
      ASSERT_LT(unreflected, 1e-4L) << "a reflection near total";
      const long double magnitude = std::sqrt(1.0L - unreflected);
      const double rl = static_cast<double>(-10.0L * std::log1p(-unreflected) / std::log(10.0L));
      const double vswr =
          static_cast<double>((1.0L + magnitude) * (1.0L + magnitude) / unreflected);
      EXPECT_NEAR(number(rows[0], rl_column), rl, 1e-12 * rl) << rl_column;
      EXPECT_NEAR(number(rows[0], vswr_column), vswr, 1e-12 * vswr) << vswr_column;
    };
    expect_port(600.0L, 10000.0L, "return_loss_in_db", "vswr_in");
    expect_port(10000.0L, 600.0L, "return_loss_out_db", "vswr_out");
  }
}

// ---- Touchstone files of real parts, read by scikit-rf

// The python3 that has scikit-rf (Debian's where the one on the path has none); empty if none.
std::string python_with_skrf(const ScratchDir& dir) {
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (sim_support::run_tool(dir, std::string(candidate) + " -c 'import skrf'").status == 0)
      return candidate;
  return {};
}

// skrf's reading: per frequency "f" and the matrix row by row (S11, S12, S21, S22), real and
// imaginary parts.
constexpr const char* kSkrfReader = R"(import sys
import skrf
n = skrf.Network(sys.argv[1])
print("z0", *[repr(float(z.real)) for z in n.z0.flatten()])
for f, m in zip(n.f, n.s):
    print("s", repr(float(f)), *[repr(float(v.real)) + " " + repr(float(v.imag)) for v in m.flatten()])
)";

TEST(RealParts, TouchstoneFilesReadByScikitRfGiveTheCsvWaves) {
  const ScratchDir dir;
  const std::string python = python_with_skrf(dir);
  if (python.empty()) GTEST_SKIP() << "python3 with scikit-rf (python3-scikit-rf) is needed";
  sim_support::write_file(dir.file("read.py"), kSkrfReader);
  struct Design {
    const char* args;
    double z_ohms;  // both references
  };
  const Design kDesigns[] = {
      {"--zin 50 --zout 50 --loss 10 --pad T --parasitics 0.5,0.05 --freq 1e7:1e10:dec4", 50.0},
      {"--zin 75 --zout 75 --loss 20 --pad BH --parasitics 1.2,0.1 --freq 1e8,1e9,5e9", 75.0},
      {"--zin 600 --zout 600 --loss 6 --pad O --parasitics 3,0.3 --freq 0:1e9:2.5e8", 600.0},
  };
  for (const auto& [design, z_ohms] : kDesigns) {
    SCOPED_TRACE(design);
    const std::string path = dir.file("pad.s2p");
    ASSERT_EQ(sim_support::run_tool(dir, "{ '" + std::string(PADCALC_BINARY) + "' " + design +
                                             " --format touchstone >'" + path + "'; }")
                  .status,
              0);
    EXPECT_EQ(sim_support::read_file(path).find('['), std::string::npos) << "a 1.1 file";
    const std::vector<CsvRow> rows = csv_rows(run(std::string(design) + " --format csv").out);
    const sim_support::ToolRun read =
        sim_support::run_tool(dir, python + " '" + dir.file("read.py") + "' '" + path + "'");
    ASSERT_EQ(read.status, 0) << read.err;
    std::istringstream lines(read.out);
    std::size_t at = 0;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string head;
      words >> head;
      std::vector<double> v;
      for (double x; words >> x;) v.push_back(x);
      if (head == "z0") {
        EXPECT_EQ(v.size(), 2 * rows.size());
        for (double z : v) EXPECT_EQ(z, z_ohms);
      }
      if (head != "s") continue;
      ASSERT_LT(at, rows.size());
      ASSERT_EQ(v.size(), 9u);
      const CsvRow& row = rows[at++];
      EXPECT_EQ(v[0], number(row, "freq_hz"));
      // skrf's matrix row by row: S11, S12, S21, S22; the very doubles of the csv.
      EXPECT_EQ(Complex(v[1], v[2]), wave(row, "s11"));
      EXPECT_EQ(Complex(v[3], v[4]), wave(row, "s12"));
      EXPECT_EQ(Complex(v[5], v[6]), wave(row, "s21"));
      EXPECT_EQ(Complex(v[7], v[8]), wave(row, "s22"));
    }
    EXPECT_EQ(at, rows.size()) << read.out;
  }
}

// ---- how far up a pad is usable

struct UsableCase {
  const char* args;
  double min_return_loss_db, flatness_db;
};

const UsableCase kUsable[] = {
    {"--zin 50 --zout 50 --loss 10 --pad T,PI,BT --parasitics 0.5,0.05", 20.0, 0.5},
    {"--zin 50 --zout 50 --loss 10 --pad T,PI --parasitics 0.5,0.05 --min-return-loss 30", 30.0,
     0.5},
    {"--zin 50 --zout 50 --loss 30 --pad PI,O --parasitics 1,0.2 --flatness 0.1", 20.0, 0.1},
    {"--zin 75 --zout 50 --loss 12 --parasitics 0.8,0.08 --min-return-loss 25 --flatness 1", 25.0,
     1.0},
    {"--zin 50 --zout 50 --loss 10 --pad T --parasitics 0.5,0.05 --min-return-loss 200", 200.0,
     0.5},
    // Matched at neither port: the flatness alone.
    {"--zin 50 --zout 50 --loss 6 --pad RSERIES,RSHUNT --parasitics 0.5,0.05 --flatness 0.2", 20.0,
     0.2},
};

// From the lowest frequency up, the last one at which every matched port's return loss and
// the insertion loss's flatness hold: the rows' own figures, read as the man page words it.
TEST(RealParts, UsableToTheLastFrequencyWithinBothLimits) {
  bool none = false, inside = false;
  for (const UsableCase& c : kUsable) {
    SCOPED_TRACE(c.args);
    const padcalc_test::ShellRun out =
        run(std::string(c.args) + " --freq 1e7:1e10:dec10 --format csv");
    ASSERT_EQ(out.status, 0) << out.err;
    std::map<std::string, std::vector<CsvRow>> by_pad;
    for (const CsvRow& row : csv_rows(out.out)) by_pad[row.at("pad")].push_back(row);
    for (const auto& [pad, rows] : by_pad) {
      SCOPED_TRACE(pad);
      if (rows.front().at("status") == "not_buildable") continue;
      std::string expected;
      const double lowest_il = number(rows.front(), "insertion_loss_db");
      for (const CsvRow& row : rows) {
        const auto rl = [&](const char* column) {
          return row.at(column) == "inf" ? INFINITY : number(row, column);
        };
        const bool neither = pad == "RSERIES" || pad == "RSHUNT";
        const bool holds =
            (neither || rl("return_loss_in_db") >= c.min_return_loss_db) &&
            (neither || pad == "L" || rl("return_loss_out_db") >= c.min_return_loss_db) &&
            std::fabs(number(row, "insertion_loss_db") - lowest_il) <= c.flatness_db;
        if (!holds) break;
        expected = row.at("freq_hz");
      }
      none = none || expected.empty();
      inside = inside || (!expected.empty() && expected != rows.back().at("freq_hz"));
      // nan, as csv writes a figure there is none of, where none is usable.
      for (const CsvRow& row : rows)
        EXPECT_EQ(row.at("usable_to_hz"), expected.empty() ? "nan" : expected);
    }
  }
  EXPECT_TRUE(none) << "a pad that fails at the lowest frequency";
  EXPECT_TRUE(inside) << "a pad usable to a frequency inside the list";
}

// The json's members for each pad, read by Python: every figure of the csv under the names
// of the json, and usable_to_hz null where the csv has none.
TEST(RealParts, JsonGivesEachPadItsFiguresAtEveryFrequency) {
  const ScratchDir dir;
  const std::string args =
      "--zin 50 --zout 50 --loss 10 --pad T,BT --parasitics 0.5,0.05 --freq 1e8,1e9,1e10";
  sim_support::write_file(dir.file("pads.json"), run(args + " --format json").out);
  sim_support::write_file(dir.file("read.py"), R"(import json, sys
d = json.load(open(sys.argv[1]))
print("parasitics", d["parasitics"]["inductance_nh"], d["parasitics"]["capacitance_pf"], d["min_return_loss_db"], d["flatness_db"])
for p in d["pads"]:
    print("usable", p["pad"], p["usable_to_hz"])
    for r in p["rf"]:
        print("rf", p["pad"], *[repr(r[k]) if not isinstance(r[k], list) else repr(r[k][0]) + " " + repr(r[k][1]) for k in ["freq_hz", "s11", "s21", "s12", "s22", "return_loss_in_db", "return_loss_out_db", "vswr_in", "vswr_out", "insertion_loss_db"]], len(r))
)");
  const sim_support::ToolRun read = sim_support::run_tool(
      dir, "python3 '" + dir.file("read.py") + "' '" + dir.file("pads.json") + "'");
  ASSERT_EQ(read.status, 0) << read.err;
  std::string expected = "parasitics 0.5 0.05 20 0.5\n";
  const std::vector<CsvRow> rows = csv_rows(run(args + " --format csv").out);
  std::string last_pad;
  for (const CsvRow& row : rows) {
    if (row.at("pad") != last_pad) {
      const std::string usable = row.at("usable_to_hz");
      expected += "usable " + row.at("pad") + " " + (usable == "nan" ? "None" : usable) + "\n";
      last_pad = row.at("pad");
    }
  }
  std::istringstream lines(read.out);
  std::string usable_lines;
  std::size_t rf_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("rf ")) {
      ++rf_lines;
      EXPECT_TRUE(line.ends_with(" 10")) << "ten members: " << line;
      continue;
    }
    usable_lines += line + "\n";
  }
  EXPECT_EQ(usable_lines, expected);
  EXPECT_EQ(rf_lines, rows.size());
}

// ---- the frequencies, and what is refused

TEST(RealParts, LogSpacedFrequencies) {
  struct Case {
    const char* text;
    std::size_t count;
    std::vector<std::pair<std::size_t, double>> values;  // some of them, by index
  };
  const Case kCases[] = {
      {"1e7:1e10:dec20", 61, {{0, 1e7}, {20, 1e8}, {40, 1e9}, {60, 1e10}}},
      {"1e7:1e10:dec1", 4, {{0, 1e7}, {1, 1e8}, {3, 1e10}}},
      {"1:10:dec2", 3, {{0, 1.0}, {2, 10.0}}},
      {"1000:2000:dec10", 4, {{0, 1000.0}, {3, 2000.0}}},
      {"5e6:5e6:dec3", 1, {{0, 5e6}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::optional<padcalc::FrequencyList> list = padcalc::parse_frequency_list(c.text, error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->size(), c.count);
    for (const auto& [i, hz] : c.values) EXPECT_EQ((*list)[i], hz) << i;
    for (std::size_t i = 1; i < list->size(); ++i) {
      EXPECT_GT((*list)[i], (*list)[i - 1]);
      // Each a constant ratio from the last.
      EXPECT_NEAR((*list)[i] / (*list)[i - 1], (*list)[1] / (*list)[0], 1e-12);
    }
  }
}

// The points of ngspice's own `ac dec N START STOP`, STOP on the points a decade or between
// two of them.
TEST(RealParts, LogSpacedFrequenciesAreNgspiceDecs) {
  struct Case {
    const char* start;
    const char* stop;
    int per_decade;
  };
  const Case kCases[] = {
      {"1e7", "1e10", 20},   {"1e7", "5e9", 20}, {"1000", "1500", 10},
      {"2.5e6", "7.3e9", 7}, {"1", "1000", 100},
  };
  const ScratchDir dir;
  for (const Case& c : kCases) {
    const std::string text =
        std::string(c.start) + ":" + c.stop + ":dec" + std::to_string(c.per_decade);
    SCOPED_TRACE(text);
    sim_support::write_file(dir.file("dec.cir"),
                            "* dec\nV1 a 0 AC 1\nR1 a 0 1\n.control\noption numdgt=17\nac dec " +
                                std::to_string(c.per_decade) + " " + c.start + " " + c.stop +
                                "\nwrdata '" + dir.file("dec.txt") + "' v(a)\nquit\n.endc\n.end\n");
    sim_support::run_tool(dir, "ngspice -b '" + dir.file("dec.cir") + "'");
    std::vector<double> spice;
    std::istringstream data(sim_support::read_file(dir.file("dec.txt")));
    for (double hz = 0.0, re = 0.0, im = 0.0; data >> hz >> re >> im;) spice.push_back(hz);
    std::string error;
    const std::optional<padcalc::FrequencyList> list = padcalc::parse_frequency_list(text, error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->size(), spice.size());
    for (std::size_t i = 0; i < spice.size(); ++i)
      EXPECT_NEAR((*list)[i], spice[i], 1e-12 * spice[i]) << i;
  }
}

TEST(RealParts, RefusedWithTheReason) {
  struct Case {
    const char* args;
    const char* message;
  };
  const std::string pad = "--zin 50 --zout 50 --loss 10 --pad T ";
  const Case kCases[] = {
      {"--flatness 1", "--flatness needs --parasitics"},
      {"--min-return-loss 30", "--min-return-loss needs --parasitics"},
      {"--parasitics 1", "--parasitics needs L_NH,C_PF: nanohenries and picofarads, not \"1\""},
      {"--parasitics 1,x", "--parasitics needs L_NH,C_PF: nanohenries and picofarads, not \"1,x\""},
      {"--parasitics -1,0.1",
       "--parasitics takes nanohenries and picofarads from 0 to 1000000 each"},
      {"--parasitics 1,0.1 --format spice",
       "--parasitics goes with --format text, csv, json or touchstone, not spice"},
      {"--parasitics 1,0.1 --format svg",
       "--parasitics goes with --format text, csv, json or touchstone, not svg"},
      {"--parasitics 1,0.1 --freq 1e7:1e10:dec0",
       "--freq needs START:STOP:decN, N a whole number of points a decade from 1 to 100000, not "
       "\"1e7:1e10:dec0\""},
      {"--parasitics 1,0.1 --freq 1e7:1e10:dec1e1",
       "--freq needs START:STOP:decN, N a whole number of points a decade from 1 to 100000, not "
       "\"1e7:1e10:dec1e1\""},
      {"--parasitics 1,0.1 --freq 1e7:1e10:dec+5",
       "--freq needs START:STOP:decN, N a whole number of points a decade from 1 to 100000, not "
       "\"1e7:1e10:dec+5\""},
      {"--parasitics 1,0.1 --freq 0:1e10:dec10",
       "--freq takes a log-spaced range from above 0 Hz up to a STOP not below START"},
      {"--parasitics 1,0.1 --freq 1e9:1e8:dec10",
       "--freq takes a log-spaced range from above 0 Hz up to a STOP not below START"},
      {"--parasitics 1,0.1 --freq 1:100001:1 --format csv",
       "--freq gives 100001 frequencies; text, csv and json take at most 100000 (touchstone any "
       "number)"},
      {"--format touchstone --freq 1:1001:1 --max-designs 1000",
       "--freq gives 1001 frequencies, more than --max-designs 1000"},
      {"--flatness 1 --format json", "--flatness needs --parasitics"},
      {"--parasitics 1,0.1 --freq 1e7:1e10:dec20 --max-designs 60 --format json",
       "--freq gives 61 frequencies, more than --max-designs 60"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const padcalc_test::ShellRun r = run(pad + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("padcalc: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// A Touchstone file of three million frequencies, with and without parts, written under a
// limit of memory far below its size: written as it goes, every line there.
TEST(RealParts, TouchstoneFileWrittenAsItGoes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's own memory does not fit under the limit";
#endif
  const ScratchDir dir;
  for (const char* parts : {"", " --parasitics 0.5,0.05"}) {
    SCOPED_TRACE(parts);
    const sim_support::ToolRun r = sim_support::run_tool(
        dir, "ulimit -v 200000; { '" + std::string(PADCALC_BINARY) +
                 "' --zin 600 --zout 150 --loss 20 --pad T --format touchstone --freq " +
                 "0:2999999:1" + parts + "; echo $? >'" + dir.file("status") + "'; } | wc -l");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(sim_support::read_file(dir.file("status")), "0\n");
    // The lines around the data: the comments (one more of the parts), the version 2.0
    // keywords, the option line and the data's heading.
    EXPECT_EQ(r.out, std::to_string(3000000 + (parts[0] ? 13 : 12)) + "\n");
  }
}

// A sweep and a batch of pads of real parts: a row for each design, pad and frequency, each the
// row that design gives alone.
TEST(RealParts, SweepsAndBatchesGiveEachDesignsRows) {
  const std::string parts = " --pad T,BT --parasitics 0.5,0.05 --freq 1e8,1e9,1e10 --format csv";
  const std::vector<CsvRow> sweep = csv_rows(run("--zin 50 --zout 50 --loss 6,20" + parts).out);
  const ScratchDir dir;
  sim_support::write_file(dir.file("designs.csv"), "zin,zout,loss\n50,50,6\n50,50,20\n");
  const std::vector<CsvRow> batch = csv_rows(run("--batch " + dir.file("designs.csv") + parts).out);
  ASSERT_EQ(sweep.size(), 12u);
  ASSERT_EQ(batch.size(), 12u);
  for (std::size_t design = 0; design < 2; ++design) {
    const std::vector<CsvRow> alone = csv_rows(
        run(std::string("--zin 50 --zout 50 --loss ") + (design ? "20" : "6") + parts).out);
    ASSERT_EQ(alone.size(), 6u);
    for (std::size_t i = 0; i < alone.size(); ++i)
      for (const auto& [column, value] : alone[i]) {
        EXPECT_EQ(sweep[design * 6 + i].at(column), value) << column;
        EXPECT_EQ(batch[design * 6 + i].at(column), value) << column;
      }
  }
}

}  // namespace
