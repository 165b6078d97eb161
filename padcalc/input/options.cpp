// The parsing of the command line: the options collected, stored and checked, in the modes of one
// design, a batch, a sweep and a stepped attenuator.
#include "padcalc/input/options.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "padcalc/core/ascii.h"
#include "padcalc/core/request.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/input/frequencies.h"
#include "padcalc/input/number_arg.h"
#include "padcalc/input/stepped_options.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

using Action = ParsedArgs::Action;

ParsedArgs fail(const std::string& message) {
  ParsedArgs p;
  p.action = Action::kError;
  p.error = "padcalc: " + message;
  return p;
}

bool is_flag(const OptionSpec& o) {
  return o.set_number == nullptr && o.set_choice == nullptr && o.set_text == nullptr;
}

// "E6, E12, E24, E48, E96 or E192"; with last_joint " and ", "--zin, --zout and --loss".
std::string choice_list(std::span<const std::string_view> choices,
                        std::string_view last_joint = " or ") {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? last_joint : ", ";
    text += choices[i];
  }
  return text;
}

using Given = GivenOptions;

// Collects the option values into given; empty means success.
std::string collect(const std::vector<std::string_view>& args, Given& given) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--") {
      if (i + 1 < args.size()) return "unexpected argument '" + escaped(args[i + 1]) + "'";
      break;
    }
    const bool short_form = !arg.starts_with("--") && arg.starts_with("-") && arg.size() > 1;
    if (!arg.starts_with("--") && !short_form) return "unexpected argument '" + escaped(arg) + "'";
    std::optional<std::string_view> value;
    if (const std::size_t eq = arg.find('='); !short_form && eq != arg.npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const OptionSpec* spec = find_option(arg);
    if (spec == nullptr) return "unknown option " + escaped(arg);
    const std::size_t slot = static_cast<std::size_t>(spec - option_table().data());
    if (is_flag(*spec)) {
      if (value) return std::string(arg) + " takes no value";
      value = std::string_view();
    } else if (!value) {
      // The next argument is the value, unless it is another option ("-10" is a value).
      if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
        return std::string(arg) + " needs a value";
      value = args[++i];
    }
    if (given[slot]) return std::string(arg) + " is given twice";
    given[slot] = value;
  }
  return {};
}

// "--zin must be from 1 to 10000 ohms".
std::string range_of(const OptionSpec& o) {
  return std::string(o.name) + " must be from " + plain_number(o.min_value) + " to " +
         plain_number(o.max_value) + " " + std::string(o.unit);
}

// Converts and stores one option's value; empty means success.
std::string store(const OptionSpec& o, std::string_view text, Invocation& r) {
  if (o.set_choice != nullptr) {
    for (std::size_t i = 0; i < o.choices.size(); ++i)
      if (same_text_ignoring_case(text, o.choices[i])) {
        o.set_choice(r, i);
        return {};
      }
    return std::string(o.name) + " must be " + choice_list(o.choices);
  }
  if (o.set_number != nullptr) {
    double value = 0.0;
    switch (parse_number(text, value)) {
      case NumberText::kNotANumber:
        return std::string(o.name) + " needs a number, not \"" + escaped(text) + "\"";
      case NumberText::kOutOfRange:
        return range_of(o);
      case NumberText::kNumber:
        break;
    }
    if (value < o.min_value || value > o.max_value) return range_of(o);
    o.set_number(r, value);
    return {};
  }
  if (o.set_text != nullptr) {
    const std::string error = o.set_text(r, text);
    return error.empty() ? error : std::string(o.name) + " " + error;
  }
  if (o.set_flag != nullptr) o.set_flag(r);
  return {};
}

constexpr unsigned kBridged =
    1u << static_cast<unsigned>(Pad::kBridgedT) | 1u << static_cast<unsigned>(Pad::kBridgedH);

