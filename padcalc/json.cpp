/*
 * Builds the JSON text by appending to one string as the calls arrive. Values, keys and opening
 * brackets first pass through before_value, which uses the innermost open level to choose the
 * comma, blank or line break. Calls must come in document order, with each close matching an open.
 */
#include "padcalc/json.h"

#include <cmath>
#include <string>
#include <string_view>

#include "padcalc/strings.h"

namespace padcalc {

void JsonWriter::newline(std::size_t depth) {
  out_ += '\n';
  out_.append(2 * depth, ' ');
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_ += level.expanded ? "," : ", ";
  if (level.expanded) newline(levels_.size());
  level.empty = false;
}

JsonWriter& JsonWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  // With expanded_depth 1 the outermost container has 0 < 1 and is expanded; one inside it has 1 <
  // 1 and stays inline.
  levels_.push_back({static_cast<int>(levels_.size()) < expanded_depth_});
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  const Level level = levels_.back();
  levels_.pop_back();
  if (level.expanded && !level.empty) newline(levels_.size());
  out_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  out_ += ": ";
  // Set only after string(name), whose own before_value would otherwise consume the flag.
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::number(double v) {
  before_value();
  out_ += std::isfinite(v) ? plain_number(v) : "null";
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  out_ += '"';
  for (const char ch : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += ch;
    } else if (c == '\n') {
      out_ += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      out_ += format("\\u%04x", static_cast<unsigned>(c));
    } else {
      out_ += ch;
    }
  }
  out_ += '"';
  return *this;
}

}  // namespace padcalc
