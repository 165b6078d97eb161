// Runs the whole program on the scripted console: a fresh console and design, keys typed in
// batches as a user types them, and the screen as it stood at every wait for a key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/veldran.h"
#include "engine/pad_design.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "platform/scripted.h"
#include "tests/support/scripted_run.h"

namespace veldran::headless {

using platform::Screen;

// The scripted back end, keeping a copy of the screen and the cursor state each time the
// program shows the screen before waiting (for a key or a pause). `before_wait`, when set, runs
// after the copy is taken, so a test can mark the screen and see whether the program redraws it.
class RecordingBackend : public platform::ScriptedBackend {
 public:
  struct Shown {
    Screen screen;
    int cursor_col, cursor_row;
    bool cursor_hidden;
    int bells;  // bells rung so far
  };

  void present(const platform::Console& con) override {
    ScriptedBackend::present(con);
    shown_.push_back(
        {con.screen(), con.cursor_col(), con.cursor_row(), con.cursor_shape().hidden(), bells()});
    if (before_wait) before_wait();
  }
  const std::vector<Shown>& shown() const { return shown_; }

  std::function<void()> before_wait;

 private:
  std::vector<Shown> shown_;
};

// One data entry: the command key, then the text, then Enter.
struct Entry {
  char key;
  const char* text;
};

// The demonstration inputs of the information text, in the order it gives them.
inline const std::vector<Entry> kDemoEntries = {
    {'I', "600"}, {'T', "P"}, {'L', "10"}, {'O', "600"}};

class Headless : public ::testing::Test {
 protected:
  Headless() { restart(); }

  // A fresh start: a new console, design and script, for tests that run the program again.
  void restart() {
    run_.reset();
    backend_ = std::make_unique<RecordingBackend>();
    run_.emplace(*backend_);
  }

  // One batch of key codes, or of plain text, arriving when the program next waits for a key.
  void keys(std::vector<int> codes) { backend_->type(std::move(codes)); }
  void keys(const char* text) { backend_->type(text); }
  // A data entry as typed: the command key, the text and Enter, each as its own batch.
  void enter(char key, const char* text) {
    keys({key});
    if (*text != '\0') keys(text);
    keys({13});
  }
  void enter(const Entry& e) { enter(e.key, e.text); }
  void enter_all(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) enter(e);
  }

  // Runs the program until the script is used up. True when it returned by itself (a quit).
  bool run() { return run_->run(); }

  const Screen& screen() const { return run_->screen(); }
  RecordingBackend& backend() { return *backend_; }
  int bells() const { return backend_->bells(); }
  const std::vector<platform::ScriptedBackend::Pause>& pauses() const { return backend_->pauses(); }

 private:
  std::unique_ptr<RecordingBackend> backend_;
  std::optional<support::ScriptedRun> run_;
};

// Names a parameterized case by the `name` member of its parameter.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param_info) const {
    return param_info.param.name;
  }
};

// Text padded with blanks to a whole row.
inline std::string padded(std::string_view text) {
  std::string row(text);
  row.resize(platform::kCols, ' ');
  return row;
}

// The characters of `width` cells of a row from column `col`.
inline std::string cells(const Screen& s, int row, int col, int width) {
  return s.row_text(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

// Whether a row shows exactly this text, padded with blanks to 80 columns.
inline ::testing::AssertionResult row_is(const Screen& s, int row, std::string_view text) {
  const std::string want = padded(text);
  const std::string got = s.row_text(row);
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << row << "\n  shows: \"" << got << "\"\n   want: \"" << want << "\"";
}

// Whether every cell of a row from column `first` to `last` has the attribute `attr`.
inline ::testing::AssertionResult attr_run(const Screen& s, int row, int first, int last,
                                           std::uint8_t attr) {
  for (int col = first; col <= last; ++col) {
    if (s.at(col, row).attr != attr)
      return ::testing::AssertionFailure()
             << "row " << row << " column " << col << " has attribute 0x" << std::hex
             << int{s.at(col, row).attr} << ", want 0x" << int{attr} << " for columns " << std::dec
             << first << " to " << last;
  }
  return ::testing::AssertionSuccess();
}

// Whether rows `first` to `last` are all blank, in normal video.
inline ::testing::AssertionResult blank_rows(const Screen& s, int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (s.row_trimmed(row) != "")
      return ::testing::AssertionFailure()
             << "row " << row << " shows \"" << s.row_trimmed(row) << "\"";
    if (auto normal = attr_run(s, row, 1, platform::kCols, platform::kNormal); !normal)
      return normal;
  }
  return ::testing::AssertionSuccess();
}

// The command line as the command prompt leaves it: 77 columns in reverse video.
inline constexpr std::string_view kCommandPrompt =
    "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave Scrn, <?> for Info, <Q>uit < >";

// Whether row 25 holds `text` in reverse video over its length and normal blanks after it.
inline ::testing::AssertionResult command_line_is(const Screen& s, std::string_view text) {
  if (auto row = row_is(s, platform::kRows, text); !row) return row;
  const int len = static_cast<int>(text.size());
  if (auto rev = attr_run(s, platform::kRows, 1, len, platform::kReverse); !rev) return rev;
  return attr_run(s, platform::kRows, len + 1, platform::kCols, platform::kNormal);
}

}  // namespace veldran::headless
