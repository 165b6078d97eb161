// Each pad as the tests draw it (pad_circuits.h) by its name in padcalc's csv, and the same
// drawing with each resistor the pair of parts that --combine writes for it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "csv_rows.h"
#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/pad.h"

namespace padcalc_test {

inline nodal::Circuit drawn_by_name(const std::string& pad, const std::vector<double>& ohms) {
  for (padcalc::Pad p : padcalc::kAllPads)
    if (pad == padcalc::pad_name(p))
      return padcalc_test::drawn_pad(p, {ohms[0], ohms[1], ohms[2], ohms[3]});
  ADD_FAILURE() << "no drawing of " << pad;
  return {};
}

// The drawing with each resistor its pair of parts as --combine writes it (r1_pair to r4_pair):
// "a+b" two parts in series through a node of their own, "a||b" two side by side.
inline nodal::Circuit with_pairs(nodal::Circuit pad, const CsvRow& row) {
  std::vector<nodal::Branch> branches;
  for (const nodal::Branch& b : pad.branches) {
    const std::string pair = row.at("r" + b.name.substr(1, 1) + "_pair");
    const std::size_t plus = pair.find('+'), bars = pair.find("||");
    if (plus == std::string::npos && bars == std::string::npos) {
      ADD_FAILURE() << b.name << " has no pair: \"" << pair << "\"";
      continue;
    }
    const bool series = plus != std::string::npos;
    const double first = std::stod(pair.substr(0, series ? plus : bars));
    const double second = std::stod(pair.substr(series ? plus + 1 : bars + 2));
    const int joint = series ? pad.nodes++ : b.b;
    branches.push_back({b.name + "x", b.a, joint, first});
    branches.push_back({b.name + "y", series ? joint : b.a, b.b, second});
  }
  pad.branches = branches;
  return pad;
}

}  // namespace padcalc_test
