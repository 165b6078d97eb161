// The option table: every option of the command line, one row each, and how each stores its value.
#include "padcalc/input/option_table.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "padcalc/core/ascii.h"
#include "padcalc/core/request.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stock.h"
#include "padcalc/input/frequencies.h"
#include "padcalc/input/number_arg.h"
#include "padcalc/input/stock_reader.h"
#include "padcalc/input/sweep.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// The largest inductance (nH) or capacitance (pF) of --parasitics.
constexpr double kMaxParasitic = 1.0e6;

// The place of a name here is the index that store_choice turns into a PadType, so a new type must
// be added at the place of its enumerator's value.
constexpr std::array<std::string_view, 4> kTypeNames = {
    type_name(PadType::kPower), type_name(PadType::kVoltage), type_name(PadType::kCurrent),
    type_name(PadType::kVoltCurrent)};
// The order is that of the Series enumerators, as store_choice needs it. Moving one name would
// make --series store another series without any error.
constexpr std::array<std::string_view, 6> kSeriesNames = {
    series_name(Series::kE6),  series_name(Series::kE12), series_name(Series::kE24),
    series_name(Series::kE48), series_name(Series::kE96), series_name(Series::kE192)};
// Index 0 must be the nearest rule and index 1 the veldran rule in the Rounding enum too, since
// only the index reaches the setter.
constexpr std::array<std::string_view, 2> kRoundingNames = {rounding_name(Rounding::kNearest),
                                                            rounding_name(Rounding::kVeldran)};
// The same holds for Pick. The order says nothing about the default: the help gives best, the
// second name, as the default.
constexpr std::array<std::string_view, 2> kPickNames = {pick_name(Pick::kNearest),
                                                        pick_name(Pick::kBest)};
// The names of the formats, from their table.
constexpr std::array<std::string_view, kFormats> kFormatNames = [] {
  // Filled at compile time and in table order, so an index into these names is also an index into
  // kFormatTable, which format_name reads.
  std::array<std::string_view, kFormats> names{};
  for (std::size_t f = 0; f < kFormats; ++f) names[f] = kFormatTable[f].name;
  return names;
}();
// These two names are written out here, so their order has to be kept by hand in step with the
// values of OutputChoice::values: 0 for standard, 1 for exact.
constexpr std::array<std::string_view, 2> kValuesNames = {"standard", "exact"};

// The member of the invocation, or of its request or its output choice, that Member names.
template <auto Member>
auto& member_of(Invocation& v) {
  // The requires test asks whether Member can be applied to the request. For &Request::zin_ohms it
  // can, and the other branches are discarded at compile time, so they need not be valid for that
  // member.
  if constexpr (requires { v.request.*Member; }) {
    return v.request.*Member;
  } else if constexpr (requires { v.output.*Member; }) {
    // A member of the output choice, such as &OutputChoice::format, does not fit the request and
    // is found here.
    return v.output.*Member;
  } else {
    return v.*Member;
  }
}

// Stores a choice into an enum member whose enumerators follow the order of the names.
template <auto Member>
void store_choice(Invocation& v, std::size_t index) {
  // The reference leads into the invocation itself, so the assignment below changes the caller's
  // object and not a copy.
  auto& member = member_of<Member>(v);
  // The target type is taken from the member, so one template serves every enum. The cast checks
  // nothing: index must be a place in the option's list of names.
  member = static_cast<std::remove_reference_t<decltype(member)>>(index);
}

// Each member gives its own plain function of the type that OptionSpec::set_number takes. A value
// nested deeper, such as rating.margin, cannot be named by one member pointer of Request, so those
// rows use a lambda.
template <auto Member>
void store_number(Invocation& v, double value) {
  // No range is checked here; the bounds stand in the option's row, and the value must have been
  // held against them before this call.
  member_of<Member>(v) = value;
}

// An option with its name, the value's name in the help text (empty for a flag) and its help.
constexpr OptionSpec option(std::string_view name, std::string_view value_name,
                            std::string_view help) {
  // The common base of the builders below. Fields not set here keep the defaults of OptionSpec
  // until a builder fills them in.
  OptionSpec o;
  o.name = name;
  o.value_name = value_name;
  o.help = help;
  return o;
}

// A flag, with its one-letter form.
constexpr OptionSpec flag_option(std::string_view name, std::string_view short_name,
                                 std::string_view help) {
  // The overload is chosen by the second argument: a text gives a one-letter name, a function
  // gives a setter. This one sets no setter, so a flag made here has to be handled by name, as
  // --help and --version are.
  OptionSpec o = option(name, "", help);
  o.short_name = short_name;
  return o;
}

