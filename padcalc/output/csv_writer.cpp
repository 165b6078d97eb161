// The csv form of a report: one row per pad, and the rows of a batch or a sweep, every
// column one row of the table of columns (its header and how its cell is written).
#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/report.h"
#include "padcalc/output/fields.h"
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

// What the cells of a row are written from: the report, its pad and, with parasitics, the
// frequency; and where the figures a twin may copy stand (the row's cells are written in
// order, so each is there before its twin reads it).
struct RowSource {
  const Report& report;
  const CsvLayout& layout;
  std::string_view prefix;
  std::string_view min_loss;  // its comma and number, the same on every row
  bool level = false;         // the design has a level (a batch's layout may have one)
  const PadReport* pad = nullptr;
  std::size_t frequency = 0;                // with parasitics, the index of the row's frequency
  const RfPoint* point = nullptr;           // the pad's figures there, none for a pad not built
  const RfPoint* combined_point = nullptr;  // with --combine, those of the pad of its pairs
  RowBuffer::Written r1_exact{};
  RowBuffer::Written r1_standard{};
  std::array<RowBuffer::Written, kPadFieldCount> fields{};
};

// The layouts a column is in.
enum class Columns : unsigned char {
  kAll,
  kNever,
  kPlain,  // without parasitics
  kRf,
  kLevel,
  kBridged,
  kBridgedLevel,
  kCombine,
  kCombineRf,  // with --combine and parasitics
  kCombineLevel,
  kCombineBridgedLevel,
  kSpread,
};

bool holds(const CsvLayout& layout, Columns columns) {
  switch (columns) {
    case Columns::kAll:
      return true;
    case Columns::kNever:
      return false;
    case Columns::kPlain:
      return !layout.rf;
    case Columns::kRf:
      return layout.rf;
    case Columns::kLevel:
      return layout.level;
    case Columns::kBridged:
      return layout.bridged;
    case Columns::kBridgedLevel:
      return layout.bridged && layout.level;
    case Columns::kCombine:
      return layout.combine;
    case Columns::kCombineRf:
      return layout.combine && layout.rf;
    case Columns::kCombineLevel:
      return layout.combine && layout.level;
    case Columns::kCombineBridgedLevel:
      return layout.combine && layout.bridged && layout.level;
    case Columns::kSpread:
      return layout.spread;
  }
  return false;
}

// A column of csv: its header (name, then suffix) and how its cell is written, its comma
// before it, from a row's source; index is the field, resistor or pair the cell writes.
using Cell = void (*)(RowBuffer&, RowSource&, std::size_t index);
struct CsvColumn {
  std::string_view name;
  std::string_view suffix;
  Columns in = Columns::kAll;
  Cell cell = nullptr;
  std::size_t index = 0;
};

// Exact values and measured figures are seldom short decimals; a bridged pad's R1 is its
// impedance or half of it, which mostly is one. Between equal impedances R2 is often R1, and a
// figure at the output the one at the input: their text is copied.
void exact_cell(RowBuffer& row, RowSource& s, std::size_t k) {
  const double ohms = s.pad->exact_ohms[k];
  if (k == 0) {
    s.r1_exact = row.number(ohms, is_bridged(s.pad->pad));
  } else if (k == 1) {
    row.number(ohms, s.r1_exact, false);
  } else {
    row.number(ohms, false);
  }
}

void standard_cell(RowBuffer& row, RowSource& s, std::size_t k) {
  const double ohms = s.pad->standard_ohms[k];
  if (k == 0) {
    s.r1_standard = row.number(ohms);
  } else if (k == 1) {
    row.number(ohms, s.r1_standard);
  } else {
    row.number(ohms);
  }
}

template <std::size_t K>
void pad_field_cell(RowBuffer& row, RowSource& s, std::size_t) {
  constexpr PadField f = kPadFields[K];
  if constexpr (f.often_as < 0) {
    s.fields[K] = row.number(f.value(*s.pad), f.often_short);
  } else {
    s.fields[K] =
        row.number(f.value(*s.pad), s.fields[static_cast<std::size_t>(f.often_as)], f.often_short);
  }
}

