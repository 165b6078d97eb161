// What a hostile or unusual terminal does to the program: terminals without an alternate
// screen or cursor addressing, flow control, stops from outside, writes from others, mouse
// reports, a window too small, pipes and limits that make a screen copy fail.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tmux_harness.h"

namespace veldran::e2e {
namespace {

// Writes bytes to the pane's terminal from outside, as another program (wall, cat) would.
void write_to_terminal(const std::string& tty, const std::string& bytes) {
  const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << tty;
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

long bells_in(const std::string& log) {
  return std::count(log.begin(), log.end(), '\a');
}

// Types `S`, a file name and Enter.
void copy_screen_to(TmuxSession& t, const std::string& name) {
  t.send_literal("s");
  t.send_literal(name);
  t.send_keys({"Enter"});
}

// ---------------------------------------------------------------------------------------------
// Terminals without an alternate screen: a confirmed quit leaves the terminal cleared, the
// cursor at the top left.

class NoAlternateScreenTest : public VeldranTerminalTest,
                              public ::testing::WithParamInterface<const char*> {
 protected:
  SessionOptions options() const override {
    return {std::string("TERM=") + GetParam() + "; export TERM"};
  }
};

TEST_P(NoAlternateScreenTest, ConfirmedQuitLeavesTheTerminalCleared) {
  EnterDemoCase();
  if (HasFatalFailure()) return;
  tmux().send_literal("q");
  ASSERT_TRUE(RowBecomes(25, kQuitQuestion));
  tmux().send_literal("y");
  ASSERT_EQ(ExitStatus(), 0);
  const std::vector<std::string> rows = tmux().capture_text();
  for (int row = 1; row <= PaneGrid::kRows; ++row) EXPECT_EQ(rows[row - 1], "") << "row " << row;
  const PaneState st = tmux().state();
  EXPECT_FALSE(st.alternate_on);
  EXPECT_EQ(st.cursor_x, 0);
  EXPECT_EQ(st.cursor_y, 0);
  EXPECT_EQ(tmux().modes_after(), tmux().modes_before());
}

INSTANTIATE_TEST_SUITE_P(Terms, NoAlternateScreenTest, ::testing::Values("linux", "vt100"));

// ---------------------------------------------------------------------------------------------
// Terminals the program cannot draw on are refused alike; a process that cannot open files is
// told so.

struct RefusalCase {
  const char* name;
  const char* setup;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

const RefusalCase kRefusalCases[] = {
    {"UnknownTerminal", "TERM=no-such-terminal; export TERM",
     "veldran: cannot use this terminal (is TERM set right?)"},
    {"DumbTerminal", "TERM=dumb; export TERM",
     "veldran: cannot use this terminal (is TERM set right?)"},
    {"NoFileDescriptors", "ulimit -n 5", "veldran: cannot open the terminal: Too many open files"},
};

TEST_P(RefusalTest, SaysWhyAndEnds) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(program_under_test(), {GetParam().setup});
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.wait_exit_status(milliseconds(5000)).value_or(-1), 1);
  const std::vector<std::string> rows = t.capture_text();
  EXPECT_NE(std::find(rows.begin(), rows.end(), GetParam().message), rows.end())
      << "the pane shows: " << rows[0] << " / " << rows[1];
  EXPECT_EQ(t.modes_after(), t.modes_before());
}

INSTANTIATE_TEST_SUITE_P(Why, RefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& p) {
                           return std::string(p.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// The program's own terminal

using TerminalTest = VeldranTerminalTest;

// Start-up enters the alternate screen once, and each update is one write to the terminal.
TEST_F(TerminalTest, EntersTheAlternateScreenOnceAndWritesEachUpdateAtOnce) {
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  std::string log;
  ASSERT_TRUE(wait_until(
      [&] {
        log = tmux().output_log();
        return log.find("<Q>uit < >") != std::string::npos;
      },
      milliseconds(2000)));
  std::size_t entries = 0;
  for (std::size_t at = log.find("\x1b[?1049h"); at != std::string::npos;
       at = log.find("\x1b[?1049h", at + 1))
    ++entries;
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(log.find("\x1b[?1049l"), std::string::npos);

  // A prompt, a digit's echo, and the value taken with the prompt again: one write each.
  struct Step {
    std::vector<std::string> keys;
    const char* row25;
  };
  const Step steps[] = {{{"i"}, "ENTER INPUT IMPEDANCE <ohms>:"},
                        {{"6"}, "ENTER INPUT IMPEDANCE <ohms>: 6"},
                        {{"Enter"}, kPrompt}};
  for (const Step& step : steps) {
    const long before = write_calls(pid);
    ASSERT_GE(before, 0);
    tmux().send_keys(step.keys);
    ASSERT_TRUE(RowBecomes(25, step.row25));
    tmux().wait_stable();
    EXPECT_EQ(write_calls(pid) - before, 1) << "after " << step.keys[0];
  }
}

// With flow control off, Ctrl-S and Ctrl-Q are keys like any other control key: the bell at
// the prompt, and the output goes on.
TEST_F(TerminalTest, CtrlSDoesNotFreezeTheOutput) {
  const long bells = bells_in(tmux().output_log());
  tmux().send_keys({"C-s"});
  Enter("i", "600");
  if (HasFatalFailure()) return;
  EXPECT_EQ(tmux().capture_grid().row_text(12).substr(7, 9), "600.0    ");
  tmux().send_keys({"C-q"});
  EXPECT_TRUE(
      wait_until([&] { return bells_in(tmux().output_log()) >= bells + 2; }, milliseconds(2000)));
  tmux().send_literal("q");
  ASSERT_TRUE(RowBecomes(25, kQuitQuestion));
  tmux().send_literal("y");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(tmux().modes_after(), tmux().modes_before());
}

// A stop and a continue from outside, with the shell's cooked modes and someone else's text on
// the terminal in between: the program takes its modes back and repaints.
TEST_F(TerminalTest, ContinueFromOutsideRestoresModesAndScreen) {
  Enter("i", "600");
  if (HasFatalFailure()) return;
  const PaneGrid screen = tmux().wait_stable();
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  const std::string tty = tmux().pane_tty();
  kill(pid, SIGSTOP);
  ASSERT_EQ(detail::run({"stty", "-F", tty, "sane"}).status, 0);
  write_to_terminal(tty, "\x1b[5;5Hsomeone else's text");
  kill(pid, SIGCONT);
  PaneGrid grid;
  EXPECT_TRUE(
      tmux().wait_grid([&](const PaneGrid& g) { return g == screen; }, milliseconds(3000), &grid))
      << "expected:" << screen.describe() << "got:" << grid.describe();
  // Keys are read at once and not echoed by the terminal.
  Enter("o", "150");
  if (HasFatalFailure()) return;
  grid = tmux().wait_stable();
  EXPECT_EQ(grid.row_text(12).substr(70, 9), "150.0    ") << grid.describe();
  EXPECT_EQ(grid.row_trimmed(25), kPrompt);
  const std::string modes = detail::run({"stty", "-F", tty, "-a"}).out;
  EXPECT_NE(modes.find("-echo "), std::string::npos) << modes;
  EXPECT_NE(modes.find("-icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find("-ixon"), std::string::npos) << modes;
}

// SIGPIPE and SIGXFSZ only make a write fail; sent from outside, they change nothing.
TEST_F(TerminalTest, SignalsOfFailedWritesDoNotEndTheProgram) {
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGPIPE);
  kill(pid, SIGXFSZ);
  Enter("i", "600");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(process_alive(pid));
}

// Ctrl-L repaints the whole terminal from the program's screen, and still rings at the prompt.
TEST_F(TerminalTest, CtrlLRepaintsWhatOthersWroteOver) {
  EnterDemoCase();
  if (HasFatalFailure()) return;
  const PaneGrid screen = tmux().wait_stable();
  write_to_terminal(tmux().pane_tty(), "\x1b[2J\x1b[3;1HBroadcast message from root");
  ASSERT_TRUE(RowStartsWith(3, "Broadcast message from root"));
  const long bells = bells_in(tmux().output_log());
  tmux().send_keys({"C-l"});
  PaneGrid grid;
  EXPECT_TRUE(
      tmux().wait_grid([&](const PaneGrid& g) { return g == screen; }, milliseconds(3000), &grid))
      << "expected:" << screen.describe() << "got:" << grid.describe();
  EXPECT_TRUE(
      wait_until([&] { return bells_in(tmux().output_log()) == bells + 1; }, milliseconds(2000)));
  EXPECT_TRUE(AtPrompt());
}

// A screen copy to the terminal itself writes over the screen; the program repaints it.
TEST_F(TerminalTest, CopyToTheTerminalItselfRepaints) {
  EnterDemoCase();
  if (HasFatalFailure()) return;
  const PaneGrid screen = tmux().wait_stable();
  copy_screen_to(tmux(), "/dev/tty");
  ASSERT_TRUE(AtPrompt());
  PaneGrid grid;
  EXPECT_TRUE(
      tmux().wait_grid([&](const PaneGrid& g) { return g == screen; }, milliseconds(3000), &grid))
      << "expected:" << screen.describe() << "got:" << grid.describe();
}

// Old-style mouse reports (left on by another program) are dropped whole: their three bytes
// do not land in a field.
TEST_F(TerminalTest, OldStyleMouseReportsAreDropped) {
  tmux().send_literal("i");
  ASSERT_TRUE(RowStartsWith(25, "ENTER INPUT IMPEDANCE"));
  tmux().send_literal("6");
  ASSERT_TRUE(RowBecomes(25, "ENTER INPUT IMPEDANCE <ohms>: 6"));
  // ESC [ M, then button, column and row, each plus 32: a click and its release at 1,1, and
  // a report whose bytes are digits.
  tmux().send_keys({"-H", "1b", "5b", "4d", "20", "21", "21", "1b", "5b", "4d", "23", "21", "21"});
  tmux().send_keys({"-H", "1b", "5b", "4d", "31", "32", "33"});
  tmux().send_literal("00");
  ASSERT_TRUE(RowBecomes(25, "ENTER INPUT IMPEDANCE <ohms>: 600"));
  tmux().send_keys({"Enter"});
  ASSERT_TRUE(AtPrompt());
  EXPECT_EQ(tmux().capture_grid().row_text(12).substr(7, 9), "600.0    ");
}

// Keys typed while the "too small" notice stands are dropped, with the bell.
TEST_F(TerminalTest, KeysBehindTheTooSmallNoticeAreDropped) {
  const PaneGrid screen = tmux().wait_stable();
  tmux().resize(70, 20);
  ASSERT_TRUE(RowBecomes(1, "veldran needs a terminal of 80 columns and 25 rows."));
  const long bells = bells_in(tmux().output_log());
  tmux().send_literal("i600");
  tmux().send_keys({"Enter"});
  EXPECT_TRUE(
      wait_until([&] { return bells_in(tmux().output_log()) > bells; }, milliseconds(2000)));
  tmux().resize(80, 25);
  PaneGrid grid;
  EXPECT_TRUE(
      tmux().wait_grid([&](const PaneGrid& g) { return g == screen; }, milliseconds(3000), &grid))
      << "expected:" << screen.describe() << "got:" << grid.describe();
  EXPECT_TRUE(AtPrompt());
}

// ---------------------------------------------------------------------------------------------
// Screen copies that cannot be written: reported, and the program goes on.

using CopyFaultTest = VeldranTerminalTest;

// A FIFO without a reader cannot be opened; the program does not wait for one.
TEST_F(CopyFaultTest, FifoWithoutAReaderCannotBeOpened) {
  const std::string name = tmux().dir() + "/ff";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  copy_screen_to(tmux(), name);
  std::string field = name;
  field.resize(24, ' ');
  EXPECT_TRUE(RowBecomes(25, "!! CANNOT SAVE TO: " + field + " !!", milliseconds(2000)));
  EXPECT_TRUE(AtPrompt(milliseconds(5000)));
}

// A FIFO whose reader goes away while the program writes: a write error, not the end.
TEST_F(CopyFaultTest, FifoWhoseReaderWentAwayIsAWriteError) {
  const std::string name = tmux().dir() + "/ff";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  // A reader that reads nothing, and a pipe already full, so that the program's first write
  // waits until the reader has gone.
  const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int filler = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  copy_screen_to(tmux(), name);
  const pid_t pid = tmux().program_pid();
  ASSERT_TRUE(wait_until(
      [&] {
        for (const auto& fd :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
          std::error_code ec;
          if (std::filesystem::read_symlink(fd.path(), ec) == name) return true;
        }
        return false;
      },
      milliseconds(3000)))
      << "the program never opened the FIFO";
  ::close(reader);
  ::close(filler);
  EXPECT_TRUE(RowStartsWith(1, "!! FILE/DEVICE ERROR !! "));
  EXPECT_TRUE(AtPrompt(milliseconds(5000)));
  EXPECT_TRUE(process_alive(pid));
}

// A file-size limit cuts the copy short; the report stands at the first cell not written.
class FileSizeLimitTest : public VeldranTerminalTest {
 protected:
  SessionOptions options() const override { return {"ulimit -f 1"}; }  // 512 or 1024 bytes
};

TEST_F(FileSizeLimitTest, CopyPastTheLimitIsAWriteError) {
  const std::string name = tmux().dir() + "/full.txt";
  copy_screen_to(tmux(), name);
  ASSERT_TRUE(RowStartsWith(25, kPrompt, milliseconds(5000)));
  const auto written = static_cast<int>(std::filesystem::file_size(name));
  ASSERT_GT(written, 0);
  ASSERT_LT(written, 24 * 83);
  const int row = written / 83 + 1;
  const int col = written % 83 + 1;
  ASSERT_LE(col, 80) << "the limit falls on a row end";
  const PaneGrid grid = tmux().wait_stable();
  EXPECT_EQ(grid.row_text(row).substr(col - 1, 24), "!! FILE/DEVICE ERROR !! ") << grid.describe();
  tmux().send_literal("q");
  ASSERT_TRUE(RowBecomes(25, kQuitQuestion));
  tmux().send_literal("y");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(tmux().modes_after(), tmux().modes_before());
}

// ---------------------------------------------------------------------------------------------
// Without UTF-8, the viewer footer's shade and arrows are the terminal's own line-drawing
// glyphs where its terminfo has them, and plain ASCII where it has none.

struct FooterCase {
  const char* name;
  const char* setup;
  std::string footer;
};

void PrintTo(const FooterCase& c, std::ostream* os) {
  *os << c.name;
}

class FooterTest : public VeldranTerminalTest, public ::testing::WithParamInterface<FooterCase> {
 protected:
  SessionOptions options() const override { return {GetParam().setup}; }
};

const FooterCase kFooterCases[] = {
    {"LineDrawingGlyphs", "LANG=C", pager_footer(1)},
    {"PlainAscii", "LANG=C; TERM=xterm-r5; export TERM",
     "[SCRN# 1 of 7]#PRESS:#<ENTER>#<v>#<Pg Dn>#<^>#<Pg Up>##+++ <Esc> to EXIT +++#"},
};

TEST_P(FooterTest, ShowsTheShadeAndArrows) {
  tmux().send_literal("?");
  EXPECT_TRUE(RowBecomes(25, GetParam().footer));
}

INSTANTIATE_TEST_SUITE_P(Glyphs, FooterTest, ::testing::ValuesIn(kFooterCases),
                         [](const ::testing::TestParamInfo<FooterCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace veldran::e2e
