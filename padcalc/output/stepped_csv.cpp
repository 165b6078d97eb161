// A stepped attenuator's design as csv: one row a position or setting.
#include <cmath>
#include <cstddef>
#include <string>

#include "padcalc/core/stepped.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/text/numbers.h"

namespace padcalc {

namespace {

// A figure, or an empty cell for none (an open resistor, the mute's figures).
void append_cell(std::string& out, double v) {
  out += ',';
  if (std::isfinite(v)) append_number(out, v);
}

std::string control_csv(const SteppedDesign& d, bool header) {
  const SteppedKind kind = d.request.kind;
  const bool spread = d.request.tolerance_pct.has_value();
  std::string out;
  if (header) {
    out = "position,mute,target_db,built_db,error_db,zin_ohms,zout_ohms";
    if (spread) out += ",built_db_min,built_db_max,tracking_db";
    if (kind == SteppedKind::kSeries) out += ",resistor_exact_ohms,resistor_standard_ohms";
    if (kind != SteppedKind::kSeries) out += ",series_exact_ohms,series_standard_ohms";
    if (kind != SteppedKind::kSeries) out += ",shunt_exact_ohms,shunt_standard_ohms";
    out += "\n";
  }
  const double none = std::nan("");
  for (const SteppedPosition& p : d.positions) {
    out += std::to_string(p.position) + (p.mute ? ",true" : ",false");
    for (double v : {p.target_db, p.built_db, p.error_db}) append_cell(out, v);
    append_cell(out, p.mute ? none : p.zin_ohms);
    append_cell(out, p.mute ? none : p.zout_ohms);
    if (spread) {
      append_cell(out, p.built_range_db ? p.built_range_db->min : none);
      append_cell(out, p.built_range_db ? p.built_range_db->max : none);
      append_cell(out, p.tracking_db.value_or(none));
    }
    if (kind == SteppedKind::kSeries) {
      const bool has = p.position <= d.resistors.size();
      append_cell(out, has ? d.resistors[p.position - 1].exact_ohms : none);
      append_cell(out, has ? d.resistors[p.position - 1].standard_ohms : none);
    }
    // A shunt control's one series resistor in every row, a ladder's own at each position.
    if (kind != SteppedKind::kSeries) {
      const ResistorChoice& series = kind == SteppedKind::kLadder ? p.series : d.resistors[0];
      append_cell(out, series.exact_ohms);
      append_cell(out, series.standard_ohms);
    }
    if (kind != SteppedKind::kSeries) {
      append_cell(out, p.shunt.exact_ohms);
      append_cell(out, p.shunt.standard_ohms);
    }
    out += "\n";
  }
  return out;
}

std::string switched_csv(const SteppedDesign& d, bool header) {
  const bool spread = d.request.tolerance_pct.has_value();
  std::string out;
  if (header) {
    out = "setting,sections_in,target_db,built_db,error_db,zin_ohms,zout_ohms";
    out += spread ? ",built_db_min,built_db_max,tracking_db\n" : "\n";
  }
  for (std::size_t i = 0; i < d.settings.size(); ++i) {
    const SteppedSetting& s = d.settings[i];
    out += std::to_string(i + 1) + "," + (s.sections_in.empty() ? "" : sections_text(s));
    for (double v : {s.target_db, s.built_db, s.error_db, s.zin_ohms, s.zout_ohms})
      append_cell(out, v);
    if (s.built_range_db) {
      append_cell(out, s.built_range_db->min);
      append_cell(out, s.built_range_db->max);
      append_cell(out, *s.tracking_db);
    }
    out += "\n";
  }
  return out;
}

}  // namespace

std::string write_stepped_csv(const SteppedDesign& d, bool header) {
  if (d.request.kind == SteppedKind::kSwitched) return switched_csv(d, header);
  return control_csv(d, header);
}

}  // namespace padcalc
