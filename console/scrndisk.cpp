#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"

namespace veldran {

namespace {

constexpr int kNameLength = 24;
constexpr int kMessagePauseMs = 3000;

// Writes one byte as a text-mode stream would: a line feed goes out as CR LF.
bool put_text_byte(std::FILE* file, unsigned char byte) {
  if (byte == '\n' && std::fputc('\r', file) == EOF) return false;
  return std::fputc(byte, file) != EOF;
}

// Copies rows 1 to 24, each as its 80 characters and the row end CR, LF. On a failed write the
// cursor stays on the cell being copied (column 80 for a row end) and false comes back.
bool copy_rows(std::FILE* file) {
  platform::Console& c = platform::con();
  for (int row = 1; row <= platform::kRows - 1; ++row) {
    for (int col = 1; col <= platform::kCols; ++col) {
      c.go_to(col, row);
      if (!put_text_byte(file, c.char_at_cursor())) return false;
    }
    if (!put_text_byte(file, '\r') || !put_text_byte(file, '\n')) return false;
  }
  return true;
}

// Opens the file for writing as fopen's "w" does, but without waiting: a FIFO that nobody reads
// fails at once (ENXIO) instead of blocking for good. Writes then block as usual.
std::FILE* open_without_waiting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* file =
      flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr : fdopen(fd, "w");
  if (file == nullptr) ::close(fd);
  return file;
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
  std::FILE* file = open_without_waiting(path);
  if (file == nullptr) {
    c.go_to(1, row);
    c.std_printf("!! CANNOT SAVE TO: %s !!", name);
    beep();
    c.pause(kMessagePauseMs);
    return 0;
  }
  // Unbuffered, so that a failing write is seen at the cell that it belongs to.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const bool to_terminal = isatty(fileno(file)) != 0;
  if (!copy_rows(file)) {
    std::fclose(file);
    repaint_after_terminal_copy(to_terminal);
    report("!! FILE/DEVICE ERROR !! ");
    return 0;
  }
  const bool closed = std::fclose(file) == 0;
  repaint_after_terminal_copy(to_terminal);
  if (!closed) {
    // Only the close found the failure: say so where the prompt was.
    c.go_to(1, row);
    report("!! FILE/DEVICE ERROR !! ");
  }
  return 0;
}

}  // namespace veldran
