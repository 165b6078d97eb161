// What writes each output format: one design, a stepped attenuator, and each design of a run
// of many, one row per format of the command line's table (input/option_table.h).
#pragma once

#include <string>

#include "padcalc/core/report.h"
#include "padcalc/core/stepped.h"
#include "padcalc/input/option_table.h"
#include "padcalc/input/stepped_options.h"
#include "padcalc/io/block_writer.h"

namespace padcalc {

// How each design of a batch or a sweep is written.
enum class RunRows {
  kCsv,   // csv rows after the design's input columns, under one header for the run
  kJson,  // one JSON line
  kText,  // the text report under a title with its counter (spice, svg and touchstone: refused)
};

struct FormatWriters {
  Format format;
  // One design, written to out (the caller flushes it).
  void (*design)(const Report& report, const OutputChoice& output, BlockWriter& out);
  // A stepped attenuator (touchstone is refused with --stepped: its text).
  std::string (*stepped)(const SteppedDesign& design, const SteppedArgs& args);
  RunRows run_rows;
};

// The writers of a format.
const FormatWriters& writers_of(Format format);

}  // namespace padcalc
