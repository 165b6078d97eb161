// Data entry and results as a user at a real terminal sees them, with the terminal's own keys.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../demo_rows.h"
#include "tmux_harness.h"

namespace veldran::e2e {
namespace {

using Runs = std::vector<std::pair<int, int>>;
using CalculationTest = VeldranTerminalTest;

using veldran::testing_support::kDemoRows;

TEST_F(CalculationTest, DemonstrationCaseShowsTheDemonstrationScreen) {
  EnterDemoCase();
  if (HasFatalFailure()) return;
  const PaneGrid grid = tmux().wait_stable();
  for (const auto& [row, text] : kDemoRows)
    EXPECT_EQ(grid.row_trimmed(row), text) << "row " << row << grid.describe();
  // The values stand inside the reverse-video bars, which keep their places.
  EXPECT_EQ(grid.reverse_runs(10), (Runs{{52, 57}}));
  EXPECT_EQ(grid.reverse_runs(12), (Runs{{8, 16}, {29, 40}, {52, 57}, {71, 79}}));
  for (int row = 14; row <= 22; ++row) EXPECT_TRUE(grid.reverse_runs(row).empty()) << row;
}

// Values wider than their nine-column cells are shown in full, and the rest of the row moves
// right; the table keeps its rows and the prompt its line.
class WideValuesTest : public VeldranTerminalTest {
 protected:
  void ExpectShown(const std::vector<std::pair<const char*, const char*>>& entries, int row,
                   const std::string& text) {
    for (const auto& [key, value] : entries) {
      Enter(key, value);
      if (HasFatalFailure()) return;
    }
    const PaneGrid grid = tmux().wait_stable();
    EXPECT_EQ(grid.row_trimmed(row), text) << grid.describe();
    EXPECT_EQ(grid.row_trimmed(14), "[EXACT]") << grid.describe();
    EXPECT_EQ(grid.row_trimmed(19), "[STD]") << grid.describe();
    EXPECT_EQ(grid.row_trimmed(25), kPrompt) << grid.describe();
  }
};

TEST_F(WideValuesTest, PowerPadJustAboveTheMinimum) {
  ExpectShown({{"i", "600"}, {"o", "150"}, {"l", "11.439"}}, 15,
              "R1 =     519.6   106251206.2       519.6       259.8   106251206.2       259.8");
}

TEST_F(WideValuesTest, VoltagePadJustAboveTheMinimum) {
  ExpectShown({{"i", "10000"}, {"o", "9524"}, {"t", "e"}, {"l", "3.86"}}, 15,
              "R1 =    2181.7   21707146.9      2185.3      1090.9   21707146.9      1090.9");
}

TEST_F(CalculationTest, RefusedZoutShowsItsMessageThenThePromptAgain) {
  Enter("i", "5");
  if (HasFatalFailure()) return;
  tmux().send_literal("o");
  ASSERT_TRUE(RowStartsWith(25, "ENTER OUTPUT IMPEDANCE"));
  tmux().send_literal("600");
  tmux().send_keys({"Enter"});

  const std::string message =
      "** Z(out) must be GREATER THAN 1.0, LESS THAN 10000, and LESS THAN Z(in) **";
  ASSERT_TRUE(RowBecomes(25, message));
  PaneGrid grid = tmux().capture_grid();
  EXPECT_EQ(grid.reverse_runs(25), (Runs{{1, 75}})) << grid.describe();
  EXPECT_EQ(grid.row_text(12).substr(7, 9), "5.0      ");   // Z(in) kept
  EXPECT_EQ(grid.row_text(12).substr(70, 9), "         ");  // Z(out) blanked
  EXPECT_EQ(grid.reverse_runs(12), (Runs{{8, 16}, {29, 40}, {52, 57}, {71, 79}}));

  // A key typed during the pause is thrown away at the next prompt.
  tmux().send_literal("i");
  ASSERT_TRUE(AtPrompt(milliseconds(6000)));
  grid = tmux().wait_stable();
  EXPECT_EQ(grid.row_trimmed(25), kPrompt) << grid.describe();
}

// Backspace as the terminal sends it (127) and as Ctrl-H (8) both take back the last digit.
TEST_F(CalculationTest, BackspaceKeysEditTheEntry) {
  struct Case {
    const char* key;
    const char* typed;
    const char* field;
  };
  const Case kCases[] = {{"BSpace", "6001", "600.0    "}, {"C-h", "7002", "700.0    "}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    tmux().send_literal("i");
    ASSERT_TRUE(RowStartsWith(25, "ENTER INPUT IMPEDANCE"));
    tmux().send_literal(c.typed);
    tmux().send_keys({c.key});
    tmux().send_keys({"Enter"});
    ASSERT_TRUE(AtPrompt());
    PaneGrid grid;
    EXPECT_TRUE(
        tmux().wait_grid([&](const PaneGrid& g) { return g.row_text(12).substr(7, 9) == c.field; },
                         milliseconds(2000), &grid))
        << grid.describe();
  }
}

// A lone Esc is a key of its own at once; it does not wait for a sequence to follow.
TEST_F(CalculationTest, LoneEscapeAsksToQuitAndNoReturns) {
  const auto sent = Clock::now();
  tmux().send_keys({"Escape"});
  ASSERT_TRUE(RowBecomes(25, kQuitQuestion));
  // Well under a second: a program that waited the curses default of 1 s for more bytes fails.
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count(), 750);
  tmux().send_literal("n");
  EXPECT_TRUE(AtPrompt());
}

// Cursor and function keys at the prompt ring the bell and prompt again; none of their bytes
// is taken as a key of its own (an Esc would ask to quit, an "O" would ask for Z(out)).
TEST_F(CalculationTest, ExtendedKeysAtThePromptOnlyRing) {
  const char* const kKeys[] = {"Up",    "Down",  "Left", "Right", "Home", "End",
                               "NPage", "PPage", "F1",   "F11",   "DC",   "IC"};
  const std::size_t start = tmux().output_log().size();
  for (const char* key : kKeys) {
    SCOPED_TRACE(key);
    const std::size_t from = tmux().output_log().size();
    tmux().send_keys({key});
    std::string added;
    ASSERT_TRUE(wait_until(
        [&] {
          added = tmux().output_log().substr(from);
          return added.find('\a') != std::string::npos;
        },
        milliseconds(2000)))
        << "no bell";
    ASSERT_TRUE(AtPrompt());
    EXPECT_EQ(added.find("DO YOU REALLY"), std::string::npos);
    EXPECT_EQ(added.find("ENTER "), std::string::npos);
  }
  // No stray byte of a sequence rang a bell of its own afterwards.
  tmux().wait_stable();
  const std::string all = tmux().output_log().substr(start);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\a'), std::ssize(kKeys));
  EXPECT_EQ(tmux().capture_grid().row_trimmed(25), kPrompt);
}

// The number of bells the terminal has been sent so far.
long bells_sent(TmuxSession& t) {
  const std::string log = t.output_log();
  return std::count(log.begin(), log.end(), '\a');
}

// Alt with punctuation is one key, never Esc and then the character: in a line entry it is
// ignored like any extended key (an Esc would cancel the entry with the bell), and the digits
// typed around it make the value.
TEST_F(CalculationTest, AltWithPunctuationIsOneKeyInALineEntry) {
  tmux().send_literal("l");
  ASSERT_TRUE(RowStartsWith(25, "ENTER LOSS"));
  tmux().send_literal("2");
  ASSERT_TRUE(RowBecomes(25, "ENTER LOSS/ATTENUATION <dBs>: 2"));
  const long bells = bells_sent(tmux());
  for (const char c : std::string_view(",./;'[*]")) {
    SCOPED_TRACE(std::string("Alt+") + c);
    tmux().send_alt(c);
    // Each key on its own, past the Esc delay: Alt+[ is a prefix of the cursor keys.
    const PaneGrid grid = tmux().wait_stable();
    ASSERT_EQ(grid.row_trimmed(25), "ENTER LOSS/ATTENUATION <dBs>: 2") << grid.describe();
  }
  tmux().send_literal("0");
  ASSERT_TRUE(RowBecomes(25, "ENTER LOSS/ATTENUATION <dBs>: 20"));
  tmux().send_keys({"Enter"});
  ASSERT_TRUE(AtPrompt());
  EXPECT_EQ(tmux().capture_grid().row_text(12).substr(51, 6), " 20.00");
  EXPECT_EQ(bells_sent(tmux()), bells);
}

// Ctrl-J (a line feed) is a control key, not Enter: at the prompt it rings the bell, asks
// nothing and leaves the screen as it was; in a line entry it is ignored.
TEST_F(CalculationTest, CtrlJIsAControlKey) {
  const PaneGrid before = tmux().wait_stable();
  const long bells = bells_sent(tmux());
  tmux().send_keys({"C-j"});
  ASSERT_TRUE(wait_until([&] { return bells_sent(tmux()) == bells + 1; }, milliseconds(2000)));
  PaneGrid grid = tmux().wait_stable();
  EXPECT_EQ(grid, before) << grid.describe();
  EXPECT_TRUE(AtPrompt());

  tmux().send_literal("l");
  ASSERT_TRUE(RowStartsWith(25, "ENTER LOSS"));
  tmux().send_literal("2");
  tmux().send_keys({"C-j"});
  tmux().send_literal("0");
  ASSERT_TRUE(RowBecomes(25, "ENTER LOSS/ATTENUATION <dBs>: 20"));
  tmux().send_keys({"Enter"});
  ASSERT_TRUE(AtPrompt());
  grid = tmux().capture_grid();
  EXPECT_EQ(grid.row_text(12).substr(51, 6), " 20.00") << grid.describe();
  EXPECT_EQ(bells_sent(tmux()), bells + 1);
}

}  // namespace
}  // namespace veldran::e2e
