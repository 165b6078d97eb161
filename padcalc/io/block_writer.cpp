/*
 * Empties the buffer into the string, or into the descriptor by repeated writes, since one write
 * may take only part of it; a full descriptor is waited for through poll.
 */
#include "padcalc/io/block_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace padcalc {

void wait_until_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

bool BlockWriter::flush() {
  if (sink_ != nullptr) {
    *sink_ += buffer_;
    buffer_.clear();
    return true;
  }
  std::size_t done_bytes = 0;
  while (error_ == 0 && done_bytes < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done_bytes, buffer_.size() - done_bytes);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_until_ready(fd_, POLLOUT);
      } else if (errno != EINTR) {
        error_ = errno;
      }
    } else {
      done_bytes += static_cast<std::size_t>(n);
    }
  }
  // Cleared after a failure too, so text that can no longer be written does not pile up.
  buffer_.clear();
  return error_ == 0;
}

std::string BlockWriter::reason() const {
  return std::strerror(error_);
}

}  // namespace padcalc
