// The terminal back end: mirrors the console model on a real terminal through curses, reads and
// decodes its keys, and keeps the terminal sound on every way out.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keydecode.h"

namespace veldran::platform {

// Thrown when the terminal goes away under the program (end of input or a read error).
struct TerminalLost : std::runtime_error {
  TerminalLost() : std::runtime_error("the terminal was closed") {}
};

class TerminalBackend : public Backend {
 public:
  TerminalBackend() = default;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;
  ~TerminalBackend() override { close(); }

  // Takes over the terminal on standard input and output; false, with a reason, if it cannot.
  bool open(std::string& error);
  // Gives the terminal back as it was found. Safe to call more than once.
  void close();
  // Gives the terminal back after a confirmed quit: a terminal without an alternate screen is
  // left cleared, with the cursor at the top left.
  void close_cleared();

  void present(const Console& con) override;
  void poll_keys(std::deque<int>& keys) override;
  void wait_keys(std::deque<int>& keys) override;
  void pause(int ms) override;
  void bell() override { ++bells_; }
  void redraw_all() override;

 private:
  enum class Wait { kInput, kTimeout };
  Wait wait_for(int fd_events, int timeout_ms);
  void read_input();
  void decode_input(std::deque<int>& keys);
  void handle_signals();
  void follow_resize();
  void repaint();
  void update();
  void draw();
  void draw_cell(int col, int row, Cell cell);

  bool open_ = false;
  bool utf8_ = false;
  bool alt_screen_ = false;  // the terminal has a screen of its own for full-screen programs
  bool too_small_ = false;
  bool redraw_all_ = true;
  int esc_delay_ms_ = 25;
  int bells_ = 0;
  std::string input_;  // bytes read but not yet decoded
  std::vector<KeySequence> sequences_;
  std::string acs_;  // the line-drawing glyphs the terminal has, by their VT100 letters

  // The console as last presented: what every redraw shows.
  Screen model_;
  int model_col_ = 1;
  int model_row_ = 1;
  CursorShape model_shape_;

  Screen shown_;  // what the terminal shows of the model
  CursorShape shown_shape_;
};

}  // namespace veldran::platform
