// The pad engine: minimum pad loss, the exact resistor values of the six pads, their standard
// E24 values, and the decision whether a design can be computed and shown. Pure arithmetic on
// a PadDesign; nothing here touches the screen.
#pragma once

#include <string>

#include "engine/pad_design.h"

namespace veldran {

// The E24 mantissas of one decade, ascending.
extern const double ohms[24];

// The E24 value nearest to r (the lower one on a tie); 0.0 for values of 0.5 and below.
// A value that is not finite comes back unchanged.
double std(double r);
// The same by its plain steps: divide by ten (each quotient rounded) until the value is at
// most 9.1, take the nearer of its two table neighbours (the lower one on a tie of the stored
// distances), multiply back by the power of ten. std's lookup must equal it to the bit.
double std_by_steps(double r);

// The 18 resistor values by row (R1 to R3) and pad column (T, PI, L, H, O, U).
inline constexpr int kPadCount = 6;
inline constexpr int kValueRows = 3;
inline constexpr double PadDesign::*kPadValues[kValueRows][kPadCount] = {
    {&PadDesign::t1, &PadDesign::p1, &PadDesign::l1, &PadDesign::h1, &PadDesign::o1,
     &PadDesign::u1},
    {&PadDesign::t2, &PadDesign::p2, &PadDesign::l2, &PadDesign::h2, &PadDesign::o2,
     &PadDesign::u2},
    {&PadDesign::t3, &PadDesign::p3, &PadDesign::l3, &PadDesign::h3, &PadDesign::o3,
     &PadDesign::u3},
};

// Sets kmin and lmin from z1, z2 and db; both impedances must be above 0.
void min_pad_loss(PadDesign& d);

// Sets k, kk, k0, k1, zz, ru and the 18 exact resistor values from z1, z2, loss and db.
void exact_pads(PadDesign& d);

// Replaces the six values of one row (1 to 3) by their standard values, T to U.
void round_row(PadDesign& d, int row);

// The text of one value row (1 to 3) of the result table, as it is printed: "R1 = " and the
// six values of the row in "%9.1f" cells three blanks apart, without the line end.
std::string table_row(const PadDesign& d, int row);

// What a design's four inputs allow.
enum class Verdict {
  kIncomplete,    // an input is missing (or Z(out) exceeds Z(in)): nothing to compute
  kBelowMinimum,  // the loss is not above the minimum pad loss
  kNotShowable,   // computed, but some value is not finite or negative, or a row of the
                  // table (exact or standard) would not fit on one screen row
  kShown,         // computed, and the table can be shown
};

// Decides a design from z1, z2, loss and db: sets kmin and lmin whenever both impedances are
// there, and the derived terms and the 18 exact values whenever the loss is above the minimum.
Verdict decide_design(PadDesign& d);

}  // namespace veldran
