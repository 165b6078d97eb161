#include "engine/pads.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace veldran {

namespace {

// The widest row that stays on its own screen row: writing the 80th column moves the cursor on
// to the next row, and the row's line end would then leave a row empty and push the rest of the
// table down.
constexpr std::size_t kWidestRow = 79;
constexpr double kNarrowBelowOhms = 9e6;

// Whether every value is finite and not negative, and every row, exact and standard, fits.
bool showable(const PadDesign& d) {
  bool narrow = true;  // every value, exact and standard, within its nine columns
  for (const auto& row : kPadValues)
    for (double PadDesign::*value : row) {
      const double v = d.*value;
      if (!std::isfinite(v) || std::signbit(v)) return false;
      // Below 9 megohms a value and its standard value (9.1 megohms at most) print in nine
      // characters, and a row of such values in 74.
      narrow = narrow && v < kNarrowBelowOhms;
    }
  if (narrow) return true;
  PadDesign rounded = d;
  for (int row = 1; row <= kValueRows; ++row) {
    round_row(rounded, row);
    if (table_row(d, row).size() > kWidestRow) return false;
    if (table_row(rounded, row).size() > kWidestRow) return false;
  }
  return true;
}

}  // namespace

void min_pad_loss(PadDesign& d) {
  d.kmin = 2.0 * std::sqrt((d.z1 / d.z2) * (d.z1 / d.z2 - 1.0)) + (2.0 * d.z1 / d.z2 - 1.0);
  d.lmin = std::log(d.kmin) * d.db / std::log(10.0);
}

void exact_pads(PadDesign& d) {
  d.k = std::exp(std::log(10.0) * d.loss / d.db);
  d.kk = 2.0 * std::sqrt(d.k * d.z1 * d.z2);
  d.k0 = d.k - 1.0;
  d.k1 = d.k + 1.0;

  d.t3 = d.kk / d.k0;
  d.h3 = d.t3;
  d.t1 = (d.z1 * d.k1 - d.kk) / d.k0;
  d.h1 = d.t1 / 2.0;
  d.t2 = (d.z2 * d.k1 - d.kk) / d.k0;
  d.h2 = d.t2 / 2.0;

  d.p1 = (std::sqrt(d.z2) * (d.k0 * d.z1)) / (std::sqrt(d.z2) * d.k1 - 2.0 * std::sqrt(d.k * d.z1));
  d.p2 = (std::sqrt(d.z1) * (d.k0 * d.z2)) / (std::sqrt(d.z1) * d.k1 - 2.0 * std::sqrt(d.k * d.z2));
  d.p3 = std::sqrt(d.z1 * d.z2 / d.k) * d.k0 / 2.0;
  d.o1 = d.p1;
  d.o2 = d.p2;
  d.o3 = d.p3 / 2.0;

  d.zz = std::sqrt(d.z1 / d.z2);
  d.k = std::sqrt(d.k);  // from here on the square root of the loss ratio
  d.l1 = (d.z1 / d.zz) * (d.k * d.zz - 1.0) / d.k;
  d.l2 = (d.z1 / d.zz) / (d.k - d.zz);
  d.l3 = 0.0;

  d.u1 = d.u2 = d.u3 = 0.0;
  d.ru = d.z2 / d.z1;
  if (d.ru < 1.0) {
    d.u1 = std::sqrt(1.0 - d.ru) / 2.0 * d.z1;
    d.u2 = d.ru / std::sqrt(1.0 - d.ru) * d.z1;
    d.u3 = d.u1;
  }
}

void round_row(PadDesign& d, int row) {
#pragma GCC unroll 6
  for (double PadDesign::*value : kPadValues[row - 1]) d.*value = std(d.*value);
}

std::string table_row(const PadDesign& d, int row) {
  std::string text = "R" + std::to_string(row) + " =";
  for (double PadDesign::*value : kPadValues[row - 1]) {
    char cell[400];  // "%9.1f" of any finite double, or of inf and nan, is shorter
    std::snprintf(cell, sizeof cell, "%9.1f", d.*value);
    text += text.size() == 4 ? " " : "   ";
    text += cell;
  }
  return text;
}

Verdict decide_design(PadDesign& d) {
  if (d.z1 > 0.0 && d.z2 > 0.0) min_pad_loss(d);
  if (d.z1 == 0.0 || d.z2 == 0.0 || d.loss == 0.0 || d.z2 > d.z1) return Verdict::kIncomplete;
  if (!(d.loss > d.lmin)) return Verdict::kBelowMinimum;
  exact_pads(d);
  return showable(d) ? Verdict::kShown : Verdict::kNotShowable;
}

}  // namespace veldran
