#include "padcalc/report.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"

namespace padcalc {

namespace {

using veldran::PadDesign;

// The dissipation columns of csv and text: every resistor name a network can hold.
constexpr const char* kResistorNames[] = {"R1", "R1b", "R2", "R2b", "R3", "R3b"};

// (actual - target) in per cent of target; 0 when both are 0.
double percent_error(double actual, double target) {
  if (target == 0.0) return actual == 0.0 ? 0.0 : std::copysign(INFINITY, actual);
  return (actual - target) / target * 100.0;
}

// Whether position 1 to 3 of the pad is a resistor at all.
bool is_resistor(const PadReport& p, int position) {
  if (p.no_pad) return false;
  return !(p.pad == Pad::kL && position == 3);
}

// The network index of the resistor with this name, or -1.
int find_resistor(const PadReport& p, const char* name) {
  for (std::size_t k = 0; k < p.network.size(); ++k)
    if (std::string_view(p.network[k].name) == name) return static_cast<int>(k);
  return -1;
}

void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// printf into the end of a string.
void append_format(std::string& out, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out += text;
}

const char* type_name(const Request& r) {
  return r.db == 10.0 ? "power" : "voltage";
}

// ---- text

void text_resistors(const Report& rep, std::string& out) {
  const std::string series = series_table(rep.request.series).name;
  out += "Resistor values, ohms\n";
  append_format(out, "%-4s %12s %12s %12s   %9s %9s %9s\n", "Pad", "exact R1", "exact R2",
                "exact R3", (series + " R1").c_str(), (series + " R2").c_str(),
                (series + " R3").c_str());
  for (const PadReport& p : rep.pads) {
    append_format(out, "%-4s", pad_name(p.pad));
    for (int k = 0; k < 3; ++k) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.4f", p.exact[k]);
      append_format(out, " %12s", is_resistor(p, k + 1) ? cell : "-");
    }
    out += "  ";
    for (int k = 0; k < 3; ++k)
      append_format(out, " %9s", is_resistor(p, k + 1) ? plain_number(p.standard[k]).c_str() : "-");
    out += "\n";
  }
}

void text_behaviour(const Report& rep, std::string& out) {
  append_format(out, "\nBuilt from the standard values, fed from %s ohms, loaded by %s ohms\n",
                plain_number(rep.request.z_in).c_str(), plain_number(rep.request.z_out).c_str());
  append_format(out, "%-4s %8s %8s %8s %11s %8s %11s %8s\n", "Pad", "target", "loss", "error",
                "Z(in)", "error", "Z(out)", "error");
  append_format(out, "%-4s %8s %8s %8s %11s %8s %11s %8s\n", "", "dB", "dB", "%", "ohms", "%",
                "ohms", "%");
  for (const PadReport& p : rep.pads) {
    append_format(out, "%-4s %8.3f", pad_name(p.pad), p.target_loss);
    if (p.shorted) {
      append_format(out, " %8s %8s", "short", "-");
    } else {
      append_format(out, " %8.3f %+8.3f", p.loss, p.loss_error);
    }
    append_format(out, " %11.3f %+8.3f %11.3f %+8.3f\n", p.z_in, p.z_in_error, p.z_out,
                  p.z_out_error);
  }
}

// A power for the text table: "n/a" where the input is a short and takes no finite power.
std::string text_mw(double mw) {
  if (std::isnan(mw)) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", mw);
  return text;
}

void text_dissipation(const Report& rep, std::string& out) {
  const double level = rep.request.level_dbm;
  append_format(out, "\nPower at %s dBm into the input (%s mW), mW\n", plain_number(level).c_str(),
                plain_number(std::pow(10.0, level / 10.0)).c_str());
  append_format(out, "%-4s %9s %9s", "Pad", "input", "load");
  for (const char* name : kResistorNames) append_format(out, " %8s", name);
  out += "\n";
  for (const PadReport& p : rep.pads) {
    append_format(out, "%-4s %9.4g %9s", pad_name(p.pad), p.input_mw, text_mw(p.load_mw).c_str());
    for (const char* name : kResistorNames) {
      const int k = find_resistor(p, name);
      append_format(out, " %8s", k < 0 ? "-" : text_mw(p.resistor_mw[k]).c_str());
    }
    out += "\n";
  }
}

void text_notes(const Report& rep, std::string& out) {
  out += "\n- : no resistor (the L pad has no R3).\n";
  out += "U is the pad of least loss between the two impedances: its target is the minimum.\n";
  const char* series = series_table(rep.request.series).name;
  for (const PadReport& p : rep.pads) {
    if (p.no_pad) {
      out += "U: between equal impedances there is no U pad, only a straight connection.\n";
      continue;
    }
    if (p.z_in == 0.0)
      append_format(out, "%s: the input is a short: no level can be fed into it.\n",
                    pad_name(p.pad));
    for (const Resistor& r : p.network) {
      // A split arm's twin in the lower line says nothing new.
      if (r.ohms != 0.0 || std::string_view(r.name).ends_with('b')) continue;
      if (r.shunt) {
        append_format(out, "%s: %s rounds to 0 ohms in %s, a short across the line.\n",
                      pad_name(p.pad), r.name, series);
      } else {
        append_format(out, "%s: %s rounds to 0 ohms in %s, a wire.\n", pad_name(p.pad), r.name,
                      series);
      }
    }
  }
  if (rep.request.has_level)
    out += "R1b, R2b, R3b: the twin in the lower line of a series arm split between the lines.\n";
}

// ---- csv and json

// A number for json: null where it has no decimal form.
std::string json_number(double v) {
  return std::isfinite(v) ? plain_number(v) : "null";
}

std::string json_triple(const std::array<double, 3>& v) {
  return "[" + plain_number(v[0]) + ", " + plain_number(v[1]) + ", " + plain_number(v[2]) + "]";
}

const char* status_name(const PadReport& p) {
  if (p.no_pad) return "no_pad";
  return p.shorted ? "shorted" : "ok";
}

}  // namespace

