// Stepped attenuators built as printed: every design of every kind and pick rebuilt by the
// tests' own nodal solver from its printed values gives the printed figures, each position
// deeper than the one before; the picks on random designs against every combination of the
// values' series neighbours; deep cascades; the decimals of the labels; the built total.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "nodal.h"
#include "nodal_driven.h"
#include "padcalc/core/series.h"
#include "padcalc/text/numbers.h"
#include "sim_support.h"
#include "stepped_support.h"

namespace {

using stepped_test::cell;
using stepped_test::csv_rows;
using stepped_test::kOpen;
using stepped_test::Row;
using stepped_test::run;

enum class Kind { kSeries, kLadder, kShunt, kSwitched };

struct Design {
  const char* name;
  Kind kind;
  std::vector<std::string> args;
};

// The number after an option in the arguments, if it is there.
std::optional<double> option_value(const std::vector<std::string>& args, const std::string& name) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) return std::stod(args[i + 1]);
  return std::nullopt;
}

std::string option_text(const std::vector<std::string>& args, const std::string& name,
                        const std::string& otherwise) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) return args[i + 1];
  return otherwise;
}

padcalc::Series series_of(const std::vector<std::string>& args) {
  return *padcalc::series_from_name(option_text(args, "--series", "E24"));
}

// --- Volume controls, as the tests see them ---

// A control's values in one list: a string's R1 to Rn from the input down; a ladder's series
// and shunt of each position in turn; a shunt control's R1, then each position's shunt (open:
// none). Position p's circuit: node 0 ground, 1 the input, 2 the output, a string's taps after.
nodal::Circuit circuit_at(Kind kind, const std::vector<double>& values, std::size_t p) {
  nodal::Circuit c{3, {}, 1, 0, 2, 0};
  const auto add = [&](int a, int b, double ohms) {
    if (!std::isinf(ohms)) c.branches.push_back({"R", a, b, ohms});
  };
  if (kind == Kind::kSeries) {
    const std::size_t n = values.size();
    const auto tap = [&](std::size_t t) {  // tap 1 the input, tap n+1 ground
      return t == 1 ? 1 : t == n + 1 ? 0 : static_cast<int>(t) + 1;
    };
    c.nodes = static_cast<int>(n) + 2;
    for (std::size_t i = 1; i <= n; ++i) add(tap(i), tap(i + 1), values[i - 1]);
    add(tap(p), 2, 0.0);  // the wiper
  } else if (kind == Kind::kLadder) {
    add(1, 2, values[2 * (p - 1)]);
    add(2, 0, values[2 * (p - 1) + 1]);
  } else {
    add(1, 2, values[0]);
    add(2, 0, values[p]);
  }
  return c;
}

struct Miss {
  double worst_db = 0.0;
};

// The attenuation of every position from 2 to `positions` against its target.
Miss control_miss(Kind kind, const std::vector<double>& values, const std::vector<double>& targets,
                  double source_ohms, std::optional<double> load_ohms) {
  const double first = nodal::driven_output(circuit_at(kind, values, 1), source_ohms, load_ohms);
  Miss m;
  for (std::size_t p = 2; p <= targets.size(); ++p) {
    const double level = nodal::driven_output(circuit_at(kind, values, p), source_ohms, load_ohms);
    m.worst_db = std::max(m.worst_db, std::fabs(20.0 * std::log10(first / level) - targets[p - 1]));
  }
  return m;
}

