// What a builder solders from: a volume control's wiring list (read by Python's json reader)
// wired up by the tests' own solver with the switch at each position in turn gives the printed
// attenuation, Z(in) and Z(out); the switch, its contacts and the parts list as printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nodal.h"
#include "nodal_driven.h"
#include "shell.h"
#include "stepped_support.h"

namespace {

using stepped_test::cell;
using stepped_test::csv_rows;
using stepped_test::Row;
using stepped_test::run;

// The wiring as Python reads it from the json: the switch, then a line a part or wire.
struct Wiring {
  std::size_t decks = 0, positions = 0;
  std::string contacts;
  struct Part {
    std::string name, a, b;
    double ohms, max_power_w;
  };
  std::vector<Part> parts;     // wires as parts of 0 ohms
  std::size_t wire_count = 0;  // of those
  struct Order {
    double ohms;
    std::size_t count;
    double max_power_w;
  };
  std::vector<Order> order;  // the parts list
};

Wiring read_wiring(const std::string& args) {
  const padcalc_test::ShellRun r = padcalc_test::run_binary(
      args +
      " --format json | python3 -c 'import json,sys; d=json.load(sys.stdin); "
      "s=d[\"switch\"]; print(s[\"decks\"], s[\"positions\"], s[\"contacts\"]); "
      "[print(\"P\", w[\"part\"], w[\"a\"], w[\"b\"], repr(float(w[\"standard_ohms\"])), "
      "repr(float(w.get(\"max_power_w\", -1)))) for w in d[\"wiring\"]]; "
      "[print(\"W\", w[\"a\"], w[\"b\"]) for w in d[\"wires\"]]; "
      "[print(\"Q\", repr(float(p[\"standard_ohms\"])), p[\"count\"], "
      "repr(float(p.get(\"max_power_w\", -1)))) for p in d[\"parts\"]]'");
  EXPECT_EQ(r.status, 0) << r.err;
  Wiring w;
  std::istringstream lines(r.out);
  lines >> w.decks >> w.positions >> w.contacts;
  for (std::string kind; lines >> kind;) {
    Wiring::Part p;
    if (kind == "Q") {
      Wiring::Order o;
      lines >> o.ohms >> o.count >> o.max_power_w;
      w.order.push_back(o);
      continue;
    }
    if (kind == "P") {
      lines >> p.name >> p.a >> p.b >> p.ohms >> p.max_power_w;
    } else {
      lines >> p.a >> p.b;
      p.ohms = 0.0;
      p.max_power_w = 0.0;
      ++w.wire_count;
    }
    w.parts.push_back(p);
  }
  return w;
}

// The wiring with every deck's common on its lug `position`: GND node 0.
nodal::Circuit wired_at(const Wiring& w, std::size_t position) {
  std::map<std::string, int> node{{"GND", 0}, {"IN", 1}, {"OUT", 2}};
  nodal::Circuit c{3, {}, 1, 0, 2, 0};
  const auto at = [&](const std::string& name) {
    if (!node.contains(name)) node[name] = c.nodes++;
    return node[name];
  };
  for (const Wiring::Part& p : w.parts) c.branches.push_back({p.name, at(p.a), at(p.b), p.ohms});
  for (std::size_t deck = 1; deck <= w.decks; ++deck)
    c.branches.push_back({"contact", at("C" + std::to_string(deck)),
                          at("L" + std::to_string(deck) + "." + std::to_string(position)), 0.0});
  return c;
}

struct Control {
  std::string args;
  std::size_t decks;
};

const Control kControls[] = {
    {"--stepped series --total 10000 --positions 24 --step 2 --load 47000 --mute", 1},
    {"--stepped series --total 100000 --positions 12 --step 4 --source 600 --series E12", 1},
    {"--stepped ladder --total 10000 --positions 8 --step 4 --load 100000 --mute", 2},
    {"--stepped ladder --total 600 --steps 1,2,3,6,10,20,40 --source 600 --load 10000", 2},
    {"--stepped shunt --total 10000 --positions 12 --step 3 --load 47000 --source 1000 --mute", 1},
    {"--stepped shunt --total 2000 --steps 2,4,8 --series E6", 1},
};

std::optional<double> option_value(const std::string& args, const std::string& name) {
  const std::size_t at = args.find(name + " ");
  if (at == std::string::npos) return std::nullopt;
  return std::stod(args.substr(at + name.size() + 1));
}

TEST(SteppedWiring, WiredUpAtEveryPositionGivesThePrintedFigures) {
  for (const Control& k : kControls) {
    SCOPED_TRACE(k.args);
    const Wiring w = read_wiring(k.args);
    const std::vector<Row> rows = csv_rows(padcalc_test::run_binary(k.args + " --format csv").out);
    EXPECT_EQ(w.decks, k.decks);
    EXPECT_EQ(w.positions, rows.size());
    EXPECT_EQ(w.contacts, "shorting");
    const double source_ohms = option_value(k.args, "--source").value_or(0.0);
    const std::optional<double> load_ohms = option_value(k.args, "--load");
    const double first = nodal::driven_output(wired_at(w, 1), source_ohms, load_ohms);
    for (std::size_t p = 1; p <= rows.size(); ++p) {
      const nodal::Circuit c = wired_at(w, p);
      const double level = nodal::driven_output(c, source_ohms, load_ohms);
      if (rows[p - 1].at("mute") == "true") {
        EXPECT_EQ(level, 0.0);
        continue;
      }
      EXPECT_NEAR(20.0 * std::log10(first / level), cell(rows[p - 1], "built_db"), 1e-9) << p;
      const nodal::Nodal n = nodal::evaluate(c, source_ohms, load_ohms.value_or(1e300));
      EXPECT_NEAR(n.zout_ohms, cell(rows[p - 1], "zout_ohms"), 1e-9 * n.zout_ohms + 1e-12) << p;
      if (!std::isinf(cell(rows[p - 1], "zin_ohms"))) {
        EXPECT_NEAR(n.zin_ohms, cell(rows[p - 1], "zin_ohms"), 1e-9 * n.zin_ohms) << p;
      }
    }
    // Every part the table gives is soldered once; a wire is no part.
    std::size_t table_parts = 0;
    for (const Row& row : rows)
      for (const std::string column : {"resistor", "series", "shunt"}) {
        if (!row.contains(column + "_standard_ohms")) continue;
        if (column == "series" && k.args.find("shunt") != std::string::npos && &row != &rows[0])
          continue;  // a shunt control's one series resistor, in every row
        const double v = cell(row, column + "_standard_ohms");
        if (v != 0.0 && !std::isinf(v)) ++table_parts;
      }
    EXPECT_EQ(w.parts.size() - w.wire_count, table_parts);
    // The drawing names every deck's lugs.
    const std::string svg = padcalc_test::run_binary(k.args + " --format svg").out;
    for (std::size_t deck = 1; deck <= w.decks; ++deck)
      for (std::size_t p = 1; p <= w.positions; ++p) {
        const std::string name = "L" + std::to_string(deck) + "." + std::to_string(p);
        EXPECT_NE(svg.find(">" + name + "<"), std::string::npos) << name;
      }
  }
}

}  // namespace

