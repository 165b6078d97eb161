// Batch runs: designs read from CSV, one a row, with the output streamed in large blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace padcalc {

// Writes to a file descriptor in blocks of kBlockBytes; after the first failure it writes
// nothing more and keeps the reason.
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

// Reads lines from a file descriptor in large blocks. A line's end is LF, with a CR before it
// dropped; the last line needs none.
class LineReader {
 public:
  static constexpr std::size_t kMaxLineBytes = 1 << 16;
  enum class Result { kLine, kTooLong, kEnd, kError };

  explicit LineReader(int fd) : fd_(fd) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, valid until the next call, and its number from 1. A line longer than
  // kMaxLineBytes is skipped whole and reported as kTooLong; kError keeps errno in error().
  Result next(std::string_view& line);
  std::size_t line_number() const { return line_number_; }
  int error() const { return error_; }

 private:
  bool fill();
  int fd_;
  int error_ = 0;
  bool eof_ = false;
  std::size_t line_number_ = 0;
  std::vector<char> block_ = std::vector<char>(1 << 16);
  std::size_t pos_ = 0, end_ = 0;
  std::string line_;
};

// The columns a batch file can have, in the order of the output's input columns.
enum class BatchColumn { kZin, kZout, kLoss, kType, kSeries, kLevel };
inline constexpr std::size_t kBatchColumns = 6;

// "zin", "zout", "loss", "type", "series", "level".
const char* batch_column_name(BatchColumn column);

// One CSV line split into fields: separated by commas, blanks around a field dropped, a field
// in double quotes taken as it stands ("" inside is one "). False with the reason for a
// quote that is not closed or text after a closing quote.
bool split_csv_line(std::string_view line, std::vector<std::string>& fields, std::string& error);

// Which field holds each column; nullopt with the reason for an unknown, repeated or missing
// column (zin, zout and loss are required). Names are taken in any case.
struct BatchHeader {
  std::array<int, kBatchColumns> field{};  // -1 for a column the file lacks
  std::size_t fields = 0;
};
std::optional<BatchHeader> parse_batch_header(const std::vector<std::string>& fields,
                                              std::string& error);

// A row's value of each column: nullopt where the file lacks the column or the cell is empty.
using BatchValues = std::array<std::optional<std::string_view>, kBatchColumns>;

// Designs one row and appends its output to out; false with the reason (one line, without
// the program's name) for a row that cannot be designed.
using BatchDesigner = std::function<bool(const BatchValues& values, std::size_t line,
                                         std::string& out, std::string& error)>;

// The output's header for a batch file's header.
using BatchHeaderWriter = std::function<std::string(const BatchHeader& header)>;

// Reads a batch from in (named in_name in messages): skips blank lines and those starting with
// '#', takes the first other line as the header, writes the output's header once that is
// accepted, and designs every later row. A bad row is
// reported on err as "padcalc: line N: reason" and the run goes on. Returns 0 when every row
// was designed, 3 when some were not, 2 for a bad header (or none), 1 when reading the input
// or writing the output fails (with the reason on err; the run stops there).
int run_batch(int in_fd, std::string_view in_name, const BatchHeaderWriter& output_header,
              BlockWriter& out, std::FILE* err, const BatchDesigner& design);

}  // namespace padcalc
