/*
 * Turns the options given with --stepped into a SteppedArgs, reporting the first problem as text
 * and success as an empty string. stepped_args matches the kind, passes the given options through
 * store_option into a scratch Invocation, and copies the shared settings from it into the
 * SteppedRequest. read_control (with read_depths) or read_switched then fills in what is
 * particular to the kind, and check_forms comes last because it needs the number of positions or
 * settings they produced. The order matters: number_at ignores the parse result, so it may run
 * only after the option loop has vetted the text. Without --stepped, parse_args calls
 * stray_stepped_option instead.
 */
#include "padcalc/input/stepped_options.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/ascii.h"
#include "padcalc/core/decimal.h"
#include "padcalc/core/stepped.h"
#include "padcalc/input/number_arg.h"
#include "padcalc/input/options.h"
#include "padcalc/input/sweep.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// Indexed by SteppedKind: stepped_args casts the matching index to the enum and later looks the
// name up again by it, so both must keep the same order.
constexpr std::string_view kKindNames[] = {"series", "ladder", "shunt", "switched"};
// The options that choose the parts' ratings: they go with the powers.
constexpr std::string_view kRatingOptions[] = {"--ratings", "--margin", "--ambient",
                                               "--derate-from", "--derate-to"};

// Returns a reference into given, so it stays valid only as long as that vector is alive and
// unchanged.
const std::optional<std::string_view>& given_at(const GivenOptions& given, std::string_view name) {
  return given[option_index(name)];
}

// An option's number, its text checked already.
double number_at(const GivenOptions& given, std::string_view name) {
  // The optional is dereferenced unchecked: callers must know that the option is present, by their
  // own test or an earlier one.
  double v = 0.0;
  parse_number(*given_at(given, name), v);
  return v;
}

// Why an option given does not go with the kind; empty when it does.
std::string misplaced(const OptionSpec& o, bool switched) {
  // The tests run from the kind in use to the other stepped form and then to pads. An option for
  // pads and volume controls given with switched therefore gets the message naming series, ladder
  // or shunt; only an option with neither stepped bit is said to go with pads.
  if ((o.forms & (switched ? kForSwitched : kForControl)) != 0) return {};
  if ((o.forms & kForControl) != 0)
    return std::string(o.name) + " goes with --stepped series, ladder or shunt";
  if ((o.forms & kForSwitched) != 0) return std::string(o.name) + " goes with --stepped switched";
  return std::string(o.name) + " goes with pads, not --stepped";
}

// A list or range of dB figures.
std::string read_list(const GivenOptions& given, std::string_view name, std::vector<double>& out) {
  // Values are appended and out is not cleared, which read_depths relies on to keep its leading 0
  // dB. An error leaves out as it was.
  std::string error;
  const std::optional<ValueList> list = parse_value_list(*given_at(given, name), error);
  if (!list) return std::string(name) + " " + error;
  for (std::size_t i = 0; i < list->size(); ++i) out.push_back((*list)[i]);
  return {};
}

