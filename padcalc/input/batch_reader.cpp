#include "padcalc/input/batch_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/ascii.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

constexpr const char* kColumnNames[kBatchColumns] = {"zin",  "zout",   "loss",
                                                     "type", "series", "level"};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool carries_no_row(std::string_view line) {
  line = trim(line);
  return line.empty() || line.front() == '#';
}

const char* batch_column_name(BatchColumn column) {
  return kColumnNames[static_cast<std::size_t>(column)];
}

bool split_csv_line(std::string_view line, std::vector<std::string>& fields, std::string& error) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (;;) {
    if (fields.size() <= count) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) {
          error = "a quote is not closed";
          return false;
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            break;
          }
        } else {
          field += line[i];
        }
      }
      ++i;
      while (i < line.size() && is_blank(line[i])) ++i;
      if (i < line.size() && line[i] != ',') {
        error = "text after a closing quote";
        return false;
      }
    } else {
      const std::size_t comma = line.find(',', i);
      field = trim(line.substr(i, comma == line.npos ? line.npos : comma - i));
      i = comma == line.npos ? line.size() : comma;
    }
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  fields.resize(count);
  return true;
}

std::optional<BatchHeader> parse_batch_header(const std::vector<std::string>& fields,
                                              std::string& error, const BatchDefaults& defaults) {
  BatchHeader h;
  h.field.fill(-1);
  h.fields = fields.size();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::string name = lower(fields[f]);
    std::size_t c = 0;
    while (c < kBatchColumns && name != kColumnNames[c]) ++c;
    if (c == kBatchColumns) {
      error = "unknown column \"" + printable(escaped(fields[f])) +
              "\" (the columns are zin, zout, loss, type, series and level)";
      return std::nullopt;
    }
    if (h.field[c] >= 0) {
      error = "the column " + name + " is given twice";
      return std::nullopt;
    }
    h.field[c] = static_cast<int>(f);
  }
  for (std::size_t c = 0; c < 3; ++c)
    if (h.field[c] < 0 && !defaults[c]) {
      error = std::string("the column ") + kColumnNames[c] + " is required, or --" +
              kColumnNames[c] + " for every row";
      return std::nullopt;
    }
  return h;
}

}  // namespace padcalc
