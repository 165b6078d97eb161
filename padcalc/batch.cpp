/*
 * Turns a CSV stream into designed output, one row at a time. run_batch pulls lines from a
 * LineReader, splits each into a field vector it reuses, and takes the column order from the first
 * line that is neither blank nor a comment. Later rows go as views into that vector to the
 * caller's design function, which appends straight to the BlockWriter's buffer. Reader and writer
 * each keep the errno of their first failure and do no more input or output after it.
 */
#include "padcalc/batch.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace padcalc {

namespace {

// Indexed by BatchColumn, so the order must match the enum. The names are lower case because
// parse_batch_header lowers a field before comparing.
constexpr const char* kColumnNames[kBatchColumns] = {"zin",  "zout",   "loss",
                                                     "type", "series", "level"};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The result is a view into the caller's text. Only spaces and tabs go.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Lines that carry no row.
bool skipped(std::string_view line) {
  line = trim(line);
  return line.empty() || line.front() == '#';
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A text for a message: printable ASCII as it stands, anything else escaped.
std::string printable(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
      out += c;
    } else {
      // A backslash, an x, two digits and the zero byte take 5 of the 8 bytes. A line feed becomes
      // \x0a, so a message stays on one line.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    }
  }
  return out;
}

}  // namespace

bool BlockWriter::flush() {
  if (sink_ != nullptr) {
    *sink_ += buffer_;
    buffer_.clear();
    return true;
  }
  std::size_t done_bytes = 0;
  // write may take only part of the buffer, so each pass goes on from done_bytes. EINTR leaves
  // error_ at 0 and the same bytes are tried again.
  while (error_ == 0 && done_bytes < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done_bytes, buffer_.size() - done_bytes);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
    } else {
      done_bytes += static_cast<std::size_t>(n);
    }
  }
  // Emptied after a failure too, so that later appends do not pile up without limit.
  buffer_.clear();
  return error_ == 0;
}

std::string BlockWriter::reason() const {
  return std::strerror(error_);
}

bool LineReader::fill() {
  // next calls this only when the block is used up, so no unread bytes are lost. With both at 0,
  // the block counts as empty if the read gives nothing.
  pos_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

LineReader::Result LineReader::next(std::string_view& line) {
  line_.clear();
  bool too_long = false, any = false;
  for (;;) {
    // The eof_ and error_ tests come before fill, so neither state leads to another read.
    if (pos_ == end_ && (eof_ || error_ != 0 || !fill())) {
      // A read error drops any part of a line collected so far.
      if (error_ != 0) return Result::kError;
      if (!any) return Result::kEnd;
      break;  // the last line, without a line end
    }
    // Set even for a bare LF, which counts as an empty line. After "a\n" the next call finds no
    // byte, so it returns kEnd and not an extra empty line.
    any = true;
    const char* first = block_.data() + pos_;
    const void* lf = std::memchr(first, '\n', end_ - pos_);
    const std::size_t take = lf == nullptr
                                 ? end_ - pos_
                                 : static_cast<std::size_t>(static_cast<const char*>(lf) - first);
    if (!too_long) {
      // A line can span several blocks, so the limit applies to the sum: 65536 bytes pass, 65537
      // do not. A CR counts, as it is dropped only later. Past the limit the loop still consumes
      // bytes up to the LF, so the next call starts on a fresh line.
      if (line_.size() + take > kMaxLineBytes) {
        too_long = true;
        line_.clear();
      } else {
        line_.append(first, take);
      }
    }
    pos_ += take;
    if (lf != nullptr) {
      ++pos_;
      break;
    }
  }
  ++line_number_;
  if (too_long) return Result::kTooLong;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  line = line_;
  return Result::kLine;
}

const char* batch_column_name(BatchColumn column) {
  return kColumnNames[static_cast<std::size_t>(column)];
}

bool split_csv_line(std::string_view line, std::vector<std::string>& fields, std::string& error) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (;;) {
    // Strings from earlier lines are reused with their storage; the vector grows only for a line
    // with more fields.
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
          // The cell "a""b" yields a"b: the first of two quotes adds one and the second is stepped
          // over.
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
    // A comma at the very end leads to one more pass, so "50," gives two fields, the second empty.
    ++i;  // the comma
  }
  // Drops leftovers of a longer earlier line. A false return skips this, so fields is then not
  // usable.
  fields.resize(count);
  return true;
}

