// A stepped attenuator's design as text: the table a builder solders from, one row a
// position or setting.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stepped_cascade.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/output/wording.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// A resistor as the table gives it: "open" for none, an exact value to a hundredth of an
// ohm, below 10 ohms to four decimals.
std::string ohms_cell(double ohms, bool exact) {
  // Infinity has to be caught before any number formatting. Otherwise an exact 9.5 gives 9.5000
  // and 123.456 gives 123.46, while a standard value is printed plainly, without padding zeros.
  if (std::isinf(ohms)) return "open";
  return exact ? fixed_text(ohms, ohms < 10.0 ? 4 : 2) : plain_number(ohms);
}

// Three decimals; an error that rounds to nothing is +0.000, not -0.000.
std::string db_cell(double db, bool plus = false) {
  // 0.0005 is half of the last decimal shown: -0.0004 would print as -0.000 and is set to 0 first,
  // while -0.0006 stays and prints as -0.001.
  return fixed_text(std::fabs(db) < 0.0005 ? 0.0 : db, 3, plus);
}

// "1.234 to 1.456", each end in 8 characters.
std::string range_cell(const Range& r) {
  return format("%7s to %7s", db_cell(r.min).c_str(), db_cell(r.max).c_str());
}

std::string z_cell(double ohms) {
  // An infinite impedance is what a side with no path for current shows, and it gets the same word
  // as a missing resistor.
  return std::isinf(ohms) ? "open" : fixed_text(ohms, 1);
}

// How the standard values were chosen, and what that guarantees.
std::string pick_text(const SteppedDesign& d) {
  if (d.request.pick == Pick::kNearest) return "each value rounded to the nearest";
  // The weaker wording further down is left to one case: a series string whose pick was not proven
  // the best. There each resistor moves the ratio at the other taps too, so neighbours have to be
  // tried in combination.
  if (d.request.kind != SteppedKind::kSeries || d.proven_best)
    return "values picked so that the worst position misses least";
  return "values picked one resistor at a time so that the worst position\n"
         "  misses less: never more than with each rounded to the nearest (the least of\n"
         "  all combinations of neighbours up to " +
         std::to_string(kMaxProvenStringPositions) + " positions)";
}

std::string control_heading(const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  // Counts the depths asked for; the mute is not among them and is named separately below.
  const std::size_t positions = r.depth_db.size();
  std::string out;
  switch (r.kind) {
    case SteppedKind::kSeries:
      out = "Series string of " + ohms_text(r.total_ohms) +
            " from the input to ground, the wiper on a tap;\n" + "built from its " +
            series_table(r.series).name + " values, it measures " + ohms_text(d.built_total_ohms);
      break;
    case SteppedKind::kLadder:
      out = "Ladder of L sections, the source seeing " + ohms_text(r.total_ohms) +
            " at every position";
      break;
    case SteppedKind::kShunt:
      out = "Shunt control: R1 of " + ohms_text(r.total_ohms) +
            " in series, a shunt to ground at each position";
      break;
    // Leaves the heading empty for this kind, which write_stepped_text sends to switched_text
    // instead.
    case SteppedKind::kSwitched:
      break;
  }
  out += "\n" + std::to_string(positions) + " positions" + (r.mute ? " and a mute" : "") +
         "; load " + (r.load_ohms ? ohms_text(*r.load_ohms) : std::string("none")) + ", source " +
         ohms_text(r.source_ohms) + "\n";
  // A stock's heading, with its file's name, on a line of its own.
  out += values_heading(r.series, r.stock.get()) + (r.stock ? ",\n  " : ", ") + pick_text(d) + "\n";
  if (r.kind == SteppedKind::kShunt)
    out += "Series resistor R1: exact " + ohms_cell(d.resistors[0].exact_ohms, true) + ", " +
           stepped_values_name(r) + " " + ohms_cell(d.resistors[0].standard_ohms, false) +
           (d.resistors[0].standard_ohms == 1.0 ? " ohm\n" : " ohms\n");
  out += "Worst error of the built control: " + db_cell(d.worst_error_db) + " dB\n\n";
  return out;
}

