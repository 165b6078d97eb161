// What a builder solders from: a volume control's wiring list (read by Python's json reader)
// wired up by the tests' own solver with the switch at each position in turn gives the printed
// attenuation, Z(in) and Z(out); the switch, its contacts and the parts list as printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nodal.h"
#include "nodal_driven.h"
#include "padcalc/text/numbers.h"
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
    std::string joint;  // a pair's part: "series" or "parallel"; else "none"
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
      "repr(float(w.get(\"max_power_w\", -1))), w.get(\"joint\", \"none\")) "
      "for w in d[\"wiring\"]]; "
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
      lines >> p.name >> p.a >> p.b >> p.ohms >> p.max_power_w >> p.joint;
    } else {
      lines >> p.a >> p.b;
      p.ohms = 0.0;
      p.max_power_w = 0.0;
      p.joint = "none";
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
    // With pairs where they lower the worst error.
    {"--stepped series --total 10000 --positions 12 --step 4 --load 47000 --series E12 --combine",
     1},
    {"--stepped ladder --total 10000 --positions 8 --step 4 --load 100000 --mute --series E12 "
     "--combine",
     2},
    {"--stepped shunt --total 10000 --positions 8 --step 4 --load 47000 --series E12 --combine", 1},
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
    // A pair's two parts stand for one value of the table.
    std::size_t paired = 0;
    for (const Wiring::Part& p : w.parts) paired += p.joint != "none" ? 1 : 0;
    EXPECT_EQ(w.parts.size() - w.wire_count - paired / 2, table_parts);
    EXPECT_EQ(paired > 0, k.args.find("--combine") != std::string::npos);
    // The drawing names every deck's lugs.
    const std::string svg = padcalc_test::run_binary(k.args + " --format svg").out;
    for (std::size_t deck = 1; deck <= w.decks; ++deck)
      for (std::size_t p = 1; p <= w.positions; ++p) {
        const std::string name = "L" + std::to_string(deck) + "." + std::to_string(p);
        EXPECT_NE(svg.find(">" + name + "<"), std::string::npos) << name;
      }
    // And labels each resistor with the parts it is soldered from, a pair with both of its.
    for (const Wiring::Part& p : w.parts) {
      if (p.ohms == 0.0) continue;
      const std::string resistor = p.joint == "none" ? p.name : p.name.substr(0, p.name.size() - 1);
      const std::size_t at = svg.find(">" + resistor + " ");
      ASSERT_NE(at, std::string::npos) << resistor;
      std::string label = svg.substr(at + resistor.size() + 2);
      label = label.substr(0, label.find('<'));
      for (char& c : label)
        if (c == '+' || c == '|') c = ' ';
      std::istringstream numbers(label);
      std::vector<std::string> values;
      for (std::string v; numbers >> v;) values.push_back(v);
      EXPECT_NE(std::find(values.begin(), values.end(), padcalc::plain_number(p.ohms)),
                values.end())
          << p.name << ": " << label;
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

// Setting `setting` (from 0: its bits the sections in) of a cascade of these sections' values,
// as drawn: node 0 the common line, 1 the input; each section in adds its middle and its
// output; parts named R1_0 (section 1's R1) and so on.
nodal::Circuit cascade_at(const std::string& pad, const std::vector<std::vector<double>>& ohms,
                          std::size_t setting) {
  nodal::Circuit c{2, {}, 1, 0, 1, 0};
  int at = 1;
  for (std::size_t i = 0; i < ohms.size(); ++i) {
    if ((setting >> i & 1u) == 0) continue;
    const int m = c.nodes++, out = c.nodes++;
    const std::vector<double>& v = ohms[i];
    const std::string n = std::to_string(i);
    if (pad == "PI") {
      c.branches.push_back({"R1_" + n, at, 0, v[0]});
      c.branches.push_back({"R3_" + n, at, out, v[2]});
      c.branches.push_back({"R2_" + n, out, 0, v[1]});
      c.branches.push_back({"", m, out, 0.0});  // the PI has no middle
    } else {
      c.branches.push_back({"R1_" + n, at, m, v[0]});
      c.branches.push_back({"R2_" + n, m, out, v[1]});
      c.branches.push_back({"R3_" + n, m, 0, v[2]});
      if (v.size() == 4) c.branches.push_back({"R4_" + n, at, out, v[3]});
    }
    at = out;
  }
  c.out_hi = at;
  return c;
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
      const nodal::Circuit c = cascade_at(pad, ohms, setting);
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

namespace {

// A switched attenuator as Python reads its json: the sections' values, each setting's
// sections, built loss and Z(out), and the transitions.
struct Relays {
  std::vector<std::vector<double>> ohms;
  std::vector<std::size_t> sections;  // each setting's, as bits
  std::vector<double> target_db, built_db, zout_ohms;
  struct Change {
    std::size_t from, to;
    std::optional<double> out_first, in_first;
  };
  std::vector<Change> changes;
};

Relays read_relays(const std::string& args) {
  const padcalc_test::ShellRun r = padcalc_test::run_binary(
      args +
      " --format json | python3 -c 'import json,sys; d=json.load(sys.stdin); "
      "print(len(d[\"sections\"]), len(d[\"sections\"][0][\"standard_ohms\"])); "
      "[print(*s[\"standard_ohms\"]) for s in d[\"sections\"]]; "
      "[print(sum(1 << (k - 1) for k in s[\"sections_in\"]), repr(float(s[\"target_db\"])), "
      "repr(float(s[\"built_db\"])), repr(float(s[\"zout_ohms\"]))) for s in d[\"settings\"]]; "
      "n = lambda v: \"none\" if v is None else repr(float(v)); "
      "[print(t[\"from_setting\"], t[\"to_setting\"], n(t[\"loudest_db_out_first\"]), "
      "n(t[\"loudest_db_in_first\"])) for t in d[\"transitions\"]]'");
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::size_t sections = 0, values = 0;
  in >> sections >> values;
  Relays x;
  x.ohms.assign(sections, std::vector<double>(values));
  for (auto& v : x.ohms)
    for (double& o : v) in >> o;
  for (std::size_t s = 0; s < std::size_t{1} << sections; ++s) {
    std::size_t bits = 0;
    double target = 0, built = 0, zout = 0;
    in >> bits >> target >> built >> zout;
    x.sections.push_back(bits);
    x.target_db.push_back(target);
    x.built_db.push_back(built);
    x.zout_ohms.push_back(zout);
  }
  const auto optional = [](const std::string& text) {
    return text == "none" ? std::nullopt : std::optional<double>(std::stod(text));
  };
  for (Relays::Change c; in >> c.from >> c.to;) {
    std::string out_first, in_first;
    in >> out_first >> in_first;
    c.out_first = optional(out_first);
    c.in_first = optional(in_first);
    x.changes.push_back(c);
  }
  return x;
}

// The loudest state (least built loss) a change passes through, the ends excluded, over every
// order of the relays: first every permutation of the relays of `first`, then of `second`.
std::optional<double> loudest_over_orders(const Relays& x, std::size_t from, std::size_t to,
                                          std::vector<std::size_t> first,
                                          std::vector<std::size_t> second) {
  std::optional<double> least;
  std::sort(first.begin(), first.end());
  do {
    std::sort(second.begin(), second.end());
    do {
      std::size_t state = from;
      for (const std::vector<std::size_t>* relays : {&first, &second})
        for (std::size_t bit : *relays) {
          state ^= bit;
          if (state == from || state == to) continue;
          if (!least || x.built_db[state] < *least) least = x.built_db[state];
        }
    } while (std::next_permutation(second.begin(), second.end()));
  } while (std::next_permutation(first.begin(), first.end()));
  return least;
}

// Every setting's Z(out) from the cascade solved by the tests' own solver; every two settings
// next to each other in target loss, and the loudest state of each order of relays found by
// trying every order.
TEST(SteppedRelays, ChangesBetweenSettingsOverEveryOrderOfTheRelays) {
  struct Case {
    std::string args, pad;
    double z_ohms;
  } const kCascades[] = {
      {"--stepped switched --zin 600 --sections 1,2,4,8,16,32", "T", 600.0},
      {"--stepped switched --zin 50 --sections 0.5,1,2,4,8 --pad BT", "BT", 50.0},
      {"--stepped switched --zin 150 --sections 3,6,6,12 --pad PI", "PI", 150.0},
  };
  for (const Case& k : kCascades) {
    SCOPED_TRACE(k.args);
    const Relays x = read_relays(k.args);
    for (std::size_t s = 0; s < x.sections.size(); ++s) {
      EXPECT_EQ(x.sections[s], s);
      const double zout_ohms =
          nodal::evaluate(cascade_at(k.pad, x.ohms, s), k.z_ohms, k.z_ohms).zout_ohms;
      EXPECT_NEAR(x.zout_ohms[s], zout_ohms, 1e-9 * zout_ohms) << s + 1;
    }
    std::vector<std::size_t> order(x.sections.size());
    for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return x.target_db[a] < x.target_db[b]; });
    ASSERT_EQ(x.changes.size(), order.size() - 1);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      const Relays::Change& c = x.changes[i];
      EXPECT_EQ(c.from, order[i] + 1);
      EXPECT_EQ(c.to, order[i + 1] + 1);
      std::vector<std::size_t> leaving, coming;
      for (std::size_t bit = 1; bit < x.sections.size(); bit <<= 1) {
        if ((order[i] & bit) != 0 && (order[i + 1] & bit) == 0) leaving.push_back(bit);
        if ((order[i] & bit) == 0 && (order[i + 1] & bit) != 0) coming.push_back(bit);
      }
      EXPECT_EQ(c.out_first, loudest_over_orders(x, order[i], order[i + 1], leaving, coming)) << i;
      EXPECT_EQ(c.in_first, loudest_over_orders(x, order[i], order[i + 1], coming, leaving)) << i;
    }
  }
}

}  // namespace