std::optional<BatchHeader> parse_batch_header(const std::vector<std::string>& fields,
                                              std::string& error) {
  BatchHeader h;
  // With the header "loss,zin,zout" the array ends as 1, 2, 0, -1, -1, -1.
  h.field.fill(-1);
  h.fields = fields.size();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::string name = lower(fields[f]);
    std::size_t c = 0;
    while (c < kBatchColumns && name != kColumnNames[c]) ++c;
    if (c == kBatchColumns) {
      error = "unknown column \"" + printable(fields[f]) +
              "\" (the columns are zin, zout, loss, type, series and level)";
      return std::nullopt;
    }
    if (h.field[c] >= 0) {
      error = "the column " + name + " is given twice";
      return std::nullopt;
    }
    h.field[c] = static_cast<int>(f);
  }
  // The required columns are the first three of kColumnNames.
  for (std::size_t c = 0; c < 3; ++c)
    if (h.field[c] < 0) {
      error = std::string("the column ") + kColumnNames[c] + " is required";
      return std::nullopt;
    }
  return h;
}

int run_batch(int in_fd, std::string_view in_name, const BatchHeaderWriter& output_header,
              BlockWriter& out, std::FILE* err, const BatchDesigner& design) {
  LineReader reader(in_fd);
  std::optional<BatchHeader> header;
  std::vector<std::string> fields;
  std::string error;
  std::size_t failed_rows = 0;
  const std::string name = printable(in_name);
  const auto bad_row = [&](std::size_t line, const std::string& reason) {
    std::fprintf(err, "padcalc: line %zu: %s\n", line, reason.c_str());
    ++failed_rows;
  };
  for (;;) {
    std::string_view line;
    const LineReader::Result r = reader.next(line);
    if (r == LineReader::Result::kEnd) break;
    if (r == LineReader::Result::kError) {
      // Rows already designed are written out before the message.
      out.flush();
      std::fprintf(err, "padcalc: cannot read %s: %s\n", name.c_str(),
                   std::strerror(reader.error()));
      return 1;
    }
    const std::size_t number = reader.line_number();
    if (r == LineReader::Result::kTooLong) {
      // Until a header is accepted, a bad line ends the run with 2; afterwards it costs only its
      // own row.
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: the header is longer than %zu bytes\n",
                     name.c_str(), number, LineReader::kMaxLineBytes);
        return 2;
      }
      bad_row(number, "longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes");
      continue;
    }
    // Left in place, the mark would become part of the first column's name or hide a leading '#'.
    if (number == 1 && line.starts_with("\xef\xbb\xbf")) line.remove_prefix(3);  // a UTF-8 BOM
    if (skipped(line)) continue;
    if (!split_csv_line(line, fields, error)) {
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: %s\n", name.c_str(), number, error.c_str());
        return 2;
      }
      bad_row(number, error);
      continue;
    }
    if (!header) {
      header = parse_batch_header(fields, error);
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: %s\n", name.c_str(), number, error.c_str());
        return 2;
      }
      out.write(output_header(*header));
      continue;
    }
    if (fields.size() != header->fields) {
      bad_row(number, "has " + std::to_string(fields.size()) + " fields where the header has " +
                          std::to_string(header->fields));
      continue;
    }
    BatchValues values;
    for (std::size_t c = 0; c < kBatchColumns; ++c) {
      const int f = header->field[c];
      // A quoted empty cell also stays nullopt.
      if (f >= 0 && !fields[static_cast<std::size_t>(f)].empty())
        values[c] = fields[static_cast<std::size_t>(f)];
    }
    // design may have appended part of a row before failing, so the buffer is cut back to this
    // length. That holds because done, which may flush and clear the buffer, runs only after a
    // success.
    const std::size_t mark = out.buffer().size();
    if (!design(values, number, out.buffer(), error)) {
      out.buffer().resize(mark);
      bad_row(number, printable(error));
      continue;
    }
    out.done();
    // The flush below then returns false, and the run ends with 1.
    if (out.failed()) break;
  }
  if (!header && !out.failed()) {
    std::fprintf(err, "padcalc: %s has no header row\n", name.c_str());
    return 2;
  }
  if (!out.flush()) {
    std::fprintf(err, "padcalc: cannot write the output: %s\n", out.reason().c_str());
    return 1;
  }
  return failed_rows > 0 ? 3 : 0;
}

}  // namespace padcalc
