// The csv form of a report: one row per pad, and the rows of a batch or a sweep.
#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "padcalc/core/ascii.h"
#include "padcalc/core/bridged.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/report.h"
#include "padcalc/output/fields.h"
#include "padcalc/output/rf_writers.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text_block.h"

namespace padcalc {

namespace {

// A pad's rows, cell by cell, in a block of text (text_block.h).
class RowBuffer {
 public:
  explicit RowBuffer(std::string& out) : block_(out) {}

  void text(std::string_view t) { block_.put(t); }
  void text(char c) { block_.put(c); }

  // Where a number's text stands in the block, while it is not flushed.
  struct Written {
    double value = 0.0;
    std::string_view text;
    std::size_t flushes = 0;
  };

  // A comma and v; try_short as for append_number.
  Written number(double v, bool try_short = true) {
    block_.put(',');
    const std::string_view text = block_.put_number_text(v, try_short);
    return {v, text, block_.flushes()};
  }

  // The same, the text copied where v is the number written as same and still in the block
  // (the text of a number is a function of its value alone, 0 and -0 both "0").
  Written number(double v, const Written& same, bool try_short = true) {
    if (!(v == same.value && same.flushes == block_.flushes() && block_.room() > same.text.size()))
      return number(v, try_short);
    block_.put(',');
    return {v, block_.put_in_room(same.text), block_.flushes()};
  }

 private:
  TextBlock block_;
};

// Whether a cell's text must be quoted: it holds a comma, a quote or a line end. One pass over
// it, where find_first_of would search the four characters for each of its own.
bool needs_quotes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; });
}

// A cell's text, quoted where needs_quotes.
void put_cell(RowBuffer& row, std::string_view text) {
  if (!needs_quotes(text)) return row.text(text);
  row.text('"');
  std::string_view rest = text;
  for (std::size_t quote = rest.find('"'); quote != rest.npos; quote = rest.find('"')) {
    row.text(rest.substr(0, quote + 1));  // a quote is written twice
    row.text('"');
    rest.remove_prefix(quote + 1);
  }
  row.text(rest);
  row.text('"');
}

// The notes of a pad as one cell, "; " between them. A lone note of fixed words is written as
// it stands, no sentence built: the U pad between equal impedances has one on every row of a
// batch.
void put_notes(RowBuffer& row, const Request& q, const PadReport& p) {
  if (p.notes.size() == 1)
    if (const std::string_view fixed = fixed_note_text(p.notes.front().kind); !fixed.empty())
      return put_cell(row, fixed);
  std::string text = note_text(q, p.notes.front());
  for (std::size_t k = 1; k < p.notes.size(); ++k) {
    text += "; ";
    text += note_text(q, p.notes[k]);
  }
  put_cell(row, text);
}

// A figure there is none of (written "nan", as every such figure of csv).
constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// A figure at the row's frequency: its number, or a wave's real and imaginary parts; none
// without a point.
void put_rf_field(RowBuffer& row, const RfField& f, const RfPoint* point) {
  row.number(point != nullptr ? f.real(*point) : kNoFigure, false);
  if (f.imaginary != nullptr) row.number(point != nullptr ? f.imaginary(*point) : kNoFigure, false);
}

}  // namespace

CsvLayout csv_layout(const Report& rep) {
  CsvLayout layout;
  layout.level = rep.request.level_dbm.has_value();
  layout.combine = rep.request.combine;
  layout.spread = rep.request.tolerance_pct.has_value();
  layout.rf = rep.request.parasitics.has_value();
  for (const PadReport& p : rep.pads) layout.bridged = layout.bridged || is_bridged(p.pad);
  return layout;
}

std::string csv_header(const CsvLayout& layout) {
  std::string out = layout.rf ? "pad,freq_hz," : "pad,";
  out +=
      "status,min_loss_db,r1_exact_ohms,r2_exact_ohms,r3_exact_ohms,r1_std_ohms,r2_std_ohms,"
      "r3_std_ohms";
  for (const PadField& f : pad_fields()) {
    const RfField* wave = layout.rf ? rf_field(f.name) : nullptr;
    if (wave != nullptr && wave->imaginary != nullptr) {
      out += "," + std::string(f.name) + "_re," + std::string(f.name) + "_im";
    } else {
      (out += ',') += f.name;
    }
  }
  if (layout.rf) out += kRfCsvColumns;
  if (layout.level) {
    out += ",input_mw,load_mw";
    for (const char* name : kResistorNames) out += "," + lower(name) + "_mw";
    for (const char* name : kResistorNames) out += "," + lower(name) + "_rating_w";
  }
  if (layout.bridged) {
    out += ",r4_exact_ohms,r4_std_ohms";
    if (layout.level)
      for (const char* name : kBridgeNames) out += "," + lower(name) + "_mw";
    if (layout.level)
      for (const char* name : kBridgeNames) out += "," + lower(name) + "_rating_w";
  }
  if (layout.combine) {
    for (const char* column : {"pair", "pair_ohms", "pair_error_pct"})
      for (int k = 1; k <= 4; ++k) out += ",r" + std::to_string(k) + "_" + column;
    out += ",worst_pair_error_pct";
    for (const PadField& f : combined_fields()) (out += ',') += f.name;
  }
  if (layout.spread)
    for (const PadField& f : spread_fields()) (out += ',') += f.name;
  return out + ",note";
}

