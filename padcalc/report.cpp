/*
 * Turns a request into designed pads and into figures for how they behave when built from standard
 * resistor values. make_report() lets the engine compute exact values, rejects those that cannot
 * be built, rounds the rest to a series, analyses the resulting network and judges it against the
 * request's tolerances. measure() and miss_ratio() are the common yardstick: the search for the
 * best values and the final status both rest on them. The engine works on a power loss or the
 * Volt/Current loss, so typed losses are converted on the way in and the minimum loss on the way
 * back. decide() answers only whether a design exists, without building any pad.
 */
#include "padcalc/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"
#include "padcalc/series.h"
#include "padcalc/spread.h"
#include "padcalc/strings.h"

namespace padcalc {

namespace {

using veldran::PadDesign;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 10 log10(Z(in) / Z(out)): what a matched pad's voltage loss exceeds its power loss by.
double impedance_ratio_db(const Request& r) {
  // From 600 to 150 ohms this is 10 log10(4) = 6.02 dB; between equal impedances it is 0, and all
  // but the Volt/Current loss then agree.
  return 10.0 * std::log10(r.zin_ohms / r.zout_ohms);
}

// The engine's inputs for a request: the power loss at 10 dB per decade, or, for the
// Volt/Current rule, the typed loss at 20, exactly as the interactive program takes it.
PadDesign design_of(const Request& r) {
  PadDesign d;
  d.z1 = r.zin_ohms;
  d.z2 = r.zout_ohms;
  const bool volt_current = r.type == PadType::kVoltCurrent;
  // Both scales give the same ratio: a typed Volt/Current loss of 20 dB over 20 is one decade, as
  // is its power loss of 10 dB over 10. db and loss must therefore be switched together.
  d.db = volt_current ? 20.0 : 10.0;
  d.loss = volt_current ? r.loss_db : power_loss_of(r, r.loss_db);
  return d;
}

// The minimum pad loss of a decided design, in the terms of the type.
double typed_min_loss(const Request& r, const PadDesign& d) {
  // Needs a design that decide_design() has already worked on, since lmin is read from it. For
  // Volt/Current lmin is already on the typed scale of 20 dB per decade, so converting it would
  // double it.
  return r.type == PadType::kVoltCurrent ? d.lmin : typed_loss_of(r, d.lmin);
}

// (actual - target) in per cent of target.
double percent_error(double actual, double target) {
  return (actual - target) / target * 100.0;
}

// Whether position 0 to 2 of the pad is a resistor at all (the L pad has no R3).
bool is_resistor(Pad pad, std::size_t position) {
  return !(pad == Pad::kL && position == 2);
}

// "14.14 Mohms", "1.2 kohms", "0.5 ohm": a resistor value for a sentence.
std::string value_text(double ohms) {
  if (ohms >= 1.0e6) return format("%.4g Mohms", ohms / 1.0e6);
  if (ohms >= 1.0e3) return format("%.4g kohms", ohms / 1.0e3);
  return format("%.4g ", ohms) + (ohms == 1.0 ? "ohm" : "ohms");
}

// Why the exact values cannot be built, one sentence per resistor; empty if they can.
std::vector<std::string> unbuildable_values(const PadReport& p) {
  std::vector<std::string> notes;
  for (std::size_t k = 0; k < 3; ++k) {
    if (!is_resistor(p.pad, k)) continue;
    const double v = p.exact_ohms[k];
    const std::string name = "R" + std::to_string(k + 1);
    // Finiteness is tested first because NaN compares false with both limits below and would
    // otherwise pass as buildable.
    if (!std::isfinite(v)) {
      notes.push_back(name + " has no finite value (the loss is too close to the minimum)");
    } else if (v < 0.0) {
      notes.push_back(name + " would be negative (" + value_text(v) + ")");
    } else if (v > kMaxResistorOhms) {
      notes.push_back(name + " would be " + value_text(v) + ", above the largest value built (" +
                      value_text(kMaxResistorOhms) + ")");
    }
  }
  return notes;
}

// The series value that the request's rounding gives for r.
double rounded(const Request& r, double ohms) {
  return r.rounding == Rounding::kVeldran ? veldran_e24_value(ohms)
                                          : nearest_in_series(ohms, r.series);
}

// Of each value's two series neighbours, the combination whose pad misses least; the nearest
// values unless another combination misses strictly less.
std::array<double, 3> best_values(const Request& r, const PadReport& p) {
  std::array<double, 3> best{};
  for (std::size_t k = 0; k < 3; ++k) best[k] = rounded(r, p.exact_ohms[k]);
  // The plain rounding is scored on its own first, as it may follow the kVeldran rule and not
  // r.series, from which the neighbours come.
  double best_miss = miss_ratio(r, p.pad, measure(r, p.pad, best, p.target_loss_db));
  std::array<Neighbours, 3> n{};
  for (std::size_t k = 0; k < 3; ++k) n[k] = series_neighbours(p.exact_ohms[k], r.series);
  // Bit k of mask picks the upper neighbour for R(k+1): mask 5, binary 101, takes the upper values
  // of R1 and R3 and the lower of R2. Eight masks cover every combination of three values.
  for (unsigned mask = 0; mask < 8; ++mask) {
    std::array<double, 3> values{};
    for (std::size_t k = 0; k < 3; ++k) values[k] = (mask >> k) & 1u ? n[k].upper : n[k].lower;
    const double miss = miss_ratio(r, p.pad, measure(r, p.pad, values, p.target_loss_db));
    // Strictly less, so a tie keeps the earlier choice, starting with the plain rounding.
    if (miss < best_miss) {
      best_miss = miss;
      best = values;
    }
  }
  return best;
}

// The notes of a built pad: parts rounded to 0 ohms, a short at the input, the figure that
// misses; and its status.
void judge(const Request& r, PadReport& p) {
  const std::string series = series_table(r.series).name;
  for (const Resistor& part : p.network) {
    // A split arm's twin in the lower line says nothing new.
    if (part.ohms != 0.0 || std::string_view(part.name).ends_with('b')) continue;
    p.notes.push_back(std::string(part.name) + " rounds to 0 ohms in " + series +
                      (part.shunt ? ", a short across the line" : ", a wire"));
  }
  const BuiltFigures& b = p.built;
  if (b.presented_zin_ohms == 0.0) p.notes.push_back("the input is a short: no level can be fed");
  // An infinite loss means no power reaches the load, so the pad is shorted whatever the
  // tolerances. Leaving here keeps the notes free of infinite errors.
  if (std::isinf(b.power_loss_db)) {
    p.status = PadStatus::kShorted;
    return;
  }
  if (std::fabs(b.loss_error_db) > r.loss_tolerance_db)
    p.notes.push_back(format("loss off by %+.3f dB, beyond the tolerance of ", b.loss_error_db) +
                      plain_number(r.loss_tolerance_db) + " dB");
  const auto check = [&](const char* name, double ohms, double error_pct, double target) {
    if (std::fabs(error_pct) > r.z_tolerance_pct)
      p.notes.push_back(format("%s %.3f ohms, %+.3f %% off ", name, ohms, error_pct) +
                        ohms_text(target) + ", beyond " + plain_number(r.z_tolerance_pct) + " %");
  };
  check("Z(in)", b.presented_zin_ohms, b.presented_zin_error_pct, r.zin_ohms);
  if (p.matches_output)
    check("Z(out)", b.presented_zout_ohms, b.presented_zout_error_pct, r.zout_ohms);
  // Uses the same tolerances as the notes above, and like them leaves out the output of the L pad;
  // a change to one must be made to the other. An error exactly at its tolerance still passes.
  p.status = miss_ratio(r, p.pad, b) <= 1.0 ? PadStatus::kOk : PadStatus::kOffTarget;
}

// The power in the input, the load and every resistor at the request's level.
void dissipation(const Request& r, PadReport& p) {
  // Reads p.network, so the network must be in place first, and appends to resistor_mw, so it may
  // run only once per pad. A level of 20 dBm is 100 mW at the input, and a load share of 0.01 then
  // leaves 1 mW in the load.
  if (!r.level_dbm) return;
  const Behaviour b = analyse(p.network, r.zin_ohms, r.zout_ohms);
  p.input_mw = std::pow(10.0, *r.level_dbm / 10.0);
  p.load_mw = p.input_mw * b.load_share;
  for (double share : b.share) p.resistor_mw.push_back(p.input_mw * share);
}

// Pairs each figure's name with the function that reads it from a pad, so that callers can walk
// the figures without knowing the struct. The table's order is the order they see.
constexpr PadField kPadFields[] = {
    {"target_loss_db", [](const PadReport& p) { return p.target_loss_db; }},
    {"power_loss_db", [](const PadReport& p) { return p.built.power_loss_db; }},
    {"voltage_loss_db", [](const PadReport& p) { return p.built.voltage_loss_db; }},
    {"current_loss_db", [](const PadReport& p) { return p.built.current_loss_db; }},
    {"loss_error_db", [](const PadReport& p) { return p.built.loss_error_db; }},
    {"presented_zin_ohms", [](const PadReport& p) { return p.built.presented_zin_ohms; }},
    {"presented_zin_error_pct", [](const PadReport& p) { return p.built.presented_zin_error_pct; }},
    {"presented_zout_ohms", [](const PadReport& p) { return p.built.presented_zout_ohms; }},
    {"presented_zout_error_pct",
     [](const PadReport& p) { return p.built.presented_zout_error_pct; }},
};

}  // namespace

// The inverse of typed_loss_of(). From 600 to 150 ohms a voltage loss of 20 dB is a power loss of
// 20 - 6.02 = 13.98 dB, while a current loss of 20 dB is one of 26.02 dB.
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

// Undoes power_loss_of() case by case, so the two switches must change together: 13.98 dB of power
// from 600 to 150 ohms is typed as 20 dB of voltage or 7.96 dB of current.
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

// The status is the index into the names, so their order must follow the enumerators of PadStatus,
// and a new enumerator needs a name here.
const char* status_name(PadStatus status) {
  constexpr const char* kNames[] = {"ok", "off_target", "shorted", "no_pad", "not_buildable"};
  return kNames[static_cast<std::size_t>(status)];
}

// The span views a table of static lifetime, so callers may keep it.
std::span<const PadField> pad_fields() {
  return kPadFields;
}

DesignDecision decide(const Request& request) {
  PadDesign d = design_of(request);
  const veldran::Verdict verdict = veldran::decide_design(d);
  DesignDecision decision;
  // A design the engine calls kNotShowable still counts as designable; the other verdicts besides
  // kShown do not.
  decision.designable =
      verdict == veldran::Verdict::kShown || verdict == veldran::Verdict::kNotShowable;
  // Has to follow decide_design(), which settles the minimum loss held in d.
  decision.min_loss_db = typed_min_loss(request, d);
  return decision;
}

BuiltFigures measure(const Request& r, Pad pad, const std::array<double, 3>& ohms,
                     double target_loss_db) {
  const bool equal_impedances = !(r.zout_ohms < r.zin_ohms);  // as the engine decides the U pad
  const Behaviour b = analyse(pad_network(pad, ohms, equal_impedances), r.zin_ohms, r.zout_ohms);
  BuiltFigures f;
  f.power_loss_db = 10.0 * std::log10(b.power_ratio);
  f.voltage_loss_db = 20.0 * std::log10(b.voltage_ratio);
  f.current_loss_db = 20.0 * std::log10(b.current_ratio);
  // The loss in the terms the user typed, so that it compares with the target. Twice the power
  // loss equals the voltage and current losses added, since the impedance ratio cancels between
  // them.
  switch (r.type) {
    case PadType::kPower:
      f.loss_db = f.power_loss_db;
      break;
    case PadType::kVoltage:
      f.loss_db = f.voltage_loss_db;
      break;
    case PadType::kCurrent:
      f.loss_db = f.current_loss_db;
      break;
    case PadType::kVoltCurrent:
      f.loss_db = 2.0 * f.power_loss_db;
      break;
  }
  // In dB, not per cent: positive when the pad loses more than asked.
  f.loss_error_db = f.loss_db - target_loss_db;
  f.presented_zin_ohms = b.presented_zin_ohms;
  f.presented_zin_error_pct = percent_error(b.presented_zin_ohms, r.zin_ohms);
  f.presented_zout_ohms = b.presented_zout_ohms;
  f.presented_zout_error_pct = percent_error(b.presented_zout_ohms, r.zout_ohms);
  return f;
}

double miss_ratio(const Request& r, Pad pad, const BuiltFigures& b) {
  double miss = std::fabs(b.loss_error_db) / r.loss_tolerance_db;
  miss = std::max(miss, std::fabs(b.presented_zin_error_pct) / r.z_tolerance_pct);
  if (pad != Pad::kL)
    miss = std::max(miss, std::fabs(b.presented_zout_error_pct) / r.z_tolerance_pct);
  // A NaN loss error survives both std::max calls, which return their first argument when the
  // comparison is false. As infinity it can never win in best_values() nor pass in judge().
  return std::isnan(miss) ? std::numeric_limits<double>::infinity() : miss;
}

Report make_report(const Request& request) {
  PadDesign d = design_of(request);
  // Fills in d, whose minimum loss and resistor values are read below; the verdict itself is not
  // needed here.
  veldran::decide_design(d);
  const bool equal_impedances = !(d.z2 < d.z1);

  Report rep;
  rep.request = request;
  rep.min_loss_db = typed_min_loss(request, d);
  for (std::size_t i = 0; i < kPads.size(); ++i) {
    PadReport& p = rep.pads[i];
    p.pad = kPads[i];
    p.matches_output = p.pad != Pad::kL;
    // The U pad has no loss to choose: it is measured against the minimum pad loss.
    p.target_loss_db = p.pad == Pad::kU ? rep.min_loss_db : request.loss_db;
    // kPadValues holds pointers to members of PadDesign by resistor, then by pad, so kPads must
    // keep the same pad order as its columns.
    for (std::size_t k = 0; k < 3; ++k) p.exact_ohms[k] = d.*veldran::kPadValues[k][i];
    // Handled before the buildability check and never judged: the status is fixed, the network
    // stays empty, and the figures are those of zero-ohm parts.
    if (p.pad == Pad::kU && equal_impedances) {
      p.status = PadStatus::kNoPad;
      p.standard_ohms = {0.0, 0.0, 0.0};
      p.built = measure(request, p.pad, p.standard_ohms, p.target_loss_db);
      p.notes.push_back("between equal impedances there is no U pad, only a straight connection");
      dissipation(request, p);
      p.spread = spread_of(request, p);
      continue;
    }
    p.notes = unbuildable_values(p);
    // The notes double as the test: any reason found means the pad cannot be built.
    if (!p.notes.empty()) {
      p.status = PadStatus::kNotBuildable;
      p.standard_ohms = {kNaN, kNaN, kNaN};
      // One NaN for each member of BuiltFigures; a member added there needs another here, or it
      // would hold its default in a pad that has no figures.
      p.built = BuiltFigures{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
      if (request.level_dbm) {
        // The level alone fixes the input power, so it is known even without a pad; the load's is
        // not.
        p.input_mw = std::pow(10.0, *request.level_dbm / 10.0);
        p.load_mw = kNaN;
      }
      continue;
    }
    if (request.pick == Pick::kBest) {
      p.standard_ohms = best_values(request, p);
    } else {
      for (std::size_t k = 0; k < 3; ++k) p.standard_ohms[k] = rounded(request, p.exact_ohms[k]);
    }
    // judge() and dissipation() read the network and judge() the built figures, so both are set
    // before those calls.
    p.network = pad_network(p.pad, p.standard_ohms, equal_impedances);
    p.built = measure(request, p.pad, p.standard_ohms, p.target_loss_db);
    judge(request, p);
    dissipation(request, p);
    p.spread = spread_of(request, p);
  }
  return rep;
}

}  // namespace padcalc
