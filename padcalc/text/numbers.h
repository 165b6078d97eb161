// Numbers as padcalc writes them: the shortest decimal that reads back exactly, a fixed count
// of decimals, a value in ohms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace padcalc {

// The shortest decimal in fixed notation that reads back as exactly v; "inf", "-inf", "nan"
// for the values that have none.
std::string plain_number(double v);
// The same appended to out. A value with at most three decimals (a series value, a typed
// figure) is written from its digits, much faster; try_short false skips that test for values
// that are seldom one (the same text either way).
void append_number(std::string& out, double v, bool try_short = true);
// The longest text put_number writes: a fixed-notation double is never longer.
inline constexpr std::size_t kNumberRoom = 400;
// The same written at out, which has room for kNumberRoom characters; returns the end of the
// text.
char* put_number(char* out, double v, bool try_short = true);

// v with the given decimals as printf's "%.*f" writes it, with plus its "%+.*f"; a fraction of
// vsnprintf's time.
std::string fixed_text(double v, int decimals, bool plus = false);

// "1 ohm", "600 ohms": a value with its unit, singular for exactly 1.
std::string ohms_text(double ohms);

}  // namespace padcalc