void append_csv_rows(const Report& rep, const CsvLayout& layout, std::string_view prefix,
                     std::string& out) {
  const bool level = rep.request.level_dbm.has_value();
  RowBuffer row(out);
  // The power in the named resistor, or its rating; empty without a level or where the pad
  // has none.
  const auto per_part = [&](const std::vector<double>& figures, const PadReport& p,
                            std::string_view name) {
    const std::vector<Part>& parts = p.netlist.parts;
    if (level)
      for (std::size_t k = 0; k < parts.size() && k < figures.size(); ++k)
        if (parts[k].name == name) {
          row.number(figures[k]);
          return;
        }
    row.text(',');
  };
  const auto power = [&](const PadReport& p, std::string_view name) {
    per_part(p.resistor_mw, p, name);
  };
  const auto rating = [&](const PadReport& p, std::string_view name) {
    per_part(p.resistor_rating_w, p, name);
  };
  // The same on every row.
  std::array<char, kNumberRoom + 1> min_loss_text;
  min_loss_text[0] = ',';
  const std::string_view min_loss(min_loss_text.data(),
                                  put_number(min_loss_text.data() + 1, rep.min_loss_db));
  // Where each of a row's figures stands, for its twin's copy: one table for every row, as
  // each row writes each of its cells before a twin reads it.
  std::array<RowBuffer::Written, kPadFieldCount> written;
  const std::span<const PadField> fields = pad_fields();
  // With parasitics a row for each frequency of the request (its figures none for a pad not
  // built), else one.
  const std::size_t frequencies =
      layout.rf && rep.request.frequencies_hz ? rep.request.frequencies_hz->size() : 1;
  // Row by row: each pad, and with parasitics each of its frequencies.
  for (std::size_t row_at = 0; row_at < rep.pads.size() * frequencies; ++row_at) {
    const PadReport& p = rep.pads[row_at / frequencies];
    const std::size_t at = row_at % frequencies;
    const RfPoint* point = layout.rf && at < p.rf_points.size() ? &p.rf_points[at] : nullptr;
    row.text(prefix);
    row.text(pad_text(p.pad));
    if (layout.rf) {
      if (rep.request.frequencies_hz) {
        row.number((*rep.request.frequencies_hz)[at]);
      } else {
        row.text(',');
      }
    }
    row.text(',');
    row.text(status_name(p.status));
    row.text(min_loss);
    // Exact values and measured figures are seldom short decimals. Between equal impedances
    // R2 is often R1, and a figure at the output the one at the input: their text is copied.
    const RowBuffer::Written r1_exact = row.number(p.exact_ohms[0], false);
    row.number(p.exact_ohms[1], r1_exact, false);
    row.number(p.exact_ohms[2], false);
    const RowBuffer::Written r1_standard = row.number(p.standard_ohms[0]);
    row.number(p.standard_ohms[1], r1_standard);
    row.number(p.standard_ohms[2]);
    for (std::size_t k = 0; k < kPadFieldCount; ++k) {
      const PadField& f = fields[k];
      if (const RfField* at_frequency = layout.rf ? rf_field(f.name) : nullptr) {
        put_rf_field(row, *at_frequency, point);
        written[k] = {};
        continue;
      }
      written[k] = f.often_as < 0
                       ? row.number(f.value(p), f.often_short)
                       : row.number(f.value(p), written[static_cast<std::size_t>(f.often_as)],
                                    f.often_short);
    }
    if (layout.rf) {
      row.number(point != nullptr ? point->insertion_loss_db : kNoFigure, false);
      row.number(p.usable_to_hz ? *p.usable_to_hz : kNoFigure);
    }
    if (layout.level) {
      if (level) {
        row.number(p.input_mw);
        row.number(p.load_mw);
      } else {
        row.text(",,");
      }
      for (const char* name : kResistorNames) power(p, name);
      for (const char* name : kResistorNames) rating(p, name);
    }
    if (layout.bridged) {
      if (is_bridged(p.pad)) {
        row.number(p.exact_ohms[3]);
        row.number(p.standard_ohms[3]);
      } else {
        row.text(",,");
      }
      if (layout.level) {
        for (const char* name : kBridgeNames) power(p, name);
        for (const char* name : kBridgeNames) rating(p, name);
      }
    }
    if (layout.combine) {
      const auto pair = [&](std::size_t k) {
        return k < p.pairs.size() ? p.pairs[k] : ResistorPair{};
      };
      for (std::size_t k = 0; k < 4; ++k) row.text("," + pair_text(pair(k)));
      for (std::size_t k = 0; k < 4; ++k) {
        if (pair_text(pair(k)).empty()) {
          row.text(',');
        } else {
          row.number(pair(k).ohms);
        }
      }
      for (std::size_t k = 0; k < 4; ++k) {
        if (pair_text(pair(k)).empty()) {
          row.text(',');
        } else {
          row.number(pair(k).error_pct);
        }
      }
      row.number(p.worst_pair_error_pct);
      for (const PadField& f : combined_fields()) row.number(f.value(p));
    }
    if (layout.spread)
      for (const PadField& f : spread_fields()) row.number(f.value(p));
    row.text(',');
    if (!p.notes.empty()) put_notes(row, rep.request, p);
    row.text('\n');
  }
}

std::string write_csv(const Report& rep) {
  const CsvLayout layout = csv_layout(rep);
  std::string out = csv_header(layout) + "\n";
  append_csv_rows(rep, layout, {}, out);
  return out;
}

}  // namespace padcalc
