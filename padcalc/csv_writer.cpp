#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "padcalc/bridged.h"
#include "padcalc/combine.h"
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

// Cells of numbers written into a block on the stack and appended to a string in one piece:
// a csv row spends most of its time on its fifteen numbers. Nothing else may be appended to
// the string while a run is open.
class NumberRun {
 public:
  explicit NumberRun(std::string& out) : out_(out) {}
  NumberRun(const NumberRun&) = delete;
  NumberRun& operator=(const NumberRun&) = delete;
  ~NumberRun() { flush(); }

  // A comma and v; try_short as for append_number.
  void add(double v, bool try_short) {
    if (static_cast<std::size_t>(text_.end() - end_) < kNumberRoom + 1) flush();
    *end_++ = ',';
    end_ = put_number(end_, v, try_short);
  }

 private:
  void flush() {
    out_.append(text_.data(), end_);
    end_ = text_.data();
  }

  std::string& out_;
  std::array<char, 2048> text_;
  char* end_ = text_.data();
};

}  // namespace

CsvLayout csv_layout(const Report& rep) {
  CsvLayout layout;
  layout.level = rep.request.level_dbm.has_value();
  layout.combine = rep.request.combine;
  layout.spread = rep.request.tolerance_pct.has_value();
  for (const PadReport& p : rep.pads) layout.bridged = layout.bridged || is_bridged(p.pad);
  return layout;
}

std::string csv_header(const CsvLayout& layout) {
  std::string out =
      "pad,status,min_loss_db,r1_exact_ohms,r2_exact_ohms,r3_exact_ohms,r1_std_ohms,r2_std_ohms,"
      "r3_std_ohms";
  for (const PadField& f : pad_fields()) out += std::string(",") + f.name;
  if (layout.level) {
    out += ",input_mw,load_mw";
    for (const char* name : kResistorNames) out += "," + lower(name) + "_mw";
  }
  out += ",note";
  if (layout.bridged) {
    out += ",r4_exact_ohms,r4_std_ohms";
    if (layout.level)
      for (const char* name : kBridgeNames) out += "," + lower(name) + "_mw";
  }
  if (layout.combine) {
    for (const char* column : {"pair", "pair_ohms", "pair_error_pct"})
      for (int k = 1; k <= 4; ++k) out += ",r" + std::to_string(k) + "_" + column;
    out += ",worst_pair_error_pct";
    for (const PadField& f : combined_fields()) out += std::string(",") + f.name;
  }
  if (layout.spread)
    for (const PadField& f : spread_fields()) out += std::string(",") + f.name;
  return out;
}

void append_csv_rows(const Report& rep, const CsvLayout& layout, std::string_view prefix,
                     std::string& out) {
  const bool level = rep.request.level_dbm.has_value();
  const auto number = [&](double v) {
    out += ',';
    append_number(out, v);
  };
  // The power in the named resistor; empty without a level or where the pad has none.
  const auto power = [&](const PadReport& p, std::string_view name) {
    out += ',';
    if (!level) return;
    for (std::size_t k = 0; k < p.network.size() && k < p.resistor_mw.size(); ++k)
      if (p.network[k].name == name) append_number(out, p.resistor_mw[k]);
  };
  const std::string min_loss = "," + plain_number(rep.min_loss_db);  // the same on every row
  for (const PadReport& p : rep.pads) {
    out += prefix;
    out += pad_name(p.pad);
    out += ',';
    out += status_name(p.status);
    out += min_loss;
    {
      // Exact values and measured figures are seldom short decimals.
      NumberRun run(out);
      for (double v : p.exact_ohms) run.add(v, false);
      for (double v : p.standard_ohms) run.add(v, true);
      for (const PadField& f : pad_fields()) run.add(f.value(p), f.often_short);
    }
    if (layout.level) {
      if (level) {
        number(p.input_mw);
        number(p.load_mw);
      } else {
        out += ",,";
      }
      for (const char* name : kResistorNames) power(p, name);
    }
    out += ',';
    if (!p.notes.empty()) out += csv_text(joined(p));
    if (layout.bridged) {
      if (is_bridged(p.pad)) {
        number(p.r4_exact_ohms);
        number(p.r4_standard_ohms);
      } else {
        out += ",,";
      }
      if (layout.level)
        for (const char* name : kBridgeNames) power(p, name);
    }
    if (layout.combine) {
      const auto pair = [&](std::size_t k) {
        return k < p.pairs.size() ? p.pairs[k] : ResistorPair{};
      };
      for (std::size_t k = 0; k < 4; ++k) out += "," + pair_text(pair(k));
      for (std::size_t k = 0; k < 4; ++k) {
        out += ',';
        if (!pair_text(pair(k)).empty()) append_number(out, pair(k).ohms);
      }
      for (std::size_t k = 0; k < 4; ++k) {
        out += ',';
        if (!pair_text(pair(k)).empty()) append_number(out, pair(k).error_pct);
      }
      number(p.worst_pair_error_pct);
      for (const PadField& f : combined_fields()) number(f.value(p));
    }
    if (layout.spread)
      for (const PadField& f : spread_fields()) number(f.value(p));
    out += '\n';
  }
}

std::string write_csv(const Report& rep) {
  const CsvLayout layout = csv_layout(rep);
  std::string out = csv_header(layout) + "\n";
  append_csv_rows(rep, layout, {}, out);
  return out;
}

}  // namespace padcalc