// The printed values ("exact" or "standard") of every position, the mute's included.
std::vector<double> control_values(Kind kind, const std::vector<Row>& rows,
                                   const std::string& which) {
  std::vector<double> v;
  for (const Row& row : rows) {
    if (kind == Kind::kSeries) {
      const double r = cell(row, "resistor_" + which + "_ohms");
      if (!std::isinf(r)) v.push_back(r);
    } else if (kind == Kind::kLadder) {
      v.push_back(cell(row, "series_" + which + "_ohms"));
      v.push_back(cell(row, "shunt_" + which + "_ohms"));
    } else {
      if (v.empty()) v.push_back(cell(row, "series_" + which + "_ohms"));
      v.push_back(cell(row, "shunt_" + which + "_ohms"));
    }
  }
  return v;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Every position rebuilt from its printed standard values: the attenuation, its error, Z(in)
// and Z(out) as printed, each position deeper than the one before, every part a wire or at
// least the smallest part allowed, and the mute silent.
void check_control(Kind kind, const std::vector<std::string>& args) {
  const padcalc_test::ShellRun r = run(with(args, {"--format", "csv"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Row> rows = csv_rows(r.out);
  const std::vector<double> values = control_values(kind, rows, "standard");
  const std::vector<double> exact = control_values(kind, rows, "exact");
  const double source_ohms = option_value(args, "--source").value_or(0.0);
  const std::optional<double> load_ohms = option_value(args, "--load");
  const double min_part_ohms = option_value(args, "--min-part").value_or(1.0);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k] == 0.0 || std::isinf(values[k])) {
      EXPECT_EQ(values[k], exact[k]) << "part " << k;  // a wire or no part where it is meant
    } else {
      EXPECT_GE(values[k], min_part_ohms) << "part " << k;
    }
  }
  const double first = nodal::driven_output(circuit_at(kind, values, 1), source_ohms, load_ohms);
  double before_db = -kOpen;
  for (std::size_t p = 1; p <= rows.size(); ++p) {
    const Row& row = rows[p - 1];
    const nodal::Circuit c = circuit_at(kind, values, p);
    const double level = nodal::driven_output(c, source_ohms, load_ohms);
    if (row.at("mute") == "true") {
      EXPECT_EQ(p, rows.size());
      EXPECT_EQ(level, 0.0);
      continue;
    }
    const double built_db = 20.0 * std::log10(first / level);
    EXPECT_NEAR(cell(row, "built_db"), built_db, 1e-9) << "position " << p;
    EXPECT_NEAR(cell(row, "error_db"), built_db - cell(row, "target_db"), 1e-9) << p;
    EXPECT_GT(built_db, before_db) << "position " << p;
    before_db = built_db;
    const nodal::Nodal n = nodal::evaluate(c, source_ohms, load_ohms.value_or(1e300));
    EXPECT_NEAR(cell(row, "zout_ohms"), n.zout_ohms, 1e-9 * n.zout_ohms + 1e-12) << p;
    // Z(in) is open only where nothing behind the input draws a current.
    if (std::isinf(cell(row, "zin_ohms"))) {
      EXPECT_TRUE(!load_ohms && kind == Kind::kShunt && p == 1) << p;
    } else {
      EXPECT_NEAR(cell(row, "zin_ohms"), n.zin_ohms, 1e-9 * n.zin_ohms) << p;
    }
  }
}

// --- Switched attenuators ---

// Every array of numbers after "key": in a json text, in order.
std::vector<std::vector<double>> json_arrays(const std::string& json, const std::string& key) {
  std::vector<std::vector<double>> out;
  const std::string start = "\"" + key + "\": [";
  for (std::size_t at = json.find(start); at != std::string::npos; at = json.find(start, at + 1)) {
    std::vector<double> v;
    std::size_t i = at + start.size();
    while (json[i] != ']') {
      while (json[i] == ' ' || json[i] == ',' || json[i] == '\n') ++i;
      if (json[i] == ']') break;
      std::size_t used = 0;
      v.push_back(std::stod(json.substr(i), &used));
      i += used;
    }
    out.push_back(v);
  }
  return out;
}

// A two-port's chain matrix, V1 = a V2 + b I2 and I1 = c V2 + d I2, in long double.
struct Chain {
  long double a = 1, b = 0, c = 0, d = 1;
};

Chain times(const Chain& x, const Chain& y) {
  return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
          x.c * y.b + x.d * y.d};
}

// A section as drawn (node 0 the common line, 1 the input, 2 the output, 3 a T's middle).
nodal::Circuit section_circuit(const std::string& pad, const std::vector<double>& r) {
  if (pad == "T")
    return {4, {{"R1", 1, 3, r[0]}, {"R2", 3, 2, r[1]}, {"R3", 3, 0, r[2]}}, 1, 0, 2, 0};
  if (pad == "PI")
    return {3, {{"R1", 1, 0, r[0]}, {"R3", 1, 2, r[2]}, {"R2", 2, 0, r[1]}}, 1, 0, 2, 0};
  return nodal::bridged_pad(false, {r[0], r[1], r[2], r[3]});
}

// Its chain matrix from the ratios into two loads: V1/V2 = a + b/R and I1/I2 = c R + d.
Chain section_chain(const std::string& pad, const std::vector<double>& r, double z_ohms) {
  const nodal::Circuit c = section_circuit(pad, r);
  const nodal::Nodal one = nodal::evaluate(c, z_ohms, z_ohms);
  const nodal::Nodal two = nodal::evaluate(c, z_ohms, 2.0 * z_ohms);
  const long double v1 = one.v_in / one.v_load, v2 = two.v_in / two.v_load;
  const long double i1 = 1.0L / one.i_load, i2 = 1.0L / two.i_load;
  Chain m;
  m.b = (v1 - v2) * 2.0L * z_ohms;
  m.a = v1 - m.b / z_ohms;
  m.c = (i2 - i1) / z_ohms;
  m.d = i1 - m.c * z_ohms;
  return m;
}

struct Setting {
  double loss_db, zin_ohms;
};

// Setting s (from 0: its bits the sections in) of the cascade between z on both sides.
Setting cascade_setting(const std::vector<Chain>& sections, std::size_t s, double z_ohms) {
  Chain m;
  for (std::size_t i = 0; i < sections.size(); ++i)
    if ((s >> i & 1u) != 0) m = times(m, sections[i]);
  const long double z = z_ohms;
  return {static_cast<double>(10.0L * std::log10((m.a + m.b / z) * (m.c * z + m.d))),
          static_cast<double>((m.a * z + m.b) / (m.c * z + m.d))};
}