namespace {

// Pairs only where they lower the worst error: never worse than the control without them, and
// each pair's two parts make the value the table gives.
TEST(SteppedWiring, PairsNeverMissMoreThanSingleParts) {
  for (const Control& k : kControls) {
    if (k.args.find("--combine") == std::string::npos) continue;
    SCOPED_TRACE(k.args);
    const auto worst = [](const std::string& args) {
      double w = 0.0;
      for (const Row& row : csv_rows(padcalc_test::run_binary(args + " --format csv").out))
        if (row.at("mute") == "false") w = std::max(w, std::fabs(cell(row, "error_db")));
      return w;
    };
    const std::string single = k.args.substr(0, k.args.find(" --combine"));
    EXPECT_LT(worst(k.args), worst(single));
    const Wiring w = read_wiring(k.args);
    for (std::size_t i = 0; i + 1 < w.parts.size(); ++i) {
      const Wiring::Part& a = w.parts[i];
      const Wiring::Part& b = w.parts[i + 1];
      if (a.joint == "none" || a.name.back() != 'a') continue;
      EXPECT_EQ(b.joint, a.joint);
      if (a.joint == "series") {
        EXPECT_EQ(a.b, b.a);  // through their middle point
      } else {
        EXPECT_TRUE(a.a == b.a && a.b == b.b);
      }
    }
  }
}

}  // namespace

