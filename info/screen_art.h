// Rows 1 to 9 of the main screen, each 80 columns wide: the title row, a blank row and the six
// pad diagrams. The main screen paints them, and the first information page and the
// demonstration page start with them.
#pragma once

#include <string_view>

namespace veldran::art {

inline constexpr std::string_view kTopRows[] = {
    "VELDRAN.C01       +++ AUDIO FREQUENCY PADS & ATTENUATORS +++        VELDRAN TEAM",
    "                                                                                ",
    "   <----------- UNBALANCED ----------->  <----------  BALANCED  ----------->    ",
    "      < T >       < PI >      < L >        < H >       < O >       < U >        ",
    "   *-R1-+-R2-*  *-+-R3-+-*  *---R1-+--*  *-R1-+-R2-* *-+-R3-+-*  *---R1-+--*    ",
    "        |         |    |           |          |        |    |           |       ",
    " Z(in)  R3        R1  R2          R2          R3       R1  R2          R2 Z(out)",
    "        |         |    |           |          |        |    |           |       ",
    "   *----+----*  *-+----+-*  *------+--*  *-R1-+-R2-* *-+-R3-+-*  *---R3-+--*    ",
};
inline constexpr int kTopRowCount = static_cast<int>(std::size(kTopRows));

constexpr bool all_rows_full_width() {
  for (std::string_view row : kTopRows)
    if (row.size() != 80) return false;
  return true;
}
static_assert(all_rows_full_width(), "a fixed row is not 80 columns wide");

}  // namespace veldran::art