// A number option, with its closed range and the unit the range is given in.
constexpr OptionSpec number_option(std::string_view name, std::string_view value_name,
                                   bool required, double min_value, double max_value,
                                   std::string_view unit, void (*set)(Invocation&, double),
                                   std::string_view help) {
  // The value's name is never empty for a number option in the table, which is how usage_text
  // comes to print it after the option's name.
  OptionSpec o = option(name, value_name, help);
  // In the table this is true for --zin, --zout and --loss alone.
  o.required = required;
  // Both ends belong to the range, so --zin accepts 1 and 10000 themselves. The help text repeats
  // the bounds in words and must be changed with them.
  o.min_value = min_value;
  o.max_value = max_value;
  o.unit = unit;
  o.set_number = set;
  return o;
}

// The setter gets the place of the chosen name within choices, not the name. The list and the
// setter therefore belong together: kSeriesNames goes with store_choice<&Request::series>, and
// pairing it with another member would store a wrong enumerator.
constexpr OptionSpec choice_option(std::string_view name, std::string_view value_name,
                                   std::span<const std::string_view> choices,
                                   void (*set)(Invocation&, std::size_t), std::string_view help) {
  OptionSpec o = option(name, value_name, help);
  o.choices = choices;
  o.set_choice = set;
  return o;
}

// The setter both checks and stores. It returns an empty string when the text was taken, or else
// the reason, worded to follow the option's name: "needs a file name" reads on from "--stock".
constexpr OptionSpec text_option(std::string_view name, std::string_view value_name,
                                 std::string (*set)(Invocation&, std::string_view),
                                 std::string_view help) {
  OptionSpec o = option(name, value_name, help);
  o.set_text = set;
  return o;
}

// A flag that stores something. Lambdas without captures convert to the plain function pointer
// wanted here; one with a capture would not compile.
constexpr OptionSpec flag_option(std::string_view name, void (*set)(Invocation&),
                                 std::string_view help) {
  OptionSpec o = option(name, "", help);
  o.set_flag = set;
  return o;
}

// An option that goes with these forms of the command line (OptionSpec::forms).
constexpr OptionSpec goes_with(unsigned forms, OptionSpec o) {
  // Forms are bits, joined with |, as in kForPads | kForSwitched. The value replaces what the
  // option had, so the whole set must be given. A row without this wrapper keeps the default of
  // OptionSpec.
  o.forms = forms;
  return o;
}

// A number option that also takes a list or a range, for a sweep.
constexpr OptionSpec list_option(OptionSpec o) {
  // Wrapped around --zin, --zout, --loss and --level, the four that the help text names for
  // sweeps. The setter is left as it was and still stores a single number at a time.
  o.takes_list = true;
  return o;
}

// "T,PI,BT": the pads by name, in any case.
std::string store_pads(Invocation& v, std::string_view text) {
  // Collected apart from the request, so a list with an unknown name leaves the earlier mask
  // untouched.
  unsigned mask = 0;
  // Each turn takes the text up to the next comma. Without a comma find gives npos, substr then
  // takes all that is left, and the loop ends after that item.
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    bool known = false;
    for (Pad pad : kAllPads)
      if (same_text_ignoring_case(name, pad_name(pad))) {
        // The enumerator's value is the bit number, so each pad needs a value below the width of
        // unsigned. A pad named twice sets the same bit again and does no harm.
        mask |= 1u << static_cast<unsigned>(pad);
        known = true;
      }
    // An empty item is refused here too, so "T," fails at the nothing after its comma.
    if (!known)
      return "takes pads among T, PI, L, H, O, U, BT, BH, RSERIES and RSHUNT, not \"" +
             escaped(name) + "\"";
    if (comma == text.npos) break;
    text.remove_prefix(comma + 1);
  }
  // Assigned, not added: a later list replaces an earlier one.
  v.request.pad_mask = mask;
  return {};
}

// "1000", "1e6,2e6", "1e6:1e7:1e6", "1e7:1e10:dec20": ascending frequencies from 0 Hz up.
std::string store_frequencies(Invocation& v, std::string_view text) {
  std::string error;
  // Parsed only to check it, so that a bad list is reported with the option that brought it. The
  // resulting frequencies are dropped.
  if (!parse_frequency_list(text, error)) return error;
  // The text is kept in place of the list, so code that wants the frequencies has to call the
  // parser again.
  v.output.frequencies_text = text;
  return {};
}

