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
#include "padcalc/input/option_table.h"
#include "padcalc/input/sweep.h"

namespace padcalc {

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