// The depths of a volume control's positions.
std::string read_depths(const GivenOptions& given, std::string_view kind, SteppedRequest& r) {
  // Position 1 is always 0 dB down, whichever way the depths are given. It also gives the first
  // figure of --steps something to rise from, so a list starting with 0 is refused.
  r.depth_db = {0.0};
  const bool by_list = given_at(given, "--steps").has_value();
  // Either option alone counts as the step form, so --steps with just --positions is a conflict,
  // while --positions without --step is caught further down as incomplete.
  const bool by_step = given_at(given, "--positions") || given_at(given, "--step");
  if (by_list && by_step) return "give --positions and --step, or --steps, not both";
  if (by_list) {
    if (std::string error = read_list(given, "--steps", r.depth_db); !error.empty()) return error;
    for (std::size_t p = 1; p < r.depth_db.size(); ++p)
      if (!(r.depth_db[p] > r.depth_db[p - 1]))
        return "--steps must rise, each figure above " +
               (p == 1 ? std::string("0 dB") : "the one before") + ", not " +
               plain_number(r.depth_db[p]);
    // Each step the decimal difference of the figures as given: 0.3 less 0.29 is 0.01 dB.
    for (std::size_t p = 1; p < r.depth_db.size(); ++p) {
      const double step[] = {r.depth_db[p], -r.depth_db[p - 1]};
      // Positions are counted from 1 in messages but p from 0: a failure at p = 1 names position 2
      // and position 1.
      if (decimal_sum(step) < kMinStepDb)
        return "--steps must rise by at least " + plain_number(kMinStepDb) +
               " dB a step: position " + std::to_string(p + 1) + " lies less below position " +
               std::to_string(p);
    }
    // The size includes the 0 dB entry put in first, hence one less than kMaxPositions in the
    // message.
    if (r.depth_db.size() > kMaxPositions)
      return "--steps gives at most " + std::to_string(kMaxPositions - 1) +
             " positions after the first";
  } else {
    if (!given_at(given, "--positions") || !given_at(given, "--step"))
      return "--stepped " + std::string(kind) + " needs --positions and --step, or --steps";
    const double positions = number_at(given, "--positions");
    if (positions != std::floor(positions))
      return "--positions needs a whole number, not " + plain_number(positions);
    // Each depth the decimal a whole number of steps is: 3 x 1.2 is 3.6 dB.
    const double step_db = number_at(given, "--step");
    // The 0 dB entry is already the first position, so 4 positions at 1.2 dB run p from 1 to 3 and
    // give 0, 1.2, 2.4 and 3.6 dB.
    for (std::size_t p = 1; p < static_cast<std::size_t>(positions); ++p)
      r.depth_db.push_back(decimal_multiple(step_db, p));
  }
  // The depths rise, so the last one is the deepest and the only one that needs testing against
  // the limit.
  if (r.depth_db.back() > kMaxControlDepthDb)
    return "position " + std::to_string(r.depth_db.size()) + " would lie " +
           plain_number(r.depth_db.back()) + " dB down: at most " +
           plain_number(kMaxControlDepthDb) + " dB";
  return {};
}

// Of the options read here only --total is required; those not given leave the request's own
// defaults in place. The kind serves only the wording of messages, here and in read_depths.
std::string read_control(const GivenOptions& given, std::string_view kind, SteppedRequest& r) {
  if (!given_at(given, "--total")) return "--stepped " + std::string(kind) + " needs --total";
  r.total_ohms = number_at(given, "--total");
  if (given_at(given, "--load")) r.load_ohms = number_at(given, "--load");
  if (given_at(given, "--source")) r.source_ohms = number_at(given, "--source");
  r.mute = given_at(given, "--mute").has_value();
  if (given_at(given, "--min-part")) r.min_part_ohms = number_at(given, "--min-part");
  return read_depths(given, kind, r);
}

