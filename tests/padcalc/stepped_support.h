// What the stepped attenuators' tests share: padcalc run in this process, its csv rows read
// back by name, and a printed number read as the tests take it.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell.h"

namespace stepped_test {

inline constexpr double kOpen = std::numeric_limits<double>::infinity();

using Row = std::map<std::string, std::string>;

inline padcalc_test::ShellRun run(const std::vector<std::string>& words) {
  const std::vector<std::string_view> args(words.begin(), words.end());
  return padcalc_test::run_in_process(args);
}

inline std::vector<Row> csv_rows(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> header;
  std::istringstream h(line);
  for (std::string name; std::getline(h, name, ',');) header.push_back(name);
  std::vector<Row> rows;
  while (std::getline(lines, line)) {
    Row row;
    std::size_t at = 0;
    for (const std::string& name : header) {
      const std::size_t comma = line.find(',', at);
      row[name] = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? line.size() : comma + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

// A printed number; an empty cell is no resistor (open) or no figure.
inline double cell(const Row& row, const std::string& name) {
  const auto it = row.find(name);
  EXPECT_NE(it, row.end()) << name;
  if (it == row.end() || it->second.empty()) return kOpen;
  return std::stod(it->second);
}

}  // namespace stepped_test