template <std::size_t K>
void at_frequency_cell(RowBuffer& row, RowSource& s, std::size_t) {
  constexpr PadField f = kPadFields[K];
  if constexpr (f.at_frequency != nullptr) {
    row.number(s.point != nullptr ? s.point->*f.at_frequency : kNoFigure, false);
  } else if constexpr (f.wave_at_frequency != nullptr) {
    row.number(s.point != nullptr ? (s.point->s.*f.wave_at_frequency).real() : kNoFigure, false);
  }
}

template <std::size_t K>
void wave_imaginary_cell(RowBuffer& row, RowSource& s, std::size_t) {
  constexpr PadField f = kPadFields[K];
  if constexpr (f.wave_at_frequency != nullptr)
    row.number(s.point != nullptr ? (s.point->s.*f.wave_at_frequency).imag() : kNoFigure, false);
}

// Each pad field's column, and with parasitics in its place the figure at the row's frequency
// (a wave's two columns): three columns a field, those a field has not in no layout.
template <std::size_t... K>
constexpr auto pad_field_columns(std::index_sequence<K...>) {
  std::array<CsvColumn, 3 * sizeof...(K)> columns{};
  std::size_t at = 0;
  (
      [&] {
        constexpr PadField f = kPadFields[K];
        const bool wave = f.wave_at_frequency != nullptr;
        const bool rf = wave || f.at_frequency != nullptr;
        columns[at++] = {f.name, {}, rf ? Columns::kPlain : Columns::kAll, &pad_field_cell<K>};
        columns[at++] = {f.name, wave ? "_re" : "", rf ? Columns::kRf : Columns::kNever,
                         &at_frequency_cell<K>};
        columns[at++] = {f.name, "_im", wave ? Columns::kRf : Columns::kNever,
                         &wave_imaginary_cell<K>};
      }(),
      ...);
  return columns;
}

// The columns of a table of fields (the combined figures, the spread), each its number.
template <const auto& Fields, std::size_t... K>
constexpr auto field_columns(Columns in, std::index_sequence<K...>) {
  return std::array<CsvColumn, sizeof...(K)>{
      CsvColumn{Fields[K].name, {}, in, [](RowBuffer& row, RowSource& s, std::size_t) {
                  row.number(Fields[K].value(*s.pad));
                }}...};
}

// The name of the resistor of a power or rating column: R1 to R3b, then the bridge's.
std::string_view part_name(std::size_t k) {
  return k < std::size(kResistorNames) ? kResistorNames[k]
                                       : kBridgeNames[k - std::size(kResistorNames)];
}

// The power in the named resistor, or its rating; empty without a level or where the pad has
// none.
void per_part(RowBuffer& row, const RowSource& s, const std::vector<double>& figures,
              std::size_t k) {
  const std::vector<Part>& parts = s.pad->netlist.parts;
  const std::string_view name = part_name(k);
  if (s.level)
    for (std::size_t at = 0; at < parts.size() && at < figures.size(); ++at)
      if (parts[at].name == name) {
        row.number(figures[at]);
        return;
      }
  row.text(',');
}

void power_cell(RowBuffer& row, RowSource& s, std::size_t k) {
  per_part(row, s, s.pad->resistor_mw, k);
}

void rating_cell(RowBuffer& row, RowSource& s, std::size_t k) {
  per_part(row, s, s.pad->resistor_rating_w, k);
}

ResistorPair pair_of(const PadReport& p, std::size_t k) {
  return k < p.pairs.size() ? p.pairs[k] : ResistorPair{};
}

// A pair's ohms or error, none where the resistor has no pair.
template <double ResistorPair::*Figure>
void pair_figure_cell(RowBuffer& row, RowSource& s, std::size_t k) {
  const ResistorPair pair = pair_of(*s.pad, k);
  if (pair_text(pair).empty()) return row.text(',');
  row.number(pair.*Figure);
}

