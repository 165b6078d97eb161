// Lines read from a file descriptor in large blocks, waiting while a non-blocking one is empty.
#include "padcalc/io/line_reader.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "padcalc/io/block_writer.h"

namespace padcalc {

LineReader::LineReader(int fd) : fd_(fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  // The descriptor may already stand past the start; counting from its offset keeps offset_bytes_
  // comparable with the file's size.
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  if (offset < 0) return;
  regular_file_ = true;
  start_bytes_ = static_cast<std::uint64_t>(st.st_size);
  offset_bytes_ = static_cast<std::uint64_t>(offset);
}

// On true the block holds at least one unread byte from pos_ to end_; on false both are 0, and
// eof_ or error_ tells why.
bool LineReader::fill() {
  pos_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      offset_bytes_ += end_;
      return true;
    }
    if (n == 0) {
      eof_ = true;
      end_bytes_ = offset_bytes_;
      struct stat st {};
      if (regular_file_ && ::fstat(fd_, &st) == 0)
        end_bytes_ = static_cast<std::uint64_t>(st.st_size);
      // Two ways to shrink: a file of 100 bytes cut to 60 may end the reading at 60, or be cut
      // after all 100 were read, which only the second size shows. Growth is not flagged.
      shrank_ = regular_file_ && (offset_bytes_ < start_bytes_ || end_bytes_ < start_bytes_);
      return false;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_until_ready(fd_, POLLIN);
    } else if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

bool LineReader::skip_to_line_end() {
  for (;;) {
    if (pos_ == end_ && (eof_ || error_ != 0 || !fill())) return false;
    const char* first = block_.data() + pos_;
    const void* lf = std::memchr(first, '\n', end_ - pos_);
    if (lf != nullptr) {
      pos_ += static_cast<std::size_t>(static_cast<const char*>(lf) - first) + 1;
      return true;
    }
    pos_ = end_;
  }
}

// The view given out points into line_, so it holds only until the next call.
LineReader::Result LineReader::next(std::string_view& line) {
  line_.clear();
  // The rest of a too long line is skipped only now, so kTooLong is returned without first reading
  // on to its end.
  if (skipping_) {
    skipping_ = false;
    skip_to_line_end();  // an error or the end shows below
  }
  bool any = false;
  for (;;) {
    if (pos_ == end_ && (eof_ || error_ != 0 || !fill())) {
      if (error_ != 0) return Result::kError;
      // Comes before the last line is handed out, so a line cut short by the shrinking is not
      // taken for a whole one.
      if (shrank_) return Result::kShrank;
      if (!any) return Result::kEnd;
      break;  // the last line, without a line end
    }
    any = true;
    const char* first = block_.data() + pos_;
    const void* lf = std::memchr(first, '\n', end_ - pos_);
    const std::size_t take = lf == nullptr
                                 ? end_ - pos_
                                 : static_cast<std::size_t>(static_cast<const char*>(lf) - first);
    pos_ += take;
    // Tested before appending, so line_ never grows past the limit however long the line is. A
    // '\r' before the line end still counts here.
    if (line_.size() + take > kMaxLineBytes) {
      ++line_number_;
      if (lf != nullptr) {
        ++pos_;
      } else {
        skipping_ = true;
      }
      return Result::kTooLong;
    }
    line_.append(first, take);
    if (lf != nullptr) {
      ++pos_;
      break;
    }
  }
  ++line_number_;
  // Taken off the joined line, so it is found even when a block ends between '\r' and '\n'.
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  line = line_;
  // A UTF-8 byte order mark, as some editors and spreadsheets save before the text.
  if (line_number_ == 1 && line.starts_with("\xef\xbb\xbf")) line.remove_prefix(3);
  return Result::kLine;
}

}  // namespace padcalc
