// The spice, svg and touchstone forms of a report: the chosen pads as a netlist, as schematics
// or as a two-port's S-parameters.
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/output/pad_set.h"
#include "padcalc/output/spice.h"
#include "padcalc/output/svg.h"
#include "padcalc/output/touchstone.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// The design and the values in two lines.
std::vector<std::string> description(const Report& rep, bool exact_values) {
  const Request& q = rep.request;
  std::string values = "exact values of the formulas";
  if (!exact_values)
    values = std::string(standard_values_name(q)) + " values, --rounding " +
             std::string(rounding_name(q.rounding)) + ", --pick " + std::string(pick_name(q.pick));
  return {"Z(in) " + ohms_text(q.zin_ohms) + ", Z(out) " + ohms_text(q.zout_ohms) + ", loss " +
              plain_number(q.loss_db) + " dB, " + std::string(type_name(q.type)) +
              " pad; minimum pad loss " + format("%.2f", rep.min_loss_db) + " dB",
          "Values: " + values};
}

}  // namespace

// Carries each pad of the report over, in the report's order, with one choice of values for the
// whole set. The spice and svg forms both start from this set, so a change here shows in both.
PadSet pad_set_of(const Report& rep, bool exact_values) {
  const Request& q = rep.request;
  PadSet set;
  set.description = description(rep, exact_values);
  set.z_in_ohms = q.zin_ohms;
  set.z_out_ohms = q.zout_ohms;
  set.exact_values = exact_values;
  for (const PadReport& p : rep.pads) {
    WrittenPad v;
    v.pad = p.pad;
    // Only the chosen set of resistor values goes along; the writers that take the set don't see
    // the other one.
    v.ohms = set.exact_values ? p.exact_ohms : p.standard_ohms;
    v.no_pad = p.status == PadStatus::kNoPad;
    // A pad that can't be built stays in the set, marked as such, and is not dropped. kNoPad is a
    // different case: it sets no_pad and still counts as built.
    v.built = p.status != PadStatus::kNotBuildable;
    // The status and notes concern the pad built from the standard values.
    if (!set.exact_values || !v.built) {
      // Reached for every pad in standard values, but in exact values only for one that is not
      // buildable, where the status and notes tell why. A buildable pad in exact values keeps the
      // default status and no notes.
      v.status = status_name(p.status);
      for (const Note& note : p.notes) v.notes.push_back(note_text(q, note));
    }
    set.pads.push_back(v);
  }
  return set;
}

std::string write_spice(const Report& report, bool exact_values, bool bench) {
  return spice_netlist({pad_set_of(report, exact_values)}, bench);
}

std::string write_svg(const Report& report, bool exact_values) {
  return svg_schematics(pad_set_of(report, exact_values));
}

namespace {

// The report's one pad as a two-port for its file: its description, references and
// S-parameters (those of the resistive network).
TouchstoneTwoPort touchstone_network(const Report& report, bool exact_values) {
  const Request& q = report.request;
  // Only the first pad is written and any others are ignored. The report must hold at least one,
  // since front() on an empty vector is undefined.
  const PadReport& p = report.pads.front();
  TouchstoneTwoPort network;
  network.comments = description(report, exact_values);
  // The status concerns the pad built from the standard values.
  const std::string state =
      exact_values ? std::string("exact values") : "status " + std::string(status_name(p.status));
  network.comments.push_back(std::string(pad_name(p.pad)) + " pad, " + state +
                             "; port 1 its input, port 2 its output");
  if (q.parasitics)
    network.comments.push_back("Real parts: each resistor in series with " +
                               plain_number(q.parasitics->inductance_nh) + " nH, " +
                               plain_number(q.parasitics->capacitance_pf) +
                               " pF across both (a 0-ohm part a wire)");
  // Each port has its own reference, so a pad from 50 to 75 ohms gives 50 for port 1 and 75 for
  // port 2.
  network.reference_in_ohms = q.zin_ohms;
  network.reference_out_ohms = q.zout_ohms;
  // The report's stored figures go with the standard values, so those of the exact values are
  // worked out here.
  network.s = exact_values ? exact_rf_figures(q, p).s : p.rf.s;
  return network;
}

// The netlist of the file's pad: as built, or from its exact values.
Netlist file_netlist(const PadReport& p, bool exact_values) {
  if (!exact_values) return p.netlist;
  // The exact netlist is made anew from the pad's type and exact values; the last member passes on
  // that no pad is needed, as no_pad does in pad_set_of.
  return pad_netlist({p.pad, p.exact_ohms, p.status == PadStatus::kNoPad});
}

}  // namespace

// Returns the whole file as one string, from the single set of S-parameters in the network.
// Figures worked out anew at each frequency come from stream_touchstone.
std::string write_touchstone(const Report& report, bool exact_values,
                             std::span<const double> frequencies_hz) {
  return touchstone_file(touchstone_network(report, exact_values), frequencies_hz);
}

// Writes head, lines and end in turn through the writer's buffer, so the text need not be held as
// one string. Frequencies are asked for by index, from 0 to count - 1, one per line.
void stream_touchstone(const Report& report, bool exact_values, std::size_t count,
                       const std::function<double(std::size_t)>& frequency_hz, BlockWriter& out) {
  const Request& q = report.request;
  const TouchstoneTwoPort network = touchstone_network(report, exact_values);
  // The head is given the count before any line exists, so count must be the number of frequencies
  // that follow.
  append_touchstone_head(network, count, out.buffer());
  // The netlist does not depend on the frequency, so it is made once before the loop. Without
  // parasitics it stays empty, as the lines then use network.s.
  const Netlist netlist =
      q.parasitics ? file_netlist(report.pads.front(), exact_values) : Netlist{};
  // Both must hold: equal impedances and a network that mirrors itself. Between 50 and 75 ohms
  // this is false whatever the netlist.
  const bool symmetric = q.zin_ohms == q.zout_ohms && is_mirror_symmetric(netlist);
  for (std::size_t i = 0; i < count && !out.failed(); ++i) {
    const double hz = frequency_hz(i);
    if (q.parasitics) {
      // With parasitics the S-parameters change with frequency, so each line gets its own;
      // otherwise the same resistive figures repeat on every line.
      append_touchstone_line(hz, rf_point_of(q, netlist, symmetric, hz).s, out.buffer());
    } else {
      append_touchstone_line(hz, network.s, out.buffer());
    }
    out.done();
  }
  append_touchstone_end(network, out.buffer());
  out.done();
}

}  // namespace padcalc