constexpr CsvColumn kLeadColumns[] = {
    {"pad",
     {},
     Columns::kAll,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       row.text(s.prefix);
       row.text(pad_text(s.pad->pad));
     }},
    {"freq_hz",
     {},
     Columns::kRf,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       if (!s.report.request.frequencies_hz) return row.text(',');
       row.number((*s.report.request.frequencies_hz)[s.frequency]);
     }},
    {"status",
     {},
     Columns::kAll,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       row.text(',');
       row.text(status_name(s.pad->status));
     }},
    {"min_loss_db",
     {},
     Columns::kAll,
     [](RowBuffer& row, RowSource& s, std::size_t) { row.text(s.min_loss); }},
    {"r1_exact_ohms", {}, Columns::kAll, exact_cell, 0},
    {"r2_exact_ohms", {}, Columns::kAll, exact_cell, 1},
    {"r3_exact_ohms", {}, Columns::kAll, exact_cell, 2},
    {"r1_std_ohms", {}, Columns::kAll, standard_cell, 0},
    {"r2_std_ohms", {}, Columns::kAll, standard_cell, 1},
    {"r3_std_ohms", {}, Columns::kAll, standard_cell, 2},
};

constexpr CsvColumn kPartColumns[] = {
    {"insertion_loss_db",
     {},
     Columns::kRf,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       row.number(s.point != nullptr ? s.point->insertion_loss_db : kNoFigure, false);
     }},
    {"usable_to_hz",
     {},
     Columns::kRf,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       row.number(s.pad->usable_to_hz ? *s.pad->usable_to_hz : kNoFigure);
     }},
    {"input_mw",
     {},
     Columns::kLevel,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       if (!s.level) return row.text(',');
       row.number(s.pad->input_mw);
     }},
    {"load_mw",
     {},
     Columns::kLevel,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       if (!s.level) return row.text(',');
       row.number(s.pad->load_mw);
     }},
    {"r1_mw", {}, Columns::kLevel, power_cell, 0},
    {"r1b_mw", {}, Columns::kLevel, power_cell, 1},
    {"r2_mw", {}, Columns::kLevel, power_cell, 2},
    {"r2b_mw", {}, Columns::kLevel, power_cell, 3},
    {"r3_mw", {}, Columns::kLevel, power_cell, 4},
    {"r3b_mw", {}, Columns::kLevel, power_cell, 5},
    {"r1_rating_w", {}, Columns::kLevel, rating_cell, 0},
    {"r1b_rating_w", {}, Columns::kLevel, rating_cell, 1},
    {"r2_rating_w", {}, Columns::kLevel, rating_cell, 2},
    {"r2b_rating_w", {}, Columns::kLevel, rating_cell, 3},
    {"r3_rating_w", {}, Columns::kLevel, rating_cell, 4},
    {"r3b_rating_w", {}, Columns::kLevel, rating_cell, 5},
    {"r4_exact_ohms",
     {},
     Columns::kBridged,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       if (!is_bridged(s.pad->pad)) return row.text(',');
       row.number(s.pad->exact_ohms[3]);
     }},
    {"r4_std_ohms",
     {},
     Columns::kBridged,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       if (!is_bridged(s.pad->pad)) return row.text(',');
       row.number(s.pad->standard_ohms[3]);
     }},
    {"r4_mw", {}, Columns::kBridgedLevel, power_cell, 6},
    {"r4b_mw", {}, Columns::kBridgedLevel, power_cell, 7},
    {"r4_rating_w", {}, Columns::kBridgedLevel, rating_cell, 6},
    {"r4b_rating_w", {}, Columns::kBridgedLevel, rating_cell, 7},
};

