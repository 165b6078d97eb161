// The main screen's map as the tests know it, written down from the screen's description and
// kept apart from the program's own constants: where the five value fields stand, the result
// area and the command line (columns and rows from 1).
#pragma once

namespace veldran::testing_support::screen_map {

struct Field {
  int col;  // first cell
  int row;
  int width;
};

inline constexpr Field kMinLoss = {52, 10, 6};
inline constexpr Field kZin = {8, 12, 9};
inline constexpr Field kType = {29, 12, 12};
inline constexpr Field kLoss = {52, 12, 6};
inline constexpr Field kZout = {71, 12, 9};
inline constexpr Field kFields[] = {kMinLoss, kZin, kType, kLoss, kZout};

inline constexpr int kStatusRow = 12;  // the labels and fields of the four inputs
inline constexpr int kFirstResultRow = 14;
inline constexpr int kLastResultRow = 22;
inline constexpr int kCommandRow = 25;

}  // namespace veldran::testing_support::screen_map
