// Stepped attenuators measured again: every position and setting solved by the tests' own
// nodal solver from the values padcalc prints (exact and built, with and without a load and a
// source), the picks against nearest rounding, the tolerance ranges against random parts, the
// spice file run by ngspice, the json read by Python, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "nodal.h"
#include "nodal_driven.h"
#include "padcalc/core/series.h"
#include "padcalc/text/numbers.h"
#include "shell.h"
#include "sim_support.h"
#include "stepped_support.h"

namespace {

using stepped_test::cell;
using stepped_test::csv_rows;
using stepped_test::kOpen;
using stepped_test::Row;
using stepped_test::run;

// Decides which csv columns position_circuit reads. A series control is one string of resistors
// with a wiper on its taps. A ladder and a shunt control both take a series and a shunt value from
// the position's own row, and differ in the tolerance test, where a shunt control's series
// resistor is shared between positions and a ladder's is not.
enum class Kind { kSeries, kLadder, kShunt };

// One design under test, with the facts the tests' own solver needs beside the command line.
// Nothing reads them out of args, so kind, source_ohms and load_ohms must be kept in step with
// args by hand: without --source the source is 0 ohms, and without --load the load is nullopt.
struct Control {
  const char* name;
  Kind kind;
  std::vector<std::string> args;
  double source_ohms;
  std::optional<double> load_ohms;
  bool picks_beat_nearest;  // the joint choice must miss less than rounding alone
};

// Other tests rely on the order and the names here. The tolerance test takes entries 0, 3 and 5
// and the ngspice test entry 2, while the rounding test finds the E series by comparing names. Add
// new cases at the end, and change a name in both places.
const Control kCases[] = {
    {"series 24 into 47k, mute",
     Kind::kSeries,
     {"--stepped", "series", "--total", "10000", "--positions", "24", "--step", "2", "--load",
      "47000", "--mute"},
     0.0,
     47000.0,
     true},
    {"series E12, open",
     Kind::kSeries,
     {"--stepped", "series", "--total", "10000", "--positions", "12", "--step", "4", "--series",
      "E12"},
     0.0,
     std::nullopt,
     false},
    {"series 100k into 1M from 10k",
     Kind::kSeries,
     {"--stepped", "series", "--total", "100000", "--positions", "32", "--step", "1.5", "--load",
      "1000000", "--source", "10000", "--series", "E96"},
     10000.0,
     1000000.0,
     false},
    {"ladder from 600 into 100k",
     Kind::kLadder,
     {"--stepped", "ladder", "--total", "10000", "--positions", "12", "--step", "3", "--load",
      "100000", "--source", "600"},
     600.0,
     100000.0,
     false},
    {"ladder open, steps, mute",
     Kind::kLadder,
     {"--stepped", "ladder", "--total", "10000", "--steps", "1,3,6,10,20,40", "--mute"},
     0.0,
     std::nullopt,
     false},
    {"shunt from 1k into 47k, mute",
     Kind::kShunt,
     {"--stepped", "shunt", "--total", "10000", "--positions", "12", "--step", "3", "--load",
      "47000", "--source", "1000", "--mute"},
     1000.0,
     47000.0,
     false},
    {"shunt open",
     Kind::kShunt,
     {"--stepped", "shunt", "--total", "2000", "--steps", "2,4,8", "--series", "E6"},
     0.0,
     std::nullopt,
     false},
};

// Node 0 ground, 1 the input, 2 the output, then a string's taps 2 to N.
constexpr int kGnd = 0, kIn = 1, kOut = 2;

// The circuit of position p (from 1) from the printed values, "exact" or "standard".
nodal::Circuit position_circuit(Kind kind, const std::vector<Row>& rows, std::size_t p,
                                const std::string& which) {
  // Three nodes are enough for a series and shunt pair. The string branch below raises the count
  // for its taps.
  nodal::Circuit c{3, {}, kIn, kGnd, kOut, kGnd};
  const auto add = [&](const char* name, int a, int b, double ohms) {
    // An empty cell reads as infinite, and an open circuit is modelled by leaving the branch out,
    // so the solver is not handed an infinite resistance.
    if (!std::isinf(ohms)) c.branches.push_back({name, a, b, ohms});
  };
  // Positions count from 1 and rows from 0, so p must lie from 1 to rows.size(); 0 would wrap
  // round.
  const Row& row = rows[p - 1];
  if (kind == Kind::kSeries) {
    // n is the number of resistors in the string, counted from the top until the first row without
    // one. A mute row with an empty resistor cell therefore ends the count.
    std::size_t n = 0;
    while (n < rows.size() && !std::isinf(cell(rows[n], "resistor_" + which + "_ohms"))) ++n;
    // Tap 1 is the input and tap n + 1 is ground; those between take node t + 1, because node 2 is
    // already the output. With three resistors, taps 1, 2, 3 and 4 become nodes 1, 3, 4 and 0.
    const auto tap = [&](std::size_t t) {
      return t == 1 ? kIn : t == n + 1 ? kGnd : static_cast<int>(t) + 1;
    };
    // Ground, input and output plus the n - 1 inner taps: three resistors make five nodes,
    // numbered 0 to 4.
    c.nodes = static_cast<int>(n) + 2;
    // Resistor i joins tap i to tap i + 1, so it lies just below position i. The branches are
    // pushed in row order, which lets the tolerance test match them by index across two positions.
    for (std::size_t i = 1; i <= n; ++i)
      add("R", tap(i), tap(i + 1), cell(rows[i - 1], "resistor_" + which + "_ohms"));
    // A wire of 0 ohms from the chosen tap to the output. For position n + 1 the tap is ground, so
    // the output is shorted, which is how a mute comes out as no signal. The tolerance test skips
    // this branch by its name.
    add("wiper", tap(p), kOut, 0.0);
    return c;
  }
  // The branch named "series" comes first when it is present, and the tolerance test looks for
  // that name to tell a shunt control's shared resistor.
  add("series", kIn, kOut, cell(row, "series_" + which + "_ohms"));
  add("shunt", kOut, kGnd, cell(row, "shunt_" + which + "_ohms"));
  return c;
}

// The solver's output for one position with the control's source and load connected. Callers take
// the ratio of two levels, so the size of the drive cancels out; the mute check is the exception
// and compares the level itself with zero.
double level(const nodal::Circuit& c, const Control& k) {
  return nodal::driven_output(c, k.source_ohms, k.load_ohms);
}

// The attenuation of every position but the mute, from the given values.
std::vector<double> attenuations(const Control& k, const std::vector<Row>& rows,
                                 const std::string& which) {
  // Position 1 is the 0 dB reference, solved with the same source and load, so whatever is lost
  // there already does not count as attenuation. An output at half of this level gives 20
  // log10(2), about 6.02 dB.
  const double first = level(position_circuit(k.kind, rows, 1, which), k);
  std::vector<double> a;
  // A muted position has no output and would divide by zero. Skipping it keeps a[i] in step with
  // rows[i] as long as the mute is the last row, and the callers index both together.
  for (std::size_t p = 1; p <= rows.size(); ++p)
    if (rows[p - 1].at("mute") == "false")
      a.push_back(20.0 * std::log10(first / level(position_circuit(k.kind, rows, p, which), k)));
  return a;
}

// The largest distance of a built position from its target, in dB and without sign. It is worked
// out from the printed resistors rather than read from the program's worst_error_db, so two ways
// of picking can be compared independently.
double worst_error(const Control& k, const std::vector<Row>& rows) {
  const std::vector<double> a = attenuations(k, rows, "standard");
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, std::fabs(a[i] - cell(rows[i], "target_db")));
  return worst;
}

