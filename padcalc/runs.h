// Runs of many designs: a batch read from CSV, and a sweep over lists of values. Both stream:
// each design is written as soon as it is made, in large blocks.
#pragma once

#include <cstdio>
#include <string>

#include "padcalc/batch.h"
#include "padcalc/options.h"

namespace padcalc {

// Why no pad can be designed for a checked request ("--loss 10 is not above the minimum pad
// loss of 11.44 dB"); empty when pads can be designed.
std::string no_pad_reason(const Request& request);

// A batch (ParsedArgs::Mode::kBatch) or a sweep (kSweep): the designs on out, each bad row or
// point on err with the reason. 0 when every design was made, 3 when some were not, 2 for a
// bad command line, header or input file, 1 when the input cannot be read or the output
// cannot be written (the run stops there).
int run_many(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err);

}  // namespace padcalc
