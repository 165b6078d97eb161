#include "padcalc/input/batch_reader.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/ascii.h"
#include "padcalc/output/block_writer.h"
#include "padcalc/output/text.h"

namespace padcalc {

namespace {

constexpr const char* kColumnNames[kBatchColumns] = {"zin",  "zout",   "loss",
                                                     "type", "series", "level"};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

LineReader::LineReader(int fd) : fd_(fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  if (offset < 0) return;
  regular_file_ = true;
  start_bytes_ = static_cast<std::uint64_t>(st.st_size);
  offset_bytes_ = static_cast<std::uint64_t>(offset);
}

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
      shrank_ = regular_file_ && offset_bytes_ < start_bytes_;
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

LineReader::Result LineReader::next(std::string_view& line) {
  line_.clear();
  if (skipping_) {
    skipping_ = false;
    skip_to_line_end();  // an error or the end shows below
  }
  bool any = false;
  for (;;) {
    if (pos_ == end_ && (eof_ || error_ != 0 || !fill())) {
      if (error_ != 0) return Result::kError;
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
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  line = line_;
  return Result::kLine;
}

bool carries_no_row(std::string_view line) {
  line = trim(line);
  return line.empty() || line.front() == '#';
}

const char* batch_column_name(BatchColumn column) {
  return kColumnNames[static_cast<std::size_t>(column)];
}

bool split_csv_line(std::string_view line, std::vector<std::string>& fields, std::string& error) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (;;) {
    if (fields.size() <= count) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) {
          error = "a quote is not closed";
          return false;
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            break;
          }
        } else {
          field += line[i];
        }
      }
      ++i;
      while (i < line.size() && is_blank(line[i])) ++i;
      if (i < line.size() && line[i] != ',') {
        error = "text after a closing quote";
        return false;
      }
    } else {
      const std::size_t comma = line.find(',', i);
      field = trim(line.substr(i, comma == line.npos ? line.npos : comma - i));
      i = comma == line.npos ? line.size() : comma;
    }
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  fields.resize(count);
  return true;
}

std::optional<BatchHeader> parse_batch_header(const std::vector<std::string>& fields,
                                              std::string& error, const BatchDefaults& defaults) {
  BatchHeader h;
  h.field.fill(-1);
  h.fields = fields.size();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::string name = lower(fields[f]);
    std::size_t c = 0;
    while (c < kBatchColumns && name != kColumnNames[c]) ++c;
    if (c == kBatchColumns) {
      error = "unknown column \"" + printable(escaped(fields[f])) +
              "\" (the columns are zin, zout, loss, type, series and level)";
      return std::nullopt;
    }
    if (h.field[c] >= 0) {
      error = "the column " + name + " is given twice";
      return std::nullopt;
    }
    h.field[c] = static_cast<int>(f);
  }
  for (std::size_t c = 0; c < 3; ++c)
    if (h.field[c] < 0 && !defaults[c]) {
      error = std::string("the column ") + kColumnNames[c] + " is required, or --" +
              kColumnNames[c] + " for every row";
      return std::nullopt;
    }
  return h;
}

}  // namespace padcalc
