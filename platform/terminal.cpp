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

constexpr char kUnusableTerminal[] = "cannot use this terminal (is TERM set right?)";
constexpr int kRepaintKey = 12;  // Ctrl-L

// What the signal handlers share with the waits.
volatile std::sig_atomic_t g_end_signal = 0;  // a signal that ends the program
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_wake[2] = {-1, -1};  // written by the handlers so that a wait returns at once

// What a crash handler needs to give the terminal back without curses.
termios g_saved_tty;
bool g_have_tty = false;
char g_reset[256];
std::size_t g_reset_len = 0;

// Signals whose default action ends the process, handled when the program next waits: the
// terminal is given back, then the program dies of the same signal. The real-time signals
// are added to these at run time.
constexpr int kEndSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,   SIGUSR2, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT, SIGIO};
// Signals that mean the program itself went wrong: handled at once, in the handler.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Signals that would end the program for a failed write: ignored, so that the write fails
// (EPIPE, EFBIG) and the program reports it and goes on.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

void on_signal(int sig) {
  const int saved = errno;
  if (sig == SIGWINCH) {
    g_resized = 1;
  } else if (sig == SIGCONT) {
    g_continued = 1;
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

void install_handlers() {
  for (int sig : kEndSignals) set_handler(sig, on_signal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) set_handler(sig, on_signal);
  for (int sig : kCrashSignals) set_handler(sig, on_crash);
  for (int sig : kIgnoredSignals) set_handler(sig, SIG_IGN);
  set_handler(SIGWINCH, on_signal);
  set_handler(SIGCONT, on_signal);
}

// A terminfo string capability, or nullptr when the terminal has none.
const char* cap(const char* name) {
  const char* s = tigetstr(name);
  return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

void append_reset(const char* name) {
  const char* s = cap(name);
  if (s == nullptr) return;
  const std::size_t len = std::strlen(s);
  if (g_reset_len + len >= sizeof g_reset) return;
  std::memcpy(g_reset + g_reset_len, s, len);
  g_reset_len += len;
}

// The terminal's own key sequences, from terminfo; the decoder's rules cover the rest.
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
  for (const Cap& c : kCaps) {
    const char* s = cap(c.name);
    if (s != nullptr && s[0] == '\x1b') seqs.push_back({s, c.scan});
  }
  return seqs;
}

// The VT100 letters of the line-drawing glyphs the terminal can show (the first of each pair
// in its acsc capability).
std::string acs_letters() {
  std::string letters;
  const char* acsc = cap("acsc");
  if (acsc == nullptr) return letters;
  for (std::size_t i = 0; acsc[i] != '\0' && acsc[i + 1] != '\0'; i += 2) letters += acsc[i];
  return letters;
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

// Why the terminal could not be set up: a process that cannot open files (too many open, no
// memory) fails to read its terminal description too, and that is the reason worth telling.
std::string setup_failure() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string("cannot open the terminal: ") + std::strerror(errno);
  ::close(fd);
  return kUnusableTerminal;
}

// Reads the terminal's description for the checks that come before curses takes over: false,
// with a reason, if it is unknown or cannot address the cursor (a dumb terminal).
bool check_terminal(std::string& error, bool& alt_screen) {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    error = setup_failure();
    return false;
  }
  const bool addressable = cap("cup") != nullptr;
  alt_screen = cap("smcup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) error = kUnusableTerminal;
  return addressable;
}

// Flow control off, so that Ctrl-S and Ctrl-Q are keys and never freeze the output; curses
// then keeps these modes as the program's own and puts them back after a suspension.
void stop_flow_control() {
  termios tty;
  if (tcgetattr(STDIN_FILENO, &tty) != 0) return;
  tty.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(STDIN_FILENO, TCSANOW, &tty);
  def_prog_mode();
}

// Silences a capability for as long as it lives, by emptying curses' own copy of it in place.
class MutedCap {
 public:
  explicit MutedCap(const char* name) : text_(tigetstr(name)) {
    if (text_ == reinterpret_cast<char*>(-1) || text_ == nullptr || *text_ == '\0') {
      text_ = nullptr;
      return;
    }
    first_ = *text_;
    *text_ = '\0';
  }
  ~MutedCap() {
    if (text_ != nullptr) *text_ = first_;
  }
  MutedCap(const MutedCap&) = delete;
  MutedCap& operator=(const MutedCap&) = delete;

 private:
  char* text_;
  char first_ = 0;
};

// Curses sends every cursor movement in a write of its own until it has been through endwin
// once; after that it writes each update at once. The round is made here without leaving the
// alternate screen that curses entered at its start, nor entering it a second time.
void make_first_round() {
  {
    const MutedCap exit_alt("rmcup");
    endwin();
  }
  const MutedCap enter_alt("smcup");
  doupdate();  // back in the program's modes, on a cleared screen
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
  if (!check_terminal(error, alt_screen_)) return false;
  g_have_tty = tcgetattr(STDIN_FILENO, &g_saved_tty) == 0;

  // Ours before curses starts, so that curses leaves them alone; it keeps Ctrl-Z for itself.
  install_handlers();

  if (newterm(nullptr, stdout, stdin) == nullptr) {
    error = setup_failure();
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
  stop_flow_control();
  make_first_round();

  g_reset_len = 0;
  append_reset("sgr0");
  append_reset("cnorm");
  append_reset("rmcup");
  sequences_ = terminal_sequences();
  acs_ = acs_letters();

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

void TerminalBackend::close_cleared() {
  if (!open_) return;
  close();
  // Where there is no alternate screen, what was drawn would stay behind.
  if (!alt_screen_ && cap("clear") != nullptr) {
    putp(cap("clear"));  // with its padding, if it has any
    std::fflush(stdout);
  }
}

void TerminalBackend::draw_cell(int col, int row, Cell cell) {
  const attr_t attr = curses_attr(cell.attr);
  if (!utf8_) {
    // Shades and arrows in the terminal's own glyphs where it has them, else in ASCII.
    const char letter = cp437_to_acs(cell.ch);
    if (letter != 0 && acs_.find(letter) != std::string::npos) {
      mvwaddch(stdscr, row - 1, col - 1, NCURSES_ACS(letter) | attr);
      return;
    }
  }
  cchar_t cc;
  wchar_t text[2] = {0, 0};
  text[0] = utf8_ ? static_cast<wchar_t>(cp437_to_unicode(cell.ch))
                  : static_cast<wchar_t>(static_cast<unsigned char>(cp437_to_ascii(cell.ch)));
  setcchar(&cc, text, attr, 0, nullptr);
  mvwadd_wch(stdscr, row - 1, col - 1, &cc);  // ERR in the last cell is harmless
}

void TerminalBackend::draw() {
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
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const Cell cell = model_.at(col, row);
      if (redraw_all_ || !(cell == shown_.at(col, row))) draw_cell(col, row, cell);
    }
  shown_ = model_;
  redraw_all_ = false;

  if (model_shape_.start != shown_shape_.start || model_shape_.end != shown_shape_.end) {
    curs_set(model_shape_.hidden() ? 0 : 1);
    shown_shape_ = model_shape_;
  }
  wmove(stdscr, model_row_ - 1, model_col_ - 1);
}

// Rings the bells asked for and draws the model; the drawing goes out in one write.
void TerminalBackend::update() {
  draw();
  for (; bells_ > 0; --bells_) ::beep();
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalBackend::present(const Console& con) {
  if (!open_) return;
  model_ = con.screen();
  model_col_ = con.cursor_col();
  model_row_ = con.cursor_row();
  model_shape_ = con.cursor_shape();
  update();
}

// Repaints the whole terminal from the model, whatever else has written to it meanwhile.
void TerminalBackend::repaint() {
  if (!open_) return;
  redraw_all();
  update();
}

void TerminalBackend::redraw_all() {
  if (!open_) return;
  clearok(curscr, TRUE);
  redraw_all_ = true;
}

void TerminalBackend::follow_resize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  too_small_ = LINES < kRows || COLS < kCols;
  repaint();
}

// Acts on what the signal handlers left: a resize is shown at once; after a stop from outside
// the program's terminal modes come back with the whole screen; an ending signal gives the
// terminal back and then ends the program by that same signal.
void TerminalBackend::handle_signals() {
  char drain[64];
  while (read(g_wake[0], drain, sizeof drain) > 0) {
  }
  // A continue and a resize together need one repaint, not two.
  const bool continued = g_continued != 0;
  const bool resized = g_resized != 0;
  if (continued) g_continued = 0;
  if (resized) g_resized = 0;
  if (continued && open_) reset_prog_mode();
  if (continued || resized) follow_resize();
  if (g_end_signal != 0) {
    const int sig = g_end_signal;
    close();
    std::signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
  }
}

// Waits until the terminal has input (or hangs up) or the time runs out, following signals
// meanwhile. A negative time waits for ever. While the window is too small, keys are read and
// dropped even when the caller waits for time only.
TerminalBackend::Wait TerminalBackend::wait_for(int fd_events, int timeout_ms) {
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    int left = -1;
    if (timeout_ms >= 0) {
      const long long rest = deadline - now_ms();
      left = rest > 0 ? static_cast<int>(rest) : 0;
    }
    const short events = static_cast<short>(too_small_ ? POLLIN : fd_events);
    pollfd fds[2] = {{STDIN_FILENO, events, 0}, {g_wake[0], POLLIN, 0}};
    const int n = poll(fds, 2, left);
    if (n < 0) {
      if (errno != EINTR) throw TerminalLost();
      handle_signals();
      continue;
    }
    if ((fds[1].revents & POLLIN) != 0) handle_signals();
    if ((fds[0].revents & POLLIN) != 0) {
      if ((fd_events & POLLIN) != 0) return Wait::kInput;
      read_input();  // only while too small: the keys go
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw TerminalLost();
    if (timeout_ms >= 0 && now_ms() >= deadline) return Wait::kTimeout;
  }
}

// Reads what the terminal has sent. Keys typed while the "too small" notice stands are not
// acted on behind it: they are dropped, with the bell.
void TerminalBackend::read_input() {
  char buf[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      input_.append(buf, static_cast<std::size_t>(n));
      if (too_small_) {
        input_.clear();
        ++bells_;
        update();
      }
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
    // Ctrl-L repaints the terminal here and still reaches the program as a key.
    if (d.codes.size() == 1 && d.codes[0] == kRepaintKey) repaint();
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