std::string plain_number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (v == 0.0) v = 0.0;  // no "-0"
  char text[400];         // a fixed-notation double is never longer
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

Report make_report(const Request& request) {
  PadDesign d;
  d.z1 = request.z_in;
  d.z2 = request.z_out;
  d.loss = request.loss;
  d.db = request.db;
  veldran::min_pad_loss(d);
  veldran::exact_pads(d);
  const bool equal_impedances = !(d.z2 < d.z1);  // as the engine decides the U pad

  Report rep;
  rep.request = request;
  rep.min_loss = d.lmin;
  for (std::size_t i = 0; i < kPads.size(); ++i) {
    PadReport& p = rep.pads[i];
    p.pad = kPads[i];
    for (int k = 0; k < 3; ++k) {
      p.exact[k] = d.*veldran::kPadValues[k][i];
      p.standard[k] = standard_value(p.exact[k], request.series);
    }
    p.no_pad = p.pad == Pad::kU && equal_impedances;
    p.network = pad_network(p.pad, p.standard, equal_impedances);
    const Behaviour b = analyse(p.network, request.z_in, request.z_out);
    p.shorted = b.shorted;
    p.target_loss = p.pad == Pad::kU ? d.lmin : request.loss;
    p.loss = request.db * std::log10(b.power_ratio);
    p.loss_error = percent_error(p.loss, p.target_loss);
    p.z_in = b.z_in;
    p.z_in_error = percent_error(b.z_in, request.z_in);
    p.z_out = b.z_out;
    p.z_out_error = percent_error(b.z_out, request.z_out);
    if (request.has_level) {
      p.input_mw = std::pow(10.0, request.level_dbm / 10.0);
      p.load_mw = p.input_mw * b.load_share;
      for (double share : b.share) p.resistor_mw.push_back(p.input_mw * share);
    }
  }
  return rep;
}

std::string format_text(const Report& rep) {
  const Request& q = rep.request;
  std::string out;
  append_format(out, "Z(in) %s ohms, Z(out) %s ohms, loss %s dB, %s pad, series %s\n",
                plain_number(q.z_in).c_str(), plain_number(q.z_out).c_str(),
                plain_number(q.loss).c_str(), q.db == 10.0 ? "power/dBm" : "voltage/current",
                series_table(q.series).name);
  append_format(out, "Minimum pad loss: %.2f dB\n\n", rep.min_loss);
  text_resistors(rep, out);
  text_behaviour(rep, out);
  if (q.has_level) text_dissipation(rep, out);
  text_notes(rep, out);
  return out;
}

