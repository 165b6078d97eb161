// padcalc's fast paths, each beside the plain steps it must equal, on the same inputs: the
// ladder walk of circuit.h against the solution of the pad's netlist, the small nodal solution
// of the bridged pads against the plain elimination, the load test of the nodal solution
// against the search for paths, the bridged estimate against the nodal solution it stands in
// for, and the bridged-H's corners taken from their mirror images against every corner
// solved; the stepped attenuators' divider of a volume control's position and a series string
// against their netlists, and a switched attenuator's chain matrices against the netlists of
// its settings. Each pays only where its run goes 1.2 times as fast or more.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <random>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stepped_cascade.h"
#include "padcalc/core/stepped_model.h"
#include "padcalc/core/stepped_netlists.h"
#include "padcalc/core/stepped_string.h"
#include "padcalc/core/tolerance.h"

namespace {

using padcalc::Pad;

// A design between equal impedances: a bridged pad's standard values, and its impedance.
struct BridgedCase {
  Pad pad;
  std::array<double, 4> ohms;
  double z_ohms;
};

// Random bridged pads of 1 to 10000 ohms and 0.5 to 60 dB, their values the nearest E24
// ones; bridged-T and bridged-H in turn.
std::vector<BridgedCase> bridged_cases() {
  std::mt19937 rng(25);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<BridgedCase> cases;
  for (int i = 0; i < 256; ++i) {
    const Pad pad = i % 2 == 0 ? Pad::kBridgedT : Pad::kBridgedH;
    const double z = std::pow(10.0, 4.0 * unit(rng));
    const double ratio = std::pow(10.0, (0.5 + 59.5 * unit(rng)) / 20.0);
    std::array<double, 4> r = padcalc::bridged_exact(pad, z, ratio);
    for (double& v : r) v = padcalc::nearest_in_series(v, padcalc::Series::kE24);
    cases.push_back({pad, r, z});
  }
  return cases;
}

// A ladder pad's standard values between a source and a load.
struct LadderCase {
  Pad pad;
  std::array<double, 3> ohms;
  double zin_ohms, zout_ohms;
};

// Random values of each of the six ladder pads between unequal impedances.
std::vector<LadderCase> ladder_cases() {
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<LadderCase> cases;
  for (int i = 0; i < 256; ++i) {
    const Pad pad = padcalc::kPads[static_cast<std::size_t>(i) % padcalc::kPads.size()];
    const double zout = std::pow(10.0, 3.0 * unit(rng));
    const double zin = zout * (1.0 + 9.0 * unit(rng));
    std::array<double, 3> r{};
    for (double& v : r)
      v = padcalc::nearest_in_series(std::pow(10.0, 4.0 * unit(rng)), padcalc::Series::kE24);
    cases.push_back({pad, r, zin, zout});
  }
  return cases;
}

// The ladder walk of the pick's candidates (circuit.h), no netlist.
void BM_LadderWalk(benchmark::State& state) {
  const std::vector<LadderCase> cases = ladder_cases();
  std::size_t i = 0;
  for (auto _ : state) {
    const LadderCase& c = cases[i++ % cases.size()];
    benchmark::DoNotOptimize(padcalc::ladder_ratios(c.pad, c.ohms, false, c.zin_ohms, c.zout_ohms));
  }
}
BENCHMARK(BM_LadderWalk);

// Its plain twin: the same pad's netlist given the values and solved (walked from the load).
void BM_LadderNetlist(benchmark::State& state) {
  const std::vector<LadderCase> cases = ladder_cases();
  std::vector<padcalc::Netlist> nets;
  for (const LadderCase& c : cases)
    nets.push_back(padcalc::pad_netlist({c.pad, {c.ohms[0], c.ohms[1], c.ohms[2], 0.0}}));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % cases.size();
    const LadderCase& c = cases[k];
    padcalc::set_pad_values(nets[k], {c.ohms[0], c.ohms[1], c.ohms[2], 0.0});
    benchmark::DoNotOptimize(padcalc::solve(nets[k], c.zin_ohms, c.zout_ohms));
  }
}
BENCHMARK(BM_LadderNetlist);

// Each iteration solve(netlist, case) on the next of the bridged cases' netlists.
template <typename Solve>
void solve_bridged(benchmark::State& state, const Solve& solve) {  // solve may change the netlist
  const std::vector<BridgedCase> cases = bridged_cases();
  std::vector<padcalc::Netlist> nets;
  for (const BridgedCase& c : cases) nets.push_back(padcalc::pad_netlist({c.pad, c.ohms}));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % cases.size();
    benchmark::DoNotOptimize(solve(nets[k], cases[k]));
  }
}

// The small nodal solution of the bridged pads (4 and 6 nodes, every size fixed): every figure,
// no shares, as the tolerance spread's corners and the pick take it.
void BM_SmallNodalSolution(benchmark::State& state) {
  solve_bridged(state, [](const padcalc::Netlist& net, const BridgedCase& c) {
    return padcalc::solve_nodes(net, c.z_ohms, c.z_ohms, padcalc::NodalParts::kFigures);
  });
}
BENCHMARK(BM_SmallNodalSolution);