// The resistors a builder solders at one position: below a series string's tap, a ladder's
// series and shunt, a shunt control's shunt.
std::vector<const ResistorChoice*> position_parts(const SteppedDesign& d,
                                                  const SteppedPosition& p) {
  switch (d.request.kind) {
    case SteppedKind::kSeries:
      // A string's resistor k hangs below tap k. With 3 resistors and 4 positions, the fourth tap
      // is ground itself with nothing below it. One null, not an empty list, keeps the column in
      // the row, where control_table prints dashes.
      if (p.position > d.resistors.size()) return {nullptr};
      return {&d.resistors[p.position - 1]};
    case SteppedKind::kLadder:
      // The pointers lead into p itself, so p has to outlive the list; control_table passes
      // elements of d.positions by reference.
      return {&p.arm, &p.shunt};
    case SteppedKind::kShunt:
      return {&p.shunt};
    case SteppedKind::kSwitched:
      break;
  }
  return {};
}

std::string control_table(const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const std::string series = stepped_values_name(r);
  const bool spread = r.tolerance_pct.has_value();
  std::string head1 = "Pos  target   built   error", head2 = "        dB      dB      dB";
  const char* part_names[] = {"", ""};
  switch (r.kind) {
    case SteppedKind::kSeries:
      part_names[0] = "R below the tap";
      break;
    case SteppedKind::kLadder:
      part_names[0] = "series";
      part_names[1] = "shunt";
      break;
    default:
      part_names[0] = "shunt";
  }
  // Must agree with the number of entries position_parts returns for the kind, or the rows and the
  // heads fall out of step.
  const std::size_t parts = r.kind == SteppedKind::kLadder ? 2 : 1;
  for (std::size_t k = 0; k < parts; ++k) {
    // 18 characters with the blank, the same as the two cells under it: 1 + 9 + 1 + 7. A change to
    // one width has to be made in the heads and the rows alike.
    head1 += format(" %17s", part_names[k]);
    head2 += format(" %9s %7s", "exact", series.c_str());
  }
  head1 += "   Z(in)  Z(out)";
  head2 += "    ohms    ohms";
  if (spread) {
    head1 += "  built range         tracking";
    head2 +=
        "  +-" + plain_number(*r.tolerance_pct) + " %, dB" +
        std::string(12 - std::min<std::size_t>(12, plain_number(*r.tolerance_pct).size()), ' ') +
        "dB";
  }
  std::string out = head1 + "\n" + head2 + "\n";
  for (const SteppedPosition& p : d.positions) {
    std::string line = format("%3zu", p.position);
    // The mute's target and impedances give way to words and dashes of the same widths, so the
    // columns after them stay aligned.
    if (p.mute) {
      line += format(" %7s %7s %7s", "mute", "-", "-");
    } else {
      line += format(" %7s %7s %7s", db_cell(p.target_db).c_str(), db_cell(p.built_db).c_str(),
                     db_cell(p.error_db, true).c_str());
    }
    // One entry for a string or a shunt control, two for a ladder, in the order of the column
    // heads.
    for (const ResistorChoice* c : position_parts(d, p)) {
      if (c == nullptr) {
        line += format(" %9s %7s", "-", "-");
        continue;
      }
      line += format(
          " %9s %7s", ohms_cell(c->exact_ohms, true).c_str(),
          (c->pair ? ohms_cell(c->standard_ohms, true) + "*" : ohms_cell(c->standard_ohms, false))
              .c_str());
    }
    if (p.mute) {
      line += format(" %7s %7s", "-", "-");
    } else {
      line += format(" %7s %7s", z_cell(p.presented_zin_ohms).c_str(),
                     z_cell(p.presented_zout_ohms).c_str());
    }
    // A row gets these columns when its position has a range, and tracking_db has to be set along
    // with it, as it is read without a test.
    if (p.built_range_db)
      line += "  " + range_cell(*p.built_range_db) + " " +
              format("%8s", db_cell(*p.tracking_db).c_str());
    out += line + "\n";
  }
  return out;
}