struct Cascade {
  std::string pad;
  double z_ohms;
  std::vector<std::vector<double>> exact, standard;
  std::vector<Row> rows;
};

Cascade cascade_of(const std::vector<std::string>& args) {
  Cascade c;
  c.pad = option_text(args, "--pad", "T");
  c.z_ohms = *option_value(args, "--zin");
  const padcalc_test::ShellRun json = run(with(args, {"--format", "json"}));
  EXPECT_EQ(json.status, 0) << json.err;
  c.exact = json_arrays(json.out, "exact_ohms");
  c.standard = json_arrays(json.out, "standard_ohms");
  c.rows = csv_rows(run(with(args, {"--format", "csv"})).out);
  return c;
}

// The worst setting's miss of a cascade of these values.
double cascade_worst(const Cascade& c, const std::vector<std::vector<double>>& values) {
  std::vector<Chain> chains;
  for (const auto& v : values) chains.push_back(section_chain(c.pad, v, c.z_ohms));
  double worst = 0.0;
  for (std::size_t s = 0; s < c.rows.size(); ++s)
    worst = std::max(worst, std::fabs(cascade_setting(chains, s, c.z_ohms).loss_db -
                                      cell(c.rows[s], "target_db")));
  return worst;
}

// Every setting rebuilt from the printed standard values, within tolerance_db of the printed
// loss (the tests' chain of each section's own two-port, in long double).
void check_cascade(const std::vector<std::string>& args, double tolerance_db) {
  const Cascade c = cascade_of(args);
  std::vector<Chain> chains;
  for (const auto& v : c.standard) chains.push_back(section_chain(c.pad, v, c.z_ohms));
  ASSERT_EQ(c.rows.size(), std::size_t{1} << chains.size());
  for (std::size_t s = 0; s < c.rows.size(); ++s) {
    const Setting built = cascade_setting(chains, s, c.z_ohms);
    EXPECT_NEAR(cell(c.rows[s], "built_db"), built.loss_db, tolerance_db) << "setting " << s + 1;
    EXPECT_NEAR(cell(c.rows[s], "error_db"), built.loss_db - cell(c.rows[s], "target_db"),
                tolerance_db)
        << s + 1;
    EXPECT_NEAR(cell(c.rows[s], "zin_ohms"), built.zin_ohms, 1e-9 * built.zin_ohms) << s + 1;
  }
}

const Design kDesigns[] = {
    {"series E12, the string of 7 that rounding alone misses by 0.486 dB",
     Kind::kSeries,
     {"--stepped", "series", "--total", "13475.17", "--positions", "7", "--step", "3.14",
      "--series", "E12"}},
    {"series 24 into 47k, mute",
     Kind::kSeries,
     {"--stepped", "series", "--total", "10000", "--positions", "24", "--step", "2", "--load",
      "47000", "--mute"}},
    {"series 40 in E6, beyond the proven search",
     Kind::kSeries,
     {"--stepped", "series", "--total", "100000", "--positions", "40", "--step", "1", "--series",
      "E6", "--source", "600"}},
    {"series nearest, --min-part 10",
     Kind::kSeries,
     {"--stepped", "series", "--total", "50000", "--positions", "20", "--step", "3", "--pick",
      "nearest", "--min-part", "10", "--load", "100000"}},
    {"ladder 600 to 55 dB, nearest",
     Kind::kLadder,
     {"--stepped", "ladder", "--total", "600", "--positions", "23", "--step", "2.5", "--pick",
      "nearest"}},
    {"ladder into 100k from 600, mute",
     Kind::kLadder,
     {"--stepped", "ladder", "--total", "10000", "--positions", "41", "--step", "1.5", "--load",
      "100000", "--source", "600", "--mute"}},
    {"shunt E6",
     Kind::kShunt,
     {"--stepped", "shunt", "--total", "15.606", "--positions", "9", "--step", "3.012", "--series",
      "E6"}},
    {"shunt into 47k, steps, mute, nearest",
     Kind::kShunt,
     {"--stepped", "shunt", "--total", "22000", "--steps", "1,2,4,8,16,32,64", "--load", "47000",
      "--mute", "--pick", "nearest"}},
};

TEST(SteppedBuilt, EveryControlOfEveryKindAndPickRebuiltGivesItsFigures) {
  for (const Design& d : kDesigns) {
    SCOPED_TRACE(d.name);
    check_control(d.kind, d.args);
  }
}

