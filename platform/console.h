// The text console: an 80x25 screen model with its cursor, output window, current attribute and
// cursor shape, the two output paths, the keyboard queue and the pause. A back end mirrors the
// model on a real device and supplies keys and time.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/screen.h"

namespace veldran::platform {

class Console;

// What the console needs from a device.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the model as it stands; called before every wait for a key or a pause.
  virtual void present(const Console& con) = 0;
  // Appends the key codes that have already arrived, without waiting for more.
  virtual void poll_keys(std::deque<int>& keys) = 0;
  // Blocks until at least one key code has arrived, and appends what arrived.
  virtual void wait_keys(std::deque<int>& keys) = 0;
  // Waits the given number of milliseconds.
  virtual void pause(int ms) = 0;
  // Sounds the bell.
  virtual void bell() = 0;
  // Something else has written to the device: the next present() draws all of the model again.
  virtual void redraw_all() {}
};

// Start and end line of the cursor block; bit 0x20 of the start line hides the cursor.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool hidden() const { return (start & 0x20) != 0; }
};

// The output window, in screen positions from 1, edges included.
struct Window {
  int left = 1;
  int top = 1;
  int right = kCols;
  int bottom = kRows;
};

inline constexpr int kSavedBytes = kCells * 2;  // character byte and attribute byte per cell

class Console {
 public:
  // A console in its usual state (a blank normal screen, the cursor home and visible, the whole
  // screen as the window, normal attribute, no keys waiting) on the given back end, which
  // must outlive it.
  explicit Console(Backend& backend) : backend_(&backend) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const Screen& screen() const { return screen_; }
  Screen& screen() { return screen_; }
  int cursor_col() const { return col_; }  // screen position, from 1
  int cursor_row() const { return row_; }
  std::uint8_t text_attr() const { return attr_; }
  Window window() const { return win_; }
  CursorShape cursor_shape() const { return shape_; }
  void set_cursor_shape(CursorShape shape) { shape_ = shape; }

  // Clears the window in the current attribute and homes the cursor.
  void clear_screen();
  // Moves the cursor to a position within the window (from 1); a position outside it is ignored.
  void go_to(int col, int row);
  // The cursor's row within the window, from 1.
  int where_row() const { return row_ - win_.top + 1; }
  // Clears from the cursor to the window's right edge in the current attribute.
  void clear_to_eol();
  void set_attr(std::uint8_t attr) { attr_ = attr; }
  // Sets the output window (screen positions, from 1) and homes the cursor in it.
  void set_window(int left, int top, int right, int bottom);
  // Copies all cells, character then attribute, row by row, out and back.
  void save_cells(std::uint8_t* out) const;
  void restore_cells(const std::uint8_t* in);
  std::uint8_t char_at_cursor() const { return screen_.at(col_, row_).ch; }

  // Standard output: each character keeps the attribute of the cell it lands in; wraps at
  // column 80 and scrolls the whole screen past row 25; "\n" starts the next row; 7 rings.
  void std_put(char c);
  void std_write(std::string_view text);
  void std_printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Attribute-aware output: each character with the current attribute, inside the window;
  // backspace moves left without erasing, CR to the left edge, LF one row down.
  void con_put(char c);
  void con_write(std::string_view text);

  // Keyboard: whether a key is waiting, a key read without echo and with echo (Ctrl-J is
  // echoed as nothing).
  bool key_waiting();
  int read_key();
  int read_key_echo();

  // Has the device show all of the screen again at its next update, after something else wrote
  // over it.
  void redraw_all() { backend_->redraw_all(); }

  // Shows the screen and waits the given number of milliseconds.
  void pause(int ms);

 private:
  void std_newline();
  void scroll_up(int left, int top, int right, int bottom, std::uint8_t attr);

  Screen screen_;
  int col_ = 1;
  int row_ = 1;
  std::uint8_t attr_ = kNormal;
  Window win_;
  CursorShape shape_;
  std::deque<int> keys_;
  Backend* backend_;
};

// Makes a fresh console on the given back end the program's current one for as long as the
// scope lives, and restores the one that was current before. main and every test set up the
// program's console this way.
class ConsoleScope {
 public:
  explicit ConsoleScope(Backend& backend);
  ~ConsoleScope();
  ConsoleScope(const ConsoleScope&) = delete;
  ConsoleScope& operator=(const ConsoleScope&) = delete;

  Console& console() { return console_; }
  const Console& console() const { return console_; }

 private:
  Console console_;
  Console* previous_;
};

// The program's current console; stops the program with a message when no scope is open.
Console& con();

}  // namespace veldran::platform