constexpr Cell kPairTextCell = [](RowBuffer& row, RowSource& s, std::size_t k) {
  row.text(',');
  row.text(pair_text(pair_of(*s.pad, k)));
};
constexpr CsvColumn kPairColumns[] = {
    {"r1_pair", {}, Columns::kCombine, kPairTextCell, 0},
    {"r2_pair", {}, Columns::kCombine, kPairTextCell, 1},
    {"r3_pair", {}, Columns::kCombine, kPairTextCell, 2},
    {"r4_pair", {}, Columns::kCombine, kPairTextCell, 3},
    {"r1_pair_ohms", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::ohms>, 0},
    {"r2_pair_ohms", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::ohms>, 1},
    {"r3_pair_ohms", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::ohms>, 2},
    {"r4_pair_ohms", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::ohms>, 3},
    {"r1_pair_error_pct", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::error_pct>, 0},
    {"r2_pair_error_pct", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::error_pct>, 1},
    {"r3_pair_error_pct", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::error_pct>, 2},
    {"r4_pair_error_pct", {}, Columns::kCombine, pair_figure_cell<&ResistorPair::error_pct>, 3},
    {"worst_pair_error_pct",
     {},
     Columns::kCombine,
     [](RowBuffer& row, RowSource& s, std::size_t) { row.number(s.pad->worst_pair_error_pct); }},
};

// With --combine and parasitics, the figures of the pad built from the pairs at the row's
// frequency, as those of the pad of single parts.
template <double RfPoint::*Figure>
void combined_rf_cell(RowBuffer& row, RowSource& s, std::size_t) {
  row.number(s.combined_point != nullptr ? s.combined_point->*Figure : kNoFigure, false);
}

template <std::complex<double> ComplexSParameters::*Wave,
          double (*Part)(const std::complex<double>&)>
void combined_wave_cell(RowBuffer& row, RowSource& s, std::size_t) {
  row.number(s.combined_point != nullptr ? Part(s.combined_point->s.*Wave) : kNoFigure, false);
}

double real_part(const std::complex<double>& z) {
  return z.real();
}
double imaginary_part(const std::complex<double>& z) {
  return z.imag();
}

constexpr CsvColumn kCombinedRfColumns[] = {
    {"combined_return_loss_in_db",
     {},
     Columns::kCombineRf,
     combined_rf_cell<&RfPoint::return_loss_in_db>},
    {"combined_return_loss_out_db",
     {},
     Columns::kCombineRf,
     combined_rf_cell<&RfPoint::return_loss_out_db>},
    {"combined_vswr_in", {}, Columns::kCombineRf, combined_rf_cell<&RfPoint::vswr_in>},
    {"combined_vswr_out", {}, Columns::kCombineRf, combined_rf_cell<&RfPoint::vswr_out>},
    {"combined_s11", "_re", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s11, real_part>},
    {"combined_s11", "_im", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s11, imaginary_part>},
    {"combined_s21", "_re", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s21, real_part>},
    {"combined_s21", "_im", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s21, imaginary_part>},
    {"combined_s12", "_re", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s12, real_part>},
    {"combined_s12", "_im", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s12, imaginary_part>},
    {"combined_s22", "_re", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s22, real_part>},
    {"combined_s22", "_im", Columns::kCombineRf,
     combined_wave_cell<&ComplexSParameters::s22, imaginary_part>},
    {"combined_insertion_loss_db",
     {},
     Columns::kCombineRf,
     combined_rf_cell<&RfPoint::insertion_loss_db>},
    {"combined_usable_to_hz",
     {},
     Columns::kCombineRf,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       row.number(s.pad->combined_usable_to_hz ? *s.pad->combined_usable_to_hz : kNoFigure);
     }},
};

