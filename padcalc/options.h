// The command line of padcalc: its options, one table row each, and the request they make.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/series.h"

namespace padcalc {

// What the typed loss measures, between a source of Z(in) and a load of Z(out).
enum class PadType {
  kPower,        // 10 log10 of the power into the pad over the power in the load
  kVoltage,      // 20 log10 of the voltage at the pad's input over the voltage on the load
  kCurrent,      // 20 log10 of the current into the pad over the current in the load
  kVoltCurrent,  // the interactive program's Volt/Current rule: 20 log10 of the power ratio
};

// How an exact value becomes a series value.
enum class Rounding {
  kNearest,  // the nearest series value, in every decade from 0.01 ohm up
  kVeldran,  // the interactive program's E24 rule
};

// Which series values a pad is built from.
enum class Pick {
  kNearest,  // each resistor's rounded value
  kBest,     // of each resistor's two neighbours, the combination whose pad misses least
};

enum class Format { kText, kCsv, kJson, kSpice, kSvg };

// Which values the spice and svg files give the pads.
enum class Values {
  kStandard,  // the series values the pad is built from
  kExact,     // the exact values of the formulas
};

// A checked request: every value within its limits and Z(in) >= Z(out).
struct Request {
  double zin_ohms = 0.0;   // the source's impedance, Z(in)
  double zout_ohms = 0.0;  // the load's impedance, Z(out)
  double loss_db = 0.0;    // in the terms of the type
  PadType type = PadType::kPower;
  Series series = Series::kE24;
  Rounding rounding = Rounding::kNearest;
  Pick pick = Pick::kBest;
  double loss_tolerance_db = 0.5;
  double z_tolerance_pct = 5.0;
  std::optional<double> level_dbm;  // power into the pad's input
  Format format = Format::kText;
  std::optional<double> tolerance_pct;  // each resistor within +- this, for the spread
  Values values = Values::kStandard;
  bool spice_bench = false;  // a test bench around each pad in the spice file
};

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
  void (*set_number)(Request&, double) = nullptr;
  std::span<const std::string_view> choices;
  void (*set_choice)(Request&, std::size_t) = nullptr;
  void (*set_flag)(Request&) = nullptr;
  std::string_view help;  // lines of the help text after the name, '\n' between them
};

// Every option, in the order of the help text and of the checks.
std::span<const OptionSpec> option_table();

// The name of each choice, in the order of the enum.
std::string_view type_name(PadType type);
std::string_view rounding_name(Rounding rounding);
std::string_view pick_name(Pick pick);
std::string_view format_name(Format format);

struct ParsedArgs {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kError;
  Request request;
  std::string error;  // one line, "padcalc: ...", with kError
};

// The arguments after the program name, parsed and checked; -h or --help anywhere before
// "--" wins over every error, then -V or --version.
ParsedArgs parse_args(const std::vector<std::string_view>& args);

// How a number argument reads.
enum class NumberText { kNumber, kOutOfRange, kNotANumber };

// A whole argument as a finite decimal number ("600", "+4", "0.5", "-10", "1e3"); kOutOfRange
// for one beyond the range of a double ("1e400"), kNotANumber for anything else.
NumberText parse_number(std::string_view text, double& value);

// The help text, every line within 80 columns.
std::string usage_text();
extern const char kVersion[];

}  // namespace padcalc
