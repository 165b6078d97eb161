/*
 * Turns the command-line arguments into a checked request, a help or version action, or a one-line
 * error. The work runs in stages: collect stores the raw text of each option, parse_args makes
 * sure the required ones are there, check_values converts the texts, and the engine then decides
 * whether the loss suits the two impedances. The helpers pass errors up as strings, where empty
 * means success, and the first one ends the parsing, so a single problem is reported at a time.
 */
#include "padcalc/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"

#ifndef PADCALC_VERSION
// Must be a string literal, since kVersion joins it to the literals on either side of it.
#define PADCALC_VERSION "unknown"
#endif

namespace padcalc {

const char kVersion[] = "padcalc " PADCALC_VERSION " (veldran)";

// The limits are written out by hand here and in the messages of check_values, so they must change
// together with kMinImpedance, kMaxLoss and the other constants that do the checking.
const char kUsage[] =
    "Usage: padcalc --zin OHMS --zout OHMS --loss DB [--type power|voltage]\n"
    "               [--series E6|E12|E24|E48|E96|E192] [--level DBM] [--format text|csv|json]\n"
    "Designs the resistive T, PI, L, H, O and U pads between two impedances: the minimum pad\n"
    "loss, the exact R1 to R3 of each pad, the values in a standard series, and how the pad\n"
    "built from those values behaves between Z(in) and Z(out).\n"
    "\n"
    "  --zin OHMS      impedance at the input, 1 to 10000 ohms, not below --zout (required)\n"
    "  --zout OHMS     impedance at the output, 1 to 10000 ohms (required)\n"
    "  --loss DB       loss, 0.5 to 60 dB and above the minimum pad loss (required)\n"
    "  --type power    a power/dBm pad: the loss is 10 log10 of the power ratio (default)\n"
    "  --type voltage  a voltage/current pad: the loss is 20 log10 of the same ratio\n"
    "  --series NAME   standard series for the built pad: E6, E12, E24 (default), E48, E96\n"
    "                  or E192\n"
    "  --level DBM     input level, -120 to 60 dBm: adds the power in each resistor, in mW\n"
    "  --format NAME   text (default), csv (one row per pad) or json (one object)\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Options take their value as the next argument or after '=' (--zin=600).\n"
    "Exit status: 0 on success, 2 for a bad command line or input, 1 if output fails.\n";

namespace {

using Action = ParsedArgs::Action;

// The raw text of each option, as given on the command line.
struct RawArgs {
  // Views into the caller's argument text, which must outlive them. An empty optional means the
  // option was not given, while "--zin=" leaves a present but empty text.
  std::optional<std::string_view> zin, zout, loss, type, series, level, format;
};

ParsedArgs fail(std::string message) {
  ParsedArgs p;
  p.action = Action::kError;
  p.error = "padcalc: " + std::move(message);
  return p;
}

// The slot of a value option, or nullptr for a name that is none.
std::optional<std::string_view>* slot_for(RawArgs& raw, std::string_view name) {
  if (name == "--zin") return &raw.zin;
  if (name == "--zout") return &raw.zout;
  if (name == "--loss") return &raw.loss;
  if (name == "--type") return &raw.type;
  if (name == "--series") return &raw.series;
  if (name == "--level") return &raw.level;
  if (name == "--format") return &raw.format;
  return nullptr;
}

// Collects the option values; stops at --help or --version. Empty error means success.
std::string collect(const std::vector<std::string_view>& args, RawArgs& raw, Action& action) {
  action = Action::kRun;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Tested as the loop reaches it, so a mistake in an earlier argument is reported first and
    // later arguments are not looked at.
    if (arg == "--help" || arg == "--version") {
      action = arg == "--help" ? Action::kHelp : Action::kVersion;
      return {};
    }
    std::optional<std::string_view> value;
    // Splits at the first '=': "--zin=600" gives the value 600 and the name --zin. The value is
    // cut out first, because arg is then shortened to the name.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    std::optional<std::string_view>* slot = slot_for(raw, arg);
    if (slot == nullptr) {
      if (arg.starts_with("-")) return "unknown option " + std::string(arg);
      return "unexpected argument '" + std::string(arg) + "'";
    }
    if (!value) {
      // The next argument is the value, unless it is another option ("-10" is a value).
      if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
        return std::string(arg) + " needs a value";
      // The increment also steps past the value, so the loop does not read it as an option.
      value = args[++i];
    }
    // An empty text counts as given too, so "--zin= --zin=600" is refused here.
    if (slot->has_value()) return std::string(arg) + " is given twice";
    *slot = value;
  }
  return {};
}

// A required or optional number option within [lo, hi]; empty error means success.
std::string number_in_range(const char* name, std::string_view text, double lo, double hi,
                            const char* range_text, double& value) {
  if (!parse_number(text, value))
    return std::string(name) + " needs a number, not \"" + std::string(text) + "\"";
  // Both ends are allowed: 1 and 10000 pass for --zin. A NaN would pass both comparisons, so this
  // relies on parse_number refusing it. On a refusal value already holds the number.
  if (value < lo || value > hi) return std::string(name) + " must be " + range_text;
  return {};
}

// The minimum pad loss formatted as the interactive program shows it.
std::string two_decimals(double v) {
  // Rounding can hide a close miss: a minimum of 7.656 is shown as 7.66.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Converts and checks every value but the loss against its minimum; empty means all are good.
std::string check_values(const RawArgs& raw, Request& r) {
  // zin, zout and loss are dereferenced unchecked; parse_args makes sure they are present before
  // the call.
  std::string error = number_in_range("--zin", *raw.zin, kMinImpedance, kMaxImpedance,
                                      "from 1 to 10000 ohms", r.z_in);
  if (error.empty())
    error = number_in_range("--zout", *raw.zout, kMinImpedance, kMaxImpedance,
                            "from 1 to 10000 ohms", r.z_out);
  // Compared only once both numbers are converted and in range; equal impedances pass.
  if (error.empty() && r.z_in < r.z_out) error = "--zin must not be below --zout (Z(in) >= Z(out))";
  if (error.empty())
    error = number_in_range("--loss", *raw.loss, kMinLoss, kMaxLoss, "from 0.5 to 60 dB", r.loss);
  if (!error.empty()) return error;

  // From here on the options are optional, and one not given leaves the default that Request
  // holds.
  if (raw.type) {
    if (*raw.type == "power") {
      r.db = 10.0;
    } else if (*raw.type == "voltage") {
      r.db = 20.0;
    } else {
      return "--type must be power or voltage";
    }
  }
  if (raw.series) {
    const std::optional<Series> s = series_from_name(*raw.series);
    if (!s) return "--series must be E6, E12, E24, E48, E96 or E192";
    r.series = *s;
  }
  if (raw.level) {
    error = number_in_range("--level", *raw.level, kMinLevel, kMaxLevel, "from -120 to 60 dBm",
                            r.level_dbm);
    if (!error.empty()) return error;
    r.has_level = true;
  }
  if (raw.format) {
    if (*raw.format == "text") {
      r.format = Format::kText;
    } else if (*raw.format == "csv") {
      r.format = Format::kCsv;
    } else if (*raw.format == "json") {
      r.format = Format::kJson;
    } else {
      return "--format must be text, csv or json";
    }
  }
  return {};
}

}  // namespace

bool parse_number(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars ignores the locale and skips no leading blanks. The comparison of end with last
  // refuses trailing text such as "600x", and isfinite refuses "inf" and "nan", which from_chars
  // accepts.
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  return ec == std::errc() && end == last && std::isfinite(value);
}

ParsedArgs parse_args(const std::vector<std::string_view>& args) {
  RawArgs raw;
  Action action = Action::kRun;
  if (std::string error = collect(args, raw, action); !error.empty()) return fail(error);
  // Returns before the checks for required options, so --help works on its own.
  if (action != Action::kRun) {
    ParsedArgs p;
    p.action = action;
    return p;
  }
  if (!raw.zin) return fail("--zin is required");
  if (!raw.zout) return fail("--zout is required");
  if (!raw.loss) return fail("--loss is required");

  Request r;
  if (std::string error = check_values(raw, r); !error.empty()) return fail(error);

  // The same decision as the interactive program: strictly above the minimum, and every
  // resistor value finite and not negative.
  veldran::PadDesign d;
  d.z1 = r.z_in;
  d.z2 = r.z_out;
  d.loss = r.loss;
  d.db = r.db;
  // Has to run before the messages below, which read d.lmin, a figure not set here.
  const veldran::Verdict verdict = veldran::decide_design(d);
  // The loss is quoted as it was typed, not as the converted number would print.
  const std::string loss_text(*raw.loss);
  if (verdict == veldran::Verdict::kBelowMinimum)
    return fail("--loss " + loss_text + " is not above the minimum pad loss of " +
                two_decimals(d.lmin) + " dB");
  if (verdict == veldran::Verdict::kNotShowable)
    return fail("--loss " + loss_text + " is too close to the minimum pad loss of " +
                two_decimals(d.lmin) + " dB: the resistor values would be too large to build");

  ParsedArgs p;
  p.action = Action::kRun;
  p.request = r;
  return p;
}

}  // namespace padcalc
