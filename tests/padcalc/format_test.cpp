// csv and json read back, by small parsers written here, to exactly the computed numbers;
// the numbers' text against the standard shortest form.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/core/report.h"
#include "padcalc/input/options.h"
#include "padcalc/output/json.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"
#include "padcalc/text/numbers.h"

namespace {

// ---- a minimal json reader: objects, arrays, strings without escapes, numbers, null

struct Json {
  enum Kind { kNull, kNumber, kString, kArray, kObject } kind = kNull;
  double number = 0.0;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;  // in document order

  const Json& operator[](const std::string& key) const {
    for (const auto& [k, v] : members)
      if (k == key) return v;
    static const Json missing{kString, 0.0, "<missing>", {}, {}};  // fails every number check
    return missing;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& s) : s_(s) {}

  Json document() {
    Json v = value();
    skip();
    if (pos_ != s_.size()) fail("text after the document");
    return v;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at " + std::to_string(pos_);
    pos_ = s_.size();
  }
  void skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool eat(char c) {
    skip();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::string string() {
    if (!eat('"')) fail("expected a string");
    const std::size_t end = s_.find('"', pos_);
    if (end == std::string::npos) fail("unterminated string");
    if (!ok()) return {};
    std::string t = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return t;
  }
  Json value() {
    skip();
    Json v;
    if (pos_ >= s_.size()) {
      fail("unexpected end");
    } else if (s_[pos_] == '{') {
      ++pos_;
      v.kind = Json::kObject;
      if (!eat('}')) {
        do {
          std::string key = string();
          if (!eat(':')) fail("expected ':'");
          v.members.emplace_back(key, value());
        } while (ok() && eat(','));
        if (!eat('}')) fail("expected '}'");
      }
    } else if (s_[pos_] == '[') {
      ++pos_;
      v.kind = Json::kArray;
      if (!eat(']')) {
        do v.items.push_back(value());
        while (ok() && eat(','));
        if (!eat(']')) fail("expected ']'");
      }
    } else if (s_[pos_] == '"') {
      v.kind = Json::kString;
      v.text = string();
    } else if (s_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
    } else {
      // A json number: optional minus, digits, optional fraction and exponent.
      const std::size_t start = pos_;
      if (s_[pos_] == '-') ++pos_;
      while (pos_ < s_.size() &&
             (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
              s_[pos_] == 'e' || s_[pos_] == 'E' || s_[pos_] == '+' || s_[pos_] == '-'))
        ++pos_;
      if (pos_ == start) fail("unexpected character");
      v.kind = Json::kNumber;
      v.number = std::strtod(s_.substr(start, pos_ - start).c_str(), nullptr);
    }
    return v;
  }

  const std::string& s_;
  std::size_t pos_ = 0;
  std::string error_;
};

// A json number as the report's double: null stands for a value with no decimal form.
void expect_number(const Json& j, double expected, const std::string& what) {
  if (std::isfinite(expected)) {
    ASSERT_EQ(j.kind, Json::kNumber) << what;
    EXPECT_EQ(j.number, expected) << what;  // exactly: the shortest form reads back
  } else {
    EXPECT_EQ(j.kind, Json::kNull) << what;
  }
}

// ---- csv: one row per pad under a header row

// The cells of one csv line; a quoted cell may hold commas and doubled quotes.
std::vector<std::string> csv_cells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<std::map<std::string, std::string>> read_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(csv_cells(line));
  std::vector<std::map<std::string, std::string>> out;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
    std::map<std::string, std::string> m;
    for (std::size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c)
      m[rows[0][c]] = rows[r][c];
    out.push_back(m);
  }
  return out;
}

// A csv cell as the report's double; "inf" and "nan" as strtod reads them.
void expect_cell(const std::string& cell, double expected, const std::string& what) {
  ASSERT_FALSE(cell.empty()) << what;
  char* end = nullptr;
  const double v = std::strtod(cell.c_str(), &end);
  EXPECT_EQ(*end, '\0') << what << ": " << cell;
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(v)) << what;
  } else {
    EXPECT_EQ(v, expected) << what;
  }
}

