// The text form of a report: tables for a terminal, the notes, the handbook table of a sweep.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stock.h"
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

// A number's text without the sign of a zero: a value that rounds to 0 reads "0.000", or
// "+0.000" where its sign is shown, never "-0.000".
std::string without_negative_zero(std::string text) {
  if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos)
    text.erase(0, 1);
  return text;
}

// The same where the sign is shown: a zero keeps its "+", which "-0.000" becomes.
std::string signed_zero(std::string text) {
  if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos) text[0] = '+';
  return text;
}

// A number for a table: "n/a" where there is none (a pad not built, a short at the input).
std::string cell(Style style, double v) {
  if (std::isnan(v)) return "n/a";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  switch (style) {
    case Style::kSigned:
      return signed_zero(format("%+.3f", v));
    case Style::kShort:
      return without_negative_zero(format("%.3g", v));
    case Style::kExact:
      return exact_text(v);
    case Style::kVswr:
      return v < 1.0e4 ? format("%.3f", v) : format("%.3e", v);
    case Style::kWave:
      return signed_zero(format("%+.6f", v));
    case Style::kFixed:
      break;
  }
  return without_negative_zero(format("%.3f", v));
}

// A standard value for a table: "-" where the pad has no such resistor, "n/a" where the pad is
// not built.
std::string standard_cell(const PadReport& p, std::size_t position) {
  if (!has_resistor(p, position)) return "-";
  const double v = p.standard_ohms[position];
  return std::isnan(v) ? "n/a" : plain_number(v);
}

std::string exact_value_cell(const PadReport& p, std::size_t position) {
  if (!has_resistor(p, position)) return "-";
  return cell(Style::kExact, p.exact_ohms[position]);
}

// The bridged pads' R1 to R4, exact and standard, a row each.
std::string bridged_resistors(const Report& rep, bool any_ladder) {
  const std::string series(standard_values_name(rep.request));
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
  const std::string series(standard_values_name(rep.request));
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

// A frequency with its unit: "10 MHz", "1.259 GHz" (four significant digits); with down,
// rounded down, never above the frequency (the top of a usable range).
std::string hertz_text(double hz, bool down = false) {
  constexpr struct {
    double scale;
    const char* unit;
  } kUnits[] = {{1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}, {1.0, "Hz"}};
  for (const auto& u : kUnits) {
    if (hz < u.scale && u.scale > 1.0) continue;
    double v = hz / u.scale;
    if (down && v > 0.0) {
      const double step = std::pow(10.0, std::floor(std::log10(v)) - 3.0);
      v = std::floor(v / step * (1.0 + 1e-15)) * step;  // 2.5118864 GHz: 2.511 GHz
    }
    return format("%.4g %s", v, u.unit);
  }
  return format("%.4g Hz", hz);
}

// A wave as "+0.0172+0.0003j"; "n/a" where there is none.
std::string wave_cell(std::complex<double> s) {
  if (std::isnan(s.real()) || std::isnan(s.imag())) return "n/a";
  return signed_zero(format("%+.4f", s.real())) + signed_zero(format("%+.4f", s.imag())) + "j";
}

// A pad of real parts: how far up it is usable, then its figures and its waves at each
// frequency, in two tables; "not built" for a pad without figures.
std::string rf_points_text(Pad pad, const std::vector<RfPoint>& points,
                           const std::optional<double>& usable_hz) {
  if (points.empty()) return "\n" + std::string(pad_name(pad)) + ": not built\n";
  std::string out = "\n" + std::string(pad_name(pad)) + ": " +
                    (usable_hz ? "usable to " + hertz_text(*usable_hz, true)
                               : "not usable at the lowest frequency, " +
                                     hertz_text(points.front().frequency_hz)) +
                    "\n";
  TextTable figures, waves;
  figures.add({"f", "RL in", "RL out", "VSWR in", "VSWR out", "IL"});
  figures.add({"", "dB", "dB", "", "", "dB"});
  waves.add({"f", "S11", "S21", "S22"});
  for (const RfPoint& r : points) {
    const std::string f = hertz_text(r.frequency_hz);
    figures.add({f, cell(Style::kFixed, r.return_loss_in_db),
                 cell(Style::kFixed, r.return_loss_out_db), cell(Style::kVswr, r.vswr_in),
                 cell(Style::kVswr, r.vswr_out), cell(Style::kFixed, r.insertion_loss_db)});
    waves.add({f, wave_cell(r.s.s11), wave_cell(r.s.s21), wave_cell(r.s.s22)});
  }
  return out + figures.text() + "\n" + waves.text();
}

// With parasitics: each built pad's figures at every frequency, in two tables, and how far up
// it is usable.
std::string real_parts(const Report& rep) {
  const Request& q = rep.request;
  std::string out =
      "\n" +
      wrapped("Pads of real parts: every resistor in series with " +
              plain_number(q.parasitics->inductance_nh) + " nH, " +
              plain_number(q.parasitics->capacitance_pf) +
              " pF across both (a 0-ohm part a wire). Usable up to the highest frequency "
              "to which, from the lowest, each matched port's return loss stays at or "
              "above " +
              plain_number(q.min_return_loss_db) + " dB and the insertion loss (IL) within " +
              plain_number(q.flatness_db) + " dB of its value at the lowest frequency. S12 = S21.");
  for (const PadReport& p : rep.pads) out += rf_points_text(p.pad, p.rf_points, p.usable_to_hz);
  return out;
}

// "10 dBm into the input (10 mW)".
std::string level_text(double level_dbm) {
  return plain_number(level_dbm) + " dBm into the input (" +
         plain_number(std::pow(10.0, level_dbm / 10.0)) + " mW)";
}

// How a rating is chosen: "W, running at most at 1/2 of it at 25 C (derated from 70 C to none
// at 155 C)", and with a stock ", or its stock rating".
std::string rating_rule_text(const Request& q) {
  const RatingRule& rule = q.rating;
  return "W, running at most at 1/" + plain_number(rule.margin) + " of it at " +
         plain_number(rule.ambient_c) + " C (derated from " + plain_number(rule.derate_from_c) +
         " C to none at " + plain_number(rule.derate_to_c) + " C)" +
         (q.stock ? ", or its stock rating" : "");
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
    // Beneath the powers, the rating each resistor needs.
    std::vector<std::string> rating_row = {""};
    if (!is_bridge) rating_row.push_back("rating");
    rating_row.push_back(is_bridge ? "rating W" : "W");
    for (std::size_t c = is_bridge ? 2 : 3; c < (is_bridge ? bridged_head : head).size(); ++c) {
      const std::string& name = (is_bridge ? bridged_head : head)[c];
      std::string text = "-", rating = "-";
      for (std::size_t k = 0; k < parts.size(); ++k)
        if (parts[k].name == name) {
          text = built ? cell(Style::kShort, p.resistor_mw[k]) : "n/a";
          rating = built && k < p.resistor_rating_w.size()
                       ? cell(Style::kShort, p.resistor_rating_w[k])
                       : "n/a";
        }
      row.push_back(text);
      rating_row.push_back(rating);
    }
    (is_bridge ? bridged : t).add(row);
    (is_bridge ? bridged : t).add(rating_row);
  }
  return "\n" +
         wrapped("Power at " + level_text(level) +
                 ", mW; beneath, the rating each resistor needs, " +
                 rating_rule_text(rep.request)) +
         (any ? t.text() : std::string()) + (any && any_bridged ? "\n" : "") +
         (any_bridged ? bridged.text() : std::string());
}

