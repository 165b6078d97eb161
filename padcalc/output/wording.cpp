/*
 * Turns the outcomes of a pad calculation into English phrases, holding no state between calls.
 * note_text is the centre: it first asks fixed_note_text for a wording that needs no numbers, then
 * names the part and builds the sentence for the note's kind. Rating shortfalls from note_text and
 * from stepped_rating_notes both go through rating_lack_text, so they read alike. The remaining
 * functions name the series or stock that values come from, or write out a pair.
 */
#include "padcalc/output/wording.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stock.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// Fills the rating where there is none; rating_lack_text reads rating_w just for kStockShort, so
// this is not printed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// "14.14 Mohms", "1.2 kohms", "0.5 ohm": a resistor value for a sentence.
std::string value_text(double ohms) {
  // The unit is chosen before rounding to four digits, so 999.99 gives "1000 ohms", not "1 kohms".
  // A negative value passes neither test and stays in ohms.
  if (ohms >= 1.0e6) return format("%.4g Mohms", ohms / 1.0e6);
  if (ohms >= 1.0e3) return format("%.4g kohms", ohms / 1.0e3);
  return format("%.4g ", ohms) + (ohms == 1.0 ? "ohm" : "ohms");
}

// "Z(in) 612.345 ohms, +2.058 % off 600 ohms, beyond 1 %".
std::string impedance_miss(const char* name, const Note& n, double target_ohms,
                           double tolerance_pct) {
  return std::string(name) + " " + fixed_text(n.ohms, 3) + " ohms, " +
         fixed_text(n.error_pct, 3, true) + " % off " + ohms_text(target_ohms) + ", beyond " +
         plain_number(tolerance_pct) + " %";
}

// "0.25 W", "0.0731 W": a rating or a need in watts, four significant digits.
std::string watts_text(double watts) {
  return format("%.4g W", watts);
}

}  // namespace

std::string rating_lack_text(const std::string& part, const PartRating& rating,
                             const RatingRule& rule) {
  const std::string margin = " (with a margin of " + plain_number(rule.margin) + " at " +
                             plain_number(rule.ambient_c) + " C)";
  if (rating.lack == RatingLack::kStockShort)
    return part + " is rated " + watts_text(rating.rating_w) + " in the stock but needs " +
           watts_text(rating.needed_w) + margin;
  // An infinite need means no finite rating would do, so this sentence replaces one that would
  // print "inf W".
  if (std::isinf(rating.needed_w))
    return part + " has no rating: at " + plain_number(rule.ambient_c) +
           " C the derating leaves nothing of any rating";
  return part + " needs " + watts_text(rating.needed_w) + margin +
         ", above every rating of the list";
}

std::vector<std::string> stepped_rating_notes(const SteppedDesign& design) {
  std::vector<std::string> out;
  // Section 0 marks a part named without a section; R1 in section 2 becomes "R1 of section 2".
  for (const SteppedDesign::RatingNote& n : design.rating_notes)
    out.push_back(rating_lack_text(
        n.section == 0 ? n.part : n.part + " of section " + std::to_string(n.section), n.rating,
        design.request.rating));
  return out;
}

std::string_view fixed_note_text(NoteKind kind) {
  // The views point at string literals, so they stay valid after the call. An empty view tells
  // note_text to build the text itself.
  if (kind == NoteKind::kInputShort) return "the input is a short: no level can be fed";
  if (kind == NoteKind::kNoUPad)
    return "between equal impedances there is no U pad, only a straight connection";
  return {};
}

