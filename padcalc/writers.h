// The forms of a report: text for a terminal, csv, json. Each takes a computed report
// (report.h) and only formats it.
#pragma once

#include <string>

#include "padcalc/netlist.h"
#include "padcalc/report.h"

namespace padcalc {

std::string write_text(const Report& report);
std::string write_csv(const Report& report);
std::string write_json(const Report& report);
// The chosen pads as a SPICE netlist (with --spice-bench, benches to run) or as schematics.
std::string write_spice(const Report& report);
std::string write_svg(const Report& report);
// The pads of a report as the spice and svg writers take them: the values --values chooses.
PadSet pad_set_of(const Report& report);

// The form the request asks for.
std::string write_report(const Report& report);

// "power", "voltage"... with what the loss measures, for the text and the notes.
std::string type_description(PadType type);

}  // namespace padcalc
