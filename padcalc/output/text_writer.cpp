// The text form of a report: tables for a terminal, the notes, the handbook table of a sweep.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/core/tolerance.h"
#include "padcalc/output/fields.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

constexpr std::size_t kWidth = 80;

// Words of text in lines of at most kWidth columns; lines after the first indented by two.
std::string wrapped(std::string_view text) {
  std::string out;
  std::string line;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == text.npos ? std::string_view() : text.substr(blank + 1);
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = "  ";
    } else if (!line.empty() && line != "  ") {
      line += ' ';
    }
    line += word;
  }
  return out + line + "\n";
}

// A table whose first column is left-aligned and the others right-aligned, each as wide as
// its widest cell, one blank apart: aligned whatever the values.
class TextTable {
 public:
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  std::string text() const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
      widths.resize(std::max(widths.size(), row.size()), 0);
      for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::string out;
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        const std::string pad(widths[c] - row[c].size(), ' ');
        line += c == 0 ? row[c] + pad : " " + pad + row[c];
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

// How a table shows its numbers.
enum class Style {
  kFixed,   // three decimals: losses, impedances
  kSigned,  // three decimals with their sign: errors
  kShort,   // three significant digits: powers, at most 8 wide
  kExact,   // an exact value in fixed notation: see exact_text
  kVswr,    // three decimals, in exponent form from 10000 on (at most 9 wide)
  kWave,    // six decimals with their sign: S-parameters
};

// An exact value with its significant digits and no exponent: four decimals, fewer from ten
// Mohms up so that a value below 10^11 stays within 12 columns (the digits before the point
// all kept), and below 0.001 as many as show its first two significant digits (0.000025,
// never 0.0000, which would read as a wire).
std::string exact_text(double v) {
  const double size = std::fabs(v);
  if (size != 0.0 && size < 1.0e-3)
    return format("%.*f", 1 - static_cast<int>(std::floor(std::log10(size))), v);
  std::string text = format("%.4f", v);
  const std::size_t digits = text.find('.') - (v < 0.0 ? 1 : 0);  // before the point
  if (digits > 7) text = format("%.*f", digits >= 11 ? 0 : static_cast<int>(11 - digits), v);
  return text;
}

// A number for a table: "n/a" where there is none (a pad not built, a short at the input).
std::string cell(Style style, double v) {
  if (std::isnan(v)) return "n/a";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  switch (style) {
    case Style::kSigned:
      return format("%+.3f", v);
    case Style::kShort:
      return format("%.3g", v);
    case Style::kExact:
      return exact_text(v);
    case Style::kVswr:
      return v < 1.0e4 ? format("%.3f", v) : format("%.3e", v);
    case Style::kWave:
      return format("%+.6f", v);
    case Style::kFixed:
      break;
  }
  return format("%.3f", v);
}

// A standard value for a table: "-" where the pad has no such resistor, "n/a" where the pad is
// not built.
std::string standard_cell(const PadReport& p, std::size_t position) {
  if (!has_resistor(p, position)) return "-";
  const double v = values_of(p, false).ohms[position];
  return std::isnan(v) ? "n/a" : plain_number(v);
}

std::string exact_value_cell(const PadReport& p, std::size_t position) {
  if (!has_resistor(p, position)) return "-";
  return cell(Style::kExact, values_of(p, true).ohms[position]);
}

// The bridged pads' R1 to R4, exact and standard, a row each.
std::string bridged_resistors(const Report& rep, bool any_ladder) {
  const std::string series = series_table(rep.request.series).name;
  TextTable t;
  t.add({"Pad", "values", "R1", "R2", "R3", "R4"});
  bool any = false;
  for (const PadReport& p : rep.pads) {
    if (!is_bridged(p.pad)) continue;
    any = true;
    std::vector<std::string> exact = {pad_name(p.pad), "exact"};
    std::vector<std::string> standard = {"", series};
    for (std::size_t k = 0; k < 4; ++k) {
      exact.push_back(exact_value_cell(p, k));
      standard.push_back(standard_cell(p, k));
    }
    t.add(exact);
    t.add(standard);
  }
  if (!any) return {};
  return std::string(any_ladder ? "\n" : "") +
         wrapped(
             "Bridged pads, ohms: R1 the input arm, R2 the output arm, R3 the shunt, R4 the "
             "bridge from input to output (BH: each of R1, R2, R4 in both lines)") +
         t.text();
}

std::string resistors(const Report& rep) {
  const std::string series = series_table(rep.request.series).name;
  TextTable t;
  t.add({"Pad", "exact R1", "exact R2", "exact R3", "", series + " R1", series + " R2",
         series + " R3"});
  bool any = false;
  for (const PadReport& p : rep.pads) {
    if (is_bridged(p.pad)) continue;
    any = true;
    std::vector<std::string> row = {pad_name(p.pad)};
    for (std::size_t k = 0; k < 3; ++k) row.push_back(exact_value_cell(p, k));
    row.push_back("");
    for (std::size_t k = 0; k < 3; ++k) row.push_back(standard_cell(p, k));
    t.add(row);
  }
  return (any ? "Resistor values, ohms\n" + t.text() : std::string()) + bridged_resistors(rep, any);
}

std::string losses(const Report& rep) {
  TextTable t;
  t.add({"Pad", "target", "power", "voltage", "current", "error", "status"});
  t.add({"", "dB", "dB", "dB", "dB", "dB", ""});
  for (const PadReport& p : rep.pads) {
    const Figures& b = p.built;
    t.add({pad_name(p.pad), cell(Style::kFixed, p.target_loss_db),
           cell(Style::kFixed, b.power_loss_db), cell(Style::kFixed, b.voltage_loss_db),
           cell(Style::kFixed, b.current_loss_db), cell(Style::kSigned, b.loss_error_db),
           std::string(status_name(p.status))});
  }
  return "\nLosses of the pads built from the standard values, between Z(in) and Z(out)\n" +
         t.text();
}

std::string impedances(const Report& rep) {
  TextTable t;
  t.add({"Pad", "Z(in)", "error", "Z(out)", "error"});
  t.add({"", "ohms", "%", "ohms", "%"});
  for (const PadReport& p : rep.pads) {
    const Figures& b = p.built;
    t.add({pad_name(p.pad), cell(Style::kFixed, b.presented_zin_ohms),
           cell(Style::kSigned, b.presented_zin_error_pct),
           cell(Style::kFixed, b.presented_zout_ohms),
           cell(Style::kSigned, b.presented_zout_error_pct)});
  }
  return "\nImpedances they present: Z(in) with Z(out) as the load, Z(out) fed from Z(in)\n" +
         t.text();
}

std::string rf_terms(const Report& rep) {
  TextTable t;
  t.add({"Pad", "RL in", "RL out", "VSWR in", "VSWR out", "S11", "S21", "S12", "S22"});
  t.add({"", "dB", "dB"});
  for (const PadReport& p : rep.pads) {
    const RfFigures& f = p.rf;
    t.add({pad_name(p.pad), cell(Style::kFixed, f.return_loss_in_db),
           cell(Style::kFixed, f.return_loss_out_db), cell(Style::kVswr, f.vswr_in),
           cell(Style::kVswr, f.vswr_out), cell(Style::kWave, f.s.s11), cell(Style::kWave, f.s.s21),
           cell(Style::kWave, f.s.s12), cell(Style::kWave, f.s.s22)});
  }
  return "\nReturn loss (RL), VSWR, S-parameters (port 1 referenced to Z(in), 2 to Z(out))\n" +
         t.text();
}

std::string dissipation(const Report& rep) {
  const double level = *rep.request.level_dbm;
  TextTable t;
  std::vector<std::string> head = {"Pad", "input", "load"};
  for (const char* name : kResistorNames) head.emplace_back(name);
  t.add(head);
  TextTable bridged;
  std::vector<std::string> bridged_head = {"Pad", "load"};
  for (const char* name : {"R1", "R1b", "R2", "R2b", "R3", "R4", "R4b"})
    bridged_head.emplace_back(name);
  bridged.add(bridged_head);
  bool any = false, any_bridged = false;
  for (const PadReport& p : rep.pads) {
    const bool is_bridge = is_bridged(p.pad);
    any_bridged = any_bridged || is_bridge;
    any = any || !is_bridge;
    // A pad not built has its resistors, but no figures for them.
    const bool built = p.status != PadStatus::kNotBuildable;
    const std::vector<Part> parts = built ? p.netlist.parts : pad_netlist({p.pad, {}}).parts;
    std::vector<std::string> row = {pad_name(p.pad)};
    if (!is_bridge) row.push_back(cell(Style::kShort, p.input_mw));
    row.push_back(cell(Style::kShort, p.load_mw));
    for (std::size_t c = is_bridge ? 2 : 3; c < (is_bridge ? bridged_head : head).size(); ++c) {
      const std::string& name = (is_bridge ? bridged_head : head)[c];
      std::string text = "-";
      for (std::size_t k = 0; k < parts.size(); ++k)
        if (parts[k].name == name) text = built ? cell(Style::kShort, p.resistor_mw[k]) : "n/a";
      row.push_back(text);
    }
    (is_bridge ? bridged : t).add(row);
  }
  return "\n" +
         wrapped("Power at " + plain_number(level) + " dBm into the input (" +
                 plain_number(std::pow(10.0, level / 10.0)) + " mW), mW") +
         (any ? t.text() : std::string()) + (any && any_bridged ? "\n" : "") +
         (any_bridged ? bridged.text() : std::string());
}

std::string notes(const Report& rep) {
  const Request& q = rep.request;
  std::string out = "\n- : no resistor (the L pad has no R3). n/a: the pad is not built.\n";
  if (wants_pad(q, Pad::kL))
    out += wrapped(
        "L is matched at its input only: its loss is taken with Z(in) presented at its input "
        "and Z(out) as the load; its Z(out) is not a target.");
  if (wants_pad(q, Pad::kU))
    out += wrapped(
        "U is the pad of least loss between the two impedances: its target is the minimum pad "
        "loss, as a " +
        std::string(type_name(q.type)) + " loss, whatever --loss asks.");
  if (q.level_dbm)
    out += wrapped(
        "R1b, R2b, R3b: the twin in the lower line of a series arm split between the lines.");
  if (bridged_pads_possible(q.zin_ohms, q.zout_ohms)) {
    if (wants_pad(q, Pad::kBridgedT) || wants_pad(q, Pad::kBridgedH))
      out += wrapped(
          "BT, BH: the bridged-T pad and its balanced form, the bridged-H, matched between "
          "equal impedances; their figures come from a nodal solution of the whole circuit.");
  } else if (q.pad_mask == 0) {
    out += "BT, BH: the bridged pads exist between equal impedances only.\n";
  }
  for (const PadReport& p : rep.pads)
    for (const Note& note : p.notes)
      out += wrapped(std::string(pad_name(p.pad)) + ": " + note_text(q, note) + ".");
  return out;
}

// A number of the spread table with the given decimals: "n/a" or "inf" where it has none.
std::string spread_number(double v, int decimals) {
  if (std::isnan(v)) return "n/a";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return format("%.*f", decimals, v);
}

// An impedance for the spread table: one decimal below 1000 ohms, none above, four
// significant digits from a megohm up.
std::string impedance_cell(double ohms) {
  if (std::isfinite(ohms) && std::fabs(ohms) >= 1.0e6) return format("%.4g", ohms);
  return spread_number(ohms, std::fabs(ohms) < 1000.0 ? 1 : 0);
}

// A figure with its range: "10.00 dB (9.79 to 10.21)".
std::string range_cell(const std::string& nominal, const std::string& min, const std::string& max) {
  return nominal + " (" + min + " to " + max + ")";
}

std::string spread(const Report& rep) {
  const Request& q = rep.request;
  TextTable t;
  t.add({"Pad", std::string(type_name(q.type)) + " loss", "Z(in), ohms", "Z(out), ohms"});
  for (const PadReport& p : rep.pads) {
    if (!p.spread) {
      t.add({pad_name(p.pad), "n/a", "n/a", "n/a"});
      continue;
    }
    const PadSpread& s = *p.spread;
    const Range loss = typed_loss_range(q, s);
    const Figures& b = p.built;
    t.add({pad_name(p.pad),
           range_cell(spread_number(b.loss_db, 2) + " dB", spread_number(loss.min, 2),
                      spread_number(loss.max, 2)),
           range_cell(impedance_cell(b.presented_zin_ohms), impedance_cell(s.zin_ohms.min),
                      impedance_cell(s.zin_ohms.max)),
           range_cell(impedance_cell(b.presented_zout_ohms), impedance_cell(s.zout_ohms.min),
                      impedance_cell(s.zout_ohms.max))});
  }
  return "\n" +
         wrapped("Spread of the built pads with every resistor anywhere within +-" +
                 plain_number(*q.tolerance_pct) +
                 " % of its value: no values in that range give a figure outside it (the "
                 "status concerns the values themselves)") +
         t.text();
}

// A per cent figure for the pairs' tables.
std::string pct_cell(double v) {
  if (std::isnan(v)) return "n/a";
  return format("%+.4f", v);
}

// Each resistor's pair and the pads built from the pairs.
std::string pairs(const Report& rep) {
  const std::string series = series_table(rep.request.series).name;
  TextTable t;
  t.add({"Pad", "", "exact", "pair", "value", "error"});
  t.add({"", "", "ohms", "ohms", "ohms", "%"});
  TextTable built;
  built.add({"Pad", "power", "voltage", "current", "error", "Z(in)", "error", "Z(out)", "error"});
  built.add({"", "dB", "dB", "dB", "dB", "ohms", "%", "ohms", "%"});
  for (const PadReport& p : rep.pads) {
    if (p.pairs.empty() || std::isnan(p.worst_pair_error_pct)) continue;
    for (std::size_t k = 0; k < p.pairs.size(); ++k) {
      if (!has_resistor(p, k)) continue;
      const ResistorPair& pair = p.pairs[k];
      t.add({k == 0 ? pad_name(p.pad) : "", "R" + std::to_string(k + 1), exact_value_cell(p, k),
             pair_text(pair), cell(Style::kExact, pair.ohms), pct_cell(pair.error_pct)});
    }
    const Figures& b = p.combined;
    built.add({pad_name(p.pad), cell(Style::kFixed, b.power_loss_db),
               cell(Style::kFixed, b.voltage_loss_db), cell(Style::kFixed, b.current_loss_db),
               cell(Style::kSigned, b.loss_error_db), cell(Style::kFixed, b.presented_zin_ohms),
               cell(Style::kSigned, b.presented_zin_error_pct),
               cell(Style::kFixed, b.presented_zout_ohms),
               cell(Style::kSigned, b.presented_zout_error_pct)});
  }
  return "\n" +
         wrapped("Pairs of " + series + " values nearest the exact values, in series (+) or " +
                 "in parallel (||)") +
         t.text() + "\n" + wrapped("Pads built from the pairs") + built.text() +
         format("Worst pair error: %.4f %%\n", rep.worst_pair_error_pct);
}

}  // namespace

