/*
 * Drives a program inside a private 80 by 25 tmux pane and reads back what the terminal shows.
 * Each session owns a temporary directory holding the tmux socket, a shell script that runs the
 * program, and the files that script writes: terminal modes before and after, and the exit status.
 * Every tmux command goes out through one process-spawning helper, and screens come back as
 * escape-coded text that is parsed into a grid of cells. Waiting is done by polling until a
 * deadline. The fixture builds on this, starting one session per test and checking the screen
 * before and after it sends keys.
 */
#include "tmux_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace veldran::e2e {

namespace detail {

// Inside single quotes the shell takes everything as it stands except the quote itself, so that
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An
// empty word still yields a pair of quotes and so stays an argument.
std::string sh_quote(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a command found through PATH, with no input and its error output dropped, and collects its
// standard output. The status is set only after a normal exit; if the pipe or the spawn fails, or
// a signal ends the child, it keeps its initial value.
RunResult run(const std::vector<std::string>& argv) {
  RunResult result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The duplicate on descriptor 1 loses the close-on-exec flag, so the child keeps just that copy
  // of the pipe.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before reading starts; while it is open, read would never
  // report the end of the output.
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
  // Waiting comes after the output is drained, since a child blocked on a full pipe would never
  // exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// A file that cannot be opened reads as an empty string; exit_status() and proc_stat() rely on
// that.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Decodes one UTF-8 sequence at s[i], advancing i; bad bytes come out as U+FFFD.
char32_t next_utf8(std::string_view s, std::size_t& i) {
  // The caller must make sure that i is within s.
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
    // The offending byte is not consumed, so the next call decodes it as the start of a new
    // character.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return U'\uFFFD';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three bytes, as for the shade U+2592: 0xE2, 0x96, 0x92.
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
void apply_sgr(std::string_view params, bool& reverse) {
  // Empty parameters, as in ESC [ m, still give one code, 0, which resets the state.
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
      // The loop's own increment passes the last number. In 38;5;7 the skip of two lands on the 7,
      // which would otherwise switch reverse video on.
      if (k + 1 < codes.size() && codes[k + 1] == 5)
        k += 2;
      else if (k + 1 < codes.size() && codes[k + 1] == 2)
        k += 4;
    }
  }
}

// A character of the VT100 line-drawing set, as the glyph it shows.
char32_t line_drawing(char32_t letter) {
  static constexpr struct {
    char letter;
    char32_t glyph;
  } kGlyphs[] = {
      {'a', U'▒'}, {'h', U'░'}, {'0', U'█'}, {'-', U'↑'}, {'.', U'↓'}, {'+', U'→'}, {',', U'←'},
      {'q', U'─'}, {'x', U'│'}, {'l', U'┌'}, {'k', U'┐'}, {'m', U'└'}, {'j', U'┘'}, {'t', U'├'},
      {'u', U'┤'}, {'w', U'┬'}, {'v', U'┴'}, {'n', U'┼'}, {'f', U'°'}, {'g', U'±'},
  };
  for (const auto& g : kGlyphs)
    if (static_cast<char32_t>(g.letter) == letter) return g.glyph;
  // Characters without an entry stay as they are.
  return letter;
}

}  // namespace
}  // namespace detail