// "0.125,0.25,1": power ratings in watts, each above 0, ascending.
std::string store_ratings(Invocation& v, std::string_view text) {
  // A reference into the request: the loop below writes the ratings straight into their final
  // place.
  RatingRule& rule = v.request.rating;
  std::size_t count = 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    double watts = 0.0;
    // The negated comparison refuses 0 and negative ratings, and anything above 1e6 W is refused
    // along with them.
    if (parse_number(item, watts) != NumberText::kNumber || !(watts > 0.0) || watts > 1e6)
      return "takes ratings in watts above 0, commas between, not \"" + escaped(item) + "\"";
    // Compared with the entry stored one turn before, so "0.25,0.125" and "0.5,0.5" both fail at
    // their second item. The test of count keeps the first item from looking before the array.
    if (count > 0 && !(watts > rule.ratings_w[count - 1]))
      return "takes ratings in ascending order";
    // Tested before the store below, so that no entry is written past the limit. A list of exactly
    // kMostRatings items passes, and one more is refused.
    if (count == RatingRule::kMostRatings)
      return "takes at most " + std::to_string(RatingRule::kMostRatings) + " ratings";
    rule.ratings_w[count++] = watts;
    if (comma == text.npos) break;
    text.remove_prefix(comma + 1);
  }
  // Set after the whole list has passed. Only the first rating_count entries belong to the list;
  // any after them are left as they were.
  rule.rating_count = count;
  return {};
}

// The stock file read and checked.
std::string store_stock(Invocation& v, std::string_view text) {
  // Refused before any attempt to read, so the message speaks of the missing name and not of a
  // file that cannot be opened.
  if (text.empty()) return "needs a file name";
  std::string error;
  // The file is read while the options are being stored, so its faults come back as this option's
  // own error.
  std::optional<Stock> stock = read_stock_file(text, error);
  if (!stock) return error;
  // Held as const behind a shared pointer, so copies of the request can share one stock without
  // copying its parts, and none can change it for the others.
  v.request.stock = std::make_shared<const Stock>(std::move(*stock));
  return {};
}

// "1.2,0.05": each resistor's inductance in nanohenries and capacitance in picofarads.
std::string store_parasitics(Invocation& v, std::string_view text) {
  // Only the first comma divides the text. In "1,2,3" the second part is "2,3", which is no
  // number, so the whole value is refused.
  const std::size_t comma = text.find(',');
  double inductance_nh = 0.0, capacitance_pf = 0.0;
  // The test for a missing comma must come first. With npos, comma + 1 wraps round to 0 and both
  // parts would be the whole text, so "1.2" would pass as both inductance and capacitance.
  if (comma == text.npos ||
      parse_number(text.substr(0, comma), inductance_nh) != NumberText::kNumber ||
      parse_number(text.substr(comma + 1), capacitance_pf) != NumberText::kNumber)
    return "needs L_NH,C_PF: nanohenries and picofarads, not \"" + escaped(text) + "\"";
  // Both ends are allowed, so "0,0" is accepted. Either value out of range refuses the pair.
  if (!(inductance_nh >= 0.0 && inductance_nh <= kMaxParasitic && capacitance_pf >= 0.0 &&
        capacitance_pf <= kMaxParasitic))
    return "takes nanohenries and picofarads from 0 to " + plain_number(kMaxParasitic) + " each";
  // Stored together and only once both are checked, still in nanohenries and picofarads with no
  // conversion to henries or farads.
  v.request.parasitics = Parasitics{inductance_nh, capacitance_pf};
  return {};
}

// Only an empty name is refused here. Unlike store_stock this opens nothing, and "-" is stored as
// it stands for the code that reads the batch.
std::string store_batch_file(Invocation& v, std::string_view text) {
  if (text.empty()) return "needs a file name, or - for standard input";
  v.batch_file = text;
  return {};
}

// A count of --max-designs or --max-errors: a whole number from 1 to kMaxSweepPoints.
std::string store_count(std::uint64_t& count, std::string_view text) {
  // Read as a double, so "1e6" is taken as well as "1000000".
  double value = 0.0;
  // The range and the whole-number test both come before the cast below: "0", "1.5" and a negative
  // count are refused, not rounded or wrapped round.
  if (parse_number(text, value) != NumberText::kNumber || !(value >= 1.0) ||
      value > static_cast<double>(kMaxSweepPoints) || value != std::floor(value))
    return "must be a whole number from 1 to " + std::to_string(kMaxSweepPoints);
  // Exact, since the value is whole by now and at least 1. The caller passes the count to fill,
  // which lets --max-errors and --max-designs share this function.
  count = static_cast<std::uint64_t>(value);
  return {};
}

