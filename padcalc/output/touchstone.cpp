/*
 * Writes a two-port's S-parameters as Touchstone text, appending to a string the caller owns.
 * touchstone_file runs head, data lines and end in that order, and a caller writing in pieces must
 * keep the same order. Head and end must get the same network, because both choose the version
 * from its references, and the count given to the head must equal the number of data lines that
 * follow.
 */
#include "padcalc/output/touchstone.h"

#include <complex>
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
    // These S-parameters are real, so each value is followed by a literal 0 as its imaginary part:
    // 0.5 becomes " 0.5 0".
    out += " 0";
  }
  out += '\n';
}

// Version 1.1, with the one reference on the option line, between equal references.
bool one_reference(const TouchstoneTwoPort& network) {
  // An exact comparison: 50 against 50.001 already selects version 2.0.
  return network.reference_in_ohms == network.reference_out_ohms;
}

}  // namespace

void append_touchstone_head(const TouchstoneTwoPort& network, std::size_t frequencies,
                            std::string& out) {
  for (const std::string& line : network.comments) out += "! " + line + "\n";
  if (one_reference(network)) {
    out += "# Hz S RI R ";
    append_number(out, network.reference_in_ohms);
    out += '\n';
  } else {
    // 21_12 declares the order that both data-line loops use, S21 before S12, so the loops and
    // this line must change together.
    out += "[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n";
    out += "[Number of Frequencies] " + std::to_string(frequencies) + "\n";
    out += "[Reference] ";
    append_number(out, network.reference_in_ohms);
    out += ' ';
    append_number(out, network.reference_out_ohms);
    out += "\n[Network Data]\n";
  }
  out += "! f/Hz re(S11) im(S11) re(S21) im(S21) re(S12) im(S12) re(S22) im(S22)\n";
}

void append_touchstone_line(double frequency_hz, const SParameters& s, std::string& out) {
  append_data_line(out, frequency_hz, s);
}

void append_touchstone_line(double frequency_hz, const ComplexSParameters& s, std::string& out) {
  append_number(out, frequency_hz);
  for (std::complex<double> v : {s.s11, s.s21, s.s12, s.s22}) {
    out += ' ';
    append_number(out, v.real(), false);
    out += ' ';
    append_number(out, v.imag(), false);
  }
  out += '\n';
}

void append_touchstone_end(const TouchstoneTwoPort& network, std::string& out) {
  if (!one_reference(network)) out += "[End]\n";
}

std::string touchstone_file(const TouchstoneTwoPort& network,
                            std::span<const double> frequencies_hz) {
  std::string out;
  append_touchstone_head(network, frequencies_hz.size(), out);
  // An empty list still gives the head, with no data lines after it.
  for (double f : frequencies_hz) append_data_line(out, f, network.s);
  append_touchstone_end(network, out);
  return out;
}

}  // namespace padcalc