// Runs the control with csv output and returns its rows, one for each position. The extra options
// follow the control's own. A failed run is reported but does not stop the test, so the caller may
// then get rows parsed from incomplete output.
std::vector<Row> design_rows(const Control& k, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = k.args;
  args.insert(args.end(), {"--format", "csv"});
  args.insert(args.end(), extra.begin(), extra.end());
  const padcalc_test::ShellRun r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return csv_rows(r.out);
}

// Solves each position twice. The exact values test the design equations against the targets, and
// the standard values test the figures the program reports for the parts to be fitted.
TEST(Stepped, EveryPositionMeasuredAgainFromThePrintedValues) {
  for (const Control& k : kCases) {
    SCOPED_TRACE(k.name);
    const std::vector<Row> rows = design_rows(k);
    const std::vector<double> exact = attenuations(k, rows, "exact");
    const std::vector<double> built = attenuations(k, rows, "standard");
    double worst = 0.0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
      const Row& row = rows[i];
      // Unrounded resistors must land on the target itself, so an error in the built figure can
      // come from the choice of standard values alone.
      EXPECT_NEAR(exact[i], cell(row, "target_db"), 1e-9) << "position " << i + 1;
      EXPECT_NEAR(built[i], cell(row, "built_db"), 1e-9) << "position " << i + 1;
      // The error is signed, built minus target: a position meant for 4 dB that attenuates 4.1 dB
      // has an error of +0.1 dB.
      EXPECT_NEAR(cell(row, "error_db"), built[i] - cell(row, "target_db"), 1e-9);
      worst = std::max(worst, std::fabs(built[i] - cell(row, "target_db")));
      // What the source and the load see, with an open load as a very large one.
      const nodal::Nodal n = nodal::evaluate(position_circuit(k.kind, rows, i + 1, "standard"),
                                             k.source_ohms, k.load_ohms.value_or(1e300));
      // An empty zin_ohms cell reads as infinite. The open load stands as 1e300 ohms in the
      // solver, whose finite answer could not match that, so the comparison is left out.
      if (!std::isinf(cell(row, "zin_ohms"))) {
        EXPECT_NEAR(n.zin_ohms, cell(row, "zin_ohms"), 1e-9 * n.zin_ohms);
      }
      // The small absolute allowance matters where the output impedance is zero, as when a 0 ohm
      // source feeds the output directly; the relative tolerance alone would then be zero too.
      EXPECT_NEAR(n.zout_ohms, cell(row, "zout_ohms"), 1e-9 * n.zout_ohms + 1e-12);
    }
    // The same design is run again as json, because the worst error is a figure for the whole
    // control and is checked against the largest one found over the rows.
    const padcalc_test::ShellRun json = run([&] {
      std::vector<std::string> a = k.args;
      a.insert(a.end(), {"--format", "json"});
      return a;
    }());
    // The search text is 18 characters long, counting its quotes, colon and space, so the number
    // starts at + 18 and strtod stops at the first character after it. The assertion has to come
    // first, since an offset from npos would point outside the output.
    const std::size_t at = json.out.find("\"worst_error_db\": ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::strtod(json.out.c_str() + at + 18, nullptr), worst, 1e-9);
    // Exact equality is meant: a muted output is tied to ground, so the solver must give zero and
    // not merely a small level.
    if (rows.back().at("mute") == "true") {
      EXPECT_EQ(level(position_circuit(k.kind, rows, rows.size(), "standard"), k), 0.0);
    }
  }
}