// Z(in) and Z(out) of every position are the sums and parallels of its printed parts and the
// load, rounded once: 10000 and 47000 in series print as 57000, never 57000.00000000001. The
// tests' own figures in quadruple precision; an open part or load is none.
TEST(SteppedBuilt, ImpedancesAreTheirPartsAddedUp) {
  using Ohms = __float128;
  struct Arm {
    Ohms ohms = 0;
    bool open = false;
  };
  const auto parallel = [](Arm a, Arm b) -> Arm {
    if (a.open) return b;
    if (b.open) return a;
    return {a.ohms * b.ohms / (a.ohms + b.ohms), false};
  };
  const auto arm = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
    Arm total;
    for (std::size_t k = from; k < to; ++k) {
      total.open = total.open || std::isinf(v[k]);
      if (!std::isinf(v[k])) total.ohms += v[k];
    }
    return total;
  };
  for (const Design& d : kDesigns) {
    SCOPED_TRACE(d.name);
    const padcalc_test::ShellRun r = run(with(d.args, {"--format", "csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Row> rows = csv_rows(r.out);
    const std::vector<double> v = control_values(d.kind, rows, "standard");
    const Ohms source = option_value(d.args, "--source").value_or(0.0);
    const std::optional<double> load_ohms = option_value(d.args, "--load");
    const Arm load{load_ohms.value_or(0.0), !load_ohms};
    for (std::size_t p = 1; p <= rows.size(); ++p) {
      if (rows[p - 1].at("mute") == "true") continue;  // silent, no figures
      // The parts above the output and below it.
      const std::size_t at = d.kind == Kind::kSeries   ? p - 1
                             : d.kind == Kind::kLadder ? 2 * (p - 1)
                                                       : 0;
      const Arm upper = d.kind == Kind::kSeries ? arm(v, 0, at) : arm(v, at, at + 1);
      const Arm lower = d.kind == Kind::kSeries   ? arm(v, at, v.size())
                        : d.kind == Kind::kLadder ? arm(v, at + 1, at + 2)
                                                  : arm(v, p, p + 1);
      const Arm below = parallel(lower, load);
      if (!below.open) {
        EXPECT_EQ(cell(rows[p - 1], "zin_ohms"), static_cast<double>(upper.ohms + below.ohms)) << p;
      }
      // Z(out) looks back into the control, the load not part of it.
      const Arm back = parallel({upper.ohms + source, false}, lower);
      EXPECT_EQ(cell(rows[p - 1], "zout_ohms"), static_cast<double>(back.ohms)) << p;
    }
  }
}

TEST(SteppedBuilt, EverySettingOfEveryCascadeRebuiltGivesItsFigures) {
  struct Case {
    std::vector<std::string> args;
    double tolerance_db;
  } const kCascades[] = {
      {{"--stepped", "switched", "--zin", "150", "--sections", "0.5,1,2,4,8", "--pad", "T",
        "--series", "E12"},
       1e-9},
      {{"--stepped", "switched", "--zin", "150", "--sections", "0.5,1,2,4,8", "--pad", "T",
        "--series", "E12", "--pick", "nearest"},
       1e-9},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1,2,4,8,16,32", "--pad", "BT"},
       1e-9},
      // As deep as a cascade goes: exact to well within 0.001 dB.
      {{"--stepped", "switched", "--zin", "10000", "--sections", "60,60,60,20"}, 1e-6},
      {{"--stepped", "switched", "--zin", "50", "--sections", "0.5,1.5,3,6,12,24,48,60,45", "--pad",
        "PI", "--series", "E96"},
       1e-6},
      // A BT cascade as deep: solved as the chain of its sections, exact too.
      {{"--stepped", "switched", "--zin", "50", "--sections", "40,40,40,40,39.5", "--pad", "BT"},
       1e-9},
      {{"--stepped", "switched", "--zin", "10000", "--sections", "60,60,60,20", "--pad", "BT",
        "--series", "E96"},
       1e-9},
  };
  for (const Case& c : kCascades) {
    SCOPED_TRACE(c.args[4]);
    check_cascade(c.args, c.tolerance_db);
  }
}

// The series neighbours a value may take: a wire or no part stays as it is, and no value
// below the smallest part allowed.
std::vector<double> neighbours(double exact_ohms, padcalc::Series series, double min_part_ohms) {
  if (exact_ohms == 0.0 || std::isinf(exact_ohms)) return {exact_ohms};
  const padcalc::Neighbours n = padcalc::series_neighbours(exact_ohms, series);
  if (n.lower < min_part_ohms) return {n.upper};
  if (n.lower == n.upper) return {n.lower};
  return {n.lower, n.upper};
}

double nearest(double exact_ohms, padcalc::Series series, double min_part_ohms) {
  const std::vector<double> n = neighbours(exact_ohms, series, min_part_ohms);
  return n.size() == 1 ? n[0] : padcalc::nearest_in_series(exact_ohms, series);
}

// The least worst miss of every combination of the values' neighbours.
double least_of_all(const std::vector<std::vector<double>>& choices,
                    const std::function<double(const std::vector<double>&)>& worst) {
  std::vector<double> v(choices.size());
  double least = kOpen;
  const std::function<void(std::size_t)> walk = [&](std::size_t i) {
    if (i == choices.size()) {
      least = std::min(least, worst(v));
      return;
    }
    for (double c : choices[i]) {
      v[i] = c;
      walk(i + 1);
    }
  };
  walk(0);
  return least;
}

std::string number(double v, int decimals) {
  return padcalc::plain_number(std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals));
}

