// Drives the real veldran binary in a real 80x25 terminal: a pane of a private tmux server.
// The pane runs a small shell script that records the terminal modes before and after the
// program and its exit status; a pipe copies everything written to the terminal into a log.
// Header only: every test file of the end-to-end binary includes it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace veldran::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---------------------------------------------------------------------------------------------
// Small helpers

namespace detail {

// Quotes a word for /bin/sh: inside single quotes everything is literal.
inline std::string sh_quote(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

struct RunResult {
  int status = -1;  // exit status, or -1 if the command could not be run or did not exit
  std::string out;  // its standard output
};

// Runs argv[0] (looked up in PATH) with its standard output captured; standard input and
// standard error are /dev/null. No shell is involved.
inline RunResult run(const std::vector<std::string>& argv) {
  RunResult result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return result;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n > 0) {
      result.out.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Decodes one UTF-8 sequence at s[i], advancing i; bad bytes come out as U+FFFD.
inline char32_t next_utf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  int extra = 0;
  char32_t cp = 0;
  if (b < 0x80) return b;
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    cp = b & 0x07;
  } else {
    return U'\uFFFD';
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return U'\uFFFD';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Applies the parameters of one SGR sequence to the reverse-video state. Colour selections
// (38/48 with 5;n or 2;r;g;b) are skipped whole so that their numbers are not read as modes.
inline void apply_sgr(std::string_view params, bool& reverse) {
  std::vector<int> codes;
  std::size_t i = 0;
  for (;;) {
    int value = 0;  // an empty parameter means 0
    while (i < params.size() && params[i] >= '0' && params[i] <= '9')
      value = value * 10 + (params[i++] - '0');
    codes.push_back(value);
    if (i >= params.size() || (params[i] != ';' && params[i] != ':')) break;
    ++i;
  }
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const int c = codes[k];
    if (c == 0) {
      reverse = false;
    } else if (c == 7) {
      reverse = true;
    } else if (c == 27) {
      reverse = false;
    } else if (c == 38 || c == 48 || c == 58) {
      if (k + 1 < codes.size() && codes[k + 1] == 5)
        k += 2;
      else if (k + 1 < codes.size() && codes[k + 1] == 2)
        k += 4;
    }
  }
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace detail

// Polls `done` every 20 ms until it holds or the deadline passes; true if it held.
inline bool wait_until(const std::function<bool()>& done, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// The fields of /proc/<pid>/stat after the command name, from the state (field 3) on.
inline std::vector<std::string> proc_stat(pid_t pid) {
  const std::string stat = detail::slurp("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close_paren = stat.rfind(')');
  std::vector<std::string> fields;
  if (close_paren == std::string::npos) return fields;
  std::istringstream rest(stat.substr(close_paren + 1));
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

// The start time of a process since boot (field 22), or "" if there is no such process.
inline std::string start_time(pid_t pid) {
  const std::vector<std::string> f = proc_stat(pid);
  return f.size() > 19 ? f[19] : std::string();
}

// True while the process exists and is not a zombie.
inline bool process_alive(pid_t pid) {
  if (pid <= 0) return false;
  const std::vector<std::string> f = proc_stat(pid);
  return !f.empty() && f[0] != "Z" && f[0] != "X";
}

// User plus system CPU time of a process in clock ticks, or -1 if it cannot be read.
inline long cpu_ticks(pid_t pid) {
  const std::vector<std::string> f = proc_stat(pid);
  if (f.size() < 13) return -1;
  return std::stol(f[11]) + std::stol(f[12]);  // fields 14 (utime) and 15 (stime)
}

// The pager's footer on page n of 7 as a UTF-8 terminal shows it.
inline std::string pager_footer(int n) {
  return "[SCRN# " + std::to_string(n) +
         " of 7]▒PRESS:▒<ENTER>▒<↓>▒<Pg Dn>▒<↑>▒<Pg Up>▒▒+++ <Esc> to EXIT +++▒";
}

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

  // Parses the capture as one stream: the SGR state carries across lines, and cells that were
  // never written are missing from the capture (they stay blank, normal video).
  static PaneGrid parse(std::string_view capture) {
    PaneGrid grid;
    bool reverse = false;
    int row = 1;
    int col = 1;
    std::size_t i = 0;
    while (i < capture.size()) {
      const char c = capture[i];
      if (c == '\x1b') {
        ++i;
        if (i < capture.size() && capture[i] == '[') {
          const std::size_t start = ++i;
          while (i < capture.size() && (capture[i] < 0x40 || capture[i] > 0x7E)) ++i;
          if (i < capture.size() && capture[i] == 'm')
            detail::apply_sgr(capture.substr(start, i - start), reverse);
          ++i;
        } else {
          ++i;  // some other two-byte escape: nothing to show
        }
        continue;
      }
      if (c == '\n') {
        ++row;
        col = 1;
        ++i;
        continue;
      }
      const char32_t cp = detail::next_utf8(capture, i);
      if (row <= kRows && col <= kCols) grid.cells_[index(col, row)] = PaneCell{cp, reverse};
      ++col;
    }
    return grid;
  }

  const PaneCell& at(int col, int row) const { return cells_[index(col, row)]; }

  // The 80 characters of a row as UTF-8.
  std::string row_text(int row) const {
    std::string out;
    for (int col = 1; col <= kCols; ++col) detail::append_utf8(out, at(col, row).ch);
    return out;
  }

  // The row without its trailing blanks.
  std::string row_trimmed(int row) const {
    std::string text = row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // The runs of reverse-video cells in a row, as (first column, last column).
  std::vector<std::pair<int, int>> reverse_runs(int row) const {
    std::vector<std::pair<int, int>> runs;
    for (int col = 1; col <= kCols; ++col) {
      if (!at(col, row).reverse) continue;
      if (!runs.empty() && runs.back().second == col - 1)
        runs.back().second = col;
      else
        runs.emplace_back(col, col);
    }
    return runs;
  }

  // All 25 rows with their numbers and reverse runs, for failure messages.
  std::string describe() const {
    std::string out = "\n";
    for (int row = 1; row <= kRows; ++row) {
      char num[8];
      std::snprintf(num, sizeof num, "%2d |", row);
      out += num + row_text(row) + "|";
      for (const auto& [first, last] : reverse_runs(row))
        out += " rev " + std::to_string(first) + "-" + std::to_string(last);
      out += "\n";
    }
    return out;
  }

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

// The program in a pane of its own tmux server, with its own socket and temporary directory.
class TmuxSession {
 public:
  // True if a tmux client can be run at all.
  static bool tmux_available() { return detail::run({"tmux", "-V"}).status == 0; }

  // Starts the server and the program; check started() before using the session. The pane's
  // shell waits for one line before it starts the program, so that the output log is in place
  // from the program's first byte on.
  explicit TmuxSession(const std::string& program)
      : program_name_(std::filesystem::path(program).filename().string().substr(0, 15)) {
    char dir_template[] = "/tmp/vXXXXXX";
    if (mkdtemp(dir_template) == nullptr) return;
    dir_ = dir_template;
    socket_ = dir_ + "/sock";
    {
      std::ofstream script(dir_ + "/run.sh");
      script << "cd " << detail::sh_quote(dir_) << " || exit 1\n"
             << "stty -g > before\n"
             << "read go\n"
             << "ulimit -c 0\n"
             << "trap : INT\n"  // the shell outlives a Ctrl-C; the program gets SIGINT as usual
             << "unset LC_ALL LC_CTYPE ESCDELAY\n"
             << "LANG=C.UTF-8 " << detail::sh_quote(program) << "\n"
             << "rc=$?\n"
             << "stty -g > after\n"
             << "echo $rc > status.tmp && mv status.tmp status\n"
             << "exec sleep 600\n";
    }
    const std::string command = "exec /bin/sh " + detail::sh_quote(dir_ + "/run.sh");
    if (tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "t", command,
              ";", "set", "-g", "status", "off"})
            .status != 0)
      return;
    server_alive_ = true;
    tmux({"pipe-pane", "-t", "t", "-O", "cat >> " + detail::sh_quote(dir_ + "/out.log")});
    tmux({"send-keys", "-t", "t", "Enter"});
    started_ = true;
  }

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Kills the server and removes the temporary directory. A program that outlives its
  // terminal by a second (a fault a test has already reported) is killed, not left spinning.
  ~TmuxSession() {
    if (server_alive_) kill_server();
    if (last_pid_ > 0 &&
        !wait_until([&] { return !process_alive(last_pid_); }, milliseconds(1000)) &&
        start_time(last_pid_) == last_start_)  // still that process, not a reused id
      kill(last_pid_, SIGKILL);
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

  bool started() const { return started_; }
  // A short private directory (/tmp/vXXXXXX) that also holds the session's files.
  const std::string& dir() const { return dir_; }

  // Sends tmux key names in one send-keys call: they arrive at the program together.
  void send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
  }
  void send_keys(std::initializer_list<std::string> keys) {
    send_keys(std::vector<std::string>(keys));
  }
  // Sends text as typed, character by character.
  void send_literal(const std::string& text) { tmux({"send-keys", "-t", "t", "-l", "--", text}); }

  // The 25 rows as text, trailing blanks trimmed.
  std::vector<std::string> capture_text() {
    std::vector<std::string> rows;
    std::istringstream in(tmux({"capture-pane", "-p", "-t", "t"}).out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    rows.resize(PaneGrid::kRows);
    return rows;
  }

  PaneGrid capture_grid() {
    return PaneGrid::parse(tmux({"capture-pane", "-p", "-e", "-N", "-t", "t"}).out);
  }

  PaneState state() {
    PaneState s;
    std::istringstream in(
        tmux({"display", "-p", "-t", "t",
              "#{alternate_on} #{cursor_flag} #{cursor_x} #{cursor_y} #{pane_pid}"})
            .out);
    int alt = 0;
    int cursor = 0;
    if (in >> alt >> cursor >> s.cursor_x >> s.cursor_y >> s.pane_pid) {
      s.alternate_on = alt != 0;
      s.cursor_visible = cursor != 0;
    }
    return s;
  }

  // The program's process, a child of the pane's shell; 0 when there is none.
  pid_t program_pid() {
    const pid_t shell = state().pane_pid;
    if (shell <= 0) return 0;
    const std::string out =
        detail::run({"pgrep", "-P", std::to_string(shell), "-x", program_name_}).out;
    const auto pid = static_cast<pid_t>(std::atoi(out.c_str()));
    if (pid > 0) {
      last_pid_ = pid;
      last_start_ = start_time(pid);
    }
    return pid;
  }

  // Waits until the captured screen satisfies `ok`; `last` receives the last capture.
  bool wait_grid(const std::function<bool(const PaneGrid&)>& ok, milliseconds deadline,
                 PaneGrid* last = nullptr) {
    PaneGrid grid;
    const bool done = wait_until(
        [&] {
          grid = capture_grid();
          return ok(grid);
        },
        deadline);
    if (last != nullptr) *last = grid;
    return done;
  }

  // Waits until two captures 200 ms apart are equal, and returns the last one.
  PaneGrid wait_stable(milliseconds deadline = milliseconds(3000)) {
    const auto end = Clock::now() + deadline;
    PaneGrid before = capture_grid();
    for (;;) {
      std::this_thread::sleep_for(milliseconds(200));
      PaneGrid now = capture_grid();
      if (now == before || Clock::now() >= end) return now;
      before = std::move(now);
    }
  }

  // Resizes the window (and so the pane) to cols x rows.
  void resize(int cols, int rows) {
    tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }

  // Closes the pane, or the whole server: the program's terminal goes away.
  void kill_pane() { tmux({"kill-pane", "-t", "t"}); }
  void kill_server() {
    tmux({"kill-server"});
    server_alive_ = false;
  }

  // The program's exit status as the shell saw it ($?), once the program has ended.
  std::optional<int> exit_status() const {
    const std::string text = read_file("status");
    if (text.empty()) return std::nullopt;
    return std::atoi(text.c_str());
  }

  // Waits up to `deadline` for the exit status.
  std::optional<int> wait_exit_status(milliseconds deadline) {
    std::optional<int> status;
    wait_until(
        [&] {
          status = exit_status();
          return status.has_value();
        },
        deadline);
    return status;
  }

  // `stty -g` of the pane's terminal before the program started and after it ended.
  std::string modes_before() const { return read_file("before"); }
  std::string modes_after() const { return read_file("after"); }
  // Everything written to the pane's terminal so far (through tmux pipe-pane).
  std::string output_log() const { return read_file("out.log"); }

 private:
  // Runs `tmux -S <socket> args...` and returns its exit status and standard output.
  detail::RunResult tmux(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"tmux", "-S", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    return detail::run(argv);
  }

  std::string read_file(const std::string& name) const { return detail::slurp(dir_ + "/" + name); }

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

  void SetUp() override {
    if (!TmuxSession::tmux_available())
      GTEST_SKIP() << "tmux is not installed; end-to-end tests skipped";
    // VELDRAN_E2E_BINARY runs the same tests against another build of the program.
    const char* other = std::getenv("VELDRAN_E2E_BINARY");
    session_ =
        std::make_unique<TmuxSession>(other != nullptr && *other != '\0' ? other : VELDRAN_BINARY);
    ASSERT_TRUE(session_->started()) << "could not start a tmux server";
    ASSERT_TRUE(AtPrompt(milliseconds(5000)));
    ASSERT_GT(tmux().program_pid(), 0) << "no program process under the pane's shell";
  }
  void TearDown() override { session_.reset(); }

  TmuxSession& tmux() { return *session_; }

  // Waits until a row shows `text` (trailing blanks ignored).
  ::testing::AssertionResult RowBecomes(int row, const std::string& text,
                                        milliseconds deadline = milliseconds(3000)) {
    PaneGrid grid;
    if (tmux().wait_grid([&](const PaneGrid& g) { return g.row_trimmed(row) == text; }, deadline,
                         &grid))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "row " << row << " never showed \"" << text << "\"; the screen:" << grid.describe();
  }

  // Waits until a row starts with `prefix`.
  ::testing::AssertionResult RowStartsWith(int row, const std::string& prefix,
                                           milliseconds deadline = milliseconds(3000)) {
    PaneGrid grid;
    if (tmux().wait_grid([&](const PaneGrid& g) { return g.row_text(row).starts_with(prefix); },
                         deadline, &grid))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " never started with \"" << prefix
                                         << "\"; the screen:" << grid.describe();
  }

  // Waits until the command prompt stands on row 25 with the cursor at column 76.
  ::testing::AssertionResult AtPrompt(milliseconds deadline = milliseconds(3000)) {
    PaneGrid grid;
    PaneState st;
    const bool ok = wait_until(
        [&] {
          grid = tmux().capture_grid();
          if (grid.row_trimmed(25) != kPrompt) return false;
          st = tmux().state();
          return st.cursor_x == 75 && st.cursor_y == 24;
        },
        deadline);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no command prompt with the cursor at column 76 of row 25 (cursor x " << st.cursor_x
           << " y " << st.cursor_y << "); the screen:" << grid.describe();
  }

  // Waits until the program has ended and returns the shell's $? (-1 on time-out).
  int ExitStatus(milliseconds deadline = milliseconds(3000)) {
    return tmux().wait_exit_status(deadline).value_or(-1);
  }

  // Types a command key and an accepted value at its prompt, then waits for the command prompt.
  void Enter(const std::string& key, const std::string& value) {
    tmux().send_literal(key);
    ASSERT_TRUE(RowStartsWith(25, "ENTER "));
    tmux().send_literal(value);
    tmux().send_keys({"Enter"});
    ASSERT_TRUE(AtPrompt());
  }

  // Z(in) 600, TYPE Power/dBm, LOSS 10, Z(out) 600, as the demonstration screen shows them.
  void EnterDemoCase() {
    for (const auto& [key, value] :
         {std::pair{"i", "600"}, {"t", "p"}, {"l", "10"}, {"o", "600"}}) {
      Enter(key, value);
      if (HasFatalFailure()) return;
    }
  }

  std::unique_ptr<TmuxSession> session_;
};

}  // namespace veldran::e2e
