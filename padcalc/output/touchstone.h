// A two-port as a Touchstone file: its S-parameters at a list of frequencies.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "padcalc/core/rf.h"

namespace padcalc {

// A resistive two-port, the same at every frequency.
struct TouchstoneTwoPort {
  std::vector<std::string> comments;  // lines at the top of the file, each after "! "
  double reference_in_ohms = 0.0;     // port 1
  double reference_out_ohms = 0.0;    // port 2
  SParameters s;
};

// The file at the given frequencies (hertz, ascending), in real-imaginary form, each number
// the shortest plain decimal that reads back exactly: version 1.1
// with the one reference on the option line between equal references, otherwise version 2.0
// with [Reference] and the [Two-Port Data Order] of version 1.1 (21_12).
std::string touchstone_file(const TouchstoneTwoPort& network,
                            std::span<const double> frequencies_hz);

// The same file in pieces, for one written as it goes: the lines before the data (of a file of
// the given count of frequencies), one data line, the lines after the data.
void append_touchstone_head(const TouchstoneTwoPort& network, std::size_t frequencies,
                            std::string& out);
void append_touchstone_line(double frequency_hz, const SParameters& s, std::string& out);
void append_touchstone_line(double frequency_hz, const ComplexSParameters& s, std::string& out);
void append_touchstone_end(const TouchstoneTwoPort& network, std::string& out);

}  // namespace padcalc
