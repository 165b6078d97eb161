/*
 * Folds case byte by byte through tolower, to lower a whole text or compare two without copying
 * them.
 */
#include "padcalc/core/ascii.h"

#include <cctype>
#include <string>
#include <string_view>

namespace padcalc {

namespace {

char lower_char(char c) {
  // tolower is undefined for negative char values, hence the cast.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower_char(c);
  return out;
}

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_char(a[i]) != lower_char(b[i])) return false;
  return true;
}

}  // namespace padcalc
