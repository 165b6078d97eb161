#include <cmath>
#include <cstdio>

#include "app/veldran.h"
#include "console/console.h"
#include "engine/pads.h"
#include "platform/console.h"

namespace veldran {

namespace {

using platform::con;

// The resistor values of the table, by row (R1 to R3) and pad column (T, PI, L, H, O, U).
double PadDesign::*const kTable[3][6] = {
    {&PadDesign::t1, &PadDesign::p1, &PadDesign::l1, &PadDesign::h1, &PadDesign::o1,
     &PadDesign::u1},
    {&PadDesign::t2, &PadDesign::p2, &PadDesign::l2, &PadDesign::h2, &PadDesign::o2,
     &PadDesign::u2},
    {&PadDesign::t3, &PadDesign::p3, &PadDesign::l3, &PadDesign::h3, &PadDesign::o3,
     &PadDesign::u3},
};

constexpr const char* kRowFormat[3] = {
    "R1 = %9.1f   %9.1f   %9.1f   %9.1f   %9.1f   %9.1f\n",
    "R2 = %9.1f   %9.1f   %9.1f   %9.1f   %9.1f   %9.1f\n",
    "R3 = %9.1f   %9.1f   %9.1f   %9.1f   %9.1f   %9.1f\n",
};

void print_row(const PadDesign& d, int row) {
  const auto& v = kTable[row - 1];
  con().std_printf(kRowFormat[row - 1], d.*v[0], d.*v[1], d.*v[2], d.*v[3], d.*v[4], d.*v[5]);
}

// The exact block, then the standard block, each row rounded just before it is printed.
void show_results(PadDesign& d) {
  con().go_to(1, 14);
  con().std_write("[EXACT]\n");
  for (int row = 1; row <= 3; ++row) print_row(d, row);
  con().std_write("\n");
  con().std_write("[STD]\n");
  for (int row = 1; row <= 3; ++row) {
    round_row(d, row);
    print_row(d, row);
  }
}

// A loss that is not above the minimum: the bell, the LOSS field and the results cleared, and
// the message on a reverse-video bar for three seconds.
void refuse_loss(PadDesign& d) {
  beep();
  const double refused = d.loss;
  d.loss = 0.0;
  con().go_to(52, 12);
  con().std_write("      ");
  clr_pads();
  clr_cmd_line();
  rev_printf("                                                                 ");
  con().go_to(1, 25);
  con().std_printf("** LOSS <%6.2f> is less than the MINIMUM PAD LOSS of <%6.2f> **", refused,
                   d.lmin);
  con().pause(3000);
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

bool pads_printable(const PadDesign& d) {
  for (const auto& row : kTable)
    for (double PadDesign::*value : row) {
      const double v = d.*value;
      if (!std::isfinite(v) || std::signbit(v)) return false;
      if (v < 9999999.9) continue;  // prints in nine characters or fewer
      if (v >= 1e7) return false;
      char text[32];
      if (std::snprintf(text, sizeof text, "%9.1f", v) > 9) return false;
    }
  return true;
}

void round_row(PadDesign& d, int row) {
  for (double PadDesign::*value : kTable[row - 1]) d.*value = std(d.*value);
}

void calc_pads() {
  PadDesign& d = pd;
  con().go_to(52, 10);
  if (d.z1 > 0.0 && d.z2 > 0.0) {
    min_pad_loss(d);
    con().std_printf("%6.2f", d.lmin);
  } else {
    con().std_write("      ");
  }

  if (d.z1 == 0.0) return;
  if (d.z2 == 0.0) return;
  if (d.loss == 0.0) return;
  if (d.z2 > d.z1) return;
  if (d.loss > d.lmin) {
    exact_pads(d);
    // A loss above the minimum only by a hair gives values that cannot be built or shown;
    // it is refused like a loss at the minimum.
    if (pads_printable(d)) {
      show_results(d);
      return;
    }
  }
  refuse_loss(d);
}

}  // namespace veldran