const std::vector<std::vector<std::string_view>> kRequests = {
    {"--zin", "600", "--zout", "150", "--loss", "20", "--level", "10"},
    {"--zin", "600", "--zout", "600", "--loss", "10", "--level", "-3.5"},  // U: no pad
    {"--zin", "10000", "--zout", "1", "--loss", "60", "--series", "E96", "--level", "0"},  // shorts
    {"--zin", "1", "--zout", "1", "--loss", "60", "--series", "E12", "--level", "7"},      // H: nan
    {"--zin", "1000", "--zout", "50", "--loss", "40", "--type", "voltage"},    // no level
    {"--zin", "10000", "--zout", "9999.995", "--loss", "20", "--level", "0"},  // U not built
    {"--zin", "600", "--zout", "150", "--loss", "20", "--type", "current", "--series", "E6",
     "--loss-tolerance", "0.1", "--format", "csv"},  // off target
};

padcalc::Report report_for(std::vector<std::string_view> args) {
  const padcalc::ParsedArgs p = padcalc::parse_args(args);
  EXPECT_EQ(p.action, padcalc::ParsedArgs::Action::kRun) << p.error;
  return padcalc::make_report(p.request);
}

// Every pad's scalar values, by the name both formats give them.
std::vector<std::pair<std::string, double>> scalars(const padcalc::PadReport& p) {
  const padcalc::Figures& b = p.built;
  return {{"target_loss_db", p.target_loss_db},
          {"power_loss_db", b.power_loss_db},
          {"voltage_loss_db", b.voltage_loss_db},
          {"current_loss_db", b.current_loss_db},
          {"loss_error_db", b.loss_error_db},
          {"presented_zin_ohms", b.presented_zin_ohms},
          {"presented_zin_error_pct", b.presented_zin_error_pct},
          {"presented_zout_ohms", b.presented_zout_ohms},
          {"presented_zout_error_pct", b.presented_zout_error_pct},
          {"return_loss_in_db", p.rf.return_loss_in_db},
          {"return_loss_out_db", p.rf.return_loss_out_db},
          {"vswr_in", p.rf.vswr_in},
          {"vswr_out", p.rf.vswr_out},
          {"s11", p.rf.s.s11},
          {"s21", p.rf.s.s21},
          {"s12", p.rf.s.s12},
          {"s22", p.rf.s.s22}};
}

// The same with the exact and standard values before them, as csv names and orders them.
std::vector<std::pair<std::string, double>> csv_values(const padcalc::PadReport& p) {
  std::vector<std::pair<std::string, double>> values;
  for (std::size_t k = 0; k < 3; ++k)
    values.emplace_back("r" + std::to_string(k + 1) + "_exact_ohms", p.exact_ohms[k]);
  for (std::size_t k = 0; k < 3; ++k)
    values.emplace_back("r" + std::to_string(k + 1) + "_std_ohms", p.standard_ohms[k]);
  for (const auto& value : scalars(p)) values.push_back(value);
  return values;
}

std::string_view status_of(const padcalc::PadReport& p) {
  return padcalc::status_name(p.status);
}

// The notes of a pad as csv joins them.
std::string joined_notes(const padcalc::Request& q, const padcalc::PadReport& p) {
  std::string text;
  for (const padcalc::Note& note : p.notes)
    text += (text.empty() ? "" : "; ") + padcalc::note_text(q, note);
  return text;
}

