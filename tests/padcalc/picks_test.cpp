// The values picked for the built pads (--pick best among combinations that miss equally, the
// nearest rule's ties) and what scripts and people read of them: the csv's columns and the
// json's arrays as python reads them, exact values in text, the notes of a bridged pad whose
// shunt is a wire; figures from the tests' own nodal solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/bridged.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/input/options.h"
#include "padcalc/output/wording.h"
#include "shell.h"

namespace {

using padcalc::Pad;

// The pieces of text between separators: the words of a command line, the lines of a text.
std::vector<std::string> pieces_of(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(separator, at), text.size());
    pieces.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

// Views of the words, as padcalc takes them.
std::vector<std::string_view> views_of(const std::vector<std::string>& words) {
  return {words.begin(), words.end()};
}

padcalc::Report report_for(std::string_view line) {
  const std::vector<std::string> words = pieces_of(line, ' ');
  const padcalc::ParsedArgs p = padcalc::parse_args(views_of(words));
  EXPECT_EQ(p.action, padcalc::ParsedArgs::Action::kRun) << p.error;
  return padcalc::make_report(p.request);
}

const padcalc::PadReport& pad_of(const padcalc::Report& rep, Pad pad) {
  for (const padcalc::PadReport& p : rep.pads)
    if (p.pad == pad) return p;
  ADD_FAILURE() << "no pad " << padcalc::pad_name(pad);
  return rep.pads.front();
}

struct PickCase {
  const char* args;
  Pad pad;
  std::array<double, 4> standard_ohms;  // R1 to R4, compared with ==
  double zin_error_pct;                 // the picked pad's, by the nodal solver
  double power_loss_db;                 // the same
};

// 10000 to 1 ohm, current loss: R1 does not move the current loss, so 9100 and 10000 miss
// equally and Z(in) decides. 600 ohms: mirror combinations miss equally by their impedances,
// the loss decides. 2.1 ohms (21 ohms) lie halfway between E48 neighbours in decimal. The U
// pad's line resistors, both 259.8 ohms exact, are one choice: 240 in one line beside 270 in
// the other would miss less (its Z(in) by 1.4 %), but the pad would not be balanced.
constexpr PickCase kCases[] = {
    {"--zin 10000 --zout 1 --loss 60 --type current --pad T,L,H",
     Pad::kT,
     {10000, 1, 0.01, 0},
     0.0001,
     86.0639},
    {"--zin 10000 --zout 1 --loss 60 --type current --pad T,L,H",
     Pad::kL,
     {10000, 0.01, 0, 0},
     0.0001,
     80.0864},
    {"--zin 10000 --zout 1 --loss 60 --type current --pad T,L,H",
     Pad::kH,
     {5100, 0.51, 0.01, 0},
     2.0001,
     86.2360},
    {"--zin 600 --zout 600 --loss 10 --pad H,O", Pad::kH, {150, 160, 430, 0}, -1.1605, 9.8866},
    {"--zin 600 --zout 600 --loss 10 --pad H,O", Pad::kO, {1100, 1200, 430, 0}, -2.1186, 10.0592},
    {"--zin 2.1 --zout 2.1 --loss 10 --series E48 --pick nearest --pad BT",
     Pad::kBridgedT,
     {2.05, 2.05, 0.953, 4.64},
     -1.0773,
     10.1199},
    {"--zin 21 --zout 21 --loss 10 --series E48 --pick nearest --pad BT",
     Pad::kBridgedT,
     {20.5, 20.5, 9.53, 46.4},
     -1.0773,
     10.1199},
    {"--zin 600 --zout 150 --loss 20 --pad U", Pad::kU, {270, 180, 270, 0}, 3.6364, 11.4406},
};

TEST(Pick, EqualMissesGoToTheNextFigureAndDecimalTiesDown) {
  for (const PickCase& c : kCases) {
    SCOPED_TRACE(std::string(c.args) + " " + padcalc::pad_name(c.pad));
    const padcalc::Report rep = report_for(c.args);
    const padcalc::PadReport& p = pad_of(rep, c.pad);
    EXPECT_EQ(p.standard_ohms, c.standard_ohms);
    const double zin_ohms = rep.request.zin_ohms;
    const nodal::Nodal n = nodal::evaluate(padcalc_test::drawn_pad(c.pad, p.standard_ohms),
                                           zin_ohms, rep.request.zout_ohms);
    const double zin_error_pct = (n.zin_ohms - zin_ohms) / zin_ohms * 100.0;
    if (c.zin_error_pct > 0.0) {
      EXPECT_LT(std::fabs(zin_error_pct), c.zin_error_pct);
    } else {
      EXPECT_NEAR(zin_error_pct, c.zin_error_pct, 1e-4);
    }
    EXPECT_NEAR(10.0 * std::log10(n.p_in / n.p_load), c.power_loss_db, 1e-4);
    EXPECT_NEAR(p.built.presented_zin_ohms, n.zin_ohms, 1e-9 * n.zin_ohms);
  }
}

// The misses of a pad's figures over their tolerances, largest first, as --pick best ranks
// them.
std::array<double, 3> ranked_misses(const padcalc::Request& q, Pad pad, const padcalc::Figures& b) {
  std::array<double, 3> m = {
      std::fabs(b.loss_error_db) / q.loss_tolerance_db,
      std::fabs(b.presented_zin_error_pct) / q.z_tolerance_pct,
      pad == Pad::kL ? 0.0 : std::fabs(b.presented_zout_error_pct) / q.z_tolerance_pct};
  for (double& v : m)
    if (std::isnan(v)) v = INFINITY;
  std::sort(m.begin(), m.end(), std::greater<>());
  return m;
}

// Over random designs, no combination of the neighbours ranks before the pick: neither one
// whose largest miss is smaller, nor, among equal largest misses, one whose next is; the U
// pad's combinations those with one value in both lines, and its pick one of them.
TEST(Pick, NoCombinationRanksBeforeThePick) {
  std::mt19937_64 random(18);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int ties = 0;
  for (int designs = 0; designs < 200;) {
    padcalc::Request q;
    q.zin_ohms = std::round(std::pow(10.0, 4.0 * unit(random)));
    q.zout_ohms = random() % 3 == 0 ? q.zin_ohms : std::round(q.zin_ohms * unit(random));
    q.loss_db = std::round(10.0 * (0.5 + 59.5 * unit(random))) / 10.0;
    q.type = static_cast<padcalc::PadType>(random() % 4);
    q.series = static_cast<padcalc::Series>(random() % 3);
    if (q.zout_ohms < 1.0 || !padcalc::decide(q).designable) continue;
    ++designs;
    const padcalc::Report rep = padcalc::make_report(q);
    for (const padcalc::PadReport& p : rep.pads) {
      if (padcalc::is_bridged(p.pad) || p.status == padcalc::PadStatus::kNotBuildable ||
          p.status == padcalc::PadStatus::kNoPad)
        continue;
      const std::array<double, 3> picked = ranked_misses(q, p.pad, p.built);
      if (p.pad == Pad::kU) {
        ASSERT_EQ(p.standard_ohms[2], p.standard_ohms[0]);
      }
      std::array<padcalc::Neighbours, 3> n{};
      for (std::size_t k = 0; k < 3; ++k)
        n[k] = padcalc::series_neighbours(p.exact_ohms[k], q.series);
      for (unsigned mask = 0; mask < 8; ++mask) {
        std::array<double, 4> values{};
        for (std::size_t k = 0; k < 3; ++k) values[k] = (mask >> k) & 1u ? n[k].upper : n[k].lower;
        if (p.pad == Pad::kU && values[2] != values[0]) continue;
        if (values == p.standard_ohms) continue;
        const std::array<double, 3> other =
            ranked_misses(q, p.pad, padcalc::ladder_figures(q, p.pad, values, p.target_loss_db));
        ASSERT_FALSE(other < picked) << padcalc::pad_name(p.pad) << " " << q.zin_ohms << " "
                                     << q.zout_ohms << " " << q.loss_db;
        ties += other[0] == picked[0];
      }
    }
  }
  EXPECT_GT(ties, 0);  // the designs hold ties of the largest miss
}

// A python program run on the real program's output of the arguments in csv and in json,
// which it reads as FILE.csv and FILE.json; what it prints.
std::string python_reading(const std::string& args, const char* program) {
  const std::string base = testing::TempDir() + "picks_" + std::to_string(getpid());
  std::ofstream(base + ".py") << program;
  const padcalc_test::ShellRun csv = padcalc_test::run_binary(args + " --format csv");
  const padcalc_test::ShellRun json = padcalc_test::run_binary(args + " --format json");
  std::ofstream(base + ".csv") << csv.out;
  std::ofstream(base + ".json") << json.out;
  const padcalc_test::ShellRun py =
      padcalc_test::run_shell("python3 '" + base + ".py' '" + base + ".csv' '" + base + ".json'");
  for (const char* end : {".py", ".csv", ".json"}) std::remove((base + end).c_str());
  EXPECT_EQ(py.err, "");
  return py.out;
}

// Per pad: whether csv's last column is note and holds the notes json lists, the lengths of
// json's exact_ohms and standard_ohms, whether R4 in them is csv's r4_exact_ohms and
// r4_std_ohms, and the pad's json members named r4_.
constexpr char kLayoutReader[] = R"(import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
header = next(csv.reader(open(sys.argv[1], newline="")))
pads = json.load(open(sys.argv[2]))["pads"]
for row, pad in zip(rows, pads):
    note = header[-1] == "note" and row["note"] == "; ".join(pad["notes"])
    exact, standard = pad["exact_ohms"], pad["standard_ohms"]
    r4 = len(exact) < 4 or (exact[3] == float(row["r4_exact_ohms"])
                            and standard[3] == float(row["r4_std_ohms"]))
    named = [k for k in pad if k.startswith("r4_")]
    print(pad["pad"], note, len(exact), len(standard), r4, named)
)";

