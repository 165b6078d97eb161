/*
 * Turns a CSV input into designed output one line at a time, so memory does not grow with the
 * number of rows. The first line that carries a row becomes the header, which maps columns to
 * field positions; each later line is split, checked against the header's field count, picked
 * apart into column values and handed to the design callback, which appends to the output's
 * buffer. One fields vector serves every line, and the values are views into it. A faulty header
 * ends the run, while a faulty row is reported and counted until the limit is reached.
 */
#include "padcalc/input/batch_reader.h"

#include <poll.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/ascii.h"
#include "padcalc/exit_status.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// "zin, zout, loss, type, series and level".
std::string column_list() {
  std::string text;
  for (std::size_t c = 0; c < kBatchColumns; ++c) {
    if (c > 0) text += c + 1 == kBatchColumns ? " and " : ", ";
    text += kBatchColumnTable[c].name;
  }
  return text;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The result is a view into the caller's text, so it lasts only as long as that text does.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether the reader of fd holds another row (a line that is neither blank nor a comment); it
// reads on until it finds one or the input ends. A line it cannot read counts as a row left,
// and so does an input other than a file with nothing to read yet (a pipe or a terminal kept
// open): the run stops at once instead of waiting on it.
bool rows_left(int fd, LineReader& reader) {
  struct stat st {};
  pollfd ready{fd, POLLIN, 0};
  // Bytes the reader has already taken from fd no longer show in poll, hence the question to
  // buffered() first. The timeout of 0 makes poll answer at once; if poll itself fails, the loop
  // below reads as it would from a file.
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !reader.buffered() &&
      ::poll(&ready, 1, 0) == 0)
    return true;
  for (;;) {
    std::string_view line;
    const LineReader::Result r = reader.next(line);
    if (r == LineReader::Result::kEnd) return false;
    if (r != LineReader::Result::kLine || !carries_no_row(line)) return true;
  }
}

}  // namespace

bool carries_no_row(std::string_view line) {
  line = trim(line);
  return line.empty() || line.front() == '#';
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
          // A doubled quote adds one quote and skips its second half; a single one ends the field,
          // with i left on it.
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
      // Here i is at most line.size(), so substr cannot throw, and a field after a last comma
      // comes out empty.
      field = trim(line.substr(i, comma == line.npos ? line.npos : comma - i));
      i = comma == line.npos ? line.size() : comma;
    }
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  // Drops the fields a longer line before this one left behind, so that size() is this line's
  // count.
  fields.resize(count);
  return true;
}

std::optional<BatchHeader> parse_batch_header(const std::vector<std::string>& fields,
                                              std::string& error, const BatchDefaults& defaults) {
  BatchHeader h;
  // 0 is a valid field position, so -1 has to mark a column not seen; the test for repeats below
  // relies on it too.
  h.field.fill(-1);
  h.fields = fields.size();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::string name = lower(fields[f]);
    std::size_t c = 0;
    while (c < kBatchColumns && name != kBatchColumnTable[c].name) ++c;
    if (c == kBatchColumns) {
      error = "unknown column \"" + printable(escaped(fields[f])) + "\" (the columns are " +
              column_list() + ")";
      return std::nullopt;
    }
    if (h.field[c] >= 0) {
      error = "the column " + name + " is given twice";
      return std::nullopt;
    }
    h.field[c] = static_cast<int>(f);
  }
  // Has to wait until every name is read, since the columns may come in any order.
  for (std::size_t c = 0; c < kBatchColumns; ++c)
    if (kBatchColumnTable[c].required && h.field[c] < 0 && !defaults[c]) {
      const std::string name(kBatchColumnTable[c].name);
      error = "the column " + name + " is required, or --" + name + " for every row";
      return std::nullopt;
    }
  return h;
}

