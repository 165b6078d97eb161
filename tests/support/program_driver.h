// Drives the whole program headless from a stream of bytes and checks its state every time it
// shows the screen (before each wait for a key and each pause). Each byte picks a keystroke from
// a weighted table in which digits, '.', Enter, Esc, the command letters, '?' and the pager keys
// are frequent; some entries take the next byte as an argument. Shared by the fuzz target
// fuzz_program and the soak test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace veldran::fuzzing {

// Key codes that reach the program together: the program finds all but the first typed ahead.
struct Batch {
  std::vector<int> keys;
  bool during_pause = false;  // typed while a message pause runs
};

// A new scratch directory for the screen copies, on a memory file system when there is one;
// its name is short enough for the names the driver types. Empty when none could be made.
std::string make_scratch_dir();

// Turns bytes into batches of at most `max_keys` key codes in all; the screen copies go into
// `dir` (none into it when it is empty).
std::deque<Batch> batches_from_bytes(const std::uint8_t* data, std::size_t size,
                                     const std::string& dir, std::size_t max_keys);

// What one headless run found: the first violation ("" when none) and how far it got.
struct RunResult {
  std::string violation;
  std::size_t delivered = 0;  // key codes handed to the program
  std::size_t prompts = 0;    // command prompts checked
  std::size_t pager_pages = 0;
  std::size_t tables = 0;  // prompts with the result table shown
};

// One headless run of the whole program over the given batches, on a fresh console and fresh
// design values; `abort_on_violation` stops the process at the first violation.
RunResult run_program(std::deque<Batch> script, bool abort_on_violation);

}  // namespace veldran::fuzzing