struct LayoutCase {
  const char* args;
  const char* reading;  // what kLayoutReader prints
};

constexpr char kSixPads[] =
    "T True 3 3 True []\nPI True 3 3 True []\nL True 3 3 True []\nH True 3 3 True []\n"
    "O True 3 3 True []\nU True 3 3 True []\n";

// Every set of columns after the figures: the powers, the bridged pads', the pairs', the
// spread's; notes with a comma and a quote-free semicolon.
constexpr LayoutCase kLayoutCases[] = {
    {"--zin 600 --zout 150 --loss 20", kSixPads},
    {"--zin 600 --zout 150 --loss 20 --level 4 --combine --tolerance 5", kSixPads},
    {"--zin 10000 --zout 1 --loss 46.0206 --level 0", kSixPads},
    {"--zin 1 --zout 1 --loss 60 --pad BT,BH,T --level 0 --combine --tolerance 1",
     "T True 3 3 True []\nBT True 4 4 True []\nBH True 4 4 True []\n"},
    {"--zin 600 --zout 600 --loss 10 --pad L,BT", "L True 3 3 True []\nBT True 4 4 True []\n"},
};

TEST(Layout, CsvNoteLastAndJsonArraysOfEveryResistor) {
  for (const LayoutCase& c : kLayoutCases)
    EXPECT_EQ(python_reading(c.args, kLayoutReader), c.reading) << c.args;
}

