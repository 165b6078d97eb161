// The main screen as the program paints it at start, and the clearing of the result area.
#include <cstring>
#include <string>
#include <string_view>

#include "app/veldran.h"
#include "headless.h"
#include "platform/console.h"
#include "tests/support/screen_map.h"

namespace veldran::headless {
namespace {

using platform::kNormal;
using platform::kReverse;

// Rows 1 to 10 and 12 of the main screen, each 80 columns wide.
constexpr std::string_view kTemplate[] = {
    "VELDRAN.C01       +++ AUDIO FREQUENCY PADS & ATTENUATORS +++        VELDRAN TEAM",
    "                                                                                ",
    "   <----------- UNBALANCED ----------->  <----------  BALANCED  ----------->    ",
    "      < T >       < PI >      < L >        < H >       < O >       < U >        ",
    "   *-R1-+-R2-*  *-+-R3-+-*  *---R1-+--*  *-R1-+-R2-* *-+-R3-+-*  *---R1-+--*    ",
    "        |         |    |           |          |        |    |           |       ",
    " Z(in)  R3        R1  R2          R2          R3       R1  R2          R2 Z(out)",
    "        |         |    |           |          |        |    |           |       ",
    "   *----+----*  *-+----+-*  *------+--*  *-R1-+-R2-* *-+-R3-+-*  *---R3-+--*    ",
    "    +++ Z(in) >= Z(out) +++      MINIMUM PAD LOSS:                              ",
};
constexpr std::string_view kStatusRow =
    "Z(in):                TYPE:                  LOSS:            Z(out):           ";

namespace map = testing_support::screen_map;

bool in_field(int col, int row) {
  for (const map::Field& f : map::kFields)
    if (row == f.row && col >= f.col && col < f.col + f.width) return true;
  return false;
}

using MainScreenTest = Headless;

TEST_F(MainScreenTest, StartUpShowsTheTemplateAndThePrompt) {
  ASSERT_FALSE(run());
  const Screen& s = screen();
  for (int row = 1; row <= 10; ++row) {
    ASSERT_EQ(kTemplate[row - 1].size(), 80u);
    EXPECT_TRUE(row_is(s, row, kTemplate[row - 1]));
  }
  EXPECT_TRUE(row_is(
      s, 12,
      std::string(kStatusRow.substr(0, 28)) + "Power/dBm   " + std::string(kStatusRow.substr(40))));
  EXPECT_TRUE(row_is(s, 11, ""));
  for (int row = 13; row <= 24; ++row) EXPECT_TRUE(row_is(s, row, ""));
  EXPECT_TRUE(command_line_is(s, kCommandPrompt));
  EXPECT_EQ(platform::con().cursor_col(), 76);
  EXPECT_EQ(platform::con().cursor_row(), 25);
  EXPECT_EQ(cells(s, 12, 29, 12), "Power/dBm   ");
}

TEST_F(MainScreenTest, OnlyTheFiveFieldsAreReverseVideo) {
  ASSERT_FALSE(run());
  const Screen& s = screen();
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= platform::kCols; ++col)
      EXPECT_EQ(s.at(col, row).attr, in_field(col, row) ? kReverse : kNormal)
          << "column " << col << " row " << row;
}

TEST_F(MainScreenTest, DesignStartsAtZeroWithPowerPad) {
  ASSERT_FALSE(run());
  PadDesign want;
  want.db = 10.0;
  EXPECT_EQ(std::memcmp(&pd, &want, sizeof want), 0);
  EXPECT_EQ(pd.db, 10.0);
}

TEST_F(MainScreenTest, OneBellBeforeTheFirstPrompt) {
  ASSERT_FALSE(run());
  ASSERT_EQ(backend().shown().size(), 1u);
  EXPECT_EQ(backend().shown()[0].bells, 1);
  EXPECT_TRUE(pauses().empty());
}

// clr_pads blanks rows 14 to 22 across the whole row, and nothing else.
TEST_F(MainScreenTest, ClearPadsBlanksOnlyTheResultArea) {
  enter_all(kDemoEntries);
  ASSERT_FALSE(run());
  Screen& s = platform::con().screen();
  ASSERT_EQ(s.row_trimmed(14), "[EXACT]");
  // Marks around and inside the area, reverse cells beyond the table's last column included.
  for (int row = 13; row <= 25; ++row) {
    s.at(80, row) = platform::Cell{'#', kReverse};
    s.at(1, row).ch = '#';
  }
  const Screen before = s;
  clr_pads();
  for (int row = 1; row <= 25; ++row) {
    if (row >= 14 && row <= 22) {
      EXPECT_TRUE(blank_rows(s, row, row));
    } else {
      for (int col = 1; col <= platform::kCols; ++col)
        ASSERT_EQ(s.at(col, row), before.at(col, row)) << "column " << col << " row " << row;
    }
  }
  EXPECT_EQ(platform::con().cursor_col(), 1);
  EXPECT_EQ(platform::con().cursor_row(), 22);
}

// The version line: the program name, a blank, a 30-column credit, two blanks, the edit date.
TEST(VersionLineTest, IsSixtyColumnsInItsLayout) {
  const std::string_view line = kVersionLine;
  ASSERT_EQ(line.size(), 60u);
  EXPECT_EQ(line.substr(0, 12), "VELDRAN.C01 ");
  EXPECT_EQ(line.substr(42, 2), "  ");
  EXPECT_EQ(line.substr(44), "Edit DT: 9/20/92");
}

}  // namespace
}  // namespace veldran::headless