// Compares the default choice of standard values with plain rounding. The default may tie with
// rounding on the worst error but must not lose to it.
TEST(Stepped, PicksNeverWorseThanNearestRounding) {
  for (const Control& k : kCases) {
    SCOPED_TRACE(k.name);
    const std::vector<Row> best = design_rows(k);
    const std::vector<Row> nearest = design_rows(k, {"--pick", "nearest"});
    // Control does not hold the E series, so it is found by name, with E24 for the cases that give
    // no --series. A new case with another series needs its own branch here, or its values would
    // be checked against E24.
    const padcalc::Series series = k.name == std::string("series E12, open") ? padcalc::Series::kE12
                                   : k.name == std::string("series 100k into 1M from 10k")
                                       ? padcalc::Series::kE96
                                   : k.name == std::string("shunt open") ? padcalc::Series::kE6
                                                                         : padcalc::Series::kE24;
    // --pick nearest rounds every printed exact value to its nearest.
    for (const Row& row : nearest)
      for (const std::string part : {"resistor", "series", "shunt"}) {
        // The kinds print different columns, so a missing one is passed over. The contains test
        // must stand first, before cell, which would report a missing column as a failure.
        if (!row.contains(part + "_exact_ohms") || row.at("mute") == "true") continue;
        const double exact = cell(row, part + "_exact_ohms");
        // An empty exact value means no resistor is fitted, so there is nothing to round.
        if (std::isinf(exact)) continue;
        // The two doubles must be equal without a tolerance: the printed standard value has to
        // read back as the very number nearest_in_series returns for the printed exact one.
        EXPECT_EQ(cell(row, part + "_standard_ohms"), padcalc::nearest_in_series(exact, series))
            << part << " " << exact;
      }
    // Both errors come from the same solver and the same targets, so the difference between them
    // is due to the resistor values.
    const double picked = worst_error(k, best), rounded = worst_error(k, nearest);
    // The slack of 1e-12 dB covers floating-point noise when both ways end up equally good.
    EXPECT_LE(picked, rounded + 1e-12);
    // A strict gain is demanded just where the case is flagged for it, because in other designs
    // rounding alone may already give the best worst error.
    if (k.picks_beat_nearest) {
      EXPECT_LT(picked, rounded);
    }
  }
}

// With every resistor anywhere within the tolerance, each position's attenuation stays in the
// printed range, and its ends are reached.
TEST(Stepped, ToleranceRangeHoldsEveryBuildAndIsReached) {
  // A fixed seed gives the same draws on each run, so a failure can be repeated.
  std::mt19937 rng(20);
  // One control of each kind, each with a load: a series string, a ladder and a shunt control.
  for (std::size_t c : {0u, 3u, 5u}) {
    const Control& k = kCases[c];
    SCOPED_TRACE(k.name);
    const std::vector<Row> rows = design_rows(k, {"--tolerance", "5"});
    // The mute row is left out, since its attenuation is infinite and has no range to check.
    const std::size_t positions = rows.back().at("mute") == "true" ? rows.size() - 1 : rows.size();
    // Builds position 1 and position p afresh, scales their resistors and returns the dB between
    // them. Starting from the printed values on each call keeps one trial's factors from piling up
    // on the next.
    const auto attenuation = [&](std::size_t p, const std::vector<double>& factor) {
      nodal::Circuit first = position_circuit(k.kind, rows, 1, "standard");
      nodal::Circuit here = position_circuit(k.kind, rows, p, "standard");
      // Factors by resistor: a string's resistors are shared by both positions, as is a shunt
      // control's series resistor; a ladder's belong to their position.
      std::size_t f = 0;
      // Position 1 must be scaled first, because shared resistors in the second circuit are copied
      // from it. The factor counter f runs on from one circuit to the other, so resistors that are
      // not shared get factors of their own.
      for (nodal::Circuit* circuit : {&first, &here})
        for (nodal::Branch& b : circuit->branches) {
          // The wiper uses up no factor, so for a string factor[i] belongs to resistor i + 1,
          // which the up and down patterns below depend on.
          if (b.name == "wiper") continue;
          const bool shared =
              k.kind == Kind::kSeries || (k.kind == Kind::kShunt && b.name == "series");
          // The same physical resistor cannot have two values at once. The pointer difference
          // gives the branch's index, and both circuits push their shared branches in the same
          // order, so the same index in the first circuit holds the scaled value.
          if (shared && circuit == &here) {
            b.ohms = first.branches[static_cast<std::size_t>(&b - here.branches.data())].ohms;
            continue;
          }
          // The remainder keeps the index within the vector if a circuit has more resistors than
          // there are factors; such resistors would then vary together.
          b.ohms *= factor[f++ % factor.size()];
        }
      return 20.0 * std::log10(level(first, k) / level(here, k));
    };
    // Starts at position 2, because position 1 is the reference and has no attenuation against
    // itself to spread.
    for (std::size_t p = 2; p <= positions; ++p) {
      const double lo = cell(rows[p - 1], "built_db_min"), hi = cell(rows[p - 1], "built_db_max");
      const double built = cell(rows[p - 1], "built_db");
      EXPECT_LE(lo, built);
      EXPECT_GE(hi, built);
      // The limits start the wrong way round, so the first trial sets both of them.
      double seen_lo = kOpen, seen_hi = -kOpen;
      std::uniform_real_distribution<double> spread(0.95, 1.05);
      for (int trial = 0; trial < 300; ++trial) {
        std::vector<double> factor(64);
        // Even trials draw each resistor evenly from within 5 percent, matching --tolerance 5. Odd
        // trials put each one at either end, which comes closer to the extremes than even draws
        // usually do.
        for (double& x : factor) x = trial % 2 == 0 ? spread(rng) : (rng() % 2 ? 1.05 : 0.95);
        const double a = attenuation(p, factor);
        // No build may leave the printed range by more than rounding noise, so a range printed too
        // narrow fails here.
        EXPECT_GE(a, lo - 1e-9);
        EXPECT_LE(a, hi + 1e-9);
        seen_lo = std::min(seen_lo, a);
        seen_hi = std::max(seen_hi, a);
      }
      // The ends: for a string, all above the tap at one end and all below at the other; for
      // the others every corner of their few resistors.
      if (k.kind == Kind::kSeries) {
        std::vector<double> up(64), down(64);
        for (std::size_t i = 0; i < 64; ++i) {
          // For position 3, i of 0 and 1 are the two resistors above the tap: up makes them 5
          // percent high and those below 5 percent low, which gives the most attenuation. The down
          // pattern is the reverse and gives the least.
          up[i] = i + 1 < p ? 1.05 : 0.95;
          down[i] = i + 1 < p ? 0.95 : 1.05;
        }
        seen_hi = std::max(seen_hi, attenuation(p, up));
        seen_lo = std::min(seen_lo, attenuation(p, down));
      } else {
        // Two positions with a series and a shunt resistor each make at most four factors, so 16
        // corners cover them. Bit b of the corner sets factor b: corner 5, binary 0101, puts
        // factors 0 and 2 at 1.05 and the others at 0.95.
        for (unsigned corner = 0; corner < 16; ++corner) {
          std::vector<double> factor(4);
          for (unsigned b = 0; b < 4; ++b) factor[b] = (corner >> b & 1u) ? 1.05 : 0.95;
          const double a = attenuation(p, factor);
          seen_lo = std::min(seen_lo, a);
          seen_hi = std::max(seen_hi, a);
        }
      }
      // Together with the bounds checked in each trial, this fixes the printed range from both
      // sides: one printed too wide would have an end that no build reaches.
      EXPECT_NEAR(seen_lo, lo, 1e-9) << "position " << p;
      EXPECT_NEAR(seen_hi, hi, 1e-9) << "position " << p;
    }
  }
}

