// The help text and the version line of padcalc, from the option table.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "padcalc/input/options.h"

#ifndef PADCALC_VERSION
// A build that defines this must give a quoted string, because kVersion joins it to its neighbours
// as adjacent literals.
#define PADCALC_VERSION "unknown"
#endif

namespace padcalc {

const char kVersion[] = "padcalc " PADCALC_VERSION " (veldran)";

std::string usage_text() {
  std::string text =
      "Usage: padcalc --zin OHMS --zout OHMS --loss DB [OPTION...]\n"
      "Designs the resistive T, PI, L, H, O and U pads between two impedances: the\n"
      "minimum pad loss, the exact R1 to R3 of each pad, their values in a standard\n"
      "series, and how the pad built from those values behaves between Z(in) and\n"
      "Z(out), in power, voltage and current terms.\n"
      "\n";
  // The column where the help of each option starts, counted from 0.
  constexpr std::size_t kHelpColumn = 24;
  for (const OptionSpec& o : option_table()) {
    std::string head = "  ";
    if (!o.short_name.empty()) head += std::string(o.short_name) + ", ";
    head += o.name;
    if (!o.value_name.empty()) head += " " + std::string(o.value_name);
    // At least one space always follows the head. "  --zin OHMS" is 12 characters and is filled to
    // 24, while "  --parasitics L_NH,C_PF" is 24 already and grows to 25, which puts its first
    // help line one column further right.
    head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
    std::string_view help = o.help;
    // The test of first lets an option with empty help still print its head. Later lines get
    // blanks in place of the head.
    for (bool first = true; !help.empty() || first; first = false) {
      const std::size_t end = help.find('\n');
      text +=
          (first ? head : std::string(kHelpColumn, ' ')) + std::string(help.substr(0, end)) + "\n";
      // Without another line break the rest becomes empty and the loop ends. A line break at the
      // very end of a help text adds no blank line.
      help = end == help.npos ? std::string_view() : help.substr(end + 1);
    }
  }
  // This part is written by hand, not built from the table, so limits and defaults named here must
  // be changed along with the rows and constants they repeat.
  text +=
      "\n"
      "Options take their value as the next argument or after '=' (--zin=600); choices\n"
      "in any case. \"--\" ends the options.\n"
      "--zin, --zout, --loss and --level also take a list (3,6,10,20) or a range\n"
      "START:STOP:STEP (1:40:1, STOP included) for a sweep over every combination,\n"
      "Z(in) varying slowest and the level fastest; in text a sweep of the loss alone\n"
      "is a handbook table. A batch or a sweep writes csv rows after the design's\n"
      "inputs and json as one line per design; a row or point that cannot be designed\n"
      "is reported on standard error with its reason, and the run goes on.\n"
      "--stepped designs a stepped attenuator. series, ladder and shunt are volume\n"
      "controls of --total ohms with --positions and --step, or --steps, and --mute,\n"
      "--load, --source if wanted (1 ohm to 10 megohms; the source from 0); switched\n"
      "is a cascade of --pad T, PI or BT sections of the losses of --sections between\n"
      "--zin and an equal --zout. --series, --pick, --tolerance and --format as for\n"
      "pads; --position sets the switch of the spice file.\n"
      "Exit status: 0 on success, 2 for a bad command line or a value out of its range\n"
      "(or a ladder that cannot reach a position into its load),\n"
      "3 when no pad can be designed (the loss not above the minimum pad loss; in a\n"
      "batch or a sweep: when some designs failed), 1 if the output cannot be written.\n";
  return text;
}

}  // namespace padcalc
