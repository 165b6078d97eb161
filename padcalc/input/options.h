// The command line of padcalc: its options, one table row each, and the request they make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/request.h"
#include "padcalc/input/frequencies.h"
#include "padcalc/input/sweep.h"

namespace padcalc {

enum class Format { kText, kCsv, kJson, kSpice, kSvg, kTouchstone };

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
  bool takes_list = false;  // a number option that takes a list or range for a sweep
};

// Every option, in the order of the help text and of the checks.
std::span<const OptionSpec> option_table();

// "text", "csv", "json", "spice", "svg", "touchstone".
std::string_view format_name(Format format);

// The frequencies of --freq, in hertz: 1000 without it.
std::vector<double> frequencies_hz(const OutputChoice& output);
FrequencyList frequency_list(const OutputChoice& output);

// The most frequencies of a design with --parasitics in text, csv or json, whose reports hold
// the figures at every one (a Touchstone file is written as it goes: --max-designs bounds it).
inline constexpr std::size_t kMaxRfFrequencies = 100000;

// With --parasitics the request's frequencies from --freq; or why there are too many: more
// than --max-designs, or for text, csv and json more than kMaxRfFrequencies (without
// "padcalc: ").
std::string attach_frequencies(Invocation& v);

// The options' values as given on the command line, by position in the option table.
using GivenOptions = std::vector<std::optional<std::string_view>>;

// The position of an option in the table.
std::size_t option_index(std::string_view name);

// The options that take a list, in the order of a sweep's axes (sweep.h).
inline constexpr std::string_view kSweepOptions[kSweepAxes] = {"--zin", "--zout", "--loss",
                                                               "--level"};

struct SteppedArgs;  // stepped_options.h

struct ParsedArgs : Invocation {
  enum class Action { kRun, kHelp, kVersion, kError };
  // One design, designs read from a file, a sweep over lists of values, or a stepped
  // attenuator.
  enum class Mode { kSingle, kBatch, kSweep, kStepped };
  Action action = Action::kError;
  Mode mode = Mode::kSingle;
  // Invocation::request: with kSweep, for the sweep's first point.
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
// success, else the reason, as the command line words it without "padcalc: ". Between unequal
// impedances the bridged pads leave r's pad mask where --pad names other pads too.
std::string row_request(const GivenOptions& given, std::span<const std::size_t> row_slots,
                        Invocation& r);

// Converts and stores the option at slot of the table into r, as the command line does;
// empty on success, else the reason.
std::string store_option(std::size_t slot, std::string_view text, Invocation& r);

// Why a design between the impedances given cannot be: Z(in) below Z(out).
inline constexpr std::string_view kZinBelowZout =
    "--zin must not be below --zout (Z(in) >= Z(out))";

// The checks between the values of one point of a sweep; empty means consistent. The bridged
// pads leave r's pad mask as they do in row_request.
std::string check_point(const GivenOptions& given, Request& r);

// The arguments after the program name, parsed and checked; -h or --help anywhere before
// "--" wins over every error, then -V or --version.
ParsedArgs parse_args(const std::vector<std::string_view>& args);

// The help text, every line within 80 columns.
std::string usage_text();
extern const char kVersion[];

}  // namespace padcalc
