/*
 * Fills the grid and turns it into text in steps: full row, trimmed row, then all rows joined by
 * newlines.
 */
#include "platform/screen.h"

#include <cstddef>

namespace veldran::platform {

void Screen::fill(std::uint8_t attr) {
  cells_.fill(Cell{' ', attr});
}

std::string Screen::row_text(int row) const {
  std::string text(kCols, ' ');
  for (int col = 1; col <= kCols; ++col)
    text[static_cast<std::size_t>(col - 1)] = static_cast<char>(at(col, row).ch);
  return text;
}

std::string Screen::row_trimmed(int row) const {
  std::string text = row_text(row);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, erasing everything.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Screen::to_text() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) text += row_trimmed(row) + '\n';
  return text;
}

}  // namespace veldran::platform
