// The command line of a stepped attenuator: its options read into a request and the forms of
// its output, and its run.
#pragma once

#include <cstddef>
#include <string>

#include "padcalc/core/stepped.h"
#include "padcalc/options.h"

namespace padcalc {

struct SteppedArgs {
  SteppedRequest request;
  Format format = Format::kText;
  bool exact_values = false;  // the spice and svg files with the exact values
  bool spice_bench = false;   // a test bench around the control in the spice file
  bool csv_header = true;
  std::size_t position = 1;  // of the switch in the spice file, from 1
};

// The options given with --stepped, checked and read into args; empty on success, else the
// reason, as the command line words it without "padcalc: ".
std::string stepped_args(const GivenOptions& given, SteppedArgs& args);

// Without --stepped: the reason the first option only a stepped attenuator takes is refused;
// empty if none is given.
std::string stray_stepped_option(const GivenOptions& given);

// The design, or why it cannot be made (exit 2 with one line in err), in the form asked for.
int run_stepped(const SteppedArgs& args, std::string& out, std::string& err);

}  // namespace padcalc
