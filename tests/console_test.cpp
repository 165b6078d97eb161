// The console model and the toolkit routines that sit directly on it.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/scripted.h"

namespace veldran {
namespace {

using platform::con;
using platform::kNormal;
using platform::kReverse;

class ConsoleTest : public ::testing::Test {
 protected:
  static std::uint8_t attr(int col, int row) { return con().screen().at(col, row).attr; }
  static std::string row(int r) { return con().screen().row_trimmed(r); }

  platform::ScriptedBackend backend_;
  platform::ConsoleScope scope_{backend_};
};

TEST_F(ConsoleTest, StandardOutputKeepsEachCellsAttribute) {
  con().go_to(5, 3);
  rev_printf("     ");
  con().go_to(4, 3);
  con().std_write("abcdefg");
  EXPECT_EQ(row(3), "   abcdefg");
  EXPECT_EQ(attr(4, 3), kNormal);
  for (int col = 5; col <= 9; ++col) EXPECT_EQ(attr(col, 3), kReverse) << col;
  EXPECT_EQ(attr(10, 3), kNormal);
}

TEST_F(ConsoleTest, StandardOutputWrapsNewlinesAndRingsWithoutTouchingCells) {
  con().go_to(79, 1);
  con().std_write("xyz");
  EXPECT_EQ(con().screen().row_text(1).substr(78), "xy");
  EXPECT_EQ(row(2), "z");
  EXPECT_EQ(con().cursor_col(), 2);
  con().std_write("\n\a");
  EXPECT_EQ(con().cursor_col(), 1);
  EXPECT_EQ(con().cursor_row(), 3);
  EXPECT_EQ(backend_.bells(), 1);
  EXPECT_EQ(row(3), "");
  con().std_write("ab\b\bc\r");  // backspace and CR move without erasing
  EXPECT_EQ(row(3), "cb");
  EXPECT_EQ(con().cursor_col(), 1);
}

TEST_F(ConsoleTest, StandardOutputScrollsTheWholeScreenPastTheLastRow) {
  con().go_to(1, 1);
  con().std_write("top");
  con().go_to(1, 25);
  con().std_write("bottom\n");
  EXPECT_EQ(row(24), "bottom");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(con().cursor_row(), 25);
  // Writing the very last cell scrolls at once.
  con().go_to(80, 25);
  con().std_write("!");
  EXPECT_EQ(con().screen().row_text(24)[79], '!');
  EXPECT_EQ(con().cursor_col(), 1);
  EXPECT_EQ(con().cursor_row(), 25);
}

TEST_F(ConsoleTest, AttributeAwareOutputWritesTheCurrentAttributeInsideTheWindow) {
  con().set_window(11, 5, 20, 6);
  con().set_attr(kReverse);
  con().con_write("0123456789AB");  // wraps at the window's right edge
  EXPECT_EQ(con().screen().row_text(5).substr(10, 10), "0123456789");
  EXPECT_EQ(con().screen().row_text(6).substr(10, 2), "AB");
  EXPECT_EQ(attr(11, 6), kReverse);
  con().con_write("\b\b\b\b");  // stops at the left edge, erases nothing
  EXPECT_EQ(con().cursor_col(), 11);
  EXPECT_EQ(con().screen().row_text(6).substr(10, 2), "AB");
  con().con_write("\n");  // down one row at the bottom: the window scrolls, nothing else
  EXPECT_EQ(con().screen().row_text(5).substr(10, 2), "AB");
  EXPECT_EQ(con().screen().row_text(6).substr(10, 10), "          ");
  EXPECT_EQ(attr(11, 6), kReverse);  // the new row is blank in the current attribute
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(7), "");
  EXPECT_EQ(con().cursor_col(), 11);
}

TEST_F(ConsoleTest, RevPrintfPaintsReverseAndReturnsToNormal) {
  con().set_attr(kReverse);
  con().go_to(1, 25);
  rev_printf("PROMPT < >\b\b");
  EXPECT_EQ(row(25), "PROMPT < >");
  for (int col = 1; col <= 10; ++col) EXPECT_EQ(attr(col, 25), kReverse) << col;
  EXPECT_EQ(attr(11, 25), kNormal);
  EXPECT_EQ(con().cursor_col(), 9);  // on the blank between the brackets
  EXPECT_EQ(con().text_attr(), kNormal);
  // Later attribute-aware output is normal: the echo of an answer inside the prompt.
  con().con_put('y');
  EXPECT_EQ(attr(9, 25), kNormal);
  EXPECT_EQ(attr(10, 25), kReverse);
}

TEST_F(ConsoleTest, ClrCmdLineBlanksRow25Only) {
  for (int r = 1; r <= 25; ++r) {
    con().go_to(1, r);
    rev_printf("text text text");
  }
  clr_cmd_line();
  EXPECT_EQ(row(25), "");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(attr(col, 25), kNormal);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(row(r), "text text text") << r;
  EXPECT_EQ(con().cursor_col(), 1);
  EXPECT_EQ(con().cursor_row(), 25);
}

TEST_F(ConsoleTest, PushRepaintPopBringsBackEveryCell) {
  for (int r = 1; r <= 25; ++r) {
    con().go_to(1 + r, r);
    rev_printf("field");
    con().std_write(" plain");
  }
  const platform::Screen before = con().screen();
  push_scrn();
  EXPECT_EQ(con().cursor_col(), 1);
  EXPECT_EQ(con().cursor_row(), 1);
  con().clear_screen();
  con().con_write("a whole new page");
  con().go_to(7, 9);
  pop_scrn();
  EXPECT_EQ(con().screen(), before);
  EXPECT_EQ(con().cursor_col(), 7);  // the cursor stays where the repaint left it
  EXPECT_EQ(con().cursor_row(), 9);
}

TEST_F(ConsoleTest, CursorOffAndOnKeepTheCursorSize) {
  const platform::CursorShape original = con().cursor_shape();
  curon();
  EXPECT_FALSE(con().cursor_shape().hidden());
  curoff();
  curoff();
  EXPECT_TRUE(con().cursor_shape().hidden());
  curon();
  EXPECT_FALSE(con().cursor_shape().hidden());
  EXPECT_EQ(con().cursor_shape().start, original.start);
  EXPECT_EQ(con().cursor_shape().end, original.end);
}

TEST_F(ConsoleTest, BeepWritesTheBellAndNothingElse) {
  const platform::Screen before = con().screen();
  beep();
  EXPECT_EQ(backend_.bells(), 1);
  EXPECT_EQ(con().screen(), before);
  EXPECT_EQ(con().cursor_col(), 1);
}

TEST_F(ConsoleTest, ReadKeyWithEchoWritesInTheCurrentAttribute) {
  con().go_to(76, 25);
  backend_.type("q");
  EXPECT_EQ(con().read_key_echo(), 'q');
  EXPECT_EQ(con().screen().at(76, 25).ch, 'q');
  EXPECT_EQ(attr(76, 25), kNormal);
  EXPECT_EQ(con().cursor_col(), 77);
}

TEST_F(ConsoleTest, ClrKybrdDiscardsBothHalvesOfAnExtendedKey) {
  backend_.type({'a', 0, 72, 'b'});
  EXPECT_EQ(con().read_key(), 'a');
  clr_kybrd();
  EXPECT_FALSE(con().key_waiting());
  EXPECT_EQ(backend_.keys_left(), 0u);
}

// A scope makes its console current and gives the previous one back; with none open, using the
// console stops the program with a message instead of reaching through a stale pointer.
TEST(ConsoleScopeTest, NestsAndRestoresThePreviousConsole) {
  platform::ScriptedBackend outer_backend, inner_backend;
  const platform::ConsoleScope outer(outer_backend);
  {
    const platform::ConsoleScope inner(inner_backend);
    EXPECT_EQ(&con(), &inner.console());
    beep();
  }
  EXPECT_EQ(&con(), &outer.console());
  beep();
  EXPECT_EQ(inner_backend.bells(), 1);
  EXPECT_EQ(outer_backend.bells(), 1);
}

TEST(ConsoleScopeDeathTest, NoScopeIsAnAssertionWithAMessage) {
  EXPECT_DEATH(beep(), "no console is current");
}

}  // namespace
}  // namespace veldran
