// Signals, crashes, resizes, a vanishing terminal and floods of keys: the program ends cleanly
// or carries on as it should, and never leaves the terminal in its own modes.
#include <signal.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tmux_harness.h"

namespace veldran::e2e {
namespace {

using FaultsTest = VeldranTerminalTest;

// The program has ended with `status` and the terminal is as it was before it started.
void ExpectTerminalGivenBack(TmuxSession& t, int status) {
  EXPECT_EQ(t.wait_exit_status(milliseconds(3000)).value_or(-1), status);
  EXPECT_EQ(t.modes_after(), t.modes_before());
  const PaneState st = t.state();
  EXPECT_FALSE(st.alternate_on);
  EXPECT_TRUE(st.cursor_visible);
}

TEST_F(FaultsTest, SigtermEndsARefusalPauseAtOnce) {
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  tmux().send_literal("i");
  ASSERT_TRUE(RowStartsWith(25, "ENTER INPUT IMPEDANCE"));
  tmux().send_literal("0.5");
  tmux().send_keys({"Enter"});
  ASSERT_TRUE(RowStartsWith(25, "** Z(in) must be GREATER THAN 1.0"));  // a pause of 4 s begins
  kill(pid, SIGTERM);
  EXPECT_TRUE(wait_until([&] { return !process_alive(pid); }, milliseconds(1500)))
      << "still running well after SIGTERM";
  ExpectTerminalGivenBack(tmux(), 128 + SIGTERM);
}

// SIGINT in the middle of a line entry and inside the pager.
struct InterruptCase {
  const char* name;
  std::function<void(TmuxSession&)> reach;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
  *os << c.name;
}

class InterruptTest : public VeldranTerminalTest,
                      public ::testing::WithParamInterface<InterruptCase> {};

const InterruptCase kInterruptCases[] = {
    {"LineEntry",
     [](TmuxSession& t) {
       t.send_literal("i");
       t.send_literal("60");
       ASSERT_TRUE(t.wait_grid(
           [](const PaneGrid& g) {
             return g.row_trimmed(25) == "ENTER INPUT IMPEDANCE <ohms>: 60";
           },
           milliseconds(3000)));
     }},
    {"Pager",
     [](TmuxSession& t) {
       t.send_literal("?");
       ASSERT_TRUE(
           t.wait_grid([](const PaneGrid& g) { return g.row_trimmed(25) == pager_footer(1); },
                       milliseconds(3000)));
     }},
};

TEST_P(InterruptTest, SigintGivesTheTerminalBack) {
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  GetParam().reach(tmux());
  if (HasFatalFailure()) return;
  kill(pid, SIGINT);
  ExpectTerminalGivenBack(tmux(), 128 + SIGINT);
}

INSTANTIATE_TEST_SUITE_P(Where, InterruptTest, ::testing::ValuesIn(kInterruptCases),
                         [](const ::testing::TestParamInfo<InterruptCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(FaultsTest, CrashSignalRestoresModesAndStillKillsTheProgram) {
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGSEGV);
  ExpectTerminalGivenBack(tmux(), 128 + SIGSEGV);
}

// While the pane is 60x20 the program shows a short notice; once it is 80x25 again, the screen
// it showed before comes back cell for cell.
class ResizeTest : public VeldranTerminalTest {
 protected:
  void Storm(const PaneGrid& expected) {
    tmux().resize(60, 20);
    PaneGrid grid;
    EXPECT_TRUE(tmux().wait_grid(
        [](const PaneGrid& g) {
          for (int row = 1; row <= 20; ++row) {
            const std::string text = g.row_text(row);
            if (text.find("80") != std::string::npos && text.find("25") != std::string::npos)
              return true;
          }
          return false;
        },
        milliseconds(3000), &grid))
        << "no notice about the size while small:" << grid.describe();
    tmux().resize(80, 25);
    for (int i = 0; i < 4; ++i) {
      tmux().resize(60, 20);
      tmux().resize(80, 25);
    }
    EXPECT_TRUE(tmux().wait_grid([&](const PaneGrid& g) { return g == expected; },
                                 milliseconds(3000), &grid))
        << "expected:" << expected.describe() << "got:" << grid.describe();
    EXPECT_TRUE(tmux().state().alternate_on);
  }
};

TEST_F(ResizeTest, AtThePrompt) {
  Enter("i", "600");
  if (HasFatalFailure()) return;
  const PaneGrid before = tmux().wait_stable();
  Storm(before);
  EXPECT_TRUE(AtPrompt());
}

TEST_F(ResizeTest, WhilePaging) {
  const PaneGrid main_screen = tmux().wait_stable();
  tmux().send_literal("?");
  ASSERT_TRUE(RowBecomes(25, pager_footer(1)));  // keys typed before the pager reads are dropped
  tmux().send_keys({"NPage"});
  ASSERT_TRUE(RowBecomes(25, pager_footer(2)));
  Storm(tmux().wait_stable());
  EXPECT_FALSE(tmux().state().cursor_visible);
  tmux().send_keys({"Escape"});
  EXPECT_TRUE(
      tmux().wait_grid([&](const PaneGrid& g) { return g == main_screen; }, milliseconds(3000)));
  EXPECT_TRUE(AtPrompt());
}

TEST_F(ResizeTest, DuringAMessagePause) {
  tmux().send_literal("o");
  ASSERT_TRUE(RowStartsWith(25, "ENTER OUTPUT IMPEDANCE"));
  tmux().send_literal("600");
  tmux().send_keys({"Enter"});  // refused: no Z(in) yet; the message stands for 3 s
  ASSERT_TRUE(RowStartsWith(25, "** Z(out) must be"));
  Storm(tmux().capture_grid());
  EXPECT_TRUE(AtPrompt(milliseconds(6000)));
}

// The terminal going away ends the program: nothing is left behind, and nothing spins.
struct HangupCase {
  const char* name;
  void (TmuxSession::*close)();
};

void PrintTo(const HangupCase& c, std::ostream* os) {
  *os << c.name;
}

class HangupTest : public VeldranTerminalTest, public ::testing::WithParamInterface<HangupCase> {
 protected:
  // A sanitizer build checks for leaks as the program ends: its checker runs as a helper
  // process in the program's process group, which the hang-up's SIGHUP ends halfway, and the
  // program then spins waiting for it. The hang-up is what this test is about; the leak check
  // runs in every other test.
  SessionOptions options() const override {
    return {"ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0; export ASAN_OPTIONS"};
  }
};

const HangupCase kHangupCases[] = {
    {"PaneClosed", &TmuxSession::kill_pane},
    {"ServerKilled", &TmuxSession::kill_server},
};

TEST_P(HangupTest, ProgramEnds) {
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  (tmux().*GetParam().close)();
  // A generous deadline: the test asks whether the program ends, not how fast, and a loaded
  // machine running the sanitizer build may take seconds.
  EXPECT_TRUE(wait_until([&] { return !process_alive(pid); }, milliseconds(10000)))
      << "veldran " << pid << " still runs, CPU ticks " << cpu_ticks(pid);
}

INSTANTIATE_TEST_SUITE_P(How, HangupTest, ::testing::ValuesIn(kHangupCases),
                         [](const ::testing::TestParamInfo<HangupCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(FaultsTest, BurstsOfKeysAreTakenInStride) {
  // 1000 digits typed ahead into a 10-character entry: the line fills, the rest ring the bell;
  // ten Backspaces empty it again.
  tmux().send_literal("i");
  ASSERT_TRUE(RowStartsWith(25, "ENTER INPUT IMPEDANCE"));
  tmux().send_literal(std::string(1000, '7'));
  tmux().send_keys(std::vector<std::string>(10, "BSpace"));
  tmux().send_literal("600");
  tmux().send_keys({"Enter"});
  ASSERT_TRUE(AtPrompt(milliseconds(10000)));
  PaneGrid main_screen = tmux().wait_stable();
  EXPECT_EQ(main_screen.row_text(12).substr(7, 9), "600.0    ") << main_screen.describe();

  // 1000 PgDn keys in the pager: keys that pile up during a page are dropped, so the pager
  // ends on some page, and still answers Esc.
  tmux().send_literal("?");
  ASSERT_TRUE(RowBecomes(25, pager_footer(1)));
  tmux().send_keys(std::vector<std::string>(1000, "NPage"));
  const PaneGrid paged = tmux().wait_stable(milliseconds(10000));
  bool on_a_page = false;
  for (int n = 1; n <= 7; ++n) on_a_page = on_a_page || paged.row_trimmed(25) == pager_footer(n);
  EXPECT_TRUE(on_a_page) << paged.describe();
  tmux().send_keys({"Escape"});
  EXPECT_TRUE(
      tmux().wait_grid([&](const PaneGrid& g) { return g == main_screen; }, milliseconds(3000)));

  tmux().send_literal("q");
  ASSERT_TRUE(RowBecomes(25, kQuitQuestion));
  tmux().send_literal("y");
  EXPECT_EQ(ExitStatus(), 0);
}

// Waiting for a key blocks: over a second of idling the program uses no CPU time at all.
struct IdleCase {
  const char* name;
  std::function<void(TmuxSession&)> reach;
};

void PrintTo(const IdleCase& c, std::ostream* os) {
  *os << c.name;
}

class IdleTest : public VeldranTerminalTest, public ::testing::WithParamInterface<IdleCase> {};

const IdleCase kIdleCases[] = {
    {"AtThePrompt", [](TmuxSession&) {}},
    {"InALineEntry",
     [](TmuxSession& t) {
       t.send_literal("l");
       ASSERT_TRUE(
           t.wait_grid([](const PaneGrid& g) { return g.row_text(25).starts_with("ENTER LOSS"); },
                       milliseconds(3000)));
     }},
    {"InThePager",
     [](TmuxSession& t) {
       t.send_literal("?");
       ASSERT_TRUE(
           t.wait_grid([](const PaneGrid& g) { return g.row_trimmed(25) == pager_footer(1); },
                       milliseconds(3000)));
     }},
};

TEST_P(IdleTest, UsesNoCpu) {
  const pid_t pid = tmux().program_pid();
  ASSERT_GT(pid, 0);
  GetParam().reach(tmux());
  if (HasFatalFailure()) return;
  tmux().wait_stable();
  const long before = cpu_ticks(pid);
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(milliseconds(1000));
  EXPECT_EQ(cpu_ticks(pid), before);
}

INSTANTIATE_TEST_SUITE_P(Where, IdleTest, ::testing::ValuesIn(kIdleCases),
                         [](const ::testing::TestParamInfo<IdleCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace veldran::e2e
