#include "padcalc/output/touchstone.h"

#include <cstddef>
#include <span>
#include <string>

#include "padcalc/text/numbers.h"

namespace padcalc {

namespace {

// One data line: the frequency, then S11, S21, S12, S22 as real and imaginary parts.
void append_data_line(std::string& out, double frequency_hz, const SParameters& s) {
  append_number(out, frequency_hz);
  for (double v : {s.s11, s.s21, s.s12, s.s22}) {
    out += ' ';
    append_number(out, v);
    out += " 0";
  }
  out += '\n';
}

}  // namespace

std::string touchstone_file(const TouchstoneTwoPort& network,
                            std::span<const double> frequencies_hz) {
  std::string out;
  for (const std::string& line : network.comments) out += "! " + line + "\n";
  const bool one_reference = network.reference_in_ohms == network.reference_out_ohms;
  if (one_reference) {
    out += "# Hz S RI R ";
    append_number(out, network.reference_in_ohms);
    out += '\n';
  } else {
    out += "[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n";
    out += "[Number of Frequencies] " + std::to_string(frequencies_hz.size()) + "\n";
    out += "[Reference] ";
    append_number(out, network.reference_in_ohms);
    out += ' ';
    append_number(out, network.reference_out_ohms);
    out += "\n[Network Data]\n";
  }
  out += "! f/Hz re(S11) im(S11) re(S21) im(S21) re(S12) im(S12) re(S22) im(S22)\n";
  for (double f : frequencies_hz) append_data_line(out, f, network.s);
  if (!one_reference) out += "[End]\n";
  return out;
}

}  // namespace padcalc