// Its plain twin: the elimination of any netlist, the same steps.
void BM_PlainNodalSolution(benchmark::State& state) {
  solve_bridged(state, [](const padcalc::Netlist& net, const BridgedCase& c) {
    return padcalc::solve_nodes_plain(net, c.z_ohms, c.z_ohms, padcalc::NodalParts::kFigures);
  });
}
BENCHMARK(BM_PlainNodalSolution);

// The load test of the nodal solution on the bridged pads' netlists, by its fast path: a part
// straight from each input node to its output node.
void BM_LoadReached(benchmark::State& state) {
  solve_bridged(state, [](const padcalc::Netlist& net, const BridgedCase&) {
    return padcalc::load_reached(net);
  });
}
BENCHMARK(BM_LoadReached);

// Its plain twin: the search for the paths of a loop through the source and the load.
void BM_LoadReachedBySearch(benchmark::State& state) {
  solve_bridged(state, [](const padcalc::Netlist& net, const BridgedCase&) {
    return padcalc::load_reached_by_search(net);
  });
}
BENCHMARK(BM_LoadReachedBySearch);

// The bridged estimate of a candidate of the pick: its impedances and ratios in closed form.
void BM_BridgedEstimate(benchmark::State& state) {
  const std::vector<BridgedCase> cases = bridged_cases();
  std::size_t i = 0;
  for (auto _ : state) {
    const BridgedCase& c = cases[i++ % cases.size()];
    std::array<double, 4> g{};
    for (std::size_t k = 0; k < 4; ++k)
      g[k] = padcalc::BridgedEstimate::conductance(c.pad, k, c.ohms[k]);
    benchmark::DoNotOptimize(padcalc::BridgedEstimate(g, c.z_ohms, c.z_ohms).solution());
  }
}
BENCHMARK(BM_BridgedEstimate);

// What it stands in for: the candidate's netlist given its values and solved, every figure.
void BM_BridgedSolved(benchmark::State& state) {
  solve_bridged(state, [](padcalc::Netlist& net, const BridgedCase& c) {
    padcalc::set_pad_values(net, c.ohms);
    return padcalc::solve_nodes(net, c.z_ohms, c.z_ohms, padcalc::NodalParts::kFigures);
  });
}
BENCHMARK(BM_BridgedSolved);

// Each iteration f(case) on the next of the cases.
template <typename Case, typename F>
void each_case(benchmark::State& state, const std::vector<Case>& cases, const F& f) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f(cases[i++ % cases.size()]));
}

// A volume control's position: E24 values of 1 ohm to 1 Mohm above and below the wiper, a
// source of none to 10 kohms, a load of 10 kohms to 1 Mohm or none.
struct PositionCase {
  double upper_ohms, lower_ohms, source_ohms;
  std::optional<double> load_ohms;
};

std::vector<PositionCase> position_cases() {
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto e24 = [&](double decades, double from) {
    return padcalc::nearest_in_series(std::pow(10.0, from + decades * unit(rng)),
                                      padcalc::Series::kE24);
  };
  std::vector<PositionCase> cases;
  for (int i = 0; i < 256; ++i) {
    const double source = i % 2 == 0 ? 0.0 : e24(4.0, 0.0);
    const std::optional<double> load =
        i % 3 == 0 ? std::nullopt : std::optional<double>(e24(2.0, 4.0));
    cases.push_back({i % 8 == 0 ? 0.0 : e24(6.0, 0.0), e24(6.0, 0.0), source, load});
  }
  return cases;
}

// The level of a position by the divider in closed form, as the ladder's and the shunt
// control's picks take each candidate.
void BM_PositionLevel(benchmark::State& state) {
  each_case(state, position_cases(), [](const PositionCase& c) {
    return padcalc::stepped_model::level_of(c.upper_ohms, c.lower_ohms, c.source_ohms, c.load_ohms);
  });
}
BENCHMARK(BM_PositionLevel);

// Its plain twin: the position's netlist built and solved.
void BM_PositionLevelNetlist(benchmark::State& state) {
  each_case(state, position_cases(), [](const PositionCase& c) {
    return padcalc::stepped_model::level_of_netlist(c.upper_ohms, c.lower_ohms, c.source_ohms,
                                                    c.load_ohms);
  });
}
BENCHMARK(BM_PositionLevelNetlist);

// Series strings of 24 resistors, E24 values within a decade each, as the string's searches
// measure a candidate; 2 dB between taps, a load of 100 kohms and a source of 600 ohms.
struct StringCase {
  std::vector<double> values;
  std::vector<double> depth_db;
};

constexpr double kStringSourceOhms = 600.0, kStringLoadOhms = 100000.0;