namespace {

// From a stock, a control with pairs takes both parts of every pair from it, and a stock too
// small for both channels runs out of a part it holds, never of a pair's joint value.
TEST(SteppedWiring, PairsFromAStockCountTheirParts) {
  const std::string file = testing::TempDir() + "padcalc_stepped_pairs_stock.csv";
  std::string values;
  for (double decade = 1.0; decade < 1e6; decade *= 10.0)
    for (int m : {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82})
      values += padcalc::plain_number(m * decade / 10.0) + ",4\n";
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(("ohms,count\n" + values).c_str(), f);
  std::fclose(f);
  const std::string listed = "\n" + values;
  const std::string args =
      "--stepped ladder --total 10000 --positions 8 --step 4 --load 100000 --combine --stock '" +
      file + "'";
  const Wiring w = read_wiring(args);
  std::size_t paired = 0;
  for (const Wiring::Part& p : w.parts) {
    if (p.ohms == 0.0) continue;
    paired += p.joint != "none" ? 1 : 0;
    EXPECT_NE(listed.find("\n" + padcalc::plain_number(p.ohms) + ",4\n"), std::string::npos)
        << p.name << " " << p.ohms;
  }
  EXPECT_GT(paired, 0u);
  const padcalc_test::ShellRun two = padcalc_test::run_binary(args + " --channels 5");
  EXPECT_EQ(two.status, 2);
  const std::size_t at = two.err.find("it needs 5 of ");
  ASSERT_NE(at, std::string::npos) << two.err;
  const std::string ohms = two.err.substr(at + 14, two.err.find(' ', at + 14) - at - 14);
  EXPECT_NE(listed.find("\n" + ohms + ",4\n"), std::string::npos) << two.err;
  std::remove(file.c_str());
}

}  // namespace
