// The one place that speaks curses.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/keys.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#undef lines
#undef columns

namespace veldran::platform {

namespace {

// What the signal handlers share with the waits.
volatile std::sig_atomic_t g_end_signal = 0;  // a signal that ends the program
volatile std::sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};  // written by the handlers so that a wait returns at once

// What a crash handler needs to give the terminal back without curses.
termios g_saved_tty;
bool g_have_tty = false;
char g_reset[256];
std::size_t g_reset_len = 0;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_signal(int sig) {
  const int saved = errno;
  if (sig == SIGWINCH) {
    g_resized = 1;
  } else {
    g_end_signal = sig;
  }
  [[maybe_unused]] ssize_t n = write(g_wake[1], "", 1);
  errno = saved;
}

// Puts the terminal's modes and screen back with async-signal-safe calls only, then dies of the
// same signal so that the exit status still tells what happened.
void on_crash(int sig) {
  if (g_have_tty) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, g_reset, g_reset_len);
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(sig, &sa, nullptr);
}

void append_cap(const char* name) {
  const char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  const std::size_t len = std::strlen(cap);
  if (g_reset_len + len >= sizeof g_reset) return;
  std::memcpy(g_reset + g_reset_len, cap, len);
  g_reset_len += len;
}

// The terminal's own key sequences, from terminfo, ahead of the common ones.
std::vector<KeySequence> terminal_sequences() {
  struct Cap {
    const char* name;
    int scan;
  };
  static constexpr Cap kCaps[] = {
      {"kcuu1", keys::kUp},    {"kcud1", keys::kDown}, {"kcub1", keys::kLeft},
      {"kcuf1", keys::kRight}, {"kpp", keys::kPgUp},   {"knp", keys::kPgDn},
      {"khome", keys::kHome},  {"kend", keys::kEnd},   {"kich1", keys::kIns},
      {"kdch1", keys::kDel},   {"kf1", keys::kF1},     {"kf2", keys::kF1 + 1},
      {"kf3", keys::kF1 + 2},  {"kf4", keys::kF1 + 3}, {"kf5", keys::kF1 + 4},
      {"kf6", keys::kF1 + 5},  {"kf7", keys::kF1 + 6}, {"kf8", keys::kF1 + 7},
      {"kf9", keys::kF1 + 8},  {"kf10", keys::kF10},   {"kf11", keys::kF11},
      {"kf12", keys::kF12},
  };
  std::vector<KeySequence> seqs;
  for (const Cap& cap : kCaps) {
    const char* s = tigetstr(cap.name);
    if (s != nullptr && s != reinterpret_cast<const char*>(-1) && s[0] == '\x1b')
      seqs.push_back({s, cap.scan});
  }
  for (KeySequence& seq : common_key_sequences()) seqs.push_back(std::move(seq));
  return seqs;
}

int esc_delay_from_env() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr) return 25;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  if (end == text || ms < 0 || ms > 10000) return 25;
  return static_cast<int>(ms);
}

attr_t curses_attr(std::uint8_t attr) {
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  attr_t a = A_NORMAL;
  if (bg != 0 && fg == 0) a |= A_REVERSE;  // dark on light, as the value fields and prompts
  if ((attr & 0x08) != 0) a |= A_BOLD;
  return a;
}

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool TerminalBackend::open(std::string& error) {
  if (open_) return true;
  std::setlocale(LC_CTYPE, "");  // characters only: numbers keep the C conventions
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  esc_delay_ms_ = esc_delay_from_env();

  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  g_have_tty = tcgetattr(STDIN_FILENO, &g_saved_tty) == 0;

  // Ours before curses starts, so that curses leaves them alone; it keeps Ctrl-Z for itself.
  for (int sig : kEndSignals) set_handler(sig, on_signal);
  set_handler(SIGWINCH, on_signal);
  for (int sig : kCrashSignals) set_handler(sig, on_crash);

  if (newterm(nullptr, stdout, stdin) == nullptr) {
    error = "cannot use this terminal (is TERM set right?)";
    return false;
  }
  open_ = true;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are read and decoded here, not by curses
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Until its first endwin this curses sends every cursor movement in a write of its own; one
  // round through endwin now makes each update one write. The first refresh takes it back.
  endwin();

  g_reset_len = 0;
  append_cap("sgr0");
  append_cap("cnorm");
  append_cap("rmcup");
  sequences_ = terminal_sequences();

  too_small_ = LINES < kRows || COLS < kCols;
  redraw_all_ = true;
  return true;
}

void TerminalBackend::close() {
  if (!open_) return;
  open_ = false;
  endwin();
  if (g_have_tty) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
  std::fflush(stdout);
}

