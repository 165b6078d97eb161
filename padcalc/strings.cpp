#include "padcalc/strings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace padcalc {

namespace {

// The length of the UTF-8 sequence at text[i] if it is a well-formed one for a printable
// code point (not a C1 control), else 0.
std::size_t printable_utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  std::size_t length = 0;
  unsigned code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3fu);
  }
  constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  if (code >= 0x80 && code <= 0x9f) return 0;  // C1 controls act on a terminal like ESC
  return length;
}

// A value that is a decimal of at most three places, as series values and typed figures are
// (820, 0.16, 12.5), written from its integer digits: the same text as the shortest form,
// several times faster. False for any other value.
bool append_short_decimal(std::string& out, double v) {
  // A decimal of fewer places is one of three places too: one test rejects all other values.
  if (!(std::fabs(v) < 1e12) || v == 0.0) return false;
  const double thousandths = std::round(v * 1000.0);
  if (thousandths / 1000.0 != v) return false;
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<long long>(thousandths));
  char* first = text;
  if (*first == '-') {
    out += '-';
    ++first;
  }
  std::size_t digits = static_cast<std::size_t>(result.ptr - first);
  std::size_t places = 3;
  while (places > 0 && first[digits - 1] == '0') {
    --digits;
    --places;
  }
  if (places == 0) {
    out.append(first, digits);
  } else if (digits > places) {
    out.append(first, digits - places).append(1, '.').append(first + digits - places, places);
  } else {
    out.append("0.").append(places - digits, '0').append(first, digits);
  }
  return true;
}

}  // namespace

std::string format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  va_copy(again, args);
  // Most texts fit a small buffer: one pass; a longer one takes a second pass.
  char small[256];
  const int length = std::vsnprintf(small, sizeof small, pattern, args);
  va_end(args);
  std::string text;
  if (length > 0 && static_cast<std::size_t>(length) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(length));
  } else if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), pattern, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

std::string plain_number(double v) {
  std::string text;
  append_number(text, v);
  return text;
}

void append_number(std::string& out, double v, bool try_short) {
  if (std::isnan(v)) {
    out += "nan";
  } else if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
  } else if (!try_short || !append_short_decimal(out, v)) {
    if (v == 0.0) v = 0.0;  // no "-0"
    char text[400];         // a fixed-notation double is never longer
    const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    out.append(text, result.ptr);
  }
}

std::string ohms_text(double ohms) {
  return plain_number(ohms) + (ohms == 1.0 ? " ohm" : " ohms");
}

std::string escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (const std::size_t length = printable_utf8_length(text, i); length > 0) {
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
    }
    ++i;
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          out += format("\\x%02x", static_cast<unsigned>(c));
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace padcalc
