// The program as it starts in a real terminal, and every ordinary way out of it.
#include <signal.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tmux_harness.h"

namespace veldran::e2e {
namespace {

using Runs = std::vector<std::pair<int, int>>;

// The 25 rows right after start, trailing blanks trimmed.
constexpr const char* kStartRows[PaneGrid::kRows] = {
    "VELDRAN.C01       +++ AUDIO FREQUENCY PADS & ATTENUATORS +++        VELDRAN TEAM",
    "",
    "   <----------- UNBALANCED ----------->  <----------  BALANCED  ----------->",
    "      < T >       < PI >      < L >        < H >       < O >       < U >",
    "   *-R1-+-R2-*  *-+-R3-+-*  *---R1-+--*  *-R1-+-R2-* *-+-R3-+-*  *---R1-+--*",
    "        |         |    |           |          |        |    |           |",
    " Z(in)  R3        R1  R2          R2          R3       R1  R2          R2 Z(out)",
    "        |         |    |           |          |        |    |           |",
    "   *----+----*  *-+----+-*  *------+--*  *-R1-+-R2-* *-+-R3-+-*  *---R3-+--*",
    "    +++ Z(in) >= Z(out) +++      MINIMUM PAD LOSS:",
    "",
    "Z(in):                TYPE: Power/dBm        LOSS:            Z(out):",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave Scrn, <?> for Info, <Q>uit < >",
};

using StartupTest = VeldranTerminalTest;

TEST_F(StartupTest, ShowsTheMainScreenWithItsFieldsAndPrompt) {
  const PaneGrid grid = tmux().wait_stable();
  const std::vector<std::string> text = tmux().capture_text();
  for (int row = 1; row <= PaneGrid::kRows; ++row) {
    EXPECT_EQ(text[row - 1], kStartRows[row - 1]) << "row " << row << grid.describe();
    EXPECT_EQ(grid.row_trimmed(row), text[row - 1]) << "row " << row;  // both captures agree
  }

  // The five value fields and the prompt are the only reverse video on the screen.
  for (int row = 1; row <= PaneGrid::kRows; ++row) {
    Runs expected;
    if (row == 10) expected = {{52, 57}};
    if (row == 12) expected = {{8, 16}, {29, 40}, {52, 57}, {71, 79}};
    if (row == 25) expected = {{1, 77}};
    EXPECT_EQ(grid.reverse_runs(row), expected) << "row " << row << grid.describe();
  }

  const PaneState st = tmux().state();
  EXPECT_TRUE(st.alternate_on);
  EXPECT_TRUE(st.cursor_visible);
  EXPECT_EQ(st.cursor_x, 75);
  EXPECT_EQ(st.cursor_y, 24);

  // One bell at start. The log is written by a pipe, so wait for the prompt to reach it.
  std::string log;
  EXPECT_TRUE(wait_until(
      [&] {
        log = tmux().output_log();
        return log.find("SELECT:") != std::string::npos;
      },
      milliseconds(2000)));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\a'), 1);
}

// One way of ending the program at its prompt, and the exit status the shell then sees.
struct EndCase {
  const char* name;
  std::function<void(TmuxSession&, pid_t)> end;
  int status;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class EndTest : public VeldranTerminalTest, public ::testing::WithParamInterface<EndCase> {};

// Quit with its confirmation, and the signals a user sends: every one leaves the terminal
// modes as they were before the program and the normal screen back.
const EndCase kEndCases[] = {
    {"QuitConfirmed",
     [](TmuxSession& t, pid_t) {
       t.send_literal("q");
       PaneGrid grid;
       ASSERT_TRUE(t.wait_grid(
           [](const PaneGrid& g) {
             return g.row_trimmed(25) == "DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >";
           },
           milliseconds(3000), &grid))
           << grid.describe();
       EXPECT_EQ(t.state().cursor_x, 43);  // between the brackets, column 44
       t.send_literal("y");
     },
     0},
    {"Sigterm", [](TmuxSession&, pid_t pid) { kill(pid, SIGTERM); }, 128 + SIGTERM},
    {"Sigint", [](TmuxSession&, pid_t pid) { kill(pid, SIGINT); }, 128 + SIGINT},
    {"Sighup", [](TmuxSession&, pid_t pid) { kill(pid, SIGHUP); }, 128 + SIGHUP},
    {"CtrlCKey", [](TmuxSession& t, pid_t) { t.send_keys({"C-c"}); }, 128 + SIGINT},
    {"Sigquit", [](TmuxSession&, pid_t pid) { kill(pid, SIGQUIT); }, 128 + SIGQUIT},
    {"Sigusr1", [](TmuxSession&, pid_t pid) { kill(pid, SIGUSR1); }, 128 + SIGUSR1},
    {"Sigusr2", [](TmuxSession&, pid_t pid) { kill(pid, SIGUSR2); }, 128 + SIGUSR2},
    {"Sigalrm", [](TmuxSession&, pid_t pid) { kill(pid, SIGALRM); }, 128 + SIGALRM},
    {"Sigvtalrm", [](TmuxSession&, pid_t pid) { kill(pid, SIGVTALRM); }, 128 + SIGVTALRM},
    {"Sigprof", [](TmuxSession&, pid_t pid) { kill(pid, SIGPROF); }, 128 + SIGPROF},
    {"Sigxcpu", [](TmuxSession&, pid_t pid) { kill(pid, SIGXCPU); }, 128 + SIGXCPU},
    {"Sigpwr", [](TmuxSession&, pid_t pid) { kill(pid, SIGPWR); }, 128 + SIGPWR},
    {"Sigrtmin", [](TmuxSession&, pid_t pid) { kill(pid, SIGRTMIN); }, 128 + SIGRTMIN},
};

TEST_P(EndTest, EndsAndGivesTheTerminalBack) {
  const EndCase& c = GetParam();
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  c.end(tmux(), pid);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ExitStatus(), c.status);
  EXPECT_TRUE(wait_until([&] { return !process_alive(pid); }, milliseconds(2000)));
  EXPECT_EQ(tmux().modes_after(), tmux().modes_before());
  const PaneState st = tmux().state();
  EXPECT_FALSE(st.alternate_on);
  EXPECT_TRUE(st.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace veldran::e2e