// Random controls of a few positions: their picks miss no more than nearest rounding and, for
// every kind, no more than the best of all combinations of neighbours.
TEST(SteppedBuilt, ControlPicksAgainstEveryCombinationOnRandomDesigns) {
  std::mt19937 rng(26);
  const char* const kSeries[] = {"E6", "E12", "E24", "E48", "E96"};
  const Kind kKinds[] = {Kind::kSeries, Kind::kLadder, Kind::kShunt};
  const char* const kKindNames[] = {"series", "ladder", "shunt"};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (std::size_t k = 0; k < 3; ++k) {
    int designed = 0;
    for (int trial = 0; trial < 12; ++trial) {
      const double total_ohms = std::pow(10.0, 3.0 + 2.0 * unit(rng));
      const std::size_t positions = 3 + rng() % (kKinds[k] == Kind::kLadder ? 2 : 8);
      std::vector<std::string> args = {"--stepped",   kKindNames[k],
                                       "--total",     number(total_ohms, 2),
                                       "--positions", std::to_string(positions),
                                       "--step",      number(1.0 + 5.0 * unit(rng), 2),
                                       "--series",    kSeries[rng() % 5]};
      if (unit(rng) < 0.5)
        args = with(args, {"--load", number(3.0 * total_ohms * (1.0 + unit(rng)), 0)});
      if (unit(rng) < 0.4) args = with(args, {"--source", number(1000.0 * unit(rng), 0)});
      const padcalc_test::ShellRun r = run(with(args, {"--format", "csv"}));
      if (r.status != 0) continue;
      ++designed;
      SCOPED_TRACE(padcalc::plain_number(static_cast<double>(trial)) + ": " + args[3] + " " +
                   args[5] + " " + args[7] + " " + args[9]);
      const std::vector<Row> rows = csv_rows(r.out);
      std::vector<double> targets;
      for (const Row& row : rows) targets.push_back(cell(row, "target_db"));
      const double source_ohms = option_value(args, "--source").value_or(0.0);
      const std::optional<double> load_ohms = option_value(args, "--load");
      const auto worst = [&](const std::vector<double>& values) {
        return control_miss(kKinds[k], values, targets, source_ohms, load_ohms).worst_db;
      };
      const padcalc::Series series = series_of(args);
      const std::vector<double> exact = control_values(kKinds[k], rows, "exact");
      std::vector<std::vector<double>> choices;
      std::vector<double> rounded;
      for (double e : exact) {
        choices.push_back(neighbours(e, series, 1.0));
        rounded.push_back(nearest(e, series, 1.0));
      }
      const double picked = worst(control_values(kKinds[k], rows, "standard"));
      EXPECT_LE(picked, worst(rounded) + 1e-12);
      EXPECT_NEAR(picked, least_of_all(choices, worst), 1e-12);
    }
    EXPECT_GE(designed, 6) << kKindNames[k];
  }
}

// Cascades of two and three sections, random ones and one that a pick changing one section at
// a time leaves at nearest rounding's 0.147 dB (0.065 dB exists): the picks miss no more than
// nearest rounding, and as little as the best of all combinations of neighbours.
TEST(SteppedBuilt, CascadePicksAgainstEveryCombinationOnRandomDesigns) {
  std::mt19937 rng(27);
  const char* const kSeries[] = {"E6", "E12", "E24", "E96"};
  const char* const kPads[] = {"T", "PI", "BT"};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<std::string>> designs = {{"--stepped", "switched", "--zin", "600",
                                                    "--sections", "1,2,4", "--pad", "PI",
                                                    "--series", "E12"}};
  for (int trial = 0; trial < 12; ++trial) {
    std::string sections =
        number(0.5 + 10.0 * unit(rng), 1) + "," + number(2.0 + 30.0 * unit(rng), 1);
    if (trial % 2 == 1) sections += "," + number(1.0 + 20.0 * unit(rng), 1);
    designs.push_back({"--stepped", "switched", "--zin",
                       number(std::pow(10.0, 1.5 + 2.0 * unit(rng)), 0), "--sections", sections,
                       "--pad", kPads[trial % 3], "--series", kSeries[rng() % 4]});
  }
  for (const std::vector<std::string>& args : designs) {
    SCOPED_TRACE(args[3] + " " + args[5] + " " + args[7] + " " + args[9]);
    const Cascade c = cascade_of(args);
    const padcalc::Series series = series_of(args);
    std::vector<std::vector<double>> choices, rounded = c.exact;
    for (std::size_t i = 0; i < c.exact.size(); ++i)
      for (std::size_t k = 0; k < c.exact[i].size(); ++k) {
        choices.push_back(neighbours(c.exact[i][k], series, 0.0));
        rounded[i][k] = padcalc::nearest_in_series(c.exact[i][k], series);
      }
    const auto worst = [&](const std::vector<double>& flat) {
      std::vector<std::vector<double>> values = c.exact;
      std::size_t at = 0;
      for (auto& v : values)
        for (double& x : v) x = flat[at++];
      return cascade_worst(c, values);
    };
    const double picked = cascade_worst(c, c.standard);
    EXPECT_LE(picked, cascade_worst(c, rounded) + 1e-12);
    EXPECT_NEAR(picked, least_of_all(choices, worst), 1e-9);
  }
}