// A spice file's parts as the tests' circuit: gnd the reference, "V... DC 0" a wire.
nodal::Circuit spice_circuit(const std::string& netlist) {
  // The three outer nodes get the numbers the circuit below names as its ports; inner nodes are
  // numbered from 3 in the order they turn up.
  std::map<std::string, int> node{{"gnd", 0}, {"in", 1}, {"out", 2}};
  nodal::Circuit c{3, {}, 1, 0, 2, 0};
  std::istringstream lines(netlist);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    // Lines outside the subcircuit are ignored, so sources or loads that surround it would not be
    // taken for parts of the attenuator.
    if (line.starts_with(".subckt")) inside = true;
    if (line.starts_with(".ends")) inside = false;
    // Resistors and the voltage sources that stand for wires are read; comments and other cards
    // are passed over.
    if (!inside || !(line.starts_with('R') || line.starts_with('V'))) continue;
    std::istringstream words(line);
    std::string name, a, b, value;
    words >> name >> a >> b >> value;
    // A name met for the first time takes the next number and raises the node count with it, so
    // c.nodes stays one above the highest node in use.
    for (const std::string& n : {a, b})
      if (!node.contains(n)) node[n] = c.nodes++;
    // A wire's fourth word is not a number, so it must not reach stod. For a resistor stod reads
    // the leading number and would drop a unit suffix, so this relies on values written as plain
    // ohms.
    c.branches.push_back({name, node[a], node[b], name[0] == 'V' ? 0.0 : std::stod(value)});
  }
  return c;
}

// Takes each setting's netlist from the program's own spice output and solves it, so the wiring of
// the sections switched in and out is tested along with the csv figures.
TEST(Stepped, EverySettingOfASwitchedAttenuatorMeasuredAgain) {
  for (const char* pad : {"T", "PI", "BT"}) {
    SCOPED_TRACE(pad);
    const std::vector<std::string> base = {"--stepped",  "switched",      "--zin", "600",
                                           "--sections", "1,2,4,8,16,32", "--pad", pad};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--format", "csv"});
    const std::vector<Row> rows = csv_rows(run(args).out);
    // Six sections, each in or out, give 2^6 = 64 settings. This is an assertion because the loop
    // below expects one row for each.
    ASSERT_EQ(rows.size(), 64u);
    for (std::size_t s = 1; s <= rows.size(); ++s) {
      const Row& row = rows[s - 1];
      // The sections are weighted in powers of two, so the settings count up in 1 dB steps:
      // setting 6 has a target of 5 dB, made of the 1 dB and 4 dB sections.
      EXPECT_EQ(cell(row, "target_db"), static_cast<double>(s - 1));
      for (const char* values : {"standard", "exact"}) {
        std::vector<std::string> spice = base;
        spice.insert(spice.end(),
                     {"--format", "spice", "--position", std::to_string(s), "--values", values});
        const nodal::Nodal n = nodal::evaluate(spice_circuit(run(spice).out), 600.0, 600.0);
        // Loss is a ratio of powers, hence 10 and not 20: half of the input power reaching the
        // load is about 3.01 dB.
        const double loss = 10.0 * std::log10(n.p_in / n.p_load);
        // The exact netlist is held to the target alone. The row's built_db and zin_ohms describe
        // the standard values, so they are compared with that netlist.
        if (values == std::string("exact")) {
          EXPECT_NEAR(loss, cell(row, "target_db"), 1e-9) << s;
        } else {
          EXPECT_NEAR(loss, cell(row, "built_db"), 1e-9) << s;
          EXPECT_NEAR(n.zin_ohms, cell(row, "zin_ohms"), 1e-9) << s;
        }
      }
    }
  }
}

