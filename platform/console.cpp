/*
 * Keeps a screen model in memory that output alters cell by cell; the back end is asked to show it
 * only when read_key must wait for a key or pause is called. Two output paths share one cursor:
 * the std_ functions work on the whole screen, the con_ functions inside the window with the
 * current attribute. Keys travel from the back end through a queue that key_waiting fills and
 * read_key empties. ConsoleScope objects nest, and con() returns the console of the innermost.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keys.h"

namespace veldran::platform {

namespace {

Console* g_current = nullptr;

// A broken precondition of the program itself: says which, and stops.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "veldran: %s\n", what);
  std::abort();
}

}  // namespace

ConsoleScope::ConsoleScope(Backend& backend) : console_(backend), previous_(g_current) {
  // The initialiser list has already saved the old pointer in previous_, so this may overwrite it.
  // Scopes must close in the reverse order of opening, or a destructor would restore the wrong
  // console.
  g_current = &console_;
}

ConsoleScope::~ConsoleScope() {
  g_current = previous_;
}

Console& con() {
  if (g_current == nullptr) fail("no console is current: open a ConsoleScope first");
  return *g_current;
}

void Console::clear_screen() {
  for (int row = win_.top; row <= win_.bottom; ++row)
    for (int col = win_.left; col <= win_.right; ++col) screen_.at(col, row) = Cell{' ', attr_};
  col_ = win_.left;
  row_ = win_.top;
}

void Console::go_to(int col, int row) {
  // With the window's left edge at 10, col 1 is screen column 10. The cursor members change only
  // after the check, so an ignored call leaves them as they were.
  const int x = win_.left + col - 1;
  const int y = win_.top + row - 1;
  if (col < 1 || row < 1 || x > win_.right || y > win_.bottom) return;
  col_ = x;
  row_ = y;
}

void Console::clear_to_eol() {
  for (int col = col_; col <= win_.right; ++col) screen_.at(col, row_) = Cell{' ', attr_};
}

void Console::set_window(int left, int top, int right, int bottom) {
  // A rectangle that is empty or leaves the screen changes neither window nor cursor, so win_
  // stays within the model's cells.
  if (left < 1 || top < 1 || right > kCols || bottom > kRows || left > right || top > bottom)
    return;
  win_ = Window{left, top, right, bottom};
  col_ = left;
  row_ = top;
}

// The buffer needs kSavedBytes bytes; cursor, window and current attribute are not part of it.
void Console::save_cells(std::uint8_t* out) const {
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      *out++ = screen_.at(col, row).ch;
      *out++ = screen_.at(col, row).attr;
    }
}

void Console::restore_cells(const std::uint8_t* in) {
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      screen_.at(col, row) = Cell{in[0], in[1]};
      in += 2;
    }
}

// Moves every row of the rectangle up by one and blanks its bottom row.
void Console::scroll_up(int left, int top, int right, int bottom, std::uint8_t attr) {
  // Going from top to bottom, each row is copied up before it is overwritten itself. For a single
  // row the loop does nothing and the row is just blanked.
  for (int row = top; row < bottom; ++row)
    for (int col = left; col <= right; ++col) screen_.at(col, row) = screen_.at(col, row + 1);
  for (int col = left; col <= right; ++col) screen_.at(col, bottom) = Cell{' ', attr};
}

void Console::std_newline() {
  col_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    scroll_up(1, 1, kCols, kRows, kNormal);
  }
}

void Console::std_put(char c) {
  switch (c) {
    case '\a':
      backend_->bell();
      return;
    case '\b':
      if (col_ > 1) --col_;
      return;
    case '\r':
      col_ = 1;
      return;
    case '\n':
      std_newline();
      return;
    default:
      screen_.at(col_, row_).ch = static_cast<std::uint8_t>(c);
      // The wrap happens at once, not at the next character: writing the last cell of the bottom
      // row already scrolls the screen.
      if (col_ < kCols) {
        ++col_;
      } else {
        std_newline();
      }
  }
}

void Console::std_write(std::string_view text) {
  for (char c : text) std_put(c);
}

void Console::std_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // This pass only measures, and it uses up args; the second pass therefore reads the copy. The
  // extra byte holds vsnprintf's terminating null and is cut off before writing.
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (size > 0) {
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(size));
    std_write(text);
  }
  va_end(again);
}

void Console::con_put(char c) {
  switch (c) {
    case '\a':
      backend_->bell();
      return;
    case '\b':
      if (col_ > win_.left) --col_;
      return;
    case '\r':
      col_ = win_.left;
      return;
    // The column is kept, unlike in std_put, so text meant to start at the left edge needs a \r as
    // well.
    case '\n':
      break;
    default:
      screen_.at(col_, row_) = Cell{static_cast<std::uint8_t>(c), attr_};
      if (col_ < win_.right) {
        ++col_;
        return;
      }
      col_ = win_.left;
      break;
  }
  // A line feed, or a wrap past the right edge: one row down, scrolling at the bottom.
  if (row_ < win_.bottom) {
    ++row_;
  } else {
    scroll_up(win_.left, win_.top, win_.right, win_.bottom, attr_);
  }
}

void Console::con_write(std::string_view text) {
  for (char c : text) con_put(c);
}

bool Console::key_waiting() {
  if (keys_.empty()) backend_->poll_keys(keys_);
  return !keys_.empty();
}

int Console::read_key() {
  // The screen is presented only when the queue is empty, so keys already queued are read without
  // a redraw between them.
  while (keys_.empty()) {
    backend_->present(*this);
    backend_->wait_keys(keys_);
  }
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

int Console::read_key_echo() {
  const int key = read_key();
  // Ctrl-J's echo, a line feed, would take the cursor off its row and, on row 25, scroll the
  // whole screen up a row; it is echoed as nothing.
  if (key != keys::kCtrlJ) con_put(static_cast<char>(key));
  return key;
}

void Console::pause(int ms) {
  backend_->present(*this);
  backend_->pause(ms);
}

}  // namespace veldran::platform
