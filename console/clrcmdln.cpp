#include "console/console.h"

namespace veldran {

// Blanks row 25 and leaves the cursor at its start.
int clr_cmd_line() {
  platform::Console& c = platform::con();
  c.go_to(1, platform::kRows);
  c.clear_to_eol();
  return 0;
}

}  // namespace veldran
