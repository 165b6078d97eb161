#include "padcalc/core/stepped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/core/request.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

namespace {

constexpr double kOpen = std::numeric_limits<double>::infinity();

// Node indexes every control and cascade shares; taps, joints and middles follow.
constexpr int kIn = 0, kOut = 1, kGnd = 2, kFirstInner = 3;

double ratio_of_db(double db) {
  return std::pow(10.0, db / 20.0);
}

double db_of_ratio(double ratio) {
  return 20.0 * std::log10(ratio);
}

// A resistance in parallel with the load, if there is one; an open resistance is the load.
double with_load(double ohms, std::optional<double> load_ohms) {
  if (!load_ohms) return ohms;
  if (std::isinf(ohms)) return *load_ohms;
  return ohms * *load_ohms / (ohms + *load_ohms);
}

// The other way: the shunt that gives parallel_ohms with the load (open when p is the
// load itself); NaN when the load alone is below it.
double shunt_for(double parallel_ohms, std::optional<double> load_ohms) {
  if (!load_ohms) return parallel_ohms;
  if (parallel_ohms > *load_ohms) return std::numeric_limits<double>::quiet_NaN();
  if (parallel_ohms == *load_ohms) return kOpen;
  return parallel_ohms * *load_ohms / (*load_ohms - parallel_ohms);
}

// Load voltage over EMF of every volume control: upper ohms between the input and the wiper,
// lower ohms from the wiper to ground (open: infinite), the load across the wiper.
double level_of(double upper_ohms, double lower_ohms, double source_ohms,
                std::optional<double> load_ohms) {
  const double parallel_ohms = with_load(lower_ohms, load_ohms);
  if (std::isinf(parallel_ohms)) return 1.0;  // nothing draws a current
  return parallel_ohms / (source_ohms + upper_ohms + parallel_ohms);
}

// The lower part of a series string of total_ohms whose wiper gives the level (load voltage
// over EMF): (L || load) / (source + total - L + (L || load)) = level, solved for L.
double string_lower_for(double level, double total_ohms, double source_ohms,
                        std::optional<double> load_ohms) {
  const double loop_ohms = source_ohms + total_ohms;
  if (!load_ohms) return level * loop_ohms;
  // level L^2 + (load - level loop) L - level loop load = 0, its positive root written without
  // the difference of near-equal terms.
  const double b = *load_ohms - level * loop_ohms;
  const double c = level * loop_ohms * *load_ohms;
  const double root = std::sqrt(b * b + 4.0 * level * c);
  return b > 0.0 ? 2.0 * c / (b + root) : (root - b) / (2.0 * level);
}

// The series values a resistor may take: its two neighbours, or the nearer one alone. An
// open resistor stays open.
std::vector<double> candidates(double exact_ohms, const SteppedRequest& r) {
  if (std::isinf(exact_ohms)) return {kOpen};
  const Neighbours n = standard_neighbours(exact_ohms, r.series, r.stock.get());
  if (r.pick == Pick::kNearest || n.lower == n.upper)
    return {nearer_standard(n, exact_ohms, r.stock.get())};
  return {n.lower, n.upper};
}

double nearest_value(double exact_ohms, const SteppedRequest& r) {
  return std::isinf(exact_ohms) ? kOpen : nearest_standard(exact_ohms, r.series, r.stock.get());
}

// How far a set of positions misses: the worst |error|, then the sum of the squares, compared
// in that order.
struct Miss {
  double worst_db = 0.0;
  double squares = 0.0;
  bool operator<(const Miss& o) const {
    return worst_db < o.worst_db || (worst_db == o.worst_db && squares < o.squares);
  }
  void add(double error_db) {
    worst_db = std::max(worst_db, std::fabs(error_db));
    squares += error_db * error_db;
  }
};

// The positions that have a level: all but the mute.
std::size_t level_count(const SteppedRequest& r) {
  return r.depth_db.size();
}

// --- Series string ---

// The miss of a string of these values, from the input down.
Miss string_miss(const SteppedRequest& r, const std::vector<double>& string_ohms) {
  double total_ohms = 0.0;
  for (double v : string_ohms) total_ohms += v;
  const double first = level_of(0.0, total_ohms, r.source_ohms, r.load_ohms);
  Miss miss;
  double lower_ohms = total_ohms;
  for (std::size_t p = 1; p < level_count(r); ++p) {
    lower_ohms -= string_ohms[p - 1];
    const double level = level_of(total_ohms - lower_ohms, lower_ohms, r.source_ohms, r.load_ohms);
    miss.add(db_of_ratio(first / level) - r.depth_db[p]);
  }
  return miss;
}

// From a start, one resistor changed at a time to another of its candidates as long as the
// string misses less.
std::pair<std::vector<double>, Miss> improved_string(
    const SteppedRequest& r, std::vector<double> string_ohms,
    const std::vector<std::vector<double>>& cands) {
  Miss best = string_miss(r, string_ohms);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < string_ohms.size(); ++i) {
      for (double c : cands[i]) {
        if (c == string_ohms[i]) continue;
        const double before = string_ohms[i];
        string_ohms[i] = c;
        const Miss miss = string_miss(r, string_ohms);
        if (miss < best) {
          best = miss;
          changed = true;
        } else {
          string_ohms[i] = before;
        }
      }
    }
  }
  return {std::move(string_ohms), best};
}

