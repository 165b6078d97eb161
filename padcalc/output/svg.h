// Pads drawn as schematics on one printable A4 page, in SVG.
#pragma once

#include <string>

#include "padcalc/core/netlist.h"
#include "padcalc/output/pad_set.h"

namespace padcalc {

// The page: the description as its heading, then each pad of the set with every resistor
// labelled with its name and value, the source termination marked Z(in) on the left and the
// load marked Z(out) on the right, and the node names of the simulator file at the terminals.
// Eight pads fit the page.
std::string svg_schematics(const PadSet& set);

// A resistor value as the drawing labels it: a standard value as its decimal ("1200", "0.91"),
// an exact one with four decimals ("311.6963"); " Ω" follows on the page.
std::string svg_value_text(double ohms, bool exact);

}  // namespace padcalc
