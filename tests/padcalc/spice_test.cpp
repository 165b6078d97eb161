// The SPICE file run by the real simulator (ngspice in batch mode): its node voltages and
// source currents give padcalc's own figures for every pad.
#include "padcalc/output/spice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/core/tolerance.h"
#include "sim_support.h"

namespace {

using padcalc::Pad;
using padcalc::PadSet;
using sim_support::ScratchDir;

// What the simulator says of one bench, from the vectors the file printed.
struct Simulated {
  bool found = false;
  double v_in = 0.0, v_load = 0.0, i_in = 0.0;
};

Simulated simulated(const std::map<std::string, double>& v, const padcalc::Netlist& pad,
                    const std::string& prefix) {
  const std::vector<std::string> names = padcalc::spice_bench_vectors(pad, prefix);
  Simulated s;
  for (const std::string& n : names)
    if (!v.count(n)) return s;
  s.found = true;
  s.v_in = v.at(names[0]);
  s.v_load = pad.balanced ? v.at(names[1]) - v.at(names[2]) : v.at(names[1]);
  s.i_in = -v.at(names.back());
  return s;
}

// Runs ngspice on the file and returns its printed vectors; the run must end cleanly.
std::map<std::string, double> run_ngspice(const ScratchDir& dir, const std::string& netlist) {
  const std::string file = dir.file("pads.cir");
  sim_support::write_file(file, netlist);
  const sim_support::ToolRun r = sim_support::run_tool(dir, "ngspice -b '" + file + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("arning"), std::string::npos) << r.err;
  return sim_support::printed_vectors(r.out);
}

std::string design_prefix(std::size_t i, std::size_t designs) {
  return designs > 1 ? "d" + std::to_string(i + 1) + "_" : "";
}

// The figures padcalc gives a pad built from the given values.
struct Expected {
  bool shorted = false;
  double power_loss_db, voltage_loss_db, current_loss_db, zin_ohms;
};

// The report's own figures for standard values; for exact ones padcalc's circuit analysis of
// the same network.
Expected expected(const padcalc::Request& q, const padcalc::PadReport& p, bool exact) {
  if (!exact) {
    const padcalc::Figures& b = p.built;
    return {std::isinf(b.power_loss_db), b.power_loss_db, b.voltage_loss_db, b.current_loss_db,
            b.presented_zin_ohms};
  }
  const std::array<double, 4>& bridged = p.exact_ohms;
  const padcalc::Solution b =
      padcalc::is_bridged(p.pad)
          ? padcalc::solve_nodes(padcalc::pad_netlist({p.pad, bridged}), q.zin_ohms, q.zout_ohms)
          : padcalc::solve(padcalc::pad_netlist({p.pad, {bridged[0], bridged[1], bridged[2], 0.0}}),
                           q.zin_ohms, q.zout_ohms);
  return {b.shorted, 10.0 * std::log10(b.power_ratio), 20.0 * std::log10(b.voltage_ratio),
          20.0 * std::log10(b.current_ratio), b.presented_zin_ohms};
}

// Random designs of every type, series and pick, standard and exact values, all in one ngspice
// run: the voltages and currents give padcalc's losses and input impedance.
TEST(SpiceBench, NgspiceGivesPadcalcsFigures) {
  std::mt19937 rng(1313);
  std::vector<padcalc::Report> reports;
  std::vector<PadSet> sets;
  for (int i = 0; i < 60; ++i) {
    reports.push_back(padcalc::make_report(sim_support::random_request(rng, i % 5 == 0)));
    sets.push_back(sim_support::pad_set(reports.back(), i % 4 == 3));
  }
  ScratchDir dir;
  const auto vectors = run_ngspice(dir, padcalc::spice_netlist(sets, true));

  int benches = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const padcalc::Request& q = reports[i].request;
    for (std::size_t k = 0; k < sets[i].pads.size(); ++k) {
      const padcalc::PadReport& p = reports[i].pads[k];
      const padcalc::WrittenPad& values = sets[i].pads[k];
      const Simulated s =
          simulated(vectors, padcalc::pad_netlist(values), design_prefix(i, sets.size()));
      SCOPED_TRACE("design " + std::to_string(i + 1) + ", " + padcalc::pad_name(p.pad) + " pad");
      ASSERT_EQ(s.found, values.built && !values.no_pad);
      if (!s.found) continue;
      ++benches;
      const Expected e = expected(q, p, sets[i].exact_values);
      EXPECT_NEAR(s.v_in / s.i_in, e.zin_ohms, 1e-9 * e.zin_ohms);
      if (e.shorted) {  // up to the simulator's rounding
        EXPECT_LE(std::fabs(s.v_load), 1e-12 * s.v_in);
        continue;
      }
      const double i_load = s.v_load / q.zout_ohms;
      EXPECT_NEAR(10.0 * std::log10(s.v_in * s.i_in / (s.v_load * i_load)), e.power_loss_db, 1e-6);
      EXPECT_NEAR(20.0 * std::log10(s.v_in / s.v_load), e.voltage_loss_db, 1e-6);
      EXPECT_NEAR(20.0 * std::log10(s.i_in / i_load), e.current_loss_db, 1e-6);
    }
  }
  EXPECT_GE(benches, 300);
}

