// A stream for the messages that waits while its descriptor is a full non-blocking pipe.
#include "padcalc/io/message_stream.h"

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "padcalc/io/block_writer.h"

namespace padcalc {

namespace {

// All of the bytes, or 0 on a failure (the stream then reports an error).
ssize_t write_waiting(void* cookie, const char* bytes, std::size_t size) {
  const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
  std::size_t done_bytes = 0;
  while (done_bytes < size) {
    const ssize_t n = ::write(fd, bytes + done_bytes, size - done_bytes);
    if (n >= 0) {
      done_bytes += static_cast<std::size_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_until_ready(fd, POLLOUT);
    } else if (errno != EINTR) {
      return 0;
    }
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

std::FILE* open_message_stream(int fd) {
  cookie_io_functions_t functions{};
  functions.write = write_waiting;
  std::FILE* stream =
      fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", functions);
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
  return stream;
}

}  // namespace padcalc