// Labels, headers and messages carry the decimal meant: 3 x 1.2 dB is 3.6 dB.
TEST(SteppedBuilt, LabelsCarryTheDecimalMeant) {
  struct Case {
    std::vector<std::string> args;
    std::string wanted;
  } const kLabels[] = {
      {{"--stepped", "series", "--total", "10000", "--positions", "5", "--step", "1.2", "--format",
        "csv"},
       "\n4,false,3.6,"},
      {{"--stepped", "series", "--total", "10000", "--positions", "5", "--step", "1.2", "--format",
        "spice", "--position", "4"},
       "* position 4 of 5: 3.6 dB below position 1\n"},
      {{"--stepped", "ladder", "--total", "10000", "--positions", "5", "--step", "1.2", "--format",
        "svg"},
       ">4: 3.6 dB<"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1.2,2.4", "--format", "csv"},
       "\n4,1+2,3.6,"},
      {{"--stepped", "switched", "--zin", "600", "--sections", "1.2,2.4", "--format", "spice",
        "--position", "4"},
       "sections in 1+2, 3.6 dB;"},
      // A string's built total is the sum of its values as decimals; one ohm is one "ohm".
      {{"--stepped", "series", "--total", "1", "--positions", "4", "--step", "1", "--min-part",
        "0.01"},
       "it measures 0.962 ohms\n"},
      {{"--stepped", "series", "--total", "1", "--positions", "4", "--step", "1", "--min-part",
        "0.01", "--format", "json"},
       "\"built_total_ohms\": 0.962,"},
      {{"--stepped", "shunt", "--total", "1", "--positions", "3", "--step", "1"},
       "Series resistor R1: exact 1.0000, E24 1 ohm\n"},
  };
  for (const Case& c : kLabels) {
    const padcalc_test::ShellRun r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.wanted), std::string::npos) << c.wanted << "\n" << r.out;
  }
}

// A string's built resistance is its standard values added up, in the json and the text.
TEST(SteppedBuilt, StringGivesItsBuiltTotal) {
  const std::vector<std::string> args = {"--stepped",   "series", "--total", "13475.17",
                                         "--positions", "7",      "--step",  "3.14",
                                         "--series",    "E12"};
  const std::vector<Row> rows = csv_rows(run(with(args, {"--format", "csv"})).out);
  double sum = 0.0;
  for (const Row& row : rows) sum += cell(row, "resistor_standard_ohms");
  const std::string json = run(with(args, {"--format", "json"})).out;
  EXPECT_NE(json.find("\"built_total_ohms\": " + padcalc::plain_number(sum) + ","),
            std::string::npos)
      << json;
  EXPECT_NE(run(args).out.find("built from its E12 values, it measures " +
                               padcalc::plain_number(sum) + " ohms\n"),
            std::string::npos);
}

}  // namespace

