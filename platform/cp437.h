// The display's character set, code page 437, and its look-alikes on a modern terminal.
#pragma once

#include <cstdint>

namespace veldran::platform {

// The Unicode character that looks like a code page 437 byte (0 shows as a blank).
char32_t cp437_to_unicode(std::uint8_t byte);
// A plain ASCII look-alike, for terminals that cannot show Unicode.
char cp437_to_ascii(std::uint8_t byte);
// The VT100 line-drawing letter (terminfo's acsc) of a code page 437 shade, block, arrow or box
// line, or 0 when it has none.
char cp437_to_acs(std::uint8_t byte);
// The code page 437 byte of a Unicode character from 128 up, or -1 when it has none.
int unicode_to_cp437(char32_t ch);

}  // namespace veldran::platform