std::string control_notes(const SteppedDesign& d) {
  std::string out =
      "\nThe attenuation is 20 log10 of the load voltage at position 1 over that at the\n"
      "  position, the source's EMF behind its resistance; Z(in) is what the source\n"
      "  sees, Z(out) what the load sees. open: no resistor; 0: a wire.\n";
  // The note on the star hangs on the request, not on whether a pair was chosen, so it can appear
  // above a table without stars.
  if (d.request.combine)
    out += "A value marked * is a pair of parts, in series or in parallel: see the wiring.\n";
  if (d.request.kind == SteppedKind::kSeries)
    out += "Each row's resistor runs from its tap down to the next one (the last to ground).\n";
  return out;
}

// The line a match gives: the loosest tolerance at which the channels track within it.
std::string match_text(const SteppedDesign& d) {
  // Three outcomes: nothing when no match was asked for, a refusal when no tolerance meets it, and
  // otherwise the tolerance found. The list of percentages in the text is fixed here and has to
  // follow the list the design tries.
  if (!d.request.match_db) return {};
  const std::string db = plain_number(*d.request.match_db);
  if (!d.tolerance_for_match_pct)
    return "\nNo tolerance down to 0.05 % keeps two channels within " + db + " dB of each other.\n";
  return "\nTwo channels of parts within +-" + plain_number(*d.tolerance_for_match_pct) +
         " % track within " + db + " dB at every " +
         (d.request.kind == SteppedKind::kSwitched ? "setting" : "position") +
         "\n  (the loosest of 0.05, 0.1, 0.25, 0.5, 1, 2 and 5 % that does).\n";
}

// A power to three significant digits.
std::string watts_cell(double w) {
  return format("%.3g", w);
}

// A rating in watts; "none" where none carries the part.
std::string rating_cell(double w) {
  // NaN marks a part that no rating carries. It has to be tested with isnan, as NaN equals
  // nothing, itself included.
  return std::isnan(w) ? "none" : watts_cell(w);
}

// The parts whose rating falls short, one line each.
std::string rating_notes_text(const SteppedDesign& d) {
  std::string out;
  // The notes come without a full stop, which is added here; the JSON output writes the same notes
  // bare.
  for (const std::string& note : stepped_rating_notes(d)) out += "Note: " + note + ".\n";
  return out;
}

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // Removes the padding a left-aligned last column leaves: "GND" in six characters ends in three
  // blanks. The line is taken by value, so the caller's string stays as it was.
  return line;
}

// Why the switch should have the contacts it has.
std::string contacts_reason(SteppedKind kind) {
  // Two wordings serve the kinds: a string loses its output between lugs, whereas the others lose
  // the shunt and jump to full level.
  if (kind == SteppedKind::kSeries)
    return "\n  between two lugs a non-shorting wiper would leave the output hanging: a click\n"
           "  at every step";
  return "\n  between two lugs a non-shorting shunt deck would let go of its shunt and pass the\n"
         "  full level for a moment";
}

