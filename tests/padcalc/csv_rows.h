// padcalc's csv read back by column name, a map a row, for the tests that check its figures.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace padcalc_test {

using CsvRow = std::map<std::string, std::string>;

// The rows under the header; a row's quoted note, its last cell, is left out.
inline std::vector<CsvRow> csv_rows(const std::string& csv) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> names;
  for (std::stringstream head(line); std::getline(head, line, ',');) names.push_back(line);
  std::vector<CsvRow> rows;
  while (std::getline(lines, line)) {
    if (line.find('"') != std::string::npos) line = line.substr(0, line.find('"'));  // the note
    std::stringstream cells(line);
    CsvRow row;
    std::string value;
    for (std::size_t k = 0; k < names.size() && std::getline(cells, value, ','); ++k)
      row[names[k]] = value;
    rows.push_back(row);
  }
  return rows;
}

// A cell's number.
inline double number(const CsvRow& row, const std::string& column) {
  return std::strtod(row.at(column).c_str(), nullptr);
}

}  // namespace padcalc_test