std::string notes(const Report& rep) {
  const Request& q = rep.request;
  std::string out = "\n- : no resistor (the L pad has no R3). n/a: the pad is not built.\n";
  if (wants_pad(q, Pad::kRSeries) || wants_pad(q, Pad::kRShunt))
    out += wrapped(
        "RSERIES, RSHUNT: one resistor along the line or across it, matched at neither side: "
        "their status is judged on the loss alone, the impedances they present shown as they "
        "are.");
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
  return without_negative_zero(format("%.*f", decimals, v));
}

// An impedance for the spread table: one decimal below 1000 ohms, none above, four
// significant digits from a megohm up.
std::string impedance_cell(double ohms) {
  if (std::isfinite(ohms) && std::fabs(ohms) >= 1.0e6) return format("%.4g", ohms);
  return spread_number(ohms, std::fabs(ohms) < 1000.0 ? 1 : 0);
}

// A bound of the spread table rounded outward, the lower one down and the upper one up, so
// that the range it prints holds every value the parts give: text of v by print (its text
// for a value), moved by one step of its last digit (step_of(v)) where it lies inside.
std::string outward_text(double v, bool upper, const auto& print, const auto& step_of) {
  std::string text = print(v);
  if (!std::isfinite(v)) return text;
  const double shown = std::strtod(text.c_str(), nullptr);
  if (upper ? shown < v : shown > v) text = print(shown + (upper ? step_of(v) : -step_of(v)));
  return text;
}

std::string bound_number(double v, int decimals, bool upper) {
  return outward_text(
      v, upper, [&](double x) { return spread_number(x, decimals); },
      [&](double) { return std::pow(10.0, -decimals); });
}