namespace {

// A refusal's figures hold: the positions above the one refused are designed as they stand,
// the deepest of them the depth it names, and a control of the kind with its last part at the
// smallest value allowed reaches the depth it names, as the tests' own solver finds it.
TEST(SteppedBuilt, RefusedPartsFiguresHold) {
  struct Case {
    Kind kind;
    std::vector<std::string> args;
  } const kRefused[] = {
      {Kind::kSeries,
       {"--stepped", "series", "--total", "1000", "--positions", "61", "--step", "2", "--load",
        "10000"}},
      {Kind::kSeries,
       {"--stepped", "series", "--total", "4700", "--positions", "90", "--step", "1", "--source",
        "600", "--min-part", "2.2", "--series", "E12"}},
      {Kind::kLadder,
       {"--stepped", "ladder", "--total", "600", "--positions", "42", "--step", "2.5", "--pick",
        "nearest"}},
      {Kind::kLadder,
       {"--stepped", "ladder", "--total", "2000", "--positions", "50", "--step", "2", "--load",
        "5000", "--source", "100", "--min-part", "0.5"}},
      {Kind::kShunt,
       {"--stepped", "shunt", "--total", "15.606", "--positions", "34", "--step", "3.012",
        "--series", "E6"}},
      {Kind::kShunt,
       {"--stepped", "shunt", "--total", "1000", "--positions", "30", "--step", "4", "--load",
        "47000", "--source", "50"}},
  };
  for (const Case& c : kRefused) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    const padcalc_test::ShellRun r = run(c.args);
    ASSERT_EQ(r.status, 2);
    const auto number_before = [&](const std::string& text) {
      const std::size_t at = r.err.find(text);
      EXPECT_NE(at, std::string::npos) << r.err;
      const std::size_t start = r.err.rfind(' ', at - 1) + 1;
      return std::stod(r.err.substr(start, at - start));
    };
    // "these steps reach 48 dB at most (position 25)": 25 positions are designed, to 48 dB.
    const std::size_t reach = r.err.find(" dB at most (position ");
    ASSERT_NE(reach, std::string::npos) << r.err;
    const double deepest_db = number_before(" dB at most (position ");
    const std::size_t positions = std::stoul(r.err.substr(reach + 22));
    std::vector<std::string> fewer = c.args;
    fewer[5] = std::to_string(positions);
    const padcalc_test::ShellRun ok = run(with(fewer, {"--format", "csv"}));
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(cell(csv_rows(ok.out).back(), "target_db"), deepest_db);
    // "... 60.0 dB with a last part of 1 ohm".
    const double kind_db = number_before(" dB with a last part of ");
    const std::size_t part_at = r.err.find("with a last part of ") + 20;
    const double part_ohms = std::stod(r.err.substr(part_at));
    const double total_ohms = std::stod(c.args[3]);
    const double source_ohms = option_value(c.args, "--source").value_or(0.0);
    const std::optional<double> load_ohms = option_value(c.args, "--load");
    // A ladder's deepest position: the shunt and the load in parallel, P, below the total less
    // P, and position 1's shunt what makes the total with the load.
    const double load = load_ohms.value_or(kOpen);
    const double parallel_ohms = 1.0 / (1.0 / part_ohms + 1.0 / load);
    const double first_shunt_ohms =
        load_ohms ? total_ohms * load / (load - total_ohms) : total_ohms;
    const std::vector<double> values =
        c.kind == Kind::kSeries ? std::vector<double>{total_ohms - part_ohms, part_ohms}
        : c.kind == Kind::kLadder
            ? std::vector<double>{0.0, first_shunt_ohms, total_ohms - parallel_ohms, part_ohms}
            : std::vector<double>{total_ohms, kOpen, part_ohms};
    const double first =
        nodal::driven_output(circuit_at(c.kind, values, 1), source_ohms, load_ohms);
    const double deep = nodal::driven_output(circuit_at(c.kind, values, 2), source_ohms, load_ohms);
    const double expected_db = 20.0 * std::log10(first / deep);
    EXPECT_NEAR(kind_db, expected_db, 0.05) << r.err;
    EXPECT_GE(part_ohms, option_value(c.args, "--min-part").value_or(1.0));
  }
}

}  // namespace