// The switch and every part between the two points it is soldered to, then the wires.
std::string wiring_text(const SteppedDesign& d) {
  const SteppedWiring& w = d.wiring;
  const std::string series = series_table(d.request.series).name;
  std::string out = "\nSwitch: " + std::to_string(w.decks) + (w.decks == 1 ? " deck" : " decks") +
                    " of " + std::to_string(w.positions) +
                    " lugs and a common each; at position p every\n  common touches its lug p.\n";
  out += std::string("Contacts: ") +
         (w.contacts == Contacts::kShorting ? "shorting (make before break)"
                                            : "non-shorting (break before make)") +
         ":" + contacts_reason(d.request.kind) + ".\n";
  out +=
      "\nWiring, one channel: IN the input (the source), OUT and GND the output (the load),\n"
      "  Cd deck d's common, Ld.p its lug p.\n";
  // The head and the rows below use the same widths. The power columns take 18 characters in both:
  // 2 + 7 + 1 + 8 in a row.
  out += trimmed(format("%-6s %9s %7s  %-6s %-6s%s", "Part", "exact", series.c_str(), "from", "to",
                        d.powers ? "  most W  rating W" : "")) +
         "\n";
  for (const WiredPart& p : w.parts) {
    std::string line =
        format("%-6s %9s %7s  %-6s %-6s", p.part.c_str(), ohms_cell(p.exact_ohms, true).c_str(),
               ohms_cell(p.standard_ohms, false).c_str(), p.a.c_str(), p.b.c_str());
    if (d.powers)
      line +=
          format("  %-7s %8s", watts_cell(p.max_power_w).c_str(), rating_cell(p.rating_w).c_str());
    out += trimmed(line) + "\n";
  }
  out += "Wires:";
  for (const Wire& x : w.wires) out += " " + x.a + "-" + x.b;
  return out + "\n";
}

// The parts to order, one line a value, counted for every channel.
std::string parts_text(const SteppedDesign& d) {
  const std::size_t channels = d.request.channels;
  std::string out = "\nParts to order for " + std::to_string(channels) +
                    (channels == 1 ? " channel" : " channels") + ":\n";
  out += format("%10s %6s", "ohms", "count");
  // The power columns appear under the same flag as in the wiring table, so both tables either
  // have them or lack them.
  out += d.powers ? "  most W  rating W\n" : "\n";
  for (const SteppedDesign::PartCount& c : d.parts) {
    out += format("%10s %6zu", ohms_cell(c.standard_ohms, false).c_str(), c.count);
    out += d.powers ? format("  %-7s %8s", watts_cell(c.max_power_w).c_str(),
                             rating_cell(c.rating_w).c_str()) +
                          "\n"
                    : "\n";
  }
  return out + rating_notes_text(d);
}

// How much louder than the louder of its ends a change passes (below 0: never as loud).
double overshoot_db(const SteppedDesign& d, const SteppedTransition& t, double loudest_db) {
  // Figures are attenuations, so the smaller is the louder end. Going from 10 to 12 dB through a
  // state of 4 dB gives 10 - 4 = 6 dB too loud; through 15 dB it gives -5, quieter than both ends.
  return std::min(d.settings[t.from_setting - 1].built_db, d.settings[t.to_setting - 1].built_db) -
         loudest_db;
}

// The change whose passing state is loudest over its ends, for one order of the relays.
struct WorstChange {
  // A null transition means that no change passes another state in this order; the two figures
  // then mean nothing. Otherwise it points into the design's own list, which has to outlive it.
  const SteppedTransition* transition = nullptr;
  double loudest_db = 0.0, overshoot_db = 0.0;
};

WorstChange worst_change(const SteppedDesign& d, bool out_first) {
  WorstChange w;
  for (const SteppedTransition& t : d.transitions) {
    const std::optional<double>& loudest =
        out_first ? t.loudest_db_out_first : t.loudest_db_in_first;
    // With this order of switching the change passes no state of its own, so there is nothing to
    // compare.
    if (!loudest) continue;
    const double over = overshoot_db(d, t, *loudest);
    // The first change found is taken whatever its figure. Without the null test, overshoots that
    // are all below 0 would lose to the initial 0.0 and no change would be reported. On a tie the
    // earlier change stays.
    if (w.transition == nullptr || over > w.overshoot_db) w = {&t, *loudest, over};
  }
  return w;
}

