// The 80x25 text screen as a value: cells of a character byte and an attribute byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace veldran::platform {

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;
inline constexpr int kCells = kCols * kRows;

inline constexpr std::uint8_t kNormal = 0x07;   // light grey on black
inline constexpr std::uint8_t kReverse = 0x70;  // black on light grey

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kNormal;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The whole screen. Positions are column and row counted from 1, as the program speaks of them.
class Screen {
 public:
  Cell& at(int col, int row) { return cells_[index(col, row)]; }
  const Cell& at(int col, int row) const { return cells_[index(col, row)]; }

  // Sets every cell to a blank in the given attribute.
  void fill(std::uint8_t attr);

  // The characters of one row, all 80 of them, trailing blanks kept.
  std::string row_text(int row) const;
  // The characters of one row with trailing blanks removed, for readable test comparisons.
  std::string row_trimmed(int row) const;
  // All rows as text, one line each, trailing blanks removed.
  std::string to_text() const;

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  static std::size_t index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * kCols + (col - 1));
  }
  std::array<Cell, kCells> cells_{};
};

}  // namespace veldran::platform
