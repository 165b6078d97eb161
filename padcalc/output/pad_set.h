// A design's chosen pads between their terminations, as the spice and svg writers take them.
#pragma once

#include <string>
#include <vector>

#include "padcalc/core/netlist.h"

namespace padcalc {

// A pad's values with what the files say of it.
struct WrittenPad : PadValues {
  bool built = true;     // false: the values cannot be built (the notes say why)
  std::string status{};  // as the report gives it ("ok", "off_target", ...), or empty
  std::vector<std::string> notes{};
};

struct PadSet {
  std::vector<std::string> description;  // the design in words, one line each
  double z_in_ohms = 0.0;
  double z_out_ohms = 0.0;
  std::vector<WrittenPad> pads;
  bool exact_values = false;  // the exact values rather than standard ones
};

}  // namespace padcalc