// The standard values of the string, chosen together: each tap's level hangs on every resistor
// above and below it. Two starts, each resistor rounded on its own and each rounded so that
// the part of the string below it comes nearest its exact value, are improved one resistor at
// a time; the better wins. The first start is nearest rounding: never worse than that.
std::vector<double> pick_string(const SteppedRequest& r, const std::vector<double>& exact) {
  const std::size_t n = exact.size();
  std::vector<std::vector<double>> cands(n);
  std::vector<double> nearest(n), compensated(n);
  for (std::size_t i = 0; i < n; ++i) {
    cands[i] = candidates(exact[i], r);
    nearest[i] = nearest_value(exact[i], r);
  }
  if (r.pick == Pick::kNearest) return nearest;
  double exact_below = 0.0, built_below = 0.0;
  for (std::size_t k = n; k-- > 0;) {
    exact_below += exact[k];
    const double wanted = exact_below - built_below;
    if (wanted > 0.0) {
      const Neighbours nb = standard_neighbours(wanted, r.series, r.stock.get());
      for (double c : {nb.lower, nb.upper})
        if (c > 0.0 && std::find(cands[k].begin(), cands[k].end(), c) == cands[k].end())
          cands[k].push_back(c);
      compensated[k] = nearer_standard(nb, wanted, r.stock.get());
    } else {
      compensated[k] = nearest[k];
    }
    if (!(compensated[k] > 0.0)) compensated[k] = nearest[k];
    built_below += compensated[k];
  }
  auto a = improved_string(r, nearest, cands);
  auto b = improved_string(r, compensated, cands);
  return b.second < a.second ? std::move(b.first) : std::move(a.first);
}

void design_series(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const double first = level_of(0.0, r.total_ohms, r.source_ohms, r.load_ohms);
  std::vector<double> lower_ohms(level_count(r) + 1, 0.0);
  lower_ohms[0] = r.total_ohms;
  for (std::size_t p = 1; p < level_count(r); ++p)
    lower_ohms[p] = string_lower_for(first / ratio_of_db(r.depth_db[p]), r.total_ohms,
                                     r.source_ohms, r.load_ohms);
  std::vector<double> exact(level_count(r));
  for (std::size_t i = 0; i < exact.size(); ++i) exact[i] = lower_ohms[i] - lower_ohms[i + 1];
  const std::vector<double> standard = pick_string(r, exact);
  for (std::size_t i = 0; i < exact.size(); ++i) d.resistors.push_back({exact[i], standard[i]});
}

// --- Ladder and shunt control: each position's values on their own ---

// Of each position's candidate pairs, the one nearest its target given the level at position
// 1; returns the miss of all positions.
Miss pick_positions(SteppedDesign& d, double series_ohms, double first_level) {
  const SteppedRequest& r = d.request;
  Miss miss;
  for (std::size_t p = 1; p < level_count(r); ++p) {
    SteppedPosition& pos = d.positions[p];
    const std::vector<double> series_cands = d.request.kind == SteppedKind::kLadder
                                                 ? candidates(pos.series.exact_ohms, r)
                                                 : std::vector<double>{series_ohms};
    double best_error = kOpen;
    for (double series : series_cands)
      for (double shunt : candidates(pos.shunt.exact_ohms, r)) {
        const double level = level_of(series, shunt, r.source_ohms, r.load_ohms);
        const double error = db_of_ratio(first_level / level) - r.depth_db[p];
        if (std::fabs(error) < std::fabs(best_error)) {
          best_error = error;
          pos.series.standard_ohms = series;
          pos.shunt.standard_ohms = shunt;
        }
      }
    miss.add(best_error);
  }
  return miss;
}