// Takes the impedances and the pad choice from pads, where stepped_args has stored them, and the
// losses from the text of --sections.
std::string read_switched(const GivenOptions& given, const Request& pads, SteppedRequest& r) {
  if (!given_at(given, "--zin")) return "--stepped switched needs --zin";
  if (!given_at(given, "--sections")) return "--stepped switched needs --sections";
  // Without --zout the output impedance follows --zin, so the default held in pads cannot cause a
  // false mismatch.
  const double zout_ohms = given_at(given, "--zout") ? pads.zout_ohms : pads.zin_ohms;
  if (zout_ohms != pads.zin_ohms)
    return "--stepped switched works between equal impedances, not from " +
           plain_number(pads.zin_ohms) + " to " + ohms_text(zout_ohms);
  r.z_ohms = pads.zin_ohms;
  // Each section is one pad, so its loss is held to the range of the --loss row; changing that row
  // changes this limit too.
  const OptionSpec& loss = option_table()[option_index("--loss")];
  if (std::string error = read_list(given, "--sections", r.section_loss_db); !error.empty())
    return error;
  for (double section_db : r.section_loss_db)
    if (section_db < loss.min_value || section_db > loss.max_value)
      return "--sections must be from " + plain_number(loss.min_value) + " to " +
             plain_number(loss.max_value) + " dB each";
  if (r.section_loss_db.size() > kMaxSections)
    return "--sections takes at most " + std::to_string(kMaxSections) + " sections";
  // Sections that are each in range can still exceed the limit of the whole chain, so the sum is
  // tested separately.
  const double sum_db = decimal_sum(r.section_loss_db);
  if (sum_db > kMaxCascadeDb)
    return "--sections add up to " + plain_number(sum_db) + " dB: at most " +
           plain_number(kMaxCascadeDb) + " dB";
  if (pads.pad_mask != 0) {
    // Isolates the lowest set bit: a mask of binary 0110 gives 0010, which differs from the mask
    // and shows that more than one pad was named. A single bit equals its own result and must then
    // be one of the allowed three.
    const unsigned one = pads.pad_mask & (~pads.pad_mask + 1u);
    const unsigned allowed = 1u << static_cast<unsigned>(Pad::kT) |
                             1u << static_cast<unsigned>(Pad::kPi) |
                             1u << static_cast<unsigned>(Pad::kBridgedT);
    if (one != pads.pad_mask || (one & allowed) == 0)
      return "--stepped switched takes one --pad: T, PI or BT";
    // Turns the bit back into its Pad value, the reverse of the shifts above. Without --pad the
    // mask is 0 and r.pad keeps its default; the checks below read r.pad, so they must follow this
    // block.
    for (unsigned pad = 0; pad < 8; ++pad)
      if (one == 1u << pad) r.pad = static_cast<Pad>(pad);
  }
  // The tolerance's range rests on the chain matrices of the T and the PI.
  if (given_at(given, "--tolerance") && r.pad == Pad::kBridgedT)
    return "--tolerance with --stepped switched takes --pad T or PI";
  if (given_at(given, "--match") && r.pad == Pad::kBridgedT)
    return "--match with --stepped switched takes --pad T or PI";
  return {};
}

// The options that only some forms take.
std::string check_forms(const GivenOptions& given, SteppedArgs& a, std::size_t count) {
  // The format and its flags come from a.output, which stepped_args must have filled by now; count
  // is the highest number --position may take.
  const Format format = a.output.format;
  if (format == Format::kTouchstone)
    return "--format touchstone writes one pad, not a stepped attenuator";
  const bool file = one_design_file(format);  // spice or svg: touchstone is refused above
  if (given_at(given, "--values") && !file) return "--values needs --format spice or svg";
  if (a.output.spice_bench && format != Format::kSpice) return "--spice-bench needs --format spice";
  if (!a.output.csv_header && format != Format::kCsv)
    return "--no-header goes with --format csv, not " + std::string(format_name(format));
  if (given_at(given, "--position") && format != Format::kSpice)
    return "--position needs --format spice";
  for (const char* name : {"--tolerance", "--match"})
    if (file && given_at(given, name))
      return std::string(name) + " goes with --format text, csv or json, not " +
             std::string(format_name(format));
  if (given_at(given, "--position")) {
    const double position = number_at(given, "--position");
    // Positions count from 1 and count itself is allowed: with a count of 5, 5 passes while 0, 2.5
    // and 6 are refused. The test precedes the cast, so only a whole number in range is converted.
    if (position != std::floor(position) || position < 1.0 || position > static_cast<double>(count))
      return "--position must be from 1 to " + std::to_string(count) + " here";
    a.position = static_cast<std::size_t>(position);
  }
  return {};
}

}  // namespace

// For a command line without --stepped: finds the first option, in table order, whose forms leave
// out pads. Options shared by pads and stepped attenuators pass.
std::string stray_stepped_option(const GivenOptions& given) {
  const std::span<const OptionSpec> table = option_table();
  for (std::size_t slot = 0; slot < table.size(); ++slot)
    if ((table[slot].forms & kForPads) == 0 && given[slot])
      return std::string(table[slot].name) + " goes with --stepped";
  return {};
}

