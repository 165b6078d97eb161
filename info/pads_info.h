// The seven pages of information text shown by the information viewer.
#pragma once

namespace veldran {

// Each page fills rows 1 to 24 of the 80-column screen, one line per row. Every line is stored
// as 80 characters followed by a zero byte, so line i of page p (both from 0) starts at byte
// kInfoLines * kInfoLineBytes * p + kInfoLineBytes * i, that is 1944 * p + 81 * i.
inline constexpr int kInfoPages = 7, kInfoLines = 24, kInfoLineBytes = 81;

extern const char (&pads_info)[kInfoPages * kInfoLines * kInfoLineBytes];

}  // namespace veldran