// The options of the stepped attenuators are read by their own parser (stepped_options.h);
// the table only names them, for the help, the collection and the checks.
std::string ignore_text(Invocation&, std::string_view) {
  // An empty string means the text was accepted, so no value of these options is refused at this
  // point.
  return {};
}
// The rows that use this still carry their range and unit, so the bounds of --total or --positions
// remain readable from the table although nothing is stored.
void ignore_number(Invocation&, double) {}
void ignore_flag(Invocation&) {}

// --help and --version are flags that parse_args answers before anything else.
const OptionSpec kOptions[] = {
    goes_with(kForPads | kForSwitched,
              list_option(number_option("--zin", "OHMS", true, 1.0, 10000.0, "ohms",
                                        store_number<&Request::zin_ohms>,
                                        "the source's impedance Z(in), 1 to 10000 ohms, not\n"
                                        "below --zout"))),
    goes_with(kForPads | kForSwitched,
              list_option(number_option("--zout", "OHMS", true, 1.0, 10000.0, "ohms",
                                        store_number<&Request::zout_ohms>,
                                        "the load's impedance Z(out), 1 to 10000 ohms"))),
    list_option(number_option("--loss", "DB", true, 0.5, 60.0, "dB",
                              store_number<&Request::loss_db>,
                              "loss, 0.5 to 60 dB in the terms of --type, above the\n"
                              "minimum pad loss")),
    choice_option("--type", "TYPE", kTypeNames, store_choice<&Request::type>,
                  "what the loss measures: power (default), voltage,\n"
                  "current, or volt-current (the interactive program's\n"
                  "Volt/Current rule: 20 log10 of the power ratio)"),
    goes_with(kForAll,
              choice_option("--series", "NAME", kSeriesNames, store_choice<&Request::series>,
                            "series of the built pad's values: E6, E12, E24\n"
                            "(default), E48, E96 or E192")),
    choice_option("--rounding", "RULE", kRoundingNames, store_choice<&Request::rounding>,
                  "nearest (default): the nearest series value in every\n"
                  "decade from 0.01 ohm up; veldran: the interactive\n"
                  "program's E24 rule (E24 only)"),
    goes_with(kForAll, choice_option("--pick", "RULE", kPickNames, store_choice<&Request::pick>,
                                     "best (default): of each value's two series neighbours\n"
                                     "the combination whose pad misses least; nearest: the\n"
                                     "rounded values (the default with --rounding veldran)")),
    goes_with(kForAll, text_option("--stock", "FILE", store_stock,
                                   "the parts on hand: a CSV file with the column ohms\n"
                                   "and, if wanted, count, rating_w and tolerance_pct;\n"
                                   "every standard value then comes from it")),
    number_option("--loss-tolerance", "DB", false, 0.001, 60.0, "dB",
                  store_number<&Request::loss_tolerance_db>,
                  "a pad is ok within this loss error, 0.001 to 60 dB\n"
                  "(default 0.5)"),
    number_option("--z-tolerance", "PCT", false, 0.001, 100.0, "%",
                  store_number<&Request::z_tolerance_pct>,
                  "and within this error of each matched impedance,\n"
                  "0.001 to 100 % (default 5)"),
    goes_with(kForPads | kForSwitched,
              list_option(number_option(
                  "--level", "DBM", false, -120.0, 60.0, "dBm",
                  [](Invocation& v, double dbm) { v.request.level_dbm = dbm; },
                  "input level, -120 to 60 dBm: adds the power in each\n"
                  "resistor, in mW, and the rating each one needs"))),
    goes_with(kForAll, text_option("--ratings", "LIST", store_ratings,
                                   "the power ratings to choose from, watts, ascending\n"
                                   "(default 0.05,0.0625,0.1,0.125,0.25,0.5,1,2)")),
    goes_with(kForAll, number_option(
                           "--margin", "N", false, 1.0, 100.0, "times",
                           [](Invocation& v, double times) { v.request.rating.margin = times; },
                           "a part runs at most at 1/N of its derated rating,\n"
                           "1 to 100 (default 2)")),
    goes_with(kForAll,
              number_option(
                  "--ambient", "C", false, -55.0, 250.0, "C",
                  [](Invocation& v, double celsius) { v.request.rating.ambient_c = celsius; },
                  "the temperature around the parts, -55 to 250 C\n"
                  "(default 25)")),
    goes_with(kForAll,
              number_option(
                  "--derate-from", "C", false, -55.0, 250.0, "C",
                  [](Invocation& v, double celsius) { v.request.rating.derate_from_c = celsius; },
                  "full rating up to this temperature (default 70 C)")),
    goes_with(kForAll,
              number_option(
                  "--derate-to", "C", false, -55.0, 300.0, "C",
                  [](Invocation& v, double celsius) { v.request.rating.derate_to_c = celsius; },
                  "falling linearly to none at this one (default 155 C)")),
    goes_with(kForAll,
              choice_option("--format", "NAME", kFormatNames, store_choice<&OutputChoice::format>,
                            "text (default), csv (one row per pad), json, spice\n"
                            "(a SPICE netlist of the pads), svg (their schematics)\n"
                            "or touchstone (one pad's S-parameters, with --pad)")),
    goes_with(kForPads | kForSwitched,
              text_option("--pad", "LIST", store_pads,
                          "only these pads, commas between: T, PI, L, H, O, U,\n"
                          "BT, BH (bridged-T, bridged-H: equal impedances only),\n"
                          "RSERIES, RSHUNT (one resistor along or across the\n"
                          "line: only where named)")),
    goes_with(kForPads | kForControl,
              flag_option(
                  "--combine", [](Invocation& v) { v.request.combine = true; },
                  "also each resistor as the pair of series values, in\n"
                  "series or parallel, nearest its exact value, and the\n"
                  "pad built from those pairs")),
    text_option("--batch", "FILE", store_batch_file,
                "designs from a CSV file ('-': standard input) whose\n"
                "header names its columns: zin, zout, loss, and type,\n"
                "series, level if wanted; options give the defaults"),
    text_option(
        "--max-errors", "N",
        [](Invocation& v,
           std::string_view text) { return store_count(v.limits.max_bad_rows, text); },
        "a batch stops at its Nth bad row (default 100)"),
    text_option(
        "--max-designs", "N",
        [](Invocation& v,
           std::string_view text) { return store_count(v.limits.max_designs, text); },
        "a sweep of more designs is refused (default\n"
        "1000000000)"),
    goes_with(kForAll, flag_option(
                           "--no-header", [](Invocation& v) { v.output.csv_header = false; },
                           "csv without its header row")),
    goes_with(kForAll, number_option(
                           "--tolerance", "PCT", false, 0.0, 50.0, "%",
                           [](Invocation& v, double pct) { v.request.tolerance_pct = pct; },
                           "adds the spread of each built pad's loss and impedances\n"
                           "with every resistor anywhere within +-PCT, 0 to 50 %")),
    goes_with(kForAll,
              choice_option("--values", "WHICH", kValuesNames, store_choice<&OutputChoice::values>,
                            "the values of the spice, svg and touchstone files:\n"
                            "standard (the built pad's, default) or exact")),
    text_option("--freq", "LIST", store_frequencies,
                "with --format touchstone or --parasitics: the\n"
                "frequencies, in hertz, a list or a range START:STOP:STEP\n"
                "(default 1000)"),
    text_option("--parasitics", "L_NH,C_PF", store_parasitics,
                "every resistor R in series with L_NH nanohenries, with\n"
                "C_PF picofarads across both (0 ohms: a wire): the\n"
                "figures at each --freq, which also takes START:STOP:decN\n"
                "(N points a decade)"),
    number_option("--min-return-loss", "DB", false, 0.0, 200.0, "dB",
                  store_number<&Request::min_return_loss_db>,
                  "with --parasitics: usable while each matched port's\n"
                  "return loss is at least this (default 20)"),
    number_option("--flatness", "DB", false, 0.0, 60.0, "dB", store_number<&Request::flatness_db>,
                  "and the insertion loss within this of its value at the\n"
                  "lowest frequency (default 0.5)"),
    goes_with(kForAll, flag_option(
                           "--spice-bench", [](Invocation& v) { v.output.spice_bench = true; },
                           "with --format spice: a test bench around each pad, ready\n"
                           "to run in ngspice -b")),
    goes_with(kForStepped, text_option("--stepped", "KIND", ignore_text,
                                       "a stepped attenuator instead of pads: series, ladder or\n"
                                       "shunt (a volume control), or switched (see below)")),
    goes_with(kForControl, number_option("--total", "OHMS", false, kMinControlOhms, kMaxControlOhms,
                                         "ohms", ignore_number,
                                         "a control's string, its ladder's input or its series\n"
                                         "resistor, 1 to 10000000 ohms")),
    goes_with(
        kForControl,
        number_option("--positions", "N", false, 2.0, static_cast<double>(kMaxPositions),
                      "positions", ignore_number, "a control's positions, 2 to 100, with --step")),
    goes_with(kForControl, number_option("--step", "DB", false, 0.0, kMaxControlDepthDb, "dB",
                                         ignore_number, "the dB between a control's positions")),
    goes_with(kForControl, text_option("--steps", "LIST", ignore_text,
                                       "or each position's dB below the first, from the second\n"
                                       "on (2,4,6,10,20 or 2:40:2)")),
    goes_with(kForControl,
              flag_option("--mute", ignore_flag, "a control's last position to ground")),
    goes_with(kForStepped,
              number_option("--channels", "N", false, 1.0, static_cast<double>(kMaxChannels),
                            "channels", ignore_number,
                            "a stepped attenuator's parts list counts for N\n"
                            "channels, 1 to 16 (default 1; 2 for stereo)")),
    goes_with(kForControl,
              number_option("--source-volts", "V", false, 1e-6, 1000.0, "volts", ignore_number,
                            "a control's source EMF, RMS: adds each part's most\n"
                            "power, 0.000001 to 1000 V")),
    goes_with(kForStepped, number_option("--match", "DB", false, 0.001, 60.0, "dB", ignore_number,
                                         "the loosest parts' tolerance at which two channels of a\n"
                                         "stepped attenuator track within DB, 0.001 to 60 dB")),
    goes_with(kForControl, number_option("--min-part", "OHMS", false, kMinMinPartOhms,
                                         kMaxMinPartOhms, "ohms", ignore_number,
                                         "a control's smallest part, 0.01 to 1000 ohms (default\n"
                                         "1): a design that needs a smaller one is refused")),
    goes_with(kForControl,
              number_option("--load", "OHMS", false, kMinControlOhms, kMaxControlOhms, "ohms",
                            ignore_number, "the load across a control's wiper (none by default)")),
    goes_with(kForControl,
              number_option("--source", "OHMS", false, 0.0, kMaxControlOhms, "ohms", ignore_number,
                            "the source's resistance behind a control (default 0)")),
    goes_with(kForSwitched, text_option("--sections", "LIST", ignore_text,
                                        "a switched attenuator's sections, dB each, 0.5 to 60")),
    goes_with(kForStepped, number_option("--position", "N", false, 1.0,
                                         static_cast<double>(std::size_t{1} << kMaxSections),
                                         "positions", ignore_number,
                                         "the position or setting the spice file switches to\n"
                                         "(default 1)")),
    flag_option("--help", "-h", "show this text and exit"),
    flag_option("--version", "-V", "show the version and exit"),
};

}  // namespace

// The option of a long or one-letter name.
const OptionSpec* find_option(std::string_view name) {
  // Names are compared whole, with their dashes and in exact case, so "--zin=600" is not found
  // unless the value has been cut off first. The test for an empty short name keeps an empty name
  // from matching the many options that have none.
  for (const OptionSpec& o : kOptions)
    if (o.name == name || (!o.short_name.empty() && o.short_name == name)) return &o;
  // No such option; a caller has to test for null before it reads the result.
  return nullptr;
}

// The table itself is local to this file, and this is the way to walk through it elsewhere. Its
// order is also the order in which usage_text prints the options.
std::span<const OptionSpec> option_table() {
  return kOptions;
}

// Uses the enumerator's value as the row, so kFormatTable must list the formats in the order of
// Format.
std::string_view format_name(Format format) {
  return kFormatTable[static_cast<std::size_t>(format)].name;
}

// The name must be one in the table, since the subtraction needs a pointer into kOptions. "--zin"
// gives 0 and "--zout" 1, and "-h" gives the same index as "--help". An index holds only as long
// as the order of the rows does, so it should be looked up by name and not written as a number.
std::size_t option_index(std::string_view name) {
  return static_cast<std::size_t>(find_option(name) - kOptions);
}

}  // namespace padcalc
