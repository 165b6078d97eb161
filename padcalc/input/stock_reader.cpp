// Reading and checking a stock file.
#include "padcalc/input/stock_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/ascii.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/tolerance.h"
#include "padcalc/input/batch_reader.h"
#include "padcalc/input/number_arg.h"
#include "padcalc/io/block_writer.h"
#include "padcalc/io/line_reader.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

enum Column { kOhms, kCount, kRating, kTolerance, kColumns };
constexpr std::array<std::string_view, kColumns> kColumnNames = {"ohms", "count", "rating_w",
                                                                 "tolerance_pct"};

// Which field holds each column (-1: none), from the header's fields.
std::optional<std::array<int, kColumns>> header_columns(const std::vector<std::string>& fields,
                                                        std::string& error) {
  std::array<int, kColumns> field;
  field.fill(-1);
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::string name = lower(fields[f]);
    for (std::size_t c = 0; c < kColumns; ++c) {
      if (name != kColumnNames[c]) continue;
      if (field[c] >= 0) {
        error = "the column " + name + " is given twice";
        return std::nullopt;
      }
      field[c] = static_cast<int>(f);
    }
  }
  if (field[kOhms] < 0) {
    error =
        "no column ohms in the header (the columns are ohms and, if wanted, count, "
        "rating_w and tolerance_pct)";
    return std::nullopt;
  }
  return field;
}

// "not \"x\"": the cell as given, for a message.
std::string given(std::string_view cell) {
  return "not \"" + printable(escaped(cell)) + "\"";
}

// One row's cells into an item; empty on success, else the reason.
std::string parse_row(const std::vector<std::string>& cells, const std::array<int, kColumns>& field,
                      StockItem& item) {
  const auto cell = [&](Column c) -> std::string_view {
    const int f = field[c];
    return f >= 0 && static_cast<std::size_t>(f) < cells.size() ? cells[static_cast<std::size_t>(f)]
                                                                : std::string_view();
  };
  double v = 0.0;
  const std::string_view ohms = cell(kOhms);
  if (parse_number(ohms, v) != NumberText::kNumber || !(v > 0.0) || v > kMaxStockOhms)
    return "ohms must be a number above 0 and at most " + plain_number(kMaxStockOhms) + ", " +
           given(ohms);
  // Below the series' lowest value a part is a wire's resistance, not a part.
  if (v < kLowestSeriesOhms)
    return "ohms must be at least " + plain_number(kLowestSeriesOhms) + ", " + given(ohms);
  item.ohms = v;
  if (const std::string_view count = cell(kCount); !count.empty()) {
    if (parse_number(count, v) != NumberText::kNumber || !(v >= 0.0) || v != std::floor(v) ||
        v > 1e9)
      return "count must be a whole number from 0 up, " + given(count);
    item.count = static_cast<std::size_t>(v);
  }
  if (const std::string_view rating = cell(kRating); !rating.empty()) {
    if (parse_number(rating, v) != NumberText::kNumber || !(v > 0.0) || v > 1e6)
      return "rating_w must be a number of watts above 0, " + given(rating);
    item.rating_w = v;
  }
  if (const std::string_view tolerance = cell(kTolerance); !tolerance.empty()) {
    if (parse_number(tolerance, v) != NumberText::kNumber || v < kMinTolerancePct ||
        v > kMaxTolerancePct)
      return "tolerance_pct must be from " + plain_number(kMinTolerancePct) + " to " +
             plain_number(kMaxTolerancePct) + ", " + given(tolerance);
    item.tolerance_pct = v;
  }
  return {};
}

// The item joined into one of the same value read before; empty on success, else the reason.
std::string join_items(StockItem& earlier, const StockItem& item) {
  if (earlier.rating_w != item.rating_w)
    return plain_number(item.ohms) + " ohms is on line " + std::to_string(earlier.line) +
           " already, with another rating";
  if (earlier.count && item.count) {
    *earlier.count += *item.count;
  } else {
    earlier.count.reset();  // one of the rows sets no limit
  }
  if (item.tolerance_pct &&
      (!earlier.tolerance_pct || *item.tolerance_pct > *earlier.tolerance_pct))
    earlier.tolerance_pct = item.tolerance_pct;
  return {};
}