// Requires --stepped to be present, since its value is dereferenced at once. On an error a may be
// partly filled, and parse_args then drops it.
std::string stepped_args(const GivenOptions& given, SteppedArgs& a) {
  const std::string_view kind_text = *given_at(given, "--stepped");
  const auto kind =
      std::find_if(std::begin(kKindNames), std::end(kKindNames),
                   [&](std::string_view k) { return same_text_ignoring_case(k, kind_text); });
  if (kind == std::end(kKindNames))
    return "--stepped must be series, ladder, shunt or switched, not \"" + escaped(kind_text) +
           "\"";
  SteppedRequest& r = a.request;
  r.kind = static_cast<SteppedKind>(kind - std::begin(kKindNames));
  const bool switched = r.kind == SteppedKind::kSwitched;
  // Tested before the loop so that too small a step gets this message rather than one from
  // store_option. Text that is no number falls through to the loop, which reports it.
  if (const auto& step = given_at(given, "--step")) {
    double step_db = 0.0;
    if (parse_number(*step, step_db) == NumberText::kNumber && !(step_db >= kMinStepDb))
      return "--step must be at least " + plain_number(kMinStepDb) + " dB, not " +
             std::string(*step);
  }
  // Each option's value as the pads' options check theirs; theirs stored into pads.
  Invocation pads;
  const std::span<const OptionSpec> table = option_table();
  for (std::size_t slot = 0; slot < table.size(); ++slot) {
    if (!given[slot]) continue;
    if (std::string error = misplaced(table[slot], switched); !error.empty()) return error;
    // The position's range is that of this control's positions or settings, checked below.
    double position = 0.0;
    // Only text that reads as a number skips the store; anything else goes on to store_option for
    // its error.
    if (table[slot].name == "--position" &&
        parse_number(*given[slot], position) == NumberText::kNumber)
      continue;
    if (std::string error = store_option(slot, *given[slot], pads); !error.empty()) return error;
  }
  // These settings share their options with pads, so they are copied from the scratch request;
  // figures such as --channels are read from the text instead.
  r.series = pads.request.series;
  r.stock = pads.request.stock;
  r.pick = pads.request.pick;
  r.tolerance_pct = pads.request.tolerance_pct;
  r.level_dbm = pads.request.level_dbm;
  r.combine = pads.request.combine;
  if (given_at(given, "--channels")) {
    const double channels = number_at(given, "--channels");
    if (channels != std::floor(channels))
      return "--channels needs a whole number, not " + plain_number(channels);
    r.channels = static_cast<std::size_t>(channels);
  }
  if (given_at(given, "--source-volts")) r.source_volts = number_at(given, "--source-volts");
  if (given_at(given, "--match")) r.match_db = number_at(given, "--match");
  r.rating = pads.request.rating;
  // Ratings need a power to judge the parts by, and the option that supplies it depends on the
  // kind.
  const char* powers = switched ? "--level" : "--source-volts";
  for (std::string_view name : kRatingOptions)
    if (given_at(given, name) && !given_at(given, powers))
      return std::string(name) + " goes with " + powers;
  // Equal temperatures are refused too. One given alone is compared with the other's default.
  if (!(r.rating.derate_from_c < r.rating.derate_to_c))
    return "--derate-from must lie below --derate-to";
  a.output = pads.output;
  const std::string error =
      switched ? read_switched(given, pads.request, r)
               : read_control(given, kKindNames[static_cast<std::size_t>(r.kind)], r);
  if (!error.empty()) return error;
  // Each section is in or out, so 3 sections make 8 settings; read_switched has already held their
  // number to kMaxSections, which bounds the shift. For a control, mute adds one position: 4
  // depths with --mute count 5.
  const std::size_t count = switched ? std::size_t{1} << r.section_loss_db.size()
                                     : r.depth_db.size() + (r.mute ? 1u : 0u);
  return check_forms(given, a, count);
}

}  // namespace padcalc
