// Drives the real veldran binary in a real 80x25 terminal: a pane of a private tmux server.
// The pane runs a small shell script that records the terminal modes before and after the
// program and its exit status; a pipe copies everything written to the terminal into a log.
// Built once as a library (tmux_harness.cpp) for every test file of the end-to-end binary.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldran::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---------------------------------------------------------------------------------------------
// Small helpers

namespace detail {

// Quotes a word for /bin/sh: inside single quotes everything is literal.
std::string sh_quote(std::string_view word);

struct RunResult {
  int status = -1;  // exit status, or -1 if the command could not be run or did not exit
  std::string out;  // its standard output
};

// Runs argv[0] (looked up in PATH) with its standard output captured; standard input and
// standard error are /dev/null. No shell is involved.
RunResult run(const std::vector<std::string>& argv);

std::string slurp(const std::string& path);

}  // namespace detail

// Polls `done` every 20 ms until it holds or the deadline passes; true if it held.
bool wait_until(const std::function<bool()>& done, milliseconds deadline);

// The start time of a process since boot, or "" if there is no such process.
std::string start_time(pid_t pid);
// True while the process exists and is not a zombie.
bool process_alive(pid_t pid);
// User plus system CPU time of a process in clock ticks, or -1 if it cannot be read.
long cpu_ticks(pid_t pid);
// The number of write calls a process has made (syscw in /proc/<pid>/io), or -1.
long write_calls(pid_t pid);

// The program under test: VELDRAN_E2E_BINARY runs the same tests against another build.
std::string program_under_test();

// The pager's footer on page n of 7 as a UTF-8 terminal shows it.
std::string pager_footer(int n);

// ---------------------------------------------------------------------------------------------
// The captured screen

// One cell of the pane as captured: the character shown and whether it is in reverse video.
struct PaneCell {
  char32_t ch = U' ';
  bool reverse = false;
  bool operator==(const PaneCell&) const = default;
};

// The pane's 80x25 cells, parsed from `capture-pane -p -e -N`. Rows and columns count from 1.
class PaneGrid {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  // Parses the capture as one stream: the SGR state and the line-drawing set (shift out and
  // in) carry across lines, and cells that were never written are missing from the capture
  // (they stay blank, normal video). Line-drawing characters come out as the glyphs shown.
  static PaneGrid parse(std::string_view capture);

  const PaneCell& at(int col, int row) const { return cells_[index(col, row)]; }
  // The 80 characters of a row as UTF-8.
  std::string row_text(int row) const;
  // The row without its trailing blanks.
  std::string row_trimmed(int row) const;
  // The runs of reverse-video cells in a row, as (first column, last column).
  std::vector<std::pair<int, int>> reverse_runs(int row) const;
  // All 25 rows with their numbers and reverse runs, for failure messages.
  std::string describe() const;

  bool operator==(const PaneGrid&) const = default;

 private:
  static int index(int col, int row) { return (row - 1) * kCols + (col - 1); }
  std::vector<PaneCell> cells_ = std::vector<PaneCell>(kCols * kRows);
};

// What tmux reports about the pane (cursor position 0-based).
struct PaneState {
  bool alternate_on = false;
  bool cursor_visible = false;
  int cursor_x = -1;
  int cursor_y = -1;
  pid_t pane_pid = 0;
};

// ---------------------------------------------------------------------------------------------
// The session

// How the pane's shell starts the program.
struct SessionOptions {
  // Shell lines run just before the program, in the subshell that becomes it (limits, TERM,
  // LANG); the steps after the program are not affected by them.
  std::string setup;
};

// The program in a pane of its own tmux server, with its own socket and temporary directory.
class TmuxSession {
 public:
  // True if a tmux client can be run at all.
  static bool tmux_available();

  // Starts the server and the program; check started() before using the session. The pane's
  // shell waits for one line before it starts the program, so that the output log is in place
  // from the program's first byte on.
  explicit TmuxSession(const std::string& program, const SessionOptions& options = {});
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  // Kills the server and removes the temporary directory. A program that outlives its
  // terminal by a second (a fault a test has already reported) is killed, not left spinning.
  ~TmuxSession();