// The first position's values (the reference of every level) tried in turn; the others
// picked for each, and the choice whose worst position misses least kept.
void pick_reference_and_positions(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  SteppedPosition& first = d.positions[0];
  const bool ladder = r.kind == SteppedKind::kLadder;
  const std::vector<double> series_cands =
      candidates(ladder ? first.series.exact_ohms : d.resistors[0].exact_ohms, r);
  const std::vector<double> shunt_cands = candidates(first.shunt.exact_ohms, r);
  Miss best{kOpen, kOpen};
  std::pair<double, double> chosen{series_cands[0], shunt_cands[0]};
  for (double series : series_cands)
    for (double shunt : shunt_cands) {
      const Miss miss =
          pick_positions(d, series, level_of(series, shunt, r.source_ohms, r.load_ohms));
      if (miss < best) {
        best = miss;
        chosen = {series, shunt};
      }
    }
  if (ladder) {
    first.series.standard_ohms = chosen.first;
  } else {
    d.resistors[0].standard_ohms = chosen.first;
  }
  first.shunt.standard_ohms = chosen.second;
  pick_positions(d, chosen.first,
                 level_of(chosen.first, chosen.second, r.source_ohms, r.load_ohms));
}

void design_ladder(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  for (std::size_t p = 0; p < level_count(r); ++p) {
    // The source sees the total at every position, so the load's share is the level.
    const double parallel_ohms = r.total_ohms / ratio_of_db(r.depth_db[p]);
    const double shunt_ohms = shunt_for(parallel_ohms, r.load_ohms);
    if (std::isnan(shunt_ohms)) {
      d.refusal = SteppedRefusal::kLoadTooLow;
      d.refused_position = p + 1;
      return;
    }
    SteppedPosition& pos = d.positions[p];
    pos.series.exact_ohms = p == 0 ? 0.0 : r.total_ohms - parallel_ohms;
    pos.shunt.exact_ohms = shunt_ohms;
  }
  pick_reference_and_positions(d);
}

void design_shunt(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  d.resistors.push_back({r.total_ohms, r.total_ohms});
  const double first = level_of(r.total_ohms, kOpen, r.source_ohms, r.load_ohms);
  d.positions[0].shunt.exact_ohms = kOpen;
  for (std::size_t p = 1; p < level_count(r); ++p) {
    const double level = first / ratio_of_db(r.depth_db[p]);
    const double parallel_ohms = level * (r.source_ohms + r.total_ohms) / (1.0 - level);
    d.positions[p].shunt.exact_ohms = shunt_for(parallel_ohms, r.load_ohms);
  }
  pick_reference_and_positions(d);
}

// --- Switched sections ---

void design_sections(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  Request pad_request;
  pad_request.zin_ohms = pad_request.zout_ohms = r.z_ohms;
  pad_request.series = r.series;
  pad_request.stock = r.stock;
  pad_request.pick = r.pick;
  pad_request.pad_mask = 1u << static_cast<unsigned>(r.pad);
  Report report;
  for (double loss : r.section_loss_db) {
    pad_request.loss_db = loss;
    make_report(pad_request, report);
    const PadReport& p = report.pads.front();
    SteppedSection s;
    s.loss_db = loss;
    s.pad = r.pad;
    s.exact_ohms = {p.exact_ohms[0], p.exact_ohms[1], p.exact_ohms[2], p.r4_exact_ohms};
    s.standard_ohms = {p.standard_ohms[0], p.standard_ohms[1], p.standard_ohms[2],
                       p.r4_standard_ohms};
    d.sections.push_back(s);
  }
}

// The power loss of a cascade fed from z_ohms and loaded by it, from its level and input.
double power_loss_db(const PositionFigures& f, double z_ohms) {
  const double through = (z_ohms + f.zin_ohms) * f.level;
  return 10.0 * std::log10(f.zin_ohms * z_ohms / (through * through));
}

