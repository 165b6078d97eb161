// The ladder pads' fast path: the ratios and impedances of a pad built from R1 to R3 worked
// out with no netlist and no allocation, each pad's steps fixed when it is compiled, for the
// many candidate values of a pick. They equal the solution of the pad's netlist (netlist.h).
#pragma once

#include <array>

#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"

namespace padcalc {

// The solution of the ladder pad built from R1 to R3 between a source of source_ohms and a
// load of load_ohms, without the shares. The U pad between equal impedances (equal_impedances)
// is a straight connection; a bridged pad is none of these.
Solution ladder_ratios(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                       double source_ohms, double load_ohms);

// Of the same pad, the impedance at its input loaded by load_ohms, and at its output fed from
// source_ohms: as ladder_ratios gives them, for rejecting a candidate on them alone.
double presented_zin_ohms(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                          double load_ohms);
double presented_zout_ohms(Pad pad, const std::array<double, 3>& r, bool equal_impedances,
                           double source_ohms);

}  // namespace padcalc
