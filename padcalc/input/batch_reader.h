// The batch reader: a CSV file of designs, one a row, read line by line in large blocks and
// split into the cells of its columns; and the loop that designs its rows as they come.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/batch_columns.h"
#include "padcalc/input/option_table.h"
#include "padcalc/io/block_writer.h"
#include "padcalc/io/line_reader.h"

namespace padcalc {

// Whether a line carries no row: blank, or a comment starting with '#'.
bool carries_no_row(std::string_view line);

// One CSV line split into fields: separated by commas, blanks around a field dropped, a field
// in double quotes taken as it stands ("" inside is one "). False with the reason for a
// quote that is not closed or text after a closing quote.
bool split_csv_line(std::string_view line, std::vector<std::string>& fields, std::string& error);

// The columns whose value the command line gives every row that lacks one, by BatchColumn.
using BatchDefaults = std::array<bool, kBatchColumns>;

// Which field holds each column; nullopt with the reason for an unknown, repeated or missing
// column (the required ones of the table, unless defaults has them). Names are taken in any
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

// Designs one row and appends its output to out; false with the reason (one line, without
// the program's name) for a row that cannot be designed.
using BatchDesigner = std::function<bool(const BatchValues& values, std::size_t line,
                                         std::string& out, std::string& error)>;

// The output's header for a batch file's header.
using BatchHeaderWriter = std::function<std::string(const BatchHeader& header)>;

// Reads a batch from in (named in_name in messages): skips blank lines and those starting with
// '#', takes the first other line as the header (a required column may be missing where
// defaults has it), writes the output's header once that is accepted, and designs every later
// row. A bad row is reported on err as "padcalc: IN_NAME: line N: reason" and the run goes on,
// up to the max_bad_rows-th, where it stops with a line saying so. Returns kExitOk when every
// row was designed, kExitNoPad when some were not, kExitBadCommandLine for a bad header (or
// none), kExitOutputFailed when reading the input or writing the output fails, or the file
// shrinks while it is read (with the reason on err; the run stops there).
int design_batch_rows(int in_fd, std::string_view in_name, const BatchHeaderWriter& output_header,
                      BlockWriter& out, std::FILE* err, const BatchDesigner& design,
                      const BatchDefaults& defaults = {},
                      std::uint64_t max_bad_rows = RunLimits().max_bad_rows);

}  // namespace padcalc