// --- Netlists ---

Netlist control_frame(std::size_t inner_nodes) {
  Netlist n;
  n.nodes = {"in", "out", "gnd"};
  n.in_hi = kIn;
  n.in_lo = kGnd;
  n.out_hi = kOut;
  n.out_lo = kGnd;
  n.nodes.reserve(n.nodes.size() + inner_nodes);
  return n;
}

int add_node(Netlist& n, std::string name) {
  n.nodes.push_back(std::move(name));
  return static_cast<int>(n.nodes.size()) - 1;
}

// A part, unless it is open.
void add_part(Netlist& n, std::string name, int a, int b, double ohms) {
  if (!std::isinf(ohms)) n.parts.push_back({std::move(name), a, b, ohms});
}

double value_of(const ResistorChoice& c, bool exact) {
  return exact ? c.exact_ohms : c.standard_ohms;
}

// The string with the wiper on tap `position` (position 1 the input, one after the last the
// ground of the mute).
Netlist string_netlist(const SteppedDesign& d, std::size_t position, bool exact) {
  const std::size_t n = d.resistors.size();
  Netlist net = control_frame(n - 1);
  std::vector<int> tap(n + 1);
  tap[0] = kIn;
  tap[n] = kGnd;
  for (std::size_t t = 1; t < n; ++t) tap[t] = add_node(net, "t" + std::to_string(t + 1));
  for (std::size_t i = 0; i < n; ++i)
    add_part(net, "R" + std::to_string(i + 1), tap[i], tap[i + 1], value_of(d.resistors[i], exact));
  add_part(net, "SW", tap[position - 1], kOut, 0.0);
  return net;
}

// One position of a ladder or a shunt control: its series and shunt resistor.
Netlist position_netlist(const SteppedDesign& d, std::size_t position, bool exact) {
  Netlist net = control_frame(0);
  const SteppedPosition& pos = d.positions[position - 1];
  const std::string number = std::to_string(position);
  if (d.request.kind == SteppedKind::kLadder) {
    add_part(net, "RS" + number, kIn, kOut, value_of(pos.series, exact));
  } else {
    add_part(net, "R1", kIn, kOut, value_of(d.resistors[0], exact));
  }
  add_part(net, "RP" + number, kOut, kGnd, value_of(pos.shunt, exact));
  return net;
}

// Setting `setting` (from 1; its bits less one the sections in) of the cascade: each section
// in as its pad, each one out as a wire.
Netlist cascade_netlist(const SteppedDesign& d, std::size_t setting, bool exact) {
  const std::size_t n = d.sections.size();
  Netlist net = control_frame(2 * n);
  std::vector<int> joint(n + 1);
  joint[0] = kIn;
  joint[n] = kOut;
  for (std::size_t j = 1; j < n; ++j) joint[j] = add_node(net, "j" + std::to_string(j));
  for (std::size_t i = 0; i < n; ++i) {
    const std::string number = std::to_string(i + 1);
    if (((setting - 1) >> i & 1u) == 0) {
      add_part(net, "S" + number, joint[i], joint[i + 1], 0.0);
      continue;
    }
    const SteppedSection& s = d.sections[i];
    PadValues values;
    values.pad = s.pad;
    values.ohms = exact ? s.exact_ohms : s.standard_ohms;
    const Netlist pad = pad_netlist(values);
    std::vector<int> node(pad.nodes.size());
    for (std::size_t k = 0; k < pad.nodes.size(); ++k) {
      const std::string& name = pad.nodes[k];
      node[k] = name == "in"    ? joint[i]
                : name == "out" ? joint[i + 1]
                : name == "gnd" ? kGnd
                                : add_node(net, name + number);
    }
    for (const Part& p : pad.parts)
      add_part(net, p.name + "_" + number, node[static_cast<std::size_t>(p.a)],
               node[static_cast<std::size_t>(p.b)], p.ohms);
  }
  return net;
}

// --- Figures of the built control ---

// Every part of the net scaled by its factor (by name), the others as they are.
Netlist scaled(Netlist net, const std::vector<std::pair<std::string, double>>& factors) {
  for (Part& p : net.parts)
    for (const auto& [name, factor] : factors)
      if (p.name == name) p.ohms *= factor;
  return net;
}