std::string type_description(PadType type) {
  switch (type) {
    case PadType::kVoltage:
      return "voltage loss, 20 log10 of the voltage at the pad's input over the voltage on the "
             "load";
    case PadType::kCurrent:
      return "current loss, 20 log10 of the current into the pad over the current in the load";
    case PadType::kVoltCurrent:
      return "Volt/Current loss of the interactive program, 20 log10 of the power ratio";
    case PadType::kPower:
      break;
  }
  return "power loss, 10 log10 of the power into the pad over the power in the load";
}

std::string write_text(const Report& rep) {
  const Request& q = rep.request;
  std::string out =
      wrapped("Z(in) " + ohms_text(q.zin_ohms) + ", Z(out) " + ohms_text(q.zout_ohms) + ", loss " +
              plain_number(q.loss_db) + " dB, " + std::string(type_name(q.type)) + " pad");
  out += wrapped("The loss is the " + type_description(q.type) + ".");
  out += wrapped(
      "Series " + std::string(series_table(q.series).name) + ", " +
      (q.rounding == Rounding::kVeldran ? "rounded by the interactive program's E24 rule"
                                        : "rounded to the nearest value in every decade") +
      ", values picked: " +
      (q.pick == Pick::kBest ? "the best of each value's two neighbours" : "the rounded ones") +
      ". A pad is ok within " + plain_number(q.loss_tolerance_db) + " dB and " +
      plain_number(q.z_tolerance_pct) + " % of each matched impedance.");
  out += format("Minimum pad loss: %.2f dB\n\n", rep.min_loss_db);
  out += resistors(rep);
  out += losses(rep);
  out += impedances(rep);
  out += rf_terms(rep);
  if (q.level_dbm) out += dissipation(rep);
  if (q.combine) out += pairs(rep);
  if (q.tolerance_pct) out += spread(rep);
  out += notes(rep);
  return out;
}