// A switched attenuator's loss range: every build within it, and its ends reached among the
// corners of the parts (all of them for settings of up to three sections).
TEST(Stepped, SwitchedToleranceRangeHoldsEveryBuildAndIsReached) {
  std::mt19937 rng(32);
  for (const char* pad : {"T", "PI"}) {
    SCOPED_TRACE(pad);
    const std::vector<std::string> base = {
        "--stepped",     "switched", "--zin", "600",         "--sections",
        "1,2,4,8,16,32", "--pad",    pad,     "--tolerance", "5"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--format", "csv"});
    const std::vector<Row> rows = csv_rows(run(args).out);
    ASSERT_EQ(rows.size(), 64u);
    for (std::size_t s = 1; s <= rows.size(); ++s) {
      std::vector<std::string> spice = base;
      // Keeps the first eight words, which end with the pad's name, and so drops --tolerance and
      // its 5. The netlist is asked for without a tolerance, which is applied here instead.
      // Changing the order of base would break this.
      spice.resize(8);
      spice.insert(spice.end(), {"--format", "spice", "--position", std::to_string(s)});
      const nodal::Circuit built = spice_circuit(run(spice).out);
      // Works on a copy of the built circuit and takes one factor for each branch, wires included;
      // a wire stays at 0 ohms whatever its factor.
      const auto loss = [&](const std::vector<double>& factor) {
        nodal::Circuit c = built;
        for (std::size_t i = 0; i < c.branches.size(); ++i) c.branches[i].ohms *= factor[i];
        const nodal::Nodal n = nodal::evaluate(c, 600.0, 600.0);
        return 10.0 * std::log10(n.p_in / n.p_load);
      };
      const double lo = cell(rows[s - 1], "built_db_min"), hi = cell(rows[s - 1], "built_db_max");
      // The resistors, not the wires of the sections switched out.
      std::vector<std::size_t> parts;
      // Counting a wire as a part would double the number of corners without changing the loss.
      for (std::size_t i = 0; i < built.branches.size(); ++i)
        if (built.branches[i].ohms != 0.0) parts.push_back(i);
      double seen_lo = kOpen, seen_hi = -kOpen;
      // Nine resistors are three sections of three and make 512 corners. Beyond that the corners
      // grow too fast, so 300 random builds are tried instead.
      const bool all_corners = parts.size() <= 9;
      // A setting without resistors gives 2^0 = 1 trial with its factors left at 1, so both ends
      // of its range must equal the plain loss.
      const std::size_t trials = all_corners ? std::size_t{1} << parts.size() : 300;
      std::uniform_real_distribution<double> spread(0.95, 1.05);
      for (std::size_t trial = 0; trial < trials; ++trial) {
        std::vector<double> factor(built.branches.size(), 1.0);
        // In a corner trial, bit k of the trial number puts part k at the high end or the low end,
        // so counting through the trials visits each combination once.
        for (std::size_t k = 0; k < parts.size(); ++k)
          factor[parts[k]] = all_corners ? ((trial >> k & 1u) ? 1.05 : 0.95) : spread(rng);
        const double a = loss(factor);
        EXPECT_GE(a, lo - 1e-9) << s;
        EXPECT_LE(a, hi + 1e-9) << s;
        seen_lo = std::min(seen_lo, a);
        seen_hi = std::max(seen_hi, a);
      }
      // Random builds need not come near the ends, so reaching them is demanded just where the
      // corners were tried in full. The larger settings are checked for staying inside.
      if (all_corners) {
        EXPECT_NEAR(seen_lo, lo, 1e-9) << s;
        EXPECT_NEAR(seen_hi, hi, 1e-9) << s;
      }
    }
  }
}

// Checks the printed figures with a second, separate simulator, so a mistake shared by the program
// and the tests' solver would still show.
TEST(Stepped, SpiceRunByNgspiceGivesThePrintedAttenuation) {
  sim_support::ScratchDir dir;
  const Control& k = kCases[2];  // with a load and a source
  const std::vector<Row> rows = design_rows(k);
  // Each call overwrites the same control.cir and reads the result before returning, so the calls
  // must run one after the other.
  const auto out_volts = [&](std::size_t p) {
    std::vector<std::string> args = k.args;
    args.insert(args.end(),
                {"--format", "spice", "--spice-bench", "--position", std::to_string(p)});
    const std::string file = dir.file("control.cir");
    sim_support::write_file(file, run(args).out);
    const sim_support::ToolRun r = sim_support::run_tool(dir, "ngspice -b '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // Leaving off the first letter catches both "Error" and "error" in the output, as a check
    // beside the exit status.
    EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
    return sim_support::printed_vectors(r.out)["v(out)"];
  };
  // Position 1 on the same bench is the reference, so the bench's drive voltage cancels out of the
  // ratio.
  const double first = out_volts(1);
  // The first step below the reference, one in the middle and the last of the 32. The tolerance is
  // 1e-6 dB here, wider than for the tests' own solver, to allow for the simulator's numerical
  // error and the digits it prints.
  for (std::size_t p : {2u, 17u, 32u})
    EXPECT_NEAR(20.0 * std::log10(first / out_volts(p)), cell(rows[p - 1], "built_db"), 1e-6) << p;
}

// The json members, in their order, as Python's own reader finds them.
TEST(Stepped, JsonMembersAsPythonReadsThem) {
  // The top-level names and those of one position are each joined by spaces. Python keeps the
  // members in the order it read them, so a member moved, added or dropped fails the comparison.
  struct Case {
    std::string args, top, position;
  } const kJson[] = {
      {"--stepped series --total 10000 --positions 3 --step 6 --mute --tolerance 1",
       "stepped total_ohms built_total_ohms source_ohms load_ohms series worst_error_db resistors "
       "positions switch wiring wires parts",
       "position target_db built_db error_db zin_ohms zout_ohms mute built_db_min "
       "built_db_max tracking_db"},
      {"--stepped ladder --total 10000 --positions 3 --step 6 --load 47000",
       "stepped total_ohms source_ohms load_ohms series worst_error_db resistors positions switch "
       "wiring wires parts",
       "position target_db built_db error_db zin_ohms zout_ohms mute series_exact_ohms "
       "series_standard_ohms shunt_exact_ohms shunt_standard_ohms"},
      {"--stepped shunt --total 10000 --positions 3 --step 6",
       "stepped total_ohms source_ohms load_ohms series worst_error_db resistors positions switch "
       "wiring wires parts",
       "position target_db built_db error_db zin_ohms zout_ohms mute shunt_exact_ohms "
       "shunt_standard_ohms"},
      {"--stepped switched --zin 600 --sections 1,2 --pad BT",
       "stepped zin_ohms zout_ohms pad series worst_error_db sections settings transitions parts",
       "sections_in target_db built_db error_db zin_ohms zout_ohms"},
  };
  // The names are taken from the last row, which in the --mute case is the muted one. A switched
  // attenuator has no positions member, so its settings are used instead.
  for (const Case& c : kJson) {
    const padcalc_test::ShellRun r = padcalc_test::run_binary(
        c.args +
        " --format json | python3 -c 'import json,sys; d=json.load(sys.stdin); "
        "rows=d.get(\"positions\") or d[\"settings\"]; print(\" \".join(d)); "
        "print(\" \".join(rows[-1])); print(rows[-1].get(\"mute\"), d[\"worst_error_db\"] >= 0)'");
    EXPECT_EQ(r.status, 0) << r.err;
    const bool mute = c.args.find("--mute") != std::string::npos;
    // Three lines are expected: the top names, the row's names, then the mute flag and whether the
    // worst error is at least 0. Settings have no mute member, so Python prints None for them,
    // against True or False for the other kinds.
    EXPECT_EQ(r.out, c.top + "\n" + c.position + "\n" +
                         (mute                                           ? "True"
                          : c.args.find("switched") != std::string::npos ? "None"
                                                                         : "False") +
                         " True\n")
        << c.args;
  }
}

// Each refusal is compared as a whole, so the figures in it are tested too. Position 62 at 2 dB a
// step lies 61 * 2 = 122 dB down, above the limit of 120; and with steps of 0.5, 0.505 and 3,
// position 3 lies just 0.005 dB below position 2, short of the 0.01 needed.
TEST(Stepped, BadInputGetsOneLineAndExit2) {
  struct Case {
    std::vector<std::string> args;
    // Held without the "padcalc: " in front and the newline at the end, which the comparison below
    // adds.
    std::string message;
  } const kBad[] = {
      {{"--stepped", "series", "--total", "10000", "--positions", "1", "--step", "2"},
       "--positions must be from 2 to 100 positions"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "0"},
       "--step must be at least 0.01 dB, not 0"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "-2"},
       "--step must be at least 0.01 dB, not -2"},
      {{"--stepped", "series", "--total", "10000", "--steps", "3,3"},
       "--steps must rise, each figure above the one before, not 3"},
      {{"--stepped", "series", "--total", "10000", "--steps", "1e-300,2"},
       "--steps must rise by at least 0.01 dB a step: position 2 lies less below position 1"},
      {{"--stepped", "ladder", "--total", "10000", "--steps", "0.5,0.505,3"},
       "--steps must rise by at least 0.01 dB a step: position 3 lies less below position 2"},
      {{"--stepped", "ladder", "--total", "10000", "--positions", "4", "--step", "3", "--load",
        "4700"},
       "the ladder cannot reach position 1 (0 dB) into --load 4700 ohms: the load must be at "
       "least 10000 ohms there"},
      {{"--stepped", "switched", "--zin", "600", "--zout", "150", "--sections", "1,2"},
       "--stepped switched works between equal impedances, not from 600 to 150 ohms"},
      {{"--stepped", "spiral", "--total", "10000"},
       "--stepped must be series, ladder, shunt or switched, not \"spiral\""},
      {{"--stepped", "series", "--total", "20000000", "--positions", "4", "--step", "3"},
       "--total must be from 1 to 10000000 ohms"},
      {{"--stepped", "series", "--total", "10000", "--positions", "62", "--step", "2"},
       "position 62 would lie 122 dB down: at most 120 dB"},
      {{"--stepped", "series", "--positions", "4", "--step", "3"},
       "--stepped series needs --total"},
      {{"--stepped", "shunt", "--total", "10000", "--step", "3"},
       "--stepped shunt needs --positions and --step, or --steps"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--zin",
        "600"},
       "--zin goes with --stepped switched"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1", "--load", "600"},
       "--load goes with --stepped series, ladder or shunt"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--loss",
        "6"},
       "--loss goes with pads, not --stepped"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1,2", "--pad", "L"},
       "--stepped switched takes one --pad: T, PI or BT"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1", "--pad", "BT", "--tolerance",
        "1"},
       "--tolerance with --stepped switched takes --pad T or PI"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "0.1"},
       "--sections must be from 0.5 to 60 dB each"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--format",
        "spice", "--position", "5"},
       "--position must be from 1 to 4 here"},
      {{"--zin", "600", "--zout", "600", "--loss", "6", "--mute"}, "--mute goes with --stepped"},
      {{"--zin", "600", "--zout", "600", "--loss", "6", "--match", "0.1"},
       "--match goes with --stepped"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1,2", "--format", "touchstone"},
       "--format touchstone writes one pad, not a stepped attenuator"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3",
        "--no-header"},
       "--no-header goes with --format csv, not text"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--freq",
        "1000"},
       "--freq goes with pads, not --stepped"},
      // Parts no switch resolves, positions no deeper than the one before, no signal at all.
      {{"--stepped", "series", "--total", "1000", "--positions", "61", "--step", "2", "--load",
        "10000"},
       "position 26 (50 dB) needs a part of 0.819 ohms, below --min-part 1 ohm; these steps "
       "reach 48 dB at most (position 25), a series string of 1000 ohms into 10000 ohms 60.0 "
       "dB with a last part of 1 ohm: a larger --total, --stepped ladder or --mute goes deeper"},
      {{"--stepped", "series", "--total", "10000", "--positions", "100", "--step", "1.2"},
       "position 54 (63.6 dB) needs a part of 0.979 ohms, below --min-part 1 ohm; these steps "
       "reach 62.4 dB at most (position 53), a series string of 10000 ohms 80.0 dB with a last "
       "part of 1 ohm: a larger --total, --stepped ladder or --mute goes deeper"},
      {{"--stepped", "ladder", "--total", "600", "--positions", "42", "--step", "2.5", "--pick",
        "nearest"},
       "position 24 (57.5 dB) needs a part of 0.8 ohms, below --min-part 1 ohm; these steps "
       "reach 55 dB at most (position 23), a ladder of 600 ohms 55.6 dB with a last part of 1 "
       "ohm: a larger --total or --mute goes deeper"},
      {{"--stepped", "shunt", "--total", "15.606", "--positions", "34", "--step", "3.012",
        "--series", "E6", "--pick", "nearest"},
       "position 10 (27.108 dB) needs a part of 0.72 ohms, below --min-part 1 ohm; these steps "
       "reach 24.096 dB at most (position 9), a shunt control of 15.606 ohms 24.4 dB with a "
       "last part of 1 ohm: a larger --total or --mute goes deeper"},
      // A part too small for a fine step, in a control no deeper than its kind reaches: the
      // advice is a larger step, not a deeper kind.
      {{"--stepped", "ladder", "--total", "100", "--positions", "4", "--step", "0.01"},
       "position 2 (0.01 dB) needs a part of 0.115 ohms, below --min-part 1 ohm, for a step this "
       "fine (a ladder of 100 ohms reaches 40.0 dB with a last part of 1 ohm): a larger step or a "
       "smaller --min-part"},
      {{"--stepped", "series", "--total", "100", "--positions", "4", "--step", "0.01"},
       "position 2 (0.01 dB) needs a part of 0.115 ohms, below --min-part 1 ohm, for a step this "
       "fine (a series string of 100 ohms reaches 40.0 dB with a last part of 1 ohm): a larger "
       "step or a smaller --min-part"},
      {{"--stepped", "ladder", "--total", "100", "--positions", "3", "--step", "3", "--min-part",
        "1000"},
       "position 1 (0 dB) needs a part of 100 ohms, below --min-part 1000 ohms: a larger --total "
       "or a smaller --min-part"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--min-part",
        "0.001"},
       "--min-part must be from 0.01 to 1000 ohms"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1", "--min-part", "1"},
       "--min-part goes with --stepped series, ladder or shunt"},
      {{"--stepped", "ladder", "--total", "10000", "--positions", "60", "--step", "0.01",
        "--series", "E6"},
       "position 7 (0.06 dB) built from E6 values would attenuate 0.059 dB, no more than position "
       "6 (0.059 dB): a finer --series or a larger step"},
      {{"--stepped", "switched", "--zin", "1", "--sections", "60", "--pick", "nearest"},
       "setting 2 (sections in 1) built from E24 values passes no signal: a part across the line "
       "rounds to 0 ohms"},
      // The parts list's channels and the powers' source, each with its own kind.
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--channels",
        "1.5"},
       "--channels needs a whole number, not 1.5"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--channels",
        "17"},
       "--channels must be from 1 to 16 channels"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--level",
        "10"},
       "--level goes with --stepped switched"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1", "--source-volts", "1"},
       "--source-volts goes with --stepped series, ladder or shunt"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1", "--pad", "BT", "--match",
        "0.1"},
       "--match with --stepped switched takes --pad T or PI"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--match",
        "0.1", "--format", "svg"},
       "--match goes with --format text, csv or json, not svg"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1", "--combine"},
       "--combine goes with --stepped series, ladder or shunt"},
      // Steps too fine, cascades too deep, positions out of range, decimals as meant.
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "1e-300"},
       "--step must be at least 0.01 dB, not 1e-300"},
      {{"--stepped", "switched", "--zin", "10000", "--sections", "60,60,60,60,60,60,60,60,60,60"},
       "--sections add up to 600 dB: at most 200 dB"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "3", "--format",
        "spice", "--position", "0"},
       "--position must be from 1 to 4 here"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1,2", "--format", "spice",
        "--position", "2.5"},
       "--position must be from 1 to 4 here"},
      // A smallest part above the whole string: the kind reaches nothing, not -20 dB.
      {{"--stepped", "series", "--total", "10", "--positions", "3", "--step", "1", "--min-part",
        "100"},
       "position 2 (1 dB) needs a part of 1.09 ohms, below --min-part 100 ohms; these steps "
       "reach 0 dB at most (position 1), a series string of 10 ohms 0.0 dB with a last part of "
       "100 ohms: a larger --total, --stepped ladder or --mute goes deeper"},
      {{"--stepped", "series", "--total", "10000", "--positions", "4", "--step", "42.9"},
       "position 4 would lie 128.7 dB down: at most 120 dB"},
  };
  for (const Case& c : kBad) {
    const padcalc_test::ShellRun r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, "padcalc: " + c.message + "\n");
    // A refusal must leave standard output empty, so a program reading it gets no partial result.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace

