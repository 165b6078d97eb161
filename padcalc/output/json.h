// A small JSON writer: objects, arrays, strings, numbers (null where a number is not finite),
// booleans.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "padcalc/text/text_block.h"

namespace padcalc {

// Writes one JSON document, appended to a string. Containers opened at a depth below
// expanded_depth put each of their members on a line of its own, indented by two blanks a
// level; deeper ones stay on one line. Keys and values must alternate inside objects; the
// writer does not check the nesting, which goes kMaxDepth levels deep at the most.
class JsonWriter {
 public:
  static constexpr std::size_t kMaxDepth = 16;

  // A document in a string of the writer's own, for text().
  explicit JsonWriter(int expanded_depth = 1) : JsonWriter(own_, expanded_depth) {}
  // A document appended to out, which must outlive the writer.
  JsonWriter(std::string& out, int expanded_depth) : expanded_depth_(expanded_depth), block_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  // A member's name: one of the program's own, plain ASCII that needs no escape.
  JsonWriter& key(std::string_view name);
  // The shortest decimal that reads back as exactly v; null for a value that is not finite.
  // try_short as for append_number (strings.h): the same text either way.
  JsonWriter& number(double v, bool try_short = true);
  JsonWriter& string(std::string_view text);
  JsonWriter& null();
  JsonWriter& boolean(bool v);

  // key(name) then the value.
  JsonWriter& field(std::string_view name, double v, bool try_short = true);
  JsonWriter& field(std::string_view name, std::string_view text) { return key(name).string(text); }
  JsonWriter& field(std::string_view name, const char* text) { return key(name).string(text); }

  // The document in the writer's own string, with a final line end.
  std::string text() {
    block_.flush();
    return own_ + "\n";
  }

 private:
  struct Level {
    bool expanded = false;
    bool empty = true;
  };
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  // The separator and line break before a member or array item.
  void before_value() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (depth_ == 0) return;
    Level& level = levels_[depth_ - 1];
    if (!level.empty) {
      if (level.expanded) {
        put(',');
      } else {
        put(',');
        put(' ');
      }
    }
    if (level.expanded) newline(depth_);
    level.empty = false;
  }
  void newline(std::size_t depth);
  // "name": , after the separator.
  void put_key(std::string_view name);
  // v, or null for a value that is not finite.
  void put_number(double v, bool try_short);
  void put(std::string_view text) { block_.put(text); }
  void put(char c) { block_.put(c); }

  int expanded_depth_;
  std::array<Level, kMaxDepth> levels_{};
  std::size_t depth_ = 0;
  bool after_key_ = false;
  std::string own_;  // before block_: the block's last text reaches it when the writer goes
  TextBlock block_;
};

}  // namespace padcalc
