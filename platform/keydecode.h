// Terminal input bytes to the program's key codes: a character code, or 0 and a PC scan code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::platform {

// A byte sequence that a terminal sends for an extended key.
struct KeySequence {
  std::string bytes;
  int scan;
};

// The sequences of the common terminals (xterm, tmux, screen, the Linux console, vt100/220)
// that the generic escape-sequence rules below do not already cover.
std::vector<KeySequence> common_key_sequences();

struct Decoded {
  std::size_t used = 0;    // bytes taken; 0 when more bytes are needed to decide
  std::vector<int> codes;  // the key codes they make, in order (may be empty)
};

// Decodes the first key at the start of `pending`. When the bytes so far could be the start of a
// longer sequence (a lone Esc, above all) and `expired` is false, it takes nothing: the caller
// waits up to the Esc delay for more bytes and calls again, with `expired` true if none came.
// `table` holds the sequences known for the terminal; they take precedence over the rules.
Decoded decode_key(std::string_view pending, bool expired, const std::vector<KeySequence>& table);

}  // namespace veldran::platform