std::string format_csv(const Report& rep) {
  std::string out =
      "pad,min_loss_db,r1_exact,r2_exact,r3_exact,r1_std,r2_std,r3_std,status,target_loss_db,"
      "loss_db,loss_error_pct,zin_ohms,zin_error_pct,zout_ohms,zout_error_pct";
  if (rep.request.has_level) {
    out += ",input_mw,load_mw";
    for (const char* name : kResistorNames) {
      out += ",";
      for (const char* c = name; *c != '\0'; ++c)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      out += "_mw";
    }
  }
  out += "\n";
  for (const PadReport& p : rep.pads) {
    out += pad_name(p.pad);
    out += "," + plain_number(rep.min_loss);
    for (double v : p.exact) out += "," + plain_number(v);
    for (double v : p.standard) out += "," + plain_number(v);
    out += ",";
    out += status_name(p);
    for (double v :
         {p.target_loss, p.loss, p.loss_error, p.z_in, p.z_in_error, p.z_out, p.z_out_error})
      out += "," + plain_number(v);
    if (rep.request.has_level) {
      out += "," + plain_number(p.input_mw) + "," + plain_number(p.load_mw);
      for (const char* name : kResistorNames) {
        const int k = find_resistor(p, name);
        out += ",";
        if (k >= 0) out += plain_number(p.resistor_mw[k]);
      }
    }
    out += "\n";
  }
  return out;
}

std::string format_json(const Report& rep) {
  const Request& q = rep.request;
  std::string out = "{\n";
  out += "  \"zin\": " + plain_number(q.z_in) + ",\n";
  out += "  \"zout\": " + plain_number(q.z_out) + ",\n";
  out += "  \"loss_db\": " + plain_number(q.loss) + ",\n";
  out += std::string("  \"type\": \"") + type_name(q) + "\",\n";
  out += std::string("  \"series\": \"") + series_table(q.series).name + "\",\n";
  if (q.has_level) out += "  \"level_dbm\": " + plain_number(q.level_dbm) + ",\n";
  out += "  \"min_loss_db\": " + plain_number(rep.min_loss) + ",\n";
  out += "  \"pads\": [\n";
  for (std::size_t i = 0; i < rep.pads.size(); ++i) {
    const PadReport& p = rep.pads[i];
    out += std::string("    {\"pad\": \"") + pad_name(p.pad) + "\"";
    out += ", \"exact\": " + json_triple(p.exact);
    out += ", \"standard\": " + json_triple(p.standard);
    out += std::string(", \"status\": \"") + status_name(p) + "\"";
    out += ", \"target_loss_db\": " + json_number(p.target_loss);
    out += ", \"loss_db\": " + json_number(p.loss);
    out += ", \"loss_error_pct\": " + json_number(p.loss_error);
    out += ", \"zin_ohms\": " + json_number(p.z_in);
    out += ", \"zin_error_pct\": " + json_number(p.z_in_error);
    out += ", \"zout_ohms\": " + json_number(p.z_out);
    out += ", \"zout_error_pct\": " + json_number(p.z_out_error);
    if (q.has_level) {
      out += ", \"input_mw\": " + json_number(p.input_mw);
      out += ", \"load_mw\": " + json_number(p.load_mw);
      out += ", \"resistor_mw\": {";
      for (std::size_t k = 0; k < p.network.size(); ++k) {
        if (k > 0) out += ", ";
        out += std::string("\"") + p.network[k].name + "\": " + json_number(p.resistor_mw[k]);
      }
      out += "}";
    }
    out += i + 1 < rep.pads.size() ? "},\n" : "}\n";
  }
  out += "  ]\n}\n";
  return out;
}

std::string format_report(const Report& report) {
  switch (report.request.format) {
    case Format::kCsv:
      return format_csv(report);
    case Format::kJson:
      return format_json(report);
    case Format::kText:
      break;
  }
  return format_text(report);
}

}  // namespace padcalc