std::vector<StringCase> string_cases() {
  std::mt19937 rng(28);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<StringCase> cases;
  for (int i = 0; i < 16; ++i) {
    StringCase c;
    for (std::size_t k = 0; k < 24; ++k) {
      c.values.push_back(
          padcalc::nearest_in_series(std::pow(10.0, 2.0 + unit(rng)), padcalc::Series::kE24));
      c.depth_db.push_back(2.0 * static_cast<double>(k));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// The miss of a candidate string by the divider of each position.
void BM_StringMiss(benchmark::State& state) {
  each_case(state, string_cases(), [](const StringCase& c) {
    const padcalc::StringProblem problem{kStringSourceOhms, kStringLoadOhms, c.depth_db};
    return padcalc::string_miss(problem, c.values).worst_db;
  });
}
BENCHMARK(BM_StringMiss);

// Its plain twin: the string's circuit built from the candidate's values and each position's
// netlist solved, as measuring every candidate through the netlists would take.
void BM_StringMissNetlist(benchmark::State& state) {
  each_case(state, string_cases(), [](const StringCase& c) {
    padcalc::SteppedDesign d;
    d.request.kind = padcalc::SteppedKind::kSeries;
    for (double v : c.values) d.resistors.push_back({v, v, std::nullopt});
    d.positions.resize(c.values.size());
    const padcalc::ControlCircuit circuit = padcalc::control_circuit(d);
    double first = 0.0;
    padcalc::stepped_model::Miss miss;
    for (std::size_t p = 1; p <= c.values.size(); ++p) {
      const double level = padcalc::measure_netlist(padcalc::control_netlist(circuit, p, false),
                                                    kStringSourceOhms, kStringLoadOhms)
                               .level;
      if (p == 1) first = level;
      if (p > 1) miss.add(padcalc::stepped_model::db_of_ratio(first / level) - c.depth_db[p - 1]);
    }
    return miss.worst_db;
  });
}
BENCHMARK(BM_StringMissNetlist);

// Switched attenuators of six sections of 1 to 32 dB between 600 ohms, E24 values, T and
// bridged-T in turn: every setting's loss.
struct CascadeCase {
  Pad pad;
  std::vector<std::array<double, 4>> ohms;
};

std::vector<CascadeCase> cascade_cases() {
  std::vector<CascadeCase> cases;
  for (Pad pad : {Pad::kT, Pad::kBridgedT}) {
    CascadeCase c{pad, {}};
    for (double loss_db : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
      const double k = std::pow(10.0, loss_db / 20.0);
      std::array<double, 4> r{};
      if (pad == Pad::kT) {
        r = {600.0 * (k - 1.0) / (k + 1.0), 600.0 * (k - 1.0) / (k + 1.0),
             2.0 * 600.0 * k / (k * k - 1.0), std::nan("")};
      } else {
        r = padcalc::bridged_exact(pad, 600.0, k);
      }
      for (double& v : r)
        if (!std::isnan(v)) v = padcalc::nearest_in_series(v, padcalc::Series::kE24);
      c.ohms.push_back(r);
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// By the sections' chain matrices, every setting a product of them.
void BM_CascadeLosses(benchmark::State& state) {
  each_case(state, cascade_cases(),
            [](const CascadeCase& c) { return padcalc::setting_losses_db(c.pad, c.ohms, 600.0); });
}
BENCHMARK(BM_CascadeLosses);

// Its plain twin: every setting's netlist built and solved.
void BM_CascadeLossesNetlist(benchmark::State& state) {
  each_case(state, cascade_cases(), [](const CascadeCase& c) {
    return padcalc::setting_losses_db_netlist(c.pad, c.ohms, 600.0);
  });
}
BENCHMARK(BM_CascadeLossesNetlist);

// Each iteration corners(netlist, case, tolerances) on the next of the bridged-H cases.
template <typename Corners>
void bridged_h_corners(benchmark::State& state, const Corners& corners) {
  std::vector<BridgedCase> cases;
  for (const BridgedCase& c : bridged_cases())
    if (c.pad == Pad::kBridgedH) cases.push_back(c);
  std::vector<padcalc::Netlist> nets;
  for (const BridgedCase& c : cases) nets.push_back(padcalc::pad_netlist({c.pad, c.ohms}));
  const std::vector<double> one_pct(nets.front().parts.size(), 1.0);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % cases.size();
    benchmark::DoNotOptimize(corners(nets[k], cases[k].z_ohms, cases[k].z_ohms, one_pct));
  }
}

// The corners of a bridged-H's spread at 1 %, as the spread takes them: a corner whose mirror
// image across the lines is solved takes its figures.
void BM_MirroredCorners(benchmark::State& state) {
  bridged_h_corners(state, padcalc::corner_figures);
}
BENCHMARK(BM_MirroredCorners);

// Its plain twin: every corner solved.
void BM_PlainCorners(benchmark::State& state) {
  bridged_h_corners(state, padcalc::corner_figures_plain);
}
BENCHMARK(BM_PlainCorners);

}  // namespace

BENCHMARK_MAIN();