struct TextRowCase {
  const char* args;
  const char* row;  // a whole line the text must hold
};

// Exact values from 10^-14 to 10^18 ohms: all their digits before the point, no exponent,
// and no value that is not 0 shown as 0.0000.
constexpr TextRowCase kTextRows[] = {
    {"--zin 4791.78 --zout 13.8 --loss 58.18 --type current --rounding veldran --series E24",
     "PI  4803.6267  13.8001 1942973.4804    4700     13 2000000"},
    {"--zin 10000 --zout 1 --loss 46.0206",
     "T      9999.5000 0.000025    1.0000   10000      0      1"},
    {"--zin 10000 --zout 1 --loss 46.0206",
     "PI  399830330.89   1.0001 9999.7501     n/a    n/a    n/a"},
    {"--zin 10000 --zout 9999.995 --loss 0.5000001",
     "U        3.5355 14142128.553      3.5355     n/a    n/a    n/a"},
    {"--zin 10000 --zout 1 --loss 46.0203827578953",
     "H            4999.7500 0.0000000000000057    1.0001    5100      0      1"},
    {"--zin 10000 --zout 1 --loss 46.0203827578953",
     "PI  869674865555317504             1.0001 9999.5000     n/a    n/a    n/a"},
    {"--zin 4791.78 --zout 13.8 --loss 58.18 --type current --rounding veldran --combine",
     "    R3 1942973.4804 2000000||68000000 1942857.1429 -0.0060"},
};

TEST(Text, ExactValuesKeepTheirDigitsWithinEightyColumns) {
  for (const TextRowCase& c : kTextRows) {
    SCOPED_TRACE(c.args);
    const std::vector<std::string> words = pieces_of(c.args, ' ');
    const padcalc_test::ShellRun run = padcalc_test::run_in_process(views_of(words));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = pieces_of(run.out, '\n');
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.row), lines.end()) << run.out;
    for (const std::string& l : lines) EXPECT_LE(l.size(), 80u) << l;
  }
}