std::string change_text(const SteppedDesign& d, const WorstChange& w, const char* order) {
  // Has to come first, as the text after it reads through the pointer.
  if (w.transition == nullptr)
    return std::string("  ") + order + ": no change passes another state.\n";
  const SteppedTransition& t = *w.transition;
  std::string out = std::string("  ") + order + ": the worst change is from setting " +
                    std::to_string(t.from_setting) + "\n    (" +
                    plain_number(d.settings[t.from_setting - 1].target_db) + " dB) to " +
                    std::to_string(t.to_setting) + " (" +
                    plain_number(d.settings[t.to_setting - 1].target_db) + " dB), passing " +
                    db_cell(w.loudest_db) + " dB, ";
  // An overshoot of 0 means as loud as the louder end and no more, so it falls to the milder
  // sentence.
  if (w.overshoot_db > 0.0)
    return out + db_cell(w.overshoot_db) + " dB louder than its louder end.\n";
  return out + "never louder than its ends.\n";
}

// The relays' changes between settings next to each other: the worst of each order, and the
// order to use.
std::string relays_text(const SteppedDesign& d) {
  // Without changes there is no advice to give, and the whole paragraph is dropped.
  if (d.transitions.empty()) return {};
  const WorstChange out_first = worst_change(d, true), in_first = worst_change(d, false);
  std::string out = "\nWhile the relays change between settings next to each other:\n";
  out += change_text(d, out_first, "sections going out first");
  out += change_text(d, in_first, "sections coming in first");
  const bool in_first_better =
      in_first.transition == nullptr ||
      (out_first.transition != nullptr && in_first.overshoot_db <= out_first.overshoot_db);
  out += in_first_better ? "  Switch the sections coming in before those going out.\n"
                         : "  Switch the sections going out before those coming in.\n";
  return out;
}

