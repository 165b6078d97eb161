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

#include "csv_rows.h"
#include "shell.h"

namespace stepped_test {

inline constexpr double kOpen = std::numeric_limits<double>::infinity();

using Row = padcalc_test::CsvRow;

inline padcalc_test::ShellRun run(const std::vector<std::string>& words) {
  const std::vector<std::string_view> args(words.begin(), words.end());
  return padcalc_test::run_in_process(args);
}

using padcalc_test::csv_rows;

// A printed number; an empty cell is no resistor (open) or no figure.
inline double cell(const Row& row, const std::string& name) {
  const auto it = row.find(name);
  EXPECT_NE(it, row.end()) << name;
  if (it == row.end() || it->second.empty()) return kOpen;
  return std::stod(it->second);
}

}  // namespace stepped_test
