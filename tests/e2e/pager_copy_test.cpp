// The information pages and the screen copy, driven through a real terminal.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tmux_harness.h"

namespace veldran::e2e {
namespace {

using Runs = std::vector<std::pair<int, int>>;
using PagerTest = VeldranTerminalTest;
using ScreenCopyTest = VeldranTerminalTest;

TEST_F(PagerTest, PagesThroughTheTextAndGivesTheScreenBack) {
  EnterDemoCase();
  if (HasFatalFailure()) return;
  const PaneGrid main_screen = tmux().wait_stable();

  tmux().send_literal("?");
  ASSERT_TRUE(RowBecomes(25, pager_footer(1)));
  PaneGrid grid = tmux().capture_grid();
  EXPECT_EQ(grid.reverse_runs(25), (Runs{{1, 77}})) << grid.describe();
  EXPECT_FALSE(tmux().state().cursor_visible);

  tmux().send_keys({"NPage"});
  ASSERT_TRUE(RowBecomes(25, pager_footer(2)));
  EXPECT_FALSE(tmux().state().cursor_visible);

  // Page 4 is the demonstration screen: the same rows as the live screen after the same inputs.
  tmux().send_literal("4");
  ASSERT_TRUE(RowBecomes(25, pager_footer(4)));
  grid = tmux().wait_stable();
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(grid.row_trimmed(row), main_screen.row_trimmed(row)) << "row " << row;

  tmux().send_keys({"End"});
  ASSERT_TRUE(RowBecomes(25, pager_footer(7)));

  tmux().send_keys({"Escape"});
  EXPECT_TRUE(tmux().wait_grid([&](const PaneGrid& g) { return g == main_screen; },
                               milliseconds(3000), &grid))
      << "expected the main screen back:" << main_screen.describe() << "got:" << grid.describe();
  const PaneState st = tmux().state();
  EXPECT_TRUE(st.cursor_visible);
  EXPECT_EQ(st.cursor_x, 75);
  EXPECT_EQ(st.cursor_y, 24);
}

// Alt with punctuation is one extended key in the viewer too: its scan code is the key, so the
// keys whose codes fall in the digit range turn the page (Alt+, is 51, "3"), the others do
// nothing; none of them leaves the viewer, as an Esc would.
TEST_F(PagerTest, AltWithPunctuationIsOneKey) {
  struct Case {
    char key;
    int page;  // the page shown afterwards
  };
  const Case kCases[] = {{',', 3}, {';', 3}, {'.', 4}, {'\'', 4},
                         {'/', 5}, {'[', 5}, {'*', 5}, {'=', 5}};
  tmux().send_literal("?");
  ASSERT_TRUE(RowBecomes(25, pager_footer(1)));
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("Alt+") + c.key);
    tmux().send_alt(c.key);
    ASSERT_TRUE(RowBecomes(25, pager_footer(c.page)));
    // Each key on its own, past the Esc delay: Alt+[ is a prefix of the cursor keys.
    const PaneGrid grid = tmux().wait_stable();
    ASSERT_EQ(grid.row_trimmed(25), pager_footer(c.page)) << grid.describe();
  }
  tmux().send_keys({"Escape"});
  EXPECT_TRUE(AtPrompt());
}

TEST_F(ScreenCopyTest, WritesTheShownRowsToTheFile) {
  EnterDemoCase();
  if (HasFatalFailure()) return;
  const PaneGrid screen = tmux().wait_stable();

  const std::string path = tmux().dir() + "/d.txt";  // the name field takes 24 characters
  ASSERT_LE(path.size(), 24u);
  tmux().send_literal("s");
  ASSERT_TRUE(RowStartsWith(25, "SAVE TO <DR:FILENAME.EXT>: "));
  tmux().send_literal(path);
  tmux().send_keys({"Enter"});
  ASSERT_TRUE(AtPrompt());

  std::string copy;
  EXPECT_TRUE(wait_until(
      [&] {
        copy = detail::slurp(path);
        return copy.size() == 1992;
      },
      milliseconds(2000)))
      << "size " << copy.size();
  ASSERT_EQ(copy.size(), 1992u);
  for (int row = 1; row <= 24; ++row) {
    const std::size_t at = static_cast<std::size_t>(row - 1) * 83;
    EXPECT_EQ(copy.substr(at, 80), screen.row_text(row)) << "line " << row;
    EXPECT_EQ(copy.substr(at + 80, 3), "\r\r\n") << "line " << row;
  }

  const std::string golden = std::string(VELDRAN_TEST_DATA) + "/demo_screen.txt";
  if (std::filesystem::exists(golden)) {
    EXPECT_EQ(copy, detail::slurp(golden)) << golden;
  }

  // Copying leaves the screen as it was.
  const PaneGrid after = tmux().wait_stable();
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(after.row_text(row), screen.row_text(row)) << "row " << row;
}

TEST_F(ScreenCopyTest, ReportsAFileThatCannotBeOpened) {
  tmux().send_literal("s");
  ASSERT_TRUE(RowStartsWith(25, "SAVE TO <DR:FILENAME.EXT>: "));
  tmux().send_literal("/nonexistent/x");
  tmux().send_keys({"Enter"});
  // The name as typed, padded to the 24 columns of its field: " !!" stands in columns 44 to 46.
  std::string name = "/nonexistent/x";
  name.resize(24, ' ');
  EXPECT_TRUE(RowBecomes(25, "!! CANNOT SAVE TO: " + name + " !!"));
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/x"));
}

}  // namespace
}  // namespace veldran::e2e
