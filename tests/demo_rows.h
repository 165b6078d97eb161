// Rows 10 to 22 of the main screen after the demonstration inputs (Z(in) 600, TYPE Power/dBm,
// LOSS 10, Z(out) 600), as the demonstration page of the information text shows them.
#pragma once

#include <string_view>

namespace veldran::testing_support {

struct ShownRow {
  int row;
  std::string_view text;  // trailing blanks trimmed
};

inline constexpr ShownRow kDemoRows[] = {
    {10, "    +++ Z(in) >= Z(out) +++      MINIMUM PAD LOSS:   0.00"},
    {11, ""},
    {12, "Z(in): 600.0          TYPE: Power/dBm        LOSS:  10.00     Z(out): 600.0"},
    {13, ""},
    {14, "[EXACT]"},
    {15, "R1 =     311.7      1155.0       410.3       155.8      1155.0         0.0"},
    {16, "R2 =     311.7      1155.0       277.5       155.8      1155.0         0.0"},
    {17, "R3 =     421.6       853.8         0.0       421.6       426.9         0.0"},
    {18, ""},
    {19, "[STD]"},
    {20, "R1 =     300.0      1200.0       430.0       160.0      1200.0         0.0"},
    {21, "R2 =     300.0      1200.0       270.0       160.0      1200.0         0.0"},
    {22, "R3 =     430.0       820.0         0.0       430.0       430.0         0.0"},
};

}  // namespace veldran::testing_support
