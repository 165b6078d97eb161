// The command line of a stepped attenuator: its options read into a request and the form of
// its output.
#pragma once

#include <cstddef>
#include <string>

#include "padcalc/core/stepped.h"
#include "padcalc/input/options.h"

namespace padcalc {

struct SteppedArgs {
  SteppedRequest request;
  OutputChoice output;
  std::size_t position = 1;  // of the switch in the spice file, from 1
};

// The options given with --stepped, checked and read into args; empty on success, else the
// reason, as the command line words it without "padcalc: ".
std::string stepped_args(const GivenOptions& given, SteppedArgs& args);

// Without --stepped: the reason the first option only a stepped attenuator takes is refused;
// empty if none is given.
std::string stray_stepped_option(const GivenOptions& given);

}  // namespace padcalc
