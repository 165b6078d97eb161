// The table of the output formats' writers: one row a format, in the order of Format.
#include "padcalc/formats.h"

#include <cstddef>
#include <iterator>
#include <string>

#include "padcalc/output/stepped_writers.h"
#include "padcalc/output/writers.h"

namespace padcalc {

namespace {

// Turns the choice of values into the flag that the spice, svg and touchstone writers take; the
// text, csv and json ones are not given it.
bool exact(const OutputChoice& output) {
  return output.values == Values::kExact;
}

void design_text(const Report& report, const OutputChoice&, BlockWriter& out) {
  out.write(write_text(report));
}

void design_csv(const Report& report, const OutputChoice& output, BlockWriter& out) {
  std::string text = write_csv(report);
  // The header is the first line, so the cut runs through its line end and leaves the rows. A text
  // without a line end would stay whole: find gives npos, and npos + 1 wraps round to 0.
  if (!output.csv_header) text.erase(0, text.find('\n') + 1);
  out.write(text);
}

void design_json(const Report& report, const OutputChoice&, BlockWriter& out) {
  out.write(write_json(report));
}

void design_spice(const Report& report, const OutputChoice& output, BlockWriter& out) {
  out.write(write_spice(report, exact(output), output.spice_bench));
}

void design_svg(const Report& report, const OutputChoice& output, BlockWriter& out) {
  out.write(write_svg(report, exact(output)));
}

// Written as it goes: a file of millions of frequencies in flat memory.
void design_touchstone(const Report& report, const OutputChoice& output, BlockWriter& out) {
  const FrequencyList frequencies = frequency_list(output);
  // The lambda holds frequencies by reference and hands out one value per index, so the list has
  // to stay alive until the call returns.
  stream_touchstone(
      report, exact(output), frequencies.size(), [&](std::size_t i) { return frequencies[i]; },
      out);
}

std::string stepped_text(const SteppedDesign& d, const SteppedArgs&) {
  return write_stepped_text(d);
}

std::string stepped_csv(const SteppedDesign& d, const SteppedArgs& args) {
  return write_stepped_csv(d, args.output.csv_header);
}

std::string stepped_json(const SteppedDesign& d, const SteppedArgs&) {
  return write_stepped_json(d);
}

std::string stepped_spice(const SteppedDesign& d, const SteppedArgs& args) {
  return write_stepped_spice(d, args.position, exact(args.output), args.output.spice_bench);
}

std::string stepped_svg(const SteppedDesign& d, const SteppedArgs& args) {
  return write_stepped_svg(d, exact(args.output));
}

// A row's position is its key, since writers_of indexes by the number of the format: a new format
// needs its row at the place its enumerator has in Format.
constexpr FormatWriters kWriters[] = {
    {Format::kText, design_text, stepped_text, RunRows::kText},
    {Format::kCsv, design_csv, stepped_csv, RunRows::kCsv},
    {Format::kJson, design_json, stepped_json, RunRows::kJson},
    {Format::kSpice, design_spice, stepped_spice, RunRows::kText},
    {Format::kSvg, design_svg, stepped_svg, RunRows::kText},
    {Format::kTouchstone, design_touchstone, stepped_text, RunRows::kText},
};
// Checked apart from the order, because the loop below stops at kFormats and would not notice a
// surplus row.
static_assert(std::size(kWriters) == kFormats, "a row of writers for every format");
static_assert(
    [] {
      for (std::size_t f = 0; f < kFormats; ++f)
        if (static_cast<std::size_t>(kWriters[f].format) != f) return false;
      return true;
    }(),
    "the rows in the order of Format");

}  // namespace

const FormatWriters& writers_of(Format format) {
  // There is no range check here: format has to be an enumerator, for which the assertions above
  // prove that the row exists and is its own.
  return kWriters[static_cast<std::size_t>(format)];
}

}  // namespace padcalc