// With --combine and a level: the power in the first or the second part (index 2 k or 2 k + 1)
// of the pair of resistor k (part_name), or its rating; empty without a level or where the
// resistor has no pair.
template <std::array<double, 2> PairPartsPower::*Figures>
void pair_part_cell(RowBuffer& row, RowSource& s, std::size_t index) {
  const std::string_view name = part_name(index / 2);
  if (s.level)
    for (const PairPartsPower& power : s.pad->pair_power)
      if (power.part == name) {
        row.number((power.*Figures)[index % 2]);
        return;
      }
  row.text(',');
}

constexpr Cell kPairMwCell = pair_part_cell<&PairPartsPower::mw>;
constexpr Cell kPairRatingCell = pair_part_cell<&PairPartsPower::rating_w>;
constexpr Columns kPairLevel = Columns::kCombineLevel, kPairBridged = Columns::kCombineBridgedLevel;
constexpr CsvColumn kPairPartColumns[] = {
    {"r1_pair_a_mw", {}, kPairLevel, kPairMwCell, 0},
    {"r1_pair_b_mw", {}, kPairLevel, kPairMwCell, 1},
    {"r1b_pair_a_mw", {}, kPairLevel, kPairMwCell, 2},
    {"r1b_pair_b_mw", {}, kPairLevel, kPairMwCell, 3},
    {"r2_pair_a_mw", {}, kPairLevel, kPairMwCell, 4},
    {"r2_pair_b_mw", {}, kPairLevel, kPairMwCell, 5},
    {"r2b_pair_a_mw", {}, kPairLevel, kPairMwCell, 6},
    {"r2b_pair_b_mw", {}, kPairLevel, kPairMwCell, 7},
    {"r3_pair_a_mw", {}, kPairLevel, kPairMwCell, 8},
    {"r3_pair_b_mw", {}, kPairLevel, kPairMwCell, 9},
    {"r3b_pair_a_mw", {}, kPairLevel, kPairMwCell, 10},
    {"r3b_pair_b_mw", {}, kPairLevel, kPairMwCell, 11},
    {"r4_pair_a_mw", {}, kPairBridged, kPairMwCell, 12},
    {"r4_pair_b_mw", {}, kPairBridged, kPairMwCell, 13},
    {"r4b_pair_a_mw", {}, kPairBridged, kPairMwCell, 14},
    {"r4b_pair_b_mw", {}, kPairBridged, kPairMwCell, 15},
    {"r1_pair_a_rating_w", {}, kPairLevel, kPairRatingCell, 0},
    {"r1_pair_b_rating_w", {}, kPairLevel, kPairRatingCell, 1},
    {"r1b_pair_a_rating_w", {}, kPairLevel, kPairRatingCell, 2},
    {"r1b_pair_b_rating_w", {}, kPairLevel, kPairRatingCell, 3},
    {"r2_pair_a_rating_w", {}, kPairLevel, kPairRatingCell, 4},
    {"r2_pair_b_rating_w", {}, kPairLevel, kPairRatingCell, 5},
    {"r2b_pair_a_rating_w", {}, kPairLevel, kPairRatingCell, 6},
    {"r2b_pair_b_rating_w", {}, kPairLevel, kPairRatingCell, 7},
    {"r3_pair_a_rating_w", {}, kPairLevel, kPairRatingCell, 8},
    {"r3_pair_b_rating_w", {}, kPairLevel, kPairRatingCell, 9},
    {"r3b_pair_a_rating_w", {}, kPairLevel, kPairRatingCell, 10},
    {"r3b_pair_b_rating_w", {}, kPairLevel, kPairRatingCell, 11},
    {"r4_pair_a_rating_w", {}, kPairBridged, kPairRatingCell, 12},
    {"r4_pair_b_rating_w", {}, kPairBridged, kPairRatingCell, 13},
    {"r4b_pair_a_rating_w", {}, kPairBridged, kPairRatingCell, 14},
    {"r4b_pair_b_rating_w", {}, kPairBridged, kPairRatingCell, 15},
};

constexpr CsvColumn kNoteColumn[] = {
    {"note",
     {},
     Columns::kAll,
     [](RowBuffer& row, RowSource& s, std::size_t) {
       row.text(',');
       if (!s.pad->notes.empty()) put_notes(row, s.report.request, *s.pad);
     }},
};

