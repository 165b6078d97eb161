// A stepped attenuator's design as csv: one row a position or setting, its columns one table
// for the volume controls and one for the switched attenuators (header and cell in one row).
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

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

// A column of a stepped attenuator's csv: its header, whether a design has it, and how its
// cell is written (its comma before it, but the first's) from a row and its index.
template <typename Row>
struct SteppedColumn {
  const char* name;
  bool (*in)(const SteppedDesign&);
  void (*cell)(std::string& out, const SteppedDesign& d, const Row& row, std::size_t at);
};

bool always(const SteppedDesign&) {
  return true;
}
bool with_spread(const SteppedDesign& d) {
  return d.request.tolerance_pct.has_value();
}
bool series_kind(const SteppedDesign& d) {
  return d.request.kind == SteppedKind::kSeries;
}
bool not_series_kind(const SteppedDesign& d) {
  return d.request.kind != SteppedKind::kSeries;
}

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A series control's resistor at a position, none at the mute.
const ResistorChoice* series_resistor(const SteppedDesign& d, const SteppedPosition& p) {
  return p.position <= d.resistors.size() ? &d.resistors[p.position - 1] : nullptr;
}
// A shunt control's one series resistor in every row, a ladder's own at each position.
const ResistorChoice& series_arm(const SteppedDesign& d, const SteppedPosition& p) {
  return d.request.kind == SteppedKind::kLadder ? p.arm : d.resistors[0];
}

// A figure of a row, the same member in a position and a setting.
template <auto Figure, typename Row>
void figure_cell(std::string& out, const SteppedDesign&, const Row& row, std::size_t) {
  append_cell(out, row.*Figure);
}
template <typename Row>
void built_min_cell(std::string& out, const SteppedDesign&, const Row& row, std::size_t) {
  append_cell(out, row.built_range_db ? row.built_range_db->min : kNone);
}
template <typename Row>
void built_max_cell(std::string& out, const SteppedDesign&, const Row& row, std::size_t) {
  append_cell(out, row.built_range_db ? row.built_range_db->max : kNone);
}
template <typename Row>
void tracking_cell(std::string& out, const SteppedDesign&, const Row& row, std::size_t) {
  append_cell(out, row.tracking_db.value_or(kNone));
}

using PositionColumn = SteppedColumn<SteppedPosition>;
constexpr PositionColumn kPositionColumns[] = {
    {"position", always,
     [](std::string& out, const SteppedDesign&, const SteppedPosition& p, std::size_t) {
       out += std::to_string(p.position);
     }},
    {"mute", always,
     [](std::string& out, const SteppedDesign&, const SteppedPosition& p, std::size_t) {
       out += p.mute ? ",true" : ",false";
     }},
    {"target_db", always, figure_cell<&SteppedPosition::target_db>},
    {"built_db", always, figure_cell<&SteppedPosition::built_db>},
    {"error_db", always, figure_cell<&SteppedPosition::error_db>},
    {"zin_ohms", always,
     [](std::string& out, const SteppedDesign&, const SteppedPosition& p, std::size_t) {
       append_cell(out, p.mute ? kNone : p.presented_zin_ohms);
     }},
    {"zout_ohms", always,
     [](std::string& out, const SteppedDesign&, const SteppedPosition& p, std::size_t) {
       append_cell(out, p.mute ? kNone : p.presented_zout_ohms);
     }},
    {"built_db_min", with_spread, built_min_cell<SteppedPosition>},
    {"built_db_max", with_spread, built_max_cell<SteppedPosition>},
    {"tracking_db", with_spread, tracking_cell<SteppedPosition>},
    {"resistor_exact_ohms", series_kind,
     [](std::string& out, const SteppedDesign& d, const SteppedPosition& p, std::size_t) {
       const ResistorChoice* r = series_resistor(d, p);
       append_cell(out, r != nullptr ? r->exact_ohms : kNone);
     }},
    {"resistor_standard_ohms", series_kind,
     [](std::string& out, const SteppedDesign& d, const SteppedPosition& p, std::size_t) {
       const ResistorChoice* r = series_resistor(d, p);
       append_cell(out, r != nullptr ? r->standard_ohms : kNone);
     }},
    {"series_exact_ohms", not_series_kind,
     [](std::string& out, const SteppedDesign& d, const SteppedPosition& p, std::size_t) {
       append_cell(out, series_arm(d, p).exact_ohms);
     }},
    {"series_standard_ohms", not_series_kind,
     [](std::string& out, const SteppedDesign& d, const SteppedPosition& p, std::size_t) {
       append_cell(out, series_arm(d, p).standard_ohms);
     }},
    {"shunt_exact_ohms", not_series_kind,
     [](std::string& out, const SteppedDesign&, const SteppedPosition& p, std::size_t) {
       append_cell(out, p.shunt.exact_ohms);
     }},
    {"shunt_standard_ohms", not_series_kind,
     [](std::string& out, const SteppedDesign&, const SteppedPosition& p, std::size_t) {
       append_cell(out, p.shunt.standard_ohms);
     }},
};

using SettingColumn = SteppedColumn<SteppedSetting>;
constexpr SettingColumn kSettingColumns[] = {
    {"setting", always,
     [](std::string& out, const SteppedDesign&, const SteppedSetting&, std::size_t at) {
       out += std::to_string(at + 1);
     }},
    {"sections_in", always,
     [](std::string& out, const SteppedDesign&, const SteppedSetting& s, std::size_t) {
       out += ',';
       if (!s.sections_in.empty()) out += sections_text(s);
     }},
    {"target_db", always, figure_cell<&SteppedSetting::target_db>},
    {"built_db", always, figure_cell<&SteppedSetting::built_db>},
    {"error_db", always, figure_cell<&SteppedSetting::error_db>},
    {"zin_ohms", always, figure_cell<&SteppedSetting::presented_zin_ohms>},
    {"zout_ohms", always, figure_cell<&SteppedSetting::presented_zout_ohms>},
    {"built_db_min", with_spread, built_min_cell<SteppedSetting>},
    {"built_db_max", with_spread, built_max_cell<SteppedSetting>},
    {"tracking_db", with_spread, tracking_cell<SteppedSetting>},
};

// The header (with header) and a line for each row, of the columns the design has.
template <typename Row>
std::string table_csv(const SteppedDesign& d, std::span<const SteppedColumn<Row>> columns,
                      const std::vector<Row>& rows, bool header) {
  std::vector<const SteppedColumn<Row>*> kept;
  for (const SteppedColumn<Row>& c : columns)
    if (c.in(d)) kept.push_back(&c);
  std::string out;
  if (header) {
    for (const SteppedColumn<Row>* c : kept) (out += c == kept.front() ? "" : ",") += c->name;
    out += "\n";
  }
  for (std::size_t at = 0; at < rows.size(); ++at) {
    for (const SteppedColumn<Row>* c : kept) c->cell(out, d, rows[at], at);
    out += "\n";
  }
  return out;
}

}  // namespace

std::string write_stepped_csv(const SteppedDesign& d, bool header) {
  if (d.request.kind == SteppedKind::kSwitched)
    return table_csv<SteppedSetting>(d, kSettingColumns, d.settings, header);
  return table_csv<SteppedPosition>(d, kPositionColumns, d.positions, header);
}

}  // namespace padcalc
