// The main screen's facts that other parts of the program write into: the design values, the
// clearing of the result area and the screen map (columns and rows from 1).
#pragma once

#include <string>

#include "engine/pad_design.h"

namespace veldran {

// The program's design values.
extern PadDesign pd;

// Clears the result area, rows 14 to 22.
int clr_pads();

// A value field: a run of reverse-video cells on one row.
struct Field {
  int col;  // first cell
  int row;
  int width;
};

inline constexpr Field kMinLossField = {52, 10, 6};
inline constexpr Field kZinField = {8, 12, 9};
inline constexpr Field kTypeField = {29, 12, 12};
inline constexpr Field kLossField = {52, 12, 6};
inline constexpr Field kZoutField = {71, 12, 9};

// The result area and the command line.
inline constexpr int kFirstResultRow = 14;
inline constexpr int kLastResultRow = 22;
inline constexpr int kCommandRow = 25;

// Moves the cursor to the field's first cell.
void go_to_field(const Field& field);

// As many blanks as the field is wide: what an empty field shows.
inline std::string blanks(const Field& field) {
  return std::string(static_cast<std::size_t>(field.width), ' ');
}

}  // namespace veldran
