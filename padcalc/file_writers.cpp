// The spice, svg and touchstone forms of a report: the chosen pads as a netlist, as schematics
// or as a two-port's S-parameters.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "padcalc/bridged.h"
#include "padcalc/netlist.h"
#include "padcalc/options.h"
#include "padcalc/output/touchstone.h"
#include "padcalc/report.h"
#include "padcalc/series.h"
#include "padcalc/spice.h"
#include "padcalc/strings.h"
#include "padcalc/svg.h"
#include "padcalc/sweep.h"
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

// The S-parameters of the pad built from its exact values.
SParameters exact_s_parameters(const Request& q, const PadReport& p) {
  const BuiltFigures exact =
      is_bridged(p.pad)
          ? figures_from(q,
                         analyse_nodes(bridged_network(p.pad, {p.exact_ohms[0], p.exact_ohms[1],
                                                               p.exact_ohms[2], p.r4_exact_ohms}),
                                       q.zin_ohms, q.zout_ohms),
                         p.target_loss_db)
          : measure(q, p.pad, p.exact_ohms, p.target_loss_db);
  return rf_figures(two_port_of(q, exact)).s;
}

// The frequencies of --freq, hertz; 1000 without it.
std::vector<double> frequencies_hz(const Request& q) {
  if (q.frequencies_text.empty()) return {1000.0};
  std::string error;
  const ValueList list = *parse_value_list(q.frequencies_text, error);  // checked when given
  std::vector<double> hz(list.size());
  for (std::size_t i = 0; i < hz.size(); ++i) hz[i] = list[i];
  return hz;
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

std::string write_touchstone(const Report& report) {
  const Request& q = report.request;
  const PadReport& p = report.pads.front();
  TouchstoneTwoPort network;
  network.comments = description(report);
  // The status concerns the pad built from the standard values.
  const std::string state = q.values == Values::kExact
                                ? std::string("exact values")
                                : std::string("status ") + status_name(p.status);
  network.comments.push_back(std::string(pad_name(p.pad)) + " pad, " + state +
                             "; port 1 its input, port 2 its output");
  network.reference_in_ohms = q.zin_ohms;
  network.reference_out_ohms = q.zout_ohms;
  network.s = q.values == Values::kExact ? exact_s_parameters(q, p) : p.rf.s;
  return touchstone_file(network, frequencies_hz(q));
}

}  // namespace padcalc
