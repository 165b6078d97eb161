// Output streamed to a file descriptor, or kept in a string, in large blocks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace padcalc {

// Waits until a file descriptor set non-blocking (by whichever program shares it) is ready for
// the poll events given (POLLIN, POLLOUT), where a read or write gave EAGAIN.
void wait_until_ready(int fd, short events);

// Writes to a file descriptor in blocks of kBlockBytes, waiting while a non-blocking one is
// full; after the first failure it writes nothing more and keeps the reason.
class BlockWriter {
 public:
  static constexpr std::size_t kBlockBytes = 1 << 16;

  explicit BlockWriter(int fd) : fd_(fd) { buffer_.reserve(2 * kBlockBytes); }
  // Into a string instead of a file.
  explicit BlockWriter(std::string* sink) : sink_(sink) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // The buffer to append to; call done() after appending.
  std::string& buffer() { return buffer_; }
  // Writes a block once the buffer holds one.
  void done() {
    if (buffer_.size() >= kBlockBytes) flush();
  }
  void write(std::string_view text) {
    buffer_ += text;
    done();
  }
  // Writes what the buffer holds; false once any write has failed.
  bool flush();
  bool failed() const { return error_ != 0; }
  // strerror of the failure.
  std::string reason() const;

 private:
  int fd_ = -1;
  std::string* sink_ = nullptr;
  int error_ = 0;  // errno of the first failure
  std::string buffer_;
};

}  // namespace padcalc
