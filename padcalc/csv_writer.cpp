#include <cctype>
#include <string>
#include <string_view>

#include "padcalc/report.h"
#include "padcalc/spread.h"
#include "padcalc/strings.h"
#include "padcalc/writers.h"

namespace padcalc {

namespace {

// A text cell, quoted when it holds a comma, a quote or a line end.
std::string csv_text(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == text.npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string lower(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The notes of a pad as one cell, "; " between them.
std::string joined(const PadReport& p) {
  std::string text;
  for (const std::string& note : p.notes) text += (text.empty() ? "" : "; ") + note;
  return text;
}

// The power in the named resistor, empty where the pad has none.
std::string resistor_mw_cell(const PadReport& p, std::string_view name) {
  for (std::size_t k = 0; k < p.network.size(); ++k)
    if (p.network[k].name == name) return plain_number(p.resistor_mw[k]);
  return {};
}

}  // namespace

std::string write_csv(const Report& rep) {
  const bool level = rep.request.level_dbm.has_value();
  std::string out =
      "pad,status,min_loss_db,r1_exact_ohms,r2_exact_ohms,r3_exact_ohms,r1_std_ohms,r2_std_ohms,"
      "r3_std_ohms";
  for (const PadField& f : pad_fields()) out += std::string(",") + f.name;
  if (level) {
    out += ",input_mw,load_mw";
    for (const char* name : kResistorNames) out += "," + lower(name) + "_mw";
  }
  if (rep.request.tolerance_pct)
    for (const PadField& f : spread_fields()) out += std::string(",") + f.name;
  out += ",note\n";
  for (const PadReport& p : rep.pads) {
    out += std::string(pad_name(p.pad)) + "," + status_name(p.status) + "," +
           plain_number(rep.min_loss_db);
    for (double v : p.exact_ohms) out += "," + plain_number(v);
    for (double v : p.standard_ohms) out += "," + plain_number(v);
    for (const PadField& f : pad_fields()) out += "," + plain_number(f.value(p));
    if (level) {
      out += "," + plain_number(p.input_mw) + "," + plain_number(p.load_mw);
      for (const char* name : kResistorNames) out += "," + resistor_mw_cell(p, name);
    }
    if (rep.request.tolerance_pct)
      for (const PadField& f : spread_fields()) out += "," + plain_number(f.value(p));
    out += "," + csv_text(joined(p)) + "\n";
  }
  return out;
}

}  // namespace padcalc
