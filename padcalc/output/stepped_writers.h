// The forms of a stepped attenuator's design: a text table to solder from, csv rows, json,
// a SPICE netlist of one position and an SVG schematic. Each only formats the design.
#pragma once

#include <cstddef>
#include <string>

#include "padcalc/core/stepped.h"

namespace padcalc {

std::string write_stepped_text(const SteppedDesign& design);
// One row a position or setting, after a header row unless header is false.
std::string write_stepped_csv(const SteppedDesign& design, bool header);
std::string write_stepped_json(const SteppedDesign& design);
// The control with its switch at position (from 1; a switched attenuator's setting), from the
// exact or the standard values; with bench a source and load around it, ready for ngspice -b.
std::string write_stepped_spice(const SteppedDesign& design, std::size_t position, bool exact,
                                bool bench);
std::string write_stepped_svg(const SteppedDesign& design, bool exact);

// Why the design is refused, in one line without "padcalc: ".
std::string stepped_refusal_text(const SteppedDesign& design);

// "1+3+4" for the sections a setting switches in, "none" for none.
std::string sections_text(const SteppedSetting& setting);

}  // namespace padcalc