// The range of position p's attenuation with every resistor anywhere within the tolerance.
// The attenuation falls or rises steadily with each resistor, and every resistor above a
// string's wiper acts as their sum does, every one below it likewise: its extremes lie at the
// corners where each such group, and each resistor of a ladder or shunt position and of the
// first one, is at an end of its range.
Range attenuation_range(const SteppedDesign& d, std::size_t position, double tolerance_pct) {
  const SteppedRequest& r = d.request;
  Netlist first = stepped_netlist(d, 1, false);
  Netlist here = stepped_netlist(d, position, false);
  std::vector<std::vector<std::string>> groups;
  if (r.kind == SteppedKind::kSeries) {
    groups.resize(2);
    for (std::size_t i = 0; i < d.resistors.size(); ++i)
      groups[i + 1 < position ? 0 : 1].push_back("R" + std::to_string(i + 1));
  } else {
    for (const Netlist* net : {&first, &here})
      for (const Part& p : net->parts)
        if (p.ohms != 0.0 && (net == &first || p.name != "R1")) groups.push_back({p.name});
  }
  const double t = tolerance_pct / 100.0;
  Range range{kOpen, -kOpen};
  for (std::size_t corner = 0; corner < std::size_t{1} << groups.size(); ++corner) {
    std::vector<std::pair<std::string, double>> factors;
    for (std::size_t g = 0; g < groups.size(); ++g)
      for (const std::string& name : groups[g])
        factors.emplace_back(name, (corner >> g & 1u) != 0 ? 1.0 + t : 1.0 - t);
    const double a =
        db_of_ratio(measure_netlist(scaled(first, factors), r.source_ohms, r.load_ohms).level /
                    measure_netlist(scaled(here, factors), r.source_ohms, r.load_ohms).level);
    range.min = std::min(range.min, a);
    range.max = std::max(range.max, a);
  }
  return range;
}

void measure_positions(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const double first =
      measure_netlist(stepped_netlist(d, 1, false), r.source_ohms, r.load_ohms).level;
  for (SteppedPosition& pos : d.positions) {
    const PositionFigures f =
        measure_netlist(stepped_netlist(d, pos.position, false), r.source_ohms, r.load_ohms);
    pos.zin_ohms = f.zin_ohms;
    pos.zout_ohms = f.zout_ohms;
    if (pos.mute) continue;
    pos.built_db = pos.position == 1 ? 0.0 : db_of_ratio(first / f.level);
    pos.error_db = pos.built_db - pos.target_db;
    d.worst_error_db = std::max(d.worst_error_db, std::fabs(pos.error_db));
    if (r.tolerance_pct)
      pos.built_range_db = pos.position == 1 ? Range{0.0, 0.0}
                                             : attenuation_range(d, pos.position, *r.tolerance_pct);
  }
}

// The range of a setting's power loss with every resistor anywhere within the tolerance.
// Each entry of a T or PI section's chain matrix rises (or each falls) with each of its
// resistors: A = 1 + R1/R3, B = R1 + R2 + R1 R2/R3, C = 1/R3, D = 1 + R2/R3 for the T, and
// the PI's likewise. The cascade's entries are sums of products of those, all positive, and
// the loss between equal Z is (A + B/Z)(C Z + D): it rises with the T's R1 and R2 and the
// PI's R3 and falls with the others, so its extremes lie at the two corners where every
// resistor stands at the end that raises, or lowers, the loss.
Range loss_range(const SteppedDesign& d, std::size_t setting, double tolerance_pct) {
  const double t = tolerance_pct / 100.0;
  const Netlist net = stepped_netlist(d, setting, false);
  std::vector<std::pair<std::string, double>> up, down;
  for (const Part& p : net.parts) {
    const bool shunt =
        d.request.pad == Pad::kT ? p.name.starts_with("R3") : !p.name.starts_with("R3");
    up.emplace_back(p.name, shunt ? 1.0 - t : 1.0 + t);
    down.emplace_back(p.name, shunt ? 1.0 + t : 1.0 - t);
  }
  const double z_ohms = d.request.z_ohms;
  return {power_loss_db(measure_netlist(scaled(net, down), z_ohms, z_ohms), z_ohms),
          power_loss_db(measure_netlist(scaled(net, up), z_ohms, z_ohms), z_ohms)};
}

