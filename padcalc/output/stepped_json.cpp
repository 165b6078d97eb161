// A stepped attenuator's design as one json object.
#include <cstddef>
#include <optional>
#include <string>

#include "padcalc/core/combine.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/output/json.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/output/wording.h"

namespace padcalc {

namespace {

// Turns a finished stepped design into one JSON object, written through a single JsonWriter that
// each helper receives by reference. write_stepped_json opens the object and writes the kind, then
// hands over to write_switched for a switched attenuator or to write_control for the other kinds;
// both end with the list of parts to order. Helpers append to whatever object or array is open at
// the call, so the order of calls is the order of the keys, and a helper has to close what it
// opens. An absent value is null in some places and a missing key in others, so a reader of the
// output depends on which one is used where.
void write_optional(JsonWriter& j, const char* name, const std::optional<double>& v) {
  if (v) {
    j.field(name, *v);
  } else {
    j.key(name).null();
  }
}

// The two key names are passed in because a ladder's position holds two resistors in one object,
// and their keys must differ.
void write_resistor_fields(JsonWriter& j, const char* exact, const char* standard,
                           const ResistorChoice& c) {
  j.field(exact, c.exact_ohms).field(standard, c.standard_ohms);
}

void write_position(JsonWriter& j, const SteppedDesign& d, const SteppedPosition& p) {
  const SteppedKind kind = d.request.kind;
  j.begin_object().field("position", static_cast<double>(p.position));
  j.field("target_db", p.target_db).field("built_db", p.built_db).field("error_db", p.error_db);
  // A mute has no impedances to report, yet both keys stay, as null, so that the positions keep
  // the same keys.
  if (p.mute) {
    j.key("zin_ohms").null().key("zout_ohms").null();
  } else {
    j.field("zin_ohms", p.presented_zin_ohms).field("zout_ohms", p.presented_zout_ohms);
  }
  j.key("mute").boolean(p.mute);
  // A ladder gets series and shunt fields, a shunt control gets the shunt alone, and a series
  // string gets neither: its resistors stand in the "resistors" array of write_control.
  if (kind == SteppedKind::kLadder)
    write_resistor_fields(j, "series_exact_ohms", "series_standard_ohms", p.arm);
  if (kind != SteppedKind::kSeries)
    write_resistor_fields(j, "shunt_exact_ohms", "shunt_standard_ohms", p.shunt);
  // Without a requested tolerance the three spread keys are left out. With one they are present at
  // each position, null where this position has no range or no tracking figure.
  if (d.request.tolerance_pct) {
    if (p.built_range_db) {
      j.field("built_db_min", p.built_range_db->min).field("built_db_max", p.built_range_db->max);
    } else {
      j.key("built_db_min").null().key("built_db_max").null();
    }
    write_optional(j, "tracking_db", p.tracking_db);
  }
  j.end_object();
}

// The parts to order for every channel.
void write_parts(JsonWriter& j, const SteppedDesign& d) {
  j.key("parts").begin_array();
  for (const SteppedDesign::PartCount& c : d.parts) {
    j.begin_object().field("standard_ohms", c.standard_ohms);
    j.field("count", static_cast<double>(c.count));
    if (d.powers) j.field("max_power_w", c.max_power_w).field("rating_w", c.rating_w);
    j.end_object();
  }
  j.end_array();
}

// The switch, the parts between their points and the wires.
void write_wiring(JsonWriter& j, const SteppedWiring& w, bool powers) {
  j.key("switch").begin_object();
  j.field("decks", static_cast<double>(w.decks))
      .field("positions", static_cast<double>(w.positions));
  j.field("contacts", w.contacts == Contacts::kShorting ? "shorting" : "non-shorting");
  j.end_object();
  j.key("wiring").begin_array();
  for (const WiredPart& p : w.parts) {
    j.begin_object().field("part", p.part);
    j.field("exact_ohms", p.exact_ohms).field("standard_ohms", p.standard_ohms);
    j.field("a", p.a).field("b", p.b);
    // Left out, not null, for a part that has no joint.
    if (p.joint) j.field("joint", joint_name(*p.joint));
    if (powers) j.field("max_power_w", p.max_power_w).field("rating_w", p.rating_w);
    j.end_object();
  }
  j.end_array();
  j.key("wires").begin_array();
  for (const Wire& w2 : w.wires) j.begin_object().field("a", w2.a).field("b", w2.b).end_object();
  j.end_array();
}

void write_control(JsonWriter& j, const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  j.field("total_ohms", r.total_ohms);
  // Written for a series string alone: its rounded resistors add up to a total that can differ
  // from the one requested in total_ohms.
  if (r.kind == SteppedKind::kSeries) j.field("built_total_ohms", d.built_total_ohms);
  j.field("source_ohms", r.source_ohms);
  if (r.load_ohms) {
    j.field("load_ohms", *r.load_ohms);
  } else {
    j.key("load_ohms").null();
  }
  j.field("series", stepped_values_name(r)).field("worst_error_db", d.worst_error_db);
  j.key("resistors").begin_array();
  for (const ResistorChoice& c : d.resistors) {
    j.begin_object();
    write_resistor_fields(j, "exact_ohms", "standard_ohms", c);
    j.end_object();
  }
  j.end_array();
  j.key("positions").begin_array();
  for (const SteppedPosition& p : d.positions) write_position(j, d, p);
  j.end_array();
  write_wiring(j, d.wiring, d.powers);
  write_parts(j, d);
}

void write_values(JsonWriter& j, const char* name, const SteppedSection& s,
                  const std::array<double, 4>& ohms) {
  j.key(name).begin_array();
  // The arrays have four slots, but pads other than the bridged T use the first three. The fourth
  // is skipped there, so a T section gives three numbers and a bridged T four.
  for (std::size_t k = 0; k < (s.pad == Pad::kBridgedT ? 4u : 3u); ++k) j.number(ohms[k]);
  j.end_array();
}

void write_switched(JsonWriter& j, const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  // The cascade works between equal impedances, so one z_ohms fills both keys.
  j.field("zin_ohms", r.z_ohms).field("zout_ohms", r.z_ohms).field("pad", pad_name(r.pad));
  j.field("series", stepped_values_name(r)).field("worst_error_db", d.worst_error_db);
  j.key("sections").begin_array();
  for (const SteppedSection& s : d.sections) {
    j.begin_object().field("loss_db", s.loss_db);
    write_values(j, "exact_ohms", s, s.exact_ohms);
    write_values(j, "standard_ohms", s, s.standard_ohms);
    if (d.powers) {
      write_values(j, "max_power_w", s, s.max_power_w);
      write_values(j, "rating_w", s, s.rating_w);
    }
    j.end_object();
  }
  j.end_array();
  j.key("settings").begin_array();
  for (const SteppedSetting& s : d.settings) {
    j.begin_object().key("sections_in").begin_array();
    for (std::size_t n : s.sections_in) j.number(static_cast<double>(n));
    j.end_array();
    j.field("target_db", s.target_db).field("built_db", s.built_db).field("error_db", s.error_db);
    j.field("zin_ohms", s.presented_zin_ohms).field("zout_ohms", s.presented_zout_ohms);
    // Unlike write_position, a setting without a range leaves the keys out. A range implies a
    // tracking figure here, since tracking_db is dereferenced without a test of its own.
    if (s.built_range_db) {
      j.field("built_db_min", s.built_range_db->min).field("built_db_max", s.built_range_db->max);
      j.field("tracking_db", *s.tracking_db);
    }
    j.end_object();
  }
  j.end_array();
  j.key("transitions").begin_array();
  for (const SteppedTransition& t : d.transitions) {
    // Both setting numbers count from 1, as in the text table, while the objects in "settings"
    // carry no number: from_setting 1 is the array's first element.
    j.begin_object().field("from_setting", static_cast<double>(t.from_setting));
    j.field("to_setting", static_cast<double>(t.to_setting));
    write_optional(j, "loudest_db_out_first", t.loudest_db_out_first);
    write_optional(j, "loudest_db_in_first", t.loudest_db_in_first);
    j.end_object();
  }
  j.end_array();
  write_parts(j, d);
}

}  // namespace

std::string write_stepped_json(const SteppedDesign& d) {
  JsonWriter j(2);
  j.begin_object().field("stepped", stepped_kind_name(d.request.kind));
  if (d.request.match_db) {
    j.field("match_db", *d.request.match_db);
    // A null here means that a match was asked for and no tolerance was found; with no match asked
    // for, both keys are missing.
    write_optional(j, "tolerance_for_match_pct", d.tolerance_for_match_pct);
  }
  if (d.request.kind == SteppedKind::kSwitched) {
    write_switched(j, d);
  } else {
    write_control(j, d);
  }
  // An empty "notes" array says that the powers were worked out and gave no note; a missing one
  // says that there were no powers to judge.
  if (d.powers) {
    // The parts whose rating falls short.
    j.key("notes").begin_array();
    for (const std::string& note : stepped_rating_notes(d)) j.string(note);
    j.end_array();
  }
  j.end_object();
  return j.text();
}

}  // namespace padcalc
