// padcalc's fast paths, each beside the plain steps it must equal, on the same inputs: the
// ladder walk of circuit.h against the solution of the pad's netlist, the small nodal solution
// of the bridged pads against the plain elimination, the load test of the nodal solution
// against the search for paths, and the bridged estimate against the nodal solution it stands
// in for. Each pays only where its run goes 1.2 times as fast or more.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/series.h"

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

}  // namespace

BENCHMARK_MAIN();