  bool started() const { return started_; }
  // A short private directory (/tmp/vXXXXXX) that also holds the session's files.
  const std::string& dir() const { return dir_; }

  // Sends tmux key names in one send-keys call: they arrive at the program together.
  void send_keys(const std::vector<std::string>& keys);
  void send_keys(std::initializer_list<std::string> keys) {
    send_keys(std::vector<std::string>(keys));
  }
  // Sends text as typed, character by character.
  void send_literal(const std::string& text);
  // Sends Alt with a character as terminals do: Esc and the character, in one write.
  void send_alt(char c);

  // The 25 rows as text, trailing blanks trimmed.
  std::vector<std::string> capture_text();
  PaneGrid capture_grid();
  PaneState state();
  // The pane's terminal device (/dev/pts/N).
  std::string pane_tty();

  // The program's process, a child of the pane's shell; 0 when there is none.
  pid_t program_pid();

  // Waits until the captured screen satisfies `ok`; `last` receives the last capture.
  bool wait_grid(const std::function<bool(const PaneGrid&)>& ok, milliseconds deadline,
                 PaneGrid* last = nullptr);
  // Waits until two captures 200 ms apart are equal, and returns the last one.
  PaneGrid wait_stable(milliseconds deadline = milliseconds(3000));

  // Resizes the window (and so the pane) to cols x rows.
  void resize(int cols, int rows);
  // Closes the pane, or the whole server: the program's terminal goes away.
  void kill_pane();
  void kill_server();

  // The program's exit status as the shell saw it ($?), once the program has ended.
  std::optional<int> exit_status() const;
  // Waits up to `deadline` for the exit status.
  std::optional<int> wait_exit_status(milliseconds deadline);

  // `stty -g` of the pane's terminal before the program started and after it ended.
  std::string modes_before() const { return read_file("before"); }
  std::string modes_after() const { return read_file("after"); }
  // Everything written to the pane's terminal so far (through tmux pipe-pane).
  std::string output_log() const { return read_file("out.log"); }

 private:
  // Runs `tmux -S <socket> args...` and returns its exit status and standard output.
  detail::RunResult tmux(const std::vector<std::string>& args) const;
  std::string read_file(const std::string& name) const;

  std::string program_name_;  // as the process table shows it (at most 15 characters)
  std::string dir_;
  std::string socket_;
  bool started_ = false;
  bool server_alive_ = false;
  pid_t last_pid_ = 0;      // the program's process, once looked up
  std::string last_start_;  // and its start time, which tells it from a later one of that id
};

// ---------------------------------------------------------------------------------------------
// The fixture

// A test with veldran running in a fresh pane, already showing its command prompt.
class VeldranTerminalTest : public ::testing::Test {
 protected:
  static constexpr const char* kPrompt =
      "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave Scrn, <?> for Info, <Q>uit < >";
  static constexpr const char* kQuitQuestion = "DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >";

  // How the pane starts the program; a fixture overrides it for other terminals or limits.
  virtual SessionOptions options() const { return {}; }

  void SetUp() override;
  void TearDown() override { session_.reset(); }

  TmuxSession& tmux() { return *session_; }

  // Waits until a row shows `text` (trailing blanks ignored).
  ::testing::AssertionResult RowBecomes(int row, const std::string& text,
                                        milliseconds deadline = milliseconds(3000));
  // Waits until a row starts with `prefix`.
  ::testing::AssertionResult RowStartsWith(int row, const std::string& prefix,
                                           milliseconds deadline = milliseconds(3000));
  // Waits until the command prompt stands on row 25 with the cursor at column 76.
  ::testing::AssertionResult AtPrompt(milliseconds deadline = milliseconds(3000));
  // Waits until the program has ended and returns the shell's $? (-1 on time-out).
  int ExitStatus(milliseconds deadline = milliseconds(3000));
  // Types a command key and an accepted value at its prompt, then waits for the command prompt.
  void Enter(const std::string& key, const std::string& value);
  // Z(in) 600, TYPE Power/dBm, LOSS 10, Z(out) 600, as the demonstration screen shows them.
  void EnterDemoCase();

  std::unique_ptr<TmuxSession> session_;
};

}  // namespace veldran::e2e
