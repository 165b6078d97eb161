// Lines read from a file descriptor in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace padcalc {

// Reads lines from a file descriptor in large blocks, waiting while a non-blocking one is
// empty. A line's end is LF, with a CR before it dropped; the last line needs none. A UTF-8
// byte order mark before the first line is no part of it.
class LineReader {
 public:
  static constexpr std::size_t kMaxLineBytes = 1 << 16;
  // kTooLong: a line passed kMaxLineBytes; it is reported as soon as it does, and the next
  // call skips the rest of it. kShrank: a regular file ended short of the size it had when
  // reading began (another program cut it); the torn line at its end is not given.
  enum class Result { kLine, kTooLong, kEnd, kError, kShrank };

  explicit LineReader(int fd);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, valid until the next call, and its number from 1; kError keeps errno in
  // error().
  Result next(std::string_view& line);
  std::size_t line_number() const { return line_number_; }
  int error() const { return error_; }
  // Whether bytes read are held that no line has given yet, or the end was found: the next call
  // starts without waiting on the descriptor.
  bool buffered() const { return pos_ < end_ || eof_; }
  // With kShrank: the file's size when reading began, and its size when its end was found
  // (less than where reading stopped when it was cut below that).
  std::uint64_t start_bytes() const { return start_bytes_; }
  std::uint64_t end_bytes() const { return end_bytes_; }

 private:
  bool fill();
  bool skip_to_line_end();
  int fd_;
  int error_ = 0;
  bool eof_ = false;
  bool shrank_ = false;
  bool skipping_ = false;  // the rest of a line too long to give
  bool regular_file_ = false;
  std::uint64_t start_bytes_ = 0;   // of a regular file
  std::uint64_t offset_bytes_ = 0;  // read so far, from the file's start
  std::uint64_t end_bytes_ = 0;     // the file's size at its end
  std::size_t line_number_ = 0;
  std::vector<char> block_ = std::vector<char>(1 << 16);
  std::size_t pos_ = 0, end_ = 0;
  std::string line_;
};

}  // namespace padcalc
