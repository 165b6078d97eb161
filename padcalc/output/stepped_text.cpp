// A stepped attenuator's design as text: the table a builder solders from, one row a
// position or setting.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/output/wording.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// A resistor as the table gives it: "open" for none, an exact value to a hundredth of an
// ohm, below 10 ohms to four decimals.
std::string ohms_cell(double ohms, bool exact) {
  if (std::isinf(ohms)) return "open";
  return exact ? fixed_text(ohms, ohms < 10.0 ? 4 : 2) : plain_number(ohms);
}

// Three decimals; an error that rounds to nothing is +0.000, not -0.000.
std::string db_cell(double db, bool plus = false) {
  return fixed_text(std::fabs(db) < 0.0005 ? 0.0 : db, 3, plus);
}

std::string z_cell(double ohms) {
  return std::isinf(ohms) ? "open" : fixed_text(ohms, 1);
}

std::string control_heading(const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const std::size_t positions = r.depth_db.size();
  std::string out;
  switch (r.kind) {
    case SteppedKind::kSeries:
      out = "Series string of " + ohms_text(r.total_ohms) +
            " from the input to ground, the wiper on a tap";
      break;
    case SteppedKind::kLadder:
      out = "Ladder of L sections, the source seeing " + ohms_text(r.total_ohms) +
            " at every position";
      break;
    case SteppedKind::kShunt:
      out = "Shunt control: R1 of " + ohms_text(r.total_ohms) +
            " in series, a shunt to ground at each position";
      break;
    case SteppedKind::kSwitched:
      break;
  }
  out += "\n" + std::to_string(positions) + " positions" + (r.mute ? " and a mute" : "") +
         "; load " + (r.load_ohms ? ohms_text(*r.load_ohms) : std::string("none")) + ", source " +
         ohms_text(r.source_ohms) + "\n";
  // A stock's heading, with its file's name, on a line of its own.
  out += values_heading(r.series, r.stock.get()) + (r.stock ? ",\n  " : ", ") +
         (r.pick == Pick::kBest ? "values picked so that the worst position misses least"
                                : "each value rounded to the nearest") +
         "\n";
  if (r.kind == SteppedKind::kShunt)
    out += "Series resistor R1: exact " + ohms_cell(d.resistors[0].exact_ohms, true) + ", " +
           stepped_values_name(r) + " " + ohms_cell(d.resistors[0].standard_ohms, false) +
           " ohms\n";
  out += "Worst error of the built control: " + db_cell(d.worst_error_db) + " dB\n\n";
  return out;
}

// The resistors a builder solders at one position: below a series string's tap, a ladder's
// series and shunt, a shunt control's shunt.
std::vector<const ResistorChoice*> position_parts(const SteppedDesign& d,
                                                  const SteppedPosition& p) {
  switch (d.request.kind) {
    case SteppedKind::kSeries:
      if (p.position > d.resistors.size()) return {nullptr};
      return {&d.resistors[p.position - 1]};
    case SteppedKind::kLadder:
      return {&p.series, &p.shunt};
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
  const std::size_t parts = r.kind == SteppedKind::kLadder ? 2 : 1;
  for (std::size_t k = 0; k < parts; ++k) {
    head1 += format(" %17s", part_names[k]);
    head2 += format(" %9s %7s", "exact", series.c_str());
  }
  head1 += "   Z(in)  Z(out)";
  head2 += "    ohms    ohms";
  if (spread) {
    head1 += "  built range";
    head2 += "  +-" + plain_number(*r.tolerance_pct) + " %, dB";
  }
  std::string out = head1 + "\n" + head2 + "\n";
  for (const SteppedPosition& p : d.positions) {
    std::string line = format("%3zu", p.position);
    if (p.mute) {
      line += format(" %7s %7s %7s", "mute", "-", "-");
    } else {
      line += format(" %7s %7s %7s", db_cell(p.target_db).c_str(), db_cell(p.built_db).c_str(),
                     db_cell(p.error_db, true).c_str());
    }
    for (const ResistorChoice* c : position_parts(d, p)) {
      if (c == nullptr) {
        line += format(" %9s %7s", "-", "-");
        continue;
      }
      line += format(" %9s %7s", ohms_cell(c->exact_ohms, true).c_str(),
                     ohms_cell(c->standard_ohms, false).c_str());
    }
    if (p.mute) {
      line += format(" %7s %7s", "-", "-");
    } else {
      line += format(" %7s %7s", z_cell(p.zin_ohms).c_str(), z_cell(p.zout_ohms).c_str());
    }
    if (p.built_range_db)
      line += "  " + db_cell(p.built_range_db->min) + " to " + db_cell(p.built_range_db->max);
    out += line + "\n";
  }
  return out;
}

std::string control_notes(const SteppedDesign& d) {
  std::string out =
      "\nThe attenuation is 20 log10 of the load voltage at position 1 over that at the\n"
      "  position, the source's EMF behind its resistance; Z(in) is what the source\n"
      "  sees, Z(out) what the load sees. open: no resistor.\n";
  if (d.request.kind == SteppedKind::kSeries)
    out += "Each row's resistor runs from its tap down to the next one (the last to ground).\n";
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
         "the values each pad's own design picks\n";
  out += "Worst error of the built settings: " + db_cell(d.worst_error_db) + " dB\n\n";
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
  out += "\nSetting  sections in            target   built   error     Z(in)";
  out += spread ? "  built range\n" : "\n";
  out += "                                     dB      dB      dB      ohms";
  out += spread ? "  +-" + plain_number(*r.tolerance_pct) + " %, dB\n" : "\n";
  for (std::size_t i = 0; i < d.settings.size(); ++i) {
    const SteppedSetting& s = d.settings[i];
    out += format("%7zu  %-20s %7s %7s %7s %9s", i + 1, sections_text(s).c_str(),
                  db_cell(s.target_db).c_str(), db_cell(s.built_db).c_str(),
                  db_cell(s.error_db, true).c_str(), z_cell(s.zin_ohms).c_str());
    if (s.built_range_db)
      out += "  " + db_cell(s.built_range_db->min) + " to " + db_cell(s.built_range_db->max);
    out += "\n";
  }
  out +=
      "\nThe loss is the power loss of the cascade of the sections switched in, between\n"
      "  Z(in) and Z(out); Z(in) is what the source sees.\n";
  return out;
}

}  // namespace

std::string sections_text(const SteppedSetting& s) {
  if (s.sections_in.empty()) return "none";
  std::string out;
  for (std::size_t n : s.sections_in) out += (out.empty() ? "" : "+") + std::to_string(n);
  return out;
}

std::string write_stepped_text(const SteppedDesign& d) {
  if (d.request.kind == SteppedKind::kSwitched) return switched_text(d);
  return control_heading(d) + control_table(d) + control_notes(d);
}

}  // namespace padcalc
