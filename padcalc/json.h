// A small JSON writer: objects, arrays, strings, numbers (null where a number is not finite),
// booleans.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace padcalc {

// Writes one JSON document. Containers opened at a depth below expanded_depth put each of
// their members on a line of its own, indented by two blanks a level; deeper ones stay on one
// line. Keys and values must alternate inside objects; the writer does not check the nesting.
class JsonWriter {
 public:
  explicit JsonWriter(int expanded_depth = 1) : expanded_depth_(expanded_depth) {}

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  JsonWriter& key(std::string_view name);
  // The shortest decimal that reads back as exactly v; null for a value that is not finite.
  JsonWriter& number(double v);
  JsonWriter& string(std::string_view text);
  JsonWriter& null();
  JsonWriter& boolean(bool v);

  // key(name) then the value.
  JsonWriter& field(std::string_view name, double v) { return key(name).number(v); }
  JsonWriter& field(std::string_view name, std::string_view text) { return key(name).string(text); }
  JsonWriter& field(std::string_view name, const char* text) { return key(name).string(text); }

  // The document, with a final line end.
  std::string text() const { return out_ + "\n"; }

 private:
  struct Level {
    bool expanded;
    bool empty = true;
  };
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  // The separator and line break before a member or array item.
  void before_value();
  void newline(std::size_t depth);

  int expanded_depth_;
  std::vector<Level> levels_;
  bool after_key_ = false;
  std::string out_;
};

}  // namespace padcalc
