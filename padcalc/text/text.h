// Text for people: printf into a string of any length, and arguments made safe to echo to a
// terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace padcalc {

// printf into a new string, as long as the text needs.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// At most this many bytes of an argument are echoed in a message.
inline constexpr std::size_t kEchoedBytes = 100;

// An argument as it may be echoed in a message: control characters, DEL, C1 controls and
// bytes that are not UTF-8 written as escapes (\r, \n, \t, \x1b, \\), the rest as it is; one
// longer than kEchoedBytes cut there, at the start of a character, with "..." after it.
std::string escaped(std::string_view text);

// A text for a message where only printable ASCII may stand: every other byte as \xNN.
std::string printable(std::string_view text);

// "1 row", "2 rows": a count and its noun (singular).
std::string counted(std::uint64_t count, std::string_view noun);

}  // namespace padcalc
