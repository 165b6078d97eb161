// Reading and checking a stock file.
#include "padcalc/input/stock_reader.h"

#include <fcntl.h>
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

// "line 3: " before a reason.
std::string on_line(std::size_t line, const std::string& reason) {
  return "line " + std::to_string(line) + ": " + reason;
}

}  // namespace

std::optional<Stock> parse_stock(std::string_view text, std::string& error) {
  Stock stock;
  std::optional<std::array<int, kColumns>> field;
  std::size_t header_fields = 0;
  std::vector<std::string> cells;
  std::size_t line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (carries_no_row(line)) continue;
    std::string reason;
    if (!split_csv_line(line, cells, reason)) {
      error = on_line(line_number, reason);
      return std::nullopt;
    }
    if (!field) {
      field = header_columns(cells, reason);
      if (!field) {
        error = on_line(line_number, reason);
        return std::nullopt;
      }
      header_fields = cells.size();
      continue;
    }
    if (cells.size() > header_fields) {
      error = on_line(line_number, "more fields than the header has columns");
      return std::nullopt;
    }
    StockItem item;
    item.line = line_number;
    if (reason = parse_row(cells, *field, item); !reason.empty()) {
      error = on_line(line_number, reason);
      return std::nullopt;
    }
    stock.items.push_back(item);
  }
  if (!field) {
    error = "the file is empty: it needs a header with the column ohms and a row for each value";
    return std::nullopt;
  }
  if (stock.items.empty()) {
    error = "the file holds no values, only its header";
    return std::nullopt;
  }
  // One item per value, in ascending order; rows of one value joined in the order read.
  std::stable_sort(stock.items.begin(), stock.items.end(),
                   [](const StockItem& a, const StockItem& b) { return a.ohms < b.ohms; });
  std::vector<StockItem> items;
  for (const StockItem& item : stock.items) {
    if (!items.empty() && items.back().ohms == item.ohms) {
      if (std::string reason = join_items(items.back(), item); !reason.empty()) {
        error = on_line(item.line, reason);
        return std::nullopt;
      }
      continue;
    }
    items.push_back(item);
  }
  stock.items = std::move(items);
  for (const StockItem& item : stock.items)
    if (!item.count || *item.count > 0) stock.on_hand_ohms.push_back(item.ohms);
  return stock;
}

std::optional<Stock> read_stock_file(std::string_view file, std::string& error) {
  const std::string name(file);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + escaped(name) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  std::array<char, 1 << 16> block;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read " + escaped(name) + ": " + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(block.data(), static_cast<std::size_t>(got));
    if (text.size() > (std::size_t{1} << 26)) {
      ::close(fd);
      error = escaped(name) + ": too large for a stock file (above 64 MiB)";
      return std::nullopt;
    }
  }
  ::close(fd);
  std::optional<Stock> stock = parse_stock(text, error);
  if (!stock) {
    error = escaped(name) + (error.starts_with("line ") ? ", " : ": ") + error;
    return std::nullopt;
  }
  stock->file = name;
  return stock;
}

}  // namespace padcalc
