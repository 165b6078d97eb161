// The stock file: a CSV file of the parts on hand, one value a row, read and checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "padcalc/core/stock.h"

namespace padcalc {

// The stock of the CSV text: a header naming the column ohms and, if wanted, count, rating_w
// and tolerance_pct (in any case and order; other columns are left to their owners), then one
// row per value. Blank lines and lines starting with '#' carry no row; a UTF-8 byte order mark
// before the first line is no part of it. A value given twice is
// one item: the counts added, the wider tolerance kept; twice with different ratings it is an
// error. nullopt with the reason, "line N: ..." (its line from 1), for anything else. The text
// is read as a file is, line by line through the same reader.
std::optional<Stock> parse_stock(std::string_view text, std::string& error);

// The stock of the file: its text read, parsed and named after the file; nullopt with the
// reason, "FILE: ..." or "FILE, line N: ...".
std::optional<Stock> read_stock_file(std::string_view file, std::string& error);

}  // namespace padcalc
