// The command line of padcalc: its options, one table row each, and the request they make.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/circuit.h"
#include "padcalc/series.h"
#include "padcalc/sweep.h"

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
  bool spice_bench = false;     // a test bench around each pad in the spice file
  unsigned pad_mask = 0;        // the pads to report, a bit (1 << Pad) each; 0 for all
  bool combine = false;         // each resistor also as the nearest pair of series values
  std::string_view batch_file;  // designs read from this CSV file ("-": standard input)
  bool csv_header = true;       // with a batch or a sweep: one header row for the run
};

// Whether the request reports the pad.
inline bool wants_pad(const Request& r, Pad pad) {
  return r.pad_mask == 0 || (r.pad_mask >> static_cast<unsigned>(pad) & 1u) != 0;
}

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
  // A text option: stores its value, or gives why it cannot (to follow the option's name).
  std::string (*set_text)(Request&, std::string_view) = nullptr;
  bool takes_list = false;  // a number option that takes a list or range for a sweep
};

// Every option, in the order of the help text and of the checks.
std::span<const OptionSpec> option_table();

// The name of each choice, in the order of the enum.
std::string_view type_name(PadType type);
std::string_view rounding_name(Rounding rounding);
std::string_view pick_name(Pick pick);
std::string_view format_name(Format format);

// The options' values as given on the command line, by position in the option table.
using GivenOptions = std::vector<std::optional<std::string_view>>;

// The position of an option in the table.
std::size_t option_index(std::string_view name);

// The options that take a list, in the order of a sweep's axes (sweep.h).
inline constexpr std::string_view kSweepOptions[kSweepAxes] = {"--zin", "--zout", "--loss",
                                                               "--level"};

struct SteppedArgs;  // stepped_options.h

struct ParsedArgs {
  enum class Action { kRun, kHelp, kVersion, kError };
  // One design, designs read from a file, or a sweep over lists of values.
  enum class Mode { kSingle, kBatch, kSweep, kStepped };
  Action action = Action::kError;
  Mode mode = Mode::kSingle;
  Request request;                             // with kSweep: for the sweep's first point
  std::string error;                           // one line, "padcalc: ...", with kError
  GivenOptions given;                          // with kBatch: the defaults of every row
  std::array<ValueList, kSweepAxes> sweep;     // with kSweep: the values of each axis
  std::shared_ptr<const SteppedArgs> stepped;  // with kStepped
};

// The request of a batch row, checked as parse_args checks the options of one design (the
// required ones present, every value in its range, the values consistent), without building
// it from nothing: r holds the request of the options common to every row (as a kBatch
// ParsedArgs has it), given the row's options over the defaults, and row_slots (ascending) the
// positions of the options the row itself gives: only those are stored into r. Empty on
// success, else the reason, as the command line words it without "padcalc: ".
std::string row_request(const GivenOptions& given, std::span<const std::size_t> row_slots,
                        Request& r);

// Converts and stores the option at slot of the table into r, as the command line does;
// empty on success, else the reason.
std::string store_option(std::size_t slot, std::string_view text, Request& r);

// The checks between the values of one point of a sweep; empty means consistent.
std::string check_point(const GivenOptions& given, Request& r);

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
