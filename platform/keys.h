// Key codes as the program reads them: a character code, or 0 followed by a PC scan code.
#pragma once

namespace veldran::keys {

inline constexpr int kExtended = 0;  // first code of an extended key
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kCtrlJ = 10;  // a line feed: a control key, not Enter
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;

// Scan codes, the second code of an extended key.
inline constexpr int kCtrlAt = 3;  // Ctrl+@ and Ctrl+Space, the NUL character
inline constexpr int kF1 = 59;     // F1 to F10 are 59 to 68
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
// A terminal sequence that names no key the program knows: it has no meaning anywhere.
inline constexpr int kUnknown = 0;

}  // namespace veldran::keys
