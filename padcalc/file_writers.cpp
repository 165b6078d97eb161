// The spice and svg forms of a report: the chosen pads as a netlist or as schematics.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "padcalc/bridged.h"
#include "padcalc/netlist.h"
#include "padcalc/options.h"
#include "padcalc/report.h"
#include "padcalc/series.h"
#include "padcalc/spice.h"
#include "padcalc/strings.h"
#include "padcalc/svg.h"
#include "padcalc/writers.h"

namespace padcalc {

namespace {

// The design and the values in two lines.
std::vector<std::string> description(const Report& rep) {
  const Request& q = rep.request;
  std::string values = "exact values of the formulas";
  if (q.values == Values::kStandard)
    values = std::string(series_table(q.series).name) + " values, --rounding " +
             std::string(rounding_name(q.rounding)) + ", --pick " + std::string(pick_name(q.pick));
  return {"Z(in) " + ohms_text(q.zin_ohms) + ", Z(out) " + ohms_text(q.zout_ohms) + ", loss " +
              plain_number(q.loss_db) + " dB, " + std::string(type_name(q.type)) +
              " pad; minimum pad loss " + format("%.2f", rep.min_loss_db) + " dB",
          "Values: " + values};
}

}  // namespace

PadSet pad_set_of(const Report& rep) {
  const Request& q = rep.request;
  PadSet set;
  set.description = description(rep);
  set.z_in_ohms = q.zin_ohms;
  set.z_out_ohms = q.zout_ohms;
  set.exact_values = q.values == Values::kExact;
  for (const PadReport& p : rep.pads) {
    PadValues v;
    v.pad = p.pad;
    const std::array<double, 3>& r = set.exact_values ? p.exact_ohms : p.standard_ohms;
    const double bridge = set.exact_values ? p.r4_exact_ohms : p.r4_standard_ohms;
    v.ohms = {r[0], r[1], r[2], is_bridged(p.pad) ? bridge : 0.0};
    v.no_pad = p.status == PadStatus::kNoPad;
    v.built = p.status != PadStatus::kNotBuildable;
    // The status and notes concern the pad built from the standard values.
    if (!set.exact_values || !v.built) {
      v.status = status_name(p.status);
      v.notes = p.notes;
    }
    set.pads.push_back(v);
  }
  return set;
}

std::string write_spice(const Report& report) {
  return spice_netlist({pad_set_of(report)}, report.request.spice_bench);
}

std::string write_svg(const Report& report) {
  return svg_schematics(pad_set_of(report));
}

}  // namespace padcalc