int design_batch_rows(int in_fd, std::string_view in_name, const BatchHeaderWriter& output_header,
                      BlockWriter& out, std::FILE* err, const BatchDesigner& design,
                      const BatchDefaults& defaults, std::uint64_t max_bad_rows) {
  LineReader reader(in_fd);
  std::optional<BatchHeader> header;
  std::vector<std::string> fields;
  std::string error;
  std::uint64_t failed_rows = 0;
  std::uint64_t designed_rows = 0;
  const std::string name = printable(escaped(in_name));
  const auto bad_row = [&](std::size_t line, const std::string& reason) {
    std::fprintf(err, "padcalc: %s: line %zu: %s\n", name.c_str(), line, reason.c_str());
    ++failed_rows;
  };
  while (failed_rows < max_bad_rows) {
    std::string_view line;
    const LineReader::Result r = reader.next(line);
    if (r == LineReader::Result::kEnd) break;
    if (r == LineReader::Result::kError) {
      // Rows designed before the failure are still written, ahead of the message.
      out.flush();
      std::fprintf(err, "padcalc: cannot read %s: %s\n", name.c_str(),
                   std::strerror(reader.error()));
      return kExitOutputFailed;
    }
    if (r == LineReader::Result::kShrank) {
      out.flush();
      std::fprintf(err, "padcalc: cannot read %s: it shrank from %llu to %llu bytes while read\n",
                   name.c_str(), static_cast<unsigned long long>(reader.start_bytes()),
                   static_cast<unsigned long long>(reader.end_bytes()));
      return kExitOutputFailed;
    }
    const std::size_t number = reader.line_number();
    if (r == LineReader::Result::kTooLong) {
      // Without a header no later row could be understood, so the same fault that costs one row
      // further down ends the run here.
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: the header is longer than %zu bytes\n",
                     name.c_str(), number, LineReader::kMaxLineBytes);
        return kExitBadCommandLine;
      }
      bad_row(number, "longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes");
      continue;
    }
    if (carries_no_row(line)) continue;
    if (!split_csv_line(line, fields, error)) {
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: %s\n", name.c_str(), number, error.c_str());
        return kExitBadCommandLine;
      }
      bad_row(number, error);
      continue;
    }
    if (!header) {
      header = parse_batch_header(fields, error, defaults);
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: %s\n", name.c_str(), number, error.c_str());
        return kExitBadCommandLine;
      }
      out.write(output_header(*header));
      continue;
    }
    // This check also keeps the lookups below in range: the header's positions are all less than
    // its field count.
    if (fields.size() != header->fields) {
      bad_row(number, "has " + std::to_string(fields.size()) +
                          (fields.size() == 1 ? " field" : " fields") + " where the header has " +
                          std::to_string(header->fields));
      continue;
    }
    // The values point into the strings of fields, which the next line overwrites, so design must
    // not keep them past its call.
    BatchValues values;
    for (std::size_t c = 0; c < kBatchColumns; ++c) {
      const int f = header->field[c];
      if (f >= 0 && !fields[static_cast<std::size_t>(f)].empty())
        values[c] = fields[static_cast<std::size_t>(f)];
    }
    // A design may fail after appending part of its row. Cutting back to the mark removes that
    // part: with 300 bytes before and 340 after, the buffer returns to 300 and earlier rows stay.
    const std::size_t mark = out.buffer().size();
    if (!design(values, number, out.buffer(), error)) {
      out.buffer().resize(mark);
      bad_row(number, printable(error));
      continue;
    }
    ++designed_rows;
    out.done();
    // Once the output has failed, designing further rows would be wasted work; the flush below
    // reports the reason.
    if (out.failed()) break;
  }
  if (!header && !out.failed()) {
    std::fprintf(err, "padcalc: %s has no header row\n", name.c_str());
    return kExitBadCommandLine;
  }
  if (!out.flush()) {
    std::fprintf(err, "padcalc: cannot write the output: %s\n", out.reason().c_str());
    return kExitOutputFailed;
  }
  if (failed_rows == max_bad_rows) {
    // Taken before rows_left, which reads on and so moves the reader's line number.
    const std::size_t last_line = reader.line_number();
    // If the last allowed bad row was also the last row of the input, nothing was cut short and no
    // message about stopping is due.
    if (rows_left(in_fd, reader))
      std::fprintf(err, "padcalc: stopped at line %zu after %s (--max-errors %llu)\n", last_line,
                   counted(failed_rows, "bad row").c_str(),
                   static_cast<unsigned long long>(max_bad_rows));
  }
  if (failed_rows == 0 && designed_rows == 0) {
    std::fprintf(err, "padcalc: %s has no rows after its header\n", name.c_str());
    return kExitNoPad;
  }
  // Good rows do not outweigh bad ones: 99 designed and 1 failed still return kExitNoPad, though
  // the 99 are written.
  return failed_rows > 0 ? kExitNoPad : kExitOk;
}

}  // namespace padcalc
