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

struct Decoded {
  std::size_t used = 0;    // bytes taken; 0 when more bytes are needed to decide
  std::vector<int> codes;  // the key codes they make, in order (may be empty)
};

// Decodes the first key at the start of `pending`. When the bytes so far could be the start of a
// longer sequence (a lone Esc, above all) and `expired` is false, it takes nothing: the caller
// waits up to the Esc delay for more bytes and calls again, with `expired` true if none came.
// `table` holds the sequences known for the terminal (from terminfo); they take precedence over
// the built-in rules, which on their own decode the keys of the common terminals (xterm, tmux,
// screen, rxvt, the Linux console, vt100/220) in all their usual forms.
Decoded decode_key(std::string_view pending, bool expired, const std::vector<KeySequence>& table);

}  // namespace veldran::platform
