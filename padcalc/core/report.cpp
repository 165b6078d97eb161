// The assembly of a report: the engine's exact values, each pad built, picked, judged and
// measured, then its ports settled and its RF figures.
#include "padcalc/core/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"
#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/exact_values.h"
#include "padcalc/core/figures.h"
#include "padcalc/core/judging.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pairs.h"
#include "padcalc/core/pick.h"
#include "padcalc/core/series.h"
#include "padcalc/core/spread.h"
#include "padcalc/core/tolerance.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

using veldran::PadDesign;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 10 log10(Z(in) / Z(out)): what a matched pad's voltage loss exceeds its power loss by.
double impedance_ratio_db(const Request& r) {
  return 10.0 * std::log10(r.zin_ohms / r.zout_ohms);
}

// The engine's inputs for a request: the power loss at 10 dB per decade, or, for the
// Volt/Current rule, the typed loss at 20, exactly as the interactive program takes it.
PadDesign design_of(const Request& r) {
  PadDesign d;
  d.z1 = r.zin_ohms;
  d.z2 = r.zout_ohms;
  const bool volt_current = r.type == PadType::kVoltCurrent;
  d.db = volt_current ? 20.0 : 10.0;
  d.loss = volt_current ? r.loss_db : power_loss_of(r, r.loss_db);
  return d;
}

// The minimum pad loss of a decided design, in the terms of the type.
double typed_min_loss(const Request& r, const PadDesign& d) {
  return r.type == PadType::kVoltCurrent ? d.lmin : typed_loss_of(r, d.lmin);
}

// A pad made new for the next report, the storage of its netlist and notes kept: a batch
// makes one report after another, each with a netlist for every pad.
void renew(PadReport& p) {
  Netlist netlist = std::move(p.netlist);  // parts and all: the next pad here is often the same
  std::vector<Note> notes = std::move(p.notes);
  notes.clear();
  p = PadReport();
  p.netlist = std::move(netlist);
  p.notes = std::move(notes);
}

// The voltage ratio both bridged pads are designed for. Between equal impedances power,
// voltage and current losses are one: the voltage ratio is the square root of the power ratio.
double bridged_voltage_ratio(const Request& r) {
  return std::pow(10.0, power_loss_of(r, r.loss_db) / 20.0);
}

// A bridged pad between the request's equal impedances, reported like the other pads, for the
// request's voltage ratio (bridged_voltage_ratio).
void bridged_report(const Request& r, Pad pad, double voltage_ratio, PadReport& p) {
  p.pad = pad;
  p.target_loss_db = r.loss_db;
  const std::array<double, 4> exact = bridged_exact(pad, r.zin_ohms, voltage_ratio);
  p.exact_ohms = exact;
  if (set_aside_if_unbuildable(r, p)) return;
  const BridgedPick pick = bridged_values(r, pad, exact, p.netlist);
  if (pick.shortage) return set_aside_out_of_stock(r, *pick.shortage, p);
  p.standard_ohms = pick.values;
  pad_netlist({pad, p.standard_ohms}, p.netlist);
  // The pick's solution is the one solve_nodes gives: the same steps.
  p.built = pick.solution ? figures_of(r, *pick.solution, r.loss_db)
                          : figures_against_request(r, p.netlist);
  judge(r, p);
  dissipation(r, p);
  p.spread = spread_of(r, p);
  add_pairs(r, p);
}

// A ladder pad whose exact values are set: its standard values picked, or it set aside where
// they cannot be built or the stock holds too few parts; then built, judged and measured.
void ladder_report(const Request& r, PadReport& p) {
  if (set_aside_if_unbuildable(r, p)) return;
  if (r.pick == Pick::kBest) {
    if (const std::optional<Shortage> shortage = pick_best(r, p); shortage)
      return set_aside_out_of_stock(r, *shortage, p);
  } else {
    for (std::size_t k = 0; k < 3; ++k) p.standard_ohms[k] = rounded(r, p.exact_ohms[k]);
    if (const std::optional<Shortage> shortage = shortage_of(r, p.pad, p.standard_ohms); shortage)
      return set_aside_out_of_stock(r, *shortage, p);
    p.built = ladder_figures(r, p.pad, p.standard_ohms, p.target_loss_db);
  }
  pad_netlist({p.pad, p.standard_ohms}, p.netlist);
  judge(r, p);
  dissipation(r, p);
  p.spread = spread_of(r, p);
  add_pairs(r, p);
}