// One design of many between unequal impedances keeps the other pads that --pad names beside
// the bridged ones, which exist between equal impedances only.
void keep_other_pads(Request& r) {
  if (r.zin_ohms != r.zout_ohms && (r.pad_mask & kBridged) != 0 && (r.pad_mask & ~kBridged) != 0)
    r.pad_mask &= ~kBridged;
}

// The checks of the stock and the ratings against the other options; empty when they fit.
std::string check_stock_and_ratings(const Given& given, const Request& r) {
  const auto is_given = [&](std::string_view name) {
    return given[option_index(name)].has_value();
  };
  if (r.stock) {
    if (is_given("--series"))
      return "--series and --stock both name the values to build from: give one of them";
    if (r.rounding == Rounding::kVeldran)
      return "--rounding veldran is an E24 rule, not one for --stock";
  }
  for (std::string_view name :
       {"--ratings", "--margin", "--ambient", "--derate-from", "--derate-to"})
    if (is_given(name) && !r.level_dbm) return std::string(name) + " goes with --level";
  if (!(r.rating.derate_from_c < r.rating.derate_to_c))
    return "--derate-from must lie below --derate-to";
  return {};
}

// The checks between options; empty means the request is consistent.
std::string check_together(const Given& given, Request& r) {
  if (r.zin_ohms < r.zout_ohms) return std::string(kZinBelowZout);
  if ((r.pad_mask & kBridged) != 0 && r.zin_ohms != r.zout_ohms)
    return "--pad BT and BH, the bridged pads, exist between equal impedances only, not from " +
           plain_number(r.zin_ohms) + " to " + ohms_text(r.zout_ohms);
  if (std::string error = check_stock_and_ratings(given, r); !error.empty()) return error;
  if (r.rounding == Rounding::kVeldran) {
    if (r.series != Series::kE24) return "--rounding veldran is an E24 rule: use --series E24";
    const std::size_t pick = option_index("--pick");
    if (given[pick] && r.pick == Pick::kBest)
      return "--rounding veldran gives the interactive program's own values: use --pick nearest";
    r.pick = Pick::kNearest;
  }
  return {};
}

// The options that only some output formats take; empty means they fit the format.
std::string check_format_options(const Given& given, const Invocation& v) {
  const OutputChoice& r = v.output;
  const auto is_given = [&](std::string_view name) {
    return given[option_index(name)].has_value();
  };
  const bool file = one_design_file(r.format);
  if (r.spice_bench && r.format != Format::kSpice) return "--spice-bench needs --format spice";
  const bool parasitics = v.request.parasitics.has_value();
  if (!r.frequencies_text.empty() && r.format != Format::kTouchstone && !parasitics)
    return "--freq needs --format touchstone";
  for (std::string_view name : {"--min-return-loss", "--flatness"})
    if (!parasitics && is_given(name)) return std::string(name) + " needs --parasitics";
  if (parasitics && (r.format == Format::kSpice || r.format == Format::kSvg))
    return "--parasitics goes with --format text, csv, json or touchstone, not " +
           std::string(format_name(r.format));
  if (r.format == Format::kTouchstone && std::popcount(v.request.pad_mask) != 1)
    return "--format touchstone writes one pad: name it with --pad (T, PI, L, H, O, U, BT, BH, "
           "RSERIES or RSHUNT)";
  if (!r.csv_header && r.format != Format::kCsv)
    return "--no-header goes with --format csv, not " + std::string(format_name(r.format));
  // Every row of a batch asks: the position is looked up once.
  static const std::size_t kValuesSlot = option_index("--values");
  if (given[kValuesSlot] && !file) return "--values needs --format spice, svg or touchstone";
  for (std::string_view name : {"--tolerance", "--level", "--combine"})
    if (file && is_given(name))
      return std::string(name) + " goes with --format text, csv or json, not " +
             std::string(format_name(r.format));
  return {};
}