TEST(Json, ReadsBackToTheSameNumbers) {
  for (const auto& args : kRequests) {
    const padcalc::Report rep = report_for(args);
    const std::string text = padcalc::write_json(rep);
    JsonReader reader(text);
    const Json doc = reader.document();
    ASSERT_TRUE(reader.ok()) << reader.error() << "\n" << text;
    const padcalc::Request& q = rep.request;
    expect_number(doc["zin_ohms"], q.zin_ohms, "zin_ohms");
    expect_number(doc["zout_ohms"], q.zout_ohms, "zout_ohms");
    expect_number(doc["loss_db"], q.loss_db, "loss_db");
    expect_number(doc["min_loss_db"], rep.min_loss_db, "min_loss_db");
    expect_number(doc["loss_tolerance_db"], q.loss_tolerance_db, "loss_tolerance_db");
    expect_number(doc["z_tolerance_pct"], q.z_tolerance_pct, "z_tolerance_pct");
    EXPECT_EQ(doc["series"].text, padcalc::series_table(q.series).name);
    EXPECT_EQ(doc["type"].text, padcalc::type_name(q.type));
    EXPECT_EQ(doc["rounding"].text, padcalc::rounding_name(q.rounding));
    EXPECT_EQ(doc["pick"].text, padcalc::pick_name(q.pick));
    EXPECT_EQ(doc["level_dbm"].kind == Json::kNumber, q.level_dbm.has_value());
    const Json& pads = doc["pads"];
    ASSERT_EQ(pads.items.size(), rep.pads.size());
    for (std::size_t i = 0; i < rep.pads.size(); ++i) {
      const padcalc::PadReport& p = rep.pads[i];
      const Json& j = pads.items[i];
      SCOPED_TRACE(padcalc::pad_name(p.pad));
      EXPECT_EQ(j["pad"].text, padcalc::pad_name(p.pad));
      EXPECT_EQ(j["status"].text, status_of(p));
      for (std::size_t k = 0; k < 3; ++k) {
        expect_number(j["exact_ohms"].items.at(k), p.exact_ohms[k], "exact");
        expect_number(j["standard_ohms"].items.at(k), p.standard_ohms[k], "standard");
      }
      for (const auto& [name, value] : scalars(p)) expect_number(j[name], value, name);
      ASSERT_EQ(j["notes"].items.size(), p.notes.size());
      for (std::size_t k = 0; k < p.notes.size(); ++k)
        EXPECT_EQ(j["notes"].items[k].text, padcalc::note_text(q, p.notes[k]));
      if (!q.level_dbm) continue;
      expect_number(j["input_mw"], p.input_mw, "input_mw");
      expect_number(j["load_mw"], p.load_mw, "load_mw");
      const Json& mw = j["resistor_mw"];
      ASSERT_EQ(mw.members.size(), p.netlist.parts.size());
      for (std::size_t k = 0; k < p.netlist.parts.size(); ++k) {
        EXPECT_EQ(mw.members[k].first, p.netlist.parts[k].name);
        expect_number(mw.members[k].second, p.resistor_mw[k], p.netlist.parts[k].name);
      }
    }
  }
}

TEST(Csv, ReadsBackToTheSameNumbers) {
  for (const auto& args : kRequests) {
    const padcalc::Report rep = report_for(args);
    const auto rows = read_csv(padcalc::write_csv(rep));
    ASSERT_EQ(rows.size(), rep.pads.size());
    for (std::size_t i = 0; i < rep.pads.size(); ++i) {
      const padcalc::PadReport& p = rep.pads[i];
      const auto& row = rows[i];
      SCOPED_TRACE(padcalc::pad_name(p.pad));
      EXPECT_EQ(row.at("pad"), padcalc::pad_name(p.pad));
      EXPECT_EQ(row.at("status"), status_of(p));
      expect_cell(row.at("min_loss_db"), rep.min_loss_db, "min_loss_db");
      for (const auto& [name, value] : csv_values(p)) expect_cell(row.at(name), value, name);
      EXPECT_EQ(row.at("note"), joined_notes(rep.request, p));
      EXPECT_EQ(row.count("input_mw"), rep.request.level_dbm ? 1u : 0u);
      if (!rep.request.level_dbm) continue;
      expect_cell(row.at("input_mw"), p.input_mw, "input_mw");
      expect_cell(row.at("load_mw"), p.load_mw, "load_mw");
      std::size_t filled = 0;
      std::vector<const char*> names = {"R1", "R1b", "R2", "R2b", "R3", "R3b"};
      if (row.count("r4_mw") != 0) names.insert(names.end(), {"R4", "R4b"});  // bridged pads
      for (const char* name : names) {
        std::string column = name;
        for (char& c : column) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        column += "_mw";
        const std::string& cell = row.at(column);
        std::size_t k = 0;
        while (k < p.netlist.parts.size() && std::string(p.netlist.parts[k].name) != name) ++k;
        if (k == p.netlist.parts.size()) {
          EXPECT_EQ(cell, "") << column;  // no such resistor in this pad
        } else {
          expect_cell(cell, p.resistor_mw[k], column);
          ++filled;
        }
      }
      EXPECT_EQ(filled, p.netlist.parts.size());
    }
  }
}

