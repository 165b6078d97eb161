// Format and fixed content of the information text.
#include "info/pads_info.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace veldran {
namespace {

// Checks the text array pads_info byte by byte against the layout its readers count on: pages of
// kInfoLines lines, each line kWidth characters and a closing zero. LineAt turns a page and line
// into an address, Text views that line at full width, and Padded widens expected text to match,
// so trailing blanks take part in the comparisons. The tests go from the byte format to the
// pattern of blank lines and then to exact wording.
constexpr int kWidth = kInfoLineBytes - 1;

// Page and line are indices from 0; the viewer shows them to the user as page + 1, line + 1.
const char* LineAt(int page, int line) {
  return pads_info + page * kInfoLines * kInfoLineBytes + line * kInfoLineBytes;
}

std::string_view Text(int page, int line) {
  // The explicit length keeps the view at full width even if a zero byte stands inside the line;
  // the view points into pads_info and copies nothing.
  return std::string_view(LineAt(page, line), kWidth);
}

std::string Padded(std::string_view text) {
  std::string padded(text);
  // resize also cuts text longer than kWidth, so a caller must check the length first or an
  // overlong expectation could match by its start alone.
  padded.resize(kWidth, ' ');
  return padded;
}

TEST(PadsInfoTest, EveryLineIsEightyPrintableCharactersThenZero) {
  for (int page = 0; page < kInfoPages; ++page) {
    for (int line = 0; line < kInfoLines; ++line) {
      const char* bytes = LineAt(page, line);
      for (int col = 0; col < kWidth; ++col) {
        // Going through unsigned char makes the failure message give a byte such as 0xB1 as 177,
        // not as a negative number where char is signed.
        const unsigned char c = static_cast<unsigned char>(bytes[col]);
        ASSERT_TRUE(c >= 32 && c <= 126)
            << "page " << page << " line " << line << " column " << col << " byte " << int{c};
      }
      ASSERT_EQ(bytes[kWidth], '\0') << "page " << page << " line " << line;
    }
  }
}

TEST(PadsInfoTest, DemoScreenStartsWithTheFirstPagesNineLines) {
  for (int line = 0; line < 9; ++line) {
    EXPECT_EQ(Text(3, line), Text(0, line)) << "line " << line;
  }
}

// Which lines carry text ('x') and which are blank ('.'), page by page.
TEST(PadsInfoTest, TextAndBlankLinesFollowThePageLayout) {
  constexpr std::string_view kLayout[kInfoPages] = {
      "x.xxxxxxx..xxxxxxxxxxxx.",  // title, diagrams, introduction
      "xxxxxxxxxx.xxxxxxxx.xxx.",  // about the program
      "xxxxxxxxxx.x.xxxxxxx..x.",  // using it, command definitions, demo announcement
      "x.xxxxxxxx.x.xxxx.xxxx.x",  // demonstration screen
      "xxx.xxxxxxxxxxxxxxxxxxxx",  // pads and attenuators in general
      "xxxxxx.xxxx.xxxxxxxxxxxx",  // applying the pads
      "xxxxxxxxx.xxxxx..x......",  // further reading, end mark
  };
  const std::string blank(kWidth, ' ');
  for (int page = 0; page < kInfoPages; ++page) {
    // Guards the indexing below: a page without a layout string would have an empty view and stop
    // here.
    ASSERT_EQ(kLayout[page].size(), std::size_t{kInfoLines});
    for (int line = 0; line < kInfoLines; ++line) {
      // Comparing two truth values catches both mistakes, text on a '.' line and a blank 'x' line.
      EXPECT_EQ(Text(page, line) == blank, kLayout[page][line] == '.')
          << "page " << page << " line " << line << ": " << Text(page, line);
    }
  }
}

struct FixedLine {
  int page;
  int line;
  std::string_view text;  // without the blanks that fill it to 80 columns
};

constexpr FixedLine kFixedLines[] = {
    {0, 0, "VELDRAN.C01       +++ AUDIO FREQUENCY PADS & ATTENUATORS +++        VELDRAN TEAM"},
    {0, 2, "   <----------- UNBALANCED ----------->  <----------  BALANCED  ----------->"},
    {0, 3, "      < T >       < PI >      < L >        < H >       < O >       < U >"},
    {0, 4, "   *-R1-+-R2-*  *-+-R3-+-*  *---R1-+--*  *-R1-+-R2-* *-+-R3-+-*  *---R1-+--*"},
    {0, 5, "        |         |    |           |          |        |    |           |"},
    {0, 6, " Z(in)  R3        R1  R2          R2          R3       R1  R2          R2 Z(out)"},
    {0, 7, "        |         |    |           |          |        |    |           |"},
    {0, 8, "   *----+----*  *-+----+-*  *------+--*  *-R1-+-R2-* *-+-R3-+-*  *---R3-+--*"},
    {1, 0, "ABOUT THE PROGRAM:"},
    {2, 0, "USING IT:"},
    {2, 11, "DATA/COMMAND DEFINITIONS --"},
    {2, 13, "SELECT: Z<i>n ---------- Input IMPEDANCE  <from 1.0 to 10000 ohms>"},
    {2, 14, "        Z<o>ut --------- Output IMPEDANCE <from 1.0 to 10000 ohms>"},
    {2, 15, "        <L>oss --------- Attenuation LOSS <from 0.5 to 60 dB>"},
    {2, 16, "        <T>ype --------- Select between a VOLTAGE/CURRENT or a POWER/DBM pad"},
    {2, 17, "        <S>ave_Scrn ---- Saves the screen as a text file on disk"},
    {2, 18, "        <?> for Info --- Read this information"},
    {2, 19, "        <Q>uit --------- PRESS Q or Esc to QUIT to DOS"},
    {2, 22, "Demo screen follows:"},
    {3, 9, "    +++ Z(in) >= Z(out) +++      MINIMUM PAD LOSS:   0.00"},
    {3, 11, "Z(in): 600.0          TYPE: Power/dBm        LOSS:  10.00     Z(out): 600.0"},
    {3, 13, "[EXACT]"},
    {3, 14, "R1 =     311.7      1155.0       410.3       155.8      1155.0         0.0"},
    {3, 15, "R2 =     311.7      1155.0       277.5       155.8      1155.0         0.0"},
    {3, 16, "R3 =     421.6       853.8         0.0       421.6       426.9         0.0"},
    {3, 18, "[STD]"},
    {3, 19, "R1 =     300.0      1200.0       430.0       160.0      1200.0         0.0"},
    {3, 20, "R2 =     300.0      1200.0       270.0       160.0      1200.0         0.0"},
    {3, 21, "R3 =     430.0       820.0         0.0       430.0       430.0         0.0"},
    {3, 23, "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave_Scrn, <?> for Info, <Q>uit  < >"},
    {6, 0, "MORE INFORMATION:"},
};

TEST(PadsInfoTest, FixedLinesMatchExactly) {
  for (const FixedLine& fixed : kFixedLines) {
    // Must come before Padded, which would silently shorten a longer entry.
    ASSERT_LE(fixed.text.size(), std::size_t{kWidth});
    EXPECT_EQ(Text(fixed.page, fixed.line), Padded(fixed.text))
        << "page " << fixed.page << " line " << fixed.line;
  }
}

TEST(PadsInfoTest, EndMarkAndSignatureStandInTheirColumns) {
  // Columns from 1: the mark in 33 to 37, the signature in 69 to 80, blanks elsewhere.
  const std::string expected =
      std::string(32, ' ') + "#####" + std::string(31, ' ') + "VDT 12/31/26";
  // Checks the expectation itself: 32 + 5 + 31 + 12 = 80.
  ASSERT_EQ(expected.size(), std::size_t{kWidth});
  EXPECT_EQ(Text(6, 17), expected);
}

}  // namespace
}  // namespace veldran
