// The inputs every csv row of a batch or a sweep starts with: the row's counter and the
// columns of the batch column table, each cell as the request holds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "padcalc/core/request.h"

namespace padcalc {

// "line,zin,zout,loss,type,series,level,": the counter's name and the columns, each followed
// by a comma; the columns not always shown (level) only with optional_columns.
std::string csv_echo_header(std::string_view counter_name, bool optional_columns);

// "3,600,150,20,power,E24,,": the counter and the request's cell of each column of the
// header, in place of what cells held.
void csv_echo_cells(const Request& request, std::size_t counter, bool optional_columns,
                    std::string& cells);

}  // namespace padcalc