// Between equal impedances a symmetric pad's R2 is its R1 and its figures at the output those
// at the input, whose text the csv writer copies: each cell is still the plain text of its own
// value, with the columns of a level, pairs and a tolerance too.
TEST(Csv, CopiedCellsAreThePlainTextOfTheirValues) {
  const std::vector<std::vector<std::string_view>> kCases = {
      {"--zin", "50", "--zout", "50", "--loss", "6"},
      {"--zin", "75", "--zout", "75", "--loss", "0.5", "--series", "E96"},
      {"--zin", "600", "--zout", "600", "--loss", "60", "--series", "E6"},
      {"--zin", "1", "--zout", "1", "--loss", "40", "--pick", "nearest"},
      {"--zin", "600", "--zout", "150", "--loss", "20"},
      {"--zin", "300", "--zout", "300", "--loss", "12.5", "--level", "10", "--combine",
       "--tolerance", "5"},
  };
  for (const auto& args : kCases) {
    const padcalc::Report rep = report_for(args);
    const auto rows = read_csv(padcalc::write_csv(rep));
    ASSERT_EQ(rows.size(), rep.pads.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (const auto& [name, value] : csv_values(rep.pads[i]))
        EXPECT_EQ(rows[i].at(name), padcalc::plain_number(value))
            << args[1] << " " << padcalc::pad_name(rep.pads[i].pad) << " " << name;
  }
}

// The writer itself: nesting, separators, escapes, and null for every value with no decimal.
TEST(JsonWriter, WritesNestedValuesAndNullForNonFinite) {
  padcalc::JsonWriter json(1);
  json.begin_object();
  json.field("a", 1.5).field("b", INFINITY).field("c", NAN).field("s", "q\"\\\n\x01");
  json.key("list").begin_array().number(-0.0).number(1e22).begin_object().end_object().end_array();
  json.key("empty").begin_array().end_array();
  json.end_object();
  EXPECT_EQ(json.text(),
            "{\n  \"a\": 1.5,\n  \"b\": null,\n  \"c\": null,\n  \"s\": \"q\\\"\\\\\\n\\u0001\",\n"
            "  \"list\": [0, 1" +
                std::string(22, '0') + ", {}],\n  \"empty\": []\n}\n");
}

// The numbers' text against std::to_chars's shortest fixed form, which the writers' faster
// paths must give to the byte: values around powers of two (a narrower rounding interval
// below them), ties, the ends of the fast range, short decimals and random doubles.
TEST(PlainNumber, IsTheShortestFixedDecimal) {
  const auto expected = [](double v) {
    if (std::isnan(v)) return std::string("nan");
    if (std::isinf(v)) return std::string(v > 0 ? "inf" : "-inf");
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, v == 0.0 ? 0.0 : v, std::chars_format::fixed);
    return std::string(text, result.ptr);
  };
  std::vector<double> values = {0.0,        -0.0,         0.5,      1.0 / 3.0, 820.0,
                                0.16,       12.5,         -0.001,   0.0005,    1e-300,
                                5e-324,     1e300,        1e22,     1e23,      0x1p53,
                                0x1p53 - 1, 0x1p52 + 0.5, 0x1p-10,  0x1p-11,   9.999999999999999e-4,
                                0.1 + 0.2,  std::nan(""), HUGE_VAL, -HUGE_VAL};
  for (int e = -26; e <= 54; ++e)  // the fast range is 2^-23 to 2^53
    for (double v : {std::ldexp(1.0, e), std::ldexp(1.0, e) * 1.5})
      values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e308)});
  // The edges of the short decimals' domain: three places, below 10^12; a few doubles on
  // either side of each, and of the decimals next to them.
  for (double edge : {1e12, 1e12 - 0.001, 999999999999.999, 0.001, 0.0005, 0.0015, 1e-3 * 3})
    for (double sign : {1.0, -1.0}) {
      double below = sign * edge, above = sign * edge;
      for (int k = 0; k < 4; ++k) {
        values.insert(values.end(), {below, above});
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, sign * 1e308);
      }
    }
  // The edges of the digit writer: each decade, where the digits go from 16 to 17 and a
  // value below 1 takes one more zero in front (0.0999.., 0.1, 0.1000..02), and the short
  // decimals' zeros at the end (0.01, 0.1, 1300); a few doubles on either side of each.
  for (int e = -8; e <= 16; ++e)
    for (double v : {std::pow(10.0, e), 13.0 * std::pow(10.0, e), -std::pow(10.0, e)}) {
      double below = v, above = v;
      for (int k = 0; k < 4; ++k) {
        values.insert(values.end(), {below, above});
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, v * 1e308);
      }
    }
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> decades(-9.0, 17.0);
  std::uniform_int_distribution<int> places(0, 20);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    // Any mantissa with an exponent around the fast range; powers of ten; decimals of a few
    // places and their neighbours.
    values.push_back(std::bit_cast<double>((bits & 0x800fffffffffffffULL) |
                                           (std::uint64_t{990 + bits % 80} << 52)));
    values.push_back(std::pow(10.0, decades(random)));
    const double decimal =
        static_cast<double>(random() % 100000000) / std::pow(10.0, places(random));
    values.insert(values.end(), {decimal, std::nextafter(decimal, 0.0)});
  }
  for (double v : values) {
    for (bool try_short : {true, false}) {
      std::string text;
      padcalc::append_number(text, v, try_short);
      ASSERT_EQ(text, expected(v)) << std::hexfloat << v;
    }
  }
}

// Fixed decimals against printf itself: ties of the exact binary value (0.0005 lies below
// its decimal, 0.125 on it), signs of zero, values that round to zero, infinities, random
// doubles at every few decimals.
TEST(FixedText, IsWhatPrintfWrites) {
  std::vector<double> values = {0.0,    -0.0,     0.0005,    -0.0005, 0.0015,
                                0.125,  -0.125,   2.5,       3.5,     -0.0001,
                                1e-300, 999.9995, 1e300,     -1e300,  0x1p53,
                                1.0005, HUGE_VAL, -HUGE_VAL, 0.3,     -2.6618761132035456};
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> decades(-6.0, 8.0);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::pow(10.0, decades(random));
    values.insert(values.end(), {v, -v, std::round(v * 2000.0) / 2000.0});
  }
  for (double v : values)
    for (int decimals : {0, 1, 3, 4})
      for (bool plus : {false, true}) {
        char expected[512];
        std::snprintf(expected, sizeof expected, plus ? "%+.*f" : "%.*f", decimals, v);
        ASSERT_EQ(padcalc::fixed_text(v, decimals, plus), expected)
            << std::hexfloat << v << " " << decimals << " " << plus;
      }
}

}  // namespace
