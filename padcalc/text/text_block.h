// Text put together in a block on the stack and appended to a string in large pieces: the
// csv rows and the json documents are many short pieces, and a batch writes them for every
// design.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "padcalc/text/numbers.h"

namespace padcalc {

// Nothing else may be appended to the string while a block on it is open; what the block
// holds reaches the string on flush() and when it goes.
class TextBlock {
 public:
  explicit TextBlock(std::string& out) : out_(out) {}
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;
  ~TextBlock() { flush(); }

  void put(std::string_view text) {
    if (room() < text.size()) {
      flush();
      if (text.size() > text_.size()) {
        out_.append(text);
        return;
      }
    }
    end_ = std::copy(text.begin(), text.end(), end_);
  }

  void put(char c) {
    if (room() == 0) flush();
    *end_++ = c;
  }

  // v's shortest decimal (put_number; try_short as there), and where its text now stands in
  // the block: valid while flushes() stays as it is.
  std::string_view put_number_text(double v, bool try_short = true) {
    static_assert(kNumberRoom <= kBytes, "a number fits in an empty block");
    if (room() < kNumberRoom) flush();
    char* const text = end_;
    end_ = padcalc::put_number(end_, v, try_short);
    return {text, static_cast<std::size_t>(end_ - text)};
  }

  // Text the block has room for (room() >= its size), and where it now stands; the text may
  // lie in the block itself.
  std::string_view put_in_room(std::string_view text) {
    char* const start = end_;
    end_ = std::copy(text.begin(), text.end(), end_);
    return {start, text.size()};
  }

  std::size_t room() const { return static_cast<std::size_t>(text_.data() + text_.size() - end_); }
  // How many times the block has reached the string.
  std::size_t flushes() const { return flushes_; }

  void flush() {
    out_.append(text_.data(), end_);
    end_ = text_.data();
    ++flushes_;
  }

 private:
  static constexpr std::size_t kBytes = 8192;
  std::string& out_;
  std::array<char, kBytes> text_;
  char* end_ = text_.data();
  std::size_t flushes_ = 0;
};

}  // namespace padcalc