namespace {

// The schematic is well-formed XML that a renderer draws, with every built value labelled.
TEST(Stepped, SvgReadByXmllintAndRsvgConvertWithEveryValue) {
  // One scratch directory serves the whole test, and each control overwrites the files of the one
  // before.
  sim_support::ScratchDir dir;
  for (const Control& k : kCases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"--format", "svg"});
    const std::string svg = run(args).out;
    const std::string file = dir.file("control.svg"), png = dir.file("control.png");
    sim_support::write_file(file, svg);
    // With --noout xmllint parses the file and prints no copy of it, so the exit status tells
    // whether the XML is well formed.
    EXPECT_EQ(sim_support::run_tool(dir, "xmllint --noout '" + file + "'").status, 0);
    EXPECT_EQ(sim_support::run_tool(dir, "rsvg-convert -o '" + png + "' '" + file + "'").status, 0);
    // The drawing and the csv come from two runs of the same design, so the csv supplies the
    // values that the drawing's labels must show.
    const std::vector<Row> rows = design_rows(k);
    for (std::size_t p = 1; p <= rows.size(); ++p)
      for (const std::string part : {"resistor", "shunt"}) {
        // A string has resistor columns, while the ladder and shunt kinds have shunt columns;
        // whichever the control lacks is skipped. A ladder's series resistors are not looked up
        // here.
        if (!rows[p - 1].contains(part + "_standard_ohms")) continue;
        const double ohms = cell(rows[p - 1], part + "_standard_ohms");
        // An open position has no part to label, and a value of 0 ohms is not looked for either.
        if (std::isinf(ohms) || ohms == 0.0) continue;
        // A string's resistors are labelled R and a shunt resistor RP, each with its position's
        // number: R3 or RP3 for position 3.
        const std::string name = (part == "resistor" ? "R" : "RP") + std::to_string(p);
        // The angle brackets tie the match to a complete piece of text, so R1 is not found inside
        // RP1 and a label with anything after the ohm sign does not count.
        EXPECT_NE(svg.find(">" + name + " " + padcalc::plain_number(ohms) + " \u03a9<"),
                  std::string::npos)
            << name;
      }
  }
  const std::string svg = run({"--stepped", "switched", "--zin", "600", "--sections",
                               "1,2,4,8,16,32", "--pad", "PI", "--format", "svg"})
                              .out;
  const std::string file = dir.file("switched.svg");
  sim_support::write_file(file, svg);
  EXPECT_EQ(sim_support::run_tool(dir, "xmllint --noout '" + file + "'").status, 0);
  // Section i attenuates 1 << i dB, which gives the 1, 2, 4, 8, 16 and 32 of the command line
  // while the label counts from 1: the third section reads "no. 3, 4 dB".
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(svg.find("PI pad, unbalanced: no. " + std::to_string(i + 1) + ", " +
                       std::to_string(1 << i) + " dB<"),
              std::string::npos)
        << i;
}

}  // namespace

