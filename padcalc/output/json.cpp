// A small JSON writer: objects, arrays, strings and numbers into a string.
#include "padcalc/output/json.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <string_view>

#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

// Turns a chain of calls into JSON text, handed piece by piece to block_. Keys and values first
// pass through before_value, which writes the comma, line break and indent that the innermost open
// Level calls for. open pushes a Level and close pops it, so each begin needs its matching end.
void JsonWriter::newline(std::size_t depth) {
  put('\n');
  for (std::size_t k = 0; k < 2 * depth; ++k) put(' ');
}

JsonWriter& JsonWriter::open(char bracket) {
  before_value();
  put(bracket);
  assert(depth_ < kMaxDepth);
  // With expanded_depth_ 2, containers opened at depths 0 and 1 are expanded; one opened at depth
  // 2 stays on one line.
  const bool expanded = static_cast<int>(depth_) < expanded_depth_;
  levels_[depth_++] = {expanded};
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  const Level level = levels_[--depth_];
  // depth_ is already lowered, so the bracket gets the container's own indent; an empty one closes
  // at once, as {}.
  if (level.expanded && !level.empty) newline(depth_);
  put(bracket);
  return *this;
}

void JsonWriter::put_key(std::string_view name) {
  put('"');
  put(name);
  put("\": ");
}

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  put_key(name);
  // Makes the next before_value return early, so the value follows its key without a comma.
  after_key_ = true;
  return *this;
}

void JsonWriter::put_number(double v, bool try_short) {
  if (std::isfinite(v)) {
    block_.put_number_text(v, try_short);
  } else {
    put("null");
  }
}

JsonWriter& JsonWriter::number(double v, bool try_short) {
  before_value();
  put_number(v, try_short);
  return *this;
}

JsonWriter& JsonWriter::field(std::string_view name, double v, bool try_short) {
  // key(name).number(v), with the one separator between them known.
  before_value();
  put_key(name);
  put_number(v, try_short);
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  put("null");
  return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
  before_value();
  put(v ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  put('"');
  const auto plain = [](char ch) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the 0x20 test.
    const unsigned char c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c != 0x7f && c != '"' && c != '\\';
  };
  // Text that needs no escape goes out whole, and the loop below has nothing left.
  const std::size_t plain_length =
      static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), plain) - text.begin());
  put(text.substr(0, plain_length));
  for (const char ch : text.substr(plain_length)) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      put('\\');
      put(ch);
    } else if (c == '\n') {
      put("\\n");
    } else if (c < 0x20 || c == 0x7f) {
      put(format("\\u%04x", static_cast<unsigned>(c)));
    } else {
      put(ch);
    }
  }
  put('"');
  return *this;
}

}  // namespace padcalc
