// The forms of a report: text for a terminal, csv, json, a SPICE netlist, schematics, a
// Touchstone file. Each takes a computed report (core/report.h) and only words and formats it.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/report.h"
#include "padcalc/io/block_writer.h"
#include "padcalc/output/pad_set.h"

namespace padcalc {

std::string write_text(const Report& report);
std::string write_csv(const Report& report);
std::string write_json(const Report& report);
// The chosen pads as a SPICE netlist (with bench, benches to run) or as schematics, with their
// standard values or the exact ones.
std::string write_spice(const Report& report, bool exact_values, bool bench);
std::string write_svg(const Report& report, bool exact_values);
// The report's one pad, with its standard values or the exact ones, as a Touchstone file at
// the given frequencies (hertz, ascending).
std::string write_touchstone(const Report& report, bool exact_values,
                             std::span<const double> frequencies_hz);
// The same file written into out as it goes, in flat memory, at count frequencies (hertz,
// frequency_hz(0) up, ascending): the pad's S-parameters, the same at every one, or with
// parasitics those of the pad of real parts at each. It stops where out fails.
void stream_touchstone(const Report& report, bool exact_values, std::size_t count,
                       const std::function<double(std::size_t)>& frequency_hz, BlockWriter& out);
// The pads of a report as the spice and svg writers take them.
PadSet pad_set_of(const Report& report, bool exact_values);

// The column groups of csv: the level's powers, the bridged pads' R4, the pairs of --combine.
// A batch or a sweep takes one layout for all its designs.
struct CsvLayout {
  bool level = false;
  bool bridged = false;
  bool combine = false;
  bool spread = false;  // with a tolerance: the _min and _max of each figure
  bool rf = false;      // with parasitics: a row a pad and a frequency, its freq_hz after the pad
};
CsvLayout csv_layout(const Report& report);
// The header row, without its line end.
std::string csv_header(const CsvLayout& layout);
// One row for each pad, each starting with prefix.
void append_csv_rows(const Report& report, const CsvLayout& layout, std::string_view prefix,
                     std::string& out);
// One json object on one line (for JSON Lines), its first member counter_name: counter,
// appended to out.
void append_json_line(const Report& report, const char* counter_name, std::size_t counter,
                      std::string& out);

// The handbook table of a sweep of the loss alone, one table per pad, every column of a fixed
// width so that it streams: the heading of a pad's table, then for each loss the row of the
// report's one pad.
std::string handbook_heading(const Request& request, Pad pad);
std::string handbook_row(const Report& report);

// "power", "voltage"... with what the loss measures, for the text and the notes.
std::string type_description(PadType type);

}  // namespace padcalc
