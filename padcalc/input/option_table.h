// The option table of the command line: its options, one row each, and what they store into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "padcalc/core/request.h"

namespace padcalc {

enum class Format { kText, kCsv, kJson, kSpice, kSvg, kTouchstone };

// What the command line knows of a format: its name, and whether it is a file of one design
// (refused for a batch or a sweep, and where --values applies). Indexed by Format; what writes
// each is the program's table of writers (padcalc/formats.h).
struct FormatSpec {
  std::string_view name;
  bool one_design = false;
};
inline constexpr FormatSpec kFormatTable[] = {
    {"text", false}, {"csv", false}, {"json", false},
    {"spice", true}, {"svg", true},  {"touchstone", true},
};
inline constexpr std::size_t kFormats = std::size(kFormatTable);

// Whether the format writes a file of one design: spice, svg, touchstone.
constexpr bool one_design_file(Format format) {
  return kFormatTable[static_cast<std::size_t>(format)].one_design;
}

// Which values the spice, svg and touchstone files give the pads.
enum class Values {
  kStandard,  // the series values the pad is built from
  kExact,     // the exact values of the formulas
};

// How the designs are written.
struct OutputChoice {
  Format format = Format::kText;
  Values values = Values::kStandard;
  bool spice_bench = false;  // a test bench around each pad in the spice file
  bool csv_header = true;    // with a batch or a sweep: one header row for the run
  // --freq: the frequencies of a Touchstone file, in hertz (empty: 1000 Hz)
  std::string_view frequencies_text;
};

// How far a run of many designs may go.
struct RunLimits {
  std::uint64_t max_designs = 1'000'000'000;  // in a sweep, or it is refused
  std::uint64_t max_bad_rows = 100;           // of a batch: it stops at the last of them
};

// What a command line asks for: the designs, how they are written and, with --batch, where
// they are read from. The options store into it.
struct Invocation {
  Request request;
  OutputChoice output;
  std::string_view batch_file;  // designs read from this CSV file ("-": standard input)
  RunLimits limits;
};

// The forms of a command line an option goes with: pads (one design, a batch, a sweep), a
// stepped volume control (--stepped series, ladder or shunt), a switched attenuator.
inline constexpr unsigned kForPads = 1;
inline constexpr unsigned kForControl = 2;
inline constexpr unsigned kForSwitched = 4;
inline constexpr unsigned kForStepped = kForControl | kForSwitched;
inline constexpr unsigned kForAll = kForPads | kForStepped;

// One option of the command line. A number option has set_number and its closed range; a
// choice option set_choice and the names of its choices (matched in any case, the index of
// the name given is passed on); a flag neither.
struct OptionSpec {
  std::string_view name;        // "--zin"
  std::string_view short_name;  // "-h", or empty
  std::string_view value_name;  // "OHMS" in the help text; empty for a flag
  bool required = false;
  double min_value = 0.0;
  double max_value = 0.0;
  std::string_view unit;  // of the range, in messages: "ohms", "dB"
  void (*set_number)(Invocation&, double) = nullptr;
  std::span<const std::string_view> choices;
  void (*set_choice)(Invocation&, std::size_t) = nullptr;
  void (*set_flag)(Invocation&) = nullptr;
  std::string_view help;  // lines of the help text after the name, '\n' between them
  // A text option: stores its value, or gives why it cannot (to follow the option's name).
  std::string (*set_text)(Invocation&, std::string_view) = nullptr;
  bool takes_list = false;    // a number option that takes a list or range for a sweep
  unsigned forms = kForPads;  // the forms of the command line it goes with
};

// Every option, in the order of the help text and of the checks.
std::span<const OptionSpec> option_table();

// "text", "csv", "json", "spice", "svg", "touchstone".
std::string_view format_name(Format format);

// The position of an option in the table.
std::size_t option_index(std::string_view name);

// The option of a long or one-letter name; nullptr for none.
const OptionSpec* find_option(std::string_view name);

}  // namespace padcalc