std::string switched_text(const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const std::string series = stepped_values_name(r);
  const bool bridged = r.pad == Pad::kBridgedT;
  std::string out = "Switched attenuator between " + ohms_text(r.z_ohms) + ": " +
                    std::to_string(d.sections.size()) + " " + pad_name(r.pad) +
                    " sections, each in or bypassed\n";
  out += values_heading(r.series, r.stock.get()) + (r.stock ? ",\n  " : ", ") +
         (r.pick == Pick::kNearest ? std::string("each value rounded to the nearest")
          : d.proven_best
              ? std::string("the values picked for the whole cascade so that its worst setting\n"
                            "  misses least, never more than with each rounded to the nearest")
              : std::string("the values picked for the whole cascade so that its worst setting\n"
                            "  misses less, never more than with each rounded to the nearest (the\n"
                            "  least of all combinations of neighbours up to " +
                            std::to_string(kMaxProvenSections) + " T or PI sections)")) +
         "\n";
  out += "Worst error of the built settings: " + db_cell(d.worst_error_db) + " dB\n\n";
  // A bridged T has four resistors, the other pads three. This count drives the heads, the rows
  // and both power tables below, and the array's fourth slot is not read when it is 3.
  const std::size_t values = bridged ? 4 : 3;
  out += "Sec   loss";
  for (std::size_t k = 0; k < values; ++k) out += format("  exact R%zu", k + 1);
  for (std::size_t k = 0; k < values; ++k) out += format(" %3s R%zu", series.c_str(), k + 1);
  out += "\n";
  for (std::size_t i = 0; i < d.sections.size(); ++i) {
    const SteppedSection& s = d.sections[i];
    std::string line = format("%3zu %6s", i + 1, db_cell(s.loss_db).c_str());
    for (std::size_t k = 0; k < values; ++k)
      line += format(" %9s", ohms_cell(s.exact_ohms[k], true).c_str());
    for (std::size_t k = 0; k < values; ++k)
      line += format(" %6s", ohms_cell(s.standard_ohms[k], false).c_str());
    out += line + "\n";
  }
  const bool spread = r.tolerance_pct.has_value();
  out += "\nSetting  sections in            target   built   error     Z(in)    Z(out)";
  out += spread ? "  built range         tracking\n" : "\n";
  out += "                                     dB      dB      dB      ohms      ohms";
  out += spread
             ? "  +-" + plain_number(*r.tolerance_pct) + " %, dB" +
                   std::string(
                       12 - std::min<std::size_t>(12, plain_number(*r.tolerance_pct).size()), ' ') +
                   "dB\n"
             : "\n";
  for (std::size_t i = 0; i < d.settings.size(); ++i) {
    const SteppedSetting& s = d.settings[i];
    // The number shown counts from 1, as from_setting and to_setting do, so the relay text can
    // refer to these rows. The 20 characters for the sections hold "1+2+3+4+5+6+7+8+9+10" exactly;
    // a longer list pushes the columns after it to the right.
    out += format("%7zu  %-20s %7s %7s %7s %9s %9s", i + 1, sections_text(s).c_str(),
                  db_cell(s.target_db).c_str(), db_cell(s.built_db).c_str(),
                  db_cell(s.error_db, true).c_str(), z_cell(s.presented_zin_ohms).c_str(),
                  z_cell(s.presented_zout_ohms).c_str());
    if (s.built_range_db)
      out += "  " + range_cell(*s.built_range_db) + " " +
             format("%8s", db_cell(*s.tracking_db).c_str());
    out += "\n";
  }
  out +=
      "\nThe loss is the power loss of the cascade of the sections switched in, between\n"
      "  Z(in) and Z(out); Z(in) is what the source sees.\n";
  out += match_text(d) + relays_text(d);
  if (d.powers) {
    // Powers go with an input level: level_dbm is read here without a test, so it has to be set
    // whenever d.powers is.
    out += "\nThe most each resistor dissipates over all settings, " + plain_number(*r.level_dbm) +
           " dBm in, W:\nSec";
    for (std::size_t k = 0; k < values; ++k)
      out += format(" %9s", ("R" + std::to_string(k + 1)).c_str());
    out += "\n";
    // A row a section, a column a resistor.
    const auto rows = [&](std::array<double, 4> SteppedSection::*figures, auto cell) {
      for (std::size_t i = 0; i < d.sections.size(); ++i) {
        out += format("%3zu", i + 1);
        // The pointer to member chooses which of a section's arrays is printed, and cell how a
        // figure is worded, so one loop serves both the powers and the ratings.
        for (std::size_t k = 0; k < values; ++k)
          out += format(" %9s", cell((d.sections[i].*figures)[k]).c_str());
        out += "\n";
      }
    };
    rows(&SteppedSection::max_power_w, watts_cell);
    out += "The rating each one needs, W:\n";
    // Uses rating_cell, not watts_cell, so that a resistor beyond the ratings reads "none".
    rows(&SteppedSection::rating_w, rating_cell);
  }
  return out + parts_text(d);
}

}  // namespace

// Names the sections switched in, joined by plus signs: sections 1 and 3 give "1+3". With none
// switched in it gives "none". The refusal text and the SPICE comment use it too, so a setting
// reads the same in all of them.
std::string sections_text(const SteppedSetting& s) {
  if (s.sections_in.empty()) return "none";
  std::string out;
  for (std::size_t n : s.sections_in) out += (out.empty() ? "" : "+") + std::to_string(n);
  return out;
}

std::string write_stepped_text(const SteppedDesign& d) {
  // A switched attenuator has settings in place of positions and no wiring list, so it gets a text
  // of its own. The remaining kinds share the order below, in which the wiring comes before the
  // parts; parts_text ends both texts with the rating notes.
  if (d.request.kind == SteppedKind::kSwitched) return switched_text(d);
  return control_heading(d) + control_table(d) + control_notes(d) + match_text(d) + wiring_text(d) +
         parts_text(d);
}

}  // namespace padcalc
