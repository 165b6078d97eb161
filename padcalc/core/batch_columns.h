// The columns of a design's inputs in a run of many: a batch file's columns, each set by the
// option of its name, and the inputs every csv row of a batch or a sweep starts with.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "padcalc/core/request.h"

namespace padcalc {

// The columns, in the order of the table below.
enum class BatchColumn { kZin, kZout, kLoss, kType, kSeries, kLevel };

// A request's value in one column: a number, or else a name (empty for none).
struct BatchCell {
  std::optional<double> number;
  std::string_view name;
};

// One column: its name is the batch file's column, the csv's and, after "--", the option that
// gives every row its value.
struct BatchColumnSpec {
  std::string_view name;
  bool required = false;     // every row of a batch has it, from the file or the option
  bool always_shown = true;  // false: in csv only where a design of the run has one
  BatchCell (*cell)(const Request&) = nullptr;
};

inline constexpr std::array<BatchColumnSpec, 6> kBatchColumnTable = {{
    {"zin", true, true,
     [](const Request& r) {
       return BatchCell{r.zin_ohms, {}};
     }},
    {"zout", true, true,
     [](const Request& r) {
       return BatchCell{r.zout_ohms, {}};
     }},
    {"loss", true, true,
     [](const Request& r) {
       return BatchCell{r.loss_db, {}};
     }},
    {"type", false, true,
     [](const Request& r) {
       return BatchCell{{}, type_name(r.type)};
     }},
    {"series", false, true,
     [](const Request& r) {
       return BatchCell{{}, standard_values_name(r)};
     }},
    {"level", false, false,
     [](const Request& r) {
       return BatchCell{r.level_dbm, {}};
     }},
}};

inline constexpr std::size_t kBatchColumns = kBatchColumnTable.size();

}  // namespace padcalc
