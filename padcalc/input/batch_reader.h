// The batch reader: a CSV file of designs, one a row, read line by line in large blocks and
// split into the cells of its columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/io/line_reader.h"

namespace padcalc {

// The columns a batch file can have, in the order of the output's input columns.
enum class BatchColumn { kZin, kZout, kLoss, kType, kSeries, kLevel };
inline constexpr std::size_t kBatchColumns = 6;

// "zin", "zout", "loss", "type", "series", "level".
const char* batch_column_name(BatchColumn column);

// Whether a line carries no row: blank, or a comment starting with '#'.
bool carries_no_row(std::string_view line);

// One CSV line split into fields: separated by commas, blanks around a field dropped, a field
// in double quotes taken as it stands ("" inside is one "). False with the reason for a
// quote that is not closed or text after a closing quote.
bool split_csv_line(std::string_view line, std::vector<std::string>& fields, std::string& error);

// The columns whose value the command line gives every row that lacks one, by BatchColumn.
using BatchDefaults = std::array<bool, kBatchColumns>;

// Which field holds each column; nullopt with the reason for an unknown, repeated or missing
// column (zin, zout and loss are required, unless defaults has them). Names are taken in any
// case.
struct BatchHeader {
  std::array<int, kBatchColumns> field{};  // -1 for a column the file lacks
  std::size_t fields = 0;
};
std::optional<BatchHeader> parse_batch_header(const std::vector<std::string>& fields,
                                              std::string& error,
                                              const BatchDefaults& defaults = {});

// A row's value of each column: nullopt where the file lacks the column or the cell is empty.
using BatchValues = std::array<std::optional<std::string_view>, kBatchColumns>;

}  // namespace padcalc
