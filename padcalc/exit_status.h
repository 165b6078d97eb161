// The exit statuses of padcalc.
#pragma once

namespace padcalc {

inline constexpr int kExitOk = 0;
inline constexpr int kExitOutputFailed = 1;    // or the input cannot be read
inline constexpr int kExitBadCommandLine = 2;  // or a value out of its range, a bad batch file
inline constexpr int kExitNoPad = 3;           // valid inputs, but no pad can be designed

}  // namespace padcalc
