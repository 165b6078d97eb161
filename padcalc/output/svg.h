// Pads drawn as schematics on one printable A4 page, in SVG.
#pragma once

#include <string>
#include <string_view>

#include "padcalc/core/netlist.h"
#include "padcalc/output/pad_set.h"

namespace padcalc {

// The page of the drawings, millimetres: A4 portrait, and the margin round it.
inline constexpr double kSvgPageWidthMm = 210.0, kSvgPageHeightMm = 297.0;
inline constexpr double kSvgMarginMm = 10.0;

// A length or position on the page, millimetres to a hundredth, as the files write it.
std::string svg_mm(double mm);
// Text as XML character data.
std::string xml_escaped(std::string_view text);

// The page: the description as its heading, then each pad of the set with every resistor
// labelled with its name and value, the source termination marked Z(in) on the left and the
// load marked Z(out) on the right, and the node names of the simulator file at the terminals.
// Eight pads fit the page.
std::string svg_schematics(const PadSet& set);

// A resistor value as the drawing labels it: a standard value as its decimal ("1200", "0.91"),
// an exact one with four decimals ("311.6963"); " Ω" follows on the page.
std::string svg_value_text(double ohms, bool exact);

}  // namespace padcalc
