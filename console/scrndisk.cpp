// The screen copy: rows 1 to 24 of the screen written to a file that the user names.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "console/console.h"

namespace veldran {

namespace {

constexpr int kNameLength = 24;
constexpr int kMessagePauseMs = 3000;

// How long the writes of one copy may wait for a device or a pipe that takes no more bytes
// (a FIFO whose reader stopped reading): past it the copy fails like any other write.
constexpr int kWriteWaitMs = 3000;

// The writes of one copy, to a descriptor that never blocks: a write that finds no room waits
// in poll, all of them together at most kWriteWaitMs.
class CopyWriter {
 public:
  explicit CopyWriter(int fd)
      : fd_(fd),
        deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs)) {}

  // Writes one byte as a text-mode stream would: a line feed goes out as CR LF.
  bool put_text_byte(unsigned char byte) {
    if (byte == '\n' && !put_byte('\r')) return false;
    return put_byte(byte);
  }

 private:
  bool put_byte(unsigned char byte) {
    for (;;) {
      const ssize_t n = ::write(fd_, &byte, 1);
      if (n == 1) return true;
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for_room()) return false;
    }
  }

  // Waits until the descriptor takes bytes again; false once the time is up.
  bool wait_for_room() {
    using std::chrono::milliseconds;
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left <= milliseconds(0)) return false;
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
    return ready != 0 || std::chrono::steady_clock::now() < deadline_;
  }

  int fd_;
  std::chrono::steady_clock::time_point deadline_;
};

// Copies rows 1 to 24, each as its 80 characters and the row end CR, LF. On a failed write the
// cursor stays on the cell being copied (column 80 for a row end) and false comes back.
bool copy_rows(CopyWriter& out) {
  platform::Console& c = platform::con();
  for (int row = 1; row <= platform::kRows - 1; ++row) {
    for (int col = 1; col <= platform::kCols; ++col) {
      c.go_to(col, row);
      if (!out.put_text_byte(c.char_at_cursor())) return false;
    }
    if (!out.put_text_byte('\r') || !out.put_text_byte('\n')) return false;
  }
  return true;
}

// Opens the file for writing as fopen's "w" does, but without waiting: a FIFO that nobody reads
// fails at once (ENXIO) instead of blocking for good. It stays non-blocking, so that no write
// blocks for good either; -1 when it cannot be opened.
int open_without_waiting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
}

// A copy to a terminal (the program's own, "/dev/tty", above all) has written over the screen:
// the terminal shows all of it again at its next update.
void repaint_after_terminal_copy(bool to_terminal) {
  if (to_terminal) platform::con().redraw_all();
}

// A message framed by "!!", with the bell, left readable for a moment.
void report(const char* text) {
  platform::con().std_write(text);
  beep();
  platform::con().pause(kMessagePauseMs);
}

}  // namespace

int save_scrn_to_disk() {
  platform::Console& c = platform::con();
  char name[30];
  const int row = c.where_row();
  c.go_to(1, row);
  c.clear_to_eol();
  c.std_write("SAVE TO <DR:FILENAME.EXT>: ");
  get_kybrd(name, kNameLength);
  if (name[0] == ' ') return 0;

  c.go_to(1, row);
  c.clear_to_eol();
  // The name as typed, less the blanks that line entry filled in; no shell sees it.
  std::string path(name);
  path.erase(path.find_last_not_of(' ') + 1);
  const int fd = open_without_waiting(path);
  if (fd < 0) {
    c.go_to(1, row);
    c.std_printf("!! CANNOT SAVE TO: %s !!", name);
    beep();
    c.pause(kMessagePauseMs);
    return 0;
  }
  // Byte by byte, so that a failing write is seen at the cell that it belongs to.
  const bool to_terminal = isatty(fd) != 0;
  CopyWriter out(fd);
  if (!copy_rows(out)) {
    ::close(fd);
    repaint_after_terminal_copy(to_terminal);
    report("!! FILE/DEVICE ERROR !! ");
    return 0;
  }
  const bool closed = ::close(fd) == 0;
  repaint_after_terminal_copy(to_terminal);
  if (!closed) {
    // Only the close found the failure: say so where the prompt was.
    c.go_to(1, row);
    report("!! FILE/DEVICE ERROR !! ");
  }
  return 0;
}

}  // namespace veldran