// ---- the one-resistor pads

// The ratio, input over load, that a one-resistor pad changes for the loss (power for a power
// loss, the quantity of the type otherwise; the Volt/Current rule's 20 log10 of the power),
// and which quantity that is; nullopt where the pad cannot change it (a series resistor no
// current, a shunt no voltage).
std::optional<double> one_resistor_ratio(const Request& r, Pad pad) {
  switch (r.type) {
    case PadType::kPower:
      return std::pow(10.0, r.loss_db / 10.0);
    case PadType::kVoltCurrent:
      return std::pow(10.0, r.loss_db / 20.0);
    case PadType::kVoltage:
      if (pad == Pad::kRShunt) return std::nullopt;
      return std::pow(10.0, r.loss_db / 20.0);
    case PadType::kCurrent:
      if (pad == Pad::kRSeries) return std::nullopt;
      return std::pow(10.0, r.loss_db / 20.0);
  }
  return std::nullopt;
}

// The one resistor for the loss. Into the load Z(out): a series R gives power, voltage and
// the Volt/Current power ratios of (R + Z(out)) / Z(out), a shunt R power and current ratios
// of (R + Z(out)) / R; the source's impedance plays no part in either.
double one_resistor_exact(const Request& r, Pad pad, double ratio) {
  return pad == Pad::kRSeries ? r.zout_ohms * (ratio - 1.0) : r.zout_ohms / (ratio - 1.0);
}

// A one-resistor pad, reported like the ladder pads but matched at neither side.
void one_resistor_report(const Request& r, Pad pad, PadReport& p) {
  p.pad = pad;
  p.matches_input = p.matches_output = false;
  p.target_loss_db = r.loss_db;
  const std::optional<double> ratio = one_resistor_ratio(r, pad);
  if (!ratio) {
    p.notes.push_back({.kind = NoteKind::kCannotGive, .part = "R1", .shunt = pad == Pad::kRShunt});
    p.exact_ohms = {kNaN, 0.0, 0.0, 0.0};
    return set_aside(r, p);
  }
  p.exact_ohms = {one_resistor_exact(r, pad, *ratio), 0.0, 0.0, 0.0};
  ladder_report(r, p);
}

// ---- the ports, and the pads of real parts

// Whether the built pad is its own mirror between equal impedances: its two ports the same.
bool symmetric_pad(const Request& r, const PadReport& p) {
  return r.zin_ohms == r.zout_ohms && p.status != PadStatus::kNotBuildable &&
         is_mirror_symmetric(p.netlist);
}

// A built pad's impedances as exactly as the arithmetic knows them: one within the rounding of
// its reference is the reference (the port matched), and a symmetric pad presents at its
// output what it presents at its input.
void settle_ports(const Request& r, PadReport& p) {
  if (p.status == PadStatus::kNotBuildable) return;
  Figures& b = p.built;
  const auto settle = [](double& z_ohms, double& error_pct, double reference_ohms) {
    if (!matched_to_rounding(z_ohms, reference_ohms)) return;
    z_ohms = reference_ohms;
    error_pct = 0.0;
  };
  settle(b.presented_zin_ohms, b.presented_zin_error_pct, r.zin_ohms);
  settle(b.presented_zout_ohms, b.presented_zout_error_pct, r.zout_ohms);
  // Of the two solutions of the one impedance, the one further from the reference: the pad's
  // largest miss (miss_ratio) stays what its pick found. Where they are one number already
  // (so are their errors, from one reference) there is nothing to choose.
  if (b.presented_zin_ohms != b.presented_zout_ohms && symmetric_pad(r, p)) {
    if (std::fabs(b.presented_zout_error_pct) > std::fabs(b.presented_zin_error_pct)) {
      b.presented_zin_ohms = b.presented_zout_ohms;
      b.presented_zin_error_pct = b.presented_zout_error_pct;
    } else {
      b.presented_zout_ohms = b.presented_zin_ohms;
      b.presented_zout_error_pct = b.presented_zin_error_pct;
    }
  }
}

