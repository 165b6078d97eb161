// The pad engine on its own: one whole design (minimum pad loss, the 18 exact values and their 18
// standard values), the parts of it, and the floor of the bare arithmetic its formulas need, so
// that the engine's time can be read against what the maths alone costs. No screen output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"

namespace {

// The four inputs of one design.
struct Inputs {
  double z1;
  double z2;
  double loss;
  double db;
};

// A small deterministic generator, so that every run sees the same spread.
class Lcg {
 public:
  // A value in [0, 1).
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_ = 0x5eed;
};

constexpr std::size_t kSpread = 256;  // a power of two: the index wraps with a mask

// Designs the program would accept: Z(in) from 1 to 10000 ohms (a third of them with
// Z(out) = Z(in), where the U pad drops out), a loss from 1 dB above the minimum up to 60 dB,
// power and voltage pads alike.
std::vector<Inputs> make_inputs() {
  Lcg rng;
  std::vector<Inputs> out;
  out.reserve(kSpread);
  while (out.size() < kSpread) {
    Inputs in{};
    in.z1 = std::pow(10.0, 4.0 * rng.next());  // 1 to 10000, spread over the decades
    in.z2 = rng.next() < 0.33 ? in.z1 : in.z1 * (0.02 + 0.98 * rng.next());
    if (in.z2 < 1.0) in.z2 = 1.0;
    in.db = rng.next() < 0.5 ? 10.0 : 20.0;
    veldran::PadDesign d;
    d.z1 = in.z1;
    d.z2 = in.z2;
    d.db = in.db;
    veldran::min_pad_loss(d);
    if (d.lmin + 1.0 >= 60.0) continue;  // no loss left to ask for
    in.loss = d.lmin + 1.0 + (59.0 - d.lmin) * rng.next();
    out.push_back(in);
  }
  return out;
}

const std::vector<Inputs>& inputs() {
  static const std::vector<Inputs> kInputs = make_inputs();
  return kInputs;
}

// A fresh design holding only the inputs, as the program has it before calc_pads.
veldran::PadDesign design_for(const Inputs& in) {
  veldran::PadDesign d;
  d.z1 = in.z1;
  d.z2 = in.z2;
  d.loss = in.loss;
  d.db = in.db;
  return d;
}

// The whole engine for one design: what calc_pads computes, without the screen.
void BM_PadDesign(benchmark::State& state) {
  const std::vector<Inputs>& in = inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    veldran::PadDesign d = design_for(in[i++ & (kSpread - 1)]);
    benchmark::DoNotOptimize(d);
    veldran::min_pad_loss(d);
    veldran::exact_pads(d);
    for (int row = 1; row <= 3; ++row) veldran::round_row(d, row);
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PadDesign);

// The formulas alone: minimum pad loss and the 18 exact values, no rounding.
void BM_Formulas(benchmark::State& state) {
  const std::vector<Inputs>& in = inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    veldran::PadDesign d = design_for(in[i++ & (kSpread - 1)]);
    benchmark::DoNotOptimize(d);
    veldran::min_pad_loss(d);
    veldran::exact_pads(d);
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Formulas);

// The 18 standard values of one design (three round_row calls) on its exact values.
void BM_RoundRows(benchmark::State& state) {
  const std::vector<Inputs>& in = inputs();
  std::vector<veldran::PadDesign> exact;
  exact.reserve(kSpread);
  for (const Inputs& one : in) {
    veldran::PadDesign d = design_for(one);
    veldran::min_pad_loss(d);
    veldran::exact_pads(d);
    exact.push_back(d);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    veldran::PadDesign d = exact[i++ & (kSpread - 1)];
    benchmark::DoNotOptimize(d);
    for (int row = 1; row <= 3; ++row) veldran::round_row(d, row);
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundRows);

// The exact resistor values of the spread (0 to about 10^6 ohms): 16 per design, 4096 in all.
std::vector<double> exact_values() {
  std::vector<double> values;
  for (const Inputs& one : inputs()) {
    veldran::PadDesign d = design_for(one);
    veldran::min_pad_loss(d);
    veldran::exact_pads(d);
    for (double v : {d.t1, d.t2, d.t3, d.p1, d.p2, d.p3, d.l1, d.l2, d.h1, d.h2, d.h3, d.o1, d.o2,
                     d.o3, d.u1, d.u2})
      values.push_back(v);
  }
  return values;
}

// One standard value by round, over the exact values.
template <typename Round>
void round_exact_values(benchmark::State& state, Round round) {
  const std::vector<double> values = exact_values();
  const std::size_t mask = values.size() - 1;
  std::size_t i = 0;
  for (auto _ : state) {
    double v = values[i++ & mask];
    benchmark::DoNotOptimize(v);
    double r = round(v);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

// The lookup, and beside it the plain steps it stands for.
void BM_Std(benchmark::State& state) {
  round_exact_values(state, [](double v) { return veldran::std(v); });
}
BENCHMARK(BM_Std);
void BM_StdBySteps(benchmark::State& state) {
  round_exact_values(state, [](double v) { return veldran::std_by_steps(v); });
}
BENCHMARK(BM_StdBySteps);

// The whole decision calc_pads makes before it shows a table: the minimum, the exact values and
// the check that every row fits (the rows are formatted only when a value reaches 9 megohms).
void BM_DecideDesign(benchmark::State& state) {
  std::vector<veldran::PadDesign> fresh;
  for (const Inputs& one : inputs()) fresh.push_back(design_for(one));
  std::size_t i = 0;
  for (auto _ : state) {
    veldran::PadDesign d = fresh[i++ & (kSpread - 1)];
    const veldran::Verdict v = veldran::decide_design(d);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecideDesign);

// The floor: only the operations the formulas cannot do without, on the same inputs. One exp
// (the loss ratio), one log (the minimum pad loss; log(10) is a constant), ten square roots and
// fourteen divisions (as many as the compiled min_pad_loss and exact_pads hold), each on a
// distinct value so that none is shared or folded away. Nothing else: no stores into a design,
// no branches.
void BM_ArithmeticFloor(benchmark::State& state) {
  const std::vector<Inputs>& in = inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    Inputs x = in[i++ & (kSpread - 1)];
    benchmark::DoNotOptimize(x);
    const double r = x.z1 / x.z2;                                  // 1 division
    const double e = std::exp(2.302585092994046 * x.loss / x.db);  // exp, 1 division
    const double l = std::log(x.z1 + r) / x.db;                    // log, 1 division
    // Ten square roots.
    const double s0 = std::sqrt(r);
    const double s1 = std::sqrt(e * x.z1);
    const double s2 = std::sqrt(x.z1);
    const double s3 = std::sqrt(x.z2);
    const double s4 = std::sqrt(e * x.z2);
    const double s5 = std::sqrt(x.z1 * x.z2);
    const double s6 = std::sqrt(e);
    const double s7 = std::sqrt(x.z1 + 1.0);
    const double s8 = std::sqrt(x.z2 + 1.0);
    const double s9 = std::sqrt(e + r);
    // Eleven more divisions.
    const double d0 = s1 / e;
    const double d1 = x.z1 / s0;
    const double d2 = x.z2 / s2;
    const double d3 = s4 / s3;
    const double d4 = s5 / e;
    const double d5 = x.z1 / s6;
    const double d6 = x.z2 / s7;
    const double d7 = s8 / x.z1;
    const double d8 = s9 / x.z2;
    const double d9 = x.z2 / x.z1;
    const double d10 = e / x.z1;
    double sum = d0 + d1 + d2 + d3 + d4 + d5 + d6 + d7 + d8 + d9 + d10 + l;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArithmeticFloor);

// The floor's pieces, one call each, for reading the floor itself.
void BM_Exp(benchmark::State& state) {
  const std::vector<Inputs>& in = inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    double x = in[i++ & (kSpread - 1)].loss / 20.0;
    benchmark::DoNotOptimize(x);
    double r = std::exp(x);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Exp);

void BM_Log(benchmark::State& state) {
  const std::vector<Inputs>& in = inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    double x = in[i++ & (kSpread - 1)].z1;
    benchmark::DoNotOptimize(x);
    double r = std::log(x);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Log);

// std::pow(10.0, i) with a small integer i: what scaling back would cost without a table.
void BM_PowTen(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    int n = i++ & 3;
    benchmark::DoNotOptimize(n);
    double r = std::pow(10.0, n);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PowTen);

}  // namespace
