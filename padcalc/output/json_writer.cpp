// The report as json: one document, or one line of JSON Lines for a run of many designs.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "padcalc/core/bridged.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stock.h"
#include "padcalc/output/fields.h"
#include "padcalc/output/json.h"
#include "padcalc/output/rf_writers.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"

namespace padcalc {

namespace {

// R1 to R3 and, for a bridged pad, R4 as one array.
void write_values(JsonWriter& json, const char* name, const std::array<double, 4>& values,
                  bool bridged, bool try_short) {
  json.key(name).begin_array();
  for (std::size_t k = 0; k < (bridged ? 4u : 3u); ++k) json.number(values[k], try_short);
  json.end_array();
}

void write_pairs(JsonWriter& json, const PadReport& p);
void write_pair_power(JsonWriter& json, const PadReport& p);

void write_pad(JsonWriter& json, const Request& q, const PadReport& p) {
  json.begin_object();
  json.field("pad", pad_text(p.pad)).field("status", status_name(p.status));
  // Exact values and measured figures are seldom short decimals.
  const bool bridged = is_bridged(p.pad);
  write_values(json, "exact_ohms", p.exact_ohms, bridged, false);
  write_values(json, "standard_ohms", p.standard_ohms, bridged, true);
  for (const PadField& f : pad_fields()) json.field(f.name, f.value(p), f.often_short);
  if (q.level_dbm) {
    json.field("input_mw", p.input_mw).field("load_mw", p.load_mw);
    json.key("resistor_mw").begin_object();
    for (std::size_t k = 0; k < p.netlist.parts.size(); ++k)
      json.field(p.netlist.parts[k].name, p.resistor_mw[k]);
    json.end_object();
    json.key("resistor_rating_w").begin_object();
    for (std::size_t k = 0; k < p.netlist.parts.size() && k < p.resistor_rating_w.size(); ++k)
      json.field(p.netlist.parts[k].name, p.resistor_rating_w[k]);
    json.end_object();
  }
  if (q.tolerance_pct)
    for (const PadField& f : spread_fields()) json.field(f.name, f.value(p));
  json.key("notes").begin_array();
  for (const Note& note : p.notes) json.string(note_text(q, note));
  json.end_array();
  if (q.combine) write_pairs(json, p);
  if (q.combine && q.level_dbm) write_pair_power(json, p);
  if (q.parasitics) write_rf_json(json, p);
  if (q.parasitics && q.combine) write_combined_rf_json(json, p);
  json.end_object();
}

// Each resistor's pair (null where the pad has no such resistor), the worst error of the pairs
// and the figures of the pad built from them.
void write_pairs(JsonWriter& json, const PadReport& p) {
  json.key("pairs").begin_array();
  for (const ResistorPair& pair : p.pairs) {
    if (pair.first_ohms == 0.0) {
      json.null();
      continue;
    }
    json.begin_object();
    json.field("first_ohms", pair.first_ohms).field("second_ohms", pair.second_ohms);
    json.field("joint", joint_name(pair.joint)).field("ohms", pair.ohms);
    json.field("error_ohms", pair.error_ohms).field("error_pct", pair.error_pct);
    json.end_object();
  }
  json.end_array();
  json.field("worst_pair_error_pct", p.worst_pair_error_pct);
  for (const PadField& f : combined_fields()) json.field(f.name, f.value(p));
}

// With a level: the power in the first and the second part of each pair, and the rating each
// needs, by the part of the pad it makes (none where the value has no pair).
void write_pair_power(JsonWriter& json, const PadReport& p) {
  const auto write = [&](const char* name, std::array<double, 2> PairPartsPower::*figures) {
    json.key(name).begin_object();
    for (const PairPartsPower& power : p.pair_power) {
      const std::array<double, 2>& both = power.*figures;
      json.key(power.part).begin_array().number(both[0]).number(both[1]).end_array();
    }
    json.end_object();
  };
  write("combined_resistor_mw", &PairPartsPower::mw);
  write("combined_resistor_rating_w", &PairPartsPower::rating_w);
}

// The report as one object, after a counter member when counter_name is not null.
void write_report_object(JsonWriter& json, const Report& rep, const char* counter_name,
                         std::size_t counter) {
  const Request& q = rep.request;
  json.begin_object();
  if (counter_name != nullptr) json.field(counter_name, static_cast<double>(counter));
  json.field("zin_ohms", q.zin_ohms).field("zout_ohms", q.zout_ohms).field("loss_db", q.loss_db);
  json.field("type", type_name(q.type)).field("series", standard_values_name(q));
  if (q.stock)
    json.field("stock_file", q.stock->file)
        .field("stock_values", static_cast<double>(q.stock->items.size()));
  json.field("rounding", rounding_name(q.rounding)).field("pick", pick_name(q.pick));
  json.field("loss_tolerance_db", q.loss_tolerance_db);
  json.field("z_tolerance_pct", q.z_tolerance_pct);
  if (q.level_dbm) json.field("level_dbm", *q.level_dbm);
  if (q.tolerance_pct) json.field("tolerance_pct", *q.tolerance_pct);
  if (q.parasitics) write_rf_request_json(json, q);
  json.field("min_loss_db", rep.min_loss_db);
  json.key("pads").begin_array();
  for (const PadReport& p : rep.pads) write_pad(json, q, p);
  json.end_array();
  if (q.combine) json.field("worst_pair_error_pct", rep.worst_pair_error_pct);
  json.end_object();
}

}  // namespace

std::string write_json(const Report& rep) {
  JsonWriter json(2);  // the top object and the array of pads one member a line
  write_report_object(json, rep, nullptr, 0);
  return json.text();
}

void append_json_line(const Report& rep, const char* counter_name, std::size_t counter,
                      std::string& out) {
  {
    JsonWriter json(out, 0);
    write_report_object(json, rep, counter_name, counter);
  }  // the writer's last block reaches out when it goes
  out += '\n';
}

}  // namespace padcalc