namespace {

// The fields of /proc/<pid>/stat after the command name, from the state (field 3) on.
std::vector<std::string> proc_stat(pid_t pid) {
  const std::string stat = detail::slurp("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may itself hold blanks or parentheses, so the
  // fields are counted from the last closing one.
  const std::size_t close_paren = stat.rfind(')');
  std::vector<std::string> fields;
  if (close_paren == std::string::npos) return fields;
  std::istringstream rest(stat.substr(close_paren + 1));
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a zero deadline,
// and one last time after the final sleep.
bool wait_until(const std::function<bool()>& done, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

std::string start_time(pid_t pid) {
  const std::vector<std::string> f = proc_stat(pid);
  // The list starts at field 3, so field n is at index n - 3: 22 gives 19.
  return f.size() > 19 ? f[19] : std::string();  // field 22
}

bool process_alive(pid_t pid) {
  if (pid <= 0) return false;
  const std::vector<std::string> f = proc_stat(pid);
  // A zombie has ended and merely waits for its parent to collect it, so it counts as gone.
  return !f.empty() && f[0] != "Z" && f[0] != "X";
}

long cpu_ticks(pid_t pid) {
  const std::vector<std::string> f = proc_stat(pid);
  if (f.size() < 13) return -1;
  return std::stol(f[11]) + std::stol(f[12]);  // fields 14 (utime) and 15 (stime)
}

// The kernel's syscw counter covers write system calls, whatever their size or target; callers
// compare two readings. The result is -1 when the process is gone or its io file cannot be read.
long write_calls(pid_t pid) {
  std::istringstream io(detail::slurp("/proc/" + std::to_string(pid) + "/io"));
  for (std::string name, value; io >> name >> value;)
    if (name == "syscw:") return std::stol(value);
  return -1;
}

std::string program_under_test() {
  const char* other = std::getenv("VELDRAN_E2E_BINARY");
  // A variable that is set but empty counts as unset.
  return other != nullptr && *other != '\0' ? other : VELDRAN_BINARY;
}

std::string pager_footer(int n) {
  return "[SCRN# " + std::to_string(n) +
         " of 7]▒PRESS:▒<ENTER>▒<↓>▒<Pg Dn>▒<↑>▒<Pg Up>▒▒+++ <Esc> to EXIT +++▒";
}

// ---------------------------------------------------------------------------------------------
// PaneGrid

PaneGrid PaneGrid::parse(std::string_view capture) {
  // Reverse video and the character set carry over from row to row, as a newline resets only the
  // column. Cells the capture does not reach keep their default value.
  PaneGrid grid;
  bool reverse = false;
  bool line_drawing = false;
  int row = 1;
  int col = 1;
  std::size_t i = 0;
  while (i < capture.size()) {
    const char c = capture[i];
    if (c == '\x1b') {
      ++i;
      if (i < capture.size() && capture[i] == '[') {
        // The sequence runs up to its final byte, 0x40 to 0x7E. Only those ending in m change the
        // state; the others are passed over.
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
    if (c == '\x0e' || c == '\x0f') {  // shift out to the line-drawing set, and back in
      line_drawing = c == '\x0e';
      ++i;
      continue;
    }
    char32_t cp = detail::next_utf8(capture, i);
    if (line_drawing) cp = detail::line_drawing(cp);
    // Each decoded character counts as one column. Whatever falls outside 80 by 25 is dropped, so
    // a larger pane cannot write past the cells.
    if (row <= kRows && col <= kCols) grid.cells_[index(col, row)] = PaneCell{cp, reverse};
    ++col;
  }
  return grid;
}

std::string PaneGrid::row_text(int row) const {
  std::string out;
  for (int col = 1; col <= kCols; ++col) detail::append_utf8(out, at(col, row).ch);
  return out;
}

std::string PaneGrid::row_trimmed(int row) const {
  std::string text = row_text(row);
  // On a blank row the search returns npos, which wraps to 0 when 1 is added, and the whole text
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::pair<int, int>> PaneGrid::reverse_runs(int row) const {
  std::vector<std::pair<int, int>> runs;
  for (int col = 1; col <= kCols; ++col) {
    if (!at(col, row).reverse) continue;
    // Runs are inclusive and count from 1: reverse cells in columns 8 to 16 give {8, 16}.
    if (!runs.empty() && runs.back().second == col - 1)
      runs.back().second = col;
    else
      runs.emplace_back(col, col);
  }
  return runs;
}

std::string PaneGrid::describe() const {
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

// ---------------------------------------------------------------------------------------------
// TmuxSession

bool TmuxSession::tmux_available() {
  return detail::run({"tmux", "-V"}).status == 0;
}

// The name is cut to 15 characters because Linux keeps no more of a command name, and
// program_pid() looks for an exact match. started_ is set last, so callers can tell an early
// return from a running session.
TmuxSession::TmuxSession(const std::string& program, const SessionOptions& options)
    : program_name_(std::filesystem::path(program).filename().string().substr(0, 15)) {
  // These 12 characters leave 12 for a slash and a file name in the program's 24-character name
  // field.
  char dir_template[] = "/tmp/vXXXXXX";
  if (mkdtemp(dir_template) == nullptr) return;
  dir_ = dir_template;
  socket_ = dir_ + "/sock";
  {
    // The enclosing block closes the stream, so the script is complete on disk before tmux starts
    // the shell.
    std::ofstream script(dir_ + "/run.sh");
    // The read holds the program back until the constructor sends Enter. The subshell keeps limits
    // and variables from the setup away from the shell that must still record modes and status;
    // the setup follows the LANG line and can override it. Through exec the program takes the
    // subshell's place and is a direct child of the pane's shell, where program_pid() looks. The
    // rename makes the status file appear complete, and the final sleep keeps the pane open for
    // captures after the program has ended.
    script << "cd " << detail::sh_quote(dir_) << " || exit 1\n"
           << "stty -g > before\n"
           << "read go\n"
           << "ulimit -c 0\n"
           << "trap : INT\n"  // the shell outlives a Ctrl-C; the program gets SIGINT as usual
           << "unset LC_ALL LC_CTYPE ESCDELAY\n"
           << "(\n"
           << "LANG=C.UTF-8; export LANG\n"
           << options.setup << "\n"
           << "exec " << detail::sh_quote(program) << "\n"
           << ")\n"
           << "rc=$?\n"
           << "stty -g > after\n"
           << "echo $rc > status.tmp && mv status.tmp status\n"
           << "exec sleep 600\n";
  }
  // With exec the pane's process is the script's shell itself, the parent that program_pid()
  // searches under.
  const std::string command = "exec /bin/sh " + detail::sh_quote(dir_ + "/run.sh");
  // The empty configuration keeps the user's settings out, and turning the status line off gives
  // the pane all 25 rows.
  if (tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "t", command, ";",
            "set", "-g", "status", "off"})
          .status != 0)
    return;
  server_alive_ = true;
  // The log must be attached before the Enter below releases the script, or the program's first
  // output would be missing from it.
  tmux({"pipe-pane", "-t", "t", "-O", "cat >> " + detail::sh_quote(dir_ + "/out.log")});
  tmux({"send-keys", "-t", "t", "Enter"});
  started_ = true;
}

// The directory goes last, because the socket needed to stop the server lies in it. A program that
// outlives its terminal by a second is killed.
TmuxSession::~TmuxSession() {
  if (server_alive_) kill_server();
  if (last_pid_ > 0 && !wait_until([&] { return !process_alive(last_pid_); }, milliseconds(1000)) &&
      start_time(last_pid_) == last_start_)  // still that process, not a reused id
    kill(last_pid_, SIGKILL);
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "t"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void TmuxSession::send_literal(const std::string& text) {
  // With -l the text is not looked up as key names, and -- lets it begin with a dash.
  tmux({"send-keys", "-t", "t", "-l", "--", text});
}

void TmuxSession::send_alt(char c) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
  // Escape and the character go out in one command, so that they arrive together and not as a lone
  // Esc followed by a key.
  tmux({"send-keys", "-t", "t", "-H", "1b", hex});
}

std::vector<std::string> TmuxSession::capture_text() {
  std::vector<std::string> rows;
  std::istringstream in(tmux({"capture-pane", "-p", "-t", "t"}).out);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  // Callers index rows 1 to 25 without checking, so a short or failed capture is filled up with
  // empty rows.
  rows.resize(PaneGrid::kRows);
  return rows;
}

PaneGrid TmuxSession::capture_grid() {
  // -e keeps the attributes as escape sequences, and -N keeps trailing blanks.
  return PaneGrid::parse(tmux({"capture-pane", "-p", "-e", "-N", "-t", "t"}).out);
}

PaneState TmuxSession::state() {
  PaneState s;
  std::istringstream in(tmux({"display", "-p", "-t", "t",
                              "#{alternate_on} #{cursor_flag} #{cursor_x} #{cursor_y} #{pane_pid}"})
                            .out);
  int alt = 0;
  int cursor = 0;
  // The two flags are taken over only if all five values could be read.
  if (in >> alt >> cursor >> s.cursor_x >> s.cursor_y >> s.pane_pid) {
    s.alternate_on = alt != 0;
    s.cursor_visible = cursor != 0;
  }
  return s;
}

std::string TmuxSession::pane_tty() {
  std::string out = tmux({"display", "-p", "-t", "t", "#{pane_tty}"}).out;
  out.erase(out.find_last_not_of('\n') + 1);
  return out;
}

pid_t TmuxSession::program_pid() {
  const pid_t shell = state().pane_pid;
  if (shell <= 0) return 0;
  const std::string out =
      detail::run({"pgrep", "-P", std::to_string(shell), "-x", program_name_}).out;
  // No match gives empty output and so 0.
  const auto pid = static_cast<pid_t>(std::atoi(out.c_str()));
  if (pid > 0) {
    // Kept for the destructor; a later search that finds nothing does not clear it.
    last_pid_ = pid;
    last_start_ = start_time(pid);
  }
  return pid;
}

bool TmuxSession::wait_grid(const std::function<bool(const PaneGrid&)>& ok, milliseconds deadline,
                            PaneGrid* last) {
  PaneGrid grid;
  const bool done = wait_until(
      [&] {
        grid = capture_grid();
        return ok(grid);
      },
      deadline);
  // Handed out on failure too, so that messages can show the last screen seen.
  if (last != nullptr) *last = grid;
  return done;
}

PaneGrid TmuxSession::wait_stable(milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  PaneGrid before = capture_grid();
  for (;;) {
    std::this_thread::sleep_for(milliseconds(200));
    PaneGrid now = capture_grid();
    // Two equal captures 200 ms apart count as stable. At the deadline the latest one is returned
    // even if the screen is still changing.
    if (now == before || Clock::now() >= end) return now;
    before = std::move(now);
  }
}

void TmuxSession::resize(int cols, int rows) {
  tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void TmuxSession::kill_pane() {
  tmux({"kill-pane", "-t", "t"});
}

void TmuxSession::kill_server() {
  tmux({"kill-server"});
  server_alive_ = false;
}

std::optional<int> TmuxSession::exit_status() const {
  const std::string text = read_file("status");
  // No status file yet means that the program has not ended.
  if (text.empty()) return std::nullopt;
  return std::atoi(text.c_str());
}

std::optional<int> TmuxSession::wait_exit_status(milliseconds deadline) {
  std::optional<int> status;
  wait_until(
      [&] {
        status = exit_status();
        return status.has_value();
      },
      deadline);
  return status;
}

detail::RunResult TmuxSession::tmux(const std::vector<std::string>& args) const {
  // The session's own socket keeps these commands away from any other tmux server of the user.
  std::vector<std::string> argv = {"tmux", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return detail::run(argv);
}

std::string TmuxSession::read_file(const std::string& name) const {
  return detail::slurp(dir_ + "/" + name);
}

// ---------------------------------------------------------------------------------------------
// VeldranTerminalTest

void VeldranTerminalTest::SetUp() {
  if (!TmuxSession::tmux_available())
    GTEST_SKIP() << "tmux is not installed; end-to-end tests skipped";
  session_ = std::make_unique<TmuxSession>(program_under_test(), options());
  ASSERT_TRUE(session_->started()) << "could not start a tmux server";
  ASSERT_TRUE(AtPrompt(milliseconds(5000)));
  // This call also records the process for the session's destructor, even if the test never asks
  // for it.
  ASSERT_GT(tmux().program_pid(), 0) << "no program process under the pane's shell";
}

::testing::AssertionResult VeldranTerminalTest::RowBecomes(int row, const std::string& text,
                                                           milliseconds deadline) {
  PaneGrid grid;
  if (tmux().wait_grid([&](const PaneGrid& g) { return g.row_trimmed(row) == text; }, deadline,
                       &grid))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << row << " never showed \"" << text << "\"; the screen:" << grid.describe();
}

::testing::AssertionResult VeldranTerminalTest::RowStartsWith(int row, const std::string& prefix,
                                                              milliseconds deadline) {
  PaneGrid grid;
  // The untrimmed row is compared, so a prefix may end in a blank.
  if (tmux().wait_grid([&](const PaneGrid& g) { return g.row_text(row).starts_with(prefix); },
                       deadline, &grid))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " never started with \"" << prefix
                                       << "\"; the screen:" << grid.describe();
}

::testing::AssertionResult VeldranTerminalTest::AtPrompt(milliseconds deadline) {
  PaneGrid grid;
  PaneState st;
  const bool ok = wait_until(
      [&] {
        grid = tmux().capture_grid();
        // The cursor is asked for in a second tmux call, made only once the text matches; tmux
        // counts from 0, so 75 and 24 are column 76 of row 25.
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

int VeldranTerminalTest::ExitStatus(milliseconds deadline) {
  // A shell status lies between 0 and 255, so -1 can only mean that none arrived in time.
  return tmux().wait_exit_status(deadline).value_or(-1);
}

void VeldranTerminalTest::Enter(const std::string& key, const std::string& value) {
  tmux().send_literal(key);
  // The value is typed only after the input prompt shows, so its characters are not taken as
  // commands. A failed assertion leaves just this method, which is why callers check
  // HasFatalFailure().
  ASSERT_TRUE(RowStartsWith(25, "ENTER "));
  tmux().send_literal(value);
  tmux().send_keys({"Enter"});
  ASSERT_TRUE(AtPrompt());
}

void VeldranTerminalTest::EnterDemoCase() {
  for (const auto& [key, value] : {std::pair{"i", "600"}, {"t", "p"}, {"l", "10"}, {"o", "600"}}) {
    Enter(key, value);
    if (HasFatalFailure()) return;
  }
}

}  // namespace veldran::e2e