// Parts of 0 ohms: SPICE would make a milliohm of a 0-ohm resistor, so they are written as
// 0 V sources, and a loop of them (which has no solution) is never written.
TEST(SpiceBench, ZeroOhmPartsAreExactWires) {
  PadSet set;
  set.z_in_ohms = 600;
  set.z_out_ohms = 150;
  set.pads = {{Pad::kT, {0, 0, 220}},     // both series arms wires
              {Pad::kO, {0, 0, 0}},       // the input shorted, the wires in a loop
              {Pad::kPi, {1000, 0, 56}},  // a short across the output
              {Pad::kH, {0, 33, 68}}};
  ScratchDir dir;
  const auto vectors = run_ngspice(dir, padcalc::spice_netlist({set}, true));
  for (const padcalc::PadValues& v : set.pads) {
    SCOPED_TRACE(padcalc::pad_name(v.pad));
    const padcalc::Netlist pad = padcalc::pad_netlist(v);
    const Simulated s = simulated(vectors, pad, "");
    ASSERT_TRUE(s.found);
    const padcalc::Figures f = padcalc::netlist_figures(pad, set.z_in_ohms, set.z_out_ohms);
    EXPECT_NEAR(s.v_in / s.i_in, f.presented_zin_ohms, 1e-9 * f.presented_zin_ohms);
    if (std::isinf(f.power_loss_db)) {
      EXPECT_LE(std::fabs(s.v_load), 1e-12);
    } else {
      EXPECT_NEAR(20.0 * std::log10(s.v_in / s.v_load), f.voltage_loss_db, 1e-6);
    }
  }
}

// The subcircuit's ports and parts as the man page names them.
TEST(SpiceSubckt, PortsAndParts) {
  EXPECT_EQ(padcalc::spice_subckt(padcalc::pad_netlist({Pad::kT, {560, 100, 62}}), ""),
            "* T pad, unbalanced: ports in out gnd\n"
            ".subckt pad_t in out gnd\n"
            "R1 in m 560\n"
            "R3 m gnd 62\n"
            "R2 m out 100\n"
            ".ends pad_t\n");
  EXPECT_EQ(padcalc::spice_subckt(padcalc::pad_netlist({Pad::kO, {1000, 160, 750}}), "d2_"),
            "* O pad, balanced: ports in_p in_n out_p out_n\n"
            ".subckt d2_pad_o in_p in_n out_p out_n\n"
            "R1 in_p in_n 1000\n"
            "R3 in_p out_p 750\n"
            "R3b in_n out_n 750\n"
            "R2 out_p out_n 160\n"
            ".ends d2_pad_o\n");
}

}  // namespace