// What a bridged pad whose shunt is a wire is, drawn as that pad from the bridged pad's
// values: the bridged-T a PI pad (R1 and R2 across the line, R4 the series arm), the
// bridged-H an O pad (R1 and R1b in series across the input, R2 and R2b across the output,
// R4 and R4b the arms).
nodal::Circuit without_shunt(Pad pad, const std::array<double, 4>& r) {
  if (pad == Pad::kBridgedT)
    return {3, {{"R1", 1, 0, r[0]}, {"R4", 1, 2, r[3]}, {"R2", 2, 0, r[1]}}, 1, 0, 2, 0};
  return {
      4,
      {{"R1", 1, 0, 2.0 * r[0]}, {"R4", 1, 2, r[3]}, {"R4b", 0, 3, r[3]}, {"R2", 2, 3, 2.0 * r[1]}},
      1,
      0,
      2,
      3};
}

struct ShuntWireCase {
  const char* args;
  Pad pad;
  padcalc::PadStatus status;
  const char* note;  // the shunt's
};

// R3 of 0.001 ohm rounds to 0; with arms that are wires too (veldran's rule below 1 ohm) the
// shunt does short the line.
constexpr ShuntWireCase kShuntWireCases[] = {
    {"--zin 1 --zout 1 --loss 60 --pad BT,BH", Pad::kBridgedT, padcalc::PadStatus::kOffTarget,
     "R3 rounds to 0 ohms in E24: the arms lie across the line and the bridge alone carries "
     "the signal, a PI pad"},
    {"--zin 1 --zout 1 --loss 60 --pad BT,BH", Pad::kBridgedH, padcalc::PadStatus::kOffTarget,
     "R3 rounds to 0 ohms in E24: the arms lie across the lines and the bridge alone carries "
     "the signal, an O pad"},
    {"--zin 1 --zout 1 --loss 60 --pad BT,BH --loss-tolerance 10", Pad::kBridgedT,
     padcalc::PadStatus::kOk,
     "R3 rounds to 0 ohms in E24: the arms lie across the line and the bridge alone carries "
     "the signal, a PI pad"},
    {"--zin 1 --zout 1 --loss 60 --pad BT,BH --series E192 --pick nearest", Pad::kBridgedH,
     padcalc::PadStatus::kOffTarget,
     "R3 rounds to 0 ohms in E192: the arms lie across the lines and the bridge alone carries "
     "the signal, an O pad"},
    {"--zin 1 --zout 1 --loss 20.575 --type volt-current --rounding veldran --pad BH",
     Pad::kBridgedH, padcalc::PadStatus::kShorted,
     "R3 rounds to 0 ohms in E24, a short across "
     "the line"},
};

TEST(BridgedPads, AShuntOfZeroOhmsSaysWhatThePadIs) {
  for (const ShuntWireCase& c : kShuntWireCases) {
    SCOPED_TRACE(std::string(c.args) + " " + padcalc::pad_name(c.pad));
    const padcalc::Report rep = report_for(c.args);
    const padcalc::PadReport& p = pad_of(rep, c.pad);
    EXPECT_EQ(p.status, c.status);
    std::vector<std::string> notes;
    for (const padcalc::Note& note : p.notes)
      notes.push_back(padcalc::note_text(rep.request, note));
    EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end());
    if (c.status == padcalc::PadStatus::kShorted) continue;
    ASSERT_EQ(p.standard_ohms[2], 0.0);
    const std::array<double, 4> r = {p.standard_ohms[0], p.standard_ohms[1], 0.0,
                                     p.standard_ohms[3]};
    const nodal::Nodal n =
        nodal::evaluate(without_shunt(c.pad, r), rep.request.zin_ohms, rep.request.zout_ohms);
    EXPECT_NEAR(p.built.power_loss_db, 10.0 * std::log10(n.p_in / n.p_load), 1e-9);
    EXPECT_NEAR(p.built.presented_zin_ohms, n.zin_ohms, 1e-9 * n.zin_ohms);
    EXPECT_NEAR(p.built.presented_zout_ohms, n.zout_ohms, 1e-9 * n.zout_ohms);
  }
}

}  // namespace