void measure_settings(SteppedDesign& d) {
  const std::size_t count = std::size_t{1} << d.sections.size();
  for (std::size_t s = 0; s < count; ++s) {
    SteppedSetting setting;
    for (std::size_t i = 0; i < d.sections.size(); ++i)
      if ((s >> i & 1u) != 0) {
        setting.sections_in.push_back(i + 1);
        setting.target_db += d.sections[i].loss_db;
      }
    const PositionFigures f =
        measure_netlist(stepped_netlist(d, s + 1, false), d.request.z_ohms, d.request.z_ohms);
    setting.built_db = power_loss_db(f, d.request.z_ohms);
    setting.error_db = setting.built_db - setting.target_db;
    setting.zin_ohms = f.zin_ohms;
    if (d.request.tolerance_pct)
      setting.built_range_db = loss_range(d, s + 1, *d.request.tolerance_pct);
    d.worst_error_db = std::max(d.worst_error_db, std::fabs(setting.error_db));
    d.settings.push_back(std::move(setting));
  }
}

// The positions with their targets, and the mute's values: a ladder's whole total in series
// with a short, a shunt control's short.
void lay_out_positions(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  for (std::size_t p = 0; p < level_count(r); ++p) {
    SteppedPosition pos;
    pos.position = p + 1;
    pos.target_db = r.depth_db[p];
    pos.shunt = {kOpen, kOpen};
    d.positions.push_back(pos);
  }
}

void add_mute(SteppedDesign& d) {
  SteppedPosition mute;
  mute.position = d.positions.size() + 1;
  mute.mute = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  mute.target_db = mute.built_db = mute.error_db = nan;
  mute.shunt = {0.0, 0.0};
  if (d.request.kind == SteppedKind::kLadder)
    mute.series = {d.request.total_ohms, nearest_value(d.request.total_ohms, d.request)};
  d.positions.push_back(mute);
}

}  // namespace

std::string_view stepped_kind_name(SteppedKind kind) {
  constexpr std::string_view kNames[] = {"series", "ladder", "shunt", "switched"};
  return kNames[static_cast<std::size_t>(kind)];
}

PositionFigures measure_netlist(const Netlist& circuit, double source_ohms,
                                std::optional<double> load_ohms) {
  const Solution b =
      solve_nodes(circuit, source_ohms, load_ohms.value_or(kOpen), NodalParts::kFigures);
  PositionFigures f;
  f.zout_ohms = b.presented_zout_ohms;
  if (!(b.presented_zin_ohms > 0.0)) {
    // Nothing behind the input draws a current (no shunt, no load): the output follows it.
    f.zin_ohms = kOpen;
    f.level = 1.0;
    return f;
  }
  f.zin_ohms = b.presented_zin_ohms;
  f.level = b.shorted ? 0.0 : f.zin_ohms / (source_ohms + f.zin_ohms) / b.voltage_ratio;
  return f;
}

Netlist stepped_netlist(const SteppedDesign& d, std::size_t position, bool exact) {
  switch (d.request.kind) {
    case SteppedKind::kSeries:
      return string_netlist(d, position, exact);
    case SteppedKind::kLadder:
    case SteppedKind::kShunt:
      return position_netlist(d, position, exact);
    case SteppedKind::kSwitched:
      return cascade_netlist(d, position, exact);
  }
  return {};
}

SteppedDesign design_stepped(const SteppedRequest& request) {
  SteppedDesign d;
  d.request = request;
  if (request.kind == SteppedKind::kSwitched) {
    design_sections(d);
    measure_settings(d);
    return d;
  }
  lay_out_positions(d);
  switch (request.kind) {
    case SteppedKind::kSeries:
      design_series(d);
      break;
    case SteppedKind::kLadder:
      design_ladder(d);
      break;
    case SteppedKind::kShunt:
      design_shunt(d);
      break;
    case SteppedKind::kSwitched:
      break;
  }
  if (d.refusal != SteppedRefusal::kNone) return d;
  if (request.mute) add_mute(d);
  measure_positions(d);
  return d;
}

}  // namespace padcalc