void TerminalBackend::draw() {
  if (con_ == nullptr) return;
  if (redraw_all_) {
    werase(stdscr);
    shown_shape_ = CursorShape{0xFF, 0xFF};
  }
  if (too_small_) {
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, "veldran needs a terminal of 80 columns and 25 rows.", COLS);
    char size[64];
    std::snprintf(size, sizeof size, "This one has %d columns and %d rows.", COLS, LINES);
    mvwaddnstr(stdscr, 1, 0, size, COLS);
    curs_set(0);
    shown_shape_ = CursorShape{0xFF, 0xFF};
    redraw_all_ = true;  // everything again once it is large enough
    return;
  }
  const Screen& screen = con_->screen();
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const Cell cell = screen.at(col, row);
      if (!redraw_all_ && cell == shown_.at(col, row)) continue;
      cchar_t cc;
      wchar_t text[2] = {0, 0};
      text[0] = utf8_ ? static_cast<wchar_t>(cp437_to_unicode(cell.ch))
                      : static_cast<wchar_t>(static_cast<unsigned char>(cp437_to_ascii(cell.ch)));
      setcchar(&cc, text, curses_attr(cell.attr), 0, nullptr);
      mvwadd_wch(stdscr, row - 1, col - 1, &cc);  // ERR in the last cell is harmless
    }
  shown_ = screen;
  redraw_all_ = false;

  const CursorShape shape = con_->cursor_shape();
  if (shape.start != shown_shape_.start || shape.end != shown_shape_.end) {
    curs_set(shape.hidden() ? 0 : 1);
    shown_shape_ = shape;
  }
  wmove(stdscr, con_->cursor_row() - 1, con_->cursor_col() - 1);
}

void TerminalBackend::present(const Console& con) {
  if (!open_) return;
  con_ = &con;
  draw();
  for (; bells_ > 0; --bells_) ::beep();
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalBackend::follow_resize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  too_small_ = LINES < kRows || COLS < kCols;
  redraw_all_ = true;
  if (con_ != nullptr) present(*con_);
}

// Acts on what the signal handlers left: a resize is shown at once; an ending signal gives
// the terminal back and then ends the program by that same signal.
void TerminalBackend::handle_signals() {
  char drain[64];
  while (read(g_wake[0], drain, sizeof drain) > 0) {
  }
  if (g_resized != 0) {
    g_resized = 0;
    follow_resize();
  }
  if (g_end_signal != 0) {
    const int sig = g_end_signal;
    close();
    std::signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
  }
}

// Waits until the terminal has input (or hangs up) or the time runs out, following signals
// meanwhile. A negative time waits for ever.
TerminalBackend::Wait TerminalBackend::wait_for(int fd_events, int timeout_ms) {
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    int left = -1;
    if (timeout_ms >= 0) {
      const long long rest = deadline - now_ms();
      left = rest > 0 ? static_cast<int>(rest) : 0;
    }
    pollfd fds[2] = {{STDIN_FILENO, static_cast<short>(fd_events), 0}, {g_wake[0], POLLIN, 0}};
    const int n = poll(fds, 2, left);
    if (n < 0) {
      if (errno != EINTR) throw TerminalLost();
      handle_signals();
      continue;
    }
    if ((fds[1].revents & POLLIN) != 0) handle_signals();
    if ((fds[0].revents & POLLIN) != 0) return Wait::kInput;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw TerminalLost();
    if (timeout_ms >= 0 && now_ms() >= deadline) return Wait::kTimeout;
  }
}

void TerminalBackend::read_input() {
  char buf[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      input_.append(buf, static_cast<std::size_t>(n));
      return;
    }
    if (n < 0 && errno == EINTR) {
      handle_signals();
      continue;
    }
    if (n < 0 && errno == EAGAIN) return;
    throw TerminalLost();  // end of file or a read error: the terminal is gone
  }
}

void TerminalBackend::decode_input(std::deque<int>& keys) {
  while (!input_.empty()) {
    Decoded d = decode_key(input_, false, sequences_);
    if (d.used == 0) {
      // The start of a longer sequence: give the rest a moment to arrive.
      if (wait_for(POLLIN, esc_delay_ms_) == Wait::kInput) {
        read_input();
        continue;
      }
      d = decode_key(input_, true, sequences_);
    }
    input_.erase(0, d.used);
    keys.insert(keys.end(), d.codes.begin(), d.codes.end());
  }
}

void TerminalBackend::poll_keys(std::deque<int>& keys) {
  if (wait_for(POLLIN, 0) == Wait::kInput) read_input();
  decode_input(keys);
}

void TerminalBackend::wait_keys(std::deque<int>& keys) {
  while (keys.empty()) {
    decode_input(keys);
    if (!keys.empty()) return;
    wait_for(POLLIN, -1);
    read_input();
  }
}

void TerminalBackend::pause(int ms) {
  // Keys typed meanwhile stay in the terminal's queue; only a hang-up or a signal cuts it short.
  wait_for(0, ms);
}

}  // namespace veldran::platform
