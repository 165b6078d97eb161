// csv and json read back, by small parsers written here, to exactly the computed numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/options.h"
#include "padcalc/report.h"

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

std::vector<std::map<std::string, std::string>> read_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      cells.push_back(line.substr(start, comma - start));
    cells.push_back(line.substr(start));
    rows.push_back(cells);
  }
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
    {"--zin", "1000", "--zout", "50", "--loss", "40", "--type", "voltage"},  // no level
};

padcalc::Report report_for(std::vector<std::string_view> args) {
  const padcalc::ParsedArgs p = padcalc::parse_args(args);
  EXPECT_EQ(p.action, padcalc::ParsedArgs::Action::kRun) << p.error;
  return padcalc::make_report(p.request);
}

// Every pad's scalar values, by the name both formats give them.
std::vector<std::pair<std::string, double>> scalars(const padcalc::PadReport& p) {
  return {{"target_loss_db", p.target_loss}, {"loss_db", p.loss},
          {"loss_error_pct", p.loss_error},  {"zin_ohms", p.z_in},
          {"zin_error_pct", p.z_in_error},   {"zout_ohms", p.z_out},
          {"zout_error_pct", p.z_out_error}};
}

const char* status_of(const padcalc::PadReport& p) {
  return p.no_pad ? "no_pad" : p.shorted ? "shorted" : "ok";
}

TEST(Json, ReadsBackToTheSameNumbers) {
  for (const auto& args : kRequests) {
    const padcalc::Report rep = report_for(args);
    const std::string text = padcalc::format_json(rep);
    JsonReader reader(text);
    const Json doc = reader.document();
    ASSERT_TRUE(reader.ok()) << reader.error() << "\n" << text;
    expect_number(doc["zin"], rep.request.z_in, "zin");
    expect_number(doc["min_loss_db"], rep.min_loss, "min_loss_db");
    EXPECT_EQ(doc["series"].text, padcalc::series_table(rep.request.series).name);
    EXPECT_EQ(doc["level_dbm"].kind == Json::kNumber, rep.request.has_level);
    const Json& pads = doc["pads"];
    ASSERT_EQ(pads.items.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      const padcalc::PadReport& p = rep.pads[i];
      const Json& j = pads.items[i];
      SCOPED_TRACE(padcalc::pad_name(p.pad));
      EXPECT_EQ(j["pad"].text, padcalc::pad_name(p.pad));
      EXPECT_EQ(j["status"].text, status_of(p));
      for (int k = 0; k < 3; ++k) {
        expect_number(j["exact"].items.at(k), p.exact[k], "exact");
        expect_number(j["standard"].items.at(k), p.standard[k], "standard");
      }
      for (const auto& [name, value] : scalars(p)) expect_number(j[name], value, name);
      if (!rep.request.has_level) continue;
      expect_number(j["input_mw"], p.input_mw, "input_mw");
      expect_number(j["load_mw"], p.load_mw, "load_mw");
      const Json& mw = j["resistor_mw"];
      ASSERT_EQ(mw.members.size(), p.network.size());
      for (std::size_t k = 0; k < p.network.size(); ++k) {
        EXPECT_EQ(mw.members[k].first, p.network[k].name);
        expect_number(mw.members[k].second, p.resistor_mw[k], p.network[k].name);
      }
    }
  }
}

TEST(Csv, ReadsBackToTheSameNumbers) {
  for (const auto& args : kRequests) {
    const padcalc::Report rep = report_for(args);
    const auto rows = read_csv(padcalc::format_csv(rep));
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      const padcalc::PadReport& p = rep.pads[i];
      const auto& row = rows[i];
      SCOPED_TRACE(padcalc::pad_name(p.pad));
      EXPECT_EQ(row.at("pad"), padcalc::pad_name(p.pad));
      EXPECT_EQ(row.at("status"), status_of(p));
      expect_cell(row.at("min_loss_db"), rep.min_loss, "min_loss_db");
      const char* exact[] = {"r1_exact", "r2_exact", "r3_exact"};
      const char* standard[] = {"r1_std", "r2_std", "r3_std"};
      for (int k = 0; k < 3; ++k) {
        expect_cell(row.at(exact[k]), p.exact[k], exact[k]);
        expect_cell(row.at(standard[k]), p.standard[k], standard[k]);
      }
      for (const auto& [name, value] : scalars(p)) expect_cell(row.at(name), value, name);
      EXPECT_EQ(row.count("input_mw"), rep.request.has_level ? 1u : 0u);
      if (!rep.request.has_level) continue;
      expect_cell(row.at("input_mw"), p.input_mw, "input_mw");
      expect_cell(row.at("load_mw"), p.load_mw, "load_mw");
      std::size_t filled = 0;
      for (const char* name : {"R1", "R1b", "R2", "R2b", "R3", "R3b"}) {
        std::string column = name;
        for (char& c : column) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        column += "_mw";
        const std::string& cell = row.at(column);
        std::size_t k = 0;
        while (k < p.network.size() && std::string(p.network[k].name) != name) ++k;
        if (k == p.network.size()) {
          EXPECT_EQ(cell, "") << column;  // no such resistor in this pad
        } else {
          expect_cell(cell, p.resistor_mw[k], column);
          ++filled;
        }
      }
      EXPECT_EQ(filled, p.network.size());
    }
  }
}

}  // namespace