namespace {

// Each part's most power over the positions, with the source's EMF behind its resistance,
// from the wiring solved by the tests' own solver; the parts list's counts and powers from the
// wiring list.
TEST(SteppedWiring, PartsListAndPowersFromTheWiring) {
  for (const Control& k : kControls) {
    SCOPED_TRACE(k.args);
    const std::string args = k.args + " --channels 2 --source-volts 3";
    const Wiring w = read_wiring(args);
    const double source_ohms = option_value(k.args, "--source").value_or(0.0);
    const double load_ohms = option_value(k.args, "--load").value_or(1e300);
    std::map<std::string, double> most_w;
    for (std::size_t p = 1; p <= w.positions; ++p) {
      const nodal::Nodal n = nodal::evaluate(wired_at(w, p), source_ohms, load_ohms);
      const double amps = 3.0 / (source_ohms + n.zin_ohms);  // n.p is for 1 A in
      for (const auto& [name, watts] : n.p)
        most_w[name] = std::max(most_w[name], watts * amps * amps);
    }
    std::map<double, std::pair<std::size_t, double>> order;
    std::size_t parts = 0;
    for (const Wiring::Part& p : w.parts) {
      if (p.ohms == 0.0) continue;
      ++parts;
      EXPECT_NEAR(p.max_power_w, most_w[p.name], 1e-9 * most_w[p.name] + 1e-18) << p.name;
      auto& [count, watts] = order[p.ohms];
      count += 2;
      watts = std::max(watts, p.max_power_w);
    }
    ASSERT_EQ(w.order.size(), order.size());
    std::size_t counted = 0;
    for (const Wiring::Order& o : w.order) {
      EXPECT_EQ(o.count, order[o.ohms].first) << o.ohms;
      EXPECT_EQ(o.max_power_w, order[o.ohms].second) << o.ohms;
      counted += o.count;
    }
    EXPECT_EQ(counted, 2 * parts);
  }
}

// A switched attenuator fed with --level: each section resistor's most power over the settings
// from the cascade solved by the tests' own solver, none in a bypassed section.
TEST(SteppedWiring, SwitchedSectionsPowersOverEverySetting) {
  for (const char* pad : {"T", "PI", "BT"}) {
    SCOPED_TRACE(pad);
    const std::string args =
        std::string("--stepped switched --zin 600 --sections 1,2,4,8,16 --pad ") + pad +
        " --level 27 --channels 2";
    const padcalc_test::ShellRun r = padcalc_test::run_binary(
        args +
        " --format json | python3 -c 'import json,sys; d=json.load(sys.stdin); "
        "[print(*s[\"standard_ohms\"], *s[\"max_power_w\"]) for s in d[\"sections\"]]; "
        "print(sum(p[\"count\"] for p in d[\"parts\"]))'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    const std::size_t values = std::string(pad) == "BT" ? 4 : 3;
    std::vector<std::vector<double>> ohms(5, std::vector<double>(values)), watts = ohms;
    for (std::size_t i = 0; i < 5; ++i) {
      for (double& v : ohms[i]) in >> v;
      for (double& v : watts[i]) in >> v;
    }
    std::size_t counted = 0;
    in >> counted;
    EXPECT_EQ(counted, 2 * 5 * values);
    std::vector<std::vector<double>> most(5, std::vector<double>(values, 0.0));
    const double input_w = std::pow(10.0, 2.7) / 1000.0;
    for (std::size_t setting = 0; setting < 32; ++setting) {
      // Node 0 the common line, 1 the input; each section in adds its middle and its output.
      nodal::Circuit c{2, {}, 1, 0, 1, 0};
      int at = 1;
      for (std::size_t i = 0; i < 5; ++i) {
        if ((setting >> i & 1u) == 0) continue;
        const int m = c.nodes++, out = c.nodes++;
        const std::vector<double>& v = ohms[i];
        const std::string n = std::to_string(i);
        if (std::string(pad) == "PI") {
          c.branches.push_back({"R1_" + n, at, 0, v[0]});
          c.branches.push_back({"R3_" + n, at, out, v[2]});
          c.branches.push_back({"R2_" + n, out, 0, v[1]});
          c.branches.push_back({"", m, out, 0.0});  // the PI has no middle
        } else {
          c.branches.push_back({"R1_" + n, at, m, v[0]});
          c.branches.push_back({"R2_" + n, m, out, v[1]});
          c.branches.push_back({"R3_" + n, m, 0, v[2]});
          if (values == 4) c.branches.push_back({"R4_" + n, at, out, v[3]});
        }
        at = out;
      }
      c.out_hi = at;
      const nodal::Nodal n = nodal::evaluate(c, 600.0, 600.0);
      for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t k = 0; k < values; ++k) {
          const auto it = n.p.find("R" + std::to_string(k + 1) + "_" + std::to_string(i));
          if (it != n.p.end()) most[i][k] = std::max(most[i][k], it->second / n.p_in * input_w);
        }
    }
    for (std::size_t i = 0; i < 5; ++i)
      for (std::size_t k = 0; k < values; ++k)
        EXPECT_NEAR(watts[i][k], most[i][k], 1e-9 * most[i][k]) << i << " R" << k + 1;
  }
}

}  // namespace