namespace {

// The man page names every csv column and json member of the stepped attenuators, whole.
TEST(Stepped, ManPageNamesEveryColumnAndMember) {
  // The page is rendered to text as a reader would see it, at a fixed width and locale so the
  // result does not depend on the machine's settings. PADCALC_MAN_DIR has to be defined by the
  // build.
  const padcalc_test::ShellRun page =
      padcalc_test::run_shell("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l '" +
                              std::string(PADCALC_MAN_DIR) + "/padcalc.1'");
  ASSERT_EQ(page.status, 0) << page.err;
  // Finds a name as a whole word. A plain search would accept "position" inside "positions" and so
  // miss a column that the page leaves out.
  const auto whole = [&](const std::string& name) {
    const auto word = [](char c) {
      // The cast is needed because isalnum is undefined for negative values, and a char from the
      // page's UTF-8 text can be negative.
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (std::size_t at = page.out.find(name); at != std::string::npos;
         at = page.out.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      // The tests for the start and end of the page come first, so no character outside the text
      // is read. If either neighbour belongs to a longer word, the search goes on from the next
      // character.
      if ((at == 0 || !word(page.out[at - 1])) && (end == page.out.size() || !word(page.out[end])))
        return true;
    }
    return false;
  };
  // The first entry carries --mute in the same string, which works because run_binary takes one
  // command line and not a list of words.
  for (const char* kind : {"series --mute", "ladder", "shunt"}) {
    const std::string base = std::string("--stepped ") + kind +
                             " --total 10000 --positions 3 --step 6 --tolerance 1 --format ";
    // The column names are read from the program's header line, so a new column fails here until
    // the man page names it.
    const std::string csv = padcalc_test::run_binary(base + "csv").out;
    std::istringstream header(csv.substr(0, csv.find('\n')));
    for (std::string column; std::getline(header, column, ',');)
      EXPECT_TRUE(whole(column)) << column;
    const std::string json = padcalc_test::run_binary(base + "json").out;
    // A closing quote followed by a colon and a space marks a member's name; string values are not
    // followed by a colon, so they are not picked up.
    for (std::size_t end = json.find("\": "); end != std::string::npos;
         end = json.find("\": ", end + 1)) {
      // Searching back from end - 1 skips the closing quote and finds the opening one. In "mute":
      // the quotes are at 0 and 5, so the name starts at 1 and is 5 - 0 - 1 = 4 characters long.
      const std::string name =
          json.substr(json.rfind('"', end - 1) + 1, end - json.rfind('"', end - 1) - 1);
      EXPECT_TRUE(whole(name)) << name;
    }
  }
  // The switched kind prints columns of its own, such as sections_in, which the loop above does
  // not reach.
  const std::string switched =
      padcalc_test::run_binary("--stepped switched --zin 600 --sections 1 --format csv").out;
  std::istringstream header(switched.substr(0, switched.find('\n')));
  for (std::string column; std::getline(header, column, ',');) EXPECT_TRUE(whole(column)) << column;
}

}  // namespace
