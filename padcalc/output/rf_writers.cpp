// The json members of pads built from real parts.
#include "padcalc/output/rf_writers.h"

#include <complex>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "padcalc/core/report.h"
#include "padcalc/output/json.h"

namespace padcalc {

namespace {

// "s11": [re, im].
void wave(JsonWriter& json, std::string_view name, std::complex<double> s) {
  json.key(name).begin_array().number(s.real(), false).number(s.imag(), false).end_array();
}

// The figures at each frequency as an array, one object a frequency, under points_key, and
// how far up they stay usable under usable_key (null for nowhere).
void write_rf_points(JsonWriter& json, std::string_view points_key,
                     const std::vector<RfPoint>& points, std::string_view usable_key,
                     const std::optional<double>& usable_hz) {
  json.key(points_key).begin_array();
  for (const RfPoint& r : points) {
    json.begin_object();
    json.field("freq_hz", r.frequency_hz);
    wave(json, "s11", r.s.s11);
    wave(json, "s21", r.s.s21);
    wave(json, "s12", r.s.s12);
    wave(json, "s22", r.s.s22);
    json.field("return_loss_in_db", r.return_loss_in_db, false)
        .field("return_loss_out_db", r.return_loss_out_db, false);
    json.field("vswr_in", r.vswr_in, false).field("vswr_out", r.vswr_out, false);
    json.field("insertion_loss_db", r.insertion_loss_db, false);
    json.end_object();
  }
  json.end_array();
  json.key(usable_key);
  if (usable_hz) {
    json.number(*usable_hz);
  } else {
    json.null();
  }
}

}  // namespace

void write_rf_request_json(JsonWriter& json, const Request& q) {
  json.key("parasitics").begin_object();
  json.field("inductance_nh", q.parasitics->inductance_nh);
  json.field("capacitance_pf", q.parasitics->capacitance_pf);
  json.end_object();
  json.field("min_return_loss_db", q.min_return_loss_db).field("flatness_db", q.flatness_db);
}

void write_rf_json(JsonWriter& json, const PadReport& p) {
  write_rf_points(json, "rf", p.rf_points, "usable_to_hz", p.usable_to_hz);
}

void write_combined_rf_json(JsonWriter& json, const PadReport& p) {
  write_rf_points(json, "combined_rf", p.combined_rf_points, "combined_usable_to_hz",
                  p.combined_usable_to_hz);
}

}  // namespace padcalc
