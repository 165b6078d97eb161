// The inputs every csv row of a batch or a sweep starts with, from the batch column table.
#include "padcalc/output/csv_echo.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "padcalc/core/batch_columns.h"
#include "padcalc/text/numbers.h"

namespace padcalc {

std::string csv_echo_header(std::string_view counter_name, bool optional_columns) {
  std::string text(counter_name);
  for (const BatchColumnSpec& column : kBatchColumnTable) {
    if (!column.always_shown && !optional_columns) continue;
    text += ',';
    text += column.name;
  }
  return text + ',';
}

void csv_echo_cells(const Request& request, std::size_t counter, bool optional_columns,
                    std::string& cells) {
  cells = std::to_string(counter);
  for (const BatchColumnSpec& column : kBatchColumnTable) {
    if (!column.always_shown && !optional_columns) continue;
    cells += ',';
    const BatchCell cell = column.cell(request);
    if (cell.number)
      append_number(cells, *cell.number);
    else
      cells += cell.name;
  }
  cells += ',';
}

}  // namespace padcalc
