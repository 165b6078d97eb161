// Runs of many designs: a batch read from CSV (its loop over the rows beside the reader, in
// input/batch_reader.h), and a sweep over lists of values. Both stream:
// each design is written as soon as it is made, in large blocks. And the run of a stepped
// attenuator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/report.h"
#include "padcalc/core/request.h"
#include "padcalc/input/batch_reader.h"
#include "padcalc/input/options.h"
#include "padcalc/input/stepped_options.h"
#include "padcalc/io/block_writer.h"

namespace padcalc {

// Why no pad can be designed for a checked request ("--loss 10 is not above the minimum pad
// loss of 11.44 dB"); empty when pads can be designed.
std::string no_pad_reason(const Request& request);

// Why no pad of the report is built, one reason per pad ("the BH pad cannot be built: no pick
// within the stock, ..."): a design that designs nothing; empty when a pad is built.
std::vector<std::string> none_built_reasons(const Report& report);

// A batch (ParsedArgs::Mode::kBatch) or a sweep (kSweep): the designs on out, each bad row or
// point on err with the reason. 0 when every design was made, 3 when some were not, 2 for a
// bad command line, header or input file, 1 when the input cannot be read or the output
// cannot be written (the run stops there).
int run_many(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err);

// A stepped attenuator (ParsedArgs::Mode::kStepped): its design on out in the form asked for, or
// why it cannot be made on err (one line, kExitBadCommandLine).
int run_stepped(const SteppedArgs& args, BlockWriter& out, std::FILE* err);

}  // namespace padcalc
