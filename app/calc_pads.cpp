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

// The message of a loss that is not above the minimum is 65 columns: both losses print six wide
// within their ranges.
constexpr std::size_t kBelowMinimumWidth = 65;

// A design whose values cannot be shown: infinite or negative values, or a table row that would
// reach the 80th column; both come of a loss only a hair above the minimum.
constexpr const char* kTooWideMessage[2] = {"** Values TOO WIDE TO SHOW: ",
                                            "enter a LOSS further ABOVE the MINIMUM PAD LOSS **"};

// Writes one value row of the table through standard output, blanks to the row's end over what
// a longer row of an earlier table left there, and the line end.
void print_row(const PadDesign& d, int row) {
  con().std_write(table_row(d, row));
  con().clear_to_eol();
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

// The start of every refusal of a design: the bell, the loss set back to 0 with its field
// blanked, the results and the command line cleared.
void clear_refused_loss(PadDesign& d) {
  beep();
  d.loss = 0.0;
  go_to_field(kLossField);
  con().std_write(blanks(kLossField));
  clr_pads();
  clr_cmd_line();
}

// A loss that is not above the minimum: its message on a reverse-video bar for three seconds.
void refuse_below_minimum(PadDesign& d) {
  const double refused_db = d.loss;
  clear_refused_loss(d);
  rev_printf(std::string(kBelowMinimumWidth, ' ').c_str());
  con().go_to(1, kCommandRow);
  con().std_printf("** LOSS <%6.2f> is less than the MINIMUM PAD LOSS of <%6.2f> **", refused_db,
                   d.lmin);
  con().pause(3000);
}

// A loss above the minimum whose values cannot be shown: its message in reverse video for
// three seconds.
void refuse_too_wide(PadDesign& d) {
  clear_refused_loss(d);
  rev_printf(kTooWideMessage[0]);
  rev_printf(kTooWideMessage[1]);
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
      refuse_below_minimum(d);
      return;
    case Verdict::kNotShowable:
      refuse_too_wide(d);
      return;
  }
}

}  // namespace veldran