namespace {

// Each position's least and most attenuation (from 2 on) with every part at either end of
// +-pct, over every corner of every part.
std::vector<std::pair<double, double>> control_corners(Kind kind, const std::vector<double>& values,
                                                       std::size_t positions, double source_ohms,
                                                       std::optional<double> load_ohms,
                                                       double pct) {
  std::vector<std::size_t> parts;  // the ones there are: no wire, no open
  for (std::size_t k = 0; k < values.size(); ++k)
    if (values[k] != 0.0 && !std::isinf(values[k])) parts.push_back(k);
  std::vector<std::pair<double, double>> range(positions + 1, {kOpen, -kOpen});
  for (std::size_t corner = 0; corner < std::size_t{1} << parts.size(); ++corner) {
    std::vector<double> v = values;
    for (std::size_t i = 0; i < parts.size(); ++i)
      v[parts[i]] *= (corner >> i & 1u) != 0 ? 1.0 + pct / 100.0 : 1.0 - pct / 100.0;
    const double first = nodal::driven_output(circuit_at(kind, v, 1), source_ohms, load_ohms);
    for (std::size_t p = 2; p <= positions; ++p) {
      const double db = 20.0 * std::log10(first / nodal::driven_output(circuit_at(kind, v, p),
                                                                       source_ohms, load_ohms));
      range[p].first = std::min(range[p].first, db);
      range[p].second = std::max(range[p].second, db);
    }
  }
  return range;
}

// With --tolerance each position's tracking is the width of its range over every corner of
// every part; with --match the loosest tolerance tried at which every position tracks within
// it, found by the same corner search at each.
TEST(SteppedBuilt, TrackingAndTheLoosestToleranceForAMatchAgainstEveryCorner) {
  struct Case {
    Kind kind;
    std::vector<std::string> args;
    double match_db;
  } const kTracks[] = {
      {Kind::kSeries,
       {"--stepped", "series", "--total", "10000", "--positions", "6", "--step", "6", "--load",
        "47000", "--mute"},
       0.1},
      {Kind::kLadder,
       {"--stepped", "ladder", "--total", "10000", "--positions", "4", "--step", "8", "--source",
        "600"},
       0.05},
      {Kind::kShunt,
       {"--stepped", "shunt", "--total", "4700", "--steps", "3,9,20", "--load", "100000"},
       0.3},
  };
  const double kTolerances[] = {0.05, 0.1, 0.25, 0.5, 1, 2, 5};
  for (const Case& c : kTracks) {
    SCOPED_TRACE(c.args[1]);
    const std::vector<Row> rows =
        csv_rows(run(with(c.args, {"--tolerance", "1", "--format", "csv"})).out);
    const std::vector<double> values = control_values(c.kind, rows, "standard");
    const double source_ohms = option_value(c.args, "--source").value_or(0.0);
    const std::optional<double> load_ohms = option_value(c.args, "--load");
    std::size_t positions = 0;
    for (const Row& row : rows) positions += row.at("mute") == "false" ? 1 : 0;
    const auto ranges = control_corners(c.kind, values, positions, source_ohms, load_ohms, 1.0);
    for (std::size_t p = 2; p <= positions; ++p) {
      EXPECT_NEAR(cell(rows[p - 1], "tracking_db"), ranges[p].second - ranges[p].first, 1e-9) << p;
      EXPECT_NEAR(cell(rows[p - 1], "built_db_min"), ranges[p].first, 1e-9) << p;
      EXPECT_NEAR(cell(rows[p - 1], "built_db_max"), ranges[p].second, 1e-9) << p;
    }
    std::optional<double> loosest;
    for (double pct : kTolerances) {
      double worst = 0.0;
      for (const auto& [least, most] :
           control_corners(c.kind, values, positions, source_ohms, load_ohms, pct))
        if (least <= most) worst = std::max(worst, most - least);
      if (worst <= c.match_db) loosest = pct;
    }
    ASSERT_TRUE(loosest.has_value());
    const std::string json =
        run(with(c.args, {"--match", padcalc::plain_number(c.match_db), "--format", "json"})).out;
    EXPECT_NE(
        json.find("\"match_db\": " + padcalc::plain_number(c.match_db) +
                  ",\n  \"tolerance_for_match_pct\": " + padcalc::plain_number(*loosest) + ","),
        std::string::npos)
        << json.substr(0, 120);
  }
}

// A stock row's tolerance is its parts' own: from a stock whose every row gives 5 %, the
// tracking with --tolerance 1 is that of the same values all within 5 %.
TEST(SteppedBuilt, TrackingTakesTheStockRowsOwnTolerance) {
  sim_support::ScratchDir dir;
  std::string own = "ohms,tolerance_pct\n", plain = "ohms\n";
  for (int decade = 1; decade <= 10000; decade *= 10)
    for (int mantissa : {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82}) {
      const std::string ohms = padcalc::plain_number(mantissa * decade / 10.0);
      own += ohms + ",5\n";
      plain += ohms + "\n";
    }
  const std::string own_file = dir.file("own.csv"), plain_file = dir.file("plain.csv");
  sim_support::write_file(own_file, own);
  sim_support::write_file(plain_file, plain);
  const std::vector<std::string> kControls[] = {
      {"--stepped", "series", "--total", "10000", "--positions", "6", "--step", "4", "--load",
       "47000"},
      {"--stepped", "ladder", "--total", "10000", "--positions", "4", "--step", "6"},
      {"--stepped", "switched", "--zin", "600", "--sections", "1,2,4", "--pad", "PI"},
  };
  for (const std::vector<std::string>& args : kControls) {
    SCOPED_TRACE(args[1]);
    const std::vector<Row> with_own =
        csv_rows(run(with(args, {"--stock", own_file, "--tolerance", "1", "--format", "csv"})).out);
    const std::vector<Row> all_five = csv_rows(
        run(with(args, {"--stock", plain_file, "--tolerance", "5", "--format", "csv"})).out);
    ASSERT_EQ(with_own.size(), all_five.size());
    for (std::size_t p = 1; p < with_own.size(); ++p)
      EXPECT_NEAR(cell(with_own[p], "tracking_db"), cell(all_five[p], "tracking_db"), 1e-12)
          << p + 1;
  }
}

// A switched attenuator's tracking: every setting's range over every corner of its parts.
TEST(SteppedBuilt, SwitchedTrackingAgainstEveryCorner) {
  for (const char* pad : {"T", "PI"}) {
    SCOPED_TRACE(pad);
    const std::vector<std::string> args = {"--stepped",   "switched", "--zin", "600",
                                           "--sections",  "1,2,4",    "--pad", pad,
                                           "--tolerance", "2"};
    const Cascade c = cascade_of(args);
    std::vector<double> flat;
    for (const auto& v : c.standard) flat.insert(flat.end(), v.begin(), v.end());
    std::vector<std::pair<double, double>> range(c.rows.size(), {kOpen, -kOpen});
    for (std::size_t corner = 0; corner < std::size_t{1} << flat.size(); ++corner) {
      std::vector<std::vector<double>> values = c.standard;
      std::size_t k = 0;
      for (auto& v : values)
        for (double& x : v) x *= (corner >> k++ & 1u) != 0 ? 1.02 : 0.98;
      std::vector<Chain> chains;
      for (const auto& v : values) chains.push_back(section_chain(c.pad, v, c.z_ohms));
      for (std::size_t s = 0; s < c.rows.size(); ++s) {
        const double db = cascade_setting(chains, s, c.z_ohms).loss_db;
        range[s].first = std::min(range[s].first, db);
        range[s].second = std::max(range[s].second, db);
      }
    }
    for (std::size_t s = 1; s < c.rows.size(); ++s)
      EXPECT_NEAR(cell(c.rows[s], "tracking_db"), range[s].second - range[s].first, 1e-9) << s + 1;
  }
}

}  // namespace
