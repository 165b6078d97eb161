#include "app/calc_pads.h"

#include <cstddef>
#include <string>

#include "app/main_screen.h"
#include "console/console.h"
#include "engine/pads.h"
#include "platform/console.h"

namespace veldran {

namespace {

using platform::con;

// The refusal message is 65 columns: both losses print six wide within their ranges.
constexpr std::size_t kRefusalWidth = 65;

// Writes one value row of the table through standard output, with its line end.
void print_row(const PadDesign& d, int row) {
  con().std_write(table_row(d, row));
  con().std_write("\n");
}

// The exact block, then the standard block, each row rounded just before it is printed.
void show_results(PadDesign& d) {
  con().go_to(1, kFirstResultRow);
  con().std_write("[EXACT]\n");
  for (int row = 1; row <= 3; ++row) print_row(d, row);
  con().std_write("\n");
  con().std_write("[STD]\n");
  for (int row = 1; row <= 3; ++row) {
    round_row(d, row);
    print_row(d, row);
  }
}

// A loss that is not above the minimum: the bell, the LOSS field and the results cleared, and
// the message on a reverse-video bar for three seconds.
void refuse_loss(PadDesign& d) {
  beep();
  const double refused = d.loss;
  d.loss = 0.0;
  go_to_field(kLossField);
  con().std_write(blanks(kLossField));
  clr_pads();
  clr_cmd_line();
  rev_printf(std::string(kRefusalWidth, ' ').c_str());
  con().go_to(1, kCommandRow);
  con().std_printf("** LOSS <%6.2f> is less than the MINIMUM PAD LOSS of <%6.2f> **", refused,
                   d.lmin);
  con().pause(3000);
}

}  // namespace

void calc_pads() {
  PadDesign& d = pd;
  const Verdict verdict = decide_design(d);
  go_to_field(kMinLossField);
  if (d.z1 > 0.0 && d.z2 > 0.0) {
    con().std_printf("%6.2f", d.lmin);
  } else {
    con().std_write(blanks(kMinLossField));
  }
  switch (verdict) {
    case Verdict::kIncomplete:
      return;
    case Verdict::kShown:
      show_results(d);
      return;
    case Verdict::kBelowMinimum:
    case Verdict::kNotShowable:
      // A loss above the minimum only by a hair can give values that are infinite, negative
      // or too wide for a screen row: such a design is refused like a loss at the minimum.
      refuse_loss(d);
      return;
  }
}

}  // namespace veldran
