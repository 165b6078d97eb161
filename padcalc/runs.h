// Runs of many designs: a batch read from CSV, and a sweep over lists of values. Both stream:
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

// Designs one row and appends its output to out; false with the reason (one line, without
// the program's name) for a row that cannot be designed.
using BatchDesigner = std::function<bool(const BatchValues& values, std::size_t line,
                                         std::string& out, std::string& error)>;

// The output's header for a batch file's header.
using BatchHeaderWriter = std::function<std::string(const BatchHeader& header)>;

// Reads a batch from in (named in_name in messages): skips blank lines and those starting with
// '#', takes the first other line as the header (a required column may be missing where
// defaults has it), writes the output's header once that is accepted, and designs every later
// row. A bad row is reported on err as "padcalc: IN_NAME: line N: reason" and the run goes on,
// up to the max_bad_rows-th, where it stops with a line saying so. Returns kExitOk when every
// row was designed, kExitNoPad when some were not, kExitBadCommandLine for a bad header (or
// none), kExitOutputFailed when reading the input or writing the output fails, or the file
// shrinks while it is read (with the reason on err; the run stops there).
int design_batch_rows(int in_fd, std::string_view in_name, const BatchHeaderWriter& output_header,
                      BlockWriter& out, std::FILE* err, const BatchDesigner& design,
                      const BatchDefaults& defaults = {},
                      std::uint64_t max_bad_rows = RunLimits().max_bad_rows);

// A batch (ParsedArgs::Mode::kBatch) or a sweep (kSweep): the designs on out, each bad row or
// point on err with the reason. 0 when every design was made, 3 when some were not, 2 for a
// bad command line, header or input file, 1 when the input cannot be read or the output
// cannot be written (the run stops there).
int run_many(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err);

// A stepped attenuator (ParsedArgs::Mode::kStepped): its design on out in the form asked for, or
// why it cannot be made on err (one line, kExitBadCommandLine).
int run_stepped(const SteppedArgs& args, BlockWriter& out, std::FILE* err);

}  // namespace padcalc