// With parasitics: the built pad's figures at each frequency, and how far up it is usable.
void add_rf_points(const Request& r, PadReport& p) {
  if (!r.parasitics || !r.frequencies_hz || p.status == PadStatus::kNotBuildable) return;
  const bool symmetric = symmetric_pad(r, p);
  p.rf_points.reserve(r.frequencies_hz->size());
  for (double hz : *r.frequencies_hz)
    p.rf_points.push_back(rf_point_of(r, p.netlist, symmetric, hz));
  p.usable_to_hz = usable_to_hz(
      p.rf_points, {r.min_return_loss_db, r.flatness_db, p.matches_input, p.matches_output});
}

}  // namespace

RfPoint rf_point_of(const Request& r, const Netlist& netlist, bool symmetric, double hz) {
  const AcSolution a = solve_ac(netlist, *r.parasitics, hz, r.zin_ohms, r.zout_ohms);
  return rf_point(hz, a, r.zin_ohms, r.zout_ohms, symmetric);
}

double power_loss_of(const Request& r, double loss_db) {
  switch (r.type) {
    case PadType::kVoltage:
      return loss_db - impedance_ratio_db(r);
    case PadType::kCurrent:
      return loss_db + impedance_ratio_db(r);
    case PadType::kVoltCurrent:
      return loss_db / 2.0;
    case PadType::kPower:
      break;
  }
  return loss_db;
}

double typed_loss_of(const Request& r, double power_loss_db) {
  switch (r.type) {
    case PadType::kVoltage:
      return power_loss_db + impedance_ratio_db(r);
    case PadType::kCurrent:
      return power_loss_db - impedance_ratio_db(r);
    case PadType::kVoltCurrent:
      return 2.0 * power_loss_db;
    case PadType::kPower:
      break;
  }
  return power_loss_db;
}

bool has_resistor(const PadReport& p, std::size_t position) {
  if (p.status == PadStatus::kNoPad) return false;
  if (is_one_resistor(p.pad)) return position == 0;
  if (position == 3) return is_bridged(p.pad);
  return !(p.pad == Pad::kL && position == 2);
}

std::string_view status_name(PadStatus status) {
  constexpr std::string_view kNames[] = {"ok", "off_target", "shorted", "no_pad", "not_buildable"};
  return kNames[static_cast<std::size_t>(status)];
}

DesignDecision decide(const Request& request) {
  PadDesign d = design_of(request);
  // The engine's decision without its test of whether the table fits on the screen (a
  // checked request has both impedances, Z(in) >= Z(out) and a loss): that test formats
  // every value and would cost a batch most of its time.
  veldran::min_pad_loss(d);
  DesignDecision decision;
  // No minimum bounds the one-resistor pads: any loss above 0 is theirs.
  decision.designable = d.loss > d.lmin || one_resistor_pads_only(request);
  decision.min_loss_db = typed_min_loss(request, d);
  return decision;
}

Figures ladder_figures(const Request& r, Pad pad, const std::array<double, 4>& ohms,
                       double target_loss_db) {
  const bool equal_impedances = !(r.zout_ohms < r.zin_ohms);  // as the engine decides the U pad
  // The ratios and impedances alone: the figures need no power shares and no netlist.
  return figures_of(
      r, ladder_ratios(pad, ladder_values(ohms), equal_impedances, r.zin_ohms, r.zout_ohms),
      target_loss_db);
}

