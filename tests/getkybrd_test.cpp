// Line entry: echo, Backspace, Enter, Esc, the full line and the keys that mean nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/console.h"
#include "platform/scripted.h"
#include "tests/test_names.h"

namespace veldran {
namespace {

using platform::con;

struct Case {
  const char* name;
  // A 0 and the code after it stand for one key, so {0, 72} is a single arrow key.
  std::vector<int> keys;  // typed in one go
  int len;
  // Holds exactly len characters, since the test compares that many: what was typed, padded with
  // blanks. After Esc it is all blanks, although the echo stays on the screen.
  const char* buffer;  // as returned, before the terminator
  int result;
  int bells;
  // Trailing blanks are lost here, so an entry that was erased and one never typed both give "".
  const char* shown;  // the entry's cells from column 10 of row 25, trailing blanks trimmed
  // Column 10 plus the characters still in the entry: 24 letters kept out of 25 leave it at 34.
  int cursor_col;
};

// Listed by its own words, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kCases[] = {
    {"enter at once", {13}, 10, "          ", 13, 0, "", 10},
    {"digits then esc", {'1', '2', 27}, 10, "          ", 27, 0, "12", 12},
    {"digit backspace enter", {'5', 8, 13}, 10, "          ", 13, 0, "", 10},
    {"backspace with nothing typed", {8, 8, '7', 13}, 10, "7         ", 13, 0, "7", 11},
    {"full line rings and keeps", {'1', '2', 'x', 13}, 2, "12", 13, 1, "12", 12},
    {"full line backspace then typing", {'1', '2', 8, '3', 13}, 2, "13", 13, 0, "13", 12},
    {"full line esc", {'1', '2', 27}, 2, "  ", 27, 0, "12", 12},
    {"arrow on a full line rings twice", {'1', '2', 0, 72, 13}, 2, "12", 13, 2, "12", 12},
    {"arrow and F1 with room do nothing",
     {'1', 0, 72, 0, 59, '2', 13},
     10,
     "12        ",
     13,
     0,
     "12",
     12},
    {"leading blank kept as typed", {' ', '6', '0', 13}, 10, " 60       ", 13, 0, " 60", 13},
    {"control keys ignored", {'1', 9, 1, 31, 10, '2', 13}, 10, "12        ", 13, 0, "12", 12},
    {"127 accepted", {'1', 127, 13}, 10, "1\x7f        ", 13, 0, "1\x7f", 12},
    {"128 to 255 ignored", {'1', 128, 200, 255, '2', 13}, 10, "12        ", 13, 0, "12", 12},
    {"file name of 24",
     {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
      'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 13},
     24,
     "abcdefghijklmnopqrstuvwx",
     13,
     1,
     "abcdefghijklmnopqrstuvwx",
     34},
};

class GetKybrdTest : public ::testing::TestWithParam<Case> {};

TEST_P(GetKybrdTest, Entry) {
  const Case& c = GetParam();
  platform::ScriptedBackend backend;
  // Declared after the backend, so the scope ends before the backend it refers to is destroyed.
  const platform::ConsoleScope scope(backend);
  con().go_to(10, 25);
  backend.type(c.keys);

  char buf[40];
  // The filler makes a blank or terminator that get_kybrd fails to write show up as a Z. The 40
  // bytes cover the longest entry, 24, and its terminator.
  std::memset(buf, 'Z', sizeof buf);
  const int result = get_kybrd(buf, c.len);

  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(c.len)), c.buffer);
  EXPECT_EQ(buf[c.len], '\0');
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(backend.bells(), c.bells);
  const std::string row = con().screen().row_trimmed(25);
  // The echo must not touch columns 1 to 9. The trimmed row may be shorter than that, even empty,
  // so the expected blanks are cut to its length.
  EXPECT_EQ(row.substr(0, 9), std::string(row.size() < 9 ? row.size() : 9, ' '));
  // The size check matters because substr(9) throws on a row of fewer than 9 characters.
  EXPECT_EQ(row.size() > 9 ? row.substr(9) : "", c.shown);
  EXPECT_EQ(con().cursor_col(), c.cursor_col);
  EXPECT_EQ(con().cursor_row(), 25);
  // Each case ends with its Enter or Esc, so a key left over means that the entry returned too
  // early.
  EXPECT_EQ(backend.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetKybrdTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return testing_support::case_name(p.param.name); });

TEST(GetKybrd, EchoKeepsTheAttributeOfTheCells) {
  platform::ScriptedBackend backend;
  const platform::ConsoleScope scope(backend);
  con().go_to(1, 25);
  // Lays down four reverse cells; the cursor then goes back to column 1 so that the echo of "ab"
  // lands on the first two.
  rev_printf("    ");
  con().go_to(1, 25);
  backend.type("ab\r");
  char buf[4];
  get_kybrd(buf, 2);
  EXPECT_EQ(con().screen().at(1, 25).attr, platform::kReverse);
  EXPECT_EQ(con().screen().at(2, 25).attr, platform::kReverse);
}

}  // namespace
}  // namespace veldran