template <typename T, std::size_t N>
constexpr std::array<T, N> as_array(const T (&items)[N]) {
  std::array<T, N> out{};
  std::copy(std::begin(items), std::end(items), out.begin());
  return out;
}

template <std::size_t... N>
constexpr auto joined(const std::array<CsvColumn, N>&... parts) {
  std::array<CsvColumn, (N + ...)> all{};
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(at)), at += N),
   ...);
  return all;
}

// Every column of csv in its order, a layout holding those it is in.
constexpr auto kColumns =
    joined(as_array(kLeadColumns), pad_field_columns(std::make_index_sequence<kPadFieldCount>()),
           as_array(kPartColumns), as_array(kPairColumns),
           field_columns<kCombinedFields>(Columns::kCombine,
                                          std::make_index_sequence<std::size(kCombinedFields)>()),
           as_array(kCombinedRfColumns), as_array(kPairPartColumns),
           field_columns<kSpreadFields>(Columns::kSpread,
                                        std::make_index_sequence<std::size(kSpreadFields)>()),
           as_array(kNoteColumn));

// The groups of columns a layout holds, a bit each.
unsigned groups_of(const CsvLayout& layout) {
  unsigned groups = 0;
  for (unsigned g = 0; g <= static_cast<unsigned>(Columns::kSpread); ++g)
    if (holds(layout, static_cast<Columns>(g))) groups |= 1U << g;
  return groups;
}

// A row's cells, the columns' order unrolled and each cell's writer called by name (the
// compiler inlines them), those of the layout's groups written.
template <std::size_t... I>
void write_row(RowBuffer& row, RowSource& source, unsigned groups, std::index_sequence<I...>) {
  (
      [&] {
        constexpr CsvColumn column = kColumns[I];
        if constexpr (column.in == Columns::kAll) {
          column.cell(row, source, column.index);
        } else if constexpr (column.in != Columns::kNever) {
          if ((groups & (1U << static_cast<unsigned>(column.in))) != 0)
            column.cell(row, source, column.index);
        }
      }(),
      ...);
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
  std::string out;
  for (const CsvColumn& c : kColumns) {
    if (!holds(layout, c.in)) continue;
    if (!out.empty()) out += ',';
    (out += c.name) += c.suffix;
  }
  return out;
}

void append_csv_rows(const Report& rep, const CsvLayout& layout, std::string_view prefix,
                     std::string& out) {
  RowBuffer row(out);
  std::array<char, kNumberRoom + 1> min_loss_text;
  min_loss_text[0] = ',';
  RowSource source{
      .report = rep,
      .layout = layout,
      .prefix = prefix,
      .min_loss = std::string_view(min_loss_text.data(),
                                   put_number(min_loss_text.data() + 1, rep.min_loss_db)),
      .level = rep.request.level_dbm.has_value(),
  };
  const unsigned groups = groups_of(layout);
  // With parasitics a row for each frequency of the request (its figures none for a pad not
  // built), else one.
  const std::size_t frequencies =
      layout.rf && rep.request.frequencies_hz ? rep.request.frequencies_hz->size() : 1;
  // Row by row: each pad, and with parasitics each of its frequencies.
  for (std::size_t row_at = 0; row_at < rep.pads.size() * frequencies; ++row_at) {
    const PadReport& p = rep.pads[row_at / frequencies];
    source.pad = &p;
    source.frequency = row_at % frequencies;
    source.point = layout.rf && source.frequency < p.rf_points.size()
                       ? &p.rf_points[source.frequency]
                       : nullptr;
    source.combined_point = layout.rf && source.frequency < p.combined_rf_points.size()
                                ? &p.combined_rf_points[source.frequency]
                                : nullptr;
    write_row(row, source, groups, std::make_index_sequence<kColumns.size()>());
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
