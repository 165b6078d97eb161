// The ladder pads' exact values in quadruple precision (__float128: its sums, products and
// quotients alone, no library), the engine's formulas term by term.
#include "padcalc/core/exact_values.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "padcalc/core/pad.h"

namespace padcalc {

namespace {

using Quad = __float128;

// The square root by two Newton steps from the double one: each doubles the right digits.
Quad sqrt_of(Quad x) {
  if (!(x > 0)) return x == 0 ? Quad(0) : Quad(std::nan(""));
  Quad y = std::sqrt(static_cast<double>(x));
  for (int step = 0; step < 2; ++step) y = (y + x / y) / 2;
  return y;
}

// e^x for 0 <= x <= 50: x over 2^12 by its Taylor series, squared back twelve times.
Quad exp_of(Quad x) {
  constexpr int kHalvings = 12;
  const Quad r = x / 4096;
  Quad term = 1, sum = 1;
  for (int n = 1; n <= 16; ++n) {
    term = term * r / n;
    sum += term;
  }
  for (int k = 0; k < kHalvings; ++k) sum *= sum;
  return sum;
}

// ln 10 as the sum of two doubles: right to 1e-32.
Quad ln10() {
  return Quad(2.302585092994046) + Quad(-2.1707562233822494e-16);
}

}  // namespace

ExactPadValues exact_pad_values(const ExactInputs& in) {
  const Quad z1 = in.zin_ohms, z2 = in.zout_ohms;
  const Quad exponent = ln10() * Quad(in.loss_db) / Quad(in.db_per_decade);
  // A negative loss (never above the minimum) as 1 over the ratio of its size.
  const Quad k = exponent < 0 ? 1 / exp_of(-exponent) : exp_of(exponent);
  const Quad k0 = k - 1, k1 = k + 1;
  const auto value = [](Quad v) { return static_cast<double>(v); };
  ExactPadValues v{};
  const auto set = [&](Pad pad, Quad r1, Quad r2, Quad r3) {
    v[static_cast<std::size_t>(pad)] = {value(r1), value(r2), value(r3)};
  };

  const Quad kk = 2 * sqrt_of(k * z1 * z2);
  const Quad t1 = (z1 * k1 - kk) / k0, t2 = (z2 * k1 - kk) / k0, t3 = kk / k0;
  set(Pad::kT, t1, t2, t3);
  set(Pad::kH, t1 / 2, t2 / 2, t3);  // each line's half of a series arm

  const Quad s1 = sqrt_of(z1), s2 = sqrt_of(z2);
  const Quad p1 = s2 * (k0 * z1) / (s2 * k1 - 2 * sqrt_of(k * z1));
  const Quad p2 = s1 * (k0 * z2) / (s1 * k1 - 2 * sqrt_of(k * z2));
  const Quad p3 = sqrt_of(z1 * z2 / k) * k0 / 2;
  set(Pad::kPi, p1, p2, p3);
  set(Pad::kO, p1, p2, p3 / 2);

  const Quad root_k = sqrt_of(k), zz = sqrt_of(z1 / z2);
  set(Pad::kL, (z1 / zz) * (root_k * zz - 1) / root_k, (z1 / zz) / (root_k - zz), 0);

  const Quad ratio = z2 / z1;
  if (ratio < 1) {
    const Quad root = sqrt_of(1 - ratio);
    set(Pad::kU, root / 2 * z1, ratio / root * z1, root / 2 * z1);
  }
  return v;
}

double accurate_engine_value(double engine_ohms, double accurate_ohms) {
  return std::fabs(engine_ohms - accurate_ohms) <= 1e-9 * std::fabs(accurate_ohms) ? engine_ohms
                                                                                   : accurate_ohms;
}

bool engine_values_accurate(const ExactInputs& in) {
  // Each difference a - b of positive terms loses log10((a + b) / |a - b|) digits to the
  // rounding of its terms (some hundred units of the last place with the ratio's exponential):
  // up to 10^4 leaves the values right to 1e-11.
  constexpr double kMostLoss = 1e4;
  const auto apart = [](double a, double b) {
    return a + b <= kMostLoss * std::fabs(a - b);  // false with NaN
  };
  const double z1 = in.zin_ohms, z2 = in.zout_ohms;
  const double k = std::exp(std::log(10.0) * in.loss_db / in.db_per_decade);
  const double root_k = std::sqrt(k), kk = 2.0 * std::sqrt(k * z1 * z2);
  const double s1 = std::sqrt(z1), s2 = std::sqrt(z2), zz = std::sqrt(z1 / z2);
  const double ratio = z2 / z1;
  return apart(k, 1.0) && apart(z1 * (k + 1.0), kk) && apart(z2 * (k + 1.0), kk) &&
         apart(s2 * (k + 1.0), 2.0 * root_k * s1) && apart(s1 * (k + 1.0), 2.0 * root_k * s2) &&
         apart(root_k * zz, 1.0) && apart(root_k, zz) && (!(ratio < 1.0) || apart(1.0, ratio));
}

}  // namespace padcalc