// The resistors of a handbook table: R1 to R3, exact and standard; for a bridged pad, whose
// exact arms are the same at every loss, the exact shunt R3 and bridge R4 and all four
// standard values.
std::vector<std::size_t> handbook_positions(Pad pad, bool exact) {
  if (!is_bridged(pad)) return {0, 1, 2};
  if (exact) return {2, 3};
  return {0, 1, 2, 3};
}

std::string handbook_heading(const Request& q, Pad pad) {
  const std::string series = series_table(q.series).name;
  std::string out =
      "\n" + wrapped(std::string(pad_name(pad)) + " pad, Z(in) " + ohms_text(q.zin_ohms) +
                     ", Z(out) " + ohms_text(q.zout_ohms) + ", " + std::string(type_name(q.type)) +
                     " loss in dB, values in ohms");
  if (is_bridged(pad))
    out += wrapped("R1 and R2, the arms, are exactly " +
                   ohms_text(pad == Pad::kBridgedT ? q.zin_ohms : q.zin_ohms / 2.0) +
                   " at every loss; R3 is the shunt, R4 the bridge.");
  std::string line = format("%7s", "loss");
  for (std::size_t k : handbook_positions(pad, true))
    line += format(" %12s", ("exact R" + std::to_string(k + 1)).c_str());
  for (std::size_t k : handbook_positions(pad, false))
    line += format(" %9s", (series + " R" + std::to_string(k + 1)).c_str());
  return out + line + "\n";
}

std::string handbook_row(const Report& rep) {
  const PadReport& p = rep.pads.front();
  std::string out = format("%7s", plain_number(rep.request.loss_db).c_str());
  for (std::size_t k : handbook_positions(p.pad, true))
    out += format(" %12s", exact_value_cell(p, k).c_str());
  for (std::size_t k : handbook_positions(p.pad, false))
    out += format(" %9s", standard_cell(p, k).c_str());
  return out + "\n";
}

}  // namespace padcalc