// A spice, svg or touchstone file holds one design: refused for a run of many (what: "--batch").
std::string one_design_format(const OutputChoice& r, const char* what) {
  if (!one_design_file(r.format)) return {};
  return "--format " + std::string(format_name(r.format)) + " writes one design, not " + what;
}

// Whether the flag appears among the arguments before "--", by either of its names.
bool asks_for(const std::vector<std::string_view>& args, std::string_view name) {
  const OptionSpec* flag = find_option(name);
  for (std::string_view arg : args) {
    if (arg == "--") return false;
    if (find_option(arg) == flag) return true;
  }
  return false;
}

// A command line without arguments: what it needs, and where to read about it.
std::string first_steps() {
  std::vector<std::string_view> required;
  for (const OptionSpec& o : option_table())
    if (o.required) required.push_back(o.name);
  return choice_list(required, " and ") + " are required; try padcalc --help";
}

// The first required option missing from given; empty if none is.
std::string missing_option(const Given& given) {
  for (std::size_t i = 0; i < std::size(option_table()); ++i)
    if (option_table()[i].required && !given[i])
      return std::string(option_table()[i].name) + " is required";
  return {};
}

// The request of options as given: the required ones present, each value in its range, and
// with consistent the checks between them.
ParsedArgs build_request(const Given& given, bool consistent) {
  if (std::string error = missing_option(given); !error.empty()) return fail(error);
  ParsedArgs p;
  for (std::size_t i = 0; i < std::size(option_table()); ++i) {
    if (!given[i]) continue;
    if (std::string error = store(option_table()[i], *given[i], p); !error.empty())
      return fail(error);
  }
  if (consistent) {
    if (std::string error = check_together(given, p.request); !error.empty()) return fail(error);
  }
  if (std::string error = check_format_options(given, p); !error.empty()) return fail(error);
  if (std::string error = attach_frequencies(p); !error.empty()) return fail(error);
  p.action = Action::kRun;
  return p;
}

// A batch: every option given is a default for the rows, checked on its own.
ParsedArgs batch_args(const Given& given) {
  ParsedArgs p;
  for (std::size_t i = 0; i < std::size(option_table()); ++i) {
    if (!given[i]) continue;
    if (option_table()[i].takes_list && is_value_list(*given[i]))
      return fail(std::string(option_table()[i].name) + " takes no list with --batch");
    if (std::string error = store(option_table()[i], *given[i], p); !error.empty())
      return fail(error);
  }
  if (std::string error = one_design_format(p.output, "--batch"); !error.empty())
    return fail(error);
  if (std::string error = check_format_options(given, p); !error.empty()) return fail(error);
  if (std::string error = attach_frequencies(p); !error.empty()) return fail(error);
  p.action = Action::kRun;
  p.mode = ParsedArgs::Mode::kBatch;
  p.given = given;
  return p;
}

// A sweep: each list read and checked against its option's range; the request of the first
// point checked value by value (the checks between values are made at each point).
ParsedArgs sweep_args(const Given& given) {
  ParsedArgs p;
  Given first = given;
  std::array<std::string, kSweepAxes> first_text;
  for (std::size_t a = 0; a < kSweepAxes; ++a) {
    const std::size_t i = option_index(kSweepOptions[a]);
    if (!given[i] || !is_value_list(*given[i])) continue;
    const OptionSpec& o = option_table()[i];
    std::string error;
    std::optional<ValueList> list = parse_value_list(*given[i], error);
    if (!list) return fail(std::string(o.name) + " " + error);
    if (!(list->min() >= o.min_value && list->max() <= o.max_value)) return fail(range_of(o));
    first_text[a] = plain_number((*list)[0]);
    first[i] = first_text[a];
    p.sweep[a] = std::move(*list);
  }
  const ParsedArgs base = build_request(first, false);
  if (base.action == Action::kError) return base;
  if (std::string error = one_design_format(base.output, "a sweep"); !error.empty())
    return fail(error);
  static_cast<Invocation&>(p) = base;
  const Request& r = p.request;
  const std::array<std::optional<double>, kSweepAxes> values = {r.zin_ohms, r.zout_ohms, r.loss_db,
                                                                r.level_dbm};
  for (std::size_t a = 0; a < kSweepAxes; ++a)
    if (p.sweep[a].size() == 0 && values[a]) p.sweep[a] = ValueList(*values[a]);
  p.action = Action::kRun;
  p.mode = ParsedArgs::Mode::kSweep;
  p.given = given;
  return p;
}

}  // namespace

