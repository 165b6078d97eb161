// Pads as SPICE netlists: one subcircuit per pad and, on request, a test bench around each
// that a simulator in batch mode runs as it stands (ngspice -b FILE).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/output/pad_set.h"

namespace padcalc {

// "pad_t", "pad_pi", ... with the prefix before it ("d3_pad_t").
std::string spice_subckt_name(Pad pad, std::string_view prefix);

// The subcircuit of one pad: ports in out gnd, or in_p in_n out_p out_n for a balanced pad.
std::string spice_subckt(const Netlist& pad, std::string_view prefix);

// A bench around one pad: a 1 V source behind Z(in) drives the pad's input, Z(out) loads its
// output. Top-level nodes are named from the prefix and the pad (t_src, t_in, t_out; h_in_p,
// h_out_p, h_out_n, with the lower input line as the reference node 0 of a balanced bench).
struct SpiceBench {
  std::string elements;  // netlist lines
  std::string print;     // the control-block line that prints its voltages and source current
};
SpiceBench spice_bench(const Netlist& pad, std::string_view prefix, double z_in_ohms,
                       double z_out_ohms);

// The vector names a bench prints, in its order: input voltage, load voltage (for a balanced
// pad its upper and lower line) and the source's current (negative: SPICE counts the current
// into the source's positive end).
std::vector<std::string> spice_bench_vectors(const Netlist& pad, std::string_view prefix);

// A whole file: the title comment, each design (its description as comments) with its pads'
// subcircuits and, with bench, their benches, then one operating-point analysis that prints every
// bench at 16 significant digits. With more than one design, design i names its subcircuits and
// nodes from "d<i>_".
std::string spice_netlist(const std::vector<PadSet>& designs, bool bench);

// A value as SPICE reads it back exactly: plain decimal with an exponent, no scale suffix.
std::string spice_number(double v);

}  // namespace padcalc