std::string note_text(const Request& r, const Note& n) {
  if (const std::string_view fixed = fixed_note_text(n.kind); !fixed.empty())
    return std::string(fixed);
  // A rating's note about a part of a pair names it and its value: "the second part of R1's
  // pair (36 kohms)".
  const std::string part = n.pair_part == 0
                               ? std::string(n.part)
                               : std::string(n.pair_part == 1 ? "the first" : "the second") +
                                     " part of " + n.part + "'s pair (" + value_text(n.ohms) + ")";
  // There is no default: a kind without a case leaves the switch and gives the empty string at the
  // end.
  switch (n.kind) {
    case NoteKind::kNoFiniteValue:
      return part + " has no finite value (the loss is too close to the minimum)";
    case NoteKind::kNegative:
      return part + " would be negative (" + value_text(n.ohms) + ")";
    case NoteKind::kTooLarge:
      return part + " would be " + value_text(n.ohms) + ", above the largest value built (" +
             value_text(kMaxResistorOhms) + ")";
    case NoteKind::kRoundsToZero:
      return part + " rounds to 0 ohms in " + series_table(r.series).name +
             (n.shunt ? ", a short across the line" : ", a wire");
    case NoteKind::kBridgeCarries:
      // In the unbalanced case the zero ties the point where the arms meet to the other side of
      // the line, so the arms become shunts with the bridge in series between them.
      return part + " rounds to 0 ohms in " + series_table(r.series).name +
             (n.balanced ? ": the arms lie across the lines and the bridge alone carries the "
                           "signal, an O pad"
                         : ": the arms lie across the line and the bridge alone carries the "
                           "signal, a PI pad");
    case NoteKind::kLossOff:
      return "loss off by " + fixed_text(n.loss_error_db, 3, true) +
             " dB, beyond the tolerance of " + plain_number(r.loss_tolerance_db) + " dB";
    case NoteKind::kZinOff:
      return impedance_miss("Z(in)", n, r.zin_ohms, r.z_tolerance_pct);
    case NoteKind::kZoutOff:
      return impedance_miss("Z(out)", n, r.zout_ohms, r.z_tolerance_pct);
    case NoteKind::kOutOfStock:
      // Here n.ohms is the stock value that ran out, not the value calculated for a part.
      return "no pick within the stock, which ran out of " + value_text(n.ohms) +
             " (the pad needs " + std::to_string(n.needed) + ", the stock holds " +
             std::to_string(n.on_hand) + ")";
    case NoteKind::kPairsOutOfStock:
      return "no pad of pairs: the stock ran out of " + value_text(n.ohms) + " (the pairs need " +
             std::to_string(n.needed) + ", the stock holds " + std::to_string(n.on_hand) + ")";
    case NoteKind::kCannotGive:
      return n.shunt ? "a shunt resistor changes no voltage: it gives no voltage loss"
                     : "a series resistor changes no current: it gives no current loss";
    case NoteKind::kNoRating:
      return rating_lack_text(part, {kNaN, RatingLack::kNoRating, n.needed_w}, r.rating);
    case NoteKind::kRatingShort:
      return rating_lack_text(part, {n.rating_w, RatingLack::kStockShort, n.needed_w}, r.rating);
    // Already answered by the early return above; listed so that the switch names them too.
    case NoteKind::kInputShort:
    case NoteKind::kNoUPad:
      break;  // fixed_note_text
  }
  return {};
}

const char* stepped_values_name(const SteppedRequest& r) {
  // A stock takes precedence: r.series is not read when one is set.
  return r.stock ? "stock" : series_table(r.series).name;
}

std::string values_heading(Series series, const Stock* stock) {
  if (stock == nullptr) return "Series " + std::string(series_table(series).name);
  const std::size_t values = stock->items.size();
  const std::size_t on_hand = stock->on_hand_ohms.size();
  // The count on hand appears just when it differs: 12 values with 9 on hand give "(12 values, 9
  // on hand)", while 12 of 12 give "(12 values)".
  return "Stock " + stock->file + " (" + std::to_string(values) +
         (values == 1 ? " value" : " values") +
         (on_hand == values ? std::string() : ", " + std::to_string(on_hand) + " on hand") + ")";
}

std::string pair_text(const ResistorPair& pair) {
  // A first value of 0 marks the absence of a pair. Otherwise 100 and 220 give "100+220" in series
  // and "100||220" for any other joint.
  if (pair.first_ohms == 0.0) return {};
  return plain_number(pair.first_ohms) + (pair.joint == Joint::kSeries ? "+" : "||") +
         plain_number(pair.second_ohms);
}

}  // namespace padcalc