// A stock read line by line: the header, then the rows, then the items joined and sorted.
class StockBuilder {
 public:
  // Takes the line of that number (from 1); false with the reason, "line N: ...", for a bad one.
  bool add(std::string_view line, std::size_t number, std::string& error) {
    if (carries_no_row(line)) return true;
    std::string reason;
    if (!split_csv_line(line, cells_, reason)) return fail(number, reason, error);
    if (!field_) {
      field_ = header_columns(cells_, reason);
      header_fields_ = cells_.size();
      return field_ ? true : fail(number, reason, error);
    }
    if (cells_.size() > header_fields_)
      return fail(number, "more fields than the header has columns", error);
    StockItem item;
    item.line = number;
    if (reason = parse_row(cells_, *field_, item); !reason.empty())
      return fail(number, reason, error);
    stock_.items.push_back(item);
    return true;
  }

  // The stock of the lines taken; nullopt with the reason.
  std::optional<Stock> finish(std::string& error) {
    if (!field_) {
      error = "the file is empty: it needs a header with the column ohms and a row for each value";
      return std::nullopt;
    }
    if (stock_.items.empty()) {
      error = "the file holds no values, only its header";
      return std::nullopt;
    }
    // One item per value, in ascending order; rows of one value joined in the order read.
    std::stable_sort(stock_.items.begin(), stock_.items.end(),
                     [](const StockItem& a, const StockItem& b) { return a.ohms < b.ohms; });
    std::vector<StockItem> items;
    for (const StockItem& item : stock_.items) {
      if (!items.empty() && items.back().ohms == item.ohms) {
        if (std::string reason = join_items(items.back(), item); !reason.empty()) {
          fail(item.line, reason, error);
          return std::nullopt;
        }
        continue;
      }
      items.push_back(item);
    }
    stock_.items = std::move(items);
    for (const StockItem& item : stock_.items)
      if (!item.count || *item.count > 0) stock_.on_hand_ohms.push_back(item.ohms);
    return std::move(stock_);
  }

 private:
  static bool fail(std::size_t line, const std::string& reason, std::string& error) {
    error = "line " + std::to_string(line) + ": " + reason;
    return false;
  }

  Stock stock_;
  std::optional<std::array<int, kColumns>> field_;
  std::size_t header_fields_ = 0;
  std::vector<std::string> cells_;
};

// The stock of the reader's lines; nullopt with the reason: "line N: ..." for a line, else one
// about the text as a whole, or with unreadable set the reason reading failed.
std::optional<Stock> stock_of_lines(LineReader& reader, std::string& error, bool& unreadable) {
  unreadable = false;
  StockBuilder builder;
  std::string_view line;
  for (;;) {
    const LineReader::Result r = reader.next(line);
    if (r == LineReader::Result::kEnd) return builder.finish(error);
    if (r == LineReader::Result::kError || r == LineReader::Result::kShrank) {
      error = r == LineReader::Result::kError ? std::strerror(reader.error())
                                              : "it shrank while it was read";
      unreadable = true;
      return std::nullopt;
    }
    if (r == LineReader::Result::kTooLong) {
      error = "line " + std::to_string(reader.line_number()) + ": longer than " +
              std::to_string(LineReader::kMaxLineBytes) + " bytes";
      return std::nullopt;
    }
    if (!builder.add(line, reader.line_number(), error)) return std::nullopt;
  }
}

}  // namespace

std::optional<Stock> parse_stock(std::string_view text, std::string& error) {
  // The text in a file of memory, read as a stock file is: the same lines.
  const int fd = ::memfd_create("stock", MFD_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot hold the text: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::optional<Stock> stock;
  bool unreadable = true;
  BlockWriter writer(fd);
  writer.write(text);
  if (!writer.flush()) {
    error = writer.reason();
  } else if (::lseek(fd, 0, SEEK_SET) != 0) {
    error = std::strerror(errno);
  } else {
    LineReader reader(fd);
    stock = stock_of_lines(reader, error, unreadable);
  }
  ::close(fd);
  if (!stock && unreadable) error = "cannot read the text: " + error;
  return stock;
}

std::optional<Stock> read_stock_file(std::string_view file, std::string& error) {
  const std::string name(file);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + escaped(name) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::optional<Stock> stock;
  bool unreadable = false;
  {
    LineReader reader(fd);
    stock = stock_of_lines(reader, error, unreadable);
  }
  ::close(fd);
  if (!stock)
    error = unreadable ? "cannot read " + escaped(name) + ": " + error
                       : escaped(name) + (error.starts_with("line ") ? ", " : ": ") + error;
  if (stock) stock->file = name;
  return stock;
}

}  // namespace padcalc