std::string impedance_bound(double ohms, bool upper) {
  return outward_text(ohms, upper, impedance_cell, [](double x) {
    const double size = std::fabs(x);
    if (size >= 1.0e6) return std::pow(10.0, std::floor(std::log10(size)) - 3.0);
    return size < 1000.0 ? 0.1 : 1.0;
  });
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
           range_cell(spread_number(b.loss_db, 2) + " dB", bound_number(loss.min, 2, false),
                      bound_number(loss.max, 2, true)),
           range_cell(impedance_cell(b.presented_zin_ohms),
                      impedance_bound(s.presented_zin_ohms.min, false),
                      impedance_bound(s.presented_zin_ohms.max, true)),
           range_cell(impedance_cell(b.presented_zout_ohms),
                      impedance_bound(s.presented_zout_ohms.min, false),
                      impedance_bound(s.presented_zout_ohms.max, true))});
  }
  return "\n" +
         wrapped("Spread of the built pads with every resistor anywhere within +-" +
                 plain_number(*q.tolerance_pct) + " % of its value" +
                 (q.stock ? " (or its stock row's tolerance, where it gives one)" : "") +
                 ": no values in that range give a figure outside it (the "
                 "status concerns the values themselves)") +
         t.text();
}

// A per cent figure for the pairs' tables.
std::string pct_cell(double v) {
  if (std::isnan(v)) return "n/a";
  return signed_zero(format("%+.4f", v));
}

// Whether the pairs' tables show the pad: it has pairs, its exact values built.
bool has_pairs(const PadReport& p) {
  return !p.pairs.empty() && !std::isnan(p.worst_pair_error_pct);
}

// With parasitics: the pads built from the pairs of real parts, as the pads of single parts.
std::string pairs_of_real_parts(const Report& rep) {
  std::string out = "\n" + wrapped(
                               "Pads built from the pairs, of real parts: each part of a pair "
                               "a resistor of its own with the parasitics, the two in series or in "
                               "parallel; usable as the pads of single parts are.");
  for (const PadReport& p : rep.pads)
    if (has_pairs(p)) out += rf_points_text(p.pad, p.combined_rf_points, p.combined_usable_to_hz);
  return out;
}

// With a level: the power in the two parts of each pair of the pads built from the pairs and
// the rating each needs, a row for each part of a pad whose value has a pair (R1 to R4b).
std::string pairs_power(const Report& rep) {
  TextTable t;
  t.add({"Pad", "", "pair", "first", "second", "first", "second"});
  t.add({"", "", "ohms", "mW", "mW", "W", "W"});
  bool any = false;
  for (const PadReport& p : rep.pads) {
    if (!has_pairs(p)) continue;
    bool first_row = true;
    const auto add_part = [&](std::string_view name) {
      for (const PairPartsPower& power : p.pair_power) {
        if (power.part != name) continue;
        std::string part = power.part;
        part.resize(3, ' ');  // R1 and R1b aligned on the left
        t.add({first_row ? pad_name(p.pad) : "", part, pair_text(p.pairs[power.value]),
               cell(Style::kShort, power.mw[0]), cell(Style::kShort, power.mw[1]),
               cell(Style::kShort, power.rating_w[0]), cell(Style::kShort, power.rating_w[1])});
        first_row = false;
        any = true;
      }
    };
    for (const char* name : kResistorNames) add_part(name);
    for (const char* name : kBridgeNames) add_part(name);
  }
  if (!any) return {};
  return "\n" +
         wrapped("Power in the parts of the pads built from the pairs at " +
                 level_text(*rep.request.level_dbm) +
                 ", mW, the first and the second part of each pair as written; beside, the "
                 "rating each part needs, " +
                 rating_rule_text(rep.request)) +
         t.text();
}

// Each resistor's pair and the pads built from the pairs.
std::string pairs(const Report& rep) {
  const std::string series(standard_values_name(rep.request));
  TextTable t;
  t.add({"Pad", "", "exact", "pair", "value", "error"});
  t.add({"", "", "ohms", "ohms", "ohms", "%"});
  TextTable built;
  built.add({"Pad", "power", "voltage", "current", "error", "Z(in)", "error", "Z(out)", "error"});
  built.add({"", "dB", "dB", "dB", "dB", "ohms", "%", "ohms", "%"});
  for (const PadReport& p : rep.pads) {
    if (!has_pairs(p)) continue;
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
         format("Worst pair error: %.4f %%\n", rep.worst_pair_error_pct) +
         (rep.request.level_dbm ? pairs_power(rep) : std::string()) +
         (rep.request.parasitics ? pairs_of_real_parts(rep) : std::string());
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
      values_heading(q.series, q.stock.get()) + ", " +
      (q.rounding == Rounding::kVeldran ? "rounded by the interactive program's E24 rule"
       : q.stock                        ? "rounded to the nearest value on hand"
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
  if (q.parasitics) out += real_parts(rep);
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
  const std::string series(standard_values_name(q));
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