TwoPortMeasure two_port_of(const Request& r, const Figures& built) {
  return {r.zin_ohms, r.zout_ohms, built.presented_zin_ohms, built.presented_zout_ohms,
          built.voltage_ratio};
}

RfFigures exact_rf_figures(const Request& r, const PadReport& p) {
  const Figures exact = is_bridged(p.pad)
                            ? bridged_figures(r, p.pad, p.exact_ohms)
                            : ladder_figures(r, p.pad, p.exact_ohms, p.target_loss_db);
  return rf_figures(two_port_of(r, exact));
}

Report make_report(const Request& request) {
  Report rep;
  make_report(request, rep);
  return rep;
}

void make_report(const Request& request, Report& rep) {
  PadDesign d = design_of(request);
  veldran::min_pad_loss(d);
  veldran::exact_pads(d);
  // The engine's formulas in quadruple precision where its doubles may have lost digits (near
  // the minimum pad loss), else its own values: the same values either way.
  const ExactInputs inputs{d.z1, d.z2, d.loss, d.db};
  const bool engine_accurate = engine_values_accurate(inputs);
  const ExactPadValues exact = engine_accurate ? ExactPadValues{} : exact_pad_values(inputs);
  const bool equal_impedances = !(d.z2 < d.z1);

  // The pads of the last report are kept, and their lists' storage with them.
  std::vector<PadReport> pads = std::move(rep.pads);
  rep = Report{};
  rep.request = request;
  rep.min_loss_db = typed_min_loss(request, d);
  std::size_t used = 0;
  const auto next_pad = [&]() -> PadReport& {
    if (used == pads.size()) pads.emplace_back();
    PadReport& p = pads[used++];
    renew(p);
    return p;
  };
  for (std::size_t i = 0; i < kPads.size(); ++i) {
    if (!wants_pad(request, kPads[i])) continue;
    PadReport& p = next_pad();
    p.pad = kPads[i];
    p.matches_output = p.pad != Pad::kL;
    p.target_loss_db = p.pad == Pad::kU ? rep.min_loss_db : request.loss_db;
    for (std::size_t k = 0; k < 3; ++k) {
      const double engine = d.*veldran::kPadValues[k][static_cast<std::size_t>(p.pad)];
      p.exact_ohms[k] = engine_accurate ? engine
                                        : accurate_engine_value(
                                              engine, exact[static_cast<std::size_t>(p.pad)][k]);
    }
    if (p.pad == Pad::kU && equal_impedances) {
      p.status = PadStatus::kNoPad;
      p.standard_ohms = {0.0, 0.0, 0.0, 0.0};
      p.built = ladder_figures(request, p.pad, p.standard_ohms, p.target_loss_db);
      p.notes.push_back({.kind = NoteKind::kNoUPad});
      pad_netlist({p.pad, {}, true}, p.netlist);
      dissipation(request, p);
      p.spread = spread_of(request, p);
      add_pairs(request, p);
      continue;
    }
    ladder_report(request, p);
  }
  if (bridged_pads_possible(request.zin_ohms, request.zout_ohms)) {
    const double voltage_ratio = bridged_voltage_ratio(request);
    for (Pad pad : kBridgedPads)
      if (wants_pad(request, pad)) bridged_report(request, pad, voltage_ratio, next_pad());
  }
  for (Pad pad : kOneResistorPads)
    if (wants_pad(request, pad)) one_resistor_report(request, pad, next_pad());
  pads.erase(pads.begin() + static_cast<std::ptrdiff_t>(used), pads.end());
  for (PadReport& p : pads) {
    settle_ports(request, p);
    p.rf = rf_figures(two_port_of(request, p.built));
    add_rf_points(request, p);
  }
  rep.pads = std::move(pads);
  if (request.combine)
    for (const PadReport& p : rep.pads)
      if (!std::isnan(p.worst_pair_error_pct))
        rep.worst_pair_error_pct = std::max(rep.worst_pair_error_pct, p.worst_pair_error_pct);
}

}  // namespace padcalc
