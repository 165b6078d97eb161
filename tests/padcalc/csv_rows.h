// padcalc's csv read back by column name, a map a row, for the tests that check its figures.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace padcalc_test {

using CsvRow = std::map<std::string, std::string>;

// The rows under the header, a cell for every column of it (empty where the row has none); a
// row's quoted note, its last cell, is left out.
inline std::vector<CsvRow> csv_rows(const std::string& csv) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> names;
  for (std::stringstream head(line); std::getline(head, line, ',');) names.push_back(line);
  std::vector<CsvRow> rows;
  while (std::getline(lines, line)) {
    if (line.find('"') != std::string::npos) line = line.substr(0, line.find('"'));  // the note
    CsvRow row;
    std::size_t at = 0;
    for (const std::string& name : names) {
      const std::size_t comma = line.find(',', at);
      row[name] = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? line.size() : comma + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

// A cell's number.
inline double number(const CsvRow& row, const std::string& column) {
  return std::strtod(row.at(column).c_str(), nullptr);
}

}  // namespace padcalc_test