FrequencyList frequency_list(const OutputChoice& output) {
  if (output.frequencies_text.empty()) return FrequencyList(ValueList(1000.0));
  std::string error;
  return *parse_frequency_list(output.frequencies_text, error);  // checked when given
}

std::vector<double> frequencies_hz(const OutputChoice& output) {
  const FrequencyList list = frequency_list(output);
  std::vector<double> hz(list.size());
  for (std::size_t i = 0; i < hz.size(); ++i) hz[i] = list[i];
  return hz;
}

std::string attach_frequencies(Invocation& v) {
  const FrequencyList list = frequency_list(v.output);
  const bool touchstone = v.output.format == Format::kTouchstone;
  if (!touchstone && !v.request.parasitics) return {};
  if (list.size() > v.limits.max_designs)
    return "--freq gives " + std::to_string(list.size()) + " frequencies, more than " +
           "--max-designs " + std::to_string(v.limits.max_designs);
  if (touchstone) return {};
  if (list.size() > kMaxRfFrequencies)
    return "--freq gives " + std::to_string(list.size()) + " frequencies; text, csv and json " +
           "take at most " + std::to_string(kMaxRfFrequencies) + " (touchstone any number)";
  auto hz = std::make_shared<std::vector<double>>(list.size());
  for (std::size_t i = 0; i < hz->size(); ++i) (*hz)[i] = list[i];
  v.request.frequencies_hz = std::move(hz);
  return {};
}

ParsedArgs parse_args(const std::vector<std::string_view>& args) {
  ParsedArgs p;
  if (asks_for(args, "--help")) {
    p.action = Action::kHelp;
    return p;
  }
  if (asks_for(args, "--version")) {
    p.action = Action::kVersion;
    return p;
  }
  if (args.empty()) return fail(first_steps());
  Given given(std::size(option_table()));
  if (std::string error = collect(args, given); !error.empty()) return fail(error);
  if (given[option_index("--stepped")]) {
    auto stepped = std::make_shared<SteppedArgs>();
    if (std::string error = stepped_args(given, *stepped); !error.empty()) return fail(error);
    p.stepped = std::move(stepped);
    p.action = Action::kRun;
    p.mode = ParsedArgs::Mode::kStepped;
    return p;
  }
  if (std::string error = stray_stepped_option(given); !error.empty()) return fail(error);
  if (given[option_index("--batch")]) return batch_args(given);
  for (std::string_view name : kSweepOptions)
    if (const auto& text = given[option_index(name)]; text && is_value_list(*text))
      return sweep_args(given);
  return build_request(given, true);
}

std::string row_request(const GivenOptions& given, std::span<const std::size_t> row_slots,
                        Invocation& r) {
  // The steps of build_request, in its order; the common options were stored and checked once.
  if (std::string error = missing_option(given); !error.empty()) return error;
  for (std::size_t slot : row_slots)
    if (std::string error = store(option_table()[slot], *given[slot], r); !error.empty())
      return error;
  keep_other_pads(r.request);
  if (std::string error = check_together(given, r.request); !error.empty()) return error;
  return check_format_options(given, r);
}

std::string store_option(std::size_t slot, std::string_view text, Invocation& r) {
  return store(option_table()[slot], text, r);
}

std::string check_point(const GivenOptions& given, Request& r) {
  keep_other_pads(r);
  return check_together(given, r);
}

}  // namespace padcalc
